// One navigation step of the browse window: the home list, the dispatch by home row, and the
// drill-down through the media library (lists of values, song lists, and play, enqueue and delete
// on them). The podcast, web-guide, playlist and search levels are in browser_levels.cpp.
#include <algorithm>
#include <cstdlib>

#include "core/interface/player_messages.h"
#include "library/queries/querytags.h"
#include "library/tags/tagids.h"
#include "plugins/gen/browser/browse_list.h"
#include "plugins/gen/browser/browse_window.h"
#include "plugins/gen/browser/browser_handoff.h"
#include "plugins/gen/browser/browser_levels.h"
#include "plugins/gen/browser/browser_navigation.h"
#include "plugins/gen/browser/browser_query.h"
#include "plugins/gen/browser/browser_state.h"
#include "plugins/gen/player_window.h"
#include "plugins/uikit/uberlist/uberlist.h"

namespace {

BrowserNavigation g_navigation;

constexpr WPARAM kRequestShuffle = 109;

// The artist tag gets a fixed label; any other tag asks the context for its name and yields an
// empty string when that call fails.
std::u16string TagName(IMediaItem* context, DWORD tag) {
  if (tag == kTagArtist) return u"Contributing Artist";
  std::u16string name;
  BSTR text = nullptr;
  if (SUCCEEDED(context->GetTagName(tag, &text)) && text) name = text;
  SysFreeString(text);
  return name;
}

int TagIcon(DWORD tag) {
  switch (tag) {
    case kTagArtist:
    case kTagAlbumArtist: return 1;
    case kTagAlbum: return 2;
    case kTagGenre: return 3;
    case kTagReleaseDate: return 12;
    default: return 0;
  }
}


// Only touch mode ever changes the jump bar; otherwise the style is left as it is.
void SetJumpBar(bool on) {
  HWND list = BrowseList();
  if (!list || !BrowserTouchMode()) return;
  const DWORD style = UberListGetStyle(list);
  UberListSetStyle(list, on ? style | UBERLIST_JUMPBAR : style & ~UBERLIST_JUMPBAR);
}

// With thumbnails, the top and bottom margins read back after the null call are zeroed, while left
// and right are kept. Without thumbnails, the small icons are used and only the null call is made.
void SetListImages(bool thumbnails) {
  HWND list = BrowseList();
  if (!list) return;
  BrowserModule& b = Browser();
  if (thumbnails && b.thumbIcons) {
    UberListSetImageList(list, b.thumbIcons, LVSIL_SMALL);
    RECT margins{};
    UberListSetMargins(list, nullptr);
    UberListGetMargins(list, &margins);
    margins.top = margins.bottom = 0;
    UberListSetMargins(list, &margins);
  } else {
    UberListSetImageList(list, b.smallIcons, LVSIL_SMALL);
    UberListSetMargins(list, nullptr);
  }
}

// Home rows of each kind, counted as the home list lays them out now.
enum class HomeKind { kDrillDown, kPlaylists, kWebGuide, kGuideEntry, kSearch, kNowPlaying };

// Home layout: n drill-down rows, then Playlists, Web Guide, g guide entries, Search and Now
// Playing. Example with n=9 and g=2: 9 is Playlists, 10 Web Guide, 11–12 guide entries, 13 Search,
// and 14 Now Playing.
HomeKind KindOfHomeRow(int row) {
  const int n = BrowserRowCount();
  const int g = static_cast<int>(Browser().guide.size());
  if (row < n) return HomeKind::kDrillDown;
  if (row == n) return HomeKind::kPlaylists;
  if (row == n + 1) return HomeKind::kWebGuide;
  if (row < n + 2 + g) return HomeKind::kGuideEntry;
  if (row == n + 2 + g) return HomeKind::kSearch;
  return HomeKind::kNowPlaying;
}

std::u16string HomeRowName(IMediaItem* context, int row, DWORD tag) {
  if (row == ImagesRow()) return u"Images";
  if (row == VideosRow()) return u"Videos";
  if (row == PodcastsRow()) return u"Podcasts";
  std::u16string name = TagName(context, tag);
  const size_t blank = name.find(u' ');
  // Capitalises only the letter after the first space, so "Album artist" becomes "Album Artist".
  if (blank != std::u16string::npos && blank + 1 < name.size()) name[blank + 1] = towupper(name[blank + 1]);
  return name;
}

// The rows are appended in exactly the order KindOfHomeRow counts them; changing one without the
// other misroutes every row after the change.
void BuildHomeList(IMediaItem* context, HWND dialog, bool refresh) {
  BrowserNavigation& n = Navigation();
  BrowserModule& b = Browser();
  ClearRows();
  SetListImages(false);
  const int count = BrowserRowCount();
  // Row 0 is always titled "All Music", whatever its tag.
  AppendRow(u"All Music", 0);
  for (int row = 1; row < count; ++row) {
    const DWORD tag = b.index[static_cast<size_t>(row)][0];
    const int icon = row == PodcastsRow() ? 5 : (row == ImagesRow() || row == VideosRow()) ? 10 : TagIcon(tag);
    AppendRow(HomeRowName(context, row, tag), icon);
  }
  AppendRow(u"Playlists", 4);
  AppendRow(u"Web Guide", 6);
  for (const GuideEntry& entry : b.guide) {
    int icon = 6;
    for (const GuideIcon& i : b.mainIcons)
      if (i.url == entry.url && i.index >= 0) icon = i.index;
    AppendRow(entry.name, icon, entry.url);
  }
  AppendRow(u"Search", 7);
  AppendRow(u"Now Playing", 8);
  SetTitle(dialog, u"Browse");
  n.depth = 0;
  if (refresh) SelectRow(n.homeRow);
  ShowSearchField(dialog, false);
}

// Steps 4 to 7 of a drill-down: the level's tag, the flags of its depth and the values chosen above.
void PrepareLevelQuery(IMediaItem* query, int selected, bool refresh) {
  BrowserNavigation& n = Navigation();
  const int d = n.depth;
  BrowserLevel& level = n.levels[d];
  // Tag 0 and song title need no value tag: both are shown as song lists.
  if (level.tag && level.tag != kTagSongTitle)
    query->SetInstance(kQueryOptions, QPARAM_VALUE_TAG, &level.tag, sizeof level.tag);
  DWORD depthFlags = 0;
  if (d == 0 && n.levels[0].tag == kTagAlbum) depthFlags |= kBrowserFlagAlbumTop;
  if (level.tag == kTagReleaseDate) depthFlags |= kBrowserFlagReleaseDate;
  n.queryFlags = AddBrowserQueryFlags(query, depthFlags);
  // When descending, the row picked on the level above becomes that level's value. The All and
  // Shuffle marks map to special values; any other row's text is cut to kValueChars-1 characters.
  if (d >= 1 && !refresh) {
    BrowserLevel& above = n.levels[d - 1];
    const LPARAM mark = RowMark(selected);
    above.value = mark == kMarkAll ? kAllValue : mark == kMarkShuffle ? kShuffleValue : RowText(selected).substr(0, kValueChars - 1);
    if (d == 1 && n.levels[0].tag == kTagAlbum) {
      const std::u16string artist = RowColumn1(selected).substr(0, kValueChars - 1);
      if (!artist.empty()) {
        // At the album top level, the row reads "Album (Artist)". Removing artist length plus 3
        // strips " (" and ")". Example: "Blue (Joni)" is 11 characters, minus 4+3, giving "Blue".
        if (above.value.size() >= artist.size() + 3) above.value.resize(above.value.size() - artist.size() - 3);
        above.albumArtist = artist;
        query->SetString(kTagAlbumArtist, artist.c_str());
      }
    }
  }
  // The album artist chosen at depth 0 keeps restricting the query one level deeper, and on a
  // refresh at depth 1.
  if (((d == 2 && n.levels[0].tag == kTagAlbum) || (refresh && d == 1)) && !n.levels[0].albumArtist.empty())
    query->SetString(kTagAlbumArtist, n.levels[0].albumArtist.c_str());
  // On a tag-0 level, the row chosen above is a song, so its value is left out. The query then
  // returns the whole list the row came from, and SongsStep picks the entry by index.
  const int last = level.tag == 0 ? d - 2 : d - 1;
  DWORD empties = 0;
  for (int i = 0; i <= last; ++i) {
    const BrowserLevel& chosen = n.levels[i];
    if (chosen.value == kAllValue) {
    } else if (chosen.value.empty()) {
      // Each empty value adds an empty-tag condition, numbered 0, 1 and so on, while an All value
      // adds no condition at all.
      query->SetInstance(kQueryEmpty, empties++, &chosen.tag, sizeof chosen.tag);
    } else {
      query->SetString(chosen.tag, chosen.value.c_str());
    }
    if (chosen.tag == kTagReleaseDate) {
      const DWORD wild = TAGOP_DATE_WILD_EQUAL;
      query->SetInstance(kQueryCondition, kTagReleaseDate, &wild, sizeof wild);
    }
  }
}

std::u16string LevelTitle(IMediaItem* context) {
  BrowserNavigation& n = Navigation();
  if (n.depth == 0) {
    if (n.homeRow == PodcastsRow()) return u"Podcasts";
    if (n.homeRow == VideosRow()) return u"Videos";
    if (n.homeRow == ImagesRow()) return u"Images";
    return TagName(context, n.levels[0].tag);
  }
  // The title is the value chosen one level up; an empty value shows as "Unknown".
  const std::u16string& value = n.levels[n.depth - 1].value;
  if (value.empty()) return u"Unknown";
  if (value == kAllValue) return u"All";
  if (value == kShuffleValue) return u"Shuffle All";
  return value;
}

void RequestColumns(IMediaItem* query) {
  const DWORD columns[] = {kTagSongTitle, kTagDisplayTitle, kTagFileName, kTagMediaType,
                           kTagAlbumArtist, kTagAlbum, kTagTrackNumber, kTagReleaseDate};
  // Only tags the query does not already carry are requested, numbered from 0 without gaps.
  DWORD next = 0;
  for (DWORD tag : columns) {
    BOOL present = FALSE;
    query->HasTag(tag, &present);
    if (present) continue;
    query->SetInstance(kQueryColumns, next++, &tag, sizeof tag);
  }
}

void SortSongs(IMediaList* list) {
  BrowserNavigation& n = Navigation();
  DWORD keys[4];
  DWORD ascending[4] = {1, 1, 1, 1};
  // Row 0 and the images and videos rows sort by title first. Podcasts sort with release date
  // descending, and every other row sorts by album artist and then by file name last.
  if (n.homeRow == 0 || n.homeRow == VideosRow() || n.homeRow == ImagesRow()) {
    const DWORD k[4] = {kTagSongTitle, kTagAlbumArtist, kTagAlbum, kTagTrackNumber};
    std::copy(k, k + 4, keys);
  } else if (n.homeRow == PodcastsRow()) {
    const DWORD k[4] = {kTagAlbumArtist, kTagAlbum, kTagTrackNumber, kTagReleaseDate};
    std::copy(k, k + 4, keys);
    ascending[3] = 0;
  } else {
    const DWORD k[4] = {kTagAlbumArtist, kTagAlbum, kTagTrackNumber, kTagFileName};
    std::copy(k, k + 4, keys);
  }
  list->Sort(keys, ascending, 4);
}

// Step 9: a song list shown, or the songs of the chosen row handed to the player.
void SongsStep(IMediaItem* query, HWND dialog, int action, int selected, DWORD flags) {
  BrowserNavigation& n = Navigation();
  const BrowserLevel& level = n.levels[n.depth];
  AddBrowserQueryFlags(query, flags | kBrowserFlagMediaQuery);
  RequestColumns(query);
  const bool showing = action == kActionOpen || action == kActionRefresh;
  if (n.depth > 1 && showing) SetJumpBar(false);
  IMediaList* list = nullptr;
  if (CallBrowserPlayer(PLAYER_MSG_QUERY_MEDIA, query, sizeof query, &list, sizeof list) < 0 || !list) {
    // No list (a query cancelled, say): a level shown still moves one on, empty, as the caller
    // moves it; play, enqueue and delete had nothing to act on and leave the level as it is.
    n.stayed = !showing;
    return;
  }
  SortSongs(list);
  n.itemList = true;
  DWORD count = 0;
  list->GetCount(&count);
  const bool songRow = level.tag == 0;
  if (songRow || action == kActionPlay || action == kActionEnqueue || action == kActionDelete) {
    // When more than one song is listed, row 0 is the shuffle row inserted below, so list entries
    // are one row behind. Example: with 5 songs, selecting row 0 gives entry -1, meaning the whole
    // list.
    const int entry = songRow && count > 1 ? selected - 1 : selected;
    if (action == kActionEnqueue) {
      // With entry -1, the list is shuffled before enqueueing, if the second interface is
      // available. Otherwise a song row is reduced to its single entry.
      if (entry < 0) {
        IMediaList* shuffled = nullptr;
        if (SUCCEEDED(list->QueryInterface(IID_IMediaList2, reinterpret_cast<void**>(&shuffled))) && shuffled) {
          shuffled->Shuffle();
          shuffled->Release();
        }
      } else if (songRow) {
        const LONG keep = entry;
        // If the list cannot be reduced to the one song, nothing is enqueued, and stayed is left
        // as the caller set it.
        if (FAILED(list->KeepIndices(&keep, 1))) {
          list->Release();
          return;
        }
      }
      EnqueueList(list);
      if (n.depth >= 1) ShowAddedMessage(dialog, entry < 0 ? u"All items added." : AddedText(RowText(selected)));
    } else if (action == kActionDelete) {
      if (songRow && entry >= 0) {
        const LONG keep = entry;
        IMediaItem* item = nullptr;
        // The list is reduced to the chosen song, which is then item 0. The row is removed only
        // when ConfirmAndDelete returns true.
        if (SUCCEEDED(list->KeepIndices(&keep, 1)) && SUCCEEDED(list->GetItem(0, &item)) && item) {
          if (ConfirmAndDelete(dialog, SourceOf(item))) DeleteRow(selected);
          item->Release();
        }
      }
    } else {
      // Playing from a value row starts at the first song. A start of -1 turns shuffle on through
      // the high word and picks a random start among count songs.
      const int start = action == kActionPlay && !songRow ? 0 : entry;
      HWND main = Browser().record->hwndParent;
      SendMessageW(main, WM_ZB_COMMAND, MAKEWPARAM(kRequestShuffle, start < 0 ? 1 : 0), ZB_CMDSRC_API);
      RunPlaySequence(dialog, list, start < 0 && count > 0 ? std::rand() % static_cast<int>(count) : start);
    }
    list->Release();
    n.stayed = true;  // the level does not change
    return;
  }
  // Icon 10 is used for videos and icon 9 for images; every other row uses 0.
  FillFromSongs(list, n.homeRow == VideosRow() ? 10 : n.homeRow == ImagesRow() ? 9 : 0);
  if (count > 1) {
    InsertRow(0, u"", 14, kMarkShuffle);
    SelectRow(0, false);
    n.feedFirst = 1;
    // For a song list of more than one song, the songs occupy rows 1 to count, and the list is
    // then no longer flagged as an item list.
    n.feedLast = static_cast<int>(count) + 1;
    n.itemList = false;
  }
  list->Release();
}

// Step 10: a list of the level tag's values.
void ValuesStep(IMediaItem* query, DWORD flags) {
  BrowserNavigation& n = Navigation();
  const BrowserLevel& level = n.levels[n.depth];
  // At the album top level, each value comes back as the album, then "~~!~", then the album artist
  // and a trailing "~". The byte counts include each string's terminator.
  const bool withArtist = n.depth == 0 && n.levels[0].tag == kTagAlbum;
  if (withArtist) {
    const DWORD second = kTagAlbumArtist;
    query->SetInstance(kQueryOptions, QPARAM_SECOND_TAG, &second, sizeof second);
    query->SetInstance(kQuerySeparators, 1, u"~~!~", 5 * sizeof(WCHAR));
    query->SetInstance(kQuerySeparators, 2, u"~", 2 * sizeof(WCHAR));
  }
  IMediaResult* result = nullptr;
  if (CallBrowserPlayer(PLAYER_MSG_QUERY_VALUES, query, sizeof query, &result, sizeof result) < 0) result = nullptr;
  // Album levels get no icon of their own (-1), because thumbnails fill those rows.
  const int icon = n.albumLevel ? -1 : TagIcon(level.tag);
  int values = 0;
  if (result) {
    MEDIARESULTPOS position = nullptr;
    BSTR text = nullptr;
    for (HRESULT step = result->GetFirst(&position, &text); SUCCEEDED(step) && position; step = result->GetNext(&position, &text)) {
      std::u16string value = text ? text : u"";
      SysFreeString(text);
      text = nullptr;
      std::u16string artist;
      if (withArtist) {
        const size_t split = value.find(u"~~!~");
        if (split != std::u16string::npos) {
          artist = value.substr(split + 4);
          value.resize(split);
          // Example: "Blue~~!~Joni~" gives value "Blue" and artist "Joni". An artist part without
          // the trailing "~" is dropped.
          if (!artist.empty() && artist.back() == u'~') artist.pop_back();
          else artist.clear();
        }
      }
      AppendRow(artist.empty() ? value : value + u" (" + artist + u")", icon, artist);
      ++values;
    }
    SysFreeString(text);
    result->Release();
  }
  if (n.depth >= 1) {
    // Below the top level, row 0 is an All row, or a single mark when there is at most one value.
    // With exactly one value, that value (row 1) is selected; otherwise row 0.
    InsertRow(0, u"", 8, values > 1 ? kMarkAll : kMarkSingle);
    if (values <= 1) SelectRow(values == 1 ? 1 : 0, false);
    else SelectRow(0, false);
  }
}

}  // namespace

