// The WAVE decoder's record as the core binds it: its fixed slots, plays to the end with the
// output format it chooses, the end-of-data cut, seeks, Stop (which drops a seek not yet taken),
// titles and lengths, ".snd" files, and files that must fail cleanly instead of playing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "decoder_test_support.h"
#include "file_source.h"
#include "mp3_test_support.h"
#include "wave_decoder.h"
#include "wave_test_support.h"

namespace {

using namespace zbtest;

// Each test gets a fresh file source and an initialised WaveDecoder, and TearDown calls Quit
// before the base teardown, the reverse of SetUp's order.
class WaveModuleTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    source_ = MakeFileSource();
    WaveDecoder.Init();
  }
  void TearDown() override {
    WaveDecoder.Quit();
    DeviceTest::TearDown();
  }
  // Stores the bytes in the host-side file behind `name` and returns the path the decoder is given
  // for that same file.
  std::u16string Write(const std::string& name, const Bytes& bytes) {
    WriteHostFile(device_.Host(name), bytes);
    return DevicePath(name);
  }
  // A file of 16-bit stereo at 44.1 kHz holding `samples`.
  std::u16string WriteStereo(const std::string& name, const Bytes& samples) {
    // The builder's PCM "fmt " chunk gives 2 channels, 44100 Hz and 16 bits, and the data chunk
    // carries `samples` byte for byte.
    return Write(name, RiffBuilder().Format(WAVE_FORMAT_PCM, 2, 44100, 16).Data(samples).Build());
  }
  // Plays into an output that takes nothing, until the thread waits for room (bounded).
  bool PlayHeld(const std::u16string& path, CaptureOutput& out) {
    // With no room the decoding thread cannot write anything, so it keeps asking the output for
    // space; the first such call shows that it has opened the file and reached the output.
    out->room = 0;
    if (WaveDecoder.Play(path.c_str()) != 0) return false;
    // Polls at most 3000 times with Sleep(5), so a thread that never reaches the output makes the
    // helper return false instead of hanging the test.
    for (int i = 0; i < 3000 && out->canWriteCalls == 0; ++i) Sleep(5);
    return out->canWriteCalls > 0;
  }
  // Plays a file to its end into the captured output; false when Play refused it.
  bool PlayToEnd(const std::u16string& path, CapturedOutput* out = nullptr) {
    // The binding and the capture are locals, so they live only for this one play.
    BoundDecoder bound(WaveDecoder, &source_);
    CaptureOutput capture(&WaveDecoder.outModule);
    // A refused file must fail before the output is opened.
    if (WaveDecoder.Play(path.c_str()) != 0) {
      EXPECT_EQ(capture->opens, 0);
      return false;
    }
    // Waiting for end of stream before Stop means every byte has already been written, so
    // Written() is the whole output.
    EXPECT_EQ(bound.WaitForEndOfStream(), 0);
    WaveDecoder.Stop();
    // The fields are copied now because `capture` is destroyed when the helper returns.
    if (out) {
      out->rate = capture->rate, out->channels = capture->channels, out->bits = capture->bits;
      out->written = capture->Written();
      out->flushedAt = capture->flushedAt;
    }
    return true;
  }
  InputSource source_;
};

TEST_F(WaveModuleTest, TheRecordAnswersItsFixedSlots) {
  DecModule& m = WaveDecoder;
  EXPECT_EQ(m.version, 1);
  EXPECT_EQ(std::u16string(m.description), u"Kestrane WAVE Decoder");
  EXPECT_EQ(std::u16string(m.fileExtensions), u"*.WAV");
  EXPECT_EQ(m.IsOurFile(u"\\Music\\a.wav"), 0);
  EXPECT_EQ(m.SetEqualizer, nullptr) << "the host's equaliser works on its output";
  EXPECT_EQ(m.GetContentType, nullptr);
  EXPECT_EQ(m.GetMimeType, nullptr);
  EXPECT_EQ(m.Command(1, nullptr, 0, nullptr, 0), -1);
  EXPECT_EQ(static_cast<DWORD>(m.Slot19()), 0x80004005u);
  // The stream-info slot must point at ReadWaveInfo itself.
  EXPECT_EQ(m.ReadStreamInfo, &ReadWaveInfo);
}

