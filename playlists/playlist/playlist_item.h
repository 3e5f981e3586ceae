// PlaylistItem: one entry of a playlist, a path or URL with what is known about it so far.
#pragma once
#include <windows.h>

#include <string>

#include "core/common/name_as_title.h"

struct PlaylistItem {
  // 0: nothing more to learn; 1 or more: information still to read (the core counts attempts).
  LONG infoState = 1;
  std::u16string path;  // identity, compared case-sensitively
  std::u16string title;  // empty: unknown
  LONG length = -2;  // ms; -2 unknown, -1 the source reports none
  DWORD mediaKind = 0;  // non-zero: exported to the library as the other media type
  // A feed's enclosure: the player knows it for a podcast's episode whatever its tags say.
  bool episode = false;
  // Which entry this is, for a caller that must find it again after the list may have changed
  // (CPlaylist::FindEntry); given by the playlist it is inserted into, 0 before that.
  DWORD serial = 0;

  PlaylistItem() = default;
  explicit PlaylistItem(LPCWSTR itemPath) : path(itemPath) {}
  PlaylistItem(LPCWSTR itemPath, LPCWSTR itemTitle) : path(itemPath), title(itemTitle ? itemTitle : u"") {}
  PlaylistItem(LPCWSTR itemPath, LPCWSTR itemTitle, LONG itemLength)
      : path(itemPath), title(itemTitle ? itemTitle : u""), length(itemLength) {
    infoState = length == -2 || TitleIsFileName() ? 1 : 0;
  }

  // Whether the title and the length it has settle the entry, so that it need not be read for
  // them: a title that is only the file's own name does not, since the file's tags may name it
  // better (lists kept by earlier versions hold such titles for songs added from the library).
  bool Settled() const { return !title.empty() && length != -2 && !TitleIsFileName(); }

  // Whether the title is the path's file name, with or without its extension.
  bool TitleIsFileName() const {
    const std::u16string name = NameAsTitle(FileName(path));
    const size_t dot = name.rfind(u'.');
    return !title.empty() && (title == name || (dot != std::u16string::npos && dot > 0 && title == name.substr(0, dot)));
  }

  // The title, or else the file name of the path's first MAX_PATH characters.
  std::u16string DisplayName() const {
    if (!title.empty()) return title;
    return NameAsTitle(FileName(std::u16string_view(path).substr(0, MAX_PATH)));
  }

 private:
  // A file's name after its last "\" or "/"; a URL is shown whole.
  static std::u16string_view FileName(std::u16string_view path) {
    if (path.find(u"://") == std::u16string_view::npos) return path.substr(LastNameStart(path));
    const size_t slash = path.rfind(u'\\');
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  }
};
