// The equaliser command: every change of the curve, the switches and the presets, from the skin,
// the menus, the main window's command message and the equaliser window, goes through
// SetEqValue, which then publishes the state and, when the sound is affected, pushes the curve.
#include <cstring>
#include <string>

#include "core/interface/dec_module.h"
#include "core/player/player_core.h"
#include "core/settings/bookmark_list.h"
#include "core/settings/settings.h"
#include "core/transport/transport_neighbours.h"
#include "settingsui/eq_preset_list.h"
#include "settingsui/equalizer/eq_window.h"
#include "settingsui/filedialogs/file_dialogs.h"
#include "playlist.h"
#include "recent_list.h"

namespace {

// kCustom names any curve changed by hand, kNeutral names the reset curve, and kDefault names the
// default preset's slot.
constexpr WCHAR kCustom[] = u"Custom", kNeutral[] = u"Neutral", kDefault[] = u"Default";
// Description and pattern are separated by embedded nulls. The literal's own terminator supplies
// the closing double null.
constexpr WCHAR kEqfFilter[] = u"Equalizer Settings (*.EQF)\0*.EQF\0";
constexpr WCHAR kScratchName[] = u"Entry1";
// Byte written to every band and to the preamp by kReset.
constexpr int kFlat = 31;
constexpr UINT kStylusPollMs = 50;
constexpr int kDialogPresentation = 130, kNormalPresentation = 1;

// Negative codes for SetEqValue. Codes 0 to 9 are band indices.
enum EqCode { kPreamp = -1, kOnOff = -2, kAutoLoad = -3, kReset = -4, kStore = -10, kLoad = -11, kWindow = -15 };
// Values of value for kLoad and kStore, choosing the source or destination. kPrevious and kNext
// are handled only by loading.
enum EqList { kEqfFile = -5, kDefaultPreset = -6, kAutoLoadList = -7, kPresetsList = -8, kPrevious = -13, kNext = -14 };

bool StylusDown() { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }

}  // namespace

// State changes first. The result is published on every call, even for an unknown code. The sound
// is pushed only when the curve or switch changed and something plays.
void CPlayerCore::SetEqValue(int code, int value) {
  bool push = false;
  if (code >= 0 && code < 10) {
    // The value is truncated to signed char, so 300 is stored as 44.
    eqBands_[code] = static_cast<signed char>(value);
    eqPresetName_ = kCustom;
    push = true;
  } else {
    switch (code) {
      case kPreamp:
        eqPreamp_ = static_cast<signed char>(value);
        eqPresetName_ = kCustom;
        push = true;
        break;
      case kOnOff:
        eqOn_ = value;
        push = true;
        break;
      case kAutoLoad:
        eqAutoLoad_ = static_cast<BYTE>(value != 0);
        break;
      case kReset:
        // memset fills each band byte with kFlat.
        std::memset(eqBands_, kFlat, sizeof eqBands_);
        eqPreamp_ = kFlat;
        eqPresetName_ = kNeutral;
        push = true;
        break;
      case kWindow: {
        DWORD on = eqOn_ ? 1 : 0;
        // Preamp first, then the ten bands: eleven entries in the order the dialog expects.
        signed char values[11];
        values[0] = eqPreamp_;
        std::memcpy(values + 1, eqBands_, sizeof eqBands_);
        if (ShowEqualizerDialog(window_, &on, values)) {
          // Done takes the window's curve, whatever it is, as the user's own.
          eqOn_ = on;
          eqPreamp_ = values[0];
          std::memcpy(eqBands_, values + 1, sizeof eqBands_);
          eqPresetName_ = kCustom;
          push = true;
        }
        break;
      }
      case kLoad:
        // A failed or cancelled load leaves push false, so nothing is sent.
        push = LoadEqPreset(value);
        break;
      case kStore:
        // Storing never changes the sound, so there is nothing to push.
        StoreEqPreset(value);
        break;
      default:
        break;
    }
  }
  PublishEqualizer();
  if (!push || !IsPlaying()) return;
  // Only band changes made while the stylus is down are deferred. The preamp and the switches are
  // pushed at once.
  if (code >= 0 && code < 10 && StylusDown()) return DeferEqualizerPush();
  PushEqualizerCurve();
}

void CPlayerCore::PublishEqualizer() {
  if (CSettings* settings = GetSettings()) {
    settings->preampEnabled = eqOn_ ? 1 : 0;
    // The preamp is kept as its byte, so -1 is stored as 255.
    settings->preampValue2 = static_cast<DWORD>(static_cast<BYTE>(eqPreamp_));
    std::memcpy(settings->eqValues, eqBands_, sizeof settings->eqValues);
    lstrcpynW(settings->eqName, eqPresetName_.c_str(), static_cast<int>(std::size(settings->eqName)));
    // lstrcpynW truncates long names; the forced terminator guards the last slot.
    settings->eqName[std::size(settings->eqName) - 1] = 0;
    settings->autoLoadEqEnabled = eqAutoLoad_;
  }
  RefreshSkinElements(u"EQ");
}

// A band set during a drag is stored at once; its sound follows when the stylus lifts, so that the
// last value of a drag is heard without waiting for another change.
void CPlayerCore::DeferEqualizerPush() {
  // Only one timer runs at a time. Calls made while one is pending change nothing, and the timer
  // later pushes the newest curve.
  if (!eqPushTimer_) eqPushTimer_ = SetTimer(nullptr, 0, kStylusPollMs, PendingEqualizerPush);
}

