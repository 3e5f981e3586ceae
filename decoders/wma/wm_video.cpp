// The module's side of video items: an item that opens as video stops routing its sound through
// the player (the control plays it with the picture), tells the player a video window is up and
// lays it out from the player's video settings; Stop hides it again. The player asks for a new
// layout (command 8203) when its video area changes.
#include "wm_decoder.h"

namespace {

constexpr UINT kRelayoutCommand = 8203;
constexpr UINT kVideoQueryCommand = 24577;
constexpr int kCurrentSetting = -666;

DWORD Status(UINT code, void* in = nullptr, UINT inSize = 0, void* out = nullptr, UINT outSize = 0) {
  DecModule& host = WmHost();
  return host.HostDecoderStatus ? host.HostDecoderStatus(code, in, inSize, out, outSize) : 0;
}

DWORD StatusWord(UINT code) {
  DWORD value = 0;
  Status(code, nullptr, 0, &value, sizeof value);
  return value;
}

RECT StatusRect(UINT code) {
  RECT r{};
  Status(code, nullptr, 0, &r, sizeof r);
  return r;
}

void SetFullScreen(DWORD& current, DWORD value) {
  current = value;
  Status(DEC_STATUS_SET_VIS_FULLSCREEN, &current, sizeof current);
}

// The modes go to the host; the normal rectangle comes back.
RECT TakeModes(DWORD* fullScreenMode) {
  const DWORD stretch = StatusWord(DEC_STATUS_VIDEO_STRETCH_MODE);
  const DWORD mode = StatusWord(DEC_STATUS_VIDEO_FULLSCREEN_MODE);
  SetVideoModes(int(stretch), int(mode));
  if (fullScreenMode) *fullScreenMode = mode;
  return StatusRect(DEC_STATUS_NORMAL_RECT);
}

}  // namespace

namespace WmDecoderFns {

void LayoutVideo() {
  DWORD mode = 0;
  const RECT normal = TakeModes(&mode);
  DWORD full = StatusWord(DEC_STATUS_VIS_FULLSCREEN);
  if (full == 0 && mode == 1) {
    SetFullScreen(full, 1);
  } else if (full == 1 && mode == 0) {
    SetFullScreen(full, 0);
  } else if (mode == 2) {
    // Full screen only when the video does not fit the player's area.
    long vw = 0, vh = 0;
    GetVideoInfo(&vw, &vh);
    if (normal.right - normal.left < vw || normal.bottom - normal.top < vh) {
      if (full != 1) SetFullScreen(full, 1);
    } else if (vw && vh && full == 1) {
      SetFullScreen(full, 0);
    }
  }
  const RECT fullRect = StatusRect(DEC_STATUS_FULL_RECT);
  LayoutVideoWindow(FALSE, TRUE, &normal, full ? TRUE : FALSE, &fullRect);
}

void StartVideoIfAny() {
  WmState& s = WmModuleState();
  if (s.videoPlaying) return;
  if (!s.classVideo && !GetVideoInfo(nullptr, nullptr)) return;
  s.gapless = false;
  s.routed = false;
  s.videoPlaying = true;
  HWND video = GetHostWindow();
  Status(DEC_STATUS_PLAYING, &video, sizeof video);
  LayoutVideo();
  SetVolume(kCurrentSetting);
}

void StopVideo() {
  WmState& s = WmModuleState();
  s.videoStopped = s.videoPlaying.load();
  if (!s.videoPlaying) return;
  Status(DEC_STATUS_STOPPED);
  LayoutVideoWindow(FALSE, FALSE, nullptr, FALSE, nullptr);
  s.videoPlaying = false;
}

bool VideoLayoutAllowed() {
  const WmState& s = WmModuleState();
  return s.videoPlaying && s.playCall == 1 && !s.ended;
}

int VideoCommand(UINT id, UINT arg, void* data, UINT size, bool* handled) {
  WmState& s = WmModuleState();
  *handled = id == kRelayoutCommand || id == kVideoQueryCommand;
  if (id == kRelayoutCommand) {
    if (s.haveControl && VideoLayoutAllowed()) {
      const RECT normal = TakeModes(nullptr);
      const DWORD full = StatusWord(DEC_STATUS_VIS_FULLSCREEN);
      const RECT fullRect = StatusRect(DEC_STATUS_FULL_RECT);
      LayoutVideoWindow(TRUE, TRUE, &normal, full ? TRUE : FALSE, &fullRect);
    }
    return -1;
  }
  if (id == kVideoQueryCommand) {
    if (data && size == sizeof(DWORD) && arg == 0 && s.playCall != 0) *static_cast<DWORD*>(data) = s.videoPlaying ? 5 : 6;
    return 0;
  }
  return -1;
}

}  // namespace WmDecoderFns
