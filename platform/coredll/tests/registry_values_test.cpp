// Registry values: every type comes back byte for byte, in this process and after the file is
// read anew, and RegQueryValueExW keeps the platform's size conventions.
#include <cstring>
#include <random>

#include "registry_support.h"

namespace zb::testing {
namespace {

using RegistryValues = RegistryTest;

// The fixed seed makes every call produce the same sequence, each byte being the low 8 bits of the
// next output. For example, RandomBytes(2048) is exactly the first 2048 bytes of
// RandomBytes(2049).
std::vector<BYTE> RandomBytes(size_t size) {
  std::mt19937 random(1234);
  std::vector<BYTE> bytes(size);
  for (BYTE& b : bytes) b = static_cast<BYTE>(random());
  return bytes;
}

// Gives the names v0, v1 and so on, by position, so the check loop can find each case's value by
// its index.
std::u16string Name(size_t i) { return u"v" + FromUtf8(std::to_string(i)); }

// One round-trip case: a label for traces, the registry type, and the exact bytes that must come
// back.
struct TypeCase {
  const char* what;
  DWORD type;
  std::vector<BYTE> data;
};

// Several cases have data that does not fit their type: a REG_SZ with no terminator or an odd byte
// count, a three-byte REG_DWORD, the undefined type 0x12345678, and 1 MiB of binary data. Each
// must come back unchanged, so storage may not pad, terminate or check data by its type.
std::vector<TypeCase> TypeCases() {
  return {
      {"string", REG_SZ, SzBytes(u"Zonbrel")},
      {"empty string", REG_SZ, SzBytes(u"")},
      {"string without terminator", REG_SZ, Utf16Bytes(u"abc")},
      {"string with embedded zeros", REG_SZ, Utf16Bytes(std::u16string(u"a\0b\0\0", 5))},
      {"string of odd length", REG_SZ, {'a', 0, 'b'}},
      {"zero-length string", REG_SZ, {}},
      {"non-ASCII string", REG_SZ, SzBytes(u"Caf\u00E9 \u041C\u0443\u0437\u044B\u043A\u0430 \U0001F3B5")},
      {"string with a lone surrogate", REG_SZ, SzBytes(std::u16string(u"x") + char16_t(0xD800) + u"y")},
      {"expandable string", REG_EXPAND_SZ, SzBytes(u"%ProgramFiles%\\Zonbrel")},
      {"empty binary", REG_BINARY, {}},
      {"binary with zeros", REG_BINARY, {0, 1, 0, 0xFF, 0}},
      {"large binary", REG_BINARY, RandomBytes(1 << 20)},
      {"dword", REG_DWORD, DwordBytes(42)},
      {"dword of all ones", REG_DWORD, DwordBytes(0xFFFFFFFF)},
      {"dword of three bytes", REG_DWORD, {1, 2, 3}},
      {"multi-string", REG_MULTI_SZ, Utf16Bytes(std::u16string(u"one\0two\0\0", 9))},
      {"empty multi-string", REG_MULTI_SZ, Utf16Bytes(std::u16string(u"\0", 1))},
      {"none with data", REG_NONE, {7, 8}},
      {"none without data", REG_NONE, {}},
      {"type the registry does not name", 0x12345678, {0xAB}},
  };
}

// The values are written once, then read back twice: first as written, then after Reload. Both
// readings must give the same type and bytes.
TEST_F(RegistryValues, EveryTypeRoundTripsByteForByteAcrossAReload) {
  const std::vector<TypeCase> cases = TypeCases();
  {
    ScopedKey key(Create(HKEY_CURRENT_USER, u"Software\\Types"));
    for (size_t i = 0; i < cases.size(); ++i) {
      Set(key.get(), Name(i).c_str(), cases[i].type, cases[i].data);
    }
  }
  for (bool reloaded : {false, true}) {
    if (reloaded) Reload();
    ScopedKey key(Open(HKEY_CURRENT_USER, u"Software\\Types"));
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(std::string(cases[i].what) + (reloaded ? ", after a reload" : ""));
      RegValue expected{cases[i].type, cases[i].data};
      EXPECT_EQ(Query(key.get(), Name(i).c_str()), expected);
    }
  }
}

// "Hello" plus its terminator is 6 UTF-16 units, or 12 bytes. With no buffer, any size succeeds.
// With a buffer, a size of 0 or 11 gives ERROR_MORE_DATA, and 12 or 64 succeeds. In every case the
// type is reported and the size written back is 12.
TEST_F(RegistryValues, QueryGivesSizesAndRefusesShortBuffersWithoutTouchingThem) {
  ScopedKey key(Create(HKEY_CURRENT_USER, u"Software\\Sizes"));
  const std::vector<BYTE> data = SzBytes(u"Hello");  // 12 bytes
  Set(key.get(), u"Greeting", REG_SZ, data);
  const struct {
    bool buffer;
    DWORD size;
    LONG result;
  } cases[] = {
      {false, 0, ERROR_SUCCESS},   {false, 100, ERROR_SUCCESS}, {true, 0, ERROR_MORE_DATA},
      {true, 11, ERROR_MORE_DATA}, {true, 12, ERROR_SUCCESS},   {true, 64, ERROR_SUCCESS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "buffer " << c.buffer << ", size " << c.size);
    // The 0xCC fill shows which bytes the call wrote.
    std::vector<BYTE> buffer(64, 0xCC);
    DWORD type = 0, size = c.size;
    EXPECT_EQ(RegQueryValueExW(key.get(), u"GREETING", nullptr, &type, c.buffer ? buffer.data() : nullptr, &size),
              c.result);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(size, 12u);
    // The data must match only after a successful call with a buffer. On ERROR_MORE_DATA the first
    // byte stays 0xCC, so no partial copy is made.
    bool filled = c.buffer && c.result == ERROR_SUCCESS;
    EXPECT_EQ(std::memcmp(buffer.data(), data.data(), 12) == 0, filled);
    if (!filled) {
      EXPECT_EQ(buffer[0], 0xCC);
    }
    EXPECT_EQ(buffer[12], 0xCC);  // nothing past the data
  }
}

// A null name and "" name the same default value. The second Set replaces the first rather than
// adding a value, so "" is the only name listed; it survives a Reload, and deleting it by null
// removes what "" queries.
TEST_F(RegistryValues, NullAndEmptyNamesBothMeanTheDefaultValue) {
  ScopedKey key(Create(HKEY_CURRENT_USER, u"Software\\Default"));
  Set(key.get(), nullptr, REG_SZ, SzBytes(u"first"));
  EXPECT_EQ(Query(key.get(), u""), (RegValue{REG_SZ, SzBytes(u"first")}));
  Set(key.get(), u"", REG_SZ, SzBytes(u"second"));
  EXPECT_EQ(Query(key.get(), nullptr), (RegValue{REG_SZ, SzBytes(u"second")}));
  EXPECT_EQ(ValueNames(key.get()), std::vector<std::u16string>{u""});
  Reload();
  ScopedKey again(Open(HKEY_CURRENT_USER, u"Software\\Default"));
  EXPECT_EQ(Query(again.get(), nullptr), (RegValue{REG_SZ, SzBytes(u"second")}));
  EXPECT_EQ(RegDeleteValueW(again.get(), nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExW(again.get(), u"", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
}

// The table's calls all run while the array is built; the loop only compares their results. The
// final check shows that the refused set did not create "New" and no call removed "Present".
TEST_F(RegistryValues, MissingValuesAndBadArgumentsFailCleanly) {
  ScopedKey key(Create(HKEY_CURRENT_USER, u"Software\\Errors"));
  SetDword(key.get(), u"Present", 1);
  BYTE buffer[4];
  DWORD size = sizeof buffer;
  const struct {
    const char* what;
    LONG result;
    LONG expected;
  } cases[] = {
      {"query of a missing value", RegQueryValueExW(key.get(), u"Absent", nullptr, nullptr, buffer, &size),
       ERROR_FILE_NOT_FOUND},
      {"query with a buffer but no size", RegQueryValueExW(key.get(), u"Present", nullptr, nullptr, buffer, nullptr),
       ERROR_INVALID_PARAMETER},
      {"set with no data but a size", RegSetValueExW(key.get(), u"New", 0, REG_BINARY, nullptr, 4),
       ERROR_INVALID_PARAMETER},
      {"delete of a missing value", RegDeleteValueW(key.get(), u"Absent"), ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.result, c.expected);
  }
  EXPECT_EQ(ValueNames(key.get()), std::vector<std::u16string>{u"Present"});
}

// Setting "VOLUME" with another type replaces "Volume" in its first position and keeps the
// original spelling. Deleting "gone" removes "Gone". After Reload only Volume and Balance remain,
// in that order.
TEST_F(RegistryValues, OverwritingKeepsThePlaceAndSpellingAndDeletingLasts) {
  {
    ScopedKey key(Create(HKEY_CURRENT_USER, u"Software\\Overwrite"));
    SetDword(key.get(), u"Volume", 1);
    SetDword(key.get(), u"Balance", 2);
    Set(key.get(), u"VOLUME", REG_SZ, SzBytes(u"loud"));
    SetDword(key.get(), u"Gone", 3);
    EXPECT_EQ(RegDeleteValueW(key.get(), u"gone"), ERROR_SUCCESS);
  }
  Reload();
  ScopedKey key(Open(HKEY_CURRENT_USER, u"Software\\Overwrite"));
  EXPECT_EQ(ValueNames(key.get()), (std::vector<std::u16string>{u"Volume", u"Balance"}));
  EXPECT_EQ(Query(key.get(), u"volume"), (RegValue{REG_SZ, SzBytes(u"loud")}));
}

// A device whose profile limits value data refuses larger data and keeps the value it had.
TEST_F(RegistryValues, DataPastTheProfilesValueLimitIsRefusedAndTheOldValueKept) {
  // The profile is written and the registry reloaded before any key is made. Here 2048 bytes fit
  // and 2049 do not.
  device.WriteProfile("[registry]\nvalue limit = 2048\n");
  Reload();
  ScopedKey key(Create(HKEY_CURRENT_USER, u"Software\\Limited"));
  const std::vector<BYTE> fits = RandomBytes(2048), tooLarge = RandomBytes(2049);
  ASSERT_EQ(RegSetValueExW(key.get(), u"blob", 0, REG_BINARY, fits.data(), 2048), ERROR_SUCCESS);
  // One byte over the limit is refused, and the value keeps its earlier 2048 bytes.
  EXPECT_EQ(RegSetValueExW(key.get(), u"blob", 0, REG_BINARY, tooLarge.data(), 2049), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Query(key.get(), u"blob"), (RegValue{REG_BINARY, fits}));
  // A refused set of a new name must not create it, even empty, so querying it gives
  // ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(RegSetValueExW(key.get(), u"new", 0, REG_BINARY, tooLarge.data(), 2049), ERROR_INVALID_PARAMETER);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key.get(), u"new", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace zb::testing
