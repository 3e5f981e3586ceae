// zarvex over libzip: archives are opened read-only from their host file, names come out as
// UTF-16, and an entry is written under its last name part, so a hostile name ("..\x") never
// leaves the destination folder.
#include <zarvex.h>
#include <zbexports.h>
#include <zip.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/paths.h"

namespace {

// Count of entries that ZarvexExtract wrote in full since the last ZarvexBeginCount;
// ZarvexEndCount returns it.
ZARVEX_MESSAGE_CALLBACK g_callback = nullptr;
int g_written = 0;

zip_t* OpenArchive(LPCWSTR archive) {
  uint32_t error = 0;
  // A null archive, or a path ToHost cannot map, gives no host path, so the caller gets nullptr
  // and ToHost's error code is dropped.
  auto host = archive ? zb::device::ToHost(archive, &error) : std::nullopt;
  if (!host) return nullptr;
  int code = 0;
  // Read-only. The libzip error code is discarded, so callers see only nullptr on failure.
  return zip_open(host->c_str(), ZIP_RDONLY, &code);
}

std::u16string Utf16(const char* utf8) {
  // The first call only measures, and n counts the terminator. For "ab", n is 3 and the string
  // gets 2 units. A failed conversion gives 0 and an empty string.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::u16string out(n > 0 ? n - 1 : 0, u'\0');
  // Writes n units, terminator included; that last one lands in the slot the string keeps past its
  // size.
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n);
  return out;
}

// The size the archive says the entry unpacks to; 0 when it says none.
zip_uint64_t DeclaredSize(zip_t* z, zip_uint64_t index) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  // A failed stat or an unknown size gives 0. ZarvexExtract then fails on any entry that has data.
  if (zip_stat_index(z, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return 0;
  return stat.size;
}

std::u16string LastPart(const std::u16string& name) {
  // Both separators count, so "a/b\\c" gives "c". A name ending in a separator gives an empty
  // part, which ZarvexExtract refuses.
  const size_t slash = name.find_last_of(u"\\/");
  return slash == std::u16string::npos ? name : name.substr(slash + 1);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int ZarvexSetup(const ZARVEX_SETUP* setup, int) {
  if (!setup) return 0;
  g_callback = setup->callback;
  return 1;
}

__attribute__((visibility("default"))) int ZarvexList(LPCWSTR archive, ZARVEX_ENTRY* entries, int* capacity) {
  // capacity is in/out. On entry it is the number of slots in entries. On return it is the
  // archive's full count, capped at INT32_MAX, even when fewer slots were filled. A null entries
  // only asks for the count.
  if (!capacity) return 0;
  zip_t* z = OpenArchive(archive);
  if (!z) {
    *capacity = 0;
    return 0;
  }
  const zip_int64_t count = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; entries && i < std::min<zip_int64_t>(count, *capacity); ++i) {
    ZARVEX_ENTRY& e = entries[i];
    // Zeroing first leaves the units after the at most 259 copied ones as zero, so the name ends
    // in a terminator.
    e = {};
    const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    const std::u16string wide = name ? Utf16(name) : u"";
    std::copy_n(wide.begin(), std::min<size_t>(wide.size(), 259), e.name);
    const zip_uint64_t size = DeclaredSize(z, static_cast<zip_uint64_t>(i));
    // Sizes at or above ZARVEX_SIZE_HUGE saturate rather than wrap when narrowed to DWORD.
    e.unpackedSize = size >= ZARVEX_SIZE_HUGE ? ZARVEX_SIZE_HUGE : static_cast<DWORD>(size);
  }
  *capacity = static_cast<int>(std::min<zip_int64_t>(count, INT32_MAX));
  zip_close(z);
  return 1;
}

__attribute__((visibility("default"))) int ZarvexExtract(LPCWSTR archive, LPCWSTR folder, int, int index) {
  zip_t* z = OpenArchive(archive);
  // index is 1-based: 1 means entry 0, and 0 or below is refused. The archive is closed on every
  // exit.
  if (!z || !folder || index < 1) {
    if (z) zip_close(z);
    return 0;
  }
  const zip_uint64_t i = static_cast<zip_uint64_t>(index - 1);
  const char* name = zip_get_name(z, i, ZIP_FL_ENC_GUESS);
  zip_file_t* f = name ? zip_fopen_index(z, i, 0) : nullptr;
  // Only the last name part is kept, so "dir/../x" is written as folder\x.
  const std::u16string part = name ? LastPart(Utf16(name)) : u"";
  int ok = 0;
  if (f && !part.empty() && part != u"." && part != u"..") {
    std::u16string target = folder;
    if (!target.empty() && target.back() != u'\\') target += u'\\';
    target += part;
    // CREATE_ALWAYS replaces any file of that name.
    HANDLE out = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out != INVALID_HANDLE_VALUE) {
      char buffer[16384];
      zip_int64_t got = 0;
      // What the listing declared is all that is written: data past it is a damaged (or
      // hostile) entry, not something to unpack on and on.
      zip_uint64_t left = DeclaredSize(z, i);
      // Set before the loop, so an empty entry whose first read returns 0 yields an empty file and
      // success.
      ok = 1;
      while (ok && (got = zip_fread(f, buffer, sizeof buffer)) > 0) {
        DWORD written = 0;
        // A chunk that would pass the declared size fails the entry. With a declared size of 0,
        // any data fails.
        if (static_cast<zip_uint64_t>(got) > left) ok = 0;
        else if (!WriteFile(out, buffer, static_cast<DWORD>(got), &written, nullptr) || written != got) ok = 0;
        left -= ok ? static_cast<zip_uint64_t>(got) : 0;
      }
      if (got < 0) ok = 0;  // a damaged entry
      CloseHandle(out);
      // A failed or partial output is deleted, so no truncated file stays behind.
      if (!ok) DeleteFileW(target.c_str());
    }
  }
  if (f) zip_fclose(f);
  zip_close(z);
  g_written += ok;
  return ok;
}

// Resets the success count and returns 0.
__attribute__((visibility("default"))) int ZarvexBeginCount(int) { return g_written = 0; }
__attribute__((visibility("default"))) int ZarvexEndCount(int) { return g_written; }

}  // extern "C"

ZB_ORDINAL_EXPORTS({ZARVEX_ORDINAL_LIST, "ZarvexList"}, {ZARVEX_ORDINAL_EXTRACT, "ZarvexExtract"},
                   {ZARVEX_ORDINAL_SETUP, "ZarvexSetup"}, {ZARVEX_ORDINAL_BEGIN_COUNT, "ZarvexBeginCount"},
                   {ZARVEX_ORDINAL_END_COUNT, "ZarvexEndCount"});
