// Moving the library: to another folder of the device and onto a storage card, over a stale
// file, onto its own path written in another case, without an open database, and a move whose
// copy fails half way, which leaves the library where it was. The moving window's bar follows
// the reports (the common controls are stood in for by recording classes).
#include <gtest/gtest.h>

#include <algorithm>

#include <signal.h>
#include <sys/resource.h>

#include "library_fixture.h"
#include "library_move_window.h"

namespace {

using namespace libtest;

// Gathers the percentages a move reports: Record is the callback handed to MoveLibrary, with the
// Progress itself passed back as the void* context. Rises uses is_sorted, so a repeated percentage
// still counts as rising.
struct Progress {
  std::vector<int> reports;
  static void Record(int percent, void* self) { static_cast<Progress*>(self)->reports.push_back(percent); }
  bool Rises() const { return std::is_sorted(reports.begin(), reports.end()); }
  bool Has(int percent) const { return std::find(reports.begin(), reports.end(), percent) != reports.end(); }
};

// Each test starts with the library open at kPath, listening for LIBEVENT_OPENED, and holding
// rows_ songs that another program could read from the file.
class LibraryMoveTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    OpenLibrary();
    events_.Listen(library_, LIBEVENT_OPENED);
    // The rows go in inside one scan batch, so they reach the file together when the bit clears
    // below.
    library_->ChangeMode(LIBMODE_SCAN, 0);
    for (int i = 0; i < rows_; ++i) {
      Exec("insert into media values (NULL, '\\Storage Card\\t" + std::to_string(i) + ".mp3', 1, " +
           std::to_string(i) + ", 0, 0, datetime('now'));");
    }
    library_->ChangeMode(0, LIBMODE_SCAN);
  }
  // The library, open where it says it is, with every row.
  void ExpectWholeAt(const std::u16string& path) {
    EXPECT_EQ(library_->DatabasePath(), path);
    // The open and suspended fields start at 9 so that a GetStatus which left them unset would
    // fail the checks that follow.
    MEDIALIBRARYSTATUS status{sizeof status, 0, 9, 9};
    library_->GetStatus(&status);
    EXPECT_EQ(status.open, 1u);
    EXPECT_EQ(status.suspended, 0u);
    EXPECT_EQ(Scalar(u"select count(*) from media where source like '\\Storage Card\\t%';"), rows_);
    // A healthy file yields exactly one integrity_check row, reading 'ok'; any damage yields other
    // rows instead.
    EXPECT_EQ(Scalar(u"select count(*) from (select 1 from pragma_integrity_check where integrity_check='ok');"), 1);
  }

  int rows_ = 50;
  EventRecorder events_;
  Progress progress_;
};

struct MoveCase {
  const char* name;
  const char16_t* target;
  // "card:Library" stands for the folder Library on the storage card; any other value is a folder
  // under the device root.
  const char* hostFolder;  // relative to the device root, or "card:" + folder on the storage card
  bool staleFileThere;     // an old file at the target forces the copy
};

TEST_F(LibraryMoveTest, TheDatabaseMovesAndOpensAtItsNewPlace) {
  const MoveCase cases[] = {
      {"another folder", u"\\Moved\\metadata.db", "Moved", false},
      {"a storage card", u"\\Storage Card\\Library\\metadata.db", "card:Library", false},
      {"over a stale file", u"\\Other\\metadata.db", "Other", true},
      {"onto the card over a stale file", u"\\Storage Card\\Old\\metadata.db", "card:Old", true},
  };
  // The cases run in a chain: each one moves the library from wherever the case before it left it,
  // so fromHost always names the file currently in use.
  std::u16string from = kPath;
  fs::path fromHost = HostDb();
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = c.hostFolder;
    // The rfind at position 0 is a prefix test, and substr(5) strips the five characters of
    // "card:", so "card:Old" becomes the card's folder Old.
    const fs::path hostFolder = folder.rfind("card:", 0) == 0 ? device_.card() / folder.substr(5) : device_.Host(folder);
    fs::create_directories(hostFolder);
    const fs::path target = hostFolder / "metadata.db";
    // A file already at the target keeps the move from simply renaming, so the copy path is
    // exercised.
    if (c.staleFileThere) std::ofstream(target) << "an old library";
    progress_.reports.clear();
    events_.raised.clear();

    // MoveLibrary returns 1 when the library ends up open at the target, and 0 when it stays where
    // it was.
    EXPECT_EQ(library_->MoveLibrary(c.target, Progress::Record, &progress_), 1);
    ExpectWholeAt(c.target);
    EXPECT_FALSE(fs::exists(fromHost)) << "the source went";
    EXPECT_FALSE(fs::exists(fromHost.string() + "-journal"));
    // A ".moving" file beside the target would be a copy left half done.
    EXPECT_FALSE(fs::exists(target.string() + ".moving"));
    EXPECT_TRUE(progress_.Rises());
    for (int step : {0, 5, 10, 80, 90, 100}) EXPECT_TRUE(progress_.Has(step)) << step;
    EXPECT_EQ(progress_.reports.back(), 100);
    // The library reopens exactly once, at its new place; a second OPENED event would mean it also
    // reopened at the old one.
    EXPECT_EQ(events_.Events(), std::vector<DWORD>{LIBEVENT_OPENED});
    // The shell gives up at once on a lock it cannot take, so "locked" in its output shows that
    // the library now holds the file at the new place.
    EXPECT_NE(Shell(target, ".timeout 0\nselect count(*) from media;").find("locked"), std::string::npos);
    from = c.target;
    fromHost = target;
  }
  // Closing releases the lock, so the shell can read the last target.
  CloseLibrary();
  EXPECT_EQ(ShellValue(fromHost, "select count(*) from media;"), std::to_string(rows_));
}

