// Input through the one entry: keys reach the focus window of the foreground thread after the
// low-level hooks and hot keys had their say, the stylus reaches the window under it (or the
// capture window), and the key state, foreground changes and the wait cursor are device-wide.
#include <pm.h>

#include <atomic>
#include <thread>

#include "device/idle_timers.h"
#include "device/power_state.h"
#include "gwes/input/cursor_state.h"
#include "gwes/input/input.h"
#include "window_support.h"

namespace {

using namespace wtest;
using zb::input::Deliver;
using zb::input::Event;
using zb::input::Kind;

std::vector<Entry> Only(std::initializer_list<UINT> messages) {
  std::vector<Entry> out;
  for (const Entry& e : TheTrace().Take()) {
    for (UINT m : messages) {
      if (e.message == m) out.push_back(e);
    }
  }
  return out;
}

class InputTest : public WindowTest {};

TEST_F(InputTest, KeysGoToTheFocusWindowOfTheForegroundWindow) {
  EXPECT_FALSE(Deliver(Event{Kind::KeyDown, 0, 0, 'X'})) << "no foreground window, nobody takes keys";
  Deliver(Event{Kind::KeyUp, 0, 0, 'X'});
  HWND a = Make(WS_VISIBLE);
  HWND c = Make(WS_CHILD | WS_VISIBLE, a, {0, 0, 10, 10});
  Pump();
  TheTrace().Take();
  EXPECT_TRUE(Deliver(Event{Kind::KeyDown, 0, 0, 'X'}));
  Pump();
  SetFocus(c);
  EXPECT_TRUE(Deliver(Event{Kind::KeyDown, 0, 0, 'X'}));  // held: a repeat
  keybd_event('X', 0, KEYEVENTF_KEYUP, 0);
  Pump();
  std::vector<Entry> expected = {
      {a, WM_KEYDOWN, 'X', 1},
      {c, WM_KEYDOWN, 'X', 1 | (1 << 30)},
      {c, WM_KEYUP, 'X', static_cast<LPARAM>(0xC0000001u)},
  };
  EXPECT_EQ(Only({WM_KEYDOWN, WM_KEYUP}), expected);
}

// A key pressed while its thread is busy goes to the window that has the focus once the thread
// takes the key: a dialog that opens and takes the focus meanwhile gets what was pressed at it.
TEST_F(InputTest, AKeyQueuedBeforeTheFocusMovedReachesTheNewFocus) {
  HWND a = Make(WS_VISIBLE);
  HWND first = Make(WS_CHILD | WS_VISIBLE, a, {0, 0, 10, 10});
  HWND second = Make(WS_CHILD | WS_VISIBLE, a, {0, 10, 10, 20});
  SetFocus(first);
  Pump();
  TheTrace().Take();
  keybd_event(VK_LEFT, 0, 0, 0);
  SetFocus(second);
  keybd_event(VK_LEFT, 0, KEYEVENTF_KEYUP, 0);
  Pump();
  SetFocus(nullptr);  // the focus is nobody's: a key goes to the window it was queued for
  keybd_event(VK_RIGHT, 0, 0, 0);
  keybd_event(VK_RIGHT, 0, KEYEVENTF_KEYUP, 0);
  Pump();
  std::vector<Entry> expected = {
      {second, WM_KEYDOWN, VK_LEFT, 1},
      {second, WM_KEYUP, VK_LEFT, static_cast<LPARAM>(0xC0000001u)},
      {a, WM_KEYDOWN, VK_RIGHT, 1},
      {a, WM_KEYUP, VK_RIGHT, static_cast<LPARAM>(0xC0000001u)},
  };
  EXPECT_EQ(Only({WM_KEYDOWN, WM_KEYUP}), expected);
  (void)first;
}

// A keyboard's press carries the character the host typed with it: WM_CHAR gives that, not
// what the key's code would; text with no key of its own comes as VK_PACKET presses.
TEST_F(InputTest, AKeyboardPressTypesTheCharacterItCarries) {
  HWND top = Make(WS_VISIBLE, nullptr, {0, 0, 200, 100});
  Pump();
  TheTrace().Take();
  auto press = [](uint32_t vk, char16_t ch) {
    Event down{Kind::KeyDown, 0, 0, vk};
    down.ch = ch;
    Deliver(down);
    Event up{Kind::KeyUp, 0, 0, vk};
    up.ch = ch;
    Deliver(up);
  };
  press('A', u'a');
  press(VK_OEM_1, u'\u00f6');
  press(VK_PACKET, u'\u65e5');
  press('B', 0);  // no text came: the key's own
  Pump();
  std::vector<WPARAM> chars;
  for (const Entry& e : Only({WM_CHAR})) chars.push_back(e.wParam);
  EXPECT_EQ(chars, (std::vector<WPARAM>{u'a', u'\u00f6', u'\u65e5', u'b'}));
  (void)top;
}

// The digit keys that double as the application buttons type into a text field and are the
// buttons anywhere else; a key is let go as what it was pressed as.
TEST_F(InputTest, ADigitThatIsAlsoAButtonTypesIntoATextFieldAndIsTheButtonElsewhere) {
  HWND top = Make(WS_VISIBLE, nullptr, {0, 0, 200, 100});
  HWND edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, top, nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  Pump();
  auto digit = [](bool down) {
    Event e{down ? Kind::KeyDown : Kind::KeyUp, 0, 0, '1'};
    e.ch = down ? u'1' : 0;
    e.button = VK_APP1;
    Deliver(e);
  };
  SetFocus(top);
  Pump();
  TheTrace().Take();
  digit(true);
  digit(false);
  Pump();
  std::vector<std::pair<UINT, WPARAM>> keys;
  for (const Entry& e : Only({WM_KEYDOWN, WM_KEYUP})) keys.emplace_back(e.message, e.wParam);
  EXPECT_EQ(keys, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, VK_APP1}, {WM_KEYUP, VK_APP1}}));
  // The focus moves to the field while the button is held: it is still let go as the button.
  digit(true);
  SetFocus(edit);
  EXPECT_TRUE(GetAsyncKeyState(VK_APP1) & 0x8000);
  digit(false);
  EXPECT_FALSE(GetAsyncKeyState(VK_APP1) & 0x8000);
  EXPECT_FALSE(GetAsyncKeyState('1') & 0x8000);
  Pump();
  digit(true);
  EXPECT_TRUE(GetAsyncKeyState('1') & 0x8000) << "in the field the key is the digit";
  digit(false);
  Pump();
  WCHAR text[8] = {};
  GetWindowTextW(edit, text, 8);
  EXPECT_EQ(std::u16string(text), u"1") << "the second press typed into the field";
}

