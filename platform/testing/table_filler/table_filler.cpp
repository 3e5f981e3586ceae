// A program of the device that takes entries of one device-wide table of the shared segments
// through the platform's own calls until a call fails, says how many it got and the error, and
// then holds them until it is killed, taking again every few milliseconds whatever frees: the
// tests of what a program filling a table leaves of the player run it.
// usage: table_filler <objects|waits|queue-buffers|windows|thread-queues|sends|hooks|hot-keys|message-names
//                     |named-queue-buffers>
//        table_filler <join-queue-buffers|join-message-names> PID
//        table_filler several
// message-names and named-queue-buffers name each entry "ZbTableFiller.<pid>.<n>"; a joiner
// takes entries of its own until refused, then those of filler PID by their names, and says the
// two together (its own count in place of the first entry's number). "several" takes its share of
// one table after another and holds them all, and says how many tables refused it.
#include <windows.h>
#include <msgqueue.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

namespace {

// More than any table holds: a filler that gets this many was never stopped.
constexpr int kMostTries = 4096;
constexpr int kMostThreads = 640;

std::atomic<DWORD> g_error{0};

[[noreturn]] void HoldForEver() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// Runs `body(index)` on a thread of its own with a small stack (hundreds of them may run).
void StartThread(void (*body)(int), int index) {
  struct Start {
    void (*body)(int);
    int index;
  };
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 512 * 1024);
  pthread_t thread;
  pthread_create(&thread, &attr, [](void* p) -> void* {
    const Start start = *static_cast<Start*>(p);
    delete static_cast<Start*>(p);
    start.body(start.index);
    return nullptr;
  }, new Start{body, index});
  pthread_attr_destroy(&attr);
}

// What the first entry taken was known by, where a table numbers its entries.
unsigned g_first = 0;

void Say(int got) {
  std::printf("full %d %lu %u\n", got, static_cast<unsigned long>(g_error.load()), g_first);
  std::fflush(stdout);
}

// What each thread of a threaded table did: still trying, holding its entry, or refused.
enum State : int { kTrying, kHolding, kRefused };
struct ThreadSlot {
  std::atomic<int> state{kTrying};
  std::atomic<pid_t> tid{0};
};
ThreadSlot g_threads[kMostThreads];

