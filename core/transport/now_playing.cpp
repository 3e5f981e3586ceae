// The periodic now-playing refresh: the title line with its playlist number and length, the time
// elements, the play/pause elements and what it learns of the playing
// entry written back into the playlist.
#include <optional>
#include <string>

#include "core/common/name_as_title.h"
#include "core/interface/player_events.h"
#include "core/modules/decoder_choice.h"
#include "core/player/player_core.h"
#include "core/settings/settings.h"
#include "core/transport/transport_neighbours.h"
#include "library/items/mediaitem.h"
#include "playlist.h"
#include "skin/state/skin_state.h"

namespace {

constexpr int kUiTitle = 6, kUiScrollTitle = 1, kUiNowPlayingItem = 21, kUiClockTick = 27;
constexpr int kTitleChars = 1024;

struct NowPlayingMemory {
  const CPlayerCore* core = nullptr;  // whose display this is: another core starts afresh
  // The idle item whose resume position the time elements show (empty: none); none at all while
  // something plays, so that the first idle refresh after it shows the stopped state.
  std::optional<std::u16string> shownPath = std::u16string();
  // The entry whose tags the stopped view shows when it is not the item open (another list was
  // chosen; empty: the list has no current entry); none while the open item's tags show.
  std::optional<std::u16string> otherEntry;
};

NowPlayingMemory& Memory() {
  static NowPlayingMemory memory;
  return memory;
}

// The resume position the time elements show for an item not yet playing; -1 for none.
LONG IdleResumePosition(CPlayerCore* core) {
  DWORD wanted = 0;
  UINT size = sizeof wanted;
  if (core->DispatchToHooks(PLAYER_EVENT_RESUME_MODE, nullptr, 0, &wanted, &size) < 0) {
    CSettings* settings = GetSettings();
    wanted = settings ? settings->autoResume : 0;
  }
  if (!wanted) return -1;
  LONG position = -1;
  size = sizeof position;
  if (core->DispatchToHooks(PLAYER_EVENT_RESUME_POSITION, nullptr, 0, &position, &size) < 0) position = core->GetResumePosition();
  return position;
}

// The tags of a list's entry that is not the item open, read for the view alone: the item is not
// opened, so that the volume, the resume positions and the bookmarks stay as they are.
void ShowOtherEntryTags(CPlayerCore* core, CPlaylist* playlist, int index, const std::u16string& path) {
  IMediaItem* item = nullptr;
  if (index >= 0) {
    DecModule record{};
    // Only a file's tags are read: a stream's decoder may be known only from the stream itself.
    const DecModule* chosen = path.starts_with(u'\\') ? ChooseDecoder(path.c_str()) : nullptr;
    if (chosen) {
      record = *chosen;
      // The record's own source may be bound to the item open, which could be of another kind.
      record.source = ChooseSource(path.c_str());
    }
    const std::u16string name = playlist->GetItemDisplayName(index);
    item = LookUpItem(core->GetLibraryLink(), path.c_str(), name.c_str(), record.source ? &record : nullptr,
                      playlist->IsItemEpisode(index));
  }
  core->SendUiCommand(kUiNowPlayingItem, item);
  if (item) item->Release();
}

// While nothing plays the view follows the playlist: the current entry with its number, its
// tags, and "n of m" as entries come and go. A restored Local Content list fills after the skin
// shows, and the entry opened at start was opened before there was a skin to show it. Another
// list chosen shows its own entry, and a list without one (cleared) shows no title and no tags.
void ShowIdleEntry(CPlayerCore* core, CSkinState* state) {
  CPlaylist* playlist = core->GetPlaylist();
  if (!state || !state->GetSkin() || !playlist) return;
  const int index = playlist->GetCurrentIndex(), count = playlist->GetCount();
  const std::u16string entry = index >= 0 ? playlist->GetItemPath(index) : std::u16string();
  const std::u16string open = core->GetCurrentPath();
  // Before anything was opened the start's own text stays until the list has an entry.
  const bool isOpen = index >= 0 ? _wcsicmp(entry.c_str(), open.c_str()) == 0 : open.empty();
  NowPlayingMemory& memory = Memory();
  const bool tagsShown = isOpen ? !memory.otherEntry : memory.otherEntry == entry;
  if (index == state->GetShownIndex() && count == state->GetShownCount() && tagsShown) return;
  if (index < 0 && isOpen) {
    core->SendUiCommand(kUiTitle, nullptr);
    return;
  }
  std::u16string text;
  if (index >= 0) {
    const std::u16string name = playlist->GetItemDisplayName(index);
    text = PlaylistNumberPrefix(index) + (name.empty() ? entry : name);
  }
  core->SendUiCommand(kUiTitle, text.data());
  if (tagsShown) return;
  if (isOpen) {
    memory.otherEntry.reset();
    core->SendUiCommand(kUiNowPlayingItem, core->GetCurrentItem());
  } else {
    memory.otherEntry = entry;
    ShowOtherEntryTags(core, playlist, index, entry);
  }
}

void ShowIdle(CPlayerCore* core, CSkinState* state) {
  ShowIdleEntry(core, state);
  NowPlayingMemory& memory = Memory();
  // The item open's resume position is none of another list's entry.
  const std::u16string path = memory.otherEntry ? std::u16string() : core->GetCurrentPath();
  if (memory.shownPath && _wcsicmp(path.c_str(), memory.shownPath->c_str()) == 0) return;
  memory.shownPath = path;
  const LONG position = path.empty() ? -1 : IdleResumePosition(core);
  if (state) {
    if (position >= 0) {
      const int seconds = position / 1000;
      state->UpdateTrackTimeElements(-1, seconds / 3600, seconds % 3600 / 60, seconds % 60);
    } else {
      state->UpdateTrackTimeElements(0, 0, 0, 0);
    }
    state->UpdatePlayPauseElements();
  }
}

// The title and length of the playing entry: the file name and the decoder's length, or, with
// "readTitles" on, the item's formatted title and its Length tag.
std::u16string TitleAndLength(CPlayerCore* core, DecModule* decoder, int* length) {
  CSettings* settings = GetSettings();
  const int decoderLength = decoder->GetLength ? decoder->GetLength() : 0;
  *length = decoderLength;
  const std::u16string path = core->GetCurrentPath();
  if (!settings || !settings->readTitles) {
    return FileNameAsTitle(path);
  }
  std::u16string title;
  if (IMediaItem* item = core->GetCurrentItem()) {
    BSTR formatted = nullptr;
    LONG missing = 0;
    if (SUCCEEDED(item->FormatTitle(MEDIAITEM_TITLE_FORMAT, kTitleChars, settings->songTitleFormat, &formatted, &missing)) && formatted)
      title = formatted;
    if (formatted) SysFreeString(formatted);
    LONG tagged = -1;
    if (SUCCEEDED(item->GetInt(TAG_LENGTH, &tagged)) && tagged >= 0) {
      *length = tagged;
    } else if (decoderLength > 0) {
      item->SetInt(TAG_LENGTH, decoderLength);
    }
  }
  if (title.empty() && decoder->GetFileInfo) {
    WCHAR text[kTitleChars] = u"";
    int infoLength = -1;
    decoder->GetFileInfo(nullptr, nullptr, text, &infoLength);
    text[kTitleChars - 1] = 0;
    title = text;
    *length = infoLength;
  }
  return title;
}

void ShowPlaying(CPlayerCore* core, CSkinState* state, DecModule* decoder) {
  std::u16string text = PlaylistNumberPrefix(NowPlayingIndex(core));
  int length = 0;
  std::u16string title = TitleAndLength(core, decoder, &length);
  if (title.empty()) {
    title = u"Unknown Artist - Untitled";
  } else if (CPlaylist* playlist = core->GetPlaylist()) {
    playlist->SetItemInfo(-1, core->GetCurrentPath().c_str(), title.c_str(), length);
  }
  text += title;
  if (length > 0) {
    WCHAR tail[32];
    wsprintfW(tail, u" <%02i:%02i>", length / 60000, length % 60000 / 1000);
    text += tail;
  }
  core->SendUiCommand(kUiTitle, const_cast<WCHAR*>(text.c_str()));

  const int position = decoder->GetOutputTime ? decoder->GetOutputTime() : 0;
  if (state) {
    const int decoderLength = decoder->GetLength ? decoder->GetLength() : 0;
    const int seconds = position / 1000, lengthSeconds = decoderLength / 1000;
    state->UpdateTrackTimeElements(core->IsSeekable() ? lengthSeconds : -lengthSeconds, seconds / 3600,
                                   seconds % 3600 / 60, seconds % 60);
    state->UpdatePlayPauseElements();
  }
  // What plays shows its own tags; the list's entry is shown again once it stops.
  Memory().shownPath.reset();
  Memory().otherEntry.reset();
}

}  // namespace

