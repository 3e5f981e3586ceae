// The library header and its module getter, which walks the album-art, effect and example lists
// one index at a time, moving to the next list where one answers null.
#include "plugins/vis/vis_records.h"

#include <iterator>

// Both latency fields start at kVisLatencyMs, with no spectrum channels and two waveform channels.
VisModule VisRecordTemplate(const WCHAR* description, WORD flags, void (*config)(VisModule*),
                            int (*init)(VisModule*), int (*render)(VisModule*), void (*quit)(VisModule*)) {
  VisModule record = {};
  record.description = description;
  record.flags = flags;
  record.latencyMs = kVisLatencyMs;
  record.delayMs = kVisLatencyMs;
  record.spectrumChannels = 0;
  record.waveformChannels = 2;
  record.Config = config;
  record.Init = init;
  record.Render = render;
  record.Quit = quit;
  return record;
}

// The lists are walked from index 0 on, each one asked with a local index of `i - begin`. If the
// album-art list answers only for 0, index 1 gets null there and asks the effects list for its 0.
// The cost grows with the index.
VisModule* GetVisModule(int index) {
  if (index < 0) return nullptr;
  using ListGetter = VisModule* (*)(int);
  static constexpr ListGetter kLists[] = {GetAlbumArtModule, GetEffectModule, GetExampleModule};
  size_t list = 0;
  int begin = 0;
  VisModule* answer = nullptr;
  for (int i = 0; i <= index; ++i) {
    answer = kLists[list](i - begin);
    // The loop also steps over a list that answers null even for 0; once past the last list the
    // answer is null.
    while (!answer) {
      if (++list == std::size(kLists)) return nullptr;
      begin = i;
      answer = kLists[list](0);
    }
  }
  return answer;
}

VisLibrary* VisOmniaLibrary() {
  static VisLibrary header = {VIS_LIBRARY_VERSION_3, u"Kestrane V3", GetVisModule};
  return &header;
}

std::u16string VisProgramFolder() {
  WCHAR path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A length of MAX_PATH means the name was cut short; the folder is then empty, and so is the
  // result.
  std::u16string folder(path, length < MAX_PATH ? length : 0);
  const size_t slash = folder.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : folder.substr(0, slash);
}

int VisChannels(const VisModule* module) {
  const int n = module ? module->channels : 0;
  // The count is clamped to 0 to 2: a record claiming 3 channels is drawn with 2.
  return n < 0 ? 0 : n > 2 ? 2 : n;
}
