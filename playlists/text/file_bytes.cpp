// Reading a whole file through the platform's file calls, up to the bound of a list.
#include "file_bytes.h"

namespace {

void SayNotRead(LPCWSTR path, LPCWSTR why, unsigned number) {
  WCHAR line[MAX_PATH + 96];
  wsprintfW(line, why, path, number);
  OutputDebugStringW(line);
}

}  // namespace

bool ReadFileBytes(LPCWSTR path, std::vector<BYTE>& bytes) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // A file that is not there is no news (the recent list before its first save); one that is
    // there and cannot be opened (no regular file, say) is told.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      SayNotRead(path, u"Not read: %.260s cannot be opened (error %u)\r\n", static_cast<unsigned>(error));
      SetLastError(error);
    }
    return false;
  }
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  const bool tooLarge = high != 0 || (size != INVALID_FILE_SIZE && size > kMostListFileBytes);
  bool read = size != INVALID_FILE_SIZE && !tooLarge;
  if (read && size > 0) {
    bytes.resize(size);
    DWORD got = 0;
    read = ReadFile(file, bytes.data(), size, &got, nullptr) && got == size;
  }
  CloseHandle(file);
  if (tooLarge) {
    SayNotRead(path, u"Not read: %.260s is larger than a list may be (%u MB)\r\n",
               static_cast<unsigned>(kMostListFileBytes >> 20));
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  }
  return read;
}
