// The crash report: the device's layout with the processor's registers at their full width, the
// last message and its window's class; an empty record for none; the line cut to its buffer; the
// line built and logged without the heap; then the same line in the "Exception" box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "core/common/crash_report.h"
#include "crash_support.h"
#include "device/text.h"
#include "product_device.h"

namespace {

// Counts the C++ allocations of the thread that asks for it.
thread_local bool t_counting = false;
// Only allocations made while t_counting is set are counted. Being thread_local, both flag and
// count ignore other threads' allocations.
thread_local int t_allocations = 0;

// Every throwing form of new goes through malloc. A zero-byte request asks for 1 byte so a
// non-null pointer comes back, and a failed malloc throws bad_alloc as operator new must.
void* Allocate(std::size_t n) {
  if (t_counting) ++t_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

// Replacing the global operators routes every C++ allocation in this binary through the counter.
// The nothrow forms count the same way but return null instead of throwing. Each delete form calls
// free, since each allocation here came from malloc.
void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (t_counting) ++t_allocations;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  if (t_counting) ++t_allocations;
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace zb::testing {
namespace {

// Defers every message to the default procedure. The registered class only needs to exist so the
// report has a class name to show.
LRESULT CALLBACK Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

class CrashReport : public ::testing::Test {
 protected:
  // Registers a class and creates a window so the last-message part has a live handle and class
  // name. It fixes the exception code and address, and sets R0..R12 to i * 0x11, which gives the
  // "0 11 22 ... CC " text held in registers_.
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Plain;
    wc.lpszClassName = u"ZbCrashReportWindow";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, u"ZbCrashReportWindow", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    record_.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    record_.ExceptionAddress = reinterpret_cast<PVOID>(static_cast<ULONG_PTR>(0x7F12345678AB));
    ULONG_PTR* registers[] = {&context_.R0, &context_.R1, &context_.R2, &context_.R3, &context_.R4,
                              &context_.R5, &context_.R6, &context_.R7, &context_.R8, &context_.R9,
                              &context_.R10, &context_.R11, &context_.R12};
    for (int i = 0; i < 13; ++i) *registers[i] = static_cast<ULONG_PTR>(i * 0x11);
    context_.Sp = 0x7FFDDEADBEE0;
    context_.Pc = 0x7F12345678AB;
    context_.Lr = 0;
    context_.Psr = 0x10246;
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
  }
  // Fills capacity units with '#' and lets FormatCrashReport write into them. It keeps only the n
  // units reported and converts them to UTF-8, so any unit written past n is not compared here.
  std::string Format(const MSG* msg, int capacity = 1024) {
    std::u16string text(static_cast<size_t>(capacity), u'#');
    const int n = FormatCrashReport(msg, &pointers_, text.data(), capacity);
    text.resize(static_cast<size_t>(n));
    return ToUtf8(text);
  }

  ProductDevice device_;
  HWND window_ = nullptr;
  EXCEPTION_RECORD record_{};
  CONTEXT context_{};
  EXCEPTION_POINTERS pointers_{&record_, &context_};
  // R0..R12 as SetUp sets them, in hex without leading zeros, each followed by a space.
  const std::string registers_ = "0 11 22 33 44 55 66 77 88 99 AA BB CC ";
};

// The expected line prints the code, address and Pc in upper-case hex but Sp in lower case. After
// "Last message" come the handle, the bracketed registers, the bracketed class name, then message,
// wParam and lParam in hex: 0x00500060 shows as 500060.
TEST_F(CrashReport, TheLineHasTheDevicesLayoutWithTheProcessorsRegisters) {
  MSG msg{window_, 0x201, 1, 0x00500060, 0, {}};
  EXPECT_EQ(Format(&msg), "Exception C0000005 at 7F12345678AB, Sp 7ffddeadbee0, Pc 7F12345678AB, Lr 0, Psr 10246. "
                          "Last message " + Hex(reinterpret_cast<ULONG_PTR>(window_)) + " [" + registers_ +
                              "][ZbCrashReportWindow] 201 1 500060");
}

// With no MSG the handle, message, wParam and lParam print as 0 and the class is empty. A
// destroyed window keeps its old handle value in the line, but its class name comes out empty.
TEST_F(CrashReport, NoRecordOrAWindowThatIsGoneLeavesItsPartsEmpty) {
  const std::string tail = ", Sp 7ffddeadbee0, Pc 7F12345678AB, Lr 0, Psr 10246. Last message ";
  EXPECT_EQ(Format(nullptr), "Exception C0000005 at 7F12345678AB" + tail + "0 [" + registers_ + "][] 0 0 0");
  HWND gone = window_;
  DestroyWindow(window_);
  window_ = nullptr;
  MSG msg{gone, 0x12, 0, 0, 0, {}};
  EXPECT_EQ(Format(&msg), "Exception C0000005 at 7F12345678AB" + tail + Hex(reinterpret_cast<ULONG_PTR>(gone)) + " [" +
                              registers_ + "][] 12 0 0");
}

// For each capacity, exactly capacity - 1 units are written, a terminator follows at n, and every
// unit from capacity on stays '#'. Capacity 12 therefore yields the 11 units "Exception C". A null
// buffer returns 0.
TEST_F(CrashReport, TheLineStaysInsideItsBuffer) {
  for (int capacity : {1, 2, 12, 40}) {
    std::u16string text(64, u'#');
    const int n = FormatCrashReport(nullptr, &pointers_, text.data(), capacity);
    EXPECT_EQ(n, capacity - 1) << capacity;
    EXPECT_EQ(text[static_cast<size_t>(n)], u'\0') << capacity;
    for (size_t i = static_cast<size_t>(capacity); i < text.size(); ++i) ASSERT_EQ(text[i], u'#') << capacity;
  }
  EXPECT_EQ(Format(nullptr, 12), "Exception C");
  EXPECT_EQ(FormatCrashReport(nullptr, &pointers_, nullptr, 10), 0);
}

TEST_F(CrashReport, TheLineIsBuiltAndLoggedWithoutTheHeap) {
  MSG msg{window_, 0x201, 1, 2, 0, {}};
  WCHAR text[1024];
  OutputDebugStringW(u"warm\r\n");  // the thread has found its log once, as a guarded thread has
  // The counter is reset after the warm-up log call, so only the formatting and the second log
  // call are measured. Both must allocate nothing on this thread.
  t_allocations = 0;
  t_counting = true;
  const int n = FormatCrashReport(&msg, &pointers_, text, 1024);
  OutputDebugStringW(text);
  t_counting = false;
  EXPECT_GT(n, 100);
  EXPECT_EQ(t_allocations, 0);
}

// ShowCrashReport returns 1. Exactly one log line starts with the prefix, and it equals the
// formatted line. One box appears with caption "Exception" and type MB_SETFOREGROUND. Its text is
// only checked as a leading part of the line, so the box may hold less.
TEST_F(CrashReport, ShowCrashReportLogsTheLineAndShowsItInTheExceptionBox) {
  CrashBoxes boxes;
  MSG msg{window_, 0x202, 3, 4, 0, {}};
  EXPECT_EQ(ShowCrashReport(&msg, &pointers_), 1);
  const std::string line = Format(&msg);
  const std::vector<std::string> logged = LogLines(device_.root(), "Exception C0000005");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], line);
  const auto shown = zb::wm::ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, u"Exception");
  EXPECT_EQ(ToUtf8(shown[0].text), line.substr(0, shown[0].text.size()));
  EXPECT_EQ(shown[0].type, static_cast<UINT>(MB_SETFOREGROUND));
}

// Without exception pointers it still returns 1 but neither shows a box nor logs a line.
TEST_F(CrashReport, WithoutExceptionPointersNothingIsShown) {
  CrashBoxes boxes;
  EXPECT_EQ(ShowCrashReport(nullptr, nullptr), 1);
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_TRUE(LogLines(device_.root(), "Exception").empty());
}

}  // namespace
}  // namespace zb::testing
