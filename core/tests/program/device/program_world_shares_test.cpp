// The user's whole world measured against each program's share of the device's tables: the player
// with a library of two thousand songs in its SQLite file, all of them in its list, its three
// plug-ins loaded, the Today screen with the player's item and the wake-up helper run, at 240x320
// and at 480x640, Browse (the list button's dialog) and the settings sheet opened with every page
// shown. Each table's use by each program is read from the device's tables while all this runs,
// and its peak must stay within half of a program's share: a program that needs more is one
// feature or one larger library away from being refused by the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device/kernel_segment.h"
#include "device/table_share.h"
#include "gwes/windows/wm_segment.h"
#include "playlist_dialog_in_player.h"
#include "sheet_in_player.h"
#include "testing/table_by_hand.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kSongs = 2000;
// How far below its share a program's peak must stay: room for a program twice the user's world.
constexpr uint32_t kHeadroom = 2;

// A table of the device, its share of a program, and how much of it a process holds, as the
// share's check counts it.
struct TableUse {
  const char* name;
  uint32_t share;
  std::function<uint32_t(const kernel::Segment*, const wm::Segment*, int32_t pid)> held;  // the table's segment given
  bool ofKernel;
};

bool HoldsRef(const kernel::Object& o, int32_t pid) {
  if (o.kind == kernel::Kind::Free) return false;
  return std::any_of(std::begin(o.refs), std::end(o.refs), [pid](const kernel::Ref& r) { return r.count && r.pid == pid; });
}
template <class Table, class Held>
uint32_t Count(const Table& table, Held held) {
  uint32_t n = 0;
  for (const auto& entry : table) n += held(entry);
  return n;
}

const TableUse kTableUses[] = {
    {"objects", device::ShareOf(kernel::kMaxObjects),
     [](const kernel::Segment* k, const wm::Segment*, int32_t pid) {
       return Count(k->objects, [pid](const kernel::Object& o) -> uint32_t { return HoldsRef(o, pid); });
     }, true},
    {"waits", device::ShareOf(kernel::kMaxWaiters),
     [](const kernel::Segment* k, const wm::Segment*, int32_t pid) {
       return Count(k->waiters, [pid](const kernel::WaitBlock& w) -> uint32_t { return w.inUse && w.pid == pid; });
     }, true},
    {"queue-buffers", device::ShareOf(kernel::kChunks),
     [](const kernel::Segment* k, const wm::Segment*, int32_t pid) {
       return Count(k->objects, [pid](const kernel::Object& o) -> uint32_t {
         return o.kind == kernel::Kind::Queue && HoldsRef(o, pid) ? o.chunks : 0;
       });
     }, true},
    {"windows", device::ShareOf(wm::kMaxWindows),
     [](const kernel::Segment*, const wm::Segment* w, int32_t pid) {
       return Count(w->windows, [pid](const wm::WindowSlot& s) -> uint32_t { return s.live && s.pid == pid; });
     }, false},
    {"thread-queues", device::ShareOf(wm::kMaxQueues),
     [](const kernel::Segment*, const wm::Segment* w, int32_t pid) {
       return Count(w->queues, [pid](const wm::QueueSlot& q) -> uint32_t { return q.live && q.pid == pid; });
     }, false},
    {"sends", device::ShareOf(wm::kMaxSends),
     [](const kernel::Segment*, const wm::Segment* w, int32_t pid) {
       return Count(w->sends, [pid](const wm::SendSlot& m) -> uint32_t {
         return m.state != wm::SendState::Free && m.fromPid == pid;
       });
     }, false},
    {"send-data", device::ShareOf(wm::kChunks),
     [](const kernel::Segment*, const wm::Segment* w, int32_t pid) {
       return Count(w->sends, [pid](const wm::SendSlot& m) -> uint32_t {
         return m.state != wm::SendState::Free && m.fromPid == pid && m.hasData ? m.chunks : 0;
       });
     }, false},
    {"hooks", device::ShareOf(wm::kMaxHooks),
     [](const kernel::Segment*, const wm::Segment* w, int32_t pid) {
       return Count(w->hooks, [pid](const wm::HookSlot& h) -> uint32_t { return h.live && h.pid == pid; });
     }, false},
    {"hot-keys", device::ShareOf(wm::kMaxHotKeys),
     [](const kernel::Segment*, const wm::Segment* w, int32_t pid) {
       return Count(w->hotKeys, [pid](const wm::HotKeySlot& h) -> uint32_t { return h.live && h.pid == pid; });
     }, false},
    {"message-names", device::ShareOf(wm::kMaxRegistered),
     [](const kernel::Segment*, const wm::Segment* w, int32_t pid) {
       return Count(w->registered, [pid](const wm::RegisteredMessage& r) -> uint32_t {
         return r.used && std::any_of(std::begin(r.holders), std::end(r.holders),
                                      [pid](const wm::NameHolder& h) { return h.pid == pid; });
       });
     }, false},
};