// A key or a tap, whoever it reaches, is the user's activity: both of the device's idle timers
// start again.
TEST_F(InputTest, KeysAndTapsRestartTheDevicesIdleTimers) {
  namespace idle = zb::device::idle;
  HWND a = Make(WS_VISIBLE, nullptr, {0, 0, 50, 50});
  Pump();
  const Event inputs[] = {{Kind::KeyDown, 0, 0, 'X'}, {Kind::KeyUp, 0, 0, 'X'}, {Kind::StylusDown, 10, 10, 0},
                          {Kind::StylusUp, 10, 10, 0}};
  for (const Event& input : inputs) {
    const uint32_t system = idle::Resets(idle::Timer::System), shell = idle::Resets(idle::Timer::Shell);
    Deliver(input);
    EXPECT_EQ(idle::Resets(idle::Timer::System), system + 1) << static_cast<int>(input.kind);
    EXPECT_EQ(idle::Resets(idle::Timer::Shell), shell + 1) << static_cast<int>(input.kind);
  }
  Pump();
  DestroyWindow(a);
}

// The power key switches the device off: the system state and the display go off at its press.
TEST_F(InputTest, ThePowerKeySwitchesTheDeviceOffAndReachesNoWindow) {
  namespace power = zb::device::power;
  power::Reset();
  HWND a = Make(WS_VISIBLE);
  Pump();
  TheTrace().Take();
  keybd_event(VK_OFF, 0, KEYEVENTF_SILENT, 0);
  EXPECT_EQ(power::TimesSwitchedOff(), 1);
  EXPECT_EQ(power::SystemStateName(), u"suspend");
  EXPECT_EQ(power::SystemStateFlags(), static_cast<uint32_t>(POWER_STATE_SUSPEND));
  EXPECT_EQ(power::DisplayPower(), 4u);
  keybd_event(VK_OFF, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
  EXPECT_EQ(power::TimesSwitchedOff(), 1) << "its release does nothing more";
  keybd_event(VK_F24, 0, KEYEVENTF_KEYUP | KEYEVENTF_SILENT, 0);
  EXPECT_EQ(power::TimesSwitchedOff(), 1) << "another key switches nothing off";
  Pump();
  const std::vector<Entry> keys = Only({WM_KEYDOWN, WM_KEYUP});
  ASSERT_EQ(keys.size(), 1u) << "only the other key reached the window";
  EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>(VK_F24));
  power::Reset();
  DestroyWindow(a);
}

