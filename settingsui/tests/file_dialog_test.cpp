// The program's own Open, Save As, multi-selection and Rename/Move dialog over a test device,
// driven from inside its modal loop: what it lists (sizes, "Network" at the root, "(Up)" below,
// folder shortcuts), sorting both ways, the name and extension rules of Save, a multi-selection
// whose buffer grows through the hook by exactly the characters it needs, a hook that cannot grow
// it, cancelling, and a resize that only refits the folder box.
#include <commdlg.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/tests/support/product_device.h"
#include "device/text.h"
#include "gwes/input/input.h"
#include "gwes/dialogs/message_box.h"
#include "dialog_script.h"
#include "settingsui/filedialogs/dialog_templates.h"
#include "settingsui/filedialogs/file_dialog.h"
#include "settingsui/filedialogs/file_dialog_host.h"
#include "settingsui/filedialogs/file_dialogs.h"

namespace zb::testing {
namespace {

class FileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char16_t* folder : {u"\\Music", u"\\Music\\Rock", u"\\Music\\Jazz", u"\\My Documents"})
      CreateDirectoryW(folder, nullptr);
    File("Music/b.mp3", 1024);
    File("Music/a.mp3", 1025);
    File("Music/c.mp3", 1048576);
    File("Music/d.mp3", 1048577);
    File("Music/list.m3u", 10);
    std::ofstream(device_.Host("Music/Rock shortcut.lnk")) << "12#\\Music\\Rock";
  }
  void File(const std::string& name, size_t bytes) { std::ofstream(device_.Host(name)) << std::string(bytes, 'x'); }

  static HWND List(HWND page) { return GetDlgItem(page, IDC_FD_LIST); }
  static int Count(HWND page) { return static_cast<int>(SendMessageW(List(page), LVM_GETITEMCOUNT, 0, 0)); }
  static std::u16string Cell(HWND page, int item, int column) {
    WCHAR text[MAX_PATH] = {};
    LVITEMW lv{};
    lv.iSubItem = column;
    lv.pszText = text;
    lv.cchTextMax = MAX_PATH;
    SendMessageW(List(page), LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lv));
    return text;
  }
  static std::vector<std::u16string> Names(HWND page) {
    std::vector<std::u16string> names;
    for (int i = 0; i < Count(page); ++i) names.push_back(Cell(page, i, 0));
    return names;
  }
  static int Find(HWND page, const char16_t* name) {
    for (int i = 0; i < Count(page); ++i)
      if (Cell(page, i, 0) == name) return i;
    return -1;
  }
  // The list's notification `code` about an item (activation) or a column (a heading's tap).
  static void Tell(HWND page, UINT code, int item, int column) {
    NMLISTVIEW n{};
    n.hdr.hwndFrom = List(page);
    n.hdr.idFrom = IDC_FD_LIST;
    n.hdr.code = code;
    n.iItem = item;
    n.iSubItem = column;
    SendMessageW(page, WM_NOTIFY, IDC_FD_LIST, reinterpret_cast<LPARAM>(&n));
  }
  static void Activate(HWND page, int item) { Tell(page, LVN_ITEMACTIVATE, item, 0); }
  static void ClickColumn(HWND page, int column) { Tell(page, LVN_COLUMNCLICK, -1, column); }
  static void Check(HWND page, int item) {
    LVITEMW state{};
    state.stateMask = LVIS_STATEIMAGEMASK;
    state.state = INDEXTOSTATEIMAGEMASK(2);
    SendMessageW(List(page), LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state));
  }
  static bool IsChecked(HWND page, int item) {
    return (SendMessageW(List(page), LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_STATEIMAGEMASK) >> 12) == 2;
  }

  ProductDevice device_;
  DialogScript script_;
};

