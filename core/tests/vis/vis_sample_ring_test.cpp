// The visualisation host's sample ring: its size from visSpeed and the latency, how it shrinks
// when memory is short, the snapshots it takes of 8- and 16-bit PCM (short blocks collected),
// formats it refuses, and which snapshot it chooses for a play position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/vis/vis_sample_ring.h"

namespace zb::testing {
namespace {

// Returns 2 × frames interleaved samples, left then right, so its size in bytes is pcm.size() * 2;
// for example, 1152 frames give 2304 shorts and 4608 bytes.
std::vector<short> Stereo16(int frames, short left, short right) {
  std::vector<short> pcm(2 * frames);
  for (int k = 0; k < frames; ++k) pcm[2 * k] = left, pcm[2 * k + 1] = right;
  return pcm;
}

// Walks the slots in index order, so the result is not in time order; a test that compares stamps
// has to sort them first.
std::vector<VisSlot*> ValidSlots(CVisSampleRing& ring) {
  std::vector<VisSlot*> slots;
  for (int i = 0; i < ring.SlotCount(); ++i)
    if (ring.Slot(i)->valid) slots.push_back(ring.Slot(i));
  return slots;
}

TEST(VisSampleRing, SlotsFollowSpeedAndLatency) {
  struct Case {
    int speed, latency, slots;
  } cases[] = {{10, 2000, 41}, {20, 500, 21}, {10, 100, 4}};
  for (const Case& c : cases) {
    CVisSampleRing ring;
    ASSERT_TRUE(ring.Allocate(c.speed, c.latency));
    EXPECT_EQ(ring.SlotCount(), c.slots) << c.speed << " " << c.latency;
  }
}

TEST(VisSampleRing, ShortMemoryShrinksTheRingToNoFewerThanFourSlots) {
  std::vector<size_t> asked;
  // Builds an allocator that records every size it is asked for and fails each request above the
  // limit, so the test can follow how the ring backs off.
  auto shortOf = [&](size_t limit) {
    return [&asked, limit](size_t bytes) -> void* {
      asked.push_back(bytes);
      return bytes <= limit ? malloc(bytes) : nullptr;
    };
  };
  CVisSampleRing ring;
  // The first request is for 41 slots plus 3 slot-sized extras. Requests shrink until one fits the
  // limit, which leaves 10 slots.
  ASSERT_TRUE(ring.Allocate(10, 2000, shortOf((10 + 3) * kVisSlotBytes)));
  EXPECT_EQ(ring.SlotCount(), 10);
  EXPECT_EQ(asked.front(), (41u + 3) * kVisSlotBytes);

  asked.clear();
  // With a limit of zero every request fails. Allocate then gives up and leaves no ring, and the
  // sizes it tried end at 4 slots plus 3.
  EXPECT_FALSE(ring.Allocate(10, 2000, shortOf(0)));
  EXPECT_FALSE(ring.Exists());
  EXPECT_EQ(asked.back(), (4u + 3) * kVisSlotBytes) << "the last try has four slots";
}

TEST(VisSampleRing, Snapshots16BitStereoAsHighBytesWithTimeAndFormat) {
  CVisSampleRing ring;
  ring.Allocate(10, 2000);
  const auto pcm = Stereo16(1152, 0x1234, -0x1234);
  // The block's 1152 frames hold enough for two snapshots of 576, but only one valid slot comes
  // out, since all of it carries the single time 500.
  ring.Feed(reinterpret_cast<const BYTE*>(pcm.data()), static_cast<int>(pcm.size() * 2), 2, 16, 44100, 500);
  const auto slots = ValidSlots(ring);
  ASSERT_EQ(slots.size(), 1u);
  EXPECT_EQ(slots[0]->timeStamp, 500u);
  EXPECT_EQ(slots[0]->format, (16u << 16) | 2u);
  EXPECT_EQ(slots[0]->pairs[0], 0x12);
  // -0x1234 is 0xEDCC as a 16-bit word. The snapshot keeps its high byte, 0xED, read as a signed
  // char.
  EXPECT_EQ(slots[0]->pairs[1], static_cast<signed char>((-0x1234 >> 8) & 0xFF));
  // pairs[1151] is the right channel of frame 575, the last frame of the 576-frame snapshot.
  EXPECT_EQ(slots[0]->pairs[1151], slots[0]->pairs[1]);
}

TEST(VisSampleRing, EightBitMonoGivesTheSameCentredValueTwice) {
  CVisSampleRing ring;
  ring.Allocate(10, 2000);
  std::vector<BYTE> pcm(576, 200);
  ring.Feed(pcm.data(), 576, 1, 8, 8000, 0);
  const auto slots = ValidSlots(ring);
  ASSERT_EQ(slots.size(), 1u);
  // 8-bit PCM is unsigned, so 200 is centred as 200 - 128 = 72. Mono fills both values of the
  // pair.
  EXPECT_EQ(slots[0]->pairs[0], 72);
  EXPECT_EQ(slots[0]->pairs[1], 72);
}

TEST(VisSampleRing, ShortBlocksAreCollectedUntil576FramesAreTogether) {
  CVisSampleRing ring;
  ring.Allocate(10, 2000);
  const auto pcm = Stereo16(200, 0x0500, 0x0600);
  for (int block = 0; block < 2; ++block)
    ring.Feed(reinterpret_cast<const BYTE*>(pcm.data()), 800, 2, 16, 44100, 1000 + block * 4);
  EXPECT_TRUE(ValidSlots(ring).empty());
  // This block brings the total to 600 frames, past 576. Frame 575 falls in this third block, and
  // its left value 0x0500 gives the high byte 5.
  ring.Feed(reinterpret_cast<const BYTE*>(pcm.data()), 800, 2, 16, 44100, 1009);
  const auto slots = ValidSlots(ring);
  ASSERT_EQ(slots.size(), 1u);
  EXPECT_EQ(slots[0]->timeStamp, 1000u) << "the time of the first collected block";
  EXPECT_EQ(slots[0]->pairs[1150], 5);
}

// A chained stream whose next link has another format: what was gathered at the old frame size
// (here more than a whole snapshot of the new one) is not read at the new size, and the snapshots
// that follow carry the new format only.
TEST(VisSampleRing, ABlockInAnotherFormatStartsTheRingAfresh) {
  struct Case {
    const char* name;
    int channels, bits;
  } cases[] = {{"stereo to mono", 1, 16}, {"16 to 8 bits", 2, 8}, {"to 8-bit mono", 1, 8}};
  for (const Case& c : cases) {
    CVisSampleRing ring;
    ring.Allocate(10, 2000);
    // 576 frames of 16-bit stereo make a snapshot; a block of 500 more (2000 bytes) is gathered.
    const auto stereo = Stereo16(576, 0x0700, 0x0700);
    ring.Feed(reinterpret_cast<const BYTE*>(stereo.data()), 576 * 4, 2, 16, 44100, 0);
    ring.Feed(reinterpret_cast<const BYTE*>(stereo.data()), 500 * 4, 2, 16, 44100, 13);
    ASSERT_EQ(ValidSlots(ring).size(), 1u) << c.name;
    // Frame sizes are 2, 2 and 1 bytes. At 2 bytes a frame, the 2000 gathered bytes would read as
    // 1000 frames.
    const int frameBytes = c.channels * c.bits / 8;
    std::vector<BYTE> block(200 * frameBytes, 0x30);
    ring.Feed(block.data(), static_cast<int>(block.size()), c.channels, c.bits, 44100, 1000);
    EXPECT_TRUE(ValidSlots(ring).empty()) << c.name << ": the old link's snapshot and gathered frames are gone";
    std::vector<BYTE> rest(376 * frameBytes, 0x30);
    ring.Feed(rest.data(), static_cast<int>(rest.size()), c.channels, c.bits, 44100, 1004);
    const auto slots = ValidSlots(ring);
    ASSERT_EQ(slots.size(), 1u) << c.name << ": 576 frames of the new link make one snapshot";
    EXPECT_EQ(slots[0]->timeStamp, 1000u) << c.name;
    EXPECT_EQ(slots[0]->format, static_cast<DWORD>(c.bits) << 16 | static_cast<DWORD>(c.channels)) << c.name;
    // 8-bit samples are centred, so 0x30 - 128 = -80. For 16-bit samples the high byte of 0x3030
    // is 0x30.
    const signed char value = c.bits == 8 ? 0x30 - 128 : 0x30;
    for (int i = 0; i < 1152; ++i) ASSERT_EQ(slots[0]->pairs[i], value) << c.name << " value " << i;
  }
}

TEST(VisSampleRing, FormatsBeyondSixBytesAFrameAreRefused) {
  CVisSampleRing ring;
  ring.Allocate(10, 2000);
  // 4608 bytes are a whole snapshot in each format tried, so an empty ring can only come from
  // refusal.
  std::vector<BYTE> pcm(576 * 8, 0x40);
  ring.Feed(pcm.data(), static_cast<int>(pcm.size()), 2, 32, 44100, 0);
  ring.Feed(pcm.data(), static_cast<int>(pcm.size()), 2, 24, 44100, 0);
  ring.Feed(pcm.data(), static_cast<int>(pcm.size()), 4, 16, 44100, 0);
  EXPECT_TRUE(ValidSlots(ring).empty());
}

TEST(VisSampleRing, OneSnapshotPerFramePeriodAndASeekBackStartsAgain) {
  CVisSampleRing ring;
  ring.Allocate(10, 2000);
  const auto pcm = Stereo16(1152, 0x0100, 0x0100);
  const int bytes = static_cast<int>(pcm.size() * 2);
  for (int t : {0, 26, 52, 78, 104, 130, 156, 182, 208, 234})  // 26 ms blocks
    ring.Feed(reinterpret_cast<const BYTE*>(pcm.data()), bytes, 2, 16, 44100, t);
  std::vector<DWORD> stamps;
  for (VisSlot* slot : ValidSlots(ring)) stamps.push_back(slot->timeStamp);
  std::sort(stamps.begin(), stamps.end());
  // Of the ten blocks, only the ones at 0, 104 and 208 become snapshots; each block that lands too
  // soon after the last snapshot is skipped.
  EXPECT_EQ(stamps, (std::vector<DWORD>{0, 104, 208}));
  // Time 50 lies behind the last stamp of 208. That counts as a seek back, so this block is
  // snapshotted at once and makes a fourth slot.
  ring.Feed(reinterpret_cast<const BYTE*>(pcm.data()), bytes, 2, 16, 44100, 50);
  EXPECT_EQ(ValidSlots(ring).size(), 4u);
}

TEST(VisSampleRing, ChoosesTheSnapshotNearestThePositionAndDropsOlderOnes) {
  CVisSampleRing ring;
  ring.Allocate(10, 2000);
  const auto pcm = Stereo16(576, 0x0100, 0x0100);
  for (int t : {1000, 1101, 1202, 1303})
    ring.Feed(reinterpret_cast<const BYTE*>(pcm.data()), 576 * 4, 2, 16, 44100, t);
  VisSlot* chosen = ring.Choose(1250);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->timeStamp, 1202u);
  // Choosing drops the slots older than the chosen one but keeps the chosen slot and the later
  // ones.
  EXPECT_EQ(ValidSlots(ring).size(), 2u) << "1000 and 1101 are behind for good";
  // Clears 1202 by hand, so the next Choose calls can only find 1303.
  chosen->valid = 0;
  EXPECT_EQ(ring.Choose(1150), nullptr) << "1303 lies more than one period ahead";
  ASSERT_NE(ring.Choose(1210), nullptr);
  // Choose is called twice with the same position. The second call still finds 1303, which shows
  // that choosing a slot does not use it up.
  EXPECT_EQ(ring.Choose(1210)->timeStamp, 1303u) << "within one period ahead";
}

}  // namespace
}  // namespace zb::testing
