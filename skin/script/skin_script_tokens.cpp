// The skin script's small grammar: tokens cut at separators, numbers by their leading digits,
// regions written RECT[l;t;r;b] or POLY[x;y;...], and colours as RRGGBB.
#include <algorithm>

#include "skin_script.h"
#include "skin_settings.h"
#include "bitmap_helpers.h"

// Numbers far past any screen are held at 2^24 either way: elements add and subtract their
// places, sizes and offsets freely, and no sum of a few of them then leaves the int range. Every
// colour, id and size a skin can mean stays below it.
constexpr int64_t kFarthest = 1 << 24;

// Reads an optional sign and then the leading digits, ignoring whatever follows: "12px" gives 12,
// and "-", "abc" or a null token give 0. Each step clamps at kFarthest, so value * 10 never passes
// 10 * 2^24, and "99999999" gives 16777216 (or -16777216 with a minus).
int SkinTokenNumber(LPCWSTR token) {
  if (!token) return 0;
  int i = 0;
  bool negative = false;
  if (token[i] == u'-' || token[i] == u'+') negative = token[i++] == u'-';
  int64_t value = 0;
  for (; token[i] >= u'0' && token[i] <= u'9'; ++i) value = std::min<int64_t>(value * 10 + (token[i] - u'0'), kFarthest);
  return static_cast<int>(negative ? -value : value);
}

int SkinTokens::Number(int i) const { return SkinTokenNumber(Text(i)); }

// The message is built in its own string before context->error is written, which is what lets
// AddSkinLineSuffix pass context->error itself as text; it is cut to 259 characters plus the
// terminator.
void SetSkinError(SkinParseContext* context, LPCWSTR text, LPCWSTR more) {
  std::u16string s = text;
  if (more) s += more;
  s.resize(std::min<size_t>(s.size(), 259));
  std::copy(s.begin(), s.end(), context->error);
  context->error[s.size()] = 0;
}

void AddSkinLineSuffix(SkinParseContext* context, int line) {
  WCHAR suffix[64];
  wsprintfW(suffix, u", line %d.  Continue processing script?", line);
  SetSkinError(context, context->error, suffix);
}

// Fills at most min(*count, Slots()) tokens and writes back how many it found. Text after the last
// slot is never looked at, so extra tokens do not raise the count. Runs of separators collapse, so
// no token is ever empty.
int SplitSkinTokens(SkinParseContext*, SkinTokens* tokens, LPCWSTR text, int* count, int maxLength, LPCWSTR separators) {
  const int slots = std::min(*count, tokens->Slots());
  // The c check is needed because wcschr also finds the terminator of separators; without it, the
  // string's own end would count as a separator and the scan would run past it.
  auto separator = [separators](WCHAR c) { return c && wcschr(separators, c) != nullptr; };
  int found = 0, ok = 1;
  const WCHAR* p = text ? text : u"";
  while (found < slots) {
    while (separator(*p)) ++p;
    if (!*p) break;
    const WCHAR* start = p;
    while (*p && !separator(*p)) ++p;
    std::u16string token(start, p);
    // A token of maxLength characters or more is still stored, cut to maxLength - 1, but it makes
    // the result 0.
    if (static_cast<int>(token.size()) >= maxLength) {
      token.resize(static_cast<size_t>(std::max(maxLength - 1, 0)));
      ok = 0;
    }
    (*tokens)[found++] = token;
  }
  *count = found;
  return ok;
}

int ParseSkinRegion(SkinParseContext* context, LPCWSTR token, SkinRegionSpec* region) {
  const WCHAR* open = token ? wcschr(token, u'[') : nullptr;
  const WCHAR* close = token ? wcschr(token, u']') : nullptr;
  if (!open || !close || close < open) {
    SetSkinError(context, u"error parsing REGION");
    return 0;
  }
  // The kind is the text before '[', compared with case; the numbers are what lies between '[' and
  // the first ']'.
  const std::u16string type(token, open), inside(open + 1, close);
  if (type == u"RECT") {
    // Four slots of at most 4 characters each, as in "RECT[10;20;110;60]". The region is written
    // before the checks, so a failing line still leaves its fields set.
    SkinTokens numbers(4, 5);
    int n = 4;
    const int split = SplitSkinTokens(context, &numbers, inside.c_str(), &n, 5, u"; ");
    region->kind = SKIN_REGION_RECT;
    region->count = 0;
    region->rect = RECT{numbers.Number(0), numbers.Number(1), numbers.Number(2), numbers.Number(3)};
    if (!split) SetSkinError(context, u"error parsing tokens for RECT REGION");
    if (n != 4) SetSkinError(context, u"wrong amount of tokens for RECT REGION");
    return split && n == 4;
  }
  if (type == u"POLY") {
    // Points are counted from the semicolons: "POLY[0;0;10;0;5;8]" has 5, which gives (5+1)/2 = 3
    // points. "POLY[5]" has none, which gives 0.
    const int points = static_cast<int>((std::count(inside.begin(), inside.end(), u';') + 1) / 2);
    if (points == 0) {
      SetSkinError(context, u"wrong amount of tokens for POLY REGION");
      return 0;
    }
    // Points beyond kSkinMaxPolygonPoints are dropped. The split stops after 2 * kept tokens, so
    // the count check below still passes.
    const int kept = std::min(points, kSkinMaxPolygonPoints);
    SkinTokens numbers(2 * kept, 5);
    int n = 2 * kept;
    const int split = SplitSkinTokens(context, &numbers, inside.c_str(), &n, 5, u"; ");
    region->kind = SKIN_REGION_POLYGON;
    region->count = kept;
    for (int i = 0; i < kept; ++i) region->points[i] = POINT{numbers.Number(2 * i), numbers.Number(2 * i + 1)};
    if (!split) SetSkinError(context, u"error parsing tokens for POLY REGION");
    if (n != 2 * kept) SetSkinError(context, u"wrong amount of tokens for POLY REGION");
    return split && n == 2 * kept;
  }
  SetSkinError(context, u"unknown REGION type");
  return 0;
}

COLORREF ParseSkinColor(LPCWSTR token) {
  // Empty, "-1" and "FFFFFFFF" all give the all-ones COLORREF. Anything other than exactly six hex
  // digits after an optional '#' gives 0.
  if (!token || !*token || !wcscmp(token, u"-1") || !_wcsicmp(token, u"FFFFFFFF")) return static_cast<COLORREF>(-1);
  if (*token == u'#') ++token;
  if (wcslen(token) != 6) return 0;
  DWORD rgb = 0;
  for (int i = 0; i < 6; ++i) {
    const WCHAR c = static_cast<WCHAR>(towupper(token[i]));
    const int digit = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
    if (digit < 0) return 0;
    rgb = rgb << 4 | static_cast<DWORD>(digit);
  }
  // RGB puts red in the low byte, so "#FF8000" gives rgb 0xFF8000 and then the COLORREF 0x0080FF,
  // before any colour adjustment.
  const COLORREF colour = RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
  const SkinSettings& s = CurrentSkinSettings();
  return SkinColoursAdjusted(s) ? AdjustColour(colour, s.adjustColorsHue, s.adjustColorsSat) : colour;
}