TEST_F(FileDialog, ListsFoldersUpOrNetworkAndFilesWithTheirSizes) {
  WCHAR path[MAX_PATH] = u"\\Music\\";
  std::vector<std::u16string> atMusic, atRoot;
  std::u16string sizes[4], shortcutSize;
  const BOOL ok = script_.Run(
      {[&] {
         HWND page = DialogScript::Page(u"Pick");
         atMusic = Names(page);
         const char16_t* files[] = {u"b.mp3", u"a.mp3", u"c.mp3", u"d.mp3"};
         for (int i = 0; i < 4; ++i) sizes[i] = Cell(page, Find(page, files[i]), 1);
         shortcutSize = Cell(page, Find(page, u"Rock shortcut.lnk"), 1);
         Activate(page, Find(page, u"(Up)"));
       },
       [&] { atRoot = Names(DialogScript::Page(u"Pick")); },
       [&] { DialogScript::Command(DialogScript::Page(u"Pick"), IDCANCEL); }},
      [&] { return OpenFileDialog(script_.owner(), path, u"Pick", u"Songs\0*.mp3\0\0"); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(path[0], 0);  // a cancelled dialog leaves the buffer empty
  // Ascending by name: "(Up)" first, then folders (the folder shortcut among them), then files.
  const std::vector<std::u16string> music = {u"(Up)",  u"Jazz",  u"Rock", u"Rock shortcut.lnk",
                                             u"a.mp3", u"b.mp3", u"c.mp3", u"d.mp3"};
  EXPECT_EQ(atMusic, music);  // list.m3u does not match the pattern
  EXPECT_EQ(sizes[0], u"1024 bytes");
  EXPECT_EQ(sizes[1], u"1K");
  EXPECT_EQ(sizes[2], u"1024K");
  EXPECT_EQ(sizes[3], u"1M");
  EXPECT_EQ(shortcutSize, u"");
  // The root holds the device's own folders beside ours, ascending, with "Network" among them.
  auto at = [&](const char16_t* name) { return std::find(atRoot.begin(), atRoot.end(), name) - atRoot.begin(); };
  const std::ptrdiff_t end = atRoot.size();
  EXPECT_LT(at(u"Application Data"), at(u"Music"));
  EXPECT_LT(at(u"Music"), at(u"Network"));
  EXPECT_LT(at(u"Network"), end);
  EXPECT_EQ(at(u"(Up)"), end);
}

// A tap on an item's row, as the stylus gives it.
void Tap(HWND list, int item) {
  RECT row{};
  row.left = LVIR_BOUNDS;
  SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&row));
  POINT at{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
  ClientToScreen(list, &at);
  zb::input::Deliver({zb::input::Kind::StylusDown, at.x, at.y});
  zb::input::Deliver({zb::input::Kind::StylusUp, at.x, at.y});
}

void Key(BYTE key) {
  keybd_event(key, 0, 0, 0);
  keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
}

TEST_F(FileDialog, TheStylusOpensAFolderAndTheKeysAFileAndTheUpKeyLeavesTheList) {
  WCHAR path[MAX_PATH] = u"\\";
  std::vector<std::u16string> afterTap;
  HWND focusAfterUp = nullptr, list = nullptr;
  script_.Paced();
  const BOOL ok = script_.Run(
      {[] {},  // the dialog on the screen first
       [&] { Tap(List(DialogScript::Page(u"Open")), Find(DialogScript::Page(u"Open"), u"Music")); },
       [&] {
         HWND page = DialogScript::Page(u"Open");
         afterTap = Names(page);
         SetFocus(List(page));
         LVITEMW focus{};
         focus.stateMask = focus.state = LVIS_FOCUSED | LVIS_SELECTED;
         SendMessageW(List(page), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&focus));
         Key(VK_UP);  // on the first item: the focus goes to the control before the list
       },
       [&] {
         HWND page = DialogScript::Page(u"Open");
         focusAfterUp = GetFocus();
         list = List(page);
         SetFocus(List(page));
         for (int i = 0; i < Find(page, u"c.mp3"); ++i) Key(VK_DOWN);
       },
       [&] { Key(VK_RETURN); }},
      [&] { return OpenFileDialog(script_.owner(), path, nullptr, u"Songs\0*.mp3\0\0"); });
  EXPECT_TRUE(ok);
  ASSERT_FALSE(afterTap.empty());
  EXPECT_EQ(afterTap.front(), u"(Up)");
  EXPECT_NE(focusAfterUp, nullptr);
  EXPECT_NE(focusAfterUp, list);
  EXPECT_EQ(std::u16string(path), u"\\Music\\c.mp3");
}

