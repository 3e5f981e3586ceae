// The playlist dialog's file work driven as a user drives it, each result read back from the files
// on the device: adding a file, a folder and a URL (offered among the recent ones) to a saved
// list, the select bar's saved playlists with "More Playlists..." past what fits, renaming the
// shown list, deleting it (the first remaining one is shown), and organising the saved ones: a
// name typed there that no file can have is refused with the reason, the sheet left open.
#include <gtest/gtest.h>

#include "core_playlist_fixture.h"
#include "device/text.h"
#include "feed_parser.h"
#include "folder_chooser_steps.h"
#include "recent_list.h"
#include "settingsui/filedialogs/dialog_templates.h"
#include "skin/ui/name_list_sheet.h"

namespace zb::testing {
namespace {

enum DialogCommands : UINT {
  kAddFile = 40015,
  kAddFolder = 40016,
  kAddUrl = 40017,
  kRename = 60536,
  kOrganize = 63536,
  kSavedBase = 1000,
};

class PlaylistDialogFiles : public CorePlaylistTest {
 protected:
  static HWND Dialog() { return DialogScript::Page(u"Playlist"); }
  // A command of the dialog's menu bar: it may open a dialog of its own, so it goes by the queue.
  static void Choose(UINT command) { PostMessageW(Dialog(), WM_COMMAND, command, 0); }
  // Steps: the dialog is up (again) and the command is chosen; Done; the organise sheet's second page.
  static DialogStep Choosing(UINT command) {
    return [command] {
      if (DialogScript::Await(u"Playlist")) Choose(command);
    };
  }
  static DialogStep Done() {
    return [] {
      if (HWND d = DialogScript::Await(u"Playlist")) DialogScript::Command(d, IDOK);
    };
  }
  static DialogStep OrganiseDeletePage() {
    return [] {
      // Once the sheet has its pages up; until the delete page is in front.
      HWND sheet = FindWindowW(nullptr, u"Organize Playlists");
      if (!sheet || !PropSheet_GetCurrentPageHwnd(sheet)) return DialogScript::NotYet();
      PropSheet_SetCurSel(sheet, nullptr, 1);
      if (!GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), IDC_NAMELIST_DELETE)) DialogScript::NotYet();
    };
  }
  // "Add..." on the delete page, which opens the name sheet over it: by the queue, so that this
  // step ends and the next one runs inside the name sheet's loop.
  static DialogStep OrganiseAdd() {
    return [] {
      HWND page = DialogScript::Page(u"Organize Playlists");
      if (!page || GetDlgItem(page, IDC_NAMELIST_DELETE) == nullptr) return DialogScript::NotYet();
      PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_NAMELIST_SAVE, BN_CLICKED), 0);
    };
  }
  // The stylus on the select bar's playlist button; the menu it opens answers `command`.
  static void PickFromSelectBar(UINT command) {
    HWND bar = GetDlgItem(Dialog(), 1070);
    ASSERT_NE(bar, nullptr);
    RECT r;
    GetWindowRect(bar, &r);
    const POINT at{r.left + (r.right - r.left) / 4, (r.top + r.bottom) / 2};
    wm::ClearShownPopupMenus();
    wm::ScriptPopupMenu(command);
    zb::input::Deliver({zb::input::Kind::StylusDown, at.x, at.y});
    zb::input::Deliver({zb::input::Kind::StylusUp, at.x, at.y});
  }
  // The file list's activation of the item of that name (a double tap).
  static void OpenInFileDialog(HWND page, LPCWSTR name) {
    HWND list = GetDlgItem(page, IDC_FD_LIST);
    LVFINDINFOW find{};
    find.flags = LVFI_STRING;
    find.psz = name;
    const int item = static_cast<int>(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
    ASSERT_GE(item, 0) << "no item " << std::string(name, name + wcslen(name));
    NMLISTVIEW n{};
    n.hdr.hwndFrom = list;
    n.hdr.idFrom = IDC_FD_LIST;
    n.hdr.code = LVN_ITEMACTIVATE;
    n.iItem = item;
    SendMessageW(page, WM_NOTIFY, IDC_FD_LIST, reinterpret_cast<LPARAM>(&n));
  }
  INT_PTR RunDialog(std::vector<DialogStep> steps) {
    script_.Paced();
    return script_.Run(std::move(steps), [&] { return ShowPlaylistDialog(script_.owner(), &Playlist()); });
  }
  // The bound list's file once its saver wrote what the list holds.
  std::string SavedText(const WCHAR* path, const std::string& lastEntry) {
    std::string text;
    PumpUntil([&] { return (text = ReadDeviceText(path)).find(lastEntry) != std::string::npos; });
    return text;
  }
};

