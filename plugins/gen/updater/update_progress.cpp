// The updater's transfers off the interface's thread: a box over the caller's window says what is
// being fetched and how much has arrived, and its Cancel ends the transfer; meanwhile the box's
// loop keeps every window of the player answering. Where the box can't be made, the transfer
// runs on the calling thread behind the wait cursor.
#include "core/common/thread_end.h"
#include "plugins/gen/updater/plugin_updater.h"
#include "plugins/uikit/dialog_kit.h"

namespace {

constexpr int kProgressBox = 113, kWhat = 1001, kReceived = 1002;
constexpr UINT kTransferDone = WM_APP + 1;
constexpr UINT_PTR kTick = 1;
constexpr DWORD kTransferStopWaitMs = 3000;  // a fetch looks at the cancel between its waits

struct TransferState {
  const Transfer* transfer;
  std::u16string what;
  HANDLE cancel = nullptr;
  HANDLE thread = nullptr;
  HWND box = nullptr;
  std::atomic<DWORD> received{0};
  bool result = false;
};

DWORD WINAPI TransferThread(LPVOID parameter) {
  auto* state = static_cast<TransferState*>(parameter);
  state->result = (*state->transfer)(state->cancel, &state->received);
  PostMessageW(state->box, kTransferDone, 0, 0);
  return 0;
}

void ShowReceived(HWND box, DWORD bytes) {
  if (bytes == 0) return;
  WCHAR text[48];
  wsprintfW(text, u"%u KB received", static_cast<unsigned>((bytes + 1023) / 1024));
  SetDlgItemTextW(box, kReceived, text);
}

INT_PTR CALLBACK ProgressProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongW(box, DWL_USER, lParam);
  auto* state = reinterpret_cast<TransferState*>(GetWindowLongW(box, DWL_USER));
  if (!state) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      state->box = box;
      SetDlgItemTextW(box, kWhat, state->what.c_str());
      state->thread = CreateThread(nullptr, 0, TransferThread, state, 0, nullptr);
      if (!state->thread) EndDialog(box, -1);
      SetTimer(box, kTick, 250, nullptr);
      return TRUE;
    case WM_TIMER:
      ShowReceived(box, state->received.load());
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) != IDCANCEL) return FALSE;
      SetEvent(state->cancel);
      SetDlgItemTextW(box, kWhat, u"Cancelling...");
      EnableWindow(GetDlgItem(box, IDCANCEL), FALSE);
      return TRUE;
    case kTransferDone:
      KillTimer(box, kTick);
      EndDialog(box, 1);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

bool RunTransfer(GenModule& record, HWND owner, const std::u16string& what, const Transfer& transfer) {
  TransferState state{&transfer, what};
  state.cancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DialogBoxFromResource(record.hDllInstance, MAKEINTRESOURCEW(kProgressBox), owner, ProgressProc,
                        reinterpret_cast<LPARAM>(&state));
  if (state.thread) {
    // The box may have been closed from outside: the transfer is told to stop, and ends within a
    // wait of its fetch, or is ended (thread_end.h). It reads this frame: one beyond reach keeps it.
    SetEvent(state.cancel);
    if (!EndThreadWithin(state.thread, kTransferStopWaitMs, u"Update transfer")) WaitForSingleObject(state.thread, INFINITE);
    CloseHandle(state.thread);
  } else {
    HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    state.result = transfer(state.cancel, &state.received);
    SetCursor(cursor);
  }
  if (state.cancel) CloseHandle(state.cancel);
  return state.result;
}
