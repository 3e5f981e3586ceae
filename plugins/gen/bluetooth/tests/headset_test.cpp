// The Bluetooth headset plug-in against the stand-in gateway "BAG0:" and the hardware-state
// values: the menu item, the sound going to a connected headset while music plays and back at
// a pause or stop, a disconnect while the sound is on the headset, and devices without the
// gateway or without aygshell's notifications.
#include <gtest/gtest.h>

#include "bluetooth/test_bluetooth.h"
#include "plugins/gen/bluetooth/headset_plugin.h"
#include "plugins/gen/plugin_settings.h"
#include "plugins/gen/testing/gen_core_fixture.h"

namespace zb::testing {
namespace {

using zb::bluetooth::ConnectHeadset;
using zb::bluetooth::ControlLog;
using zb::bluetooth::CurrentRoute;
using zb::bluetooth::Route;

class Headset : public GenCoreTest {
 protected:
  // The default library line gives the device the gateway, and the profile is written before
  // StartCore so the plug-in finds the profile's libraries as it starts.
  void Begin(const std::string& libraries = "bthag = present\n") {
    device_.WriteProfile("[program]\nhost = /nonexistent/zonbrel-test-program\n[libraries]\n" + libraries);
    zb::bluetooth::ResetGateway();
    StartCore(kHeadsetPlugin);
  }
  // Pumps the thread's messages (registry notifications, the route timer) for `ms` of real time.
  void Pump(int ms) {
    // Steps of 10 ms, each pumping first: Pump(300) runs 30 rounds, so a route timer due within
    // that real time gets to fire.
    for (int waited = 0; waited < ms; waited += 10) {
      PumpStandIns();
      Sleep(10);
    }
  }
  // Waits until the menu offers the headset, which it does only while one is connected.
  bool MenuOffersHeadset(int ms = 3000) {
    // Each try builds a fresh menu, and a miss pumps 20 ms before the next one, so ms = 3000
    // allows up to 150 tries.
    for (int waited = 0; waited < ms; waited += 20) {
      HMENU menu = CreatePopupMenu();
      AppendMenuW(menu, MF_STRING, 1, u"Play");
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      // The menu holds two items, Play and a separator, so a count of 3 means the hooks added
      // exactly one item.
      core_->RunMenuHooks(menu, 4, 0, 0);
      const bool offered = GetMenuItemCount(menu) == 3;
      if (offered) {
        // Index 1 is between Play and the separator.
        EXPECT_EQ(MenuText(menu, 1), u"Use BT Headset") << "before the first separator";
        EXPECT_EQ(GetMenuItemID(menu, 1), 2603u);
      }
      DestroyMenu(menu);
      if (offered) return true;
      Pump(20);
    }
    return false;
  }
  // 2603 is the command ID that MenuOffersHeadset checks on the item, and a result of 0 means the
  // plug-in handled it.
  void ChooseHeadset() {
    HMENU menu = CreatePopupMenu();
    EXPECT_EQ(Choose(menu, 4, 2603), 0) << "the plug-in takes its command";
    DestroyMenu(menu);
  }
  // Player events go to the hooks with no data, the way the core would send them.
  void Event(UINT event) { core_->DispatchToHooks(event, nullptr, 0, nullptr, nullptr); }
};

// By the logged requests, 1 asks for the headset and 2 for the device.
TEST_F(Headset, AConnectedHeadsetGetsTheMusicWhilePlaybackRuns) {
  Begin();
  EXPECT_FALSE(MenuOffersHeadset(200)) << "no headset, no menu item";
  ConnectHeadset(true);
  ASSERT_TRUE(MenuOffersHeadset()) << "the connection came through the registry notification";
  ChooseHeadset();
  // Choosing the item stores HeadsetRoute = 1 in the record.
  EXPECT_EQ(ReadSettingNumber(*record_, u"HeadsetRoute", 0), 1);
  EXPECT_EQ(CurrentRoute(), Route::kHeadset) << "asked for at once";

  Event(PLAYER_EVENT_PAUSE);
  Event(PLAYER_EVENT_UNPAUSE);
  Pump(300);
  EXPECT_EQ(CurrentRoute(), Route::kHeadset) << "a pause shorter than 100 ms keeps the headset";
  // The pause and unpause add nothing to the log, which still holds only the request made at the
  // choice.
  EXPECT_EQ(ControlLog(), (std::vector<unsigned>{1}));

  Event(PLAYER_EVENT_STOP);
  // Stop changes nothing at once, and only the pumped timer moves the sound back.
  EXPECT_EQ(CurrentRoute(), Route::kHeadset) << "not before the timer";
  Pump(300);
  EXPECT_EQ(CurrentRoute(), Route::kDevice) << "after a stop the sound is back on the device";
  Event(PLAYER_EVENT_PLAY);
  EXPECT_EQ(CurrentRoute(), Route::kHeadset);
  // The log reads headset at the choice, device after the stop, and headset again at play.
  EXPECT_EQ(ControlLog(), (std::vector<unsigned>{1, 2, 1}));
}

TEST_F(Headset, ADisconnectWhileRoutedFallsBackToTheDevice) {
  Begin();
  ConnectHeadset(true);
  ASSERT_TRUE(MenuOffersHeadset());
  ChooseHeadset();
  Event(PLAYER_EVENT_PLAY);
  ASSERT_EQ(CurrentRoute(), Route::kHeadset);
  // The disconnect reaches the plug-in only through the pumped notifications.
  ConnectHeadset(false);
  Pump(500);
  EXPECT_EQ(CurrentRoute(), Route::kDevice);
  EXPECT_EQ(ControlLog(), (std::vector<unsigned>{1, 2})) << "the plug-in asked for the device once the headset went";
  Event(PLAYER_EVENT_PAUSE);
  Pump(300);
  Event(PLAYER_EVENT_UNPAUSE);
  EXPECT_EQ(CurrentRoute(), Route::kDevice) << "without a headset every request is for the device";
  ConnectHeadset(true);
  Pump(500);
  // The last request was the unpause, so the reconnect brings the headset back.
  EXPECT_EQ(CurrentRoute(), Route::kHeadset) << "the headset back: the last request counts again";
}

TEST_F(Headset, WithoutTheChoiceOrTheGatewayNothingMoves) {
  // Without the gateway the menu still offers the headset, because the connection is seen through
  // the registry. Requests alone are withheld.
  Begin("bthag = absent\n");
  ConnectHeadset(true);
  ASSERT_TRUE(MenuOffersHeadset());
  Event(PLAYER_EVENT_PLAY);
  EXPECT_TRUE(ControlLog().empty()) << "\"Use BT Headset\" is off";
  ChooseHeadset();
  Event(PLAYER_EVENT_PLAY);
  EXPECT_EQ(CurrentRoute(), Route::kDevice);
  EXPECT_TRUE(ControlLog().empty()) << "no gateway on this device";
}

TEST_F(Headset, WithoutAygshellThePluginSeesNoHeadset) {
  // With aygshell's notifications absent, the connection is never seen, so neither the menu item
  // nor the route appears.
  Begin("bthag = present\naygshell = absent\n");
  ConnectHeadset(true);
  EXPECT_FALSE(MenuOffersHeadset(300));
  EXPECT_EQ(CurrentRoute(), Route::kDevice);
}

TEST_F(Headset, AHeadsetConnectedAtStartIsSeenAtOnce) {
  device_.WriteProfile("[program]\nhost = /nonexistent/zonbrel-test-program\n[libraries]\nbthag = present\n");
  ConnectHeadset(true);
  Begin();
  // With only 50 ms, about two tries, the connection must come from reading the state at start
  // rather than from a later notification.
  EXPECT_TRUE(MenuOffersHeadset(50));
}

}  // namespace
}  // namespace zb::testing
