// Where the Ogg module guards against Tremor's own faults. Its heap: a scope frees what Tremor
// allocated in it and lost, never a block from before it, and a chained file whose last link is
// no Vorbis stream is refused and leaves nothing allocated (LeakSanitizer checks, where the build
// has it). Its decoder set-up: once it failed for a stream, reads and seeks keep failing.
#include <gtest/gtest.h>

#include <cstring>

#include "decoder_test_support.h"
#include "file_source.h"
#include "ogg_test_support.h"
#include "ogg_tremor_memory.h"
#include "ogg_vorbis_file.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZB_HAS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZB_HAS_LSAN 1
#endif
#endif
#ifdef ZB_HAS_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace zbtest;

TEST(TremorAllocations, AScopeFreesWhatItAllocatedAndDidNotFreeAndNothingFromBefore) {
  void* before = zb_tremor_malloc(16);
  void* grownBefore = zb_tremor_malloc(8);
  {
    TremorAllocations allocations;
    zb_tremor_free(zb_tremor_malloc(32));
    void* moved = zb_tremor_realloc(nullptr, 4);
    moved = zb_tremor_realloc(moved, 400);
    void* zeroed = zb_tremor_calloc(3, 8);
    void* dropped = zb_tremor_malloc(12);
    zb_tremor_realloc(dropped, 0);  // frees it
    grownBefore = zb_tremor_realloc(grownBefore, 800);
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(allocations.FreeWhatIsLeft(), 2u) << "the moved block and the zeroed one";
    EXPECT_EQ(allocations.FreeWhatIsLeft(), 0u);
  }
  // The blocks from before the scope are still their owner's (ASan would see a use after free).
  std::memset(before, 1, 16);
  std::memset(grownBefore, 2, 800);
  zb_tremor_free(before);
  zb_tremor_free(grownBefore);
  TremorAllocations outer;
  zb_tremor_malloc(1);
  {
    TremorAllocations inner;
    zb_tremor_malloc(2);
    EXPECT_EQ(inner.FreeWhatIsLeft(), 1u) << "only the innermost scope lists";
  }
  EXPECT_EQ(outer.FreeWhatIsLeft(), 1u);
}

// Opens a fixture through a file source for the case's checks; the source is released with it.
class OpenFixture {
 public:
  OpenFixture(zb::testing::TestDevice& device, const char* name, bool forReading = false) : source_(MakeFileSource()) {
    const std::u16string path = PutOggFixture(device, name);
    if (source_.Open(&source_, path.c_str()) != 0) {
      std::memset(&file, 0, sizeof file);
      opened_ = -1;
      return;
    }
    opened_ = forReading ? OpenVorbisFileForReading(&file, &source_) : OpenVorbisFile(&file, &source_);
  }
  ~OpenFixture() {
    ClearVorbisFile(&file);
    source_.Close(&source_);
    source_.Release(&source_);
  }
  int opened() const { return opened_; }
  OggVorbisFile file;

 private:
  InputSource source_;
  int opened_;
};

class OggTremorFaultsTest : public DeviceTest {};

TEST_F(OggTremorFaultsTest, AChainWhoseLastLinkIsNoVorbisStreamIsRefusedAndLeavesNothingAllocated) {
  for (const char* name : {"chain_bad_second", "chain_bad_third"}) {
    SCOPED_TRACE(name);
    for (bool forReading : {false, true}) {
      OpenFixture chain(device_, name, forReading);
      EXPECT_NE(chain.opened(), 0);
      EXPECT_FALSE(chain.file.open);
    }
#ifdef ZB_HAS_LSAN
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "Tremor's lost headers and serial numbers were freed";
#endif
  }
  // A whole chain of such links still opens.
  OpenFixture whole(device_, "chain_formats");
  ASSERT_EQ(whole.opened(), 0);
  EXPECT_EQ(whole.file.vf.links, 2);
}

TEST_F(OggTremorFaultsTest, OnceTheDecoderCannotBeSetUpEveryReadAndSeekFails) {
  OpenFixture bad(device_, "overfull_codebook");
  ASSERT_EQ(bad.opened(), 0) << "its headers read";
  static char pcm[8192];
  int section = 0;
  EqualizedDecode equalized(&bad.file);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(VorbisFileRead(&bad.file, pcm, sizeof pcm, &section), OV_EBADLINK) << i;
  EXPECT_NE(VorbisFileTimeSeek(&bad.file, 500), 0);
  EXPECT_EQ(VorbisFileRead(&bad.file, pcm, sizeof pcm, &section), OV_EBADLINK) << "after the seek";
  // Another stream's set-up is its own; a seek that fails for a good one leaves it decoding.
  OpenFixture good(device_, "s44k_q3");
  ASSERT_EQ(good.opened(), 0);
  EXPECT_GT(VorbisFileRead(&good.file, pcm, sizeof pcm, &section), 0);
  EXPECT_NE(VorbisFileTimeSeek(&good.file, 1000000), 0) << "past the end";
  EXPECT_GT(VorbisFileRead(&good.file, pcm, sizeof pcm, &section), 0);
}

}  // namespace
