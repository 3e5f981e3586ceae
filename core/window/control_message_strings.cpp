// The string table of the control message (commands 8522-8537): texts in and out of a caller's
// buffer in this process. The buffer's size is known (see trusted_buffers.h); nothing is read
// past it or written past it, and a text that does not fit is cut and still terminated.
#include <cstring>
#include <string>

#include "core/window/command_target.h"
#include "core/window/control_message.h"
#include "core/window/main_window.h"
#include "core/window/main_window_neighbours.h"
#include "core/window/main_window_state.h"
#include "core/common/named_events.h"
#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "playlist.h"
#include "playlist_neighbours.h"

namespace {

// Commands 8522 to 8537 map to the 16 slots of kStrings.
constexpr int kFirstString = 8522;

// chars is the buffer's capacity in WCHARs, as RunStringCommand received it. It is never 0 here.
struct StringCall {
  HWND window;
  int arg;
  int command;
  WCHAR* buffer;
  size_t chars;

  // Stops at the first zero or at chars, whichever comes first, so an unterminated buffer yields
  // at most chars characters.
  std::u16string Text() const {
    size_t length = 0;
    while (length < chars && buffer[length]) ++length;
    return std::u16string(buffer, length);
  }
  LRESULT Put(const std::u16string& text) const {
    // One slot is kept for the terminator. With chars 4 and text "abcdef", three characters are
    // copied and buffer[3] becomes 0. chars - 1 cannot wrap because a zero capacity is refused
    // earlier.
    const size_t n = std::min(text.size(), chars - 1);
    memcpy(buffer, text.data(), n * sizeof(WCHAR));
    buffer[n] = 0;
    // Returns 0 even when the text was cut.
    return 0;
  }
  ICommandTarget* target() const { return GetCommandTarget(); }
};

using StringHandler = LRESULT (*)(const StringCall& c);

// Indexed by command - 8522.
constexpr StringHandler kStrings[] = {
    /*8522*/
    [](const StringCall& c) -> LRESULT {
      const std::u16string text = c.Text();
      SetStreamPath(text.c_str(), text.size());
      return 0;
    },
    /*8523*/ [](const StringCall& c) { return c.Put(MainWindow().streamPath); },
    /*8524*/ [](const StringCall& c) { return c.Put(MainWindow().title); },
    /*8525*/ [](const StringCall& c) -> LRESULT { return c.target()->SavePlaylist(c.Text().c_str()); },
    /*8526*/ [](const StringCall& c) { return c.Put(c.target()->GetItemPath(c.arg)); },
    /*8527*/ [](const StringCall& c) { return c.Put(c.target()->GetItemDisplayName(c.arg)); },
    /*8528*/
    [](const StringCall& c) -> LRESULT {
      // The plug-in name is saved only when settings exist, but the switch runs either way.
      if (CSettings* settings = GetSettings()) settings->SaveVisPlugin(c.Text().c_str(), c.arg);
      c.target()->SwitchVisPlugin();
      return 0;
    },
    /*8529*/ [](const StringCall& c) -> LRESULT { return c.target()->SetItemTitle(c.arg, c.Text().c_str()); },
    /*8530*/
    [](const StringCall& c) -> LRESULT {
      StoreChosenSkin(c.Text().c_str());
      ApplyChosenSkin();
      return 0;
    },
    /*8531*/
    [](const StringCall& c) {
      // Zero-filled, so the reply is an empty text when there are no settings.
      WCHAR skin[MAX_PATH] = {};
      if (CSettings* settings = GetSettings()) settings->LoadSkin(skin);
      return c.Put(skin);
    },
    /*8532*/ [](const StringCall& c) -> LRESULT { return c.target()->InsertItem(c.arg, c.Text().c_str()); },
    /*8533*/ [](const StringCall& c) -> LRESULT { return c.target()->AddFilesFromPath(c.Text().c_str()); },
    /*8534*/
    [](const StringCall& c) -> LRESULT {
      const CPlaylist* local = GetLocalContentPlaylist();
      if (!local) return 0;
      c.Put(local->GetItemPath(c.arg));  // empty for an item the list does not have
      return 1;
    },
    /*8535*/
    [](const StringCall& c) -> LRESULT {
      CPlayerCore* core = PeekPlayerCore();
      // The same buffer and its full byte size serve as both input and output of the decoder
      // command.
      const UINT bytes = static_cast<UINT>(c.chars * sizeof(WCHAR));
      return core ? core->DecoderCommand(c.command, c.buffer, bytes, c.buffer, bytes) : 0;
    },
    /*8536*/
    [](const StringCall& c) -> LRESULT {
      // The first four bytes are read as a binary position, not text, so at least two WCHARs are
      // needed. memcpy avoids reading an INT32 through a pointer that may not be aligned for it.
      if (c.chars * sizeof(WCHAR) < sizeof(INT32)) return 0;
      INT32 position = 0;
      memcpy(&position, c.buffer, sizeof position);
      c.target()->SeekTo(position);
      UpdatePositionWords(c.window);
      return 0;
    },
    /*8537*/ [](const StringCall& c) -> LRESULT { return RegisterEventWaiter(c.Text().c_str()); },
};

}  // namespace

// The buffer and the command range are checked again here, so a call that bypasses DispatchCommand
// is refused in the same way.
LRESULT RunStringCommand(HWND window, WPARAM wParam, WCHAR* buffer, size_t chars) {
  const int command = LOWORD(wParam);
  const int index = command - kFirstString;
  if (index < 0 || index >= static_cast<int>(std::size(kStrings)) || !buffer || chars == 0) return 0;
  return kStrings[index](StringCall{window, HIWORD(wParam), command, buffer, chars});
}
