// The workers behind a playlist's binding: the duplicator pair keeps a copy in step with its
// source until someone edits the copy, and the saver writes a bound playlist to its file after a
// change and when the binding moves on; a restarted copy makes its awaited entry current.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "playlist.h"
#include "playlist_list_window.h"
#include "playlist_neighbours.h"
#include "playlist_view_sink.h"
#include "reader_device.h"

namespace zb::testing {
namespace {

std::vector<std::u16string> Paths(const CPlaylist& list) {
  std::vector<std::u16string> paths;
  for (int i = 0; i < list.GetCount(); ++i) paths.push_back(list.GetItemPath(i));
  return paths;
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// Pumps until `done` or about three seconds.
template <class Done>
bool PumpUntil(Done done) {
  for (int i = 0; i < 300 && !done(); ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// The device's script playlist traces its views; these tests' views are windows.
void WindowViews() {
  SetPlaylistViewSink(nullptr);
  UsePlaylistWindowViews();
}

HWND FindWorker(CPlaylist& list, DWORD kind) {
  HWND worker = nullptr;
  list.Notify(PLM_FINDWORKER, kind, reinterpret_cast<LPARAM>(&worker));
  return worker;
}

TEST(DuplicatorPair, TheCopyFollowsItsSourceUntilItIsEdited) {
  ReaderDevice device;
  WindowViews();
  CPlaylist source(nullptr), copy(nullptr);
  source.InsertItem(u"\\a.mp3", -1, nullptr, -2);
  source.InsertItem(u"\\c.mp3", -1, nullptr, -2);
  ASSERT_TRUE(CreatePlaylistDuplicator(&source, &copy));
  EXPECT_EQ(Paths(copy), (std::vector<std::u16string>{u"\\a.mp3", u"\\c.mp3"}));
  source.InsertItem(u"\\b.mp3", 1, nullptr, -2);
  source.RemoveItem(0);
  source.MoveItems(0, 1, FALSE);
  EXPECT_EQ(Paths(copy), Paths(source));
  ASSERT_NE(FindWorker(copy, 0x40000), nullptr);

  // The user edits the copy: the pair lets go of it.
  copy.RemoveItem(0);
  Pump();
  EXPECT_EQ(FindWorker(copy, 0x40000), nullptr);
  EXPECT_EQ(FindWorker(source, 0x40000), nullptr);
  source.InsertItem(u"\\d.mp3", -1, nullptr, -2);
  EXPECT_EQ(Paths(copy), std::vector<std::u16string>{u"\\b.mp3"});
}

TEST(PlaylistSaver, WritesTheBoundFileAfterAChangeAndWhenTheBindingMoves) {
  ReaderDevice device;
  WindowViews();
  device.Write(u"\\Lists\\Mine.m3u", "#EXTM3U\r\n\\Music\\a.mp3\r\n");
  CPlaylist playlist(nullptr);
  playlist.LoadFile(u"\\Lists\\Mine.m3u", nullptr);
  playlist.SetFileName(u"\\Lists\\Mine.m3u");
  ASSERT_NE(FindWorker(playlist, 0x10000), nullptr);
  auto read = [&device] {
    std::ifstream in(device.Host(u"\\Lists\\Mine.m3u"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  playlist.InsertItem(u"\\Music\\b.mp3", -1, nullptr, -2);
  EXPECT_TRUE(PumpUntil([&] { return read().find("b.mp3") != std::string::npos; }));

  // A change, then the list is bound to another name at once: the old file gets the change.
  playlist.InsertItem(u"\\Music\\c.mp3", -1, nullptr, -2);
  playlist.SetFileName(nullptr);
  EXPECT_NE(read().find("c.mp3"), std::string::npos);
  EXPECT_EQ(FindWorker(playlist, 0x10000), nullptr);
  // No longer bound: nothing more reaches the file.
  playlist.InsertItem(u"\\Music\\d.mp3", -1, nullptr, -2);
  Pump();
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  Pump();
  EXPECT_EQ(read().find("d.mp3"), std::string::npos);
}

TEST(PlaylistSaver, AQueryIsNeverBoundToASaver) {
  ReaderDevice device;
  WindowViews();
  CPlaylist playlist(nullptr);
  playlist.SetFileName(u"\\Lists\\Smart.pspl");
  EXPECT_EQ(FindWorker(playlist, 0x10000), nullptr);
  playlist.SetFileName(nullptr);
}

// A core that is never playing and selects by making the entry current.
struct IdleCore : IPlaylistCore {
  CPlaylist* list = nullptr;
  std::vector<int> selected;
  BOOL GetShuffle() override { return FALSE; }
  BOOL GetRepeat() override { return FALSE; }
  void SetShuffle(BOOL) override {}
  void SetRepeat(BOOL) override {}
  DWORD GetManualPlaylistAdvance() override { return 0; }
  void ReadItemInfo(CPlaylist*, int, LPCWSTR, int, int) override {}
  std::u16string GetPlayableExtensions() override { return u"*.MP3"; }
  IMediaItem* FindLibraryItem(LPCWSTR) override { return nullptr; }
  IMediaItem* GetLibraryItemForSource(LPCWSTR) override { return nullptr; }
  HRESULT FindLibraryEntryForPlaylist(IMediaItem*, LPCWSTR) override { return E_FAIL; }
  int DownloadToFile(LPCWSTR, HANDLE) override { return -1; }
  int SelectItem(int index) override {
    selected.push_back(index);
    list->SetCurrentIndex(index);
    return 1;
  }
};

TEST(PendingCurrentPath, TheAwaitedEntryBecomesCurrentWhenTheCopyAddsIt) {
  ReaderDevice device;
  WindowViews();
  IdleCore core;
  CPlaylist playlist(&core);
  core.list = &playlist;
  playlist.SetFileName(u"-");
  playlist.AwaitCurrent(u"\\Music\\c.mp3");
  for (auto* path : {u"\\Music\\a.mp3", u"\\Music\\b.mp3"}) playlist.InsertItem(path, -1, nullptr, -2);
  EXPECT_TRUE(core.selected.empty());
  EXPECT_EQ(playlist.GetPendingCurrentPath(), u"\\Music\\c.mp3");
  playlist.InsertItem(u"\\MUSIC\\C.MP3", -1, nullptr, -2);
  EXPECT_EQ(core.selected, std::vector<int>{2});
  EXPECT_EQ(playlist.GetCurrentIndex(), 2);
  EXPECT_TRUE(playlist.GetPendingCurrentPath().empty());
  // An entry the copy already holds is made current at once.
  playlist.AwaitCurrent(u"\\Music\\a.mp3");
  EXPECT_EQ(playlist.GetCurrentIndex(), 0);
  EXPECT_TRUE(playlist.GetPendingCurrentPath().empty());
  // The user moving on forgets the awaited entry.
  playlist.AwaitCurrent(u"\\Music\\z.mp3");
  playlist.Next(TRUE);
  EXPECT_TRUE(playlist.GetPendingCurrentPath().empty());
  playlist.SetFileName(nullptr);
}

}  // namespace
}  // namespace zb::testing
