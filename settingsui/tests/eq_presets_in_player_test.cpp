// The equaliser's presets on a first start of the real player: the next-preset button steps to
// the first of the presets a user expects and switches the equaliser on, and the player keeps
// them in its presets file; a file the user emptied stays empty; the next preset after a name
// kept in another case is the one after that name's entry.
#include "options_in_player.h"
#include "settingsui/eq_preset_list.h"

namespace zb::testing {
namespace {

class EqPresetsInPlayer : public OptionsInPlayer {
 protected:
  LRESULT Ask(WORD command, WORD argument = 0) { return SendMessageW(window, 1428, MAKELONG(command, argument), 3); }
  void NextPreset() {
    SendMessageW(window, 1428, 27, 1);
    SendMessageW(window, 1428, 27, 2);
  }
  static std::u16string EqName() { return SettingText(u"eqName"); }
  static void SetSettings(const std::u16string& name, DWORD on) {
    WriteSettingText(u"eqName", name);
    WriteSetting(u"preampEnabled", REG_DWORD, &on, sizeof on);
  }
  EnvScope audio{"ZONBREL_AUDIO", "null"};
};

TEST_F(EqPresetsInPlayer, AFirstStartHasTheShippedPresetsToStepThrough) {
  ASSERT_EQ(GetFileAttributesW(u"\\Program Files\\Zonbrel\\Presets.EQF"), INVALID_FILE_ATTRIBUTES);
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Ask(112), 0) << "the equaliser starts off";
  NextPreset();
  EXPECT_EQ(ReadUntil([this] { return Ask(112); }, [](LRESULT on) { return on == 1; }), 1)
      << "a preset was there to step to";
  // "Acoustic" lifts the low end by 3 dB: 23 on the slider's scale, where 31 is flat.
  EXPECT_EQ(Ask(114, 0), 23);
  NextPreset();
  EXPECT_EQ(Ask(114, 0), 13) << "then \"Bass Boost\", 7 dB up";
  EXPECT_EQ(player->Stop(), 0);
  EXPECT_EQ(EqName(), u"Bass Boost");
  CEqPresetList kept;
  ASSERT_TRUE(kept.LoadEqf(u"Presets.EQF")) << "the player kept its presets";
  EXPECT_EQ(kept.GetCount(), 18);
  for (const char16_t* name : {u"Acoustic", u"Classical", u"Pop", u"Rock", u"Jazz", u"Vocal Boost"})
    EXPECT_GE(kept.IndexOf(name), 0) << std::string(name, name + std::char_traits<char16_t>::length(name));
}

TEST_F(EqPresetsInPlayer, APresetsFileTheUserEmptiedStaysEmpty) {
  ASSERT_TRUE(CEqPresetList().SaveEqf(u"Presets.EQF"));
  ASSERT_NO_FATAL_FAILURE(Start());
  NextPreset();
  RealSleep(300);
  EXPECT_EQ(Ask(112), 0) << "no preset to step to";
  EXPECT_EQ(player->Stop(), 0);
  CEqPresetList kept;
  ASSERT_TRUE(kept.LoadEqf(u"Presets.EQF"));
  EXPECT_EQ(kept.GetCount(), 0);
}

// The settings keep the name as it was typed ("ROCK"); the list holds "Rock": the next preset is
// the one after it, not the first of the list.
TEST_F(EqPresetsInPlayer, TheNextPresetFollowsTheCurrentNameInAnyCase) {
  CEqPresetList presets;
  const BYTE pop[10] = {20, 31, 31, 31, 31, 31, 31, 31, 31, 31}, rock[10] = {25, 31, 31, 31, 31, 31, 31, 31, 31, 31},
             jazz[10] = {40, 31, 31, 31, 31, 31, 31, 31, 31, 31};
  presets.SetPreset(u"Pop", 31, pop);
  presets.SetPreset(u"Rock", 31, rock);
  presets.SetPreset(u"Jazz", 31, jazz);
  ASSERT_TRUE(presets.SaveEqf(u"Presets.EQF"));
  SetSettings(u"ROCK", 1);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(Ask(112), 1);
  NextPreset();
  EXPECT_EQ(ReadUntil([this] { return Ask(114, 0); }, [](LRESULT v) { return v != 31; }), 40) << "\"Jazz\" follows";
  EXPECT_EQ(player->Stop(), 0);
  EXPECT_EQ(EqName(), u"Jazz");
}

}  // namespace
}  // namespace zb::testing
