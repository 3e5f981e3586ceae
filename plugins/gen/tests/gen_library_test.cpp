// gen_omnia through the real player core: the export's nine records (eight while another holder
// keeps the updater's mutex), the commands registered at init and the command hook's answers,
// the event hooks' query form and service requests, and the settings helpers on the key the
// player opens.
#include <gtest/gtest.h>
#include <windows.h>
#include <zbproc.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/interface/player_events.h"
#include "core/interface/player_messages.h"
#include "core/player/player_core.h"
#include "main_window_stand_in.h"
#include "plugins/gen/gen_plugin.h"
#include "plugins/gen/plugin_settings.h"
#include "device/text.h"
#include "product_device.h"
#include "testing/env_scope.h"

// The core's answer to plug-in messages; each started record gets it as its host callback, and the
// tests call it directly to add hooks and look up services.
extern "C" int PlayerCallback(UINT id, void* in, UINT inSize, void* out, UINT outSize);

namespace zb::testing {
namespace {

// The descriptions expected in export order: entry i is what ZonbrelGetGenModule returns for index
// i while nothing holds the updater's mutex.
constexpr const char16_t* kDescriptions[] = {
    u"Kestrane Local Content Browser", u"Legacy Bluetooth Controls Plugin", u"Kestrane Local Content Filter",
    u"Kestrane Podcast Handler",       u"Media Properties / Rating Menu Plugin", u"Kestrane Local Content Search",
    u"Bluetooth Headset Plugin",       u"Album Artwork Plugin",              u"Plugin Updater 1.0"};

// Loads the built gen_omnia.dll from the device's program folder and reaches its records only
// through the exported getter, as the player does.
class GenLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    // The copy must come first: the library is then loaded by its device path, not from the build
    // tree.
    std::filesystem::copy_file(GEN_OMNIA_PATH, device_.ProgramFile("gen_omnia.dll"));
    library_ = LoadLibraryW(u"\\Program Files\\Zonbrel\\gen_omnia.dll");
    ASSERT_NE(library_, nullptr);
    get_ = ProcAs<ZonbrelGetGenModuleFn>(GetProcAddressW(library_, u"ZonbrelGetGenModule"));
    ASSERT_NE(get_, nullptr);
  }
  // Order matters: records are quit before the core goes, and both before FreeLibrary, since the
  // records and their Init and Quit live in the library's memory.
  void TearDown() override {
    for (GenModule* r : started_) r->Quit();
    core_.reset();
    if (library_) FreeLibrary(library_);
  }
  // Asks for index 0, 1, 2… until the getter returns null, so the count is the first empty index:
  // with nine records, indices 0 to 8 come back and 9 stops the loop.
  std::vector<GenModule*> Records() {
    std::vector<GenModule*> out;
    for (int i = 0; GenModule* r = get_(library_, i); ++i) out.push_back(r);
    return out;
  }
  // The records registered with a real core as its scan does, then started.
  CPlayerCore& StartAll() {
    // The core exists before any Init, because Init registers commands with it through
    // PlayerCallback.
    core_ = std::make_unique<CPlayerCore>(GetModuleHandleW(nullptr), window_.Handle(), nullptr);
    for (GenModule* r : Records()) {
      r->hostCallback = PlayerCallback;
      // The library's own handle, so each record loads its strings and dialogs from gen_omnia.dll.
      r->hDllInstance = library_;
      r->hwndParent = window_.Handle();
      r->Init();
      // Only records whose Init ran are kept, so TearDown quits exactly those.
      started_.push_back(r);
    }
    return *core_;
  }

  EnvScope audio_{"ZONBREL_AUDIO", "null"};
  ProductDevice device_;
  StandInWindow window_;
  HMODULE library_ = nullptr;
  ZonbrelGetGenModuleFn get_ = nullptr;
  std::unique_ptr<CPlayerCore> core_;
  std::vector<GenModule*> started_;
};

