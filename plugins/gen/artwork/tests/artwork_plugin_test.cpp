// The album artwork plug-in's event hook through a real core: its query form, the requests it
// leaves to other hooks, the three services each built afresh with one reference, and the mutex
// that switches the plug-in off.
#include <gtest/gtest.h>

#include "artwork_fixture.h"
#include "core/interface/artwork_imaging.h"
#include "core/interface/artwork_service.h"
#include "core/interface/artwork_source.h"
#include "core/interface/player_events.h"

namespace zb::testing {
namespace {

// Each test reaches the plug-in only through the hook the core registered for it, called as
// hook(event, in, inSize, out, outSize).
class ArtworkPlugin : public ArtworkDevice {
 protected:
  PlayerEventHook hook_ = GenEventHookAt(kArtworkPlugin);
};

TEST_F(ArtworkPlugin, TheQueryFormTakesServiceRequestsOnly) {
  struct Case {
    UINT event;
    int answer;
  };
  // With 0x8000 set, the hook only answers whether it takes the event in the low bits: S_OK for
  // 0x8000 alone and for 40, the event the other tests send service requests on, and E_FAIL for 41
  // and 4; no buffers are passed.
  for (const Case c : {Case{0x8000, S_OK}, Case{0x8000 | 40, S_OK}, Case{0x8000 | 41, E_FAIL}, Case{0x8000 | 4, E_FAIL}})
    EXPECT_EQ(hook_(c.event, nullptr, 0, nullptr, nullptr), c.answer) << c.event;
}

TEST_F(ArtworkPlugin, RequestsOfOtherShapesAreLeftToOtherHooks) {
  GUID asked = SERVICE_ARTWORK;
  void* out = nullptr;
  UINT size = sizeof out;
  const GUID unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  struct Case {
    const char* name;
    UINT event;
    const void* in;
    UINT inSize;
    UINT* outSize;
    UINT outSizeValue;
  };
  // A valid request is event 40, a 16-byte GUID of a known service as input, and an out size at
  // least a pointer wide; each case breaks exactly one of these, and any one break must leave the
  // request unanswered.
  const Case cases[] = {{"another event", 41, &asked, 16, &size, sizeof out},
                        {"in size 20", 40, &asked, 20, &size, sizeof out},
                        {"no out size", 40, &asked, 16, nullptr, 0},
                        {"a short out", 40, &asked, 16, &size, 2},
                        {"another GUID", 40, &unknown, 16, &size, sizeof out}};
  for (const Case& c : cases) {
    // Both are reset before each call so a case cannot pass on what the previous one left behind.
    size = c.outSizeValue;
    out = nullptr;
    EXPECT_EQ(hook_(c.event, const_cast<void*>(c.in), c.inSize, &out, c.outSize), E_FAIL) << c.name;
    // A refused request writes nothing through the out pointer.
    EXPECT_EQ(out, nullptr) << c.name;
  }
}

TEST_F(ArtworkPlugin, EachRequestGetsANewObjectWithOneReference) {
  struct Service {
    const GUID* id;
    const GUID* other;
  };
  for (const Service s : {Service{&SERVICE_ARTWORK, &SERVICE_ARTWORK_IMAGE}, Service{&SERVICE_ARTWORK_CACHE, &SERVICE_ARTWORK},
                          Service{&SERVICE_ARTWORK_IMAGE, &SERVICE_ARTWORK_CACHE}}) {
    IUnknown* first = nullptr;
    IUnknown* second = nullptr;
    UINT size = sizeof first;
    // Two requests for the same service must give two distinct objects.
    ASSERT_EQ(hook_(40, const_cast<GUID*>(s.id), sizeof(GUID), &first, &size), S_OK);
    ASSERT_EQ(hook_(40, const_cast<GUID*>(s.id), sizeof(GUID), &second, &size), S_OK);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second) << "nothing is shared between requests";
    IUnknown* again = nullptr;
    EXPECT_EQ(first->QueryInterface(*s.id, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again, first);
    again->Release();
    // Each object answers only its own service's GUID; another service's GUID gives E_NOINTERFACE
    // and clears the out pointer.
    EXPECT_EQ(first->QueryInterface(*s.other, reinterpret_cast<void**>(&again)), E_NOINTERFACE);
    EXPECT_EQ(again, nullptr);
    // Release returns the count left, so 0 proves the hook handed over exactly one reference and
    // kept none.
    EXPECT_EQ(first->Release(), 0u) << "the caller held the only reference";
    EXPECT_EQ(second->Release(), 0u);
  }
}

TEST_F(ArtworkPlugin, AHeldMutexSwitchesThePluginOff) {
  IArtworkService* service = nullptr;
  auto ask = [&] {
    service = nullptr;
    return PlayerCallback(PLAYER_MSG_QUERY_SERVICE, const_cast<GUID*>(&SERVICE_ARTWORK), sizeof(GUID), &service, sizeof service);
  };
  // With the named mutex held before Init, Init registers no hook, so the service query fails.
  HANDLE held = CreateMutexW(nullptr, FALSE, u"ZonbrelArtworkPlugin");
  ASSERT_NE(held, nullptr);
  GenRecordAt(kArtworkPlugin).Init();
  EXPECT_LT(ask(), 0) << "no hook registered";
  // Once the handle is closed, a second Init registers the hook again.
  CloseHandle(held);
  GenRecordAt(kArtworkPlugin).Init();
  ASSERT_EQ(ask(), S_OK);
  ASSERT_NE(service, nullptr);
  service->Release();
  // Quit while another holds the mutex removes nothing; without it the hook goes.
  held = CreateMutexW(nullptr, FALSE, u"ZonbrelArtworkPlugin");
  GenRecordAt(kArtworkPlugin).Quit();
  EXPECT_EQ(ask(), S_OK);
  // Released only if the query gave a service, so a failed expectation above does not crash here.
  if (service) service->Release();
  CloseHandle(held);
  GenRecordAt(kArtworkPlugin).Quit();
  EXPECT_LT(ask(), 0);
  // Config and About stay set after Quit, and the command hook returns -1 for command 0x2005.
  EXPECT_NE(GenRecordAt(kArtworkPlugin).Config, nullptr);
  EXPECT_NE(GenRecordAt(kArtworkPlugin).About, nullptr);
  EXPECT_EQ(GenRecordAt(kArtworkPlugin).CommandHook(0x2005, nullptr, 0, nullptr, 0), -1);
}

}  // namespace
}  // namespace zb::testing
