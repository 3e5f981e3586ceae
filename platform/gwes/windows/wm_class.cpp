// RegisterClassW and the calls on classes. Classes belong to the process that registers them,
// as on the device; what other processes see of a window's class is its name in the table.
#include <algorithm>
#include <cstring>

#include "gwes/windows/wm_class.h"
#include "gwes/controls/system_classes.h"
#include "gwes/messages/msg_crossing.h"

using namespace zb::wm;

namespace zb::wm {

// Caller holds the session lock; the lookup is FindClassLocked, and only a miss sets the error.
std::shared_ptr<WindowClass> FindClassOrFail(Session& session, LPCWSTR name) {
  auto cls = FindClassLocked(session, name);
  if (!cls) SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return cls;
}

// An atom is matched only against this process's registered classes, by a linear scan. A string is
// matched by its upper-cased form, first among registered classes and then among system classes,
// so a registered class of the same name is found before the system one.
std::shared_ptr<WindowClass> FindClassLocked(Session& session, LPCWSTR name) {
  if (!name) return nullptr;
  if (IS_INTRESOURCE(name)) {
    ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    for (auto& [key, cls] : session.classes) {
      if (cls->atom == atom) return cls;
    }
    return nullptr;
  }
  auto it = session.classes.find(UpperName(name));
  if (it != session.classes.end()) return it->second;
  return SystemClassLocked(session, name);
}

}  // namespace zb::wm

// Same as ZbRegisterClassW with no crossing table.
extern "C" ATOM RegisterClassW(const WNDCLASSW* wc) { return ZbRegisterClassW(wc, nullptr, 0); }

extern "C" ATOM ZbRegisterClassW(const WNDCLASSW* wc, const ZB_CROSSING* crossing, UINT count) {
  // The class name must be a string, since an atom cannot name a new class; each extra-byte count
  // must lie in 0..kMaxExtraBytes.
  if (!ValidCrossing(crossing, count) || !wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc || wc->cbClsExtra < 0 ||
      wc->cbClsExtra > static_cast<int>(kMaxExtraBytes) || wc->cbWndExtra < 0 ||
      wc->cbWndExtra > static_cast<int>(kMaxExtraBytes)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string_view name(wc->lpszClassName);
  // Name length is checked in UTF-16 units: empty or longer than kClassChars fails.
  if (name.empty() || name.size() > kClassChars) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Session& session = CurrentSession();
  std::lock_guard lock(session.lock);
  // Keys are upper-cased, so "MyWin" after "MYWIN" fails as a duplicate; the check covers
  // registered classes only, not system ones.
  std::u16string key = UpperName(name);
  if (session.classes.count(key)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto cls = std::make_shared<WindowClass>();
  cls->name = std::u16string(name);
  // Each registration takes the session counter's next atom, which is also the return value.
  cls->atom = session.nextAtom++;
  cls->style = wc->style;
  cls->proc = wc->lpfnWndProc;
  cls->wndExtra = wc->cbWndExtra;
  cls->instance = wc->hInstance;
  cls->icon = wc->hIcon;
  cls->cursor = wc->hCursor;
  cls->background = wc->hbrBackground;
  cls->menuName = wc->lpszMenuName;
  // Class extra bytes start zeroed.
  cls->classExtra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
  if (count) cls->crossing.assign(crossing, crossing + count);
  session.classes.emplace(std::move(key), cls);
  return cls->atom;
}

extern "C" BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  Session& session = CurrentSession();
  std::lock_guard lock(session.lock);
  auto cls = FindClassOrFail(session, className);
  if (!cls) return FALSE;
  // Refused while the class's window count is above zero.
  if (cls->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  session.classes.erase(UpperName(cls->name));
  return TRUE;
}

extern "C" BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, LPWNDCLASSW out) {
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Session& session = CurrentSession();
  std::lock_guard lock(session.lock);
  auto cls = FindClassOrFail(session, className);
  // On success, lpszClassName in out is the caller's argument, an atom or a string, and cbClsExtra
  // is the size of the stored extra bytes.
  if (!cls) return FALSE;
  *out = WNDCLASSW{cls->style,    cls->proc,   static_cast<int>(cls->classExtra.size()),
                   cls->wndExtra, cls->instance, cls->icon,
                   cls->cursor,   cls->background, cls->menuName,
                   className};
  return TRUE;
}

extern "C" int GetClassNameW(HWND hwnd, LPWSTR out, int maxCount) {
  Segment& s = Current();
  Locked lock(s);
  WindowSlot* w = SlotOrFail(s, hwnd);
  if (!w) return 0;
  if (!out || maxCount <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The name comes from the window's slot in the shared segment, so windows of other processes
  // answer too. It is cut to maxCount - 1 units and always terminated: "Button" with maxCount 4
  // gives "But" and returns 3.
  size_t n = std::min<size_t>(std::char_traits<char16_t>::length(w->className), static_cast<size_t>(maxCount) - 1);
  std::copy_n(w->className, n, out);
  out[n] = 0;
  return static_cast<int>(n);
}