// A second tap soon after the first and close to it, on a window whose class asks for double
// clicks, arrives as WM_LBUTTONDBLCLK; the tap after it is a plain press again.
TEST_F(InputTest, ASecondTapCloseToTheFirstIsADoubleClickWhereTheClassAsksForIt) {
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = TracedProc;
  wc.lpszClassName = u"TracedDouble";
  ASSERT_NE(RegisterClassW(&wc), 0u);
  HWND top = Make(WS_VISIBLE, nullptr, {0, 0, 200, 200});
  HWND dbl = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 100, 100}, u"TracedDouble");
  HWND plain = Make(WS_CHILD | WS_VISIBLE, top, {100, 0, 200, 100});
  HWND barred = Make(WS_CHILD | WS_VISIBLE | WS_VSCROLL, top, {0, 100, 100, 200}, u"TracedDouble");
  const int bar = 100 - GetSystemMetrics(SM_CXVSCROLL);  // the bar's left edge
  Pump();
  TheTrace().Take();
  auto tap = [](int x, int y) {
    Deliver(Event{Kind::StylusDown, x, y});
    Deliver(Event{Kind::StylusUp, x, y});
    Pump();
  };
  struct Case {
    const char* what;
    std::vector<POINT> taps;
    std::vector<UINT> presses;
  } cases[] = {
      {"two taps on the asking window", {{10, 10}, {11, 12}}, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
      {"a third tap starts anew", {{10, 10}, {10, 10}, {10, 10}}, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}},
      {"the second tap too far away", {{10, 10}, {40, 40}}, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
      {"a class that does not ask", {{150, 10}, {150, 10}}, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
      {"the second tap on another window", {{95, 10}, {101, 10}}, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
      {"two taps on the window's own scroll bar", {{bar + 6, 150}, {bar + 6, 150}}, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
      {"a tap on the bar, then on the client beside it", {{bar + 1, 150}, {bar - 1, 150}},
       {WM_LBUTTONDOWN, WM_LBUTTONDOWN}},
      {"two taps on the client of a window with a bar", {{40, 150}, {40, 150}}, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
  };
  for (const Case& c : cases) {
    for (POINT at : c.taps) tap(at.x, at.y);
    std::vector<UINT> presses;
    for (const Entry& e : Only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK})) presses.push_back(e.message);
    EXPECT_EQ(presses, c.presses) << c.what;
    Sleep(600);  // the next case's first tap is a first tap
  }
  // Taps further apart than the double-click time are two presses.
  tap(10, 10);
  Sleep(600);
  tap(10, 10);
  std::vector<UINT> presses;
  for (const Entry& e : Only({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK})) presses.push_back(e.message);
  EXPECT_EQ(presses, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
  (void)dbl;
  (void)plain;
  (void)barred;
}

TEST_F(InputTest, StylusGoesToTheWindowUnderItOrToTheCapture) {
  HWND a = Make(WS_VISIBLE, nullptr, {0, 0, 100, 100});
  HWND c = Make(WS_CHILD | WS_VISIBLE, a, {10, 10, 30, 30});
  HWND off = Make(WS_CHILD | WS_VISIBLE | WS_DISABLED, a, {50, 50, 70, 70});
  Pump();
  TheTrace().Take();
  EXPECT_TRUE(Deliver(Event{Kind::StylusDown, 15, 16}));
  EXPECT_TRUE(Deliver(Event{Kind::StylusMove, 40, 40}));
  EXPECT_TRUE(Deliver(Event{Kind::StylusUp, 40, 40}));
  EXPECT_FALSE(Deliver(Event{Kind::StylusDown, 55, 55})) << "a disabled window takes no taps";
  Deliver(Event{Kind::StylusUp, 55, 55});
  EnableWindow(a, FALSE);
  EXPECT_FALSE(Deliver(Event{Kind::StylusDown, 15, 16})) << "nor does a child of a disabled window";
  Deliver(Event{Kind::StylusUp, 15, 16});
  EnableWindow(a, TRUE);
  EXPECT_FALSE(Deliver(Event{Kind::StylusDown, 200, 200})) << "the bare screen takes nothing";
  Deliver(Event{Kind::StylusUp, 200, 200});
  SetCapture(c);
  EXPECT_EQ(GetCapture(), c);
  EXPECT_TRUE(Deliver(Event{Kind::StylusMove, 200, 210}));
  ReleaseCapture();
  Pump();
  std::vector<Entry> expected = {
      {c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6)},
      {a, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, 40)},
      {a, WM_LBUTTONUP, 0, MAKELPARAM(40, 40)},
      {c, WM_MOUSEMOVE, 0, MAKELPARAM(190, 200)},
  };
  EXPECT_EQ(Only({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE}), expected);
  (void)off;
}

TEST_F(InputTest, TapOnABackWindowBringsItToTheFront) {
  HWND back = Make(WS_VISIBLE, nullptr, {0, 0, 50, 50});
  HWND front = Make(WS_VISIBLE, nullptr, {100, 0, 150, 50});
  ASSERT_EQ(GetForegroundWindow(), front);
  Deliver(Event{Kind::StylusDown, 10, 10});
  Deliver(Event{Kind::StylusUp, 10, 10});
  EXPECT_EQ(GetForegroundWindow(), back);
  EXPECT_EQ(GetWindow(back, GW_HWNDFIRST), back);
}

TEST_F(InputTest, AsyncKeyStateTellsDownAndPressedSinceLastAsked) {
  HWND a = Make(WS_VISIBLE);
  (void)a;
  EXPECT_EQ(GetAsyncKeyState(VK_F20), 0);
  keybd_event(VK_F20, 0, 0, 0);
  EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_F20)), 0x8001);
  EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_F20)), 0x8000);
  keybd_event(VK_F20, 0, KEYEVENTF_KEYUP, 0);
  EXPECT_EQ(GetAsyncKeyState(VK_F20), 0);
  Deliver(Event{Kind::StylusDown, 5, 5});
  EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) & 0x8000) << "the stylus is the left button";
  Deliver(Event{Kind::StylusUp, 5, 5});
  EXPECT_FALSE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
}

