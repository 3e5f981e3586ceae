// zbdialog: shows the player's own Open, Save As or folder dialog on the device's screen for a
// person to try, starting in FOLDER (a device path), and prints the choice. Exit 0 when something
// was chosen, 1 when the dialog was cancelled, 2 for bad usage.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "device/text.h"
#include "settingsui/filedialogs/file_dialogs.h"
#include "shell_calls.h"

namespace {

constexpr WCHAR kFilter[] = u"All Files (*.*)\0*.*\0Playlists\0*.m3u;*.pls\0Songs\0*.mp3;*.ogg;*.wav\0\0";

int Usage(FILE* to, int status) {
  std::fputs("usage: zbdialog open|save|folder [FOLDER]\n"
             "Shows the player's own file or folder dialog on the device's screen, starting in FOLDER\n"
             "(a device path such as \\My Documents), and prints the chosen path.\n",
             to);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) return Usage(stdout, 0);
  if (argc < 2 || argc > 3) return Usage(stderr, 2);
  const std::string kind = argv[1];
  WCHAR path[MAX_PATH] = {};
  if (argc == 3) lstrcpynW(path, zb::FromUtf8(argv[2]).c_str(), MAX_PATH);
  if (kind != "open" && kind != "save" && kind != "folder") return Usage(stderr, 2);
  // An owner as the player's main window is: full screen, with a soft-key bar of its own.
  HWND owner = CreateWindowExW(0, u"STATIC", u"zbdialog", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                               GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr, nullptr);
  SHMENUBARINFO bar{};
  bar.cbSize = sizeof bar;
  bar.hwndParent = owner;
  bar.dwFlags = SHCMBF_EMPTYBAR;
  ShellCreateMenuBar(&bar);
  BOOL chosen = FALSE;
  if (kind == "open")
    chosen = OpenFileDialog(owner, path, nullptr, kFilter);
  else if (kind == "save")
    chosen = SaveFileDialog(owner, path, nullptr, kFilter);
  else
    chosen = BrowseFolderDialog(owner, path, nullptr);
  DestroyWindow(owner);
  if (!chosen) {
    std::fputs("zbdialog: cancelled\n", stderr);
    return 1;
  }
  std::printf("%s\n", zb::ToUtf8(path).c_str());
  return 0;
}
