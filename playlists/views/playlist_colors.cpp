// The playlist colour scheme: system-colour defaults, the skin's "key=value" colour text, the
// user's skin tint, and the colours each owner-drawn row takes from it.
#include "playlists/views/playlist_colors.h"

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "playlists/playlist/playlist.h"
#include "skin/images/bitmap_helpers.h"
#include "skin/state/skin_settings.h"

namespace {

// Out of 256, so the default gradient colour lies a quarter of the way from the window colour
// towards the active caption colour. For a channel with window 255 and caption 0, BlendColor gives
// (0*64 + 255*192)/256 = 191.
constexpr int kGradientWeight = 64;

// The value-initialised scheme leaves every flag, font field and highlight flag at zero except
// gradient and selectedTextSet. These two survive only when no colour text is read, because
// ReadColourText clears them.
PlaylistColorScheme DefaultScheme() {
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  PlaylistColorScheme s{};
  s.normalText = GetSysColor(COLOR_WINDOWTEXT);
  s.currentText = highlight;
  s.normalBackground = window;
  s.selectedBackground = highlight;
  s.gradient = 1;
  s.gradientColor = BlendColor(window, GetSysColor(COLOR_ACTIVECAPTION), kGradientWeight);
  s.alternateBackground = window;
  s.currentBackground = window;
  s.selectedTextSet = 1;
  s.selectedText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  s.focusColor = highlight;
  return s;
}

// Brightness 0..255 as the eye weighs the channels.
int Brightness(COLORREF c) { return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000; }

// The first of the colours that reads on the background, or the one that reads best. The playing
// and selected row is drawn in the normal background's colour on the selection, which reads on a
// light scheme; a dark skin's background on its dark selection would leave the row blank.
COLORREF ReadableOn(COLORREF background, std::initializer_list<COLORREF> colours) {
  // The minimum brightness difference that counts as readable. On a background of brightness 40, a
  // candidate at 60 (contrast 20) is passed over and one at 200 (contrast 160) is returned at
  // once.
  constexpr int kReadable = 80;
  // The list must not be empty. When no candidate reaches kReadable, the strict ">" below keeps
  // the earliest of any equally good candidates.
  COLORREF best = *colours.begin();
  for (COLORREF c : colours) {
    const int contrast = std::abs(Brightness(c) - Brightness(background));
    if (contrast >= kReadable) return c;
    if (contrast > std::abs(Brightness(best) - Brightness(background))) best = c;
  }
  return best;
}

// Only spaces and tabs are stripped. Carriage returns and line feeds have already been split off
// by ReadColourText.
std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
  return s;
}

// The key is copied into a std::u16string because a string_view has no terminator. The compare
// ignores case, so "normalbg" matches "NormalBG".
bool KeyIs(std::u16string_view key, LPCWSTR name) { return _wcsicmp(std::u16string(key).c_str(), name) == 0; }

// "#RRGGBB" as the skin writes it; false when no hex digit follows the "#".
bool ReadRgb(std::u16string_view value, COLORREF* rgb) {
  if (value.empty() || value.front() != u'#') return false;
  DWORD v = 0;
  size_t digits = 0;
  // Reading stops at the first non-hex character or after eight digits, and each new digit shifts
  // the earlier ones up. "#FF8000" gives 0xFF8000. "#F80" gives 0x000F80, which is not expanded,
  // and "#12345678" is masked below to 0x345678.
  for (size_t i = 1; i < value.size() && digits < 8; ++i, ++digits) {
    const char16_t c = value[i];
    int d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else break;
    v = v << 4 | static_cast<DWORD>(d);
  }
  // A lone "#" or "#zz" fails, and the caller then leaves the colour and its flag as they were.
  if (digits == 0) return false;
  *rgb = v & 0xFFFFFF;
  return true;
}

bool ReadNumber(std::u16string_view value, int* out) {
  // %d reads only a leading number, so "700 bold" yields 700, while text with no leading digits
  // fails.
  return swscanf(std::u16string(value).c_str(), u"%d", out) == 1;
}

