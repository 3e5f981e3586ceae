// The settings tree's mechanics: its image list, inserting items under the current parent,
// toggling by tap, Space and Enter, in-place editing through the item objects, "Restore
// Defaults", and the one write-back at apply.
#include "shell_calls.h"
#include "settingsui/options/settings_tree.h"

#include <aygshell.h>

#include "core/settings/settings.h"
#include "settingsui/dirview/icon_bitmaps.h"
#include "settingsui/shell_platform.h"

namespace {

// Must be nonzero: with TPM_RETURNCMD, TrackPopupMenu returns 0 when the menu is dismissed.
constexpr int kMenuRestore = 1;

// Parent of the next inserted row, null meaning the root; category and parent-check adds step into
// their row, CloseTreeCategory steps back out.
HTREEITEM g_currentParent = nullptr;
// The tree's own procedure, to which the subclass forwards every message.
WNDPROC g_previousTreeProc = nullptr;

// May be null; every getter or setter call below checks it first.
CSettings* S() { return GetSettings(); }

// The item's SettingsTreeItem pointer: 0 for categories, which are inserted without a record, and
// for items DestroyItem has freed.
LPARAM ItemParam(HWND tree, HTREEITEM item) {
  TVITEMW tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  TreeView_GetItem(tree, &tv);
  return tv.lParam;
}

void SetImage(HWND tree, HTREEITEM item, int image) {
  TVITEMW tv{};
  tv.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  tv.hItem = item;
  tv.iImage = tv.iSelectedImage = image;
  TreeView_SetItem(tree, &tv);
}

void SetText(HWND tree, HTREEITEM item, LPCWSTR text) {
  TVITEMW tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = const_cast<LPWSTR>(text);
  TreeView_SetItem(tree, &tv);
}

// At most MAX_PATH-1 characters; the zeroed buffer gives an empty string if the get fails.
std::u16string GetText(HWND tree, HTREEITEM item) {
  WCHAR text[MAX_PATH] = {};
  TVITEMW tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = text;
  tv.cchTextMax = MAX_PATH - 1;
  TreeView_GetItem(tree, &tv);
  return text;
}

// Appended under the current parent, expanded. On failure the record is freed here and null
// returned; an object stays the caller's to free. On success the record lives in lParam until
// DestroyItem.
HTREEITEM Insert(HWND tree, LPCWSTR text, int image, SettingsTreeItem* record) {
  TVINSERTSTRUCTW insert{};
  insert.hParent = g_currentParent ? g_currentParent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
  insert.item.pszText = const_cast<LPWSTR>(text);
  insert.item.iImage = insert.item.iSelectedImage = image;
  insert.item.lParam = reinterpret_cast<LPARAM>(record);
  insert.item.state = insert.item.stateMask = TVIS_EXPANDED;
  HTREEITEM item = TreeView_InsertItem(tree, &insert);
  if (!item) delete record;
  return item;
}

int SmallIconWidth() { return GetSystemMetrics(SM_CXSMICON); }
int SmallIconHeight() { return GetSystemMetrics(SM_CYSMICON); }

// One image of the list, drawn on white into a bitmap of the small-icon size.
HBITMAP DrawImage(HDC screen, int image) {
  // Shapes sit in a box inset by one pixel. With 16x16 icons the value mark is a greyed radio in
  // (4,4)-(12,12) and the arrow the triangle (12,4), (12,12), (4,12).
  const int w = SmallIconWidth(), h = SmallIconHeight();
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT box{1, 1, w - 1, h - 1};
  switch (image) {
    case TREE_IMAGE_UNCHECKED: DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK); break;
    case TREE_IMAGE_CHECKED: DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED); break;
    case TREE_IMAGE_RADIO: DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONRADIO); break;
    case TREE_IMAGE_RADIO_ON: DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED); break;
    case TREE_IMAGE_VALUE: {
      RECT inset{w / 4, h / 4, w - w / 4, h - h / 4};
      DrawFrameControl(dc, &inset, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_INACTIVE);
      break;
    }
    case TREE_IMAGE_ARROW: {
      POINT corners[3] = {{w - w / 4, h / 4}, {w - w / 4, h - h / 4}, {w / 4, h - h / 4}};
      HGDIOBJ brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
      Polygon(dc, corners, 3);
      SelectObject(dc, brush);
      break;
    }
    default: break;
  }
  // Selected out before the DC is deleted, so the bitmap can be returned and added to the list.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

