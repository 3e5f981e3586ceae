// The plug-in updater against a scripted update service on 127.0.0.1, through the real core's
// network source: a table of replies (NONE, UPDATE, OK lists with every verb, SKIPPROMPT counts,
// unknown verbs, names with path characters, signed and unsigned, incomplete and wrong
// downloads) with the result code, the files and the registry each leaves; the time limit; and
// the retired files deleted at the next start. The tests sign with a key pair of their own.
#include <gtest/gtest.h>
#include <sodium.h>

#include <map>

#include "gwes/message_box.h"
#include "plugins/gen/plugin_settings.h"
#include "plugins/gen/testing/gen_core_fixture.h"
#include "plugins/gen/updater/plugin_updater.h"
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

  unsigned char publicKey_[crypto_sign_PUBLICKEYBYTES];
  unsigned char secretKey_[crypto_sign_SECRETKEYBYTES];
  std::string reply_;
  std::map<std::string, std::string> files_;  // served downloads by path
  ScriptedServer server_{[this](ServerConnection& c, int) {
    const std::string head = c.ReadHead();
    server_.Record(head);
    const std::string path = head.substr(head.find(' ') + 1, head.find(' ', head.find(' ') + 1) - head.find(' ') - 1);
    if (path.rfind("/services/update/", 0) == 0) {
      c.Send(Response(reply_));
    } else if (path.rfind("/stall", 0) == 0) {
      c.Hold(8000);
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
    EXPECT_EQ(Check(c.reply), c.result) << c.name;
    auto shown = Messages();
    for (auto& text : shown) text = text.substr(0, 200);
    EXPECT_EQ(shown, c.messages) << c.name;
    zb::wm::ClearMessageBoxScript();
  }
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
    }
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

}  // namespace
}  // namespace zb::testing
