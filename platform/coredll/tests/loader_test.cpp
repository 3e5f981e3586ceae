// The loader: a plug-in in the program folder found by wildcard, loaded, bound by name and by
// ordinal, and unloaded; its DllMain told of both; system libraries present or absent as the
// profile says; data files; and the failure paths with the platform's error codes.
#include <gtest/gtest.h>
#include <windows.h>

#include <zbproc.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/elf_image.h"
#include "testing/test_device.h"

namespace {

// The device path of the program folder. The loader looks here for bare library names, and
// ProgramModuleAndItsFileName expects the test program's own file name to sit under it.
const std::u16string kProgramFolder = u"\\Program Files\\Zonbrel";

// Each test gets its own fixture object and so its own device_. Tests write the device profile
// through it and reach device files through Host.
class LoaderTest : public ::testing::Test {
 protected:
  zb::testing::TestDevice device_;
};

using DecGetter = int (*)(int);

// An export as the function type the caller knows it to have.
template <class F>
F Bind(HMODULE module, LPCWSTR name) {
  // Callers compare the result with nullptr before calling it, so a missing export is expected to
  // come back null here, as it does from GetProcAddressW.
  return ProcAs<F>(GetProcAddressW(module, name));
}

// The full path is built from the name the search found and is used for the load, so
// GetModuleFileNameW and GetModuleHandleW are both checked against that exact path.
TEST_F(LoaderTest, PluginFoundByWildcardLoadsBindsAndUnloads) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((kProgramFolder + u"\\dec_*.dll").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(found.cFileName), u"dec_test.dll");
  FindClose(search);

