// The vector rows against the row kernels they stand in for, byte for byte: spans of every
// length around the vectors' 16, 21, 32 and 64 pixels, unstretched, enlarged, shrunk and
// mirrored, from several source columns, and the bytes beside each span left as they were.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "gwes/bitmaps/gdi_blit.h"
#include "gwes/bitmaps/gdi_blit_vector.h"
#include "gwes/bitmaps/gdi_rows.h"

namespace zb::gdi {
namespace {

// Checks each vector row copy against the scalar row kernel for the same conversion (table,
// channels or pick). For each case, span length, source length, start column and mirroring, it
// samples columns as a stretch would and fills random source and destination rows. It runs the
// kernel into one destination and the vector copy into a clone, then compares every byte. Where
// the vector copy declines a span, the test checks only that it declined.
constexpr int kBeside = 5;  // destination pixels left of each span; as many follow it
constexpr uint32_t kMasksBgr888[3] = {0x0000FF, 0x00FF00, 0xFF0000};

enum class Conversion { kTable, kChannels, kPick };

struct VectorCase {
  const char* name;
  Conversion conversion;
  int srcBpp, dstBpp;
  const uint32_t* srcMasks;
  const uint32_t* dstMasks;
};

constexpr VectorCase kCases[] = {
    {"Palette8To565", Conversion::kTable, 8, 16, nullptr, kMasks565},
    {"Rgb888To565", Conversion::kChannels, 24, 16, nullptr, kMasks565},
    {"Rgb888To555", Conversion::kChannels, 24, 16, nullptr, kMasks555},
    {"Xrgb8888To565", Conversion::kChannels, 32, 16, nullptr, kMasks565},
    {"Xbgr8888To565", Conversion::kChannels, 32, 16, kMasksBgr888, kMasks565},
    {"Pick8", Conversion::kPick, 8, 8, nullptr, nullptr},
    {"Pick565", Conversion::kPick, 16, 16, kMasks565, kMasks565},
    {"Pick888", Conversion::kPick, 24, 24, nullptr, nullptr},
    {"Pick8888", Conversion::kPick, 32, 32, nullptr, nullptr},
};

// Lets gtest print a failing parameter by its name rather than its raw bytes.
void PrintTo(const VectorCase& c, std::ostream* os) { *os << c.name; }

// A source of `length` columns from `start` onto n destination pixels, as a stretch samples it.
std::vector<int> Columns(int n, int start, int length, bool mirrored) {
  // Each destination pixel samples the source at its centre: j = (2i+1)·length / (2n), widened to
  // 64 bits so the product cannot overflow. For n=4, length=2 this gives 0,0,1,1; mirrored gives
  // 1,1,0,0.
  std::vector<int> cols(n);
  for (int i = 0; i < n; ++i) {
    const int j = static_cast<int>((2 * static_cast<int64_t>(i) + 1) * length / (2 * static_cast<int64_t>(n)));
    cols[i] = start + (mirrored ? length - 1 - j : j);
  }
  return cols;
}

std::shared_ptr<Surface> Random(int width, int bpp, const uint32_t* masks, std::mt19937& rng) {
  // Every byte of the one-row surface is randomised, so a byte the copy should leave alone still
  // shows if it changes.
  std::shared_ptr<Surface> s = Surface::Create(width, 1, bpp, true, masks);
  for (size_t i = 0; i < s->SizeBytes(); ++i) s->bits[i] = static_cast<uint8_t>(rng());
  return s;
}

class VectorRows : public ::testing::TestWithParam<VectorCase> {};

TEST_P(VectorRows, StoreWhatTheRowKernelsStore) {
  if (!VectorRowsAvailable()) GTEST_SKIP() << "no vector rows on this processor";
  const VectorCase c = GetParam();
  std::mt19937 rng(11);
  std::vector<uint32_t> table(256);
  // Entries are kept to 16 bits, the destination depth of the only table case.
  for (uint32_t& v : table) v = rng() & 0xFFFF;
  const int lengths[] = {1, 2, 15, 16, 17, 20, 21, 22, 31, 32, 33, 42, 63, 64, 65, 100, 127, 128, 129, 210, 240};
  for (int n : lengths) {
    // Unstretched, enlarged by 8/7 and by 2 and 4, shrunk by 2 and by 3, and mirrored.
    const int sources[] = {n, std::max(1, n * 7 / 8), std::max(1, n / 2), std::max(1, n / 4), 2 * n, 3 * n};
    for (int length : sources)
      for (int start : {0, 3})
        for (bool mirrored : {false, true}) {
          SCOPED_TRACE(::testing::Message() << n << " pixels from " << length << " at " << start
                                            << (mirrored ? ", mirrored" : ""));
          const std::vector<int> cols = Columns(n, start, length, mirrored);
          // Wide enough for every sampled column, start to start+length-1, with one column to
          // spare.
          std::shared_ptr<Surface> src = Random(start + length + 1, c.srcBpp, c.srcMasks, rng);
          std::shared_ptr<Surface> want = Random(n + 2 * kBeside, c.dstBpp, c.dstMasks, rng);
          // Cloned before either write, so both destinations begin byte for byte the same, beside
          // the span too.
          std::shared_ptr<Surface> got = want->Clone();
          const Converter convert(*src, *want, RGB(255, 255, 255), 0, RGB(255, 255, 255));
          ChannelTables channels;
          // For n=16 from 16 columns unmirrored, cols run 0..15 and the difference is 15:
          // contiguous. Mirrored, the difference is -15, so only a one-pixel span counts as
          // contiguous.
          const bool contiguous = cols[n - 1] - cols[0] == n - 1;  // the source's pixels in order
          bool expectVector = true;
          switch (c.conversion) {
            case Conversion::kTable:
              TableRow(*want, 0, kBeside, n, *src, 0, cols.data(), table.data());
              break;
            case Conversion::kChannels:
              ASSERT_TRUE(convert.Channels(channels));
              ChannelRow(*want, 0, kBeside, n, *src, 0, cols.data(), channels);
              expectVector = contiguous;
              break;
            case Conversion::kPick:
              PickRow(*want, 0, kBeside, n, *src, 0, cols.data());
              expectVector = !contiguous;
              break;
          }
          // Only the table case gets the table and only the channel case gets the channel tables.
          VectorCopy vector(*got, *src, c.conversion == Conversion::kTable ? table.data() : nullptr,
                            c.conversion == Conversion::kChannels ? &channels : nullptr);
          // Row reports whether it wrote the span. Channel copies take only contiguous columns and
          // picks only non-contiguous ones.
          ASSERT_EQ(vector.Row(*got, 0, kBeside, n, *src, 0, cols.data()), expectVector);
          if (!expectVector) continue;
          for (size_t i = 0; i < want->SizeBytes(); ++i) ASSERT_EQ(got->bits[i], want->bits[i]) << "byte " << i;
        }
  }
}

// Names each instance after its case, as PrintTo does.
INSTANTIATE_TEST_SUITE_P(Layouts, VectorRows, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zb::gdi
