// See dialog_template_reader.h. Both template forms: DLGTEMPLATE (18-byte header, items of
// 18 bytes) and DLGTEMPLATEEX (signature 0xFFFF in its second word, 26-byte header, items of
// 24 bytes with a 32-bit id).
#include "plugins/uikit/dialog_template_reader.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Half of size_t's range, so that the checks' sum at_ + n cannot wrap past the maximum when the
// template's size is not known.
constexpr size_t kUnbounded = std::numeric_limits<size_t>::max() / 2;

class Reader {
 public:
  // Word, Dword and Short fail without moving the cursor when fewer than their bytes remain.
  Reader(const void* bytes, size_t size) : base_(static_cast<const uint8_t*>(bytes)), size_(size) {}
  bool Word(WORD* out) { return Copy(out, 2); }
  bool Dword(DWORD* out) { return Copy(out, 4); }
  bool Short(short* out) { return Copy(out, 2); }
  bool Skip(size_t n) {
    if (at_ + n > size_) return false;
    at_ += n;
    return true;
  }
  size_t Offset() const { return at_; }
  // Rounds the offset up to a multiple of four, counted from the template's start: 18 becomes 20,
  // and 20 stays 20.
  void AlignTo4() { at_ = (at_ + 3) & ~static_cast<size_t>(3); }
  // 0 for none, 0xFFFF and an ordinal, or a zero-terminated string.
  bool Field(TemplateField* out) {
    WORD first = 0;
    if (!Word(&first)) return false;
    *out = {};
    if (first == 0) return true;
    if (first == 0xFFFF) {
      out->isOrdinal = true;
      return Word(&out->ordinal);
    }
    // The word was the text's first character, so the cursor steps back to include it.
    at_ -= 2;
    return Text(&out->text);
  }
  bool Text(std::u16string_view* out) {
    const size_t start = at_;
    // Reads up to and including the terminating zero. The view leaves the zero out, so "OK" and
    // its zero (6 bytes) give a length of 3 − 1 = 2.
    for (WORD c = 1; c != 0;)
      if (!Word(&c)) return false;
    *out = std::u16string_view(reinterpret_cast<const char16_t*>(base_ + start), (at_ - start) / 2 - 1);
    return true;
  }

 private:
  bool Copy(void* out, size_t n) {
    if (at_ + n > size_) return false;
    std::memcpy(out, base_ + at_, n);
    at_ += n;
    return true;
  }
  const uint8_t* base_;
  size_t size_;
  size_t at_ = 0;
};

bool ReadHeader(Reader& r, TemplateLayout* t, WORD* count) {
  WORD first = 0, second = 0;
  if (!r.Word(&first) || !r.Word(&second)) return false;
  // The extended form carries 0xFFFF as its second word. In the plain form the first two words are
  // the style, low word first.
  t->extended = second == 0xFFFF;
  DWORD exStyle = 0;
  short x, y, cx, cy;
  if (t->extended) {
    DWORD help = 0;
    // Help id, extended style, then style, after the two words already read.
    if (!r.Dword(&help) || !r.Dword(&exStyle) || !r.Dword(&t->style)) return false;
  } else {
    t->style = static_cast<DWORD>(first) | (static_cast<DWORD>(second) << 16);
    if (!r.Dword(&exStyle)) return false;
  }
  // The menu and class fields are read only to step past them.
  TemplateField menu, cls;
  if (!r.Word(count) || !r.Short(&x) || !r.Short(&y) || !r.Short(&cx) || !r.Short(&cy) || !r.Field(&menu) ||
      !r.Field(&cls) || !r.Text(&t->caption.text))
    return false;
  if (t->style & DS_SETFONT) {
    t->hasFont = true;
    if (!r.Word(&t->pointSize)) return false;
    if (t->extended && !r.Skip(4)) return false;  // weight, italic and character set
    if (!r.Text(&t->face)) return false;
  }
  return true;
}

}  // namespace

bool ReadDialogTemplate(const void* bytes, size_t size, TemplateLayout* layout) {
  // An odd address is refused because text fields are viewed in place as 16-bit characters.
  if (!bytes || !layout || (reinterpret_cast<uintptr_t>(bytes) & 1)) return false;
  Reader r(bytes, size);
  *layout = {};
  WORD count = 0;
  if (!ReadHeader(r, layout, &count)) return false;
  for (WORD i = 0; i < count; ++i) {
    // Each item starts on a four-byte boundary from the template's start.
    r.AlignTo4();
    TemplateItem item;
    DWORD exStyle = 0;
    if (layout->extended) {
      DWORD help = 0, id = 0;
      if (!r.Dword(&help) || !r.Dword(&exStyle) || !r.Dword(&item.style) || !r.Short(&item.x) || !r.Short(&item.y) ||
          !r.Short(&item.cx) || !r.Short(&item.cy) || !r.Dword(&id))
        return false;
      // The extended form's 32-bit id is cut to its low word.
      item.id = static_cast<WORD>(id);
    } else if (!r.Dword(&item.style) || !r.Dword(&exStyle) || !r.Short(&item.x) || !r.Short(&item.y) ||
               !r.Short(&item.cx) || !r.Short(&item.cy) || !r.Word(&item.id)) {
      return false;
    }
    WORD extra = 0;
    // extra counts the creation data bytes that follow; they are skipped unread.
    if (!r.Field(&item.cls) || !r.Field(&item.title) || !r.Word(&extra) || !r.Skip(extra)) return false;
    layout->items.push_back(item);
  }
  // The size ends after the last item's data, with no padding after it.
  layout->size = r.Offset();
  return true;
}

bool ReadDialogTemplate(const void* bytes, TemplateLayout* layout) {
  return ReadDialogTemplate(bytes, kUnbounded, layout);
}