// A thread whose take was refused notes it and tries again every few milliseconds; one whose
// take returns holds its entry.
template <class Take>
void TakeOnThisThread(int index, Take take) {
  g_threads[index].tid = static_cast<pid_t>(syscall(SYS_gettid));
  while (!take()) {
    if (g_threads[index].state.exchange(kRefused) != kRefused) g_error = GetLastError();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  g_threads[index].state = kHolding;
}

// The system call the thread sleeps in: a wait of the kernel segment that holds its block sleeps
// in a futex, one that found the table full with other programs' blocks in a nanosleep between
// its looks.
long SleepingIn(pid_t tid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", tid);
  FILE* f = std::fopen(path, "re");
  if (!f) return -1;
  long number = -1;
  if (std::fscanf(f, "%ld", &number) != 1) number = -1;
  std::fclose(f);
  return number;
}

// Starts threads one after another, each taking one entry and holding it, until one is refused
// or finds the table full with other programs' entries. A wait's thread never comes back to say
// it holds its block: it counts as holding once it sleeps in the wait (twice seen, so a moment on
// the table's lock is not taken for it).
[[noreturn]] void ThreadsUntilRefused(void (*body)(int), bool waits) {
  int started = 0;
  for (bool stop = false; !stop && started < kMostThreads; ++started) {
    ThreadSlot& t = g_threads[started];
    StartThread(body, started);
    for (int inWait = 0, looking = 0; inWait < 2;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (t.state != kTrying) {
        stop = t.state == kRefused;
        break;
      }
      const long call = waits && t.tid ? SleepingIn(t.tid) : -1;
      inWait = call == SYS_futex ? inWait + 1 : 0;
      looking = call == SYS_nanosleep || call == SYS_clock_nanosleep ? looking + 1 : 0;
      if (looking >= 2) {
        t.state = kRefused;  // it holds nothing, and will not until another program lets go
        stop = true;
        break;
      }
    }
  }
  int holding = 0;
  for (int i = 0; i < started; ++i) holding += g_threads[i].state != kRefused;
  Say(holding);
  HoldForEver();
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam) { return CallNextHookEx(nullptr, code, wParam, lParam); }

HWND MakeWindow() {
  return CreateWindowExW(0, u"ZbTableFiller", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// Takes entries one call at a time until a call fails, says so, and then goes on taking what
// frees.
template <class Take>
[[noreturn]] void TakeUntilRefused(Take take) {
  int got = 0;
  while (got < kMostTries && take(got)) ++got;
  if (got < kMostTries) g_error = GetLastError();
  Say(got);
  for (int more = got; more < kMostTries; std::this_thread::sleep_for(std::chrono::milliseconds(2)))
    more += take(more) ? 1 : 0;
  HoldForEver();
}

std::u16string NameOf(int pid, int i) {
  const std::string name = "ZbTableFiller." + std::to_string(pid) + "." + std::to_string(i);
  return std::u16string(name.begin(), name.end());
}

HANDLE MakeQueue(const char16_t* name) {
  MSGQUEUEOPTIONS options{sizeof(MSGQUEUEOPTIONS), MSGQUEUE_ALLOW_BROKEN, 0, 4096, TRUE};
  return CreateMsgQueue(name, &options);
}

// Its own entries until refused, then filler `other`'s by their names until refused.
template <class Own, class Join>
[[noreturn]] void JoinUntilRefused(int other, Own own, Join join) {
  int got = 0;
  while (got < kMostTries && own(got)) ++got;
  g_first = static_cast<unsigned>(got);
  for (int i = 0; got < kMostTries && join(NameOf(other, i)); ++i) ++got;
  g_error = GetLastError();
  Say(got);
  HoldForEver();
}

// A window whose thread never looks at its queue again: sends to it stay in their slots.
HWND DeafWindow() {
  static std::atomic<HWND> deaf{nullptr};
  StartThread([](int) {
    deaf = MakeWindow();
    HoldForEver();
  }, 0);
  while (!deaf.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return deaf.load();
}

[[noreturn]] void FillSeveral() {
  static HWND window = MakeWindow();
  static HWND deaf = DeafWindow();
  int refused = 0;
  auto fill = [&refused](auto take) {
    int got = 0;
    while (got < kMostTries && take(got)) ++got;
    if (got == kMostTries) return;
    ++refused;
    g_error = GetLastError();
  };
  constexpr UINT kModifiers = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;
  fill([](int i) { return i < 254 && RegisterHotKey(window, i, kModifiers, i + 1); });
  fill([](int) { return SetWindowsHookExW(WH_KEYBOARD_LL, HookProc, nullptr, 0) != nullptr; });
  fill([](int i) { return RegisterWindowMessageW(NameOf(getpid(), i).c_str()) != 0; });
  fill([](int) { return MakeQueue(nullptr) != nullptr; });
  fill([](int) { return CreateEventW(nullptr, FALSE, FALSE, nullptr) != nullptr; });
  fill([](int) { return MakeWindow() != nullptr; });
  fill([](int) { return SendNotifyMessageW(deaf, WM_USER, 0, 0) != FALSE; });
  Say(refused);
  HoldForEver();
}

void Fill(std::string_view table, int other) {
  if (table == "several") FillSeveral();
  if (table == "named-queue-buffers")
    TakeUntilRefused([](int i) { return MakeQueue(NameOf(getpid(), i).c_str()) != nullptr; });
  if (table == "join-queue-buffers") {
    JoinUntilRefused(other, [](int) { return MakeQueue(nullptr) != nullptr; },
                     [](const std::u16string& name) { return MakeQueue(name.c_str()) != nullptr; });
  }
  if (table == "join-message-names") {
    JoinUntilRefused(other, [](int i) { return RegisterWindowMessageW(NameOf(getpid(), i).c_str()) != 0; },
                     [](const std::u16string& name) { return RegisterWindowMessageW(name.c_str()) != 0; });
  }
  if (table == "objects")
    TakeUntilRefused([](int) { return CreateEventW(nullptr, FALSE, FALSE, nullptr) != nullptr; });
  if (table == "queue-buffers") TakeUntilRefused([](int) { return MakeQueue(nullptr) != nullptr; });
  if (table == "message-names") {
    // Names of this run's own ("ZbTableFiller.<pid>.<n>"), as a program started again and again
    // would register; the first one's number is said with the count.
    TakeUntilRefused([](int i) {
      const UINT message = RegisterWindowMessageW(NameOf(getpid(), i).c_str());
      if (i == 0) g_first = message;
      return message != 0;
    });
  }
  if (table == "windows") TakeUntilRefused([](int) { return MakeWindow() != nullptr; });
  if (table == "hooks")
    TakeUntilRefused([](int) { return SetWindowsHookExW(WH_KEYBOARD_LL, HookProc, nullptr, 0) != nullptr; });
  if (table == "hot-keys") {
    HWND window = MakeWindow();
    constexpr UINT kModifiers = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;
    TakeUntilRefused([window](int i) { return i < 254 && RegisterHotKey(window, i, kModifiers, i + 1); });
  }
  if (table == "waits") {
    static HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ThreadsUntilRefused([](int i) { TakeOnThisThread(i, [] { return WaitForSingleObject(never, INFINITE) != WAIT_FAILED; }); },
                        true);
  }
  if (table == "thread-queues") {
    ThreadsUntilRefused([](int i) {
      TakeOnThisThread(i, [] { return MakeWindow() != nullptr; });
      HoldForEver();
    }, false);
  }
  if (table == "sends") {
    static HWND deaf = DeafWindow();
    TakeUntilRefused([](int) { return SendNotifyMessageW(deaf, WM_USER, 0, 0) != FALSE; });
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = Proc;
  windowClass.lpszClassName = u"ZbTableFiller";
  RegisterClassW(&windowClass);
  Fill(argv[1], argc > 2 ? std::atoi(argv[2]) : 0);
  return 100;  // not a table of the list
}
