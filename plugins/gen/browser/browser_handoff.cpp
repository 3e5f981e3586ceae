// The navigation's hand-over to the player and the rows it makes of media lists.
#include "plugins/gen/browser/browser_handoff.h"

#include "core/common/name_as_title.h"
#include "core/interface/player_messages.h"
#include "plugins/gen/browser/browse_list.h"
#include "plugins/gen/browser/browse_window.h"
#include "plugins/gen/browser/browser_state.h"
#include "plugins/gen/player_window.h"

namespace {

// Sent to the main window as a press and then a release before the playlist is replaced.
constexpr WPARAM kStopAction = 4;
// The item's media type is compared with these two to choose icon 10 or 9. Any other type gets
// icon 0.
constexpr GUID kVideosType = {0x35B405E5, 0x6DB6, 0x457E, {0xB7, 0x9F, 0xBB, 0x24, 0xEE, 0xC5, 0xC9, 0xF4}};
constexpr GUID kImagesType = {0x5BB20836, 0xDC29, 0x4391, {0xB0, 0x36, 0x41, 0x7F, 0x56, 0xD7, 0xF3, 0xC7}};

HWND MainWindow() { return Browser().record ? Browser().record->hwndParent : nullptr; }

}  // namespace

// Runs in order: stop, hand over the list with its starting entry, then end the dialog with
// kEndedPlaying so ShowBrowser starts playing.
void RunPlaySequence(HWND dialog, IMediaList* list, int entry) {
  HWND main = MainWindow();
  SendMessageW(main, WM_ZB_COMMAND, kStopAction, ZB_CMDSRC_PRESS);
  SendMessageW(main, WM_ZB_COMMAND, kStopAction, ZB_CMDSRC_RELEASE);
  // The entry goes with the list as a whole word: the control message's request 124 has room
  // for 16 bits only, and a library holds more songs than that.
  DWORD start = static_cast<DWORD>(entry);
  // The list pointer itself is the input, so its size is a pointer's.
  CallBrowserPlayer(PLAYER_MSG_PLAY_MEDIA_LIST, list, sizeof list, &start, sizeof start);
  EndDialog(dialog, kEndedPlaying);
}

bool PlaylistIsLocalContent() {
  DWORD local = 0;
  // A failed call, or a zero answer, counts as not local.
  return CallBrowserPlayer(PLAYER_MSG_IS_LOCAL_CONTENT_PLAYLIST, nullptr, 0, &local, sizeof local) >= 0 && local;
}

void EnqueueList(IMediaList* list) {
  // A local-content playlist is replaced by the list. Any other playlist has the list added to it.
  CallBrowserPlayer(PlaylistIsLocalContent() ? PLAYER_MSG_PLAY_MEDIA_LIST : PLAYER_MSG_ENQUEUE_MEDIA_LIST, list,
                    sizeof list, nullptr, 0);
}

// For example, "Jazz" gives "Jazz added."
std::u16string AddedText(const std::u16string& rowText) { return (rowText.empty() ? u"Item" : rowText) + u" added."; }

void ShowAddedMessage(HWND dialog, const std::u16string& text) {
  HWND status = GetDlgItem(dialog, kStatusLine);
  SetWindowTextW(status, text.c_str());
  ShowWindow(status, SW_SHOWNA);
  LayOutBrowseWindow(dialog);
  SetTimer(dialog, kTimerAddedMessage, 2000, nullptr);
  // Status updates stop, so the message is not overwritten. kTimerAddedMessage hides it after two
  // seconds and restarts them.
  KillTimer(dialog, kTimerStatus);
}

std::u16string SourceOf(IMediaItem* item) {
  std::u16string source;
  BSTR text = nullptr;
  if (item && SUCCEEDED(item->GetSource(&text)) && text) source = text;
  // SysFreeString does nothing for a null string, which is what a failed call leaves.
  SysFreeString(text);
  return source;
}

std::u16string StringTag(IMediaItem* item, DWORD tag) {
  std::u16string value;
  BSTR text = nullptr;
  if (item && SUCCEEDED(item->GetString(tag, &text)) && text) value = text;
  SysFreeString(text);
  return value;
}

void FillFromMediaList(IMediaList* list, int linkIcon) {
  if (!list) return;
  DWORD count = 0;
  list->GetCount(&count);
  ReserveRows(static_cast<int>(count));
  IMediaList* links = nullptr;
  list->QueryInterface(IID_IMediaList, reinterpret_cast<void**>(&links));
  // The count only reserves rows. The loop runs until GetItem fails or yields no item.
  for (LONG i = 0;; ++i) {
    IMediaItem* item = nullptr;
    if (FAILED(list->GetItem(i, &item)) || !item) break;
    std::u16string text;
    for (DWORD tag : {kTagSongTitle, kTagDisplayTitle, kTagFileName}) {
      text = StringTag(item, tag);
      if (!text.empty()) break;
    }
    const std::u16string source = SourceOf(item);
    if (text.empty()) text = PathAsTitle(source);
    // Items with no title, display title, file name or path title get no row, so row numbers can
    // fall behind item numbers.
    if (!text.empty()) {
      BOOL link = FALSE;
      if (links) links->IsPlaylistItem(i, &link);
      if (link) {
        AppendRow(text, linkIcon, source);
      } else {
        GUID type{};
        const bool typed = SUCCEEDED(item->GetGuid(kTagMediaType, &type));
        // Rows that are not links carry no column 1.
        AppendRow(text, typed && IsEqualGUID(type, kVideosType) ? 10 : typed && IsEqualGUID(type, kImagesType) ? 9 : 0);
      }
    }
    item->Release();
  }
  if (links) links->Release();
}

void FillFromSongs(IMediaList* list, int icon) {
  if (!list) return;
  DWORD count = 0;
  list->GetCount(&count);
  ReserveRows(static_cast<int>(count));
  for (LONG i = 0;; ++i) {
    IMediaItem* item = nullptr;
    if (FAILED(list->GetItem(i, &item)) || !item) break;
    std::u16string text;
    for (DWORD tag : {kTagSongTitle, kTagDisplayTitle, kTagFileName}) {
      text = StringTag(item, tag);
      if (!text.empty()) break;
    }
    // The same fallback as FillFromMediaList, ending with the title made from the path.
    if (text.empty()) text = PathAsTitle(SourceOf(item));
    if (!text.empty()) AppendRow(text, icon);
    item->Release();
  }
}

bool ConfirmAndDelete(HWND dialog, const std::u16string& path) {
  // Returns false when the path is empty, the file is missing, the user answers No, or the
  // deletion fails.
  if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  WCHAR question[400];
  _snwprintf(question, 400, u"Are you sure you want to delete '%s'?", PathAsTitle(path).c_str());
  // _snwprintf leaves no terminator when the question fills the buffer, so one is forced.
  question[399] = 0;
  if (MessageBoxW(dialog, question, u"Confirm File Delete", MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  return DeleteFileW(path.c_str()) != FALSE;
}
