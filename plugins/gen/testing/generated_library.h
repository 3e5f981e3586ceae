// A media library of many songs made up at once, for the browser's benchmark and for tests that
// need the library's queries to take their time: each song stored as the scan stores what it
// reads, by artist (400), album (5 an artist), genre (24) and year, with no file behind it.
#pragma once
#include <windows.h>

#include <string>

#include "library/items/media_item.h"
#include "library/object/media_library.h"
#include "library/tags/tagids.h"

namespace zb::testing {

inline std::u16string GeneratedText(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Song i's title unless a test names its songs otherwise.
inline std::string GeneratedTitle(int i) { return "Song " + std::to_string(i); }

// `songs` songs into the library file at device path `path`; false when it could not be opened.
// Song i is "\Storage Card\Music\<i % 400>\<i>.mp3", titled `title`(i).
inline bool FillGeneratedLibrary(const std::u16string& path, int songs,
                                 std::string (*title)(int) = GeneratedTitle) {
  constexpr int kArtists = 400, kAlbumsPerArtist = 5, kGenres = 24;
  auto* library = new CMediaLibrary(GetModuleHandleW(nullptr), nullptr);
  if (FAILED(library->Start(path.c_str(), 7))) {
    library->Release();
    return false;
  }
  library->ChangeMode(LIBMODE_SCAN, 0);
  for (int i = 0; i < songs; ++i) {
    const int artist = i % kArtists, album = (i / kArtists) % kAlbumsPerArtist;
    const std::string artistName = "Artist " + std::to_string(artist);
    CMediaItem* item = CreateMediaItem();
    item->SetSource(GeneratedText("\\Storage Card\\Music\\" + std::to_string(artist) + "\\" + std::to_string(i) + ".mp3").c_str());
    item->SetString(TAG_ARTIST, GeneratedText(artistName).c_str());
    item->SetString(TAG_ALBUM_ARTIST, GeneratedText(artistName).c_str());
    item->SetString(TAG_ALBUM, GeneratedText("Album " + std::to_string(artist) + "." + std::to_string(album)).c_str());
    item->SetString(TAG_SONG_TITLE, GeneratedText(title(i)).c_str());
    item->SetString(TAG_GENRE, GeneratedText("Genre " + std::to_string(i % kGenres)).c_str());
    item->SetString(TAG_FILE_NAME, GeneratedText(std::to_string(i) + ".mp3").c_str());
    item->SetInt(TAG_TRACK_NUMBER, i / (kArtists * kAlbumsPerArtist) + 1);
    item->SetTagFromText(TAG_RELEASE_DATE, 0, GeneratedText(std::to_string(1960 + artist % 50)));
    item->SetGuid(TAG_MEDIA_TYPE, MEDIATYPE_FILE_DEFAULT);
    item->SetGuid(TAG_SOURCE_COLLECTION, SOURCE_COLLECTION_LOCAL);
    library->StoreEntry(item);
    item->Release();
  }
  library->ChangeMode(0, LIBMODE_SCAN);
  library->Close(FALSE);
  library->Release();
  return true;
}

}  // namespace zb::testing
