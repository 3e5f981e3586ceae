// The shell's notification bubbles, called by ordinal so that a library loads on devices whose
// shell has none; each call answers 1 when the shell or the function is missing.
#include "plugins/uikit/change_notify.h"

#include <zbproc.h>

namespace {

constexpr WORD kAdd = 155, kUpdate = 156, kRemove = 157, kGetData = 173;

template <class Fn, class Call>
LRESULT CallByOrdinal(WORD ordinal, Call call) {
  HMODULE shell = LoadLibraryW(u"aygshell.dll");
  if (!shell) return 1;
  auto fn = ProcAs<Fn>(GetProcAddressW(shell, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(ordinal))));
  const LRESULT result = fn ? call(fn) : 1;
  FreeLibrary(shell);
  return result;
}

}  // namespace

LRESULT AddShellNotification(SHNOTIFICATIONDATA* data) {
  return CallByOrdinal<HRESULT (*)(SHNOTIFICATIONDATA*)>(kAdd, [&](auto fn) { return fn(data); });
}

LRESULT UpdateShellNotification(DWORD mask, SHNOTIFICATIONDATA* data) {
  return CallByOrdinal<HRESULT (*)(DWORD, SHNOTIFICATIONDATA*)>(kUpdate, [&](auto fn) { return fn(mask, data); });
}

LRESULT RemoveShellNotification(const CLSID* classId, DWORD id) {
  return CallByOrdinal<HRESULT (*)(const CLSID*, DWORD)>(kRemove, [&](auto fn) { return fn(classId, id); });
}

LRESULT GetShellNotificationData(const CLSID* classId, DWORD id, SHNOTIFICATIONDATA* data) {
  return CallByOrdinal<HRESULT (*)(const CLSID*, DWORD, SHNOTIFICATIONDATA*)>(kGetData, [&](auto fn) {
    // The shell may write a larger record size than the caller's; the caller's stays.
    const DWORD size = data ? data->cbStruct : 0;
    const HRESULT result = fn(classId, id, data);
    if (data && data->cbStruct > size) data->cbStruct = size;
    return result;
  });
}