TEST_F(GenLibrary, NineRecordsOfVersionTwoThenNone) {
  const auto records = Records();
  ASSERT_EQ(records.size(), 9u);
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i]->version, 2) << i;
    EXPECT_EQ(std::u16string(records[i]->description), kDescriptions[i]);
    EXPECT_NE(records[i]->Init, nullptr);
    EXPECT_NE(records[i]->Quit, nullptr);
    // Indices 1 and 6 are the two Bluetooth entries of kDescriptions; every other record must have
    // a hook.
    EXPECT_EQ(records[i]->CommandHook == nullptr, i == 1 || i == 6) << "the Bluetooth records have no command hook";
  }
  // Both ends are checked: one past the last index and a negative index give null.
  EXPECT_EQ(get_(library_, 9), nullptr);
  EXPECT_EQ(get_(library_, -1), nullptr);
}

// The library's resource scripts are compiled one by one and linked together: a string of each
// script, its soft-key texts above all, must still load from the library as a whole.
TEST_F(GenLibrary, EveryScriptsStringsLoadFromTheLibrary) {
  const std::pair<UINT, const char16_t*> strings[] = {
      {41095, u"Back"}, {41088, u"Menu"},                      // the browse window's soft keys
      {41009, u"Done"}, {41004, u"Artwork"},                   // the properties dialog's
      {40107, u"OK"},   {40117, u"Cancel"}, {40088, u"Menu"},  // the kit's two-key bars
  };
  for (const auto& [id, text] : strings) {
    WCHAR loaded[32] = {};
    // On failure LoadStringW leaves the zeroed buffer empty, so the expectation fails naming the
    // id.
    LoadStringW(library_, id, loaded, 32);
    EXPECT_EQ(std::u16string(loaded), text) << "string " << id;
  }
}