TEST_F(WaveModuleTest, SixteenBitStereoPlaysUnchangedThroughTheHostCallbacks) {
  // 44100 frames of 16-bit stereo make one second, 176400 bytes.
  const Bytes samples = Samples16(44100, 2, 1);
  const std::u16string path = WriteStereo("play.wav", samples);
  BoundDecoder bound(WaveDecoder, &source_);
  CaptureOutput out(&WaveDecoder.outModule);
  ASSERT_EQ(WaveDecoder.Play(path.c_str()), 0);
  // 44100 frames at 44100 Hz give a length of 1000 ms.
  EXPECT_EQ(WaveDecoder.GetLength(), 1000);
  EXPECT_EQ(WaveDecoder.flags, DEC_FLAG_SEEKABLE);
  ASSERT_EQ(bound.WaitForEndOfStream(), 0);
  WaveDecoder.Stop();
  // A format the output can take is passed on unchanged, with no resampling and no change of
  // width.
  EXPECT_EQ((std::vector<int>{out->rate, out->channels, out->bits}), (std::vector<int>{44100, 2, 16}));
  EXPECT_TRUE(out->Written() == samples) << "every sample, nothing else";
  EXPECT_EQ(out->closes, 1);
  RecordedHost& host = bound.host();
  EXPECT_EQ(host.priorityCalls, 1);
  EXPECT_EQ(host.visDeinitCalls, 1);
  EXPECT_EQ(host.visRate, 44100);
  EXPECT_EQ(host.visLatency, 1000) << "the output's buffer holds more than a second";
  EXPECT_EQ((std::vector<int>{host.infoRate, host.infoChannels}), (std::vector<int>{44100, 2}));
  // 44100 Hz × 2 channels × 16 bits = 1411200 bit/s, reported once as 1411 kbps.
  EXPECT_EQ(host.statusKbps, std::vector<int>{1411});
  ASSERT_FALSE(host.pcmTimestamps.empty());
  EXPECT_EQ(host.pcmTimestamps.front(), 0);
  EXPECT_EQ(WaveDecoder.GetOutputTime(), 0) << "Stop starts the position again";
}

// Each row pairs a source format with the format the output must be opened at. Rates above 44100
// Hz come down to 44100, 32000 goes to 22050, 16000 to 11025, and 6000 goes up to 8000. 24-bit
// samples, 8-bit samples at 32000 Hz, A-law and mu-law all become 16 bits, while 8-bit samples at
// 22050 Hz stay 8 bits.
TEST_F(WaveModuleTest, OutputFormatsFollowTheSourceFormat) {
  const struct {
    WORD tag, channels;
    DWORD rate;
    WORD bits;
    int outRate, outChannels, outBits;
  } kCases[] = {
      {WAVE_FORMAT_PCM, 2, 48000, 16, 44100, 2, 16},  {WAVE_FORMAT_PCM, 2, 32000, 16, 22050, 2, 16},
      {WAVE_FORMAT_PCM, 1, 16000, 16, 11025, 1, 16},  {WAVE_FORMAT_PCM, 1, 8000, 16, 8000, 1, 16},
      {WAVE_FORMAT_PCM, 1, 6000, 16, 8000, 1, 16},    {WAVE_FORMAT_PCM, 2, 96000, 24, 44100, 2, 16},
      {WAVE_FORMAT_PCM, 2, 44100, 24, 44100, 2, 16},  {WAVE_FORMAT_PCM, 1, 32000, 8, 22050, 1, 16},
      {WAVE_FORMAT_PCM, 1, 22050, 8, 22050, 1, 8},    {WAVE_FORMAT_ALAW, 1, 8000, 8, 8000, 1, 16},
      {WAVE_FORMAT_MULAW, 2, 22050, 8, 22050, 2, 16},
  };
  for (const auto& c : kCases) {
    // A tenth of a second of frames at the source rate, for example 4800 frames at 48000 Hz.
    const int frames = static_cast<int>(c.rate / 10);
    // Bytes = frames × channels × bits / 8, all 0x40; for example 4800 × 2 × 16 / 8 = 19200.
    const Bytes samples(static_cast<size_t>(frames) * c.channels * c.bits / 8, 0x40);
    const std::u16string path =
        Write("format.wav", RiffBuilder().Format(c.tag, c.channels, c.rate, c.bits).Data(samples).Build());
    CapturedOutput out;
    ASSERT_TRUE(PlayToEnd(path, &out)) << c.rate;
    EXPECT_EQ((std::vector<int>{out.rate, out.channels, out.bits}),
              (std::vector<int>{c.outRate, c.outChannels, c.outBits}))
        << "tag " << c.tag << ", " << c.rate << " Hz " << c.bits << " bits";
    // The expected output frame count is frames × outRate / rate, rounded up. At 16000 Hz this is
    // 1600 × 11025 / 16000 = 1102.5, so 1103 frames; at 6000 Hz it is 600 × 8000 / 6000 = 800
    // frames.
    const size_t outFrames = (static_cast<size_t>(frames) * c.outRate + c.rate - 1) / c.rate;
    // Output bytes = outFrames × outChannels × outBits / 8; for the 16000 Hz row that is 1103 × 1
    // × 2 = 2206.
    EXPECT_EQ(out.written.size(), outFrames * c.outChannels * c.outBits / 8) << c.rate << " Hz " << c.bits << " bits";
  }
}

