// The link to the player (see player_link.h). The watcher thread shares only a small block with
// the link (the run flag, its events and the player's process id), held by both, so a link
// stopped while its watcher is still busy never frees what the watcher is about to use. The
// watcher opens the player's process itself: a handle the item thread closes is never waited on.
#include "player_link.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr WCHAR kInstallKey[] = u"SOFTWARE\\Apps\\Kestrane Zonbrel";
constexpr WCHAR kInstallValue[] = u"InstlDir";
constexpr WCHAR kProgramName[] = u"\\zonbrel.exe";
constexpr DWORD kAliveCacheMs = 2000;

DWORD WaitForEvents(const HANDLE* events, DWORD count, DWORD ms) { return WaitForMultipleObjects(count, events, FALSE, ms); }

}  // namespace

struct CPlayerLink::Watch {
  std::atomic<bool> run{true};
  HWND itemWindow = nullptr;
  HANDLE stopEvent = nullptr;
  HANDLE playerEvent = nullptr;  // set when the player to wait on changed
  WaitFunction wait = WaitForEvents;
  std::mutex lock;    // guards playerId alone
  DWORD playerId = 0;  // the process of the found player, 0 for none
  ~Watch() {
    if (stopEvent) CloseHandle(stopEvent);
    if (playerEvent) CloseHandle(playerEvent);
  }
  DWORD Player() {
    std::lock_guard guard(lock);
    return playerId;
  }
};

CPlayerLink::CPlayerLink(HWND itemWindow, WaitFunction wait) : itemWindow_(itemWindow), watch_(std::make_shared<Watch>()) {
  watch_->itemWindow = itemWindow;
  watch_->stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  watch_->playerEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (wait) watch_->wait = wait;
  // The thread holds a reference of its own, given back when it ends.
  auto* held = new std::shared_ptr<Watch>(watch_);
  watcherThread_ = CreateThread(nullptr, 0, TitleWatcherThread, held, 0, nullptr);
  if (!watcherThread_) delete held;
}

CPlayerLink::~CPlayerLink() { Stop(); }

void CPlayerLink::Stop() {
  if (!watch_) return;
  watch_->run = false;
  if (watch_->stopEvent) SetEvent(watch_->stopEvent);
  if (watcherThread_) {
    WaitForSingleObject(watcherThread_, kStopWaitMs);
    CloseHandle(watcherThread_);
    watcherThread_ = nullptr;
  }
  watch_.reset();  // the watcher, if it still runs, frees the block when it ends
  if (playerProcess_) CloseHandle(playerProcess_);
  playerProcess_ = nullptr;
}

DWORD WINAPI CPlayerLink::TitleWatcherThread(LPVOID parameter) {
  std::unique_ptr<std::shared_ptr<Watch>> held(static_cast<std::shared_ptr<Watch>*>(parameter));
  Watch& watch = **held;
  HANDLE title = CreateEventW(nullptr, TRUE, FALSE, ZB_TITLE_EVENT);
  HANDLE process = nullptr;  // the player's, while it runs
  DWORD watched = 0;
  auto post = [&](UINT message) {
    if (IsWindow(watch.itemWindow)) PostMessageW(watch.itemWindow, message, 0, 0);
  };
  while (title && watch.run && IsWindow(watch.itemWindow)) {
    // Without the event of a new player there is no player to wait on: the title alone.
    const HANDLE events[4] = {title, watch.stopEvent, watch.playerEvent, process};
    const DWORD woke = watch.wait(events, !watch.playerEvent ? 2 : process ? 4 : 3, 1000);
    if (woke == WAIT_OBJECT_0) {
      post(WM_ZBTODAY_TITLE);
    } else if (woke == WAIT_OBJECT_0 + 1) {
      break;
    } else if (woke == WAIT_OBJECT_0 + 2) {
      const DWORD player = watch.Player();
      if (player == watched) continue;
      if (process) CloseHandle(process);
      process = player ? OpenProcess(SYNCHRONIZE, FALSE, player) : nullptr;
      watched = player;
      if (player && !process) post(WM_ZBTODAY_ENDED);  // gone before it could be waited on
    } else if (woke == WAIT_OBJECT_0 + 3) {
      CloseHandle(process);
      process = nullptr;
      post(WM_ZBTODAY_ENDED);
    } else if (woke != WAIT_TIMEOUT) {
      break;  // the events are no good: nothing to watch
    }
  }
  if (process) CloseHandle(process);
  if (title) CloseHandle(title);
  return 0;
}

HWND CPlayerLink::FindPlayer() {
  if (playerWindow_ && IsWindow(playerWindow_) && !PlayerEnded()) return playerWindow_;
  HWND found = FindWindowW(ZB_PLAYER_CLASS, nullptr);
  if (found != playerWindow_ || !found) FollowPlayer(found);
  playerWindow_ = found;
  return playerWindow_;
}

bool CPlayerLink::PlayerEnded() const {
  return playerProcess_ && WaitForSingleObject(playerProcess_, 0) == WAIT_OBJECT_0;
}

void CPlayerLink::FollowPlayer(HWND player) {
  DWORD id = 0;
  if (player) GetWindowThreadProcessId(player, &id);
  if (playerProcess_) CloseHandle(playerProcess_);
  playerProcess_ = id ? OpenProcess(SYNCHRONIZE, FALSE, id) : nullptr;
  aliveProbed_ = false;  // what was probed was another player's answer
  if (!watch_) return;
  {
    std::lock_guard guard(watch_->lock);
    if (watch_->playerId == id) return;
    watch_->playerId = id;
  }
  if (watch_->playerEvent) SetEvent(watch_->playerEvent);
}

