// Where a media item's album art is. The library's record of a picture names one instance of the
// artwork tags; a picture inside the media file is only trusted while the file still holds the
// bytes recorded when its tags were read. Picture files beside the media file are tried in a
// fixed order: names other software wrote from the item's identifiers, the album's name, then
// the usual folder pictures.
#include "plugins/gen/artwork/artwork_find.h"

#include <objbase.h>

#include <cstring>
#include <memory>

#include "plugins/gen/artwork/artwork_streams.h"
#include "plugins/gen/artwork/artwork_tags.h"
#include "source_key.h"

namespace {

// A picture's first bytes are a short check; anything larger is not a header this reads.
constexpr DWORD kMaxHeader = 64 * 1024;

struct BstrText {
  BSTR text = nullptr;
  ~BstrText() { SysFreeString(text); }
  std::u16string str() const { return text ? std::u16string(text) : std::u16string(); }
};

bool InstanceNumber(IMediaItem* item, DWORD tag, DWORD instance, DWORD* value) {
  DWORD size = sizeof *value;
  return SUCCEEDED(item->GetInstance(tag, instance, value, &size)) && size == sizeof *value;
}

std::u16string GuidText(const GUID& g) {
  WCHAR text[40];
  wsprintfW(text, u"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3, g.Data4[0],
            g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return text;
}

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The name another program gave the item's picture from one of its identifiers.
std::u16string GuidName(IMediaItem* item, const std::u16string& folder) {
  constexpr DWORD kIds[] = {TAG_CONTENT_ID, TAG_COLLECTION_ID, TAG_COLLECTIONGROUP_ID};
  std::u16string last;
  for (DWORD tag : kIds) {
    GUID id{};
    if (FAILED(item->GetGuid(tag, &id))) continue;
    for (const char16_t* size : {u"_Large.jpg", u"_Small.jpg"}) {
      last = u"AlbumArt_" + GuidText(id) + size;
      if (Exists(folder + last)) return last;
    }
  }
  return last;
}

std::u16string AlbumName(IMediaItem* item) {
  BstrText album;
  if (FAILED(item->GetString(TAG_ALBUM, &album.text))) return {};
  std::u16string name = album.str();
  if (name.empty() || name.size() >= 100) return {};
  for (char16_t& c : name)
    if (c == u'\\' || c == u'*' || c == u'?') c = u'_';
  return name + u".jpg";
}

// The media file's folder with its backslash; empty when the source is no file that exists. A
// playlist made elsewhere names it with "/" between folders: the same file, as the library has it.
std::u16string MediaFolder(IMediaItem* item) {
  BstrText source;
  if (FAILED(item->GetSource(&source.text))) return {};
  const std::u16string path = LibrarySourceKey(source.text);
  if (path.empty() || path.size() >= MAX_PATH || !Exists(path)) return {};
  const size_t slash = path.rfind(u'\\');
  if (slash == std::u16string::npos || slash >= MAX_PATH - 1) return {};
  return path.substr(0, slash + 1);
}

// A stream on memory holding the item's copy of the picture.
HRESULT CopyIntoStream(IMediaItem* item, DWORD instance, DWORD size, IStream** stream) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!memory) return E_FAIL;
  void* bytes = GlobalLock(memory);
  DWORD got = size;
  const bool read = bytes && SUCCEEDED(item->GetInstance(TAG_ARTWORK_DATA, instance, bytes, &got)) && got == size;
  if (bytes) GlobalUnlock(memory);
  if (!read || FAILED(CreateStreamOnHGlobal(memory, TRUE, stream)) || !*stream) {
    *stream = nullptr;
    GlobalFree(memory);
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace

HRESULT FindArtworkInstance(IMediaItem* item, int* instance, int* size) {
  if (!item || !instance || !size) return E_POINTER;
  LONG current = 0;
  const bool hasCurrent = SUCCEEDED(item->GetInt(TAG_ARTWORK_CURRENT_INSTANCE, &current));
  // The current instance when there is one; when its picture is gone, instance 0 once more.
  const LONG tries[] = {hasCurrent ? current : 0, 0};
  for (int i = 0; i < (hasCurrent ? 2 : 1); ++i) {
    DWORD bytes = 0;
    if (tries[i] >= 0 && SUCCEEDED(item->GetInstance(TAG_ARTWORK_TYPE, static_cast<DWORD>(tries[i]), nullptr, &bytes))) {
      *instance = tries[i];
      *size = static_cast<int>(bytes);
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT OpenEmbeddedArtwork(IMediaItem* item, int instance, IStream** stream) {
  if (!item || !stream) return E_POINTER;
  *stream = nullptr;
  if (instance < 0) return E_FAIL;
  const DWORD at = static_cast<DWORD>(instance);
  DWORD kept = 0;
  if (SUCCEEDED(item->GetInstance(TAG_ARTWORK_DATA, at, nullptr, &kept))) {
    // The library holds the picture itself.
    if (kept == 0) return E_FAIL;
    IMediaItem* direct = nullptr;
    if (FAILED(item->QueryInterface(IID_IMediaItemDirect, reinterpret_cast<void**>(&direct))) || !direct) return E_FAIL;
    const HRESULT opened = direct->OpenBlobStream(TAG_ARTWORK_DATA, at, stream);
    direct->Release();
    if (SUCCEEDED(opened) && *stream) return S_OK;
    *stream = nullptr;
    // An item not bound to the library streams no blobs: its copy of the bytes serves instead.
    return CopyIntoStream(item, at, kept, stream);
  }
  DWORD offset = 0, length = 0, headerSize = 0;
  if (!InstanceNumber(item, TAG_ARTWORK_EMBEDDED_OFFSET, at, &offset) ||
      !InstanceNumber(item, TAG_ARTWORK_EMBEDDED_SIZE, at, &length) || length == 0 ||
      FAILED(item->GetInstance(TAG_ARTWORK_EMBEDDED_HEADER, at, nullptr, &headerSize)))
    return E_FAIL;
  // Without recorded bytes there is nothing to check the file against.
  if (headerSize == 0 || headerSize > kMaxHeader) return E_FAIL;
  auto recorded = std::make_unique<BYTE[]>(headerSize);
  DWORD got = headerSize;
  if (FAILED(item->GetInstance(TAG_ARTWORK_EMBEDDED_HEADER, at, recorded.get(), &got)) || got != headerSize) return E_FAIL;
  BstrText source;
  if (FAILED(item->GetSource(&source.text)) || !source.text) return E_FAIL;
  HANDLE file = CreateFileW(source.text, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return E_FAIL;
  auto inFile = std::make_unique<BYTE[]>(headerSize);
  DWORD read = 0;
  SetLastError(NO_ERROR);
  const bool placed = !(SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
                        GetLastError() != NO_ERROR);
  if (!placed || !ReadFile(file, inFile.get(), headerSize, &read, nullptr) || read != headerSize ||
      std::memcmp(recorded.get(), inFile.get(), headerSize) != 0) {
    // The file was rewritten since its tags were read: the place no longer holds the picture.
    CloseHandle(file);
    return E_FAIL;
  }
  return HandOut(new CFileRegionStream(file, offset, length), IID_IStream, reinterpret_cast<void**>(stream));
}

std::vector<std::u16string> ArtworkFileCandidates(IMediaItem* item, const std::u16string& folder) {
  std::vector<std::u16string> names = {GuidName(item, folder), AlbumName(item)};
  for (const char16_t* fixed : {u"AlbumArtLarge.jpg", u"AlbumArtLarge.gif", u"Folder.jpg", u"Folder.gif",
                                u"AlbumArtSmall.jpg", u"AlbumArtSmall.gif"})
    names.emplace_back(fixed);
  std::erase_if(names, [](const std::u16string& n) { return n.empty(); });
  return names;
}

HRESULT FindArtworkFile(IMediaItem* item, BSTR* path) {
  if (!item || !path) return E_POINTER;
  *path = nullptr;
  const std::u16string folder = MediaFolder(item);
  if (folder.empty()) return E_FAIL;
  for (const std::u16string& name : ArtworkFileCandidates(item, folder)) {
    const std::u16string full = folder + name;
    if (!Exists(full)) continue;
    HANDLE file = CreateFileW(full.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    CloseHandle(file);
    *path = SysAllocString(full.c_str());
    return *path ? S_OK : E_FAIL;
  }
  return E_FAIL;
}