HIMAGELIST MakeImageList() {
  HIMAGELIST list = ImageList_Create(SmallIconWidth(), SmallIconHeight(), ILC_COLOR | ILC_MASK, 8, 8);
  if (!list) return nullptr;
  HDC screen = GetDC(nullptr);
  // Added in enum order, so each image's index equals its SettingsTreeImage value, 0 to 6; icons
  // from AddTreeIcon come after.
  for (int image = TREE_IMAGE_BLANK; image <= TREE_IMAGE_ARROW; ++image) {
    HBITMAP bitmap = DrawImage(screen, image);
    ImageList_AddMasked(list, bitmap, RGB(255, 0, 255));
    DeleteObject(bitmap);
  }
  ReleaseDC(nullptr, screen);
  return list;
}

// 0 without a getter or settings object, so such a check shows unchecked and a choice of value 0
// shows selected.
DWORD ReadGetter(const SettingsTreeItem& r) { return r.getter && S() ? r.getter(S()) : 0; }

bool IsExpanded(HWND tree, HTREEITEM item) {
  return (TreeView_GetItemState(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
}

void BeginValueEdit(HWND tree, NMTVDISPINFOW* info) {
  auto* r = reinterpret_cast<SettingsTreeItem*>(info->item.lParam);
  // Only value items with an object are edited.
  if (!r || r->kind != 2 || !r->value) return;
  WCHAR buffer[MAX_PATH] = {};
  lstrcpynW(buffer, GetText(tree, info->item.hItem).c_str(), MAX_PATH - 1);
  // An item that finished the edit itself, as the folder browser does, has its buffer put in the
  // label and the edit ended as cancelled; otherwise the input panel comes up for typing.
  if (r->value->BeginEdit(tree, r->argument, buffer)) {
    SetText(tree, info->item.hItem, buffer);
    TreeView_EndEditLabelNow(tree, TRUE);
    return;
  }
  ShellSipPreference(tree, SIP_UP);
}

void RestoreOne(HWND tree, HTREEITEM item, bool* choicesRedone) {
  auto* r = reinterpret_cast<SettingsTreeItem*>(ItemParam(tree, item));
  if (r) {
    // Plain checks and object checks show again the state the settings object holds now; value
    // items take their DefaultTextAt text.
    if (r->kind == 0 && !r->isChoice) {
      SetImage(tree, item, ReadGetter(*r) ? TREE_IMAGE_CHECKED : TREE_IMAGE_UNCHECKED);
    } else if (r->kind == 0) {
      // The first choice met in a sibling group redraws every choice of it; the flag keeps later
      // siblings from doing it again.
      if (!*choicesRedone) {
        // The whole group, so that it shows one consistent choice.
        *choicesRedone = true;
        HTREEITEM parent = TreeView_GetParent(tree, item);
        for (HTREEITEM sib = parent ? TreeView_GetChild(tree, parent) : TreeView_GetRoot(tree); sib;
             sib = TreeView_GetNextSibling(tree, sib)) {
          auto* s = reinterpret_cast<SettingsTreeItem*>(ItemParam(tree, sib));
          if (s && s->kind == 0 && s->isChoice)
            SetImage(tree, sib, ReadGetter(*s) == s->choiceValue ? TREE_IMAGE_RADIO_ON : TREE_IMAGE_RADIO);
        }
      }
    } else if (r->kind == 1 && r->check) {
      SetImage(tree, item, r->check->IsCheckedAt(r->argument) ? TREE_IMAGE_CHECKED : TREE_IMAGE_UNCHECKED);
    } else if (r->kind == 2 && r->value) {
      SetText(tree, item, r->value->DefaultTextAt(r->argument).c_str());
    }
  }
  // A fresh flag for each level, so each child group of choices is redrawn once.
  bool childChoices = false;
  for (HTREEITEM child = TreeView_GetChild(tree, item); child; child = TreeView_GetNextSibling(tree, child))
    RestoreOne(tree, child, &childChoices);
}

void CommitItem(HWND tree, HTREEITEM item) {
  if (auto* r = reinterpret_cast<SettingsTreeItem*>(ItemParam(tree, item))) {
    // The image is the edited state: unchecked stores 0, checked 1, a selected choice its value;
    // an unselected choice writes nothing.
    const int image = TreeItemImage(tree, item);
    if (r->kind == 0 && r->setter && S()) {
      if (image == TREE_IMAGE_UNCHECKED) r->setter(S(), 0);
      if (image == TREE_IMAGE_CHECKED) r->setter(S(), 1);
      if (image == TREE_IMAGE_RADIO_ON) r->setter(S(), r->choiceValue);
    } else if (r->kind == 1 && r->check) {
      if (image == TREE_IMAGE_UNCHECKED) r->check->SetCheckedAt(r->argument, false);
      if (image == TREE_IMAGE_CHECKED) r->check->SetCheckedAt(r->argument, true);
    } else if (r->kind == 2 && r->value) {
      // The label text goes to the object, which parses it; a number item turns a rejected text
      // into its default.
      r->value->SetTextAt(r->argument, GetText(tree, item).c_str());
    }
  }
  for (HTREEITEM child = TreeView_GetChild(tree, item); child; child = TreeView_GetNextSibling(tree, child))
    CommitItem(tree, child);
}

void DestroyItem(HWND tree, HTREEITEM item) {
  for (HTREEITEM child = TreeView_GetChild(tree, item); child; child = TreeView_GetNextSibling(tree, child))
    DestroyItem(tree, child);
  auto* r = reinterpret_cast<SettingsTreeItem*>(ItemParam(tree, item));
  if (!r) return;
  // Objects are freed only when the record owns them; a page that passed owns FALSE keeps its
  // object.
  if (r->ownsObject) {
    delete r->check;
    delete r->value;
  }
  delete r;
  TVITEMW tv{};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  // Clearing lParam leaves no freed pointer behind: later lookups see 0, and a second destroy or a
  // commit skips the item.
  tv.lParam = 0;
  TreeView_SetItem(tree, &tv);
}

HTREEITEM HitItem(HWND tree, POINT client) {
  TVHITTESTINFO hit{};
  hit.pt = client;
  HTREEITEM item = TreeView_HitTest(tree, &hit);
  // Only taps on the icon or the label count, not the indent, the expand button or the space after
  // the label.
  return item && (hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)) ? item : nullptr;
}

void OfferRestore(HWND tree, HTREEITEM item, POINT screen) {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kMenuRestore, u"Restore Defaults");
  // TPM_RETURNCMD returns the chosen id instead of posting WM_COMMAND.
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD, screen.x, screen.y, 0, tree, nullptr);
  DestroyMenu(menu);
  if (chosen == kMenuRestore) RestoreTreeItem(tree, item);
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (GetVersionExW(&version) && version.dwMajorVersion == 3) SendMessageW(tree, WM_LBUTTONUP, 0, -1);
}

