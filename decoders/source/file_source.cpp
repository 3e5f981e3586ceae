// The file source's record operations: open with the storage-card retry, read through the ring,
// seek inside the ring without file access when it can, and close after the read-ahead thread
// has stopped by itself.
#include "file_source.h"

#include <algorithm>
#include <climits>
#include <new>

#include "core/common/name_as_title.h"
#include "file_reader_state.h"
#include "file_source_io.h"

namespace {

// Each pause costs 1 on a volume that reads as a card and 2 elsewhere. A card thus gets up to six
// pauses of 200 ms and six reopens; elsewhere, three pauses (6, 4, 2, 0) and no reopen.
constexpr int kOpenRetryBudget = 6;
constexpr DWORD kOpenRetryMs = 200;
// Both bits must be set for a volume to count as a card.
constexpr DWORD kCardAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY;

// A card or share that is mounted but slow to answer: its first folder carries the temporary
// attribute. Elsewhere a missing file stays missing.
DWORD VolumeAttributes(LPCWSTR path) {
  const size_t length = wcsnlen(path, MAX_PATH);
  // Too long, relative, or network ("\\..." ) paths count as cards, so their retries do reopen.
  // For "\Card\a.mp3" the volume looked at is "\Card".
  if (length >= MAX_PATH || path[0] != u'\\' || path[1] == u'\\') return kCardAttributes;
  const WCHAR* second = wcschr(path + 1, u'\\');
  if (!second) return kCardAttributes;
  std::u16string volume(path, static_cast<size_t>(second - path));
  const DWORD attributes = FileIo().Attributes(volume.c_str());
  // A volume whose attributes cannot be read answers 0: not a card, so the retry only waits.
  return attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes;
}

HANDLE OpenWithRetry(LPCWSTR path, DWORD openFlags) {
  const FileSourceIo& io = FileIo();
  HANDLE file = io.Open(path);
  if (file != INVALID_HANDLE_VALUE || (openFlags & INPUT_OPEN_SINGLE_SHOT)) return file;
  DWORD error = GetLastError();
  for (int budget = kOpenRetryBudget; budget > 0 && file == INVALID_HANDLE_VALUE;) {
    io.Pause(kOpenRetryMs);
    if ((VolumeAttributes(path) & kCardAttributes) == kCardAttributes) {
      file = io.Open(path);
      if (file == INVALID_HANDLE_VALUE) error = GetLastError();
      budget -= 1;
    } else {
      budget -= 2;
    }
  }
  // The last open's error is restored, so the caller never sees an error left by the attribute
  // lookups or the pauses.
  SetLastError(error);
  return file;
}

void DestroyState(FileReaderState* state) {
  state->lock.Destroy();
  delete state;
}

struct Locked {
  explicit Locked(FileReaderState* s) : state(s) { state->lock.Lock(); }
  ~Locked() { state->lock.Unlock(); }
  FileReaderState* state;
};

int DoNothing(InputSource*) { return 0; }
int NoStation(InputSource*, LPCWSTR, LPWSTR) { return 0; }

void Init(InputSource* source) {
  if (source) source->state = nullptr;
}

void Release(InputSource*) {}

int Open(InputSource* source, LPCWSTR path) {
  if (!source || !path || !path[0]) return -1;
  SetLastError(0);
  HANDLE file = OpenWithRetry(path, source->openFlags);
  if (file == INVALID_HANDLE_VALUE) {
    const LONG error = static_cast<LONG>(GetLastError());
    // Answers 0, -1 when no error was set, or the negated error: a file not found (error 2) gives
    // -2. A code that is already negative passes unchanged.
    return error == 0 ? -1 : error < 0 ? error : -error;
  }
  auto* state = new (std::nothrow) FileReaderState;
  if (!state) {
    FileIo().Close(file);
    return -static_cast<int>(ERROR_NOT_ENOUGH_MEMORY);
  }
  state->file = file;
  state->path = path;
  // An unreadable size reads as 0, so GetLength answers 0 and seeks from the end count from 0.
  if (!FileIo().Size(file, &state->fileSize)) state->fileSize = 0;
  state->network = IsNetworkPath(path, nullptr) != 0;
  state->lock.Init(u"Input");
  if (!AllocateRing(state, source->openFlags)) {
    FileIo().Close(file);
    DestroyState(state);
    return -static_cast<int>(ERROR_NOT_ENOUGH_MEMORY);
  }
  state->lastBurstTick = GetTickCount();
  source->state = state;
  // The thread starts only once source->state is set and the ring is allocated.
  StartReadAhead(source, state, source->openFlags);
  return 0;
}

void Close(InputSource* source) {
  FileReaderState* state = StateOf(source);
  if (!state) return;
  // The thread is asked to stop and waited for before the ring goes: it stops at its next
  // test, and a retry wait of its pass is cut short by the same event. One still in a pass after
  // the bound keeps the ring and the file.
  if (!StopReadAhead(state)) {
    // The source forgets the state, so its later calls answer as for a closed source.
    source->state = nullptr;
    return;
  }
  {
    Locked hold(state);
    ReleaseRing(state);
    if (state->file != INVALID_HANDLE_VALUE) FileIo().Close(state->file);
    state->file = INVALID_HANDLE_VALUE;
    source->state = nullptr;
  }
  // This runs outside the lock's scope: Locked's destructor must unlock before DestroyState
  // destroys the lock.
  DestroyState(state);
}

int Read(InputSource* source, void* buffer, int size, int count) {
  FileReaderState* state = StateOf(source);
  if (!state) return 0;
  const long long total = static_cast<long long>(size) * count;
  // The prefetch form: a null buffer, count 0 and a negative size ask for -size bytes to be read
  // ahead. INT_MIN cannot be negated and asks for INT_MAX.
  if (!buffer && count == 0 && size < 0) {
    Locked hold(state);
    FillAndHandOut(state, nullptr, 0, size == INT_MIN ? INT_MAX : -size);
    return 0;
  }
  // The product is taken in 64 bits, so 65536 items of 65536 bytes are refused rather than
  // wrapping.
  if (total <= 0 || size <= 0 || !buffer || total > INT_MAX) return 0;
  auto* out = static_cast<BYTE*>(buffer);
  int got = 0;
  // The lock is taken per step, not for the whole request, so other users of the state can run
  // between steps. A step of nothing (the end, or a failed read) ends the loop.
  while (got < total) {
    int step = 0;
    {
      Locked hold(state);
      step = FillAndHandOut(state, out + got, static_cast<int>(total) - got, 0);
    }
    if (step <= 0) break;
    got += step;
  }
  // Only whole items count: 10 bytes of items of size 4 answer 2.
  return got / size;
}

int Tell(InputSource* source) {
  FileReaderState* state = StateOf(source);
  if (!state) return -1;
  Locked hold(state);
  // Past 2 GiB callers read the word as unsigned.
  return static_cast<int>(static_cast<DWORD>(state->Tell()));
}

int Seek(InputSource* source, int origin, int offset) {
  FileReaderState* state = StateOf(source);
  if (!state) return -1;
  Locked hold(state);
  long long target = 0;
  switch (origin) {
    case INPUT_SEEK_CUR: target = static_cast<long long>(state->Tell()) + offset; break;
    case INPUT_SEEK_END: target = static_cast<long long>(state->fileSize) + offset; break;
    // From the start the word is an unsigned offset, so files up to 4 GiB can be reached.
    default: target = static_cast<DWORD>(offset); break;
  }
  if (target < 0) return -1;
  const ULONGLONG to = static_cast<ULONGLONG>(target);
  // For example: ring 100, writePos 10, filePos 1000, kept 50. A seek to 980 goes back 20, so
  // readPos is (10 - 20) % 100 + 100 = 90. A target equal to filePos takes the file path.
  const ULONGLONG oldest = state->filePos - static_cast<ULONGLONG>(state->kept);
  if (to >= oldest && to < state->filePos) {
    const long long back = static_cast<long long>(state->filePos - to);
    state->readPos = static_cast<int>(((state->writePos - back) % state->bufferSize + state->bufferSize) % state->bufferSize);
    return 0;
  }
  // Only a successful SetPosition empties the ring; a failed one leaves every position as it was.
  if (state->file == INVALID_HANDLE_VALUE || !FileIo().SetPosition(state->file, to)) return -1;
  state->filePos = to;
  state->readPos = state->writePos = state->kept = 0;
  state->fillCalls = 0;
  state->lastBurstTick = GetTickCount();
  state->atEnd = false;
  return 0;
}

DWORD GetLength(InputSource* source) {
  FileReaderState* state = StateOf(source);
  if (!state) return 0;
  // Files of 4 GiB and more answer 0xFFFFFFFF, which SourceEndStatusAt takes as telling no length.
  return static_cast<DWORD>(std::min<ULONGLONG>(state->fileSize, 0xFFFFFFFFull));
}

int IsSeekable(InputSource*) { return 1; }

// Without a path the title comes from the opened file's path. At most MAX_PATH characters are
// written, terminator included.
WCHAR* GetTitle(InputSource* source, LPCWSTR path, LPWSTR buffer) {
  if (!buffer) return nullptr;
  if (!path || !path[0]) {
    FileReaderState* state = StateOf(source);
    if (!state) return nullptr;
    return TitleFromPath(state->path.c_str(), buffer, MAX_PATH);
  }
  return TitleFromPath(path, buffer, MAX_PATH);
}

int Control(InputSource*, UINT, void*, UINT, void*, UINT) { return 0; }

}  // namespace

