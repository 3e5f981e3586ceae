// The nine module records of gen_omnia and what the library knows of each plug-in. The record
// functions are made per index from the shared protocols; a plug-in that is built fills its row
// (start and stop, its command, its events and services) and keeps its record as it is.
#include <utility>

#include "plugins/gen/artwork/artwork_plugin.h"
#include "plugins/gen/browser/browser_module.h"
#include "plugins/gen/gen_plugin.h"
#include "plugins/gen/bluetooth/headphone_plugin.h"
#include "plugins/gen/bluetooth/headset_plugin.h"
#include "plugins/gen/filter/content_filter.h"
#include "plugins/gen/podcast/podcast_handler.h"
#include "plugins/gen/ratings/ratings.h"
#include "plugins/gen/search/content_search.h"
#include "plugins/gen/updater/plugin_updater.h"

namespace {

constexpr GenPlugin kPlugins[kGenPluginCount] = {
    {u"Kestrane Local Content Browser", true, true, u"Browse for content", RunBrowserCommand, kBrowserEvents, {},
     StartBrowser, StopBrowser, BrowserConfig, BrowserAbout},
    {u"Legacy Bluetooth Controls Plugin", false, false, nullptr, nullptr, {}, {}, StartHeadphone, StopHeadphone,
     HeadphoneConfig, HeadphoneAbout},
    {u"Kestrane Local Content Filter", true, true, nullptr, nullptr, kFilterEvents, {}, StartFilter, nullptr, FilterConfig,
     FilterAbout},
    {u"Kestrane Podcast Handler", true, true, nullptr, nullptr, kPodcastEvents, {}, StartPodcast, StopPodcast, PodcastConfig,
     PodcastAbout, PodcastPlayerStarted},
    {u"Media Properties / Rating Menu Plugin", true, true, u"Rating Increment", RunRatingIncrement, kRatingMenuEvents, {},
     StartRatings, nullptr, RatingsConfig, RatingsAbout},
    {u"Kestrane Local Content Search", true, true, nullptr, nullptr, {}, {}, StartSearch, StopSearch, SearchConfig,
     SearchAbout},
    {u"Bluetooth Headset Plugin", false, true, nullptr, nullptr, kHeadsetEvents, {}, StartHeadset, StopHeadset,
     [](HWND) {}, HeadsetAbout},
    // Its hook goes in and out with its start and stop, which first look for its mutex.
    {u"Album Artwork Plugin", true, false, nullptr, nullptr, {}, kArtworkServices, ArtworkStart, ArtworkStop,
     ArtworkConfig, ArtworkAbout},
    {u"Plugin Updater 1.0", true, true, nullptr, nullptr, {}, kUpdaterServices, StartUpdater, nullptr, UpdaterConfig,
     UpdaterAbout},
};

template <int N>
void InitOf() {
  StartGenPlugin(N);
}
template <int N>
void QuitOf() {
  StopGenPlugin(N);
}
template <int N>
int CommandHookOf(UINT code, void* in, UINT inSize, void* out, UINT outSize) {
  return AnswerCommandHook(N, code, in, inSize, out, outSize);
}
template <int N>
int EventHookOf(UINT event, void* in, UINT inSize, void* out, UINT* outSize) {
  return AnswerEventHook(kPlugins[N], GenRecordAt(N), event, in, inSize, out, outSize);
}

template <int N>
constexpr GenModule RecordOf() {
  return GenModule{GEN_MODULE_VERSION_2, kPlugins[N].description, nullptr, nullptr, kPlugins[N].config, kPlugins[N].about,
                   InitOf<N>,            QuitOf<N>,               {0, 0},  kPlugins[N].hasCommandHook ? CommandHookOf<N> : nullptr,
                   nullptr};
}

template <size_t... N>
constexpr auto MakeRecords(std::index_sequence<N...>) {
  return std::to_array<GenModule>({RecordOf<N>()...});
}
template <size_t... N>
constexpr auto MakeHooks(std::index_sequence<N...>) {
  return std::to_array<PlayerEventHook>({EventHookOf<N>...});
}

// The player writes the parent window, the instance and the callback into these.
auto g_records = MakeRecords(std::make_index_sequence<kGenPluginCount>());
constexpr auto kHooks = MakeHooks(std::make_index_sequence<kGenPluginCount>());

}  // namespace

const GenPlugin& GenPluginAt(int index) { return kPlugins[index]; }
GenModule& GenRecordAt(int index) { return g_records[static_cast<size_t>(index)]; }
PlayerEventHook GenEventHookAt(int index) { return kHooks[static_cast<size_t>(index)]; }
