// Moving a running dialog's controls to another template's layout (say, its landscape variant):
// each template item finds its control by id, unnamed statics by order or by text, and the
// controls are placed in one batch at the template's positions in the dialog's base units, their
// images and texts refreshed from the template, and, when asked, their fonts switched to its font.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/uikit/dialog_template_reader.h"
#include "plugins/uikit/spinner.h"

namespace {

// Items and controls with this id have no id of their own, so they are matched by order or by
// text, not through GetDlgItem.
constexpr WORD kUnnamed = 0xFFFF;
constexpr WORD kButtonAtom = 0x80, kStaticAtom = 0x82, kListBoxAtom = 0x83, kComboBoxAtom = 0x85;
constexpr int kTextChars = 100;

// Pixels for 4 horizontal and 8 vertical dialog units, plus the font when one could be read.
struct Probe {
  int bx = 0, by = 0;
  bool hasFont = false;
  LOGFONTW font{};
};

// Acts only on WM_INITDIALOG. It takes the first child's font, or the stock system font when that
// child has none, then ends the dialog so the hidden run returns at once.
INT_PTR CALLBACK ProbeProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;
  auto* probe = reinterpret_cast<Probe*>(lParam);
  HWND first = GetWindow(dialog, GW_CHILD);
  HGDIOBJ font = first ? reinterpret_cast<HGDIOBJ>(SendMessageW(first, WM_GETFONT, 0, 0)) : nullptr;
  if (!font) font = GetStockObject(SYSTEM_FONT);
  probe->hasFont = GetObjectW(font, sizeof probe->font, &probe->font) == static_cast<int>(sizeof probe->font);
  // 4 by 8 dialog units map to exactly the base units: base units of 6 and 13 give bx 6 and by 13.
  RECT units{0, 0, 4, 8};
  MapDialogRect(dialog, &units);
  probe->bx = units.right;
  probe->by = units.bottom;
  EndDialog(dialog, 1);
  return TRUE;
}

// The template's base units, from a hidden run of the template itself.
Probe ProbeTemplate(HINSTANCE module, const void* bytes, size_t size, bool extended) {
  std::vector<BYTE> copy(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + size);
  DWORD style = 0;
  // DLGTEMPLATEEX has 12 bytes (dlgVer, signature, helpID, exStyle) before its style, while
  // DLGTEMPLATE starts with the style.
  const size_t at = extended ? 12 : 0;
  std::memcpy(&style, copy.data() + at, sizeof style);
  style &= ~WS_VISIBLE;
  std::memcpy(copy.data() + at, &style, sizeof style);
  Probe probe;
  DialogBoxIndirectParamW(module, reinterpret_cast<const DLGTEMPLATE*>(copy.data()), nullptr, ProbeProc,
                          reinterpret_cast<LPARAM>(&probe));
  // Both units stay 0 when the dialog could not be created, so the system's dialog base units
  // stand in.
  if (probe.bx <= 0 || probe.by <= 0) {
    const LONG units = GetDialogBaseUnits();
    probe.bx = LOWORD(units);
    probe.by = HIWORD(units);
  }
  return probe;
}

std::u16string TextOf(HWND window) {
  WCHAR text[kTextChars] = {};
  GetWindowTextW(window, text, kTextChars);
  return text;
}

// The n-th child with the unnamed id (from 0), or null.
HWND NthUnnamed(HWND dialog, int n) {
  // n drops only on unnamed children, so n = 2 skips two of them and returns the third.
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (GetDlgCtrlID(child) == kUnnamed && n-- == 0) return child;
  return nullptr;
}

HWND UnnamedByText(HWND dialog, std::u16string_view title) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (GetDlgCtrlID(child) == kUnnamed && TextOf(child) == title) return child;
  return nullptr;
}

bool IsAtom(const TemplateField& cls, WORD atom) { return cls.isOrdinal && cls.ordinal == atom; }

// An ordinal title on a button or static names an image resource. Any of the low two style bits
// picks an icon, otherwise bits in 0x0E pick a bitmap, and the image the control hands back is
// destroyed. Text titles are set as text on buttons, statics and string-named classes. List and
// combo boxes only get their current selection set again.
void RefreshContent(HINSTANCE module, HWND control, const TemplateItem& item) {
  if ((IsAtom(item.cls, kButtonAtom) || IsAtom(item.cls, kStaticAtom)) && item.title.isOrdinal) {
    const LPCWSTR name = MAKEINTRESOURCEW(item.title.ordinal);
    if (item.style & 3) {
      HICON icon = LoadIconW(module, name);
      if (auto old = reinterpret_cast<HICON>(SendMessageW(control, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon))))
        DestroyIcon(old);
    } else if (item.style & 0x0E) {
      HBITMAP bitmap = LoadBitmapW(module, name);
      if (auto old = reinterpret_cast<HBITMAP>(SendMessageW(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap))))
        DeleteObject(old);
    }
  } else if (!item.title.isOrdinal && (IsAtom(item.cls, kButtonAtom) || IsAtom(item.cls, kStaticAtom) || !item.cls.isOrdinal)) {
    SetWindowTextW(control, std::u16string(item.title.text).c_str());
  } else if (IsAtom(item.cls, kListBoxAtom)) {
    SendMessageW(control, LB_SETCURSEL, SendMessageW(control, LB_GETCURSEL, 0, 0), 0);
  } else if (IsAtom(item.cls, kComboBoxAtom)) {
    SendMessageW(control, CB_SETCURSEL, SendMessageW(control, CB_GETCURSEL, 0, 0), 0);
  }
}

