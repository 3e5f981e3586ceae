// The equaliser window driven from inside its modal loop: the value a position stands for, Done
// and Cancel, Reset, "Enabled" on the caller's copy, every row stored at its bar's step at Done
// (moved or not), a label font taller than a row shrunk to it, and the rows laid out again on a
// turned screen.
#include <gtest/gtest.h>

#include <aygshell.h>
#include <commctrl.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/tests/support/product_device.h"
#include "core/tests/support/screen_turn.h"
#include "dialog_script.h"
#include "settingsui/equalizer/eq_window.h"

namespace zb::testing {
namespace {

class EqualizerWindow : public ::testing::Test {
 protected:
  // Row 0 is the preamp and rows 1 to 10 are the bands, with ids counting up from
  // IDC_EQ_FIRST_BAR. values[row] feeds each row, so values has eleven entries.
  HWND Bar(int row) { return GetDlgItem(DialogScript::Page(u"Equalizer"), IDC_EQ_FIRST_BAR + row); }
  int Position(int row) { return static_cast<int>(SendMessageW(Bar(row), TBM_GETPOS, 0, 0)); }
  // The user moves a bar: the position, then the scroll the bar tells its dialog.
  void Move(int row, int position) {
    // TBM_SETPOS moves the thumb but tells the dialog nothing. So WM_HSCROLL is sent by hand, as a
    // drag would send it, carrying the bar's handle so the window knows which row moved.
    SendMessageW(Bar(row), TBM_SETPOS, TRUE, position);
    SendMessageW(DialogScript::Page(u"Equalizer"), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
                 reinterpret_cast<LPARAM>(Bar(row)));
  }
  void Press(int id) { DialogScript::Command(DialogScript::Page(u"Equalizer"), id); }
  // The soft-key bar the window owns.
  static HWND SoftKeys() {
    HWND page = DialogScript::Page(u"Equalizer");
    // The soft-key bar is not a child of the window. It is found among the windows in z-order as
    // the one the window owns.
    for (HWND w = GetWindow(page, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT))
      if (w != page && GetWindow(w, GW_OWNER) == page) return w;
    return nullptr;
  }
  // Reads a soft key's caption by its command id into a 32-character buffer.
  static std::u16string KeyText(HWND bar, int command) {
    WCHAR text[32] = {};
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = text;
    info.cchText = 32;
    SendMessageW(bar, TB_GETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&info));
    return text;
  }

