// Which process shows the device's screen: the first of the device's processes that makes a
// top-level window while a display is wanted. It holds an flock on the device's presenter.lock
// for as long as it shows the screen; the lock goes with the process, however it ends. The screen
// is the device's, not that process's: every other process that made a window stands by, and
// the first of them that still shows a window takes the screen over once the lock is free.
#include "gwes/presenter/presenter.h"

#include <windows.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "device/device.h"
#include "gwes/windows/close_request.h"
#include "gwes/drawing/gdi_host.h"
#include "gwes/presenter/presenter_window.h"

namespace zb::presenter {
namespace {

// How often a process standing by looks whether the screen is free.
constexpr auto kStandbyLook = std::chrono::milliseconds(100);

struct Presenter {
  std::mutex lock;  // starting and stopping
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<bool> running{false};
  std::atomic<bool> waiting{false};  // standing by while another process shows the screen
  std::atomic<bool> failed{false};  // the host has no working display: this process stays headless
  unsigned generation = 0;          // of the device shown
  std::mutex closeLock;
  std::function<void()> onClose;
};

Presenter& State() {
  static Presenter* p = new Presenter;  // the thread may outlive static destructors
  return *p;
}

bool Set(const char* value) { return value && *value; }

void CloseRequested() {
  Presenter& p = State();
  std::function<void()> callback;
  {
    std::lock_guard guard(p.closeLock);
    callback = p.onClose;
  }
  if (callback) {
    callback();
  } else if (!wm::CloseProgram(wm::CloseKind::kUser)) {  // the screen window's close box is the user's
    ::kill(::getpid(), SIGTERM);  // no window left to close: closed as from outside
  }
}

void Run(std::filesystem::path stateFolder, int deviceLock, std::shared_ptr<std::promise<bool>> started) {
  Presenter& p = State();
  bool told = false;
  auto shown = [&](bool ok) {
    if (told) return;
    told = true;
    if (!ok) p.failed = true;  // before the caller hears of it, so that asking again answers the same
    started->set_value(ok);
  };
  const bool ok = Present(stateFolder, p.stop, CloseRequested, shown);
  shown(ok);  // stopped before the window showed anything
  ::close(deviceLock);  // another process may show the screen now
  if (!ok) p.failed = true;
  p.running = false;
}

// The device's presenter.lock taken for this process, or -1 while another process holds it.
int TakeScreen(const std::filesystem::path& folder) {
  const int fd = ::open((folder / "presenter.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  ::close(fd);
  return -1;
}

// Whether a top-level window of this process shows: a program that shows nothing of its own
// does not take the screen (a tool whose window has closed, a helper).
bool ShowsAWindow() {
  HWND any = FindWindowW(nullptr, nullptr);
  const DWORD self = GetCurrentProcessId();
  for (HWND w = any ? GetWindow(any, GW_HWNDFIRST) : nullptr; w; w = GetWindow(w, GW_HWNDNEXT)) {
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    if (process == self && IsWindowVisible(w)) return true;
  }
  return false;
}

// Stands by while another process shows the screen of the device of `generation`, and shows it
// once that process has let go, for as long as this one shows a window.
void Standby(std::filesystem::path folder, unsigned generation) {
  Presenter& p = State();
  int fd = -1;
  while (!p.stop.load() && device::Generation() == generation) {
    std::this_thread::sleep_for(kStandbyLook);
    if (ShowsAWindow() && (fd = TakeScreen(folder)) >= 0) break;
  }
  if (fd < 0) {
    p.waiting = false;
    return;
  }
  device::DebugLog("presenter: the screen is free again: this process shows it\r\n");
  gdi::CurrentScreenMode();
  p.running = true;
  p.waiting = false;
  Run(folder, fd, std::make_shared<std::promise<bool>>());
}

void StopAtExit() {
  static std::once_flag atExit;
  std::call_once(atExit, [] { std::atexit(Stop); });
}

}  // namespace

bool DisplayWanted(const char* zonbrelDisplay, const char* display, const char* waylandDisplay) {
  const std::string_view choice = zonbrelDisplay ? zonbrelDisplay : "";
  if (choice == "none") return false;
  if (choice == "sdl") return true;
  return Set(display) || Set(waylandDisplay);
}

bool DisplayWanted() {
  return DisplayWanted(std::getenv("ZONBREL_DISPLAY"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
}

bool StartIfWanted() {
  if (!DisplayWanted()) return false;
  Presenter& p = State();
  std::lock_guard guard(p.lock);
  if (p.failed) return false;
  if (p.generation == device::Generation()) {
    if (p.running) return true;
    if (p.waiting) return false;  // standing by already
  }
  if (p.thread.joinable()) {  // ended by Stop, or showing a device this process has left
    p.stop = true;
    p.thread.join();
  }
  p.generation = device::Generation();
  const auto folder = device::StateFolder();
  const int fd = TakeScreen(folder);
  if (fd < 0) {
    static std::once_flag told;
    std::call_once(told, [] { device::DebugLog("presenter: another process of the device shows the screen\r\n"); });
    p.stop = false;
    p.waiting = true;
    p.thread = std::thread(Standby, folder, p.generation);
    StopAtExit();
    return false;
  }
  gdi::CurrentScreenMode();  // the screen exists before the presenter looks for it
  p.stop = false;
  p.running = true;
  auto started = std::make_shared<std::promise<bool>>();
  auto shown = started->get_future();
  p.thread = std::thread(Run, folder, fd, started);
  StopAtExit();
  // A display that answers slowly still gets its window; the caller does not wait for it.
  if (shown.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return true;
  return shown.get();
}

void Stop() {
  Presenter& p = State();
  std::lock_guard guard(p.lock);
  p.stop = true;
  if (p.thread.get_id() == std::this_thread::get_id()) return;  // asked from its own close: it ends by itself
  if (p.thread.joinable()) p.thread.join();
}

void OnCloseRequested(std::function<void()> callback) {
  Presenter& p = State();
  std::lock_guard guard(p.closeLock);
  p.onClose = std::move(callback);
}

}  // namespace zb::presenter
