// Reading dialog templates (see dlg_template.h). Items start on 4-byte boundaries counted from
// the template's start; strings are 16-bit characters on 2-byte boundaries.
#include "gwes/dialogs/dlg_template.h"

#include <cstring>

namespace zb::wm {
namespace {

// Used when the caller passes size 0. It is half of SIZE_MAX, so adding a field width to at_ in
// the bounds checks cannot wrap.
constexpr size_t kUnknownSize = SIZE_MAX / 2;
// This bound makes a string with no terminator fail instead of reading on. It applies to known
// sizes too.
constexpr size_t kLongestString = 4096;  // what a template string may hold when the size is unknown

class Reader {
 public:
  Reader(const BYTE* base, size_t size) : base_(base), size_(size ? size : kUnknownSize) {}
  bool U16(WORD* v) {
    // Each read checks its bytes against size_ first and leaves at_ unchanged when it fails.
    if (at_ + 2 > size_) return false;
    // memcpy is used because a field may sit at any byte offset.
    std::memcpy(v, base_ + at_, 2);
    at_ += 2;
    return true;
  }
  bool U32(DWORD* v) {
    if (at_ + 4 > size_) return false;
    std::memcpy(v, base_ + at_, 4);
    at_ += 4;
    return true;
  }
  bool S16(short* v) {
    WORD w;
    if (!U16(&w)) return false;
    *v = static_cast<short>(w);
    return true;
  }
  bool U8(BYTE* v) {
    if (at_ + 1 > size_) return false;
    *v = base_[at_++];
    return true;
  }
  bool String(std::u16string* out) {
    out->clear();
    for (;;) {
      WORD c;
      if (!U16(&c)) return false;
      if (c == 0) return true;
      if (out->size() >= kLongestString) return false;
      out->push_back(static_cast<char16_t>(c));
    }
  }
  // A menu, class or title field.
  bool Name(TemplateName* out) {
    WORD first;
    if (!U16(&first)) return false;
    *out = TemplateName{};
    // 0x0000 means no field, and 0xFFFF means an ordinal in the next word. Any other word is the
    // first character of a string.
    if (first == 0) return true;
    out->present = true;
    if (first == 0xFFFF) {
      out->ordinal = true;
      return U16(&out->number);
    }
    out->text.push_back(static_cast<char16_t>(first));
    std::u16string rest;
    if (!String(&rest)) return false;
    out->text += rest;
    return true;
  }
  bool Skip(size_t n) {
    // The check is written as a subtraction, so a huge n cannot overflow an addition.
    if (n > size_ - at_) return false;
    at_ += n;
    return true;
  }
  // Rounds up from the template's start, for example 13 to 16, while 16 stays 16. A jump past
  // size_ makes the next read fail.
  void AlignTo4() { at_ = (at_ + 3) & ~size_t{3}; }
  const BYTE* Here() const { return base_ + at_; }
  size_t At() const { return at_; }

 private:
  const BYTE* base_;
  size_t size_;
  size_t at_ = 0;
};

bool ReadItem(Reader& r, bool extended, DialogItem* item) {
  r.AlignTo4();
  if (extended) {
    // The extended item has helpId, exStyle, style in that order; the classic one has style, then
    // exStyle.
    if (!r.U32(&item->helpId) || !r.U32(&item->exStyle) || !r.U32(&item->style)) return false;
  } else {
    if (!r.U32(&item->style) || !r.U32(&item->exStyle)) return false;
  }
  if (!r.S16(&item->x) || !r.S16(&item->y) || !r.S16(&item->cx) || !r.S16(&item->cy)) return false;
  if (extended) {
    if (!r.U32(&item->id)) return false;
  } else {
    WORD id;
    if (!r.U16(&id)) return false;
    item->id = id;
  }
  if (!r.Name(&item->klass) || !r.Name(&item->title)) return false;
  // data points at the size word itself, so creation data begins with its own length.
  const BYTE* data = r.Here();
  WORD extra;
  if (!r.U16(&extra)) return false;
  item->data = extra ? data : nullptr;
  return r.Skip(extra);
}

}  // namespace

bool ReadDialogTemplate(const void* bytes, size_t size, DialogTemplate* out) {
  // A known size shorter than a DLGTEMPLATE fails at once.
  if (!bytes || !out || (size && size < sizeof(DLGTEMPLATE))) return false;
  Reader r(static_cast<const BYTE*>(bytes), size);
  DialogTemplate t;
  WORD version = 0, signature = 0;
  std::memcpy(&version, bytes, 2);
  std::memcpy(&signature, static_cast<const BYTE*>(bytes) + 2, 2);
  // An extended template begins with version 1 and signature 0xFFFF. These are peeked here, then
  // read again by the reader below.
  t.extended = version == 1 && signature == 0xFFFF;
  WORD count = 0;
  if (t.extended) {
    if (!r.U16(&version) || !r.U16(&signature) || !r.U32(&t.helpId) || !r.U32(&t.exStyle) || !r.U32(&t.style))
      return false;
  } else {
    if (!r.U32(&t.style) || !r.U32(&t.exStyle)) return false;
  }
  if (!r.U16(&count) || !r.S16(&t.x) || !r.S16(&t.y) || !r.S16(&t.cx) || !r.S16(&t.cy)) return false;
  TemplateName title;
  if (!r.Name(&t.menu) || !r.Name(&t.klass) || !r.Name(&title)) return false;
  // An ordinal title gives an empty caption.
  t.caption = title.ordinal ? std::u16string() : title.text;
  // The font fields exist only with DS_SETFONT. The extended form adds weight, italic and charset
  // between the point size and the face.
  if (t.style & DS_SETFONT) {
    t.hasFont = true;
    if (!r.U16(&t.pointSize)) return false;
    if (t.extended && (!r.U16(&t.weight) || !r.U8(&t.italic) || !r.U8(&t.charset))) return false;
    if (!r.String(&t.face)) return false;
  }
  // count is a WORD, so a template holds at most 65535 items.
  t.items.resize(count);
  for (DialogItem& item : t.items) {
    if (!ReadItem(r, t.extended, &item)) return false;
  }
  t.length = r.At();
  *out = std::move(t);
  return true;
}

}  // namespace zb::wm
