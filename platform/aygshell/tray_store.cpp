// The device's tray table (see tray_store.h): a shared file of the device's state folder, one
// slot per icon, under a robust lock. An icon is kept as it draws at the small-icon size: drawn
// once over black and once over white, a pixel that comes out the same is the icon's, one that
// differs is where the icon lets the background through.
#include "aygshell/tray_store.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "device/device.h"
#include "device/shared_file.h"

namespace zb::shell::tray {
namespace {

constexpr uint32_t kMagic = 0x5a425452;  // "ZBTR"
constexpr uint32_t kVersion = 1;
constexpr uint32_t kMaxIcons = 32;
constexpr int kMaxSide = 64;
constexpr size_t kTipChars = 64;

struct Slot {
  uint32_t used;
  uint32_t id;
  uint64_t serial;  // order of adding
  uint64_t owner;   // HWND value
  uint32_t message;
  uint32_t hasIcon;
  int32_t side;
  uint32_t pixels[kMaxSide * kMaxSide];  // 0x00RRGGBB, 0 where clear
  uint8_t clear[kMaxSide * kMaxSide];    // 1 where the background shows through
  char16_t tip[kTipChars];
};

struct Table {
  uint32_t magic;
  uint32_t version;
  uint64_t size;
  pthread_mutex_t lock;
  uint64_t serial;
  Slot slots[kMaxIcons];
};

Table& Current() {
  return device::SharedTable<Table, kMagic, kVersion>(
      "tray-v1.map", "aygshell: cannot share the device's tray; its icons stay in this process\r\n");
}

class Locked : public device::RobustLock {
 public:
  explicit Locked(Table& t) : RobustLock(&t.lock, [](void*) {}, &t) {}
};

uint64_t Value(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd); }

Slot* Find(Table& t, HWND owner, UINT id) {
  for (Slot& s : t.slots)
    if (s.used && s.owner == Value(owner) && s.id == id) return &s;
  return nullptr;
}

int Side() { return std::clamp(GetSystemMetrics(SM_CXSMICON), 1, kMaxSide); }

// A top-down 32-bit DIB section of side x side.
HBITMAP Dib(HDC dc, int side, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = side;
  info.bmiHeader.biHeight = -side;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// The icon drawn over `fill` into a top-down 32-bit bitmap of side x side.
std::vector<uint32_t> DrawnOver(HICON icon, int side, int fill) {
  std::vector<uint32_t> out;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = dc ? Dib(dc, side, &bits) : nullptr;
  if (bitmap && bits) {
    HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT all{0, 0, side, side};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(fill)));
    if (DrawIconEx(dc, 0, 0, icon, side, side, 0, nullptr, DI_NORMAL)) {
      const auto* p = static_cast<const uint32_t*>(bits);
      out.assign(p, p + static_cast<size_t>(side) * side);
    }
    SelectObject(dc, old);
  }
  if (bitmap) DeleteObject(bitmap);
  if (dc) DeleteDC(dc);
  return out;
}

// Puts the icon's look into the slot; false when it cannot be drawn.
bool Capture(HICON icon, Slot& slot) {
  const int side = Side();
  const std::vector<uint32_t> black = DrawnOver(icon, side, BLACK_BRUSH);
  const std::vector<uint32_t> white = DrawnOver(icon, side, WHITE_BRUSH);
  if (black.empty() || white.empty()) return false;
  slot.side = side;
  for (size_t i = 0; i < black.size(); ++i) {
    const uint32_t a = black[i] & 0xFFFFFF, b = white[i] & 0xFFFFFF;
    slot.clear[i] = a != b;
    slot.pixels[i] = a == b ? a : 0;
  }
  return true;
}

void RemoveDead() {
  std::vector<uint64_t> owners;
  Table& t = Current();
  {
    Locked lock(t);
    for (const Slot& s : t.slots)
      if (s.used) owners.push_back(s.owner);
  }
  std::vector<uint64_t> dead;
  for (uint64_t owner : owners)
    if (!IsWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(owner)))) dead.push_back(owner);
  if (dead.empty()) return;
  Locked lock(t);
  for (Slot& s : t.slots)
    if (s.used && std::find(dead.begin(), dead.end(), s.owner) != dead.end()) s.used = 0;
}

}  // namespace

