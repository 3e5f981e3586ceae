// Moving the library's database to another folder: the connection closes, a second thread
// renames the file or, across volumes or over an existing file, copies it; the caller's
// progress is fed from the sizes every 500 ms, and the library opens again where the file is.
// Progress stops where a move fails: only a library open at its new place reaches 100.
// A copy is written under a temporary name, checked byte for byte and only then put in place;
// the source goes last, so a move that fails half way leaves the library where it was.
// A failed move leaves the error of the step that failed (a full store, say) for the caller.
#include <memory>

#include "media_library.h"
#include "wide_text.h"

namespace {

constexpr DWORD kPollMs = 500;
constexpr DWORD kCompareChunk = 64 * 1024;

struct FileMove {
  std::u16string from;
  std::u16string to;
  std::u16string partial;  // the copy while it is being written
  bool moved = false;
  DWORD error = 0;  // of the step that failed
};

bool FileSize(const std::u16string& path, ULONGLONG* size) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  *size = (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
  return true;
}

bool SameBytes(const std::u16string& a, const std::u16string& b) {
  HANDLE first = CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE second = CreateFileW(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  bool same = first != INVALID_HANDLE_VALUE && second != INVALID_HANDLE_VALUE;
  std::unique_ptr<BYTE[]> one(new BYTE[kCompareChunk]), two(new BYTE[kCompareChunk]);
  while (same) {
    DWORD readOne = 0, readTwo = 0;
    same = ReadFile(first, one.get(), kCompareChunk, &readOne, nullptr) &&
           ReadFile(second, two.get(), kCompareChunk, &readTwo, nullptr) && readOne == readTwo &&
           std::equal(one.get(), one.get() + readOne, two.get());
    if (readOne == 0) break;
  }
  if (first != INVALID_HANDLE_VALUE) CloseHandle(first);
  if (second != INVALID_HANDLE_VALUE) CloseHandle(second);
  return same;
}

// Copies the source beside the destination, checks the copy, puts it in place, and only then
// deletes the source.
bool CopyThenDelete(FileMove& move) {
  DeleteFileW(move.partial.c_str());
  if (!CopyFileW(move.from.c_str(), move.partial.c_str(), FALSE)) {
    move.error = GetLastError();
    DeleteFileW(move.partial.c_str());
    return false;
  }
  if (!SameBytes(move.from, move.partial)) {
    move.error = ERROR_WRITE_FAULT;
    DeleteFileW(move.partial.c_str());
    return false;
  }
  DeleteFileW(move.to.c_str());
  if (!MoveFileW(move.partial.c_str(), move.to.c_str())) {
    move.error = GetLastError();
    DeleteFileW(move.partial.c_str());
    return false;
  }
  DeleteFileW(move.from.c_str());
  return true;
}

DWORD WINAPI MoveMain(LPVOID parameter) {
  auto* move = static_cast<FileMove*>(parameter);
  move->moved = MoveFileW(move->from.c_str(), move->to.c_str()) || CopyThenDelete(*move);
  return 0;
}

// Moves the file on a second thread, reporting 10 to 80 from the sizes while it runs.
bool MoveFileWithProgress(FileMove* move, LibraryMoveProgress progress, void* context) {
  ULONGLONG sourceSize = 0;
  FileSize(move->from, &sourceSize);
  HANDLE thread = CreateThread(nullptr, 0, MoveMain, move, 0, nullptr);
  if (!thread) {
    MoveMain(move);
  } else {
    while (WaitForSingleObject(thread, kPollMs) != WAIT_OBJECT_0) {
      ULONGLONG written = 0;
      if (progress && sourceSize > 0 && (FileSize(move->partial, &written) || FileSize(move->to, &written)) &&
          written <= sourceSize) {
        progress(static_cast<int>(10 + written * 70 / sourceSize), context);
      }
    }
    CloseHandle(thread);
  }
  if (progress && move->moved) progress(80, context);
  return move->moved;
}

}  // namespace

int CMediaLibrary::MoveLibrary(LPCWSTR newPath, LibraryMoveProgress progress, void* context) {
  if (!newPath || !*newPath) return 0;
  bool failed = false;
  auto report = [&](int percent) {
    if (progress && !failed) progress(percent, context);
  };
  report(0);
  bool success = false;
  DWORD error = 0;
  {
    CLibraryLock lock(this);
    if (zblib::EqualNoCase(newPath, path_)) {
      report(100);  // already there: nothing else happens
      return 1;
    }
    if (db_) {
      report(5);
      DWORD batches = 0;
      EndBatches(&batches);
      report(10);
      FinalizeStatements();
      db_->Close();
      FileMove move{path_, newPath, std::u16string(newPath) + u".moving"};
      bool moved = true;
      if (GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES) {
        moved = MoveFileWithProgress(&move, progress, context);
        error = move.error;
        // A journal left beside a cleanly closed database holds nothing to replay.
        if (moved) DeleteFileW((path_ + u"-journal").c_str());
      }
      if (moved) {
        writeSuspended_ = false;
        path_ = newPath;
      }
      failed = !moved;
      report(80);
      // Where the move failed, the library opens again where it was.
      success = OpenDatabase(false) && moved;
      failed = !success;
      report(90);
      ChangeMode(batches, 0);
      TellScanOpened(false);
    } else {
      EndBatches(nullptr);
      path_ = newPath;
      report(10);
      success = OpenDatabase(true);
      failed = !success;
      report(80);
      if (success) TellScanOpened(true);
      if (success) invalidations_ = 0;
      report(90);
    }
  }
  if (success && !writeSuspended_) {
    RaiseEvent(LIBEVENT_OPENED, u"", nullptr);
    ChangeMode(0, LIBMODE_SUSPENDED);
  }
  if (success) report(100);
  if (!success) SetLastError(error ? error : ERROR_GEN_FAILURE);
  return success ? 1 : 0;
}
