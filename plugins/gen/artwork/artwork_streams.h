// The read streams the artwork source hands out: a whole picture file, or the region of a media
// file where an embedded picture lies. Both own the file handle they are given.
#pragma once
#include <objidl.h>
#include <windows.h>

#include "plugins/gen/artwork/artwork_com.h"

// What both streams share: the file handle they own, the interfaces they answer, Commit, and the
// operations neither offers.
class CHandleStream : public CArtworkObject<IStream> {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP Commit(DWORD flags) override;
  STDMETHODIMP Revert() override { return E_NOTIMPL; }
  STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

 protected:
  explicit CHandleStream(HANDLE file) : file_(file) {}
  ~CHandleStream() override;
  HANDLE file_;
};

class CFileStream : public CHandleStream {
 public:
  // Starts with the one reference of whoever made it.
  explicit CFileStream(HANDLE file);

  STDMETHODIMP Read(void* data, ULONG size, ULONG* read) override;
  STDMETHODIMP Write(const void* data, ULONG size, ULONG* written) override;
  STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
  STDMETHODIMP SetSize(ULARGE_INTEGER size) override;
  STDMETHODIMP CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override;
};

class CFileRegionStream : public CHandleStream {
 public:
  // Positions count from `start`; the file is moved there at once. Handed out with HandOut.
  CFileRegionStream(HANDLE file, DWORD start, DWORD length);

  STDMETHODIMP Read(void* data, ULONG size, ULONG* read) override;
  STDMETHODIMP Write(const void*, ULONG, ULONG*) override { return E_FAIL; }
  STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
  STDMETHODIMP SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }

 private:
  LONGLONG start_;
  LONGLONG end_;
};

// A CFileStream on the file opened for reading; null when it does not open.
IStream* OpenFileStream(const WCHAR* path);
