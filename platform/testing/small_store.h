// A small store of its own for one test, to run the device on a store that fills up: a
// size-limited tmpfs mounted in a mount namespace that only the test's thread and its children
// see, and TMPDIR inside it, so that a TestDevice made afterwards has its device folder and card
// there. The store goes with the test: the thread is back in the namespace it came from once the
// store is gone, and nothing outside ever sees it. As root the test's thread moves alone (the
// watchdog of the test binary stays where it is); without root a user namespace of its own is
// needed, which takes a process of one thread, so the store is made first thing in a test.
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
  // Takes every free byte but `leave` with a file of its own, or gives them back.
  void Fill(size_t leave = 0);
  void Free();
  size_t FreeBytes() const;

 private:
  std::filesystem::path root_;
  std::string why_;
  std::string previousTmp_;
  bool hadTmp_ = false;
  bool mounted_ = false;
  int previousNamespace_ = -1;  // the thread's mount namespace before, to go back to
};

}  // namespace zb::testing