TEST_F(PlaylistDialogFiles, AddFileFolderAndUrlLandInTheSavedListAndTheUrlAmongTheRecentOnes) {
  WriteDeviceFile(u"\\Music\\d.mp3", "song");
  CreateDirectoryW(u"\\Extra", nullptr);
  CreateDirectoryW(u"\\Extra\\Deep", nullptr);
  WriteDeviceFile(u"\\Extra\\e.mp3", "song");
  WriteDeviceFile(u"\\Extra\\Deep\\f.mp3", "song");
  core_->GetRecentList()->Add(1, u"http://127.0.0.1:9/older.mp3");
  ASSERT_EQ(Playlist().SaveFile(u"\\Lists\\Work.m3u"), 1);
  Playlist().SetFileName(u"\\Lists\\Work.m3u");

  std::vector<std::u16string> offered;
  const INT_PTR result = RunDialog({
      Choosing(kAddFile),
      [&] {
        HWND open = DialogScript::Await(u"Open file(s)");
        if (open) OpenInFileDialog(open, u"Music");
      },
      [&] { OpenInFileDialog(DialogScript::Page(u"Open file(s)"), u"d.mp3"); },
      Choosing(kAddFolder),
      [&] {
        HWND chooser = DialogScript::Await(u"Choose Folders");
        if (!chooser) return;
        ChooseFolder(chooser, u"\\Extra", true);
        DialogScript::Command(chooser, IDOK);
      },
      Choosing(kAddUrl),
      [&] {
        HWND url = DialogScript::Await(u"Add URL");
        if (!url) return;
        HWND combo = GetDlgItem(url, 1033);
        for (int i = 0; i < SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
          WCHAR text[300] = {};
          SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
          offered.emplace_back(text);
        }
        SetWindowTextW(combo, u"http://127.0.0.1:9/new.mp3");
        DialogScript::Command(url, IDOK);
      },
      Done(),
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(offered, std::vector<std::u16string>{u"http://127.0.0.1:9/older.mp3"}) << "the recent URLs are offered";
  WCHAR newest[300] = {};
  core_->GetRecentList()->GetName(1, newest, 300, 1);
  EXPECT_EQ(std::u16string(newest), u"http://127.0.0.1:9/new.mp3") << "OK adds the URL to the recent ones";

  const std::string saved = SavedText(u"\\Lists\\Work.m3u", "new.mp3");
  for (const char* entry : {"\\Music\\d.mp3", "\\Extra\\e.mp3", "\\Extra\\Deep\\f.mp3", "http://127.0.0.1:9/new.mp3"})
    EXPECT_NE(saved.find(entry), std::string::npos) << entry << " is not in the file:\n" << saved;
  EXPECT_LT(saved.find("d.mp3"), saved.find("e.mp3")) << "in the order they were added";
  EXPECT_LT(saved.find("e.mp3"), saved.find("new.mp3"));
}

TEST_F(PlaylistDialogFiles, TheSelectBarOpensSavedPlaylistsAndThoseThatDoNotFitGoUnderMorePlaylists) {
  const int fits = MenuItemsThatFit(0);
  std::vector<std::u16string> names;
  for (int i = 0; i < fits + 2; ++i) {
    WCHAR name[32];
    wsprintfW(name, u"List %02d", i);
    names.emplace_back(name);
    WriteDeviceFile((u"\\Lists\\" + names.back() + u".m3u").c_str(),
                    "#EXTM3U\r\n\\Music\\only" + std::to_string(i) + ".mp3\r\n");
  }
  ASSERT_TRUE(WaitForSaved(names)) << "the scan did not list the saved playlists";

  std::vector<std::u16string> texts;
  const UINT last = kSavedBase + static_cast<UINT>(names.size()) - 1;
  RunDialog({
      [&] {
        if (DialogScript::Await(u"Playlist")) PickFromSelectBar(last);
      },
      [&] {
        if (wm::ShownPopupMenus().empty() || Playlist().GetFileName().empty()) return DialogScript::NotYet();
        texts = wm::ShownPopupMenus().front().texts;
        DialogScript::Command(Dialog(), IDOK);
      },
  });
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), u"Local Content");
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"More Playlists..."), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), names.back()), texts.end()) << "the last one is under More Playlists...";
  EXPECT_NE(std::find(texts.begin(), texts.end(), names.front()), texts.end());
  EXPECT_EQ(Playlist().GetFileName(), u"\\Lists\\" + names.back() + u".m3u") << "chosen from More Playlists...";
  const std::string lastEntry = "\\Music\\only" + std::to_string(names.size() - 1) + ".mp3";
  EXPECT_EQ(Paths(), std::vector<std::u16string>{std::u16string(lastEntry.begin(), lastEntry.end())}) << "its entries are shown";
}