  const std::u16string path = kProgramFolder + u"\\" + found.cFileName;
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr) << GetLastError();

  auto byName = Bind<DecGetter>(module, u"ZonbrelGetDecModule");
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName(3), 1003);
  // MAKEINTRESOURCEW passes ordinal 1 in place of a name. It is expected to reach the same
  // function as ZonbrelGetDecModule, so the two pointers compare equal rather than merely both
  // being non-null.
  auto byOrdinal = Bind<DecGetter>(module, MAKEINTRESOURCEW(1));
  EXPECT_EQ(byOrdinal, byName);
  auto second = Bind<int (*)()>(module, MAKEINTRESOURCEW(7));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second(), 2);

  WCHAR name[MAX_PATH];
  // The return value counts characters without the terminator, so it equals path.size().
  ASSERT_EQ(GetModuleFileNameW(module, name, MAX_PATH), path.size());
  EXPECT_EQ(std::u16string(name), path);
  // A lookup by base name ignores case, and a lookup by the full path finds the same module.
  EXPECT_EQ(GetModuleHandleW(u"DEC_TEST.DLL"), module);
  EXPECT_EQ(GetModuleHandleW(path.c_str()), module);

  // Only one load was made, so this free unloads the module. After that, a lookup fails with
  // ERROR_MOD_NOT_FOUND, and freeing the same handle again fails with ERROR_INVALID_HANDLE.
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleW(u"dec_test.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_FALSE(FreeLibrary(module));  // a stale module handle
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Two loads of one library share a module and a reference count. The first free leaves it loaded
// and the second unloads it. A bare name without a path or an extension is found in the program
// folder.
TEST_F(LoaderTest, LoadingTwiceCountsAndBareNamesSearchTheProgramFolder) {
  HMODULE a = LoadLibraryW(u"dec_test.dll");
  ASSERT_NE(a, nullptr);
  HMODULE b = LoadLibraryW(u"DEC_TEST");  // default extension, any case
  EXPECT_EQ(a, b);
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(GetModuleHandleW(u"dec_test"), a);  // one reference left
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_EQ(GetModuleHandleW(u"dec_test"), nullptr);
  HMODULE c = LoadLibraryW(u"dec_test.dll");
  // A load after the unload gets a new handle, so a handle kept from before cannot match the
  // reloaded module.
  EXPECT_NE(c, a);  // module handles are not reused
  FreeLibrary(c);
}

// The two named events are this test's channel to the plug-in's DllMain. Both are manual-reset and
// start unsignaled. The test expects "detached" to become set only on the last unload, and a load
// to be refused while "refuse" is set.
TEST_F(LoaderTest, DllMainHearsTheFirstLoadWithItsInstanceAndTheLastUnloadAndMayRefuse) {
  HANDLE detached = CreateEventW(nullptr, TRUE, FALSE, u"dec_test/detached");
  HANDLE refuse = CreateEventW(nullptr, TRUE, FALSE, u"dec_test/refuse");
  HMODULE a = LoadLibraryW(u"dec_test.dll");
  ASSERT_NE(a, nullptr);
  auto instance = Bind<HANDLE (*)()>(a, u"DecTestInstance");
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance(), a) << "its instance is its module handle";
  HMODULE b = LoadLibraryW(u"dec_test.dll");
  EXPECT_TRUE(FreeLibrary(b));
  // A timeout of 0 only polls the event: WAIT_TIMEOUT means it is not yet set.
  EXPECT_EQ(WaitForSingleObject(detached, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "still loaded once";
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_EQ(WaitForSingleObject(detached, 0), static_cast<DWORD>(WAIT_OBJECT_0)) << "the last unload";

  // With "refuse" set, the load must fail with ERROR_DLL_INIT_FAILED. The error code is cleared
  // first so that the code checked can only come from this call.
  SetEvent(refuse);
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"dec_test.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(GetModuleHandleW(u"dec_test.dll"), nullptr) << "a refused library is not kept";
  // A manual-reset event stays set until it is reset, so without this the next load would be
  // refused as well.
  ResetEvent(refuse);
  HMODULE c = LoadLibraryW(u"dec_test.dll");
  EXPECT_NE(c, nullptr);
  FreeLibrary(c);
  CloseHandle(refuse);
  CloseHandle(detached);
}

// name labels a failing case in assertion messages. proc is either a name string or an ordinal
// made with MAKEINTRESOURCEW.
struct MissingExport {
  const char* name;
  LPCWSTR proc;
};

// Only the module's own exports are found. A function from a library it imports, such as
// GetTickCount, fails like an unknown name. After FreeLibrary the handle is stale, and lookups
// through it fail with ERROR_INVALID_HANDLE.
TEST_F(LoaderTest, MissingExportsFailWithProcNotFound) {
  HMODULE module = LoadLibraryW(u"dec_test.dll");
  ASSERT_NE(module, nullptr);
  const MissingExport cases[] = {
      {"unknown name", u"ZonbrelGetDSPModule"},
      {"unknown ordinal", MAKEINTRESOURCEW(99)},
      {"symbol of a library it uses", u"GetTickCount"},
      {"ordinal table itself by another name", u"ZbOrdinalExport"},
  };
  // The error code is cleared each round so that a code left by an earlier case cannot satisfy the
  // check.
  for (const MissingExport& c : cases) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddressW(module, c.proc), nullptr) << c.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)) << c.name;
  }
  FreeLibrary(module);
  EXPECT_EQ(GetProcAddressW(module, u"ZonbrelGetDecModule"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// loads tells whether LoadLibraryW must succeed for this library name.
struct SystemCase {
  const char* name;
  LPCWSTR library;
  bool loads;
};

// The profile's [libraries] section marks aygshell absent and phone present. An absent library
// fails whether asked for by bare name or by a \Windows path in any case, and a name the device
// has never heard of fails the same way.
TEST_F(LoaderTest, SystemLibrariesArePresentOrAbsentAsTheProfileSays) {
  device_.WriteProfile("[libraries]\naygshell = absent\nphone = present\n");
  const SystemCase cases[] = {
      {"absent by bare name", u"aygshell.dll", false},
      {"absent in \\Windows", u"\\Windows\\AYGSHELL.DLL", false},
      {"present, no ordinal of its own yet", u"\\Windows\\phone.dll", true},
      {"present by bare name", u"coredll.dll", true},
      {"never heard of", u"nosuchlib.dll", false},
  };
  for (const SystemCase& c : cases) {
    SetLastError(0);
    HMODULE module = LoadLibraryW(c.library);
    EXPECT_EQ(module != nullptr, c.loads) << c.name;
    // A failed load must report ERROR_MOD_NOT_FOUND. The export and free checks below need a
    // module, so they are skipped.
    if (!module) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << c.name;
      continue;
    }
    // Every library that loads, coredll included, is expected to lack KernelLibIoControl.
    EXPECT_EQ(GetProcAddressW(module, u"KernelLibIoControl"), nullptr) << c.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND)) << c.name;
    EXPECT_TRUE(FreeLibrary(module));
  }
  // aygshell must not have become loaded by any of the cases above.
  EXPECT_EQ(GetModuleHandleW(u"aygshell"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

// coredll is already loaded in the test program. A load by name returns that same handle, and
// freeing once to balance it leaves coredll still loaded.
TEST_F(LoaderTest, CoredllIsBoundLikeTheProgramWouldBindIt) {
  HMODULE coredll = GetModuleHandleW(u"coredll");
  ASSERT_NE(coredll, nullptr);
  // GetProcAddressW must give the same address the program reaches by calling CreateMsgQueue
  // directly.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddressW(coredll, u"CreateMsgQueue")),
            reinterpret_cast<void*>(&CreateMsgQueue));
  WCHAR name[MAX_PATH];
  GetModuleFileNameW(coredll, name, MAX_PATH);
  EXPECT_EQ(std::u16string(name), u"\\Windows\\coredll.dll");
  EXPECT_EQ(LoadLibraryW(u"coredll.dll"), coredll);
  EXPECT_TRUE(FreeLibrary(coredll));
  EXPECT_EQ(GetModuleHandleW(u"coredll.dll"), coredll);
}

TEST_F(LoaderTest, DataFileLoadsWithoutRunningAnything) {
  // The \Windows folder may not exist on the device yet, so it is made before the file is written.
  std::filesystem::create_directories(device_.Host("Windows"));
  std::ofstream(device_.Host("Windows/zonbrellaunch.exe")) << "not a program at all";
  // As a data file, bytes that are no program at all still load and export nothing. Loading them
  // as a library is refused with ERROR_BAD_EXE_FORMAT.
  HMODULE data = LoadLibraryExW(u"\\Windows\\zonbrellaunch.exe", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(GetProcAddressW(data, u"main"), nullptr);
  EXPECT_TRUE(FreeLibrary(data));
  // The same bytes loaded as a library are refused.
  EXPECT_EQ(LoadLibraryW(u"\\Windows\\zonbrellaunch.exe"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
}

// A library cut short, as an interrupted copy or a pulled card leaves it: mapping it would fault
// at the first touch of a page past the file's end. It is refused with a line that says why;
// cut no shorter than its segments, it still loads.
TEST_F(LoaderTest, ALibraryCutShortIsRefusedWithALineThatSaysWhy) {
  // The test reads the real dec_test.dll that sits next to the test binary, found through
  // /proc/self/exe. The size check makes sure the 1024-byte and 80-byte cuts below are shorter
  // than the whole file.
  std::ifstream in(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "dec_test.dll", std::ios::binary);
  const std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(image.size(), 4096u);
  // segments is the size of the case that must still load. The cut cases are derived from it: half
  // of it, and one byte less.
  const uint64_t segments = zb::testing::SegmentsEnd(image);
  const struct {
    const char* name;
    uint64_t size;
    const char* said;  // null: it loads
  } cases[] = {
      {"half its segments", segments / 2, "the file is cut short: a loadable segment ends at byte"},
      {"headers only", 1024, "the file is cut short: a loadable segment ends at byte"},
      {"one byte short of its segments", segments - 1, "the file is cut short: a loadable segment ends at byte"},
      {"its segment table cut", 80, "the file is cut short: its segment table ends past its end"},
      {"nothing but its segments", segments, nullptr},
  };
  std::filesystem::create_directories(device_.Host("Windows"));
  // Each case writes the file truncated to c.size, loads it, and then reads the debug log that the
  // load wrote.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is removed first so that the search below can only match lines written by this
    // case's load.
    std::filesystem::remove(device_.Host(".zonbrel/debug.log"));
    std::ofstream(device_.Host("Windows/dec_cut.dll"), std::ios::binary | std::ios::trunc)
        .write(image.data(), static_cast<std::streamsize>(c.size));
    HMODULE module = LoadLibraryW(u"\\Windows\\dec_cut.dll");
    std::ifstream logged(device_.Host(".zonbrel/debug.log"));
    const std::string log((std::istreambuf_iterator<char>(logged)), std::istreambuf_iterator<char>());
    // A null said means this size must load and bind like the whole library.
    if (!c.said) {
      ASSERT_NE(module, nullptr) << log;
      EXPECT_NE(GetProcAddressW(module, u"ZonbrelGetDecModule"), nullptr);
      EXPECT_TRUE(FreeLibrary(module));
      continue;
    }
    EXPECT_EQ(module, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
    // The expected line is "LoadLibraryW: ", then the device path, then ": ", then the reason.
    EXPECT_NE(log.find("LoadLibraryW: \\Windows\\dec_cut.dll: " + std::string(c.said)), std::string::npos) << log;
    // Loaded by mistake, it must not stay mapped while the next case writes the file again.
    if (module) FreeLibrary(module);
  }
}

// A null name and an unknown flags value are both refused with ERROR_INVALID_PARAMETER. An empty
// name fails, but its error code is not checked. A path that does not exist gives
// ERROR_MOD_NOT_FOUND, and a null module handle fails both FreeLibrary and GetProcAddressW.
TEST_F(LoaderTest, BadRequestsFailCleanly) {
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(LoadLibraryW(u""), nullptr);
  EXPECT_EQ(LoadLibraryExW(u"dec_test.dll", nullptr, 0x100), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(LoadLibraryW(u"\\No\\Such\\gen_x.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_FALSE(FreeLibrary(nullptr));
  EXPECT_EQ(GetProcAddressW(nullptr, u"x"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// GetModuleHandleW(nullptr) is the test program itself. Its file name is the program folder
// followed by coredll_tests, with no extension.
TEST_F(LoaderTest, ProgramModuleAndItsFileName) {
  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(program, nullptr);
  WCHAR name[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, name, MAX_PATH);
  const std::u16string expected = kProgramFolder + u"\\coredll_tests";
  EXPECT_EQ(std::u16string(name, n), expected);
  EXPECT_EQ(GetModuleFileNameW(program, name, MAX_PATH), n);
  // A short buffer gets what fits, terminated, and the call says it was cut.
  WCHAR small[8];
  // With room for 8 characters, the call returns 8 and the buffer holds the first 7 characters,
  // "\Progra", plus the terminator.
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 8), 8u);
  EXPECT_EQ(std::u16string(small), expected.substr(0, 7));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // 0x1234 was never returned as a module handle, so the call writes nothing and returns 0.
  EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(0x1234), name, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
