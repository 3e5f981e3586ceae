// Reading a dialog template resource as the relayout and the property sheet need it: the header's
// font and caption, and each item's place, id, class and title. Text fields point into the
// template; ordinals are kept as numbers.
#pragma once
#include <windows.h>

#include <string_view>
#include <vector>

struct TemplateField {
  bool isOrdinal = false;
  WORD ordinal = 0;
  std::u16string_view text;  // when not an ordinal (empty for a missing field)
};

struct TemplateItem {
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  WORD id = 0;
  TemplateField cls, title;
};

struct TemplateLayout {
  DWORD style = 0;
  bool extended = false;
  TemplateField caption;
  bool hasFont = false;
  WORD pointSize = 0;
  std::u16string_view face;
  std::vector<TemplateItem> items;
  size_t size = 0;  // the bytes the template takes
};

// False when the bytes are not a template this reader knows (or end early). A template whose
// fields are not aligned to two bytes is refused too.
bool ReadDialogTemplate(const void* bytes, size_t size, TemplateLayout* layout);
// A template whose size is not known: read until its last item, which the template's own counts
// say where it is.
bool ReadDialogTemplate(const void* bytes, TemplateLayout* layout);