bool Add(HWND owner, UINT id) {
  RemoveDead();
  Table& t = Current();
  Locked lock(t);
  if (Find(t, owner, id)) return false;
  for (Slot& s : t.slots) {
    if (s.used) continue;
    std::memset(&s, 0, sizeof s);
    s.used = 1;
    s.owner = Value(owner);
    s.id = id;
    s.serial = ++t.serial;
    return true;
  }
  return false;
}

bool Modify(HWND owner, UINT id, const UINT* message, const HICON* icon, const std::u16string* tip) {
  // The icon is drawn before the lock is taken: drawing may take a while.
  auto drawn = std::make_unique<Slot>();
  const bool captured = icon && *icon && Capture(*icon, *drawn);
  Table& t = Current();
  Locked lock(t);
  Slot* s = Find(t, owner, id);
  if (!s) return false;
  if (message) s->message = *message;
  if (icon) {
    s->hasIcon = captured;
    s->side = drawn->side;
    std::memcpy(s->pixels, drawn->pixels, sizeof s->pixels);
    std::memcpy(s->clear, drawn->clear, sizeof s->clear);
  }
  if (tip) {
    const size_t n = std::min(tip->size(), kTipChars - 1);
    std::copy_n(tip->data(), n, s->tip);
    s->tip[n] = 0;
  }
  return true;
}

bool Remove(HWND owner, UINT id) {
  Table& t = Current();
  Locked lock(t);
  Slot* s = Find(t, owner, id);
  if (!s) return false;
  s->used = 0;
  return true;
}

std::vector<Entry> Icons() {
  RemoveDead();
  Table& t = Current();
  std::vector<std::pair<uint64_t, Entry>> found;
  {
    Locked lock(t);
    for (const Slot& s : t.slots) {
      if (!s.used) continue;
      Entry e;
      e.owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(s.owner));
      e.id = s.id;
      e.message = s.message;
      e.tip = s.tip;
      e.hasIcon = s.hasIcon != 0;
      found.emplace_back(s.serial, std::move(e));
    }
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Entry> icons;
  for (auto& [serial, e] : found) icons.push_back(std::move(e));
  return icons;
}

bool Draw(HDC dc, const RECT& r, HWND owner, UINT id) {
  auto held = std::make_unique<Slot>();
  Slot& copy = *held;
  {
    Table& t = Current();
    Locked lock(t);
    const Slot* s = Find(t, owner, id);
    if (!s || !s->hasIcon) return false;
    copy.side = s->side;
    std::memcpy(copy.pixels, s->pixels, sizeof copy.pixels);
    std::memcpy(copy.clear, s->clear, sizeof copy.clear);
  }
  // The icon again, in this process: a colour image black where clear, and a mask white there.
  const int side = copy.side;
  void* colourBits = nullptr;
  void* maskBits = nullptr;
  HBITMAP colour = Dib(dc, side, &colourBits);
  HBITMAP mask = Dib(dc, side, &maskBits);
  bool drawn = false;
  if (colour && mask && colourBits && maskBits) {
    auto* c = static_cast<uint32_t*>(colourBits);
    auto* m = static_cast<uint32_t*>(maskBits);
    for (int i = 0; i < side * side; ++i) {
      c[i] = copy.pixels[i];
      m[i] = copy.clear[i] ? 0xFFFFFF : 0;
    }
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = colour;
    if (HICON icon = CreateIconIndirect(&info)) {
      drawn = DrawIconEx(dc, r.left, r.top, icon, r.right - r.left, r.bottom - r.top, 0, nullptr, DI_NORMAL) != 0;
      DestroyIcon(icon);
    }
  }
  if (colour) DeleteObject(colour);
  if (mask) DeleteObject(mask);
  return drawn;
}

void Tap(const Entry& icon) {
  if (!icon.owner || !icon.message) return;
  // The tray tells the icon's owner of the tap, from whichever program shows the bar; the owner's
  // own Shell_NotifyIcon said it takes it.
  PostMessageW(icon.owner, icon.message, icon.id, WM_LBUTTONDOWN);
  PostMessageW(icon.owner, icon.message, icon.id, WM_LBUTTONUP);
}

}  // namespace zb::shell::tray