TEST_F(FileDialog, SortsByEachColumnBothWays) {
  WCHAR path[MAX_PATH] = u"\\Music\\";
  std::vector<std::u16string> byNameDown, bySizeUp;
  script_.Run({[&] {
                 HWND page = DialogScript::Page(u"Open");
                 ClickColumn(page, 0);  // name again: descending
                 byNameDown = Names(page);
                 ClickColumn(page, 1);  // size, ascending
                 bySizeUp = Names(page);
               },
               [&] { DialogScript::Command(DialogScript::Page(u"Open"), IDCANCEL); }},
              [&] { return OpenFileDialog(script_.owner(), path, nullptr, u"Songs\0*.mp3\0\0"); });
  const std::vector<std::u16string> down = {u"d.mp3", u"c.mp3", u"b.mp3", u"a.mp3",
                                            u"Rock shortcut.lnk", u"Rock", u"Jazz", u"(Up)"};
  EXPECT_EQ(byNameDown, down);
  ASSERT_EQ(bySizeUp.size(), 8u);
  EXPECT_EQ(bySizeUp[0], u"(Up)");
  const std::vector<std::u16string> files(bySizeUp.end() - 4, bySizeUp.end());
  EXPECT_EQ(files, (std::vector<std::u16string>{u"b.mp3", u"a.mp3", u"c.mp3", u"d.mp3"}));
}

// Names that hold characters a device's names refuse show as the user wrote them, and sort where
// they show: "AC:DC" between "AC-DC" and "ACE", as ":" reads, not after every letter as the
// device's stand-in for it would have it.
TEST_F(FileDialog, NamesSortAsTheyShow) {
  for (const char* folder : {"Sorted/Riff Raff", "Sorted/Riff*Raff", "Sorted/RiffZ"}) std::filesystem::create_directories(device_.Host(folder));
  for (const char* name : {"Sorted/ACE.mp3", "Sorted/AC:DC.mp3", "Sorted/AC-DC.mp3", "Sorted/AC?.mp3"}) File(name, 10);
  WCHAR path[MAX_PATH] = u"\\Sorted\\";
  std::vector<std::u16string> up, down;
  script_.Run({[&] {
                 HWND page = DialogScript::Page(u"Open");
                 up = Names(page);
                 ClickColumn(page, 0);
                 down = Names(page);
               },
               [&] { DialogScript::Command(DialogScript::Page(u"Open"), IDCANCEL); }},
              [&] { return OpenFileDialog(script_.owner(), path, nullptr, u"Songs\0*.mp3\0\0"); });
  const std::vector<std::u16string> shown = {u"(Up)",       u"Riff Raff",  u"Riff*Raff", u"RiffZ",
                                             u"AC-DC.mp3", u"AC:DC.mp3", u"AC?.mp3",   u"ACE.mp3"};
  EXPECT_EQ(up, shown);
  EXPECT_EQ(down, std::vector<std::u16string>(shown.rbegin(), shown.rend()));
}

// A name is cut only when the row has no room for it: the size and the date take what the
// texts they show need, the name the rest of the list's width.
TEST_F(FileDialog, TheNameColumnTakesWhatTheSizeAndDateDoNotNeed) {
  CreateDirectoryW(u"\\Songs", nullptr);
  File("Songs/Morning Light.mp3", 40000);
  File("Songs/Tide.mp3", 90000);
  WCHAR path[MAX_PATH] = u"\\Songs\\";
  int widths[3] = {}, listWidth = 0, nameNeeds = 0, sizeNeeds = 0, dateNeeds = 0;
  script_.Run({[&] {
                 HWND list = List(DialogScript::Page(u"Open"));
                 for (int i = 0; i < 3; ++i) widths[i] = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0));
                 RECT client{};
                 GetClientRect(list, &client);
                 listWidth = client.right;
                 const int row = Find(DialogScript::Page(u"Open"), u"Morning Light.mp3");
                 auto needs = [&](int column) {
                   return static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0,
                                                        reinterpret_cast<LPARAM>(Cell(DialogScript::Page(u"Open"), row, column).c_str())));
                 };
                 nameNeeds = needs(0) + GetSystemMetrics(SM_CXSMICON);
                 sizeNeeds = needs(1);
                 dateNeeds = needs(2);
               },
               [&] { DialogScript::Command(DialogScript::Page(u"Open"), IDCANCEL); }},
              [&] { return OpenFileDialog(script_.owner(), path, nullptr, u"Songs\0*.mp3\0\0"); });
  ASSERT_GT(nameNeeds, 0);
  EXPECT_GT(widths[0], nameNeeds) << "\"Morning Light.mp3\" shows whole";
  EXPECT_GT(widths[1], sizeNeeds) << "and its size";
  EXPECT_GT(widths[2], dateNeeds) << "and its date";
  EXPECT_LE(widths[0] + widths[1] + widths[2], listWidth) << "all within the list";
}

