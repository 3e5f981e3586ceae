// The image-render object of a decoded image: draws it at any size over what a DC holds, and
// draws its mask, long after the decode call has returned. A picture decoded straight into its
// bitmap is kept as its file's bytes and decoded again only if it is ever drawn.
#pragma once
#include <atomic>
#include <vector>
#include <imgdecmp.h>

#include "imgdecmp/image_decoder.h"

namespace zb::imgdecmp {

class ImageRender final : public IImageRender {
 public:
  explicit ImageRender(RgbaImage image)
      : image_(std::move(image)), width_(image_.width), height_(image_.height), transparent_(image_.transparent) {}
  ImageRender(std::vector<uint8_t> encoded, int width, int height, bool transparent)
      : encoded_(std::move(encoded)), width_(width), height_(height), transparent_(transparent) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE Draw(HDC hdc, const RECT* rect) override;
  HRESULT STDMETHODCALLTYPE GetOrigWidth(int* width) override;
  HRESULT STDMETHODCALLTYPE GetOrigHeight(int* height) override;
  HRESULT STDMETHODCALLTYPE HasTransparency(BOOL* transparent) override;
  HRESULT STDMETHODCALLTYPE DrawMask(HDC hdc, const RECT* rect) override;

 private:
  ~ImageRender() = default;
  // The picture at a size; null when its bytes no longer decode to the size they had.
  const RgbaImage* AtSize(int width, int height);

  std::atomic<ULONG> refs_{1};
  RgbaImage image_;               // empty until decoded, for a picture kept as its bytes
  std::vector<uint8_t> encoded_;  // the file's bytes, while the picture is not decoded
  int width_, height_;
  bool transparent_;
  RgbaImage scaled_;  // the last size drawn, kept for the next draw at that size
};

}  // namespace zb::imgdecmp
