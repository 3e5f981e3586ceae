// Player callback messages that make media lists from sources and bitmaps from image data, and
// those that answer with the menu bar, paint behind a visualisation, hand out cue-mark cookies,
// open a plug-in's settings key and show the playlist dialog.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "dialog_script.h"
#include "media_item.h"
#include "media_list.h"
#include "player_message_cases.h"
#include "testing/test_clock.h"

namespace zb::testing {
namespace {

class ListMessages : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    WriteDeviceFile(u"\\Music\\two.m3u", "one.fake\r\ntwo.fake\r\n");
  }
  static DWORD CountOf(IMediaList* list) {
    DWORD count = 0;
    list->GetCount(&count);
    return count;
  }
};

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return {0, 0};
  return {info.bmWidth, std::abs(info.bmHeight)};
}

TEST_F(ListMessages, SourcesBecomeMediaLists) {
  IMediaList* list = CreateMediaList();
  CMediaItem* item = CreateMediaItem();
  item->SetSource(u"\\Music\\two.m3u");
  WriteDeviceFile(u"\\Music\\empty.m3u", "");
  CMediaItem* empty = CreateMediaItem();
  empty->SetSource(u"\\Music\\empty.m3u");  // a file with no entries: nothing to read
  RunMessageCases({
      {"4160 no list to fill", PLAYER_MSG_LOAD_ITEM_LIST, nullptr, -1, nullptr},
  });
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_LOAD_ITEM_LIST, item, sizeof(void*), list, sizeof list), 0);
  EXPECT_EQ(CountOf(list), 2u);
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_LOAD_ITEM_LIST, empty, sizeof(void*), list, sizeof list), -1);
  EXPECT_EQ(CountOf(list), 2u);
  // 4135 takes the path itself.
  std::u16string path = u"\\Music\\two.m3u";
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_LOAD_PATH_LIST, path.data(), static_cast<UINT>((path.size() + 1) * 2), list, sizeof list), 0);
  EXPECT_EQ(CountOf(list), 4u);
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_LOAD_PATH_LIST, path.data(), 4, list, sizeof list), -1);  // unterminated
  EXPECT_EQ(CountOf(list), 4u);
  // The playlist itself did not change.
  EXPECT_EQ(Playlist().GetCount(), 2);
  item->Release();
  empty->Release();
  list->Release();
}

// A caller without a list of its own passes a word holding null: it receives a new list with one
// reference when the source gave entries, and stays null when it gave none.
TEST_F(ListMessages, AnEmptyOutWordReceivesANewList) {
  std::u16string path = u"\\Music\\two.m3u";
  const UINT bytes = static_cast<UINT>((path.size() + 1) * 2);
  IMediaList* made = nullptr;
  ASSERT_EQ(PlayerCallback(PLAYER_MSG_LOAD_PATH_LIST, path.data(), bytes, &made, sizeof made), 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(CountOf(made), 2u);
  made->Release();
  CMediaItem* item = CreateMediaItem();
  item->SetSource(u"\\Music\\two.m3u");
  made = nullptr;
  ASSERT_EQ(PlayerCallback(PLAYER_MSG_LOAD_ITEM_LIST, item, sizeof(void*), &made, sizeof made), 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(CountOf(made), 2u);
  made->Release();
  WriteDeviceFile(u"\\Music\\empty.m3u", "");
  item->SetSource(u"\\Music\\empty.m3u");
  made = nullptr;
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_LOAD_ITEM_LIST, item, sizeof(void*), &made, sizeof made), -1);
  EXPECT_EQ(made, nullptr) << "nothing read, nothing handed out";
  // A feed's title names its list.
  WriteDeviceFile(u"\\Music\\feed.rss",
                  "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Morning Show</title>"
                  "<item><title>One</title><enclosure url=\"http://127.0.0.1/1.mp3\" type=\"audio/mpeg\"/></item>"
                  "</channel></rss>");
  item->SetSource(u"\\Music\\feed.rss");
  made = nullptr;
  ASSERT_EQ(PlayerCallback(PLAYER_MSG_LOAD_ITEM_LIST, item, sizeof(void*), &made, sizeof made), 0);
  ASSERT_NE(made, nullptr);
  BSTR name = nullptr;
  made->GetName(&name);
  EXPECT_EQ(std::u16string(name ? name : u""), u"Morning Show");
  SysFreeString(name);
  made->Release();
  made = nullptr;
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_EXPORT_PLAYLIST, nullptr, 0, &made, sizeof made), 0);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(CountOf(made), static_cast<DWORD>(Playlist().GetCount()));
  made->Release();
  item->Release();
}