void DrillDown(IMediaItem* context, IMediaItem* query, HWND dialog, WPARAM wParam, int action, int selected) {
  BrowserNavigation& n = Navigation();
  const bool refresh = action == kActionRefresh;
  const int d = n.depth;
  const IndexRow& tags = Browser().index[static_cast<size_t>(n.homeRow)];
  BrowserLevel& level = n.levels[d];
  if (!refresh) {
    // A fresh step takes the tag of the home row's table entry at this depth, or 0 past it. A
    // refresh keeps the level's tag and value.
    level.tag = d < static_cast<int>(tags.size()) ? tags[static_cast<size_t>(d)] : 0;
    level.value.clear();
    level.albumArtist.clear();
  }
  const BrowserRow row = n.homeRow == PodcastsRow() ? BrowserRow::kPodcasts
                         : n.homeRow == VideosRow() ? BrowserRow::kVideos
                         : n.homeRow == ImagesRow() ? BrowserRow::kImages
                                                    : BrowserRow::kMusic;
  PrepareBrowserQuery(query, row);
  PrepareLevelQuery(query, selected, refresh);
  const DWORD flags = n.queryFlags;
  const bool showing = action == kActionOpen || action == kActionRefresh;
  if (showing) {
    SetTitle(dialog, LevelTitle(context));
    ClearRows();
  }
  SetListRedraw(false);
  WaitCursor wait;
  if (d == 0 && n.homeRow == PodcastsRow() && showing) AddPodcastFeedRows();
  // While a list is being shown, the query is given a cancel callback and context, so a key press
  // can stop it.
  if (showing) {
    SetQueryPointer(query, QTAG_CANCEL_CALLBACK, 1, reinterpret_cast<const void*>(&BrowserKeyPeek));
    SetQueryPointer(query, QTAG_CANCEL_CONTEXT, 1, dialog);
    StartKeyPeek(dialog);
  }
  // Play, enqueue and delete always go through the song path. When that path leaves stayed set,
  // depth is not advanced.
  if (level.tag == 0 || level.tag == kTagSongTitle || !showing) {
    n.stayed = false;
    SongsStep(query, dialog, action, selected, flags);
    SetListRedraw(true);
    if (n.stayed) return;
  } else {
    ValuesStep(query, flags);
    SetListRedraw(true);
  }
  if (refresh) {
    // A refresh reselects the row whose text matches the level's stored value, when one exists.
    const int row = FindRow(level.value);
    if (row >= 0) SelectRow(row);
  }
  n.depth += 1;
}