TEST_F(GenLibrary, TheBrowserIsThereWithOrWithoutTheLauncher) {
  CreateDirectoryW(u"\\Windows", nullptr);
  // An empty file is enough: only the launcher's presence changes, and the browser record must
  // come back both with it and after it is deleted.
  HANDLE launcher = CreateFileW(u"\\Windows\\zonbrellaunch.exe", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(launcher);
  EXPECT_EQ(get_(library_, 0), Records()[0]);
  DeleteFileW(u"\\Windows\\zonbrellaunch.exe");
  EXPECT_NE(get_(library_, 0), nullptr);
}

TEST_F(GenLibrary, TheUpdaterStepsAsideWhileItsMutexIsHeld) {
  HANDLE held = CreateMutexW(nullptr, FALSE, u"ZonbrelUpdaterPlugin");
  ASSERT_NE(held, nullptr);
  // Any other holder of the named mutex drops one record from the list; once it is closed, all
  // nine come back.
  EXPECT_EQ(Records().size(), 8u);
  CloseHandle(held);
  EXPECT_EQ(Records().size(), 9u) << "the probe itself holds nothing";
}

TEST_F(GenLibrary, InitRegistersTheTwoCommandsAndTheHookAnswersByTheirIds) {
  CPlayerCore& core = StartAll();
  WCHAR file[MAX_PATH] = {}, name[MAX_PATH] = {};
  core.GetCommandInfo(GEN_CMD_FIRST_ID, file, name);
  EXPECT_EQ(std::u16string(name), u"Browse for content");
  core.GetCommandInfo(GEN_CMD_FIRST_ID + 1, file, name);
  EXPECT_EQ(std::u16string(name), u"Rating Increment");
  // Cleared so that a lookup which finds nothing shows as empty rather than keeping "Rating
  // Increment" from the line before.
  name[0] = 0;
  core.GetCommandInfo(GEN_CMD_FIRST_ID + 2, file, name);
  EXPECT_EQ(std::u16string(name), u"") << "no other plug-in registers a command";

  GenModule* browser = Records()[0];
  struct Case {
    const char* name;
    UINT code;
    bool withArg;
    DWORD id;
    UINT argSize;
    UINT outChars;
    int answer;
    const char16_t* written;
  };
  // Ids follow registration order: the browser registered first, so GEN_CMD_FIRST_ID is its own
  // and the next one belongs to another module.
  const DWORD own = GEN_CMD_FIRST_ID, other = GEN_CMD_FIRST_ID + 1;
  const Case cases[] = {
      {"name of its own command", GEN_CMD_GET_NAME, true, own, 4, 128, 0, u"Browse for content"},
      {"another module's id", GEN_CMD_GET_NAME, true, other, 4, 128, -1, u"unchanged"},
      {"argument of another size", GEN_CMD_GET_NAME, true, own, 8, 128, -1, u"unchanged"},
      {"no argument", GEN_CMD_GET_NAME, false, own, 4, 128, -1, u"unchanged"},
      {"a name buffer too short", GEN_CMD_GET_NAME, true, own, 4, 5, -1, u"unchanged"},
      {"no name buffer", GEN_CMD_GET_NAME, true, own, 4, 0, -1, nullptr},
      {"run answers -1 after running", GEN_CMD_RUN, true, own, 4, 0, -1, nullptr},
      {"run of another id", GEN_CMD_RUN, true, other, 4, 0, -1, nullptr},
      {"another code", 0x2005, true, own, 4, 128, -1, u"unchanged"},
  };
  for (const Case& c : cases) {
    DWORD id = c.id;
    WCHAR out[128];
    // The copy writes the nine letters without a terminator; out[9] adds it, so cases that must
    // not write can compare against "unchanged".
    std::u16string(u"unchanged").copy(out, 10);
    out[9] = 0;
    // Running its own command opens the browse window, which opens on an empty library too; the
    // timer closes it once it is up.
    static bool opened = false;
    opened = false;
    const bool opens = c.code == GEN_CMD_RUN && c.withArg && c.id == own;
    // The timer fires inside the dialog's modal loop on this thread; the thread check keeps it
    // from ending a dialog some other thread owns.
    const UINT_PTR timer = opens ? SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
      HWND dialog = FindWindowW(u"Dialog", nullptr);
      if (dialog && GetWindowThreadProcessId(dialog, nullptr) == GetCurrentThreadId()) {
        opened = true;
        EndDialog(dialog, IDCANCEL);
      }
    }) : 0;
    // A buffer goes in only when the case checks written text and has a length; the five-character
    // case cannot hold the 18 letters of "Browse for content" plus its terminator, so nothing is
    // written.
    const int answer = browser->CommandHook(c.code, c.withArg ? &id : nullptr, c.argSize,
                                            c.written && c.outChars ? out : nullptr, c.outChars);
    // Killed before the next case, so a late tick cannot close a dialog opened there.
    if (timer) KillTimer(nullptr, timer);
    EXPECT_EQ(opened, opens) << c.name;
    EXPECT_EQ(answer, c.answer) << c.name;
    if (c.written) {
      EXPECT_EQ(std::u16string(out), c.written) << c.name;
    }
  }
  // A module that registered no command answers no id at all, not even 0.
  DWORD zero = 0;
  WCHAR out[128] = {};
  // The filter record registered no command, so even id 0 gets -1.
  EXPECT_EQ(Records()[2]->CommandHook(GEN_CMD_GET_NAME, &zero, 4, out, 128), -1);
}

