// GDI handles through the public calls: a deleted handle stays refused however many objects are
// made after it, values never handed out are refused, and threads that share handles, delete
// them and make their own at the same time never see another's object or a freed one.
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "canvas.h"

namespace zb::testing {
namespace {

// Every call that takes an object must refuse `handle` as an invalid handle.
void ExpectRefused(HGDIOBJ handle, HDC dc, const char* what) {
  SCOPED_TRACE(what);
  SetLastError(0);
  EXPECT_EQ(GetObjectType(handle), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  LOGBRUSH log{};
  EXPECT_EQ(GetObjectW(handle, sizeof log, &log), 0);
  EXPECT_EQ(SelectObject(dc, handle), nullptr);
  EXPECT_FALSE(DeleteObject(handle));
  EXPECT_FALSE(DeleteDC(static_cast<HDC>(handle)));
  EXPECT_EQ(GetCurrentObject(static_cast<HDC>(handle), OBJ_BRUSH), nullptr);
}

TEST_F(GdiTest, ADeletedHandleStaysRefusedWhileObjectsComeAndGo) {
  Canvas c(2, 2, {24});
  HBRUSH kept = CreateSolidBrush(RGB(10, 20, 30));
  HBRUSH gone = CreateSolidBrush(RGB(40, 50, 60));
  HDC goneDc = CreateCompatibleDC(nullptr);
  ASSERT_TRUE(DeleteObject(gone));
  ASSERT_TRUE(DeleteDC(goneDc));
  // Objects of every kind made and freed many times over, each handle a value not seen before
  // while the stale ones are still being looked up.
  std::set<HGDIOBJ> seen{kept, gone, goneDc};
  for (int i = 0; i < 6000; ++i) {
    HGDIOBJ made = nullptr;
    switch (i % 4) {
      case 0: made = CreateSolidBrush(RGB(i & 255, 0, 0)); break;
      case 1: made = CreatePen(PS_SOLID, 1 + i % 3, RGB(0, i & 255, 0)); break;
      case 2: made = CreateCompatibleDC(nullptr); break;
      case 3: made = CreateBitmap(2, 2, 1, 1, nullptr); break;
    }
    ASSERT_NE(made, nullptr) << i;
    ASSERT_TRUE(seen.insert(made).second) << "handle value handed out twice at " << i;
    ASSERT_EQ(GetObjectType(gone), 0u) << i;
    ASSERT_EQ(GetObjectType(goneDc), 0u) << i;
    if (i % 4 == 2) {
      ASSERT_TRUE(DeleteDC(static_cast<HDC>(made)));
    } else {
      ASSERT_TRUE(DeleteObject(made));
    }
  }
  ExpectRefused(gone, c.dc, "deleted brush");
  ExpectRefused(goneDc, c.dc, "deleted DC");
  // The object kept all along is still itself.
  LOGBRUSH log{};
  ASSERT_EQ(GetObjectW(kept, sizeof log, &log), static_cast<int>(sizeof log));
  EXPECT_EQ(log.lbColor, RGB(10, 20, 30));
  SelectObject(c.dc, kept);
  PatBlt(c.dc, 0, 0, 2, 2, PATCOPY);
  EXPECT_EQ(GetPixel(c.dc, 1, 1), RGB(10, 20, 30));
  SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(DeleteObject(kept));
}

TEST_F(GdiTest, ValuesNeverHandedOutAreRefused) {
  Canvas c(2, 2, {24});
  HBRUSH live = CreateSolidBrush(RGB(1, 2, 3));
  const auto value = reinterpret_cast<uintptr_t>(live);
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  struct Case {
    const char* what;
    uintptr_t value;
  };
  const Case cases[] = {
      {"one past a live handle", value + 1},   {"two past a live handle", value + 2},
      {"three past a live handle", value + 3}, {"a small number", 0x1234},
      {"a kernel handle", reinterpret_cast<uintptr_t>(event)}, {"all ones in 32 bits", 0xFFFFFFFFu},
      {"all ones", ~uintptr_t{0}},             {"the top bit", uintptr_t{1} << 63},
      {"a live handle's high bits", value | (uintptr_t{1} << 40)},
  };
  for (const Case& k : cases) ExpectRefused(reinterpret_cast<HGDIOBJ>(k.value), c.dc, k.what);
  EXPECT_EQ(GetObjectType(live), static_cast<DWORD>(OBJ_BRUSH));
  DeleteObject(live);
  CloseHandle(event);
}

// Each worker selects a brush the main thread made and then deletes, and draws with it while
// it makes, uses and deletes its own objects, checking that its handles name its own objects
// and that the ones it deleted are refused.
TEST_F(GdiTest, ThreadsSharingAndDeletingHandlesSeeOnlyTheirObjects) {
  constexpr int kWorkers = 4, kRounds = 1500;
  HBRUSH shared = CreateSolidBrush(RGB(7, 8, 9));
  std::atomic<int> started{0};
  std::atomic<bool> deleted{false};
  std::vector<std::string> faults(kWorkers);
  auto work = [&](int w) {
    std::string& fault = faults[w];
    Canvas c(1, 1, {24}), d(1, 1, {24});
    SelectObject(c.dc, shared);
    ++started;
    while (!deleted) std::this_thread::yield();
    for (int round = 0; round < kRounds && fault.empty(); ++round) {
      // The shared brush stays the DC's own even once the main thread has deleted its handle.
      if (!PatBlt(c.dc, 0, 0, 1, 1, PATCOPY) || GetPixel(c.dc, 0, 0) != RGB(7, 8, 9)) fault = "shared brush lost";
      const COLORREF mine = RGB(w * 50, round & 255, 100);
      HBRUSH own = CreateSolidBrush(mine);
      HDC dc = CreateCompatibleDC(c.dc);
      HGDIOBJ oldBrush = SelectObject(d.dc, own);
      PatBlt(d.dc, 0, 0, 1, 1, PATCOPY);
      SelectObject(d.dc, oldBrush);
      LOGBRUSH log{};
      if (GetObjectW(own, sizeof log, &log) != static_cast<int>(sizeof log) || log.lbColor != mine ||
          GetPixel(d.dc, 0, 0) != mine) {
        fault = "another thread's object behind this thread's handle";
      }
      if (GetObjectType(dc) != static_cast<DWORD>(OBJ_MEMDC)) fault = "memory DC lost";
      if (!DeleteObject(own) || !DeleteDC(dc)) fault = "delete failed";
      if (GetObjectType(own) != 0 || GetObjectType(dc) != 0) fault = "a deleted handle still answers";
    }
  };
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) workers.emplace_back(work, w);
  while (started < kWorkers) std::this_thread::yield();
  EXPECT_TRUE(DeleteObject(shared));
  deleted = true;
  for (auto& t : workers) t.join();
  for (int w = 0; w < kWorkers; ++w) EXPECT_EQ(faults[w], "") << "worker " << w;
  EXPECT_EQ(GetObjectType(shared), 0u);
}

}  // namespace
}  // namespace zb::testing
