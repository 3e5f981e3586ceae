// The web guide over a scripted HTTP server on 127.0.0.1: the root page from "radioUrl" with the
// player's version, pages opened from links and their entries, the loader's "GoingBack" and
// "StayInPlace" events, a search page whose text is escaped into "%QUERY%", and links from a
// hostile page that would add lines to the request.
#include <mutex>
#include <vector>

#include "browser_fixture.h"
#include "plugins/gen/testing/dialog_turn.h"
#include "scripted_server.h"

namespace zb::testing {
namespace {

// An OPML 1.0 page whose head gives the title shown for the level and whose body holds the
// outlines as given.
std::string Opml(const std::string& title, const std::string& outlines) {
  return "<?xml version=\"1.0\"?><opml version=\"1.0\"><head><title>" + title + "</title></head><body>" + outlines +
         "</body></opml>";
}

// Content-Length counts the body's bytes, so the reader knows where the HTTP/1.0 answer ends.
std::string Answer(const std::string& body) {
  return "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         body;
}

// The addresses the browser handed to the player's feed loader.
std::vector<std::u16string>& FeedAddresses() {
  // A function-local static outlives each test, so StartGuide clears it before every run.
  static std::vector<std::u16string> addresses;
  return addresses;
}
int RecordingCallback(UINT id, void* in, UINT inSize, void* out, UINT outSize) {
  // Only PLAYER_MSG_OPEN_FEED calls with input are recorded. Every call still goes on to
  // PlayerCallback, so the player behaves as it would without the recording.
  if (id == PLAYER_MSG_OPEN_FEED && in) FeedAddresses().push_back(static_cast<const WCHAR*>(in));
  return PlayerCallback(id, in, inSize, out, outSize);
}

// The path of a request head's first line.
std::string PathOf(const std::string& head) {
  // The path lies between the first and second spaces of the request line. For example, in "GET
  // /jazz.opml HTTP/1.0" start is 4 and the next space is at 14, which gives "/jazz.opml". With no
  // space, find gives npos and start wraps to 0.
  const size_t start = head.find(' ') + 1;
  return head.substr(start, head.find(' ', start) - start);
}

class BrowserWeb : public BrowserTest {
 protected:
  void SetUp() override {
    // Requests are routed by path, and each request head is recorded before it is answered.
    server_ = std::make_unique<ScriptedServer>([this](ServerConnection& c, int) {
      const std::string head = c.ReadHead();
      server_->Record(head);
      const std::string path = PathOf(head);
      const std::string base = "http://127.0.0.1:" + std::to_string(server_->Port());
      std::string body;
      // A prefix match, so the root still matches once a query such as "?v=351" is added.
      if (path.rfind("/services/radio/", 0) == 0) {
        body = Opml("Radio Guide",
                    "<outline text=\"Jazz\" type=\"link\" url=\"" + base + "/jazz.opml\"/>"
                    "<outline text=\"Going Back\" type=\"link\" url=\"" + base + "/back.opml\"/>"
                    "<outline text=\"Stay\" type=\"link\" url=\"" + base + "/stay.opml\"/>"
                    "<outline text=\"Find\" type=\"search\" url=\"" + base + "/find?q=%QUERY%\" query=\"Station name\"/>"
                    "<outline text=\"Hostile\" type=\"link\" url=\"" + base + "/x.opml&#13;&#10;Host: evil\"/>"
                    "<outline text=\"Live\" type=\"audio\" url=\"" + base + "/live.mp3\"/>");
      } else if (path == "/jazz.opml") {
        body = Opml("Jazz", "<outline text=\"Jazz One\" type=\"audio\" url=\"" + base + "/one.mp3\"/>"
                            "<outline text=\"Jazz Two\" type=\"audio\" url=\"" + base + "/two.mp3\"/>");
      } else if (path == "/back.opml" || path == "/stay.opml") {
        // The browser made the event before the request; this opens the same one.
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE,
                                    path == "/back.opml" ? u"ZonbrelBrowserGoingBack" : u"ZonbrelBrowserStayInPlace");
        if (event) {
          SetEvent(event);
          CloseHandle(event);
        }
        body = Opml(path == "/back.opml" ? "Back Page" : "Stay Page",
                    "<outline text=\"Only\" type=\"audio\" url=\"" + base + "/only.mp3\"/>");
      } else if (path.rfind("/find", 0) == 0) {
        // substr(8) skips "/find?q=", which is 8 characters, so the result row echoes the query
        // exactly as the server received it.
        body = Opml("Found", "<outline text=\"Result for " + path.substr(8) + "\" type=\"audio\" url=\"" + base +
                                 "/found.mp3\"/>");
      }
      // Unknown paths, such as the hostile link's, get an empty 404.
      c.Send(body.empty() ? "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n" : Answer(body));
    });
  }
  void StartGuide() {
    StartBrowserWith(LibrarySongs());
    FeedAddresses().clear();
    // The record's callback is replaced, so every feed address the browser hands to the player
    // passes through RecordingCallback.
    record_->hostCallback = RecordingCallback;
    // The root page URL ends in "/services/radio/" on this test's port, which the server's prefix
    // match routes to the guide page.
    WriteSettingString(*record_, u"radioUrl",
                       (u"http://127.0.0.1:" + std::u16string(ToU16(std::to_string(server_->Port()))) + u"/services/radio/").c_str());
  }
  static std::u16string ToU16(const std::string& s) { return std::u16string(s.begin(), s.end()); }
  // Paths come in the order the server recorded the requests, so index 0 is the first request the
  // browser made.
  std::vector<std::string> Paths() {
    std::vector<std::string> paths;
    for (const std::string& head : server_->Requests()) paths.push_back(PathOf(head));
    return paths;
  }
  std::unique_ptr<ScriptedServer> server_;
};

TEST_F(BrowserWeb, TheRootPageAndALinkedPageWithTheirEntries) {
  StartGuide();
  std::vector<std::string> seen;
  auto look = [&](HWND dialog) { seen.push_back(Narrow(Title(dialog)) + ":" + Joined(Rows())); };
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Web Guide"); }, look,
      [&](HWND dialog) { Open(dialog, u"Jazz"); }, look,
      [&](HWND dialog) { Back(dialog); }, look,
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "Radio Guide:Jazz|Going Back|Stay|Find|Hostile|Live");
  EXPECT_EQ(seen[1], "Jazz:Jazz One|Jazz Two");
  EXPECT_EQ(seen[2], "Radio Guide:Jazz|Going Back|Stay|Find|Hostile|Live");
  const std::vector<std::string> paths = Paths();
  ASSERT_FALSE(paths.empty());
  // The first request is for the root page, with "?v=351" added after the radioUrl setting.
  EXPECT_EQ(paths[0], "/services/radio/?v=351") << "the player's version is appended";
}

