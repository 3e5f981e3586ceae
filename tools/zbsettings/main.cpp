// zbsettings: the settings sheet's pages for the plug-in libraries in the program folder.
// "--list-pages" prints the pages the sheet would show, one a line; "PAGE" shows that page on the
// device's screen for a person to try, and its OK stores the settings as the player would.
// Exit 0 when listed or applied, 1 when cancelled, 2 for bad usage or an unknown page.
#include <commctrl.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/modules/module_lists.h"
#include "core/modules/plugin_scan.h"
#include "core/player/player_core.h"
#include "core/settings/button_table.h"
#include "core/settings/settings.h"
#include "device/text.h"
#include "settingsui/options/options_sheet.h"
#include "shell_calls.h"

namespace {

int Usage(FILE* to, int status) {
  std::fputs("usage: zbsettings --list-pages | PAGE\n"
             "Lists the settings pages the player's sheet shows for the plug-in libraries in its\n"
             "folder, or shows the page named PAGE (General, Library, Skins, Buttons, Vis, DSP,\n"
             "Plugins, Associations, Advanced) on the device's screen; OK stores what it shows.\n",
             to);
  return status;
}

HWND MakeOwner() {
  // An owner as the player's main window is: full screen, with a soft-key bar of its own.
  HWND owner = CreateWindowExW(0, u"STATIC", u"zbsettings", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                               GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr, nullptr);
  SHMENUBARINFO bar{};
  bar.cbSize = sizeof bar;
  bar.hwndParent = owner;
  bar.dwFlags = SHCMBF_EMPTYBAR;
  ShellCreateMenuBar(&bar);
  return owner;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) return Usage(stdout, 0);
  if (argc != 2) return Usage(stderr, 2);
  InitCommonControls();
  LoadButtonsOnce();
  GetSettings();
  HWND owner = std::strcmp(argv[1], "--list-pages") == 0 ? nullptr : MakeOwner();
  ScanPlugins(GetModuleHandleW(nullptr), owner, PlayerCallback);
  const std::vector<OptionsPage> pages = OptionsPages();
  if (!owner) {
    for (const OptionsPage& p : pages) std::printf("%s\n", zb::ToUtf8(p.name).c_str());
    return 0;
  }
  const OptionsPage* page = FindOptionsPage(pages, zb::FromUtf8(argv[1]).c_str());
  if (!page) {
    std::fprintf(stderr, "zbsettings: no page \"%s\" here; zbsettings --list-pages names them\n", argv[1]);
    DestroyWindow(owner);
    return 2;
  }
  // The DSP modules start as in the player, so that their pages show their values.
  ModuleListBroadcastInit();
  const INT_PTR result = RunOptionsPages(owner, {*page}, u"Options");
  if (result > 0) GetSettings()->Save();
  ModuleListBroadcastQuit();
  DestroyWindow(owner);
  std::fputs(result > 0 ? "zbsettings: applied\n" : "zbsettings: cancelled\n", result > 0 ? stdout : stderr);
  return result > 0 ? 0 : 1;
}
