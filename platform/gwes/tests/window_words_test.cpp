// Window words, subclassing, text, the tree and geometry: extra bytes read and written as
// 32-bit words at byte offsets, the pointer-sized words whole, GWL_WNDPROC replacing the
// procedure with the old one still callable, and z-order, rectangles and mapping as they move.
#include "gwes/dialogs/dialog_words.h"
#include "window_support.h"

namespace {

using namespace wtest;

class WordsTest : public WindowTest {};

// EqualRect takes pointers; Eq lets a test compare a RECT with one built in braces.
bool Eq(const RECT& a, RECT b) { return EqualRect(&a, &b); }

// One SetWindowLongW case: index is a byte offset into the extra bytes or a negative index, and
// valid says whether setting and reading back should work.
struct WordCase {
  const char* name;
  int index;
  LONG_PTR value;
  bool valid;
};

TEST_F(WordsTest, WindowWordsHoldWhatWasSetAndRefuseOtherIndices) {
  // The Words class has 12 extra bytes, so a 32-bit word fits at offsets 0 through 8.
  RegisterTraced(12, TracedProc, u"Words");
  HWND a = Make(0, nullptr, {0, 0, 10, 10}, u"Words");
  // Offset 9 fails because its 4 bytes would end at byte 12, past the last one, 11; offset 2 is
  // accepted though it is not a multiple of 4; GWL_USERDATA keeps a value wider than 32 bits
  // whole.
  const WordCase cases[] = {
      {"extra word 0", 0, 12, true},
      {"extra word 4, negative", 4, -1, true},
      {"extra word 8", 8, 0x7FFFFFFF, true},
      {"unaligned offset inside", 2, 77, true},
      {"last word sticks out", 9, 1, false},
      {"beyond the extra bytes", 12, 1, false},
      {"user data holds a pointer", GWL_USERDATA, static_cast<LONG_PTR>(0x123456789ABCll), true},
      {"unknown negative index", -3, 1, false},
  };
  for (const WordCase& c : cases) {
    SetLastError(0);
    SetWindowLongW(a, c.index, c.value);
    // The set's error is read before the get, which sets the last error again.
    DWORD setError = GetLastError();
    LONG_PTR read = GetWindowLongW(a, c.index);
    if (c.valid) {
      EXPECT_EQ(setError, 0u) << c.name;
      EXPECT_EQ(read, c.value) << c.name;
    } else {
      // For a bad index, both the set and the get leave ERROR_INVALID_INDEX.
      EXPECT_EQ(setError, static_cast<DWORD>(ERROR_INVALID_INDEX)) << c.name;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX)) << c.name;
    }
  }
  // Words at overlapping offsets share their bytes.
  SetWindowLongW(a, 0, 0x44332211);
  SetWindowLongW(a, 4, 0);
  // 0x44332211 puts 11 22 33 44 in bytes 0 to 3, and the next set zeroes 4 to 7, so the word at
  // offset 2 reads 33 44 00 00 low byte first, which is 0x4433.
  EXPECT_EQ(GetWindowLongW(a, 2), 0x4433);
  EXPECT_EQ(SetWindowLongW(a, 0, 5), 0x44332211) << "setting answers the old value";
  // A null handle reads 0 and sets ERROR_INVALID_WINDOW_HANDLE.
  EXPECT_EQ(GetWindowLongW(nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WordsTest, StyleIdAndDialogWordsAreTheWindowsOwn) {
  HWND parent = Make(0);
  // Make's last argument goes in as the menu handle, which for a child is its id, read back
  // through GWL_ID.
  HWND child = Make(WS_CHILD, parent, {0, 0, 5, 5}, kTraced, 0, 1122);
  EXPECT_EQ(GetWindowLongW(child, GWL_ID), 1122);
  EXPECT_FALSE(GetWindowLongW(parent, GWL_STYLE) & WS_VISIBLE);
  // Showing the window sets WS_VISIBLE in the style word itself.
  ShowWindow(parent, SW_SHOWNA);
  EXPECT_TRUE(GetWindowLongW(parent, GWL_STYLE) & WS_VISIBLE);
  // Before the window is marked as a dialog, DWL_DLGPROC fails like any out-of-range offset, since
  // the traced class has no extra bytes.
  EXPECT_EQ(GetWindowLongW(parent, DWL_DLGPROC), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX)) << "no extra bytes, not a dialog";
  // Once marked, the dialog procedure and message result read back what was set.
  ASSERT_TRUE(zb::wm::MarkDialogWindow(parent));
  const LONG_PTR proc = reinterpret_cast<LONG_PTR>(&TracedProc);
  SetWindowLongW(parent, DWL_DLGPROC, proc);
  SetWindowLongW(parent, DWL_MSGRESULT, -5);
  EXPECT_EQ(GetWindowLongW(parent, DWL_DLGPROC), proc);
  EXPECT_EQ(GetWindowLongW(parent, DWL_MSGRESULT), -5);
}

