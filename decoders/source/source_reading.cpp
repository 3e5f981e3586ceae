// Tag readers' access to a stream object: open as a tag reader, read exact blocks, close.
#include "source_reading.h"

#include <climits>

// Sets the single-shot flag only for the Open call and resets it to 0 afterwards, so a later Open
// of the same copy gets a normal open. The length is read only when the open succeeded.
SingleShotOpen::SingleShotOpen(InputSource* source, LPCWSTR path) : source_(source) {
  source_->openFlags = INPUT_OPEN_SINGLE_SHOT;
  ok_ = source_->Open(source_, path) == 0;
  source_->openFlags = 0;
  if (ok_) length_ = source_->GetLength(source_);
}

SingleShotOpen::~SingleShotOpen() {
  // A failed open has nothing to close, so the seek and Close run only when ok_ is set.
  if (!ok_) return;
  source_->Seek(source_, INPUT_SEEK_SET, 0);
  source_->Close(source_);
}

bool ReadAt(InputSource* source, DWORD offset, void* buffer, size_t size) {
  // Read takes an int count, so a size above INT_MAX is refused before any seek.
  if (size > INT_MAX) return false;
  if (source->Seek(source, INPUT_SEEK_SET, static_cast<int>(offset)) != 0) return false;
  // With an element size of 1, Read's count of elements is a count of bytes.
  return source->Read(source, buffer, 1, static_cast<int>(size)) == static_cast<int>(size);
}

std::vector<BYTE> ReadBlock(InputSource* source, DWORD offset, size_t size) {
  // A size of 0 also gives an empty vector.
  std::vector<BYTE> block(size);
  if (!ReadAt(source, offset, block.data(), size)) block.clear();
  return block;
}
