// A program of the device that passes itself off as another process by every name a process's id
// could be asked through: the layer's own (zb::kernel::ThisPid) and the C library's getpid, both
// defined here and exported, answer the id it is given. It sends a window of the named class each
// message given and prints, per message, "refused" or "answered <result>", then "self <its id>".
// For the tests that who sent a message is what the system says.
// usage: pid_claim <pid> <class> (<message> <wParam> <lParam>)...
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <windows.h>

#include "device/text.h"

namespace {

int32_t g_claimed = 0;

int32_t OwnId() { return static_cast<int32_t>(::syscall(SYS_getpid)); }

}  // namespace

namespace zb::kernel {
__attribute__((visibility("default"))) int32_t ThisPid() { return g_claimed ? g_claimed : OwnId(); }
}  // namespace zb::kernel

extern "C" __attribute__((visibility("default"))) pid_t getpid() noexcept { return g_claimed ? g_claimed : OwnId(); }

int main(int argc, char** argv) {
  if (argc < 6 || (argc - 3) % 3 != 0) return 100;
  g_claimed = std::atoi(argv[1]);
  const std::u16string className = zb::FromUtf8(argv[2]);
  const HWND window = FindWindowW(className.c_str(), nullptr);
  if (!window) return 2;
  for (int i = 3; i + 2 < argc; i += 3) {
    const auto message = static_cast<UINT>(std::strtoul(argv[i], nullptr, 0));
    const auto wParam = static_cast<WPARAM>(std::strtoull(argv[i + 1], nullptr, 0));
    const auto lParam = static_cast<LPARAM>(std::strtoll(argv[i + 2], nullptr, 0));
    SetLastError(0);
    const LRESULT result = SendMessageW(window, message, wParam, lParam);
    if (GetLastError() == ERROR_ACCESS_DENIED) {
      std::printf("refused\n");
    } else {
      std::printf("answered %lld\n", static_cast<long long>(result));
    }
  }
  std::printf("self %d\n", OwnId());
  std::fflush(stdout);
  return 0;
}
