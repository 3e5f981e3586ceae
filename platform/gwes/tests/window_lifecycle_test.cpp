// Creation and destruction in the platform's order, as message traces: WM_CREATE, WM_SIZE and
// WM_MOVE, then activation and focus for a shown top-level window; destruction hands activation
// on, takes the focus away, and sends WM_DESTROY to the window before its children, after the
// windows it owns are gone.
#include <atomic>
#include <thread>

#include "window_support.h"

namespace {

using namespace wtest;

// Pt packs x into the low word and y into the high word, as WM_SIZE and WM_MOVE carry their
// lParam; Pt(100, 120) is the size of the rectangle {10, 20, 110, 140}.
constexpr LPARAM Pt(int x, int y) { return MAKELPARAM(x, y); }
// L and W turn a handle into the lParam or wParam a trace entry holds, for activation and focus
// messages that name the other window.
LPARAM L(HWND h) { return reinterpret_cast<LPARAM>(h); }
WPARAM W(HWND h) { return reinterpret_cast<WPARAM>(h); }

// Each test starts from WindowTest's setup: the traced class is registered, the queue is pumped
// and the trace is emptied, so a table begins at the test's own first call.
class LifecycleTest : public WindowTest {};

TEST_F(LifecycleTest, ShownTopLevelWindowIsCreatedSizedMovedActivatedAndFocused) {
  // Make takes left, top, right and bottom, and passes width and height on, so this window is 100
  // wide and 120 tall at (10, 20).
  HWND a = Make(WS_VISIBLE, nullptr, {10, 20, 110, 140});
  ASSERT_NE(a, nullptr);
  std::vector<Entry> expected = {
      {a, WM_CREATE, 0, 0},
      {a, WM_SIZE, SIZE_RESTORED, Pt(100, 120)},
      {a, WM_MOVE, 0, Pt(10, 20)},
      {a, WM_ACTIVATE, WA_ACTIVE, 0},
      {a, WM_SETFOCUS, 0, 0},
  };
  // Take empties the trace, so each table covers only what happened since the last Take.
  EXPECT_EQ(TheTrace().Take(), expected);
  EXPECT_EQ(GetForegroundWindow(), a);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(GetFocus(), a);
}

TEST_F(LifecycleTest, HiddenAndChildWindowsAreCreatedWithoutActivation) {
  // Without WS_VISIBLE the window is neither shown nor activated, so its messages end at WM_MOVE.
  HWND hidden = Make(0, nullptr, {0, 0, 50, 60});
  HWND child = Make(WS_CHILD | WS_VISIBLE, hidden, {5, 6, 25, 36});
  std::vector<Entry> expected = {
      {hidden, WM_CREATE, 0, 0}, {hidden, WM_SIZE, 0, Pt(50, 60)}, {hidden, WM_MOVE, 0, Pt(0, 0)},
      {child, WM_CREATE, 0, 0},  {child, WM_SIZE, 0, Pt(20, 30)},  {child, WM_MOVE, 0, Pt(5, 6)},
  };
  // The child's size is 25-5 by 36-6, that is 20 by 30, and its WM_MOVE gives its position in the
  // parent, (5, 6).
  EXPECT_EQ(TheTrace().Take(), expected);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_FALSE(IsWindowVisible(child)) << "a child shows only while its parent does";
  // Showing the parent without activation is enough to make its WS_VISIBLE child visible.
  ShowWindow(hidden, SW_SHOWNA);
  EXPECT_TRUE(IsWindowVisible(child));
  EXPECT_EQ(GetForegroundWindow(), nullptr) << "SW_SHOWNA does not activate";
}

TEST_F(LifecycleTest, SecondWindowTakesActivationAndFocusInOrder) {
  HWND a = Make(WS_VISIBLE);
  // Drops a's own creation messages, so the table holds only what b's creation causes.
  TheTrace().Take();
  HWND b = Make(WS_VISIBLE);
  // Activation moves before focus: each WM_ACTIVATE names the other window in lParam, then each
  // focus message names it in wParam.
  std::vector<Entry> expected = {
      {b, WM_CREATE, 0, 0},           {b, WM_SIZE, 0, Pt(100, 100)},  {b, WM_MOVE, 0, Pt(0, 0)},
      {a, WM_ACTIVATE, WA_INACTIVE, L(b)}, {b, WM_ACTIVATE, WA_ACTIVE, L(a)}, {a, WM_KILLFOCUS, W(b), 0},
      {b, WM_SETFOCUS, W(a), 0},
  };
  EXPECT_EQ(TheTrace().Take(), expected);
}

TEST_F(LifecycleTest, DestroyingTheActiveWindowActivatesTheNextAndDestroysParentBeforeChild) {
  // b is made first, so it is the window that takes over when a goes.
  HWND b = Make(WS_VISIBLE);
  HWND a = Make(WS_VISIBLE);
  HWND c = Make(WS_CHILD | WS_VISIBLE, a, {5, 5, 25, 25});
  // The focus is on the child, so c, not a, hears WM_KILLFOCUS when a is destroyed.
  SetFocus(c);
  TheTrace().Take();
  ASSERT_TRUE(DestroyWindow(a));
  // Activation and focus reach b before any WM_DESTROY, and a's WM_DESTROY comes before its
  // child's.
  std::vector<Entry> expected = {
      {a, WM_ACTIVATE, WA_INACTIVE, L(b)},
      {b, WM_ACTIVATE, WA_ACTIVE, L(a)},
      {c, WM_KILLFOCUS, W(b), 0},
      {b, WM_SETFOCUS, W(c), 0},
      {a, WM_DESTROY, 0, 0},
      {c, WM_DESTROY, 0, 0},
  };
  EXPECT_EQ(TheTrace().Take(), expected);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(IsWindow(c));
  EXPECT_EQ(GetForegroundWindow(), b);
  EXPECT_EQ(GetFocus(), b);
}

TEST_F(LifecycleTest, DestroyingTheLastWindowLeavesNoActiveWindowOrFocus) {
  HWND a = Make(WS_VISIBLE);
  HWND c = Make(WS_CHILD | WS_VISIBLE, a, {5, 5, 25, 25});
  SetFocus(c);
  TheTrace().Take();
  DestroyWindow(a);
  // With no window left to take over, WM_ACTIVATE's lParam and WM_KILLFOCUS's wParam are 0.
  std::vector<Entry> expected = {
      {a, WM_ACTIVATE, WA_INACTIVE, 0},
      {c, WM_KILLFOCUS, 0, 0},
      {a, WM_DESTROY, 0, 0},
      {c, WM_DESTROY, 0, 0},
  };
  EXPECT_EQ(TheTrace().Take(), expected);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

// A modal box's way: the owner is disabled, which takes its focus but leaves it active, so that
// the box shown over it takes the activation from it, and the owner hears that it lost it; when
// the box goes, the owner, enabled again first, gets the activation back.
TEST_F(LifecycleTest, AnOwnerDisabledForABoxHearsItLoseTheActivationAndGetsItBack) {
  HWND owner = Make(WS_VISIBLE);
  TheTrace().Take();
  // The WM_KILLFOCUS and WM_ENABLE this causes land in the next table, ahead of the box's
  // creation, since the trace is only taken after the box exists.
  EnableWindow(owner, FALSE);
  EXPECT_EQ(GetActiveWindow(), owner) << "disabling takes the focus only";
  EXPECT_EQ(GetFocus(), nullptr);
  // The box's WM_SETFOCUS has wParam 0 because no window held the focus once the owner was
  // disabled.
  HWND box = Make(WS_VISIBLE | WS_POPUP, owner);
  std::vector<Entry> expected = {
      {owner, WM_KILLFOCUS, 0, 0},
      {owner, WM_ENABLE, FALSE, 0},
      {box, WM_CREATE, 0, 0},
      {box, WM_SIZE, 0, Pt(100, 100)},
      {box, WM_MOVE, 0, Pt(0, 0)},
      {owner, WM_ACTIVATE, WA_INACTIVE, L(box)},
      {box, WM_ACTIVATE, WA_ACTIVE, L(owner)},
      {box, WM_SETFOCUS, 0, 0},
  };
  EXPECT_EQ(TheTrace().Take(), expected);
  // Enabling comes before the box is destroyed, so the second table starts with WM_ENABLE TRUE and
  // the owner can take the activation and focus back.
  EnableWindow(owner, TRUE);
  DestroyWindow(box);
  expected = {
      {owner, WM_ENABLE, TRUE, 0},
      {box, WM_ACTIVATE, WA_INACTIVE, L(owner)},
      {owner, WM_ACTIVATE, WA_ACTIVE, L(box)},
      {box, WM_KILLFOCUS, W(owner), 0},
      {owner, WM_SETFOCUS, W(box), 0},
      {box, WM_DESTROY, 0, 0},
  };
  EXPECT_EQ(TheTrace().Take(), expected);
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(GetFocus(), owner);
}

TEST_F(LifecycleTest, OwnedWindowsAreDestroyedBeforeTheirOwner) {
  // Neither window is visible, so destroying the owner sends no activation or focus messages, only
  // the two WM_DESTROYs.
  HWND owner = Make(0);
  HWND owned = Make(WS_POPUP, owner);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  EXPECT_EQ(GetParent(owned), owner) << "a pop-up's parent is its owner";
  TheTrace().Take();
  DestroyWindow(owner);
  std::vector<Entry> expected = {{owned, WM_DESTROY, 0, 0}, {owner, WM_DESTROY, 0, 0}};
  EXPECT_EQ(TheTrace().Take(), expected);
  EXPECT_FALSE(IsWindow(owned));
}

// RefuseCreate records through TracedProc like the traced class, then answers WM_CREATE with -1.
LRESULT CALLBACK RefuseCreate(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  LRESULT r = TracedProc(hwnd, m, w, l);
  return m == WM_CREATE ? -1 : r;
}

TEST_F(LifecycleTest, CreateAnsweredWithMinusOneFailsAndDestroysTheWindow) {
  // A second class, with RefuseCreate as its procedure and no extra bytes.
  RegisterTraced(0, RefuseCreate, u"Refuser");
  HWND h = Make(WS_VISIBLE, nullptr, {0, 0, 10, 10}, u"Refuser");
  EXPECT_EQ(h, nullptr);
  // The handle is taken from the trace because CreateWindowExW answered null; only WM_CREATE and
  // WM_DESTROY appear, with no size, move or activation despite WS_VISIBLE.
  auto trace = TheTrace().Take();
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0].message, static_cast<UINT>(WM_CREATE));
  EXPECT_EQ(trace[1].message, static_cast<UINT>(WM_DESTROY));
  EXPECT_FALSE(IsWindow(trace[0].hwnd));
}