void OnKey(HWND tree, HWND page, WORD key) {
  HTREEITEM selected = TreeView_GetSelection(tree);
  switch (key) {
    case VK_SPACE:
      // Space toggles without starting an edit; Enter also opens a value item's edit box.
      if (selected) ToggleTreeItem(tree, selected, FALSE);
      break;
    case VK_RETURN:
      if (selected) ToggleTreeItem(tree, selected, TRUE);
      break;
    case VK_UP:
      // From the first sibling Up moves focus to the previous dialog control (wParam 1), from the
      // last sibling Down to the next (wParam 0).
      if (selected && !TreeView_GetPrevSibling(tree, selected)) SendMessageW(page, WM_NEXTDLGCTL, 1, 0);
      break;
    case VK_DOWN:
      if (selected && !TreeView_GetNextSibling(tree, selected)) SendMessageW(page, WM_NEXTDLGCTL, 0, 0);
      break;
    case u'0':
      if (selected && MessageBoxW(page, u"Restore default values for this item?", u"Settings", MB_YESNO) == IDYES)
        RestoreTreeItem(tree, selected);
      break;
    default: break;
  }
}

LRESULT CALLBACK SettingsTreeSubclassProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The tap-down point, x and y packed in lParam, is kept for NM_CLICK.
    case WM_LBUTTONDOWN: SetWindowLongW(tree, GWL_USERDATA, lParam); break;
    case WM_LBUTTONUP: {
      // A tree that tells its click as the stylus comes up still finds where it went down.
      const LRESULT result = CallWindowProcW(g_previousTreeProc, tree, message, wParam, lParam);
      // -1 marks no pending tap, so an NM_CLICK without a fresh button-down toggles nothing.
      SetWindowLongW(tree, GWL_USERDATA, -1);
      return result;
    }
    // Returning 0 without forwarding keeps the tree's own double-click handling from running.
    case WM_LBUTTONDBLCLK: return 0;
    case WM_GETDLGCODE:
      // Enter toggles the chosen row, so the tree asks for it; every other key the dialog keeps,
      // Escape above all, which closes the sheet whichever page holds the tree.
      return DLGC_WANTARROWS | (wParam == VK_RETURN ? DLGC_WANTALLKEYS : 0) |
             CallWindowProcW(g_previousTreeProc, tree, message, wParam, lParam);
    default: break;
  }
  return CallWindowProcW(g_previousTreeProc, tree, message, wParam, lParam);
}

}  // namespace