FileReaderState* StateOf(InputSource* source) { return source ? static_cast<FileReaderState*>(source->state) : nullptr; }

// The name after the last separator is cut at its last dot, unless that dot is its first character
// (".profile" stays whole). It is cut to chars - 1 and mapped through NamedCharacter. Answers the
// terminator's address; chars 0 writes nothing.
WCHAR* TitleFromPath(LPCWSTR path, LPWSTR buffer, size_t chars) {
  if (!buffer || chars == 0) return buffer;
  const WCHAR* name = path ? path + LastNameStart(path) : u"";
  const WCHAR* dot = wcsrchr(name, u'.');
  size_t length = dot && dot > name ? static_cast<size_t>(dot - name) : wcslen(name);
  length = std::min(length, chars - 1);
  for (size_t i = 0; i < length; ++i) buffer[i] = NamedCharacter(name[i]);
  buffer[length] = 0;
  return buffer + length;
}

const InputSource FileReader = {
    INPUT_SOURCE_VERSION, 0, u"file reader", nullptr, nullptr, 0, DoNothing, DoNothing, Init, Release, Open,
    Close, Read, Seek, GetLength, Tell, IsSeekable, GetTitle, NoStation, nullptr, FileReaderReadInfo, Control,
    nullptr, nullptr, nullptr, FileReaderCheckItem, nullptr, {0, 0, 0, 0}};

// Init runs on the copy, so its state starts null whatever the record held, and openFlags is set
// after it.
InputSource MakeFileSource(DWORD openFlags) {
  InputSource copy = FileReader;
  copy.Init(&copy);
  copy.openFlags = openFlags;
  return copy;
}
