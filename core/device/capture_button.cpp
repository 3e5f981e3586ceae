// The key-capture dialog (see capture_button.h). A press names the button and starts a second's
// wait; its release shortens the wait to 200 ms; the wait's end confirms the dialog itself. The
// dialog wants every key, so Enter, Escape and the arrows are buttons to capture, not dialog keys.
// It is a modal dialog like any other, so the program's Exit cancels it as it cancels the rest.
#include "core/device/capture_button.h"

#include <aygshell.h>

#include "core/device/button_block.h"
#include "core/device/button_engine.h"
#include "core/device/button_mapping.h"
#include "core/modules/bound_function.h"
#include "core/settings/button_table.h"

namespace {

constexpr UINT kEngineMessage = 1428;  // (index, 0) a press, (index, 2) a release
constexpr UINT_PTR kConfirmTimer = 1;
constexpr UINT kAfterPressMs = 1000;
constexpr UINT kAfterReleaseMs = 200;
constexpr UINT kMenuBar = 171;
constexpr LPARAM kPhasePress = 0, kPhaseRelease = 2;

struct CaptureRecord {
  HWND owner = nullptr;
  HINSTANCE instance = nullptr;
  int index = -1;  // the button pressed, -1 before any
  BOOL ended = FALSE;
  INT_PTR result = 0;  // 1 OK, 2 Cancel
};

CaptureRecord* RecordOf(HWND dialog) { return reinterpret_cast<CaptureRecord*>(GetWindowLongW(dialog, DWL_USER)); }

// Over the page that asked, not the sheet that owns the dialog.
void CentreOver(HWND dialog, HWND parent) {
  RECT area{}, own{};
  if (parent) {
    GetClientRect(parent, &area);
    MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&area), 2);
  } else {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  }
  GetWindowRect(dialog, &own);
  const int width = own.right - own.left, height = own.bottom - own.top;
  SetWindowPos(dialog, nullptr, area.left + (area.right - area.left - width) / 2,
               area.top + (area.bottom - area.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MakeMenuBar(HWND dialog, HINSTANCE instance) {
  using CreateMenuBar = BOOL (*)(SHMENUBARINFO*);
  auto create = BoundFunction<CreateMenuBar>(GetModuleHandleW(u"aygshell"), u"SHCreateMenuBar");
  if (!create) return;
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = dialog;
  info.nToolBarId = kMenuBar;
  info.hInstRes = instance;
  create(&info);
}

void End(HWND dialog, INT_PTR result) {
  CaptureRecord* record = RecordOf(dialog);
  KillTimer(dialog, kConfirmTimer);
  EndButtonCapture();
  if (!record || record->ended) return;
  record->result = result;
  record->ended = TRUE;
  EndDialog(dialog, result);
}

INT_PTR CALLBACK CaptureProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  CaptureRecord* record = RecordOf(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      auto* given = reinterpret_cast<CaptureRecord*>(lParam);
      SetWindowLongW(dialog, DWL_USER, lParam);
      CentreOver(dialog, given->owner);
      MakeMenuBar(dialog, given->instance);
      // Every button, whatever it is bound to, now comes here.
      LoadButtonsOnce();
      SetCaptureWindow(dialog);
      StopButtonMapping();
      StartButtonMapping(TRUE, TRUE);
      SetFocus(dialog);
      return FALSE;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_HOTKEY:
      OnButtonKey(dialog, message, wParam, lParam);
      return TRUE;
    case WM_GETDLGCODE:
      SetWindowLongW(dialog, DWL_MSGRESULT, DLGC_WANTALLKEYS);
      return TRUE;
    case WM_PAINT: {
      // The box sits over the page it asks for: a frame tells the two apart.
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(dialog, &paint);
      RECT client{};
      GetClientRect(dialog, &client);
      HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
      HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
      Rectangle(dc, client.left, client.top, client.right, client.bottom);
      SelectObject(dc, pen);
      SelectObject(dc, brush);
      EndPaint(dialog, &paint);
      return TRUE;
    }
    case kEngineMessage:
      if (!record) return TRUE;
      if (lParam == kPhasePress) {
        record->index = static_cast<int>(wParam);
        SetTimer(dialog, kConfirmTimer, kAfterPressMs, nullptr);
      } else if (lParam == kPhaseRelease && record->index != -1) {
        SetTimer(dialog, kConfirmTimer, kAfterReleaseMs, nullptr);
      }
      return TRUE;
    case WM_TIMER:
      if (wParam != kConfirmTimer) return FALSE;
      KillTimer(dialog, kConfirmTimer);
      // The timer's own OK is told apart from the user's by naming the dialog.
      PostMessageW(dialog, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(dialog));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // The user's own OK: on a device that is the action button, which the system kept.
        if (record && reinterpret_cast<HWND>(lParam) != dialog) record->index = 0;
        End(dialog, IDOK);
      } else if (LOWORD(wParam) == IDCANCEL) {
        End(dialog, IDCANCEL);
      }
      return TRUE;
    case WM_CLOSE:
      End(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

int RunCaptureDialog(HWND owner, HINSTANCE instance, int dialogId) {
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(dialogId), RT_DIALOG);
  const auto* templ = found ? static_cast<LPCDLGTEMPLATE>(LockResource(LoadResource(instance, found))) : nullptr;
  if (!templ) return -1;
  CaptureRecord record;
  record.owner = owner;
  record.instance = instance;
  if (DialogBoxIndirectParamW(instance, templ, owner, CaptureProc, reinterpret_cast<LPARAM>(&record)) == -1)
    return -1;
  if (!record.ended) EndButtonCapture();  // the window went, or the program is quitting
  if (owner) SetForegroundWindow(owner);
  return record.ended && record.result == IDOK ? record.index : -1;
}

void EndButtonCapture() {
  LoadButtonsOnce();
  SetCaptureWindow(nullptr);
  bool anyAction = false;
  for (int i = 0; i < GetButtonCount(); ++i) anyAction = anyAction || GetButtonEntry(i)->action != 0;
  if (!anyAction) StopButtonMapping();
  // The hot keys went to the capture window, which is going.
  ButtonState().reregister = TRUE;
}