// A source that is no file is offered to the hooks first (event 101); one that takes it answers.
TEST_F(ListMessages, ASourceThatIsNoFileGoesToTheHooksFirst) {
  IMediaList* list = CreateMediaList();
  CMediaItem* item = CreateMediaItem();
  item->SetSource(u"podcast:feed");
  ScriptedHooks().takes[PLAYER_EVENT_LOAD_ITEM_LIST] = 0;
  ScriptedHooks().TakeSeen();
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_LOAD_ITEM_LIST, item, sizeof(void*), list, sizeof list), 0);
  EXPECT_EQ(ScriptedHooks().TakeSeen(), std::vector<std::string>{"event 101 out"});
  EXPECT_EQ(CountOf(list), 0u);
  // Not taken: the source itself becomes the entry.
  ScriptedHooks().takes.clear();
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_LOAD_ITEM_LIST, item, sizeof(void*), list, sizeof list), 0);
  EXPECT_EQ(CountOf(list), 1u);
  item->Release();
  list->Release();
}

TEST_F(ListMessages, AlbumArtIsDecodedAndScaledToFit) {
  const std::vector<BYTE> large = BmpFile(400, 300);
  const std::vector<BYTE> small = BmpFile(40, 30);
  auto request = [](const std::vector<BYTE>& image, DWORD flags) {
    return PlayerAlbumArtRequest{0, image.data(), static_cast<DWORD>(image.size()), flags, 100, 100};
  };
  const struct {
    const char* name;
    PlayerAlbumArtRequest request;
    SIZE size;
  } cases[] = {
      {"scaled", request(large, ALBUM_ART_SCALE), {100, 75}},
      {"scaled smoothly into a DIB section", request(large, ALBUM_ART_SCALE | ALBUM_ART_DIB), {100, 75}},
      {"not asked to scale", request(large, 0), {400, 300}},
      {"small enough", request(small, ALBUM_ART_SCALE), {40, 30}},
  };
  for (const auto& c : cases) {
    PlayerAlbumArtRequest r = c.request;
    GuardedOut out(sizeof(HBITMAP));
    EXPECT_EQ(PlayerCallback(PLAYER_MSG_GET_ALBUM_ART, &r, sizeof r, out.get(), out.size()), 0) << c.name;
    EXPECT_TRUE(out.GuardsIntact()) << c.name;
    EXPECT_EQ(r.size, sizeof r) << c.name;
    HBITMAP bitmap = out.As<HBITMAP>();
    const SIZE size = BitmapSize(bitmap);
    EXPECT_EQ(size.cx, c.size.cx) << c.name;
    EXPECT_EQ(size.cy, c.size.cy) << c.name;
    if (bitmap) DeleteObject(bitmap);
  }
  // 4109 hands the bytes alone: unscaled.
  std::vector<BYTE> bytes = large;
  GuardedOut out(sizeof(HBITMAP));
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_GET_ALBUM_ART_BY_DATA, bytes.data(), static_cast<UINT>(bytes.size()), out.get(), out.size()), 0);
  EXPECT_EQ(BitmapSize(out.As<HBITMAP>()).cx, 400);
  DeleteObject(out.As<HBITMAP>());
  // Bad requests make nothing and touch no out.
  GuardedOut none(sizeof(HBITMAP));
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_GET_ALBUM_ART_BY_DATA, bytes.data(), 0, none.get(), none.size()), -1);
  PlayerAlbumArtRequest noData{0, nullptr, 0, 0, 0, 0};
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_GET_ALBUM_ART, &noData, sizeof noData, none.get(), none.size()), -1);
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_GET_ALBUM_ART, &noData, 8, none.get(), none.size()), -1);
  EXPECT_TRUE(none.Untouched());
  // Bytes that are no image give no bitmap, and still no failure of the message.
  std::vector<BYTE> junk(64, 0x11);
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_GET_ALBUM_ART_BY_DATA, junk.data(), 64, none.get(), none.size()), 0);
  EXPECT_EQ(none.As<HBITMAP>(), nullptr);
}