// Reads every table's use by every process of the device, again and again until stopped, keeping
// each process's peak of each table.
class PeakWatch {
 public:
  PeakWatch() : thread_([this] { Run(); }) {}
  ~PeakWatch() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // The peaks of process `pid`, a figure per table of kTableUses.
  std::vector<uint32_t> Of(int32_t pid) const {
    auto found = peaks_.find(pid);
    return found == peaks_.end() ? std::vector<uint32_t>(std::size(kTableUses)) : found->second;
  }
  int Reads() const { return reads_; }
  // Whether the tables were read whole twice more (so once wholly after this call), as long as a
  // loaded machine needs.
  bool ReadAgain() const {
    const int from = reads_;
    for (const Deadline deadline; !deadline.Passed(); RealSleep(10))
      if (reads_ >= from + 2) return true;
    return false;
  }

 private:
  void Run() {
    while (!stop_) {
      Read();
      RealSleep(20);
    }
  }
  // Each table read under its own segment's lock, one lock at a time.
  void Read() {
    TableByHand<kernel::Segment> objects(kernel::kSegmentFile);
    TableByHand<wm::Segment> windows(wm::kSegmentFile);
    if (!objects.Mapped() || !windows.Mapped()) return;
    std::vector<int32_t> pids;
    windows.Lock();
    for (const wm::QueueSlot& q : windows->queues)
      if (q.live) pids.push_back(q.pid);
    windows.Unlock();
    objects.Lock();
    for (const kernel::Object& o : objects->objects)
      if (o.kind == kernel::Kind::Process && !o.signalled) pids.push_back(o.pid);
    objects.Unlock();
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    for (bool ofKernel : {true, false}) {
      if (ofKernel) objects.Lock(); else windows.Lock();
      for (int32_t pid : pids) {
        std::vector<uint32_t>& peak = peaks_.try_emplace(pid, std::size(kTableUses)).first->second;
        for (size_t t = 0; t < std::size(kTableUses); ++t) {
          if (kTableUses[t].ofKernel != ofKernel) continue;
          const uint32_t held = ofKernel ? kTableUses[t].held(objects.operator->(), nullptr, pid)
                                         : kTableUses[t].held(nullptr, windows.operator->(), pid);
          peak[t] = std::max(peak[t], held);
        }
      }
      if (ofKernel) objects.Unlock(); else windows.Unlock();
    }
    ++reads_;
  }

  std::atomic<bool> stop_{false};
  std::map<int32_t, std::vector<uint32_t>> peaks_;
  std::atomic<int> reads_{0};
  std::thread thread_;
};

class WorldShares : public SheetInPlayer, public ::testing::WithParamInterface<PlayerScreen> {
 protected:
  WorldShares() : SheetInPlayer("world-shares") {}
  void SetUp() override {
    SheetInPlayer::SetUp();
    UseScreen(GetParam().width, GetParam().height, GetParam().dpi);
    const fs::path many = device.card() / "Music";
    fs::create_directories(many);
    ASSERT_TRUE(MakeTaggedMp3(many / "0.mp3", 1, "Song", "Ann Alder", "1"));
    for (int i = 1; i < kSongs; ++i) fs::copy_file(many / "0.mp3", many / (std::to_string(i) + ".mp3"));
    const DWORD any = 0, first = 0, on = 1;
    WriteSetting(u"minimumSizeAudioFile", REG_DWORD, &any, sizeof any);
    // The three plug-ins, the DSP one and the visualization chosen.
    for (const char* plugin : {"gen_omnia.dll", "dsp_omnia.dll", "vis_omnia.dll", "zonbreltoday.dll"})
      fs::copy_file(binaries / plugin, device.ProgramFile(plugin));
    for (const auto& entry : fs::directory_iterator(binaries))
      if (entry.path().filename().string().rfind("zbtoday_", 0) == 0)
        fs::copy_file(entry.path(), device.ProgramFile(entry.path().filename().string()));
    WriteSettingText(u"DSPPluginFile", u"dsp_omnia.dll");
    WriteSetting(u"DSPPluginIndex", REG_DWORD, &first, sizeof first);
    WriteSetting(u"DSPEnabled", REG_DWORD, &on, sizeof on);
    WriteSettingText(u"PluginFile", u"vis_omnia.dll");
    WriteSetting(u"PluginIndex", REG_DWORD, &first, sizeof first);
    // The user's library holds them already, scanned into its SQLite file as the player scans.
    ASSERT_EQ(RunTool({(binaries / "zblibrary").string(), "scan", "\\Storage Card\\Music"}).status, 0);
    ASSERT_EQ(RunTool({"sqlite3", device.ProgramFile("metadata.db").string(), "select count(*) from media;"}).out,
              std::to_string(kSongs) + "\n");
    // The player's Today item registered and enabled, as its setup leaves it.
    const std::string today = (binaries / "zbtodayscreen").string();
    ASSERT_EQ(ChildProcess(today, {"register", "\\Program Files\\Zonbrel\\zonbreltoday.dll"}).Wait(kLoadedMachineMs), 0);
    ASSERT_EQ(ChildProcess(today, {"enable", "Zonbrel", "on"}).Wait(kLoadedMachineMs), 0);
  }
  LRESULT Ask(WORD query) { return SendMessageW(window, 1428, query, 3); }

