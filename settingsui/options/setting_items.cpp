// The settings tree's item objects: what each computes from the settings object and stores back.
#include "settingsui/options/setting_items.h"

#include <cstdio>

#include "core/settings/associations.h"
#include "core/settings/settings.h"
#include "settingsui/filedialogs/file_dialogs.h"
#include "settingsui/special_folders.h"

namespace {

// Stored as the minimum when the small-files check is turned on over a minimum of 0.
constexpr DWORD kSmallFileSize = 307200;

// Items read and write through this at each call and keep no copy of a setting.
CSettings& S() { return *GetSettings(); }

// Optional blanks, an optional sign and at least one digit; the number read and where it ended.
bool ReadNumber(LPCWSTR text, long long* value, LPCWSTR* end) {
  while (*text == u' ') ++text;
  bool negative = false;
  if (*text == u'-' || *text == u'+') negative = *text++ == u'-';
  if (*text < u'0' || *text > u'9') return false;
  long long v = 0;
  while (*text >= u'0' && *text <= u'9') {
    v = v * 10 + (*text++ - u'0');
    // Stops before overflow: "4000000000" fails at its tenth digit. Reading ends at the first
    // non-digit, so "30 Seconds" reads 30.
    if (v > 0x7FFFFFFFLL) return false;
  }
  *value = negative ? -v : v;
  *end = text;
  return true;
}

}  // namespace

CFileTypeCheck::CFileTypeCheck(LPCWSTR extension) { lstrcpynW(extension_, extension, 32); }
bool CFileTypeCheck::IsChecked() { return IsAssociated(extension_) != FALSE; }
void CFileTypeCheck::SetChecked(bool checked) { SetExtension(&S(), extension_, checked); }

bool CSettingBitCheck::IsChecked() { return (S().buttonFlags & mask_) != 0; }
void CSettingBitCheck::SetChecked(bool checked) {
  // Only the mask's bits change: flags 0x5 with mask 0x4 cleared give 0x1.
  S().buttonFlags = (S().buttonFlags & ~mask_) | (checked ? mask_ : 0);
}

bool CInvertedCheck::IsChecked() { return get_(&S()) == 0; }
void CInvertedCheck::SetChecked(bool checked) { set_(&S(), checked ? 0 : 1); }

bool CSmallFilesCheck::IsChecked() { return S().minimumSizeAudioFile != 0; }
void CSmallFilesCheck::SetChecked(bool checked) {
  // Checking keeps a nonzero minimum already stored.
  if (!checked)
    S().minimumSizeAudioFile = 0;
  else if (S().minimumSizeAudioFile == 0)
    S().minimumSizeAudioFile = kSmallFileSize;
}

bool CLogFileCheck::IsChecked() { return S().logfileLocation[0] != 0; }
void CLogFileCheck::SetChecked(bool checked) {
  if (!checked) {
    S().logfileLocation[0] = 0;
    return;
  }
  // Already set: no dialog. A cancelled dialog stores nothing, so IsChecked stays false.
  if (IsChecked()) return;
  WCHAR path[MAX_PATH] = {};
  if (!SaveFileDialog(owner_, path, u"Log Errors To...", u"Text Files (*.txt)\0*.txt\0\0")) return;
  lstrcpynW(S().logfileLocation, path, MAX_PATH);
  MessageBoxW(owner_, u"Restart Zonbrel for changes to take effect.", u"Zonbrel", MB_OK | MB_SETFOREGROUND);
}

std::u16string CSongTitleFormatItem::DefaultText() { return CSettings::DefaultTitleFormat(); }
std::u16string CSongTitleFormatItem::Text() { return S().songTitleFormat; }
void CSongTitleFormatItem::SetText(LPCWSTR text) { lstrcpynW(S().songTitleFormat, text, MAX_PATH); }
bool CSongTitleFormatItem::EndEdit(HWND, int, WCHAR* buffer) {
  // Non-empty text is left to the tree as typed; an emptied label becomes the default format.
  if (buffer[0]) return false;
  lstrcpynW(buffer, CSettings::DefaultTitleFormat(), MAX_PATH);
  return true;
}

