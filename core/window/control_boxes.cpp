// The boxes put off by control commands (see control_boxes.h). They are kept per thread: the
// control message runs on the main window's thread only. A command that came by a send hands
// its boxes to a zero-delay timer of the window, whose callback runs them after the reply.
#include "core/window/control_boxes.h"

#include <utility>
#include <vector>

namespace {

constexpr UINT_PTR kBoxTimer = 0x5A97;  // beside the main window's own timer ids

thread_local int t_depth = 0;
thread_local std::vector<std::function<void()>> t_boxes;

void RunBoxes() {
  std::vector<std::function<void()>> boxes;
  boxes.swap(t_boxes);
  for (auto& box : boxes) box();
}

void CALLBACK BoxTimer(HWND window, UINT, UINT_PTR id, DWORD) {
  KillTimer(window, id);
  if (t_depth == 0) RunBoxes();
}

}  // namespace

void OpenBoxAfterControl(HWND window, std::function<void()> box) {
  if (t_depth == 0) {
    box();
    return;
  }
  t_boxes.push_back(std::move(box));
}

void EnterControlCommand() { ++t_depth; }

void LeaveControlCommand(HWND window) {
  if (--t_depth > 0 || t_boxes.empty()) return;
  if (InSendMessage() && SetTimer(window, kBoxTimer, 0, BoxTimer)) return;
  RunBoxes();
}
