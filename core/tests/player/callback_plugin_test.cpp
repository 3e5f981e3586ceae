// The player callback as a loaded plug-in sees it: gen_callback.dll opens its own settings key,
// registers its command and its event hook from its Init, and sends the messages of the table
// through the callback pointer the player wrote into its record.
#include "callback_plugin_fixture.h"
#include "core/interface/player_events.h"
#include "core/window/main_window_state.h"
#include "media_item.h"
#include "player_message_cases.h"
#include "playlist.h"
#include "tagids.h"

namespace zb::testing {
namespace {

// The driver module found by SetUp for the current test; SendFromPlugin sends through it, so SetUp
// must run before any message is sent.
GenModule* g_driver = nullptr;

// Sends a message from inside the plug-in.
int SendFromPlugin(UINT id, void* in, UINT inSize, void* out, UINT outSize) {
  // The request bundles the message to send with its in and out buffers; its result field starts
  // at 0x7777 and is read back once the hook returns.
  DriveRequest request{id, in, inSize, out, outSize, 0x7777};
  // The hook's own return must be 0 for kDriveMessage; the reply to the forwarded message comes
  // back in request.result instead.
  EXPECT_EQ(g_driver->CommandHook(kDriveMessage, &request, sizeof request, nullptr, 0), 0);
  return request.result;
}

// Each test starts the core, finds the plug-in by its description, requires the callback pointer
// the player wrote into its record, and leaves a two-item playlist with the first item current.
class CallbackPlugin : public CallbackPluginTest {
 protected:
  void SetUp() override {
    Start();
    g_driver = Module(u"callback driver");
    ASSERT_NE(g_driver, nullptr);
    ASSERT_NE(g_driver->hostCallback, nullptr);
    // Clearing first makes the playlist exactly these two items, so index 1 is two.fake, as the
    // "4099 fits" case expects.
    core_->GetPlaylist()->Clear();
    for (const char16_t* path : {u"\\Music\\one.fake", u"\\Music\\two.fake"}) core_->GetPlaylist()->InsertItem(path, -1, nullptr, -2);
    core_->GetPlaylist()->SetCurrentIndex(0);
  }
};

// Checks the effects of the plug-in's Init as seen from outside it: the registry value it wrote,
// the command it registered and the event hook it installed.
TEST_F(CallbackPlugin, ItsInitOpenedItsKeyAndRegisteredItsCommandAndHook) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrane\\Zonbrel\\Plugins\\gen_callback", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD opened = 0, size = sizeof opened;
  EXPECT_EQ(RegQueryValueExW(key, u"opened", nullptr, nullptr, reinterpret_cast<BYTE*>(&opened), &size), ERROR_SUCCESS);
  EXPECT_EQ(opened, 1u);
  RegCloseKey(key);
  // Id 33 is the first id CommandId scans, so Drive holds the lowest command id.
  EXPECT_EQ(CommandId(u"Drive"), 33);  // module 0's Init ran first
  WCHAR library[MAX_PATH] = {}, name[MAX_PATH] = {};
  core_->GetCommandInfo(33, library, name);
  EXPECT_NE(std::u16string_view(library).find(u"gen_callback.dll"), std::u16string_view::npos);
  // Its hook is in place and takes the cue marks, and only those.
  DWORD cookie = 9;
  // The hook answers 0 for the cue-mark event and E_FAIL for a seek, which shows it filters by
  // event rather than accepting everything.
  EXPECT_EQ(core_->DispatchToHooks(PLAYER_EVENT_CUE_MARK_PASSED, &cookie, sizeof cookie, nullptr, nullptr), 0);
  EXPECT_EQ(core_->DispatchToHooks(PLAYER_EVENT_SEEKED, &cookie, sizeof cookie, nullptr, nullptr), E_FAIL);
}

// Every case goes through SendFromPlugin, so each message reaches the player through the callback
// pointer from inside the loaded library.
TEST_F(CallbackPlugin, TheTableRunsFromInsideTheLibrary) {
  core_->SetPlaylistFileName(u"\\My Documents\\mix.m3u");
  wcscpy(MainWindow().title, u"Song");
  const char16_t* artist = u"Band";
  // The plug-in's own instance handle, passed to the settings-key message so the key opened
  // belongs to that plug-in.
  HMODULE self = g_driver->hDllInstance;
  // The expected UTF-8 form of the wide text: é takes two bytes, so the six bytes fit the 16-byte
  // buffer but not the 2-byte one.
  const std::string utf8 = "h\xC3\xA9llo";
  // Each case names an id, a lambda that fills the arguments, the expected result and a check of
  // the output, or nullptr when the result alone is checked.
  RunMessageCases(
      {
          {"4099 fits", PLAYER_MSG_GET_PLAYLIST_FILE, [](MessageArgs& a) { a.Word(1); a.Out(64); }, 0,
           [](MessageArgs& a) { EXPECT_EQ(a.out->Wide(), u"\\Music\\two.fake"); }},
          {"4099 short", PLAYER_MSG_GET_PLAYLIST_FILE, [](MessageArgs& a) { a.Word(1); a.Out(6); }, -1,
           [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); EXPECT_EQ(a.word, 32u); }},
          {"4153 cut", PLAYER_MSG_GET_PLAYLIST_NAME, [](MessageArgs& a) { a.Out(8); }, -1,
           [](MessageArgs& a) { EXPECT_EQ(a.out->Wide(), u"\\My"); }},
          {"4153 out size 0", PLAYER_MSG_GET_PLAYLIST_NAME, [](MessageArgs& a) { a.Out(0); }, -1,
           [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
          {"4360 short", PLAYER_MSG_GET_CURRENT_TITLE, [](MessageArgs& a) { a.Out(4); }, 0,
           [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
          {"4360 fits", PLAYER_MSG_GET_CURRENT_TITLE, [](MessageArgs& a) { a.Out(10); }, 1,
           [](MessageArgs& a) { EXPECT_EQ(a.out->Wide(), u"Song"); }},
          {"4119 short", PLAYER_MSG_WIDE_TO_UTF8,
           [](MessageArgs& a) { a.text = u"h\u00E9llo"; a.Pointer(a.text.data(), static_cast<UINT>(-1)); a.Out(2); }, -1,
           nullptr},
          {"4119 whole", PLAYER_MSG_WIDE_TO_UTF8,
           [](MessageArgs& a) { a.text = u"h\u00E9llo"; a.Pointer(a.text.data(), static_cast<UINT>(-1)); a.Out(16); }, -1,
           [&](MessageArgs& a) { EXPECT_EQ(a.out->Bytes(), utf8); }},
          {"4144 cookie", PLAYER_MSG_ADD_COOKIE, [](MessageArgs& a) { a.Word(100); a.Out(4); }, 0,
           [](MessageArgs& a) { EXPECT_EQ(a.out->As<DWORD>(), 2u); }},
          {"4145 remove", PLAYER_MSG_REMOVE_COOKIE, [](MessageArgs& a) { a.Word(2); }, 0,
           [this](MessageArgs&) { EXPECT_TRUE(core_->GetCueMarks().Passed(-1, 1000).empty()); }},
          {"4120 text tag", PLAYER_MSG_SET_STATE_TAG,
           [&](MessageArgs& a) { a.Word(TAG_ARTIST); a.out.emplace(sizeof artist); memcpy(a.out->get(), &artist, sizeof artist); }, 0,
           [this](MessageArgs&) {
             // Starts null so that a failed GetString leaves nothing to free and the comparison
             // below falls back to an empty string.
             BSTR text = nullptr;
             EXPECT_EQ(core_->GetStateItem()->GetString(TAG_ARTIST, &text), S_OK);
             EXPECT_EQ(std::u16string(text ? text : u""), u"Band");
             // The BSTR returned by GetString is released here whether or not the comparison
             // passed.
             SysFreeString(text);
           }},
          {"4120 text tag, out size 3", PLAYER_MSG_SET_STATE_TAG, [](MessageArgs& a) { a.Word(TAG_ALBUM); a.Out(3); }, -1, nullptr},
          {"4125 index 0", PLAYER_MSG_QUERY_CATEGORY, [](MessageArgs& a) { a.Word(0); a.Out(4); }, -1,
           [](MessageArgs& a) { EXPECT_EQ(a.out->As<DWORD>(), 1u); }},
          {"4148 code 109", PLAYER_MSG_GET_PLAYER_VALUE, [](MessageArgs& a) { a.Word(109); a.Out(4); }, -1,
           [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
          {"4101 register", PLAYER_MSG_REGISTER_COMMAND, [](MessageArgs& a) { a.Pointer(g_driver); a.Out(4); }, -1,
           [this](MessageArgs& a) { EXPECT_EQ(a.out->As<DWORD>(), static_cast<DWORD>(CommandId(u"Beta") + 1)); }},
          {"4111 its own key", PLAYER_MSG_OPEN_SETTINGS_KEY, [&](MessageArgs& a) { a.Pointer(self, sizeof self); a.Out(sizeof(HKEY)); }, 0,
           [](MessageArgs& a) {
             // The out buffer holds the HKEY the player opened for the plug-in.
             HKEY key = a.out->As<HKEY>();
             EXPECT_NE(key, nullptr);
             // Closed only when non-null, so a failing case reports the expectation instead of
             // passing a null handle to RegCloseKey.
             if (key) RegCloseKey(key);
           }},
          {"4111 no out", PLAYER_MSG_OPEN_SETTINGS_KEY, [&](MessageArgs& a) { a.Pointer(self, sizeof self); a.Out(2); }, -1,
           [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
          {"4115 no source", PLAYER_MSG_CREATE_ITEM, [](MessageArgs& a) { a.Out(sizeof(void*)); }, -1,
           [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
          {"4136 empty URL", PLAYER_MSG_OPEN_URL, [](MessageArgs& a) { a.Text(u""); a.Out(sizeof(void*)); }, -1,
           [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
          {"unknown id", 4200, [](MessageArgs& a) { a.Word(1); a.Out(8); }, -1,
           [](MessageArgs& a) { EXPECT_TRUE(a.out->Untouched()); }},
      },
      SendFromPlugin);
}

}  // namespace
}  // namespace zb::testing
