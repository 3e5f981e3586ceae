// The plug-in updater against a scripted update service on 127.0.0.1, through the real core's
// network source: a table of replies (NONE, UPDATE, OK lists with every verb, SKIPPROMPT counts,
// unknown verbs, names with path characters, signed and unsigned, incomplete and wrong
// downloads) with the result code, the files and the registry each leaves; the time limit, the
// reply's size bound, the progress box that keeps the interface answering and cancels; downloads
// that take their names only when whole; and what the next start deletes. The tests sign with a
// key pair of their own.
#include <gtest/gtest.h>
#include <sodium.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "gwes/dialogs/message_box.h"
#include "plugins/gen/plugin_settings.h"
#include "plugins/gen/testing/gen_core_fixture.h"
#include "plugins/gen/updater/plugin_updater.h"
#include "host_gate.h"
#include "scripted_server.h"

namespace zb::testing {
namespace {

constexpr const char16_t* kFolder = u"\\Program Files\\Zonbrel\\";

std::string Hex(const unsigned char* bytes, size_t size) {
  std::string hex(size * 2 + 1, 0);
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

std::string Sha256(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return Hex(digest, sizeof digest);
}

std::string Response(const std::string& body, size_t announced = std::string::npos) {
  return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
         std::to_string(announced == std::string::npos ? body.size() : announced) + "\r\n\r\n" + body;
}

class Updater : public GenCoreTest {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    crypto_sign_keypair(publicKey_, secretKey_);
    StartCore(kUpdaterPlugin);
    WriteSettingString(*record_, kUpdateServerValue, Wide("http://127.0.0.1:" + std::to_string(server_.Port())).c_str());
    WriteSettingString(*record_, kUpdateKeyValue, Wide(Hex(publicKey_, sizeof publicKey_)).c_str());
    zb::wm::ClearMessageBoxScript();
    zb::wm::ClearShownMessageBoxes();
  }
  static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

  // The reply's lines signed with the test's key, as the service would send them.
  std::string Signed(const std::string& text) {
    std::string canonical;
    for (const std::string& line : SplitReplyLines(text)) canonical += line + "\n";
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(canonical.data()), canonical.size(),
                         secretKey_);
    return canonical + "SIGNATURE\r\n" + Hex(signature, sizeof signature) + "\r\n";
  }

  int Check(const std::string& reply) {
    reply_ = reply;
    IPluginUpdater* updater = nullptr;
    PlayerCallback(PLAYER_MSG_QUERY_SERVICE, const_cast<GUID*>(&SERVICE_UPDATER), sizeof(GUID), &updater, sizeof updater);
    EXPECT_NE(updater, nullptr);
    if (!updater) return -1;
    int result = -1;
    EXPECT_EQ(updater->RunUpdateCheck(window_.Handle(), 1, u"list=gen_omnia.dll 1.0", &result), S_OK);
    EXPECT_EQ(updater->Release(), 0u);
    return result;
  }

  void Put(const char16_t* name, const std::string& text) {
    std::ofstream(device_.ProgramFile(std::string(name, name + std::char_traits<char16_t>::length(name))), std::ios::binary) << text;
  }
  bool Has(const std::string& name) { return std::filesystem::exists(device_.ProgramFile(name)); }
  std::string Text(const std::string& name) { return ReadDeviceText((kFolder + Wide(name)).c_str()); }
  std::u16string Pending(int index) {
    WCHAR path[MAX_PATH] = {};
    return ReadSettingString(*record_, Wide("UpdateRemove" + std::to_string(index)).c_str(), path, sizeof path) ? path : u"";
  }
  std::vector<std::u16string> Messages() {
    std::vector<std::u16string> texts;
    for (const auto& box : zb::wm::ShownMessageBoxes())
      if (box.caption == u"Update") texts.push_back(box.text);
    return texts;
  }

