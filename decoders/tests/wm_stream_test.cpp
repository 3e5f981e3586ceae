// Windows Media stream URLs over the platform's stand-in control, served by a real HTTP server on
// 127.0.0.1: the stream's sound reaches the player's output; the title and the status text follow
// connecting, buffering and playing; the stream's tags reach the item now playing; a live stream
// marks the record live; the URL is resolved through the player's network stream only for the
// schemes that call for it, redirects give the final URL, and a server that accepts and never
// answers holds the interface thread no longer than the stream's connect time, answering, and
// no longer than a close asked meanwhile.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "core/common/deferred_close.h"
#include "core/interface/player_messages.h"
#include "core/window/main_window_messages.h"
#include "core/window/trusted_buffers.h"
#include "decoder_test_support.h"
#include "end_of_stream.h"
#include "mp3_test_support.h"
#include "net_input_source.h"
#include "scripted_server.h"
#include "tagids.h"
#include "wm_decoder.h"
#include "wma_decoder.h"

namespace {

using namespace zbtest;
using zb::testing::ScriptedServer;
using zb::testing::ServerConnection;

const std::u16string kCleared = u"<cleared>";  // status message 4372 with no text

// The player callback of the stream tests: network stream copies as the core hands them out
// (4136/4137), the status texts (4372); the rest goes to the recording host.
struct StreamPlayer {
  int (*forward)(UINT, void*, UINT, void*, UINT) = nullptr;
  std::vector<std::u16string> statuses;
  std::vector<std::u16string> urlsOpened;
  int copiesOpen = 0;
};
StreamPlayer* g_player = nullptr;

int StreamCallback(UINT id, void* in, UINT inSize, void* out, UINT outSize) {
  if (id == PLAYER_MSG_OPEN_URL) {
    auto** copy = static_cast<InputSource**>(out);
    if (!in || !copy || outSize != sizeof *copy) return -1;
    g_player->urlsOpened.push_back(static_cast<LPCWSTR>(in));
    auto* source = new InputSource(*NetInputSourceRecord());
    source->state = nullptr;
    source->Init(source);
    ++g_player->copiesOpen;
    *copy = source;
    return 0;
  }
  if (id == PLAYER_MSG_CLOSE_URL) {
    auto* source = static_cast<InputSource*>(in);
    if (source && inSize == sizeof(InputSource)) {
      source->Release(source);
      delete source;
      --g_player->copiesOpen;
    }
    return 0;
  }
  if (id == PLAYER_MSG_SHOW_STREAM_STATUS) {
    g_player->statuses.push_back(in ? std::u16string(static_cast<LPCWSTR>(in)) : kCleared);
    return 0;
  }
  return g_player->forward(id, in, inSize, out, outSize);
}

std::vector<uint8_t> Ffmpeg(const std::filesystem::path& path, const std::string& options, bool piped) {
  const std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=22050:"
                              "duration=1.5 -ac 1 -c:a pcm_s16le -bitexact " +
                              options + (piped ? " -f wav pipe:1 > '" : " '") + path.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  return ReadHostFile(path);
}

// The sound of a WAVE file: the bytes after the "data" chunk's header.
std::vector<uint8_t> SoundOf(const std::vector<uint8_t>& wave) {
  for (size_t at = 12; at + 8 <= wave.size();) {
    const uint32_t size = wave[at + 4] | wave[at + 5] << 8 | wave[at + 6] << 16 | uint32_t(wave[at + 7]) << 24;
    if (!std::memcmp(&wave[at], "data", 4)) return std::vector<uint8_t>(wave.begin() + at + 8, wave.end());
    at += 8 + size + (size & 1);
  }
  return {};
}

std::string Text(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
  return std::string(bytes.begin() + from, bytes.begin() + to);
}

// A gate a server script waits at (bounded) until the test opens it.
struct Gate {
  std::atomic<bool> open{false};
  void Wait(ServerConnection& c) {
    for (int waited = 0; !open && !c.Stopping() && waited < 15000; waited += 20) c.Hold(20);
  }
};

// How a test server answers a GET of a stream.
struct Serving {
  std::vector<uint8_t> wave;
  bool length = true;          // Content-Length stated (a live stream has none)
  std::string headers;         // more header lines
  Gate* beforeHead = nullptr;  // the control's GET waits here before any answer
  Gate* atPercent = nullptr;   // ... and here once `percent` of a second of sound is sent
  int percent = 40;
};

void Serve(ServerConnection& c, const Serving& s, bool control) {
  if (control && s.beforeHead) s.beforeHead->Wait(c);
  std::string head = "HTTP/1.0 200 OK\r\nContent-Type: audio/wav\r\n" + s.headers;
  if (s.length) head += "Content-Length: " + std::to_string(s.wave.size()) + "\r\n";
  if (!c.Send(head + "\r\n")) return;
  const size_t soundStart = s.wave.size() - SoundOf(s.wave).size();
  size_t hold = control && s.atPercent ? soundStart + 44100 * size_t(s.percent) / 100 : s.wave.size();
  if (!c.Send(Text(s.wave, 0, hold))) return;
  if (hold < s.wave.size()) {
    s.atPercent->Wait(c);
    c.Send(Text(s.wave, hold, s.wave.size()));
  }
}

bool FromControl(const std::string& head) { return head.find("User-Agent: WMPlayer") != std::string::npos; }

std::string PathOf(const std::string& head) {
  const size_t space = head.find(' ');
  return head.substr(space + 1, head.find(' ', space + 1) - space - 1);
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
std::u16string Lower(std::u16string text) {
  for (char16_t& c : text) c = char16_t(towlower(c));
  return text;
}

class WmStreamTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    savedWma_ = WmaDecoder;
    NetInputSourceRecord()->StartUp();
  }
  void Start() {
    // Once: a new profile makes a new device, whose window classes start empty.
    if (!profileWritten_) device_.WriteProfile("[libraries]\nwmcore = present\nwmpocx = present\n");
    profileWritten_ = true;
    // The streams are WAVE, registered as audio: they never turn into video.
    RegisterMediaExtension(u"wav", u"audio");
    Settings().gaplessPlayback = 1;
    source_ = *NetInputSourceRecord();  // the core binds a copy of the network source to a URL
    source_.state = nullptr;
    source_.Init(&source_);
    WmDecoder.Init();
    bound_ = std::make_unique<BoundDecoder>(WmDecoder, &source_);
    bound_->output().keep = true;
    player_.forward = WmDecoder.PlayerCallback;
    g_player = &player_;
    WmDecoder.PlayerCallback = StreamCallback;
  }
  // Ends the item and unbinds the module, as between two runs of the player.
  void Finish() {
    if (!bound_) return;
    WmDecoder.Stop();
    Pump(200);
    WmDecoder.Quit();
    bound_.reset();
    source_.Release(&source_);
    player_ = StreamPlayer{};
    ends_ = 0;
  }
  void TearDown() override {
    Finish();
    g_player = nullptr;
    WmaDecoder = savedWma_;
    NetInputSourceRecord()->CleanUp();
    DeviceTest::TearDown();
  }
  // Runs the window's messages as the main window would until `done` says so or `ms` pass;
  // counts the end-of-stream messages. True when `done` was met.
  bool PumpUntil(DWORD ms, const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_ZB_CONTROL) {
          WmDecoder.Command(static_cast<UINT>(msg.wParam), nullptr, 0, reinterpret_cast<void*>(msg.lParam), 4);
          ReleasePostedBlock(msg.lParam);  // as the main window does
        } else if (msg.message == DECODER_END_OF_STREAM_MESSAGE) {
          ++ends_;
        } else {
          DispatchMessageW(&msg);
        }
      }
      WmDecoder.GetOutputTime();
      if (done && done()) return true;
      MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, 0);
    }
    return false;
  }
  void Pump(DWORD ms) { PumpUntil(ms, nullptr); }
  std::u16string Title() {
    WCHAR title[260] = {};
    int length = 0;
    WmDecoder.GetFileInfo(nullptr, nullptr, title, &length);
    return title;
  }
  std::u16string LastStatus() const { return player_.statuses.empty() ? u"" : player_.statuses.back(); }
  std::u16string ControlUrl() {
    BSTR url = nullptr;
    std::u16string text;
    if (WmControl() && SUCCEEDED(WmControl()->get_URL(&url)) && url) text = url;
    SysFreeString(url);
    return text;
  }

  DecModule savedWma_{};
  InputSource source_{};
  std::unique_ptr<BoundDecoder> bound_;
  StreamPlayer player_;
  int ends_ = 0;
  bool profileWritten_ = false;
};

