// The Podcast Handler's dialog and the library status it keeps for the browser: the dialog shows
// the four stored values (defaults stored when missing) and stores what OK leaves in it, Cancel
// stores nothing; the status follows the real library as it is suspended (a full database),
// closed (its file gone) and opened again.
#include <gtest/gtest.h>

#include <string>

#include "core/interface/player_messages.h"
#include "device/paths.h"
#include "library/object/media_library.h"
#include "plugins/gen/plugin_settings.h"
#include "podcast_card.h"

namespace zb::testing {
namespace {

class PodcastSettings : public ScannedCardTest {
 protected:
  void SetUp() override { StartPlugin(kPodcastPlugin); }

  // Runs the dialog; `fill` acts on it from a timer on this thread once it is up.
  INT_PTR RunDialog(void (*fill)(HWND dialog)) {
    g_fill = fill;
    g_seen = nullptr;
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
      HWND dialog = FindWindowW(nullptr, u"Podcast");
      if (!dialog) return;
      KillTimer(nullptr, id);
      g_seen = dialog;
      g_fill(dialog);
    });
    return ShowPodcastDialog(*record_, window_.Handle());
  }
  static std::u16string EditText(HWND dialog) {
    WCHAR text[300] = {};
    GetDlgItemTextW(dialog, 1000, text, 300);
    return text;
  }
  std::u16string StoredMatch() {
    WCHAR text[300] = {};
    ReadSettingString(*record_, u"podcast_match", text, sizeof text);
    return text;
  }
  std::string StoredSwitches() {
    std::string s;
    for (LPCWSTR name : {u"podcast_skipWhenShuffling", u"podcast_autoResume", u"podcast_noAdvance"})
      s += std::to_string(ReadSettingNumber(*record_, name, 9));
    return s;
  }

  inline static void (*g_fill)(HWND) = nullptr;
  inline static HWND g_seen = nullptr;
  inline static std::u16string g_shown;
  inline static std::string g_checks;
};

TEST_F(PodcastSettings, TheDialogShowsTheStoredValuesAndOkStoresTheFour) {
  const INT_PTR result = RunDialog([](HWND dialog) {
    g_shown = EditText(dialog);
    g_checks.clear();
    for (int control : {1001, 1002, 1003}) g_checks += IsDlgButtonChecked(dialog, control) == BST_CHECKED ? '1' : '0';
    g_checks += IsWindowVisible(GetDlgItem(dialog, 1004)) ? 'v' : 'h';
    SetDlgItemTextW(dialog, 1000, u"news;talk");
    CheckDlgButton(dialog, 1001, BST_UNCHECKED);
    CheckDlgButton(dialog, 1003, BST_CHECKED);
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  ASSERT_NE(g_seen, nullptr) << "the dialog came up";
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(g_shown, u"podcast") << "the default, stored when missing";
  EXPECT_EQ(g_checks, "110h") << "defaults 1, 1, 0; the PCS/PCST box hidden";
  EXPECT_EQ(StoredMatch(), u"news;talk");
  EXPECT_EQ(StoredSwitches(), "011");
}

TEST_F(PodcastSettings, CancelStoresNothing) {
  WriteSettingString(*record_, u"podcast_match", u"show");
  WriteSettingNumber(*record_, u"podcast_noAdvance", 1);
  const INT_PTR result = RunDialog([](HWND dialog) {
    g_shown = EditText(dialog);
    g_checks = IsDlgButtonChecked(dialog, 1003) == BST_CHECKED ? "1" : "0";
    SetDlgItemTextW(dialog, 1000, u"changed");
    CheckDlgButton(dialog, 1002, BST_UNCHECKED);
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(g_shown, u"show");
  EXPECT_EQ(g_checks, "1");
  EXPECT_EQ(StoredMatch(), u"show");
  EXPECT_EQ(StoredSwitches(), "111");
}

TEST_F(PodcastSettings, TheKeywordFieldSelectsItsTextWhenFocused) {
  RunDialog([](HWND dialog) {
    SetFocus(GetDlgItem(dialog, 1001));
    SetFocus(GetDlgItem(dialog, 1000));
    DWORD start = 9, end = 9;
    SendDlgItemMessageW(dialog, 1000, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    g_checks = std::to_string(start) + "-" + std::to_string(end);
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(g_checks, "0-7") << "all of \"podcast\"";
}

TEST_F(PodcastSettings, TheStatusFollowsTheLibrarySuspendedClosedAndOpenedAgain) {
  auto status = [] {
    const PodcastLibraryStatus s = GetPodcastLibraryStatus();
    return std::to_string(s.notOpen) + std::to_string(s.writeSuspended);
  };
  EXPECT_EQ(status(), "00") << "read when the player's start-up is over";
  CMediaLibrary* library = core_->GetMediaLibrary();
  ASSERT_NE(library, nullptr);
  auto exec = [library](const std::string& sql) {
    CLibraryLock lock(library);
    return library->Database() ? library->Database()->Exec(sql.c_str()) : -1;
  };
  auto fillUntilAWriteFails = [&] {
    const std::string row(2000, 'x');
    for (int i = 0; i < 2000; ++i)
      if (exec("insert into media values (NULL, '" + row + std::to_string(i) + "', 1, 0, 0, 0, 0);") < 0) return true;
    return false;
  };
  // A database that may not grow: writing is suspended (event 8), the library stays open.
  int pages = 0;
  {
    CLibraryLock lock(library);
    pages = library->Database()->ExecScalar(u"PRAGMA page_count;");
  }
  exec("PRAGMA max_page_count = " + std::to_string(pages) + ";");
  ASSERT_TRUE(fillUntilAWriteFails());
  EXPECT_EQ(status(), "01");
  // Its file gone as well: the next failure closes it (event 9).
  const auto host = zb::device::ToHost(library->DatabasePath());
  ASSERT_TRUE(host.has_value());
  std::filesystem::remove(*host);
  ASSERT_TRUE(fillUntilAWriteFails());
  EXPECT_EQ(status().substr(0, 1), "1");
  // The player opens it again (event 7).
  PlayerCallback(PLAYER_MSG_REOPEN_LIBRARY, nullptr, 0, nullptr, 0);
  EXPECT_EQ(status(), "00");
}

}  // namespace
}  // namespace zb::testing