  // While a check runs on this thread: waits for the updater's progress box saying `what` and
  // hands it to `with` on a thread of the test's own, as a person in front of it would act.
  struct BoxWatch {
    std::atomic<bool> seen{false};
    std::thread thread;
    ~BoxWatch() {
      if (thread.joinable()) thread.join();
    }
  };
  void WatchForBox(BoxWatch& watch, std::u16string what, std::function<void(HWND box)> with) {
    watch.thread = std::thread([&watch, what, with] {
      for (int waited = 0; waited < 5000; waited += 10) {
        WCHAR text[80] = {};
        if (HWND box = FindWindowW(nullptr, u"Update"); box && GetDlgItemTextW(box, 1001, text, 80) && text == what) {
          watch.seen = true;
          return with(box);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  static void Cancel(HWND box) {
    SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDCANCEL)));
  }

  unsigned char publicKey_[crypto_sign_PUBLICKEYBYTES];
  unsigned char secretKey_[crypto_sign_SECRETKEYBYTES];
  std::string reply_;
  std::map<std::string, std::string> files_;  // served downloads by path
  std::atomic<size_t> endlessSent_{0};
  ScriptedServer server_{[this](ServerConnection& c, int) {
    const std::string head = c.ReadHead();
    server_.Record(head);
    const std::string path = head.substr(head.find(' ') + 1, head.find(' ', head.find(' ') + 1) - head.find(' ') - 1);
    if (path.rfind("/services/update/", 0) == 0) {
      c.Send(Response(reply_));
    } else if (path.rfind("/stall", 0) == 0) {
      c.Hold(8000);
    } else if (path == "/half") {
      // Half of what it announces, then a byte a second (never the last), until the client goes.
      if (!c.Send("HTTP/1.0 200 OK\r\nContent-Length: 200\r\n\r\n" + std::string(100, 'M'))) return;
      for (int more = 0; more < 99; ++more) {
        c.Hold(1000);
        if (!c.Send("M")) return;
      }
    } else if (path.rfind("/endless/", 0) == 0) {
      if (!c.Send("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nNONE\r\n")) return;
      const std::string lines(64 * 1024, '\n');
      for (size_t sent = 0; sent < (32u << 20) && c.Send(lines); sent += lines.size()) endlessSent_ = sent + lines.size();
    } else if (path == "/endless-file" || path == "/endless-unannounced" || path == "/endless-huge") {
      // A library's first bytes, then on and on: past the length it announced, without one, or
      // toward the four gigabytes it announced.
      const std::string length = path == "/endless-file" ? "Content-Length: 4096\r\n"
                                 : path == "/endless-huge" ? "Content-Length: 4000000000\r\n"
                                                           : "";
      if (!c.Send("HTTP/1.0 200 OK\r\n" + length + "\r\nMZ")) return;
      const std::string more(64 * 1024, 'M');
      for (size_t sent = 0; sent < (48u << 20) && c.Send(more); sent += more.size()) endlessSent_ = sent + more.size();
    } else if (path == "/short") {
      c.Send(Response("MZ partial", 4096));
    } else if (files_.count(path)) {
      c.Send(Response(files_[path]));
    } else {
      c.Send("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    }
  }};
};

TEST_F(Updater, TheRequestCarriesTheVersionsAndTheEscapedPayload) {
  EXPECT_EQ(Check("NONE\r\n"), kUpdateNone);
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].rfind("POST /services/update/?p=10&rv=1&pv=0 HTTP/1.", 0), 0u) << requests[0];
  EXPECT_EQ(EscapeUrlUtf8(u"list=gen_omnia.dll 1.0"), "list%3dgen_omnia.dll%201.0");
  EXPECT_EQ(EscapeUrlUtf8(u"\u00e9\u20ac/a?b:c_d.e"), "%c3%a9%e2%82%ac/a?b:c_d.e");
  EXPECT_EQ(EscapeUrlUtf8(u"\U0001F600"), "%ed%a0%bd%ed%b8%80") << "each half of a pair on its own";
}

TEST_F(Updater, RepliesWithoutFileChangesGiveTheirResults) {
  // Lists are signed, as the service sends them; first lines alone need no signature.
  struct Case {
    const char* name;
    std::string reply;
    int result;
    std::vector<int> answers;  // scripted answers of the "Update" boxes, in order
    std::vector<std::u16string> messages;
  };
  const Case cases[] = {
      {"NONE", "NONE\r\n", kUpdateNone, {}, {}},
      {"none in any case", "none\n", kUpdateNone, {}, {}},
      {"UPDATE", "UPDATE\r\n", kUpdateAvailable, {}, {}},
      {"OK then NONE", "OK\r\nNONE\r\n", kUpdateNone, {}, {}},
      {"OK then DONE", "OK\r\n\r\n\r\nDONE\r\nMESSAGE\r\nnot shown\r\n", kUpdateCarriedOut, {}, {}},
      {"OK alone", "OK\r\n", kUpdateCarriedOut, {}, {}},
      {"an unknown first line", "HELLO\r\nNONE\r\n", kUpdateError, {}, {}},
      {"an empty reply", "\r\n\r\n", kUpdateError, {}, {}},
      {"MESSAGE", "OK\nMESSAGE\nHello there\n", kUpdateCarriedOut, {IDOK}, {u"Hello there"}},
      {"PROMPT answered Yes", "OK\nPROMPT\nGo on?\nMESSAGE\nwent on\n", kUpdateCarriedOut, {IDYES, IDOK},
       {u"Go on?", u"went on"}},
      {"PROMPT answered No", "OK\nPROMPT\nGo on?\nMESSAGE\nwent on\n", kUpdateError, {IDNO}, {u"Go on?"}},
      {"SKIPPROMPT Yes skips two", "OK\nSKIPPROMPT\nSkip?\n2\n0\nMESSAGE\none\nMESSAGE\ntwo\nMESSAGE\nthree\n",
       kUpdateCarriedOut, {IDYES, IDOK}, {u"Skip?", u"three"}},
      {"SKIPPROMPT No skips none", "OK\nSKIPPROMPT\nSkip?\n2\n0\nMESSAGE\none\n", kUpdateCarriedOut, {IDNO, IDOK},
       {u"Skip?", u"one"}},
      {"a skipped NONE does not stop", "OK\nSKIPPROMPT\nSkip?\n1\n0\nNONE\nMESSAGE\nafter\n", kUpdateCarriedOut,
       {IDYES, IDOK}, {u"Skip?", u"after"}},
      {"an unknown verb stops the list and fails", "OK\nMESSAGE\nfirst\nREBOOT\nMESSAGE\nnever\n", kUpdateError, {IDOK},
       {u"first"}},
      {"a long message is cut to 200", "OK\nMESSAGE\n" + std::string(300, 'm') + "\n", kUpdateCarriedOut, {IDOK},
       {std::u16string(200, u'm')}},
  };
  for (const Case& c : cases) {
    zb::wm::ClearShownMessageBoxes();
    for (int answer : c.answers) zb::wm::ScriptMessageBox(u"Update", answer);
    const bool list = IsReplyWord(SplitReplyLines(c.reply).empty() ? "" : SplitReplyLines(c.reply)[0], "OK");
    EXPECT_EQ(Check(list ? Signed(c.reply) : c.reply), c.result) << c.name;
    auto shown = Messages();
    for (auto& text : shown) text = text.substr(0, 200);
    EXPECT_EQ(shown, c.messages) << c.name;
    zb::wm::ClearMessageBoxScript();
  }
}

// A reply without a good signature is no word of the service's: none of its texts is shown, and
// whatever it lists, the check never reports updates as installed.
TEST_F(Updater, AnUnsignedReplyShowsNoTextAndNeverReportsInstalled) {
  struct Case {
    const char* name;
    std::string reply;
    int result;
  };
  const Case cases[] = {
      {"a message", "OK\nMESSAGE\nYour player is out of date: call 555-0100\n", kUpdateError},
      {"a question", "OK\nPROMPT\nInstall the helper?\nDONE\n", kUpdateError},
      {"a skipping question", "OK\nSKIPPROMPT\nSkip?\n1\n0\nMESSAGE\nx\n", kUpdateError},
      {"a list that only ends", "OK\nDONE\n", kUpdateError},
      {"OK alone", "OK\n", kUpdateError},
      {"NONE", "NONE\n", kUpdateNone},
      {"UPDATE", "UPDATE\n", kUpdateAvailable},
  };
  for (const Case& c : cases) {
    zb::wm::ClearShownMessageBoxes();
    zb::wm::ScriptMessageBox(u"Update", IDYES);
    EXPECT_EQ(Check(c.reply), c.result) << c.name;
    EXPECT_EQ(Messages(), std::vector<std::u16string>{}) << c.name;
    zb::wm::ClearMessageBoxScript();
  }
}

// The reply is held only up to its bound: a service that sends on and on is cut off there, and
// none of what it sent is taken.
TEST_F(Updater, AReplyPastItsBoundIsRefusedAndTheExchangeEnds) {
  WriteSettingString(*record_, kUpdateServerValue,
                     Wide("http://127.0.0.1:" + std::to_string(server_.Port()) + "/endless/").c_str());
  EXPECT_EQ(Check("unused"), kUpdateError);
  // The server sends on until its writes fail, as they do once the updater has let go.
  for (size_t last = 0; last != endlessSent_; std::this_thread::sleep_for(std::chrono::milliseconds(500))) last = endlessSent_;
  EXPECT_LT(endlessSent_.load(), size_t{32} << 20) << "the updater stopped reading";
}

// The exchange runs while a box says what it does and offers Cancel: the player's windows answer
// all the while, and Cancel ends a check that would otherwise wait for the quiet limit.
TEST_F(Updater, WhileTheServiceIsAwaitedTheInterfaceAnswersAndCancelEndsTheCheck) {
  WriteSettingNumber(*record_, kUpdateTimeoutValue, 6);
  WriteSettingString(*record_, kUpdateServerValue,
                     Wide("http://127.0.0.1:" + std::to_string(server_.Port()) + "/stall?").c_str());
  BoxWatch watch;
  std::atomic<bool> answered{false};
  const HWND player = window_.Handle();
  WatchForBox(watch, u"Checking for updates...", [&answered, player](HWND box) {
    DWORD_PTR answer = 0;
    answered = SendMessageTimeoutW(player, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer) != 0;
    Cancel(box);
  });
  const DWORD began = GetTickCount();
  EXPECT_EQ(Check("NONE\n"), kUpdateError);
  const DWORD took = GetTickCount() - began;
  watch.thread.join();
  EXPECT_TRUE(watch.seen) << "a box showed the check";
  EXPECT_TRUE(answered) << "the player's window answered while the check ran";
  EXPECT_LT(took, 5000u) << "Cancel ended the check before the quiet limit";
}

// A download is written under a name no plug-in scan takes, and takes its own only when it is
// whole and checked: while it arrives the folder holds no file of its name, and a cancelled one
// leaves nothing. What a killed player left unfinished goes at the next start.
TEST_F(Updater, ADownloadTakesItsNameOnlyWhenWholeAndChecked) {
  BoxWatch watch;
  std::atomic<bool> partSeen{false}, finalSeen{false};
  WatchForBox(watch, u"Downloading gen_new.dll...", [this, &partSeen, &finalSeen](HWND box) {
    // The stream hands over less than a playback buffer only once its read budget (10 s) passed.
    for (int waited = 0; waited < 20000 && !partSeen; waited += 10) {
      std::error_code error;
      partSeen = std::filesystem::file_size(device_.ProgramFile("xupdating_gen_new.dll.part"), error) >= 100 && !error;
      if (!partSeen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    finalSeen = Has("gen_new.dll");
    Cancel(box);
  });
  const DWORD began = GetTickCount();
  EXPECT_EQ(Check(Signed("OK\nDOWNLOAD\n" + server_.Url("/half") + "\ngen_new.dll\n" + Sha256(std::string(200, 'M')) + "\n")),
            kUpdateError);
  EXPECT_LT(GetTickCount() - began, 60000u) << "Cancel ends a download that keeps trickling";
  watch.thread.join();
  EXPECT_TRUE(watch.seen) << "a box showed the download";
  EXPECT_TRUE(partSeen) << "what arrived is kept beside the target";
  EXPECT_FALSE(finalSeen) << "no file of the target's name while it arrives";
  EXPECT_FALSE(Has("gen_new.dll"));
  EXPECT_FALSE(Has("xupdating_gen_new.dll.part")) << "a cancelled download leaves nothing";

  Put(u"xupdating_gen_left.dll.part", "MZ half of a plug-in");
  Put(u"gen_kept.dll.part", "not the updater's");
  StopCore();
  StartCore(kUpdaterPlugin);
  EXPECT_FALSE(Has("xupdating_gen_left.dll.part")) << "the next start deletes what a killed player left";
  EXPECT_TRUE(Has("gen_kept.dll.part"));
}

TEST_F(Updater, ASignedListRenamesRetiresAndDownloadsInThePlayersFolder) {
  Put(u"old.dll", "old");
  Put(u"gone.dll", "retired");
  Put(u"xremoveme_gone.dll0", "an earlier one");
  files_["/files/new.dll"] = "MZ the new plug-in";
  const std::string reply = Signed("OK\nMESSAGE\nUpdating\nRENAME\nold.dll\nrenamed.dll\nDEPRECATE\ngone.dll\nDOWNLOAD\n" +
                                   server_.Url("/files/new.dll") + "\nnew.dll\n" + Sha256("MZ the new plug-in") + "\nDONE\n");
  zb::wm::ScriptMessageBox(u"Update", IDOK);
  EXPECT_EQ(Check(reply), kUpdateCarriedOut);
  EXPECT_FALSE(Has("old.dll"));
  EXPECT_EQ(Text("renamed.dll"), "old");
  EXPECT_FALSE(Has("gone.dll"));
  EXPECT_EQ(Text("xremoveme_gone.dll1"), "retired") << "the next free retirement name";
  EXPECT_EQ(Text("xremoveme_gone.dll0"), "an earlier one");
  EXPECT_EQ(Text("new.dll"), "MZ the new plug-in");
  EXPECT_EQ(Pending(0), std::u16string(kFolder) + u"xremoveme_gone.dll1");
  EXPECT_EQ(Pending(1), u"");

  // The next start of the module deletes what was retired, and its registry entries.
  StopCore();
  StartCore(kUpdaterPlugin);
  EXPECT_FALSE(Has("xremoveme_gone.dll1"));
  EXPECT_EQ(Pending(0), u"");
  EXPECT_TRUE(Has("xremoveme_gone.dll0")) << "only what was recorded goes";
}

TEST_F(Updater, FileChangesOfAnUnsignedOrAlteredReplyAreRefused) {
  Put(u"old.dll", "old");
  files_["/files/evil.dll"] = "MZ evil";
  const std::string list = "OK\nRENAME\nold.dll\nrenamed.dll\nDOWNLOAD\n" + server_.Url("/files/evil.dll") + "\nevil.dll\n" +
                           Sha256("MZ evil") + "\n";
  struct Case {
    const char* name;
    std::string reply;
  };
  std::string altered = Signed(list);
  altered.replace(altered.find("renamed.dll"), 11, "zonbrel.exe");
  std::string otherKey = Signed(list);
  otherKey[otherKey.size() - 5] = otherKey[otherKey.size() - 5] == 'a' ? 'b' : 'a';
  const Case cases[] = {
      {"unsigned", list},
      {"a line changed after signing", altered},
      {"a signature that does not match", otherKey},
      {"a signature line without the signature", list + "SIGNATURE\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Check(c.reply), kUpdateError) << c.name;
    EXPECT_EQ(Text("old.dll"), "old") << c.name;
    EXPECT_FALSE(Has("renamed.dll") || Has("zonbrel.exe") || Has("evil.dll")) << c.name;
  }
  EXPECT_EQ(server_.Requests().size(), 4u) << "no download was even asked for";
  // Lines after a good signature are not the service's, and are not carried out.
  const std::string tail = Signed("OK\nDONE\n") + "RENAME\nold.dll\nrenamed.dll\n";
  EXPECT_EQ(Check(tail), kUpdateCarriedOut);
  EXPECT_EQ(Text("old.dll"), "old");
}

TEST_F(Updater, DownloadsMustArriveWholeWithTheSignedDigest) {
  files_["/files/a.dll"] = "MZ a";
  Put(u"taken.dll", "mine");
  struct Case {
    const char* name;
    std::string path, file, digest;
    int result;
  };
  const Case cases[] = {
      {"whole and right", "/files/a.dll", "a.dll", Sha256("MZ a"), kUpdateCarriedOut},
      {"digest in capitals", "/files/a.dll", "a2.dll", "", kUpdateCarriedOut},
      {"another digest", "/files/a.dll", "b.dll", Sha256("MZ b"), kUpdateError},
      {"no digest", "/files/a.dll", "c.dll", "-", kUpdateError},
      {"cut short", "/short", "d.dll", Sha256("MZ partial"), kUpdateError},
      {"not found", "/missing", "e.dll", Sha256(""), kUpdateError},
      {"onto a file that exists", "/files/a.dll", "taken.dll", Sha256("MZ a"), kUpdateError},
  };
  for (const Case& c : cases) {
    std::string digest = c.digest;
    if (digest.empty()) {
      digest = Sha256("MZ a");
      for (char& ch : digest) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    const int result = Check(Signed("OK\nDOWNLOAD\n" + server_.Url(c.path) + "\n" + c.file + "\n" + digest + "\n"));
    EXPECT_EQ(result, c.result) << c.name;
    if (c.file == "taken.dll") {
      EXPECT_EQ(Text("taken.dll"), "mine") << c.name;
    } else {
      EXPECT_EQ(Has(c.file), c.result == kUpdateCarriedOut) << c.name << ": no partial or wrong file is left";
      EXPECT_FALSE(Has("xupdating_" + c.file + ".part")) << c.name;
    }
  }
}

// A download's body that never ends is not written on until the exchange's time limit: it ends
// once it runs past the length its answer announced or the bound of a download, and an answer
// that announces more than the bound is refused before a byte of it is written; nothing of it
// is left.
TEST_F(Updater, ADownloadPastItsAnnouncedLengthOrBoundEndsTheExchange) {
  // The stream's receiver pauses 100 ms whenever its ring fills: at the default 64 KB, about
  // 300 KB a second, and the bound's 32 MB would take minutes to reach.
  GetSettings()->httpBufferSize = 4u << 20;
  const struct {
    const char* path;
    uintmax_t mostWritten;
  } kCases[] = {{"/endless-file", 4096}, {"/endless-unannounced", kMostDownloadBytes}, {"/endless-huge", 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    endlessSent_ = 0;
    const std::string list = "OK\nDOWNLOAD\n" + server_.Url(c.path) + "\ngen_big.dll\n" + Sha256("MZ") + "\n";
    // The most the unfinished file ever held, looked at while the check runs.
    std::atomic<bool> checked{false};
    std::atomic<uintmax_t> written{0};
    std::thread watch([&] {
      const std::filesystem::path part = device_.ProgramFile("xupdating_gen_big.dll.part");
      while (!checked) {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(part, error);
        if (!error && size > written) written = size;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    EXPECT_EQ(Check(Signed(list)), kUpdateError);
    checked = true;
    watch.join();
    EXPECT_LE(written.load(), c.mostWritten);
    // The server sends on until its writes fail, as they do once the updater has let go.
    for (size_t last = 0; last != endlessSent_; std::this_thread::sleep_for(std::chrono::milliseconds(500))) last = endlessSent_;
    EXPECT_LT(endlessSent_.load(), size_t{48} << 20) << "the updater stopped reading";
    EXPECT_FALSE(Has("gen_big.dll"));
    EXPECT_FALSE(Has("xupdating_gen_big.dll.part")) << "nothing of it is left";
  }
}

TEST_F(Updater, NamesWithPathCharactersStayInTheFolder) {
  std::ofstream(device_.Host("Program Files/x"), std::ios::binary) << "outside";
  Put(u".._x", "inside");
  EXPECT_EQ(Check(Signed("OK\nRENAME\n..\\x\nmoved\n")), kUpdateCarriedOut);
  EXPECT_EQ(Text("moved"), "inside");
  EXPECT_EQ(ReadDeviceText(u"\\Program Files\\x"), "outside") << "the file above the folder is untouched";
  struct Case {
    const char* name;
    std::string list;
  };
  const Case cases[] = {
      {"renaming the folder above", "OK\nRENAME\n..\nup\n"},
      {"retiring the folder itself", "OK\nDEPRECATE\n.\n"},
      {"a missing file", "OK\nRENAME\nnot-there\nthere\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(Signed(c.list)), kUpdateError) << c.name;
  EXPECT_TRUE(std::filesystem::exists(device_.Host("Program Files/Zonbrel/moved")));
  files_["/f"] = "MZ";
  EXPECT_EQ(Check(Signed("OK\nDOWNLOAD\n" + server_.Url("/f") + "\nsub/dir:name*%.dll\n" + Sha256("MZ") + "\n")),
            kUpdateCarriedOut);
  EXPECT_EQ(Text("sub_dir_name__.dll"), "MZ");
}

TEST_F(Updater, AServiceThatGoesQuietIsGivenUpWithinTheLimit) {
  WriteSettingNumber(*record_, kUpdateTimeoutValue, 1);
  WriteSettingString(*record_, kUpdateServerValue,
                     Wide("http://127.0.0.1:" + std::to_string(server_.Port()) + "/stall?").c_str());
  const DWORD began = GetTickCount();
  EXPECT_EQ(Check("NONE\n"), kUpdateError);
  EXPECT_LT(GetTickCount() - began, 6000u) << "the exchange ends by itself";
}

// A transfer stuck where neither its cancel nor its end reaches it, whose box is closed from
// outside (its owner goes, as at the player's close): the caller returns within the rule's bound,
// told the transfer is left; the transfer keeps what it uses and finishes into it once free.
TEST_F(Updater, ATransferStuckBeyondItsEndIsLeftWithWhatItUsesAndTheCallerReturns) {
  HWND owner = CreateWindowExW(0, u"STATIC", u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  auto gate = std::make_shared<HostGate>();
  auto written = std::make_shared<std::atomic<int>>(0);
  const std::weak_ptr<std::atomic<int>> writtenWatched = written;
  std::atomic<bool> returned{false}, gaveUp{false};
  BoxWatch watch;
  WatchForBox(watch, u"Stuck transfer", [&, gate](HWND box) {
    Cancel(box);  // the transfer does not look
    gate->WaitReached(std::chrono::seconds(10));
    SendMessageW(owner, WM_CLOSE, 0, 0);  // the owner goes, and its box with it
    for (int waited = 0; waited < 30000 && !returned; waited += 10) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!returned) {
      gaveUp = true;
      gate->Open();  // lets a caller that waits without end come back
    }
  });
  bool left = false;
  const bool result = RunTransfer(*record_, owner, u"Stuck transfer",
                                  [gate, written](HANDLE, std::atomic<DWORD>* received) {
                                    gate->Pass();
                                    *written = 1;
                                    *received += 1;
                                    return true;
                                  },
                                  &left);
  returned = true;
  watch.thread.join();
  EXPECT_TRUE(watch.seen) << "the box showed";
  EXPECT_FALSE(gaveUp) << "the caller came back while the transfer was stuck";
  EXPECT_FALSE(result);
  EXPECT_TRUE(left) << "the caller was told the transfer is left to its thread";
  EXPECT_EQ(written->load(), 0);
  written.reset();
  gate->Open();
  gate.reset();
  for (int waited = 0; waited < 30000 && !writtenWatched.expired(); waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(writtenWatched.expired()) << "the left transfer finished and let go of what it held";
  if (IsWindow(owner)) DestroyWindow(owner);
}

// A download stuck where neither its cancel nor its end reaches it, its box gone with its owner:
// the part file and the cancel event stay the stuck transfer's until it ends, and then go, so
// that the same file downloads again in the same session.
TEST_F(Updater, ADownloadLeftStuckLetsGoOfItsFileOnceItEndsAndTheFileDownloadsAgain) {
  HWND owner = CreateWindowExW(0, u"STATIC", u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  const std::string body = "MZ the plug-in, downloaded again";
  files_["/files/gen_new.dll"] = body;
  const std::string url = server_.Url("/files/gen_new.dll");
  auto gate = std::make_shared<HostGate>();
  auto cancelSeen = std::make_shared<std::atomic<HANDLE>>(nullptr);
  std::shared_ptr<UnfinishedDownload> download =
      OpenUnfinishedDownload(std::u16string(kFolder) + UnfinishedDownloadName(u"gen_new.dll"));
  ASSERT_NE(download, nullptr);
  const std::weak_ptr<UnfinishedDownload> downloadWatched = download;
  std::atomic<bool> returned{false};
  BoxWatch watch;
  WatchForBox(watch, u"Stuck download", [&, gate](HWND box) {
    Cancel(box);
    gate->WaitReached(std::chrono::seconds(10));
    SendMessageW(owner, WM_CLOSE, 0, 0);
    for (int waited = 0; waited < 30000 && !returned; waited += 10) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!returned) gate->Open();
  });
  bool left = false;
  RunTransfer(*record_, owner, u"Stuck download",
              [gate, fetch = DownloadTransfer(*record_, Wide(url), download), cancelSeen](HANDLE cancel, std::atomic<DWORD>* received) {
                *cancelSeen = cancel;
                gate->Pass();
                return fetch(cancel, received);
              },
              &left);
  returned = true;
  watch.thread.join();
  download.reset();  // as the download's caller lets go once told the transfer is left
  ASSERT_TRUE(left) << "the transfer was left stuck";
  EXPECT_FALSE(downloadWatched.expired()) << "the stuck transfer keeps its file";
  gate->Open();
  for (int waited = 0; waited < 30000 && !downloadWatched.expired(); waited += 10)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(downloadWatched.expired()) << "the transfer ended";
  EXPECT_EQ(WaitForSingleObject(cancelSeen->load(), 0), WAIT_FAILED) << "its cancel event was closed";

  EXPECT_EQ(Check(Signed("OK\nDOWNLOAD\n" + url + "\ngen_new.dll\n" + Sha256(body) + "\nDONE\n")), kUpdateCarriedOut);
  EXPECT_EQ(Text("gen_new.dll"), body) << "the same file downloads again";
  EXPECT_FALSE(Has("xupdating_gen_new.dll.part"));
  if (IsWindow(owner)) DestroyWindow(owner);
}

}  // namespace
}  // namespace zb::testing
