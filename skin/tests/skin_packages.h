// Skin packages for tests: ZIP files written with libzip into the test's device, entries given
// as (name, bytes) pairs.
#pragma once
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "skin_test_support.h"

namespace zb::testing {

using Entries = std::vector<std::pair<std::string, std::string>>;

// An entry of `size` bytes that repeats `pattern`, made while it is compressed: a package with a
// gigabyte entry (a megabyte on the card, as a hostile one would be) without a gigabyte in memory.
struct RepeatedEntry {
  std::string name;
  unsigned long long size;
  std::string pattern;
};

namespace detail {

struct Repeat {
  RepeatedEntry entry;
  unsigned long long at = 0;
};

inline zip_int64_t RepeatSource(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* r = static_cast<Repeat*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      r->at = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      const std::string& p = r->entry.pattern;
      const zip_uint64_t n = std::min<zip_uint64_t>(length, r->entry.size - r->at);
      char* out = static_cast<char*>(data);
      for (zip_uint64_t i = 0; i < n;) {
        const size_t from = static_cast<size_t>((r->at + i) % p.size());
        const size_t run = static_cast<size_t>(std::min<zip_uint64_t>(p.size() - from, n - i));
        std::memcpy(out + i, p.data() + from, run);
        i += run;
      }
      r->at += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->size = r->entry.size;
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return 0;
    case ZIP_SOURCE_FREE:
      delete r;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return -1;
  }
}

}  // namespace detail

// Writes "\<name>" holding the entries (then the repeated ones) and returns its device path.
inline std::u16string WriteSkinPackage(const TestDevice& device, const std::string& name, const Entries& entries,
                                       const std::vector<RepeatedEntry>& repeated = {}) {
  const std::string host = device.Host(name).string();
  std::remove(host.c_str());
  int error = 0;
  zip_t* z = zip_open(host.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  EXPECT_NE(z, nullptr);
  if (!z) return {};
  for (const auto& [entry, bytes] : entries) {
    // The entries outlive zip_close, which reads them.
    zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    zip_file_add(z, entry.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  }
  for (const RepeatedEntry& entry : repeated) {
    zip_source_t* src = zip_source_function(z, detail::RepeatSource, new detail::Repeat{entry});
    const zip_int64_t index = zip_file_add(z, entry.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    EXPECT_GE(index, 0) << entry.name;
    if (index >= 0) zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
  }
  EXPECT_EQ(zip_close(z), 0);
  return u"\\" + std::u16string(name.begin(), name.end());
}

}  // namespace zb::testing
