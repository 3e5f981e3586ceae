// The thumbnail cache: a bitmap kept in a service item of the media library ("zb.thumbs." and
// the cache name) as its DIBSECTION record and its pixel rows, always top-down. Reading an entry
// checks the record and the size of the rows before anything is drawn; an entry that fails is
// no bitmap, and the next save over it replaces it.
#include <cstring>
#include <string>
#include <vector>

#include "plugins/gen/artwork/artwork_imaging.h"
#include "plugins/gen/artwork/artwork_tags.h"
#include "plugins/gen/artwork/dib_memory.h"
#include "plugins/gen/artwork/thumbnail_record.h"

namespace {

constexpr WCHAR kCachePrefix[] = u"zb.thumbs.";

struct HeldItem {
  IMediaItem* item = nullptr;
  ~HeldItem() {
    if (item) item->Release();
  }
};

// The rows of the DIB top-down, however the section runs in memory.
std::vector<BYTE> TopDownRows(const DibMemory& dib) {
  std::vector<BYTE> rows(static_cast<size_t>(dib.stride) * static_cast<size_t>(dib.height));
  for (LONG y = 0; y < dib.height; ++y)
    std::memcpy(rows.data() + static_cast<size_t>(y) * dib.stride, dib.Row(y), static_cast<size_t>(dib.stride));
  return rows;
}

}  // namespace

STDMETHODIMP CArtworkImaging::SaveThumbnail(const WCHAR* name, HBITMAP bitmap) {
  if (!name || !bitmap || !library_) return E_FAIL;
  HBITMAP dib = nullptr;
  if (FAILED(ToDib(bitmap, &dib))) return E_FAIL;
  HRESULT answer = E_FAIL;
  DIBSECTION section{};
  DibMemory memory;
  if (GetObjectW(dib, sizeof section, &section) == sizeof section && DibMemoryOf(dib, &memory)) {
    const auto header = EncodeThumbnailHeader(section);
    // A bottom-up section's rows are turned over, so the stored record's top-down height is true.
    const std::vector<BYTE> rows = TopDownRows(memory);
    HeldItem entry;
    BOOL create = TRUE;
    const std::u16string item = std::u16string(kCachePrefix) + name;
    if (SUCCEEDED(library_->OpenServiceItem(item.c_str(), &entry.item, &create)) && entry.item &&
        SUCCEEDED(entry.item->SetBytes(TAG_THUMBNAIL_HEADER, header.data(), static_cast<DWORD>(header.size()))) &&
        SUCCEEDED(entry.item->SetBytes(TAG_THUMBNAIL_BITS, rows.data(), static_cast<DWORD>(rows.size()))))
      answer = S_OK;
  }
  if (dib != bitmap) DeleteObject(dib);
  return answer;
}

STDMETHODIMP CArtworkImaging::LoadThumbnail(const WCHAR* name, HBITMAP* bitmap) {
  if (!bitmap) return E_FAIL;
  *bitmap = nullptr;
  if (!library_ || !name) return E_FAIL;
  HeldItem entry;
  BOOL create = FALSE;
  const std::u16string item = std::u16string(kCachePrefix) + name;
  if (FAILED(library_->OpenServiceItem(item.c_str(), &entry.item, &create)) || !entry.item) return E_FAIL;
  BYTE record[kThumbnailHeaderSize];
  DWORD size = 0;
  ThumbnailFormat format{};
  if (FAILED(entry.item->GetBytes(TAG_THUMBNAIL_HEADER, nullptr, &size)) || size != sizeof record) return E_FAIL;
  if (FAILED(entry.item->GetBytes(TAG_THUMBNAIL_HEADER, record, &size)) || size != sizeof record ||
      !DecodeThumbnailHeader(record, size, &format))
    return E_FAIL;
  // The rows must be exactly the picture's: a cut or padded entry is not drawn.
  DWORD bits = 0;
  if (FAILED(entry.item->GetBytes(TAG_THUMBNAIL_BITS, nullptr, &bits)) || bits != format.header.biSizeImage) return E_FAIL;
  HDC screen = GetDC(nullptr);
  void* memory = nullptr;
  HBITMAP made = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&format), DIB_RGB_COLORS, &memory, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!made || !memory) {
    if (made) DeleteObject(made);
    return E_FAIL;
  }
  DWORD got = bits;
  if (FAILED(entry.item->GetBytes(TAG_THUMBNAIL_BITS, memory, &got)) || got != bits) {
    DeleteObject(made);
    return E_FAIL;
  }
  *bitmap = made;
  return S_OK;
}
