// Multi-DSP in a program folder of its own, loaded as the player loads it: dsp_omnia beside
// dsp_refusing (a counted module, a record the player refuses, a module beyond it), with the
// stored "enable" string set before Init and read back after Quit.
#pragma once
#include <zbproc.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dsp_test_support.h"

namespace zb::testing {

class MultiDspFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_);
    std::filesystem::copy_file(DSP_OMNIA_PATH, folder_ / "dsp_omnia.dll");
    std::filesystem::copy_file(DSP_REFUSING_PATH, folder_ / "dsp_refusing.dll");
    device_.WriteProfile("[program]\nhost = " + folder_.string() + "\n");
  }
  void TearDown() override {
    // As the player quits every module at its end; a test that quit Multi-DSP itself says so.
    for (DSPModule* m : modules_)
      if (m != modules_[6] || multi_) m->Quit();
    if (library_) FreeLibrary(library_);
    std::filesystem::remove_all(folder_);
  }
  // dsp_omnia as the player takes it: every record registered with its instance and initialised.
  void Load(const std::u16string& enable) {
    StoreEnable(enable);
    library_ = LoadLibraryW(u"dsp_omnia.dll");
    ASSERT_NE(library_, nullptr);
    auto get = ProcAs<ZonbrelGetDSPModuleFn>(GetProcAddressW(library_, u"ZonbrelGetDSPModule"));
    for (int i = 0; get(library_, i); ++i) {
      modules_.push_back(get(library_, i));
      modules_.back()->hDllInstance = library_;
    }
    ASSERT_EQ(modules_.size(), 8u);
    multi_ = modules_[6];
    for (DSPModule* m : modules_) m->Init();
  }
  void StoreEnable(const std::u16string& enable) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    RegCreateKeyExW(HKEY_CURRENT_USER, kMultiSettings.Path(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition);
    RegSetValueExW(key, u"enable", 0, REG_SZ, reinterpret_cast<const BYTE*>(enable.c_str()),
                   static_cast<DWORD>((enable.size() + 1) * 2));
    RegCloseKey(key);
  }
  std::u16string StoredEnable() {
    HKEY key = nullptr;
    WCHAR text[1100] = {};
    DWORD type = 0, size = sizeof text - 2;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kMultiSettings.Path(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
      RegQueryValueExW(key, u"enable", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
      RegCloseKey(key);
    }
    return text;
  }

  TestDevice device_;
  std::filesystem::path folder_ = device_.root().parent_path() / (device_.root().filename().string() + "-program");
  HMODULE library_ = nullptr;
  std::vector<DSPModule*> modules_;
  DSPModule* multi_ = nullptr;
};

}  // namespace zb::testing
