// The open dialog, the folder dialog, the equaliser window and every page of the settings and
// About sheets as they show on a 240x320 and a 480x640 screen, kept as PNG files
// (build/screens/dialogs) for a person to look at: each must show its controls whole, none cut
// off or overlapping.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/modules/module_lists.h"
#include "core/modules/plugin_scan.h"
#include "core/player/player_core.h"
#include "core/tests/support/device_screen.h"
#include "core/tests/support/module_lists_scope.h"
#include "core/tests/support/product_device.h"
#include "device/text.h"
#include "dialog_script.h"
#include "settingsui/equalizer/eq_window.h"
#include "settingsui/filedialogs/dialog_templates.h"
#include "settingsui/filedialogs/file_dialogs.h"
#include "settingsui/filedialogs/file_names.h"
#include "settingsui/tree_items.h"
#include "gwes/dialogs/message_box.h"
#include "core/settings/settings.h"
#include "settingsui/options/options_sheet.h"
#include <prsht.h>
#include "shell_calls.h"

namespace zb::testing {
namespace {

namespace fs = std::filesystem;

void Shoot(const std::string& name) {
  // Every shown top-level window: the dialog, its owner, the navigation bar and the soft keys.
  for (HWND w = GetWindow(GetForegroundWindow(), GW_HWNDLAST); w; w = GetWindow(w, GW_HWNDPREV))
    if (IsWindowVisible(w)) PaintNow(w);
  const fs::path folder = fs::path(SCREENSHOT_FOLDER) / "dialogs";
  fs::create_directories(folder);
  const zb::screen::Picture picture = DeviceScreen();
  ASSERT_FALSE(picture.pixels.empty());
  EXPECT_TRUE(zb::screen::WritePng(picture, folder / (name + ".png")));
}

TEST(DialogScreens, OpenFolderAndEqualizerAtBothScreenSizes) {
  for (const auto& [width, height, dpi] : {std::tuple{240, 320, 96}, std::tuple{480, 640, 192}}) {
    ProductDevice device("[screen]\nwidth = " + std::to_string(width) + "\nheight = " + std::to_string(height) +
                         "\ndpi = " + std::to_string(dpi) + "\n");
    for (const char16_t* f : {u"\\Music", u"\\Music\\Rock", u"\\Music\\Jazz"}) CreateDirectoryW(f, nullptr);
    for (const char* file : {"Music/Morning Light.mp3", "Music/b-side.ogg", "Music/Long playlist name for testing.m3u"})
      std::ofstream(device.Host(file)) << std::string(40000, 'x');
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    DialogScript script;
    // Paced steps, a second of them before each picture: the navigation bar follows the window in
    // front by looking again a few times a second.
    script.Paced();
    // The navigation bar is there before any dialog opens, as the player's main window has made it.
    SHINITDLGINFO init{SHIDIM_FLAGS, script.owner(), 0};
    ShellInitDialog(&init);
    const std::vector<DialogStep> wait(50, [] {});
    auto steps = [&](const std::string& picture, LPCWSTR title) {
      std::vector<DialogStep> all = wait;
      all.push_back([picture] { Shoot(picture); });
      all.push_back([title] { DialogScript::Command(DialogScript::Page(title), IDCANCEL); });
      return all;
    };
    WCHAR path[MAX_PATH] = u"\\Music\\";
    script.Run(steps("open-" + size, u"Open"),
               [&] { return OpenFileDialog(script.owner(), path, nullptr, u"Music\0*.mp3;*.ogg;*.m3u\0\0"); });
    WCHAR folder[MAX_PATH] = u"\\Music\\Rock\\";
    script.Run(steps("folder-" + size, u"Browse"),
               [&] { return BrowseFolderDialog(script.owner(), folder, nullptr); });
    signed char values[11] = {31, 45, 40, 35, 31, 28, 31, 36, 40, 42, 44};
    DWORD on = 1;
    script.Run(steps("equalizer-" + size, u"Equalizer"),
               [&] { return ShowEqualizerDialog(script.owner(), &on, values); });
  }
}

// A folder of the folder dialog's tree shown as "Riff*Raff", renamed keeping the "*", at both
// sizes (build/screens/dialogs): the rename is refused as the Save dialog refuses a name with
// that character, in its words, and the folder and its item keep their name.
TEST(DialogScreens, AFolderRenamedWithARefusedCharacterIsToldWhy) {
  for (const auto& [width, height, dpi] : {std::tuple{240, 320, 96}, std::tuple{480, 640, 192}}) {
    ProductDevice device("[screen]\nwidth = " + std::to_string(width) + "\nheight = " + std::to_string(height) +
                         "\ndpi = " + std::to_string(dpi) + "\n");
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    SCOPED_TRACE(size);
    for (const char16_t* f : {u"\\Music", u"\\Music\\Riff\uFE61Raff"}) ASSERT_TRUE(CreateDirectoryW(f, nullptr));
    DialogScript script;
    script.Paced();
    SHINITDLGINFO init{SHIDIM_FLAGS, script.owner(), 0};
    ShellInitDialog(&init);
    HWND tree = nullptr;
    HTREEITEM item = nullptr;
    std::u16string after;
    std::vector<DialogStep> steps(25, [] {});
    steps.push_back([&] {
      tree = GetDlgItem(DialogScript::Page(u"Browse"), IDC_BROWSE_TREE);
      item = TreeNext(tree, nullptr, TVGN_CARET);
      HWND edit = reinterpret_cast<HWND>(SendMessageW(tree, TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(item)));
      SetWindowTextW(edit, u"Riff*Raff Live");
      // Posted, as the tap that ends the edit comes: the dialog's own loop ends it.
      PostMessageW(tree, TVM_ENDEDITLABELNOW, FALSE, 0);
    });
    steps.push_back([&] {
      HWND box = FindWindowW(nullptr, u"File Information");
      if (!box) return DialogScript::NotYet();
      Shoot("folder-rename-refused-" + size);
      SendMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
    });
    steps.push_back([&] {
      after = TreeItemText(tree, item);
      DialogScript::Command(DialogScript::Page(u"Browse"), IDCANCEL);
    });
    WCHAR folder[MAX_PATH] = u"\\Music\\Riff\uFE61Raff\\";
    zb::wm::ClearShownMessageBoxes();
    script.Run(steps, [&] { return BrowseFolderDialog(script.owner(), folder, nullptr); });
    const std::vector<zb::wm::ShownMessageBox> told = zb::wm::ShownMessageBoxes();
    ASSERT_EQ(told.size(), 1u) << "the refusal was told";
    EXPECT_EQ(told[0].caption, u"File Information");
    EXPECT_EQ(told[0].text, kBadFileName) << "the Save dialog's words";
    EXPECT_EQ(after, u"Riff*Raff");
    EXPECT_NE(GetFileAttributesW(u"\\Music\\Riff\uFE61Raff"), INVALID_FILE_ATTRIBUTES);
    for (const char16_t* renamed : {u"\\Music\\Riff\uFE61Raff Live", u"\\Music\\Riff*Raff Live"})
      EXPECT_EQ(GetFileAttributesW(renamed), INVALID_FILE_ATTRIBUTES);
  }
}

// The folder line of the Open and Save dialogs on a deep path of long folder names, on the small
// screen upright and turned and on the large one (build/screens/dialogs): the folder's own name
// is what the line shows to its end, whole where the line has room for it, else its end after
// "..."; the line's text ends inside the box.
TEST(DialogScreens, TheFolderLineShowsTheFoldersOwnNameToItsEnd) {
  const std::u16string deep = u"\\Music\\The Complete Recordings of the Late Night Sessions\\Disc One of the Remastered Edition";
  const std::u16string leaves[] = {u"Bonus Tracks and Alternate Takes from the Studio Volume 2", u"Live at the Hall"};
  for (const auto& [width, height, dpi] : {std::tuple{240, 320, 96}, std::tuple{320, 240, 96}, std::tuple{480, 640, 192}}) {
    ProductDevice device("[screen]\nwidth = " + std::to_string(width) + "\nheight = " + std::to_string(height) +
                         "\ndpi = " + std::to_string(dpi) + "\n");
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    DialogScript script;
    script.Paced();
    SHINITDLGINFO init{SHIDIM_FLAGS, script.owner(), 0};
    ShellInitDialog(&init);
    for (const std::u16string& leaf : leaves) {
      const std::u16string folder = deep + u"\\" + leaf;
      for (size_t at = folder.find(u'\\', 1);; at = folder.find(u'\\', at + 1)) {
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
        if (at == std::u16string::npos) break;
      }
      ASSERT_NE(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
      for (const char16_t* title : {u"Open", u"Save"}) {
        SCOPED_TRACE(size + " " + zb::ToUtf8(title) + " " + zb::ToUtf8(leaf));
        std::u16string line;
        int end = 0, room = 0;
        std::vector<DialogStep> steps(50, [] {});
        steps.push_back([&] {
          HWND box = GetDlgItem(DialogScript::Page(title), IDC_FD_FOLDER);
          WCHAR text[MAX_PATH] = {};
          GetWindowTextW(box, text, MAX_PATH);
          line = text;
          end = LOWORD(SendMessageW(box, EM_POSFROMCHAR, line.size(), 0));
          RECT r{};
          SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
          room = r.right;
        });
        const std::string shot = "folder-line-" + zb::ToUtf8(title) + "-" + (leaf.size() > 20 ? "long-" : "short-") + size;
        steps.push_back([shot] { Shoot(shot); });
        steps.push_back([title] { DialogScript::Command(DialogScript::Page(title), IDCANCEL); });
        WCHAR path[MAX_PATH] = {};
        lstrcpynW(path, (folder + u"\\").c_str(), MAX_PATH);
        script.Run(steps, [&] {
          return title == std::u16string(u"Open") ? OpenFileDialog(script.owner(), path, nullptr, u"Music\0*.mp3\0\0")
                                                  : SaveFileDialog(script.owner(), path, u"Save", u"Playlists\0*.m3u\0\0");
        });
        EXPECT_LE(end, room) << "the line's text ends inside the box: " << zb::ToUtf8(line);
        const bool whole = line.size() > leaf.size() && line.compare(line.size() - leaf.size() - 1, leaf.size() + 1, u"\\" + leaf) == 0;
        const bool tail = line.rfind(u"...", 0) == 0 && line.find(u'\\') == std::u16string::npos && line.size() > 8 &&
                          leaf.compare(leaf.size() - (line.size() - 3), line.size() - 3, line, 3) == 0;
        EXPECT_TRUE(whole || tail) << "the folder's own name, whole or its end after \"...\": " << zb::ToUtf8(line);
        if (leaf.size() < 20) {
          EXPECT_TRUE(whole) << "a short name shows whole: " << zb::ToUtf8(line);
        }
      }
    }
  }
}

// Every page of the settings sheet and of the About sheet, at both sizes (build/screens/dialogs):
// with the DSP and general-purpose libraries loaded, so that all nine pages show (the DSP page
// with Bass Boost's own dialog in it), and no skin file, so that the built-in skin is listed.
TEST(DialogScreens, SettingsAndAboutPagesAtBothScreenSizes) {
  const ModuleListsScope lists;
  for (const auto& [width, height, dpi] : {std::tuple{240, 320, 96}, std::tuple{480, 640, 192}}) {
    ProductDevice device("[screen]\nwidth = " + std::to_string(width) + "\nheight = " + std::to_string(height) +
                         "\ndpi = " + std::to_string(dpi) + "\n");
    DestroySettings();
    InitCommonControls();
    if (DSPList().Count() == 0) {
      for (const char* library : {"dsp_omnia.dll", "gen_omnia.dll"})
        fs::copy_file(fs::path(PLUGINS_FOLDER) / library, device.ProgramFile(library));
      ScanPlugins(GetModuleHandleW(nullptr), nullptr, PlayerCallback);
      ModuleListBroadcastInit();
    }
    GetSettings()->SaveDSPPlugin(u"dsp_omnia.dll", 0);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    DialogScript script;
    script.Paced();
    SHINITDLGINFO init{SHIDIM_FLAGS, script.owner(), 0};
    ShellInitDialog(&init);
    auto sheet = [] {
      for (LPCWSTR title : {u"Zonbrel Settings", u"Options", u"About"})
        if (HWND w = FindWindowW(nullptr, title)) return w;
      return static_cast<HWND>(nullptr);
    };
    auto pages = [&](const std::string& prefix, const std::vector<std::string>& names) {
      std::vector<DialogStep> all;
      for (size_t i = 0; i < names.size(); ++i) {
        all.push_back([sheet, i] { PropSheet_SetCurSel(sheet(), nullptr, static_cast<int>(i)); });
        all.insert(all.end(), 40, [] {});
        all.push_back([=] { Shoot(prefix + "-" + names[i] + "-" + size); });
      }
      all.push_back([sheet] { PropSheet_PressButton(sheet(), PSBTN_CANCEL); });
      return all;
    };
    std::vector<std::string> names;
    for (const OptionsPage& p : OptionsPages()) names.push_back(std::string(p.name, p.name + std::char_traits<char16_t>::length(p.name)));
    script.Run(pages("options", names), [&] {
      ShowOptionsSheet(script.owner());
      return 0;
    });
    script.Run(pages("about", {"version", "logos", "copyrights"}), [&] {
      ShowAboutSheet(script.owner());
      return 0;
    });
    DestroySettings();
  }
  ModuleListBroadcastQuit();  // the DSP modules let go of what their init took
}

}  // namespace
}  // namespace zb::testing
