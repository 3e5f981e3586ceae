// The artwork source's streams over file handles. Positions stay below 2^31 as on the device; a
// region stream never reads outside its region, so a picture whose stated size runs past the
// file simply ends early.
#include "plugins/gen/artwork/artwork_streams.h"

#include <algorithm>
#include <vector>

#include "core/interface/artwork_source.h"

namespace {

// The bound 2^31 that seeks and sizes must stay inside.
constexpr LONGLONG kLimit = LONGLONG{1} << 31;

// The test is open at both ends, so -2^31 and 2^31 themselves are refused.
bool FitsIn31Bits(LONGLONG value) { return value > -kLimit && value < kLimit; }

// A zero move with FILE_CURRENT reads the position. Because INVALID_SET_FILE_POINTER can also be a
// real low half, only a set last error counts as failure, which yields -1. High 1 and low 0x10
// give 0x100000010.
LONGLONG FilePosition(HANDLE file) {
  LONG high = 0;
  const DWORD low = SetFilePointer(file, 0, &high, FILE_CURRENT);
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
  return static_cast<LONGLONG>(high) << 32 | low;
}

// Negative targets are refused before the call. The last error is cleared first, so a low half
// equal to INVALID_SET_FILE_POINTER is not taken for a failure.
bool MoveTo(HANDLE file, LONGLONG position) {
  if (position < 0) return false;
  LONG high = static_cast<LONG>(position >> 32);
  SetLastError(NO_ERROR);
  const DWORD low = SetFilePointer(file, static_cast<LONG>(position & 0xFFFFFFFF), &high, FILE_BEGIN);
  return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

// ReadFile's answer as the streams report it: all that was asked S_OK, less S_FALSE.
HRESULT ReadInto(HANDLE file, void* data, ULONG size, ULONG* read) {
  DWORD got = 0;
  const BOOL ok = ReadFile(file, data, size, &got, nullptr);
  if (read) *read = got;
  if (!ok) {
    const DWORD error = GetLastError();
    return error == ERROR_HANDLE_EOF ? S_FALSE : HRESULT_FROM_WIN32(error);
  }
  return got == size ? S_OK : S_FALSE;
}

}  // namespace

// Closes the owned handle unless it holds INVALID_HANDLE_VALUE.
CHandleStream::~CHandleStream() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

STDMETHODIMP CHandleStream::QueryInterface(REFIID riid, void** object) {
  return Answer(riid, object, {IID_IStream, IID_FileStream});
}

STDMETHODIMP CHandleStream::Commit(DWORD) {
  // The flush's result is ignored, so Commit answers S_OK whatever happens.
  FlushFileBuffers(file_);
  return S_OK;
}

// The AddRef gives the creator its one reference, which lets OpenFileStream return the new object
// as it is.
CFileStream::CFileStream(HANDLE file) : CHandleStream(file) { AddRef(); }

STDMETHODIMP CFileStream::Read(void* data, ULONG size, ULONG* read) {
  if (read) *read = 0;
  if (!data) return E_INVALIDARG;
  return ReadInto(file_, data, size, read);
}

STDMETHODIMP CFileStream::Write(const void* data, ULONG size, ULONG* written) {
  if (written) *written = 0;
  if (!data) return E_INVALIDARG;
  DWORD put = 0;
  if (!WriteFile(file_, data, size, &put, nullptr)) return HRESULT_FROM_WIN32(GetLastError());
  if (written) *written = put;
  return put == size ? S_OK : S_FALSE;
}

STDMETHODIMP CFileStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
  // The move is passed with no high part, so positions stay within 32 bits. The STREAM_SEEK_SET,
  // CUR and END values equal FILE_BEGIN, FILE_CURRENT and FILE_END, and any origin above FILE_END
  // is refused.
  if (!FitsIn31Bits(move.QuadPart) || origin > FILE_END) return E_INVALIDARG;
  SetLastError(NO_ERROR);
  const DWORD at = SetFilePointer(file_, static_cast<LONG>(move.QuadPart), nullptr, origin);
  if (at == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return HRESULT_FROM_WIN32(GetLastError());
  if (position) position->QuadPart = at;
  return S_OK;
}

STDMETHODIMP CFileStream::SetSize(ULARGE_INTEGER size) {
  // The current position is saved, the pointer is moved to the new end and the file is cut there,
  // then the old position is restored. The cut's error is captured first, because the restore
  // could overwrite the last error.
  if (size.QuadPart >= static_cast<ULONGLONG>(kLimit)) return E_INVALIDARG;
  const LONGLONG was = FilePosition(file_);
  if (was < 0 || !MoveTo(file_, static_cast<LONGLONG>(size.QuadPart))) return HRESULT_FROM_WIN32(GetLastError());
  const BOOL cut = SetEndOfFile(file_);
  const DWORD error = GetLastError();
  MoveTo(file_, was);
  return cut ? S_OK : HRESULT_FROM_WIN32(error);
}

// Copies from the current position through a buffer of at most 65535 bytes: a size of 100000 reads
// 65535 and then 34465. A zero size leaves the buffer empty, so nothing is copied and the answer
// is S_OK with zero counts.
STDMETHODIMP CFileStream::CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read, ULARGE_INTEGER* written) {
  if (read) read->QuadPart = 0;
  if (written) written->QuadPart = 0;
  if (!target) return E_INVALIDARG;
  std::vector<BYTE> buffer(static_cast<size_t>(std::min<ULONGLONG>(size.QuadPart, 65535)));
  ULONGLONG done = 0;
  while (done < size.QuadPart && !buffer.empty()) {
    const ULONG want = static_cast<ULONG>(std::min<ULONGLONG>(buffer.size(), size.QuadPart - done));
    ULONG got = 0, put = 0;
    const HRESULT r = ReadInto(file_, buffer.data(), want, &got);
    if (FAILED(r)) return r;
    if (read) read->QuadPart += got;
    // An empty read means the file has ended.
    if (got == 0) break;
    const HRESULT w = target->Write(buffer.data(), got, &put);
    // The written count is added before the failure check, so a partial write is still reported.
    if (written) written->QuadPart += put;
    if (FAILED(w)) return w;
    done += got;
    // A short read also means the end of the file, so the loop stops once those bytes are written.
    if (got < want) break;
  }
  return S_OK;
}

