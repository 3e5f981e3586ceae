// zbdialog: shows the player's own Open, Save As or folder dialog on the device's screen for a
// person to try, starting in FOLDER (a device path), and prints the choice. Exit 0 when something
// was chosen, 1 when the dialog was cancelled, 2 for bad usage.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "device/text.h"
#include "settingsui/filedialogs/file_dialogs.h"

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
  BOOL chosen = FALSE;
  if (kind == "open")
    chosen = OpenFileDialog(nullptr, path, nullptr, kFilter);
  else if (kind == "save")
    chosen = SaveFileDialog(nullptr, path, nullptr, kFilter);
  else if (kind == "folder")
    chosen = BrowseFolderDialog(nullptr, path, nullptr);
  else
    return Usage(stderr, 2);
  if (!chosen) {
    std::fputs("zbdialog: cancelled\n", stderr);
    return 1;
  }
  std::printf("%s\n", zb::ToUtf8(path).c_str());
  return 0;
}