  ProductDevice device_;
  DialogScript script_;
};

// Position p stands for 61 - 6p, and a value v is shown at 10 - v / 6. For example, the untouched
// 20 in the last row is shown at 10 - 3 = 7 and stored back as 61 - 42 = 19.
TEST_F(EqualizerWindow, PositionsStandForValuesAndDoneStoresEveryRow) {
  signed char values[11] = {63, 0, 31, 40, 31, 31, 31, 31, 31, 31, 20};
  DWORD on = 0;
  int shown[3] = {};
  const BOOL done = script_.Run({[&] {
                                   // All three positions are read before any Move, so they show
                                   // where the window put the values it was given.
                                   shown[0] = Position(0), shown[1] = Position(1), shown[2] = Position(3);
                                   Move(0, 0);  // the top: 61
                                   Move(1, 10);  // the bottom: 1
                                   Move(2, 3);
                                   Press(IDOK);
                                 }},
                                [&] { return ShowEqualizerDialog(script_.owner(), &on, values); });
  EXPECT_TRUE(done);
  EXPECT_EQ(shown[0], 0);   // 63 / 6 = 10
  EXPECT_EQ(shown[1], 10);
  EXPECT_EQ(shown[2], 4);   // 40 / 6 = 6
  EXPECT_EQ(values[0], 61);
  EXPECT_EQ(values[1], 1);
  EXPECT_EQ(values[2], 43);
  EXPECT_EQ(values[3], 37);  // untouched rows too take their bar's step: 40 shows at 4
  EXPECT_EQ(values[10], 19);
}

TEST_F(EqualizerWindow, ResetThenDoneFlattensAndCancelChangesNothing) {
  // Once with Done and once with Cancel, from the same values.
  for (int button : {IDOK, IDCANCEL}) {
    signed char values[11] = {10, 20, 30, 40, 50, 60, 5, 15, 25, 35, 45};
    signed char original[11];
    std::memcpy(original, values, sizeof values);
    DWORD on = 1;
    const BOOL done = script_.Run({[&] {
                                     Press(IDM_EQ_RESET);
                                     Press(IDM_EQ_ENABLED);  // the caller's copy goes off at once
                                     Press(button);
                                   }},
                                  [&] { return ShowEqualizerDialog(script_.owner(), &on, values); });
    // ShowEqualizerDialog returns TRUE only for Done. Enabled, pressed once from 1, leaves on at 0
    // either way. Only Done keeps the Reset: 31 lies on a step (31 / 6 = 5, 61 - 30), so every row
    // stores 31.
    EXPECT_EQ(done, button == IDOK);
    EXPECT_EQ(on, 0u);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(values[i], button == IDOK ? 31 : original[i]) << i;
  }
}

TEST_F(EqualizerWindow, DoneWithoutAChangeStoresEveryRowAtItsBarsStep) {
  signed char values[11] = {63, 0, 1, 2, 33, 44, 55, 62, 7, 8, 31};
  const signed char stored[11] = {61, 1, 1, 1, 31, 43, 55, 61, 7, 7, 31};  // 61 - 6 x (10 - value / 6)
  DWORD on = 1;
  EXPECT_TRUE(script_.Run({[&] { Press(IDOK); }}, [&] { return ShowEqualizerDialog(script_.owner(), &on, values); }));
  // For example, 2 is shown at position 10 and comes back as 1, and 44 is shown at 3 and comes
  // back as 43. 31 and 55 already lie on steps and stay.
  for (int i = 0; i < 11; ++i) EXPECT_EQ(values[i], stored[i]) << i;
  // Done alone leaves on as the caller passed it.
  EXPECT_EQ(on, 1u);
}

TEST_F(EqualizerWindow, TheSoftKeysAreDoneAndAMenuOfEnabledResetAndCancel) {
  signed char values[11];
  std::memset(values, 31, sizeof values);
  DWORD on = 1;
  std::u16string left, right, items;
  UINT enabledState = 0;
  const BOOL done = script_.Run({[&] {
                                   HWND bar = SoftKeys();
                                   ASSERT_NE(bar, nullptr);
                                   left = KeyText(bar, IDOK);
                                   right = KeyText(bar, IDCANCEL);
                                   // The right key, IDCANCEL, carries a menu rather than a
                                   // command. WM_INITMENUPOPUP is sent by hand so the window can
                                   // set the check on Enabled from on before its state is read.
                                   HMENU popup = reinterpret_cast<HMENU>(SendMessageW(bar, SHCMBM_GETSUBMENU, 0, IDCANCEL));
                                   ASSERT_NE(popup, nullptr);
                                   SendMessageW(DialogScript::Page(u"Equalizer"), WM_INITMENUPOPUP,
                                                reinterpret_cast<WPARAM>(popup), 0);
                                   enabledState = GetMenuState(popup, IDM_EQ_ENABLED, MF_BYCOMMAND);
                                   for (int i = 0; i < GetMenuItemCount(popup); ++i) {
                                     WCHAR text[32] = {};
                                     GetMenuStringW(popup, i, text, 32, MF_BYPOSITION);
                                     items += text + std::u16string(u"|");
                                   }
                                   // Moving the fifth row to the top before the left key's tap
                                   // shows that the tap stores it: 61.
                                   Move(4, 0);
                                   SendMessageW(bar, WM_COMMAND, IDOK, 0);  // the left key's tap
                                 }},
                                [&] { return ShowEqualizerDialog(script_.owner(), &on, values); });
  EXPECT_EQ(left, u"Done");
  EXPECT_EQ(right, u"Menu");
  EXPECT_EQ(items, u"Enabled|Reset|Cancel|");
  EXPECT_TRUE(enabledState & MF_CHECKED);
  EXPECT_TRUE(done);
  EXPECT_EQ(values[4], 61);
}

TEST_F(EqualizerWindow, LabelsReadAsTheRowsAndFitThem) {
  signed char values[11];
  std::memset(values, 31, sizeof values);
  DWORD on = 0;
  std::u16string first, sixth, last;
  int rowHeight = 0, fontHeight = 0;
  script_.Run({[&] {
                 HWND page = DialogScript::Page(u"Equalizer");
                 WCHAR text[32];
                 // Each bar's label is the window just before it in z-order, so Bar(5) gives the 1
                 // KHz label and Bar(10) the 16 KHz one.
                 GetWindowTextW(GetWindow(Bar(0), GW_HWNDPREV), text, 32);
                 first = text;
                 GetWindowTextW(GetWindow(Bar(5), GW_HWNDPREV), text, 32);
                 sixth = text;
                 GetWindowTextW(GetWindow(Bar(10), GW_HWNDPREV), text, 32);
                 last = text;
                 RECT client;
                 GetClientRect(page, &client);
                 // The eleven rows share the client height, so a row is an eleventh of it.
                 rowHeight = client.bottom / 11;
                 HDC dc = GetDC(page);
                 // Sent for the first label so the window prepares the DC as it would for drawing
                 // it. The text metrics are then read from that same DC, and the returned handle
                 // is not needed.
                 HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(page, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                                        reinterpret_cast<LPARAM>(GetWindow(Bar(0), GW_HWNDPREV))));
                 (void)font;
                 TEXTMETRICW metrics{};
                 GetTextMetricsW(dc, &metrics);
                 fontHeight = metrics.tmHeight;
                 ReleaseDC(page, dc);
                 Press(IDCANCEL);
               }},
              [&] { return ShowEqualizerDialog(script_.owner(), &on, values); });
  EXPECT_EQ(first, u"Preamp:");
  EXPECT_EQ(sixth, u"1 KHz:");
  EXPECT_EQ(last, u"16 KHz:");
  EXPECT_LE(fontHeight, rowHeight);
}

