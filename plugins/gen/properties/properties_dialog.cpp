// The Tags and Artwork dialogs (resources 105 and 104, each one list view 1000, under menu bar
// 108). Name rows are drawn bold and value rows a little smaller and indented, so a long list of
// tags still reads as pairs. Pictures come from the item's own bytes, or from the artwork service.
#include <aygshell.h>
#include <commctrl.h>
#include <prsht.h>

#include "core/interface/player_messages.h"
#include "core/interface/artwork_source.h"
#include "library/items/mediaitem.h"
#include "plugins/gen/properties/media_properties.h"
#include "plugins/uikit/dialog_kit.h"
#include "plugins/uikit/menu_bar.h"

namespace {

constexpr int kList = 1000;
constexpr UINT kMenuBar = 108;
constexpr UINT kDone = 40009;
constexpr UINT kArtwork = 40004;
constexpr DWORD kArtworkType = 0x80021B5C;
constexpr DWORD kArtworkCaption = 0x80011B5B;
constexpr DWORD kArtworkData = TAG_ARTWORK_DATA;
constexpr BYTE kDisabledState = 0x10;

// Declared ahead because InitTags and TagsProc compare page.page.pfnDlgProc against ArtworkProc
// before ArtworkProc is defined.
INT_PTR CALLBACK TagsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ArtworkProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// State shared by both dialogs: ShowMediaProperties builds it on its stack and passes its address
// as the dialog's init parameter, so it outlives both modal dialogs; pszTemplate and pfnDlgProc
// inside page only tell whether the item has a picture, and the two fonts are created and deleted
// by the Tags dialog.
struct PropertiesPage {
  PROPSHEETPAGEW page;
  GenModule* record;
  IMediaItem* item;
  HFONT nameFont = nullptr, valueFont = nullptr;
};

// The screen's resolution as the library read it when the browser started; 0 before.
int CachedDpi() {
  // Read from the screen's device context on each call, so the value follows the current
  // resolution.
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// Makes the dialog full screen and gives it menu bar kMenuBar from the plug-in's resources; when
// artworkButton is false the Artwork button is left in place but with empty text and the state
// kDisabledState.
void SetUpDialog(HWND dialog, PropertiesPage& page, bool artworkButton) {
  SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
  InitDialogKit(&init);
  SHMENUBARINFO bar{};
  bar.cbSize = sizeof bar;
  bar.hwndParent = dialog;
  bar.nToolBarId = kMenuBar;
  bar.hInstRes = page.record->hDllInstance;
  // Returns early if the bar could not be created, so the button is only changed on a bar that
  // exists.
  if (!CreateMenuBar(&bar) || !bar.hwndMB || artworkButton) return;
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_TEXT | TBIF_STATE;
  info.pszText = const_cast<WCHAR*>(u"");
  info.fsState = kDisabledState;
  SendMessageW(bar.hwndMB, TB_SETBUTTONINFOW, kArtwork, reinterpret_cast<LPARAM>(&info));
}

// A list view in report mode shows nothing without a column, so one column of the given width is
// inserted; SizeList sets its final width.
void FillList(HWND list, int width) {
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = width;
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
}

void SizeList(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  HWND list = GetDlgItem(dialog, kList);
  MoveWindow(list, 0, 0, client.right, client.bottom, TRUE);
  // The column is narrowed by a vertical scroll bar's width so long lists get no horizontal scroll
  // bar.
  SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, client.right - GetSystemMetrics(SM_CXVSCROLL));
}

void InitTags(HWND dialog, PropertiesPage& page) {
  HWND list = GetDlgItem(dialog, kList);
  // Half the small icon size each way, e.g. 16x16 system small icons give 8x8.
  HIMAGELIST images = ImageList_Create(GetSystemMetrics(SM_CXSMICON) / 2, GetSystemMetrics(SM_CYSMICON) / 2, ILC_MASK, 1, 1);
  SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
  ListView_SetExtendedListViewStyle(list, 0x20000000);
  RECT client{};
  GetClientRect(dialog, &client);
  FillList(list, client.right);
  // The Artwork button keeps its text only when ShowMediaProperties found a picture and switched
  // pfnDlgProc to ArtworkProc.
  SetUpDialog(dialog, page, page.page.pfnDlgProc == ArtworkProc);
  int row = 0;
  // Rows arrive sorted and in name/value pairs, so inserting them in order keeps each name
  // directly above its value.
  for (const TagRow& r : BuildTagRows(page.item)) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_INDENT;
    item.iItem = row++;
    item.pszText = const_cast<WCHAR*>(r.text.c_str());
    // The row key is kept per row so the list can be ordered with CompareTagRows.
    item.lParam = r.key;
    item.iIndent = r.indent;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  // Smaller by a few points at the screen's resolution; names in bold.
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)), sizeof font, &font);
  // A DPI-scaled shrink, worked: 96 dpi gives ((96+16)*3/96)/2 = 3/2 = 1 unit, 192 dpi gives
  // (624/96)/2 = 3 units.
  const int d = ((CachedDpi() + 16) * 3 / 96) / 2;
  // A negative height is a character height and a positive one a cell height; adding to the
  // negative or subtracting from the positive both shrink the font by d.
  font.lfHeight = font.lfHeight < 0 ? font.lfHeight + d : font.lfHeight - d;
  page.valueFont = CreateFontIndirectW(&font);
  font.lfWeight = FW_BOLD;
  page.nameFont = CreateFontIndirectW(&font);
  SizeList(dialog);
}

