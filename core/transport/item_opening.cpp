// Making an item current: the decoder, stream source and output are bound for its path, its
// media item is looked up (or derived from the file name), and the plug-ins, the visualisation
// and the now-playing display hear of it.
#include <string>

#include "core/common/name_as_title.h"
#include "core/player/core_media_library.h"
#include "core/modules/decoder_choice.h"
#include "core/common/named_events.h"
#include "core/player/player_core.h"
#include "core/interface/player_events.h"
#include "core/transport/transport_neighbours.h"
#include "core/output/output_registry.h"
#include "media_item.h"
#include "playlist.h"

namespace {

constexpr int kUiCommandNowPlayingText = 6;
constexpr int kUiCommandNowPlayingItem = 21;

// An item with no title of its own (a stream, say) is shown by the title its playlist entry was
// given (a feed's episode, a playlist's "#EXTINF"), not by its address; a title that is only the
// path, its start or its last part is no such title.
void GiveEntryTitle(IMediaItem* item, const std::u16string& path, LPCWSTR title) {
  if (!item || !title || !*title) return;
  const std::u16string_view given(title);
  const size_t name = LastNameStart(path);
  if (path.starts_with(given) || (name > 0 && (given == path.substr(name) || given == FileNameAsTitle(path)))) return;
  for (DWORD tag : {TAG_SONG_TITLE, TAG_DISPLAY_TITLE}) {
    BOOL present = FALSE;
    if (SUCCEEDED(item->HasTag(tag, &present)) && present) return;
  }
  item->SetString(TAG_DISPLAY_TITLE, title);
}

}  // namespace

IMediaItem* LookUpItem(IMediaLibraryLink* library, LPCWSTR path, LPCWSTR title, const DecModule* record,
                       bool episode) {
  IMediaItem* item = nullptr;
  if (library && FAILED(library->FindItem(path, &item, 0))) item = nullptr;
  if (item) return item;
  item = static_cast<IMediaItem*>(CreateMediaItem());
  if (!item) return nullptr;
  const std::u16string file = path;
  if (file.starts_with(u'\\')) {
    // Not in the library yet (its entry is stored behind the scenes): the file's own tags, read
    // as the library reads them, so that the skin's tag lines show the item as its title does.
    InputSource* reader = FileReaderSource();
    if (FAILED(ReadItemTags(item, path, record)) && reader && reader->ReadInfo) {
      CSourceCopy copy;
      copy.Reset(reader);
      if (InputSource* read = copy.get()) read->ReadInfo(read, path, item);
    }
  }
  GiveEntryTitle(item, file, title);
  // Opened from a feed, it is a podcast's episode whatever its stream's tags say: the plug-ins
  // that treat podcasts apart (resumed, kept, skipped while shuffling) know it by the flag.
  if (episode) item->SetInt(TAG_ITUNES_PODCAST_FLAG, 1);
  return item;
}

void CPlayerCore::BindDecoder(LPCWSTR path, DecModule** outRecord, InputSource** outSource, OutputModule** outOutput) {
  std::u16string choicePath = path ? path : u"";
  if (!outRecord) choicePath += openSuffix_;
  const LPCWSTR choice = path ? choicePath.c_str() : nullptr;
  DecModule* record = ChooseDecoder(choice);
  if (!record) record = PlaylistProbeRecord();
  InputSource* source = ChooseSource(choice);
  OutputModule* output = &WaveWriterModule;
  output->hwndParent = window_;

  if (outRecord) {
    // The host words only: the record may be playing another item through its own source.
    *outRecord = record;
    if (outSource) *outSource = source;
    if (outOutput) *outOutput = output;
    FillHostWords(record);
    return;
  }
  // A registered source is never read itself; the decoder reads a copy that lives until the
  // next binding. A decoder still playing would read on from the copy replaced here.
  if (IsPlaying()) Stop(FALSE);
  boundSource_.Reset(source);
  BindDecoderRecord(record, boundSource_.get(), output);
}

void CPlayerCore::OpenItem(LPCWSTR path, LPCWSTR title) {
  // Not while the decoder opens another item through the source this would replace.
  if (DeferUntilOpened(kAfterOpenItem, path, title)) return;
  // What plays stops first, under its own path (its resume entry) and before its source goes.
  if (IsPlaying()) Stop(FALSE);
  {
    CSectionLock hold(pathLock_);
    if (path) {
      currentPath_ = path;
      lastPosition_ = -1;
      restartPosition_ = -1;
    }
  }
  const std::u16string current = GetCurrentPath();
  BindDecoder(current.c_str(), nullptr, nullptr, nullptr);
  SetVolume(-666);

  UpdateLibraryEntry(GetMediaLibrary(), current.c_str(), decoder_.load());
  if (currentItem_) currentItem_->Release();
  const int index = playlist_->GetCurrentIndex();
  const bool episode = playlist_->IsItemEpisode(index) && playlist_->GetItemPath(index) == current;
  currentItem_ = LookUpItem(library_, current.c_str(), title, decoder_.load(), episode);

  RaiseNamedEvent(u"Zonbrel/Context/Switch");
  DispatchToHooks(PLAYER_EVENT_ITEM_OPENED, currentItem_, sizeof(DWORD), nullptr, nullptr);
  visHost_->SetArtwork(currentItem_);

  if (!path && !title) {
    SendUiCommand(kUiCommandNowPlayingText, nullptr);
    // The title line keeps what it shows; the tag lines show the item opened again.
    SendUiCommand(kUiCommandNowPlayingItem, currentItem_);
    return;
  }
  std::u16string text = PlaylistNumberPrefix(playlist_->GetCurrentIndex());
  text += title && *title ? title : current;
  SendUiCommand(kUiCommandNowPlayingText, const_cast<LPWSTR>(text.c_str()));
  SendUiCommand(kUiCommandNowPlayingItem, currentItem_);
}
