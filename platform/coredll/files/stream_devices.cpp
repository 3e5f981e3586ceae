// Stream devices: CreateFileW on a device name ("BAG0:") opens the driver that serves it, and
// DeviceIoControl and CloseHandle reach the driver's IOControl and Close, as the device manager
// does on the device. A driver is a library of the layer; whether the device has it is the
// profile's word, so the found and the missing paths both run.
#include <dlfcn.h>
#include <winioctl.h>

#include <string>

#include "coredll/sync/kernel_object.h"
#include "coredll/programs/loader.h"
#include "coredll/files/stream_devices.h"
#include "device/device.h"
#include "device/profile.h"
#include "device/text.h"

namespace zb {
namespace {

struct DriverEntry {
  const char16_t* prefix;  // the device name's three letters
  const char16_t* library; // the driver's library as the profile lists it
};

// The drivers the layer has rooms for.
constexpr DriverEntry kDrivers[] = {
    {u"BAG", u"bthag"},  // the Bluetooth audio gateway
};

using OpenFn = DWORD_PTR (*)(DWORD_PTR device, DWORD access, DWORD share);
using CloseFn = BOOL (*)(DWORD_PTR open);
using IoControlFn = BOOL (*)(DWORD_PTR open, DWORD code, PBYTE in, DWORD inSize, PBYTE out, DWORD outSize, PDWORD actual);

class StreamDevice : public KernelObject {
 public:
  StreamDevice(void* library, DWORD_PTR open, CloseFn close, IoControlFn ioControl)
      : library_(library), open_(open), close_(close), ioControl_(ioControl) {}
  ~StreamDevice() override {
    if (close_) close_(open_);
    dlclose(library_);
  }
  BOOL IoControl(DWORD code, PBYTE in, DWORD inSize, PBYTE out, DWORD outSize, PDWORD actual) {
    return ioControl_ ? ioControl_(open_, code, in, inSize, out, outSize, actual) : FALSE;
  }

 private:
  void* library_;
  DWORD_PTR open_;
  CloseFn close_;
  IoControlFn ioControl_;
};

void* Symbol(void* library, const std::u16string& prefix, const char* name) {
  return dlsym(library, (ToUtf8(prefix) + "_" + name).c_str());
}

}  // namespace

bool IsStreamDeviceName(LPCWSTR name) {
  if (!name) return false;
  const std::u16string_view n(name);
  auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
  return n.size() == 5 && letter(n[0]) && letter(n[1]) && letter(n[2]) && n[3] >= u'0' && n[3] <= u'9' && n[4] == u':';
}

HANDLE OpenStreamDevice(LPCWSTR name, DWORD access, DWORD share) {
  std::u16string prefix(name, 3);
  for (char16_t& c : prefix) c = ToUpper(c);
  for (const DriverEntry& d : kDrivers) {
    if (prefix != d.prefix || !device::CurrentProfile()->HasLibrary(d.library)) continue;
    const std::filesystem::path host = loader::LayerFolder() / ("lib" + ToUtf8(d.library) + ".so");
    void* library = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      device::DebugLog("CreateFileW: " + host.string() + ": " + dlerror() + "\r\n");
      break;
    }
    auto open = reinterpret_cast<OpenFn>(Symbol(library, prefix, "Open"));
    const DWORD_PTR context = open ? open(static_cast<DWORD_PTR>(name[3] - u'0'), access, share) : 0;
    if (!context) {
      dlclose(library);
      SetLastError(ERROR_DEV_NOT_EXIST);
      return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = AllocHandle(std::make_shared<StreamDevice>(library, context,
                                                               reinterpret_cast<CloseFn>(Symbol(library, prefix, "Close")),
                                                               reinterpret_cast<IoControlFn>(Symbol(library, prefix, "IOControl"))));
    SetLastError(ERROR_SUCCESS);
    return handle;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return INVALID_HANDLE_VALUE;
}

}  // namespace zb

extern "C" BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                                LPDWORD returned, LPOVERLAPPED) {
  auto stream = zb::LookupHandleAs<zb::StreamDevice>(device);
  if (!stream) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD actual = 0;
  const BOOL ok = stream->IoControl(code, static_cast<PBYTE>(in), inSize, static_cast<PBYTE>(out), outSize, &actual);
  if (returned) *returned = actual;
  return ok;
}
