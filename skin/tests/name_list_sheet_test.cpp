// The name-list sheet driven through its callbacks: a script of steps runs inside the sheet's
// modal loop (posted to a window of the test), tapping its lists and buttons as the user would,
// while the callbacks keep a list of names. Tap-and-hold on a list tells its parent after the
// list has taken the press. Each turn of the screen lays the pages out on the new one.
#include "skin/ui/name_list_sheet.h"

#include <aygshell.h>
#include <commctrl.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "skin_test_support.h"
#include "device/device.h"
#include "gwes/input/input.h"
#include "gwes/screen/screen_picture.h"
#include "gwes/screen/shared_screen.h"
#include "testing/screen_turn.h"

namespace zb::testing {
namespace {

// This private message is posted to the driver window; each arrival runs at most one step of the
// script.
constexpr UINT kStep = WM_APP + 7;

// Entries is the callback context. names is what the sheet lists, calls records every callback in
// order, and saveAnswer decides whether Save accepts the name.
struct Entries {
  std::vector<std::u16string> names{u"Rock", u"Jazz", u"Classic"};
  std::vector<std::string> calls;
  BOOL saveAnswer = TRUE;
};

// The sheet asks for names index by index; FALSE past the last name ends its listing.
BOOL Enumerate(void* c, int index, LPWSTR name) {
  auto* e = static_cast<Entries*>(c);
  if (index < 0 || index >= static_cast<int>(e->names.size())) return FALSE;
  wcscpy(name, e->names[index].c_str());
  return TRUE;
}
std::string Narrow(LPCWSTR s) { return std::string(s, s + wcslen(s)); }
// Delete records the call before erasing, so the recorded name is the one the sheet passed for
// that index.
BOOL Delete(void* c, HWND, int index, LPCWSTR name) {
  auto* e = static_cast<Entries*>(c);
  e->calls.push_back("delete " + std::to_string(index) + " " + Narrow(name));
  e->names.erase(e->names.begin() + index);
  return TRUE;
}
// A refused name is not added and FALSE goes back, which the refusal test expects to keep the
// sheet open.
BOOL Save(void* c, HWND, LPCWSTR name) {
  auto* e = static_cast<Entries*>(c);
  e->calls.push_back("save " + Narrow(name));
  if (e->saveAnswer) e->names.push_back(name);
  return e->saveAnswer;
}
// Copy appends "<name> copy", so a delete followed by a copy brings the list back to three names.
BOOL Copy(void* c, HWND, int index, LPCWSTR name) {
  auto* e = static_cast<Entries*>(c);
  e->calls.push_back("copy " + std::to_string(index) + " " + Narrow(name));
  e->names.push_back(std::u16string(name) + u" copy");
  return TRUE;
}
// New and Rename only record the call; each returns FALSE.
BOOL New(void* c, HWND) {
  static_cast<Entries*>(c)->calls.push_back("new");
  return FALSE;
}
BOOL Rename(void* c, HWND, int index, LPCWSTR name) {
  static_cast<Entries*>(c)->calls.push_back("rename " + std::to_string(index) + " " + Narrow(name));
  return FALSE;
}

// The steps run one per posted message while the sheet is open.
struct Script {
  // steps receive the sheet and its current page. next indexes the step to run, idle counts posts
  // with no step run, and title finds the sheet by window text.
  std::vector<std::function<void(HWND sheet, HWND page)>> steps;
  size_t next = 0;
  int idle = 0;
  const char16_t* title = u"";
};
// The script is global because the driver's window procedure has no other way to reach it.
Script g_script;

// Each step message looks up the sheet by title and runs one step if any remain. Otherwise it
// counts an idle turn; after 200 of them it fails the test and cancels the sheet. In every other
// case it posts itself again.
LRESULT CALLBACK DriverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kStep) return DefWindowProcW(window, message, wParam, lParam);
  HWND sheet = FindWindowW(nullptr, g_script.title);
  if (sheet && g_script.next < g_script.steps.size()) {
    // next advances before the step runs, so a step can lower it to run again on the next message.
    g_script.steps[g_script.next++](sheet, PropSheet_GetCurrentPageHwnd(sheet));
  } else if (++g_script.idle > 200) {
    ADD_FAILURE() << "the sheet did not close";
    if (sheet) PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    return 0;
  }
  PostMessageW(window, kStep, 0, 0);
  return 0;
}

