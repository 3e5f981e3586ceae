// A second process for the shell's tests. Each command does one thing on the device named by
// ZONBREL_DEVICE and answers through its exit code (0 = as expected).
#include <aygshell.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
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

// A window of this process for notices to be posted to.
HWND SinkWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"HelperSink";
  RegisterClassW(&wc);
  return CreateWindowExW(0, u"HelperSink", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// Watches HKLM\System\State\Hardware "Camera" for a window of its own with no inotify instance to
// be had, sets the event "aygshell-helper/armed" and waits (at most 10 minutes) for the window to
// be told that the value became 5. 6 when the instances could not be taken away, 2 when the watch
// was refused, 4 when nothing came.
int WatchWithoutInotify() {
  if (!LeaveNoInotifyInstance()) return 6;
  HANDLE armed = CreateEventW(nullptr, TRUE, FALSE, u"aygshell-helper/armed");
  HWND window = SinkWindow();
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

// Asks to hear of files made in "\My Documents" with no inotify instance to be had, sets the
// event "aygshell-helper/armed" and waits (at most 10 minutes) to be told that
// "\My Documents\polled.txt" was made. 6 when the instances could not be taken away, 2 when the
// registration was refused, 4 when nothing came.
int ChangesWithoutInotify() {
  if (!LeaveNoInotifyInstance()) return 6;
  HANDLE armed = CreateEventW(nullptr, TRUE, FALSE, u"aygshell-helper/armed");
  HWND window = SinkWindow();
  if (!armed || !window) return 3;
  SHCHANGENOTIFYENTRY entry{SHCNE_ALLEVENTS, const_cast<LPWSTR>(u"\\My Documents"), FALSE};
  if (!SHChangeNotifyRegister(window, &entry)) return 2;
  SetEvent(armed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  for (MSG msg;;) {
    if (std::chrono::steady_clock::now() > end) return 4;
    if (!PeekMessageW(&msg, window, WM_FILECHANGEINFO, WM_FILECHANGEINFO, PM_REMOVE)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    auto* notice = reinterpret_cast<FILECHANGENOTIFY*>(msg.lParam);
    const bool made = notice->fci.wEventId == SHCNE_CREATE &&
                      std::u16string_view(reinterpret_cast<LPCWSTR>(notice->fci.dwItem1)) == u"\\My Documents\\polled.txt";
    SHChangeNotifyFree(notice);
    if (made) break;
  }
  SHChangeNotifyDeregister(window);
  DestroyWindow(window);
  return 0;
}

// Changes, takes away and adds again the tray icon ID of window HWND (another program's), as that
// program itself would: the number of those calls that were taken.
int TouchIcon(char** argv) {  // HWND ID
  NOTIFYICONDATA data{};
  data.cbSize = sizeof data;
  data.hWnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(argv[0], nullptr, 0)));
  data.uID = static_cast<UINT>(std::strtoul(argv[1], nullptr, 0));
  data.uFlags = NIF_MESSAGE | NIF_TIP;
  data.uCallbackMessage = WM_APP + 0x99;
  wcscpy(data.szTip, u"Taken");
  int taken = 0;
  for (DWORD message : {NIM_MODIFY, NIM_DELETE, NIM_ADD}) taken += Shell_NotifyIcon(message, &data) ? 1 : 0;
  return taken;
}

// A 16 x 16 icon of one colour, nothing clear.
HICON SolidIcon(COLORREF colour) {
  HDC screen = GetDC(nullptr);
  HBITMAP image = CreateCompatibleBitmap(screen, 16, 16);
  HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
  HDC dc = CreateCompatibleDC(screen);
  const RECT all{0, 0, 16, 16};
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ old = SelectObject(dc, image);
  FillRect(dc, &all, brush);
  SelectObject(dc, mask);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SelectObject(dc, old);
  DeleteObject(brush);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  ICONINFO info{TRUE, 0, 0, mask, image};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(image);
  DeleteObject(mask);
  return icon;
}

// Puts up, from a window of its own in front, a pure green tray icon and a notification with a
// pure green icon straight in the tray, sets "aygshell-helper/armed" and takes its messages until
// "aygshell-helper/end" is set (at most 10 minutes), then ends as a program ends, taking nothing
// away by itself. With `fullScreen` its window hides the bar, as a full-screen player does. 2 when
// the shell refused either.
int HoldTray(bool fullScreen) {
  HANDLE armed = CreateEventW(nullptr, TRUE, FALSE, u"aygshell-helper/armed");
  HANDLE end = CreateEventW(nullptr, TRUE, FALSE, u"aygshell-helper/end");
  HWND window = SinkWindow();
  if (!armed || !end || !window) return 3;
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  HICON icon = SolidIcon(RGB(0, 255, 0));
  NOTIFYICONDATA data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = 1;
  data.uFlags = NIF_ICON;
  data.hIcon = icon;
  SHNOTIFICATIONDATA note{};
  note.cbStruct = sizeof note;
  note.dwID = 1;
  note.npPriority = SHNP_INFORM;
  note.hicon = icon;
  note.grfFlags = SHNF_STRAIGHTTOTRAY;
  note.clsid = CLSID{0x5a42, 0x4845, 0x4c50, {'h', 'o', 'l', 'd', 't', 'r', 'a', 'y'}};
  note.hwndSink = window;
  note.pszHTML = u"Held";
  note.pszTitle = u"Helper";
  if (!Shell_NotifyIcon(NIM_ADD, &data) || SHNotificationAdd(&note) != S_OK) return 2;
  if (fullScreen && !SHFullScreen(window, SHFS_HIDETASKBAR)) return 2;
  SetEvent(armed);
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  MSG msg;
  while (WaitForSingleObject(end, 0) != WAIT_OBJECT_0) {
    if (std::chrono::steady_clock::now() > until) return 4;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  const std::string_view command = argv[1];
  if (command == "watch-without-inotify") return WatchWithoutInotify();
  if (command == "changes-without-inotify") return ChangesWithoutInotify();
  if (command == "touch-icon" && argc >= 4) return TouchIcon(argv + 2);
  if (command == "hold-tray") return HoldTray(argc >= 3 && std::string_view(argv[2]) == "full-screen");
  return 100;
}