// Builds a normal and a bold font in the template's face. The dialog gets the normal one, and each
// child gets the bold one when its present font is FW_BOLD or heavier.
void SwitchFonts(HWND dialog, const TemplateLayout& layout, const Probe& probe) {
  LOGFONTW normal = probe.font;
  if (!probe.hasFont) {
    normal = {};
    HDC screen = GetDC(nullptr);
    // For example, 8 points at 96 dpi gives -768 / 72, which truncates to -10.
    normal.lfHeight = -(layout.pointSize * GetDeviceCaps(screen, LOGPIXELSY)) / 72;
    ReleaseDC(nullptr, screen);
  }
  const size_t chars = std::min<size_t>(layout.face.size(), LF_FACESIZE - 1);
  std::memcpy(normal.lfFaceName, layout.face.data(), chars * sizeof(WCHAR));
  normal.lfFaceName[chars] = 0;
  normal.lfWeight = FW_NORMAL;
  LOGFONTW bold = normal;
  bold.lfWeight = FW_BOLD;
  HFONT normalFont = CreateFontIndirectW(&normal), boldFont = CreateFontIndirectW(&bold);
  SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(normalFont), TRUE);
  bool boldTaken = false;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    LOGFONTW present{};
    auto current = reinterpret_cast<HGDIOBJ>(SendMessageW(child, WM_GETFONT, 0, 0));
    const bool isBold = current && GetObjectW(current, sizeof present, &present) && present.lfWeight >= FW_BOLD;
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(isBold ? boldFont : normalFont), TRUE);
    boldTaken |= isBold;
  }
  // The dialog is always given the normal font; the bold one is freed when no child took it.
  if (!boldTaken) DeleteObject(boldFont);
}

}  // namespace

// Returns FALSE when the template is missing or unreadable, and whenever it holds two or more
// unnamed items, though those items were still placed.
BOOL RelayoutDialog(HINSTANCE module, HWND dialog, LPCWSTR templateName, DWORD flags, int specialId) {
  HRSRC found = FindResourceW(module, templateName, RT_DIALOG);
  const void* bytes = found ? LockResource(LoadResource(module, found)) : nullptr;
  const size_t size = found ? SizeofResource(module, found) : 0;
  TemplateLayout layout;
  if (!bytes || !ReadDialogTemplate(bytes, size, &layout)) return FALSE;
  const Probe probe = ProbeTemplate(module, bytes, size, layout.extended);
  if ((flags & KIT_RELAYOUT_FONT) && layout.hasFont) SwitchFonts(dialog, layout, probe);

  bool hasSpecial = false;
  int unnamedSeen = 0;
  // Once the batch is null, from a failed start or a failed move, later items are still matched
  // and refreshed but no longer moved.
  HDWP batch = BeginDeferWindowPos(static_cast<int>(layout.items.size()));
  for (const TemplateItem& item : layout.items) {
    hasSpecial |= specialId != 0 && item.id == specialId;
    HWND control = nullptr;
    bool guessed = false;
    if (item.id != kUnnamed) {
      control = GetDlgItem(dialog, item.id);
    } else {
      // Without KIT_RELAYOUT_MATCH_UNNAMED, every unnamed item takes the first unnamed child. With
      // it, only the first item does. Later text statics try a child of that text when
      // KIT_RELAYOUT_STATIC_TEXT is set, and the n-th unnamed child wins when none matched or
      // KIT_RELAYOUT_POSITION_OVER_TEXT is set. All unnamed matches under this flag are moved but
      // not refreshed.
      guessed = (flags & KIT_RELAYOUT_MATCH_UNNAMED) != 0;
      if (unnamedSeen == 0 || !guessed) {
        control = NthUnnamed(dialog, 0);
      } else {
        if ((flags & KIT_RELAYOUT_STATIC_TEXT) && IsAtom(item.cls, kStaticAtom) && !item.title.isOrdinal)
          control = UnnamedByText(dialog, item.title.text);
        if (!control || (flags & KIT_RELAYOUT_POSITION_OVER_TEXT)) {
          if (HWND byPosition = NthUnnamed(dialog, unnamedSeen)) control = byPosition;
        }
      }
      ++unnamedSeen;
    }
    if (!control) continue;
    // Edges are scaled before subtracting so neighbouring controls keep touching: bx 6, x 10 and
    // cx 50 give x 15 and width 90 - 15 = 75.
    const int x = probe.bx * item.x / 4, y = probe.by * item.y / 8;
    const int width = probe.bx * (item.x + item.cx) / 4 - x, height = probe.by * (item.y + item.cy) / 8 - y;
    if (batch) batch = DeferWindowPos(batch, control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (!guessed) RefreshContent(module, control, item);
    if ((flags & KIT_RELAYOUT_BUTTON_STYLE) && IsAtom(item.cls, kButtonAtom))
      SetWindowLongW(control, GWL_STYLE, static_cast<LONG>(item.style));
  }
  if (batch) EndDeferWindowPos(batch);
  // The special control stays shown only when the template listed its id.
  if ((flags & KIT_RELAYOUT_SPECIAL_ID) && specialId)
    if (HWND special = GetDlgItem(dialog, specialId)) ShowWindow(special, hasSpecial ? SW_SHOW : SW_HIDE);
  return unnamedSeen >= 2 ? FALSE : TRUE;
}