TEST_F(BrowserWeb, AnEntryOfAPagePlaysThatPageFromTheEntry) {
  StartGuide();
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Web Guide"); },
      [&](HWND dialog) { Open(dialog, u"Jazz"); },
      [&](HWND dialog) { Open(dialog, u"Jazz Two"); },
  });
  // Opening Jazz Two puts the page's two audio entries into the playlist and starts at the opened
  // one, index 1.
  ASSERT_EQ(core_->GetPlaylist()->GetCount(), 2);
  EXPECT_NE(core_->GetPlaylist()->GetItemPath(1).find(u"/two.mp3"), std::u16string::npos);
  EXPECT_EQ(core_->GetCurrentIndex(), 1);
}

TEST_F(BrowserWeb, GoingBackReplacesThePageBeforeAndStayInPlaceTheCurrentOne) {
  StartGuide();
  std::vector<std::string> seen;
  // Each look records the title and the depth, so a replaced page shows up as a depth that did not
  // grow.
  auto look = [&](HWND dialog) { seen.push_back(Narrow(Title(dialog)) + " at " + std::to_string(Navigation().depth)); };
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Web Guide"); }, look,
      [&](HWND dialog) { Open(dialog, u"Stay"); }, look,
      [&](HWND dialog) { Back(dialog); },
      [&](HWND dialog) { SendMessageW(dialog, WM_COMMAND, kCommandHome, 0); },
      [&](HWND dialog) { Open(dialog, u"Web Guide"); },
      [&](HWND dialog) { Open(dialog, u"Going Back"); }, look,
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "Radio Guide at 1");
  // Stay Page sits at depth 1, where Radio Guide was, because the StayInPlace event made the
  // loaded page replace the current one rather than open below it.
  EXPECT_EQ(seen[1], "Stay Page at 1") << "the page took the place of the root page";
  // Back Page sits at depth 0 because the GoingBack event made it replace the page before the
  // root.
  EXPECT_EQ(seen[2], "Back Page at 0") << "the page took the place of the one before the root page";
}

