// The effects' registry values under HKEY_CURRENT_USER "Software\Kestrane\Zonbrel\Plugins\vis_omfx":
// numbers, each read with a default when missing and written as REG_DWORD.
#pragma once
#include <windows.h>

inline constexpr WCHAR kEffectKey[] = u"Software\\Kestrane\\Zonbrel\\Plugins\\vis_omfx";
inline constexpr WCHAR kEffectPersist[] = u"persist";
inline constexpr WCHAR kEffectScale2x[] = u"scale2x";
inline constexpr WCHAR kEffectScale4x[] = u"scale4x";
inline constexpr WCHAR kEffectCountValue[] = u"Count";

DWORD ReadEffectValue(const WCHAR* name, DWORD fallback);
void WriteEffectValue(const WCHAR* name, DWORD value);
// 4 with "scale4x", else 2 with "scale2x", else 1.
int EffectScale();