TEST_F(PlaylistDialogFiles, RenameMovesTheShownListsFileAndDeleteShowsTheFirstRemainingOne) {
  for (const char16_t* name : {u"Alpha", u"Beta", u"Gamma"})
    WriteDeviceFile((u"\\Lists\\" + std::u16string(name) + u".m3u").c_str(), "#EXTM3U\r\n\\Music\\a.mp3\r\n");
  ASSERT_TRUE(WaitForSaved({u"Alpha", u"Beta", u"Gamma"}));
  OpenSavedPlaylist(&Playlist(), u"\\Lists\\Gamma.m3u");
  Playlist().InsertItem(u"\\Music\\c.mp3", -1, nullptr, -2);  // not yet written when the rename comes

  // Rename: the own rename dialog moves the file; the list follows with what it holds.
  RunDialog({
      Choosing(kRename),
      [&] {
        // The file dialog's Rename/Move sheet; its page carries the playlist's title.
        HWND rename = DialogScript::Await(u"Rename/Move");
        if (!rename) return;
        WCHAR caption[64] = {};
        GetWindowTextW(rename, caption, 64);
        EXPECT_EQ(std::u16string(caption), u"Rename Playlist");
        SetDlgItemTextW(rename, IDC_FD_NAME, u"Zeta");
        DialogScript::Command(rename, IDOK);
      },
      Done(),
  });
  EXPECT_EQ(Playlist().GetFileName(), u"\\Lists\\Zeta.m3u");
  EXPECT_FALSE(Exists(u"\\Lists\\Gamma.m3u")) << "the old name is gone, and stays gone";
  EXPECT_NE(SavedText(u"\\Lists\\Zeta.m3u", "c.mp3").find("a.mp3"), std::string::npos);
  ASSERT_TRUE(WaitForSaved({u"Alpha", u"Beta", u"Zeta"}));

  // Organise: delete the shown one after a yes; the first remaining one by name is shown.
  wm::ClearShownMessageBoxes();
  wm::ScriptMessageBox(u"Zonbrel", IDNO);
  wm::ScriptMessageBox(u"Zonbrel", IDYES);
  auto pickZeta = [] {
    HWND page = DialogScript::Page(u"Organize Playlists");
    HWND list = GetDlgItem(page, IDC_NAMELIST_LIST);
    const LRESULT at = SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Zeta"));
    ASSERT_GE(at, 0);
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_NAMELIST_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    DialogScript::Command(page, IDC_NAMELIST_DELETE);
  };
  RunDialog({
      Choosing(kOrganize),
      OrganiseDeletePage(),
      pickZeta,  // No: kept
      [&] { EXPECT_TRUE(Exists(u"\\Lists\\Zeta.m3u")) << "No keeps the file"; },
      pickZeta,  // Yes: deleted
      [&] { DialogScript::Command(DialogScript::Page(u"Organize Playlists"), IDCANCEL); },
      Done(),
  });
  ASSERT_EQ(wm::ShownMessageBoxes().size(), 2u);
  EXPECT_EQ(wm::ShownMessageBoxes()[0].text, u"Playlist will be permanently deleted.  Continue?");
  EXPECT_FALSE(Exists(u"\\Lists\\Zeta.m3u"));
  EXPECT_TRUE(Exists(u"\\Lists\\Alpha.m3u"));
  EXPECT_EQ(Playlist().GetFileName(), u"\\Lists\\Alpha.m3u") << "the first remaining one by name";
  EXPECT_EQ(Paths(), std::vector<std::u16string>{u"\\Music\\a.mp3"});
}