LRESULT CustomDraw(PropertiesPage& page, NMLVCUSTOMDRAW* draw) {
  // Asking for item notifications at prepaint is needed, otherwise CDDS_ITEMPREPAINT never
  // arrives.
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  LVITEMW item{};
  item.mask = LVIF_INDENT;
  item.iItem = static_cast<int>(draw->nmcd.dwItemSpec);
  SendMessageW(draw->nmcd.hdr.hwndFrom, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  // Indent 0 marks a name row, drawn bold; value rows (indent 1) use the smaller regular font;
  // CDRF_NEWFONT tells the list view a font was selected.
  SelectObject(draw->nmcd.hdc, item.iIndent == 0 ? page.nameFont : page.valueFont);
  return CDRF_NEWFONT;
}

INT_PTR CALLBACK TagsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Zero until WM_INITDIALOG stores it, so messages sent earlier see a null page; the branches
  // below check for that.
  auto* page = reinterpret_cast<PropertiesPage*>(GetWindowLongW(dialog, DWL_USER));
  switch (message) {
    case WM_INITDIALOG:
      page = reinterpret_cast<PropertiesPage*>(lParam);
      SetWindowLongW(dialog, DWL_USER, lParam);
      InitTags(dialog, *page);
      return TRUE;
    case WM_NOTIFY:
      if (page && reinterpret_cast<NMHDR*>(lParam)->code == NM_CUSTOMDRAW) {
        // A dialog procedure must hand a notification's result back through DWL_MSGRESULT and
        // return TRUE, or the list view would get FALSE and draw with default fonts.
        SetWindowLongW(dialog, DWL_MSGRESULT, CustomDraw(*page, reinterpret_cast<NMLVCUSTOMDRAW*>(lParam)));
        return TRUE;
      }
      break;
    case WM_SIZE:
      SizeList(dialog);
      break;
    case WM_COMMAND:
      // Opens the Artwork dialog as a nested modal dialog with the same page; the button only acts
      // when the item has a picture.
      if (LOWORD(wParam) == kArtwork && page && page->page.pfnDlgProc == ArtworkProc)
        DialogBoxFromResource(page->record->hDllInstance, MAKEINTRESOURCEW(104), page->record->hwndParent, ArtworkProc,
                              reinterpret_cast<LPARAM>(page));
      else if (LOWORD(wParam) == kDone)
        EndDialog(dialog, 1);
      // Every WM_COMMAND counts as handled, whichever id it carries.
      return TRUE;
    case WM_DESTROY:
      if (page) {
        // These fonts exist only after InitTags; clearing the pointers keeps them from being
        // selected or deleted again.
        DeleteObject(page->nameFont);
        DeleteObject(page->valueFont);
        page->nameFont = page->valueFont = nullptr;
      }
      break;
  }
  return FALSE;
}