// Each stream is held before its head and again at 40% of its buffer: the title and the status
// text at connecting, buffering and playing, the record's flags, its tags and its sound.
TEST_F(WmStreamTest, AStreamConnectsBuffersAndPlaysIntoThePlayersOutput) {
  const std::vector<uint8_t> tagged =
      Ffmpeg(device_.Host("tagged.wav"),
             "-metadata artist='Ana Artist' -metadata album='Some Album' -metadata title='Night Song'", false);
  const std::vector<uint8_t> plain = Ffmpeg(device_.Host("plain.wav"), "", false);
  const std::vector<uint8_t> live = Ffmpeg(device_.Host("live.wav"), "", true);
  ASSERT_FALSE(tagged.empty() || plain.empty() || live.empty()) << "ffmpeg failed";
  ASSERT_EQ(Text(live, 4, 8), "\xFF\xFF\xFF\xFF");  // ffmpeg into a pipe states no length

  const struct Case {
    const char* name;
    const std::vector<uint8_t>& wave;
    bool length;
    std::string headers;
    const char16_t* buffering;  // GetFileInfo at 40%; "%s" is the URL
    const char16_t* playing;
    DWORD flags;
    bool tags;
  } cases[] = {
      {"tagged", tagged, true, "", u"[Buffering 40%] Night Song", u"Night Song", 0, true},
      {"untitled", plain, true, "", u"[Buffering 40%] %s", u"[Connecting] %s", 0, false},
      {"live station", live, false, "icy-name: Radio Zeta\r\n", u"[Buffering 40%] Radio Zeta", u"Radio Zeta",
       DEC_FLAG_LIVE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Gate head, percent;
    Serving serving{c.wave, c.length, c.headers, &head, &percent};
    ScriptedServer server([&](ServerConnection& connection, int) {
      const std::string request = connection.ReadHead();
      server.Record(request);
      Serve(connection, serving, FromControl(request));
    });
    const std::u16string url = Wide(server.Url("/stream.wav"));
    auto withUrl = [&](const char16_t* text) {
      std::u16string t = text;
      if (const size_t at = t.find(u"%s"); at != std::u16string::npos) t.replace(at, 2, url);
      return t;
    };
    ASSERT_EQ(WmDecoder.Play(url.c_str()), 0);
    Pump(300);
    EXPECT_EQ(Title(), u"[Connecting] " + url);
    EXPECT_TRUE(player_.statuses.empty());
    head.open = true;
    EXPECT_TRUE(PumpUntil(10000, [&] { return LastStatus() == u"Buffering 40%"; }));
    EXPECT_EQ(Title(), withUrl(c.buffering));
    EXPECT_EQ(WmaDecoder.flags, c.flags);  // the host's words are the WMA record's
    percent.open = true;
    EXPECT_TRUE(PumpUntil(10000, [&] { return LastStatus() == kCleared; }));
    EXPECT_EQ(Title(), withUrl(c.playing));
    EXPECT_TRUE(PumpUntil(15000, [&] { return ends_ > 0; }));
    Pump(300);
    EXPECT_EQ(ends_, 1);

    // Buffering percentages only grow, and the status is cleared once, when playing starts.
    int last = -1;
    for (size_t i = 0; i + 1 < player_.statuses.size(); ++i) {
      int p = -1;
      ASSERT_EQ(std::sscanf(Narrow(player_.statuses[i]).c_str(), "Buffering %d%%", &p), 1) << i;
      EXPECT_GE(p, last);
      last = p;
    }
    EXPECT_EQ(std::count(player_.statuses.begin(), player_.statuses.end(), kCleared), 1);

    CMediaItem* item = bound_->host().merged;
    BSTR artist = nullptr, album = nullptr, title = nullptr;
    EXPECT_EQ(bound_->host().merges, c.tags ? 1 : 0);
    EXPECT_EQ(bound_->host().newItems, 1);  // asked once, released either way
    if (c.tags) {
      ASSERT_TRUE(SUCCEEDED(item->GetString(TAG_ARTIST, &artist)) && artist);
      ASSERT_TRUE(SUCCEEDED(item->GetString(TAG_ALBUM, &album)) && album);
      ASSERT_TRUE(SUCCEEDED(item->GetString(TAG_SONG_TITLE, &title)) && title);
      EXPECT_EQ(std::u16string(artist), u"Ana Artist");
      EXPECT_EQ(std::u16string(album), u"Some Album");
      EXPECT_EQ(std::u16string(title), u"Night Song");
    }
    SysFreeString(artist), SysFreeString(album), SysFreeString(title);

    EXPECT_EQ(bound_->output().opens, 1);
    EXPECT_TRUE(bound_->output().pcm == SoundOf(c.wave))
        << bound_->output().pcm.size() << " bytes, not " << SoundOf(c.wave).size();
    // The player's network stream asked first, the control fetched the same URL after it.
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(FromControl(requests[0]));
    EXPECT_TRUE(FromControl(requests[1]));
    EXPECT_EQ(player_.copiesOpen, 0);
    Finish();
  }
}

// The control is handed the URL the redirects end at.
TEST_F(WmStreamTest, ARedirectedStreamIsHandedToTheControlByItsFinalUrl) {
  const std::vector<uint8_t> wave = Ffmpeg(device_.Host("r.wav"), "", false);
  ASSERT_FALSE(wave.empty());
  Start();
  Serving serving;
  serving.wave = wave;
  ScriptedServer server([&](ServerConnection& connection, int) {
    const std::string request = connection.ReadHead();
    server.Record(request);
    if (PathOf(request) == "/start.wav")
      connection.Send("HTTP/1.0 302 Found\r\nLocation: /hop\r\n\r\n");
    else if (PathOf(request) == "/hop")
      connection.Send("HTTP/1.0 301 Moved\r\nLocation: " + server.Url("/final.wav") + "\r\n\r\n");
    else
      Serve(connection, serving, FromControl(request));
  });
  ASSERT_EQ(WmDecoder.Play(Wide(server.Url("/start.wav")).c_str()), 0);
  EXPECT_EQ(ControlUrl(), Wide(server.Url("/final.wav")));
  EXPECT_TRUE(PumpUntil(15000, [&] { return ends_ > 0; }));
  EXPECT_TRUE(bound_->output().pcm == SoundOf(wave));
  std::vector<std::string> fromControl;
  for (const std::string& r : server.Requests())
    if (FromControl(r)) fromControl.push_back(PathOf(r));
  EXPECT_EQ(fromControl, std::vector<std::string>{"/final.wav"});
}

// A small shown window of a class of its own, on the test's thread.
HWND ShownWindow(WNDPROC procedure, const char16_t* className) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = procedure;
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  return CreateWindowExW(0, className, u"", WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
}

int g_paints = 0;
LRESULT CALLBACK CountPaints(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    ++g_paints;
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The network stream alone would wait for the head (connect + receive time) / 2 per byte; the
// module gives up at the connect time, keeps painting meanwhile, and plays the URL as given.
TEST_F(WmStreamTest, AServerThatAcceptsAndNeverAnswersHoldsPlayForTheConnectTimeAtMost) {
  Settings().httpConnectTimeout = 2;
  Settings().httpReceiveTimeout = 60;
  Start();
  ScriptedServer server([](ServerConnection& connection, int) { connection.Hold(20000); });
  HWND window = ShownWindow(CountPaints, u"ZbPaintCounter");
  ASSERT_NE(window, nullptr);
  g_paints = 0;
  InvalidateRect(window, nullptr, TRUE);
  const std::u16string url = Wide(server.Url("/silent"));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(WmDecoder.Play(url.c_str()), 0);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(took, 1.5);
  EXPECT_LT(took, 5.0);
  EXPECT_GE(g_paints, 1);
  EXPECT_EQ(ControlUrl(), url);  // nothing resolved: the URL as it was
  EXPECT_EQ(player_.copiesOpen, 0);
  const auto stopping = std::chrono::steady_clock::now();
  WmDecoder.Stop();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - stopping).count(), 2.0);
  DestroyWindow(window);
}

