// The root element: its messages, its name, and the masked picture copy every kind draws with.
#include "skin_element.h"

#include "skin.h"
#include "ui_cache.h"

// The answer is worked out only once: -1 means "not yet asked", and after the first call
// ComputeValue is never consulted again, so a later change in what it would return is not seen.
BOOL CSkinElement::GetCachedValue() {
  if (cachedValue_ == -1) cachedValue_ = ComputeValue() ? 1 : 0;
  return cachedValue_;
}

LRESULT CSkinElement::SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Kinds that answer their own messages override this and hand the rest to RootMessage, as the
  // label does.
  return RootMessage(window, msg, wParam, lParam);
}

LRESULT CSkinElement::RootMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Any message not listed, SKM_GETKIND among them, answers 0, so a kind that keeps this
  // SendMessage reports no kind to IsKind.
  switch (msg) {
    case SKM_SETSTATE:
      state_ = static_cast<int>(wParam);
      // Setting the state redraws at once through Invalidate.
      Invalidate();
      return 0;
    case SKM_ISELEMENT:
      return 1;
    case SKM_ACTIVATE:
      Activate();
      return 0;
    case SKM_GETREGIONBOUNDS:
      // A null lParam is ignored rather than written through.
      if (lParam) GetRegionBounds(reinterpret_cast<RECT*>(lParam));
      return 0;
    case SKM_GETRECT:
      if (lParam) GetRect(reinterpret_cast<RECT*>(lParam));
      return 0;
    default:
      return 0;
  }
}

void CSkinElement::Invalidate() {
  if (owner_ && IsVisible()) owner_->DrawElement(this);
}

void CSkinElement::SetName(LPCWSTR name) {
  int i = 0;
  // At most 259 characters are copied so the terminator always fits in the 260-slot name; a null
  // name leaves the name empty.
  for (; name && name[i] && i < 259; ++i) name_[i] = name[i];
  name_[i] = 0;
}

bool CSkinElement::IsKind(int kind) {
  DWORD answer = 0;
  // Both the return value and the written kind must agree, so a kind that answers 0, or leaves the
  // DWORD at 0, never matches.
  return SendMessage(nullptr, SKM_GETKIND, 0, reinterpret_cast<LPARAM>(&answer)) && static_cast<int>(answer) == kind;
}

bool CSkinElement::NameEquals(LPCWSTR text) const { return text && wcscmp(name_, text) == 0; }

void CSkinElement::GetName(LPWSTR buffer, int size) const {
  if (!buffer || size <= 0) return;
  int i = 0;
  // Copies up to size - 1 characters and always terminates, so a size of 1 yields just the
  // terminator.
  for (; name_[i] && i < size - 1; ++i) buffer[i] = name_[i];
  buffer[i] = 0;
}

void CSkinElement::DrawBitmap(HDC dc, int bitmapId, int x, int y, int w, int h, int srcX, int srcY) {
  UICache* cache = UICache::Get();
  HBITMAP bitmap = cache->GetBitmap(bitmapId);
  if (!bitmap) return;
  HDC memory = CreateCompatibleDC(dc);
  if (!memory) return;
  HGDIOBJ old = SelectObject(memory, bitmap);
  if (HBITMAP mask = cache->GetMask(bitmapId)) {
    // The mask is read at the same source point as the picture, so each pixel of the copy is
    // masked by its own mask pixel.
    MaskBlt(dc, x, y, w, h, memory, srcX, srcY, mask, srcX, srcY, kSkinMaskRop);
  } else {
    BitBlt(dc, x, y, w, h, memory, srcX, srcY, SRCCOPY);
  }
  SelectObject(memory, old);
  DeleteDC(memory);
}

LRESULT CSkinElement::Notify(UINT msg, WPARAM wParam, bool post) {
  return owner_ ? owner_->NotifyWindow(this, msg, wParam, post) : 0;
}

LRESULT CSkinGroup::SendMessage(HWND, UINT msg, WPARAM, LPARAM lParam) {
  // A group answers only its kind; every other message, the root ones included, gets 0.
  if (msg != SKM_GETKIND) return 0;
  if (lParam) *reinterpret_cast<DWORD*>(lParam) = SKIN_KIND_GROUP;
  return 1;
}
