// The Web Guide in the running player, over a scripted server on 127.0.0.1: a row of the guide
// whose page cannot be fetched (the server answers 404, or nothing listens at its port) says that
// the guide could not be reached and leaves the guide's page and the user's playlist as they
// were, its box showing the whole address, wrapped where a line is full; a row whose page comes
// opens it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <string>

#include "browse_on_display.h"
#include "scripted_server.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

std::string Opml(const std::string& title, const std::string& outlines) {
  return "<?xml version=\"1.0\"?><opml version=\"1.0\"><head><title>" + title + "</title></head><body>" + outlines +
         "</body></opml>";
}

// A port on 127.0.0.1 where nothing listens: one the system gave and that was let go again.
int ClosedPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  close(s);
  return ntohs(address.sin_port);
}

class BrowseGuideInPlayer : public BrowseOnDisplay {
 protected:
  void SetUp() override {
    BrowseOnDisplay::SetUp();
    // An address far wider than the box: it wraps over several lines.
    const std::string gone = "http://127.0.0.1:" + std::to_string(ClosedPort()) +
                             "/directories/radio/a-guide-page-that-was-taken-away-long-ago.opml";
    server = std::make_unique<ScriptedServer>([this, gone](ServerConnection& c, int) {
      const std::string head = c.ReadHead();
      const std::string path = head.substr(head.find(' ') + 1, head.find(' ', head.find(' ') + 1) - head.find(' ') - 1);
      std::string body;
      if (path.rfind("/services/radio/", 0) == 0) {
        body = Opml("Radio Guide", "<outline text=\"Jazz\" type=\"link\" url=\"" + server->Url("/jazz.opml") + "\"/>"
                                   "<outline text=\"Missing\" type=\"link\" url=\"" + server->Url("/missing.opml") + "\"/>"
                                   "<outline text=\"Gone\" type=\"link\" url=\"" + gone + "\"/>");
      } else if (path == "/jazz.opml") {
        body = Opml("Jazz", "<outline text=\"Jazz One\" type=\"audio\" url=\"" + server->Url("/one.mp3") + "\"/>");
      }
      c.Send(body.empty() ? "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"
                          : "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body);
    });
    const std::string root = server->Url("/services/radio/");
    WriteBrowserText(u"radioUrl", std::u16string(root.begin(), root.end()));
    ASSERT_TRUE(MakeTaggedMp3(device.card() / "song.mp3", 1, "Morning", "Ruby Lane", "1"));
    Start({"\\Storage Card\\song.mp3"});
    ASSERT_EQ(AskUntil(window, 125, 1), 1);
  }

  std::unique_ptr<ScriptedServer> server;
};

// The lines of text the box shows: bands of rows of its white body that hold dark ink, less the
// last band, which is the row of buttons. The caption bar's rows are not the body's.
int TextLinesOf(HWND box, const zb::screen::Picture& p) {
  RECT r{};
  if (!GetWindowRect(box, &r) || r.right > p.width || r.bottom > p.height) return -1;
  auto dark = [](uint32_t c) { return ((c >> 16) & 0xFF) < 100 && ((c >> 8) & 0xFF) < 100 && (c & 0xFF) < 100; };
  int bands = 0;
  bool inBand = false;
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    if ((At(p, r.left + 1, y) & 0xFFFFFF) != 0xFFFFFF) {
      inBand = false;
      continue;
    }
    bool ink = false;
    for (int x = r.left + 2; x < r.right - 2 && !ink; ++x) ink = dark(At(p, x, y));
    if (ink && !inBand) ++bands;
    inBand = ink;
  }
  return bands - 1;
}

TEST_F(BrowseGuideInPlayer, ARowWhosePageCannotBeFetchedSaysSoAndKeepsThePlaylist) {
  HWND box = OpenBrowse();
  ASSERT_NE(box, nullptr);
  Keys({"Up", "Up", "Up", "Right"});  // round to "Now Playing", then up to "Web Guide"
  ASSERT_TRUE(TitleBecomes(box, u"Radio Guide"));
  std::map<std::string, int> lines;  // the text lines of each row's box
  for (const char* row : {"Missing", "Gone"}) {
    Keys({"Down", "Right"});
    HWND said = AwaitWindow(u"Kestrane");
    ASSERT_NE(said, nullptr) << row << ": nothing said the guide could not be reached";
    fs::create_directories(fs::path(SCREENSHOT_FOLDER) / "browse");
    // The box drawn with its text.
    lines[row] = TextLinesOf(said, ScreenShowing(std::string(SCREENSHOT_FOLDER) + "/browse/guide-unreachable-" + row + ".png",
                                                 [&](const zb::screen::Picture& p) { return TextLinesOf(said, p) > 0; }));
    Keys({"Return"});
    ASSERT_TRUE(Gone(said)) << row;
    ASSERT_TRUE(BackInFront(box)) << row;
    EXPECT_EQ(WindowTitle(box), u"Radio Guide") << row;
    // Opened again, the row says so again: the guide's page stayed, no page of the address itself
    // took its place.
    Keys({"Right"});
    said = AwaitWindow(u"Kestrane");
    ASSERT_NE(said, nullptr) << row;
    Keys({"Return"});
    ASSERT_TRUE(Gone(said)) << row;
    ASSERT_TRUE(BackInFront(box)) << row;
    EXPECT_EQ(PlaylistLength(), 1) << row << ": the playlist was replaced";
  }
  // Each address is shown whole: the far longer one takes more lines, where a cut one would take
  // the same line.
  EXPECT_GT(lines["Gone"], lines["Missing"]) << "the long address is wrapped, not cut at the box's edge";
  // A row whose page comes still opens it.
  Keys({"Up", "Up", "Right"});
  EXPECT_TRUE(TitleBecomes(box, u"Jazz"));
  EXPECT_EQ(PlaylistLength(), 1);
  EXPECT_EQ(player->Stop(), 0);
}

}  // namespace
}  // namespace zb::testing
