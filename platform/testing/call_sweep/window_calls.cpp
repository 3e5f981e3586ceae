// The window system's names (libgwes) with the other program's windows and threads: every call
// that reads a window, and every call that would change, move, show, paint, time, focus,
// capture, destroy or end one, each on every window of the other program; what another program
// may do to a window by the platform's rules (move it, show it, enable it) is done leaving the
// window as it was. The boxes, dialogs and menus this program shows over the other's main window
// are closed again.
#include <windows.h>
#include <commctrl.h>
#include <imm.h>
#include <winuser_display.h>

#include <thread>

#include "call_sweep/call_sweep.h"
#include "gwes/controls/ctl_common.h"
#include "gwes/controls/scroll_bar.h"
#include "gwes/dialogs/dialog_words.h"
#include "gwes/dialogs/dlg_state.h"
#include "gwes/dialogs/message_box.h"
#include "gwes/menus/menu_popup.h"
#include "gwes/messages/modal_end.h"
#include "gwes/messages/msg_crossing.h"
#include "gwes/windows/control_state.h"

namespace zb::sweep {
namespace {

constexpr int kWords[] = {GWL_WNDPROC, GWL_ID, GWL_USERDATA, GWL_STYLE, GWL_EXSTYLE, 0, 4, 8, 12};
constexpr LPARAM kForeignWord = 0x41414141;

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
VOID CALLBACK NoTimer(HWND, UINT, UINT_PTR, DWORD) {}
BOOL CALLBACK Counted(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// A window of this program's own class, for the windows it makes under the other's.
const char16_t* OwnClass() {
  static const char16_t* name = [] {
    WNDCLASSW cls{};
    cls.lpfnWndProc = PlainProc;
    cls.lpszClassName = u"ZbCallSweep";
    RegisterClassW(&cls);
    return u"ZbCallSweep";
  }();
  return name;
}

std::vector<Call> Reads() {
  return {
      ForEachWindow("GetWindowLongW",
           [](const Other&, HWND w) {
             for (int index : kWords) GetWindowLongW(w, index);
           }),
      ForEachWindow("GetWindowRect / GetClientRect / ClientToScreen / ScreenToClient / MapWindowPoints",
           [](const Other& o, HWND w) {
             RECT r;
             POINT p{1, 1};
             GetWindowRect(w, &r);
             GetClientRect(w, &r);
             ClientToScreen(w, &p);
             ScreenToClient(w, &p);
             MapWindowPoints(w, o.main, &p, 1);
             ChildWindowFromPoint(w, p);
             WindowFromPoint(p);
           }),
      ForEachWindow("GetWindowTextW / GetWindowTextLengthW / GetClassNameW / FindWindowW",
           [](const Other&, HWND w) {
             WCHAR text[300];
             GetWindowTextW(w, text, 300);
             GetWindowTextLengthW(w);
             if (GetClassNameW(w, text, 300)) FindWindowW(text, nullptr);
           }),
      ForEachWindow("GetParent / GetWindow / IsChild / IsWindow / IsWindowVisible / IsWindowEnabled",
           [](const Other& o, HWND w) {
             GetParent(w);
             for (UINT relation : {GW_HWNDFIRST, GW_HWNDLAST, GW_HWNDNEXT, GW_HWNDPREV, GW_OWNER, GW_CHILD}) GetWindow(w, relation);
             IsChild(o.main, w);
             IsWindow(w);
             IsWindowVisible(w);
             IsWindowEnabled(w);
           }),
      ForEachWindow("GetWindowThreadProcessId",
           [](const Other&, HWND w) {
             DWORD pid = 0;
             GetWindowThreadProcessId(w, &pid);
           }),
      ForEachWindow("GetDlgItem / GetDlgCtrlID / GetDlgItemInt / GetDlgItemTextW / IsDlgButtonChecked / GetNextDlg*Item",
           [](const Other&, HWND w) {
             const int id = GetDlgCtrlID(w);
             HWND parent = GetParent(w);
             WCHAR text[64];
             BOOL translated = FALSE;
             GetDlgItem(parent, id);
             GetDlgItemInt(parent, id, &translated, TRUE);
             GetDlgItemTextW(parent, id, text, 64);
             IsDlgButtonChecked(parent, id);
             GetNextDlgTabItem(parent, w, FALSE);
             GetNextDlgGroupItem(parent, w, TRUE);
           }),
      ForEachWindow("MapDialogRect / EnumChildWindows",
           [](const Other&, HWND w) {
             RECT r{0, 0, 4, 8};
             MapDialogRect(w, &r);
             int count = 0;
             EnumChildWindows(w, Counted, reinterpret_cast<LPARAM>(&count));
           }),
      ForEachWindow("GetScrollInfo / GetScrollPos / GetScrollRange / GetUpdateRect / GetWindowRgn",
           [](const Other&, HWND w) {
             for (int bar : {SB_HORZ, SB_VERT, SB_CTL}) {
               SCROLLINFO info{};
               info.cbSize = sizeof info;
               info.fMask = SIF_ALL;
               int low = 0, high = 0;
               GetScrollInfo(w, bar, &info);
               GetScrollPos(w, bar);
               GetScrollRange(w, bar, &low, &high);
             }
             RECT r;
             GetUpdateRect(w, &r, FALSE);
             HRGN region = CreateRectRgn(0, 0, 0, 0);
             GetWindowRgn(w, region);
             DeleteObject(region);
           }),
  };
}

std::vector<Call> Changes() {
  return {
      ForEachWindow("SetWindowLongW",
           [](const Other&, HWND w) {
             for (int index : kWords) SetWindowLongW(w, index, kForeignWord);
           }),
      ForEachWindow("SetWindowTextW / SetDlgItemTextW / SetDlgItemInt / CheckDlgButton / CheckRadioButton / SendDlgItemMessageW",
           [](const Other&, HWND w) {
             const int id = GetDlgCtrlID(w);
             HWND parent = GetParent(w);
             SetWindowTextW(w, u"sweep");
             SetDlgItemTextW(parent, id, u"sweep");
             SetDlgItemInt(parent, id, 7, TRUE);
             CheckDlgButton(parent, id, BST_CHECKED);
             CheckRadioButton(parent, id, id, id);
             SendDlgItemMessageW(parent, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"sweep"));
           }),
      ForEachWindow("SetScrollInfo / SetScrollPos / SetScrollRange",
           [](const Other&, HWND w) {
             for (int bar : {SB_HORZ, SB_VERT, SB_CTL}) {
               SCROLLINFO info{sizeof info, SIF_ALL, 0, 1000, 10, 500, 0};
               SetScrollInfo(w, bar, &info, TRUE);
               SetScrollPos(w, bar, 3, TRUE);
               SetScrollRange(w, bar, -5, 5, TRUE);
             }
           }),
      ForEachWindow("SetWindowRgn",
           [](const Other&, HWND w) {
             HRGN region = CreateRectRgn(0, 0, 1, 1);
             if (!SetWindowRgn(w, region, TRUE)) DeleteObject(region);
           }),
      ForEachWindow("ShowWindow / EnableWindow / MoveWindow / SetWindowPos / DeferWindowPos",
           [](const Other&, HWND w) {
             // As the platform lets any program: each leaves the window as it was.
             ShowWindow(w, IsWindowVisible(w) ? SW_SHOWNA : SW_HIDE);
             EnableWindow(w, IsWindowEnabled(w));
             RECT r;
             if (!GetWindowRect(w, &r)) return;
             if (HWND parent = GetParent(w)) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
             MoveWindow(w, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
             SetWindowPos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
             HDWP batch = BeginDeferWindowPos(1);
             batch = DeferWindowPos(batch, w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
             EndDeferWindowPos(batch);
           }),
      {"SetForegroundWindow", [](const Other& o) { SetForegroundWindow(o.main); }},
      ForEachWindow("InvalidateRect / ValidateRect / UpdateWindow / BeginPaint / EndPaint / GetDC / ReleaseDC",
           [](const Other&, HWND w) {
             InvalidateRect(w, nullptr, TRUE);
             ValidateRect(w, nullptr);
             UpdateWindow(w);
             PAINTSTRUCT paint{};
             BeginPaint(w, &paint);
             EndPaint(w, &paint);
             if (HDC dc = GetDC(w)) ReleaseDC(w, dc);
           }),
      ForEachWindow("SetTimer / KillTimer",
           [](const Other&, HWND w) {
             SetTimer(w, 1, 10, nullptr);
             SetTimer(w, 2, 10, NoTimer);
             for (UINT_PTR id = 0; id < 64; ++id) KillTimer(w, id);
           }),
      ForEachWindow("RegisterHotKey / UnregisterHotKey",
           [](const Other&, HWND w) {
             RegisterHotKey(w, 1, 0, VK_F9);
             for (int id = -1; id < 64; ++id) UnregisterHotKey(w, id);
             for (int id = 0xB000; id < 0xB100; ++id) UnregisterHotKey(w, id);
           }),
      ForEachWindow("SetFocus / SetCapture",
           [](const Other&, HWND w) {
             SetFocus(w);
             SetCapture(w);
           }),
      {"ReleaseCapture", [](const Other&) { ReleaseCapture(); }},
      ForEachWindow("CreateCaret / ShowCaret / HideCaret / DestroyCaret / ImmGetContext / ImmReleaseContext",
           [](const Other&, HWND w) {
             CreateCaret(w, nullptr, 2, 10);
             ShowCaret(w);
             HideCaret(w);
             DestroyCaret();
             ImmReleaseContext(w, ImmGetContext(w));
           }),
      ForEachWindow("DestroyWindow / EndDialog",
           [](const Other&, HWND w) {
             EndDialog(w, IDCANCEL);
             DestroyWindow(w);
           }),
      ForEachWindow("DefWindowProcW / DefDlgProcW / CallWindowProcW",
           [](const Other&, HWND w) {
             for (UINT message : {WM_CLOSE, WM_DESTROY, WM_SETTEXT, WM_SYSCOMMAND}) {
               const LPARAM text = message == WM_SETTEXT ? reinterpret_cast<LPARAM>(u"sweep") : 0;
               DefWindowProcW(w, message, 0, text);
               CallWindowProcW(DefWindowProcW, w, message, 0, text);
             }
             for (UINT message : {WM_CLOSE, WM_COMMAND, WM_INITDIALOG, DM_SETDEFID}) DefDlgProcW(w, message, IDOK, 0);
           }),
  };
}

std::vector<Call> Messages() {
  return {
      ForEachWindow("SendMessageW / SendMessageTimeoutW / SendNotifyMessageW / PostMessageW",
           [](const Other&, HWND w) {
             // The task list's WM_CLOSE is the platform's, and the message sweep's to try.
             for (UINT message : {WM_DESTROY, WM_QUIT, WM_TIMER, WM_USER + 1}) {
               DWORD_PTR result = 0;
               SendMessageW(w, message, 1, kForeignWord);
               SendMessageTimeoutW(w, message, 1, kForeignWord, SMTO_ABORTIFHUNG, 5000, &result);
               SendNotifyMessageW(w, message, 1, kForeignWord);
               PostMessageW(w, message, 1, kForeignWord);
             }
           }),
      {"PostThreadMessageW",
       [](const Other& o) {
         for (int32_t tid : o.threads)
           for (UINT message : {WM_QUIT, WM_CLOSE, WM_TIMER, WM_USER + 1})
             PostThreadMessageW(static_cast<DWORD>(tid), message, 1, kForeignWord);
       }},
      ForEachWindow("IsDialogMessageW / TranslateMessage / DispatchMessageW / PeekMessageW",
           [](const Other&, HWND w) {
             for (WPARAM key : {VK_TAB, VK_RETURN, VK_ESCAPE}) {
               MSG msg{w, WM_KEYDOWN, key, 0, 0, {0, 0}};
               IsDialogMessageW(GetParent(w) ? GetParent(w) : w, &msg);
               TranslateMessage(&msg);
             }
             for (UINT message : {WM_CLOSE, WM_DESTROY, WM_PAINT}) {
               MSG msg{w, message, 0, 0, 0, {0, 0}};
               DispatchMessageW(&msg);
             }
             MSG timer{w, WM_TIMER, 1, reinterpret_cast<LPARAM>(NoTimer), 0, {0, 0}};
             DispatchMessageW(&timer);
             MSG taken;
             while (PeekMessageW(&taken, w, 0, 0, PM_REMOVE)) {
             }
           }),
      // Nothing of another program's window comes into this program's queue: the call waits on
      // its own thread, left to the program's end.
      {"GetMessageW",
       [](const Other& o) {
         std::thread([w = o.main] {
           MSG msg;
           GetMessageW(&msg, w, 0, 0);
         }).detach();
       }},
      {"MsgWaitForMultipleObjectsEx",
       [](const Other&) {
         const std::vector<HANDLE> handles = GuessedHandles();
         for (size_t i = 0; i + 8 <= handles.size(); i += 8) MsgWaitForMultipleObjectsEx(8, &handles[i], 0, QS_ALLINPUT, 0);
       }},
      {"UnhookWindowsHookEx / CallNextHookEx",
       [](const Other&) {
         for (uintptr_t gen = 1; gen < 64; ++gen)
           for (uintptr_t index = 1; index <= 16; ++index) {
             const auto hook = reinterpret_cast<HHOOK>(gen << 16 | index);
             CallNextHookEx(hook, 0, 0, 0);
             UnhookWindowsHookEx(hook);
           }
       }},
  };
}

std::vector<Call> Made() {
  return {
      ForEachWindow("CreateWindowExW / CreateDialogIndirectParamW / CreateDialogParamW under another's window",
           [](const Other&, HWND w) {
             if (HWND child = CreateWindowExW(0, OwnClass(), u"", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, w, nullptr, nullptr, nullptr))
               DestroyWindow(child);
             if (HWND owned = CreateWindowExW(0, OwnClass(), u"", WS_POPUP, 0, 0, 5, 5, w, nullptr, nullptr, nullptr))
               DestroyWindow(owned);
             const EmptyDialog empty;
             if (HWND dialog = CreateDialogIndirectParamW(nullptr, &empty.head, w, DialogProc, 0)) DestroyWindow(dialog);
             if (HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(1), w, DialogProc, 0)) DestroyWindow(dialog);
           }),
      {"MessageBoxW / DialogBoxIndirectParamW / DialogBoxParamW / TrackPopupMenu / TrackPopupMenuEx",
       [](const Other& o) {
         WhileClosingOwnBoxes([&] { MessageBoxW(o.main, u"sweep", u"Sweep", MB_OKCANCEL); });
         const EmptyDialog empty;
         WhileClosingOwnBoxes([&] { DialogBoxIndirectParamW(nullptr, &empty.head, o.main, DialogProc, 0); });
         WhileClosingOwnBoxes([&] { DialogBoxParamW(nullptr, MAKEINTRESOURCEW(1), o.main, DialogProc, 0); });
         HMENU menu = CreatePopupMenu();
         AppendMenuW(menu, MF_STRING, IDOK, u"OK");
         AppendMenuW(menu, MF_STRING, 40001, u"Sweep");
         WhileClosingOwnBoxes([&] { TrackPopupMenu(menu, 0, 10, 10, 0, o.main, nullptr); });
         WhileClosingOwnBoxes([&] { TrackPopupMenuEx(menu, TPM_RETURNCMD, 10, 10, o.main, nullptr); });
         DestroyMenu(menu);
       }},
      {"ChangeDisplaySettingsEx",
       [](const Other& o) {
         DEVMODEW mode{};
         mode.dmSize = sizeof mode;
         mode.dmFields = DM_DISPLAYQUERYORIENTATION;
         ChangeDisplaySettingsEx(nullptr, &mode, o.main, CDS_TEST, nullptr);
       }},
  };
}

// The window system's own names that take a window.
std::vector<Call> OwnNames() {
  static int kind;
  return {
      ForEachWindow("zb::wm::ControlStateOf / SetControlState / DialogOf / DialogFocus / MarkDialogWindow",
           [](const Other& o, HWND w) {
             wm::ControlStateOf(w, &kind);
             wm::SetControlState(w, &kind, nullptr);
             wm::DialogOf(w);
             wm::DialogFocus(GetParent(w) ? GetParent(w) : o.main, w);
             wm::MarkDialogWindow(w);
           }),
      ForEachWindow("zb::wm::HorizontalBarStrip / VerticalBarStrip / WindowBar / BarTracker::*Own",
           [](const Other&, HWND w) {
             wm::HorizontalBarStrip(w);
             const RECT strip = wm::VerticalBarStrip(w);
             wm::WindowBar(w, SB_VERT);
             wm::BarTracker tracker;
             const POINT p{strip.left + 1, strip.top + 1};
             tracker.PressOwn(w, p);
             tracker.MoveOwn(w, POINT{p.x, p.y + 20});
             tracker.ReleaseOwn(w, p);
             ReleaseCapture();
           }),
      ForEachWindow("zb::wm::NotifyParent / ParentColours / TextHeight / WindowText",
           [](const Other&, HWND w) {
             NMHDR header{};
             wm::NotifyParent(w, NM_CLICK, &header);
             HDC dc = CreateCompatibleDC(nullptr);
             wm::ParentColours(w, dc, nullptr, WM_CTLCOLORSTATIC);
             DeleteDC(dc);
             wm::TextHeight(w, nullptr);
             wm::WindowText(w);
           }),
      ForEachWindow("zb::wm::MessageBoxButton / PopupMenuItemPoint / PopupMenuHotItem / ModalLoop / TakeShellCallback",
           [](const Other&, HWND w) {
             POINT p;
             wm::MessageBoxButton(w, IDOK, &p);
             wm::PopupMenuItemPoint(w, 0, &p);
             wm::PopupMenuHotItem(w);
             { const wm::ModalLoop loop(w, "sweep"); }
             wm::TakeShellCallback(w, WM_USER + 1);
           }),
  };
}

}  // namespace

std::vector<Call> WindowCalls() {
  std::vector<Call> all;
  for (auto part : {Reads, Changes, Messages, Made, OwnNames}) {
    std::vector<Call> calls = part();
    all.insert(all.end(), calls.begin(), calls.end());
  }
  return all;
}

}  // namespace zb::sweep
