// zbvis: frames of one visualisation module into PNG files, for a person to look at. The module
// is taken from its library as the player's host takes it, its record filled as the host fills
// it around a test item, and each frame gets the sound at its time, synthetic or from a WAVE file.
//
//   zbvis LIBRARY INDEX --frames N --out DIR [--media FILE.wav] [--size WxH] [--large] [--ms STEP]
// LIBRARY is a device path, a host path on the device, or a name in the program folder. The
// frames are DIR/frame-000.png and on; --large draws the album-art view's large view with its panel.
#include <windows.h>
#include <zbproc.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/modules/module_lists.h"
#include "core/player/player_core.h"
#include "device/paths.h"
#include "device/text.h"
#include "gwes/screen/screen_picture.h"
#include "mediaitem.h"
#include "vis_run.h"

namespace {

// Printed to standard output on --help, and to standard error with exit code 2 when the arguments
// do not parse.
const char kUsage[] =
    "usage: zbvis LIBRARY INDEX --frames N --out DIR [--media FILE.wav] [--size WxH] [--large] [--ms STEP]\n"
    "  renders N frames of module INDEX of the visualisation library into DIR/frame-NNN.png,\n"
    "  STEP ms of sound apart (default 50), synthetic or from a 16-bit WAVE file, at WxH (240x320)\n";

// Defaults that hold when an option is not given; `index` and `frames` stay invalid until Parse
// sets them, so both are required.
struct Options {
  std::string library, out, media;
  long index = -1, frames = 0, width = 240, height = 320, step = 50;
  bool large = false;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "zbvis: %s\n", message.c_str());
  return 1;
}

// True only when the whole text is a base-10 number: "12" sets 12 and succeeds, "12x" stops at the
// 'x' and fails, and "" leaves `end` at `text` and fails.
bool Number(const char* text, long* out) {
  char* end = nullptr;
  *out = std::strtol(text, &end, 10);
  return end != text && !*end;
}

// The library and the index are positional; every option from the third argument on is matched
// here, and any unknown word makes the whole parse fail.
bool Parse(int argc, char** argv, Options* o) {
  if (argc < 3 || !Number(argv[2], &o->index) || o->index < 0) return false;
  o->library = argv[1];
  for (int i = 3; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that needs a value but comes last has none, so it falls through to the final else
    // and fails.
    const bool more = i + 1 < argc;
    if (a == "--large") {
      o->large = true;
    } else if (a == "--frames" && more) {
      if (!Number(argv[++i], &o->frames) || o->frames < 1 || o->frames > 10000) return false;
    } else if (a == "--out" && more) {
      o->out = argv[++i];
    } else if (a == "--media" && more) {
      o->media = argv[++i];
    } else if (a == "--ms" && more) {
      if (!Number(argv[++i], &o->step) || o->step < 1) return false;
    } else if (a == "--size" && more) {
      // "320x240" gives width 320 and height 240; each side must lie in 1 to 4096.
      if (std::sscanf(argv[++i], "%ldx%ld", &o->width, &o->height) != 2 || o->width < 1 || o->height < 1 ||
          o->width > 4096 || o->height > 4096)
        return false;
    } else {
      return false;
    }
  }
  // --frames and --out have no defaults, so a command line without either is rejected.
  return o->frames > 0 && !o->out.empty();
}

// A leading backslash, or no forward slash at all, marks a device path or a bare name, which is
// passed on unchanged; anything else is resolved on the host and mapped to the device, falling
// back to the text as given when either step fails.
std::u16string DevicePath(const std::string& argument) {
  if (argument.starts_with("\\") || argument.find('/') == std::string::npos) return zb::FromUtf8(argument);
  std::error_code error;
  const auto host = std::filesystem::canonical(argument, error);
  if (error) return zb::FromUtf8(argument);
  return zb::device::ToDevice(host).value_or(zb::FromUtf8(argument));
}