TEST_F(GenLibrary, EventHooksAnswerTheBareQueryAndNoServiceNotTheirs) {
  StartAll();
  // Every record with an event hook registered one; the bare query is what a hook always takes.
  const GUID unknown{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  void* service = nullptr;
  // No hook offers this identifier, so the core answers with a failure and leaves the pointer
  // null.
  EXPECT_LT(PlayerCallback(PLAYER_MSG_QUERY_SERVICE, const_cast<GUID*>(&unknown), sizeof unknown, &service, sizeof service), 0);
  EXPECT_EQ(service, nullptr) << "nothing written for a service no one has";
  // Which hooks take the menus and which answer services, by module index.
  struct Takes {
    bool menus, services;
  };
  // Indexed by module: records 0, 2, 4 and 6 take menus, only 7 and 8 answer services.
  constexpr Takes kTakes[kGenPluginCount] = {{true, false},  {false, false}, {true, false}, {false, false}, {true, false},
                                             {false, false}, {true, false},  {false, true},  {false, true}};
  for (int i = 0; i < kGenPluginCount; ++i) {
    PlayerEventHook hook = GenEventHookAt(i);
    // The bare query, with no event bits, is answered S_OK by every record's hook.
    EXPECT_EQ(hook(PLAYER_EVENT_QUERY, nullptr, 0, nullptr, nullptr), S_OK) << i;
    EXPECT_EQ(hook(PLAYER_EVENT_QUERY | PLAYER_EVENT_QUERY_SERVICE, nullptr, 0, nullptr, nullptr),
              kTakes[i].services ? S_OK : E_FAIL)
        << i;
    EXPECT_EQ(hook(PLAYER_EVENT_QUERY | PLAYER_EVENT_MENU_KIND, nullptr, 0, nullptr, nullptr), kTakes[i].menus ? S_OK : E_FAIL)
        << i;
  }
}

// A plug-in with one event and one service, answered through the real core's event-hook list.
int g_handled = 0;
int CountEvent(GenModule&, void*, UINT, void*, UINT*) {
  ++g_handled;
  return S_OK;
}
struct TestService : IUnknown {
  // Starts at 1 for the global's own reference; Release only counts down, as the object is never
  // freed.
  LONG refs = 1;
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = this;
    return S_OK;
  }
  ULONG AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs)); }
  ULONG Release() override { return static_cast<ULONG>(InterlockedDecrement(&refs)); }
};
TestService g_service;
// A service of no real plug-in (the artwork plug-in answers its own identifiers).
const GUID kTestService{0x5E1F0C2A, 0x7B3D, 0x4C11, {0x9A, 0x20, 0x31, 0x42, 0x53, 0x64, 0x75, 0x86}};
HRESULT MakeService(GenModule&, void** out) {
  // One reference for the caller, which raises the count to 2 in the test below.
  g_service.AddRef();
  *out = &g_service;
  return S_OK;
}
constexpr GenEventHandler kEvents[] = {{PLAYER_EVENT_PLAY, CountEvent}};
constexpr GenService kServices[] = {{&kTestService, MakeService}};
// One event and one service, answered by AnswerEventHook from these tables.
const GenPlugin kTestPlugin{u"Test", true, true, nullptr, nullptr, kEvents, kServices, nullptr, nullptr};
// Zero-filled; it is only the record handed to the handlers.
GenModule g_testRecord{};
int TestHook(UINT event, void* in, UINT inSize, void* out, UINT* outSize) {
  return AnswerEventHook(kTestPlugin, g_testRecord, event, in, inSize, out, outSize);
}