// A type chosen in the type box lists that type's files: its pattern comes from the dialog's own
// filter, never through a word the box hands back, so whatever the box's items hold (here a stray
// address in each) the dialog lists the chosen type and lives.
TEST_F(FileDialog, AChosenTypeIsFoundInTheDialogsOwnFilterNotInTheBoxsItems) {
  WCHAR path[MAX_PATH] = u"\\Music\\";
  std::vector<std::u16string> songs, lists;
  auto choose = [](HWND page, int type) {
    HWND box = GetDlgItem(page, IDC_FD_TYPE);
    for (int i = 0; i < 2; ++i) SendMessageW(box, CB_SETITEMDATA, static_cast<WPARAM>(i), 0x41414141);
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(type), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_FD_TYPE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
  };
  const BOOL ok = script_.Run({[&] { choose(DialogScript::Page(u"Pick"), 1); },
                               [&] {
                                 songs = Names(DialogScript::Page(u"Pick"));
                                 choose(DialogScript::Page(u"Pick"), 0);
                               },
                               [&] {
                                 lists = Names(DialogScript::Page(u"Pick"));
                                 DialogScript::Command(DialogScript::Page(u"Pick"), IDCANCEL);
                               }},
                              [&] { return OpenFileDialog(script_.owner(), path, u"Pick", u"Lists\0*.m3u\0Songs\0*.mp3\0\0"); });
  EXPECT_FALSE(ok);
  const std::vector<std::u16string> folders = {u"(Up)", u"Jazz", u"Rock", u"Rock shortcut.lnk"};
  std::vector<std::u16string> wantSongs = folders, wantLists = folders;
  wantSongs.insert(wantSongs.end(), {u"a.mp3", u"b.mp3", u"c.mp3", u"d.mp3"});
  wantLists.push_back(u"list.m3u");
  EXPECT_EQ(songs, wantSongs);
  EXPECT_EQ(lists, wantLists);
}

TEST_F(FileDialog, SaveGivesTheNameThePatternsExtensionAfterCleaningIt) {
  const struct {
    const char16_t* typed;
    const char16_t* filter;
    const char16_t* saved;
  } cases[] = {{u"song.txt", u"Playlists\0*.m3u\0\0", u"\\Music\\song.m3u"},
               {u"song.txt", u"Playlists\0*.m3u;*.pls\0\0", u"\\Music\\song.txt"},
               {u"  ..song. ", u"Playlists\0*.m3u\0\0", u"\\Music\\song.m3u"}};
  for (const auto& c : cases) {
    WCHAR path[MAX_PATH] = u"\\Music\\";
    const BOOL ok = script_.Run({[&] {
                                   HWND page = DialogScript::Page(u"Save");
                                   SetDlgItemTextW(page, IDC_FD_NAME, c.typed);
                                   DialogScript::Command(page, IDOK);
                                 }},
                                [&] { return SaveFileDialog(script_.owner(), path, u"Save", c.filter); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::u16string(path), c.saved);
  }
}

TEST_F(FileDialog, SaveOverAnExistingFileAsksFirst) {
  WCHAR path[MAX_PATH] = u"\\Music\\";
  zb::wm::ClearShownMessageBoxes();
  zb::wm::ScriptMessageBox(u"Save As", IDNO);
  zb::wm::ScriptMessageBox(u"Save As", IDYES);
  bool stayed = false;
  const BOOL ok = script_.Run({[&] {
                                 HWND page = DialogScript::Page(u"Save");
                                 SetDlgItemTextW(page, IDC_FD_NAME, u"list");
                                 DialogScript::Command(page, IDOK);  // No: the dialog stays
                                 stayed = IsWindow(page) != FALSE;
                                 SetDlgItemTextW(page, IDC_FD_NAME, u"list");
                                 DialogScript::Command(page, IDOK);  // Yes
                               }},
                              [&] { return SaveFileDialog(script_.owner(), path, u"Save", u"Playlists\0*.m3u\0\0"); });
  const std::vector<zb::wm::ShownMessageBox> shown = zb::wm::ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text.substr(0, 11), u"File exists");
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(ok);
  EXPECT_EQ(std::u16string(path), u"\\Music\\list.m3u");
}