// The text keeps red in the high byte; COLORREF keeps it in the low one.
COLORREF FromRgb(COLORREF rgb) { return RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF); }

bool GradientAllowed() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  // A failed GetVersionExW counts as not allowed.
  return GetVersionExW(&version) && version.dwMajorVersion >= 4;
}

// The member pointers let ReadLine set any listed colour, and its flag if it has one, from one
// table walk.
struct ColourKey {
  LPCWSTR name;
  COLORREF PlaylistColorScheme::*colour;
  DWORD PlaylistColorScheme::*flag;  // null: the colour has no flag of its own
};

constexpr ColourKey kColourKeys[] = {
    {u"Normal", &PlaylistColorScheme::normalText, nullptr},
    {u"Current", &PlaylistColorScheme::currentText, nullptr},
    {u"NormalBG", &PlaylistColorScheme::normalBackground, nullptr},
    {u"SelectedBG", &PlaylistColorScheme::selectedBackground, nullptr},
    {u"NormalGradientBG", &PlaylistColorScheme::gradientColor, &PlaylistColorScheme::gradient},
    {u"NormalAltBG", &PlaylistColorScheme::alternateBackground, &PlaylistColorScheme::alternateRows},
    {u"CurrentBG", &PlaylistColorScheme::currentBackground, &PlaylistColorScheme::currentRowBackground},
    {u"SelectedFG", &PlaylistColorScheme::selectedText, &PlaylistColorScheme::selectedTextSet},
    {u"FocusHighlight", &PlaylistColorScheme::focusColor, &PlaylistColorScheme::focusHighlight},
};

// Lines with no "=" or an empty key are skipped, which includes the blank line between CR and LF.
void ReadLine(PlaylistColorScheme& s, std::u16string_view line, bool gradientAllowed) {
  const size_t equals = line.find(u'=');
  if (equals == 0 || equals == std::u16string_view::npos) return;
  const std::u16string_view key = Trim(line.substr(0, equals));
  const std::u16string_view value = Trim(line.substr(equals + 1));
  if (value.empty()) return;
  for (const ColourKey& k : kColourKeys) {
    if (!KeyIs(key, k.name)) continue;
    // On systems where gradients are not allowed, the gradient key is dropped whole, so its flag
    // stays 0 and the colour keeps its default.
    if (k.flag == &PlaylistColorScheme::gradient && !gradientAllowed) return;
    COLORREF rgb;
    // A bad colour value ends the line here; it never falls through to the font and flag keys
    // below.
    if (!ReadRgb(value, &rgb)) return;
    s.*k.colour = FromRgb(rgb);
    if (k.flag) s.*k.flag = 1;
    return;
  }
  // Reached only when the key matched no colour key.
  int number;
  if (KeyIs(key, u"Font")) {
    // The whole value: face names have spaces in them.
    const std::u16string_view face = value.substr(0, std::size(s.fontFace) - 1);
    face.copy(s.fontFace, face.size());
    s.fontFace[face.size()] = 0;
    s.fontFaceSet = 1;
  } else if (KeyIs(key, u"FontWeight") && ReadNumber(value, &number)) {
    s.fontWeight = number;
    s.fontWeightSet = 1;
  } else if (KeyIs(key, u"BackgroundFlags") && ReadNumber(value, &number)) {
    // A negative number wraps when cast to DWORD.
    s.backgroundFlags = static_cast<DWORD>(number);
  } else if (KeyIs(key, u"HighlightFlags") && ReadNumber(value, &number)) {
    s.highlightFlags = static_cast<DWORD>(number);
  }
}

