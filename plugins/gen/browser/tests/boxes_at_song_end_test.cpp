// Every kind of box the player opens, each left open while a song ends with the small album art
// on, an effect in the sound and the library's first scan of a large card under way: the save,
// organise and address boxes the browser opens through the player's callback, the open and folder
// boxes another program asks for (posted, or sent without waiting for the box), the browser's
// window from the playlist button, the settings sheet and the equaliser window from the skin's
// menu, the rename box from a saved list's tap-and-hold in the organise box, and a question. The
// player answers another program throughout, Cancel closes the box, and the
// next song plays.
#include <fstream>
#include <functional>
#include <ostream>

#include "box_at_song_end.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

class BoxesAtSongEnd;

struct BoxCase {
  const char* name;
  std::function<void(BoxesAtSongEnd&)> before;  // what the way there needs, before the player starts
  std::function<HWND(BoxesAtSongEnd&)> open;
  std::vector<std::string> cancel;  // the keys that close the box as the user would
};
void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

class BoxesAtSongEnd : public BoxAtSongEnd, public ::testing::WithParamInterface<BoxCase> {
 public:
  void SetUp() override {
    BoxAtSongEnd::SetUp();
    // An effect in the sound: the effects library's second effect, on.
    fs::copy_file(DSP_OMNIA_PATH, device.ProgramFile("dsp_omnia.dll"), fs::copy_options::overwrite_existing);
    WriteSettingText(u"DSPPluginFile", u"dsp_omnia.dll");
    const DWORD effect = 1, on = 1;
    WriteSetting(u"DSPPluginIndex", REG_DWORD, &effect, sizeof effect);
    WriteSetting(u"DSPEnabled", REG_DWORD, &on, sizeof on);
    // A feed for the question to ask about.
    WritePodcastFeeds(u"http://127.0.0.1:9/feed.rss", u"http://127.0.0.1:9/feed.rss");
    // A card the first scan walks for a long while: songs in many folders.
    const fs::path first = device.card() / "Music" / "First.mp3";
    for (int i = 0; i < 400; ++i) {
      const fs::path folder = device.card() / ("Scan " + std::to_string(i % 40));
      fs::create_directories(folder);
      fs::copy_file(first, folder / (std::to_string(i) + ".mp3"));
    }
    for (int i = 0; i < 2000; ++i) fs::create_directories(device.card() / "Zeta" / std::to_string(i));
    if (GetParam().before) GetParam().before(*this);
  }

  // Browse's home list, then `keys`, then the page titled `title`; null when it did not come.
  HWND BrowsePage(const std::vector<std::string>& keys, const std::u16string& title) {
    HWND browse = OpenBrowse();
    if (!browse) return nullptr;
    Keys(keys);
    return TitleBecomes(browse, title) ? browse : nullptr;
  }
  // The first shown window of a class or title, once it shows.
  static HWND Awaited(const char16_t* className, const char16_t* title) {
    for (const Deadline deadline; !deadline.Passed(); RealSleep(50)) {
      HWND found = FindWindowW(className, title);
      if (found && IsWindowVisible(found)) return found;
    }
    return nullptr;
  }
  void Press(const std::vector<std::string>& keys) { Keys(keys); }
  void TapAt(POINT at) { Tap(at); }
  bool Asked(WORD command) { return Ask(command, 0, nullptr); }
  fs::path Card() const { return device.card(); }
  // A step of the way to a box that did not come, told as the failure.
  static HWND NotShown(const char* what) {
    ADD_FAILURE() << what << " did not show";
    return nullptr;
  }