// Every file wraps the same samples: a LIST chunk after the data, odd-sized chunks before it,
// stray bytes after the RIFF form, or two "fmt " chunks.
TEST_F(WaveModuleTest, OnlyTheDataChunksBytesArePlayed) {
  const Bytes samples = Samples16(4410, 1, 2);
  const struct {
    const char* name;
    Bytes file;
  } kFiles[] = {
      {"list_after.wav",
       RiffBuilder().Format(WAVE_FORMAT_PCM, 1, 44100, 16).Data(samples).List("INFO", {{"INAM", "Not audio"}}).Build()},
      {"odd_before.wav", RiffBuilder()
                             .Chunk("junk", Bytes(7, 0x55))
                             .Format(WAVE_FORMAT_PCM, 1, 44100, 16)
                             .Chunk("odd ", Bytes(3, 0x77))
                             .Data(samples)
                             .Build()},
      {"trailing.wav", RiffBuilder().Format(WAVE_FORMAT_PCM, 1, 44100, 16).Data(samples).Raw(Bytes(999, 0x66)).Build()},
      {"two_formats.wav",
       RiffBuilder().Format(WAVE_FORMAT_PCM, 2, 8000, 8).Format(WAVE_FORMAT_PCM, 1, 44100, 16).Data(samples).Build()},
  };
  for (const auto& f : kFiles) {
    CapturedOutput out;
    ASSERT_TRUE(PlayToEnd(Write(f.name, f.file), &out)) << f.name;
    // In two_formats.wav the later mono 44100 Hz "fmt " chunk must win over the earlier 8000 Hz
    // one.
    EXPECT_EQ(out.rate, 44100) << f.name;
    EXPECT_TRUE(out.written == samples) << f.name << ": " << out.written.size() << " bytes";
  }
}

// The data chunk's size is only a claim: one of 0 or 0xFFFFFFFF (a stream's header), or one past
// the file's end, plays what the file holds after the header.
TEST_F(WaveModuleTest, DataSizesAreBoundedByTheFile) {
  // 2205 frames of 16-bit stereo make 8820 bytes.
  const Bytes samples = Samples16(2205, 2, 4);
  // The three stated sizes are zero, all ones, and 1000 bytes more than the file holds; each must
  // still play exactly the real samples.
  for (int64_t stated : {int64_t{0}, int64_t{0xFFFFFFFF}, static_cast<int64_t>(samples.size() + 1000)}) {
    CapturedOutput out;
    const Bytes file = RiffBuilder().Format(WAVE_FORMAT_PCM, 2, 44100, 16).Data(samples, stated).Build();
    ASSERT_TRUE(PlayToEnd(Write("sized.wav", file), &out)) << stated;
    EXPECT_TRUE(out.written == samples) << stated << ": " << out.written.size();
  }
}

