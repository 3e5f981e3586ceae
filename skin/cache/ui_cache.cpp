// The UICache's tables and names. A handle lives in exactly one named record, which owns it;
// the id tables only point at those handles. Ids from scripts reach the tables only through
// Lookup, which keeps a direct slot index inside the table.
#include "ui_cache.h"

#include <algorithm>
#include <cstdlib>

#include "alpha_font_scan.h"
#include "bitmap_helpers.h"

namespace {

// Made by the first Get and deleted by Destroy, after which the next Get builds a fresh, empty
// cache.
UICache* g_instance = nullptr;

// The 256 zeros that GetGlyphWidths and GetGlyphOffsets return for an id with no font or no
// tables, so a caller can index any glyph without a null check.
const int kNoGlyphs[256] = {};

// A null or empty file name matches only records registered without a name; any other name must
// match exactly.
bool SameName(const std::u16string& name, LPCWSTR fileName) {
  return fileName && *fileName ? name == fileName : name.empty();
}

// A copy of the bitmap in the screen's own format; the original is deleted. On failure the
// original is kept as it is.
HBITMAP CopyForScreen(HBITMAP bitmap) {
  BITMAP bm{};
  if (!GetObjectW(bitmap, sizeof bm, &bm)) return bitmap;
  // The height is taken as absolute because a top-down DIB reports it as negative.
  const int w = bm.bmWidth, h = std::abs(bm.bmHeight);
  HDC screen = GetDC(nullptr);
  HBITMAP copy = CreateScreenDib(screen, w, h);
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  bool ok = copy && from && to;
  if (ok) {
    // Both DCs get their old objects back before they are deleted, so neither bitmap is left
    // selected when it is deleted below or used elsewhere.
    HGDIOBJ oldFrom = SelectObject(from, bitmap), oldTo = SelectObject(to, copy);
    ok = oldFrom && oldTo && BitBlt(to, 0, 0, w, h, from, 0, 0, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
  }
  if (from) DeleteDC(from);
  if (to) DeleteDC(to);
  ReleaseDC(nullptr, screen);
  if (!ok) {
    if (copy) DeleteObject(copy);
    return bitmap;
  }
  // The original is deleted only after a full copy; on any failure the caller gets the original
  // back and the copy is dropped.
  DeleteObject(bitmap);
  return copy;
}

}  // namespace

UICache* UICache::Get() {
  if (!g_instance) g_instance = new UICache();
  return g_instance;
}

void UICache::Destroy() {
  delete g_instance;
  g_instance = nullptr;
}

UICache::UICache() {
  OutputDebugStringW(u"UICache constructor!\r\n");
  bitmaps_.reserve(8);
  masks_.reserve(8);
  named_.reserve(8);
}

// Only the named records are deleted: the id tables hold the same handles, so deleting through
// them as well would free a handle twice.
UICache::~UICache() {
  for (const Named& n : named_) DeleteObject(n.bitmap);
  for (const GdiFont& f : gdiFonts_)
    if (f.font) DeleteObject(f.font);
}

HBITMAP UICache::Register(HBITMAP bitmap, LPCWSTR fileName, bool copy) {
  // A handle the cache owns already stays as it is, under the name it has.
  for (const Named& n : named_)
    if (n.bitmap == bitmap) return bitmap;
  // When the name is already taken, the fresh copy (or the original, when not copied) is deleted
  // and the caller shares the registered handle.
  if (copy) bitmap = CopyForScreen(bitmap);
  if (fileName && *fileName) {
    if (HBITMAP registered = FindNamedBitmap(fileName)) {
      DeleteObject(bitmap);
      return registered;
    }
  }
  // A null name is stored as an empty one, so SameName treats both alike.
  named_.push_back({bitmap, fileName ? std::u16string(fileName) : std::u16string()});
  return bitmap;
}

void UICache::EnterBitmap(HBITMAP bitmap, int id, LPCWSTR fileName) {
  // The bitmap is registered even when the id is already taken; the named record then owns it
  // although no id points at it.
  HBITMAP handle = Register(bitmap, fileName, true);
  for (const Entry& e : bitmaps_)
    if (e.id == id) return;
  bitmaps_.push_back({handle, id});
}

void UICache::AddBitmap(HBITMAP bitmap, int id, LPCWSTR fileName) {
  if (bitmap) EnterBitmap(bitmap, id, fileName);
}

void UICache::AddMask(HBITMAP mask, int id, LPCWSTR fileName) {
  if (!mask) return;
  // Masks are not copied to the screen format, so a monochrome mask stays monochrome.
  HBITMAP handle = Register(mask, fileName, false);
  for (const Entry& e : masks_)
    if (e.id == id) return;
  masks_.push_back({handle, id});
}

bool UICache::AddAlphaFont(HBITMAP bitmap, int id, int glyphWidth, int glyphHeight, int glyphSet, int angle,
                           LPCWSTR fileName) {
  if (!bitmap) return false;
  EnterBitmap(bitmap, id, fileName);
  // An id that already has a font keeps it, and the strip was still entered above.
  if (GetAlphaFont(id)) return true;
  // A glyph set outside 0-3 falls back to 1; the colour starts at 0, the tables start empty, and
  // the font is stored only when CutAlphaFont accepts it.
  AlphaFont font{glyphWidth, glyphHeight, id, 0, glyphSet >= 0 && glyphSet < 4 ? glyphSet : 1, angle, {}, {}};
  if (!zb::skin::CutAlphaFont(GetBitmap(id), font)) return false;
  alphaFonts_.push_back(std::move(font));
  return true;
}

HBITMAP UICache::Lookup(const std::vector<Entry>& table, int id) const {
  if (directIndex_ && id < 0) {
    // The negation is done in 64 bits so that INT_MIN cannot overflow: id -1 gives slot 0 and id
    // -3 gives slot 2. A slot past the table's end gives null rather than a search by id.
    const int64_t slot = -int64_t{id} - 1;
    return slot < static_cast<int64_t>(table.size()) ? table[static_cast<size_t>(slot)].bitmap : nullptr;
  }
  for (const Entry& e : table)
    if (e.id == id) return e.bitmap;
  return nullptr;
}

bool UICache::FindDeadBitmap(int* id) const {
  for (const std::vector<Entry>* table : {&bitmaps_, &masks_})
    for (const Entry& e : *table) {
      BITMAP bm{};
      // GetObjectW fails on a handle that is no longer a bitmap; bitmaps are checked before masks,
      // so *id names a dead bitmap entry first when there is one.
      if (GetObjectW(e.bitmap, sizeof bm, &bm)) continue;
      if (id) *id = e.id;
      return true;
    }
  return false;
}

HBITMAP UICache::GetBitmap(int id) const { return Lookup(bitmaps_, id); }
HBITMAP UICache::GetMask(int id) const { return Lookup(masks_, id); }

const UICache::AlphaFont* UICache::GetAlphaFont(int id) const {
  // With direct indexing on, a font is matched by the absolute value of its id, so ids 5 and -5
  // name the same font.
  const int64_t key = directIndex_ ? std::abs(int64_t{id}) : id;
  for (const AlphaFont& f : alphaFonts_)
    if ((directIndex_ ? std::abs(int64_t{f.id}) : int64_t{f.id}) == key) return &f;
  return nullptr;
}

int UICache::GetAlphaFontHeight(int id) const {
  const AlphaFont* f = GetAlphaFont(id);
  return f ? f->glyphHeight : 0;
}

const int* UICache::GetGlyphWidths(int id) const {
  const AlphaFont* f = GetAlphaFont(id);
  return f && !f->widths.empty() ? f->widths.data() : kNoGlyphs;
}

const int* UICache::GetGlyphOffsets(int id) const {
  const AlphaFont* f = GetAlphaFont(id);
  return f && !f->offsets.empty() ? f->offsets.data() : kNoGlyphs;
}

int UICache::GetGlyphSet(int id) const {
  const AlphaFont* f = GetAlphaFont(id);
  return f ? f->glyphSet : 0;
}

int UICache::GetFontAngle(int id) const {
  const AlphaFont* f = GetAlphaFont(id);
  return f ? f->angle : 0;
}

COLORREF UICache::GetFontColour(int id) const {
  if (const AlphaFont* f = GetAlphaFont(id)) return f->colour;
  if (const GdiFont* f = FindGdiFont(id)) return f->colour;
  // An id with neither kind of font takes the colour of the first alpha font, or 0 when there is
  // none.
  return alphaFonts_.empty() ? 0 : alphaFonts_.front().colour;
}

HBITMAP UICache::FindNamedBitmap(LPCWSTR fileName) const {
  if (!fileName || !*fileName) return nullptr;
  for (const Named& n : named_)
    if (n.name == fileName) return n.bitmap;
  return nullptr;
}

HBITMAP UICache::FindMaskOf(HBITMAP bitmap) const {
  if (!bitmap) return nullptr;
  // The answer comes from the first bitmap entry holding the handle whose id also has a mask.
  for (const Entry& e : bitmaps_)
    if (e.bitmap == bitmap)
      for (const Entry& m : masks_)
        if (m.id == e.id) return m.bitmap;
  return nullptr;
}

void UICache::AddMaskForBitmap(HBITMAP bitmap, HBITMAP mask) {
  if (!mask) return;
  // The ids are gathered first so that a mask with no id to go to can be deleted here, since the
  // cache takes no ownership of it.
  std::vector<int> ids;
  for (const Entry& e : bitmaps_)
    if (e.bitmap == bitmap && std::none_of(masks_.begin(), masks_.end(), [&e](const Entry& m) { return m.id == e.id; }))
      ids.push_back(e.id);
  if (ids.empty()) {
    DeleteObject(mask);
    return;
  }
  // The one handle is entered under each id; after the first call Register finds it in the named
  // records, so it is owned only once.
  for (int id : ids) AddMask(mask, id, nullptr);
}

HBITMAP UICache::GetNamedBitmap(int index, LPCWSTR* name) const {
  if (index < 0 || index >= static_cast<int>(named_.size())) {
    if (name) *name = u"";
    return nullptr;
  }
  // The name points into the record and stays valid only until named_ grows.
  if (name) *name = named_[index].name.c_str();
  return named_[index].bitmap;
}

int UICache::ReplaceBitmap(LPCWSTR fileName, HBITMAP oldHandle, HBITMAP newHandle) {
  int count = 0;
  std::vector<HBITMAP> replaced;
  for (Named& n : named_) {
    // A record is replaced when its name matches and, if oldHandle is given, when it also holds
    // that handle.
    if (!SameName(n.name, fileName) || (oldHandle && n.bitmap != oldHandle)) continue;
    // When the record already holds the new handle, that handle is kept and not deleted.
    if (n.bitmap != newHandle) DeleteObject(n.bitmap);
    replaced.push_back(n.bitmap);
    n.bitmap = newHandle;
    ++count;
  }
  // oldHandle joins the list even when no named record held it, so table entries still pointing at
  // it follow too.
  if (oldHandle && std::find(replaced.begin(), replaced.end(), oldHandle) == replaced.end()) replaced.push_back(oldHandle);
  // Every table entry that held a replaced handle follows it, so none is left pointing at a
  // deleted bitmap.
  for (std::vector<Entry>* table : {&bitmaps_, &masks_})
    for (Entry& e : *table)
      if (std::find(replaced.begin(), replaced.end(), e.bitmap) != replaced.end()) {
        e.bitmap = newHandle;
        ++count;
      }
  // The count covers named records and table entries changed: one named record used by ids 3 and 7
  // in the bitmap table gives 3.
  return count;
}
