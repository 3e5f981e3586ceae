// A second process for the window system's cross-process tests, benchmark and zbdev's tests:
// a stand-in for the player's main window (class "Zonbrel", 12 extra bytes) that logs what it
// receives, answers WM_COPYDATA queries by sending WM_COPYDATA back to the asker, and runs its
// message loop until it is closed; with "crowded-player" it has controls and windows beside it.
// Or, once, another program's use of the message boxes' script or its close of one, its status
// the outcome; or a sender of data killed in the middle of its sends, a child window of another
// program's that never answers, a window that takes sends and never answers them, or a holder
// of another program's names.
// Works on the device named by ZONBREL_DEVICE.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>
#include <windows.h>
#include <kfuncs.h>
#include <zbcrossing.h>

#include "device/kernel_objects.h"
#include "device/text.h"
#include "gwes/dialogs/message_box.h"
#include "gwes/menus/menu_popup.h"
#include "gwes/windows/wm_segment.h"
#include "testing/table_by_hand.h"

namespace {

FILE* g_log = nullptr;
bool g_hang = false;

void Log(const std::string& line) {
  if (!g_log) return;
  std::fprintf(g_log, "%s\n", line.c_str());
  std::fflush(g_log);
}

LRESULT CALLBACK PlayerProc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_CREATE:
      SetWindowLongW(hwnd, 0, 12);
      SetWindowLongW(hwnd, 4, 4321);
      SetWindowLongW(hwnd, 8, -1);
      return 0;
    case WM_COPYDATA: {
      auto* cds = reinterpret_cast<COPYDATASTRUCT*>(l);
      std::u16string text(static_cast<const char16_t*>(cds->lpData), cds->cbData / 2);
      while (!text.empty() && text.back() == 0) text.pop_back();
      Log("copydata " + std::to_string(cds->dwData) + " " + zb::ToUtf8(text));
      if (cds->dwData == 221) {
        // The answer goes back as WM_COPYDATA while the asker still waits in its send.
        static const char16_t path[] = u"\\Storage Card\\a.mp3";
        COPYDATASTRUCT reply{221, sizeof path, const_cast<char16_t*>(path)};
        return SendMessageW(reinterpret_cast<HWND>(w), WM_COPYDATA, reinterpret_cast<WPARAM>(hwnd),
                            reinterpret_cast<LPARAM>(&reply)) + 1;
      }
      return static_cast<LRESULT>(text.size());
    }
    case WM_USER + 404:
      Log("control " + std::to_string(LOWORD(w)) + " " + std::to_string(l));
      return LOWORD(w) == 100 && l == 3 ? 351 : 0;
    case WM_USER + 11:
      return static_cast<LRESULT>(GetCallerVMProcessId());
    case WM_USER + 12:  // posted: the process that posted it
      Log("poster " + std::to_string(GetCallerVMProcessId()));
      return 0;
    case WM_USER + 13:  // posts the message above to itself
      PostMessageW(hwnd, WM_USER + 12, 0, 0);
      return 0;
    case WM_USER + 9:
      if (g_hang) Sleep(INFINITE);
      return 9;
    case WM_ACTIVATE:
    case WM_KEYDOWN:
    case WM_CLOSE:
    case WM_MOVE:
    case WM_SIZE:
    case WM_ENABLE:
      Log(std::to_string(m) + " " + std::to_string(w) + " " + std::to_string(l));
      return DefWindowProcW(hwnd, m, w, l);
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      if (m >= WM_USER) {
        Log(std::to_string(m) + " " + std::to_string(w) + " " + std::to_string(l));
        return 1;
      }
      return DefWindowProcW(hwnd, m, w, l);
  }
}

// What the tests send the stand-in from their own process, the player's close among them (shown
// or hidden); WM_USER + 8 is never declared.
constexpr ZB_CROSSING kFromTests[] = {
    {WM_COPYDATA, ZBCROSS_COPIED}, {WM_SETTEXT, ZBCROSS_COPIED},   {WM_USER + 404, ZBCROSS_CHECKED},
    {WM_CLOSE, ZBCROSS_VALUES},
    {WM_USER + 7, ZBCROSS_VALUES}, {WM_USER + 9, ZBCROSS_VALUES},  {WM_USER + 11, ZBCROSS_VALUES},
    {WM_USER + 12, ZBCROSS_VALUES}, {WM_USER + 13, ZBCROSS_VALUES},
};