TEST_F(WaveModuleTest, SndFilesPlayInWaveOrder) {
  const Bytes le = Samples16(8000, 1, 5);
  Bytes be(le.size());
  // Swaps each byte pair, so `be` holds the same 16-bit samples big-endian, as .snd files store
  // them.
  for (size_t i = 0; i < le.size(); i += 2) be[i] = le[i + 1], be[i + 1] = le[i];
  // Signed 8-bit bytes must come out as unsigned 8-bit with the top bit flipped: 0x00→0x80,
  // 0x7F→0xFF, 0x80→0x00, 0xFF→0x7F.
  const Bytes signed8 = {0x00, 0x7F, 0x80, 0xFF};
  const struct {
    const char* name;
    Bytes file;
    Bytes want;
    int bits;
  } kFiles[] = {
      {"be16.snd", SndFile(3, 44100, 1, be), le, 16},
      {"to_end.au", SndFile(3, 44100, 1, be, 0xFFFFFFFF), le, 16},
      {"offset.snd", SndFile(3, 44100, 1, be, 0, 40), le, 16},
      {"signed8.snd", SndFile(2, 22050, 1, signed8), {0x80, 0xFF, 0x00, 0x7F}, 8},
  };
  for (const auto& f : kFiles) {
    CapturedOutput out;
    ASSERT_TRUE(PlayToEnd(Write(f.name, f.file), &out)) << f.name;
    EXPECT_EQ(out.bits, f.bits) << f.name;
    EXPECT_TRUE(out.written == f.want) << f.name << ": " << out.written.size() << " bytes";
  }
  CapturedOutput mulaw;
  ASSERT_TRUE(PlayToEnd(Write("mulaw.au", SndFile(1, 8000, 1, {0x00, 0x80, 0xFF})), &mulaw));
  // Each mu-law byte becomes one little-endian 16-bit sample: 0x00→0x8284, 0x80→0x7D7C, 0xFF→0.
  EXPECT_EQ(mulaw.written, (Bytes{0x84, 0x82, 0x7C, 0x7D, 0x00, 0x00}));
}

// The seek is made while the output is held, so the first bytes written already come from the
// target.
TEST_F(WaveModuleTest, ASeekRestartsAtItsBlockAndReportsItsTargetUntilTaken) {
  const Bytes samples = Samples16(44100, 2, 6);
  BoundDecoder bound(WaveDecoder, &source_);
  CaptureOutput out(&WaveDecoder.outModule);
  ASSERT_TRUE(PlayHeld(WriteStereo("seek.wav", samples), out));  // nothing is written before the seek
  WaveDecoder.SetOutputTime(250);
  // Until the thread takes the seek, the reported position is the requested target, not the
  // playing position.
  EXPECT_EQ(WaveDecoder.GetOutputTime(), 250);
  // Room opens up, so the held thread runs again, takes the seek and then plays to the end.
  out->room = 1 << 20;
  ASSERT_EQ(bound.WaitForEndOfStream(), 0);
  WaveDecoder.Stop();
  // Exactly one flush, made at the 250 ms target.
  EXPECT_EQ(out->flushedAt, std::vector<int>{250});
  // 176400 × 250 / 1000 = 44100 bytes, which is 11025 whole 4-byte frames, so the cut falls on a
  // frame boundary.
  const size_t from = 176400 * 250 / 1000;  // bytes per second x 0.25 s, whole frames
  EXPECT_TRUE(out->Written() == Bytes(samples.begin() + static_cast<long>(from), samples.end()))
      << out->Written().size() << " bytes after the seek";
}

// A seek asked for while the output was full, then Stop before the thread took it: the next file
// starts at its beginning.
TEST_F(WaveModuleTest, StopDropsASeekThatWasNotTaken) {
  // The first file is one second long and the second is half a second, with different contents, so
  // a leftover seek would show up in the bytes written.
  const Bytes first = Samples16(44100, 2, 7), second = Samples16(22050, 2, 8);
  BoundDecoder bound(WaveDecoder, &source_);
  CaptureOutput out(&WaveDecoder.outModule);
  ASSERT_TRUE(PlayHeld(WriteStereo("a.wav", first), out));
  WaveDecoder.SetOutputTime(500);
  WaveDecoder.Stop();
  // Stop must not let the stopped thread post end of stream.
  EXPECT_FALSE(bound.EndOfStreamPosted());
  EXPECT_EQ(WaveDecoder.GetOutputTime(), 0);
  // The old thread may still flush before it sees Stop, so the count is taken here; the second
  // file must add no flush of its own.
  const size_t flushes = out->flushedAt.size();  // the old file's thread may have taken it
  out->room = 1 << 20;
  ASSERT_EQ(WaveDecoder.Play(WriteStereo("b.wav", second).c_str()), 0);
  ASSERT_EQ(bound.WaitForEndOfStream(), 0);
  WaveDecoder.Stop();
  EXPECT_EQ(out->flushedAt.size(), flushes) << "the old seek reached the new file";
  // The second file plays from its first byte to its last.
  EXPECT_TRUE(out->Written() == second) << out->Written().size() << " bytes of " << second.size();
}

