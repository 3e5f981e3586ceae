// Object creation over the class table: unknown classes, classes registered by the program and
// by a library's static registration, a system library's class only on a device that has the
// library, contexts, single-use registration, aggregation refused by the factory, and the
// references the table takes and gives back.
#include <gtest/gtest.h>
#include <thread>

#include "ole/class_registration.h"
#include "test_objects.h"
#include "testing/test_device.h"

namespace zb::ole::testing {
namespace {

// Nothing in this file registers this class, so every lookup of it must fail.
DEFINE_GUID(CLSID_Unknown, 0x00112233, 0x4455, 0x6677, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF);
// Registered statically below with no library name, so it should exist on every device.
DEFINE_GUID(CLSID_Library, 0x5A1B2C3D, 0x0003, 0x4000, 0x80, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55);
// Registered below under the library name "wmpocx", so whether it exists depends on the device
// profile.
DEFINE_GUID(CLSID_SystemLibrary, 0x5A1B2C3D, 0x0004, 0x4000, 0x80, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55);

// Refuses any outer object; otherwise it makes a Counted holding 77 and hands out the interface
// asked for through QueryInterface, then releases its own reference.
HRESULT CreateLibraryObject(IUnknown* outer, REFIID riid, void** object) {
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* made = new Counted(77);
  HRESULT hr = made->QueryInterface(riid, object);
  made->Release();
  return hr;
}

// As a library of the layer does it: registered while loaded, whatever thread loads it.
const ClassRegistration libraryClass(CLSID_Library, CreateLibraryObject);
// A system library's class: its host part stays loaded once a device had it.
const ClassRegistration systemLibraryClass(CLSID_SystemLibrary, CreateLibraryObject, u"wmpocx");

// Each test runs inside a multithreaded start-up; TearDown requires liveObjects to be zero after
// CoUninitialize, so any object a test leaks fails it.
class ClassTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK); }
  void TearDown() override {
    CoUninitialize();
    EXPECT_EQ(liveObjects.load(), 0);
  }
  // Returns the object's Value on success or the HRESULT as an int on failure, so a single
  // EXPECT_EQ checks either; object starts as 0x1 to prove that failure writes nullptr.
  int ValueOf(REFCLSID clsid, DWORD context = CLSCTX_INPROC_SERVER) {
    ICounted* object = reinterpret_cast<ICounted*>(0x1);
    HRESULT hr = CoCreateInstance(clsid, nullptr, context, IID_ICounted, reinterpret_cast<void**>(&object));
    if (FAILED(hr)) {
      EXPECT_EQ(object, nullptr);
      return hr;
    }
    int value = object->Value();
    object->Release();
    return value;
  }
};