TEST_F(GenLibrary, AServiceIsFoundThroughTheCoreAndShortBuffersGetNothing) {
  CPlayerCore& core = StartAll();
  // The core lists this function among its event hooks, so queries and dispatches reach it beside
  // the library's own hooks.
  ASSERT_EQ(PlayerCallback(PLAYER_MSG_ADD_EVENT_HOOK, reinterpret_cast<void*>(TestHook), sizeof(void*), nullptr, 0), 0);
  struct Query {
    UINT event;
    int answer;
  };
  // The bare query, the one event in kEvents and the service query are answered S_OK; STOP is not
  // in the table, so E_FAIL.
  for (const Query q : {Query{0, S_OK}, Query{PLAYER_EVENT_PLAY, S_OK}, Query{PLAYER_EVENT_QUERY_SERVICE, S_OK},
                        Query{PLAYER_EVENT_STOP, E_FAIL}})
    EXPECT_EQ(TestHook(PLAYER_EVENT_QUERY | q.event, nullptr, 0, nullptr, nullptr), q.answer) << q.event;
  IUnknown* found = nullptr;
  EXPECT_EQ(PlayerCallback(PLAYER_MSG_QUERY_SERVICE, const_cast<GUID*>(&kTestService), sizeof(GUID), &found, sizeof found), S_OK);
  EXPECT_EQ(found, &g_service);
  EXPECT_EQ(g_service.refs, 2) << "one reference for the caller";
  // Gives back the caller's reference, so refs is 1 again.
  g_service.Release();
  void* shortOut = nullptr;
  // Two bytes cannot hold a pointer: the call fails and writes nothing.
  EXPECT_LT(PlayerCallback(PLAYER_MSG_QUERY_SERVICE, const_cast<GUID*>(&kTestService), sizeof(GUID), &shortOut, 2), 0);
  EXPECT_EQ(shortOut, nullptr) << "a short out buffer gets nothing";
  // An input of 8 bytes is shorter than a GUID, so the request fails too.
  EXPECT_LT(PlayerCallback(PLAYER_MSG_QUERY_SERVICE, const_cast<GUID*>(&kTestService), 8, &shortOut, sizeof shortOut), 0);
  g_handled = 0;
  core.DispatchToHooks(PLAYER_EVENT_PLAY, nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(g_handled, 1) << "the event the plug-in takes reaches it";
  // Removed so the core does not call into this test's hook once the test is over.
  PlayerCallback(PLAYER_MSG_REMOVE_EVENT_HOOK, reinterpret_cast<void*>(TestHook), sizeof(void*), nullptr, 0);
}

TEST_F(GenLibrary, SettingsHelpersStoreDefaultsAndReadLongTextsWhole) {
  StartAll();
  GenModule& record = GenRecordAt(kFilterPlugin);
  record.hostCallback = PlayerCallback;
  record.hDllInstance = library_;
  // A missing number returns the given default and stores it, so a later read with another default
  // finds 7.
  EXPECT_EQ(ReadSettingNumber(record, u"fenable", 7), 7);
  HKEY key = nullptr;
  // The key is opened directly to see what the helper wrote, apart from its own reads.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kestrane\\Zonbrel\\Plugins\\gen_omnia", 0, 0, &key), ERROR_SUCCESS)
      << "the library's own key";
  DWORD stored = 0, size = sizeof stored, type = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"fenable", nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size), ERROR_SUCCESS);
  EXPECT_EQ(stored, 7u) << "the missing number's default was stored";
  EXPECT_EQ(ReadSettingNumber(record, u"fenable", 9), 7) << "and is found the next time";
  WriteSettingNumber(record, u"fenable", 1);
  EXPECT_EQ(ReadSettingNumber(record, u"fenable", 9), 1);

  // Together with its terminator, 259 characters fill the 260-character buffer exactly; the size
  // passed is sizeof, in bytes.
  const std::u16string longText(259, u'x');
  WriteSettingString(record, u"fmatch", longText.c_str());
  WCHAR buffer[260] = {};
  EXPECT_TRUE(ReadSettingString(record, u"fmatch", buffer, sizeof buffer)) << "259 characters are a value, not a missing one";
  EXPECT_EQ(std::u16string(buffer), longText);
  WCHAR small[8] = {};
  // Eight characters hold seven letters and the terminator.
  EXPECT_TRUE(ReadSettingString(record, u"fmatch", small, sizeof small));
  EXPECT_EQ(std::u16string(small), longText.substr(0, 7)) << "cut to the buffer";
  WCHAR untouched[8] = u"same";
  // A missing value returns false and leaves the buffer as the caller set it.
  EXPECT_FALSE(ReadSettingString(record, u"missing", untouched, sizeof untouched));
  EXPECT_EQ(std::u16string(untouched), u"same");
  RegCloseKey(key);

  // A copy with no host callback has no key: reads give the default and store nothing.
  GenModule detached = record;
  detached.hostCallback = nullptr;
  EXPECT_EQ(ReadSettingNumber(detached, u"other", 5), 5) << "no key: the default, nothing stored";
  EXPECT_FALSE(ReadSettingString(detached, u"fmatch", buffer, sizeof buffer));
}

}  // namespace
}  // namespace zb::testing