TEST_F(LibraryMoveTest, OpenBatchesAreEndedAndTakenUpAgain) {
  // The hold batch is still open when the move begins, with one uncommitted row in it.
  library_->ChangeMode(LIBMODE_HOLD, 0);
  Exec("insert into media values (NULL, '\\held.mp3', 1, 0, 0, 0, datetime('now'));");
  fs::create_directories(device_.Host("Moved"));
  EXPECT_EQ(library_->MoveLibrary(u"\\Moved\\metadata.db", nullptr, nullptr), 1);
  // After the move the bit is set again, so the batch has been opened anew on the new connection.
  EXPECT_EQ(library_->Mode(), DWORD(LIBMODE_HOLD));
  EXPECT_EQ(library_->ItemExists(u"\\held.mp3"), S_OK) << "the batch was committed before the move";
  library_->ChangeMode(0, LIBMODE_HOLD);
}

TEST_F(LibraryMoveTest, ItsOwnPathInAnotherCaseIsNoMove) {
  // The same path in other letter cases counts as the current file: the only reports are the first
  // and the last.
  EXPECT_EQ(library_->MoveLibrary(u"\\LIBRARY\\Metadata.DB", Progress::Record, &progress_), 1);
  EXPECT_EQ(progress_.reports, (std::vector<int>{0, 100}));
  ExpectWholeAt(kPath);
  EXPECT_TRUE(fs::exists(HostDb()));
  // No OPENED event, so the library was not closed and opened again.
  EXPECT_TRUE(events_.raised.empty());
}

TEST_F(LibraryMoveTest, WithoutAPathNothingHappens) {
  EXPECT_EQ(library_->MoveLibrary(nullptr, Progress::Record, &progress_), 0);
  EXPECT_TRUE(progress_.reports.empty());
  ExpectWholeAt(kPath);
}

// The copy runs out of room half way: the source stays whole, the library opens where it was,
// and nothing half-written is left at the target.
TEST_F(LibraryMoveTest, AMoveThatFailsHalfWayLeavesTheLibraryWhereItWas) {
  library_->ChangeMode(LIBMODE_SCAN, 0);
  const std::string padding(1500, 'p');
  // 600 rows of about 1500 bytes each, roughly 900000 bytes in all, are enough to pass the 600000
  // asserted below.
  for (int i = 0; i < 600; ++i) Exec("insert into str_data values (NULL, '" + padding + std::to_string(i) + "', 1500, 1);");
  library_->ChangeMode(0, LIBMODE_SCAN);
  const uintmax_t size = fs::file_size(HostDb());
  ASSERT_GT(size, 600000u);
  fs::create_directories(device_.Host("Full"));
  const fs::path target = device_.Host("Full/metadata.db");
  // As in the chained cases, the stale file blocks the rename, so the move has to copy byte by
  // byte.
  std::ofstream(target) << "an old library";  // the rename fails, the copy runs

  rlimit previous{};
  getrlimit(RLIMIT_FSIZE, &previous);
  // SIGXFSZ is ignored so that a write past the limit fails with an error rather than killing the
  // test process.
  sighandler_t handler = signal(SIGXFSZ, SIG_IGN);
  rlimit limited = previous;
  // Halving the file-size limit lets the copy stop near the middle of the file.
  limited.rlim_cur = size / 2;
  setrlimit(RLIMIT_FSIZE, &limited);
  const int moved = library_->MoveLibrary(u"\\Full\\metadata.db", Progress::Record, &progress_);
  // The limit and the signal handler are restored before any ASSERT can return early, so the later
  // tests run without them.
  setrlimit(RLIMIT_FSIZE, &previous);
  signal(SIGXFSZ, handler);

  EXPECT_EQ(moved, 0);
  ExpectWholeAt(kPath);
  EXPECT_EQ(Scalar(u"select count(*) from str_data;"), 600);
  // The progress stops where the copy failed: a failed move never shows as done.
  ASSERT_FALSE(progress_.reports.empty());
  EXPECT_FALSE(progress_.Has(100));
  // The percentages after 80 (80, 90, 100) belong to the steps after the copy; stopping below 80
  // places the failure inside the copy.
  EXPECT_LT(progress_.reports.back(), 80);
  EXPECT_TRUE(progress_.Rises());
  EXPECT_TRUE(events_.raised.empty()) << "no new place was opened";
  EXPECT_FALSE(fs::exists(device_.Host("Full/metadata.db.moving")));
  std::ifstream stale(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stale), {}), "an old library") << "the old file is untouched";
  CloseLibrary();
  // The source file has the same size as before, so the failed move neither grew it nor shrank it.
  EXPECT_EQ(fs::file_size(HostDb()), size);
  EXPECT_EQ(ShellValue(HostDb(), "PRAGMA integrity_check;"), "ok");
}

