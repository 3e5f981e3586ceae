// The options dialogs as a user meets them: the effects' dialog shows every box as stored, "Stay
// visible between songs" included, stores what OK leaves and nothing on Cancel; quad-pixel
// disables double-pixel; the album-art dialog enables "Connect automatically" with the download.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "album_art_fixture.h"
#include "plugins/vis/effects/effect_frame.h"
#include "plugins/vis/effects/effect_options.h"
#include "plugins/vis/vis_resource.h"

namespace zb::testing {
namespace {

// What the dialog showed when it opened, and the button the test then pressed.
struct Seen {
  // Entry i holds the state of the i-th id passed to RunDialog, in the order given; unused entries
  // stay false.
  bool boxes[4] = {};
  bool enabled[4] = {};
};

// Set by RunDialog before its timer starts and called by Drive once the dialog is found.
std::function<void(HWND)> g_onShown;

// Runs on each timer tick while the dialog's own message loop is running; the timer is killed
// before the handler runs, so each dialog is driven only once.
void CALLBACK Drive(HWND, UINT, UINT_PTR timer, DWORD) {
  for (const WCHAR* caption : {u"FX Configure", u"Album Art"}) {
    if (HWND dialog = FindWindowW(nullptr, caption)) {
      KillTimer(nullptr, timer);
      g_onShown(dialog);
      return;
    }
  }
}

// Runs `show` with a timer that finds its dialog, reads boxes `ids` and presses `button`.
Seen RunDialog(const std::function<void()>& show, std::initializer_list<int> ids, int button,
               std::function<void(HWND)> change = nullptr) {
  Seen seen;
  // Captures seen and ids by reference; this works because Drive calls it from inside show(),
  // while RunDialog's frame is still alive.
  g_onShown = [&](HWND dialog) {
    int i = 0;
    for (int id : ids) {
      seen.boxes[i] = IsDlgButtonChecked(dialog, id) == BST_CHECKED;
      // i advances only here, so boxes[i] and enabled[i] describe the same control.
      seen.enabled[i++] = IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
    }
    if (change) change(dialog);
    // The press is posted, not sent, so the dialog handles it after this handler has returned to
    // its loop.
    PostMessageW(dialog, WM_COMMAND, static_cast<WPARAM>(button), 0);
  };
  // A thread timer with no window: the modal loop inside show() dispatches its ticks every 30 ms.
  const UINT_PTR timer = SetTimer(nullptr, 0, 30, Drive);
  show();
  // Stops the timer if no dialog was ever found, for example when show() returned without opening
  // one.
  KillTimer(nullptr, timer);
  return seen;
}

class OptionsDialog : public AlbumArtTest {};

TEST_F(OptionsDialog, TheEffectsDialogShowsWhatIsStoredStayVisibleIncluded) {
  // Stored before the dialog opens, so the boxes it shows can be checked against these values.
  WriteEffectValue(kEffectPersist, 1);
  WriteEffectValue(kEffectScale2x, 1);
  WriteEffectValue(kEffectScale4x, 0);
  VisModule* warp = GetEffectModule(0);
  warp->hDllInstance = library_;
  warp->hwndParent = window_;
  const Seen seen = RunDialog([warp] { warp->Config(warp); },
                              {IDC_EFFECT_PERSIST, IDC_EFFECT_SCALE2X, IDC_EFFECT_SCALE4X}, IDCANCEL);
  EXPECT_TRUE(seen.boxes[0]) << "\"Stay visible between songs\" as stored";
  EXPECT_TRUE(seen.boxes[1]);
  EXPECT_FALSE(seen.boxes[2]);
  EXPECT_TRUE(seen.enabled[1]) << "double-pixel is enabled while quad-pixel is off";
}

TEST_F(OptionsDialog, OkStoresTheBoxesAndCancelStoresNothing) {
  WriteEffectValue(kEffectPersist, 0);
  WriteEffectValue(kEffectScale4x, 0);
  VisModule* warp = GetEffectModule(0);
  warp->hDllInstance = library_;
  warp->hwndParent = window_;
  auto checkAll = [](HWND dialog) {
    CheckDlgButton(dialog, IDC_EFFECT_PERSIST, BST_CHECKED);
    CheckDlgButton(dialog, IDC_EFFECT_SCALE4X, BST_CHECKED);
  };
  // The boxes are changed and then Cancel is pressed: the stored persist value must stay 0.
  RunDialog([warp] { warp->Config(warp); }, {}, IDCANCEL, checkAll);
  EXPECT_EQ(ReadEffectValue(kEffectPersist, 7), 0u);
  RunDialog([warp] { warp->Config(warp); }, {}, IDOK, checkAll);
  EXPECT_EQ(ReadEffectValue(kEffectPersist, 7), 1u);
  EXPECT_EQ(ReadEffectValue(kEffectScale4x, 7), 1u);
  // At this point quad-pixel is stored as 1, so double-pixel (the second id) should open disabled.
  const Seen seen = RunDialog([warp] { warp->Config(warp); }, {IDC_EFFECT_PERSIST, IDC_EFFECT_SCALE2X}, IDCANCEL);
  EXPECT_TRUE(seen.boxes[0]) << "read back at the next opening";
  EXPECT_FALSE(seen.enabled[1]) << "quad-pixel disables double-pixel";
}

TEST_F(OptionsDialog, TheAlbumArtDialogTiesConnectAutomaticallyToTheDownload) {
  Record(RECT{0, 0, 240, 320}, nullptr, u"\\Music\\a.mp3");
  SetOption(u"downloadArt", 0);
  SetOption(u"showMetadata", 0);
  // OK is pressed with nothing changed, so the values read back afterwards are what the dialog
  // stores unchanged.
  const Seen seen = RunDialog([this] { module_->Config(module_); },
                              {IDC_ART_DOWNLOAD, IDC_ART_AUTOCONNECT, IDC_ART_SMOOTH, IDC_ART_METADATA}, IDOK);
  EXPECT_FALSE(seen.boxes[0]);
  EXPECT_FALSE(seen.enabled[1]) << "no automatic connection without the download";
  EXPECT_TRUE(seen.boxes[2]) << "smoothing's default";
  EXPECT_FALSE(seen.boxes[3]);
  AlbumArtOptions options;
  ReadAlbumArtOptions(module_, options);
  EXPECT_EQ(options.showMetadata, 0u);
  EXPECT_EQ(options.smoothImages, 1u);
}

}  // namespace
}  // namespace zb::testing
