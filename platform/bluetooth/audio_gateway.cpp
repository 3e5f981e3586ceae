// The audio gateway's shared state (see audio_gateway.h): one small text file, rewritten whole
// under a unique name and renamed into place, so a reader never sees half of it.
#include "bluetooth/audio_gateway.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <windows.h>

#include "device/device.h"

namespace zb::bluetooth {
namespace {

struct GatewayState {
  Route route = Route::kDevice;
  std::vector<unsigned> log;
};

std::filesystem::path StateFile() { return device::StateFolder() / "bluetooth-gateway.txt"; }

GatewayState Load() {
  GatewayState state;
  std::ifstream in(StateFile());
  std::string key;
  while (in >> key) {
    if (key == "route") {
      std::string value;
      in >> value;
      state.route = value == "headset" ? Route::kHeadset : Route::kDevice;
    } else if (key == "code") {
      unsigned code = 0;
      if (in >> code) state.log.push_back(code);
    }
  }
  return state;
}

void Store(const GatewayState& state) {
  std::ostringstream out;
  out << "route " << (state.route == Route::kHeadset ? "headset" : "device") << "\n";
  for (unsigned code : state.log) out << "code " << code << "\n";
  const std::filesystem::path file = StateFile();
  std::filesystem::path temp = file;
  temp += ".new." + std::to_string(::getpid());
  { std::ofstream(temp, std::ios::trunc) << out.str(); }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
}

DWORD HardwareValue(const char16_t* name) {
  HKEY key = nullptr;
  DWORD value = 0, size = sizeof value, type = 0;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\Hardware", 0, 0, &key) != ERROR_SUCCESS) return 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS || type != REG_DWORD)
    value = 0;
  RegCloseKey(key);
  return value;
}

}  // namespace

Route CurrentRoute() { return Load().route; }

void SetRoute(Route route) {
  GatewayState state = Load();
  state.route = route;
  Store(state);
}

std::vector<unsigned> ControlLog() { return Load().log; }

void AppendControl(unsigned code) {
  GatewayState state = Load();
  state.log.push_back(code);
  Store(state);
}

void ResetGateway() { Store(GatewayState{}); }

bool HeadsetConnected() { return HardwareValue(u"Handsfree") != 0 || (HardwareValue(u"Bluetooth") & 0x10) != 0; }

}  // namespace zb::bluetooth