// The request points into this fixture's fields, so the fixture must outlive the dialog. selected_
// starts at 77, so a test can see whether the sheet wrote it, for example -1 on cancel or 2 on a
// pick.
class NameListSheet : public SkinTest {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DriverProc;
    wc.lpszClassName = u"NameListDriver";
    RegisterClassW(&wc);
    driver_ = CreateWindowExW(0, u"NameListDriver", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    request_ = SaveNameRequest{0, nullptr, u"", listName_, name_, &selected_, &entries_, Enumerate, Delete, Save, Copy, New,
                               Rename, u"Presets", u"Name the preset"};
  }
  void TearDown() override { DestroyWindow(driver_); }

  // The first step is posted before the dialog opens. It waits in the queue and is handled by the
  // sheet's own modal loop, so every step runs while the sheet is up. The flag chooses which title
  // the driver searches for.
  INT_PTR Run(std::vector<std::function<void(HWND, HWND)>> steps) {
    g_script = Script{};
    g_script.steps = std::move(steps);
    g_script.title = request_.flags & kNameListOnePage ? request_.onePageTitle : request_.twoPageTitle;
    PostMessageW(driver_, kStep, 0, 0);
    return ShowSaveNameDialog(&request_);
  }

  // The field is read into a 256-character buffer, so longer text comes back cut short.
  static std::u16string Text(HWND page, int id) {
    WCHAR text[256] = {};
    GetDlgItemTextW(page, id, text, 256);
    return text;
  }
  static int Count(HWND page) { return static_cast<int>(SendDlgItemMessageW(page, IDC_NAMELIST_LIST, LB_GETCOUNT, 0, 0)); }
  // LB_SETCURSEL sends no notification of its own, so the helper sends the WM_COMMAND the list
  // would send to its page, with LBN_SELCHANGE unless told otherwise.
  static void Pick(HWND page, int index, WORD how = LBN_SELCHANGE) {
    SendDlgItemMessageW(page, IDC_NAMELIST_LIST, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_NAMELIST_LIST, how), reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_NAMELIST_LIST)));
  }
  // The click is sent as the button's own BN_CLICKED notification, with the button window as
  // lParam.
  static void Click(HWND page, int id) {
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
  }

  HWND driver_ = nullptr;
  Entries entries_;
  WCHAR listName_[kNameListNameLength] = {};
  WCHAR name_[kNameListNameLength] = {};
  int selected_ = 77;
  SaveNameRequest request_{};
};

// The one-page sheet shows the initial name and all three entries. An emptied field does nothing
// on Save, "Loud" is saved and copied into name_, and the result is positive.
TEST_F(NameListSheet, OnePageOpensOnTheNamePageAndSavesOnlyANamedEntry) {
  request_.flags = kNameListOnePage;
  request_.initialName = u"Mine";
  std::u16string shown;
  int listed = 0;
  const INT_PTR result = Run({
      [&](HWND, HWND page) {
        shown = Text(page, IDC_NAMELIST_EDIT);
        listed = Count(page);
        SetDlgItemTextW(page, IDC_NAMELIST_EDIT, u"");
        Click(page, IDC_NAMELIST_SAVE);  // an empty name does nothing
      },
      [&](HWND, HWND page) {
        SetDlgItemTextW(page, IDC_NAMELIST_EDIT, u"Loud");
        Click(page, IDC_NAMELIST_SAVE);
      },
  });
  EXPECT_EQ(shown, u"Mine");
  EXPECT_EQ(listed, 3);
  EXPECT_EQ(entries_.calls, std::vector<std::string>{"save Loud"}) << "saved once, though the sheet's OK followed";
  EXPECT_EQ(std::u16string(name_), u"Loud");
  EXPECT_GT(result, 0);
}