// The picture drawn into a cell-sized bitmap on the window colour, fitted and centred.
HBITMAP CellBitmap(HBITMAP picture, int cw, int ch) {
  BITMAP info{};
  GetObjectW(picture, sizeof info, &info);
  // E.g. a 400x200 picture in a 128x128 cell fits to 256x128.
  const SIZE fit = FitPictureToCell(info.bmWidth, info.bmHeight, cw, ch);
  HDC screen = GetDC(nullptr);
  HBITMAP cell = CreateCompatibleBitmap(screen, cw, ch);
  HDC to = CreateCompatibleDC(screen), from = CreateCompatibleDC(screen);
  HGDIOBJ oldTo = SelectObject(to, cell), oldFrom = SelectObject(from, picture);
  RECT all{0, 0, cw, ch};
  FillRect(to, &all, GetSysColorBrush(COLOR_WINDOW));
  // When the fitted size exceeds the cell the offset goes negative, e.g. (128-256)/2 = -64, so the
  // picture is cropped equally on both sides.
  StretchBlt(to, (cw - fit.cx) / 2, (ch - fit.cy) / 2, fit.cx, fit.cy, from, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  // The previous objects are selected back before the DCs are deleted, so the cell can be returned
  // and the picture deleted by the caller.
  SelectObject(to, oldTo);
  SelectObject(from, oldFrom);
  DeleteDC(to);
  DeleteDC(from);
  ReleaseDC(nullptr, screen);
  return cell;
}

void InitArtwork(HWND dialog, PropertiesPage& page) {
  HWND list = GetDlgItem(dialog, kList);
  // Cells are four icons wide and high, e.g. 128x128 with 32-pixel icons; EmbeddedPicture asks the
  // player for the same size.
  const int cw = 4 * GetSystemMetrics(SM_CXICON), ch = 4 * GetSystemMetrics(SM_CYICON);
  HIMAGELIST images = ImageList_Create(cw, ch, ILC_COLOR, 1, 1);
  SendMessageW(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  RECT client{};
  GetClientRect(dialog, &client);
  FillList(list, client.right);
  SetUpDialog(dialog, page, false);
  WCHAR caption[64];
  // Instances are read from 0 up until one yields no bitmap, so the first gap ends the list.
  for (int instance = 0;; ++instance) {
    HBITMAP picture = GetArtworkBitmapForInstance(*page.record, page.item, instance, caption, 64);
    if (!picture) break;
    HBITMAP cell = CellBitmap(picture, cw, ch);
    // The cell holds its own copy of the picture, so the decoded bitmap can go right away.
    DeleteObject(picture);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = instance;
    item.pszText = caption;
    // ImageList_Add copies the bitmap into the list, so the cell is deleted just after.
    item.iImage = ImageList_Add(images, cell, nullptr);
    DeleteObject(cell);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  SizeList(dialog);
}

INT_PTR CALLBACK ArtworkProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Stored only so the page can be read back from the window later; this dialog needs nothing
      // else from it.
      SetWindowLongW(dialog, DWL_USER, lParam);
      InitArtwork(dialog, *reinterpret_cast<PropertiesPage*>(lParam));
      return TRUE;
    case WM_SIZE:
      SizeList(dialog);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == kDone) EndDialog(dialog, 1);
      return TRUE;
  }
  return FALSE;
}

const WCHAR* PictureTypeName(LONG type) {
  static const WCHAR* const kNames[] = {u"File icon", u"Other file icon", u"Cover (front)", u"Cover (back)",
                                        u"Leaflet page", u"Media label", u"Lead artist", u"Artist", u"Conductor",
                                        u"Band/Orchestra", u"Composer", u"Lyricist/text writer", u"Recording Location",
                                        u"During recording", u"During performance", u"Movie/video screen capture",
                                        u"A bright coloured fish", u"Illustration", u"Band/artist logotype",
                                        u"Publisher/Studio logotype"};
  // Types 1 to 20 index the table from 0; type 0 and anything outside that range read as "Other".
  return type >= 1 && type <= 20 ? kNames[type - 1] : u"Other";
}

// A picture the library keeps only as a place in the file (not its bytes) is read through the
// artwork source, decoded by the player at four icons' size.
HBITMAP EmbeddedPicture(GenModule& record, IMediaItem* item, int instance) {
  IArtworkSource* artwork = nullptr;
  GUID id = SERVICE_ARTWORK_CACHE;
  // A negative reply or no service means no picture for this instance.
  if (CallPlayer(record, PLAYER_MSG_QUERY_SERVICE, &id, sizeof id, &artwork, sizeof artwork) < 0 || !artwork)
    return nullptr;
  HBITMAP bitmap = nullptr;
  BSTR source = nullptr;
  IStream* stream = nullptr;
  if (SUCCEEDED(item->GetSource(&source)) && source &&
      SUCCEEDED(artwork->OpenArtworkInstance(source, instance, &stream)) && stream) {
    PlayerAlbumArtRequest request{sizeof request, stream, 0, ALBUM_ART_SCALE | ALBUM_ART_DIB | ALBUM_ART_FROM_STREAM,
                                  4 * GetSystemMetrics(SM_CXICON), 4 * GetSystemMetrics(SM_CYICON)};
    // A failed request leaves no bitmap, whatever was written to it.
    if (CallPlayer(record, PLAYER_MSG_GET_ALBUM_ART, &request, sizeof request, &bitmap, sizeof bitmap) < 0) bitmap = nullptr;
    stream->Release();
  }
  // SysFreeString accepts a null string, so this also runs when GetSource failed.
  SysFreeString(source);
  artwork->Release();
  return bitmap;
}

}  // namespace