int TreeItemImage(HWND tree, HTREEITEM item) {
  TVITEMW tv{};
  tv.mask = TVIF_IMAGE;
  tv.hItem = item;
  TreeView_GetItem(tree, &tv);
  // The image is the item's state: checks, choices and value items are told apart and read back by
  // it.
  return tv.iImage;
}

SettingsTreeItem* TreeItemRecord(HWND tree, HTREEITEM item) {
  return reinterpret_cast<SettingsTreeItem*>(ItemParam(tree, item));
}

HICON LoadCategoryIcon(int id) {
  HDC screen = GetDC(nullptr);
  // DPI/6, rounded: 96 dpi gives (96+3)/6 = 16 pixels, 192 dpi gives 32.
  const int x = (GetDeviceCaps(screen, LOGPIXELSX) + 3) / 6, y = (GetDeviceCaps(screen, LOGPIXELSY) + 3) / 6;
  ReleaseDC(nullptr, screen);
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, x, y, 0));
}

void InitSettingsTree(HWND tree) {
  WNDPROC current = reinterpret_cast<WNDPROC>(GetWindowLongW(tree, GWL_WNDPROC));
  // Subclassed once: a second call on the same tree keeps the saved procedure from pointing at the
  // subclass.
  if (current != SettingsTreeSubclassProc) {
    g_previousTreeProc = current;
    SetWindowLongW(tree, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(SettingsTreeSubclassProc));
  }
  SetWindowLongW(tree, GWL_USERDATA, -1);
  // A setting's label is read whole on a narrow screen: it wraps in its row, never scrolls away.
  SetWindowLongW(tree, GWL_STYLE, GetWindowLongW(tree, GWL_STYLE) | TVS_NOHSCROLL);
  g_currentParent = nullptr;
  // The drawn images go in only when the tree has no list yet, so this must come before any
  // AddTreeIcon for them to sit at indices 0 to 6.
  if (!TreeView_GetImageList(tree, TVSIL_NORMAL)) TreeView_SetImageList(tree, MakeImageList(), TVSIL_NORMAL);
}

int AddTreeIcon(HWND tree, HICON icon) {
  HIMAGELIST list = TreeView_GetImageList(tree, TVSIL_NORMAL);
  if (!list) {
    list = ImageList_Create(SmallIconWidth(), SmallIconHeight(), ILC_COLOR | ILC_MASK, 8, 8);
    if (!list) return -1;
    TreeView_SetImageList(tree, list, TVSIL_NORMAL);
  }
  // Any failure returns -1, which AddTreeCategory turns into the blank image.
  if (!icon || !MakeIconBitmap(&icon, SmallIconWidth(), SmallIconHeight())) return -1;
  const int index = ImageList_AddIcon(list, icon);
  DestroyIcon(icon);
  return index;
}

HTREEITEM AddTreeCategory(HWND tree, HICON image, LPCWSTR text) {
  int index = TREE_IMAGE_BLANK;
  if (image == reinterpret_cast<HICON>(1))
    index = TREE_IMAGE_ARROW;
  else if (image)
    index = AddTreeIcon(tree, image);
  if (index < 0) index = TREE_IMAGE_BLANK;
  // A category has no record, so commit and restore skip it but still walk its children.
  HTREEITEM item = Insert(tree, text, index, nullptr);
  if (item) g_currentParent = item;
  return item;
}

// Items go in expanded; a node can only open once it has children, so it opens as it closes.
// A parent check that is cleared stays shut.
void CloseTreeCategory(HWND tree) {
  if (g_currentParent && TreeItemImage(tree, g_currentParent) != TREE_IMAGE_UNCHECKED)
    TreeView_Expand(tree, g_currentParent, TVE_EXPAND);
  // At the top level GetParent gives null, which Insert reads as the root.
  g_currentParent = g_currentParent ? TreeView_GetParent(tree, g_currentParent) : nullptr;
}

