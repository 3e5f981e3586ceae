// A player core wearing a skin, whose visualisation host names a fixture library's module, with a
// small area of 100x20 above a large one apart from it, and 24 distinct colours.
#pragma once
#include <gtest/gtest.h>
#include <zbproc.h>

#include <cmath>
#include <string>
#include <vector>

#include "plugin_device.h"
#include "skin/elements/skin.h"

namespace zb::testing {

inline VisModule* FixtureModule(const WCHAR* library, int index) {
  HMODULE handle = GetModuleHandleW(library);
  if (!handle) return nullptr;
  auto get = ProcAs<ZonbrelGetLibraryFn>(GetProcAddressW(handle, u"ZonbrelGetLibrary"));
  return get ? get()->getModule(index) : nullptr;
}

class VisHost : public CoreTest {
 protected:
  CVisHost& MakeHost(const WCHAR* library, int index) {
    CSettings* settings = GetSettings();
    wcscpy(settings->PluginFile, library);
    settings->PluginIndex = static_cast<DWORD>(index);
    settings->visMode = 0;
    settings->visOscilloMode = 0;
    settings->visSpectrumMode = 0;
    settings->visFullscreen = 0;
    MakeCore();
    // The view draws into the skin's window: a skin without elements is worn.
    core_->ApplySkin(new CSkin(MainWindow()));
    CVisHost& host = *core_->GetVisHost();
    host.VisHostSetRect1(RECT{0, 0, 100, 20});
    host.SetLargeRect(RECT{0, 40, 200, 240});
    DWORD colours[VIS_COLOURS];
    for (int i = 0; i < VIS_COLOURS; ++i) colours[i] = 0x010203u * static_cast<DWORD>(i + 1);
    host.VisHostSetColors(colours);
    return host;
  }
  static void CycleModeTo(CVisHost& host, int mode) {
    for (int i = 0; i < 4 && host.BuiltInMode() != mode; ++i) host.CycleMode(0);
  }
  // What the view shows after a step: built-in mode, whether a module is loaded, full screen.
  static std::string Shown(CVisHost& host) {
    return std::to_string(host.BuiltInMode()) + (host.CurrentModule() ? "+module" : "") +
           (GetSettings()->visFullscreen ? " full" : "");
  }
  static std::vector<std::string> Steps(CVisHost& host, int count) {
    std::vector<std::string> shown;
    for (int i = 0; i < count; ++i) {
      host.CycleMode(0);
      shown.push_back(Shown(host));
    }
    return shown;
  }
  // A second of 16-bit stereo with `bin` cycles per 256 frames, fed at time 0.
  static void FeedTone(CVisHost& host, int bin) {
    std::vector<short> pcm(2 * 1152);
    for (int k = 0; k < 1152; ++k) pcm[2 * k] = pcm[2 * k + 1] = static_cast<short>(20000 * std::sin(2 * M_PI * bin * k / 256.0));
    host.AddPCM(pcm.data(), static_cast<int>(pcm.size() * 2), 2, 16, 0);
  }
};

}  // namespace zb::testing
