// Version information of a file by its device path: the version resource read from the file's
// resource table, and VerQueryValueW walking its tree of nodes (length, value length, type, key,
// value, children on 4-byte boundaries). Paths are matched without case.
#include <algorithm>
#include <cstring>
#include <windows.h>

#include "coredll/resources/resource_tables.h"
#include "device/paths.h"
#include "device/text.h"

namespace zb::res {
namespace {

// The device path becomes a host path, and the file's cached tables are searched for integer id 1
// of RT_VERSION, with Find's language preference. The pointer returned points into those cached
// bytes. When ToHost fails without an error code, ERROR_FILE_NOT_FOUND is set.
const uint8_t* VersionOf(LPCWSTR file, uint32_t* size) {
  *size = 0;
  if (!file || !*file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  uint32_t error = 0;
  auto host = device::ToHost(file, &error);
  if (!host) {
    SetLastError(error ? error : ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  std::vector<BlobView> tables;
  if (!TablesOfFile(*host, &tables)) return nullptr;
  HRSRC found = Find(tables, MAKEINTRESOURCEW(1), RT_VERSION);
  return found ? DataOf(found, size) : nullptr;
}

// start and length bound the node. value and children are positions computed by ReadNode.
struct Node {
  const uint8_t* start;
  uint16_t length;
  uint16_t valueLength;
  bool text;
  std::u16string_view key;
  const uint8_t* value;
  const uint8_t* children;
};

// Rounds up to a multiple of 4: 6 gives 8, 8 stays 8.
size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }

// The node at `p`, inside [p, end); false when it does not fit.
bool ReadNode(const uint8_t* base, const uint8_t* p, const uint8_t* end, Node* n) {
  // The 6-byte header holds the three words.
  if (end - p < 6) return false;
  n->start = p;
  n->length = ReadU16(p);
  n->valueLength = ReadU16(p + 2);
  n->text = ReadU16(p + 4) == 1;
  // length must cover the header and stay within end.
  if (n->length < 6 || n->length > end - p) return false;
  const uint8_t* nodeEnd = p + n->length;
  const uint8_t* k = p + 6;
  size_t chars = 0;
  while (k + 2 * chars + 2 <= nodeEnd && ReadU16(k + 2 * chars) != 0) ++chars;
  if (k + 2 * chars + 2 > nodeEnd) return false;
  n->key = std::u16string_view(reinterpret_cast<const char16_t*>(k), chars);
  n->value = base + Align4(static_cast<size_t>(k + 2 * chars + 2 - base));
  size_t valueBytes = n->text ? 2u * n->valueLength : n->valueLength;
  if (n->value > nodeEnd || valueBytes > static_cast<size_t>(nodeEnd - n->value)) return false;
  n->children = base + Align4(static_cast<size_t>(n->value + valueBytes - base));
  return true;
}

}  // namespace
}  // namespace zb::res

using namespace zb::res;

// *handle is always set to 0. A result of 0 means failure, with the error set by VersionOf.
extern "C" DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle) {
  if (handle) *handle = 0;
  uint32_t size = 0;
  return VersionOf(file, &size) ? size : 0;
}

extern "C" BOOL GetFileVersionInfoW(LPCWSTR file, DWORD, DWORD size, LPVOID data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  uint32_t have = 0;
  const uint8_t* version = VersionOf(file, &have);
  if (!version) return FALSE;
  // A buffer smaller than the block gets its first size bytes, and the call still returns TRUE.
  std::memcpy(data, version, std::min<size_t>(size, have));
  return TRUE;
}

extern "C" BOOL VerQueryValueW(const LPVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length) {
  if (length) *length = 0;
  if (!block || !subBlock || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* base = static_cast<const uint8_t*>(block);
  Node node;
  // The root's first word gives its own length and so bounds the whole walk.
  if (!ReadNode(base, base, base + ReadU16(base), &node)) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  // Each "\"-separated part names a child of the node before it.
  std::u16string_view path(subBlock);
  // For "\A\B", A is searched among the root's children, then B among A's children. Empty parts
  // are skipped, so "" and "\" return the root's value.
  while (!path.empty()) {
    size_t cut = path.find(u'\\');
    std::u16string_view part = path.substr(0, cut);
    path.remove_prefix(cut == std::u16string_view::npos ? path.size() : cut + 1);
    if (part.empty()) continue;
    const uint8_t* end = node.start + node.length;
    const uint8_t* child = node.children;
    bool found = false;
    // Siblings are stepped by their length rounded to 4. The search stops at the parent's end or
    // at the first child that does not fit.
    while (child + 6 <= end) {
      Node c;
      if (!ReadNode(base, child, end, &c)) break;
      if (zb::EqualNoCase(c.key, part)) {
        node = c;
        found = true;
        break;
      }
      child = base + Align4(static_cast<size_t>(child + c.length - base));
    }
    if (!found) {
      SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
      return FALSE;
    }
  }
  *buffer = const_cast<uint8_t*>(node.value);
  // For a text node this is a count of characters, not bytes.
  if (length) *length = node.valueLength;
  return TRUE;
}