constexpr UINT kProbe = WM_USER + 7;
int g_closesRun = 0;
// The program's window as far as the wait cares: its close runs only where nothing waits beneath.
LRESULT CALLBACK ProgramWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kProbe) return 42;
  if (message == WM_CLOSE) {
    if (CloseRunsHere(hwnd, wParam)) ++g_closesRun;
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// While the stream connects, the interface thread answers what another thread sends it, and a close
// posted to the program's window ends the wait at once: Play gives up with nothing handed to the
// control, and the close is kept for the program's loop, which then carries it out.
TEST_F(WmStreamTest, WhileTheStreamConnectsSendsAreAnsweredAndACloseEndsTheWait) {
  Settings().httpConnectTimeout = 15;
  Settings().httpReceiveTimeout = 60;
  Start();
  std::atomic<bool> asked{false};
  ScriptedServer server([&](ServerConnection& connection, int) {
    asked = true;
    connection.Hold(20000);
  });
  HWND window = ShownWindow(ProgramWindow, u"ZbClosingProgram");
  ASSERT_NE(window, nullptr);
  SetClosingWindow(window);
  g_closesRun = 0;
  DWORD_PTR answer = 0;
  std::thread other([&] {
    for (const auto start = std::chrono::steady_clock::now();
         !asked && std::chrono::steady_clock::now() - start < std::chrono::seconds(10);)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    SendMessageTimeoutW(window, kProbe, 0, 0, SMTO_NORMAL, 5000, &answer);
    PostMessageW(window, WM_CLOSE, 0, 0);
  });
  const auto start = std::chrono::steady_clock::now();
  const int played = WmDecoder.Play(Wide(server.Url("/silent")).c_str());
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  other.join();
  EXPECT_EQ(answer, 42u) << "the send was answered while the stream connected";
  EXPECT_LT(played, 0) << "nothing more is started once a close is asked";
  EXPECT_LT(took, 10.0) << "the close ended the wait, well before the 15 s connect time";
  EXPECT_TRUE(ControlUrl().empty()) << "nothing was handed to the control";
  EXPECT_EQ(player_.copiesOpen, 0);
  EXPECT_EQ(g_closesRun, 0) << "the close did not run inside the wait";
  EXPECT_TRUE(CloseWaitsForLoop());
  CarryOutWaitingClose();
  EXPECT_EQ(g_closesRun, 1) << "the loop carried the close out";
  EXPECT_FALSE(CloseWaitsForLoop());
  SetClosingWindow(nullptr);
  DestroyWindow(window);
}

// Which schemes go through the player's network stream before the control sees them.
TEST_F(WmStreamTest, OnlySchemesThatCallForItAreResolved) {
  Settings().httpConnectTimeout = 2;
  Start();
  const struct {
    const char16_t* url;
    bool resolved;
  } cases[] = {
      {u"http://127.0.0.1:9/a.wma", true},     {u"HTTPS://127.0.0.1:9/a.wma", true},
      {u"https://127.0.0.1:9/a.wma", true},    {u"ftp://127.0.0.1:9/a.wma", true},
      {u"mms://127.0.0.1:9/a.wma", false},     {u"mmsh://127.0.0.1:9/a.wma", false},
      {u"rtsp://127.0.0.1:9/a.wma", false},    {u"rtspu://127.0.0.1:9/a.wma", false},
      {u"my+scheme://127.0.0.1:9/a", false},   {u"://127.0.0.1:9/a", false},
      {u"x.y-z_1://127.0.0.1:9/a", true},
  };
  for (const auto& c : cases) {
    player_.urlsOpened.clear();
    WmDecoder.Play(c.url);
    EXPECT_EQ(player_.urlsOpened.size(), c.resolved ? 1u : 0u) << Narrow(c.url);
    if (c.resolved && !player_.urlsOpened.empty()) {
      EXPECT_EQ(player_.urlsOpened[0], c.url);
    }
    // Nothing answers on port 9: the URL goes on as it was (the control's playlist entry of an
    // earlier case that differs only in case is reused).
    EXPECT_EQ(Lower(ControlUrl()), Lower(c.url));
    WmDecoder.Stop();
    Pump(100);
  }
  const std::u16string longest = std::u16string(63, u'a') + u"://127.0.0.1:9/a";
  const std::u16string tooLong = std::u16string(64, u'a') + u"://127.0.0.1:9/a";
  player_.urlsOpened.clear();
  WmDecoder.Play(longest.c_str());
  WmDecoder.Stop();
  WmDecoder.Play(tooLong.c_str());
  WmDecoder.Stop();
  EXPECT_EQ(player_.urlsOpened, std::vector<std::u16string>{longest});
}

// Broken or hostile servers end the item once, in bounded time, and never crash the player.
TEST_F(WmStreamTest, ABrokenServerEndsTheItemOnce) {
  const std::vector<uint8_t> wave = Ffmpeg(device_.Host("b.wav"), "", false);
  ASSERT_FALSE(wave.empty());
  const struct {
    const char* name;
    std::function<void(ServerConnection&)> answer;
  } cases[] = {
      {"not found", [](ServerConnection& c) { c.Send("HTTP/1.0 404 Not Found\r\n\r\n"); }},
      {"not a WAVE stream",
       [](ServerConnection& c) {
         c.Send("HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n\r\n" + std::string(5000, 'x'));
       }},
      {"cut short in the sound",
       [&](ServerConnection& c) {
         c.Send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(wave.size()) + "\r\n\r\n" +
                Text(wave, 0, wave.size() / 3));
       }},
      {"silent after its head",
       [&](ServerConnection& c) {
         c.Send("HTTP/1.0 200 OK\r\n\r\n" + Text(wave, 0, 200));
         c.Hold(20000);
       }},
      {"an endless chunk before the sound",
       [](ServerConnection& c) {
         c.Send(std::string("HTTP/1.0 200 OK\r\n\r\nRIFF\xFF\xFF\xFF\xFFWAVEjunk\xFF\xFF\xFF\xFF", 38));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    ScriptedServer server([&](ServerConnection& connection, int) {
      connection.ReadHead();
      c.answer(connection);
    });
    ASSERT_EQ(WmDecoder.Play(Wide(server.Url("/x.wav")).c_str()), 0);
    EXPECT_TRUE(PumpUntil(20000, [&] { return ends_ > 0; }));
    Pump(500);
    EXPECT_EQ(ends_, 1);
    EXPECT_LE(bound_->output().opens, 1);
    Finish();
  }
}

}  // namespace
