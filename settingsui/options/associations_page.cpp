// The "Associations" page: one check per file extension the player can open (skin files, the
// playlist types, every decoder's types), saying whether the player is its handler, and whether
// the associations are enforced at start. Each extension is listed once, so two sources naming
// it cannot leave it in the state of whichever row was written last.
#include <aygshell.h>
#include <prsht.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell_calls.h"
#include "core/settings/settings.h"
#include "core/transport/open_filter.h"
#include "settingsui/options/options_pages.h"
#include "settingsui/options/options_sheet.h"
#include "settingsui/options/settings_tree.h"
#include "skin/script/skin_file_types.h"

namespace {

constexpr int kTree = 1113, kEnforce = 1029;
constexpr DWORD kOpenFilterMode = 5;
// AddExtension drops any extension longer than kMaxExtension (15) characters; the 16-character
// skin buffer below has room for 15 characters plus a terminator.
constexpr size_t kMaxExtension = 15;

// Each UTF-16 unit goes through towupper, so "mp3" and "MP3" come out as the same string and
// AddExtension can compare them exactly.
std::u16string Upper(std::u16string text) {
  for (auto& c : text) c = static_cast<char16_t>(towupper(c));
  return text;
}

// The extension is upper-cased, then dropped if it is empty, longer than kMaxExtension, or already
// listed. The duplicate check is a linear scan, so "mp3" followed by "MP3" leaves a single "MP3".
void AddExtension(std::vector<std::u16string>* list, std::u16string ext) {
  ext = Upper(ext);
  if (ext.empty() || ext.size() > kMaxExtension) return;
  for (const std::u16string& e : *list)
    if (e == ext) return;
  list->push_back(ext);
}

}  // namespace

std::vector<std::u16string> AssociationExtensions() {
  std::vector<std::u16string> list;
  WCHAR skinExt[16] = {};
  // The skin extensions are read by index, counting up from 0 until GetSkinFileExtension returns
  // false. Every '.' and '*' is stripped, so a pattern such as "*.abc" becomes "abc".
  for (int i = 0; GetSkinFileExtension(i, skinExt); ++i) {
    std::u16string ext;
    for (const WCHAR* c = skinExt; *c; ++c)
      if (*c != u'.' && *c != u'*') ext += *c;
    AddExtension(&list, ext);
  }
  // The first call passes no buffer and only returns the size; the second call fills the buffer.
  // The two extra zeroed characters make sure an empty string still ends the walk below.
  const size_t size = BuildOpenFilter(kOpenFilterMode, nullptr);
  std::vector<WCHAR> filter(size + 2, 0);
  BuildOpenFilter(kOpenFilterMode, filter.data());
  // Pairs of texts: the description, then the patterns.
  bool patterns = false;
  // The walk steps over NUL-separated strings until it reaches an empty one. Flipping `patterns`
  // on each step skips every description, so only the pattern strings are parsed.
  for (const WCHAR* text = filter.data(); *text; text += wcslen(text) + 1, patterns = !patterns) {
    if (!patterns) continue;
    const std::u16string all(text);
    // Each '.' starts an extension that runs to the next ';' or to the end. "*.mp3;*.ogg" gives
    // "mp3" and "ogg"; "*.*" gives "*", which is skipped.
    for (size_t dot = all.find(u'.'); dot != std::u16string::npos; dot = all.find(u'.', dot + 1)) {
      const size_t end = all.find(u';', dot);
      const std::u16string ext = all.substr(dot + 1, end == std::u16string::npos ? std::u16string::npos : end - dot - 1);
      if (!ext.empty() && ext[0] != u'*') AddExtension(&list, ext);
    }
  }
  // Sorting gives the tree an alphabetical order by code unit, which runs the same way for every
  // extension because all of them are already upper case.
  std::sort(list.begin(), list.end());
  return list;
}

INT_PTR CALLBACK AssociationsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND tree = GetDlgItem(page, kTree);
  switch (message) {
    case WM_INITDIALOG: {
      SHINITDLGINFO init{SHIDIM_FLAGS, page, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
      ShellInitDialog(&init);
      InitSettingsTree(tree);
      AddTreeCategory(tree, LoadCategoryIcon(164), u"File Types");
      for (const std::u16string& ext : AssociationExtensions())
        AddTreeObjectCheck(tree, ext.c_str(), new CFileTypeCheck(ext.c_str()), TRUE);
      CloseTreeCategory(tree);
      CheckDlgButton(page, kEnforce, GetSettings()->fileAssociationsEnforced ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
    case WM_SIZE: {
      RECT client{}, r{};
      GetClientRect(page, &client);
      GetWindowRect(tree, &r);
      MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
      // The enforce check stays below the tree.
      HWND enforce = GetDlgItem(page, kEnforce);
      RECT e{};
      GetWindowRect(enforce, &e);
      const int checkHeight = e.bottom - e.top;
      // The tree's left offset serves as the gap below the tree and again below the check. With
      // client bottom 300, top 40, left 4 and a check 20 tall, the height is 300-40-4-20-4 = 232,
      // and the check sits at 276.
      const int height = std::max<int>(0, client.bottom - r.top - r.left - checkHeight - r.left);
      MoveWindow(tree, r.left, r.top, std::max<int>(0, client.right - 2 * r.left), height, TRUE);
      MoveWindow(enforce, r.left, r.top + height + r.left, std::max<int>(0, client.right - 2 * r.left), checkHeight, TRUE);
      return TRUE;
    }
    case WM_DESTROY: DestroySettingsTreeItems(tree); return FALSE;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->code == static_cast<UINT>(PSN_APPLY)) {
        // A veto leaves the tree uncommitted and the settings untouched. Otherwise the tree's
        // checks are written before the enforce flag is stored.
        if (PageVetoApply(page)) return TRUE;
        CommitSettingsTree(tree);
        DestroySettingsTreeItems(tree);
        GetSettings()->fileAssociationsEnforced = IsDlgButtonChecked(page, kEnforce) == BST_CHECKED;
        SetWindowLongW(page, DWL_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      if (header->hwndFrom == tree) {
        // Only notifications from the tree reach the tree's handler; any other notification is
        // left to default handling.
        SettingsTreeOnNotify(tree, page, message, wParam, header);
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}