TEST_F(ClassTableTest, UnknownClassIsNotRegistered) {
  // A non-null marker, so the test sees that the failed call clears the out pointer.
  IUnknown* object = reinterpret_cast<IUnknown*>(0x1);
  EXPECT_EQ(CoCreateInstance(CLSID_Unknown, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(CoGetClassObject(CLSID_Unknown, CLSCTX_ALL, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
  // A null out pointer is refused before any class lookup.
  EXPECT_EQ(CoCreateInstance(CLSID_Unknown, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_INVALIDARG);
}

TEST_F(ClassTableTest, ProgramRegisteredClassUntilRevoked) {
  CountedFactory factory(5);
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(CLSID_Counted, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  // Two references: the test's own, plus one the table took at registration.
  EXPECT_EQ(factory.refs(), 2u) << "the table holds a reference";
  EXPECT_EQ(ValueOf(CLSID_Counted), 5);
  EXPECT_EQ(ValueOf(CLSID_Counted, CLSCTX_ALL), 5);
  EXPECT_EQ(ValueOf(CLSID_Counted, CLSCTX_LOCAL_SERVER), REGDB_E_CLASSNOTREG) << "registered in-process only";

  IUnknown* unknown = nullptr;
  // The factory exists, but Counted has no IStream, and the out pointer must come back null.
  EXPECT_EQ(CoCreateInstance(CLSID_Counted, nullptr, CLSCTX_INPROC_SERVER, IID_IStream,
                             reinterpret_cast<void**>(&unknown)),
            E_NOINTERFACE);
  EXPECT_EQ(unknown, nullptr);
  // Any outer object will do; CountedFactory refuses aggregation, and the outer object is released
  // again afterwards.
  auto* outer = new Counted(0);
  EXPECT_EQ(CoCreateInstance(CLSID_Counted, outer, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&unknown)),
            CLASS_E_NOAGGREGATION);
  outer->Release();

  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  // Revoking gives the table's reference back.
  EXPECT_EQ(factory.refs(), 1u);
  EXPECT_EQ(ValueOf(CLSID_Counted), REGDB_E_CLASSNOTREG);
  // The same cookie a second time finds nothing.
  EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
}

TEST_F(ClassTableTest, SingleUseRegistrationServesOneCaller) {
  CountedFactory factory(9);
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(CLSID_Counted, &factory, CLSCTX_INPROC_SERVER, REGCLS_SINGLEUSE, &cookie), S_OK);
  EXPECT_EQ(ValueOf(CLSID_Counted), 9);
  // A single-use entry serves only the first creation; the refs check shows the table then let go
  // of the factory.
  EXPECT_EQ(ValueOf(CLSID_Counted), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(factory.refs(), 1u);
}

// The namespace-scope ClassRegistration makes the class creatable with no call to
// CoRegisterClassObject.
TEST_F(ClassTableTest, LibraryClassIsThereWithoutRegisteringAnything) { EXPECT_EQ(ValueOf(CLSID_Library), 77); }

// One process may see devices one after another; a class whose library the device lacks is not
// there, whichever device loaded the library first.
TEST_F(ClassTableTest, ASystemLibrarysClassIsThereOnlyOnADeviceThatHasTheLibrary) {
  // One device runs through the profiles in order: library present, absent, present under its file
  // name in other case, and an empty profile.
  zb::testing::TestDevice device;
  const struct {
    const char* profile;
    HRESULT expected;
  } cases[] = {{"[libraries]\nwmpocx = present\n", 77},
               {"[libraries]\nwmpocx = absent\n", REGDB_E_CLASSNOTREG},
               {"[libraries]\nWMPOCX.DLL = present\n", 77},
               {"", REGDB_E_CLASSNOTREG}};
  // The order matters: after a device that had the library, the next profile must still decide on
  // its own.
  for (const auto& c : cases) {
    device.WriteProfile(c.profile);
    EXPECT_EQ(ValueOf(CLSID_SystemLibrary), c.expected) << c.profile;
    EXPECT_EQ(ValueOf(CLSID_Library), 77) << "a class of no system library is there on every device";
  }
}

TEST_F(ClassTableTest, BadRegistrationsAreRefused) {
  CountedFactory factory(1);
  DWORD cookie = 0;
  // A null factory, a null cookie pointer and the unknown flag 0x40 are each refused, and the refs
  // check shows no reference was kept.
  EXPECT_EQ(CoRegisterClassObject(CLSID_Counted, nullptr, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), E_INVALIDARG);
  EXPECT_EQ(CoRegisterClassObject(CLSID_Counted, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, nullptr), E_INVALIDARG);
  EXPECT_EQ(CoRegisterClassObject(CLSID_Counted, &factory, CLSCTX_INPROC_SERVER, 0x40, &cookie), E_INVALIDARG);
  EXPECT_EQ(factory.refs(), 1u);
}

// A plain TEST with no fixture, so this thread never called CoInitializeEx.
TEST(ClassTableStartup, ThreadsThatDidNotStartComCannotCreate) {
  IUnknown* object = reinterpret_cast<IUnknown*>(0x1);
  EXPECT_EQ(CoCreateInstance(CLSID_Library, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);
  CountedFactory factory(1);
  DWORD cookie = 0;
  EXPECT_EQ(CoRegisterClassObject(CLSID_Counted, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie),
            CO_E_NOTINITIALIZED);
}

struct InitStep {
  DWORD flags;
  HRESULT expected;
};

// Only successful starts count: S_OK, S_FALSE and S_FALSE make three, while RPC_E_CHANGED_MODE and
// E_INVALIDARG add none, so the three CoUninitialize calls below end start-up.
TEST(ClassTableStartup, StartupCountsPerThreadAndKeepsItsModel) {
  constexpr InitStep kSteps[] = {
      {COINIT_MULTITHREADED, S_OK},
      {COINIT_MULTITHREADED, S_FALSE},
      {COINIT_APARTMENTTHREADED, RPC_E_CHANGED_MODE},
      {COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE, S_FALSE},
      {0x100, E_INVALIDARG},
  };
  for (const InitStep& s : kSteps) EXPECT_EQ(CoInitializeEx(nullptr, s.flags), s.expected) << s.flags;
  // A non-null reserved argument is refused and not counted.
  EXPECT_EQ(CoInitializeEx(reinterpret_cast<void*>(1), COINIT_MULTITHREADED), E_INVALIDARG);

  // Start-up is per thread, so this thread may pick the apartment model while the test thread is
  // multithreaded.
  std::thread other([] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK) << "another thread has its own start-up";
    CoUninitialize();
  });
  other.join();

  for (int i = 0; i < 3; ++i) CoUninitialize();
  IUnknown* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_Library, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
            CO_E_NOTINITIALIZED);
  CoUninitialize();  // one too many does no harm
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK) << "a new start may choose again";
  CoUninitialize();
}

}  // namespace
}  // namespace zb::ole::testing