  // The scan of the card's songs ended with all of them listed; a long scan on a loaded machine is
  // given the bound again each time its count grows.
  bool ScanListedAll() {
    LRESULT counted = -1;
    for (Deadline still; !still.Passed(); RealSleep(100)) {
      const LRESULT count = Ask(125);
      if (count == kSongs) return true;
      if (count != counted) {
        counted = count;
        still = Deadline();
      }
    }
    return false;
  }

  fs::path binaries = fs::path(ZONBREL_PATH).parent_path();
};

TEST_P(WorldShares, EachProgramStaysWellWithinItsShareOfEveryTable) {
  PeakWatch watch;
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ScanListedAll()) << Ask(125) << " songs listed";
  for (const char* plugin : {"gen_omnia.dll", "dsp_omnia.dll", "vis_omnia.dll"})
    EXPECT_TRUE(player->Maps(plugin)) << plugin << " is loaded";

  ChildProcess today((binaries / "zbtodayscreen").string(), {});
  HWND item = nullptr;
  ReadUntil(
      [&] {
        HWND screen = FindWindowW(u"DesktopExplorerWindow", nullptr);
        return reinterpret_cast<LRESULT>(item = screen ? GetWindow(screen, GW_CHILD) : nullptr);
      },
      [](LRESULT w) { return w != 0; });
  ASSERT_NE(item, nullptr) << "the Today screen shows the player's item";
  ChildProcess wakeup(ZONBRELWAKEUP_PATH, {"Zonbrel"});
  EXPECT_EQ(wakeup.Wait(kLoadedMachineMs), 0) << "the wake-up helper ran";

  // The user goes back to the player from the Today screen.
  ASSERT_TRUE(SetForegroundWindow(window));
  // The list button opens the library's Browse, which the plug-ins' library gives the player.
  ASSERT_TRUE(SetForegroundWindow(window));
  PressButton(window, kPlaylistCommand);
  HWND browse = nullptr;
  ReadUntil([&] { return reinterpret_cast<LRESULT>(browse = FindWindowW(nullptr, u"Browse")); },
            [](LRESULT w) { return w != 0; });
  ASSERT_NE(browse, nullptr) << "Browse opened";
  Shot(std::string("browse-") + GetParam().name);
  ASSERT_TRUE(watch.ReadAgain()) << "the tables were read with Browse open";
  TapSheetOk(browse);

  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr) << "the settings sheet opened";
  HWND tabs = ChildOfClass(sheet, WC_TABCONTROLW);
  const int pages = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  EXPECT_GT(pages, 1);
  for (int page = 0; page < pages; ++page) {
    EXPECT_NE(ShowPage(sheet, page), nullptr) << "page " << page;
    ASSERT_TRUE(watch.ReadAgain());
  }
  Shot(std::string("sheet-") + GetParam().name);
  ASSERT_TRUE(watch.ReadAgain()) << "the tables were read with the sheet open";
  TapSheetOk(sheet);

  watch.Stop();
  ASSERT_GT(watch.Reads(), 10);
  const struct {
    const char* name;
    int32_t pid;
  } programs[] = {{"player", player->Pid()}, {"Today screen", today.Pid()}, {"wake-up helper", wakeup.Pid()}};
  std::ostringstream figures;
  for (const auto& program : programs) {
    const std::vector<uint32_t> peaks = watch.Of(program.pid);
    figures << program.name << ":";
    for (size_t t = 0; t < std::size(kTableUses); ++t) {
      figures << " " << kTableUses[t].name << " " << peaks[t] << "/" << kTableUses[t].share;
      EXPECT_LE(peaks[t] * kHeadroom, kTableUses[t].share)
          << "the " << program.name << "'s peak of " << kTableUses[t].name << " leaves less than half its share";
    }
    figures << "\n";
  }
  RecordProperty("peaks", figures.str());
  std::printf("%s", figures.str().c_str());
  EXPECT_GT(watch.Of(player->Pid())[3], 0u) << "the player's windows were read";
  EXPECT_GT(watch.Of(today.Pid())[3], 0u) << "the Today screen's windows were read";
  EXPECT_EQ(player->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, WorldShares, SmallAndLargeScreens(), ScreenTestName<PlayerScreen>);

}  // namespace
}  // namespace zb::testing
