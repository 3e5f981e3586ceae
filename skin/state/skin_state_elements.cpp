// The skin state's element updates from the player: stream figures, play order, DSP, equaliser,
// transport, volume and mute, the playlist's scroll elements, and hiding the text elements.
#include "skin.h"
#include "skin_button.h"
#include "skin_label.h"
#include "skin_messages.h"
#include "skin_panel.h"
#include "skin_state.h"

namespace {

// The elements hidden while the visualisation fills the screen (with the tag labels).
constexpr LPCWSTR kTextElements[] = {u"SONGTITLE",     u"MONO",          u"STEREO",     u"BITRATE",    u"KHZ",
                                     u"TRACK",         u"TRACKLENGTH",   u"TRACKVIEW",  u"TRACKVIEWSIGN",
                                     u"TRACKVIEW100H", u"TRACKVIEWH",    u"TRACKVIEWM", u"TRACKVIEWS",
                                     u"EQNAME"};

// Shown or hidden together by UpdatePlaylistScrollElements, whose result says whether the skin has
// any of the three at all.
constexpr LPCWSTR kPlaylistScrollElements[] = {u"PLAYLISTSCROLLBAR", u"PLAYLISTSCROLLUP", u"PLAYLISTSCROLLDOWN"};

// Does nothing for a null element or when the element already has the asked visibility, so callers
// may repeat a call freely. Showing draws the element at once; hiding only marks its area, so the
// next paint redraws what lies under it.
void ShowElement(CSkin* skin, CSkinElement* element, BOOL visible) {
  if (!element || (element->IsVisible() != FALSE) == (visible != FALSE)) return;
  element->SetVisible(visible);
  if (visible) {
    skin->DrawElement(element);
    return;
  }
  // The element's rectangle is in skin coordinates; subtracting the skin point that sits at the
  // window's origin turns it into client coordinates. With the origin at skin (10,20), a rectangle
  // at skin (15,25) is invalidated at (5,5), and FALSE keeps the background unerased.
  RECT r;
  element->GetRect(&r);
  const POINT origin = skin->WindowToSkin(POINT{0, 0});
  OffsetRect(&r, -origin.x, -origin.y);
  InvalidateRect(skin->GetWindow(), &r, FALSE);
}

}  // namespace

void CSkinState::UpdateBitrateElement(int kbps) {
  // kSkinKeepValue only redraws the stored figure.
  if (kbps != kSkinKeepValue) bitrate_ = kbps;
  WCHAR text[16];
  // The label shows the magnitude, padded to three places (64 gives " 64"), while bitrate_ and
  // GetBitrate keep the sign.
  wsprintfW(text, u"%3d", bitrate_ < 0 ? -bitrate_ : bitrate_);
  SetLabel(u"BITRATE", text);
}

void CSkinState::UpdateSampleRateElement(int khz) {
  if (khz != kSkinKeepValue) sampleRate_ = khz;
  WCHAR text[16];
  wsprintfW(text, u"%d", sampleRate_);
  SetLabel(u"KHZ", text);
}

void CSkinState::UpdateStereoElements(int mode) {
  if (mode != kSkinKeepValue) channelMode_ = mode;
  // A mode outside 0..2 is stored but leaves both indicators as they were; mode 0 turns both off.
  if (channelMode_ < 0 || channelMode_ > 2) return;
  SetOnOff(u"MONO", channelMode_ == 1);
  SetOnOff(u"STEREO", channelMode_ == 2);
}

void CSkinState::UpdateRepeatShuffleElements() {
  if (!host_) return;
  SetOnOff(u"SHUFFLE", host_->GetShuffle());
  SetOnOff(u"REPEAT", host_->GetRepeat());
}

void CSkinState::UpdateDspElements() {
  if (!host_) return;
  SetOnOff(u"DSPTOGGLE", host_->GetSetting(SKIN_SETTING_DSP_ENABLED));
  SkinDspState state = SKIN_DSP_NONE;
  const std::u16string name = host_->GetDspName(&state);
  // The host's name shows only for an enabled DSP; a disabled one reads "Disabled", and any other
  // state, SKIN_DSP_NONE included, reads "Off".
  SetLabel(u"DSPNAME", state == SKIN_DSP_ENABLED ? name.c_str() : state == SKIN_DSP_DISABLED ? u"Disabled" : u"Off");
}

