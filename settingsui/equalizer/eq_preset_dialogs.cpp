// The preset lists' dialogs, on the skin's name-list sheet: the list answers the sheet's
// callbacks (names by index, delete with a question, store the current curve).
#include <cstring>

#include "name_list_sheet.h"
#include "settingsui/eq_preset_list.h"

namespace {

constexpr int kNameChars = CEqPresetList::kNameBytes;  // a name and its terminator
static_assert(kNameChars > kNameListNameLength);

BOOL EnumerateNames(void* context, int index, LPWSTR name) {
  WCHAR full[kNameChars];
  if (!static_cast<CEqPresetList*>(context)->GetName(index, full)) return FALSE;
  lstrcpynW(name, full, kNameListNameLength);
  return TRUE;
}

BOOL DeleteName(void* context, HWND window, int, LPCWSTR name) {
  return static_cast<CEqPresetList*>(context)->DeleteWithConfirm(window, name);
}

// A name the presets file would keep otherwise than typed is refused with the reason; the sheet
// stays open with the name, to be mended.
BOOL StoreName(void* context, HWND window, LPCWSTR name) {
  const std::u16string refusal = PresetNameRefusal(name ? name : u"");
  if (!refusal.empty()) {
    MessageBoxW(window, refusal.c_str(), u"Zonbrel", MB_OK | MB_ICONERROR);
    return FALSE;
  }
  return static_cast<CEqPresetList*>(context)->StoreCurrent(name);
}

// The sheet's request over a list: its names, and the given buffers and titles.
SaveNameRequest RequestFor(CEqPresetList* list, HWND owner, DWORD flags, LPCWSTR initial, LPWSTR picked, LPWSTR name) {
  SaveNameRequest request{};
  request.flags = flags;
  request.owner = owner;
  request.initialName = initial;
  request.listName = picked;
  request.name = name;
  request.context = list;
  request.enumerate = EnumerateNames;
  request.save = StoreName;
  request.twoPageTitle = flags & kNameListOnePage ? u"Add Preset" : u"Equalizer Presets";
  request.onePageTitle = u"Add Preset";
  return request;
}

}  // namespace

int CEqPresetList::DeleteWithConfirm(HWND owner, const WCHAR* name) {
  if (MessageBoxW(owner, u"Equalizer preset will be permanently deleted.  Continue?", u"Zonbrel",
                  MB_YESNO | MB_SETFOREGROUND) != IDYES)
    return 0;
  SetPreset(name, 0, nullptr);
  return 1;
}

std::u16string CEqPresetList::ShowAddDialog(HWND owner) {
  WCHAR picked[kNameChars] = {}, added[kNameChars] = {};
  SaveNameRequest request = RequestFor(this, owner, 0, u"", picked, added);
  request.remove = DeleteName;
  ShowSaveNameDialog(&request);
  if (picked[0]) currentName_ = picked;
  return picked;
}

std::u16string CEqPresetList::ShowNewPresetDialog(HWND owner, const WCHAR* initialName) {
  WCHAR name[kNameChars] = {};
  const std::u16string initial = initialName ? std::u16string(initialName) : currentName_;
  SaveNameRequest request = RequestFor(this, owner, kNameListOnePage, initial.c_str(), nullptr, name);
  ShowSaveNameDialog(&request);
  return name;
}
