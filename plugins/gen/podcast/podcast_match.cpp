// What makes an item a podcast: the keywords of "podcast_match" in its keyword tags, tested on
// an item or written as the conditions of a library query, and the podcast subtype mark. The
// keywords are read at every use, so the dialog's OK counts from the next item on.
#include <oleauto.h>

#include <string>
#include <vector>

#include "library/queries/querytags.h"
#include "plugins/gen/plugin_settings.h"
#include "plugins/gen/podcast/podcast_handler.h"

namespace {

constexpr DWORD kKeywordTags[] = {TAG_GENRE, TAG_FILE, TAG_CATEGORY};
constexpr DWORD kMatchChars = 260;
constexpr WCHAR kDefaultMatch[] = u"podcast";

std::u16string Lower(std::u16string text) {
  for (char16_t& c : text) c = static_cast<char16_t>(towlower(c));
  return text;
}

// The stored keywords; a value that can't be read becomes the default, stored for next time.
std::u16string MatchText() {
  GenModule& record = GenRecordAt(kPodcastPlugin);
  WCHAR text[kMatchChars] = {};
  if (!ReadSettingString(record, u"podcast_match", text, sizeof text)) {
    WriteSettingString(record, u"podcast_match", kDefaultMatch);
    return kDefaultMatch;
  }
  return text;
}

// The keywords between the ";": a run of them is one separator, so no keyword is empty.
std::vector<std::u16string> Keywords(const std::u16string& text) {
  std::vector<std::u16string> keywords;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(u';', start), text.size());
    if (end > start) keywords.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return keywords;
}

// "a" or "b" or "c": the text grows with the keywords, so however many short keywords the
// setting holds, none is cut off and nothing is written past the text.
std::u16string QuotedAlternative(const std::vector<std::u16string>& keywords) {
  std::u16string text;
  for (const std::u16string& keyword : keywords) {
    if (!text.empty()) text += u" or ";
    text += u'"' + keyword + u'"';
  }
  return text;
}

void SetCondition(IMediaItem* query, DWORD tag, LONG code) { query->SetInstance(QTAG_OPERATOR, tag, &code, sizeof code); }

// The iTunes podcast flag present, whatever its value.
void SetFlagCondition(IMediaItem* query) {
  query->SetInt(TAG_ITUNES_PODCAST_FLAG, 1);
  SetCondition(query, TAG_ITUNES_PODCAST_FLAG, TAGOP_ALWAYS);
}

// Whether a keyword is part of one of the item's keyword tags; a tag it lacks is passed over.
bool HasKeyword(IMediaItem* item, const std::vector<std::u16string>& keywords) {
  for (DWORD tag : kKeywordTags) {
    BSTR value = nullptr;
    if (FAILED(item->GetString(tag, &value)) || !value) {
      SysFreeString(value);
      continue;
    }
    const std::u16string text = Lower(value);
    SysFreeString(value);
    for (const std::u16string& keyword : keywords)
      if (text.find(keyword) != std::u16string::npos) return true;
  }
  return false;
}

}  // namespace

bool IsPodcastItem(IMediaItem* item) {
  if (!item) return false;
  if (HasKeyword(item, Keywords(Lower(MatchText())))) return true;
  LONG flag = 0;
  return SUCCEEDED(item->GetInt(TAG_ITUNES_PODCAST_FLAG, &flag));
}

void SetupPodcastQuery(IMediaItem* query, int flag) {
  if (!query) return;
  if (flag == 0) {
    query->SetString(TAG_FILE_PATH, u"Podcast");
    SetCondition(query, TAG_FILE_PATH, TAGOP_STR_NOT_CONTAINS);
    return;
  }
  const std::u16string match = MatchText();
  std::u16string text = match;
  LONG code = TAGOP_STR_CONTAINS;
  if (match.find(u';') != std::u16string::npos) {
    text = QuotedAlternative(Keywords(Lower(match)));
    code = TAGOP_STR_SEARCH;
  }
  // Keywords that are all separators name nothing: an empty search text would match every
  // item whose keyword tag is empty, so only the flag counts then.
  if (text.empty()) {
    SetFlagCondition(query);
    return;
  }
  for (DWORD tag : kKeywordTags) {
    query->SetString(tag, text.c_str());
    SetCondition(query, tag, code);
  }
  SetFlagCondition(query);
  const DWORD group[] = {TAG_GENRE, TAG_FILE, TAG_CATEGORY, TAG_ITUNES_PODCAST_FLAG};
  query->SetInstance(QTAG_GROUPS, 0, group, sizeof group);
}

void MarkPodcastSubtype(IMediaItem* item, int flag) {
  if (!item) return;
  item->SetGuid(TAG_MEDIA_SUBTYPE, MEDIASUBTYPE_PODCAST);
  if (flag == 0) SetCondition(item, TAG_MEDIA_SUBTYPE, QOP_NOT | TAGOP_GUID_EQUAL);
}
