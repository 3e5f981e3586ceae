// Import patching against the Windows Media runtime's library: its slots are found by library
// and ordinal or name (kinds never cross, library names without case), and a patched slot really
// takes the library's calls, counted as the library reads a file through it.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mmsystem.h>
#include <zbproc.h>

#include "core/modules/import_patch.h"
#include "product_device.h"

namespace zb::testing {
namespace {

const char* Ordinal(WORD n) { return reinterpret_cast<const char*>(static_cast<uintptr_t>(n)); }

constexpr const char kRuntimeProfile[] = "[libraries]\nwmcore = present\nwmpocx = present\n";

TEST(ImportPatch, TheRuntimeIsAbsentFromADefaultDevice) {
  ProductDevice device;
  EXPECT_EQ(LoadLibraryW(u"\\Windows\\WMCORE.dll"), nullptr);
  EXPECT_EQ(LoadLibraryW(u"\\Windows\\WMPOCX.dll"), nullptr);
}

TEST(ImportPatch, SlotsAreFoundByOrdinalOrByNameNeverAcross) {
  ProductDevice device(kRuntimeProfile);
  HMODULE runtime = LoadLibraryW(u"\\Windows\\WMCORE.dll");
  ASSERT_NE(runtime, nullptr);
  PatchContext context;
  OpenPatchContext(&context, runtime);
  ASSERT_TRUE(IsPatchContextValid(&context));
  EXPECT_TRUE(context.fromHeaders);

  struct Case {
    const char* dll;
    const char* function;
    bool found;
  };
  const Case cases[] = {
      {"coredll.dll", Ordinal(170), true},    // ReadFile, imported by ordinal
      {"COREDLL.DLL", Ordinal(387), true},    // waveOutWrite; the library's name in other case
      {"CoreDll.Dll", "Sleep", true},         // imported by name
      {"coredll.dll", "ReadFile", false},     // a name never matches an ordinal entry
      {"coredll.dll", Ordinal(496), false},   // nor an ordinal a name entry (Sleep's ordinal)
      {"coredll.dll", Ordinal(1), false},     // not imported at all
      {"ole32.dll", Ordinal(170), false},     // a library it does not import from
      {"coredll", Ordinal(170), false},       // the name as the table has it, extension and all
  };
  for (const Case& c : cases) {
    const ZB_IMPORT_DESCRIPTOR* descriptor = FindImportDescriptor(&context, c.dll);
    void** slot = FindImportSlot(descriptor, c.function);
    EXPECT_EQ(slot != nullptr, c.found) << c.dll << " " << (reinterpret_cast<uintptr_t>(c.function) < 0x10000
                                                                ? std::to_string(reinterpret_cast<uintptr_t>(c.function))
                                                                : std::string(c.function));
  }
  EXPECT_EQ(PatchImport(&context, "coredll.dll", "ReadFile", reinterpret_cast<void*>(&Sleep)), nullptr);
  ClosePatchContext(&context);
  EXPECT_FALSE(IsPatchContextValid(&context));
  FreeLibrary(runtime);
}

TEST(ImportPatch, AnUnknownModuleGivesAnEmptyContext) {
  PatchContext context;
  OpenPatchContext(&context, reinterpret_cast<HMODULE>(0x1234));
  EXPECT_FALSE(IsPatchContextValid(&context));
  EXPECT_EQ(PatchImport(&context, "coredll.dll", Ordinal(170), reinterpret_cast<void*>(&Sleep)), nullptr);
  OpenPatchContext(&context, GetModuleHandleW(nullptr));  // the program: no import table of its own here
  EXPECT_FALSE(IsPatchContextValid(&context));
}

std::atomic<int> g_reads{0};
std::atomic<int> g_opens{0};
decltype(&ReadFile) g_realRead = nullptr;
decltype(&CreateFileW) g_realCreate = nullptr;

BOOL CountingRead(HANDLE file, LPVOID buffer, DWORD bytes, LPDWORD read, LPOVERLAPPED overlapped) {
  ++g_reads;
  return g_realRead(file, buffer, bytes, read, overlapped);
}

HANDLE CountingCreate(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                      DWORD flags, HANDLE templateFile) {
  ++g_opens;
  return g_realCreate(path, access, share, security, disposition, flags, templateFile);
}

void WriteSilentWave(const std::filesystem::path& file, uint32_t dataBytes) {
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
  out.write("data", 4);
  u32(dataBytes);
  out.write(std::string(dataBytes, '\0').data(), dataBytes);
}

TEST(ImportPatch, APatchedSlotTakesTheLibrarysCallsAndHandsBackThePreviousEntry) {
  ProductDevice device(kRuntimeProfile);
  WriteSilentWave(device.Host("a.wav"), 4000);
  HMODULE runtime = LoadLibraryW(u"\\Windows\\WMCORE.dll");
  ASSERT_NE(runtime, nullptr);
  using OpenMedia = HRESULT (*)(LPCWSTR, void**);
  using ReadSamples = LONG (*)(void*, void*, DWORD);
  using CloseMedia = void (*)(void*);
  auto open = ProcAs<OpenMedia>(GetProcAddressW(runtime, u"WmcOpenMedia"));
  auto read = ProcAs<ReadSamples>(GetProcAddressW(runtime, u"WmcReadSamples"));
  auto close = ProcAs<CloseMedia>(GetProcAddressW(runtime, u"WmcCloseMedia"));
  ASSERT_TRUE(open && read && close);

  PatchContext context;
  OpenPatchContext(&context, runtime);
  g_realRead = reinterpret_cast<decltype(&ReadFile)>(
      PatchImport(&context, "coredll.dll", Ordinal(170), reinterpret_cast<void*>(&CountingRead)));
  g_realCreate = reinterpret_cast<decltype(&CreateFileW)>(
      PatchImport(&context, "COREDLL.dll", Ordinal(168), reinterpret_cast<void*>(&CountingCreate)));
  EXPECT_EQ(g_realRead, &ReadFile);
  EXPECT_EQ(g_realCreate, &CreateFileW);

  void* media = nullptr;
  ASSERT_EQ(open(u"\\a.wav", &media), S_OK);
  char buffer[1000];
  LONG total = 0;
  for (LONG n; (n = read(media, buffer, sizeof buffer)) > 0;) total += n;
  close(media);
  EXPECT_EQ(total, 4000);
  EXPECT_EQ(g_opens, 1);
  EXPECT_GE(g_reads, 5);  // the header's chunks, then 4000 bytes in pieces of 1000

  // Putting the previous entries back hands out the counting ones.
  EXPECT_EQ(PatchImport(&context, "coredll.dll", Ordinal(170), reinterpret_cast<void*>(g_realRead)),
            reinterpret_cast<void*>(&CountingRead));
  EXPECT_EQ(PatchImport(&context, "coredll.dll", Ordinal(168), reinterpret_cast<void*>(g_realCreate)),
            reinterpret_cast<void*>(&CountingCreate));
  const int reads = g_reads;
  ASSERT_EQ(open(u"\\a.wav", &media), S_OK);
  close(media);
  EXPECT_EQ(g_reads, reads);
  ClosePatchContext(&context);
  FreeLibrary(runtime);
}

}  // namespace
}  // namespace zb::testing
