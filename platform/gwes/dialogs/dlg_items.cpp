// A dialog's items by id (GetDlgItem, which finds them, is in wm_tree.cpp): their text and
// numbers, check boxes and radio groups, and messages sent to them.
#include <cstdio>
#include <string>

#include "gwes/controls/ctl_common.h"

extern "C" int GetDlgCtrlID(HWND control) {
  if (!IsWindow(control)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // A valid control with id 0 also answers 0, but without setting the last error.
  return static_cast<int>(GetWindowLongW(control, GWL_ID));
}

extern "C" LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  // A missing item answers 0, the same as a control's own 0 answer.
  return item ? SendMessageW(item, message, wParam, lParam) : 0;
}

extern "C" BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowTextW(item, text) : FALSE;
}

extern "C" UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount) {
  // The buffer is emptied first, so a missing item leaves an empty string rather than the caller's
  // old contents.
  if (text && maxCount > 0) text[0] = 0;
  HWND item = GetDlgItem(dialog, id);
  if (!item || !text || maxCount <= 0) return 0;
  return static_cast<UINT>(GetWindowTextW(item, text, maxCount));
}

extern "C" BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  char text[16];
  if (isSigned) {
    // The bits are read as int, so 0xFFFFFFFF prints "-1". Sixteen bytes hold "-2147483648" and
    // its terminator.
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  } else {
    std::snprintf(text, sizeof text, "%u", value);
  }
  // The text is all ASCII, so widening each byte gives its UTF-16 form.
  std::u16string wide(text, text + std::char_traits<char>::length(text));
  return SetDlgItemTextW(dialog, id, wide.c_str());
}

extern "C" UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  HWND item = GetDlgItem(dialog, id);
  if (!item) return 0;
  std::u16string text = zb::wm::WindowText(item);
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  // A sign is taken only when isSigned. For unsigned, "-5" stops at the sign and fails as having
  // no digits.
  if (isSigned && i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;
  const size_t digits = i;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // The check runs after each digit, so any longer run of digits stops here before int64 could
    // overflow.
    if (value > 0xFFFFFFFFLL) return 0;  // too large: not translated
  }
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  // No digits, or anything but spaces and tabs after them, fails: " 12 " gives 12, while "12a" and
  // "+" fail.
  if (i == digits || i != text.size()) return 0;
  if (negative) value = -value;
  // "-2147483648" passes and returns 0x80000000; "2147483648" fails when signed but passes
  // unsigned.
  if (isSigned && (value > INT32_MAX || value < INT32_MIN)) return 0;
  if (translated) *translated = TRUE;
  return static_cast<UINT>(value);
}

extern "C" BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return FALSE;
  SendMessageW(item, BM_SETCHECK, check, 0);
  return TRUE;
}

extern "C" UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

extern "C" BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  bool found = false;
  // Every child with an id in [first, last] is checked or unchecked, whatever its kind. The answer
  // is TRUE only if one of them had the id `check`.
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    const int id = static_cast<int>(GetWindowLongW(c, GWL_ID));
    if (id < first || id > last) continue;
    SendMessageW(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    found = found || id == check;
  }
  return found ? TRUE : FALSE;
}
