// zbbluetooth: the Bluetooth stand-in by hand, for trying the headset and headphone plug-ins
// against a running player: connect or disconnect a headset, press a headphone button, and see
// where the audio gateway sends the sound and what it was told.
//
//   zbbluetooth connect | disconnect     the hands-free headset comes or goes
//   zbbluetooth press BUTTON             PlayPause, Play, Pause, Stop, Next, Prev or Mute
//   zbbluetooth route                    "headset" or "device", then the control codes taken
#include <cstdio>
#include <cstring>
#include <string>

#include "bluetooth/test_bluetooth.h"

namespace {

int Usage(FILE* to, int status) {
  std::fputs("usage: zbbluetooth connect | disconnect | press BUTTON | route\n", to);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zb::bluetooth;
  const std::string command = argc >= 2 ? argv[1] : "";
  if (command == "--help" || command == "-h") return Usage(stdout, 0);
  if (argc == 2 && (command == "connect" || command == "disconnect")) {
    ConnectHeadset(command == "connect");
    return 0;
  }
  if (argc == 3 && command == "press") {
    const std::string name = argv[2];
    if (!PressHeadphoneButton(std::u16string(name.begin(), name.end()))) {
      std::fprintf(stderr, "zbbluetooth: no media player window, no skin, or no button \"%s\" in it\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (argc == 2 && command == "route") {
    std::printf("%s\n", CurrentRoute() == Route::kHeadset ? "headset" : "device");
    for (unsigned code : ControlLog()) std::printf("code %u\n", code);
    return 0;
  }
  return Usage(stderr, 2);
}
