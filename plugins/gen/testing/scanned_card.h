// Test support for plug-ins that work on the media library: encoded files on the card, scanned
// into the library of a running core (so the library's events reach the plug-ins listening while
// the files are stored), further plug-in records started beside the one under test, and the
// library's items and lists read back by source.
#pragma once
#include <oleauto.h>

#include <string>
#include <vector>

#include "core/window/control_message.h"
#include "library/object/medialibrary.h"
#include "library/queries/medialist.h"
#include "local_content.h"
#include "plugins/gen/player_window.h"
#include "plugins/gen/testing/encoded_media.h"

namespace zb::testing {

class ScannedCardTest : public GenCoreTest {
 protected:
  void Encode(const std::vector<MediaFile>& files) {
    for (const MediaFile& m : files) {
      std::string why;
      ASSERT_TRUE(EncodeMedia(device_.card(), m, &why)) << m.file << ": " << why;
    }
  }
  // The core with plug-in `index`, told that the player's start-up is over.
  void StartPlugin(int index) {
    StartCore(index);
    record_->CommandHook(GEN_CMD_PLAYER_STARTED, nullptr, 0, nullptr, 0);
  }
  // Another plug-in's record on the same core, started the same way and stopped at tear-down.
  void StartAlso(int index) {
    GenModule& other = GenRecordAt(index);
    Share(other);
    other.Init();
    if (other.CommandHook) other.CommandHook(GEN_CMD_PLAYER_STARTED, nullptr, 0, nullptr, 0);
    others_.push_back(&other);
  }
  // A record that only reads its settings, like the browser's for the search.
  void Share(GenModule& other) {
    other.hostCallback = PlayerCallback;
    other.hDllInstance = GetModuleHandleW(nullptr);
    other.hwndParent = window_.Handle();
  }
  void TearDown() override {
    for (GenModule* other : others_) other->Quit();
    others_.clear();
    GenRecordAt(kBrowserPlugin).hostCallback = nullptr;
    GenCoreTest::TearDown();
  }

  // The card scanned into the library of the running core; the number of files found.
  int ScanCard() { return RunLocalContentScan(u"\\Storage Card", nullptr, nullptr); }

  // The library's item for a card file (null when there is none); the caller releases it.
  IMediaItem* LibraryItem(const std::string& file) {
    const std::u16string path = CardFile(file);
    IMediaItem* item = nullptr;
    PlayerCallback(PLAYER_MSG_GET_ITEM_BY_PATH, const_cast<char16_t*>(path.c_str()),
                   static_cast<UINT>((path.size() + 1) * sizeof(char16_t)), &item, sizeof item);
    return item;
  }

  // An empty query item of the library; the caller releases it.
  static IMediaItem* NewQuery() {
    IMediaItem* query = nullptr;
    PlayerCallback(PLAYER_MSG_CREATE_QUERY_ITEM, nullptr, 0, &query, sizeof query);
    return query;
  }
  // A 4-byte instance of a query's control tag; -1 when it is not there.
  static LONG QueryWord(IMediaItem* query, DWORD tag, DWORD instance) {
    LONG value = -1;
    DWORD size = sizeof value;
    return SUCCEEDED(query->GetInstance(tag, instance, &value, &size)) && size == sizeof value ? value : -1;
  }

  // The stand-in main window answers the API requests of the command message (shuffle, the
  // candidate's index, play entry n) as the player's main window does.
  void AnswerApiRequests() {
    standInProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongW(window_.Handle(), GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ApiWindowProc)));
  }
  static LRESULT CALLBACK ApiWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The stand-in still records the request.
    const LRESULT recorded = CallWindowProcW(standInProc_, window, message, wParam, lParam);
    return message == WM_ZB_COMMAND && lParam == ZB_CMDSRC_API ? RunRemoteCommand(window, wParam) : recorded;
  }
  inline static WNDPROC standInProc_ = nullptr;

  // The card files of a list in its order, by their names relative to the card.
  static std::vector<std::string> Files(IMediaList* list) {
    std::vector<std::string> files;
    DWORD count = 0;
    if (!list || FAILED(list->GetCount(&count))) return files;
    for (DWORD i = 0; i < count; ++i) {
      IMediaItem* item = nullptr;
      BSTR source = nullptr;
      if (SUCCEEDED(list->GetItem(static_cast<LONG>(i), &item)) && item && SUCCEEDED(item->GetSource(&source)) && source) {
        std::string name;
        for (const char16_t* c = source + std::char_traits<char16_t>::length(u"\\Storage Card\\"); *c; ++c)
          name += *c == u'\\' ? '/' : static_cast<char>(*c);
        files.push_back(name);
      }
      SysFreeString(source);
      if (item) item->Release();
    }
    return files;
  }

  std::vector<GenModule*> others_;
};

}  // namespace zb::testing