TEST_F(PlaylistDialogFiles, OrganiseAddsTheShownListUnderATypedNameAndOpensAPickedOne) {
  CreateDirectoryW(u"\\My Documents", nullptr);
  WriteDeviceFile(u"\\Lists\\Alpha.m3u", "#EXTM3U\r\n\\Music\\only.mp3\r\n");
  ASSERT_TRUE(WaitForSaved({u"Alpha"}));
  RunDialog({
      Choosing(kOrganize),
      OrganiseDeletePage(),
      OrganiseAdd(),
      [&] {
        HWND add = DialogScript::Await(u"Add Playlist");
        if (!add) return;
        SetDlgItemTextW(add, IDC_NAMELIST_EDIT, u"Mine");
        DialogScript::Command(add, IDC_NAMELIST_SAVE);
      },
      [&] {
        if (FindWindowW(nullptr, u"Add Playlist")) return DialogScript::NotYet();
        DialogScript::Command(DialogScript::Page(u"Organize Playlists"), IDCANCEL);
      },
      Done(),
  });
  // A name typed in the organise sheet lands in the documents folder, not the playlist folder.
  const std::string mine = ReadDeviceText(u"\\My Documents\\Mine.m3u");
  EXPECT_NE(mine.find("c.mp3"), std::string::npos) << "the shown list, saved:\n" << mine;
  EXPECT_EQ(Playlist().GetFileName(), u"\\My Documents\\Mine.m3u");
  EXPECT_FALSE(Exists(u"\\Lists\\Mine.m3u"));
  ASSERT_TRUE(WaitForSaved({u"Alpha", u"Mine"}));

  // Open: a double tap on a name in the list page shows that playlist.
  RunDialog({
      Choosing(kOrganize),
      [&] {
        HWND page = DialogScript::Await(u"Organize Playlists");
        if (!page) return;
        HWND list = GetDlgItem(page, IDC_NAMELIST_LIST);
        SendMessageW(list, LB_SETCURSEL, 0, 0);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_NAMELIST_LIST, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
      },
      Done(),
  });
  EXPECT_EQ(Playlist().GetFileName(), u"\\Lists\\Alpha.m3u");
  EXPECT_EQ(Paths(), std::vector<std::u16string>{u"\\Music\\only.mp3"});
}