BOOL CPlayerLink::IsPlayerAlive() {
  HWND player = FindPlayer();
  if (!player || !IsWindowVisible(player)) {
    aliveResult_ = FALSE;
    aliveProbed_ = false;
    return FALSE;
  }
  const DWORD now = GetTickCount();
  if (aliveProbed_ && now - aliveTick_ < kAliveCacheMs) return aliveResult_;
  aliveResult_ = GetVolume() >= 0;
  aliveTick_ = now;
  aliveProbed_ = true;
  return aliveResult_;
}

void CPlayerLink::ShowPlayer() {
  if (HWND player = FindPlayer())
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(player) | 1));
}

void CPlayerLink::ClosePlayer() {
  if (HWND player = FindPlayer()) PostMessageW(player, WM_CLOSE, 1, 0);
}

BOOL CPlayerLink::LaunchPlayer(BOOL silent) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kInstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  WCHAR folder[MAX_PATH + 1] = {};
  DWORD size = MAX_PATH * sizeof(WCHAR), type = 0;
  const LONG read = RegQueryValueExW(key, kInstallValue, nullptr, &type, reinterpret_cast<BYTE*>(folder), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || type != REG_SZ) return FALSE;
  folder[MAX_PATH] = 0;
  const std::u16string program = std::u16string(folder) + kProgramName;
  WCHAR arguments[] = u"/SILENT";
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(program.c_str(), silent ? arguments : nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, nullptr, &process);
  if (started) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return started;
}

LRESULT CPlayerLink::Send(HWND player, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(player, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendLimitMs, &answer)) return -1;
  return static_cast<LRESULT>(answer);
}

LRESULT CPlayerLink::SendCommand(int command, int argument) {
  HWND player = FindPlayer();
  if (!player) return -1;
  return Send(player, WM_ZB_COMMAND, MAKELONG(command, static_cast<WORD>(argument)), ZB_CMDSRC_API);
}

LRESULT CPlayerLink::SendAction(int action) {
  HWND player = FindPlayer();
  if (!player) return -1;
  const LRESULT pressed = Send(player, WM_ZB_COMMAND, action, ZB_CMDSRC_EXTERNAL_PRESS);
  Send(player, WM_ZB_COMMAND, action, ZB_CMDSRC_EXTERNAL_RELEASE);
  return pressed;
}

LRESULT CPlayerLink::SendExtendedCommand(LPARAM value) {
  HWND player = FindPlayer();
  if (!player) return 0;
  return Send(player, WM_ZB_COMMAND, ZB_EXTENDED_COMMAND, value);
}

LRESULT CPlayerLink::OpenPath(LPCWSTR path) {
  if (!path) return -1;
  const DWORD bytes = static_cast<DWORD>((wcslen(path) + 1) * sizeof(WCHAR));
  SendCopyData(ZB_COPYDATA_PATH, path, bytes);
  return SendCommand(ZB_API_OPEN_COPYDATA, 0);
}

LRESULT CPlayerLink::SetVolume(int volume) {
  // The argument travels as a signed 16-bit word, so the system-volume value reaches the player
  // as itself.
  return SendCommand(ZB_API_SET_VOLUME, static_cast<SHORT>(volume));
}

LRESULT CPlayerLink::SetMute(BOOL on) {
  const LRESULT muted = IsMuted();
  if ((muted != 0) == (on != 0)) return muted;
  return SendAction(ZB_ACTION_MUTE);
}

LONG CPlayerLink::ReadStateWord(int offset) {
  HWND player = FindPlayer();
  return player ? static_cast<LONG>(GetWindowLongW(player, offset)) : -1;
}

LRESULT CPlayerLink::GetPosition() {
  if (ReadStateWord(ZB_WNDWORD_SIZE) >= ZB_WNDWORD_SET_UP) return ReadStateWord(ZB_WNDWORD_POSITION);
  return SendCommand(ZB_API_GET_POSITION, 0);
}

LRESULT CPlayerLink::GetLength() {
  if (ReadStateWord(ZB_WNDWORD_SIZE) >= ZB_WNDWORD_SET_UP) return ReadStateWord(ZB_WNDWORD_LENGTH);
  return SendCommand(ZB_API_GET_LENGTH, 0);
}

LRESULT CPlayerLink::SendCopyData(DWORD id, const void* data, DWORD bytes) {
  HWND player = FindPlayer();
  if (!player) return -1;
  COPYDATASTRUCT record{id, bytes, const_cast<void*>(data)};
  return Send(player, WM_COPYDATA, reinterpret_cast<WPARAM>(itemWindow_), reinterpret_cast<LPARAM>(&record));
}

LRESULT CPlayerLink::SendQuery(DWORD id, void* buffer, DWORD size) {
  HWND player = FindPlayer();
  if (!player) return -1;
  // The reply comes while the send runs; only then, and only from this player, is it taken.
  replyBuffer_ = buffer;
  replySize_ = size;
  replyId_ = id;
  replyFrom_ = player;
  const LRESULT answer = SendCopyData(id, nullptr, 0);
  replyBuffer_ = nullptr;
  replySize_ = 0;
  replyId_ = 0;
  replyFrom_ = nullptr;
  return answer;
}

LRESULT CPlayerLink::OnCopyData(UINT message, WPARAM wParam, const COPYDATASTRUCT* record) {
  if (message != WM_COPYDATA) return 0;
  if (record && replyBuffer_ && reinterpret_cast<HWND>(wParam) == replyFrom_ && record->dwData == replyId_ &&
      record->cbData <= replySize_ && (record->lpData || record->cbData == 0)) {
    if (record->cbData) std::memcpy(replyBuffer_, record->lpData, record->cbData);
    replyBuffer_ = nullptr;  // one reply a query
  }
  return 1;
}