std::u16string PlaylistNumberPrefix(int index) {
  if (index < 0) return {};
  WCHAR number[16];
  wsprintfW(number, u"%d. ", index + 1);
  return number;
}

int NowPlayingIndex(CPlayerCore* core) {
  CPlaylist* playlist = core ? core->GetPlaylist() : nullptr;
  const int index = playlist ? playlist->GetCurrentIndex() : -1;
  if (index < 0 || !core->IsPlaying()) return index;
  return _wcsicmp(playlist->GetItemPath(index).c_str(), core->GetCurrentPath().c_str()) == 0 ? index : -1;
}

void ShowNowPlaying(CPlayerCore* core) {
  if (!core) return;
  if (Memory().core != core) {
    Memory() = NowPlayingMemory();
    Memory().core = core;
  }
  CSkinState* state = core->GetSkinState();
  DecModule* decoder = core->GetDecoder();
  if (core->IsPlaying() && decoder)
    ShowPlaying(core, state, decoder);
  else
    ShowIdle(core, state);
  CSettings* settings = GetSettings();
  core->SendUiCommand(kUiClockTick, reinterpret_cast<void*>(static_cast<UINT_PTR>(GetTickCount())));
  core->SendUiCommand(kUiScrollTitle, reinterpret_cast<void*>(static_cast<UINT_PTR>(settings ? settings->scrollTitle : 0)));
}
