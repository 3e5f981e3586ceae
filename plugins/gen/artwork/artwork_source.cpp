// The artwork source: keys that name a picture and change with it ("?i" instance and size for a
// picture the library records, "?s" and the byte size for a picture file), and streams on them.
// A query's art is the first result, in the list's sorted order, that has any.
#include "plugins/gen/artwork/artwork_source.h"

#include <string>

#include "core/interface/player_messages.h"
#include "medialist.h"
#include "plugins/gen/artwork/artwork_find.h"
#include "plugins/gen/artwork/artwork_player.h"
#include "plugins/gen/artwork/artwork_streams.h"

namespace {

// The BSTR is freed on every path, whether or not GetSource gave text; an item with no source, or
// a failing call, gives an empty string.
std::u16string SourceOf(IMediaItem* item) {
  BSTR text = nullptr;
  std::u16string source;
  if (SUCCEEDED(item->GetSource(&text)) && text) source = text;
  SysFreeString(text);
  return source;
}

// Runs the query and offers its items in order to `take` until one answers S_OK.
template <class Take>
HRESULT FirstOfQuery(IMediaItem* query, Take take) {
  // Fails before touching anything when there is no query or no player callback, because the
  // result list only comes from the player's PLAYER_MSG_QUERY_MEDIA reply.
  if (!query || !ArtworkHasPlayer()) return E_FAIL;
  IMediaList* list = nullptr;
  if (CallArtworkPlayer(PLAYER_MSG_QUERY_MEDIA, query, sizeof query, &list, sizeof list) < 0 || !list) return E_FAIL;
  // The list is sorted before the walk, so when several results have art the one chosen is the
  // first in sorted order.
  list->Sort(nullptr, nullptr, 0);
  HRESULT answer = E_FAIL;
  // The walk ends at the first S_OK from take, or when GetItem fails or gives null past the last
  // item; every item is released after its turn and the list after the loop, and an empty list
  // ends with E_FAIL.
  for (LONG i = 0; answer != S_OK; ++i) {
    IMediaItem* item = nullptr;
    if (FAILED(list->GetItem(i, &item)) || !item) break;
    // Any answer other than S_OK, S_FALSE included, becomes E_FAIL, so the loop and the caller see
    // only the two values.
    answer = take(item) == S_OK ? S_OK : E_FAIL;
    item->Release();
  }
  list->Release();
  return answer;
}

// A decimal number at the start of the text, as the key's instance is written.
bool LeadingNumber(const WCHAR* text, int* value) {
  // Takes an optional minus and at most 10 digits, which must be followed by the end of the text
  // or a dot. For example "3.48213" gives 3, since the size after the dot is not read, while "3x",
  // "-" and "" fail; an eleventh digit is neither end nor dot, so it fails too.
  if (!text || !*text) return false;
  bool negative = *text == u'-';
  if (negative) ++text;
  long long n = 0;
  int digits = 0;
  for (; *text >= u'0' && *text <= u'9' && digits < 10; ++text, ++digits) n = n * 10 + (*text - u'0');
  if (digits == 0 || (*text && *text != u'.')) return false;
  *value = static_cast<int>(negative ? -n : n);
  return true;
}

}  // namespace

STDMETHODIMP CArtworkSource::QueryInterface(REFIID riid, void** object) {
  return Answer(riid, object, {SERVICE_ARTWORK_CACHE});
}

// A picture the library records for the item wins, keyed as the source plus "?i<instance>.<size>":
// instance 2 of 48213 bytes on "x.mp3" gives "x.mp3?i2.48213". Otherwise a picture file found for
// the item is used, keyed as its path plus "?s<size>".
STDMETHODIMP CArtworkSource::GetArtworkKey(IMediaItem* item, BSTR* key) {
  if (!item || !key) return E_POINTER;
  *key = nullptr;
  const std::u16string source = SourceOf(item);
  // Without a source there is nothing to key on, so even an item that has a picture file fails
  // here.
  if (source.empty()) return E_FAIL;
  WCHAR suffix[40];
  int instance = 0, size = 0;
  std::u16string made;
  if (SUCCEEDED(FindArtworkInstance(item, &instance, &size))) {
    wsprintfW(suffix, u"?i%d.%d", instance, size);
    made = source + suffix;
  } else {
    BSTR path = nullptr;
    // The qualified name reaches the free function, not this class's method of the same name.
    if (FAILED(::FindArtworkFile(item, &path))) return E_FAIL;
    WIN32_FIND_DATAW found{};
    // The search is made only to read the file's size; a path that no longer exists fails the key.
    HANDLE search = FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE) {
      SysFreeString(path);
      return E_FAIL;
    }
    FindClose(search);
    // Only the low 32 bits of the size enter the key, so the key changes when the file is replaced
    // by one of another size.
    wsprintfW(suffix, u"?s%d", static_cast<int>(found.nFileSizeLow));
    made = std::u16string(path) + suffix;
    SysFreeString(path);
  }
  *key = SysAllocString(made.c_str());
  return *key ? S_OK : E_FAIL;
}