// Open while the screen turns, both ways: the window takes the new screen and its rows share its
// new height and width, the last row ending inside the window and every bar reaching across it.
TEST_F(EqualizerWindow, ItsRowsFillTheWindowOnEachScreenItTurnsTo) {
  signed char values[11] = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31};
  DWORD on = 0;
  struct Seen {
    RECT client, first, last;  // the window's client area, its first and last bars in it
  };
  std::vector<Seen> seen;
  // Waits for the window to span the screen as it is now, then reads its rows.
  auto read = [&] {
    HWND page = DialogScript::Page(u"Equalizer");
    RECT r{};
    GetWindowRect(page, &r);
    // Until the window is as wide as the screen now is, the read is not taken and NotYet is
    // returned instead.
    if (r.right - r.left != GetSystemMetrics(SM_CXSCREEN)) return DialogScript::NotYet();
    Seen s{};
    GetClientRect(page, &s.client);
    for (auto [row, out] : {std::pair{0, &s.first}, std::pair{10, &s.last}}) {
      GetWindowRect(Bar(row), out);
      // With a null source, MapWindowPoints takes the rectangle's two corners from screen
      // coordinates into the window's client coordinates, so they compare with GetClientRect.
      MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(out), 2);
    }
    seen.push_back(s);
  };
  // Steps run in this order: turn the screen by 90 degrees, read, turn it back upright, read, then
  // Done. seen[0] is therefore the turned screen and seen[1] the upright one.
  const BOOL done = script_.Run({[] { EXPECT_EQ(TurnScreen(DMDO_90), DISP_CHANGE_SUCCESSFUL); }, read,
                                 [] { EXPECT_EQ(TurnScreen(DMDO_0), DISP_CHANGE_SUCCESSFUL); }, read,
                                 [&] { Press(IDOK); }},
                                [&] { return ShowEqualizerDialog(script_.owner(), &on, values); });
  EXPECT_TRUE(done);
  ASSERT_EQ(seen.size(), 2u);
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.client.right);
    // The first bar must start at the top. The last bar must end within the last row's height and
    // within a row's height of the right edge.
    const int rowHeight = s.client.bottom / 11;
    EXPECT_EQ(s.first.top, 0);
    EXPECT_LE(s.last.bottom, s.client.bottom) << "the last row inside the window";
    EXPECT_GT(s.last.bottom, s.client.bottom - rowHeight) << "the rows share the whole height";
    EXPECT_LE(s.last.right, s.client.right);
    EXPECT_GT(s.last.right, s.client.right - rowHeight) << "the bars reach across the window";
  }
  EXPECT_GT(seen[0].client.right, seen[1].client.right) << "turned, the window is wider than upright";
}

}  // namespace
}  // namespace zb::testing
