// The Media Properties dialogs: every tag of a playlist entry in "Tags", its pictures in
// "Artwork". The rating menu opens them; the rows, their keys and texts, and the fit of a
// picture into its cell are built apart from the windows so the tests can read them.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "plugins/gen/gen_plugin.h"

struct IMediaItem;

// Shows the dialog for playlist entry `index`; -1 shows the playing entry.
void ShowMediaProperties(GenModule& record, int index);

struct TagRow {
  LPARAM key;  // low 16 bits the tag number, high 16 the instance folded to 16 bits
  int indent;  // 0 the tag's name, 1 its value
  std::u16string text;
};
// The rows of every listed tag of `item`, a name row and a value row each, sorted by key.
std::vector<TagRow> BuildTagRows(IMediaItem* item);
// Rows compare by the key's low half, then its high half, both unsigned.
int CALLBACK CompareTagRows(LPARAM a, LPARAM b, LPARAM);

// The size a picture of w x h is drawn at in a cell of cw x ch (centred, its sides cut off).
SIZE FitPictureToCell(int w, int h, int cw, int ch);

// The picture at `instance` of the item with its caption, or null when it has none.
HBITMAP GetArtworkBitmapForInstance(GenModule& record, IMediaItem* item, int instance, WCHAR* caption, int captionLength);