// The threads of this process, as the host counts them.
size_t ProcessThreads() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// A picture whose decode passes its bound (the device's clock is moved past it while a large one
// decodes) gives no art, and the interface's thread is back at once; the decode, left to its
// thread, reads its own copy of the bytes, which the caller's may not outlive, and ends by itself.
TEST_F(ListMessages, AlbumArtWhoseDecodePassesItsBoundGivesNoArt) {
  std::vector<BYTE> image = BmpFile(3000, 3000);
  const size_t threads = ProcessThreads();
  TakeOverClock(1000);
  std::atomic<bool> returned{false};
  std::thread driver([&returned] {
    while (!returned) {
      AdvanceClock(1000);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  PlayerAlbumArtRequest r{0, image.data(), static_cast<DWORD>(image.size()), ALBUM_ART_SCALE, 100, 100};
  GuardedOut out(sizeof(HBITMAP));
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_GET_ALBUM_ART, &r, sizeof r, out.get(), out.size()), 0);
  returned = true;
  driver.join();
  ReleaseClock();
  std::vector<BYTE>().swap(image);  // the caller's bytes go as soon as it has its answer
  EXPECT_EQ(out.As<HBITMAP>(), nullptr) << "no art once the decode passed its bound";
  if (HBITMAP late = out.As<HBITMAP>()) DeleteObject(late);
  for (int waited = 0; waited < 60000 && ProcessThreads() > threads; waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_LE(ProcessThreads(), threads) << "the left decode ended by itself";
}

TEST_F(ListMessages, MenuBarVisualisationCookiesAndSettingsKeys) {
  HDC dc = CreateCompatibleDC(nullptr);
  RunMessageCases({
      {"4357 whole record", PLAYER_MSG_GET_MENU_INFO, [](MessageArgs& a) { a.Out(sizeof(PlayerMenuInfo)); }, -1,
       [](MessageArgs& a) {
         const auto info = a.out->As<PlayerMenuInfo>();
         EXPECT_EQ(info.leftCommand, 40083u);
         EXPECT_EQ(info.rightCommand, 40086u);
       }},
      {"4357 menu bar only", PLAYER_MSG_GET_MENU_INFO, [](MessageArgs& a) { a.Out(sizeof(HWND)); }, -1, nullptr},
      {"4357 no out", PLAYER_MSG_GET_MENU_INFO, [](MessageArgs& a) { a.Out(2); }, -1,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
      {"4143 device context", PLAYER_MSG_DRAW_VISUALIZATION, [&](MessageArgs& a) { a.Pointer(&dc, sizeof dc); }, -1, nullptr},
      {"4143 nothing", PLAYER_MSG_DRAW_VISUALIZATION, nullptr, -1, nullptr},
      {"4144 no out", PLAYER_MSG_ADD_COOKIE, [](MessageArgs& a) { a.Word(100); }, 0, nullptr},
      {"4144 first cookie", PLAYER_MSG_ADD_COOKIE, [](MessageArgs& a) { a.Word(100); a.Out(4); }, 0,
       [](MessageArgs& a) { EXPECT_EQ(a.out->As<DWORD>(), 2u); }},
      {"4144 second cookie", PLAYER_MSG_ADD_COOKIE, [](MessageArgs& a) { a.Word(200); a.Out(4); }, 0,
       [](MessageArgs& a) { EXPECT_EQ(a.out->As<DWORD>(), 3u); }},
      {"4145 remove", PLAYER_MSG_REMOVE_COOKIE, [](MessageArgs& a) { a.Word(2); }, 0,
       [this](MessageArgs&) { EXPECT_EQ(core_->GetCueMarks().Passed(0, 1000), std::vector<DWORD>{3}); }},
      {"4145 no cookie", PLAYER_MSG_REMOVE_COOKIE, nullptr, 0, nullptr},
      {"4111 no module", PLAYER_MSG_OPEN_SETTINGS_KEY, [](MessageArgs& a) { a.Out(sizeof(HKEY)); }, -1,
       [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
      {"4111 no out", PLAYER_MSG_OPEN_SETTINGS_KEY, [](MessageArgs& a) { a.Pointer(GetModuleHandleW(nullptr), 4); }, -1, nullptr},
  });
  DeleteDC(dc);
}

// 4356 opens the player's playlist dialog over the window named, showing the player's playlist;
// the script answers Done from inside the dialog's loop.
TEST_F(ListMessages, ThePlaylistDialogShowsThePlayersPlaylistOverTheOwner) {
  ReleaseClock();  // the dialog runs on the device's own clock
  DialogScript script;
  HWND owner = script.owner();
  const std::vector<HWND> views = Playlist().GetViews();
  for (bool named : {true, false}) {
    HWND shownOver = nullptr;
    int rows = -1;
    const int result = script.Run({[&] {
                                     HWND dialog = DialogScript::Await(u"Playlist");
                                     if (!dialog) return;
                                     shownOver = GetWindow(dialog, GW_OWNER);
                                     HWND list = GetDlgItem(GetDlgItem(dialog, 1002), 1);
                                     rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
                                     DialogScript::Command(dialog, IDOK);
                                   }},
                                  [&] {
                                    return PlayerCallback(PLAYER_MSG_SHOW_PLAYLIST_DIALOG, named ? &owner : nullptr,
                                                          named ? sizeof owner : 0, nullptr, 0);
                                  });
    EXPECT_EQ(result, -1) << named;
    EXPECT_EQ(rows, 2) << "the player's two entries";
    if (named) {
      EXPECT_EQ(shownOver, owner);
    }
  }
  EXPECT_EQ(Playlist().GetCount(), 2) << "Done changes nothing";
  EXPECT_EQ(Playlist().GetViews(), views) << "the dialog's list is no view any more";
}

}  // namespace
}  // namespace zb::testing