// However the name is given (the page's Save, Enter in the field, the sheet's OK), a name the
// caller refuses keeps the sheet open with the name in its field, to be mended.
TEST_F(NameListSheet, ARefusedNameKeepsTheSheetOpenAndCancelClearsTheChoice) {
  // The three ways of giving the name run in turn, each on a fresh sheet.
  const struct {
    const char* way;
    std::function<void(HWND sheet, HWND page)> give;
  } ways[] = {
      {"Save", [](HWND, HWND page) { Click(page, IDC_NAMELIST_SAVE); }},
      {"Enter", [](HWND, HWND page) { Click(page, IDOK); }},
      {"the sheet's OK", [](HWND sheet, HWND) { PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0); }},
  };
  // Each way starts from fresh entries whose Save always refuses.
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    request_.flags = kNameListOnePage;
    entries_ = Entries{};
    entries_.saveAnswer = FALSE;
    bool stillOpen = false;
    std::u16string kept;
    int waits = 0;
    Run({
        [&](HWND sheet, HWND page) {
          SetDlgItemTextW(page, IDC_NAMELIST_EDIT, u"Taken");
          way.give(sheet, page);
        },
        [&](HWND sheet, HWND page) {
          // The sheet's OK reaches the page through the sheet's own messages: this step comes
          // again until the name was given.
          if (entries_.calls.empty() && ++waits < 200) {
            // The step undoes its own advance, so the driver runs it again on the next message;
            // waits caps this at 200 tries.
            --g_script.next;
            return;
          }
          // After the refusal, both the sheet and its page must still exist.
          stillOpen = IsWindow(sheet) && IsWindow(page);
          kept = Text(page, IDC_NAMELIST_EDIT);
          Pick(page, 1);  // picking a name on the name page puts it into the edit
          EXPECT_EQ(Text(page, IDC_NAMELIST_EDIT), u"Jazz");
          PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
        },
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(kept, u"Taken");
    EXPECT_EQ(entries_.calls, std::vector<std::string>{"save Taken"});
    // Cancel leaves the choice cleared: selected_ becomes -1 and name_ is empty, whatever was
    // typed.
    EXPECT_EQ(selected_, -1);
    EXPECT_EQ(std::u16string(name_), u"");
  }
}

// With no flags the sheet has two pages and opens on the list. A selection change made while the
// list has focus leaves it open; a double tap on index 2 closes it with that name and index.
TEST_F(NameListSheet, TheListPageClosesOnADoubleTappedChoice) {
  int listed = 0;
  bool openAfterKeyboardChoice = false;
  Run({
      [&](HWND, HWND page) {
        listed = Count(page);
        // This is the focus notification the list would send; it carries no control handle.
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_NAMELIST_LIST, LBN_SETFOCUS), 0);
        Pick(page, 1);  // moving through the list with the keyboard focus on it keeps the sheet
      },
      [&](HWND sheet, HWND page) {
        openAfterKeyboardChoice = IsWindow(sheet) != FALSE;
        Pick(page, 2, LBN_DBLCLK);
      },
  });
  EXPECT_TRUE(openAfterKeyboardChoice);
  EXPECT_EQ(listed, 3);
  EXPECT_EQ(std::u16string(listName_), u"Classic");
  EXPECT_EQ(selected_, 2);
}

// Step one switches to page 1. There Delete starts disabled with no selection, and deleting index
// 0 removes "Rock". Index 1 is then "Classic", which copy, rename and new act on through their
// menu ids.
TEST_F(NameListSheet, TheDeletePageDeletesAndTheMenuCommandsReachTheirCallbacks) {
  request_.flags = kNameListOfferCopy | kNameListOfferRename | kNameListOfferNew;
  int before = 0, afterDelete = 0, afterCopy = 0;
  BOOL deleteEnabled = TRUE;
  Run({
      [&](HWND sheet, HWND) { PropSheet_SetCurSel(sheet, nullptr, 1); },
      [&](HWND, HWND page) {
        before = Count(page);
        deleteEnabled = IsWindowEnabled(GetDlgItem(page, IDC_NAMELIST_DELETE));
        Pick(page, 0);
        Click(page, IDC_NAMELIST_DELETE);
        afterDelete = Count(page);
      },
      [&](HWND, HWND page) {
        Pick(page, 1);
        // wParam holds only the id, with a zero notification code, as a menu item sends it.
        SendMessageW(page, WM_COMMAND, IDC_NAMELIST_COPY, 0);
        afterCopy = Count(page);
        SendMessageW(page, WM_COMMAND, IDC_NAMELIST_RENAME, 0);
        SendMessageW(page, WM_COMMAND, IDC_NAMELIST_NEWENTRY, 0);
      },
      [&](HWND sheet, HWND) { PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0); },
  });
  EXPECT_EQ(before, 3);
  EXPECT_FALSE(deleteEnabled) << "nothing selected yet";
  EXPECT_EQ(afterDelete, 2);
  EXPECT_EQ(afterCopy, 3);
  // Traced, the calls are: delete 0 Rock leaves Jazz, Classic; copy 1 Classic adds "Classic copy";
  // rename and new only record.
  EXPECT_EQ(entries_.calls, (std::vector<std::string>{"delete 0 Rock", "copy 1 Classic", "rename 1 Classic", "new"}));
}