TEST_F(InputTest, HotKeysTakeTheirKeysAndReportReleasesWhenAsked) {
  HWND a = Make(WS_VISIBLE);
  ASSERT_TRUE(RegisterHotKey(a, 5, MOD_WIN | MOD_KEYUP, VK_APP1));
  ASSERT_TRUE(RegisterHotKey(a, 6, 0, VK_APP2));
  EXPECT_FALSE(RegisterHotKey(a, 7, MOD_KEYUP, VK_APP2)) << "one key, one hot key";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
  Pump();
  TheTrace().Take();
  for (UINT vk : {VK_APP1, VK_APP2}) {
    keybd_event(static_cast<BYTE>(vk), 0, 0, 0);
    keybd_event(static_cast<BYTE>(vk), 0, KEYEVENTF_KEYUP, 0);
  }
  ASSERT_TRUE(UnregisterHotKey(a, 6));
  EXPECT_FALSE(UnregisterHotKey(a, 6));
  keybd_event(VK_APP2, 0, 0, 0);
  Pump();
  std::vector<Entry> expected = {
      {a, WM_HOTKEY, 5, MAKELPARAM(MOD_WIN, VK_APP1)},
      {a, WM_HOTKEY, 5, MAKELPARAM(MOD_WIN | MOD_KEYUP, VK_APP1)},
      {a, WM_HOTKEY, 6, MAKELPARAM(0, VK_APP2)},
      {a, WM_KEYDOWN, VK_APP2, 1},
  };
  EXPECT_EQ(Only({WM_HOTKEY, WM_KEYDOWN, WM_KEYUP}), expected);
}

