// The inventory: the program and platform, then every general-purpose, decoder plug-in, DSP and
// loaded visualisation module with its library's file name and version, three lines each.
#include "settingsui/options/plugin_inventory.h"

#include <cstdio>
#include <vector>

#include "core/modules/module_lists.h"
#include "settingsui/options/page_kit.h"
#include "settingsui/options/vis_libraries.h"

namespace {

// The inventory's version line is this constant; it is not read from the program file's version
// resource.
constexpr WCHAR kProgramVersion[] = u"3.5";

// "%s\n%s\n", the version text and "\n", for one module of a library.
std::u16string Entry(const std::u16string& description, HINSTANCE library) {
  return description + u"\n" + ModuleFileName(library) + u"\n" + GetFileVersionText(library) + u"\n";
}

}  // namespace

// Every failure path, including a module without a version block, yields "0" rather than an empty
// string. The fixed info is found at the root block "\\".
std::u16string GetFileVersionText(HMODULE module) {
  WCHAR path[MAX_PATH] = {};
  if (!GetModuleFileNameW(module, path, MAX_PATH)) return u"0";
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  if (!size) return u"0";
  // VerQueryValueW points `info` into this block, so `info` is only read while `block` is alive,
  // before return.
  std::vector<BYTE> block(size);
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoW(path, handle, size, block.data()) ||
      !VerQueryValueW(block.data(), u"\\", reinterpret_cast<LPVOID*>(&info), &length) || !info || length < sizeof *info)
    return u"0";
  WCHAR text[64];
  _snwprintf(text, 63, u"%d.%d.%d.%d", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
             HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
  return text;
}

std::u16string GetPlatformText() {
  WCHAR type[100] = {};
  // The buffer's own size in bytes: the system writes no further than it is told.
  if (!SystemParametersInfoW(SPI_GETPLATFORMTYPE, sizeof type, type, 0)) {
    // Only a refusal with access denied names a platform; any other failure leaves the zeroed
    // buffer, so the text then begins with the space of " major.minor".
    if (GetLastError() == ERROR_ACCESS_DENIED) lstrcpyW(type, u"SmartPhone");
  }
  // Guarantees termination whatever the call wrote into the buffer.
  type[99] = 0;
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExW(&version);
  WCHAR numbers[32];
  // For example, version 5.2 gives " 5.2", so the whole line reads "SmartPhone 5.2" after a
  // refusal.
  _snwprintf(numbers, 31, u" %d.%d", static_cast<int>(version.dwMajorVersion), static_cast<int>(version.dwMinorVersion));
  return std::u16string(type) + numbers;
}

std::u16string PluginInventoryText() {
  // Three heading lines come first: name, platform, version. The modules follow in a fixed order:
  // general-purpose, decoders, DSP, visualisation. Decoders that live in the program itself are
  // left out.
  std::u16string text = u"Zonbrel\n" + GetPlatformText() + u"\n" + kProgramVersion + u"\n";
  for (GenModule* m : GenList().Snapshot())
    if (m) text += Entry(m->description ? m->description : u"", m->hDllInstance);
  for (DecModule* m : DecoderList().Snapshot())
    if (m && !IsProgramModule(m->hDllInstance)) text += Entry(m->description ? m->description : u"", m->hDllInstance);
  for (DSPModule* m : DSPList().Snapshot())
    if (m) text += Entry(m->description ? m->description : u"", m->hDllInstance);
  for (const LoadedVisLibrary& lib : LoadedVisLibraries()) {
    // Modules are asked for by rising index until one comes back null. A library without getModule
    // adds nothing; each module's first line is "library description - module description".
    for (int i = 0;; ++i) {
      VisModule* module = lib.header->getModule ? lib.header->getModule(i) : nullptr;
      if (!module) break;
      text += std::u16string(lib.header->description ? lib.header->description : u"") + u" - " +
              (module->description ? module->description : u"") + u"\n" + lib.file + u"\n" +
              GetFileVersionText(lib.module) + u"\n";
    }
  }
  return text;
}

// Null when SysAllocString fails; the caller owns the BSTR.
BSTR BuildPluginInventory() { return SysAllocString(PluginInventoryText().c_str()); }
