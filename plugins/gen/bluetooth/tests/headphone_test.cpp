// The Bluetooth headphone plug-in: the skin parser as a table, the posing window turning clicks
// into button actions, the registry fixes with their undo log (kept and reverted however the
// plug-in starts next), and the buttons of the stand-in stack reaching the real player process.
#include <gtest/gtest.h>

#include <fstream>

#include "bluetooth/test_bluetooth.h"
#include "plugins/gen/bluetooth/headphone_plugin.h"
#include "plugins/gen/plugin_settings.h"
#include "plugins/gen/testing/gen_core_fixture.h"
#include "player_process.h"

namespace zb::testing {
namespace {

// These are the player's two settings keys under HKEY_LOCAL_MACHINE, where each test places the
// skin values the plug-in reads.
constexpr const char16_t* kParameters = u"SOFTWARE\\Microsoft\\Windows Media Player\\Parameters";
constexpr const char16_t* kSkins = u"SOFTWARE\\Microsoft\\MediaPlayer\\Skins";
// The plug-in's settings in this test program (the player names the key after the program file).
constexpr const char16_t* kTestKey = u"Software\\Kestrane\\Zonbrel\\Plugins\\gen_bluetooth_tests";

// Builds the same (y << 16) | x form the button table keeps, for the small non-negative points the
// tests use; (5, 5) becomes 0x50005.
LPARAM Point(int x, int y) { return (static_cast<LPARAM>(y) << 16) | x; }

// Replaces any file at path with text, written as the 8-bit bytes the skin parser reads.
void WriteDeviceFile(const std::u16string& path, const std::string& text) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// Reads at most 518 bytes, leaving room for a terminating zero. A missing key or value leaves the
// zeroed buffer, so the result is an empty string and exists is false.
std::u16string ReadValue(const char16_t* keyName, const char16_t* name, bool* exists = nullptr) {
  HKEY key = nullptr;
  WCHAR text[260] = {};
  DWORD size = sizeof text - 2, type = 0;
  bool found = RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, 0, &key) == ERROR_SUCCESS &&
               RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS;
  if (key) RegCloseKey(key);
  if (exists) *exists = found;
  return text;
}

bool KeyExists(const char16_t* keyName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, 0, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Creates the key when needed, then writes the text together with its terminating zero.
void SetValue(const char16_t* keyName, const char16_t* name, const std::u16string& text) {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, nullptr, 0, 0, nullptr, &key, nullptr);
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>((text.size() + 1) * 2));
  RegCloseKey(key);
}

