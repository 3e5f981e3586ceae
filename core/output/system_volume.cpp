// ReadSystemVolume (see system_volume.h). A volume word holds the right channel in its high and
// the left channel in its low 16 bits.
#include "core/output/system_volume.h"

#include <mmsystem.h>

#include <algorithm>

#include "core/player/player_core.h"
#include "core/settings/settings.h"

namespace {

// Answers some devices give when they have no volume of their own.
constexpr DWORD kInvalidVolumes[] = {0xFFFFFFFF, 0xFFFF0000, 0x0000FFFF};
constexpr int kMaxVolume = 255;
constexpr DWORD kNewDeviceVolume = 0xFFFFFFFF;

bool IsValid(DWORD volume) { return std::find(std::begin(kInvalidVolumes), std::end(kInvalidVolumes), volume) == std::end(kInvalidVolumes); }

bool IsPocketPC() {
  WCHAR platform[64] = {};
  return !SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof platform, platform, 0) || _wcsicmp(platform, u"PocketPC") == 0;
}

// The system's stored volume; `fallback` when the key or a number in it is missing.
DWORD RegistryVolume(DWORD fallback) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"ControlPanel\\Volume", 0, 0, &key) != ERROR_SUCCESS) return fallback;
  DWORD value = 0, size = sizeof value, type = 0;
  const bool read = RegQueryValueExW(key, u"Volume", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
                    type == REG_DWORD && size == sizeof value;
  RegCloseKey(key);
  return read ? value : fallback;
}

int LouderChannel(DWORD volume) { return std::max(HIWORD(volume), LOWORD(volume)) >> 8; }

}  // namespace

int ReadSystemVolume(CPlayerCore* core) {
  const DWORD own = static_cast<DWORD>(std::clamp(core ? core->GetVolume() : kMaxVolume, 0, kMaxVolume)) << 8;
  // A device opened only to be asked answers the volume every new device starts with: full. It
  // is taken as that answer without opening one, which would open the sound device again at
  // every volume read (a start with a file opened it seven times before the first audio).
  DWORD volume = kNewDeviceVolume;
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExW(&version)) version.dwMajorVersion = 0;
  DWORD system = 0;
  const bool systemRead = waveOutGetVolume(nullptr, &system) == MMSYSERR_NOERROR;

  // From 4 on a device without a volume of its own (the placeholder answers) gives way.
  if (version.dwMajorVersion >= 4 && !IsValid(volume)) volume = system;
  if (version.dwMajorVersion == 3 && !IsPocketPC()) volume = system;
  if (!systemRead) volume = RegistryVolume(own);

  CSettings* settings = GetSettings();
  if (version.dwMajorVersion >= 4 && settings && settings->useSystemVolume == 0)
    volume = std::min<DWORD>(settings->ourVolume, kMaxVolume) << 8;  // out of range stays a volume
  return LouderChannel(volume);
}
