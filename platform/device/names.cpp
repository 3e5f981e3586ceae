// File and folder names the device accepts, and the stand-ins for the characters it refuses.
// The stand-ins look like the characters they replace and are rare in real names (small and
// modifier forms, control pictures), so a name reads as it does on the host.
#include "device/names.h"

namespace zb::device {
namespace {

constexpr std::u16string_view kRefused = u"\\/:*?\"<>|";

struct StandIn {
  char16_t refused;
  char16_t shown;
};

// A host name cannot hold "/" (nor NUL); every other refused character has one stand-in.
constexpr StandIn kStandIns[] = {
    {u'\\', u'\uFE68'},  // SMALL REVERSE SOLIDUS
    {u':', u'\uFE55'},   // SMALL COLON
    {u'*', u'\uFE61'},   // SMALL ASTERISK
    {u'?', u'\uFE56'},   // SMALL QUESTION MARK
    {u'"', u'\u02BA'},   // MODIFIER LETTER DOUBLE PRIME
    {u'<', u'\uFE64'},   // SMALL LESS-THAN SIGN
    {u'>', u'\uFE65'},   // SMALL GREATER-THAN SIGN
    {u'|', u'\u2223'},   // DIVIDES
};

// Control characters 0x01-0x1F are shown as their pictures, U+2401-U+241F.
constexpr char16_t kControlPictures = u'\u2400';

char16_t ShownFor(char16_t c) {
  if (c > 0 && c < 0x20) return static_cast<char16_t>(kControlPictures + c);
  for (const StandIn& s : kStandIns) {
    if (s.refused == c) return s.shown;
  }
  return c;
}

char16_t RefusedFor(char16_t c) {
  if (c > kControlPictures && c < kControlPictures + 0x20) return static_cast<char16_t>(c - kControlPictures);
  for (const StandIn& s : kStandIns) {
    if (s.shown == c) return s.refused;
  }
  return c;
}

}  // namespace

bool IsValidName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name) {
    if (c < 0x20 || kRefused.find(c) != std::u16string_view::npos) return false;
  }
  return true;
}

bool HasWildcard(std::u16string_view name) { return name.find_first_of(u"*?") != std::u16string_view::npos; }

std::u16string DeviceNameOf(std::u16string_view hostName) {
  std::u16string name(hostName);
  for (char16_t& c : name) c = ShownFor(c);
  return name;
}

std::u16string HostNameOf(std::u16string_view deviceName) {
  std::u16string name(deviceName);
  for (char16_t& c : name) c = RefusedFor(c);
  return name;
}

}  // namespace zb::device