// g_base holds the procedure Subclass replaced, so Subclass can chain to it.
WNDPROC g_base;
// Subclass records user messages with 0x1000 added, to tell its entries from the old procedure's,
// and adds 1000 to the old procedure's answer.
LRESULT CALLBACK Subclass(HWND hwnd, UINT m, WPARAM w, LPARAM l) {
  if (m >= WM_USER) TheTrace().Add({hwnd, m + 0x1000, w, l});
  return CallWindowProcW(g_base, hwnd, m, w, l) + 1000;
}

TEST_F(WordsTest, SubclassingThroughTheProcedureWordChainsToTheOldProcedure) {
  HWND a = Make(0);
  TheTrace().Take();
  g_base = reinterpret_cast<WNDPROC>(SetWindowLongW(a, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass)));
  EXPECT_EQ(g_base, &TracedProc);
  EXPECT_EQ(GetWindowLongW(a, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&Subclass));
  // TracedProc answers WM_USER+5 with 5, and Subclass adds 1000, giving 1005.
  EXPECT_EQ(SendMessageW(a, WM_USER + 5, 1, 2), 1005);
  // A posted message passes through the subclass too, once Pump dispatches it.
  PostMessageW(a, WM_USER + 6, 3, 4);
  Pump();
  // Putting g_base back takes Subclass out: WM_USER+7 answers 7 and records one entry only.
  SetWindowLongW(a, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_base));
  EXPECT_EQ(SendMessageW(a, WM_USER + 7, 0, 0), 7);
  std::vector<Entry> expected = {
      {a, WM_USER + 5 + 0x1000, 1, 2}, {a, WM_USER + 5, 1, 2}, {a, WM_USER + 6 + 0x1000, 3, 4},
      {a, WM_USER + 6, 3, 4},          {a, WM_USER + 7, 0, 0},
  };
  EXPECT_EQ(TheTrace().Take(), expected);
  // A null procedure is refused: the set answers 0 and reports ERROR_INVALID_PARAMETER.
  EXPECT_EQ(SetWindowLongW(a, GWL_WNDPROC, 0), 0) << "a window always keeps a procedure";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(WordsTest, TextIsKeptAndFoundByClassAndTitle) {
  HWND a = CreateWindowExW(0, kTraced, u"Zonbrel", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  HWND b = CreateWindowExW(0, kTraced, u"Other", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  char16_t text[32];
  // Answers the characters copied: 7 for "Zonbrel", and 3 with room 4, one place going to the
  // terminator.
  EXPECT_EQ(GetWindowTextW(a, text, 32), 7);
  EXPECT_EQ(std::u16string(text), u"Zonbrel");
  EXPECT_EQ(GetWindowTextW(a, text, 4), 3);
  EXPECT_EQ(std::u16string(text), u"Zon");
  ASSERT_TRUE(SetWindowTextW(b, u"Now Playing"));
  EXPECT_EQ(GetWindowTextLengthW(b), 11);
  struct Find {
    const char16_t* cls;
    const char16_t* title;
    HWND found;
  };
  // b is made after a, which puts it above a for a class-only search.
  const Find finds[] = {
      {kTraced, nullptr, b},         // the topmost of the class
      {u"TRACED", u"zonbrel", a},    // neither compares case
      {nullptr, u"Now Playing", b},
      {kTraced, u"Missing", nullptr},
      {u"NoClass", nullptr, nullptr},
  };
  for (const Find& f : finds) EXPECT_EQ(FindWindowW(f.cls, f.title), f.found);
}

TEST_F(WordsTest, ZOrderFollowsSetWindowPosWithTopmostWindowsAbove) {
  HWND a = Make(WS_VISIBLE);
  HWND b = Make(WS_VISIBLE);
  HWND top = Make(WS_VISIBLE | WS_POPUP, nullptr, {0, 0, 10, 10}, kTraced, WS_EX_TOPMOST);
  HWND c = Make(WS_VISIBLE);
  // Walks from the first window in z-order along GW_HWNDNEXT, listing top-level windows from top
  // to bottom.
  auto order = [&] {
    std::vector<HWND> out;
    for (HWND h = GetWindow(a, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
    return out;
  };
  // top was made before c yet stays above it, being topmost.
  EXPECT_EQ(order(), (std::vector<HWND>{top, c, b, a})) << "new windows go on top, below topmost ones";
  // HWND_BOTTOM puts c last; the flags keep position, size and activation as they are.
  SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), (std::vector<HWND>{top, b, a, c}));
  // Naming b as the window to go after puts c just below b.
  SetWindowPos(c, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), (std::vector<HWND>{top, b, c, a}));
  // HWND_TOPMOST lifts a above the window that was already topmost.
  SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(order(), (std::vector<HWND>{a, top, b, c}));
  EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
  EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
  // The child joins b's child list, not the top-level order, so it has no next sibling.
  HWND child = Make(WS_CHILD, b);
  EXPECT_EQ(GetWindow(b, GW_CHILD), child);
  EXPECT_EQ(GetParent(child), b);
  EXPECT_EQ(GetWindow(child, GW_HWNDNEXT), nullptr);
}

TEST_F(WordsTest, RectanglesAndMappingFollowMovesWithMoveBeforeSize) {
  // The parent is 100 by 200 at (10, 20); the child is 20 by 40 at (5, 6) inside it.
  HWND parent = Make(WS_VISIBLE, nullptr, {10, 20, 110, 220});
  HWND child = Make(WS_CHILD | WS_VISIBLE, parent, {5, 6, 25, 46});
  RECT r;
  ASSERT_TRUE(GetWindowRect(child, &r));
  // The screen rectangle adds the parent's origin: (10+5, 20+6) to (10+25, 20+46).
  EXPECT_TRUE(Eq(r, RECT{15, 26, 35, 66}));
  ASSERT_TRUE(GetClientRect(child, &r));
  EXPECT_TRUE(Eq(r, RECT{0, 0, 20, 40})) << "no non-client area";
  POINT p{1, 2};
  // (1, 2) in the child is (15+1, 26+2) on the screen.
  ASSERT_TRUE(ClientToScreen(child, &p));
  EXPECT_EQ(p.x, 16);
  EXPECT_EQ(p.y, 28);
  POINT pts[2] = {{0, 0}, {3, 4}};
  // Child to parent adds (5, 6), which the return packs in its low and high words; (3, 4) becomes
  // (8, 10).
  EXPECT_EQ(MapWindowPoints(child, parent, pts, 2), MAKELONG(5, 6));
  EXPECT_EQ(pts[1].x, 8);
  EXPECT_EQ(pts[1].y, 10);
  // pts[0] is (5, 6) after the last mapping; screen to child subtracts the child's origin, 15,
  // from x.
  MapWindowPoints(nullptr, child, pts, 1);  // from the screen
  EXPECT_EQ(pts[0].x, 5 - 15);
  TheTrace().Take();
  // MoveWindow changes position and size, and the table shows WM_MOVE before WM_SIZE.
  MoveWindow(child, 7, 8, 30, 40, TRUE);
  SetWindowPos(child, nullptr, 9, 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // The child is already 30 by 40, so this adds nothing to the table.
  SetWindowPos(child, nullptr, 0, 0, 30, 40, SWP_NOMOVE | SWP_NOZORDER);  // no change, no message
  std::vector<Entry> trace;
  // Only WM_MOVE and WM_SIZE are kept; other recorded messages are dropped.
  for (const Entry& e : TheTrace().Take()) {
    if (e.message == WM_MOVE || e.message == WM_SIZE) trace.push_back(e);
  }
  std::vector<Entry> expected = {
      {child, WM_MOVE, 0, MAKELPARAM(7, 8)},
      {child, WM_SIZE, SIZE_RESTORED, MAKELPARAM(30, 40)},
      {child, WM_MOVE, 0, MAKELPARAM(9, 9)},
  };
  EXPECT_EQ(trace, expected);
}

}  // namespace