  // The playlists' organise box from Browse's Playlists, its third row, once the page shows its
  // `rows` rows (New Playlist, Save Current Playlist..., Organize Playlists, the saved lists);
  // null when it did not come. The player finds the saved lists as it starts: until it has, the
  // user goes back and looks again.
  HWND Organize(int rows) {
    HWND browse = BrowsePage({"Up", "Up", "Up", "Up", "Right"}, u"Playlists");
    for (int attempt = 0; browse && attempt < 20; ++attempt) {
      for (int look = 0; look < 10; ++look) {
        if (RowsShown(browse) < rows) continue;
        Press({"Down", "Down", "Right"});
        return OrganizeShown();
      }
      Press({"Left"});
      if (!TitleBecomes(browse, u"Browse")) return nullptr;
      Press({"Right"});
      if (!TitleBecomes(browse, u"Playlists")) return nullptr;
    }
    return nullptr;
  }
  static HWND OrganizeShown() {
    for (const Deadline deadline; !deadline.Passed(); RealSleep(50))
      for (const char16_t* title : {u"Organize Playlists", u"Add Playlist"})
        if (HWND box = FindWindowW(nullptr, title); box && IsWindowVisible(box)) return box;
    return nullptr;
  }
  // The shown window of id `id` within `parent`, at any depth; null when none shows.
  static HWND ShownChild(HWND parent, int id) {
    struct Search {
      int id;
      HWND found;
    } search{id, nullptr};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM param) -> BOOL {
          auto* s = reinterpret_cast<Search*>(param);
          if (GetDlgCtrlID(child) != s->id || !IsWindowVisible(child)) return TRUE;
          s->found = child;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  // The stylus held down at `at` until the hold's menu shows, then lifted; true when it showed.
  bool HoldUntilMenu(POINT at) {
    std::vector<std::string> down = OnPresenter(shownOn, at);
    if (down.empty()) return false;
    down.insert(down.begin(), "xdotool");
    down.insert(down.end(), {"mousedown", "1"});
    if (RunTool(down).status != 0) return false;
    const bool shown = PopupsBecome(1);
    return RunTool({"xdotool", "mouseup", "1"}).status == 0 && shown;
  }
  // A control message sent as another program sends it: true when it came back in time,
  // as it does when the box it opens opens after the answer.
  bool SentAndAnswered(WPARAM wParam, LPARAM lParam) {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(window, 1428, wParam, lParam, SMTO_ABORTIFHUNG, kAnswerMs, &ignored) != 0;
  }

};

// The organise box's list of saved playlists.
constexpr int kSavedListsList = 1023;

const std::vector<std::string> kToPodcasts{"Down", "Down", "Down", "Down", "Down", "Down", "Right"};

const BoxCase kBoxes[] = {
    {"AddPodcastFeed", nullptr,
     [](BoxesAtSongEnd& t) -> HWND {
       if (!t.BrowsePage(kToPodcasts, u"Podcasts")) return nullptr;
       t.Press({"Right"});
       return BoxesAtSongEnd::Awaited(nullptr, u"Add URL");
     },
     {"Escape"}},
    {"SavePlaylistAs", nullptr,
     [](BoxesAtSongEnd& t) -> HWND {
       // Round to "Now Playing", then up to "Playlists"; its second row saves the playlist.
       if (!t.BrowsePage({"Up", "Up", "Up", "Up", "Right"}, u"Playlists")) return nullptr;
       t.Press({"Down", "Right"});
       return BoxesAtSongEnd::Awaited(nullptr, u"Save Playlist");
     },
     {"Escape"}},
    {"OrganizePlaylists", nullptr,
     [](BoxesAtSongEnd& t) -> HWND {
       // The third row of Playlists organises them, in the player's Add Playlist box.
       return t.Organize(3);
     },
     {"Escape"}},
    {"RenamePlaylist",
     [](BoxesAtSongEnd& t) {
       std::ofstream(t.Card() / "Road.m3u", std::ios::binary) << "#EXTM3U\r\n\\Storage Card\\Music\\First.mp3\r\n";
     },
     [](BoxesAtSongEnd& t) -> HWND {
       // Organize; a tap-and-hold on the saved list's row, and "Rename" in the menu it opens
       // (Create Copy, New, Rename, Delete).
       HWND sheet = t.Organize(4);
       if (!sheet) return BoxesAtSongEnd::NotShown("organize");
       HWND list = BoxesAtSongEnd::ShownChild(sheet, kSavedListsList);
       if (list && SendMessageW(list, LB_GETCOUNT, 0, 0) < 1) list = nullptr;
       RECT r{};
       if (!list || !GetWindowRect(list, &r)) return BoxesAtSongEnd::NotShown("saved-list");
       const LONG row = static_cast<LONG>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
       if (!t.HoldUntilMenu(POINT{(r.left + r.right) / 2, r.top + row / 2})) return BoxesAtSongEnd::NotShown("hold-menu");
       t.Press({"Down", "Down", "Down", "Return"});
       return BoxesAtSongEnd::Awaited(nullptr, u"Rename/Move");
     },
     {"Escape"}},
    {"OpenFiles",
     [](BoxesAtSongEnd&) {
       const DWORD files = 2;  // anything but 1: the files box
       WriteSetting(u"useOpenFolder", REG_DWORD, &files, sizeof files);
     },
     [](BoxesAtSongEnd& t) -> HWND {
       if (!t.Asked(120)) return nullptr;
       return BoxesAtSongEnd::Awaited(nullptr, u"Open file(s)");
     },
     {"Escape"}},
    {"FolderChooser",
     [](BoxesAtSongEnd&) {
       const DWORD folders = 1;
       WriteSetting(u"useOpenFolder", REG_DWORD, &folders, sizeof folders);
     },
     [](BoxesAtSongEnd& t) -> HWND {
       if (!t.Asked(120)) return nullptr;
       return BoxesAtSongEnd::Awaited(nullptr, u"Choose Folders");
     },
     {"Escape"}},
    {"FolderChooserAskedBySend", nullptr,
     [](BoxesAtSongEnd& t) -> HWND {
       // The remote open with the box's own argument, sent: the sender does not wait for the box.
       if (!t.SentAndAnswered(MAKELONG(120, 23), 3)) return nullptr;
       return BoxesAtSongEnd::Awaited(nullptr, u"Choose Folders");
     },
     {"Escape"}},
    {"PlaylistButtonSent", nullptr,
     [](BoxesAtSongEnd& t) -> HWND {
       // The playlist button's press and release, sent as a program that stands in for the
       // buttons sends them: each comes back at once, and the browser's window, which takes the
       // playlist dialog's place, opens after.
       if (!t.SentAndAnswered(kPlaylistCommand, 1) || !t.SentAndAnswered(kPlaylistCommand, 2)) return nullptr;
       return BoxesAtSongEnd::Awaited(nullptr, u"Browse");
     },
     {"Escape"}},
    {"SettingsSheet", nullptr,
     [](BoxesAtSongEnd& t) -> HWND {
       // "..." then up twice to "More...", into it, and down to "Options...".
       t.TapAt(kMenuButton);
       if (!PopupsBecome(1)) return nullptr;
       t.Press({"Up", "Up", "Right"});
       if (!PopupsBecome(2)) return nullptr;
       t.Press({"Down", "Down", "Down", "Down", "Down", "Down", "Return"});
       return BoxesAtSongEnd::Awaited(nullptr, u"Zonbrel Settings");
     },
     {"Escape"}},
    {"EqualizerWindow", nullptr,
     [](BoxesAtSongEnd& t) -> HWND {
       // "...", its "Equalizer" (after Full Screen, the browser's Browse..., Current Track... and
       // Stop), then "Adjust" in the equaliser's menu (after Enabled) once that menu has taken the
       // main one's place.
       t.TapAt(kMenuButton);
       if (!PopupsBecome(1)) return BoxesAtSongEnd::NotShown("main-menu");
       HWND main = FindWindowW(u"ZbPopupMenu", nullptr);
       t.Press({"Down", "Down", "Down", "Down", "Down", "Return"});
       if (!Gone(main)) return BoxesAtSongEnd::NotShown("main-menu-gone");
       if (!PopupsBecome(1)) return BoxesAtSongEnd::NotShown("eq-menu");
       t.Press({"Down", "Down", "Return"});
       return BoxesAtSongEnd::Awaited(nullptr, u"Equalizer");
     },
     {"Escape"}},
    {"Question", nullptr,
     [](BoxesAtSongEnd& t) -> HWND {
       // The feed's row, then Menu > Delete: the browser asks before it forgets the feed.
       if (!t.BrowsePage(kToPodcasts, u"Podcasts")) return nullptr;
       t.Press({"Down"});
       t.TapAt(kBrowseMenuKey);
       if (!PopupsBecome(1)) return nullptr;
       t.Press({"Down", "Down", "Down", "Return"});
       return BoxesAtSongEnd::Awaited(u"ZbMessageBox", u"Zonbrel");
     },
     {"Return"}},  // a Yes/No question has no Cancel: answered, it closes
};

TEST_P(BoxesAtSongEnd, ThePlayerAnswersThroughTheSongsEndAndTheNextSongPlaysOnceTheBoxIsCancelled) {
  ASSERT_NO_FATAL_FAILURE(PlayWithSmallArt());
  HWND box = GetParam().open(*this);
  ASSERT_NE(box, nullptr) << "the box did not open (or its opening kept the sender waiting)";
  SongEndsUnder(box, GetParam().cancel);
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxesAtSongEnd, ::testing::ValuesIn(kBoxes),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zb::testing