HBITMAP GetArtworkBitmapForInstance(GenModule& record, IMediaItem* item, int instance, WCHAR* caption, int captionLength) {
  // The caption is emptied first, so it is empty on every path that returns no bitmap.
  if (caption && captionLength > 0) *caption = 0;
  LONG type = 0;
  DWORD size = sizeof type;
  // Reading the artwork type also tests that the instance exists; its absence returns null and
  // ends InitArtwork's loop.
  if (!item || FAILED(item->GetInstance(kArtworkType, static_cast<DWORD>(instance), &type, &size))) return nullptr;
  HBITMAP bitmap = nullptr;
  DWORD bytes = 0;
  // A first call with no buffer asks only for the byte count; failure or zero bytes means the item
  // does not hold the picture's bytes, so the artwork service is used.
  if (FAILED(item->GetInstance(kArtworkData, static_cast<DWORD>(instance), nullptr, &bytes)) || bytes == 0) {
    bitmap = EmbeddedPicture(record, item, instance);
  } else {
    std::vector<BYTE> data(bytes);
    if (SUCCEEDED(item->GetInstance(kArtworkData, static_cast<DWORD>(instance), data.data(), &bytes)))
      CallPlayer(record, PLAYER_MSG_GET_ALBUM_ART_BY_DATA, data.data(), bytes, &bitmap, sizeof bitmap);
  }
  // A caption is written only when there is a picture and room for at least the terminator.
  if (!bitmap || !caption || captionLength <= 0) return bitmap;
  WCHAR text[260] = {};
  // One character short of the buffer, so the zeroed last element always terminates what is read.
  DWORD textBytes = sizeof text - sizeof(WCHAR);
  // The stored caption wins when it is non-empty; otherwise the picture's type names it.
  std::u16string shown = SUCCEEDED(item->GetInstance(kArtworkCaption, static_cast<DWORD>(instance), text, &textBytes)) && text[0]
                             ? std::u16string(text)
                             : std::u16string(PictureTypeName(type));
  // Cut to leave room for the terminator, e.g. a 64-character buffer keeps at most 63.
  shown = shown.substr(0, static_cast<size_t>(captionLength - 1));
  std::copy(shown.begin(), shown.end(), caption);
  caption[shown.size()] = 0;
  return bitmap;
}

void ShowMediaProperties(GenModule& record, int index) {
  IMediaItem* item = nullptr;
  // A negative index means the current playlist item; otherwise the playlist row's file path is
  // looked up in the library, its byte count including the terminator.
  if (index < 0) {
    CallPlayer(record, PLAYER_MSG_GET_PLAYLIST_ITEM, nullptr, 0, &item, sizeof item);
  } else {
    DWORD row = static_cast<DWORD>(index);
    WCHAR path[MAX_PATH] = {};
    if (CallPlayer(record, PLAYER_MSG_GET_PLAYLIST_FILE, &row, sizeof row, path, sizeof path) >= 0 && path[0])
      CallPlayer(record, PLAYER_MSG_GET_ITEM_BY_PATH, path, static_cast<UINT>((wcslen(path) + 1) * sizeof(WCHAR)), &item,
                 sizeof item);
  }
  // Nothing is shown when the player returned no item.
  if (!item) return;
  PropertiesPage page{};
  page.page.dwSize = sizeof page.page;
  page.page.hInstance = record.hDllInstance;
  page.page.pszTemplate = MAKEINTRESOURCEW(105);
  page.page.pfnDlgProc = TagsProc;
  page.page.lParam = reinterpret_cast<LPARAM>(item);
  page.record = &record;
  page.item = item;
  BOOL hasPicture = FALSE;
  // Only instance 0 of the artwork type is checked; when present, the page is marked so the Tags
  // dialog keeps its Artwork button.
  if (SUCCEEDED(item->HasInstance(kArtworkType, 0, &hasPicture)) && hasPicture) {
    page.page.pszTemplate = MAKEINTRESOURCEW(104);
    page.page.pfnDlgProc = ArtworkProc;
  }
  CallPlayer(record, PLAYER_MSG_BEFORE_MODAL_DIALOG, nullptr, 0, nullptr, 0);
  // The Tags dialog always opens first, with the page's address as its init parameter.
  DialogBoxFromResource(record.hDllInstance, MAKEINTRESOURCEW(105), record.hwndParent, TagsProc, reinterpret_cast<LPARAM>(&page));
  // Released only after the modal dialog, and any Artwork dialog it opened, has returned.
  item->Release();
}
