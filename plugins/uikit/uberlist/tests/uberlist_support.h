// Support for the list control's tests: a list put in place of a placeholder of the kit's test
// parent, filled from a table of texts, and the parent's messages that the kit's recorder does
// not keep (WM_NEXTDLGCTL, the custom-draw records).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plugins/uikit/tests/kit_support.h"
#include "plugins/uikit/uberlist/uberlist.h"
#include "plugins/uikit/uberlist/uberlist_state.h"

namespace zb::testing {

class UberTest : public KitTest {
 protected:
  void TearDown() override {
    // The hook holds the test's locals: it goes before anything else can reach it.
    if (Hook()) SetWindowLongW(parent_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(KitProc()));
    Hook() = nullptr;
    if (list_ && IsWindow(list_)) DestroyWindow(list_);
    KitTest::TearDown();
  }
  // The test answers the parent's messages itself; what it leaves (nullopt) goes on to the kit's
  // recorder.
  using ParentHook = std::function<std::optional<LRESULT>(UINT message, WPARAM wParam, LPARAM lParam)>;
  void HookParent(ParentHook hook) {
    if (!Hook()) {
      KitProc() = reinterpret_cast<WNDPROC>(GetWindowLongW(parent_, GWL_WNDPROC));
      SetWindowLongW(parent_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(HookedProc));
    }
    Hook() = std::move(hook);
  }
  HWND Make(DWORD style, int width = 240, int height = 320) {
    HWND placeholder = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, width, height, parent_,
                                       reinterpret_cast<HMENU>(1000), nullptr, nullptr);
    list_ = RegisterUberList(placeholder, style);
    return list_;
  }
  void Column(int width = 200) {
    LVCOLUMNW column{LVCF_WIDTH, 0, width, nullptr, 0, 0, 0, 0};
    ASSERT_EQ(UberListInsertColumn(list_, 0, &column), 0);
  }
  void Fill(const std::vector<std::u16string>& texts) {
    for (const auto& text : texts) UberListAppendItem(list_, text.c_str(), I_IMAGENONE);
  }
  void FillNumbered(int count) {
    for (int i = 0; i < count; ++i) {
      const std::u16string text = u"Row " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
      UberListAppendItem(list_, text.c_str(), I_IMAGENONE);
    }
  }
  uberlist::State& S() { return *uberlist::Current(list_); }
  int Offset() {
    POINT at{};
    UberListGetItemPosition(list_, 0, &at);
    return at.y;
  }
  int Row() { return UberListGetRowHeight(list_); }

  HWND list_ = nullptr;

 private:
  static ParentHook& Hook() {
    static ParentHook hook;
    return hook;
  }
  static WNDPROC& KitProc() {
    static WNDPROC proc = nullptr;
    return proc;
  }
  static LRESULT CALLBACK HookedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Hook())
      if (const auto answer = Hook()(message, wParam, lParam)) return *answer;
    return CallWindowProcW(KitProc(), hwnd, message, wParam, lParam);
  }
};

}  // namespace zb::testing