struct Seen {
  DWORD vk, flags, thread;
  WPARAM message;
};
std::vector<Seen> g_seen;
std::mutex g_seenLock;

LRESULT CALLBACK EatQ(int code, WPARAM w, LPARAM l) {
  auto* k = reinterpret_cast<KBDLLHOOKSTRUCT*>(l);
  {
    std::lock_guard lock(g_seenLock);
    g_seen.push_back({k->vkCode, k->flags, GetCurrentThreadId(), w});
  }
  if (code == HC_ACTION && k->vkCode == 'Q') return 1;
  return CallNextHookEx(nullptr, code, w, l);
}

// A keyboard hook installed on a thread of its own, which pumps until the object goes.
struct HookThread {
  explicit HookThread(HOOKPROC proc) {
    thread = std::thread([this, proc] {
      hook = SetWindowsHookExW(WH_KEYBOARD_LL, proc, nullptr, 0);
      id = GetCurrentThreadId();
      while (MsgWaitForMultipleObjectsEx(1, &stop, 20000, QS_ALLINPUT, 0) != WAIT_OBJECT_0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      }
      EXPECT_TRUE(UnhookWindowsHookEx(hook));
      EXPECT_FALSE(UnhookWindowsHookEx(hook));
    });
    for (int i = 0; i < 20000 && !id; ++i) Sleep(1);
  }
  ~HookThread() { End(); }
  void End() {
    if (!thread.joinable()) return;
    SetEvent(stop);
    thread.join();
    CloseHandle(stop);
  }
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<HHOOK> hook{nullptr};
  std::atomic<DWORD> id{0};
  std::thread thread;
};

TEST_F(InputTest, KeyboardHookRunsOnItsOwnThreadAndMayEatKeys) {
  g_seen.clear();
  HWND a = Make(WS_VISIBLE);
  Pump();
  TheTrace().Take();
  HookThread hook(EatQ);
  ASSERT_NE(hook.hook.load(), nullptr);
  const DWORD hookThread = hook.id;
  keybd_event('Q', 0, 0, 0);
  EXPECT_TRUE(Deliver(Event{Kind::KeyDown, 0, 0, 'W'}));
  hook.End();
  keybd_event('Q', 0, KEYEVENTF_KEYUP, 0);  // no hook any more
  Pump();
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].vk, static_cast<DWORD>('Q'));
  EXPECT_EQ(g_seen[0].flags, static_cast<DWORD>(LLKHF_INJECTED));
  EXPECT_EQ(g_seen[0].thread, hookThread);
  EXPECT_EQ(g_seen[1].vk, static_cast<DWORD>('W'));
  EXPECT_EQ(g_seen[1].flags, 0u);
  std::vector<Entry> expected = {{a, WM_KEYDOWN, 'W', 1}, {a, WM_KEYUP, 'Q', static_cast<LPARAM>(0xC0000001u)}};
  EXPECT_EQ(Only({WM_KEYDOWN, WM_KEYUP}), expected) << "the eaten key never reached the window";
  EXPECT_EQ(SetWindowsHookExW(2, EatQ, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HOOK_FILTER));
}

