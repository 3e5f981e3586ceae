// What the settings pages share: placing a page, the bracketed file name of a list entry, a
// module's library file name, and counting a module's place among its library's records.
#pragma once
#include <windows.h>

#include <string>

// Centres the page in its parent's client area, never at a negative position.
void CenterPageInParent(HWND page);
// The text between the last '[' and the next ']'; empty when there is none.
std::u16string BracketedName(const std::u16string& text);
// Widens a control of the page to the page's client width less its left offset on both sides.
void StretchAcrossPage(HWND page, int id);
// The file name (no folder) of the module's file; empty when it has none.
std::u16string ModuleFileName(HINSTANCE module);
// Whether a module's library is the program itself (its file name ends in ".exe", or it is too
// short to be a library's).
bool IsProgramModule(HINSTANCE module);
// A control's text, up to `limit` characters.
std::u16string ControlText(HWND page, int id, int limit = MAX_PATH);
// The text of a combo box's entry `at`; empty when there is no such entry.
std::u16string ComboEntryText(HWND list, int at);
// The "%s [%s]" text and index-within-library item data of list entries for a list of records.
struct ModuleEntry {
  std::u16string text;
  std::u16string file;
  int index;
};
template <class Record>
ModuleEntry MakeModuleEntry(const Record* record, const std::u16string& previousFile, int previousIndex) {
  ModuleEntry e;
  e.file = ModuleFileName(record->hDllInstance);
  e.index = !previousFile.empty() && _wcsicmp(previousFile.c_str(), e.file.c_str()) == 0 ? previousIndex + 1 : 0;
  e.text = std::u16string(record->description ? record->description : u"") + u" [" + e.file + u"]";
  return e;
}
