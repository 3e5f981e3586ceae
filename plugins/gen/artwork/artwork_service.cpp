// The artwork service. A thumbnail is looked up in the cache under the picture's key and the
// requested size before anything is decoded; a decoded one is stored there for the next time,
// and a failed store only costs that next decode. Query rows with an empty value ask for items
// that lack that tag, each such tag under its own instance of the query's empty-tag list.
#include "plugins/gen/artwork/artwork_service.h"

#include <string>

#include "core/interface/player_messages.h"
#include "plugins/gen/artwork/artwork_enlarge.h"
#include "plugins/gen/artwork/artwork_imaging.h"
#include "plugins/gen/artwork/artwork_player.h"
#include "plugins/gen/artwork/artwork_source.h"
#include "plugins/gen/artwork/artwork_streams.h"
#include "plugins/gen/artwork/artwork_tags.h"

namespace {

struct Bstr {
  BSTR text = nullptr;
  ~Bstr() { SysFreeString(text); }
};

}  // namespace

HBITMAP DecodeArtwork(IStream* stream, int width, int height) {
  if (!stream) return nullptr;
  const bool sized = width != 0 && height != 0;
  PlayerAlbumArtRequest request{sizeof request, stream, 0,
                                static_cast<DWORD>(ALBUM_ART_DIB | ALBUM_ART_FROM_STREAM | (sized ? ALBUM_ART_SCALE : 0)),
                                sized ? width : 0, sized ? height : 0};
  HBITMAP bitmap = nullptr;
  if (CallArtworkPlayer(PLAYER_MSG_GET_ALBUM_ART, &request, sizeof request, &bitmap, sizeof bitmap) < 0) return nullptr;
  return bitmap;
}

std::u16string ThumbnailName(const WCHAR* key, int width, int height) {
  WCHAR size[32];
  wsprintfW(size, u"&d%d.%d", width, height);
  return std::u16string(key) + size;
}

HBITMAP CachedThumbnail(IArtworkSource* source, IArtworkImaging* imaging, const WCHAR* key, int width, int height,
                        bool* decoded) {
  *decoded = false;
  const std::u16string name = ThumbnailName(key, width, height);
  HBITMAP bitmap = nullptr;
  if (SUCCEEDED(imaging->LoadThumbnail(name.c_str(), &bitmap)) && bitmap) return bitmap;
  CHeld<IStream> stream;
  if (FAILED(source->OpenArtworkStream(key, &stream.object)) || !stream.object) return nullptr;
  bitmap = DecodeArtwork(stream.object, width, height);
  if (!bitmap) return nullptr;
  *decoded = true;
  // A failed store costs only the next decode.
  imaging->SaveThumbnail(name.c_str(), bitmap);
  return bitmap;
}

CArtworkService::CArtworkService(IArtworkImaging* imaging, IArtworkSource* source) : imaging_(imaging), source_(source) {
  imaging_->AddRef();
  source_->AddRef();
}

CArtworkService::~CArtworkService() {
  source_->Release();
  imaging_->Release();
}

STDMETHODIMP CArtworkService::QueryInterface(REFIID riid, void** object) { return Answer(riid, object, {SERVICE_ARTWORK}); }

STDMETHODIMP CArtworkService::GetDefaultArtwork(int, int, HBITMAP* bitmap) {
  if (bitmap) *bitmap = nullptr;
  return S_OK;
}

STDMETHODIMP CArtworkService::GetThumbnailIcon(GUID mediaType, int count, const DWORD* tagIds, const WCHAR* const* values,
                                               SIZE* size, HICON* icon) {
  if (!icon || !size) return E_POINTER;
  *icon = nullptr;
  if (count < 0 || (count > 0 && (!tagIds || !values))) return E_INVALIDARG;
  const int width = size->cx, height = size->cy;
  CHeld<IMediaItem> query;
  if (CallArtworkPlayer(PLAYER_MSG_CREATE_QUERY_ITEM, nullptr, 0, &query.object, sizeof query.object) < 0 || !query.object)
    return E_FAIL;
  query.object->SetGuid(TAG_MEDIA_TYPE, mediaType);
  DWORD empty = 0;
  for (int i = 0; i < count; ++i) {
    if (values[i] && values[i][0]) {
      query.object->SetString(tagIds[i], values[i]);
    } else {
      const DWORD tag = tagIds[i];
      query.object->SetInstance(TAG_QUERY_EMPTY, empty++, &tag, sizeof tag);
    }
  }
  const LONG one = 1;
  query.object->SetInstance(TAG_QUERY_OPTIONS, TAG_QUERY_OPTION_LIMIT, &one, sizeof one);
  Bstr key;
  if (FAILED(source_->GetQueryArtworkKey(query.object, &key.text)) || !key.text) return E_FAIL;
  bool decoded = false;
  HBITMAP bitmap = CachedThumbnail(source_, imaging_, key.text, width, height, &decoded);
  if (bitmap) imaging_->ToIcon(bitmap, 0xFFFFFFFF, icon);
  if (bitmap) {
    BITMAP bm{};
    if (GetObjectW(bitmap, sizeof bm, &bm)) {
      size->cx = bm.bmWidth;
      size->cy = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    }
    DeleteObject(bitmap);
  }
  return *icon ? S_OK : E_FAIL;
}

STDMETHODIMP CArtworkService::GetArtworkBitmap(IMediaItem* itemOrQuery, BOOL isQuery, int width, int height,
                                               HBITMAP* bitmap) {
  if (!bitmap) return E_POINTER;
  *bitmap = nullptr;
  if (!itemOrQuery) return E_FAIL;
  Bstr key;
  const HRESULT found = isQuery ? source_->GetQueryArtworkKey(itemOrQuery, &key.text) : source_->GetArtworkKey(itemOrQuery, &key.text);
  if (FAILED(found) || !key.text) return E_FAIL;
  CHeld<IStream> stream;
  if (FAILED(source_->OpenArtworkStream(key.text, &stream.object)) || !stream.object) return E_FAIL;
  *bitmap = DecodeArtwork(stream.object, width, height);
  return *bitmap ? S_OK : E_FAIL;
}

STDMETHODIMP CArtworkService::LoadImageFile(const WCHAR* path, int width, int height, HBITMAP* bitmap) {
  if (!bitmap) return E_POINTER;
  *bitmap = nullptr;
  CHeld<IStream> stream;
  stream.object = OpenFileStream(path);
  if (!stream.object) return E_FAIL;
  *bitmap = DecodeArtwork(stream.object, width, height);
  // The player only ever scales down. The picture loaded so is the default album picture, made
  // small, which stands for art at the size of the cell it fills: a smaller one is brought up to
  // that size. A cover keeps its own size when smaller, centred in its cell.
  if (*bitmap && width != 0 && height != 0) *bitmap = EnlargeToFit(*bitmap, width, height);
  return *bitmap ? S_OK : E_FAIL;
}

HRESULT CreateArtworkService(REFIID riid, void** out) {
  IArtworkImaging* imaging = nullptr;
  IArtworkSource* source = nullptr;
  HRESULT answer = E_FAIL;
  if (SUCCEEDED(CreateArtworkImaging(SERVICE_ARTWORK_IMAGE, reinterpret_cast<void**>(&imaging))) &&
      SUCCEEDED(CreateArtworkSource(SERVICE_ARTWORK_CACHE, reinterpret_cast<void**>(&source))))
    answer = HandOut(new CArtworkService(imaging, source), riid, out);
  // The service holds its own references now.
  if (source) source->Release();
  if (imaging) imaging->Release();
  return answer;
}
