// The updater in the real player, as a user meets it: "update now" on the Plugins page of the
// settings sheet, the question answered, a signed reply from a service on 127.0.0.1 whose
// download stalls before its end until the player is gone; the player is killed meanwhile. The
// next start deletes what the download left and never runs it, and nothing of the download's name
// was ever in the folder.
#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/tests/support/sheet_in_player.h"
#include "scripted_server.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kUpdateLink = 1044;

std::string Hex(const unsigned char* bytes, size_t size) {
  std::string hex(size * 2 + 1, 0);
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

void SetPluginValue(const char16_t* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrane\\Zonbrel\\Plugins\\gen_omnia", 0, nullptr, 0, 0,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

void SetPluginString(const char16_t* name, const std::string& value) {
  const std::u16string wide(value.begin(), value.end());
  SetPluginValue(name, REG_SZ, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * sizeof(char16_t)));
}

class UpdaterInPlayer : public SheetInPlayer {
 protected:
  UpdaterInPlayer() : SheetInPlayer("updater-in-player") {}
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(UpdaterInPlayer, ADownloadCutShortByAKilledPlayerIsRemovedAtTheNextStartAndNeverLoaded) {
  ASSERT_GE(sodium_init(), 0);
  unsigned char publicKey[crypto_sign_PUBLICKEYBYTES], secretKey[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(publicKey, secretKey);
  std::ifstream in(MARKED_BODY_PATH, std::ios::binary);
  std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(body.size(), 1000u);
  // Padded past the player's read-ahead (half its 64 KB network buffer): what came reaches the
  // file at once, however small the library came out of the build. It still loads, were it run.
  body.resize(std::max<size_t>(body.size(), 96 << 10), '\0');
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(body.data()), body.size());

  std::string reply;
  ScriptedServer server([&](ServerConnection& c, int) {
    const std::string head = c.ReadHead();
    if (head.find(" /services/update/") != std::string::npos) {
      c.Send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(reply.size()) + "\r\n\r\n" + reply);
    } else if (head.find(" /files/gen_marked.dll ") != std::string::npos) {
      // The whole library, but a little less than announced: then nothing, until the player is gone.
      c.Send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size() + 4096) + "\r\n\r\n" + body);
      c.HoldUntilClosed(kLoadedMachineMs);
    }
  });
  const std::string list = "OK\nDOWNLOAD\n" + server.Url("/files/gen_marked.dll") + "\ngen_marked.dll\n" +
                           Hex(digest, sizeof digest) + "\nDONE\n";
  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(list.data()), list.size(), secretKey);
  reply = list + "SIGNATURE\n" + Hex(signature, sizeof signature) + "\n";

  fs::copy_file(GEN_OMNIA_PATH, device.ProgramFile("gen_omnia.dll"));
  SetPluginString(u"UpdateServer", "http://127.0.0.1:" + std::to_string(server.Port()));
  SetPluginString(u"UpdatePublicKey", Hex(publicKey, sizeof publicKey));
  // The stall lasts until the kill, however long the machine takes to get there: neither the
  // updater nor the player's network source gives up on a quiet server first.
  const DWORD patientSeconds = 600;
  SetPluginValue(u"UpdateTimeout", REG_DWORD, &patientSeconds, sizeof patientSeconds);
  WriteSetting(u"httpReceiveTimeout", REG_DWORD, &patientSeconds, sizeof patientSeconds);
  ASSERT_NO_FATAL_FAILURE(Start());
  HWND sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr) << "the Options menu opened the settings sheet";
  HWND page = nullptr;
  for (int index = 0; index < 10 && !page; ++index) {
    HWND shown = ShowPage(sheet, index);
    WCHAR text[64] = {};
    if (shown && GetDlgItemTextW(shown, kUpdateLink, text, 64) && std::u16string(text).find(u"update now") != std::u16string::npos)
      page = shown;
  }
  ASSERT_NE(page, nullptr) << "the Plugins page offers \"update now\"";
  Shot("2-plugins-page");
  TapWindow(GetDlgItem(page, kUpdateLink));
  ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(Shown("ZbMessageBox").size()); }, [](LRESULT n) { return n != 0; }), 1)
      << "the player asks before it looks";
  Shot("3-question");
  Key("Return");  // "Yes": look for updates

  // The download arrives, under a name no scan takes.
  const auto arrived = [&](const char* name) {
    std::error_code error;
    const uintmax_t size = fs::file_size(device.ProgramFile(name), error);
    return !error && size > 0;
  };
  ReadUntil([&] { return static_cast<LRESULT>(arrived("xupdating_gen_marked.dll.part") || arrived("gen_marked.dll")); },
            [](LRESULT v) { return v != 0; });
  Shot("4-downloading");
  EXPECT_FALSE(fs::exists(device.ProgramFile("gen_marked.dll"))) << "no file under the plug-in's name while it arrives";
  EXPECT_TRUE(arrived("xupdating_gen_marked.dll.part"));
  player->Signal(SIGKILL);
  EXPECT_EQ(player->Wait(10000), 128 + SIGKILL);
  EXPECT_FALSE(fs::exists(device.ProgramFile("gen_marked.dll")));

  // The next start deletes the leftover and never loads it.
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(player->Stop(), 0);
  EXPECT_FALSE(fs::exists(device.ProgramFile("xupdating_gen_marked.dll.part"))) << "the leftover is gone";
  EXPECT_FALSE(fs::exists(device.Host("body-ran"))) << "the unchecked download never ran";
  EXPECT_FALSE(fs::exists(device.ProgramFile("gen_marked.dll")));
}

}  // namespace
}  // namespace zb::testing
