// The Tags dialog's rows: which tags are listed, the name of each with the instance suffix, the
// value as text, and the row keys by which they are sorted.
#include <oleauto.h>
#include <winnls_dates.h>

#include <algorithm>

#include "core/common/shown_tag_text.h"
#include "library/items/mediaitem.h"
#include "plugins/gen/properties/media_properties.h"

namespace {

// Tags never listed; among them are the artwork type and caption ids used by the Artwork dialog.
constexpr DWORD kHidden[] = {0x80014A39, 0x80024A3A, 0x80054A3B, 0x80021B5C, 0x80011B5B,
                             0x80011B5A, 0x80021B5E, 0x80021B5F, 0x80021B60, 0x80051B61};
constexpr DWORD kPlayCount = 0x80021771;
constexpr DWORD kLength = 0x000203EC;
constexpr DWORD kLastPlayed = 0x000407D9;
constexpr DWORD kProtected = 0x000203EE;
constexpr const WCHAR* kPlayCountSuffixes[] = {u" (Total)",   u" (Morning)", u" (Afternoon)", u" (Evening)",
                                              u" (Night)",   u" (Weekday)", u" (Weekend)"};

std::u16string Suffix(DWORD id, DWORD instance) {
  // Play count instances 0 to 6 get a named suffix; instance 7 and up get none.
  if (id == kPlayCount) return instance < 7 ? kPlayCountSuffixes[instance] : u"";
  // Ids without the high bit get no suffix; others get the instance number, e.g. instance 3 gives
  // " (Item 3)".
  if (!(id & 0x80000000u)) return u"";
  WCHAR text[32];
  wsprintfW(text, u" (Item %d)", static_cast<int>(instance));
  return text;
}

std::u16string ValueText(IMediaItem* item, LONG index, DWORD id) {
  if (id == kLength) {
    LONG ms = 0;
    if (SUCCEEDED(item->GetIntAt(index, &ms))) {
      WCHAR text[32];
      // Minutes are not capped at 59, e.g. 61000 ms gives "01:01" and 3600000 ms gives "60:00".
      wsprintfW(text, u"%02d:%02d", static_cast<int>(ms / 60000), static_cast<int>((ms / 1000) % 60));
      return text;
    }
  }
  if (id == kLastPlayed) {
    SYSTEMTIME utc{}, local{};
    FILETIME file{}, localFile{};
    // Any failing step in the UTC-to-local chain falls through to the plain string value.
    if (SUCCEEDED(item->GetSystemTimeAt(index, &utc)) && SystemTimeToFileTime(&utc, &file) &&
        FileTimeToLocalFileTime(&file, &localFile) && FileTimeToSystemTime(&localFile, &local)) {
      WCHAR date[32] = {}, time[32] = {};
      GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date, 32);
      GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &local, nullptr, time, 32);
      return (std::u16string(date) + u" " + time).substr(0, 31);
    }
  }
  BSTR value = nullptr;
  // The string is freed even on failure in case one was returned anyway.
  if (FAILED(item->GetStringAt(index, &value)) || !value) {
    SysFreeString(value);
    return u"(Can't display)";
  }
  std::u16string text(value);
  SysFreeString(value);
  if (text.empty()) return u"(Empty)";
  // Only exactly "0" or "1" become No or Yes; any other text is shown as stored.
  if (id == kProtected && (text == u"0" || text == u"1")) return text == u"1" ? u"Yes" : u"No";
  return ShownTagText(id, text);
}

}  // namespace

// Orders by tag number (low 16 bits), then by folded instance (high 16 bits), both unsigned, e.g.
// 0xFFFF0001 sorts after 0x00000001; the third argument is ignored.
int CALLBACK CompareTagRows(LPARAM a, LPARAM b, LPARAM) {
  const DWORD ka = static_cast<DWORD>(a), kb = static_cast<DWORD>(b);
  if ((ka & 0xFFFF) != (kb & 0xFFFF)) return (ka & 0xFFFF) < (kb & 0xFFFF) ? -1 : 1;
  if ((ka >> 16) != (kb >> 16)) return (ka >> 16) < (kb >> 16) ? -1 : 1;
  return 0;
}

std::vector<TagRow> BuildTagRows(IMediaItem* item) {
  std::vector<TagRow> rows;
  if (!item) return rows;
  DWORD id = 0;
  // Indexes run from 0 until the item reports no tag there.
  for (LONG index = 0; SUCCEEDED(item->GetTagIdAt(index, &id)); ++index) {
    if (std::find(std::begin(kHidden), std::end(kHidden), id) != std::end(kHidden)) continue;
    BSTR name = nullptr;
    // Tags without a name are skipped.
    if (FAILED(item->GetTagName(id, &name)) || !name || !*name) {
      SysFreeString(name);
      continue;
    }
    DWORD instance = 0;
    item->GetInstanceAt(index, &instance);
    // Folds the 32-bit instance into 16 bits, e.g. 0x00010002 gives 1^2 = 3; different instances
    // can share a folded value.
    const DWORD folded = ((instance >> 16) ^ instance) & 0xFFFF;
    const LPARAM key = static_cast<LPARAM>((folded << 16) | (id & 0xFFFF));
    rows.push_back({key, 0, std::u16string(name) + Suffix(id, instance)});
    // Name (indent 0) and value (indent 1) share one key, so sorting moves them as a pair.
    rows.push_back({key, 1, ValueText(item, index, id)});
    SysFreeString(name);
  }
  // Stable, so each name row stays above its value row.
  std::stable_sort(rows.begin(), rows.end(), [](const TagRow& a, const TagRow& b) { return CompareTagRows(a.key, b.key, 0) < 0; });
  return rows;
}

SIZE FitPictureToCell(int w, int h, int cw, int ch) {
  // Scales to the cell width keeping the ratio, then to the cell height; when the picture has a
  // height the result always has the cell's height, and the width may exceed the cell, e.g.
  // 100x300 into 128x128 gives 42x128 and 1000x1 gives 16384x128.
  if (w != 0 && w != cw) {
    h = h * cw / w;
    w = cw;
    // Clamped to 1 so the next step never divides by zero; a 0x0 picture stays 0x0.
    if (h == 0) h = 1;
  }
  if (h != 0 && h != ch) {
    w = w * ch / h;
    h = ch;
    if (w == 0) w = 1;
  }
  return {w, h};
}
