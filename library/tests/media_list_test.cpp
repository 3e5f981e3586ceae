// CMediaList: editing, multi-key sorting, keeping indices, merging in every mode (with another
// list and with itself), seeded shuffling, finding by source, and the file name that any change
// forgets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "helpers.h"
#include "media_list.h"

using namespace testing_helpers;

namespace {

// Builds an item with the given source; when `fill` is given, it runs before the item is returned
// so tests can set tags first. An empty `std::function` is skipped.
Ref<CMediaItem> Item(const char16_t* source, std::function<void(CMediaItem*)> fill = {}) {
  auto item = NewItem(source);
  if (fill) fill(item.get());
  return item;
}

// Each test gets its own new list from CreateMediaList, held by a Ref, so no order or name carries
// over between tests.
class MediaListTest : public ::testing::Test {
 protected:
  Ref<CMediaList> list{CreateMediaList()};

  // The ASSERT inside this void helper ends only the helper on failure, not the calling test.
  void AddAll(CMediaList* target, std::vector<Ref<CMediaItem>>& items) {
    for (auto& item : items) ASSERT_EQ(target->Add(item.get()), S_OK);
  }
  // Adds items with these sources to the list.
  void AddSources(std::initializer_list<const char16_t*> sources) {
    // The helper's Ref goes at the end of each pass, so afterwards the item lives on through the
    // list's own reference alone.
    for (const char16_t* s : sources) {
      auto item = Item(s);
      ASSERT_EQ(list->Add(item.get()), S_OK);
    }
  }
  // Reads the list back as its sources, in order, through GetItem and GetSource. With no argument
  // it reads the fixture's list; the Merge tests pass the other list to check that it is left
  // untouched.
  std::vector<std::u16string> Sources(IMediaList* l = nullptr) {
    if (!l) l = list.get();
    DWORD count = 0;
    l->GetCount(&count);
    std::vector<std::u16string> out;
    for (LONG i = 0; i < static_cast<LONG>(count); ++i) {
      Ref<IMediaItem> item;
      EXPECT_EQ(l->GetItem(i, item.out()), S_OK);
      BSTR source = nullptr;
      item->GetSource(&source);
      out.push_back(Take(source));
    }
    return out;
  }
  // A list with no file name, or one that a change made forget it, reads back as an empty text.
  std::u16string FileName() {
    BSTR name = nullptr;
    list->GetFileName(&name);
    return Take(name);
  }
};

using Texts = std::vector<std::u16string>;

TEST_F(MediaListTest, EditingByIndex) {
  AddSources({u"a", u"b"});
  auto c = Item(u"c");
  // The list holds a and b, so index 2 equals the count and is still accepted.
  EXPECT_EQ(list->Insert(2, c.get()), S_OK);  // at the count: appends
  // Index 4 is past the count of 3 after the append, so the insert is refused.
  EXPECT_EQ(list->Insert(3 + 1, c.get()), E_FAIL);
  EXPECT_EQ(list->Insert(-1, c.get()), E_FAIL);
  EXPECT_EQ(list->Insert(0, nullptr), E_POINTER);
  EXPECT_EQ(list->Add(nullptr), E_POINTER);
  auto d = Item(u"d");
  EXPECT_EQ(list->Insert(0, d.get()), S_OK);
  EXPECT_EQ(Sources(), (Texts{u"d", u"a", u"b", u"c"}));
  // Swapping d,a,b,c at 0 and 3 gives c,a,b,d; RemoveAt(1) then drops a, leaving c,b,d.
  EXPECT_EQ(list->Swap(0, 3), S_OK);
  EXPECT_EQ(list->Swap(0, 4), E_FAIL);
  EXPECT_EQ(list->RemoveAt(1), S_OK);
  EXPECT_EQ(list->RemoveAt(3), E_FAIL);
  EXPECT_EQ(Sources(), (Texts{u"c", u"b", u"d"}));
  // `out` is seeded with a non-null value so the check below shows that a failed GetItem writes
  // null.
  IMediaItem* out = reinterpret_cast<IMediaItem*>(1);
  EXPECT_EQ(list->GetItem(3, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(list->GetItem(-1, &out), E_FAIL);
  EXPECT_EQ(list->Clear(), S_OK);
  EXPECT_TRUE(Sources().empty());
  DWORD count = 7;
  EXPECT_EQ(list->GetCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  // A null count pointer gives E_FAIL here, not E_POINTER.
  EXPECT_EQ(list->GetCount(nullptr), E_FAIL);
}

TEST_F(MediaListTest, HoldsOneReferencePerEntry) {
  auto item = Item(u"a");
  list->Add(item.get());
  list->Add(item.get());
  // Four references: the test's Ref, one for each of the two entries, and the one this AddRef
  // adds.
  EXPECT_EQ(item->AddRef(), 4u);  // ours, two entries, this call
  item->Release();
  list->RemoveAt(0);
  // One entry gone: the test's Ref, the remaining entry and this call make 3.
  EXPECT_EQ(item->AddRef(), 3u);
  item->Release();
  // The fixture's Ref is filled through out() with a new list, so it does not release the freed
  // list a second time at teardown.
  list->Release();  // the list goes: its reference goes with it
  *list.out() = CreateMediaList();
  // Only the test's Ref and this call remain: releasing the list released its remaining entry's
  // reference.
  EXPECT_EQ(item->AddRef(), 2u);
  item->Release();
}

TEST_F(MediaListTest, AnyChangeForgetsTheFileNameButShuffleKeepsIt) {
  auto extra = Item(u"x");
  // Each case names an operation, runs it on a two-item list that has a file name, and says
  // whether the name survives.
  const struct {
    const char* name;
    std::function<HRESULT(CMediaList*)> change;
    bool keeps;
  } cases[] = {
      {"Sort", [](CMediaList* l) { return l->Sort(nullptr, nullptr, 0); }, false},
      {"Insert", [&](CMediaList* l) { return l->Insert(0, extra.get()); }, false},
      {"Add", [&](CMediaList* l) { return l->Add(extra.get()); }, false},
      {"RemoveAt", [](CMediaList* l) { return l->RemoveAt(0); }, false},
      {"Clear", [](CMediaList* l) { return l->Clear(); }, false},
      {"Swap", [](CMediaList* l) { return l->Swap(0, 1); }, false},
      {"KeepIndices", [](CMediaList* l) { LONG i = 0; return l->KeepIndices(&i, 1); }, false},
      {"Merge", [](CMediaList* l) { return l->Merge(l, MEDIALIST_MERGE_NEW_SOURCES); }, false},
      {"AppendList", [](CMediaList* l) { return l->AppendList(l, FALSE); }, false},
      {"Shuffle", [](CMediaList* l) { return l->Shuffle(); }, true},
      {"SetName", [](CMediaList* l) { return l->SetName(u"n"); }, true},
  };
  // The list is rebuilt with two items on each pass, so RemoveAt(0), Swap(0,1) and KeepIndices on
  // index 0 all have something to act on and return S_OK.
  for (const auto& c : cases) {
    list->Clear();
    AddSources({u"a", u"b"});
    list->SetFileNameText(u"\\My Documents\\list.m3u");
    ASSERT_EQ(c.change(list.get()), S_OK) << c.name;
    EXPECT_EQ(FileName(), c.keeps ? u"\\My Documents\\list.m3u" : u"") << c.name;
  }
}

// A new list has an empty name, not a failure. A null name is refused with E_POINTER.
TEST_F(MediaListTest, NameAndIdentity) {
  BSTR name = nullptr;
  ASSERT_EQ(list->GetName(&name), S_OK);
  EXPECT_EQ(Take(name), u"");
  EXPECT_EQ(list->SetName(nullptr), E_POINTER);
  ASSERT_EQ(list->SetName(u"Road trip"), S_OK);
  ASSERT_EQ(list->GetName(&name), S_OK);
  EXPECT_EQ(Take(name), u"Road trip");
  for (const GUID& iid : {IID_IUnknown, IID_IMediaList, IID_IMediaList2}) {
    void* out = nullptr;
    ASSERT_EQ(list->QueryInterface(iid, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
  }
  // `out` starts non-null to show that an unsupported interface writes null as well as returning
  // E_NOINTERFACE.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(list->QueryInterface(IID_IMediaItem, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

// ---- Sort ----

class SortTest : public MediaListTest {
 protected:
  // Adds one item whose tags `fill` sets. The list's reference keeps the item alive once the local
  // Ref goes.
  void Add(const char16_t* source, std::function<void(CMediaItem*)> fill) {
    auto item = Item(source, std::move(fill));
    list->Add(item.get());
  }
  // The tag and direction vectors must have the same length, because the count is taken from
  // `tags` alone. A direction of 1 sorts that key ascending and 0 descending.
  HRESULT SortBy(std::vector<DWORD> tags, std::vector<DWORD> ascending) {
    return list->Sort(tags.data(), ascending.data(), static_cast<LONG>(tags.size()));
  }
};

TEST_F(SortTest, MissingValuesFirstAscendingAndLastDescending) {
  Add(u"t3", [](CMediaItem* i) { i->SetInt(TAG_TRACK_NUMBER, 3); });
  Add(u"none", nullptr);
  Add(u"t1", [](CMediaItem* i) { i->SetInt(TAG_TRACK_NUMBER, 1); });
  Add(u"t-2", [](CMediaItem* i) { i->SetInt(TAG_TRACK_NUMBER, -2); });
  ASSERT_EQ(SortBy({TAG_TRACK_NUMBER}, {1}), S_OK);
  // The untagged item sorts before every value, including -2, because track numbers compare as
  // signed values.
  EXPECT_EQ(Sources(), (Texts{u"none", u"t-2", u"t1", u"t3"}));
  ASSERT_EQ(SortBy({TAG_TRACK_NUMBER}, {0}), S_OK);
  EXPECT_EQ(Sources(), (Texts{u"t3", u"t1", u"t-2", u"none"}));
}

TEST_F(SortTest, AlbumArtistFallsBackToArtist) {
  Add(u"C", [](CMediaItem* i) { i->SetString(TAG_ALBUM_ARTIST, u"C"); });
  Add(u"B", [](CMediaItem* i) { i->SetString(TAG_ARTIST, u"b"); });
  Add(u"A", [](CMediaItem* i) { i->SetString(TAG_ALBUM_ARTIST, u"A"); });
  Add(u"none", nullptr);
  // B has only an artist, "b", and sorts between A and C by that artist, ignoring case; the
  // untagged item comes first.
  ASSERT_EQ(SortBy({TAG_ALBUM_ARTIST}, {1}), S_OK);
  EXPECT_EQ(Sources(), (Texts{u"none", u"A", u"B", u"C"}));
  // A first key of 0 compares nothing and turns the fallback off: "B" now has no value.
  ASSERT_EQ(SortBy({0, TAG_ALBUM_ARTIST}, {1, 1}), S_OK);
  const Texts sorted = Sources();
  // Both now lack a value and compare equal, in either order.
  EXPECT_TRUE(std::is_permutation(sorted.begin(), sorted.begin() + 2, Texts{u"B", u"none"}.begin()));
  EXPECT_EQ(Texts(sorted.begin() + 2, sorted.end()), (Texts{u"A", u"C"}));
}

TEST_F(SortTest, SeveralKeysGroupAnAlbumListing) {
  // Returns a filler that sets album artist and artist only when given, and always sets album and
  // track.
  auto fill = [](const char16_t* albumArtist, const char16_t* artist, const char16_t* album, LONG track) {
    return [=](CMediaItem* i) {
      if (albumArtist) i->SetString(TAG_ALBUM_ARTIST, albumArtist);
      if (artist) i->SetString(TAG_ARTIST, artist);
      i->SetString(TAG_ALBUM, album);
      i->SetInt(TAG_TRACK_NUMBER, track);
    };
  };
  Add(u"abba-gold-2", fill(u"ABBA", nullptr, u"Gold", 2));
  Add(u"queen-hits-1", fill(nullptr, u"Queen", u"Hits", 1));
  Add(u"abba-arrival-1", fill(nullptr, u"abba", u"Arrival", 1));
  Add(u"abba-gold-1", fill(u"Abba", nullptr, u"gold", 1));
  Add(u"queen-a-9", fill(u"Queen", nullptr, u"A Night", 9));
  ASSERT_EQ(SortBy({TAG_ALBUM_ARTIST, TAG_ALBUM, TAG_TRACK_NUMBER}, {1, 1, 1}), S_OK);
  // ABBA, abba and Abba count as one artist ignoring case, so the album decides: Arrival before
  // Gold. Then gold tracks 1 and 2 follow. For Queen, "A Night" sorts before "Hits".
  EXPECT_EQ(Sources(), (Texts{u"abba-arrival-1", u"abba-gold-1", u"abba-gold-2", u"queen-a-9", u"queen-hits-1"}));
  ASSERT_EQ(SortBy({TAG_ALBUM_ARTIST, TAG_ALBUM, TAG_TRACK_NUMBER}, {1, 1, 0}), S_OK);
  // Only the third key is now descending, so only the two gold tracks change places; the artist
  // and album order stays as before.
  EXPECT_EQ(Sources(), (Texts{u"abba-arrival-1", u"abba-gold-2", u"abba-gold-1", u"queen-a-9", u"queen-hits-1"}));
}

TEST_F(SortTest, TextsAndSourcesOrderAsAPersonReadsThem) {
  // In code-unit order "B" comes before "a", and E-acute (U+00C9) and e-grave (U+00E8) after
  // every plain letter; read as a person reads, a < B < c < E-acute < e-grave < f < The: an
  // accented letter stands with its base letter. Tag texts and sources alike.
  Add(u"\\x\\c", [](CMediaItem* i) { i->SetString(TAG_ARTIST, u"c"); });
  Add(u"\\x\\The", [](CMediaItem* i) { i->SetString(TAG_ARTIST, u"The"); });
  Add(u"\\x\\B", [](CMediaItem* i) { i->SetString(TAG_ARTIST, u"B"); });
  Add(u"\\x\\\u00e9", [](CMediaItem* i) { i->SetString(TAG_ARTIST, u"\u00c9"); });
  Add(u"\\x\\f", [](CMediaItem* i) { i->SetString(TAG_ARTIST, u"f"); });
  Add(u"\\x\\a", [](CMediaItem* i) { i->SetString(TAG_ARTIST, u"a"); });
  Add(u"\\x\\\u00c8", [](CMediaItem* i) { i->SetString(TAG_ARTIST, u"\u00e8"); });
  ASSERT_EQ(SortBy({TAG_ARTIST}, {1}), S_OK);
  EXPECT_EQ(Sources(), (Texts{u"\\x\\a", u"\\x\\B", u"\\x\\c", u"\\x\\\u00e9", u"\\x\\\u00c8", u"\\x\\f",
                              u"\\x\\The"}));
  ASSERT_EQ(SortBy({TAG_ARTIST}, {0}), S_OK);
  EXPECT_EQ(Sources(), (Texts{u"\\x\\The", u"\\x\\f", u"\\x\\\u00c8", u"\\x\\\u00e9", u"\\x\\c", u"\\x\\B",
                              u"\\x\\a"}));
  // With no keys the sources are compared, and they read in the same order as the tags did.
  ASSERT_EQ(list->Sort(nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(Sources(), (Texts{u"\\x\\a", u"\\x\\B", u"\\x\\c", u"\\x\\\u00e9", u"\\x\\\u00c8", u"\\x\\f",
                              u"\\x\\The"}));
}

// Three items: late and early carry a gain, a release date and a play count; nan carries only a
// NaN gain.
TEST_F(SortTest, RealsDatesAndMultiValuedIntegers) {
  Add(u"late", [](CMediaItem* i) {
    i->SetFloat(TAG_REPLAYGAIN_TRACK_GAIN, 2.5f);
    SYSTEMTIME d = Date(2007, 10, 16);
    i->SetSystemTime(TAG_RELEASE_DATE, &d);
    LONG plays = 1;
    i->SetInstance(TAG_PLAY_COUNT, 0, &plays, sizeof(plays));
  });
  Add(u"nan", [](CMediaItem* i) { i->SetFloat(TAG_REPLAYGAIN_TRACK_GAIN, std::nanf("")); });
  Add(u"early", [](CMediaItem* i) {
    i->SetFloat(TAG_REPLAYGAIN_TRACK_GAIN, -1.5f);
    SYSTEMTIME d = Date(1999);
    i->SetSystemTime(TAG_RELEASE_DATE, &d);
    LONG plays = 5;
    i->SetInstance(TAG_PLAY_COUNT, 0, &plays, sizeof(plays));
  });
  ASSERT_EQ(SortBy({TAG_REPLAYGAIN_TRACK_GAIN}, {1}), S_OK);
  // -1.5 comes before 2.5, and a NaN gain sorts after every number when ascending.
  EXPECT_EQ(Sources(), (Texts{u"early", u"late", u"nan"}));
  ASSERT_EQ(SortBy({TAG_RELEASE_DATE}, {0}), S_OK);
  // Descending by date, 2007 comes before 1999; nan has no date and, as missing, goes last.
  EXPECT_EQ(Sources(), (Texts{u"late", u"early", u"nan"}));
  ASSERT_EQ(SortBy({TAG_PLAY_COUNT}, {0}), S_OK);
  // Play counts 5 and 1 sort descending; nan has none and goes last.
  EXPECT_EQ(Sources(), (Texts{u"early", u"late", u"nan"}));
}

TEST_F(SortTest, RefusedKeysLeaveTheOrder) {
  AddSources({u"b", u"a", u"c"});
  for (DWORD key : {TAG_MCDI, TAG_MEDIA_TYPE, TAG_GENRE_COLLECTION, TAG_ARTWORK_DATA, TAG_ID3_VOLUME_ADJUSTMENT}) {
    // The first key, artist, is valid, but an unsortable second key makes the whole sort fail. The
    // order stays b,a,c, so nothing was sorted before the refusal.
    EXPECT_EQ(SortBy({TAG_ARTIST, key}, {1, 1}), E_FAIL) << std::hex << key;
    EXPECT_EQ(Sources(), (Texts{u"b", u"a", u"c"}));
  }
  // A count of 1 with null arrays is refused as a bad pointer; a negative count is refused as an
  // invalid argument.
  EXPECT_EQ(list->Sort(nullptr, nullptr, 1), E_POINTER);
  EXPECT_EQ(list->Sort(nullptr, nullptr, -1), E_INVALIDARG);
}

TEST_F(SortTest, WithoutKeysBySourceIgnoringCase) {
  AddSources({u"b", u"", u"C", u"a"});
  ASSERT_EQ(list->Sort(nullptr, nullptr, 0), S_OK);
  // The empty source sorts first, and C after b, because case is ignored.
  EXPECT_EQ(Sources(), (Texts{u"", u"a", u"b", u"C"}));
  DWORD descending = 0;
  // Even with no keys, the first direction flag is read: pointing at 0 reverses the source order.
  ASSERT_EQ(list->Sort(nullptr, &descending, 0), S_OK);
  EXPECT_EQ(Sources(), (Texts{u"C", u"b", u"a", u""}));
}

// Every third item has gain 1.0 and the rest NaN, giving many equal keys. The sort must still
// return S_OK with all 200 items in place.
TEST_F(SortTest, ManyEqualItemsSortSafely) {
  for (int i = 0; i < 200; ++i) Add(i % 2 ? u"odd" : u"even", [i](CMediaItem* it) {
    it->SetFloat(TAG_REPLAYGAIN_TRACK_GAIN, i % 3 ? std::nanf("") : 1.0f);
  });
  ASSERT_EQ(SortBy({TAG_REPLAYGAIN_TRACK_GAIN}, {1}), S_OK);
  EXPECT_EQ(Sources().size(), 200u);
}

// ---- KeepIndices ----

TEST_F(MediaListTest, KeepIndicesSortsAndRepeats) {
  AddSources({u"0", u"1", u"2", u"3"});
  const LONG keep[] = {3, 1, 3};
  // The indices are sorted and repeats kept: {3,1,3} becomes 1,3,3, which picks sources
  // "1","3","3".
  ASSERT_EQ(list->KeepIndices(keep, 3), S_OK);
  EXPECT_EQ(Sources(), (Texts{u"1", u"3", u"3"}));
  const LONG bad[] = {0, 3};
  // The list now holds 3 items, so index 3 is out of range; the whole call fails and the list
  // stays unchanged.
  EXPECT_EQ(list->KeepIndices(bad, 2), E_FAIL);
  EXPECT_EQ(Sources(), (Texts{u"1", u"3", u"3"}));
  const LONG negative[] = {-1};
  EXPECT_EQ(list->KeepIndices(negative, 1), E_FAIL);
  // A null array with count 0 keeps nothing, which empties the list.
  ASSERT_EQ(list->KeepIndices(nullptr, 0), S_OK);
  EXPECT_TRUE(Sources().empty());
}

// ---- Merge ----

class MergeTest : public MediaListTest {
 protected:
  // The list holds a,B,c and the other holds b,d,A. Two of the other's sources equal the list's
  // when case is ignored, and d is new.
  void SetUp() override {
    AddSources({u"a", u"B", u"c"});
    for (const char16_t* s : {u"b", u"d", u"A"}) {
      auto item = Item(s);
      other->Add(item.get());
    }
  }
  Ref<CMediaList> other{CreateMediaList()};
};

// NEW_SOURCES adds only d, since b and A match B and a ignoring case. ALL appends all three.
// REMOVE_SAME drops a and B, leaving c.
TEST_F(MergeTest, EachModeWithAnotherList) {
  const struct {
    DWORD mode;
    Texts expected;
  } cases[] = {
      {MEDIALIST_MERGE_NEW_SOURCES, {u"a", u"B", u"c", u"d"}},
      {MEDIALIST_MERGE_ALL, {u"a", u"B", u"c", u"b", u"d", u"A"}},
      {MEDIALIST_MERGE_KEEP_SAME, {}},  // each item of the other keeps only its own source
      {MEDIALIST_MERGE_REMOVE_SAME, {u"c"}},
  };
  for (const auto& c : cases) {
    list->Clear();
    AddSources({u"a", u"B", u"c"});
    ASSERT_EQ(list->Merge(other.get(), c.mode), S_OK) << c.mode;
    EXPECT_EQ(Sources(), c.expected) << c.mode;
    // Every mode leaves the other list as it was.
    EXPECT_EQ(Sources(other.get()), (Texts{u"b", u"d", u"A"}));
  }
}

TEST_F(MergeTest, KeepSameWithOneItem) {
  Ref<CMediaList> one(CreateMediaList());
  auto b = Item(u"b");
  one->Add(b.get());
  // With the single item b, KEEP_SAME keeps only the entry whose source matches it ignoring case,
  // here B.
  ASSERT_EQ(list->Merge(one.get(), MEDIALIST_MERGE_KEEP_SAME), S_OK);
  EXPECT_EQ(Sources(), Texts{u"B"});
}

// Merged with itself: NEW_SOURCES finds every source already there, ALL doubles the list, and
// REMOVE_SAME then empties it, because every entry matches.
TEST_F(MergeTest, WithItself) {
  ASSERT_EQ(list->Merge(list.get(), MEDIALIST_MERGE_NEW_SOURCES), S_OK);
  EXPECT_EQ(Sources(), (Texts{u"a", u"B", u"c"}));
  ASSERT_EQ(list->Merge(list.get(), MEDIALIST_MERGE_ALL), S_OK);
  EXPECT_EQ(Sources(), (Texts{u"a", u"B", u"c", u"a", u"B", u"c"}));
  ASSERT_EQ(list->Merge(list.get(), MEDIALIST_MERGE_REMOVE_SAME), S_OK);
  EXPECT_TRUE(Sources().empty());
}

TEST_F(MergeTest, RefusedModesAndLists) {
  // Mode 4 is not a known mode and is refused; either failure leaves the list untouched.
  EXPECT_EQ(list->Merge(other.get(), 4), E_FAIL);
  EXPECT_EQ(list->Merge(nullptr, 0), E_POINTER);
  EXPECT_EQ(Sources(), (Texts{u"a", u"B", u"c"}));
}

TEST_F(MergeTest, AppendListWithAndWithoutDuplicates) {
  // Without duplicates only d is new; b and A match B and a ignoring case, so 3 + 1 = 4.
  ASSERT_EQ(list->AppendList(other.get(), FALSE), S_OK);
  EXPECT_EQ(Sources(), (Texts{u"a", u"B", u"c", u"d"}));
  ASSERT_EQ(list->AppendList(other.get(), TRUE), S_OK);
  // With duplicates all three of the other's items are appended: 4 + 3 = 7.
  EXPECT_EQ(Sources().size(), 7u);
  auto item = Item(u"x");
  EXPECT_EQ(list->AppendList(item.get(), TRUE), E_FAIL);  // not a list
  EXPECT_EQ(list->AppendList(nullptr, TRUE), E_POINTER);
}

// ---- Shuffle, FindBySource, IsPlaylistItem ----

TEST_F(MediaListTest, ShuffleFollowsTheSeededGenerator) {
  const Texts original = {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7"};
  for (const auto& s : original) AddSources({s.c_str()});
  // Seeding the C library generator makes Shuffle's order repeatable.
  std::srand(1234);
  ASSERT_EQ(list->Shuffle(), S_OK);
  const Texts first = Sources();
  // The same seed gives the same order: the exchanges of a Fisher-Yates walk from the front.
  std::srand(1234);
  Texts expected = original;
  // Rebuilds the expected order by the same walk: from index 1 on, each element swaps with one at
  // rand() % (i + 1). Shuffle must draw from rand() exactly this way for the two orders to match.
  for (size_t i = 1; i < expected.size(); ++i) std::swap(expected[i], expected[static_cast<size_t>(std::rand()) % (i + 1)]);
  EXPECT_EQ(first, expected);
  Texts sorted = first;
  std::sort(sorted.begin(), sorted.end());
  // Sorting the result back gives the original, so the shuffle only reorders, losing and repeating
  // nothing.
  EXPECT_EQ(sorted, original);
  EXPECT_NE(first, original);
}

TEST_F(MediaListTest, FindBySourceFromTheFrontIgnoringCase) {
  auto first = Item(u"\\Music\\A.mp3");
  auto second = Item(u"\\music\\a.MP3");
  list->Add(first.get());
  list->Add(second.get());
  Ref<IMediaItem> found;
  ASSERT_EQ(list->FindBySource(u"\\MUSIC\\a.mp3", found.out()), S_OK);
  // Both items match ignoring case; the first one from the front is returned.
  EXPECT_EQ(found.get(), static_cast<IMediaItem*>(first.get()));
  // `none` starts non-null to show that a failed search writes null.
  IMediaItem* none = reinterpret_cast<IMediaItem*>(1);
  EXPECT_EQ(list->FindBySource(u"\\Music\\b.mp3", &none), E_FAIL);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(list->FindBySource(nullptr, &none), E_POINTER);
}

TEST_F(MediaListTest, PlaylistItemsByMediaType) {
  // Only the item whose media type is the playlist type counts as a playlist item; a file type and
  // no type both do not.
  auto playlist = Item(u"\\a.m3u", [](CMediaItem* i) { i->SetGuid(TAG_MEDIA_TYPE, MEDIATYPE_PLAYLIST); });
  auto song = Item(u"\\a.mp3", [](CMediaItem* i) { i->SetGuid(TAG_MEDIA_TYPE, MEDIATYPE_FILE_DEFAULT); });
  auto untyped = Item(u"\\b.mp3");
  for (auto* i : {playlist.get(), song.get(), untyped.get()}) list->Add(i);
  const BOOL expected[] = {TRUE, FALSE, FALSE};
  for (LONG i = 0; i < 3; ++i) {
    // The out value starts at 7 so the check shows that the call always writes TRUE or FALSE.
    BOOL is = 7;
    EXPECT_EQ(list->IsPlaylistItem(i, &is), S_OK);
    EXPECT_EQ(is, expected[i]);
  }
  BOOL is = 7;
  EXPECT_EQ(list->IsPlaylistItem(3, &is), E_FAIL);
  // An index past the end fails but still writes FALSE.
  EXPECT_EQ(is, FALSE);
}

}  // namespace
