// zbtodayscreen: the device's Today screen as a program of the device. Without a command it shows
// the screen with the enabled items of the items key until it is closed; its commands do what the
// device's installer and Today settings do for an item library.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "today/today_items.h"
#include "today/today_screen.h"

namespace {

// Returns `status` so callers can return its result directly: help goes to stdout with 0, and a
// malformed command goes to stderr with 2.
int Usage(std::FILE* to, int status) {
  std::fprintf(to,
               "usage: zbtodayscreen [COMMAND]\n"
               "  zbtodayscreen                        shows the Today screen until it is closed\n"
               "  zbtodayscreen register LIBRARY       runs the item library's DllRegisterServer\n"
               "  zbtodayscreen unregister LIBRARY     runs its DllUnregisterServer\n"
               "  zbtodayscreen enable NAME on|off     shows or hides the item NAME on the screen\n"
               "  zbtodayscreen options NAME           the item's options dialog\n"
               "LIBRARY is a device path, or a file name in the program folder.\n");
  return status;
}

// Two passes: the first, with no buffer, measures the result; a count of zero or less, as for
// empty text, leaves an empty string rather than a negative size.
std::u16string Wide(std::string_view text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::u16string out(n > 0 ? n : 0, u'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// Exit status 1 marks a command that ran and failed, apart from the 2 of a malformed command.
int Fail(const std::string& why) {
  std::fprintf(stderr, "zbtodayscreen: %s\n", why.c_str());
  return 1;
}

int Show() {
  HWND screen = zb::today::CreateTodayScreen(true);
  if (!screen) return Fail("cannot make the Today screen's window");
  MSG msg;
  // The test for greater than zero stops on WM_QUIT's 0 and on GetMessageW's -1 error alike, and
  // both end with status 0.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

int Register(const std::string& library, bool unregister) {
  const HRESULT hr = zb::today::RegisterLibrary(Wide(library).c_str(), unregister);
  if (FAILED(hr)) {
    char code[16];
    // Cast to unsigned so that a failing, negative HRESULT prints as eight hex digits.
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    return Fail(std::string(unregister ? "unregistering " : "registering ") + library + " failed: " + code);
  }
  return 0;
}

int Enable(const std::string& name, const std::string& state) {
  // Checked before the key is opened, so a bad word changes nothing.
  if (state != "on" && state != "off") return Usage(stderr, 2);
  const std::u16string path = std::u16string(TODAY_ITEMS_KEY) + u"\\" + Wide(name);
  HKEY key = nullptr;
  // Opening does not create the key, so an item not already under TODAY_ITEMS_KEY is reported
  // missing.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return Fail("no Today item \"" + name + "\"");
  // Stored as DWORD 1 for on and 0 for off.
  const DWORD enabled = state == "on";
  const LONG r = RegSetValueExW(key, u"Enabled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enabled), sizeof enabled);
  RegCloseKey(key);
  return r == ERROR_SUCCESS ? 0 : Fail("cannot write the item's Enabled value");
}

int Options(const std::string& name) {
  const std::u16string wanted = Wide(name);
  for (const TODAYLISTITEM& item : zb::today::ReadItems(false)) {
    // An exact, case-sensitive match on the name up to its first NUL; the first matching item
    // decides the result.
    if (std::u16string_view(item.szName) != wanted) continue;
    if (!item.fOptions) return Fail("the item \"" + name + "\" has no options");
    return zb::today::ShowOptions(nullptr, item) == -1 ? Fail("cannot show the options of \"" + name + "\"") : 0;
  }
  return Fail("no Today item \"" + name + "\"");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") return Usage(stdout, 0);
  if (argc == 1) return Show();
  // Each command needs its exact argument count; any other count or word falls through to the
  // usage text with status 2.
  if ((command == "register" || command == "unregister") && argc == 3) return Register(argv[2], command == "unregister");
  if (command == "enable" && argc == 4) return Enable(argv[2], argv[3]);
  if (command == "options" && argc == 3) return Options(argv[2]);
  return Usage(stderr, 2);
}