// Clearing the flags first means that, once text is read, a flag is set only by its own key.
void ReadColourText(PlaylistColorScheme& s, std::u16string_view text) {
  s.gradient = s.alternateRows = s.currentRowBackground = s.selectedTextSet = s.focusHighlight = 0;
  s.backgroundFlags = s.highlightFlags = s.fontFaceSet = s.fontWeightSet = 0;
  const bool gradientAllowed = GradientAllowed();
  while (!text.empty()) {
    // Splitting on either character handles CR, LF and CRLF endings; a CRLF pair yields one empty
    // piece, which ReadLine ignores.
    const size_t end = text.find_first_of(u"\r\n");
    ReadLine(s, text.substr(0, end), gradientAllowed);
    if (end == std::u16string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// Only the nine colours are tinted, and only when the skin settings report an adjustment. Flags
// and font fields are left alone.
void TintColours(PlaylistColorScheme& s) {
  const SkinSettings& settings = CurrentSkinSettings();
  if (!SkinColoursAdjusted(settings)) return;
  for (COLORREF PlaylistColorScheme::*colour : {&PlaylistColorScheme::normalText, &PlaylistColorScheme::currentText,
                                                &PlaylistColorScheme::normalBackground, &PlaylistColorScheme::selectedBackground,
                                                &PlaylistColorScheme::gradientColor, &PlaylistColorScheme::alternateBackground,
                                                &PlaylistColorScheme::currentBackground, &PlaylistColorScheme::selectedText,
                                                &PlaylistColorScheme::focusColor})
    s.*colour = AdjustColour(s.*colour, settings.adjustColorsHue, settings.adjustColorsSat);
}

}  // namespace

// A channel of 200 in a, 100 in b and weight 64 gives (100*64 + 200*192)/256 = 175. A weight of
// 256 gives b.
COLORREF BlendColor(COLORREF a, COLORREF b, int weight) {
  if (weight == 0) return a;
  const auto mix = [weight](int x, int y) { return (y * weight + x * (256 - weight)) / 256; };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

PlaylistColorScheme& GetPlaylistColorScheme() {
  // The function-local static is built from the system colours on the first call only. Later loads
  // assign into it, so the references and the pointer sent with PLM_COLORS stay valid.
  static PlaylistColorScheme scheme = DefaultScheme();
  return scheme;
}

void LoadPlaylistColorScheme(CPlaylist* playlist, LPCWSTR text, int fontHeight) {
  PlaylistColorScheme& s = GetPlaylistColorScheme();
  // An empty text skips the reset, yet still updates the font height and notifies the views below.
  if (!text || *text) {
    s = DefaultScheme();
    if (text) ReadColourText(s, text);
    TintColours(s);
  }
  s.fontHeight = fontHeight;
  if (playlist) playlist->Notify(PLM_COLORS, 0, reinterpret_cast<LPARAM>(&s));
}

void ApplyPlaylistItemColors(const DRAWITEMSTRUCT* item) {
  const PlaylistColorScheme& s = GetPlaylistColorScheme();
  const bool selected = item->itemState & ODS_SELECTED;
  const bool current = item->itemState & ODS_FOCUS;
  COLORREF text, background;
  // For the row that is both current and selected, the background is the focus colour if the skin
  // set one. The text is the first of four candidates that reads on it, starting with the row's
  // own normal background (or the gradient colour).
  if (selected && current) {
    background = s.focusHighlight ? s.focusColor : s.selectedBackground;
    text = ReadableOn(background, {s.gradient ? s.gradientColor : s.normalBackground,
                                   s.selectedTextSet ? s.selectedText : s.normalText, s.normalText, s.currentText});
  } else if (selected) {
    text = s.selectedTextSet ? s.selectedText : s.normalText;
    background = s.selectedBackground;
  } else if (current) {
    text = s.currentText;
    // The current row falls back to the normal background unless the skin gave CurrentBG.
    background = s.currentRowBackground ? s.currentBackground : s.normalBackground;
  } else {
    text = s.normalText;
    // With alternate rows on, item 3 takes the alternate background and item 2 the normal one.
    background = s.alternateRows && (item->itemID & 1) ? s.alternateBackground : s.normalBackground;
  }
  SetTextColor(item->hDC, text);
  SetBkColor(item->hDC, background);
}
