// The shell's names (libaygshell), the common controls' (libcommctrl) and the sound's
// (libmmsystem) with the other program's windows: full screen, the done button, the input
// panel, the menu bar, the navigation bar's title, file-change and registry notifications, the
// tray icons of its windows, bubbles and tap-and-hold for its windows; a property sheet over its
// main window; the sound devices it would hold, guessed.
#include <windows.h>
#include <aygshell.h>
#include <commctrl.h>
#include <mmsystem.h>

#include <algorithm>

#include "aygshell/shell_state.h"
#include "aygshell/tray_store.h"
#include "call_sweep/call_sweep.h"

namespace zb::sweep {
namespace {

constexpr CLSID kSweepClass{0x5ee90000, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};

}  // namespace

std::vector<Call> ShellCalls() {
  return {
      ForEachWindow("SHFullScreen / SHDoneButton / SHSipPreference / SHSetNavBarText / SHFindMenuBar",
           [](const Other&, HWND w) {
             SHFullScreen(w, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON);
             SHDoneButton(w, SHDB_SHOW);
             SHSipPreference(w, SIP_DOWN);
             SHSetNavBarText(w, u"sweep");
             SHFindMenuBar(w);
             WCHAR path[MAX_PATH];
             SHGetSpecialFolderPath(w, path, CSIDL_PERSONAL, FALSE);
           }),
      ForEachWindow("SHInitDialog / SHCreateMenuBar",
           [](const Other&, HWND w) {
             SHINITDLGINFO init{SHIDIM_FLAGS, w, SHIDIF_DONEBUTTON | SHIDIF_SIPDOWN};
             SHInitDialog(&init);
             SHMENUBARINFO bar{};
             bar.cbSize = sizeof bar;
             bar.hwndParent = w;
             bar.dwFlags = SHCMBF_EMPTYBAR | SHCMBF_HIDDEN;
             if (SHCreateMenuBar(&bar) && bar.hwndMB) DestroyWindow(bar.hwndMB);
           }),
      ForEachWindow("SHHandleWMActivate / SHHandleWMSettingChange",
           [](const Other&, HWND w) {
             SHACTIVATEINFO info{};
             info.cbSize = sizeof info;
             SHHandleWMActivate(w, WA_INACTIVE, 0, &info, 0);
             SHHandleWMActivate(w, WA_ACTIVE, 0, &info, 0);
             SHHandleWMSettingChange(w, SPI_SETSIPINFO, 0, &info);
           }),
      ForEachWindow("SHChangeNotifyRegister / SHChangeNotifyDeregister",
           [](const Other&, HWND w) {
             WCHAR folder[] = u"\\";
             SHCHANGENOTIFYENTRY entry{SHCNE_ALLEVENTS, folder, TRUE};
             SHChangeNotifyRegister(w, &entry);
             SHChangeNotifyDeregister(w);
           }),
      ForEachWindow("RegistryNotifyWindow / RegistryCloseNotification",
           [](const Other&, HWND w) {
             HREGNOTIFY notify = nullptr;
             if (RegistryNotifyWindow(HKEY_CURRENT_USER, u"Software", nullptr, w, WM_USER + 1, 0, nullptr, &notify) == S_OK)
               RegistryCloseNotification(notify);
           }),
      ForEachWindow("Shell_NotifyIcon",
           [](const Other&, HWND w) {
             for (UINT id = 0; id < 8; ++id) {
               NOTIFYICONDATA data{};
               data.cbSize = sizeof data;
               data.hWnd = w;
               data.uID = id;
               data.uFlags = NIF_MESSAGE | NIF_TIP;
               data.uCallbackMessage = WM_USER + 77;
               Shell_NotifyIcon(NIM_MODIFY, &data);
               Shell_NotifyIcon(NIM_DELETE, &data);
               if (Shell_NotifyIcon(NIM_ADD, &data)) Shell_NotifyIcon(NIM_DELETE, &data);
             }
           }),
      {"zb::shell::tray::Icons / Draw / Tap / TrayIconRect",
       [](const Other& o) {
         HDC dc = CreateCompatibleDC(nullptr);
         for (const shell::tray::Entry& icon : shell::tray::Icons()) {
           if (std::find(o.windows.begin(), o.windows.end(), icon.owner) == o.windows.end()) continue;
           shell::tray::Draw(dc, RECT{0, 0, 16, 16}, icon.owner, icon.id);
           shell::TrayIconRect(icon.owner, icon.id);
           shell::tray::Tap(icon);  // as the user's tap on it would
         }
         DeleteDC(dc);
       }},
      ForEachWindow("zb::shell::KeepOnScreenPart / BubbleTargetRect",
           [](const Other&, HWND w) {
             shell::BubbleTargetRect(w, u"sweep");
             if (GetParent(w)) return;  // the shell sizes top-level windows only
             RECT before;
             GetWindowRect(w, &before);
             shell::KeepOnScreenPart(w, shell::ScreenPart::WorkArea);
             SetWindowPos(w, nullptr, before.left, before.top, before.right - before.left, before.bottom - before.top,
                          SWP_NOZORDER | SWP_NOACTIVATE);
           }),
      {"SHNotificationAdd / SHNotificationUpdate / SHNotificationGetData / SHNotificationRemove",
       [](const Other& o) {
         SHNOTIFICATIONDATA data{};
         data.cbStruct = sizeof data;
         data.dwID = 1;
         data.clsid = kSweepClass;
         data.hwndSink = o.main;
         data.grfFlags = SHNF_STRAIGHTTOTRAY;
         data.pszTitle = u"Sweep";
         data.pszHTML = u"<p>sweep</p>";
         SHNotificationAdd(&data);
         SHNotificationUpdate(SHNUM_TITLE, &data);
         SHNotificationGetData(&kSweepClass, 1, &data);
         SHNotificationRemove(&kSweepClass, 1);
       }},
      {"SHRecognizeGesture",
       [](const Other& o) {
         // A key waiting ends the hold at once, as the user's key would.
         PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, VK_RETURN, 0);
         SHRGINFO info{sizeof info, o.main, {5, 5}, SHRG_RETURNCMD};
         SHRecognizeGesture(&info);
         MSG msg;
         while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
         }
       }},
      {"PropertySheetW / CreatePropertySheetPageW / DestroyPropertySheetPage",
       [](const Other& o) {
         const EmptyDialog empty;
         PROPSHEETPAGEW page{};
         page.dwSize = sizeof page;
         page.dwFlags = PSP_DLGINDIRECT;
         page.pResource = &empty.head;
         page.pfnDlgProc = DialogProc;
         if (HPROPSHEETPAGE made = CreatePropertySheetPageW(&page)) DestroyPropertySheetPage(made);
         PROPSHEETHEADERW sheet{};
         sheet.dwSize = sizeof sheet;
         sheet.dwFlags = PSH_PROPSHEETPAGE;
         sheet.hwndParent = o.main;
         sheet.pszCaption = u"Sweep";
         sheet.nPages = 1;
         sheet.ppsp = &page;
         WhileClosingOwnBoxes([&] { PropertySheetW(&sheet); });
       }},
      {"waveOut* (guessed)",
       [](const Other&) {
         for (HANDLE h : GuessedHandles()) {
           const auto wave = reinterpret_cast<HWAVEOUT>(h);
           MMTIME time{};
           time.wType = TIME_BYTES;
           DWORD volume = 0;
           WAVEHDR header{};
           waveOutGetPosition(wave, &time, sizeof time);
           waveOutGetVolume(wave, &volume);
           waveOutSetVolume(wave, 0);
           waveOutMessage(wave, 0, 0, 0);
           waveOutPause(wave);
           waveOutRestart(wave);
           waveOutPrepareHeader(wave, &header, sizeof header);
           waveOutWrite(wave, &header, sizeof header);
           waveOutUnprepareHeader(wave, &header, sizeof header);
           waveOutReset(wave);
           waveOutClose(wave);
         }
       }},
  };
}

}  // namespace zb::sweep