// The area's 24-bit pixels as a picture.
zb::screen::Picture PictureOf(const BYTE* bits, int width, int height, int stride) {
  zb::screen::Picture p;
  p.width = width;
  p.height = height;
  p.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const BYTE* px = bits + static_cast<ptrdiff_t>(y) * stride + 3 * x;
      // The DIB stores each pixel as blue, green, red; bytes 0x10, 0x20, 0x30 pack to 0x302010.
      // Rows are `stride` apart because DIB rows are padded to four bytes: 241 pixels take 723
      // bytes but a stride of 724.
      p.pixels[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(px[2]) << 16 | px[1] << 8 | px[0];
    }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  Options o;
  // Exit code 2 is kept for usage errors; Fail returns 1 for everything else.
  if (!Parse(argc, argv, &o)) return std::fputs(kUsage, stderr), 2;
  CVisSound sound;
  std::string error;
  // With no --media this builds the synthetic sound, so only a WAVE file can fail here.
  if (!sound.Open(o.media, &error)) return Fail(o.media + ": " + error);
  std::error_code made;
  // The error_code overload does not throw; a folder that cannot be made shows up as the first PNG
  // failing to write.
  std::filesystem::create_directories(o.out, made);

  HINSTANCE library = LoadLibraryW(DevicePath(o.library).c_str());
  if (!library) return Fail("cannot load " + o.library);
  auto get = ProcAs<ZonbrelGetLibraryFn>(GetProcAddressW(library, u"ZonbrelGetLibrary"));
  VisLibrary* header = get ? get() : nullptr;
  // Only versions 2 and 3 are accepted, and a header without a getter is refused as well.
  if (!header || (header->version != VIS_LIBRARY_VERSION_2 && header->version != VIS_LIBRARY_VERSION_3) || !header->getModule)
    return Fail(o.library + " is no visualisation library the player takes");
  VisModule* module = header->getModule(static_cast<int>(o.index));
  if (!module) return Fail("the library has no module " + std::to_string(o.index));
  // Version 2 records get their flags cleared, so FillVisRecord fills none of the fields that are
  // gated by flags.
  if (header->version == VIS_LIBRARY_VERSION_2) module->flags = 0;

  // The player's core answers the module's callback: settings key, decoding, services.
  HWND window = CreateWindowExW(0, u"STATIC", u"zbvis", WS_POPUP, 0, 0, static_cast<int>(o.width),
                                static_cast<int>(o.height), nullptr, nullptr, nullptr, nullptr);
  auto core = std::make_unique<CPlayerCore>(GetModuleHandleW(nullptr), window, nullptr);
  SourceListBroadcastInit();

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = static_cast<LONG>(o.width);
  // A negative height makes the surface top-down, so row 0 is the top row, the same order
  // PictureOf writes.
  info.bmiHeader.biHeight = -static_cast<LONG>(o.height);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP surface = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (!surface || !bits || !dc) return Fail("cannot make the drawing surface");
  HGDIOBJ old = SelectObject(dc, surface);
  DIBSECTION section = {};
  // The stride is read back from the section rather than computed, and it is passed to PictureOf
  // for every frame.
  GetObjectW(surface, sizeof section, &section);

  // Without --media the item's source is a fixed device path used only for the record; the sound
  // itself is synthetic.
  const std::u16string path = o.media.empty() ? u"\\zbvis\\A Fifth Apart.wav" : DevicePath(o.media);
  IMediaItem* item = MakeTestItem(path);
  const RECT area = {0, 0, static_cast<LONG>(o.width), static_cast<LONG>(o.height)};
  const WCHAR* title = u"The Test Signals - A Fifth Apart";
  // The record is filled and the first frame's sound written before Init, so Init sees the same
  // fields and data as the first Render.
  FillVisRecord(module, library, window, dc, area, item, path.c_str(), title, sound.LengthMs(), o.large);
  sound.Fill(module, 0);
  // A missing Init counts as success; only a negative answer stops the run.
  if (module->Init && module->Init(module) < 0) return Fail(zb::ToUtf8(module->description) + " refused to start");
  for (long frame = 0; frame < o.frames; ++frame) {
    // Frame 3 at the default step of 50 is drawn with the sound at 150 ms.
    const int ms = static_cast<int>(frame * o.step);
    sound.Fill(module, ms);
    if (module->flags & ZB_VIS_FLAG_POSITION) module->position = ms;
    // The surface's DC is written back before every Render, so each frame is drawn into the
    // surface whatever the module left in the field.
    module->hdc = dc;
    if (module->Render) module->Render(module);
    char name[32];
    // Frame 7 becomes frame-007.png; frames from 1000 on take four digits.
    std::snprintf(name, sizeof name, "frame-%03ld.png", frame);
    const auto picture = PictureOf(static_cast<const BYTE*>(bits), static_cast<int>(o.width), static_cast<int>(o.height),
                                   section.dsBm.bmWidthBytes);
    if (!zb::screen::WritePng(picture, std::filesystem::path(o.out) / name)) return Fail(std::string("cannot write ") + name);
  }
  if (module->Quit) module->Quit(module);
  // The release is gated by the same flag that made FillVisRecord take a reference, and it comes
  // after Quit so the module no longer uses the item.
  if ((module->flags & ZB_VIS_FLAG_ARTWORK) && module->artwork) module->artwork->Release();
  if (item) item->Release();
  std::printf("%s: %ld frames in %s\n", zb::ToUtf8(module->description).c_str(), o.frames, o.out.c_str());
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(surface);
  // The core is destroyed last, after the module has quit and the item has been released.
  core.reset();
  return 0;
}