TEST_F(BrowserWeb, ASearchPageAsksForTheTextAndSendsItEscaped) {
  StartGuide();
  static std::u16string typed;
  // The text has outer spaces, an inner space, a non-ASCII letter and a literal "%41". Each of
  // these is checked in the address below.
  typed = u"  caf\u00E9 jazz%41  ";
  // The search dialog comes up modally; a timer types the text and presses OK.
  const UINT_PTR timer = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND search = FindWindowW(nullptr, u"Search");
    // The browser's own window is also titled "Search", so it is skipped. The prompt check below
    // then waits for the dialog that shows the query text.
    if (!search || search == Browser().dialog) return;
    WCHAR prompt[64] = {};
    GetDlgItemTextW(search, 1005, prompt, 64);
    if (std::u16string(prompt) != u"Station name") return;
    SetDlgItemTextW(search, 1002, typed.c_str());
    SendMessageW(search, WM_COMMAND, IDOK, 0);
  });
  std::string rows;
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Web Guide"); },
      [&](HWND dialog) { Open(dialog, u"Find"); },
      [&](HWND dialog) { rows = Narrow(Title(dialog)) + ":" + Joined(Rows()); },
  });
  KillTimer(nullptr, timer);
  ASSERT_FALSE(FeedAddresses().empty());
  const std::u16string expected = u"http://127.0.0.1:" + ToU16(std::to_string(server_->Port())) +
                                  u"/find?q=caf%E9+jazz%41\r\nX-Zonbrel-Search: Station name\r\n";
  EXPECT_EQ(Narrow(FeedAddresses().back()), Narrow(expected)) << "trimmed, escaped, %41 kept, the marker line kept";
  // What reached the server: the query in the request line, the marker as a header line of its own.
  std::string head;
  for (const std::string& h : server_->Requests())
    if (PathOf(h).rfind("/find", 0) == 0) head = h;
  ASSERT_FALSE(head.empty()) << "the search page was requested";
  EXPECT_EQ(PathOf(head), "/find?q=caf%E9+jazz%41");
  EXPECT_NE(head.find("\r\nX-Zonbrel-Search: Station name\r\n"), std::string::npos) << head;
  // The server echoes the query it received, so this row shows the escaped text reached the page
  // unchanged.
  EXPECT_EQ(rows, "Found:Result for caf%E9+jazz%41") << "the page the server made of it";
  WCHAR stored[64] = {};
  ReadSettingString(*record_, u"smatch", stored, sizeof stored);
  // The setting keeps the text untrimmed and unescaped, outer spaces included.
  EXPECT_EQ(std::u16string(stored), typed) << "the text is kept as typed";
}

TEST_F(BrowserWeb, CancellingTheSearchDialogLoadsNothing) {
  StartGuide();
  const UINT_PTR timer = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND search = FindWindowW(nullptr, u"Search");
    // Any Search window other than the browser's is cancelled as soon as it appears.
    if (search && search != Browser().dialog) SendMessageW(search, WM_COMMAND, IDCANCEL, 0);
  });
  std::string title;
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Web Guide"); },
      [&](HWND dialog) { Open(dialog, u"Find"); },
      [&](HWND dialog) { title = Narrow(Title(dialog)) + " at " + std::to_string(Navigation().depth); },
  });
  KillTimer(nullptr, timer);
  EXPECT_EQ(title, "Radio Guide at 1") << "the level does not change";
  // Opening the search link and cancelling must not hand any /find address to the player.
  for (const std::u16string& address : FeedAddresses()) EXPECT_EQ(address.find(u"/find"), std::u16string::npos);
}