// Beside the stand-in, for the tests of what other programs reach: one of each of the layer's
// standard controls as its children, a hidden worker and a shown, titled window of their own
// that declare nothing, shown windows no task list shows (a desktop, a tool window, one without a
// caption), and a hidden window with a caption, as a plug-in's stand-in for another player keeps.
void MakeCrowd(HWND player) {
  const struct {
    const char16_t* className;
    DWORD style;
  } controls[] = {{u"BUTTON", BS_AUTOCHECKBOX}, {u"EDIT", 0}, {u"LISTBOX", 0}, {u"COMBOBOX", CBS_DROPDOWNLIST},
                  {u"SCROLLBAR", 0}, {u"STATIC", 0}};
  int id = 100;
  for (const auto& c : controls) {
    HWND control = CreateWindowExW(0, c.className, u"", WS_CHILD | WS_VISIBLE | c.style, 0, 0, 100, 20, player,
                                   reinterpret_cast<HMENU>(static_cast<intptr_t>(id++)), nullptr, nullptr);
    if (c.className == std::u16string_view(u"LISTBOX")) SendMessageW(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"one"));
    if (c.className == std::u16string_view(u"COMBOBOX")) SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"one"));
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"ZbWorker";
  RegisterClassW(&wc);
  CreateWindowExW(0, u"ZbWorker", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  CreateWindowExW(0, u"ZbWorker", u"Shown", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  for (const char16_t* aside : {u"DesktopExplorerWindow", u"ZbAside"}) {
    wc.lpszClassName = aside;
    RegisterClassW(&wc);
  }
  CreateWindowExW(0, u"DesktopExplorerWindow", u"Today", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  CreateWindowExW(WS_EX_TOOLWINDOW, u"ZbAside", u"Tool", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  CreateWindowExW(0, u"ZbAside", u"", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  wc.lpszClassName = u"ZbKept";
  RegisterClassW(&wc);
  CreateWindowExW(0, u"ZbKept", u"Kept", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

int Player(const char* log, bool visible, bool crowd = false) {
  g_log = std::fopen(log, "a");
  WNDCLASSW wc{};
  wc.lpfnWndProc = PlayerProc;
  wc.cbWndExtra = 12;
  wc.lpszClassName = u"Zonbrel";
  if (!ZbRegisterClassW(&wc, kFromTests)) return 2;
  HWND hwnd = CreateWindowExW(0, u"Zonbrel", u"Zonbrel", visible ? WS_VISIBLE : 0, 0, 0, 240, 320, nullptr,
                              nullptr, nullptr, nullptr);
  if (!hwnd) return 3;
  SetWindowLongW(hwnd, GWL_USERDATA, 1);
  if (crowd) MakeCrowd(hwnd);
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, u"gwes-test/ready");
  SetEvent(ready);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  Log("quit");
  return 0;
}

// A popup menu of one item (41) over a window of its own, that item scripted by this program.
int AskMenu() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"ZbMenuOwner";
  RegisterClassW(&wc);
  HWND owner = CreateWindowExW(0, u"ZbMenuOwner", u"Menu owner", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                               nullptr, nullptr);
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 41, u"One");
  zb::wm::ScriptPopupMenu(41);
  return TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr);
}

// Sends WM_USER + 7 with a time-out to the window HWND (hex) and is killed at the step of taking
// that send back where the receiver's count of its sends is lowered and the slot not yet freed,
// the window table's lock held: the table reached by hand stands in for a kill at that moment.
int DieTakingBackASend(const char* window) {
  const auto hwnd = static_cast<uint64_t>(std::strtoull(window, nullptr, 16));
  std::thread([hwnd] {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(reinterpret_cast<HWND>(hwnd), WM_USER + 7, 0, 0, SMTO_NORMAL, 60000, &answer);
  }).detach();
  zb::testing::TableByHand<zb::wm::Segment> table(zb::wm::kSegmentFile);
  if (!table.Mapped()) return 2;
  for (int tries = 0; tries < 20000; ++tries) {
    table.Lock();
    for (const zb::wm::SendSlot& m : table->sends) {
      if (m.state != zb::wm::SendState::Pending || m.hwnd != hwnd || m.message != WM_USER + 7) continue;
      if (m.to < zb::wm::kMaxQueues && table->queues[m.to].sends) --table->queues[m.to].sends;
      std::raise(SIGKILL);
    }
    table.Unlock();
    Sleep(1);
  }
  return 3;
}

// Sends WM_COPYDATA of 240 KB to the window HWND (hex) again and again until it is killed,
// setting the event "gwes-test/sending" once the first came back: the tests kill it at random
// moments of its sends.
int SendCopiesUntilKilled(const char* window) {
  const auto hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(window, nullptr, 16)));
  std::vector<char16_t> data(120 * 1024, 0);
  COPYDATASTRUCT copy{3, static_cast<DWORD>(data.size() * sizeof(char16_t)), data.data()};
  HANDLE sending = CreateEventW(nullptr, TRUE, FALSE, u"gwes-test/sending");
  for (;;) {
    SendMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
    SetEvent(sending);
  }
}