// With only New offered, a hold on the list must neither show a menu nor select the row held, and
// no callback runs.
TEST_F(NameListSheet, AListPageWithoutCopyOrRenameShowsNoContextMenu) {
  request_.flags = kNameListOfferNew;
  int selection = 5;
  Run({
      [&](HWND, HWND page) {
        NMRGINFO n{};
        n.hdr.hwndFrom = GetDlgItem(page, IDC_NAMELIST_LIST);
        n.hdr.code = GN_CONTEXTMENU;
        RECT r;
        GetWindowRect(n.hdr.hwndFrom, &r);
        // The point lies inside the first row, in screen coordinates as GetWindowRect gives them.
        n.ptAction = POINT{r.left + 5, r.top + 2};
        SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));  // returns: no menu to track
        selection = static_cast<int>(SendDlgItemMessageW(page, IDC_NAMELIST_LIST, LB_GETCURSEL, 0, 0));
      },
      [&](HWND sheet, HWND) { PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); },
  });
  EXPECT_EQ(selection, -1) << "the entry under the hold is not even selected";
  EXPECT_TRUE(entries_.calls.empty());
}

// The parent of a held list hears the gesture after the list has handled the press itself.
int g_selectionAtGesture = -2;
// The procedure records the list's selection at the moment the hold notification arrives; -2 means
// none arrived.
LRESULT CALLBACK HoldParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == GN_CONTEXTMENU)
    g_selectionAtGesture = static_cast<int>(SendMessageW(reinterpret_cast<const NMHDR*>(lParam)->hwndFrom, LB_GETCURSEL, 0, 0));
  return DefWindowProcW(window, message, wParam, lParam);
}

// A plain three-row list box has tap-and-hold enabled twice. A press half a row into the second
// row must reach the parent while the button is still down, with the list already showing index 1
// selected.
TEST_F(NameListSheet, TapAndHoldTellsTheParentAfterTheListTookThePress) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = HoldParentProc;
  wc.lpszClassName = u"HoldParent";
  RegisterClassW(&wc);
  HWND parent = CreateWindowExW(0, u"HoldParent", u"", WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  HWND list = CreateWindowExW(0, u"LISTBOX", u"", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, 0, 200, 200, parent, nullptr, nullptr, nullptr);
  for (const char16_t* s : {u"one", u"two", u"three"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  EnableListTapAndHold(list);
  EnableListTapAndHold(list);  // twice changes nothing
  // The item height sets the row, so row + row / 2 is the middle of row 1; with 16-pixel rows, y =
  // 24.
  const int row = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
  g_selectionAtGesture = -2;
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, row + row / 2));
  EXPECT_EQ(g_selectionAtGesture, 1);
  // The release ends the press before the parent window and its list are destroyed.
  SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(5, row + row / 2));
  DestroyWindow(parent);
}

// The sheet's pages across turns of the screen, at 240x320 and 480x640: each turn lays the page
// out on the new screen, its list and buttons inside the page and apart, and its last button
// takes a tap there.
struct SheetScreen {
  // Each screen case gives a name for files and tests, the pixel size and the dots per inch.
  const char* name;
  int width, height, dpi;
};

class NameListSheetTurned : public NameListSheet, public ::testing::WithParamInterface<SheetScreen> {
 protected:
  // The screen profile is written before the base SetUp, so the driver window and the sheet are
  // made on that screen.
  void SetUp() override {
    device_.WriteProfile("[screen]\nwidth = " + std::to_string(GetParam().width) + "\nheight = " +
                         std::to_string(GetParam().height) + "\ndpi = " + std::to_string(GetParam().dpi) + "\n");
    NameListSheet::SetUp();
  }
  // The control's screen rectangle is mapped into page client coordinates; passing two points
  // converts both corners of the RECT.
  static RECT InPage(HWND page, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(page, id), &r);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // The screen with the sheet drawn now, kept for a person to look at.
  void Keep(HWND sheet, const std::string& name) {
    // Every window is painted before the shared screen is read. If the screen cannot be opened or
    // has no pixels, no file is written; otherwise the PNG goes under name-list-turn, named by
    // case and step.
    PaintAll(sheet);
    std::string why;
    auto shared = zb::screen::SharedScreen::Open(zb::device::StateFolder(), why);
    auto pixels = shared ? shared->Pixels() : nullptr;
    if (!pixels) return;
    const std::filesystem::path dir = std::filesystem::path(SCREENSHOT_FOLDER) / "name-list-turn";
    std::filesystem::create_directories(dir);
    zb::screen::WritePng(zb::screen::PictureOf(*pixels), dir / (std::string(GetParam().name) + "-" + name + ".png"));
  }
  // Children are painted after their parent, recursively, so nested controls appear in the saved
  // picture.
  static void PaintAll(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) PaintAll(child);
  }
  // Whether the page's list and buttons lie inside its client, the buttons below the list.
  static bool LaidOut(HWND page, const std::vector<int>& buttons) {
    // Only the right and bottom edges are checked against the client. The list must have height,
    // and no button may start above the list's bottom.
    RECT client{}, list = InPage(page, IDC_NAMELIST_LIST);
    GetClientRect(page, &client);
    if (list.right > client.right || list.bottom > client.bottom || list.bottom <= list.top) return false;
    for (int id : buttons) {
      const RECT b = InPage(page, id);
      if (b.right > client.right || b.bottom > client.bottom || b.top < list.bottom) return false;
    }
    return true;
  }
};

