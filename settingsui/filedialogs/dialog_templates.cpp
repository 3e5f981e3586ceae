// The two dialogs' templates as tables of controls, written once into DLGTEMPLATE bytes: a
// header, then each item aligned to four bytes with its class as an ordinal or a name.
#include "settingsui/filedialogs/dialog_templates.h"

#include <commctrl.h>

#include <cstring>
#include <new>
#include <span>
#include <vector>

namespace {

// The class of a predefined control, written in an item as 0xFFFF followed by one of these words;
// kNoId gives labels that no code looks up.
constexpr WORD kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kComboBox = 0x85;
constexpr WORD kNoId = 0xFFFF;
constexpr DWORD kPageStyle = 0x80C800C0;  // a popup with caption and font, as the sheet's pages

// One row of a template: its text, id, class, style and position and size in dialog units. A
// nonzero `atom` is written as the class ordinal and `className` is ignored; a zero `atom` writes
// `className` as a string.
struct Control {
  LPCWSTR text;
  WORD id;
  WORD atom;        // a predefined class, or 0 for `className`
  LPCWSTR className;
  DWORD style;
  short x, y, cx, cy;
};

struct Layout {
  LPCWSTR caption;
  short cx, cy;
  std::span<const Control> controls;
};

// The dialog manager creates the controls in table order, which also sets the tab order. A combo
// box's cy of 68 is the height of its dropped list.
constexpr Control kFileControls[] = {
    {u"Name:", IDC_FD_NAME_LABEL, kStatic, nullptr, SS_LEFT, 7, 5, 28, 8},
    {u"", IDC_FD_NAME, kEdit, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 37, 3, 67, 12},
    {u"Type:", kNoId, kStatic, nullptr, SS_LEFT, 7, 18, 28, 8},
    {u"", IDC_FD_TYPE, kComboBox, nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 37, 17, 67, 68},
    {u"", IDC_FD_LIST, 0, WC_LISTVIEWW, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | WS_BORDER | WS_TABSTOP, 7,
     46, 130, 45},
    {u"OK", IDOK, kButton, nullptr, BS_DEFPUSHBUTTON | WS_TABSTOP, 106, 3, 31, 12},
    {u"Cancel", IDCANCEL, kButton, nullptr, BS_PUSHBUTTON | WS_TABSTOP, 106, 17, 31, 12},
    {u"Browse", IDC_FD_BROWSE, kButton, nullptr, BS_PUSHBUTTON | WS_TABSTOP, 106, 31, 31, 12},
    {u"Folder:", kNoId, kStatic, nullptr, SS_LEFT, 7, 33, 28, 8},
    {u"", IDC_FD_FOLDER, kEdit, nullptr, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, 37, 31, 67, 12},
};

constexpr Control kBrowseControls[] = {
    {u"", IDC_BROWSE_TREE, 0, WC_TREEVIEWW,
     TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS |
         WS_BORDER | WS_TABSTOP,
     7, 7, 144, 60},
    {u"New Folder", IDC_BROWSE_NEWFOLDER, kButton, nullptr, BS_PUSHBUTTON | WS_TABSTOP, 7, 71, 50, 12},
    {u"OK", IDOK, kButton, nullptr, BS_DEFPUSHBUTTON | WS_TABSTOP, 86, 71, 31, 12},
    {u"Cancel", IDCANCEL, kButton, nullptr, BS_PUSHBUTTON | WS_TABSTOP, 120, 71, 31, 12},
};

// Appends little-endian words and dwords byte by byte, so the layout does not depend on the
// structs' packing.
class Writer {
 public:
  void Word(WORD w) { bytes_.push_back(static_cast<BYTE>(w)), bytes_.push_back(static_cast<BYTE>(w >> 8)); }
  void Dword(DWORD d) { Word(LOWORD(d)), Word(HIWORD(d)); }
  // A null string writes only the terminating zero word, the same as an empty one.
  void Text(LPCWSTR s) {
    for (; s && *s; ++s) Word(*s);
    Word(0);
  }
  // Pads to a multiple of four counted from the start of the buffer. The buffer's data is heap
  // memory, so these offsets are also aligned addresses, as each item must begin on a DWORD.
  void Align() {
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  std::vector<BYTE> Take() { return std::move(bytes_); }

 private:
  std::vector<BYTE> bytes_;
};

// Writes a DLGTEMPLATE header (style, extended style, item count, position and size, menu, class,
// caption), then one DLGITEMTEMPLATE per control. For example, kFileControls writes an item count
// of 10.
std::vector<BYTE> Build(const Layout& layout) {
  Writer w;
  w.Dword(kPageStyle | DS_SETFONT);
  w.Dword(0);
  w.Word(static_cast<WORD>(layout.controls.size()));
  w.Word(0), w.Word(0), w.Word(static_cast<WORD>(layout.cx)), w.Word(static_cast<WORD>(layout.cy));
  w.Word(0), w.Word(0);  // no menu, the default class
  w.Text(layout.caption);
  // Point size and face name, present only because DS_SETFONT is set. Without them, these bytes
  // would be read as the first item.
  w.Word(8);
  w.Text(u"System");
  for (const Control& c : layout.controls) {
    w.Align();
    // Every item gets WS_CHILD | WS_VISIBLE here, so the tables leave these styles out.
    w.Dword(c.style | WS_CHILD | WS_VISIBLE);
    w.Dword(0);
    w.Word(static_cast<WORD>(c.x)), w.Word(static_cast<WORD>(c.y));
    w.Word(static_cast<WORD>(c.cx)), w.Word(static_cast<WORD>(c.cy));
    w.Word(c.id);
    if (c.atom) {
      w.Word(0xFFFF), w.Word(c.atom);
    } else {
      w.Text(c.className);
    }
    w.Text(c.text);
    w.Word(0);  // no creation data
  }
  return w.Take();
}

// Built on the first call into a function-local static and kept for the program's life, so
// pointers into it stay valid.
const std::vector<BYTE>& FileBytes() {
  static const std::vector<BYTE> bytes = Build({u"Open", 144, 97, kFileControls});
  return bytes;
}

const std::vector<BYTE>& BrowseBytes() {
  static const std::vector<BYTE> bytes = Build({u"Browse", 158, 90, kBrowseControls});
  return bytes;
}

const std::vector<BYTE>& EmptyBytes() {
  // No controls, so the item count is 0 and the header ends after the font.
  static const std::vector<BYTE> bytes = Build({u"", 140, 160, {}});
  return bytes;
}

// Returns null instead of throwing when allocation fails; the caller frees the copy with delete[].
BYTE* Copy(const std::vector<BYTE>& bytes) {
  BYTE* copy = new (std::nothrow) BYTE[bytes.size()];
  if (copy) std::memcpy(copy, bytes.data(), bytes.size());
  return copy;
}

}  // namespace

BYTE* CopyFileDialogTemplate() { return Copy(FileBytes()); }
BYTE* CopyBrowseDialogTemplate() { return Copy(BrowseBytes()); }
const DLGTEMPLATE* FileDialogTemplate() { return reinterpret_cast<const DLGTEMPLATE*>(FileBytes().data()); }
const DLGTEMPLATE* BrowseDialogTemplate() { return reinterpret_cast<const DLGTEMPLATE*>(BrowseBytes().data()); }
const DLGTEMPLATE* EmptyDialogTemplate() { return reinterpret_cast<const DLGTEMPLATE*>(EmptyBytes().data()); }
