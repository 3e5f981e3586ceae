// A small store of its own for one test process, to run the device on a store that fills up: a
// size-limited tmpfs mounted in a mount namespace that only this process and its children see
// (with a user namespace of its own where the test does not run as root), and TMPDIR inside it,
// so that a TestDevice made afterwards has its device folder and card there. The store goes with
// the process; nothing outside ever sees it. Needs a process with one thread (a new user namespace
// takes no other), so it is made first thing in a test.
#pragma once
#include <filesystem>
#include <string>

namespace zb::testing {

class SmallStore {
 public:
  explicit SmallStore(size_t bytes);
  ~SmallStore();
  SmallStore(const SmallStore&) = delete;
  SmallStore& operator=(const SmallStore&) = delete;

  // Empty when the store is there; else why not (the test skips).
  const std::string& unavailable() const { return why_; }
  const std::filesystem::path& root() const { return root_; }
  // Takes every free byte with a file of its own, or gives them back.
  void Fill();
  void Free();
  size_t FreeBytes() const;

 private:
  std::filesystem::path root_;
  std::string why_;
  std::string previousTmp_;
  bool hadTmp_ = false;
  bool mounted_ = false;
};

}  // namespace zb::testing