std::atomic<SHORT> g_stateInHook{-1};
LRESULT CALLBACK NoteState(int code, WPARAM w, LPARAM l) {
  g_stateInHook = GetAsyncKeyState(static_cast<int>(reinterpret_cast<KBDLLHOOKSTRUCT*>(l)->vkCode));
  return CallNextHookEx(nullptr, code, w, l);
}

// A thread that reads a key's state and then looks into its queue must find a press in one or
// the other: the state changes with the message, after the hooks were asked.
TEST_F(InputTest, AKeysStateChangesTogetherWithItsMessage) {
  HWND a = Make(WS_VISIBLE);
  Pump();
  HookThread hook(NoteState);
  ASSERT_NE(hook.hook.load(), nullptr);
  keybd_event('R', 0, 0, 0);
  EXPECT_EQ(g_stateInHook.load(), 0) << "while the hooks are asked, the key is as it was";
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, a, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
  EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState('R')), 0x8001);
  keybd_event('R', 0, KEYEVENTF_KEYUP, 0);
  EXPECT_EQ(static_cast<uint16_t>(g_stateInHook.load()), 0x8000);
  EXPECT_EQ(GetAsyncKeyState('R'), 0);
}

TEST_F(InputTest, ForegroundWithTheLowBitBringsTheLastPopupToo) {
  HWND owner = Make(WS_VISIBLE);
  HWND popup = Make(WS_VISIBLE | WS_POPUP, owner);
  HWND other = Make(WS_VISIBLE);
  ASSERT_EQ(GetForegroundWindow(), other);
  ASSERT_TRUE(SetForegroundWindow(owner));
  EXPECT_EQ(GetForegroundWindow(), owner);
  EXPECT_EQ(GetWindow(owner, GW_HWNDFIRST), popup) << "owned windows ride above their owner";
  SetForegroundWindow(other);
  ASSERT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(owner) | 1)));
  EXPECT_EQ(GetForegroundWindow(), popup);
  EXPECT_EQ(GetActiveWindow(), popup);
  EXPECT_FALSE(SetForegroundWindow(reinterpret_cast<HWND>(0x7FFC)));
}

// A dialog opened over a dialog of the window: raising the window lifts both dialogs above it,
// the inner one on top, so a tap where the inner dialog shows reaches the inner dialog and never
// the window beneath.
TEST_F(InputTest, RaisingAWindowLiftsTheWindowsItsOwnedWindowsOwnToo) {
  HWND window = Make(WS_VISIBLE, nullptr, {0, 0, 200, 200});
  HWND dialog = Make(WS_VISIBLE | WS_POPUP, window, {0, 20, 200, 200});
  HWND inner = Make(WS_VISIBLE | WS_POPUP, dialog, {0, 20, 200, 200});
  HWND other = Make(WS_VISIBLE, nullptr, {150, 150, 250, 250});
  ASSERT_EQ(GetWindow(window, GW_HWNDFIRST), other);
  ASSERT_TRUE(SetForegroundWindow(window));
  std::vector<HWND> order;
  for (HWND w = GetWindow(window, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT))
    if (w == window || w == dialog || w == inner || w == other) order.push_back(w);
  EXPECT_EQ(order, (std::vector<HWND>{inner, dialog, window, other}));
  EXPECT_EQ(WindowFromPoint(POINT{100, 100}), inner);
}

TEST_F(InputTest, WaitCursorIsSetAndTakenBack) {
  HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
  EXPECT_FALSE(zb::wm::WaitCursorShown());
  SetCursor(wait);
  EXPECT_TRUE(zb::wm::WaitCursorShown());
  EXPECT_EQ(SetCursor(nullptr), wait);
  EXPECT_FALSE(zb::wm::WaitCursorShown());
}

}  // namespace
