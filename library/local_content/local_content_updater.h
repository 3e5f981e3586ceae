// One updater: the state behind a "ZonbrelPlayListUpdater" window, and the steps its messages and
// timers run. The scan tool runs the same steps in a loop, without waiting for timers.
#pragma once
#include <aygshell.h>
#include <windows.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "local_content.h"
#include "local_content_scan.h"
#include "tag_read_ahead.h"

class CPlaylist;

class CLocalContentUpdater {
 public:
  CLocalContentUpdater(HWND window, CPlaylist* playlist, const LocalContentWorker& worker, LONG* hold);
  ~CLocalContentUpdater();

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  CFolderScan& Scan() { return scan_; }
  CPlaylist* Playlist() { return playlist_; }

  void Start();
  void ScanStep();
  // Validates entries from the next one on until `budgetMs` pass (0: no limit) or input waits;
  // true when entries are left to validate.
  bool ValidateStep(DWORD budgetMs);
  // The scan reached its end: the library hears that it is complete.
  void FinishScan();
  // While folders are still being listed: queues the listed entries for the tag reader and
  // stores those it has read already, from the next one on, stopping at the first it has not
  // (or where a batch ends), so that reading begins with the first folder rather than the last.
  void StoreReadEntries();
  // GetScanProgress of the folder scan, or all of it while the list is to start over.
  int ScanProgress() const;
  // Entries written that the library has not got into its file yet (see GetListUnsaved).
  int Unsaved();

 private:
  struct DeferredRemoval {
    std::u16string folder;
  };
  void Schedule(UINT_PTR timer, UINT delayMs);
  void OnTimer(UINT_PTR timer);
  void OnFileChange(const FILECHANGEINFO& info);
  void OnListChange(UINT message, WPARAM wParam, LPARAM lParam);
  void RemovePath(LPCWSTR path, BOOL folder);
  // The folder and all below it become pending in the scan, which is scheduled.
  void ScanFolder(LPCWSTR folder);
  void InsertSorted(LPCWSTR path);
  // Queues the entries from *fed on whose tags are to be read, as far ahead as the reader goes.
  void FeedReadAhead(int* fed);
  // Counts an entry written to the library; true when that ended the batch (the library is
  // then busy until its analysis thread has committed it).
  bool EntryWritten();
  // Drops from the unsaved count what the library has since committed to its file.
  void ForgetStored();
  // Entry `index`, which the library does not hold as it is: stored from its tags read ahead.
  bool StoreUnread(int index, const std::u16string& path);
  void Register();
  void Unregister();
  bool Held() const { return *hold_ > 0; }
  DWORD Options() const { return options_; }

  HWND window_;
  CPlaylist* playlist_;
  DWORD options_;
  std::u16string path_;
  std::u16string filter_;
  BOOL subfolders_;
  DWORD minimumSize_;
  int next_ = 0;
  LONG runState_ = 1;
  int validated_ = 0;      // entries written in the batch now open
  DWORD batchBegan_ = 0;   // when its first entry was written
  int unsaved_ = 0;        // entries written since the library's commit count stood at unsavedAt_
  LONG unsavedAt_ = 0;
  LONG* hold_;
  bool notifying_ = false;
  CFolderScan scan_;
  // Listed files the library does not hold as they are: read without asking it again.
  std::unordered_set<std::u16string> unread_;
  std::unique_ptr<CTagReadAhead> readAhead_;
  std::vector<DeferredRemoval> removals_;
};
