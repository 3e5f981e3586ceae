// The owner's operations on an UBERLIST: columns, items and their texts, states and images, the
// selection, search, hit-testing and positions, scrolling calls, colours, margins, letters and
// style. Each first checks that it was given the library's current control; texts are copied
// into the caller's buffers within their stated size.
#include <algorithm>

#include "platform/gwes/controls/ctl_bounds.h"
#include "uberlist_state.h"

using namespace uberlist;

namespace {

// The state bits that UberListSetItemState stores on an item when its mask names neither the focus
// nor the selection bit.
constexpr UINT kOverlayBits = 0x0F00;

// A null text pointer becomes an empty string, so a record with LVIF_TEXT and a null pszText
// clears the cell.
std::u16string TextOf(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// Returns the stored text of one cell, or null when the row is invalid or subItem is not below the
// column count (widths.size()). Column 0 is the item's own text; column k is subTexts[k-1], grown
// here on demand. For example, with three columns subItem 2 maps to subTexts[1].
std::u16string* TextAt(State& s, int item, int subItem) {
  if (!s.Valid(item) || subItem < 0 || subItem >= static_cast<int>(s.widths.size())) return nullptr;
  Item& it = s.items[item];
  if (subItem == 0) return &it.text;
  // Sub-item texts exist once there are two columns; keep them in step with the columns.
  if (it.subTexts.size() < s.widths.size() - 1) it.subTexts.resize(s.widths.size() - 1);
  return &it.subTexts[subItem - 1];
}

// Without a buffer or with a size of zero or less, returns the length plus one, the size needed.
// Otherwise copies at most size-1 characters, terminates, and returns the count copied plus one.
// For "Hello" and size 4 the buffer gets "Hel" and the result is 4.
int CopyText(const std::u16string& text, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return static_cast<int>(text.size()) + 1;
  const int copied = std::min(static_cast<int>(text.size()), size - 1);
  std::copy_n(text.data(), copied, buffer);
  buffer[copied] = 0;
  return copied + 1;
}

// Gives a new row one empty sub-item text for each column after the first, so the row already
// matches the columns.
Item NewItem(const State& s) {
  Item item;
  if (s.widths.size() > 1) item.subTexts.resize(s.widths.size() - 1);
  return item;
}

}  // namespace

// Only the width is kept, and LVCF_WIDTH is required. Index runs from 0 to the column count, where
// the count appends. Returns the index, or -1.
int UberListInsertColumn(HWND list, int index, const LVCOLUMNW* column) {
  State* s = Current(list);
  const int count = s ? static_cast<int>(s->widths.size()) : 0;
  if (!s || !column || !(column->mask & LVCF_WIDTH) || index < 0 || index > count) return -1;
  s->widths.insert(s->widths.begin() + index, column->cx);
  // The first column has no sub-item text, so items change only once there are at least two
  // columns.
  if (s->widths.size() >= 2) {
    // The first column's text is the item's own; sub-item texts follow from the second.
    const size_t at = index == 0 ? 0 : static_cast<size_t>(index - 1);
    for (Item& item : s->items) {
      if (index == count) {
        item.subTexts.emplace_back();
      } else {
        // The position is clamped because a row's subTexts can be shorter than the columns, since
        // TextAt grows them lazily.
        item.subTexts.insert(item.subTexts.begin() + std::min(at, item.subTexts.size()), std::u16string());
      }
    }
  }
  return index;
}

// Needs iSubItem 0 and at least one column. iItem runs from 0 to Count(), where Count() appends.
// Only the fields named in the mask are taken.
int UberListInsertItem(HWND list, const LVITEMW* record) {
  State* s = Current(list);
  if (!s || !record || record->iSubItem != 0 || s->widths.empty() || record->iItem < 0 || record->iItem > s->Count())
    return -1;
  Item item = NewItem(*s);
  if (record->mask & LVIF_TEXT) {
    item.text = TextOf(record->pszText);
    CountLetter(*s, item.text, 1);
  }
  if (record->mask & LVIF_IMAGE) item.image = record->iImage;
  if (record->mask & LVIF_STATE) item.state = record->state & record->stateMask;
  if (record->mask & LVIF_PARAM) item.data = record->lParam;
  const int at = record->iItem;
  s->items.insert(s->items.begin() + at, std::move(item));
  // Keeps the same row selected: with selected 4 and an insert at 2 (or at 4), selected becomes 5.
  if (s->selected >= at) ++s->selected;
  ComputeScrollRange(*s);
  return at;
}

// Returns the count after the push, which is one more than the new row's index.
int UberListAppendItem(HWND list, LPCWSTR text, int image) {
  State* s = Current(list);
  if (!s || s->widths.empty()) return -1;
  Item item = NewItem(*s);
  item.text = TextOf(text);
  item.image = image;
  CountLetter(*s, item.text, 1);
  s->items.push_back(std::move(item));
  ComputeScrollRange(*s);
  return s->Count();
}

// TextAt checks the row and sub-item even when the mask has no LVIF_TEXT. `now` marks changes that
// are painted at once: first-column text, the image, or a flip of LVIS_SELECTED. Sub-item text,
// state-only and param changes just invalidate the row.
BOOL UberListSetItem(HWND list, const LVITEMW* record) {
  State* s = Current(list);
  if (!s || !record) return FALSE;
  std::u16string* text = TextAt(*s, record->iItem, record->iSubItem);
  if (!text) return FALSE;
  Item& item = s->items[record->iItem];
  bool now = false;
  if (record->mask & LVIF_TEXT) {
    if (record->iSubItem == 0) {
      // The old text's letter is uncounted before the new one is counted, so the letter counts
      // stay one per row.
      CountLetter(*s, item.text, -1);
      item.text = TextOf(record->pszText);
      CountLetter(*s, item.text, 1);
      now = true;
    } else {
      *text = TextOf(record->pszText);
    }
  }
  if (record->mask & LVIF_IMAGE) {
    item.image = record->iImage;
    now = true;
  }
  if (record->mask & LVIF_STATE) {
    const UINT before = item.state;
    // Only the bits in stateMask are replaced. For example, state 0x3 with stateMask 0x2 and state
    // 0 gives 0x1.
    item.state = (item.state & ~record->stateMask) | (record->state & record->stateMask);
    if ((before ^ item.state) & LVIS_SELECTED) now = true;
  }
  if (record->mask & LVIF_PARAM) item.data = record->lParam;
  RedrawRows(*s, record->iItem, record->iItem);
  if (now) UpdateWindow(list);
  return TRUE;
}

BOOL UberListSetItemText(HWND list, int item, int subItem, LPCWSTR text) {
  State* s = Current(list);
  std::u16string* stored = s ? TextAt(*s, item, subItem) : nullptr;
  if (!stored) return FALSE;
  *stored = TextOf(text);
  RedrawRows(*s, item, item);
  return TRUE;
}

// Returns 0 for a missing cell, otherwise CopyText's result.
int UberListGetItemText(HWND list, int item, int subItem, LPWSTR buffer, int size) {
  State* s = Current(list);
  std::u16string* text = s ? TextAt(*s, item, subItem) : nullptr;
  return text ? CopyText(*text, buffer, size) : 0;
}

BOOL UberListGetItem(HWND list, LVITEMW* record) {
  State* s = Current(list);
  if (!s || !record || !TextAt(*s, record->iItem, record->iSubItem)) return FALSE;
  const int index = record->iItem;
  if (record->mask & LVIF_TEXT) UberListGetItemText(list, index, record->iSubItem, record->pszText, record->cchTextMax);
  if (record->mask & LVIF_IMAGE) record->iImage = ImageOf(*s, index);
  if (!s->Valid(index)) return FALSE;
  if (record->mask & LVIF_PARAM) record->lParam = s->items[index].data;
  // The state is read through UberListGetItemState so the selected row reports focused and
  // selected.
  if (record->mask & LVIF_STATE) record->state = UberListGetItemState(list, index, record->stateMask);
  return TRUE;
}

// Selection lives in s->selected, not in item.state. The selected row gains LVIS_FOCUSED and
// LVIS_SELECTED here before the mask is applied.
UINT UberListGetItemState(HWND list, int item, UINT mask) {
  State* s = Current(list);
  if (!s || !s->Valid(item)) return 0;
  UINT state = s->items[item].state;
  if (item == s->selected) state |= LVIS_FOCUSED | LVIS_SELECTED;
  return state & mask;
}

// If the mask names focus or selection, that branch alone runs. Setting either bit selects the
// row; clearing them deselects only when this row is the selected one. Otherwise only the
// kOverlayBits are stored. Returns TRUE for any valid row.
BOOL UberListSetItemState(HWND list, int item, UINT state, UINT mask) {
  State* s = Current(list);
  if (!s || !s->Valid(item)) return FALSE;
  if (mask & (LVIS_FOCUSED | LVIS_SELECTED)) {
    if (state & (LVIS_FOCUSED | LVIS_SELECTED)) {
      SelectItem(*s, item);
    } else if (item == s->selected) {
      s->selected = -1;
      RedrawRows(*s, item, item);
    }
  } else if (mask & kOverlayBits) {
    Item& it = s->items[item];
    it.state = (it.state & ~kOverlayBits) | (state & kOverlayBits);
    RedrawRows(*s, item, item);
  }
  return TRUE;
}

int UberListGetSelection(HWND list) {
  State* s = Current(list);
  return s ? s->selected : -1;
}

// A list with no columns reports no items.
int UberListGetItemCount(HWND list) {
  State* s = Current(list);
  return s && !s->widths.empty() ? s->Count() : 0;
}

// An invalid index returns TRUE and changes nothing. The row's top is taken before the erase. With
// rowHeight 20 and offset -40, item 5 sits at 60.
BOOL UberListDeleteItem(HWND list, int item) {
  State* s = Current(list);
  if (!s) return FALSE;
  if (!s->Valid(item)) return TRUE;
  const int top = item * s->rowHeight + s->offset;
  CountLetter(*s, s->items[item].text, -1);
  s->items.erase(s->items.begin() + item);
  // Removing the selected row leaves no selection, and rows after it shift down by one index.
  if (s->selected == item) {
    s->selected = -1;
  } else if (s->selected > item) {
    --s->selected;
  }
  if (s->pressed >= s->Count()) s->pressed = -1;
  ComputeScrollRange(*s);
  // Rows below the removed one move up, so everything from its old top to the bottom is repainted
  // when that top lies in the client area.
  if (top >= s->client.top && top < s->client.bottom) {
    RECT band{s->client.left, top, s->client.right, s->client.bottom};
    InvalidateRect(list, &band, TRUE);
  }
  return TRUE;
}

BOOL UberListDeleteAllItems(HWND list) {
  State* s = Current(list);
  if (!s) return FALSE;
  s->items.clear();
  s->selected = -1;
  s->pressed = -1;
  ComputeScrollRange(*s);
  // Letter entries are zeroed rather than erased, so the set of letters stays.
  for (auto& entry : s->letters) entry.second = 0;
  InvalidateRect(list, nullptr, TRUE);
  return TRUE;
}

// Asks only for room beyond the current size: count 100 with 30 rows reserves 70 more, and a count
// at or below the size reserves 0.
BOOL UberListReserveItems(HWND list, int count) {
  State* s = Current(list);
  if (!s || count < 0) return FALSE;
  const size_t have = s->items.size();
  zb::wm::ReserveMore(s->items, static_cast<size_t>(count) > have ? static_cast<size_t>(count) - have : 0);
  return TRUE;
}

// Only LVFI_STRING searches are served. The comparison is case-insensitive, character by character
// through towupper. LVFI_PARTIAL matches a prefix; otherwise the lengths must be equal. A start at
// or past the end returns -1 even with LVFI_WRAP.
int UberListFindItem(HWND list, int start, const LVFINDINFOW* find) {
  State* s = Current(list);
  if (!s || !find || !(find->flags & LVFI_STRING) || !find->psz) return -1;
  start = std::max(0, start);
  if (start >= s->Count()) return -1;
  const std::u16string wanted(find->psz);
  const bool partial = find->flags & LVFI_PARTIAL;
  auto matches = [&](const std::u16string& text) {
    if (partial ? text.size() < wanted.size() : text.size() != wanted.size()) return false;
    for (size_t i = 0; i < wanted.size(); ++i)
      if (towupper(text[i]) != towupper(wanted[i])) return false;
    return true;
  };
  for (int i = start; i < s->Count(); ++i)
    if (matches(s->items[i].text)) return i;
  // Wrapping then scans rows 0 to start-1. Example: rows "Apple", "Banana", "Avocado", start 1,
  // partial "a" returns 2; start 2 also returns 2, and with wrap nothing before it is reached.
  if ((find->flags & LVFI_WRAP) && start > 0)
    for (int i = 0; i < start; ++i)
      if (matches(s->items[i].text)) return i;
  return -1;
}

// The point is in client coordinates. With offset -30 and rowHeight 20, y 25 gives (25+30)/20 =
// row 2. With an image list, x left of the icon width plus both side margins counts as the icon.
// Only column 0 is reported.
int UberListHitTest(HWND list, LVHITTESTINFO* hit) {
  State* s = Current(list);
  if (!s || !hit) return -1;
  const int y = hit->pt.y - s->offset;
  const int row = s->rowHeight > 0 && y >= 0 ? y / s->rowHeight : -1;
  if (!s->Valid(row)) {
    hit->flags = LVHT_NOWHERE;
    hit->iItem = -1;
    return -1;
  }
  const int textLeft = s->iconWidth + s->margins.right + s->margins.left;
  hit->flags = s->images && hit->pt.x < textLeft ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
  hit->iItem = row;
  hit->iSubItem = 0;
  return row;
}

// x is always 0; y is the row's top in client coordinates and is negative for rows scrolled above
// the view.
BOOL UberListGetItemPosition(HWND list, int item, POINT* at) {
  State* s = Current(list);
  if (!s || !s->Valid(item) || !at) return FALSE;
  *at = POINT{0, s->rowHeight * item + s->offset};
  return TRUE;
}

// LVIR_BOUNDS spans the full client width; LVIR_LABEL comes from TextRect; any other code returns
// FALSE.
BOOL UberListGetItemRect(HWND list, int item, RECT* rect, int code) {
  State* s = Current(list);
  if (!s || !s->Valid(item) || !rect) return FALSE;
  const int top = s->rowHeight * item + s->offset;
  if (code == LVIR_BOUNDS) {
    *rect = RECT{0, top, s->client.right, top + s->rowHeight};
    return TRUE;
  }
  if (code == LVIR_LABEL) {
    *rect = TextRect(*s, top);
    return TRUE;
  }
  return FALSE;
}

BOOL UberListRedrawItems(HWND list, int first, int last) {
  State* s = Current(list);
  if (!s || !s->Valid(first) || !s->Valid(last)) return FALSE;
  RedrawRows(*s, first, last);
  return TRUE;
}

BOOL UberListEnsureVisible(HWND list, int item, BOOL partial) {
  State* s = Current(list);
  return s && EnsureVisible(*s, item, partial);
}

// Partial asks for any pixel of the row inside the client area; otherwise the whole row must be
// inside. With rowHeight 20 and bottom 100, a top of -19 is partly visible, 80 is fully visible,
// and 81 is not fully visible.
BOOL UberListIsItemVisible(HWND list, int item, BOOL partial) {
  State* s = Current(list);
  if (!s || !s->Valid(item)) return FALSE;
  const int top = item * s->rowHeight + s->offset;
  return partial ? top >= 1 - s->rowHeight && top <= s->client.bottom - 1 : top >= 0 && top <= s->client.bottom - s->rowHeight;
}

// dx is ignored; only vertical scrolling exists.
BOOL UberListScroll(HWND list, int, int dy) {
  State* s = Current(list);
  return s && ScrollBy(*s, dy, true);
}

// Counts whole rows only: a bottom of 110 with rowHeight 20 gives 5.
int UberListGetCountPerPage(HWND list) {
  State* s = Current(list);
  return s && s->rowHeight > 0 ? s->client.bottom / s->rowHeight : 0;
}

// offset is zero or negative when scrolled. An offset of -45 with rowHeight 20 gives 2, the row
// only partly shown at the top.
int UberListGetTopIndex(HWND list) {
  State* s = Current(list);
  return s && s->rowHeight > 0 ? -s->offset / s->rowHeight : 0;
}

int UberListGetRowHeight(HWND list) {
  State* s = Current(list);
  return s ? s->rowHeight : 0;
}

// Only the small image list is accepted. Icon sizes fall to zero when the list is cleared, and row
// height follows. The previous list is returned, not destroyed.
HIMAGELIST UberListSetImageList(HWND list, HIMAGELIST images, int kind) {
  State* s = Current(list);
  if (!s || kind != LVSIL_SMALL) return nullptr;
  HIMAGELIST previous = s->images;
  s->images = images;
  s->iconWidth = s->iconHeight = 0;
  if (images) ImageList_GetIconSize(images, &s->iconWidth, &s->iconHeight);
  ComputeRowHeight(*s);
  return previous;
}

BOOL UberListSetBkColor(HWND list, COLORREF colour) {
  State* s = Current(list);
  if (!s) return FALSE;
  s->background = colour;
  InvalidateRect(list, nullptr, TRUE);
  return TRUE;
}

// A given bitmap replaces the stored one, and a different old bitmap is deleted. The brush is
// deleted on every call and recreated from `bar` only when no bitmap is passed.
void UberListSetHighlight(HWND list, COLORREF text, COLORREF bar, HBITMAP bitmap) {
  State* s = Current(list);
  if (!s) return;
  s->selectionText = text;
  s->barColour = bar;
  if (s->selectionBrush) DeleteObject(s->selectionBrush);
  s->selectionBrush = nullptr;
  if (bitmap) {
    if (s->selectionBitmap && s->selectionBitmap != bitmap) DeleteObject(s->selectionBitmap);
    s->selectionBitmap = bitmap;
  } else {
    s->selectionBrush = CreateSolidBrush(bar);
  }
}

void UberListSetMargins(HWND list, const RECT* margins) {
  State* s = Current(list);
  if (!s) return;
  if (margins) {
    s->margins = *margins;
  } else {
    // Default margins scale with DPI: at 96 dpi (96+24)*2/96 = 2, so the sides are 2 and the
    // vertical 2 splits 1 top and 1 bottom. At 192 dpi the values are 4, giving 2 and 2.
    const int side = ((DpiX() + 24) * 2) / 96;
    const int t = ((DpiY() + 24) * 2) / 96;
    s->margins = RECT{side, t / 2, side, t - t / 2};
  }
  ComputeRowHeight(*s);
}

BOOL UberListGetMargins(HWND list, RECT* margins) {
  State* s = Current(list);
  if (!s || !margins) return FALSE;
  *margins = s->margins;
  return TRUE;
}

void UberListSetJumpLetters(HWND list, LPCWSTR letters) {
  if (State* s = Current(list)) SetLetters(*s, letters);
}

DWORD UberListGetStyle(HWND list) {
  State* s = Current(list);
  return s ? s->style : 0;
}

void UberListSetStyle(HWND list, DWORD style) {
  State* s = Current(list);
  if (!s) return;
  // Layout is recomputed only when UBERLIST_JUMPBAR flips; the other flags are read where they are
  // used.
  const bool jumpChanged = (s->style ^ style) & UBERLIST_JUMPBAR;
  s->style = style;
  if (jumpChanged) ComputeLayout(*s);
}

DWORD UberListGetOwnerData(HWND list) {
  State* s = Current(list);
  return s ? s->ownerData : 0;
}

void UberListSetOwnerData(HWND list, DWORD data) {
  if (State* s = Current(list)) s->ownerData = data;
}
