// The hidden window of the guide messages. Their wParam and lParam point to texts in the caller's
// memory, so a message is taken only from a caller that holds them while it is served: a call on
// the window's own thread or a send from another thread of the player. A posted message and a
// notify, whose texts may be gone by now, are refused, and the debug log says so; the class takes
// nothing from another process, whose pointers mean nothing here.
#include "plugins/gen/browser/guide_window.h"

#include <commctrl.h>

#include <algorithm>

#include <string>

#include "plugins/gen/browser/browse_list.h"
#include "plugins/gen/browser/browse_window.h"
#include "plugins/gen/browser/browser_navigation.h"
#include "plugins/gen/browser/browser_module.h"
#include "plugins/gen/browser/browser_state.h"

namespace {

constexpr WCHAR kClassName[] = u"ZonbrelBrowser";

const GuideMessages g_messages = {
    RegisterWindowMessageW(u"ZonbrelBrowserUrlAdd"),       RegisterWindowMessageW(u"ZonbrelBrowserUrlRemove"),
    RegisterWindowMessageW(u"ZonbrelBrowserUrlUpdate"),    RegisterWindowMessageW(u"ZonbrelBrowserUrlReload"),
    RegisterWindowMessageW(u"ZonbrelBrowserUrlSetMainIcon"), RegisterWindowMessageW(u"ZonbrelBrowserUrlSetFolderIcon"),
};

class GuideLock {
 public:
  GuideLock() { EnterCriticalSection(&Browser().guideLock); }
  ~GuideLock() { LeaveCriticalSection(&Browser().guideLock); }
  GuideLock(const GuideLock&) = delete;
  GuideLock& operator=(const GuideLock&) = delete;
};

// A text of at most kGuideTextLimit characters; longer ones are cut there.
std::u16string TextAt(WPARAM pointer) {
  const auto* text = reinterpret_cast<const WCHAR*>(pointer);
  if (!text) return {};
  size_t length = 0;
  while (length < kGuideTextLimit && text[length]) ++length;
  return std::u16string(text, length);
}

void Refresh(LPARAM how) {
  if (Browser().dialog) SendMessageW(Browser().dialog, WM_COMMAND, kCommandGuideRefresh, how);
}

// The home row selected in the browse window, and moving it: the rebuilt home list selects it.
int SelectedHomeRow() { return Browser().dialog ? SelectedRow() : -1; }
void KeepHomeRow(int row) {
  SelectRow(row);
  Navigation().homeRow = row;
}

void AddEntry(const std::u16string& name, const std::u16string& url) {
  {
    GuideLock hold;
    for (GuideEntry& entry : Browser().guide) {
      if (entry.url == url) {
        entry.name = name;
        return;
      }
    }
    Browser().guide.push_back({name, url});
    const int selected = SelectedHomeRow();
    if (selected > BrowserRowCount() + 1 && HomeListShown()) KeepHomeRow(selected + 1);
  }
  Refresh(0);
}

void RemoveEntry(const std::u16string& url) {
  LPARAM how = 0;
  {
    GuideLock hold;
    auto& guide = Browser().guide;
    auto found = std::find_if(guide.begin(), guide.end(), [&](const GuideEntry& e) { return e.url == url; });
    if (found == guide.end()) return;
    const int row = BrowserRowCount() + 2 + static_cast<int>(found - guide.begin());
    guide.erase(found);
    const int selected = SelectedHomeRow();
    if (selected > BrowserRowCount() + 1 && HomeListShown()) {
      how = selected == row ? 1 : 0;
      KeepHomeRow(selected - 1);
    }
  }
  Refresh(how);
}

void UpdateEntries(const std::u16string& from, const std::u16string& to) {
  {
    GuideLock hold;
    for (GuideEntry& entry : Browser().guide)
      if (entry.url == from) entry.url = to;
    for (GuideIcon& icon : Browser().mainIcons)
      if (icon.url == from) icon.url = to;
    for (GuideIcon& icon : Browser().folderIcons)
      if (icon.url == from) icon.url = to;
  }
  Refresh(0);
}

void SetIcon(std::vector<GuideIcon>& icons, HICON icon, const std::u16string& url) {
  GuideLock hold;
  std::erase_if(icons, [&](const GuideIcon& i) { return i.url == url; });
  int index = -2;
  if (Browser().smallIcons)
    index = AddCentredIcon(Browser().smallIcons, icon, {GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)});
  icons.push_back({url, index});
}

// Whether the caller of this message waits while it is served; a refusal is written to the debug log.
bool FromTrustedCaller(UINT message) {
  LPCWSTR why = nullptr;
  if (GetMessageSource() == MSGSRC_SOFTWARE_POST)
    why = u"posted";
  else if (InSendMessageEx(nullptr) & ISMEX_NOTIFY)
    why = u"sent without waiting";
  if (!why) return true;
  WCHAR line[128];
  wsprintfW(line, u"ZonbrelBrowser: guide message %u refused (%s)\r\n", message, why);
  OutputDebugStringW(line);
  return false;
}

LRESULT CALLBACK GuideWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const GuideMessages& m = g_messages;
  // A name the device could not register is 0: WM_NULL is never one of the guide's messages.
  const bool guide = message != WM_NULL && (message == m.add || message == m.remove || message == m.update ||
                                            message == m.reload || message == m.setMainIcon || message == m.setFolderIcon);
  if (!guide || !Browser().lockReady) return DefWindowProcW(window, message, wParam, lParam);
  if (message == m.reload) {
    Refresh(lParam);
    return 0;
  }
  if (!FromTrustedCaller(message)) return 0;
  if (message == m.add) {
    AddEntry(TextAt(wParam), TextAt(static_cast<WPARAM>(lParam)));
  } else if (message == m.remove) {
    RemoveEntry(TextAt(static_cast<WPARAM>(lParam)));
    return 0;
  } else if (message == m.update) {
    UpdateEntries(TextAt(wParam), TextAt(static_cast<WPARAM>(lParam)));
  } else if (message == m.setMainIcon) {
    SetIcon(Browser().mainIcons, reinterpret_cast<HICON>(wParam), TextAt(static_cast<WPARAM>(lParam)));
  } else {
    SetIcon(Browser().folderIcons, reinterpret_cast<HICON>(wParam), TextAt(static_cast<WPARAM>(lParam)));
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

const GuideMessages& GetGuideMessages() { return g_messages; }

void CreateGuideWindow(HINSTANCE instance) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = GuideWindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kClassName;
  RegisterClassW(&windowClass);
  Browser().hidden = CreateWindowExW(0, kClassName, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
}

void DestroyGuideWindow() {
  if (Browser().hidden) DestroyWindow(Browser().hidden);
  Browser().hidden = nullptr;
  if (Browser().record) UnregisterClassW(kClassName, Browser().record->hDllInstance);
}
