// The album-art view's options under the player's key for the library: four numbers, each
// written back with its default when it cannot be read, the web service's host, and the dialog.
#include "core/interface/player_messages.h"
#include "plugins/vis/albumart/album_art_view.h"
#include "plugins/vis/vis_options_dialog.h"
#include "plugins/vis/vis_resource.h"

namespace {

// One numeric option: its registry value name, the AlbumArtOptions field it fills, and its
// default.
struct NumberOption {
  const WCHAR* name;
  DWORD AlbumArtOptions::*field;
  DWORD fallback;
};

// Defaults: metadata and smoothing on, auto-connect and downloading off.
constexpr NumberOption kNumbers[] = {
    {u"showMetadata", &AlbumArtOptions::showMetadata, 1},
    {u"smoothImages", &AlbumArtOptions::smoothImages, 1},
    {u"autoConnect", &AlbumArtOptions::autoConnect, 0},
    {u"downloadArt", &AlbumArtOptions::downloadArt, 0},
};

// Dialog checkboxes paired with the value names that ReadBox and WriteBox use.
constexpr VisCheckBox kArtBoxes[] = {{IDC_ART_DOWNLOAD, u"downloadArt"},
                                     {IDC_ART_AUTOCONNECT, u"autoConnect"},
                                     {IDC_ART_SMOOTH, u"smoothImages"},
                                     {IDC_ART_METADATA, u"showMetadata"}};

constexpr WCHAR kNoticeCaption[] = u"Amazon Web Services";
constexpr WCHAR kNotice[] =
    u"Album artwork comes from Amazon Web Services. All such content is provided to you \"as is.\" This content and "
    u"your use of it are subject to change and/or removal at any time. Standard data rates apply.";

// The player opens the key for this DLL instance; the result is null when there is no callback or
// the call fails, and the caller closes the key.
HKEY OpenKey(const VisModule* module) {
  HKEY key = nullptr;
  if (!module || !module->playerCallback) return nullptr;
  HINSTANCE instance = module->hDllInstance;
  if (module->playerCallback(PLAYER_MSG_OPEN_SETTINGS_KEY, instance, sizeof instance, &key, sizeof key) < 0) return nullptr;
  return key;
}

// A stored value counts only as a 4-byte REG_DWORD; anything else is overwritten with the default,
// which is then returned.
DWORD ReadNumber(HKEY key, const WCHAR* name, DWORD fallback) {
  DWORD value = 0, type = 0, size = sizeof value;
  if (key && RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof value)
    return value;
  if (key) RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&fallback), sizeof fallback);
  return fallback;
}

std::u16string ReadHost(HKEY key) {
  WCHAR text[256] = {};
  // One WCHAR is held back, so the zeroed buffer stays terminated even when the stored string
  // fills the rest.
  DWORD type = 0, size = sizeof text - sizeof(WCHAR);
  if (key && RegQueryValueExW(key, kArtServiceHostValue, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
                 ERROR_SUCCESS &&
      type == REG_SZ && text[0])
    return text;
  return kDefaultArtServiceHost;
}

DWORD ReadBox(void* context, const WCHAR* name) {
  for (const NumberOption& n : kNumbers)
    if (std::u16string_view(n.name) == name) return ReadNumber(static_cast<HKEY>(context), name, n.fallback);
  return 0;
}

void WriteBox(void* context, const WCHAR* name, DWORD value) {
  // Nothing is written without an open key.
  if (context) RegSetValueExW(static_cast<HKEY>(context), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void OnArtCommand(HWND dialog, int id, bool byUser) {
  // Only the download checkbox matters: auto-connect is enabled only while it is checked, and the
  // notice shows only when the user checked it.
  if (id != IDC_ART_DOWNLOAD) return;
  const bool download = IsDlgButtonChecked(dialog, IDC_ART_DOWNLOAD) == BST_CHECKED;
  EnableWindow(GetDlgItem(dialog, IDC_ART_AUTOCONNECT), download);
  if (byUser && download) MessageBoxW(dialog, kNotice, kNoticeCaption, MB_SETFOREGROUND);
}

}  // namespace

void ReadAlbumArtOptions(VisModule* module, AlbumArtOptions& options) {
  HKEY key = OpenKey(module);
  // With no key, every field takes its default and nothing is written.
  for (const NumberOption& n : kNumbers) options.*n.field = ReadNumber(key, n.name, n.fallback);
  options.serviceHost = ReadHost(key);
  if (key) RegCloseKey(key);
}

void AlbumArtConfig(VisModule* module) {
  if (!module) return;
  HKEY key = OpenKey(module);
  // 4 is kArtBoxes' length; the key is the context handed to ReadBox and WriteBox.
  VisOptionsDialog options = {kArtBoxes, 4, key, ReadBox, WriteBox, IDC_ART_DOWNLOAD, OnArtCommand,
                              module->description, nullptr};
  ShowVisOptionsDialog(module->hDllInstance, IDD_ALBUM_ART_OPTIONS, module->hwndParent, &options);
  if (key) RegCloseKey(key);
}