void CALLBACK CPlayerCore::PendingEqualizerPush(HWND, UINT, UINT_PTR timer, DWORD) {
  CPlayerCore* core = PeekPlayerCore();
  // A timer that is not the current one, or that outlives the core, is killed unused.
  if (!core || core->eqPushTimer_ != timer) {
    KillTimer(nullptr, timer);
    return;
  }
  // It keeps polling every kStylusPollMs until the stylus lifts.
  if (StylusDown()) return;
  KillTimer(nullptr, timer);
  core->eqPushTimer_ = 0;
  if (core->IsPlaying()) core->PushEqualizerCurve();
}

// The preset is read into locals and committed only on success. A false return leaves the curve
// and name unchanged, and eqOn_ is never touched here.
bool CPlayerCore::LoadEqPreset(int which) {
  signed char preamp = 0;
  BYTE bands[10];
  std::u16string name;
  switch (which) {
    case kPresetsList:
    case kAutoLoadList: {
      CEqPresetList* list = which == kPresetsList ? presets_.get() : autoLoadPresets_.get();
      UpdateNotificationBubble(kDialogPresentation);
      name = list->ShowAddDialog(window_);
      UpdateNotificationBubble(kNormalPresentation);
      // An empty name means the dialog was cancelled.
      if (name.empty() || !list->GetPreset(name.c_str(), &preamp, bands)) return false;
      break;
    }
    case kDefaultPreset:
      if (!presets_->GetPreset(kDefault, &preamp, bands)) return false;
      name = kDefault;
      break;
    case kEqfFile: {
      WCHAR path[MAX_PATH] = {};
      if (!OpenFileDialog(window_, path, u"Open EQF", kEqfFilter)) return false;
      CEqPresetList scratch;
      scratch.LoadEqf(path);
      if (!scratch.GetPreset(nullptr, &preamp, bands)) return false;
      // A curve loaded from a file is named Custom, not after the file.
      name = kCustom;
      break;
    }
    case kPrevious:
    case kNext:
      // Stepping commits the curve itself and also switches the equaliser on.
      return StepEqPreset(which == kNext ? 1 : -1);
    default:
      return false;
  }
  std::memcpy(eqBands_, bands, sizeof eqBands_);
  eqPreamp_ = preamp;
  eqPresetName_ = name;
  return true;
}

bool CPlayerCore::StepEqPreset(int step) {
  const int count = presets_->GetCount();
  if (count == 0) return false;
  // The first entry of the current name, without regard to case.
  int current = -1;
  WCHAR name[CEqPresetList::kNameBytes];
  if (eqOn_ && !eqPresetName_.empty())
    for (int i = 0; current < 0 && presets_->GetName(i, name); ++i)
      if (_wcsicmp(name, eqPresetName_.c_str()) == 0) current = i;
  // The index wraps around. With 5 presets, current 4 and step 1 it gives (5+1+4)%5 = 0; current 0
  // and step -1 gives 4. With no match, or the equaliser off, next starts at 0 and previous at the
  // last preset.
  const int index = current >= 0 ? (count + step + current) % count : (step > 0 ? 0 : count - 1);
  signed char preamp = 0;
  BYTE bands[10];
  // Both the name and the preset must be read, or nothing changes.
  if (!presets_->GetName(index, name) || !presets_->GetPreset(name, &preamp, bands)) return false;
  eqOn_ = TRUE;  // stepping through the presets switches the equaliser on
  std::memcpy(eqBands_, bands, sizeof eqBands_);
  eqPreamp_ = preamp;
  eqPresetName_ = name;
  return true;
}

void CPlayerCore::StoreEqPreset(int which) {
  BYTE bands[10];
  std::memcpy(bands, eqBands_, sizeof bands);
  switch (which) {
    case kPresetsList: {
      UpdateNotificationBubble(kDialogPresentation);
      const std::u16string name = presets_->ShowNewPresetDialog(window_, nullptr);
      UpdateNotificationBubble(kNormalPresentation);
      // The name changes only when the dialog returned one.
      if (!name.empty()) eqPresetName_ = name;
      return;
    }
    case kAutoLoadList:
      UpdateNotificationBubble(kDialogPresentation);
      // The auto-load dialog gets the current file name, and whatever it returns becomes the
      // preset name.
      eqPresetName_ = autoLoadPresets_->ShowNewPresetDialog(window_, eqFileName_.c_str());
      UpdateNotificationBubble(kNormalPresentation);
      return;
    case kDefaultPreset:
      presets_->SetPreset(kDefault, eqPreamp_, bands);
      eqPresetName_ = kDefault;
      return;
    case kEqfFile: {
      WCHAR path[MAX_PATH] = {};
      // A cancelled dialog or an empty path saves nothing.
      if (!SaveFileDialog(window_, path, u"Save EQF", kEqfFilter) || !path[0]) return;
      CEqPresetList scratch;
      // A one-entry list holds the current curve, which is then written out as the EQF file.
      scratch.SetPreset(kScratchName, eqPreamp_, bands);
      scratch.SaveEqf(path);
      return;
    }
    default:
      return;
  }
}

// Each part is saved only if it exists, and the presets go to fixed file names. A nonzero flag
// also sets the compact state bit.
void CPlayerCore::SavePresetsAndLists(int flag) {
  if (playlist_) playlist_->SaveState();
  if (bookmarks_) bookmarks_->Save();
  if (recent_) recent_->Save();
  if (presets_) presets_->SaveEqf(u"Presets.EQF");
  if (autoLoadPresets_) autoLoadPresets_->SaveEqf(u"AutoLoad.EQF");
  if (flag) AddStateBits(CORE_STATE_COMPACT, 0);
}
