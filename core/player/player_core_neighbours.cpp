// The work the player core calls in its neighbours (see player_core_neighbours.h): the built-in
// modules and the skin state's displays.
#include "core/player/player_core_neighbours.h"

#include "core/player/player_core.h"
#include "core/modules/module_lists.h"
#include "core/output/output_registry.h"
#include "core/settings/settings.h"
#include "core/transport/transport_neighbours.h"
#include "mp3_decoder.h"
#include "ogg_decoder.h"
#include "tag_readers.h"
#include "wave_decoder.h"
#include "wma_decoder.h"
#include "wm_decoder.h"
#include "skin/state/skin_state.h"

namespace {
// Yields null when PeekPlayerCore gives no core or the core has no skin state yet. The display
// helpers below go through it, so each one does nothing in those cases.
CSkinState* CoreSkinState() {
  CPlayerCore* core = PeekPlayerCore();
  return core ? core->GetSkinState() : nullptr;
}
}  // namespace

// The generic tag readers go in before any decoder is registered. Every module is given the same
// instance and window.
void RegisterBuiltInModules(HINSTANCE instance, HWND window) {
  // The generic tag readers the decoders' stream information names, for the library's reading.
  InstallTagReaders();
  RegisterDecModule(&Mp3Decoder, instance, window);
  RegisterDecModule(&OggDecoder, instance, window);
  RegisterDecModule(&WmaDecoder, instance, window);
  RegisterDecModule(&WmDecoder, instance, window);
  RegisterDecModule(&WaveDecoder, instance, window);
  RegisterSource(FileReaderSource(), instance, window);
  RegisterSource(HttpStreamSource(), instance, window);
  RegisterOutputModule(&WaveWriterModule, instance, window);
}

// With no skin state the three values are dropped. Otherwise the bitrate, sample-rate and
// channel-mode elements are updated one after another, each with its own value.
void ShowStreamInfo(int bitrate, int sampleRate, int channelMode) {
  CSkinState* state = CoreSkinState();
  if (!state) return;
  state->UpdateBitrateElement(bitrate);
  state->UpdateSampleRateElement(sampleRate);
  state->UpdateStereoElements(channelMode);
}

// Answers 0 when there is no skin state, so a command sent before the skin exists gets the same
// answer as one the state answered with 0.
INT_PTR RunUserInterfaceCommand(int command, void* value) {
  CSkinState* state = CoreSkinState();
  return state ? state->HandleUiCommand(command, value) : 0;
}

void RefreshSkinDsp() {
  if (CSkinState* state = CoreSkinState()) state->UpdateDspElements();
}

void RefreshPlaylistCurrentItem() {
  // Row -1 is passed instead of a fixed index, so the refresh follows whichever item is current;
  // nothing happens without a core.
  if (CPlayerCore* core = PeekPlayerCore()) core->RefreshPlaylistRow(-1);
}

void SaveActionBindings(CPlayerCore* core) {
  // Without a settings object no bindings are saved.
  if (CSettings* settings = GetSettings()) settings->SaveActions(core);
}
