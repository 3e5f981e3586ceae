// Property sheets as a trace: what the sheet asks its callback and tells its pages, in order,
// while a script taps tabs, presses keys and the sheet's buttons. Pages answer from a table, so
// the vetoes (kill-active, query-cancel, a refused apply or activation) show in the trace.
#include <csignal>
#include <cstdio>
#include <deque>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

#include "cc_support.h"
#include "gwes/controls/ctl_common.h"
#include "resources/ids.h"

// environ is handed to posix_spawn so the child runs with this process's environment.
extern char** environ;

namespace {

// A private message that runs the next script step. Each step posts it again, so steps run one per
// pass of the sheet's message loop.
constexpr UINT kStep = WM_APP + 0x177;

// One thing the script does to the running sheet.
enum class Do { PressOk, PressCancel, TapTab1Down, TapTab1Up, TapOkDown, TapOkUp, Enter, Escape, SelectC, Current, SaveEnter };

// The callbacks here get no context of their own, so they all share this state. trace is built in
// order. answers gives each "page:CODE" key its replies front first. steps run one per kStep.
// sheetProc is the sheet's own procedure, saved when the sheet is subclassed.
struct Script {
  std::vector<std::string> trace;
  std::map<std::string, std::deque<LRESULT>> answers;  // "A:KILLACTIVE" → the answers, in turn
  std::vector<std::function<void(HWND)>> steps;
  size_t next = 0;
  int idle = 0;  // steps asked for after the script ran out
  WNDPROC sheetProc = nullptr;
  HWND sheet = nullptr;
  std::vector<HWND> sizedPages;  // the pages told WM_SIZE
};

// One static Script reached by every callback. SetUp and each trace case reset it by assigning a
// fresh Script.
Script& Sheet() {
  static Script script;
  return script;
}

// The name is the string Page put in the record's lParam, stored in DWL_USER at WM_INITDIALOG.
// Before that a page reads as "?".
std::string PageName(HWND page) {
  const char* name = reinterpret_cast<const char*>(GetWindowLongW(page, DWL_USER));
  return name ? name : "?";
}

// Only these five codes are traced. Any other code returns an empty name, which PageProc leaves
// unanswered.
std::string CodeName(UINT code) {
  switch (code) {
    case PSN_SETACTIVE: return "SETACTIVE";
    case PSN_KILLACTIVE: return "KILLACTIVE";
    case PSN_APPLY: return "APPLY";
    case PSN_RESET: return "RESET";
    case PSN_QUERYCANCEL: return "QUERYCANCEL";
    default: return "";
  }
}

INT_PTR CALLBACK PageProc(HWND page, UINT m, WPARAM w, LPARAM l) {
  Script& run = Sheet();
  switch (m) {
    case WM_INITDIALOG: {
      const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(l);
      // The record's lParam is the name pointer from Page.
      SetWindowLongW(page, DWL_USER, record->lParam);
      run.trace.push_back(PageName(page) + ":INIT");
      return TRUE;
    }
    case WM_SIZE:
      run.sizedPages.push_back(page);
      return FALSE;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const PSHNOTIFY*>(l);
      const std::string code = CodeName(n->hdr.code);
      if (code.empty()) return FALSE;
      EXPECT_EQ(n->hdr.hwndFrom, GetParent(page)) << "the sheet sends the notifications";
      const std::string key = PageName(page) + ":" + code;
      // An apply with lParam zero would be traced with "(now)"; no case below expects one.
      if (n->hdr.code == PSN_APPLY && n->lParam) {
        run.trace.push_back(key);  // the apply of OK, which closes the sheet
      } else {
        run.trace.push_back(key + (n->hdr.code == PSN_APPLY ? "(now)" : ""));
      }
      // The answer is 0 when a key has no replies or they are used up. So {"A:KILLACTIVE", TRUE}
      // refuses only the first kill-active, and the second tab tap in that case moves on to B.
      LRESULT answer = 0;
      auto& queue = run.answers[key];
      if (!queue.empty()) {
        answer = queue.front();
        queue.pop_front();
      }
      // The reply goes in DWL_MSGRESULT. Returning TRUE tells the dialog manager the message was
      // handled.
      SetWindowLongW(page, DWL_MSGRESULT, answer);
      return TRUE;
    }
    // Only page B answers, with 77. Other pages return FALSE, which leaves the query to the
    // sheet's next page.
    case PSM_QUERYSIBLINGS:
      if (PageName(page) == "B") {
        SetWindowLongW(page, DWL_MSGRESULT, 77);
        return TRUE;
      }
      return FALSE;
    case WM_COMMAND:
      // A nonzero lParam means a control sent the command. The OK is posted, so the button's own
      // message finishes before the sheet closes.
      if (LOWORD(w) == IDOK && l) {  // the page's own OK button closes the sheet as OK
        PostMessageW(GetParent(page), PSM_PRESSBUTTON, PSBTN_OK, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// kStep runs one step and posts itself again; every other message goes to the sheet's saved
// procedure. Once the steps run out, idle passes are counted, and after 50 the test fails and the
// dialog ends with 99.
LRESULT CALLBACK DriverProc(HWND sheet, UINT m, WPARAM w, LPARAM l) {
  Script& run = Sheet();
  if (m != kStep) return CallWindowProcW(run.sheetProc, sheet, m, w, l);
  if (run.next < run.steps.size()) {
    run.steps[run.next++](sheet);
  } else if (++run.idle > 50) {
    ADD_FAILURE() << "the sheet is still open after the script";
    EndDialog(sheet, 99);
    return 0;
  }
  // The step is posted again even after the last one, so a sheet kept open by a veto is caught by
  // the idle count.
  PostMessageW(sheet, kStep, 0, 0);
  return 0;
}

int CALLBACK SheetCallback(HWND sheet, UINT m, LPARAM l) {
  Script& run = Sheet();
  switch (m) {
    case PSCB_PRECREATE:
      run.trace.push_back("sheet:PRECREATE");
      // PRECREATE comes before the window exists: the handle is null and l is the template.
      EXPECT_EQ(sheet, nullptr);
      EXPECT_NE(l, 0) << "the sheet's template";
      return 0;
    case PSCB_INITIALIZED:
      run.trace.push_back("sheet:INITIALIZED");
      run.sheet = sheet;
      // The sheet is subclassed once it is initialised, and the first step is posted from here.
      run.sheetProc = reinterpret_cast<WNDPROC>(SetWindowLongW(sheet, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(DriverProc)));
      PostMessageW(sheet, kStep, 0, 0);
      return 0;
    case PSCB_GETVERSION:
      run.trace.push_back("sheet:GETVERSION");
      return 0x20C;
    case PSCB_GETTITLE: {
      run.trace.push_back("sheet:GETTITLE");
      const std::u16string title = u"Zonbrel Settings";
      // The title text is copied into the buffer in l; the test of the window's title reads it
      // back.
      std::copy(title.begin(), title.end(), reinterpret_cast<char16_t*>(l));
      return 0;
    }
    default:
      return 0;
  }
}

POINT ScreenPoint(HWND hwnd, POINT at) {
  ClientToScreen(hwnd, &at);
  return at;
}

// The middle of tab index's rectangle, turned into screen coordinates for raw stylus input.
POINT TabPoint(HWND sheet, int index) {
  HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  RECT r{};
  SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  return ScreenPoint(tabs, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// The OK box is found within a strip of TitleStripHeight at the top of the sheet's client, and its
// middle is returned on the screen.
POINT OkPoint(HWND sheet) {
  RECT client;
  GetClientRect(sheet, &client);
  const RECT box = zb::wm::TitleOkBox(RECT{client.left, client.top, client.right, client.top + zb::wm::TitleStripHeight()});
  return ScreenPoint(sheet, POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2});
}

void Stylus(zb::input::Kind kind, POINT at) { zb::input::Deliver({kind, at.x, at.y}); }

// Stylus Down and Up are separate steps, so the sheet handles the press before the release
// arrives.
std::function<void(HWND)> StepFor(Do what) {
  using zb::input::Kind;
  switch (what) {
    case Do::PressOk: return [](HWND sheet) { PropSheet_PressButton(sheet, PSBTN_OK); };
    case Do::PressCancel: return [](HWND sheet) { PropSheet_PressButton(sheet, PSBTN_CANCEL); };
    case Do::TapTab1Down: return [](HWND sheet) { Stylus(Kind::StylusDown, TabPoint(sheet, 1)); };
    case Do::TapTab1Up: return [](HWND sheet) { Stylus(Kind::StylusUp, TabPoint(sheet, 1)); };
    case Do::TapOkDown: return [](HWND sheet) { Stylus(Kind::StylusDown, OkPoint(sheet)); };
    case Do::TapOkUp: return [](HWND sheet) { Stylus(Kind::StylusUp, OkPoint(sheet)); };
    case Do::Enter: return [](HWND) { dtest::Key(VK_RETURN); };
    case Do::Escape: return [](HWND) { dtest::Key(VK_ESCAPE); };
    case Do::SaveEnter:
      return [](HWND sheet) {
        // The page's own Save button (IDOK) gets the focus, so Enter presses it inside the page.
        SetFocus(GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), IDOK));
        dtest::Key(VK_RETURN);
      };
    case Do::SelectC: return [](HWND sheet) { SendMessageW(sheet, PSM_SETCURSEL, 2, 0); };
    case Do::Current:
      return [](HWND sheet) { Sheet().trace.push_back("current:" + PageName(PropSheet_GetCurrentPageHwnd(sheet))); };
  }
  return nullptr;
}

class PropertySheetTest : public cctest::CommonControlTest {
 protected:
  void SetUp() override {
    CommonControlTest::SetUp();
    // The shared script is reset, so a previous test's trace and steps do not carry over.
    Sheet() = Script{};
    // Template a_ holds edit 1100 and push button IDOK ("Save"), and gives the tab title
    // "General". Template b_ holds only check box 1200 and has an empty title.
    a_ = dtest::Template::Dialog(WS_POPUP | WS_CAPTION, 0, 0, 120, 60, u"General", 2);
    a_.Item(ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 4, 4, 80, 12, 1100, dtest::kEdit, u"text");
    a_.Item(BS_PUSHBUTTON | WS_TABSTOP, 4, 20, 40, 14, IDOK, dtest::kButton, u"Save");
    b_ = dtest::Template::Dialog(WS_POPUP, 0, 0, 120, 60, u"", 1);
    b_.Item(BS_AUTOCHECKBOX | WS_TABSTOP, 4, 4, 80, 10, 1200, dtest::kButton, u"Loud");
  }

  // PSP_DLGINDIRECT takes the template from memory through t.get(). a_ and b_ are members, so
  // their templates outlive the test.
  PROPSHEETPAGEW Page(const char* name, const dtest::Template& t) {
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof page;
    page.dwFlags = PSP_DLGINDIRECT;
    page.pResource = t.get();
    page.pfnDlgProc = PageProc;
    page.lParam = reinterpret_cast<LPARAM>(name);
    return page;
  }

  // Three pages: A from memory titled by its template, B from memory with a title of its own,
  // C from a resource (the extended layout) titled from the string table.
  std::vector<HPROPSHEETPAGE> ThreePages() {
    PROPSHEETPAGEW a = Page("A", a_);
    PROPSHEETPAGEW b = Page("B", b_);
    b.dwFlags |= PSP_USETITLE;
    b.pszTitle = u"Vis";
    PROPSHEETPAGEW c = Page("C", a_);
    // Assigning dwFlags drops PSP_DLGINDIRECT. In the Win32 record pszTemplate shares storage with
    // pResource, so C is loaded from the resource instead.
    c.dwFlags = PSP_USETITLE;
    c.pszTemplate = MAKEINTRESOURCEW(IDD_PAGE_EX);
    c.pszTitle = MAKEINTRESOURCEW(IDS_PAGE_TITLE);
    return {CreatePropertySheetPageW(&a), CreatePropertySheetPageW(&b), CreatePropertySheetPageW(&c)};
  }

  INT_PTR Show(std::vector<HPROPSHEETPAGE> pages, DWORD flags = 0) {
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    // PSH_MAXIMIZE makes the sheet fill the work area, as tested below. PSH_NOAPPLYNOW leaves the
    // sheet without an Apply button.
    header.dwFlags = PSH_USECALLBACK | PSH_NOAPPLYNOW | PSH_MAXIMIZE | flags;
    header.hwndParent = parent_;
    header.pszCaption = u"Options";
    header.nPages = static_cast<UINT>(pages.size());
    header.phpage = pages.data();
    header.pfnCallback = SheetCallback;
    // The call is modal and returns when the sheet closes: 1 after OK, 0 after Cancel in the cases
    // below.
    return PropertySheetW(&header);
  }

  dtest::Template a_, b_;
};

struct TraceCase {
  const char* what;
  std::vector<std::pair<std::string, LRESULT>> answers;
  std::vector<Do> script;
  INT_PTR result;
  std::vector<std::string> trace;  // after the start, which every case shares
};

// Every run starts with the four callback stages, then the first page's creation and activation.
const std::vector<std::string> kStart{"sheet:PRECREATE", "sheet:INITIALIZED", "sheet:GETVERSION", "sheet:GETTITLE",
                                      "A:INIT",          "A:SETACTIVE"};

// Each case lists the replies fed to the pages, the script, the result expected from the sheet and
// the trace after kStart. A page never shown, such as C in the first case, gets no INIT and no
// APPLY.
const TraceCase kTraces[] = {
    {"OK applies every page that has a window; a page never shown has none",
     {},
     {Do::TapTab1Down, Do::TapTab1Up, Do::PressOk},
     1,
     {"A:KILLACTIVE", "B:INIT", "B:SETACTIVE", "B:KILLACTIVE", "A:APPLY", "B:APPLY"}},
    {"a kill-active veto keeps the page when a tab is tapped",
     {{"A:KILLACTIVE", TRUE}},
     {Do::TapTab1Down, Do::TapTab1Up, Do::Current, Do::TapTab1Down, Do::TapTab1Up, Do::Current, Do::PressOk},
     1,
     {"A:KILLACTIVE", "current:A", "A:KILLACTIVE", "B:INIT", "B:SETACTIVE", "current:B", "B:KILLACTIVE", "A:APPLY",
      "B:APPLY"}},
    {"a kill-active veto stops OK before any apply",
     {{"A:KILLACTIVE", TRUE}},
     {Do::PressOk, Do::Current, Do::Enter},
     1,
     {"A:KILLACTIVE", "current:A", "A:KILLACTIVE", "A:APPLY"}},
    {"a query-cancel veto keeps the sheet; the next Cancel resets every page",
     {{"B:QUERYCANCEL", TRUE}},
     {Do::TapTab1Down, Do::TapTab1Up, Do::Escape, Do::Current, Do::PressCancel},
     0,
     {"A:KILLACTIVE", "B:INIT", "B:SETACTIVE", "B:QUERYCANCEL", "current:B", "B:QUERYCANCEL", "A:RESET", "B:RESET"}},
    {"an invalid apply brings its page to the front and keeps the sheet",
     {{"A:APPLY", PSNRET_INVALID}},
     {Do::TapTab1Down, Do::TapTab1Up, Do::PressOk, Do::Current, Do::PressOk},
     1,
     {"A:KILLACTIVE", "B:INIT", "B:SETACTIVE", "B:KILLACTIVE", "A:APPLY", "A:SETACTIVE", "current:A", "A:KILLACTIVE",
      "A:APPLY", "B:APPLY"}},
    {"an invalid apply that keeps the page stops the apply where it is",
     {{"A:APPLY", PSNRET_INVALID_NOCHANGEPAGE}},
     {Do::TapTab1Down, Do::TapTab1Up, Do::PressOk, Do::Current, Do::PressCancel},
     0,
     {"A:KILLACTIVE", "B:INIT", "B:SETACTIVE", "B:KILLACTIVE", "A:APPLY", "current:B", "B:QUERYCANCEL", "A:RESET",
      "B:RESET"}},
    {"a page that refuses to be entered leaves the old page current, told again",
     {{"B:SETACTIVE", -1}},
     {Do::TapTab1Down, Do::TapTab1Up, Do::Current, Do::PressOk},
     1,
     {"A:KILLACTIVE", "B:INIT", "B:SETACTIVE", "A:SETACTIVE", "current:A", "A:KILLACTIVE", "A:APPLY", "B:APPLY"}},
    {"the title strip's ok box is OK",
     {},
     {Do::TapOkDown, Do::TapOkUp},
     1,
     {"A:KILLACTIVE", "A:APPLY"}},
    {"Enter on a page's own button presses that button, in the page",
     {},
     {Do::SaveEnter},
     1,
     {"A:KILLACTIVE", "A:APPLY"}},
    {"PSM_SETCURSEL reaches the resource page",
     {},
     {Do::SelectC, Do::Current, Do::PressOk},
     1,
     {"A:KILLACTIVE", "C:INIT", "C:SETACTIVE", "current:C", "C:KILLACTIVE", "A:APPLY", "C:APPLY"}},
};

// Each case starts a fresh Script, loads its replies and steps, and shows three newly created
// pages.
TEST_F(PropertySheetTest, NotificationOrder) {
  for (const TraceCase& c : kTraces) {
    SCOPED_TRACE(c.what);
    Sheet() = Script{};
    for (const auto& [key, answer] : c.answers) Sheet().answers[key].push_back(answer);
    for (Do step : c.script) Sheet().steps.push_back(StepFor(step));
    EXPECT_EQ(Show(ThreePages()), c.result);
    std::vector<std::string> expected = kStart;
    expected.insert(expected.end(), c.trace.begin(), c.trace.end());
    EXPECT_EQ(Sheet().trace, expected);
    // After the sheet returns, its window must be gone and its owner enabled again.
    EXPECT_FALSE(IsWindow(Sheet().sheet));
    EXPECT_TRUE(IsWindowEnabled(parent_)) << "the owner is enabled again";
  }
}

TEST_F(PropertySheetTest, SheetFillsTheWorkAreaWithPagesAboveTheirTabs) {
  // The steps run inside the modal loop. A failed ASSERT returns from that step's lambda only, and
  // later steps still run.
  Sheet().steps.push_back([this](HWND sheet) {
    RECT work{}, r{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(sheet, &r);
    EXPECT_EQ(r.left, work.left);
    EXPECT_EQ(r.top, work.top);
    EXPECT_EQ(r.right, work.right);
    EXPECT_EQ(r.bottom, work.bottom);
    EXPECT_EQ(dtest::TextOf(sheet), u"Zonbrel Settings") << "the callback's title";
    EXPECT_FALSE(IsWindowEnabled(parent_)) << "modal over its owner";
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    ASSERT_TRUE(IsWindowVisible(tabs));
    const char16_t* titles[] = {u"General", u"Vis", u"From table"};
    ASSERT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
    for (int i = 0; i < 3; ++i) {
      char16_t text[64] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = 64;
      SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      EXPECT_EQ(std::u16string(text), titles[i]);
    }
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    EXPECT_EQ(GetParent(page), sheet);
    const LONG_PTR style = GetWindowLongW(page, GWL_STYLE);
    EXPECT_EQ(style & (WS_CHILD | WS_CAPTION | WS_POPUP), WS_CHILD) << "a page is a child without a caption";
    EXPECT_TRUE(GetWindowLongW(page, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    RECT pageRect, tabRect;
    GetWindowRect(page, &pageRect);
    RECT first{};
    SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    // The first tab's rectangle is mapped to the screen so the page's bottom can be compared with
    // it.
    MapWindowPoints(tabs, nullptr, reinterpret_cast<POINT*>(&first), 2);
    GetWindowRect(tabs, &tabRect);
    EXPECT_GE(pageRect.top, r.top + zb::wm::TitleStripHeight()) << "below the title strip";
    EXPECT_LE(pageRect.bottom, first.top) << "above the tabs";
    ASSERT_FALSE(Sheet().sizedPages.empty());
    EXPECT_EQ(Sheet().sizedPages.back(), page) << "the page was told its size";
    EXPECT_EQ(GetFocus(), GetDlgItem(page, 1100)) << "the page's first tab stop";
    // At first only A has a window and A does not answer the query, so the result is 0.
    EXPECT_EQ(SendMessageW(sheet, PSM_QUERYSIBLINGS, 1, 2), 0) << "only pages that exist are asked";
  });
  Sheet().steps.push_back([](HWND sheet) {
    SendMessageW(sheet, PSM_SETCURSEL, 1, 0);
    EXPECT_EQ(SendMessageW(sheet, PSM_QUERYSIBLINGS, 1, 2), 77) << "B answers";
    HWND b = PropSheet_GetCurrentPageHwnd(sheet);
    EXPECT_EQ(GetFocus(), GetDlgItem(b, 1200));
    // Space toggles the focused check box. The next step checks it, after the key has been
    // handled.
    dtest::Key(VK_SPACE);
  });
  Sheet().steps.push_back([](HWND sheet) {
    HWND b = PropSheet_GetCurrentPageHwnd(sheet);
    EXPECT_EQ(SendDlgItemMessageW(b, 1200, BM_GETCHECK, 0, 0), BST_CHECKED) << "keys reach the page's controls";
    SendMessageW(sheet, PSM_SETCURSEL, 0, 0);
    HWND a = PropSheet_GetCurrentPageHwnd(sheet);
    EXPECT_FALSE(IsWindowVisible(b));
    EXPECT_TRUE(IsWindowVisible(a));
    // The tap on Save reaches PageProc, which posts PSBTN_OK, so Show returns 1.
    dtest::Tap(GetDlgItem(a, IDOK));  // the page's own button presses the sheet's OK
  });
  EXPECT_EQ(Show(ThreePages()), 1);
}

TEST_F(PropertySheetTest, OnePageHasNoTabsAndItsPageReachesTheBottom) {
  Sheet().steps.push_back([](HWND sheet) {
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    EXPECT_FALSE(IsWindowVisible(tabs));
    RECT client, page;
    GetClientRect(sheet, &client);
    GetWindowRect(PropSheet_GetCurrentPageHwnd(sheet), &page);
    MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&page), 2);
    // A gap of 0 to 4 pixels below the page is allowed.
    EXPECT_GE(client.bottom - page.bottom, 0);
    EXPECT_LE(client.bottom - page.bottom, 4) << "nothing under the page but a margin";
    PropSheet_PressButton(sheet, PSBTN_CANCEL);
  });
  PROPSHEETPAGEW a = Page("A", a_);
  EXPECT_EQ(Show({CreatePropertySheetPageW(&a)}), 0);
}

// The page callbacks and the parent's reference count follow the page records: created, made
// into a window, and released with the sheet.
std::vector<UINT> gPageCalls;

// Each message is logged and must carry page A's record. Returning nonzero from PSPCB_CREATE lets
// the page be created.
UINT CALLBACK PageCallback(HWND, UINT message, PROPSHEETPAGEW* page) {
  gPageCalls.push_back(message);
  EXPECT_EQ(page->lParam, reinterpret_cast<LPARAM>("A"));
  return 1;
}

TEST_F(PropertySheetTest, PageRecordsFromAnArrayAreCreatedAndReleasedByTheSheet) {
  gPageCalls.clear();
  UINT references = 0;
  PROPSHEETPAGEW pages[2] = {Page("A", a_), Page("B", b_)};
  // PSP_USEREFPARENT ties references to the record's life: 1 while the sheet is up, 0 after.
  pages[0].dwFlags |= PSP_USECALLBACK | PSP_USEREFPARENT;
  pages[0].pfnCallback = PageCallback;
  pages[0].pcRefParent = &references;
  Sheet().steps.push_back([&](HWND sheet) {
    EXPECT_EQ(references, 1u) << "a live record holds its reference";
    PropSheet_PressButton(sheet, PSBTN_OK);
  });
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  // With PSH_PROPSHEETPAGE, ppsp points at page records that the sheet turns into pages itself. No
  // hwndParent is set.
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK;
  header.pszCaption = u"Array";
  header.nPages = 2;
  header.ppsp = pages;
  header.pfnCallback = SheetCallback;
  EXPECT_EQ(PropertySheetW(&header), 1);
  EXPECT_EQ(references, 0u);
  EXPECT_EQ(gPageCalls, (std::vector<UINT>{PSPCB_CREATE, PSPCB_RELEASE}));
}

// Runs zbdev with `args` while this thread serves what it sends; its exit status and output.
std::pair<int, std::string> RunZbdevServing(std::vector<std::string> args) {
  // The program's path becomes argv[0], and its standard output goes to a temporary file. Every 5
  // ms this thread dispatches its messages, so the sheet can answer what the child sends, and
  // polls waitpid without blocking. After 4000 rounds the child is killed and reaped and the
  // status stays -1. Death by a signal is reported as 128 plus the signal.
  args.insert(args.begin(), ZBDEV_PATH);
  std::vector<char*> argv;
  // args is taken by value, so data() gives the writable char* that argv needs.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  FILE* out = std::tmpfile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fileno(out), 1);
  pid_t pid = -1;
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = -1;
  for (int waited = 0; started && waited < 20000; waited += 5) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) == pid) {
      status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      break;
    }
    Sleep(5);
  }
  if (started && status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  std::string text;
  // The child wrote through a duplicate of the same descriptor and moved the shared offset, so the
  // file is rewound before reading.
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(out);
  return {status, text};
}

// Another program's numbers in the sheet's messages that stand for memory here (a title's text, a
// message record, a query the pages answer) point at nothing of this process: refused, as is every
// message of the sheet's own from another program, a title from the string table too; this
// process's own text is still its text.
TEST_F(PropertySheetTest, AnotherProgramsAddressesInTheSheetsMessagesAreRefused) {
  PROPSHEETPAGEW a = Page("A", a_);
  PROPSHEETPAGEW b = Page("B", b_);
  std::vector<HPROPSHEETPAGE> pages{CreatePropertySheetPageW(&a), CreatePropertySheetPageW(&b)};
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  // PSH_MODELESS makes PropertySheetW return the sheet's handle at once. No callback or script is
  // used here.
  header.dwFlags = PSH_MODELESS | PSH_NOAPPLYNOW;
  header.hwndParent = parent_;
  header.pszCaption = u"Options";
  header.nPages = static_cast<UINT>(pages.size());
  header.phpage = pages.data();
  HWND sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
  ASSERT_NE(sheet, nullptr);
  // The handle is passed as a decimal number on the child's command line.
  const std::string handle = std::to_string(reinterpret_cast<uintptr_t>(sheet));
  const struct {
    UINT message;
    const char* what;
  } cases[] = {{PSM_SETTITLEW, "a title's text"}, {PSM_ISDIALOGMESSAGE, "a message record"},
               {PSM_QUERYSIBLINGS, "a query page B answers"}};
  for (const auto& c : cases) {
    // Each sheet message comes from the child with both parameters set to one fixed number. The
    // child must exit with 0 and print 0 as the message's result.
    const auto [status, out] = RunZbdevServing({"send", handle, std::to_string(c.message), "0x41414141", "0x41414141"});
    EXPECT_EQ(status, 0) << c.what;
    EXPECT_EQ(out, "0\n") << c.what;
  }
  WCHAR title[64] = {};
  GetWindowTextW(sheet, title, 64);
  EXPECT_EQ(std::u16string(title), u"Options");
  // A string-table id in lParam, sent from the other process, is refused too.
  const auto [status, out] =
      RunZbdevServing({"send", handle, std::to_string(PSM_SETTITLEW), "0", std::to_string(IDS_PAGE_TITLE)});
  EXPECT_EQ(status, 0);
  GetWindowTextW(sheet, title, 64);
  EXPECT_EQ(std::u16string(title), u"Options") << "a title from the string table, from another program";
  EXPECT_EQ(out, "0\n");
  SendMessageW(sheet, PSM_SETTITLEW, 0, reinterpret_cast<LPARAM>(u"Mine"));
  GetWindowTextW(sheet, title, 64);
  EXPECT_EQ(std::u16string(title), u"Mine") << "this process's own text";
  // The same id sent from this process loads the table's text.
  SendMessageW(sheet, PSM_SETTITLEW, 0, IDS_PAGE_TITLE);
  GetWindowTextW(sheet, title, 64);
  EXPECT_EQ(std::u16string(title), u"From table") << "and a title from its string table";
  DestroyWindow(sheet);
}

TEST_F(PropertySheetTest, RecordsAreCheckedAndPagesComeAndGo) {
  PROPSHEETPAGEW small = Page("A", a_);
  // A dwSize of 8 is too small for the record, so no page is made.
  small.dwSize = 8;
  EXPECT_EQ(CreatePropertySheetPageW(&small), nullptr);
  EXPECT_FALSE(DestroyPropertySheetPage(nullptr));
  PROPSHEETPAGEW b = Page("B", b_);
  HPROPSHEETPAGE extra = CreatePropertySheetPageW(&b);
  // The step captures by reference: extra lives in this test's frame while Show runs.
  Sheet().steps.push_back([&](HWND sheet) {
    HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    EXPECT_FALSE(IsWindowVisible(tabs));
    EXPECT_TRUE(SendMessageW(sheet, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(extra)));
    EXPECT_TRUE(IsWindowVisible(tabs)) << "a second page brings the tabs";
    EXPECT_TRUE(SendMessageW(sheet, PSM_SETCURSEL, 0, reinterpret_cast<LPARAM>(extra)));
    // Removing B at index 1 while it is current makes A current. With one page left, the tabs hide
    // again.
    SendMessageW(sheet, PSM_REMOVEPAGE, 1, 0);
    EXPECT_EQ(PageName(PropSheet_GetCurrentPageHwnd(sheet)), "A") << "the removed page's neighbour is current";
    EXPECT_FALSE(IsWindowVisible(tabs));
    PropSheet_PressButton(sheet, PSBTN_OK);
  });
  PROPSHEETPAGEW a = Page("A", a_);
  EXPECT_EQ(Show({CreatePropertySheetPageW(&a)}), 1);
  // B is entered and then removed, so A is told SETACTIVE again with no B:KILLACTIVE. Only A is
  // applied on OK.
  const std::vector<std::string> expected{"sheet:PRECREATE", "sheet:INITIALIZED", "sheet:GETVERSION", "sheet:GETTITLE",
                                          "A:INIT",          "A:SETACTIVE",       "A:KILLACTIVE",     "B:INIT",
                                          "B:SETACTIVE",     "A:SETACTIVE",       "A:KILLACTIVE",     "A:APPLY"};
  EXPECT_EQ(Sheet().trace, expected);
  // Removing B destroyed its handle, so destroying it again fails.
  EXPECT_FALSE(DestroyPropertySheetPage(extra)) << "the removed page was destroyed with its window";
}

}  // namespace
