// phone.dll's call log: a handle is a position in the device's log (device/call_log.h), which
// the phone's calls append to. A handle that is not one of these is refused.
#include <phone.h>
#include <winerror.h>

#include <mutex>
#include <set>

#include "device/call_log.h"

namespace {

struct OpenLog {
  DWORD position = 0;
};

struct Logs {
  std::mutex lock;
  std::set<OpenLog*> open;
};

Logs& All() {
  static Logs logs;
  return logs;
}

}  // namespace

extern "C" HRESULT PhoneOpenCallLog(HANDLE* log) {
  if (!log) return E_INVALIDARG;
  auto* opened = new OpenLog;
  std::lock_guard hold(All().lock);
  All().open.insert(opened);
  *log = reinterpret_cast<HANDLE>(opened);
  return S_OK;
}

extern "C" HRESULT PhoneCloseCallLog(HANDLE log) {
  auto* opened = reinterpret_cast<OpenLog*>(log);
  std::lock_guard hold(All().lock);
  if (!All().open.erase(opened)) return E_INVALIDARG;
  delete opened;
  return S_OK;
}

extern "C" HRESULT PhoneSeekCallLog(HANDLE log, DWORD seek, DWORD record, LPDWORD position) {
  auto* opened = reinterpret_cast<OpenLog*>(log);
  std::lock_guard hold(All().lock);
  if (!All().open.count(opened) || !position) return E_INVALIDARG;
  const DWORD count = zb::device::calllog::Count();
  if (seek == CALLLOG_SEEK_BEGINNING) {
    if (record > count) return E_FAIL;
    opened->position = record;
  } else if (seek == CALLLOG_SEEK_END) {
    if (record > count) return E_FAIL;
    opened->position = count - record;
  } else {
    return E_INVALIDARG;
  }
  *position = opened->position;
  return S_OK;
}