BrowserNavigation& Navigation() { return g_navigation; }

void ResetNavigation() {
  BrowserNavigation& n = Navigation();
  // Releases the held result object before every field is reset to its default.
  if (n.results) n.results->Release();
  n = BrowserNavigation{};
}

// Album rows show thumbnails: the level about to be shown has the Album tag, on home rows before
// the podcasts row.
bool AlbumLevelAhead() {
  BrowserNavigation& n = Navigation();
  // Only home rows before the podcasts row, at depths 0 to 3, are looked up, since each table row
  // holds four tags.
  if (n.homeRow >= PodcastsRow() || n.depth < 0 || n.depth >= 4) return false;
  return Browser().index[static_cast<size_t>(n.homeRow)][static_cast<size_t>(n.depth)] == kTagAlbum;
}

void OpenHomeRowAgain(IMediaItem* context, HWND dialog) {
  BrowserNavigation& n = Navigation();
  // Restarts at depth 0 as a refresh with no selection, so the selected-row checks do not apply.
  n.depth = 0;
  IMediaItem* query = nullptr;
  if (CallBrowserPlayer(PLAYER_MSG_CREATE_QUERY_ITEM, nullptr, 0, &query, sizeof query) < 0 || !query) return;
  DrillDown(context, query, dialog, 0, kActionRefresh, -1);
  query->Release();
}