// A scan batch that never reached the file (writing stopped inside it) is stored again by the
// scan once the library opens at its new place, as it is after the retry's reopen.
TEST_F(LibraryMoveTest, ABatchLostBeforeTheMoveHasTheScanStartOverAtTheNewPlace) {
  library_->ChangeMode(LIBMODE_TEMP_TAGS, 0);
  Exec("insert into media values (NULL, '\\lost.mp3', 1, 0, 0, 0, datetime('now'));");
  Exec("PRAGMA max_page_count = " + std::to_string(Scalar(u"PRAGMA page_count;")) + ";");
  const std::string row(3000, 'x');
  for (int i = 0; i < 500 && !library_->WriteSuspended(); ++i)
    Exec("insert into media values (NULL, '" + row + std::to_string(i) + "', 1, 0, 0, 0, 0);");
  ASSERT_TRUE(library_->WriteSuspended());
  // The batch rolls back with E_FAIL while writing is suspended, and its songs never reach the
  // file.
  ASSERT_EQ(library_->ChangeMode(0, LIBMODE_TEMP_TAGS), E_FAIL);
  // Only the calls the move itself makes are counted from here on.
  sink_.calls.clear();
  fs::create_directories(device_.Host("Moved"));
  EXPECT_EQ(library_->MoveLibrary(u"\\Moved\\metadata.db", nullptr, nullptr), 1);
  // Opening at the new place lifts the suspension that the full store caused.
  EXPECT_FALSE(library_->WriteSuspended());
  EXPECT_EQ(std::count(sink_.calls.begin(), sink_.calls.end(), "opened"), 1) << "the scan starts over";
}

TEST_F(LibraryMoveTest, ALibraryWithoutADatabaseOpensAtTheNewPlace) {
  CloseLibrary();
  fs::remove_all(device_.Host("Library"));
  // With the folder gone the library opens with no database, so the move has nothing to copy.
  OpenLibrary();  // its folder is gone: no database
  sink_.calls.clear();
  fs::create_directories(device_.Host("Back"));
  EXPECT_EQ(library_->MoveLibrary(u"\\Back\\metadata.db", Progress::Record, &progress_), 1);
  // Unlike a move of an existing file there is no 5 step, and 10 is followed directly by 80.
  EXPECT_EQ(progress_.reports, (std::vector<int>{0, 10, 80, 90, 100}));
  EXPECT_EQ(library_->DatabasePath(), u"\\Back\\metadata.db");
  EXPECT_EQ(library_->ItemExists(u"\\x"), E_FAIL);
  // The file at the new place is a fresh database carrying schema 23 and no songs, so the lookup
  // of "\\x" above fails.
  EXPECT_EQ(Scalar(u"select value from config where name='schema';"), 23);
  EXPECT_EQ(sink_.calls.front(), "opened");
}

// ---- The moving window ----

struct Recorded {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// The window procedure has no pointer back to the test, so the bar's messages collect in a global
// that each test clears.
std::vector<Recorded> g_bar;

LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only messages at WM_USER and above are kept: these are the bar's own messages, PBM_SETRANGE at
  // WM_USER+1 and PBM_SETPOS at WM_USER+2.
  if (message >= WM_USER) g_bar.push_back({message, wParam, lParam});
  return DefWindowProcW(window, message, wParam, lParam);
}

