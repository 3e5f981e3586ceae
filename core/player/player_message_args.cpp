// The argument checks and the bounded text copies that every message handler shares.
#include <cstring>

#include "core/player/player_core.h"
#include "core/player/player_message_table.h"
#include "media_list.h"
#include "medialist.h"
#include "playlist.h"

namespace {
// Passed to RequestFlush as both value and mask when an export starts, then as the mask with value
// 0 when it ends.
constexpr DWORD kLibraryExporting = 8;
}  // namespace

// Example: inSize 6 gives 3 characters to search, so "ab\0" is accepted and "abc" with no
// terminator gives null. An odd size such as 7 still searches 3 characters.
LPCWSTR InText(const PlayerMessage& m) {
  auto* text = static_cast<LPCWSTR>(m.in);
  if (!text) return nullptr;
  if (m.inSize == 0) return text;
  const size_t chars = m.inSize / sizeof(WCHAR);
  for (size_t i = 0; i < chars; ++i)
    if (text[i] == 0) return text;
  return nullptr;
}

// Example: "hello" into 8 bytes gives room 4, so 3 characters are copied, "hel\0" is written and
// the answer is false. A buffer of 0 or 1 byte gives room 0 and nothing is written.
bool CopyText(std::u16string_view text, void* out, UINT outBytes) {
  const size_t room = outBytes / sizeof(WCHAR);
  if (!out || room == 0) return false;
  const size_t chars = text.size() < room ? text.size() : room - 1;
  auto* target = static_cast<WCHAR*>(out);
  memcpy(target, text.data(), chars * sizeof(WCHAR));
  target[chars] = 0;
  return chars == text.size();
}

// Example: "hi" needs 6 bytes, so a 5-byte buffer is left untouched and the answer is false.
bool CopyTextIfFits(std::u16string_view text, void* out, UINT outBytes) {
  if (!out || (text.size() + 1) * sizeof(WCHAR) > outBytes) return false;
  return CopyText(text, out, outBytes);
}

// The flush flag is cleared and the exported list released on every path after the flag was set,
// including a failed export or append.
HRESULT ExportPlaylistInto(CPlayerCore& core, CPlaylist* playlist, IMediaList* target) {
  if (!playlist || !target) return E_FAIL;
  IMediaLibraryLink* library = core.GetLibraryLink();
  if (library) library->RequestFlush(kLibraryExporting, kLibraryExporting);
  IMediaList* exported = nullptr;
  HRESULT result = playlist->ExportToMediaList(&core, &exported);
  if (SUCCEEDED(result) && exported) result = target->AppendList(exported, TRUE);
  if (exported) exported->Release();
  if (library) library->RequestFlush(0, kLibraryExporting);
  return SUCCEEDED(result) && exported ? S_OK : E_FAIL;
}

// When the first pointer-sized word at out is non-null, out itself is taken as the caller's list
// and no reference is added. When it is null, the word becomes the slot for a new list. A missing
// or short out leaves get() null.
ListTarget::ListTarget(const PlayerMessage& m) {
  if (!m.out || m.outSize < sizeof(void*)) return;
  auto** word = static_cast<IMediaList**>(m.out);
  if (*word) {
    list_ = static_cast<IMediaList*>(m.out);
    return;
  }
  slot_ = word;
  list_ = CreateMediaList();
}

// Only a list this target made and did not hand over is released; Finish clears list_ once the
// list has gone to the caller's slot.
ListTarget::~ListTarget() {
  if (slot_ && list_) list_->Release();
}

// A negative answer leaves the caller's word null, and the destructor drops the new list.
int ListTarget::Finish(int answer) {
  if (slot_ && list_ && answer >= 0) {
    *slot_ = list_;
    list_ = nullptr;
  }
  return answer;
}