TEST_F(WaveModuleTest, PauseReachesTheOutputAndIsReported) {
  BoundDecoder bound(WaveDecoder, &source_);
  CaptureOutput out(&WaveDecoder.outModule);
  ASSERT_TRUE(PlayHeld(WriteStereo("pause.wav", Samples16(8000, 2, 9)), out));
  WaveDecoder.Pause();
  EXPECT_EQ(WaveDecoder.IsPaused(), 1);
  WaveDecoder.UnPause();
  EXPECT_EQ(WaveDecoder.IsPaused(), 0);
  WaveDecoder.Pause();
  WaveDecoder.Stop();
  EXPECT_EQ(WaveDecoder.IsPaused(), 0) << "Stop ends the pause";
  // The output sees each Pause and UnPause in order, and the Stop adds no pause change of its own.
  EXPECT_EQ(out->pauses, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(out->closes, 1);
}

// Titles drop the directory and the extension.
TEST_F(WaveModuleTest, TitlesAreFileNamesAndLengthsComeFromTheFormat) {
  const std::u16string wav =
      Write("Song Name.wav", RiffBuilder().Format(WAVE_FORMAT_PCM, 2, 22050, 16).Data(Samples16(11025, 2, 1)).Build());
  // 16000 bytes at 8000 Hz, which would be a second of sound if it were counted.
  const std::u16string snd = Write("Other.snd", SndFile(3, 8000, 1, Bytes(16000, 0)));
  const std::u16string late =
      Write("late.wav", RiffBuilder().Data(Bytes(100, 0)).Format(WAVE_FORMAT_PCM, 1, 8000, 8).Build());
  const struct {
    std::u16string path;
    const char16_t* title;
    int length;
  } kCases[] = {
      {wav, u"Song Name", static_cast<int>((44100LL + 44) * 1000 / 88200)},  // the whole file at the byte rate
      {snd, u"Other", -1},                                                   // ".snd" files get no length here
      {late, u"late", -1},                                                   // "data" before "fmt "
      {u"\\missing.wav", u"missing", -1},
  };
  for (const auto& c : kCases) {
    // The title starts as "unchanged" so the test can see that GetFileInfo writes it even for a
    // missing file; the length starts at -1 and must stay there where no length is given.
    WCHAR title[MAX_PATH] = u"unchanged";
    int length = -1;
    WaveDecoder.GetFileInfo(&source_, c.path.c_str(), title, &length);
    EXPECT_EQ(std::u16string(title), c.title);
    EXPECT_EQ(length, c.length) << Narrow(c.path);
  }
}

// None of these plays, and none opens the output or leaves the file open.
TEST_F(WaveModuleTest, BadFilesFailCleanly) {
  // 100 frames of 16-bit mono, 200 bytes, used as the data in every bad file.
  const Bytes samples = Samples16(100, 1, 1);
  const struct {
    const char* name;
    Bytes file;
  } kFiles[] = {
      {"empty.wav", {}},
      {"short.wav", {'R', 'I', 'F', 'F', 0, 0}},
      {"not_riff.wav", Bytes(100, 0x20)},
      {"not_wave.wav",
       [] {
         Bytes b = RiffBuilder().Format(1, 1, 8000, 16).Build();
         // Byte 8 is the first letter of the form type after "RIFF" and the 4-byte size, so the
         // form is no longer "WAVE".
         b[8] = 'A';
         return b;
       }()},
      {"no_data.wav", RiffBuilder().Format(WAVE_FORMAT_PCM, 1, 8000, 16).Build()},
      {"no_format.wav", RiffBuilder().Data(samples).Build()},
      {"data_first.wav", RiffBuilder().Data(samples).Format(WAVE_FORMAT_PCM, 1, 8000, 16).Build()},
      {"short_fmt.wav", RiffBuilder().Chunk("fmt ", FormatBody(1, 1, 8000, 16), 40).Build()},
      {"huge_fmt.wav", RiffBuilder().Chunk("fmt ", FormatBody(1, 1, 8000, 16), 0x7FFFFFF0).Data(samples).Build()},
      {"chunk_past_end.wav",
       RiffBuilder().Format(WAVE_FORMAT_PCM, 1, 8000, 16).Chunk("junk", Bytes(8, 0), 0x10000000).Data(samples).Build()},
      {"pcm32.wav", RiffBuilder().Format(WAVE_FORMAT_PCM, 1, 8000, 32).Data(samples).Build()},
      {"float.wav", RiffBuilder().Format(WAVE_FORMAT_IEEE_FLOAT, 1, 8000, 32).Data(samples).Build()},
      {"gsm.wav", RiffBuilder().Format(WAVE_FORMAT_GSM610, 1, 8000, 0).Data(samples).Build()},
      {"six.wav", RiffBuilder().Format(WAVE_FORMAT_PCM, 6, 44100, 16).Data(samples).Build()},
      {"g721.snd", SndFile(23, 8000, 1, samples)},
      {"unknown.snd", SndFile(27, 8000, 1, samples)},
      {"offset_past_end.snd",
       [&] {
         Bytes b = SndFile(3, 8000, 1, samples);
         // Byte 5 lies inside the big-endian data offset that follows the 4-byte magic, so setting
         // it to 0x10 moves the offset far beyond the file's end.
         b[5] = 0x10;
         return b;
       }()},
      {"short.snd", Bytes{'.', 's', 'n', 'd', 0, 0, 0, 24, 0, 0}},
  };
  // One binding serves every file, so `opens` must still be zero after the last one.
  BoundDecoder bound(WaveDecoder, &source_);
  CaptureOutput out(&WaveDecoder.outModule);
  for (const auto& f : kFiles) {
    EXPECT_EQ(WaveDecoder.Play(Write(f.name, f.file).c_str()), -1) << f.name;
    EXPECT_EQ(out->opens, 0) << f.name;
    // A null source state after the refusal means the decoder closed the file again.
    EXPECT_EQ(source_.state, nullptr) << f.name << " was left open";
  }
  EXPECT_EQ(WaveDecoder.Play(u"\\missing.wav"), -1);
  // A missing file and a null path are refused the same way as bad contents.
  EXPECT_EQ(WaveDecoder.Play(nullptr), -1);
}

// The extensible header (tag 0xFFFE) with a subformat GUID of the PCM family whose first word is
// `subTag`: valid bits, channel mask, then the GUID.
Bytes ExtensibleBody(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t subTag) {
  // After the plain format body come the count of extra bytes (22 = 2 + 4 + 16), the valid bits,
  // the channel mask, the subformat's first word as a 4-byte value, and then the GUID's other
  // twelve bytes.
  Bytes body = FormatBody(0xFFFE, channels, rate, bits);
  PutLe(&body, 22, 2);
  PutLe(&body, bits, 2);
  PutLe(&body, channels == 2 ? 3 : 4, 4);
  PutLe(&body, subTag, 4);
  for (uint8_t b : {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) body.push_back(b);
  return body;
}

// Recorders write 24-bit PCM with the extensible header: its PCM subformat plays exactly as the
// same samples under a plain PCM header; another subformat is still refused.
TEST_F(WaveModuleTest, ExtensibleHeadersOfPcmPlayAsThatPcm) {
  // The file is made by the external sox program, which must be on the path; a nonzero exit fails
  // the test at once.
  const std::filesystem::path made = device_.Host("sox24.wav");
  const std::string command = "sox -q -n -r 44100 -c 2 -b 24 '" + made.string() + "' synth 0.2 sine 440 sine 660";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const Bytes file = ReadHostFile(made);
  ASSERT_GT(file.size(), 64u);
  // Bytes 20 and 21 hold the format tag, read little-endian, when "fmt " is the first chunk after
  // the 12-byte RIFF header.
  ASSERT_EQ(file[20] | file[21] << 8, 0xFFFE) << "sox writes 24 bits with the extensible header";
  // The same data chunk under a plain 24-bit PCM header.
  auto sizeAt = [&file](size_t at) {
    return size_t{file[at]} | size_t{file[at + 1]} << 8 | size_t{file[at + 2]} << 16 | size_t{file[at + 3]} << 24;
  };
  // Walks the chunks from offset 12; each step skips the 8-byte header plus the size rounded up to
  // an even number, so a chunk of size 41 moves the walk by 50 bytes.
  size_t data = 12;
  while (data + 8 <= file.size() && std::string(file.begin() + data, file.begin() + data + 4) != "data")
    data += 8 + ((sizeAt(data + 4) + 1) & ~size_t{1});
  // The "data" header must lie wholly inside the file; the rest of the file after it is taken as
  // the samples.
  ASSERT_LT(data + 8, file.size());
  const Bytes samples(file.begin() + data + 8, file.end());
  CapturedOutput plain, extensible, handMade;
  ASSERT_TRUE(PlayToEnd(Write("plain24.wav", RiffBuilder().Format(WAVE_FORMAT_PCM, 2, 44100, 24).Data(samples).Build()), &plain));
  ASSERT_TRUE(PlayToEnd(DevicePath("sox24.wav"), &extensible)) << "refused";
  EXPECT_EQ((std::vector<int>{extensible.rate, extensible.channels, extensible.bits}), (std::vector<int>{44100, 2, 16}));
  // Each 3-byte sample becomes 2 bytes, so the output is two thirds of the data size.
  EXPECT_EQ(extensible.written.size(), samples.size() / 3 * 2);
  EXPECT_TRUE(extensible.written == plain.written) << "plays as the PCM it names";
  const Bytes pcm16 = Samples16(2205, 1, 9);
  // A 16-bit mono extensible header with the PCM subformat must pass its samples through
  // unchanged.
  ASSERT_TRUE(PlayToEnd(Write("ext16.wav", RiffBuilder().Chunk("fmt ", ExtensibleBody(1, 22050, 16, WAVE_FORMAT_PCM)).Data(pcm16).Build()), &handMade));
  EXPECT_TRUE(handMade.written == pcm16);

  BoundDecoder bound(WaveDecoder, &source_);
  CaptureOutput out(&WaveDecoder.outModule);
  // Subformats other than PCM are refused before the output is opened.
  for (uint16_t subTag : {uint16_t{WAVE_FORMAT_IEEE_FLOAT}, uint16_t{0x55}}) {
    const Bytes other = RiffBuilder().Chunk("fmt ", ExtensibleBody(2, 44100, 32, subTag)).Data(Bytes(800, 0)).Build();
    EXPECT_EQ(WaveDecoder.Play(Write("other.wav", other).c_str()), -1) << "subformat " << subTag;
    EXPECT_EQ(out->opens, 0);
  }
}

// A zero in the format is repaired, so the file plays as mono or at 8000 Hz instead of stalling.
TEST_F(WaveModuleTest, ZeroChannelsOrRatePlayRepaired) {
  const Bytes samples = Samples16(800, 1, 3);
  const struct {
    const char* name;
    Bytes body;
    int rate, channels;
  } kFiles[] = {
      {"no_channels.wav", FormatBody(WAVE_FORMAT_PCM, 0, 22050, 16, 0, 0), 22050, 1},
      {"no_rate.wav", FormatBody(WAVE_FORMAT_PCM, 1, 0, 16, 2, 0), 8000, 1},
  };
  // A zero channel count plays as mono and a zero rate plays at 8000 Hz, with the samples
  // themselves unchanged.
  for (const auto& f : kFiles) {
    CapturedOutput out;
    ASSERT_TRUE(PlayToEnd(Write(f.name, RiffBuilder().Chunk("fmt ", f.body).Data(samples).Build()), &out)) << f.name;
    EXPECT_EQ((std::vector<int>{out.rate, out.channels, out.bits}), (std::vector<int>{f.rate, f.channels, 16}))
        << f.name;
    EXPECT_TRUE(out.written == samples) << f.name;
  }
}

TEST_F(WaveModuleTest, StopWhileTheOutputIsFullLetsTheThreadEndByItself) {
  BoundDecoder bound(WaveDecoder, &source_);
  CaptureOutput out(&WaveDecoder.outModule);
  // The thread is left waiting for room when Stop arrives, with nothing written yet.
  ASSERT_TRUE(PlayHeld(WriteStereo("held.wav", Samples16(44100, 2, 2)), out));
  WaveDecoder.Stop();
  EXPECT_TRUE(out->Written().empty());
  EXPECT_FALSE(bound.EndOfStreamPosted());
  WaveDecoder.Stop();  // a second Stop finds nothing to do
  // The output has been closed twice, once for each Stop.
  EXPECT_EQ(out->closes, 2);
}

}  // namespace
