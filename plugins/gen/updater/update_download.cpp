// A download's file while it arrives, and the transfer that writes it (see plugin_updater.h).
#include "plugins/gen/updater/plugin_updater.h"

// Holds a download's part file open for writing. OpenUnfinishedDownload creates the file and hands
// back a shared owner. DownloadTransfer streams the URL's bytes into that handle, bounded by
// kMostDownloadBytes and passing the download's complete flag. Close flushes, then closes.
UnfinishedDownload::~UnfinishedDownload() {
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

// Reports whether the flush stored the data. Resetting the handle keeps the destructor from
// closing it twice; a second call returns false.
bool UnfinishedDownload::Close() {
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool stored = FlushFileBuffers(file) != FALSE;
  CloseHandle(file);
  file = INVALID_HANDLE_VALUE;
  return stored;
}

// CREATE_ALWAYS truncates any earlier part file. Share mode 0 keeps others from opening it while
// held.
std::shared_ptr<UnfinishedDownload> OpenUnfinishedDownload(const std::u16string& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  auto download = std::make_shared<UnfinishedDownload>();
  download->file = file;
  return download;
}

Transfer DownloadTransfer(GenModule& record, const std::u16string& url, std::shared_ptr<UnfinishedDownload> download) {
  // The lambda holds its own shared_ptr, so the file stays open while a left transfer runs, even
  // after the caller lets go.
  return [&record, url, download](HANDLE cancel, std::atomic<DWORD>* received) {
    return FetchUrlToSink(
        record, url, {},
        [file = download->file, received](const BYTE* data, DWORD size) {
          DWORD written = 0;
          *received += size;
          return WriteFile(file, data, size, &written, nullptr) && written == size;
        },
        kMostDownloadBytes, &download->complete, cancel);
  };
}