// Pages are checked upright, then after a 90-degree turn, then turned back; laid is indexed
// [turn][page]. On the turned screen, Delete is tapped through stylus input at its drawn centre,
// and an empty step gives the tap time to be handled.
TEST_P(NameListSheetTurned, EachTurnLaysThePagesOutOnTheNewScreen) {
  request_.flags = kNameListOfferNew;
  bool upright = false, laid[2][2] = {};
  Run({
      [&](HWND sheet, HWND) { PropSheet_SetCurSel(sheet, nullptr, 1); },
      [&](HWND sheet, HWND page) {
        upright = LaidOut(page, {IDC_NAMELIST_SAVE, IDC_NAMELIST_DELETE});
        Keep(sheet, "1-upright-delete-page");
      },
      [&](HWND sheet, HWND) { PropSheet_SetCurSel(sheet, nullptr, 0); },
      [&](HWND, HWND) { EXPECT_EQ(zb::testing::TurnScreen(DMDO_90), DISP_CHANGE_SUCCESSFUL); },
      [&](HWND sheet, HWND page) {
        laid[0][0] = LaidOut(page, {});
        Keep(sheet, "2-turned-list-page");
      },
      [&](HWND sheet, HWND) { PropSheet_SetCurSel(sheet, nullptr, 1); },
      [&](HWND sheet, HWND page) {
        laid[0][1] = LaidOut(page, {IDC_NAMELIST_SAVE, IDC_NAMELIST_DELETE});
        Pick(page, 2);
        Keep(sheet, "3-turned-delete-page");
        // A tap on the page's last button, Delete, where the screen shows it.
        RECT b{};
        GetWindowRect(GetDlgItem(page, IDC_NAMELIST_DELETE), &b);
        // GetWindowRect gives screen coordinates, which is where stylus input is delivered, so the
        // tap lands where the turned screen shows the button.
        zb::input::Deliver({zb::input::Kind::StylusDown, (b.left + b.right) / 2, (b.top + b.bottom) / 2});
        zb::input::Deliver({zb::input::Kind::StylusUp, (b.left + b.right) / 2, (b.top + b.bottom) / 2});
      },
      [&](HWND, HWND) {},
      [&](HWND, HWND) { EXPECT_EQ(zb::testing::TurnScreen(DMDO_0), DISP_CHANGE_SUCCESSFUL); },
      [&](HWND sheet, HWND page) {
        laid[1][1] = LaidOut(page, {IDC_NAMELIST_SAVE, IDC_NAMELIST_DELETE});
        Keep(sheet, "4-upright-again-delete-page");
      },
      [&](HWND sheet, HWND) { PropSheet_SetCurSel(sheet, nullptr, 0); },
      [&](HWND, HWND page) { laid[1][0] = LaidOut(page, {}); },
      [&](HWND sheet, HWND) { PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); },
  });
  EXPECT_TRUE(upright) << "the delete page upright";
  EXPECT_TRUE(laid[0][0]) << "the list page on the turned screen";
  EXPECT_TRUE(laid[0][1]) << "the delete page on the turned screen";
  EXPECT_TRUE(laid[1][1]) << "the delete page turned back";
  EXPECT_TRUE(laid[1][0]) << "the list page turned back";
  EXPECT_EQ(entries_.calls, std::vector<std::string>{"delete 2 Classic"}) << "the tap on Delete on the turned screen";
}

// The two screens keep the same dpi-to-width ratio: 240x320 at 96 dpi and 480x640 at 192 dpi.
INSTANTIATE_TEST_SUITE_P(Screens, NameListSheetTurned,
                         ::testing::Values(SheetScreen{"S240x320", 240, 320, 96}, SheetScreen{"S480x640", 480, 640, 192}),
                         [](const ::testing::TestParamInfo<SheetScreen>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zb::testing