// Is killed while it copies 240 KB into the arena for a send, the window table's lock held: the
// chunks marked for it and named in a slot not yet pending, as the send makes them before the
// copy. The table reached by hand stands in for a kill at that moment.
int DieCopyingASend() {
  constexpr uint32_t kCount = 60;
  zb::testing::TableByHand<zb::wm::Segment> table(zb::wm::kSegmentFile);
  if (!table.Mapped()) return 2;
  table.Lock();
  auto used = [&table](uint32_t i) { return (table->chunkUsed[i / 32] >> (i % 32)) & 1; };
  for (uint32_t first = 0; first + kCount <= zb::wm::kChunks; ++first) {
    uint32_t run = 0;
    while (run < kCount && !used(first + run)) ++run;
    if (run < kCount) {
      first += run;
      continue;
    }
    for (zb::wm::SendSlot& m : table->sends) {
      if (m.state != zb::wm::SendState::Free) continue;
      m = zb::wm::SendSlot{};
      for (uint32_t i = first; i < first + kCount; ++i) table->chunkUsed[i / 32] |= 1u << (i % 32);
      m.firstChunk = first;
      m.chunks = kCount;
      std::raise(SIGKILL);
    }
  }
  return 3;  // no room: nothing to stand in for
}

// Makes a child window of its own under the window HWND (hex) of another program, sets the event
// "gwes-test/child-made", and never looks at its queue again.
int DeafChildOf(const char* window) {
  const auto parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(window, nullptr, 16)));
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"ZbDeafChild";
  RegisterClassW(&wc);
  if (!CreateWindowExW(0, u"ZbDeafChild", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr))
    return 2;
  SetEvent(CreateEventW(nullptr, TRUE, FALSE, u"gwes-test/child-made"));
  Sleep(INFINITE);
  return 0;
}

// A window that takes every WM_USER + 20 sent to it and never answers one: it looks at its queue
// inside each, so the next is taken too, one within another.
LRESULT CALLBACK HolderProc(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  if (m != WM_USER + 20) return DefWindowProcW(hwnd, m, w, l);
  for (MSG msg;;) {
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    Sleep(1);
  }
}

int HoldSends() {
  static constexpr ZB_CROSSING kTaken[] = {{WM_USER + 20, ZBCROSS_VALUES}};
  WNDCLASSW wc{};
  wc.lpfnWndProc = HolderProc;
  wc.lpszClassName = u"ZbHolder";
  if (!ZbRegisterClassW(&wc, kTaken)) return 2;
  if (!CreateWindowExW(0, u"ZbHolder", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)) return 3;
  SetEvent(CreateEventW(nullptr, TRUE, FALSE, u"gwes-test/ready"));
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

// Posts WM_CLOSE to the message box of this caption, then sends it one: 0 when the box was found
// (whatever it did with them), 3 when not.
int CloseBox(const char* caption) {
  HWND box = FindWindowW(u"ZbMessageBox", zb::FromUtf8(caption).c_str());
  if (!box) return 3;
  PostMessageW(box, WM_CLOSE, 0, 0);
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(box, WM_CLOSE, 0, 0, SMTO_NORMAL, 10000, &answer);
  return 0;
}

// Opens the event NAME (made when missing) and holds it until killed; says so by setting the
// event READY. Ends with 2 when it could not open NAME.
int HoldEvent(const char* name, const char* ready) {
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, zb::FromUtf8(name).c_str());
  HANDLE said = CreateEventW(nullptr, TRUE, FALSE, zb::FromUtf8(ready).c_str());
  if (!held || !said) return 2;
  SetEvent(said);
  Sleep(INFINITE);
  return 0;
}

