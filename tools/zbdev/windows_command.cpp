// zbdev windows: every window of the device from the shared window table, top-level windows in
// z-order with their children indented below them, each with its owner process and thread, its
// class and title, whether it shows, its style and its extra words.
#include <cstdio>
#include <string>

#include "device/text.h"
#include "gwes/windows/wm_window_list.h"
#include "commands.h"

namespace zb::zbdev {

int Windows(int argc, char**) {
  if (argc != 0) return 2;
  for (const wm::ListedWindow& w : wm::ListWindows()) {
    std::string words;
    for (uint32_t v : w.words) {
      char hex[16];
      std::snprintf(hex, sizeof hex, " %08x", v);
      words += hex;
    }
    std::printf("%*s0x%08llx pid %d tid %d class \"%s\" title \"%s\" visible %d style 0x%08x words%s\n", w.depth * 2,
                "", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(w.hwnd)), w.pid, w.tid,
                zb::ToUtf8(w.className).c_str(), zb::ToUtf8(w.title).c_str(), w.shown ? 1 : 0, w.style,
                words.empty() ? " -" : words.c_str());
  }
  return 0;
}

}  // namespace zb::zbdev