CPlaylistFolderItem::CPlaylistFolderItem(HWND owner) : owner_(owner) {
  GetSpecialFolderPath(5, defaultFolder_);
  if (WCHAR* slash = wcsrchr(defaultFolder_, u'\\')) *slash = 0;
}
std::u16string CPlaylistFolderItem::Text() {
  return S().playlistLocation[0] ? S().playlistLocation : defaultFolder_;
}
void CPlaylistFolderItem::SetText(LPCWSTR text) {
  // A folder equal to the default, in any case, stores an empty path, so the setting keeps
  // following the default.
  if (_wcsicmp(text, defaultFolder_) == 0)
    S().playlistLocation[0] = 0;
  else
    lstrcpynW(S().playlistLocation, text, MAX_PATH);
}
bool CPlaylistFolderItem::BeginEdit(HWND, int, WCHAR* buffer) {
  WCHAR folder[MAX_PATH];
  lstrcpynW(folder, buffer, MAX_PATH);
  // A cancel leaves the buffer as it was; returning true makes the tree end the edit at once, so
  // the folder is only ever picked, never typed.
  if (BrowseFolderDialog(owner_, folder, nullptr)) lstrcpynW(buffer, folder, MAX_PATH);
  const size_t n = wcslen(buffer);
  // "\Storage\" becomes "\Storage"; a lone "\" stays.
  if (n > 1 && buffer[n - 1] == u'\\') buffer[n - 1] = 0;
  return true;
}

CSettingNumberItem::CSettingNumberItem(LPCWSTR format, int minimum, int maximum)
    : minimum_(minimum), maximum_(maximum) {
  lstrcpynW(format_, format, 32);
}

std::u16string CSettingNumberItem::Format(int value) const {
  // Zeroed and written with a count of 15, so a cut text still ends in a terminator.
  WCHAR text[16] = {};
  _snwprintf(text, 15, format_, value);
  return text;
}

int CSettingNumberItem::Parse(LPCWSTR text, int fallback) const {
  long long value = 0;
  LPCWSTR end = nullptr;
  bool read = ReadNumber(text, &value, &end);
  if (!read) {
    // With the format: its text before "%d" first.
    const WCHAR* mark = wcsstr(format_, u"%d");
    const size_t prefix = mark ? static_cast<size_t>(mark - format_) : 0;
    // With the format "%d" the prefix is empty and this repeats the first read.
    read = mark && _wcsnicmp(text, format_, prefix) == 0 && ReadNumber(text + prefix, &value, &end);
  }
  // Balance takes -128 and 128 themselves; "200" gives the fallback.
  if (!read || value < minimum_ || value > maximum_) return fallback;
  return static_cast<int>(value);
}

// Rejected text stores the default, not the earlier value: "abc" on the forward jump item stores
// 10.
void CSettingNumberItem::SetText(LPCWSTR text) { SetValue(Parse(text, DefaultValue())); }
bool CSettingNumberItem::BeginEdit(HWND, int, WCHAR*) { return false; }
bool CSettingNumberItem::EndEdit(HWND, int, WCHAR* buffer) {
  // Typed text comes back in the item's format: "90" on a jump item becomes "90 Seconds".
  const std::u16string shown = Format(Parse(buffer, DefaultValue()));
  lstrcpynW(buffer, shown.c_str(), MAX_PATH);
  return true;
}

int CBalanceItem::Value() { return S().panning; }
void CBalanceItem::SetValue(int value) { S().panning = value; }
int CForwardJumpItem::Value() { return static_cast<int>(S().jumpAmount); }
void CForwardJumpItem::SetValue(int value) { S().jumpAmount = static_cast<DWORD>(value); }
int CBackJumpItem::Value() { return static_cast<int>(S().jumpAmountBack); }
void CBackJumpItem::SetValue(int value) { S().jumpAmountBack = static_cast<DWORD>(value); }