// Each case writes the same file, parses it into a fresh table, and compares both flags and every
// entry in order.
TEST(HeadphoneSkin, TheParserReadsTheButtonSectionAsATable) {
  ProductDevice device;
  struct Case {
    const char* name;
    std::string text;
    std::vector<SkinButton> buttons;
    bool ok, playPauseStop;
  };
  // In the second case, the top-level play line is skipped because the first pass finds [buttons
  // here], and the comment line is dropped. PLAY at 10,10,4,4 centres at 10 + 4 / 2 = 12, stop at
  // 1,1,1,1 gives 1 + 1 / 2 = 1, volume is no verb, and the mute after [end] lies outside the
  // section. The third case has no section, so the second pass reads from the top up to [Other].
  const Case cases[] = {
      {"the helper skin", kHelperSkin,
       {{kPlayPause, Point(16, 48)}, {kBack, Point(80, 48)}, {kNext, Point(144, 48)}, {kMute, Point(208, 48)}}, true, false},
      {"every verb, case and comments",
       "[Skin]\r\nplay NA 0,0,2,2\r\n[BUTTONS here]\n// Stop NA 0,0,0,0\n\tPLAY x 10,10,4,4\n  Pause x 0,0,10,10\n"
       "stop x 1,1,1,1\nnext x 2,2,2,2\nprev x 3,3,3,3\nmute x 4,4,4,4\nplaypause x 5,5,5,5\nvolume x 6,6,6,6\n[end]\nmute x 9,9,9,9\n",
       {{kPlay, Point(12, 12)}, {kPause, Point(5, 5)}, {kStop, Point(1, 1)}, {kNext, Point(3, 3)}, {kBack, Point(4, 4)},
        {kMute, Point(6, 6)}, {kPlayPause, Point(7, 7)}},
       true, false},
      {"no section: lines at the top count", "next x 0,0,4,4\r\nmute x 10,0,4,4\r\n[Other]\r\nprev x 0,0,8,8\r\n",
       {{kNext, Point(2, 2)}, {kMute, Point(12, 2)}}, true, false},
      {"playpausestop marks the skin", "[buttons]\nplaypausestop x 0,0,2,2\n", {{kPlayPause, Point(1, 1)}}, true, true},
      {"a verb alone on its line is skipped", "[buttons]\nnext\nnext x 1,2,3\nmute x 0,0,2,2\n", {{kMute, Point(1, 1)}},
       true, false},
      {"no button at all", "[buttons]\nvolume x 0,0,2,2\n", {}, false, false},
      {"an empty file", "", {}, false, false},
  };
  for (const Case& c : cases) {
    // The empty file exists but fails the read, so ok is false, unlike the missing file below.
    WriteDeviceFile(u"\\skin.txt", c.text);
    std::vector<SkinButton> table;
    const SkinParse parse = ParseSkinButtons(u"\\skin.txt", table);
    EXPECT_EQ(parse.ok, c.ok) << c.name;
    EXPECT_EQ(parse.playPauseStop, c.playPauseStop) << c.name;
    ASSERT_EQ(table.size(), c.buttons.size()) << c.name;
    for (size_t i = 0; i < table.size(); ++i) {
      EXPECT_EQ(table[i].command, c.buttons[i].command) << c.name << " " << i;
      EXPECT_EQ(table[i].point, c.buttons[i].point) << c.name << " " << i;
    }
  }
  std::vector<SkinButton> table;
  // Parsing a missing file adds nothing, which leaves table empty for the capacity check that
  // follows.
  EXPECT_TRUE(ParseSkinButtons(u"\\missing.txt", table).ok) << "a skin that is not there is never replaced";
  std::string many = "[buttons]\n";
  // Writes 60 valid lines against a cap of kMostButtons, so adding stops at 50 and the last ten
  // lines are dropped.
  for (int i = 0; i < 60; ++i) many += "next x " + std::to_string(i) + ",0,0,0\n";
  WriteDeviceFile(u"\\many.txt", many);
  ParseSkinButtons(u"\\many.txt", table);
  EXPECT_EQ(table.size(), kMostButtons);
}

TEST(HeadphoneUndo, TheStoredLogReadsBackAndAShortValueEndsAtTheLastWholeEntry) {
  const std::vector<UndoEntry> log = {{HKEY_LOCAL_MACHINE, u"A\\B", false, u"", false, u""},
                                      {HKEY_CURRENT_USER, u"C", true, u"Skin", true, u"\\old.skn"}};
  const std::vector<BYTE> bytes = SerializeUndoLog(log);
  // The count takes 4 bytes. The first entry has "A\B" (3 units, 4 + 6), two empty texts (4 + 0
  // each) and three words (12), making 30. The second has "C" (4 + 2), "Skin" (4 + 8), "\old.skn"
  // (8 units, 4 + 16) and 12, making 50. The total is 84 bytes.
  ASSERT_EQ(bytes.size(), 4u + (4 + 6 + 4 + 0 + 4 + 0 + 12) + (4 + 2 + 4 + 8 + 4 + 16 + 12));
  // The entry count is stored low byte first.
  EXPECT_EQ(bytes[0], 2);
  std::vector<UndoEntry> back = ParseUndoLog(bytes);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].root, HKEY_CURRENT_USER);
  EXPECT_EQ(back[1].oldValue, u"\\old.skn");
  EXPECT_FALSE(back[0].keyExisted);
  // Every cut short of the whole value loses at least the second entry's last word, so at most one
  // entry comes back; cut 0 has no count and gives none.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    const std::vector<BYTE> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    EXPECT_LE(ParseUndoLog(part).size(), cut < bytes.size() ? 1u : 2u) << cut;
  }
  std::vector<BYTE> lying = bytes;
  // Bytes 4 to 7 hold the first entry's subKey count. 0x7FFFFFFF units cannot fit in 84 bytes, so
  // Text fails before any entry is kept.
  lying[4] = 0xFF, lying[5] = 0xFF, lying[6] = 0xFF, lying[7] = 0x7F;  // a count far past the value
  EXPECT_TRUE(ParseUndoLog(lying).empty());
}