class MovingWindowTest : public LibraryMoveTest {
 protected:
  void SetUp() override {
    LibraryMoveTest::SetUp();
    g_bar.clear();
    // The window system and the common controls do not have these classes yet: plain stand-ins,
    // the bar's recording what it is told.
    WNDCLASSW existing{};
    if (GetClassInfoW(nullptr, u"msctls_progress32", &existing)) GTEST_SKIP() << "the common controls have a bar now";
    if (!GetClassInfoW(nullptr, u"STATIC", &existing)) {
      WNDCLASSW plain{};
      plain.lpfnWndProc = DefWindowProcW;
      plain.lpszClassName = u"STATIC";
      ASSERT_NE(RegisterClassW(&plain), 0);
      // The flag records that this test registered STATIC, so TearDown removes only the class it
      // added.
      registeredStatic_ = true;
    }
    WNDCLASSW bar{};
    bar.lpfnWndProc = BarProc;
    bar.lpszClassName = u"msctls_progress32";
    ASSERT_NE(RegisterClassW(&bar), 0);
    WNDCLASSW main{};
    main.lpfnWndProc = DefWindowProcW;
    main.lpszClassName = u"ZonbrelTestMain";
    ASSERT_NE(RegisterClassW(&main), 0);
    // The parent spans x 0 to 240 and y 26 to 294; the expected window position below is computed
    // from these numbers.
    parent_ = CreateWindowExW(0, u"ZonbrelTestMain", u"", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    if (parent_) DestroyWindow(parent_);
    // The classes are unregistered after the parent is destroyed, so the next test can register
    // them again.
    for (const char16_t* name : {u"msctls_progress32", u"ZonbrelTestMain"}) UnregisterClassW(name, nullptr);
    if (registeredStatic_) UnregisterClassW(u"STATIC", nullptr);
    LibraryMoveTest::TearDown();
  }
  HWND parent_ = nullptr;
  bool registeredStatic_ = false;
};

TEST_F(MovingWindowTest, TheWindowSitsOverTheMainWindowAndItsBarFollowsTheMove) {
  HWND window = CreateMovingLibraryWindow(parent_);
  ASSERT_NE(window, nullptr);
  WCHAR caption[64] = {};
  GetWindowTextW(window, caption, 64);
  EXPECT_EQ(std::u16string(caption), u"Moving Library...");
  EXPECT_EQ(GetWindow(window, GW_OWNER), parent_);
  EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(IsWindowVisible(window));
  RECT r{};
  GetWindowRect(window, &r);
  const int width = GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
  const int height = GetSystemMetrics(SM_CYCAPTION) * 2;
  EXPECT_EQ(r.right - r.left, width);
  EXPECT_EQ(r.bottom - r.top, height);
  // The window is centred across the parent: on a 240-pixel screen it is 180 wide, so left is
  // (240-180)/2 = 30.
  EXPECT_EQ(r.left, (240 - width) / 2);
  // It sits a quarter of the way down the parent: with a 26-pixel caption the height is 52, so top
  // is 26 + (268-52)/4 = 80.
  EXPECT_EQ(r.top, 26 + (268 - height) / 4);
  HWND bar = GetWindow(window, GW_CHILD);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetWindowLongW(bar, GWL_ID), 1);
  RECT barRect{};
  GetClientRect(bar, &barRect);
  // The bar, with control id 1, fills the whole client area of the window.
  EXPECT_EQ(barRect.right, width);
  EXPECT_EQ(barRect.bottom, height);
  // On creation the bar is told only its range, 0 to 100, before any position.
  ASSERT_EQ(g_bar.size(), 1u);
  EXPECT_EQ(g_bar[0].message, UINT(WM_USER + 1)) << "the range";
  EXPECT_EQ(g_bar[0].lParam, MAKELPARAM(0, 100));

  g_bar.clear();
  fs::create_directories(device_.Host("Moved"));
  // ReportMoveProgress receives the window as its context and forwards each percentage to the bar
  // as a position.
  EXPECT_EQ(library_->MoveLibrary(u"\\Moved\\metadata.db", ReportMoveProgress, window), 1);
  std::vector<int> positions;
  for (const Recorded& m : g_bar) {
    EXPECT_EQ(m.message, UINT(WM_USER + 2));
    positions.push_back(static_cast<int>(m.wParam));
  }
  ASSERT_FALSE(positions.empty());
  EXPECT_EQ(positions.front(), 0);
  EXPECT_EQ(positions.back(), 100);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  DestroyWindow(window);
  // A report that arrives after the window is destroyed must be ignored rather than fail.
  ReportMoveProgress(50, window);  // a window that is gone is left alone
}

}  // namespace
