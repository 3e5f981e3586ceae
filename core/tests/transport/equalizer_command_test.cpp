// The equaliser command as a table of cases: bands, preamp, the switches, reset, stepping through
// the presets (wrapping, switching on, an empty list, names found without regard to case), the
// equaliser window's Done naming the curve "Custom", names
// longer than the settings hold, and when the curve reaches the playing decoder: at once, not
// for the auto-load switch, and for a band set while the stylus is down only once it is lifted.
#include <cstring>
#include <string>

#include "gwes/input/input.h"
#include "settingsui/eq_preset_list.h"
#include "settingsui/filedialogs/dialog_templates.h"
#include "settingsui/tests/dialog_script.h"
#include "transport_fixture.h"

namespace zb::testing {
namespace {

int g_pushes = 0;
signed char g_pushed[11];
int PushedEqualizer(int, int count, const signed char* values, int, int) {
  ++g_pushes;
  if (count == 11) std::memcpy(g_pushed, values, 11);
  return 1;
}

class EqualizerCommand : public TransportTest {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    g_pushes = 0;
    ScriptedRecord().SetEqualizer = PushedEqualizer;
  }
  void TearDown() override {
    ScriptedRecord().SetEqualizer = nullptr;
    TransportTest::TearDown();
  }
  void Presets(std::initializer_list<const char16_t*> names) {
    signed char preamp = 10;
    for (const char16_t* name : names) {
      BYTE bands[10];
      std::memset(bands, preamp, sizeof bands);
      core_->GetPresetList()->SetPreset(name, preamp++, bands);
    }
  }
  std::u16string Name() { return GetSettings()->eqName; }
  void Start() {
    CreateDirectoryW(u"\\Music", nullptr);
    CloseHandle(CreateFileW(u"\\Music\\one.fake", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    AddItems({u"\\Music\\one.fake"});
    core_->Play(FALSE);
    g_pushes = 0;
  }
};

TEST_F(EqualizerCommand, StepsThroughThePresetsAsTheTableSays) {
  const struct {
    const char* what;
    std::initializer_list<const char16_t*> presets;
    BOOL on;
    const char16_t* current;
    int step;  // the value of code -11: -14 next, -13 previous
    const char16_t* name;  // the preset taken, null when nothing changes
  } cases[] = {
      {"next after the last wraps to the first", {u"Rock", u"Jazz", u"Pop"}, TRUE, u"Pop", -14, u"Rock"},
      {"previous before the first wraps to the last", {u"Rock", u"Jazz", u"Pop"}, TRUE, u"Rock", -13, u"Pop"},
      {"next goes on", {u"Rock", u"Jazz", u"Pop"}, TRUE, u"Rock", -14, u"Jazz"},
      {"next while off takes the first and switches on", {u"Rock", u"Jazz"}, FALSE, u"Jazz", -14, u"Rock"},
      {"previous with a name not in the list takes the last", {u"Rock", u"Jazz"}, TRUE, u"", -13, u"Jazz"},
      {"an empty list changes nothing", {}, TRUE, u"Rock", -14, nullptr},
      {"the first entry of the name in any case is where a step starts", {u"rock", u"Rock", u"Pop"}, TRUE, u"Rock", -14,
       u"Rock"},
      {"previous from a name in another case", {u"Pop", u"rock", u"Rock"}, TRUE, u"Rock", -13, u"Pop"},
  };
  for (const auto& c : cases) {
    core_.reset();
    core_ = std::make_unique<CPlayerCore>(GetModuleHandleW(nullptr), window_.Handle(), nullptr);
    Presets(c.presets);
    core_->SetEqValue(-2, c.on);
    core_->SetEqValue(-4, 0);
    for (int i = 0; c.current[0] && i < core_->GetPresetList()->GetCount(); ++i) {
      WCHAR name[CEqPresetList::kNameBytes];
      core_->GetPresetList()->GetName(i, name);
      if (std::u16string(name) == c.current) {
        core_->SetEqValue(-11, -14);  // steps onto it
        while (Name() != c.current) core_->SetEqValue(-11, -14);
      }
    }
    core_->SetEqValue(-2, c.on);
    const std::u16string before = Name();
    const int preampBefore = core_->GetEqValue(-1);
    core_->SetEqValue(-11, c.step);
    if (!c.name) {
      EXPECT_EQ(Name(), before) << c.what;
      EXPECT_EQ(core_->GetEqValue(-1), preampBefore) << c.what;
      continue;
    }
    EXPECT_EQ(Name(), c.name) << c.what;
    EXPECT_EQ(core_->GetEqValue(-2), 1) << c.what;
    EXPECT_EQ(GetSettings()->preampEnabled, 1u) << c.what;
    signed char preamp = 0;
    BYTE bands[10];
    ASSERT_TRUE(core_->GetPresetList()->GetPreset(c.name, &preamp, bands)) << c.what;
    EXPECT_EQ(core_->GetEqValue(-1), preamp) << c.what;
    EXPECT_EQ(core_->GetEqValue(9), bands[9]) << c.what;
  }
}

TEST_F(EqualizerCommand, ValuesSwitchesAndResetArePublished) {
  const struct {
    int code, value;
    int readCode, readValue;
    const char16_t* name;  // the preset name afterwards, null when unchanged
  } cases[] = {
      {3, 50, 3, 50, u"Custom"},   {-1, 12, -1, 12, u"Custom"}, {-2, 1, -2, 1, nullptr},
      {-3, 1, -3, 1, nullptr},     {-3, 0, -3, 0, nullptr},     {-4, 0, 3, 31, u"Neutral"},
      {-99, 5, -1, 31, nullptr},
  };
  for (const auto& c : cases) {
    const std::u16string before = Name();
    core_->SetEqValue(c.code, c.value);
    EXPECT_EQ(core_->GetEqValue(c.readCode), c.readValue) << c.code;
    EXPECT_EQ(Name(), c.name ? std::u16string(c.name) : before) << c.code;
  }
  CSettings* s = GetSettings();
  EXPECT_EQ(s->preampValue2, 31u);
  EXPECT_EQ(s->eqValues[3], 31);
  EXPECT_EQ(s->preampEnabled, 1u);
  EXPECT_EQ(s->autoLoadEqEnabled, 0u);
  EXPECT_EQ(core_->GetEqValue(-12), 1);
}

TEST_F(EqualizerCommand, AFortyCharacterNameIsKeptWholeButStoredCut) {
  const std::u16string forty(40, u'x');
  BYTE bands[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  core_->GetPresetList()->SetPreset(forty.c_str(), 20, bands);
  core_->SetEqValue(-11, -14);
  EXPECT_EQ(Name(), forty.substr(0, 31));
  core_->SetEqValue(-11, -14);  // the core still knows it whole, so it finds it and stays
  EXPECT_EQ(core_->GetEqValue(0), 1);
  core_->SetEqValue(-10, -6);  // save as "Default", then step back onto the long one
  core_->SetEqValue(-11, -14);
  EXPECT_EQ(Name(), forty.substr(0, 31));
}

TEST_F(EqualizerCommand, TheCurveReachesThePlayingDecoderButNotForTheAutoLoadSwitch) {
  core_->SetEqValue(0, 40);
  EXPECT_EQ(g_pushes, 0);  // nothing open
  Start();
  const struct {
    int code, value;
    int pushes;
  } cases[] = {{0, 40, 1}, {-1, 20, 1}, {-2, 1, 1}, {-3, 1, 0}, {-3, 0, 0}, {-4, 0, 1}, {-10, -6, 0}, {-11, -6, 1}};
  for (const auto& c : cases) {
    g_pushes = 0;
    core_->SetEqValue(c.code, c.value);
    EXPECT_EQ(g_pushes, c.pushes) << c.code << " " << c.value;
  }
  EXPECT_EQ(g_pushed[10], 31);  // Reset, then the "Default" just saved
}

TEST_F(EqualizerCommand, ABandSetWhileTheStylusIsDownIsHeardWhenItIsLifted) {
  Start();
  ASSERT_TRUE(zb::input::Deliver({zb::input::Kind::StylusDown, 5, 5}) || (GetAsyncKeyState(VK_LBUTTON) & 0x8000));
  ASSERT_NE(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
  core_->SetEqValue(3, 50);
  EXPECT_EQ(core_->GetEqValue(3), 50);
  EXPECT_EQ(Name(), u"Custom");
  EXPECT_EQ(GetSettings()->eqValues[3], 50);
  RunTimers(200);
  EXPECT_EQ(g_pushes, 0);  // still down: not yet
  zb::input::Deliver({zb::input::Kind::StylusUp, 5, 5});
  RunTimers(200);
  EXPECT_EQ(g_pushes, 1);
  EXPECT_EQ(g_pushed[3], 50);
}

// "Adjust" (-15): Done takes the window's curve and names it "Custom", even when nothing moved
// (every row comes back at its bar's step); Cancel changes nothing.
TEST_F(EqualizerCommand, DoneInTheEqualizerWindowNamesTheCurveCustom) {
  DialogScript script;
  const BYTE bands[10] = {31, 31, 31, 31, 31, 31, 31, 31, 31, 40};
  core_->GetPresetList()->SetPreset(u"Rock", 31, bands);
  core_->SetEqValue(-11, -14);  // "Rock"
  ASSERT_EQ(Name(), u"Rock");
  auto adjust = [&](int button) {
    script.Run({[button] { DialogScript::Command(DialogScript::Page(u"Equalizer"), button); }},
               [&] { return core_->SetEqValue(-15, 0), 0; });
  };
  adjust(IDCANCEL);
  EXPECT_EQ(Name(), u"Rock");
  EXPECT_EQ(core_->GetEqValue(9), 40);
  adjust(IDOK);
  EXPECT_EQ(Name(), u"Custom");
  EXPECT_EQ(core_->GetEqValue(9), 37) << "40 at its bar's step";
  EXPECT_EQ(core_->GetEqValue(0), 31);
  EXPECT_EQ(core_->GetEqValue(-2), 1);
}

TEST_F(EqualizerCommand, AnEqfSavedThroughTheMenuLoadsBackAsCustom) {
  DialogScript script;
  const BYTE bands[10] = {40, 31, 31, 31, 31, 31, 31, 31, 31, 20};
  core_->GetPresetList()->SetPreset(u"Rock", 33, bands);
  core_->SetEqValue(-11, -14);  // "Rock"
  script.Run({[] {
                HWND page = DialogScript::Page(u"Save EQF");
                SetDlgItemTextW(page, IDC_FD_NAME, u"mine");
                DialogScript::Command(page, IDOK);
              }},
             [&] { return core_->SetEqValue(-10, -5), 0; });
  const std::vector<BYTE> file = ReadDeviceBytes(u"\\mine.EQF");
  ASSERT_GT(file.size(), 268u);  // the header, then the one record "Entry1"
  ASSERT_LT(file.size(), 268u + 64u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + file.size() - 268), "Entry1");
  core_->SetEqValue(-4, 0);
  EXPECT_EQ(Name(), u"Neutral");
  script.Run({[] {
                HWND page = DialogScript::Page(u"Open EQF");
                SetDlgItemTextW(page, IDC_FD_NAME, u"mine.EQF");
                DialogScript::Command(page, IDOK);
              }},
             [&] { return core_->SetEqValue(-11, -5), 0; });
  EXPECT_EQ(Name(), u"Custom");
  EXPECT_EQ(core_->GetEqValue(-1), 33);
  EXPECT_EQ(core_->GetEqValue(0), 40);
  EXPECT_EQ(core_->GetEqValue(9), 20);
  // A cancelled Open changes nothing.
  script.Run({[] { DialogScript::Command(DialogScript::Page(u"Open EQF"), IDCANCEL); }},
             [&] { return core_->SetEqValue(-11, -5), 0; });
  EXPECT_EQ(Name(), u"Custom");
}

}  // namespace
}  // namespace zb::testing
