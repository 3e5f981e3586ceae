// Fuzz target: the control message (1428) as the skin, the buttons, the Today item and other
// programs send it: a command and its argument, and a source that picks the key, remote or string
// table. String commands come with a buffer of this process of the size the input gives, filled
// from the input; nothing may be read or written past it, and a text put into it always ends
// inside it. A number that is no buffer of this process is never taken for one.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/common/named_events.h"
#include "core/window/control_message.h"
#include "main_window_fuzz.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

template <class T>
T Take(const uint8_t*& data, size_t& size) {
  T value{};
  const size_t n = std::min(sizeof value, size);
  if (n) std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

constexpr int kFirstString = 8522, kStrings = 16;
constexpr int kFirstRemote = 100, kRemotes = 40;
constexpr int kKeyCommands = 33;
// Key 31 opens the playlist dialog, whose loop waits for a person: the dialog is another
// target's work, and the key is left out.
constexpr int kPlaylistDialogKey = 31;
// Remote 120 opens the open-file dialog from the queue and string 8530 applies a skin: both are
// reached, their dialogs and skins are other targets' work.
constexpr int kOpenFiles = 120;

// Sends the window one command of the table the input picks.
void Send(const zb::testing::FuzzMainWindow& main, const uint8_t* data, size_t size) {
  const uint8_t table = Take<uint8_t>(data, size) % 4;
  const WORD pick = Take<WORD>(data, size);
  const WORD argument = Take<WORD>(data, size);
  main.target->Take();
  switch (table) {
    case 0: {  // a key's press, repeat or release
      const LPARAM sources[] = {CONTROL_KEY_DOWN, CONTROL_KEY_UP, CONTROL_KEY_REPEAT, CONTROL_KEY_DOWN_QUIET,
                                CONTROL_KEY_UP_ALT, CONTROL_RESET};
      const LPARAM source = sources[Take<uint8_t>(data, size) % std::size(sources)];
      const int command = pick % kKeyCommands;
      if (command == kPlaylistDialogKey) break;
      SendMessageW(main.window, WM_ZB_CONTROL, MAKELONG(command, argument), source);
      break;
    }
    case 1: {  // the remote table, as another process sends it
      const int command = kFirstRemote + pick % kRemotes;
      if (command == kOpenFiles && argument >= 23) break;  // the dialog itself, in its loop
      const LRESULT answer = SendMessageW(main.window, WM_ZB_CONTROL, MAKELONG(command, argument), CONTROL_REMOTE);
      (void)answer;
      break;
    }
    case 2: {  // a string command with a buffer of this process
      const size_t chars = 1 + Take<uint8_t>(data, size) % 300;
      std::vector<WCHAR> buffer(chars + 1, u'#');
      std::memcpy(buffer.data(), data, std::min(size, chars * sizeof(WCHAR)) & ~size_t{1});
      buffer[chars] = u'#';
      const WORD command = static_cast<WORD>(kFirstString + pick % kStrings);
      const LRESULT answer = SendControlString(main.window, command, argument, buffer.data(), chars);
      Require(buffer[chars] == u'#');  // nothing past the buffer
      if (command == 8537 && answer > 1) UnregisterEventWaiter(static_cast<DWORD>(answer));
      break;
    }
    case 3: {  // a string command's number from elsewhere: no buffer of this process
      const LPARAM stray = static_cast<LPARAM>(CONTROL_BUFFER_FIRST) + Take<uint32_t>(data, size);
      SendMessageW(main.window, WM_ZB_CONTROL, MAKELONG(kFirstString + pick % kStrings, argument), stray);
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zb::testing::MainWindowThread& thread = zb::testing::MainWindowForFuzzing();
  thread.Run([&] { Send(thread.Window(), data, size); });
  return 0;
}