class HeadphonePlugin : public GenCoreTest {
 protected:
  // Stores WidcommNeedsFixes from fixes and WidcommEnabled from enabled in the plug-in's settings
  // key, then starts the core with the headphone plug-in.
  void Begin(bool fixes, int enabled = 1) {
    GetSettings();
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
    const DWORD fix = fixes ? 1 : 0, on = static_cast<DWORD>(enabled);
    RegSetValueExW(key, u"WidcommNeedsFixes", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&fix), 4);
    RegSetValueExW(key, u"WidcommEnabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), 4);
    RegCloseKey(key);
    StartCore(kHeadphonePlugin);
  }
  // Returns the raw bytes of the stored log, at most 4096 of them, or nothing when the value is
  // missing.
  std::vector<BYTE> StoredLog() {
    HKEY key = nullptr;
    std::vector<BYTE> bytes(4096);
    DWORD size = static_cast<DWORD>(bytes.size());
    RegOpenKeyExW(HKEY_CURRENT_USER, kTestKey, 0, 0, &key);
    if (RegQueryValueExW(key, u"btheadphone_keys", nullptr, nullptr, bytes.data(), &size) != ERROR_SUCCESS) size = 0;
    RegCloseKey(key);
    bytes.resize(size);
    return bytes;
  }
  void StoreLog(const std::vector<BYTE>& bytes) {
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, kTestKey, 0, 0, &key);
    RegSetValueExW(key, u"btheadphone_keys", 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
  }
  std::vector<WindowMessage> Commands() {
    std::vector<WindowMessage> out;
    for (const WindowMessage& m : PumpStandIns())
      if (m.message == 0x594) out.push_back(m);
    return out;
  }
  // Finds the posing window by its class and title; the result is null when the plug-in does not
  // run.
  HWND Posing() { return FindWindowW(u"WMP for Mobile Devices", u"Windows Media"); }
};

TEST_F(HeadphonePlugin, ClicksOnThePosingWindowBecomeButtonActions) {
  CreateDirectoryW(u"\\Skins", nullptr);
  // The centres are playpause at (5, 5), next at (25, 5), and stop also at (25, 5) but listed
  // after next.
  WriteDeviceFile(u"\\Skins\\mine.skn", "[buttons]\nplaypause x 0,0,10,10\nnext x 20,0,10,10\nstop x 20,0,10,10\n");
  SetValue(kParameters, u"DefaultPortraitSkin", u"\\Skins\\mine.skn");
  Begin(false);
  HWND posing = Posing();
  ASSERT_NE(posing, nullptr);
  EXPECT_FALSE(IsWindowVisible(posing));
  PumpStandIns();
  struct Click {
    UINT message;
    LPARAM point;
    std::vector<std::pair<WPARAM, LPARAM>> sent;
  };
  // Expected results: a press sends lParam 1 and a release sends 2. At (25, 5), next is sent and
  // stop is not. (6, 5) is no button's centre and sends nothing, and a mouse move sends nothing.
  const Click clicks[] = {
      {WM_LBUTTONDOWN, Point(5, 5), {{kPlayPause, 1}}},
      {WM_LBUTTONUP, Point(5, 5), {{kPlayPause, 2}}},
      {WM_LBUTTONDOWN, Point(25, 5), {{kNext, 1}}},  // the first of two entries at the point
      {WM_LBUTTONUP, Point(6, 5), {}},
      {WM_MOUSEMOVE, Point(5, 5), {}},
  };
  for (const Click& c : clicks) {
    SendMessageW(posing, c.message, 0, c.point);
    std::vector<std::pair<WPARAM, LPARAM>> got;
    for (const WindowMessage& m : Commands()) got.emplace_back(m.wParam, m.lParam);
    EXPECT_EQ(got, c.sent) << c.message << " at " << c.point;
  }
  // With fixes off, the skins key is not created and no change is logged.
  EXPECT_FALSE(KeyExists(kSkins));
  EXPECT_EQ(ParseUndoLog(StoredLog()).size(), 0u) << "without fixes nothing is changed";
}