// Save takes the whole typed text as the name of a file in the folder it shows: a name with "/" or
// "\\" in it (anywhere, also one leading to a folder that exists) is refused whole with the
// message, the dialog stays on its folder, and the next good name is saved there. A folder's own
// name still opens it.
TEST_F(FileDialog, SaveRefusesANameWithASeparatorWholeAndSavesTheNextOneInTheFolderShown) {
  const struct {
    std::vector<const char16_t*> typed;  // OK after each
    int refused;                         // boxes that said so
    const char16_t* saved;
  } cases[] = {
      {{u"Best/Of", u"Good"}, 1, u"\\Music\\Good.m3u"},
      {{u"AC/DC: x", u"Clean Name"}, 1, u"\\Music\\Clean Name.m3u"},
      {{u"Rock\\x", u"Rock/x", u"\\My Documents\\x", u"y"}, 3, u"\\Music\\y.m3u"},
      {{u"Rock", u"x"}, 0, u"\\Music\\Rock\\x.m3u"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(zb::ToUtf8(c.typed[0]));
    WCHAR path[MAX_PATH] = u"\\Music\\";
    zb::wm::ClearShownMessageBoxes();
    for (int i = 0; i < c.refused; ++i) zb::wm::ScriptMessageBox(u"File Information", IDOK);
    std::vector<std::u16string> shownFolders;
    std::vector<DialogStep> steps;
    for (const char16_t* typed : c.typed) {
      steps.push_back([&, typed] {
        HWND page = DialogScript::Page(u"Save");
        SetFocus(GetDlgItem(page, IDC_FD_NAME));  // as a user taps there to type
        SetDlgItemTextW(page, IDC_FD_NAME, typed);
        DialogScript::Command(page, IDOK);
        if (!IsWindow(page)) return;
        WCHAR folder[MAX_PATH] = {};
        GetDlgItemTextW(page, IDC_FD_FOLDER, folder, MAX_PATH);
        shownFolders.push_back(folder);
      });
    }
    const BOOL ok = script_.Run(std::move(steps), [&] {
      return SaveFileDialog(script_.owner(), path, u"Save", u"Playlists\0*.m3u\0\0");
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::u16string(path), c.saved);
    const std::vector<zb::wm::ShownMessageBox> shown = zb::wm::ShownMessageBoxes();
    EXPECT_EQ(static_cast<int>(shown.size()), c.refused);
    for (const auto& box : shown) EXPECT_EQ(box.text.substr(0, 24), u"Enter a unique name that");
    for (const std::u16string& folder : shownFolders)
      EXPECT_TRUE(folder == u"\\Music" || (c.refused == 0 && folder == u"\\Music\\Rock")) << zb::ToUtf8(folder);
    zb::wm::ClearMessageBoxScript();
  }
}

// Save on a folder that is not there (gone since it was shown, or never there) takes no name:
// it says so and stays, and gives no path back when cancelled.
TEST_F(FileDialog, SaveOnAFolderThatIsNotThereTakesNoName) {
  WCHAR path[MAX_PATH] = u"\\Gone\\Here\\";
  zb::wm::ClearShownMessageBoxes();
  zb::wm::ScriptMessageBox(u"Save As", IDOK);
  std::u16string shown;
  const BOOL ok = script_.Run({[&] {
                                 HWND page = DialogScript::Page(u"Save");
                                 WCHAR folder[MAX_PATH] = {};
                                 GetDlgItemTextW(page, IDC_FD_FOLDER, folder, MAX_PATH);
                                 shown = folder;
                                 SetDlgItemTextW(page, IDC_FD_NAME, u"x");
                                 DialogScript::Command(page, IDOK);  // said, and the dialog stays
                               },
                               [&] { DialogScript::Command(DialogScript::Page(u"Save"), IDCANCEL); }},
                              [&] { return SaveFileDialog(script_.owner(), path, u"Save", u"Playlists\0*.m3u\0\0"); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(shown, u"\\Gone\\Here\\") << "the folder box names the folder asked for";
  ASSERT_EQ(zb::wm::ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(zb::wm::ShownMessageBoxes()[0].text.rfind(u"The folder shown does not exist", 0), 0u);
  EXPECT_EQ(GetFileAttributesW(u"\\Gone"), INVALID_FILE_ATTRIBUTES);
  zb::wm::ClearMessageBoxScript();
}

// A name Open cannot find leaves the dialog on the folder it shows: the next name is looked for
// there, not in a folder the refused text named.
TEST_F(FileDialog, AFileOpenCannotFindLeavesItOnTheFolderItShows) {
  WCHAR path[MAX_PATH] = u"\\Music\\";
  zb::wm::ClearShownMessageBoxes();
  // A second answer, for the box a name looked for in the wrong folder would bring.
  zb::wm::ScriptMessageBox(u"Open", IDOK);
  zb::wm::ScriptMessageBox(u"Open", IDOK);
  const BOOL ok = script_.Run({[&] {
                                 HWND page = DialogScript::Page(u"Open");
                                 SetDlgItemTextW(page, IDC_FD_NAME, u"Rock/missing.mp3");
                                 DialogScript::Command(page, IDOK);  // not found: the dialog stays
                                 SetDlgItemTextW(page, IDC_FD_NAME, u"a.mp3");
                                 DialogScript::Command(page, IDOK);
                               }},
                              [&] { return OpenFileDialog(script_.owner(), path, nullptr, u"Songs\0*.mp3\0\0"); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(std::u16string(path), u"\\Music\\a.mp3");
  ASSERT_EQ(zb::wm::ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(zb::wm::ShownMessageBoxes()[0].text.substr(0, 14), u"File not found");
  zb::wm::ClearMessageBoxScript();
}

// A record for the multi-selection with a hook that records what it was asked for.
struct GrowRecord {
  std::vector<WPARAM> asked;
  bool grow = true;
};
GrowRecord g_grow;
UINT_PTR CALLBACK RecordingHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == FDN_GROWBUFFER) {
    g_grow.asked.push_back(wParam);
    if (!g_grow.grow) return 1;
  }
  return GrowFileBufferHook(window, message, wParam, lParam);
}

TEST_F(FileDialog, MultiSelectionGrowsItsBufferByExactlyWhatTheListNeeds) {
  // Long names, so that the collected paths outgrow the first buffer.
  std::vector<std::u16string> expected;
  const std::u16string folder = u"\\Music\\Jazz";
  for (int i = 0; i < 6; ++i) {
    const std::string name = "take " + std::to_string(i) + std::string(60, 'x') + ".mp3";
    File("Music/Jazz/" + name, 100);
    expected.push_back(folder + u"\\" + std::u16string(name.begin(), name.end()));
  }
  for (bool grow : {true, false}) {
    g_grow = GrowRecord{{}, grow};
    OPENFILENAMEW record;
    InitOpenFileName(script_.owner(), &record);
    record.lpstrFile = new WCHAR[MAX_PATH]();
    lstrcpyW(record.lpstrFile, folder.c_str());
    record.Flags = OFN_ALLOWMULTISELECT;
    record.lpfnHook = RecordingHook;
    bool folderRefused = false;
    const BOOL ok = script_.Run(
        {[&] {
           HWND page = DialogScript::Page(u"Open");
           DialogScript::Command(page, IDM_FD_SELECTMANY);
           Check(page, Find(page, u"(Up)"));
           folderRefused = !IsChecked(page, Find(page, u"(Up)"));
           for (int i = 0; i < Count(page); ++i)
             if (Cell(page, i, 0) != u"(Up)") Check(page, i);
           DialogScript::Command(page, IDOK);
         }},
        [&] { return ShowOpenDialog(&record); });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(folderRefused);
    size_t needed = 1;
    for (const auto& path : expected) needed += path.size() + 1;
    ASSERT_EQ(g_grow.asked.size(), 1u);
    EXPECT_EQ(g_grow.asked[0], needed);
    if (grow) {
      std::vector<std::u16string> got;
      for (LPCWSTR p = record.lpstrFile; *p; p += wcslen(p) + 1) got.emplace_back(p);
      EXPECT_EQ(got, expected);
      EXPECT_EQ(record.nMaxFile, needed);
    } else {
      // A list the buffer cannot hold arrives as nothing at all, with the size 0.
      EXPECT_EQ(record.nMaxFile, 0u);
      EXPECT_EQ(record.lpstrFile[0], 0);
    }
    delete[] record.lpstrFile;
  }
}

TEST_F(FileDialog, MultiSelectionWithNothingCollectedEndsTheOnePathWithAnEmptyString) {
  LPWSTR list = nullptr;
  const BOOL ok = script_.Run({[&] {
                                 HWND page = DialogScript::Page(u"Open");
                                 Activate(page, Find(page, u"Music"));
                               },
                               [&] {
                                 HWND page = DialogScript::Page(u"Open");
                                 Activate(page, Find(page, u"a.mp3"));
                               }},
                              [&] { return OpenFilesDialog(script_.owner(), &list, nullptr, nullptr); });
  ASSERT_TRUE(ok);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(std::u16string(list), u"\\Music\\a.mp3");
  EXPECT_EQ(list[wcslen(list) + 1], 0);
  delete[] list;
}

TEST_F(FileDialog, ACancelledMultiSelectionKeepsNothing) {
  LPWSTR list = reinterpret_cast<LPWSTR>(1);
  const BOOL ok = script_.Run({[&] { DialogScript::Command(DialogScript::Page(u"Open"), IDCANCEL); }},
                              [&] { return OpenFilesDialog(script_.owner(), &list, nullptr, nullptr); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(list, nullptr);  // and the sanitiser sees no buffer left behind
}

TEST_F(FileDialog, RenameMoveKeepsTheExtensionAndMovesTheFile) {
  File("My Documents/a.mp3", 5);
  WCHAR path[MAX_PATH] = u"a.mp3";  // a bare name lies in My Documents
  bool typeDisabled = false;
  const BOOL ok = script_.Run({[&] {
                                 HWND page = DialogScript::Page(u"Rename/Move");
                                 typeDisabled = !IsWindowEnabled(GetDlgItem(page, IDC_FD_TYPE));
                                 SetDlgItemTextW(page, IDC_FD_NAME, u"b");
                                 DialogScript::Command(page, IDOK);
                               }},
                              [&] { return RenameMoveFileDialog(script_.owner(), path, nullptr); });
  EXPECT_TRUE(ok);
  EXPECT_TRUE(typeDisabled);
  EXPECT_EQ(std::u16string(path), u"\\My Documents\\b.mp3");
  EXPECT_NE(GetFileAttributesW(u"\\My Documents\\b.mp3"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\a.mp3"), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(RenameMoveFileDialog(script_.owner(), nullptr, nullptr));
  WCHAR empty[MAX_PATH] = u"";
  EXPECT_FALSE(RenameMoveFileDialog(script_.owner(), empty, nullptr));
}

TEST_F(FileDialog, ResizingRefitsTheFolderBoxWithoutRefillingTheList) {
  WCHAR path[MAX_PATH] = u"\\Music\\";
  int before = 0, after = 0;
  RECT listBefore{}, listAfter{};
  script_.Run({[&] {
                 HWND page = DialogScript::Page(u"Open");
                 before = Count(page);
                 GetWindowRect(List(page), &listBefore);
                 File("Music/new.mp3", 3);  // made meanwhile: a refill would show it
                 RECT r;
                 GetWindowRect(page, &r);
                 SetWindowPos(page, nullptr, 0, 0, (r.right - r.left) / 2 + 40, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
                 after = Count(page);
                 GetWindowRect(List(page), &listAfter);
               },
               [&] { DialogScript::Command(DialogScript::Page(u"Open"), IDCANCEL); }},
              [&] { return OpenFileDialog(script_.owner(), path, nullptr, u"Songs\0*.mp3\0\0"); });
  EXPECT_EQ(after, before);
  EXPECT_LT(listAfter.right - listAfter.left, listBefore.right - listBefore.left);
}

}  // namespace
}  // namespace zb::testing
