// Support for the list control's tests: a list put in place of a placeholder of the kit's test
// parent, filled from a table of texts, and the parent's messages that the kit's recorder does
// not keep (WM_NEXTDLGCTL, the custom-draw records).
#pragma once
#include <string>
#include <vector>

#include "plugins/uikit/tests/kit_support.h"
#include "plugins/uikit/uberlist/uberlist.h"
#include "plugins/uikit/uberlist/uberlist_state.h"

namespace zb::testing {

class UberTest : public KitTest {
 protected:
  void TearDown() override {
    if (list_ && IsWindow(list_)) DestroyWindow(list_);
    KitTest::TearDown();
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
};

}  // namespace zb::testing