TEST_F(LifecycleTest, CloseDestroysThroughTheDefaultProcedure) {
  HWND a = Make(0);
  TheTrace().Take();
  // TracedProc records WM_CLOSE and hands it to DefWindowProcW, which destroys the window.
  SendMessageW(a, WM_CLOSE, 0, 0);
  std::vector<Entry> expected = {{a, WM_CLOSE, 0, 0}, {a, WM_DESTROY, 0, 0}};
  EXPECT_EQ(TheTrace().Take(), expected);
  EXPECT_FALSE(IsWindow(a));
}

// One failing creation: name labels the expectations, badParent passes the destroyed window as
// parent instead of none, and error is what GetLastError must answer.
struct BadCreate {
  const char* name;
  const char16_t* cls;
  DWORD style;
  bool badParent;
  DWORD error;
};

TEST_F(LifecycleTest, BadCreationsFailWithTheirErrors) {
  const BadCreate cases[] = {
      {"unknown class", u"NoSuchClass", 0, false, ERROR_CANNOT_FIND_WND_CLASS},
      {"child without parent", kTraced, WS_CHILD, false, ERROR_TLW_WITH_WSCHILD},
      {"stale parent", kTraced, WS_CHILD, true, ERROR_INVALID_WINDOW_HANDLE},
  };
  // Made and destroyed at once, this handle is no longer valid, for the stale-parent case and the
  // checks after the loop.
  HWND stale = Make(0);
  DestroyWindow(stale);
  for (const BadCreate& c : cases) {
    // Clearing the last error first means the error checked comes from this call.
    SetLastError(0);
    HWND h = CreateWindowExW(0, c.cls, u"", c.style, 0, 0, 10, 10, c.badParent ? stale : nullptr, nullptr, nullptr,
                             nullptr);
    EXPECT_EQ(h, nullptr) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  // Destroying an already destroyed window fails with the same error as using it as a parent.
  EXPECT_FALSE(DestroyWindow(stale));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(LifecycleTest, ClassesRegisterOnceAndStayWhileTheyHaveWindows) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = TracedProc;
  wc.lpszClassName = u"traced";  // names ignore case
  // Fails because the setup already registered "Traced".
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  wc.lpszClassName = u"Other";
  wc.cbWndExtra = 12;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  ATOM atom = RegisterClassW(&wc);
  ASSERT_NE(atom, 0);
  WNDCLASSW info{};
  // The class is found under "OTHER" and gives back the procedure, extra bytes and brush it was
  // registered with.
  ASSERT_TRUE(GetClassInfoW(nullptr, u"OTHER", &info));
  EXPECT_EQ(info.lpfnWndProc, &TracedProc);
  EXPECT_EQ(info.cbWndExtra, 12);
  EXPECT_EQ(info.hbrBackground, wc.hbrBackground);
  HWND h = CreateWindowExW(0, MAKEINTATOM(atom), u"t", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr) << "classes are found by atom too";
  char16_t name[16];
  // GetClassNameW answers the characters copied, without the terminator: 5 with room 16, and 2
  // with room 3, one place going to the terminator.
  EXPECT_EQ(GetClassNameW(h, name, 16), 5);
  EXPECT_EQ(std::u16string(name), u"Other");
  EXPECT_EQ(GetClassNameW(h, name, 3), 2) << "a short buffer gets a cut name";
  EXPECT_EQ(std::u16string(name), u"Ot");
  // A class with a live window can't be unregistered; once its window is destroyed it can, and
  // then it is no longer found.
  EXPECT_FALSE(UnregisterClassW(u"Other", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(h);
  EXPECT_TRUE(UnregisterClassW(u"Other", nullptr));
  EXPECT_FALSE(GetClassInfoW(nullptr, u"Other", &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
}

}  // namespace

namespace {

using namespace wtest;

TEST_F(LifecycleTest, AnEndedThreadTakesItsWindowsAndItsSendsAlong) {
  // The window is made on another thread, and its handle comes back through an atomic.
  std::atomic<HWND> theirs{nullptr};
  // An auto-reset event, not signalled, so the owner thread blocks until SetEvent.
  HANDLE go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::thread owner([&] {
    theirs = Make(WS_VISIBLE);
    WaitForSingleObject(go, 20000);  // ends without destroying its window or serving its queue
  });
  // Waits up to about 20000 one-millisecond sleeps for the other thread's window to exist.
  for (int i = 0; i < 20000 && !theirs.load(); ++i) Sleep(1);
  ASSERT_TRUE(IsWindow(theirs));
  LRESULT result = -1;
  // The receiving thread never reads its queue, so this send blocks until that thread ends.
  std::thread sender([&] { result = SendMessageW(theirs, WM_USER + 1, 0, 0); });
  // Gives the sender time to be blocked in its send before the owner thread is let go.
  Sleep(50);
  SetEvent(go);
  owner.join();
  sender.join();
  // result starts at -1, so 0 shows the send returned; the window went with its thread.
  EXPECT_EQ(result, 0) << "the send was answered when its receiver went away";
  EXPECT_FALSE(IsWindow(theirs));
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  CloseHandle(go);
}

}  // namespace
