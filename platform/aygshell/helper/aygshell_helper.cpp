// A second process for the shell's tests. Each command does one thing on the device named by
// ZONBREL_DEVICE and answers through its exit code (0 = as expected).
#include <aygshell.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <windows.h>

namespace {

constexpr UINT kWatchMessage = WM_APP + 0x57;

bool WriteProcFile(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written;
}

// Moves this process into a user namespace of its own, as the same user, whose inotify instances
// are none: inotify_init1 fails with EMFILE there as it does when the user's instances have run
// out, while every other program keeps its own. Only a process of one thread may move.
bool LeaveNoInotifyInstance() {
  const std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
  return unshare(CLONE_NEWUSER) == 0 && WriteProcFile("/proc/self/uid_map", uid + " " + uid + " 1") &&
         WriteProcFile("/proc/self/setgroups", "deny") && WriteProcFile("/proc/self/gid_map", gid + " " + gid + " 1") &&
         WriteProcFile("/proc/sys/user/max_inotify_instances", "0");
}

// Watches HKLM\System\State\Hardware "Camera" for a window of its own with no inotify instance to
// be had, sets the event "aygshell-helper/armed" and waits (at most 10 minutes) for the window to
// be told that the value became 5. 6 when the instances could not be taken away, 2 when the watch
// was refused, 4 when nothing came.
int WatchWithoutInotify() {
  if (!LeaveNoInotifyInstance()) return 6;
  HANDLE armed = CreateEventW(nullptr, TRUE, FALSE, u"aygshell-helper/armed");
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"WatchSink";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, u"WatchSink", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (!armed || !window) return 3;
  HREGNOTIFY watch = nullptr;
  if (RegistryNotifyWindow(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", u"Camera", window, kWatchMessage, 7, nullptr,
                           &watch) != S_OK)
    return 2;
  SetEvent(armed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  MSG msg;
  while (!PeekMessageW(&msg, window, kWatchMessage, kWatchMessage, PM_REMOVE)) {
    if (std::chrono::steady_clock::now() > end) return 4;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  RegistryCloseNotification(watch);
  DestroyWindow(window);
  return msg.wParam == 7 && msg.lParam == 5 ? 0 : 5;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  const std::string_view command = argv[1];
  if (command == "watch-without-inotify") return WatchWithoutInotify();
  return 100;
}
