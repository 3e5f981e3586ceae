// The Today screen's tray bar (see today_bar.h), drawn in the colours of the navigation bar,
// which leaves the tray icons to it while the Today screen is in front.
#include "today/today_bar.h"

#include <algorithm>

#include "aygshell/shell_state.h"
#include "gwes/controls/ctl_common.h"

namespace zb::today {
namespace {

// Compares owner, id and hasIcon pairwise in order; the four-iterator std::equal treats lists of
// different lengths as different.
bool SameIcons(const std::vector<shell::tray::Entry>& a, const std::vector<shell::tray::Entry>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.owner == y.owner && x.id == y.id && x.hasIcon == y.hasIcon;
  });
}

}  // namespace

// The bar is one menu bar high and spans the client's foot.
RECT TrayBar::Rect(const RECT& client) const {
  return RECT{client.left, client.bottom - shell::MenuBarHeight(), client.right, client.bottom};
}

// Index 0 sits rightmost, and each further index moves left by one icon plus the gap, centred
// vertically. With size 16, gap 4 and bar.right 240, index 0 spans 220 to 236 and index 1 spans
// 200 to 216.
RECT TrayBar::IconAt(const RECT& bar, size_t index) const {
  const int size = GetSystemMetrics(SM_CXSMICON);
  const int gap = wm::Scaled(4);
  const int x = bar.right - static_cast<int>(index + 1) * (size + gap);
  const int y = (bar.top + bar.bottom - size) / 2;
  return RECT{x, y, x + size, y + size};
}

void TrayBar::Paint(HDC dc, const RECT& bar) {
  // The snapshot taken here is what Tap, IconRect and Changed work from until the next paint.
  shown_ = shell::tray::Icons();
  wm::Fill(dc, bar, GetSysColor(COLOR_ACTIVECAPTION));
  for (size_t i = 0; i < shown_.size(); ++i) {
    const RECT r = IconAt(bar, i);
    // An icon the tray cannot draw still gets a frame, so its tap target stays visible.
    if (!shell::tray::Draw(dc, r, shown_[i].owner, shown_[i].id)) wm::Frame(dc, r, GetSysColor(COLOR_CAPTIONTEXT));
  }
}

// Only the first icon under the point is tapped; a point outside every icon does nothing.
void TrayBar::Tap(const RECT& bar, POINT at) {
  for (size_t i = 0; i < shown_.size(); ++i) {
    const RECT r = IconAt(bar, i);
    if (PtInRect(&r, at)) {
      shell::tray::Tap(shown_[i]);
      return;
    }
  }
}

RECT TrayBar::IconRect(const RECT& bar, HWND owner, UINT id) const {
  for (size_t i = 0; i < shown_.size(); ++i)
    if (shown_[i].owner == owner && shown_[i].id == id) return IconAt(bar, i);
  return RECT{};
}

bool TrayBar::Changed() const { return !SameIcons(shown_, shell::tray::Icons()); }

}  // namespace zb::today
