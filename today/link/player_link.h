// CPlayerLink: everything the Today item knows of the running player and every command it gives
// goes through the player's main window, found by its class: its extra words, the control message,
// WM_COPYDATA both ways, and the named title event, which a watcher thread of the link turns into
// WM_ZBTODAY_TITLE for the item window. The watcher also waits on the found player's process and
// posts WM_ZBTODAY_ENDED the moment it ends, killed too, so the item does not show a player that
// is gone until its next look. Every send has a time limit, so a busy or hung player answers -1
// (no player) instead of holding the Today screen.
#pragma once
#include <windows.h>

#include <atomic>
#include <memory>

#include "player_protocol.h"

class CPlayerLink {
 public:
  // How long one send to the player may take before it counts as unanswered.
  static constexpr UINT kSendLimitMs = 5000;
  // How long Stop waits for the watcher thread.
  static constexpr DWORD kStopWaitMs = 2000;

  // The watcher's wait for its events (title, stop, a new player, the player's process); tests put
  // a slower one in its place.
  using WaitFunction = DWORD (*)(const HANDLE* events, DWORD count, DWORD ms);

  explicit CPlayerLink(HWND itemWindow, WaitFunction wait = nullptr);
  ~CPlayerLink();
  CPlayerLink(const CPlayerLink&) = delete;
  CPlayerLink& operator=(const CPlayerLink&) = delete;

  // Ends the watcher: waits at most kStopWaitMs for it. What the watcher uses stays alive until
  // it has ended, however long that takes.
  void Stop();

  HWND FindPlayer();
  // FALSE as soon as the found player's process has ended, whatever an earlier probe said.
  BOOL IsPlayerAlive();
  void ShowPlayer();
  void ClosePlayer();
  BOOL LaunchPlayer(BOOL silent);

  // -1 without a player window (or without an answer in time), else the player's answer.
  LRESULT SendCommand(int command, int argument);
  LRESULT SendAction(int action);
  LRESULT SendCopyData(DWORD id, const void* data, DWORD bytes);
  LRESULT SendQuery(DWORD id, void* buffer, DWORD size);
  // The command outside the API form; 0 without a player window.
  LRESULT SendExtendedCommand(LPARAM value);

  LRESULT Back() { return SendAction(ZB_ACTION_BACK); }
  LRESULT Play() { return SendAction(ZB_ACTION_PLAY); }
  LRESULT Pause() { return SendAction(ZB_ACTION_PAUSE); }
  LRESULT PlayPause() { return SendAction(ZB_ACTION_PLAY_PAUSE); }
  LRESULT StopPlayback() { return SendAction(ZB_ACTION_STOP); }
  LRESULT Next() { return SendAction(ZB_ACTION_NEXT); }
  LRESULT OpenPath(LPCWSTR path);
  LRESULT OpenDialog() { return SendCommand(ZB_API_OPEN_DIALOG, 0); }
  LRESULT GetShuffle() { return SendCommand(ZB_API_GET_SHUFFLE, 0); }
  LRESULT SetShuffle(int mode) { return SendCommand(ZB_API_SET_SHUFFLE, mode); }
  LRESULT GetRepeat() { return SendCommand(ZB_API_GET_REPEAT, 0); }
  LRESULT SetRepeat(int mode) { return SendCommand(ZB_API_SET_REPEAT, mode); }
  LRESULT GetVolume() { return SendCommand(ZB_API_GET_VOLUME, 0); }
  LRESULT SetVolume(int volume);
  LRESULT Seek(int seconds) { return SendCommand(ZB_API_SEEK, seconds); }
  LRESULT IsOpen() { return SendCommand(ZB_API_IS_OPEN, 0); }
  LRESULT IsPaused() { return SendCommand(ZB_API_IS_PAUSED, 0); }
  LRESULT IsMuted() { return SendCommand(ZB_API_IS_MUTED, 0); }
  LRESULT SetMute(BOOL on);
  LRESULT GetPosition();
  LRESULT GetLength();

  // The item window's WM_COPYDATA (wParam the sender): 1, and the awaited reply taken into the
  // query's buffer when it comes from the player being asked, with the id asked for and no more
  // bytes than the buffer holds; 0 for any other message.
  LRESULT OnCopyData(UINT message, WPARAM wParam, const COPYDATASTRUCT* record);

 private:
  struct Watch;
  static DWORD WINAPI TitleWatcherThread(LPVOID watch);

  // The answer of a send to the player within kSendLimitMs, or -1.
  LRESULT Send(HWND player, UINT message, WPARAM wParam, LPARAM lParam);
  // Window word `offset` of the player, or -1 without one.
  LONG ReadStateWord(int offset);
  // Whether the process of the found player has ended (a look that does not wait).
  bool PlayerEnded() const;
  // The player window found is `player` (or none): its process opened to look at, and handed to
  // the watcher to wait on.
  void FollowPlayer(HWND player);

  HWND playerWindow_ = nullptr;
  HANDLE playerProcess_ = nullptr;
  HWND itemWindow_;
  std::shared_ptr<Watch> watch_;  // the run flag and the events, shared with the watcher thread
  HANDLE watcherThread_ = nullptr;
  BOOL aliveResult_ = FALSE;
  DWORD aliveTick_ = 0;
  bool aliveProbed_ = false;
  // The reply SendQuery waits for, while it waits.
  void* replyBuffer_ = nullptr;
  DWORD replySize_ = 0;
  DWORD replyId_ = 0;
  HWND replyFrom_ = nullptr;
};