HTREEITEM AddTreeCheck(HWND tree, LPCWSTR text, SettingGetter getter, SettingSetter setter) {
  auto* r = new SettingsTreeItem{0, 0, 0, 0, getter, setter, 0, 0, nullptr, nullptr};
  return Insert(tree, text, ReadGetter(*r) ? TREE_IMAGE_CHECKED : TREE_IMAGE_UNCHECKED, r);
}

HTREEITEM AddTreeParentCheck(HWND tree, LPCWSTR text, SettingGetter getter, SettingSetter setter) {
  HTREEITEM item = AddTreeCheck(tree, text, getter, setter);
  if (!item) return nullptr;
  // Expanded only while checked; its children still follow.
  if (TreeItemImage(tree, item) != TREE_IMAGE_CHECKED)
    TreeView_SetItemState(tree, item, 0, TVIS_EXPANDED);
  g_currentParent = item;
  return item;
}

HTREEITEM AddTreeChoice(HWND tree, LPCWSTR text, DWORD value, SettingGetter getter, SettingSetter setter) {
  auto* r = new SettingsTreeItem{0, 1, 0, value, getter, setter, 0, 0, nullptr, nullptr};
  // Choices that share a parent form one group: selecting one clears the others' marks, and
  // whichever shows selected at commit stores its value.
  return Insert(tree, text, ReadGetter(*r) == value ? TREE_IMAGE_RADIO_ON : TREE_IMAGE_RADIO, r);
}

HTREEITEM AddTreeObjectCheck(HWND tree, LPCWSTR text, CSettingCheckItem* object, BOOL owns) {
  auto* r = new SettingsTreeItem{1, 0, 0, 0, nullptr, nullptr, owns ? 1 : 0, 0, object, nullptr};
  const bool checked = object && object->IsCheckedAt(0);
  HTREEITEM item = Insert(tree, text, checked ? TREE_IMAGE_CHECKED : TREE_IMAGE_UNCHECKED, r);
  // On failure Insert has freed the record; an owned object is freed here, an unowned one stays
  // with the caller.
  if (!item && owns) delete object;
  return item;
}

HTREEITEM AddTreeValueItem(HWND tree, int style, int argument, CSettingTextItem* object, BOOL owns) {
  auto* r = new SettingsTreeItem{2, 0, argument, 0, nullptr, nullptr, owns ? 1 : 0, style, nullptr, object};
  const std::u16string text = object ? object->TextAt(argument) : std::u16string();
  HTREEITEM item = Insert(tree, text.c_str(), TREE_IMAGE_VALUE, r);
  if (!item && owns) delete object;
  // Label editing is switched on for the whole tree once AddTreeValueItem is called;
  // TVN_BEGINLABELEDITW refuses every other row.
  SetWindowLongW(tree, GWL_STYLE, GetWindowLongW(tree, GWL_STYLE) | TVS_EDITLABELS);
  return item;
}

int ToggleTreeItem(HWND tree, HTREEITEM item, BOOL byEnter) {
  const int image = TreeItemImage(tree, item);
  const bool hasChildren = TreeView_GetChild(tree, item) != nullptr;
  switch (image) {
    case TREE_IMAGE_UNCHECKED:
    case TREE_IMAGE_CHECKED:
      SetImage(tree, item, image == TREE_IMAGE_CHECKED ? TREE_IMAGE_UNCHECKED : TREE_IMAGE_CHECKED);
      // A check without children is done; a parent check falls through and also opens or closes.
      if (!hasChildren) return 1;
      break;  // a parent check expands or collapses as well
    case TREE_IMAGE_RADIO: {
      SetImage(tree, item, TREE_IMAGE_RADIO_ON);
      HTREEITEM parent = TreeView_GetParent(tree, item);
      // Only one choice among the siblings shows selected; a selected choice cannot be cleared by
      // a toggle.
      for (HTREEITEM sib = parent ? TreeView_GetChild(tree, parent) : TreeView_GetRoot(tree); sib;
           sib = TreeView_GetNextSibling(tree, sib))
        if (sib != item && TreeItemImage(tree, sib) == TREE_IMAGE_RADIO_ON) SetImage(tree, sib, TREE_IMAGE_RADIO);
      return 1;
    }
    case TREE_IMAGE_RADIO_ON: return 1;
    case TREE_IMAGE_VALUE:
      // A tap on a value item does nothing; Enter opens its edit box.
      if (byEnter) {
        TreeView_EnsureVisible(tree, item);
        TreeView_EditLabel(tree, item);
      }
      return 1;
    default: break;
  }
  // When IsSmartphonePlatform holds, Enter never expands or collapses, and the return is 0.
  if (IsSmartphonePlatform() && byEnter) return 0;
  // Expansion flips by its current state, not by the new check; a row without children is
  // collapsed.
  TreeView_Expand(tree, item, hasChildren && !IsExpanded(tree, item) ? TVE_EXPAND : TVE_COLLAPSE);
  return 0;
}