// The search page's dialog open while the screen turns: its prompt and its field span the screen
// it fills, turned and turned back.
TEST_F(BrowserWeb, TheSearchDialogsRowsSpanEachScreenItTurnsTo) {
  StartGuide();
  struct Places {
    int width;
    RECT prompt, field;
  };
  // A static, so the captureless timer lambda can fill it. It is cleared because it outlives each
  // test.
  static std::vector<Places> seen;
  seen.clear();
  const UINT_PTR timer = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND search = FindWindowW(nullptr, u"Search");
    // Only the first Search dialog seen is measured. After that, seen is no longer empty and later
    // ticks return at once.
    if (!search || search == Browser().dialog || !seen.empty()) return;
    ReadAcrossATurn([&] {
      RECT client{};
      GetClientRect(search, &client);
      // A client rectangle starts at 0, so right is the width the rows are checked against.
      seen.push_back(Places{client.right, PlaceInDialog(search, 1005), PlaceInDialog(search, 1002)});
    });
    SendMessageW(search, WM_COMMAND, IDCANCEL, 0);
  });
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Web Guide"); },
      [&](HWND dialog) { Open(dialog, u"Find"); },
      [&](HWND) {},
  });
  KillTimer(nullptr, timer);
  // Three readings are expected, as the checks below use them: before the turn, turned, and turned
  // back.
  ASSERT_EQ(seen.size(), 3u) << "the dialog came up";
  EXPECT_GT(seen[1].width, seen[0].width) << "the dialog fills the turned screen";
  for (const Places& p : seen) {
    SCOPED_TRACE(p.width);
    // Each reading's prompt and field must span the width of the screen at that moment.
    ExpectRowsSpan(p.width, {p.prompt, p.field});
  }
}

TEST_F(BrowserWeb, ALinkThatWouldAddLinesToTheRequestIsNotLoaded) {
  StartGuide();
  std::string title;
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Web Guide"); },
      [&](HWND dialog) { Open(dialog, u"Hostile"); },
      [&](HWND dialog) { title = Narrow(Title(dialog)); },
  });
  // The title stays Radio Guide, so the hostile link opened no level.
  EXPECT_EQ(title, "Radio Guide");
  // No request head may contain the injected line or ask for /x.opml.
  for (const std::string& head : server_->Requests()) {
    EXPECT_EQ(head.find("evil"), std::string::npos) << head;
    EXPECT_EQ(PathOf(head).find("/x.opml"), std::string::npos);
  }
  for (const std::u16string& address : FeedAddresses()) EXPECT_EQ(address.find(u"x.opml"), std::u16string::npos);
}

TEST_F(BrowserWeb, FavouritesFollowTheRootPageAndCanBeRemoved) {
  StartGuide();
  Browser().favorites = {{u"http://127.0.0.1:1/a.opml", u"Fav A"}, {u"http://127.0.0.1:1/b.opml", u"Fav B"}};
  std::vector<std::string> seen;
  auto look = [&](HWND) { seen.push_back(Joined(Rows())); };
  RunBrowser({
      [&](HWND dialog) { Open(dialog, u"Web Guide"); }, look,
      [&](HWND dialog) {
        SelectRow(FindRow(u"Fav A"));
        SendMessageW(dialog, kNavigateMessage, 0, kActionDelete);
      },
      look,
  });
  ASSERT_EQ(seen.size(), 2u);
  // The favourites are listed after every entry of the root page, in their stored order.
  EXPECT_EQ(seen[0], "Jazz|Going Back|Stay|Find|Hostile|Live|Fav A|Fav B");
  EXPECT_EQ(seen[1], "Jazz|Going Back|Stay|Find|Hostile|Live|Fav B");
  // Deleting Fav A from its row also removes it from the browser's favourites list.
  EXPECT_EQ(Browser().favorites.size(), 1u);
}

}  // namespace
}  // namespace zb::testing
