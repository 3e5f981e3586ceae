// A player core over a generated library of many songs, with one gen_omnia plug-in started on
// it and asking the player through `callback`: the setting of the benchmarks that time a plug-in's
// steps beside the library's own queries. The songs have no files behind them.
#pragma once
#include <windows.h>

#include <memory>

#include "core/player/open_library.h"
#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "plugins/gen/gen_plugin.h"
#include "plugins/gen/testing/generated_library.h"
#include "testing/env_scope.h"
#include "testing/test_device.h"

struct GeneratedLibraryPlayer {
  zb::testing::EnvScope audio{"ZONBREL_AUDIO", "null"};
  zb::testing::TestDevice device;
  HWND window = nullptr;
  std::unique_ptr<CPlayerCore> core;
  int plugin;

  GeneratedLibraryPlayer(int songs, int pluginIndex, int (*callback)(UINT, void*, UINT, void*, UINT)) : plugin(pluginIndex) {
    CreateDirectoryW(u"\\Program Files", nullptr);
    CreateDirectoryW(u"\\Program Files\\Zonbrel", nullptr);
    zb::testing::FillGeneratedLibrary(u"\\Program Files\\Zonbrel\\metadata.db", songs);
    // The player does not scan: the songs have no files, and its scan would take them all out.
    HKEY key = nullptr;
    const DWORD off = 1;
    RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr);
    RegSetValueExW(key, u"disableLocalContent", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
    RegCloseKey(key);
    window = CreateWindowExW(0, u"STATIC", u"bench", WS_POPUP, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    core = std::make_unique<CPlayerCore>(GetModuleHandleW(nullptr), window, nullptr);
    OpenLibrary(core.get());
    GenModule& record = GenRecordAt(plugin);
    record.hostCallback = callback;
    record.hDllInstance = GetModuleHandleW(nullptr);
    record.hwndParent = window;
    record.Init();
  }
  ~GeneratedLibraryPlayer() {
    GenRecordAt(plugin).Quit();
    core.reset();
    DestroySettings();
    DestroyWindow(window);
  }
  GeneratedLibraryPlayer(const GeneratedLibraryPlayer&) = delete;
  GeneratedLibraryPlayer& operator=(const GeneratedLibraryPlayer&) = delete;
};