// `end_` is summed in 64 bits, so start 0xFFFFFF00 with length 0x200 gives 0x100000100 instead of
// wrapping. The result of the initial move is not checked.
CFileRegionStream::CFileRegionStream(HANDLE file, DWORD start, DWORD length)
    : CHandleStream(file), start_(start), end_(static_cast<LONGLONG>(start) + length) {
  MoveTo(file_, start_);
}

STDMETHODIMP CFileRegionStream::Read(void* data, ULONG size, ULONG* read) {
  if (read) *read = 0;
  if (!data) return E_INVALIDARG;
  const LONGLONG at = FilePosition(file_);
  // A position before the region fails. At or past `end_` the answer is S_FALSE with nothing read.
  if (at < start_) return E_FAIL;
  if (at >= end_) return S_FALSE;
  // A read clipped at the region's end is still whole; only a file that ends early is short.
  const ULONG want = static_cast<ULONG>(std::min<LONGLONG>(size, end_ - at));
  // For a region 1000 to 1500 at position 1400, a request for 300 asks the file for 100, and a
  // full 100 answers S_OK.
  return ReadInto(file_, data, want, read);
}

// The origins map onto the region: begin is `start_`, end is `end_`, and current is the file's own
// position. The position reported back counts from `start_`, so seeking 10 from the beginning of a
// region at 1000 puts the file at 1010 and reports 10.
STDMETHODIMP CFileRegionStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
  if (!FitsIn31Bits(move.QuadPart)) return E_INVALIDARG;
  LONGLONG base = 0;
  switch (origin) {
    case FILE_BEGIN: base = start_; break;
    case FILE_CURRENT: base = FilePosition(file_); break;
    case FILE_END: base = end_; break;
    default: return E_INVALIDARG;
  }
  // A negative base can only come from FilePosition's -1.
  if (base < 0) return HRESULT_FROM_WIN32(GetLastError());
  // A target below zero in the file is refused; Read, not Seek, enforces the region's limits.
  if (!MoveTo(file_, base + move.QuadPart)) return E_INVALIDARG;
  if (position) position->QuadPart = static_cast<ULONGLONG>(base + move.QuadPart - start_);
  return S_OK;
}

IStream* OpenFileStream(const WCHAR* path) {
  if (!path) return nullptr;
  // Other openers may only read the file while this stream holds it.
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  return new CFileStream(file);
}
