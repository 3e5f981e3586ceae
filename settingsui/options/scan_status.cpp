#include "settingsui/options/scan_status.h"

#include "wide_text.h"
#include "core/common/name_as_title.h"

std::u16string ScanStatusLine(const std::u16string& counts, bool listing, const std::u16string& text, size_t units) {
  // The folder's names as the user wrote them, as the folder tree shows them.
  std::u16string line = counts + u" " + (listing ? PathAsTitle(text) : text);
  line.resize(zblib::CutToUnits(line, units).size());
  return line;
}