LRESULT SettingsTreeOnNotify(HWND tree, HWND page, UINT, WPARAM, NMHDR* header) {
  if (!header) return 1;
  // When the page is left with an edit open, the edit ends keeping its text, which goes through
  // TVN_ENDLABELEDITW, and TRUE keeps this page active.
  if (header->code == static_cast<UINT>(PSN_KILLACTIVE)) {
    if (TreeView_GetEditControl(tree)) {
      TreeView_EndEditLabelNow(tree, FALSE);
      SetWindowLongW(page, DWL_MSGRESULT, TRUE);
    }
    return 1;
  }
  // Past here only the tree's own notifications are handled; the return is always 1 and the real
  // answer goes in DWL_MSGRESULT.
  if (header->hwndFrom != tree) return 1;
  switch (header->code) {
    case NM_CLICK: {
      const LONG_PTR where = GetWindowLongW(tree, GWL_USERDATA);
      if (where == -1) break;
      const POINT p{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
      if (HTREEITEM item = HitItem(tree, p)) ToggleTreeItem(tree, item, FALSE);
      break;
    }
    case TVN_KEYDOWN: OnKey(tree, page, reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey); break;
    case GN_CONTEXTMENU: {
      POINT screen = reinterpret_cast<NMRGINFO*>(header)->ptAction, client = screen;
      ScreenToClient(tree, &client);
      if (HTREEITEM item = HitItem(tree, client)) OfferRestore(tree, item, screen);
      break;
    }
    case TVN_BEGINLABELEDITW: {
      auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
      if (TreeItemImage(tree, info->item.hItem) != TREE_IMAGE_VALUE) {
        SetWindowLongW(page, DWL_MSGRESULT, TRUE);
        break;
      }
      SetWindowLongW(page, DWL_MSGRESULT, FALSE);
      BeginValueEdit(tree, info);
      break;
    }
    case TVN_ENDLABELEDITW: {
      auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
      SetWindowLongW(page, DWL_MSGRESULT, FALSE);
      auto* r = reinterpret_cast<SettingsTreeItem*>(ItemParam(tree, info->item.hItem));
      // pszText is null when the edit was cancelled; then nothing is stored.
      if (TreeItemImage(tree, info->item.hItem) == TREE_IMAGE_VALUE && info->item.pszText && r && r->value) {
        WCHAR buffer[MAX_PATH] = {};
        lstrcpynW(buffer, info->item.pszText, MAX_PATH - 1);
        // TRUE from EndEdit puts the object's rewritten buffer in the label and FALSE in
        // DWL_MSGRESULT rejects the edit box's text; otherwise TRUE accepts the text as typed.
        if (r->value->EndEdit(tree, r->argument, buffer))
          SetText(tree, info->item.hItem, buffer);
        else
          SetWindowLongW(page, DWL_MSGRESULT, TRUE);  // the typed text stays
      }
      ShellSipPreference(tree, SIP_DOWN);
      break;
    }
    default: break;
  }
  return 1;
}

void RestoreTreeItem(HWND tree, HTREEITEM item) {
  bool choices = false;
  RestoreOne(tree, item, &choices);
}

void CommitSettingsTree(HWND tree) {
  // The rows' images and labels reach the settings object here; toggles and edits before it change
  // only the tree.
  for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item)) CommitItem(tree, item);
}

void DestroySettingsTreeItems(HWND tree) {
  // Frees every record and owned object; after it each item's lParam is 0, so a later commit
  // stores nothing.
  for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextSibling(tree, item)) DestroyItem(tree, item);
}
