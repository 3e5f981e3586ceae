// The Ogg decoder's record as the core binds it: its fixed slots, plays to the end that hand the
// output exactly Tremor's PCM, chained files, the read budget, refused files, seeks that land or
// fail, a source that cannot seek, Stop and a second Play, and the equaliser's stored settings.
#include <algorithm>

#include "decoder_test_support.h"
#include "file_source.h"
#include "item_text.h"
#include "mp3_test_support.h"
#include "ogg_decoder.h"
#include "ogg_play_state.h"
#include "ogg_test_support.h"

namespace {

using namespace zbtest;

// Each test binds the global OggDecoder record to this fixture's file source through a
// BoundDecoder, whose recorded output and host count opens, closes, writes and calls; a test that
// needs counts for one play alone makes a new BoundDecoder for it.
class OggModuleTest : public DeviceTest {
 protected:
  // Runs the base set-up, makes a fresh file source and calls Init on the module record that every
  // test shares, all before any Play.
  void SetUp() override {
    DeviceTest::SetUp();
    source_ = MakeFileSource();
    OggDecoder.Init();
  }
  // Plays a device path to its end with the output keeping what it gets; the end's wParam.
  int PlayToEnd(BoundDecoder& bound, const std::u16string& path) {
    // With keep set, the output retains every byte written so callers can compare it with
    // PlainDecode's PCM; a Play that does not answer 0 is reported with its path.
    bound.output().keep = true;
    EXPECT_EQ(OggDecoder.Play(path.c_str()), 0) << Narrow(path);
    // The end's wParam is 0 for a normal end and 1 where the tests expect an early or failed one;
    // Stop follows so the output is closed before the caller inspects it.
    const int end = bound.WaitForEndOfStream();
    OggDecoder.Stop();
    return end;
  }
  // Waits (bounded) until the decode thread has asked the output for room.
  static bool ThreadWaits(BoundDecoder& bound) {
    // Counts from the calls already made and waits for two more, not one, so the thread has come
    // back to ask again and is looping on a full output; the loop is bounded at 3000 sleeps of 2
    // ms, about 6 s, and the result says whether those calls came.
    const int before = bound.output().canWriteCalls;
    for (int i = 0; i < 3000 && bound.output().canWriteCalls <= before + 1; ++i) Sleep(2);
    return bound.output().canWriteCalls > before + 1;
  }
  InputSource source_;
};

TEST_F(OggModuleTest, TheRecordAnswersItsFixedSlots) {
  DecModule& m = OggDecoder;
  EXPECT_EQ(m.version, 1);
  EXPECT_EQ(std::u16string(m.description), u"Kestrane Tremor OGG Decoder");
  EXPECT_EQ(std::u16string(m.fileExtensions), u"*.OGG");
  EXPECT_EQ(m.IsOurFile(u"\\Music\\a.ogg"), 0) << "files come by the extension filter alone";
  EXPECT_EQ(m.Command(1, nullptr, 0, nullptr, 0), -1);
  EXPECT_EQ(static_cast<DWORD>(m.Slot19()), 0x8C0F1004u);
  EXPECT_EQ(m.GetContentType, nullptr);
  ASSERT_NE(m.GetMimeType, nullptr) << "feeds and servers name Ogg by its content types";
  WCHAR mime[32] = {};
  std::u16string types;
  // GetMimeType is asked by index from 0 until it returns 0, each type into a 32-character buffer;
  // the joined list must hold exactly these seven types in this order, each followed by a
  // semicolon.
  for (int i = 0; m.GetMimeType(i, mime, 32); ++i) types += std::u16string(mime) + u";";
  EXPECT_EQ(types, u"application/ogg;application/x-ogg;audio/ogg;audio/x-ogg;audio/vorbis;audio/x-vorbis;audio/x-vorbis+ogg;");
  // A negative index lies outside the list as well.
  EXPECT_EQ(m.GetMimeType(-1, mime, 32), 0);
  EXPECT_EQ(m.ReadStreamInfo, &ReadVorbisComments);
  // Eleven equal band values, used for every call below so only the mode and the table pointer
  // vary.
  const signed char flat[11] = {31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31};
  EXPECT_EQ(m.SetEqualizer(1, 11, flat, 0, 0), 1) << "it equalises by itself";
  EXPECT_EQ(m.SetEqualizer(2, 11, flat, 0, 0), 1);
  // Modes 1 and 2 are accepted and return 1; mode 0, mode 3 and a null table return 0.
  EXPECT_EQ(m.SetEqualizer(0, 11, flat, 0, 0), 0);
  EXPECT_EQ(m.SetEqualizer(3, 11, flat, 0, 0), 0);
  EXPECT_EQ(m.SetEqualizer(1, 11, nullptr, 0, 0), 0);
}

// Every fixture in kCases is played to its end; each row gives the format and the length in ms
// that GetLength must report.
TEST_F(OggModuleTest, PlaysToTheEndHandingTheOutputExactlyTremorsPcm) {
  const struct {
    const char* name;
    int rate, channels, lengthMs;
  } kCases[] = {{"s44k_q3", 44100, 2, 4000}, {"m8k_q0", 8000, 1, 2000}, {"s48k_q8", 48000, 2, 2000},
                {"m16k_qm1", 16000, 1, 1500}, {"chain_alike", 44100, 2, 2500}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::u16string path = PutOggFixture(device_, c.name);
    // A new BoundDecoder per case starts the recorded counts at zero, so opens, closes and host
    // calls are counted for this fixture alone.
    BoundDecoder bound(OggDecoder, &source_);
    bound.output().keep = true;
    ASSERT_EQ(OggDecoder.Play(path.c_str()), 0);
    // GetLength and the seekable flag are checked as soon as Play returns, before the end of
    // stream.
    EXPECT_EQ(OggDecoder.GetLength(), c.lengthMs);
    EXPECT_EQ(OggDecoder.flags & DEC_FLAG_SEEKABLE, DEC_FLAG_SEEKABLE);
    ASSERT_EQ(bound.WaitForEndOfStream(), 0);
    // Read after the end of stream but before Stop.
    const int position = OggDecoder.GetOutputTime();
    OggDecoder.Stop();

    RecordedOutput& out = bound.output();
    RecordedHost& host = bound.host();
    // The reference is the fixture decoded straight through Tremor from the host file; the
    // module's output must match it byte for byte.
    const Pcm want = PlainDecode(OggFixturePath(c.name));
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(out.pcm == want) << "got " << out.pcm.size() << " bytes for Tremor's " << want.size();
    EXPECT_EQ(out.opens, 1);
    EXPECT_EQ(out.closes, 1);
    // The output is opened for 16-bit samples whatever the fixture's quality, at the fixture's own
    // rate and channels.
    EXPECT_EQ((std::vector<int>{out.rate, out.channels, out.bits}), (std::vector<int>{c.rate, c.channels, 16}));
    EXPECT_EQ(out.volume, OUTPUT_STORED_VALUE);
    EXPECT_EQ(out.pan, OUTPUT_STORED_VALUE);
    // One priority call and one vis de-init per play.
    EXPECT_EQ(host.priorityCalls, 1);
    EXPECT_EQ(host.visDeinitCalls, 1);
    // The visual latency is how long 1 MiB of this PCM lasts at 2 bytes per sample times channels
    // times rate: for 44100 Hz stereo, 1048576000 / 176400 truncates to 5944 ms, and for 8000 Hz
    // mono it is exactly 65536 ms.
    EXPECT_EQ(host.visLatency, static_cast<int>((1LL << 20) * 1000 / (2 * c.channels * c.rate)));
    EXPECT_EQ((std::vector<int>{host.visRate, host.infoRate, host.infoChannels}),
              (std::vector<int>{c.rate, c.rate, c.channels}));
    // Exactly one bit-rate report reaches the host per play.
    ASSERT_EQ(host.statusKbps.size(), 1u);
    // The position the module reached is the samples it handed out, to the millisecond.
    EXPECT_EQ(position, static_cast<int>(want.size() / (2 * c.channels) * 1000 / c.rate));
    ASSERT_FALSE(host.pcmTimestamps.empty());
    // Timestamps of the PCM sent to the host start at 0 and never go backwards.
    EXPECT_EQ(host.pcmTimestamps.front(), 0);
    EXPECT_TRUE(std::is_sorted(host.pcmTimestamps.begin(), host.pcmTimestamps.end()));
  }
}

// The two links differ in format, so the output is opened and closed once per link, and the format
// left on the output and in the host's info is the last link's: 22050 Hz mono.
TEST_F(OggModuleTest, AChainedLinkInAnotherFormatOpensTheOutputAgainForIt) {
  const std::u16string path = PutOggFixture(device_, "chain_formats");
  BoundDecoder bound(OggDecoder, &source_);
  EXPECT_EQ(PlayToEnd(bound, path), 0);
  std::vector<size_t> links;
  // PlainDecode fills links with one entry per chained link.
  const Pcm want = PlainDecode(OggFixturePath("chain_formats"), &links);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_TRUE(bound.output().pcm == want);
  EXPECT_EQ(bound.output().opens, 2);
  EXPECT_EQ(bound.output().closes, 2);
  EXPECT_EQ((std::vector<int>{bound.output().rate, bound.output().channels}), (std::vector<int>{22050, 1}));
  EXPECT_EQ((std::vector<int>{bound.host().infoRate, bound.host().infoChannels}), (std::vector<int>{22050, 1}));
}

// A 64-channel link after a mono one: each read stays within the bytes asked for, whatever the
// link's channels (ASan sees any write past the buffer), and the stream ends at that link.
TEST_F(OggModuleTest, TheReadBudgetHoldsWhenALaterLinkHasManyChannels) {
  const std::u16string path = PutOggFixture(device_, "chain_wide");
  std::vector<size_t> links;
  // links[0] serves as the byte length of the first link's PCM, so first holds exactly what the
  // mono link decodes to.
  const Pcm all = PlainDecode(OggFixturePath("chain_wide"), &links);
  ASSERT_EQ(links.size(), 2u);
  const Pcm first(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(links[0]));
  // The same file runs through the seekable source and through a wrapper that cannot seek; both
  // must stop at the wide link.
  InputSource stream = NotSeekable(source_);
  for (InputSource* source : {&source_, &stream}) {
    SCOPED_TRACE(source == &stream ? "as a stream" : "as a file");
    BoundDecoder bound(OggDecoder, source);
    // wParam 1 means the play stopped early at the link it cannot play, after writing only the
    // first link's PCM and opening the output once.
    EXPECT_EQ(PlayToEnd(bound, path), 1) << "ended early, at the link it cannot play";
    EXPECT_TRUE(bound.output().pcm == first) << bound.output().pcm.size() << " bytes for " << first.size();
    EXPECT_EQ(bound.output().opens, 1);
  }
}

// The rows fit this rule: a bit rate of 0 or below gets 48 KiB per channel; up to 98304 b/s, 32
// KiB per channel; above that, 2 KiB more per channel for each started 14336 b/s, up to 64 KiB per
// channel. For 128000 b/s stereo, 29696 over is 3 steps, so 65536 + 3 × 4096 = 77824.
TEST(OggBuffer, TheBufferGrowsWithTheBitRateInStepsOfTwoKilobytesPerChannel) {
  const struct {
    long bitrate;
    int channels, bytes;
  } kCases[] = {{-1, 1, 49152},    {0, 2, 98304},      {1, 2, 65536},      {98304, 2, 65536},
                {98305, 2, 69632}, {128000, 2, 77824}, {200000, 1, 49152}, {327679, 2, 131072},
                {327680, 1, 65536}, {999999, 2, 131072}};
  for (const auto& c : kCases) EXPECT_EQ(OggBufferBytes(c.bitrate, c.channels), c.bytes) << c.bitrate << " " << c.channels;
}

// A zero-byte file, two fixtures the module cannot play and a path with no file: each Play answers
// -1 without opening the output.
TEST_F(OggModuleTest, FilesItCannotPlayAreRefusedAndLeaveNothingOpen) {
  WriteHostFile(device_.Host("empty.ogg"), {});
  for (const char* name : {"three_channels", "no_vorbis"}) PutOggFixture(device_, name);
  BoundDecoder bound(OggDecoder, &source_);
  for (const char16_t* path : {u"\\three_channels.ogg", u"\\no_vorbis.ogg", u"\\empty.ogg", u"\\missing.ogg"}) {
    EXPECT_EQ(OggDecoder.Play(path), -1) << Narrow(path);
    EXPECT_EQ(bound.output().opens, 0);
  }
  // A null path is refused the same way.
  EXPECT_EQ(OggDecoder.Play(nullptr), -1);
  // Nothing was left behind: the next file plays.
  const std::u16string good = PutOggFixture(device_, "m8k_q0");
  // The same BoundDecoder is reused, so this is the output's first open.
  EXPECT_EQ(PlayToEnd(bound, good), 0);
  EXPECT_TRUE(bound.output().pcm == PlainDecode(OggFixturePath("m8k_q0")));
}

// Its headers read, but no decoder can be set up for them: every read fails, and the stream ends
// in error with nothing played (a retried set-up once decoded with a half-built codebook).
TEST_F(OggModuleTest, AStreamWhoseDecoderCannotBeSetUpEndsInErrorWithNothingPlayed) {
  // Play still answers 0 here; the failure shows only in the end wParam and in the zero bytes
  // written.
  const std::u16string path = PutOggFixture(device_, "overfull_codebook");
  BoundDecoder bound(OggDecoder, &source_);
  EXPECT_EQ(PlayToEnd(bound, path), 1);
  EXPECT_EQ(bound.output().written, 0);
}

TEST_F(OggModuleTest, StopWhileTheOutputIsFullLetsTheThreadEndByItself) {
  const std::u16string path = PutOggFixture(device_, "s44k_q3");
  BoundDecoder bound(OggDecoder, &source_);
  // With no room the thread can never write, so Stop has to end a thread that is waiting on the
  // output, not one that has reached the end of the file.
  bound.output().room = 0;
  ASSERT_EQ(OggDecoder.Play(path.c_str()), 0);
  ASSERT_TRUE(ThreadWaits(bound));
  OggDecoder.Stop();
  EXPECT_EQ(bound.output().written, 0);
  EXPECT_EQ(bound.output().closes, 1);
  EXPECT_FALSE(bound.EndOfStreamPosted()) << "a stopped play reports no end of stream";
  const int calls = bound.output().canWriteCalls;
  OggDecoder.Stop();
  EXPECT_EQ(bound.output().canWriteCalls, calls) << "a second Stop finds no thread";
}

TEST_F(OggModuleTest, PlayWhileAStreamPlaysStopsThatStreamFirst) {
  const std::u16string first = PutOggFixture(device_, "s44k_q3"), second = PutOggFixture(device_, "m8k_q0");
  BoundDecoder bound(OggDecoder, &source_);
  bound.output().keep = true;
  // Room 0 holds the first stream so it is still playing when the second Play comes.
  bound.output().room = 0;
  ASSERT_EQ(OggDecoder.Play(first.c_str()), 0);
  ASSERT_TRUE(ThreadWaits(bound));
  // The second Play closes the first stream's output and de-initialises the visuals before it
  // returns.
  ASSERT_EQ(OggDecoder.Play(second.c_str()), 0);
  EXPECT_EQ(bound.output().closes, 1) << "the first stream's output was closed";
  EXPECT_EQ(bound.host().visDeinitCalls, 1);
  // Opening room lets the second stream run to its end; the first wrote nothing, so the kept PCM
  // is the second file's alone.
  bound.output().room = 1 << 20;
  EXPECT_EQ(bound.WaitForEndOfStream(), 0);
  OggDecoder.Stop();
  EXPECT_TRUE(bound.output().pcm == PlainDecode(OggFixturePath("m8k_q0")));
  EXPECT_EQ((std::vector<int>{bound.output().opens, bound.output().closes}), (std::vector<int>{2, 2}));
}

// Each target is set while room is 0, so no PCM comes before the seek; the output must record one
// flush at the target and then exactly what PlainDecode gives when it seeks there.
TEST_F(OggModuleTest, SeeksLandWhereTremorsOwnSeekDoes) {
  for (int target : {0, 1234, 3999}) {
    SCOPED_TRACE(target);
    const std::u16string path = PutOggFixture(device_, "s44k_q3");
    BoundDecoder bound(OggDecoder, &source_);
    bound.output().keep = true;
    bound.output().room = 0;
    ASSERT_EQ(OggDecoder.Play(path.c_str()), 0);
    OggDecoder.SetOutputTime(target);
    ASSERT_TRUE(bound.WaitForFlushes());
    bound.output().room = 1 << 20;
    ASSERT_EQ(bound.WaitForEndOfStream(), 0);
    OggDecoder.Stop();
    EXPECT_EQ(bound.output().flushedAt, std::vector<int>{target});
    EXPECT_TRUE(bound.output().pcm == PlainDecode(OggFixturePath("s44k_q3"), nullptr, target));
  }
}

TEST_F(OggModuleTest, ASeekAfterTheLastBlockPlaysOnFromTheTarget) {
  const std::u16string path = PutOggFixture(device_, "m8k_q0");
  const Pcm whole = PlainDecode(OggFixturePath("m8k_q0"));
  BoundDecoder bound(OggDecoder, &source_);
  bound.output().keep = true;
  bound.output().playing = 1;  // the device still plays what it holds: the thread waits at the end
  ASSERT_EQ(OggDecoder.Play(path.c_str()), 0);
  // Waits, for about 6 s at most, until every byte of the file has been written.
  for (int i = 0; i < 3000 && bound.output().written < static_cast<long long>(whole.size()); ++i) Sleep(2);
  ASSERT_EQ(bound.output().written, static_cast<long long>(whole.size()));
  // The thread is now polling the output at the end and has posted no end of stream, so a seek
  // still finds it.
  ASSERT_TRUE(ThreadWaits(bound));
  EXPECT_FALSE(bound.EndOfStreamPosted());
  // A seek to 700 ms plays on from there, adding what PlainDecode gives from 700 ms after the
  // whole file.
  OggDecoder.SetOutputTime(700);
  const Pcm rest = PlainDecode(OggFixturePath("m8k_q0"), nullptr, 700);
  for (int i = 0; i < 3000 && bound.output().pcm.size() < whole.size() + rest.size(); ++i) Sleep(2);
  // With playing back at 0, the thread can post its end of stream.
  bound.output().playing = 0;
  ASSERT_EQ(bound.WaitForEndOfStream(), 0);
  OggDecoder.Stop();
  Pcm want = whole;
  want.insert(want.end(), rest.begin(), rest.end());
  EXPECT_TRUE(bound.output().pcm == want);
}

// A source that claims it can seek but fails every seek: Tremor is told so (not "done"), reads it
// as a stream, and a seek asked of the module then fails without moving the position.
TEST_F(OggModuleTest, SeeksTheSourceFailsAreFailuresAndPlaybackGoesOn) {
  const std::u16string path = PutOggFixture(device_, "s44k_q3");
  InputSource failing = SeeksFail(source_);
  BoundDecoder bound(OggDecoder, &failing);
  bound.output().keep = true;
  bound.output().room = 0;
  ASSERT_EQ(OggDecoder.Play(path.c_str()), 0);
  EXPECT_EQ(OggDecoder.GetLength(), 0) << "no length is known of what cannot be sought";
  // Asked while room is 0, before any PCM is written; the output must record no flush and still
  // receive the whole file.
  OggDecoder.SetOutputTime(2000);
  bound.output().room = 1 << 20;
  ASSERT_EQ(bound.WaitForEndOfStream(), 0);
  OggDecoder.Stop();
  EXPECT_TRUE(bound.output().flushedAt.empty()) << "nothing flushed for a seek that did not happen";
  EXPECT_TRUE(bound.output().pcm == PlainDecode(OggFixturePath("s44k_q3")));
}

TEST_F(OggModuleTest, ASourceThatCannotSeekPlaysWithoutALengthAndKeepsItsFlagsWord) {
  const std::u16string path = PutOggFixture(device_, "s44k_q3"), other = PutOggFixture(device_, "tagged");
  // This wrapper cannot seek at all, unlike the failing one above, which claims it can.
  InputSource stream = NotSeekable(source_);
  BoundDecoder bound(OggDecoder, &stream);
  bound.output().keep = true;
  bound.output().room = 0;
  ASSERT_EQ(OggDecoder.Play(path.c_str()), 0);
  EXPECT_EQ(OggDecoder.GetLength(), 0) << "unknown, not Tremor's error code";
  EXPECT_EQ(OggDecoder.flags & DEC_FLAG_SEEKABLE, 0);
  // Titles and tags of another file, through a source that can seek, leave the word alone.
  InputSource reader = MakeFileSource();
  WCHAR title[MAX_PATH];
  int length = 0;
  // Both calls read the other file through their own seekable reader while the stream plays.
  OggDecoder.GetFileInfo(&reader, other.c_str(), title, &length);
  ItemHolder item;
  EXPECT_EQ(ReadVorbisComments(&reader, other.c_str(), item), 0);
  EXPECT_EQ(OggDecoder.flags & DEC_FLAG_SEEKABLE, 0) << "the word belongs to the file that plays";
  // The reader made here is released here.
  reader.Release(&reader);
  bound.output().room = 1 << 20;
  ASSERT_EQ(bound.WaitForEndOfStream(), 0);
  OggDecoder.Stop();
  EXPECT_TRUE(bound.output().pcm == PlainDecode(OggFixturePath("s44k_q3")));
}

// What the stream object hears of pauses (control 0x80000, a 4-byte flag).
std::vector<DWORD> g_sourcePauses;
// Records only control 0x80000 with a 4-byte payload, into a global because the hook is a plain
// function with no context of its own; it answers 0 to every control.
int RecordPause(InputSource*, UINT id, void* in, UINT size, void*, UINT) {
  if (id == 0x80000 && in && size == sizeof(DWORD)) g_sourcePauses.push_back(*static_cast<DWORD*>(in));
  return 0;
}

TEST_F(OggModuleTest, PausesAreReportedAndReachTheSourceAndStopClearsThem) {
  const std::u16string path = PutOggFixture(device_, "s44k_q3");
  // A copy of the file source with only its control hook replaced.
  InputSource told = source_;
  told.Control = RecordPause;
  g_sourcePauses.clear();
  BoundDecoder bound(OggDecoder, &told);
  bound.output().room = 0;
  ASSERT_EQ(OggDecoder.Play(path.c_str()), 0);
  EXPECT_EQ(OggDecoder.IsPaused(), 0);
  OggDecoder.Pause();
  EXPECT_EQ(OggDecoder.IsPaused(), 1);
  OggDecoder.UnPause();
  EXPECT_EQ(OggDecoder.IsPaused(), 0);
  OggDecoder.Pause();
  OggDecoder.Stop();
  // Stop clears the paused state without telling the source: the source heard only the two pauses
  // and the one resume.
  EXPECT_EQ(OggDecoder.IsPaused(), 0);
  EXPECT_EQ(g_sourcePauses, (std::vector<DWORD>{1, 0, 1}));
}

}  // namespace
