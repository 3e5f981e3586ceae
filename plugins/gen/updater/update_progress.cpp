// The updater's transfers off the interface's thread: a box over the caller's window says what is
// being fetched and how much has arrived, and its Cancel ends the transfer; meanwhile the box's
// loop keeps every window of the player answering. Where the box can't be made, the transfer
// runs on the calling thread behind the wait cursor.
#include <memory>

#include "core/common/sharing_thread.h"
#include "core/common/thread_end.h"
#include "plugins/gen/updater/plugin_updater.h"
#include "plugins/uikit/dialog_kit.h"

namespace {

constexpr int kProgressBox = 113, kWhat = 1001, kReceived = 1002;
constexpr UINT kTransferDone = WM_APP + 1;
constexpr UINT_PTR kTick = 1;
constexpr DWORD kTransferStopWaitMs = 2000;  // a fetch looks at the cancel between its waits

// Shared by the box, its caller and the transfer's thread: a transfer stuck beyond reach keeps it
// (and its cancel event) while its caller returns, and the last of them to let go frees it.
struct TransferState {
  Transfer transfer;
  std::u16string what;
  HANDLE cancel = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = nullptr;  // the caller's, closed by it
  std::atomic<HWND> box{nullptr};
  std::atomic<DWORD> received{0};
  std::atomic<bool> result{false};
  TransferState() = default;
  TransferState(const TransferState&) = delete;
  TransferState& operator=(const TransferState&) = delete;
  ~TransferState() {
    if (cancel) CloseHandle(cancel);
  }
};

void CarryOut(TransferState& state) {
  state.result = state.transfer(state.cancel, &state.received);
  if (HWND box = state.box.load()) PostMessageW(box, kTransferDone, 0, 0);
}

void ShowReceived(HWND box, DWORD bytes) {
  if (bytes == 0) return;
  WCHAR text[48];
  wsprintfW(text, u"%u KB received", static_cast<unsigned>((bytes + 1023) / 1024));
  SetDlgItemTextW(box, kReceived, text);
}

INT_PTR CALLBACK ProgressProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  // The box's word holds the caller's share of the state, which outlives the box.
  if (message == WM_INITDIALOG) SetWindowLongW(box, DWL_USER, lParam);
  auto* shared = reinterpret_cast<std::shared_ptr<TransferState>*>(GetWindowLongW(box, DWL_USER));
  TransferState* state = shared ? shared->get() : nullptr;
  if (!state) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      state->box = box;
      SetDlgItemTextW(box, kWhat, state->what.c_str());
      state->thread = CreateSharingThread(*shared, CarryOut);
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

bool RunTransfer(GenModule& record, HWND owner, const std::u16string& what, Transfer transfer, bool* left) {
  if (left) *left = false;
  auto state = std::make_shared<TransferState>();
  state->transfer = std::move(transfer);
  state->what = what;
  DialogBoxFromResource(record.hDllInstance, MAKEINTRESOURCEW(kProgressBox), owner, ProgressProc,
                        reinterpret_cast<LPARAM>(&state));
  state->box = nullptr;
  if (state->thread) {
    // The box may have been closed from outside: the transfer is told to stop, and ends within a
    // wait of its fetch, or is ended (thread_end.h). One beyond reach keeps its state.
    SetEvent(state->cancel);
    const bool gone = EndThreadWithin(state->thread, kTransferStopWaitMs, u"Update transfer");
    CloseHandle(state->thread);
    if (!gone) {
      if (left) *left = true;
      return false;
    }
  } else {
    HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    state->result = state->transfer(state->cancel, &state->received);
    SetCursor(cursor);
  }
  return state->result;
}