void CSkinState::UpdateEqualizerElements() {
  if (!skin_ || !host_) return;
  // Skins with an EQPANEL panel keep equaliser elements in its inner skin too, and both skins get
  // the same updates.
  CSkin* skins[] = {skin_, nullptr};
  if (auto* panel = static_cast<CSkinPanel*>(Find(SKIN_KIND_PANEL, u"EQPANEL"))) skins[1] = panel->Inner();
  CSkin* const outer = skin_;
  const BOOL on = host_->GetSetting(SKIN_SETTING_PREAMP_ENABLED);
  const std::u16string name = on ? host_->GetEqName() : std::u16string(u"Off");
  for (CSkin* skin : skins) {
    if (!skin) continue;
    // Find, SetOnOff, SetLabel and SetSlider all look in skin_, so it is swapped for each pass; an
    // early return inside this loop would leave skin_ on the panel's skin.
    skin_ = skin;  // the same lookups on the panel's inner skin
    SetOnOff(u"EQUALIZER", on);
    SetOnOff(u"EQON", on);
    SetOnOff(u"AUTOON", host_->GetSetting(SKIN_SETTING_AUTOLOAD_EQ));
    for (int band = 0; band < 10; ++band) {
      WCHAR slider[16];
      wsprintfW(slider, u"EQUALIZER%d", band);
      // Ten band sliders, EQUALIZER0 to EQUALIZER9, each with range 63 like PREAMP.
      SetSlider(Find(SKIN_KIND_SLIDER, slider), host_->GetEqValue(band), 63);
    }
    SetSlider(Find(SKIN_KIND_SLIDER, u"PREAMP"), host_->GetSetting(SKIN_SETTING_PREAMP_VALUE), 63);
    SetLabel(u"EQNAME", name.c_str());
  }
  skin_ = outer;
}

void CSkinState::UpdatePlayPauseElements() {
  if (!host_) return;
  const int paused = host_->IsPaused();
  if (auto* button = static_cast<CSkinOnOffButton*>(Find(SKIN_KIND_ONOFF, u"PLAYPAUSE")))
    if (button->IsOn() != !paused) button->SetOn(!paused);
  const BOOL pauses = host_->CanPause();
  // Frame 0 while paused; while playing, 1 when the host can pause and 2 when it cannot.
  SetFrame(u"PLAYPAUSESTOP", pauses ? (paused ? 0 : 1) : (paused ? 0 : 2));
  // Frame 0 when stopped, 1 playing, 2 paused.
  SetFrame(u"PLAYPAUSESTATE", !host_->IsPlaying() ? 0 : paused ? 2 : 1);
}

void CSkinState::UpdateVolumeElements() {
  if (!host_) return;
  const int volume = host_->GetVolume();
  WCHAR text[16];
  // Volume 0..255 as a truncated percentage: 128 shows "50%", 255 shows "100%".
  wsprintfW(text, u"%d%%", volume * 100 / 255);
  SetLabel(u"VOLUMEPERCENT", text);
  if (CSkinElement* slider = Find(SKIN_KIND_SLIDER, u"VOLUME")) {
    const LRESULT orientation = slider->SendMessage(window_, 1244, 0, 0);
    // An answer of 2 to message 1244 mirrors the position: volume 200 puts the slider at 55.
    SetSlider(slider, orientation == 2 ? 255 - volume : volume, 255);
  }
}

void CSkinState::UpdateMuteElement() {
  if (host_) SetOnOff(u"MUTE", host_->IsMuted());
}

BOOL CSkinState::UpdatePlaylistScrollElements(BOOL visible) {
  if (!skin_) return FALSE;
  BOOL any = FALSE;
  for (LPCWSTR name : kPlaylistScrollElements) {
    // FindElementByName matches an element of any kind, unlike Find.
    if (CSkinElement* e = skin_->FindElementByName(name)) {
      ShowElement(skin_, e, visible);
      any = TRUE;
    }
  }
  return any;
}

void CSkinState::UpdatePlaylistScrollBar(int position, int range) {
  SetSlider(Find(SKIN_KIND_SLIDER, u"PLAYLISTSCROLLBAR"), position, range);
}

void CSkinState::ShowTextElements(BOOL visible) {
  const BOOL hidden = !visible;
  // With no skin or no change only the flag is stored; ScrollTexts still reads it to choose the
  // animation mode.
  if (!skin_ || hidden == textHidden_) {
    textHidden_ = hidden;
    return;
  }
  for (LPCWSTR name : kTextElements) ShowElement(skin_, skin_->FindElementByName(name), visible);
  // Indexes gathered by ShowTagLabels, so the tag labels hide and show with the fixed names.
  for (int index : tagLabels_) ShowElement(skin_, skin_->GetElementAt(index), visible);
  textHidden_ = hidden;
}