// The organise sheet's "Add..." names a file of the documents folder by the whole typed text, as
// the Save dialog does: a name with a "/" or "\\" (or another character no file name holds) is
// refused with the reason, the sheet stays with the name to mend, and nothing is written, not
// even into a folder of the documents the name happens to name.
TEST_F(PlaylistDialogFiles, OrganiseRefusesATypedNameNoFileCanHaveAndSaysWhy) {
  CreateDirectoryW(u"\\My Documents", nullptr);
  CreateDirectoryW(u"\\My Documents\\Best", nullptr);
  CreateDirectoryW(u"\\My Documents\\AC", nullptr);
  WriteDeviceFile(u"\\Lists\\Alpha.m3u", "#EXTM3U\r\n\\Music\\only.mp3\r\n");
  ASSERT_TRUE(WaitForSaved({u"Alpha"}));
  const std::u16string bound = Playlist().GetFileName();
  const char16_t* const names[] = {u"Best/Of", u"AC\\DC", u"Best/", u"What?Now"};
  wm::ClearShownMessageBoxes();
  for (size_t i = 0; i < std::size(names); ++i) wm::ScriptMessageBox(u"File Information", IDOK);
  std::vector<DialogStep> steps{
      Choosing(kOrganize),
      OrganiseDeletePage(),
      OrganiseAdd(),
  };
  for (size_t i = 0; i < std::size(names); ++i) {
    steps.push_back([&, i] {
      HWND add = DialogScript::Await(u"Add Playlist");
      if (!add) return;
      SetDlgItemTextW(add, IDC_NAMELIST_EDIT, names[i]);
      DialogScript::Command(add, IDC_NAMELIST_SAVE);
    });
    steps.push_back([&, i] {
      if (wm::ShownMessageBoxes().size() < i + 1) return DialogScript::NotYet();
      HWND add = DialogScript::Page(u"Add Playlist");
      EXPECT_NE(add, nullptr) << "the sheet stays after " << zb::ToUtf8(names[i]);
      WCHAR kept[64] = {};
      if (add) GetDlgItemTextW(add, IDC_NAMELIST_EDIT, kept, 64);
      EXPECT_EQ(std::u16string(kept), names[i]) << "the name stays to be mended";
    });
  }
  steps.push_back([&] { DialogScript::Command(DialogScript::Await(u"Add Playlist"), IDCANCEL); });
  steps.push_back([&] {
    if (FindWindowW(nullptr, u"Add Playlist")) return DialogScript::NotYet();
    DialogScript::Command(DialogScript::Page(u"Organize Playlists"), IDCANCEL);
  });
  steps.push_back(Done());
  RunDialog(std::move(steps));

  ASSERT_EQ(wm::ShownMessageBoxes().size(), std::size(names)) << "each name refused with a word";
  for (const wm::ShownMessageBox& box : wm::ShownMessageBoxes())
    EXPECT_EQ(box.text.rfind(u"Enter a unique name that does not contain", 0), 0u) << zb::ToUtf8(box.text);
  for (const char16_t* made : {u"\\My Documents\\Best\\Of.m3u", u"\\My Documents\\AC\\DC.m3u", u"\\My Documents\\Best.m3u",
                               u"\\My Documents\\What.m3u"})
    EXPECT_FALSE(Exists(made)) << zb::ToUtf8(made);
  EXPECT_EQ(Playlist().GetFileName(), bound) << "the shown list bound to no new file";
}

// A feed's episodes added to a saved list, the shown one or another, are episodes in it still
// once the list is read again: played from there they resume as from the feed.
TEST_F(PlaylistDialogFiles, EpisodesAddedToASavedListStayEpisodes) {
  WriteDeviceFile(u"\\Lists\\Alpha.m3u", "#EXTM3U\r\n\\Music\\only.mp3\r\n");
  WriteDeviceFile(u"\\Lists\\Beta.m3u", "#EXTM3U\r\n\\Music\\only.mp3\r\n");
  ASSERT_TRUE(WaitForSaved({u"Alpha", u"Beta"}));
  FeedItem episode;
  episode.url = u"http://host/media/one.mp3";
  episode.title = u"Episode one";
  episode.episode = true;
  FeedItem page;
  page.url = u"http://host/page.html";
  page.title = u"A page";
  CPlaylist feed(nullptr);
  ASSERT_EQ(feed.AppendFeedItems(u"Show", {episode, page}), 0);
  ASSERT_TRUE(feed.IsItemEpisode(0));

  // Into Beta, not shown; then into Alpha, shown, by a row of the shown list.
  AppendRowsToSavedPlaylist(nullptr, 1, &feed, {0, 1});
  OpenSavedPlaylist(&Playlist(), u"\\Lists\\Alpha.m3u");
  FeedItem two = episode;
  two.url = u"http://host/media/two.mp3";
  const int at = Playlist().AppendFeedItems(u"Alpha", {two});
  ASSERT_EQ(at, 1);
  ASSERT_TRUE(Playlist().IsItemEpisode(at));
  AppendRowsToSavedPlaylist(nullptr, 0, &Playlist(), {at});
  const struct {
    const char16_t* saved;
    int episodes, others;
  } lists[] = {
      {u"\\Lists\\Beta.m3u", 1, 2},   // the song it held, the episode and the page
      {u"\\Lists\\Alpha.m3u", 2, 1},  // the song it held, the episode shown and its copy
  };
  for (const auto& l : lists) {
    SCOPED_TRACE(zb::ToUtf8(l.saved));
    CPlaylist read(nullptr);
    ASSERT_GE(read.LoadFile(l.saved, nullptr), 0);
    int episodes = 0, others = 0;
    for (int i = 0; i < read.GetCount(); ++i) ++(read.IsItemEpisode(i) ? episodes : others);
    EXPECT_EQ(episodes, l.episodes);
    EXPECT_EQ(others, l.others);
  }
}

}  // namespace
}  // namespace zb::testing