// Registers PREFIX.0 .. PREFIX.<count-1>, writes their numbers on one line to OUT (by a rename, so
// the line is read whole), then holds them until OUT.done is there, and ends cleanly.
int HoldNames(const std::string& out, const std::string& prefix, int count) {
  std::string line;
  for (int i = 0; i < count; ++i)
    line += std::to_string(RegisterWindowMessageW(zb::FromUtf8(prefix + "." + std::to_string(i)).c_str())) + " ";
  if (FILE* f = std::fopen((out + ".part").c_str(), "w")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
    std::rename((out + ".part").c_str(), out.c_str());
  }
  while (!std::filesystem::exists(out + ".done")) Sleep(20);
  return 0;
}

// Killed halfway through registering NAME as a new name, the window table's lock held: the slot
// taken and this program its holder, the name's last character not yet written. The table reached
// by hand stands in for a kill at that moment.
int DieRegistering(const char* name) {
  zb::testing::TableByHand<zb::wm::Segment> table(zb::wm::kSegmentFile);
  if (!table.Mapped()) return 2;
  const std::u16string text = zb::FromUtf8(name);
  table.Lock();
  for (zb::wm::RegisteredMessage& r : table->registered) {
    if (r.used) continue;
    r.used = 1;
    r.holders[0] = {getpid(), zb::kernel::ProcessStartTime(getpid())};
    std::copy(text.begin(), text.end() - 1, r.name);
    std::raise(SIGKILL);
  }
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 100;
  std::string_view command = argv[1];
  if (command == "player") return Player(argv[2], true);
  if (command == "hidden-player") return Player(argv[2], false);
  if (command == "crowded-player") return Player(argv[2], true, true);
  if (command == "hanging-player") {
    g_hang = true;
    return Player(argv[2], true);
  }
  // The next box of any caption answered ARG (or the next N boxes, the status how many answers
  // were taken); how many boxes this program may read; a yes/no box of caption ARG asked, its
  // answer the status; a popup menu scripted here, its answer the status.
  if (command == "script-box" && argc >= 4) {
    int taken = 0;
    for (int i = std::atoi(argv[3]); i > 0; --i) taken += zb::wm::ScriptMessageBox(u"", std::atoi(argv[2])) ? 1 : 0;
    return taken;
  }
  if (command == "script-box") return zb::wm::ScriptMessageBox(u"", std::atoi(argv[2])) ? 0 : 1;
  if (command == "shown-boxes") return static_cast<int>(zb::wm::ShownMessageBoxes().size());
  if (command == "ask-box") return MessageBoxW(nullptr, u"Go on?", zb::FromUtf8(argv[2]).c_str(), MB_YESNO);
  if (command == "ask-menu") return AskMenu();
  if (command == "close-box") return CloseBox(argv[2]);
  if (command == "die-taking-back-a-send") return DieTakingBackASend(argv[2]);
  if (command == "hold-event" && argc >= 4) return HoldEvent(argv[2], argv[3]);
  if (command == "hold-names" && argc >= 5) return HoldNames(argv[2], argv[3], std::atoi(argv[4]));
  if (command == "die-registering") return DieRegistering(argv[2]);
  if (command == "send-copies") return SendCopiesUntilKilled(argv[2]);
  if (command == "die-copying-a-send") return DieCopyingASend();
  if (command == "deaf-child") return DeafChildOf(argv[2]);
  if (command == "hold-sends") return HoldSends();
  // The numbers of the names given, registered, on one line; then a clean exit.
  if (command == "register-names") {
    for (int i = 2; i < argc; ++i) std::printf("%u ", RegisterWindowMessageW(zb::FromUtf8(argv[i]).c_str()));
    std::printf("\n");
    return 0;
  }
  return 100;
}
