// A shown panel asks the skin's window as it draws: before, whether to draw it instead, after. On
// the window's own thread those questions reach the window. The skin is drawn on other threads too
// (the view's background on the refresh thread): there a question would wait for the window's
// thread, so the skin draws without asking.
#include <atomic>
#include <thread>
#include <vector>

#include "skin/elements/skin.h"
#include "skin/elements/skin_messages.h"
#include "skin/script/skin_package.h"
#include "skin_packages.h"
#include "skin_window_support.h"
#include "testing/deadline.h"

namespace zb::testing {
namespace {

std::vector<UINT> g_asked;
LRESULT g_drawAnswer = 0;

LRESULT CALLBACK Recording(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND || (msg >= SKN_PANELBEFOREDRAW && msg <= SKN_PANELAFTERDRAW)) g_asked.push_back(msg);
  if (msg == SKN_PANELDRAW) return g_drawAnswer;
  return DefWindowProcW(window, msg, wParam, lParam);
}

class PanelDraw : public SkinWindowTest {
 protected:
  void SetUp() override {
    SkinWindowTest::SetUp();
    g_asked.clear();
    g_drawAnswer = 0;
    SetWindowLongW(window_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Recording));
    const std::u16string package = WriteSkinPackage(
        device_, "panel.zsz",
        {{"script.txt", "PANEL EQ,panel.txt,10,10,100,60,1,0,0\n"},
         {"panel.txt", "BUTTON INNER,1,1,RECT[0;0;10;10],0,0,10,10,0,0,0,0\n"}});
    ASSERT_TRUE(skin_->LoadScript(package.c_str(), u"script.txt"));
    ASSERT_NE(skin_->FindElement(SKIN_KIND_PANEL, u"EQ"), nullptr);
  }
  void TearDown() override {
    ForgetSkinPackageListing();
    SkinWindowTest::TearDown();
  }
  void PaintAllIntoMemory() {
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(memory, 240, 320);
    HGDIOBJ old = SelectObject(memory, bitmap);
    skin_->PaintAll(window_, memory);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
  }
};

TEST_F(PanelDraw, OnTheWindowsThreadThePanelAsksBeforeInsteadOfAndAfterDrawing) {
  PaintAllIntoMemory();
  // The panel's inner skin, with no picture of its own, asks for its ground as the outer one does.
  EXPECT_EQ(g_asked, (std::vector<UINT>{WM_ERASEBKGND, SKN_PANELBEFOREDRAW, SKN_PANELDRAW, WM_ERASEBKGND,
                                         SKN_PANELAFTERDRAW}));
  // The window draws the panel itself: nothing follows its answer.
  g_asked.clear();
  g_drawAnswer = 1;
  PaintAllIntoMemory();
  EXPECT_EQ(g_asked, (std::vector<UINT>{WM_ERASEBKGND, SKN_PANELBEFOREDRAW, SKN_PANELDRAW}));
}

TEST_F(PanelDraw, DrawnOnAnotherThreadTheSkinDrawsWithoutWaitingForTheWindowsThread) {
  // This thread looks at no messages while the other draws: a send to its window would wait.
  std::atomic<bool> drawn{false};
  std::thread other([&] {
    PaintAllIntoMemory();
    drawn = true;
  });
  for (const Deadline deadline; !drawn && !deadline.Passed();) Sleep(5);
  EXPECT_TRUE(drawn) << "the drawing waited for the window's thread";
  // Let a waiting send through, so that the thread can end either way.
  for (const Deadline deadline; !drawn && !deadline.Passed();) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    Sleep(5);
  }
  other.join();
  EXPECT_TRUE(g_asked.empty()) << g_asked.size() << " questions reached the window";
}

}  // namespace
}  // namespace zb::testing