TEST_F(HeadphonePlugin, FixesPointThePlayerAtTheHelperSkinAndQuitPutsItBack) {
  CreateDirectoryW(u"\\Skins", nullptr);
  // The playpausestop verb marks the skin as unusable, so with fixes on the helper skin takes its
  // place.
  WriteDeviceFile(u"\\Skins\\stock.skn", "[buttons]\nplaypausestop x 0,0,10,10\n");
  SetValue(kParameters, u"DefaultPortraitSkin", u"\\Skins\\stock.skn");
  Begin(true);
  const std::u16string helper = ReadValue(kParameters, u"DefaultPortraitSkin");
  // Index 0 is free, so the helper skin is written as helperskin[0].tmp in the program folder,
  // with the hidden attribute.
  EXPECT_EQ(helper, u"\\Program Files\\Zonbrel\\helperskin[0].tmp");
  EXPECT_NE(GetFileAttributesW(helper.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  // The one entry is the DefaultPortraitSkin value, which existed before with the stock path.
  EXPECT_EQ(ParseUndoLog(StoredLog()).size(), 1u) << "the change was logged as it was made";
  PumpStandIns();
  ASSERT_TRUE(zb::bluetooth::PressHeadphoneButton(u"Next")) << "the stack clicks the helper's buttons";
  const auto sent = Commands();
  // One press arrives as two commands; only the first one's action is checked.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].wParam, static_cast<WPARAM>(kNext));
  // After Quit, the test expects the stock path restored, the helper file deleted, and an emptied
  // log stored.
  StopCore();
  EXPECT_EQ(ReadValue(kParameters, u"DefaultPortraitSkin"), u"\\Skins\\stock.skn");
  EXPECT_EQ(GetFileAttributesW(helper.c_str()), INVALID_FILE_ATTRIBUTES) << "the helper skin goes at Quit";
  EXPECT_TRUE(ParseUndoLog(StoredLog()).empty());
}

TEST_F(HeadphonePlugin, AKeyItCreatedIsDeletedAgain) {
  CreateDirectoryW(u"\\Skins", nullptr);
  WriteDeviceFile(u"\\Skins\\square.skn", "[buttons]\nnext x 0,0,10,10\n");
  // Only the MediaPlayer skins key names a skin, so with fixes on the plug-in creates the player's
  // Parameters key and copies the choice into it.
  SetValue(kSkins, u"DefaultPortraitSkin", u"\\Skins\\square.skn");
  Begin(true);
  ASSERT_TRUE(KeyExists(kParameters)) << "the player's own key is made for the copy";
  EXPECT_EQ(ReadValue(kParameters, u"DefaultPortraitSkin"), u"\\Skins\\square.skn");
  // The two entries are the created key first, then the value written inside it. Reverting newest
  // first deletes the value, then the key.
  EXPECT_EQ(ParseUndoLog(StoredLog()).size(), 2u);
  StopCore();
  EXPECT_FALSE(KeyExists(kParameters));
  EXPECT_EQ(ReadValue(kSkins, u"DefaultPortraitSkin"), u"\\Skins\\square.skn") << "the stock key is never written";
}

TEST_F(HeadphonePlugin, ADisabledOrStacklessStartStillRevertsWhatAnEarlierRunLeft) {
  CreateDirectoryW(u"\\Skins", nullptr);
  WriteDeviceFile(u"\\Skins\\stock.skn", "[buttons]\nplaypausestop x 0,0,10,10\n");
  struct Case {
    const char* name;
    int enabled;
    const char* profile;
  };
  const Case cases[] = {{"switched off", 0, ""}, {"no Widcomm stack", 1, "[libraries]\nbtceavif = absent\n"}};
  for (const Case& c : cases) {
    // Each case starts from the stock skin and a profile whose host program does not exist.
    SetValue(kParameters, u"DefaultPortraitSkin", u"\\Skins\\stock.skn");
    device_.WriteProfile("[program]\nhost = /nonexistent/zonbrel-test-program\n");
    Begin(true);
    const std::vector<BYTE> log = StoredLog();
    const std::u16string changed = ReadValue(kParameters, u"DefaultPortraitSkin");
    ASSERT_NE(changed, u"\\Skins\\stock.skn") << c.name;
    // The player ends without its Quit: the change and its log stay behind.
    DestroyWindow(Headphone().window);
    CloseHandle(Headphone().mutex);
    Headphone() = HeadphoneState{};
    StopCore();
    EXPECT_EQ(ReadValue(kParameters, u"DefaultPortraitSkin"), changed) << c.name;
    EXPECT_EQ(StoredLog(), log) << c.name;

    device_.WriteProfile(std::string("[program]\nhost = /nonexistent/zonbrel-test-program\n") + c.profile);
    // The second start uses the case's enabled flag and profile; the posing window must be absent,
    // yet the stored log must still be reverted.
    Begin(true, c.enabled);
    EXPECT_EQ(Posing(), nullptr) << c.name << ": the plug-in does not run";
    EXPECT_EQ(ReadValue(kParameters, u"DefaultPortraitSkin"), u"\\Skins\\stock.skn") << c.name << ": reverted all the same";
    StopCore();
    // The reverted log is stored empty, so a later start finds nothing to revert.
    EXPECT_TRUE(ParseUndoLog(StoredLog()).empty()) << c.name;
    EXPECT_EQ(ReadValue(kParameters, u"DefaultPortraitSkin"), u"\\Skins\\stock.skn") << c.name;
  }
}

// Runs the player as its own process, with the plug-in module copied into the program folder and
// WidcommNeedsFixes set in that module's settings key.
TEST(HeadphonePlayer, AHeadphoneButtonReachesTheRealPlayer) {
  ProductDevice device;
  EnvScope display{"ZONBREL_DISPLAY", "none"};
  EnvScope audio{"ZONBREL_AUDIO", "null"};
  std::filesystem::copy_file(GEN_OMNIA_PATH, device.ProgramFile("gen_omnia.dll"));
  CreateDirectoryW(u"\\Music", nullptr);
  ASSERT_TRUE(MakeMp3(device.Host("Music/a.mp3"), 20));
  CreateDirectoryW(u"\\Skins", nullptr);
  // The stock skin again needs the helper skin, so while the player runs the helper path is
  // expected in the player's key.
  WriteDeviceFile(u"\\Skins\\stock.skn", "[buttons]\nplaypausestop x 0,0,10,10\n");
  SetValue(kParameters, u"DefaultPortraitSkin", u"\\Skins\\stock.skn");
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrane\\Zonbrel\\Plugins\\gen_omnia", 0, nullptr, 0, 0, nullptr, &key, nullptr);
  const DWORD on = 1;
  RegSetValueExW(key, u"WidcommNeedsFixes", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), 4);
  RegCloseKey(key);
  KeepClosableWhilePlaying();

  PlayerProcess player({"\\Music\\a.mp3"});
  HWND window = WaitForShownWindow();
  ASSERT_NE(window, nullptr);
  // AskUntil repeats a query to the player window until the expected answer comes, and the message
  // after each check says what that answer means.
  ASSERT_EQ(AskUntil(window, 121, 1), 1) << "playing";
  // The plug-in starts inside the player, so the test polls until the posing window appears.
  ASSERT_EQ(ReadUntil([] { return static_cast<LRESULT>(FindWindowW(u"WMP for Mobile Devices", u"Windows Media") != nullptr); },
                      [](LRESULT found) { return found != 0; }),
            1)
      << "the plug-in poses as the media player";
  EXPECT_EQ(AskUntil(window, 122, 0), 0) << "not paused";
  // Each press toggles playback: the first pauses and the second plays on.
  ASSERT_TRUE(zb::bluetooth::PressHeadphoneButton(u"PlayPause"));
  EXPECT_EQ(AskUntil(window, 122, 1), 1) << "the headphones' play/pause paused the player";
  ASSERT_TRUE(zb::bluetooth::PressHeadphoneButton(u"PlayPause"));
  EXPECT_EQ(AskUntil(window, 122, 0), 0) << "and a second press plays on";
  EXPECT_EQ(ReadValue(kParameters, u"DefaultPortraitSkin"), u"\\Program Files\\Zonbrel\\helperskin[0].tmp");
  // A clean stop runs the player's Quit, which puts the stock skin path back.
  EXPECT_EQ(player.Stop(), 0);
  EXPECT_EQ(ReadValue(kParameters, u"DefaultPortraitSkin"), u"\\Skins\\stock.skn") << "the player's Quit reverted the fix";
}

}  // namespace
}  // namespace zb::testing
