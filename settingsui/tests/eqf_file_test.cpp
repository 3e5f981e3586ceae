// Equaliser preset lists and their EQF files, byte for byte, and the list's own rules (one
// entry per name, a stored name moves to the end).
#include <gtest/gtest.h>

#include "core/tests/support/fake_core.h"
#include "core/tests/support/product_device.h"
#include "device/text.h"
#include "settingsui/eq_preset_list.h"

namespace zb::testing {
namespace {

using Bytes = std::vector<BYTE>;

// The 32 bytes every EQF file starts with: 28 bytes of text ending in the version "1.1", then an
// end mark 0x1A at offset 28 and three more bytes. LoadEqf refuses a file whose header is cut
// short, or whose version or end mark differs.
const Bytes kHeader = {'Z', 'o', 'n', 'b', 'r', 'e', 'l', ' ', 'E', 'Q', ' ', 'l', 'i', 'b', 'r', 'a',
                       'r', 'y', ' ', 'f', 'i', 'l', 'e', ' ', 'v', '1', '.', '1', 0x1A, '!', '-', '-'};

// One 268-byte record. The name's bytes start at offset 0, with zero padding up to offset 257. The
// preamp is at 257 and the ten bands at 258 to 267. Bands shorter than ten, as in Record("X", 1,
// {}), leave the rest zero.
Bytes Record(const std::string& name, BYTE preamp, std::vector<BYTE> bands) {
  Bytes r(268, 0);
  std::copy(name.begin(), name.end(), r.begin());
  r[257] = preamp;
  std::copy(bands.begin(), bands.end(), r.begin() + 258);
  return r;
}

// A whole file as the tests expect it: the header, each record in order, then any tail bytes. A
// tail is given only to show how reading treats bytes past the last whole record.
Bytes File(std::initializer_list<Bytes> records, Bytes tail = {}) {
  Bytes out = kHeader;
  for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

// Collects the list's names in index order, stopping at the first index GetName refuses. The
// buffer is sized by kNameBytes, as GetName expects.
std::vector<std::u16string> Names(const CEqPresetList& list) {
  std::vector<std::u16string> names;
  WCHAR name[CEqPresetList::kNameBytes];
  for (int i = 0; list.GetName(i, name); ++i) names.push_back(name);
  return names;
}

// Each test gets a fresh device, whose program and card folders are read and written on the host,
// and an empty list.
class EqfFiles : public ::testing::Test {
 protected:
  ProductDevice device;
  CEqPresetList list;
};

// With no presets, SaveEqf still succeeds and writes the 32-byte header alone. Such a file loads
// back as valid, with a count of 0.
TEST_F(EqfFiles, AnEmptyListWritesTheHeaderAlone) {
  ASSERT_TRUE(list.SaveEqf(u"Presets.EQF"));
  const Bytes bytes = ReadBytes(device.ProgramFile("Presets.EQF"));
  EXPECT_EQ(bytes.size(), 32u);
  EXPECT_EQ(bytes, kHeader);
  CEqPresetList read;
  EXPECT_TRUE(read.LoadEqf(u"Presets.EQF"));
  EXPECT_EQ(read.GetCount(), 0);
}

TEST_F(EqfFiles, OnePresetWritesTheDocumentedBytes) {
  const BYTE bands[10] = {40, 31, 31, 31, 31, 31, 31, 31, 31, 20};
  list.SetPreset(u"Rock", 31, bands);
  ASSERT_TRUE(list.SaveEqf(u"Presets.EQF"));
  const Bytes bytes = ReadBytes(device.ProgramFile("Presets.EQF"));
  // 32 header bytes plus one 268-byte record.
  ASSERT_EQ(bytes.size(), 300u);
  EXPECT_EQ(bytes, File({Record("Rock", 31, {40, 31, 31, 31, 31, 31, 31, 31, 31, 20})}));
  // Offsets 36 to 288 are the name field after the four bytes of "Rock", up to the preamp at 289,
  // so the name is padded with zeros.
  EXPECT_TRUE(std::all_of(bytes.begin() + 36, bytes.begin() + 289, [](BYTE b) { return b == 0; }));
  CEqPresetList read;
  ASSERT_TRUE(read.LoadEqf(u"Presets.EQF"));
  EXPECT_EQ(Names(read), std::vector<std::u16string>{u"Rock"});
  signed char preamp = 0;
  BYTE back[10] = {};
  // GetPreset returns 1 when the name is found, filling the preamp and all ten bands.
  ASSERT_EQ(read.GetPreset(u"Rock", &preamp, back), 1);
  EXPECT_EQ(preamp, 31);
  EXPECT_EQ(Bytes(back, back + 10), Bytes(bands, bands + 10));
}

TEST_F(EqfFiles, ReadingStopsAtTheLastWholeRecordAndIgnoresTrailingBytes) {
  // Tails of 0, 1, 100 and 267 bytes. Even 267, one byte short of a record, is dropped, so the
  // list holds just the two whole records and the second reads back intact.
  for (size_t tail : {0u, 1u, 100u, 267u}) {
    SCOPED_TRACE(tail);
    WriteBytes(device.ProgramFile("t.eqf"),
               File({Record("One", 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), Record("Two", 20, {0, 63, 0, 63, 0, 63, 0, 63, 0, 63})},
                    Bytes(tail, 0x55)));
    CEqPresetList read;
    EXPECT_TRUE(read.LoadEqf(u"t.eqf"));
    EXPECT_EQ(Names(read), (std::vector<std::u16string>{u"One", u"Two"}));
    signed char preamp = 0;
    BYTE bands[10] = {};
    EXPECT_EQ(read.GetPreset(u"Two", &preamp, bands), 1);
    EXPECT_EQ(preamp, 20);
    EXPECT_EQ(Bytes(bands, bands + 10), (Bytes{0, 63, 0, 63, 0, 63, 0, 63, 0, 63}));
  }
}

// Pop appears twice. The list keeps one entry with the later record's values, and since a stored
// name moves to the end, the order becomes Jazz then Pop.
TEST_F(EqfFiles, ADuplicateNameKeepsTheLaterValuesAtTheEnd) {
  WriteBytes(device.ProgramFile("d.eqf"), File({Record("Pop", 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
                                                Record("Jazz", 2, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}),
                                                Record("Pop", 3, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3})}));
  ASSERT_TRUE(list.LoadEqf(u"d.eqf"));
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Jazz", u"Pop"}));
  signed char preamp = 0;
  // A null bands pointer is accepted when only the preamp is wanted.
  EXPECT_EQ(list.GetPreset(u"Pop", &preamp, nullptr), 1);
  EXPECT_EQ(preamp, 3);
}

// LoadEqf adds to what the list already holds rather than replacing it. It returns false and adds
// nothing when the header is wrong, cut short or absent, or the file is missing.
TEST_F(EqfFiles, LoadingAddsToTheListAndAWrongHeaderAddsNothing) {
  const BYTE bands[10] = {};
  list.SetPreset(u"Mine", 31, bands);
  const Bytes record = Record("X", 1, {});
  auto withHeader = [&](Bytes header) {
    header.insert(header.end(), record.begin(), record.end());
    return header;
  };
  // Whole files with one header byte changed: offset 28 is the end mark, and offset 27 is the
  // version's last digit.
  Bytes otherEnd = File({record});
  otherEnd[28] = 0x1B;
  Bytes otherVersion = File({record});
  otherVersion[27] = '0';
  const struct {
    const char* what;
    Bytes bytes;
  } others[] = {
      {"another end byte", otherEnd},
      {"another version", otherVersion},
      {"the header one byte short", withHeader(Bytes(kHeader.begin(), kHeader.end() - 1))},
      {"the header without its end mark", withHeader(Bytes(kHeader.begin(), kHeader.begin() + 28))},
      {"a cut header alone", Bytes(kHeader.begin(), kHeader.begin() + 20)},
      {"an empty file", Bytes{}},
  };
  for (const auto& other : others) {
    SCOPED_TRACE(other.what);
    WriteBytes(device.ProgramFile("other.eqf"), other.bytes);
    EXPECT_FALSE(list.LoadEqf(u"other.eqf"));
  }
  EXPECT_FALSE(list.LoadEqf(u"missing.eqf"));
  // After six refused files and a missing one, the list still holds only its own preset.
  EXPECT_EQ(Names(list), std::vector<std::u16string>{u"Mine"});
  WriteBytes(device.ProgramFile("good.eqf"), File({Record("X", 1, {})}));
  // The same record under the right header loads, appended after Mine.
  EXPECT_TRUE(list.LoadEqf(u"good.eqf"));
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Mine", u"X"}));
}

// Names go to the file in the device's code page, so é becomes the single byte 0xE9 at offset 3 of
// the first name. A 300-character name is cut to 256 bytes, with a zero at byte 256. Names that
// differ only in case stay separate presets, and records are written in the order stored.
TEST_F(EqfFiles, NamesRoundTripThroughTheAnsiPageAndLongOnesAreCut) {
  const BYTE bands[10] = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31};
  const std::u16string longName(300, u'n');
  list.SetPreset(u"Caf\u00E9", 31, bands);
  list.SetPreset(longName.c_str(), 31, bands);
  list.SetPreset(u"rock", 31, bands);
  list.SetPreset(u"Rock", 31, bands);  // names differ in case: two presets
  ASSERT_TRUE(list.SaveEqf(u"Presets.EQF"));
  const Bytes bytes = ReadBytes(device.ProgramFile("Presets.EQF"));
  // Four records: the cut name takes no more room than any other.
  ASSERT_EQ(bytes.size(), 32u + 4 * 268);
  EXPECT_EQ(bytes[32 + 3], 0xE9);
  EXPECT_EQ(bytes[32 + 268 + 255], 'n');
  EXPECT_EQ(bytes[32 + 268 + 256], 0);
  CEqPresetList read;
  ASSERT_TRUE(read.LoadEqf(u"Presets.EQF"));
  EXPECT_EQ(Names(read), (std::vector<std::u16string>{u"Caf\u00E9", std::u16string(256, u'n'), u"rock", u"Rock"}));
}

// A file name holding a backslash is taken as a full device path, so "\Storage Card\My.EQF" lands
// on the card. A bare name goes under "\Program Files\Zonbrel" through EqfFilePath.
TEST_F(EqfFiles, ANameWithABackslashIsUsedAsGiven) {
  const BYTE bands[10] = {};
  list.SetPreset(u"Card", 5, bands);
  ASSERT_TRUE(list.SaveEqf(u"\\Storage Card\\My.EQF"));
  EXPECT_EQ(ReadBytes(device.card() / "My.EQF").size(), 300u);
  EXPECT_FALSE(std::filesystem::exists(device.ProgramFile("My.EQF")));
  EXPECT_EQ(EqfFilePath(u"Presets.EQF"), u"\\Program Files\\Zonbrel\\Presets.EQF");
}

TEST_F(EqfFiles, AFailedSaveKeepsTheEarlierFile) {
  const BYTE bands[10] = {};
  list.SetPreset(u"Old", 1, bands);
  ASSERT_TRUE(list.SaveEqf(u"Presets.EQF"));
  // Twenty more presets make the new file 32 + 21 × 268 = 5660 bytes, over the 2000-byte limit set
  // below, so writing it cannot complete.
  for (int i = 0; i < 20; ++i) list.SetPreset((u"New " + std::u16string(1, u'A' + i)).c_str(), 2, bands);
  {
    // The limit holds only inside this block. SaveEqf reports false there.
    FileSizeLimit limit(2000);
    EXPECT_FALSE(list.SaveEqf(u"Presets.EQF"));
  }
  // The earlier file is still there byte for byte: Old with preamp 1 and zero bands.
  EXPECT_EQ(ReadBytes(device.ProgramFile("Presets.EQF")), File({Record("Old", 1, {})}));
}

// The dialog's check before a typed name is stored: a name the file would keep otherwise than
// typed (a character the device's code page lacks, more bytes than a record holds) is refused
// with the character or the bound named; on a device of another code page its characters pass.
TEST(EqPresetNames, ANameTheFileCannotKeepAsTypedIsRefusedWithWhy) {
  // Each case gives a profile that may set the device's code page (an empty one gives 1252, per
  // the expected messages), the name as typed, and a piece of text the refusal must contain.
  const struct {
    const char* profile;
    std::u16string name;
    const char16_t* said;  // in the refusal; null: kept
  } cases[] = {
      {"", u"Mein Klang \u00FC", nullptr},
      {"", u"Caf\u00E9 \u20AC 5", nullptr},
      {"", u"Mein Klang \u00FC \u591C", u"\"\u591C\": equalizer presets keep their names in the device's character set (code page 1252)"},
      {"", u"\u0100dam", u"\"\u0100\""},  // no look-alike stands in for it
      {"", u"Beat \U0001F3B5", u"\"\U0001F3B5\""},
      {"", std::u16string(256, u'n'), nullptr},
      {"", std::u16string(257, u'n'), u"too long: equalizer presets keep at most 256 bytes of it in code page 1252"},
      {"[system]\ncode page = 932\n", u"\u591C\u306E\u97F3", nullptr},
      {"[system]\ncode page = 932\n", std::u16string(129, u'\u591C'), u"at most 256 bytes of it in code page 932"},
  };
  // ü, é and € are in code page 1252 and pass. 夜 and Ā are not, and the refusal names them in
  // quotes; the emoji is named whole. 256 n's fit a record and 257 do not. Under code page 932
  // each 夜 takes two bytes, so 129 of them make 258, over 256.
  for (const auto& c : cases) {
    SCOPED_TRACE(zb::ToUtf8(c.name.substr(0, 20)));
    // A fresh device per case, so one case's code page does not carry into the next.
    TestDevice device;
    device.WriteProfile(c.profile);
    const std::u16string refusal = PresetNameRefusal(c.name);
    if (!c.said) {
      EXPECT_EQ(refusal, u"") << zb::ToUtf8(refusal);
    } else {
      EXPECT_NE(refusal.find(c.said), std::u16string::npos) << zb::ToUtf8(refusal);
    }
  }
}

// On an empty list, GetPreset with a null name returns 0 and leaves its outputs as they were. On a
// filled list, a null name reads the first entry. IndexOf matches case exactly and gives -1 when
// the name is absent.
TEST(EqPresetList, EntriesByNameAndIndex) {
  CEqPresetList list;
  signed char preamp = 99;
  BYTE bands[10] = {7};
  EXPECT_EQ(list.GetPreset(nullptr, &preamp, bands), 0);  // empty: outputs untouched
  EXPECT_EQ(preamp, 99);
  EXPECT_EQ(bands[0], 7);
  const BYTE a[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const BYTE b[10] = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
  list.SetPreset(u"A", 11, a);
  list.SetPreset(u"B", 22, b);
  EXPECT_EQ(list.GetPreset(nullptr, &preamp, bands), 1);  // the first entry
  EXPECT_EQ(preamp, 11);
  EXPECT_EQ(list.IndexOf(u"B"), 1);
  EXPECT_EQ(list.IndexOf(u"b"), -1);
  // Storing A again replaces its values and moves it after B, so its index goes from 0 to 1.
  list.SetPreset(u"A", 33, b);  // stored again: moves to the end
  EXPECT_EQ(list.IndexOf(u"A"), 1);
  // Null bands delete the entry, leaving A alone.
  list.SetPreset(u"B", 0, nullptr);  // no bands: deleted
  EXPECT_EQ(list.GetCount(), 1);
  // GetName at the count or at -1 returns 0 and does not write into the buffer.
  WCHAR name[CEqPresetList::kNameBytes] = u"keep";
  EXPECT_EQ(list.GetName(1, name), 0);
  EXPECT_EQ(list.GetName(-1, name), 0);
  EXPECT_EQ(std::u16string(name), u"keep");
}

// Without a core, StoreCurrent returns 0. With one, an empty or null name is still refused. A real
// name stores the core's preamp and bands, here 0, 6 up to 54, and becomes the current name.
TEST(EqPresetList, StoreCurrentTakesTheCoresValues) {
  CEqPresetList list;
  EXPECT_EQ(list.StoreCurrent(u"Nothing"), 0);  // no core to ask
  FakeCore core;
  core.preamp = 45;
  for (int i = 0; i < 10; ++i) core.bands[i] = i * 6;
  EXPECT_EQ(list.StoreCurrent(u""), 0);
  EXPECT_EQ(list.StoreCurrent(nullptr), 0);
  EXPECT_EQ(list.StoreCurrent(u"Mine"), 1);
  EXPECT_EQ(list.GetCurrentName(), u"Mine");
  signed char preamp = 0;
  BYTE bands[10];
  ASSERT_EQ(list.GetPreset(u"Mine", &preamp, bands), 1);
  EXPECT_EQ(preamp, 45);
  EXPECT_EQ(Bytes(bands, bands + 10), (Bytes{0, 6, 12, 18, 24, 30, 36, 42, 48, 54}));
}

}  // namespace
}  // namespace zb::testing
