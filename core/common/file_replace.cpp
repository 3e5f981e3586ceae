// Whole-file replacement. The new contents are written whole to a file beside the target first;
// CopyFileW then puts a copy in the target's place in one step, so that a process killed at any
// moment leaves the earlier or the new contents under the target's name. Moving the old file
// aside and the new one in would leave a moment with no file of that name. Nothing reads the
// file beside it back. It is made as temporary, the program's scratch: the device lists it to
// nobody, and what a killed save left there goes once its program has, at the next listing of
// its folder. Nothing else beside a file is ever removed (a user's "list.m3u.new" is the user's).
#include "core/common/file_replace.h"

#include <mutex>
#include <string>

namespace {

// A handle that is closed at the end of its scope unless it was closed (and checked) already.
class FileHandle {
 public:
  explicit FileHandle(HANDLE h) : handle_(h) {}
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  BOOL Close() {
    HANDLE h = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h);
  }

 private:
  HANDLE handle_;
};

BOOL WriteTemporary(const std::u16string& temp, const void* data, DWORD size) {
  FileHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr));
  if (!file.valid()) return FALSE;
  DWORD written = 0;
  BOOL ok = size == 0 || WriteFile(file.get(), data, size, &written, nullptr);
  if (ok && written != size) {
    SetLastError(ERROR_DISK_FULL);
    ok = FALSE;
  }
  ok = ok && FlushFileBuffers(file.get());
  if (!file.Close()) ok = FALSE;
  return ok;
}

// Replacements of the program take turns: two saves of one file would share the file beside it.
std::mutex& ReplaceTurn() {
  static auto* turn = new std::mutex;
  return *turn;
}

// The file beside the target that a replacement writes first.
std::u16string TemporaryName(const std::u16string& target) { return target + u".zonbrel-saving"; }

// Keeps the caller's error code across the clean-up calls.
BOOL FailKeepingError(const std::u16string& doomed) {
  DWORD error = GetLastError();
  DeleteFileW(doomed.c_str());
  SetLastError(error);
  return FALSE;
}

}  // namespace

BOOL ReplaceFileContents(const WCHAR* path, const void* data, DWORD size) {
  if (!path || !*path || (!data && size)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD attributes = GetFileAttributesW(path);
  const bool existed = attributes != INVALID_FILE_ATTRIBUTES;
  // Writing over a folder or a read-only file would fail on the device too.
  if (existed && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const std::lock_guard turn(ReplaceTurn());
  const std::u16string target(path);
  const std::u16string temp = TemporaryName(target);
  if (!WriteTemporary(temp, data, size)) return FailKeepingError(temp);
  if (!CopyFileW(temp.c_str(), path, FALSE)) return FailKeepingError(temp);
  DeleteFileW(temp.c_str());
  return TRUE;
}

void ForgetUnfinishedReplace(const WCHAR* path) {
  if (!path || !*path) return;
  const DWORD error = GetLastError();  // the reader's own, kept
  // A listing of the folder clears the scratch files of programs that are gone, this save's file
  // beside the target among them, and what the device's own copying onto the file left there.
  WIN32_FIND_DATAW found;
  const HANDLE listing = FindFirstFileW((TemporaryName(path) + u"*").c_str(), &found);
  if (listing != INVALID_HANDLE_VALUE) FindClose(listing);
  SetLastError(error);
}
