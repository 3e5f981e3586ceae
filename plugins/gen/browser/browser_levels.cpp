// The podcast, web-guide, playlist and search levels of the browse window.
#include "plugins/gen/browser/browser_levels.h"

#include <algorithm>

#include "core/common/name_as_title.h"
#include "core/interface/player_messages.h"
#include "plugins/gen/browser/browse_list.h"
#include "plugins/gen/browser/browse_window.h"
#include "plugins/gen/browser/browser_handoff.h"
#include "plugins/gen/browser/browser_navigation.h"
#include "plugins/gen/browser/browser_state.h"
#include "plugins/gen/browser/feed_list_store.h"
#include "plugins/gen/search/content_search.h"
#include "plugins/gen/player_window.h"

namespace {

// An address holding this header line is a search link: WebLevel asks for text and puts it in
// place of every "%QUERY%", and PromptAt reads the prompt that follows the marker.
constexpr WCHAR kSearchMarker[] = u"\r\nX-Zonbrel-Search: ";
constexpr WCHAR kRadioPath[] = u"/services/radio/";
constexpr WCHAR kRadioHost[] = u"http://radio.zonbrel.example";
// Sent as the command's WPARAM by RootAddress; the parent's answer is appended as the version.
constexpr WPARAM kRequestVersion = 100;

// A page or feed read by the player into a new list; null when nothing came of it.
IMediaList* OpenFeed(const std::u16string& address) {
  // The wait cursor stays up while the player reads the page and is put back on every return, the
  // early one included.
  WaitCursor wait;
  IMediaList* list = nullptr;
  // The byte count includes the terminating null: a 10-character address is sent as 22 bytes.
  const UINT bytes = static_cast<UINT>((address.size() + 1) * sizeof(WCHAR));
  // A negative answer means the player did not open it; otherwise the caller owns whatever list
  // came back and must Release it.
  if (CallBrowserPlayer(PLAYER_MSG_OPEN_FEED, const_cast<WCHAR*>(address.c_str()), bytes, &list, sizeof list) < 0)
    return nullptr;
  return list;
}

// A page the player could not read comes back as a list of one entry: the address itself.
bool OnlyItself(IMediaList* list, const std::u16string& address) {
  DWORD count = 0;
  // Only a list of exactly one entry can be the echo of the address; an empty or longer list is a
  // real page.
  if (FAILED(list->GetCount(&count)) || count != 1) return false;
  IMediaItem* item = nullptr;
  if (FAILED(list->GetItem(0, &item)) || !item) return false;
  // The source is copied out before the item is released.
  const std::u16string source = SourceOf(item);
  item->Release();
  // The entry may carry the whole address or only its URL line, the part before the first CR LF,
  // so both are compared.
  return source == address || source == address.substr(0, address.find(u"\r\n"));
}

// A guide page as a list of its rows; null, after telling the user, when it could not be read.
IMediaList* OpenGuidePage(HWND dialog, const std::u16string& address) {
  // An empty address never reaches the player and goes straight to the message.
  IMediaList* list = address.empty() ? nullptr : OpenFeed(address);
  if (list && !OnlyItself(list, address)) return list;
  // An echoed list counts as a failure and is released here, so the caller gets null and owns
  // nothing.
  if (list) list->Release();
  // Only the URL line is shown, cut to kValueChars; with no CR LF, find gives npos, the minimum is
  // kValueChars, and substr stops at the end.
  const std::u16string shown = address.substr(0, std::min<size_t>(address.find(u"\r\n"), kValueChars));
  const std::u16string text = u"The guide could not be reached:\r\n" + shown;
  MessageBoxW(dialog, text.c_str(), u"Kestrane", MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
  return nullptr;
}

std::u16string ListName(IMediaList* list) {
  std::u16string name;
  BSTR text = nullptr;
  // The name is copied out before the string is freed; SysFreeString does nothing on null, so a
  // failed GetName is covered.
  if (list && SUCCEEDED(list->GetName(&text)) && text) name = text;
  SysFreeString(text);
  return name;
}

// Enqueues row `row` of the list alone, and says so.
void EnqueueRow(HWND dialog, IMediaList* list, int row) {
  const LONG keep = row;
  // The list is narrowed to the one row before enqueueing; on failure nothing is enqueued and no
  // message is shown.
  if (FAILED(list->KeepIndices(&keep, 1))) return;
  EnqueueList(list);
  ShowAddedMessage(dialog, AddedText(RowText(row)));
}

void StoreFeeds() {
  // Both feed lists are written whenever either one changes.
  StoreFeedList(u"podcast_feeds", Browser().podcasts);
  StoreFeedList(u"favorite_feeds", Browser().favorites);
}

std::u16string Trim(const std::u16string& text) {
  // Empty or all-blank text gives an empty string; " ab\r\n" gives "ab".
  const size_t first = text.find_first_not_of(u" \t\r\n");
  if (first == std::u16string::npos) return {};
  const size_t last = text.find_last_not_of(u" \t\r\n");
  return text.substr(first, last - first + 1);
}

void ReplaceAll(std::u16string& text, const std::u16string& from, const std::u16string& to) {
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // replaced again.
  for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The web guide's root address: "radioUrl" (stored with its default when missing), with the
// player's version appended when "radioUrlExtra" says so.
std::u16string RootAddress() {
  bool found = false;
  std::u16string address = BrowserText(u"radioUrl", &found);
  // On first use the default is written back, so the setting exists from then on.
  if (!found) {
    address = std::u16string(kRadioHost) + kRadioPath;
    SetBrowserText(u"radioUrl", address);
  }
  // Appending the version is on unless the setting says 0.
  if (BrowserNumber(u"radioUrlExtra", 1)) {
    const LRESULT version = SendMessageW(Browser().record->hwndParent, WM_ZB_COMMAND, kRequestVersion, ZB_CMDSRC_API);
    WCHAR extra[32];
    // A version of 5321 gives "?v=5321", added after whatever the stored address already holds.
    wsprintfW(extra, u"?v=%d", static_cast<int>(version));
    address += extra;
  }
  return address;
}

// Links and texts from remote pages must not add lines to a request: an address is its URL line
// followed only by the header lines the feed readers make themselves ("X-OPML-Branch: ",
// "X-Zonbrel-Search: "), each ended by CR LF, with no other CR or LF anywhere; and it must fit the
// page buffer.
bool SafeAddress(const std::u16string& address) {
  // Addresses of kPageChars characters or more are refused, which keeps room for the terminator in
  // the page buffer.
  if (address.empty() || address.size() >= kPageChars) return false;
  size_t end = address.find(u"\r\n");
  auto clean = [](std::u16string_view line) { return line.find_first_of(u"\r\n") == std::u16string_view::npos; };
  // With no CR LF at all, end is npos and the whole address is checked as one line.
  if (!clean(std::u16string_view(address).substr(0, end))) return false;
  while (end != std::u16string::npos) {
    const size_t start = end + 2;
    // A CR LF at the very end closes the last line and ends the check.
    if (start == address.size()) break;
    end = address.find(u"\r\n", start);
    const std::u16string_view line = std::u16string_view(address).substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    // Every later line must begin with one of the two header names: "u\r\nX-OPML-Branch: 3"
    // passes, while "u\r\nHost: x" and "u\r\n\r\n" fail.
    if (!clean(line) || !(line.starts_with(u"X-OPML-Branch: ") || line.starts_with(u"X-Zonbrel-Search: "))) return false;
  }
  return true;
}

// The prompt of a search line: its text up to the line's end.
std::u16string PromptAt(const std::u16string& address, size_t marker) {
  // The prompt starts just past the marker and runs to the next CR or LF: "...Search: Find
  // artist\r\n" gives "Find artist".
  const size_t start = marker + wcslen(kSearchMarker);
  const size_t end = address.find_first_of(u"\r\n", start);
  return address.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
}

}  // namespace

void SetTitle(HWND dialog, const std::u16string& title) { SetWindowTextW(dialog, title.c_str()); }

void AddPodcastFeedRows() {
  BrowserNavigation& n = Navigation();
  // Row 0 is always the add command, so feed i sits at row i + 1.
  AppendRow(u"Add Podcast Feed", 5);
  for (const BrowserFeed& feed : Browser().podcasts) AppendRow(feed.name, 5, feed.url);
  // With 3 feeds the feed rows span 1 to 3; with none, both ends are -1.
  n.feedFirst = 1;
  n.feedLast = static_cast<int>(Browser().podcasts.size());
  n.feedList = !Browser().podcasts.empty();
  if (Browser().podcasts.empty()) n.feedFirst = n.feedLast = -1;
}

bool PodcastsLevel(IMediaItem* query, HWND dialog, WPARAM wParam, int action, int selected) {
  BrowserNavigation& n = Navigation();
  BrowserModule& b = Browser();
  const int feeds = static_cast<int>(b.podcasts.size());
  // At depth 2 the episodes are not kept, so each action reads the feed again and plays or
  // enqueues from that fresh list.
  if (n.depth == 2 && !n.feedUrl.empty()) {
    IMediaList* list = OpenFeed(n.feedUrl);
    if (!list) return true;
    if (action == kActionEnqueue) EnqueueRow(dialog, list, selected);
    else if (action != kActionRefresh && action != kActionDelete) RunPlaySequence(dialog, list, selected);
    list->Release();
    return true;
  }
  // Returning false hands the step back to the caller.
  if (n.depth != 1) return false;
  // A refresh with nothing selected goes back to the feed list and selects the row of the feed
  // that was open: if podcasts[2] matches feedUrl, that is row 3; a feed removed meanwhile clears
  // feedUrl.
  if (action == kActionRefresh && selected < 0) {
    int row = -1;
    for (int i = 0; i < feeds; ++i)
      if (b.podcasts[static_cast<size_t>(i)].url == n.feedUrl) row = i + 1;
    if (row < 0) n.feedUrl.clear();
    n.depth = 0;
    OpenHomeRowAgain(n.context, dialog);
    if (row >= 0) SelectRow(row);
    return true;
  }
  if (selected == 0 && action == kActionOpen) {
    // The player writes up to sizeof answer bytes, 8192, into this buffer.
    WCHAR answer[4096] = {};
    CallBrowserPlayer(PLAYER_MSG_OPEN_FILE_DIALOG, &dialog, sizeof dialog, answer, sizeof answer);
    if (answer[0]) {
      // The typed text serves as both name and address until the feed is first read.
      b.podcasts.push_back({answer, answer});
      StoreFeeds();
    }
    OpenHomeRowAgain(n.context, dialog);
    return true;
  }
  if (selected >= 1 && selected <= feeds) {
    BrowserFeed& feed = b.podcasts[static_cast<size_t>(selected - 1)];
    if (action == kActionDelete) {
      // A delete with kDeleteWithoutAsking in wParam skips the question.
      if (wParam != kDeleteWithoutAsking &&
          MessageBoxW(dialog, u"Remove feed from list?", u"Zonbrel", MB_YESNO | MB_SETFOREGROUND) != IDYES)
        return true;
      // The feed is erased and stored before the home row is rebuilt, so the new list no longer
      // shows it.
      b.podcasts.erase(b.podcasts.begin() + (selected - 1));
      StoreFeeds();
      OpenHomeRowAgain(n.context, dialog);
      return true;
    }
    // Other actions on a feed row do nothing but still count as handled.
    if (action != kActionOpen) return true;
    // The address is cut to kPageChars - 1 characters so it fits the page buffer.
    n.feedUrl = feed.url.substr(0, kPageChars - 1);
    SetTitle(dialog, feed.name);
    IMediaList* list = OpenFeed(n.feedUrl);
    // If the feed cannot be read, the title has already changed but the level stays at depth 1.
    if (!list) return true;
    // The feed's own title names it from now on, here too: a feed added by its address is
    // shown by that address only until it is read.
    const std::u16string name = ListName(list);
    if (!name.empty() && name != feed.name) {
      feed.name = name;
      StoreFeeds();
      SetTitle(dialog, name);
    }
    ClearRows();
    // Drawing is held off while the rows are filled and turned back on afterwards.
    SetListRedraw(false);
    FillFromMediaList(list, 6);
    SetListRedraw(true);
    list->Release();
    // From now on, calls take the depth 2 branch at the top.
    n.depth = 2;
    return true;
  }
  // A row past the feeds is not a feed: feedUrl is cleared and the caller takes the row.
  n.feedUrl.clear();
  return false;
}

void SearchLevel(IMediaItem* query, HWND dialog, int action, int selected) {
  BrowserNavigation& n = Navigation();
  // A stored "stagType" of 0 keeps the plain "Search Results" title.
  const DWORD tag = static_cast<DWORD>(BrowserNumber(u"stagType", 0));
  std::u16string title = u"Search Results";
  if (tag) {
    BSTR name = nullptr;
    if (n.context && SUCCEEDED(n.context->GetTagName(SearchTagOf(static_cast<int>(tag)), &name)) && name)
      title = std::u16string(name) + u" Results";
    SysFreeString(name);
  }
  SetTitle(dialog, title);
  // The first call only shows an empty field; results come from later refreshes.
  if (n.depth == 0) {
    ShowSearchField(dialog, true);
    n.depth = 1;
    ClearRows();
    return;
  }
  if (action == kActionRefresh) {
    ClearRows();
    // The previous results are released before each search, so n.results only ever holds the
    // latest one.
    if (n.results) n.results->Release();
    n.results = nullptr;
    // The results are those of the field as it reads now: an empty field has none.
    if (GetWindowTextLengthW(GetDlgItem(dialog, kSearchField)) == 0) return;
    // A search a key cut short runs again once the typing rests.
    RunContentSearch(query, &n.results, GetDlgItem(dialog, kSearchField));
    if (LastSearchCancelled()) SetTimer(dialog, kTimerSearch, 250, nullptr);
    // Whatever the search gathered, even a cut-short run, is shown at once.
    SetListRedraw(false);
    FillFromMediaList(n.results, 6);
    SetListRedraw(true);
    return;
  }
  // Before any search has run, every other action does nothing.
  if (!n.results) return;
  if (action == kActionEnqueue) {
    IMediaItem* item = nullptr;
    if (FAILED(n.results->GetItem(selected, &item)) || !item) return;
    const std::u16string source = SourceOf(item);
    item->Release();
    // Only the one path is handed over, with the open or the add message chosen by
    // PlaylistIsLocalContent.
    CallBrowserPlayer(PlaylistIsLocalContent() ? PLAYER_MSG_OPEN_PATH : PLAYER_MSG_ADD_PATH,
                      const_cast<WCHAR*>(source.c_str()), static_cast<UINT>((source.size() + 1) * sizeof(WCHAR)),
                      nullptr, 0);
    ShowAddedMessage(dialog, AddedText(RowText(selected)));
    return;
  }
  // Any action other than refresh or enqueue plays from the selected row.
  RunPlaySequence(dialog, n.results, selected);
}

void WebLevel(IMediaItem*, HWND dialog, WPARAM wParam, int action, int selected) {
  BrowserNavigation& n = Navigation();
  BrowserModule& b = Browser();
  const bool refresh = action == kActionRefresh;
  // The guide root is the home row just past the browser's own rows, and the rows after it are
  // b.guide entries: with 5 browser rows, home row 6 is the root and row 8 is b.guide[1].
  const bool webGuide = n.homeRow == BrowserRowCount() + 1;
  std::u16string address;
  if (n.depth == 1 && webGuide && action == kActionDelete) {
    // A favourite of the root page: the page is loaded again without it.
    const int pageRows = RowCount() - static_cast<int>(b.favorites.size());
    if (selected < pageRows) return;
    n.deletedFavorite = selected - pageRows;
    // Going to depth 0 reloads the root; the favourite is only removed once that page has been
    // read.
    n.depth = 0;
  }
  if (n.depth == 0) {
    address = webGuide ? RootAddress() : b.guide[static_cast<size_t>(n.homeRow - BrowserRowCount() - 2)].url;
  } else if (refresh) {
    // An index outside the history leaves the address empty, and SafeAddress then ends the call.
    if (static_cast<size_t>(n.depth) < n.pageUrls.size()) address = n.pageUrls[static_cast<size_t>(n.depth)];
  } else {
    // Column 1 holds a row's link; an empty column marks a playable entry.
    address = RowColumn1(selected);
    if (address.empty()) {
      // An entry, not a link: it plays or is enqueued from the page it is on.
      if (n.depth < 1 || static_cast<size_t>(n.depth - 1) >= n.pageUrls.size()) return;
      IMediaList* list = OpenGuidePage(dialog, n.pageUrls[static_cast<size_t>(n.depth - 1)]);
      if (!list) return;
      if (action == kActionEnqueue) EnqueueRow(dialog, list, selected);
      else if (action != kActionDelete) RunPlaySequence(dialog, list, selected);
      list->Release();
      return;
    }
  }
  // Past this point only open, refresh or a pending favourite deletion load a page; play or
  // enqueue on a link does nothing.
  if (action != kActionOpen && action != kActionRefresh && n.deletedFavorite < 0) return;
  const size_t marker = address.find(kSearchMarker);
  if (marker != std::u16string::npos) {
    std::u16string text;
    if (refresh) {
      // A refresh repeats the saved search text without asking again.
      text = BrowserText(u"smatch");
    } else if (!RunSearchDialog(dialog, PromptAt(address, marker), &text)) {
      return;
    }
    // The text is trimmed and escaped before it replaces the placeholder: "  jazz " becomes "jazz"
    // before escaping.
    ReplaceAll(address, u"%QUERY%", EscapeSearchText(Trim(text)));
  }
  // The check runs after the substitution, so it sees the request exactly as it will be sent.
  if (!SafeAddress(address)) return;
  // Both events are auto-reset and are only read after the page has been opened, so a signal set
  // while the page was being read counts, and the zero-time wait clears it.
  HANDLE stay = CreateEventW(nullptr, FALSE, FALSE, u"ZonbrelBrowserStayInPlace");
  HANDLE back = CreateEventW(nullptr, FALSE, FALSE, u"ZonbrelBrowserGoingBack");
  IMediaList* list = address.empty() ? nullptr : OpenGuidePage(dialog, address);
  const bool goingBack = back && WaitForSingleObject(back, 0) == WAIT_OBJECT_0;
  const bool stayInPlace = stay && WaitForSingleObject(stay, 0) == WAIT_OBJECT_0;
  if (stay) CloseHandle(stay);
  if (back) CloseHandle(back);
  // A failed load drops any pending favourite deletion and leaves depth and rows as they were.
  if (!list) {
    n.deletedFavorite = -1;
    n.noTransition = true;
    return;
  }
  // Since depth rises by one at the end, going back is a net -1 and staying is a net 0: from 3,
  // back ends at 2 and staying ends at 3.
  if (goingBack) n.depth -= 2;
  else if (stayInPlace) n.depth -= 1;
  // The floor of -1 keeps the final depth at 0 or more.
  n.depth = std::max(n.depth, -1);
  if (!refresh) {
    const size_t at = static_cast<size_t>(std::max(n.depth, 0));
    // The history is cut to depth entries, padded if it was shorter, and the new page is stored at
    // index depth: at depth 2 with 4 stored pages, 2 are kept and the new page becomes the third.
    n.pageUrls.resize(std::min(at, n.pageUrls.size()));
    n.pageRows.resize(std::min(at, n.pageRows.size()));
    n.pageUrls.resize(at);
    n.pageRows.resize(at, -1);
    n.pageUrls.push_back(address);
    n.pageRows.push_back(selected);
  }
  n.page = true;
  n.itemList = false;
  // The feed span is cleared here and set again only for the favourites of the root page.
  n.feedFirst = n.feedLast = -1;
  const std::u16string name = ListName(list);
  if (!name.empty()) SetTitle(dialog, name);
  ClearRows();
  SetListRedraw(false);
  int icon = 6;
  // A guide home row uses the folder icon recorded for its address, or icon 6 when none is
  // recorded.
  if (!webGuide)
    for (const GuideIcon& i : b.folderIcons)
      if (i.url == b.guide[static_cast<size_t>(n.homeRow - BrowserRowCount() - 2)].url && i.index >= 0) icon = i.index;
  FillFromMediaList(list, icon);
  list->Release();
  if (webGuide && n.depth == 0) {
    // The deletion is applied only after the root has loaded, so a failed reload keeps the
    // favourite.
    if (n.deletedFavorite >= 0 && static_cast<size_t>(n.deletedFavorite) < b.favorites.size()) {
      b.favorites.erase(b.favorites.begin() + n.deletedFavorite);
      StoreFeeds();
    }
    const int first = RowCount();
    for (const BrowserFeed& feed : b.favorites) AppendRow(feed.name, 6, feed.url);
    if (!b.favorites.empty()) {
      // With 7 page rows and 2 favourites, the feed span is rows 7 to 8.
      n.feedFirst = first;
      n.feedLast = first + static_cast<int>(b.favorites.size()) - 1;
      n.feedList = true;
    }
  }
  n.deletedFavorite = -1;
  SetListRedraw(true);
  // A refresh selects the row recorded in the history slot after this page.
  if (refresh && static_cast<size_t>(n.depth + 1) < n.pageRows.size())
    SelectRow(n.pageRows[static_cast<size_t>(n.depth + 1)]);
  // Depth counts the pages shown, so the first page leaves it at 1.
  n.depth += 1;
}

void PlaylistsLevel(IMediaItem* query, HWND dialog, WPARAM wParam, int action, int selected) {
  BrowserNavigation& n = Navigation();
  const bool refresh = action == kActionRefresh;
  // Depth 0 and refreshes at depth 1: the list of playlists.
  if (n.depth == 0 || (n.depth == 1 && action == kActionDelete) ) {
    if (n.depth == 1) {
      const std::u16string path = RowColumn1(selected);
      // Rows whose column 1 starts with '+' are commands, not files, and are never deleted.
      if (!path.empty() && path[0] != u'+') ConfirmAndDelete(dialog, path);
      n.depth = 0;
    }
    SetTitle(dialog, u"Playlists");
    ClearRows();
    SetListRedraw(false);
    IMediaList* files = nullptr;
    DWORD flags = 1;
    // The player hands back its playlist files as a list, which is released once the rows are
    // built.
    CallBrowserPlayer(PLAYER_MSG_GET_PLAYLIST_FILES, &flags, sizeof flags, &files, sizeof files);
    if (files) {
      const DWORD key = kTagFileName, ascending = 1;
      // The files are listed by file name, ascending.
      files->Sort(&key, &ascending, 1);
    }
    // Each command row carries its "+n" code in column 1, which is how a command is told from a
    // file path later on.
    SetRowOverlay(AppendRow(u"New Playlist", 4, u"+1"), INDEXTOOVERLAYMASK(1));
    if (!PlaylistIsLocalContent()) SetRowOverlay(AppendRow(u"Save Current Playlist...", 3, u"+0"), INDEXTOOVERLAYMASK(1));
    AppendRow(u"Organize Playlists", 3, u"+2");
    // With 3 command rows and 5 files, the feed span is rows 3 to 7; with no files, both ends are
    // -1.
    n.feedFirst = RowCount();
    // No count is asked for: the loop stops at the first index the list cannot give.
    for (LONG i = 0; files; ++i) {
      IMediaItem* item = nullptr;
      if (FAILED(files->GetItem(i, &item)) || !item) break;
      const std::u16string source = SourceOf(item);
      const size_t dot = source.rfind(u'.');
      // Files ending in ".pspl", in any letter case, get icon 13.
      const bool smart = dot != std::u16string::npos && _wcsicmp(source.c_str() + dot, u".pspl") == 0;
      AppendRow(StringTag(item, kTagFileName), smart ? 13 : 4, source);
      item->Release();
    }
    n.feedLast = RowCount() - 1;
    if (n.feedLast < n.feedFirst) n.feedFirst = n.feedLast = -1;
    if (files) files->Release();
    SetListRedraw(true);
    // After a delete the selection keeps its index, clamped to the last row; a refresh finds the
    // row again by the name kept in levels[0].
    if (action == kActionDelete && selected >= 0) SelectRow(std::min(selected, RowCount() - 1));
    else if (refresh && FindRow(n.levels[0].value) >= 0) SelectRow(FindRow(n.levels[0].value));
    n.depth = 1;
    return;
  }
  // Depth 1: a row opened (or the file shown refreshed); depth 2: an entry of the file.
  std::u16string path, title;
  if (n.depth == 1) {
    // A refresh with no file row selected reopens the file that was being shown.
    if (refresh && (selected < 0 || RowColumn1(selected).empty())) {
      path = n.keptPath;
      title = n.keptTitle;
    } else {
      // The row's name is kept so a later refresh can find it again.
      n.levels[0].value = RowText(selected);
      path = RowColumn1(selected);
      title = RowText(selected);
    }
    WCHAR answer[MAX_PATH] = {};
    if (path == u"+0") {
      CallBrowserPlayer(PLAYER_MSG_SAVE_PLAYLIST_AS, &dialog, sizeof dialog, answer, sizeof answer);
      // An empty answer means the save was cancelled, so no transition happens.
      if (!answer[0]) {
        n.noTransition = true;
        return;
      }
      path = answer;
    } else if (path == u"+1") {
      CallBrowserPlayer(PLAYER_MSG_CLEAR_PLAYLIST, &dialog, sizeof dialog, answer, sizeof answer);
      n.emptyText =
          u"Current playlist has been emptied.\r\n\r\nUse the Enqueue command (via the Menu, or by holding the Action "
          u"button) to build a list of items to play.";
      title = u"Now Playing";
      SetTitle(dialog, title);
      path = answer;
      // The player answers with the path now bound to the emptied playlist; an empty one leaves
      // nothing to read.
      if (path.empty()) {
        // Nothing is bound any more: the emptied playlist is shown as such.
        n.keptPath.clear();
        n.keptTitle = title;
        ClearRows();
        n.depth = 2;
        return;
      }
    } else if (path == u"+2") {
      WCHAR before[MAX_PATH] = {};
      CallBrowserPlayer(PLAYER_MSG_GET_PLAYLIST_NAME, &dialog, sizeof dialog, before, sizeof before);
      CallBrowserPlayer(PLAYER_MSG_ORGANIZE_PLAYLISTS, &dialog, sizeof dialog, answer, sizeof answer);
      // An empty answer, or the same playlist as before, means nothing changed.
      if (!answer[0] || _wcsicmp(answer, before) == 0) {
        n.noTransition = true;
        return;
      }
      path = answer;
    }
    const std::u16string opened = selected >= 0 ? RowColumn1(selected) : u"";
    // After a save or an organize the title comes from the returned file, while a new playlist
    // keeps "Now Playing".
    if (opened == u"+0" || opened == u"+2") {
      title = FileTitleOf(path);
    }
  } else {
    path = n.keptPath;
    title = n.keptTitle;
  }
  IMediaList* list = nullptr;
  {
    WaitCursor wait;
    WCHAR source[MAX_PATH] = {};
    // The path is cut to MAX_PATH - 1 characters so the zeroed buffer stays terminated.
    path.copy(source, MAX_PATH - 1);
    IMediaItem* file = nullptr;
    // If no item can be made for the path, the call ends with nothing changed.
    if (CallBrowserPlayer(PLAYER_MSG_CREATE_ITEM, source, sizeof source, &file, sizeof file) < 0 || !file) return;
    const DWORD columns[] = {kTagSongTitle, kTagDisplayTitle, kTagFileName, kTagMediaType};
    // The item is given the four query columns before the player reads the file into a list.
    for (DWORD i = 0; i < 4; ++i) file->SetInstance(kQueryColumns, i, &columns[i], sizeof columns[i]);
    CallBrowserPlayer(PLAYER_MSG_PLAY_ITEM, file, sizeof file, &list, sizeof list);
    file->Release();
  }
  if (!list) return;
  n.itemList = true;
  // -1 stands for no bookmark; the player fills in the stored entry index for this path.
  LONG bookmark = -1;
  {
    WCHAR key[MAX_PATH] = {};
    path.copy(key, MAX_PATH - 1);
    CallBrowserPlayer(PLAYER_MSG_GET_BOOKMARK, key, sizeof key, &bookmark, sizeof bookmark);
  }
  const bool showing = action == kActionOpen || refresh;
  // Opening or refreshing at depth 1 shows the file's entries and selects the bookmarked one.
  if (n.depth == 1 && showing) {
    n.keptPath = path;
    n.keptTitle = title;
    SetTitle(dialog, title);
    ClearRows();
    FillFromMediaList(list, 6);
    if (bookmark >= 0) SelectRow(bookmark);
    n.depth = 2;
  } else if (action == kActionEnqueue) {
    // At depth 2 only the selected entry is enqueued; at depth 1 the whole playlist is.
    if (n.depth == 2) {
      EnqueueRow(dialog, list, selected);
    } else {
      EnqueueList(list);
      ShowAddedMessage(dialog, AddedText(RowText(selected)));
    }
  } else if (action == kActionDelete && n.depth == 2) {
    IMediaItem* item = nullptr;
    if (SUCCEEDED(list->GetItem(selected, &item)) && item) {
      // The row is removed only when the entry's file was actually deleted after confirmation.
      if (ConfirmAndDelete(dialog, SourceOf(item))) DeleteRow(selected);
      item->Release();
    }
  } else if (action == kActionPlay || (action == kActionOpen && n.depth == 2)) {
    int start = n.depth == 2 ? selected : 0;
    // A bookmark wins over the selection: with bookmark 4 and entry 2 selected, play starts at 4.
    if (bookmark != -1) start = bookmark;
    RunPlaySequence(dialog, list, start);
  }
  list->Release();
}
