// Panels: the inner skin is read with the outer skin's package, the panel becomes its active
// panel (so window points are moved into the panel), and the panel stays out of the outer skin's
// direct redraws while it is shown.
#include "skin_panel.h"

#include "skin_script.h"

// The panel keeps no state beyond its box and its inner skin, so construction only hands the owner
// to the base element.
CSkinPanel::CSkinPanel(CSkin* owner) : CSkinElement(owner) {}
CSkinPanel::~CSkinPanel() = default;

// On a failed read the unique_ptr frees the half-built panel and its inner skin, and the caller
// gets null. The numbers are read in order: x, y, width, height, then the visible flag, then the
// inner skin's background origin.
CSkinPanel* CSkinPanel::Create(CSkin* owner, const SkinElementParams& p) {
  if (!owner) return nullptr;
  auto panel = std::make_unique<CSkinPanel>(owner);
  panel->inner_ = std::make_unique<CSkin>(owner->GetWindow());
  panel->inner_->SetPath(owner->GetPath());
  if (!ParseSkinScript(panel->inner_.get(), owner->GetPath(), p.script, TRUE)) return nullptr;
  panel->inner_->SetActivePanel(panel.get());
  panel->SetName(p.name);
  const int* n = p.numbers;
  panel->SetGeometry(n[0], n[1], n[2], n[3]);
  // The base SetVisible is called rather than the override, so nothing is invalidated during
  // construction; the next line excludes a panel that starts shown from the outer skin's direct
  // redraws.
  panel->CSkinElement::SetVisible(n[4] != 0);
  if (n[4]) owner->SetExcludedElement(panel.get(), TRUE);
  panel->inner_->SetBackgroundOrigin(n[5], n[6]);
  return panel.release();
}

void CSkinPanel::SetGeometry(int x, int y, int w, int h) {
  x_ = Coordinate(x), y_ = Coordinate(y), w_ = Coordinate(w), h_ = Coordinate(h);
  region_.SetRect(RECT{x_, y_, x_ + w_, y_ + h_});
}

// The viewport origin is reset to 0,0 so the window's notifications draw in plain window
// coordinates. A nonzero answer to SKN_PANELDRAW means the window drew the panel itself, and the
// inner skin is skipped.
void CSkinPanel::Draw(HWND window, HDC dc) {
  POINT old{};
  SetViewportOrgEx(dc, 0, 0, &old);
  CSkin* outer = GetOwner();
  outer->NotifyWindow(this, SKN_PANELBEFOREDRAW, reinterpret_cast<WPARAM>(dc), FALSE);
  if (outer->NotifyWindow(this, SKN_PANELDRAW, reinterpret_cast<WPARAM>(dc), FALSE)) {
    SetViewportOrgEx(dc, old.x, old.y, nullptr);
    return;
  }
  // Shifting the origin by the panel's place lets the inner skin compose its own rectangle from
  // 0,0 to w_,h_. The origin is restored before the after-draw notification.
  SetViewportOrgEx(dc, old.x + x_, old.y + y_, nullptr);
  inner_->ComposeRect(RECT{0, 0, w_, h_}, window, dc);
  SetViewportOrgEx(dc, old.x, old.y, nullptr);
  outer->NotifyWindow(this, SKN_PANELAFTERDRAW, reinterpret_cast<WPARAM>(dc), FALSE);
}

void CSkinPanel::Scale(int numX, int numY, int den) {
  x_ = ScaleBy(x_, numX, den), y_ = ScaleBy(y_, numY, den);
  w_ = ScaleBy(w_, numX, den), h_ = ScaleBy(h_, numY, den);
  region_.Scale(numX, numY, den);
  // The inner skin is rescaled by the same factors, so its elements keep matching the panel's
  // scaled box.
  inner_->Rescale(FALSE, numX, numY, den);
}

LRESULT CSkinPanel::SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == SKM_GETKIND) {
    if (lParam) *reinterpret_cast<int*>(lParam) = SKIN_KIND_PANEL;
    return 1;
  }
  if (msg < SKM_MOUSEMOVE || msg > SKM_RELEASE) return 0;
  // The skin already moved the point into this skin's coordinates: the inner skin takes it back
  // to window coordinates first.
  const POINT at = SkinPointOf(lParam);
  // For example, a skin origin of (10, 20) and a point of (50, 60) give the window point (40, 40).
  const POINT origin = GetOwner()->WindowToSkin(POINT{0, 0});
  const LPARAM windowPoint = SkinPointParam(at.x - origin.x, at.y - origin.y);
  // This is indexed by msg - SKM_MOUSEMOVE, so 512, 513 and 514 map to move, press and release.
  // The notification carries the original skin-coordinate point.
  static constexpr UINT kLeftOver[] = {SKN_PANELMOVE, SKN_PANELPRESS, SKN_PANELRELEASE};
  const UINT windowMsg = msg == SKM_PRESS ? WM_LBUTTONDOWN : msg == SKM_RELEASE ? WM_LBUTTONUP : WM_MOUSEMOVE;
  if (!inner_->HandleWindowMessage(window, windowMsg, wParam, windowPoint, FALSE))
    GetOwner()->NotifyWindow(this, kLeftOver[msg - SKM_MOUSEMOVE], static_cast<WPARAM>(lParam), TRUE);
  return 0;
}

void CSkinPanel::SetVisible(BOOL visible) {
  CSkinElement::SetVisible(visible);
  CSkin* outer = GetOwner();
  // A hidden panel is no longer drawn by itself, so the exclusion is dropped. Its rectangle, moved
  // into window coordinates, is invalidated so the outer skin repaints that place.
  if (!visible) {
    outer->SetExcludedElement(nullptr, FALSE);
    RECT r;
    GetRect(&r);
    const POINT origin = outer->WindowToSkin(POINT{0, 0});
    OffsetRect(&r, -origin.x, -origin.y);
    InvalidateRect(outer->GetWindow(), &r, FALSE);
  } else {
    outer->SetExcludedElement(this, TRUE);
    Invalidate();
  }
}
