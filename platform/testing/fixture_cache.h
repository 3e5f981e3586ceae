// Files the tests make the same way again and again (songs encoded by lame), made once per build
// tree and copied from there: the run's test processes ask for the same few of them hundreds of
// times, and each making costs seconds of a loaded machine. A file is made under a name of its
// own and renamed into place, so processes that make it at the same moment all find it whole; a
// key names everything its making depends on, so a changed recipe makes a new file.
#pragma once
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace zb::testing {

// The cache beside the test binaries ("build/tests/x" keeps it in "build/fixture-cache").
inline std::filesystem::path FixtureCacheFolder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self.parent_path().parent_path() / "fixture-cache";
}

// The cache's file for `key`: its readable start, and a hash of the whole.
inline std::filesystem::path FixtureCacheFile(const std::string& key) {
  std::string start;
  for (char c : key.substr(0, 40)) start += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  return FixtureCacheFolder() / (start + "-" + std::to_string(std::hash<std::string>{}(key)));
}

// `target` as `make` makes it, copied from the cache when it holds `key`; false when it could be
// made neither way. Without a cache folder `make` makes `target` itself.
inline bool CachedFixture(const std::string& key, const std::filesystem::path& target,
                          const std::function<bool(const std::filesystem::path&)>& make) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = FixtureCacheFolder();
  if (folder.empty() || (fs::create_directories(folder, ec), ec)) return make(target);
  const fs::path cached = FixtureCacheFile(key);
  if (!fs::exists(cached, ec)) {
    const std::string own = "." + std::to_string(getpid()) + "-" +
                            std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    fs::path making = cached;
    making += own;
    if (!make(making)) {
      fs::remove(making, ec);
      return false;
    }
    fs::rename(making, cached, ec);
    if (ec) {
      fs::remove(making, ec);
      return make(target);
    }
  }
  return fs::copy_file(cached, target, fs::copy_options::overwrite_existing, ec) && !ec;
}

}  // namespace zb::testing
