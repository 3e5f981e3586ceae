// Whether an entry must be read again: by the file's size and time when the caller has the
// file's find data, otherwise by the stream source the entry is read through, when that source
// is of version 3 and has CheckItem. The source is the one of a decoder library loaded as the
// player loads plug-ins (dec_v3source.dll): it sees the entry as the library holds it.
#include <gtest/gtest.h>
#include <zbproc.h>

#include "core/interface/dec_module.h"
#include "core/interface/input_source.h"
#include "library_fixture.h"

struct CheckLog {
  int calls;
  int mode;
  BOOL withFileInfo;
  LONG storedLength;
  WCHAR path[MAX_PATH];
};

namespace {

using namespace libtest;

constexpr char16_t kSource[] = u"\\Storage Card\\Music\\a.v3t";

template <class Fn>
Fn Export(HMODULE library, LPCWSTR name) {
  return ProcAs<Fn>(GetProcAddressW(library, name));
}

class LibraryUpdateCheckTest : public LibraryTest {
 protected:
  void SetUp() override {
    device_.WriteProfile(std::string("[program]\nhost = ") + LIBRARY_PLUGIN_FOLDER + "\n");
    LibraryTest::SetUp();
    OpenLibrary();
    // The entry as a scan left it: 1000 bytes, written at 20 s past the FILETIME epoch, 5000 ms long.
    Exec("insert into media values (1, '\\Storage Card\\Music\\a.v3t', 1, 1000, 200000000, 0, '2000-01-01 00:00:00');"
         "insert into int_tags values (1, " + std::to_string(TAG_LENGTH) + ", 0, 5000);");
    plugin_ = LoadLibraryW(u"dec_v3source.dll");
    ASSERT_NE(plugin_, nullptr);
    auto get = Export<DecModule* (*)(HMODULE, int)>(plugin_, u"ZonbrelGetDecModule");
    ASSERT_NE(get, nullptr);
    decoder_ = get(plugin_, 0);
    ASSERT_NE(decoder_, nullptr);
    setLength_ = Export<void (*)(LONG)>(plugin_, u"FixtureSetKnownLength");
    log_ = Export<CheckLog* (*)()>(plugin_, u"FixtureCheckLog")();
    *log_ = CheckLog{};
  }
  void TearDown() override {
    LibraryTest::TearDown();
    if (plugin_) FreeLibrary(plugin_);
  }
  BOOL Ask(const InputSource* source, DWORD mode, const WIN32_FIND_DATAW* find, HRESULT* result) {
    BOOL needed = 7;
    *result = library_->NeedsUpdate(kSource, source, mode, find, &needed);
    return needed;
  }

  HMODULE plugin_ = nullptr;
  DecModule* decoder_ = nullptr;
  void (*setLength_)(LONG) = nullptr;
  CheckLog* log_ = nullptr;
};

TEST_F(LibraryUpdateCheckTest, TheDecodersVersion3SourceDecidesWithTheEntryAsTheLibraryHoldsIt) {
  const InputSource* source = decoder_->source;
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(source->version, 3);
  struct Case {
    LONG fileLength;
    BOOL needed;
  } const cases[] = {{5000, FALSE}, {6000, TRUE}};
  for (const Case& c : cases) {
    setLength_(c.fileLength);
    HRESULT result = E_FAIL;
    EXPECT_EQ(Ask(source, 0, nullptr, &result), c.needed) << "the file's length " << c.fileLength;
    EXPECT_EQ(result, S_OK);
  }
  EXPECT_EQ(log_->calls, 2);
  EXPECT_EQ(log_->storedLength, 5000) << "the source saw the entry's own item";
  EXPECT_EQ(std::u16string(log_->path), kSource);
  EXPECT_EQ(log_->mode, 0);
  EXPECT_FALSE(log_->withFileInfo);
}

TEST_F(LibraryUpdateCheckTest, TheFilesSizeAndTimeDecideWithoutAskingTheSource) {
  setLength_(6000);  // the source would say "read again"
  WIN32_FIND_DATAW find{};
  find.nFileSizeLow = 1000;
  find.ftLastWriteTime.dwLowDateTime = 200000000 + 9999999;  // the same whole second
  HRESULT result = E_FAIL;
  EXPECT_FALSE(Ask(decoder_->source, 1, &find, &result));
  EXPECT_EQ(result, S_OK);
  find.nFileSizeLow = 1001;
  EXPECT_TRUE(Ask(decoder_->source, 1, &find, &result));
  find.nFileSizeLow = 1000;
  find.ftLastWriteTime.dwLowDateTime = 200000000 + 10000000;  // the next second
  EXPECT_TRUE(Ask(decoder_->source, 1, &find, &result));
  EXPECT_EQ(log_->calls, 0);
}

TEST_F(LibraryUpdateCheckTest, WithoutAVersion3SourceThatCanCheckTheEntryIsReadAgain) {
  setLength_(5000);  // the source would say "unchanged"
  InputSource older = *decoder_->source;
  older.version = 2;
  InputSource unable = *decoder_->source;
  unable.CheckItem = nullptr;
  const InputSource* sources[] = {nullptr, &older, &unable};
  for (const InputSource* source : sources) {
    HRESULT result = E_FAIL;
    EXPECT_TRUE(Ask(source, 0, nullptr, &result));
    EXPECT_EQ(result, S_OK);
  }
  EXPECT_EQ(log_->calls, 0);
}

TEST_F(LibraryUpdateCheckTest, AnUnknownSourceFailsAndNoOneIsAsked) {
  BOOL needed = FALSE;
  EXPECT_EQ(library_->NeedsUpdate(u"\\Storage Card\\Music\\none.v3t", decoder_->source, 0, nullptr, &needed), E_FAIL);
  EXPECT_TRUE(needed);
  EXPECT_EQ(library_->NeedsUpdate(nullptr, decoder_->source, 0, nullptr, &needed), E_POINTER);
  EXPECT_EQ(library_->NeedsUpdate(kSource, decoder_->source, 0, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(log_->calls, 0);
}

}  // namespace