// The first result for which GetArtworkKey succeeds writes the key. Each failed attempt leaves it
// null, because GetArtworkKey clears it before trying.
STDMETHODIMP CArtworkSource::GetQueryArtworkKey(IMediaItem* query, BSTR* key) {
  if (!key) return E_POINTER;
  *key = nullptr;
  return FirstOfQuery(query, [&](IMediaItem* item) { return GetArtworkKey(item, key); });
}

STDMETHODIMP CArtworkSource::OpenArtworkStream(const WCHAR* key, IStream** stream) {
  if (!key || !stream) return E_POINTER;
  *stream = nullptr;
  // The last '?' splits the key, so a source holding '?' still parses. The letter after it
  // chooses: 'i' is an instance in the library item for that source, and 's' is a picture file
  // path.
  const WCHAR* mark = wcsrchr(key, u'?');
  if (!mark) return E_FAIL;
  const std::u16string before(key, mark);
  if (mark[1] == u'i') {
    int instance = 0;
    // Opening needs only the instance; the size after the dot is there so that the key changes
    // with the picture.
    if (!LeadingNumber(mark + 2, &instance)) return E_FAIL;
    return OpenArtworkInstance(before.c_str(), instance, stream);
  }
  if (mark[1] == u's') {
    *stream = OpenFileStream(before.c_str());
    return *stream ? S_OK : E_FAIL;
  }
  return E_FAIL;
}

// Prefers the library instance as GetArtworkKey does, but if that instance fails to open it falls
// back to the picture file instead of failing.
STDMETHODIMP CArtworkSource::OpenItemArtwork(IMediaItem* item, IStream** stream) {
  if (!item || !stream) return E_POINTER;
  *stream = nullptr;
  int instance = 0, size = 0;
  if (SUCCEEDED(FindArtworkInstance(item, &instance, &size)) && SUCCEEDED(OpenEmbeddedArtwork(item, instance, stream)))
    return S_OK;
  BSTR path = nullptr;
  if (FAILED(::FindArtworkFile(item, &path))) return E_FAIL;
  *stream = OpenFileStream(path);
  SysFreeString(path);
  return *stream ? S_OK : E_FAIL;
}

STDMETHODIMP CArtworkSource::OpenQueryArtwork(IMediaItem* query, IStream** stream) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  return FirstOfQuery(query, [&](IMediaItem* item) { return OpenItemArtwork(item, stream); });
}

// A null source means the playing item. Both outputs are zeroed again on failure, whatever
// FindArtworkInstance had written.
STDMETHODIMP CArtworkSource::GetArtworkInstance(const WCHAR* source, int* instance, int* size) {
  if (!instance || !size) return E_POINTER;
  *instance = *size = 0;
  IMediaItem* item = ArtworkItemFor(source);
  if (!item) return E_FAIL;
  const HRESULT found = FindArtworkInstance(item, instance, size);
  item->Release();
  if (FAILED(found)) *instance = *size = 0;
  return found;
}

STDMETHODIMP CArtworkSource::OpenArtworkInstance(const WCHAR* source, int instance, IStream** stream) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  IMediaItem* item = ArtworkItemFor(source);
  if (!item) return E_FAIL;
  const HRESULT opened = OpenEmbeddedArtwork(item, instance, stream);
  item->Release();
  return opened;
}

STDMETHODIMP CArtworkSource::FindArtworkFile(IMediaItem* item, BSTR* path) { return ::FindArtworkFile(item, path); }

HRESULT CreateArtworkSource(REFIID riid, void** out) { return HandOut(new CArtworkSource, riid, out); }
