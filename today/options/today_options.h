// The Today item's six options, REG_DWORD values under HKEY_CURRENT_USER
// "Software\Kestrane\Zonbrel\Today": read with their defaults when the key or the value is
// missing, written by creating the key.
#pragma once
#include <windows.h>

#define TODAY_OPTIONS_KEY u"Software\\Kestrane\\Zonbrel\\Today"

struct TodayOption {
  LPCWSTR name;
  DWORD fallback;
};

inline constexpr TodayOption kShowTitle{u"ShowTitle", 1};      // the title line and the time
inline constexpr TodayOption kShowSeek{u"ShowSeek", 1};        // the seek bar
inline constexpr TodayOption kShowButtons{u"ShowButtons", 1};  // the five transport buttons
inline constexpr TodayOption kAdjustColors{u"AdjustColors", 0};
inline constexpr TodayOption kHueAdj{u"HueAdj", 0};  // degrees, -180..180
inline constexpr TodayOption kSatAdj{u"SatAdj", 0};  // -255..255

DWORD ReadTodayOption(const TodayOption& option);
// The signed options (the two shifts).
inline int ReadTodayShift(const TodayOption& option) { return static_cast<int>(ReadTodayOption(option)); }
BOOL WriteTodayOption(const TodayOption& option, DWORD value);

// The three Show options written back with their current values, so that they exist.
void WriteBackShowOptions();
