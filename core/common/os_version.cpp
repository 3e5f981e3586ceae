// The system's major version (see os_version.h).
#include "core/common/os_version.h"

DWORD OsMajorVersion() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExW(&version) ? version.dwMajorVersion : 0;
}