int BrowserNavigate(IMediaItem* context, HWND dialog, WPARAM wParam, int action) {
  BrowserNavigation& n = Navigation();
  // Enqueueing leaves the list on screen, so the thumbnail loader keeps running; every other
  // action stops it.
  if (action != kActionEnqueue) StopThumbnailLoader();
  if (!context) return 0;
  n.context = context;
  n.emptyText.clear();
  n.itemList = n.feedList = n.page = false;
  n.feedFirst = n.feedLast = -1;
  n.noTransition = false;
  const int selected = SelectedRow();
  // Apart from a refresh, a step below the home list needs a selected row.
  if (n.depth >= 0 && selected < 0 && action != kActionRefresh) return 0;
  SetJumpBar(n.depth >= 0);
  if (n.depth < 0) {
    BuildHomeList(context, dialog, action == kActionRefresh);
    return 0;
  }
  IMediaItem* query = nullptr;
  if (CallBrowserPlayer(PLAYER_MSG_CREATE_QUERY_ITEM, nullptr, 0, &query, sizeof query) < 0 || !query) return 0;
  // Only a fresh choice at depth 0 changes homeRow; deeper steps and refreshes keep the row first
  // chosen.
  if (n.depth == 0 && action != kActionRefresh) n.homeRow = selected;
  const HomeKind kind = KindOfHomeRow(n.homeRow);
  // The jump bar is on for drill-down rows and the Playlists row (homeRow up to n), except
  // podcasts.
  SetJumpBar(n.homeRow <= BrowserRowCount() && n.homeRow != PodcastsRow());
  if (action != kActionEnqueue) {
    n.albumLevel = kind == HomeKind::kDrillDown && AlbumLevelAhead();
    SetListImages(n.albumLevel);
    if (n.albumLevel) StartThumbnailLoader(dialog);
  } else {
    UberListSetMargins(BrowseList(), nullptr);
  }
  switch (kind) {
    case HomeKind::kNowPlaying:
      CallBrowserPlayer(PLAYER_MSG_SHOW_PLAYLIST, &dialog, sizeof dialog, nullptr, 0);
      break;
    case HomeKind::kSearch:
      SearchLevel(query, dialog, action, selected);
      break;
    case HomeKind::kPlaylists:
      PlaylistsLevel(query, dialog, wParam, action, selected);
      break;
    case HomeKind::kWebGuide:
    case HomeKind::kGuideEntry:
      WebLevel(query, dialog, wParam, action, selected);
      break;
    case HomeKind::kDrillDown:
      // Podcast levels below the top are handled by PodcastsLevel. When it returns false, the step
      // falls through to the ordinary library drill-down.
      if (n.homeRow == PodcastsRow() && n.depth >= 1 && PodcastsLevel(query, dialog, wParam, action, selected)) break;
      DrillDown(context, query, dialog, wParam, action, selected);
      break;
  }
  query->Release();
  return 0;
}
