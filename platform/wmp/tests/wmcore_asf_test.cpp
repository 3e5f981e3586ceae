// ASF media in the runtime, over files made by ffmpeg: a video's frame size and its media class
// attribute come from the header, its WMA sound reads to the stated length, a seek lands inside
// it; cut and damaged files are refused or end early, never read past what they hold.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/test_device.h"
#include "wmcore.h"

namespace {

std::u16string DevicePath(const std::string& name) { return u"\\" + std::u16string(name.begin(), name.end()); }

class WmcoreAsfTest : public ::testing::Test {
 protected:
  bool Make(const std::string& name, const std::string& args) {
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -y " + args + " '" + device_.Host(name).string() + "'";
    return std::system(command.c_str()) == 0;
  }
  std::vector<char> Bytes(const std::string& name) {
    std::ifstream in(device_.Host(name), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const std::string& name, const std::vector<char>& bytes) {
    std::ofstream(device_.Host(name), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  // Everything the media gives, read in pieces; -1 on a read error.
  long long ReadAll(WmcMedia* media) {
    std::vector<char> buffer(5000);
    long long total = 0;
    for (LONG n; (n = WmcReadSamples(media, buffer.data(), DWORD(buffer.size()))) != 0; total += n)
      if (n < 0) return -1;
    return total;
  }
  zb::testing::TestDevice device_;
};

constexpr char kClip[] =
    "-f lavfi -i testsrc=size=176x144:rate=5 -f lavfi -i sine=f=440:sample_rate=16000 -t 2 -c:v wmv2 -b:v 32k "
    "-c:a wmav2 -b:a 32k";

TEST_F(WmcoreAsfTest, AVideoGivesItsFrameSizeClassAndSound) {
  ASSERT_TRUE(Make("clip.wmv", std::string(kClip) + " -metadata WM/MediaClassPrimaryID={DB9830BD-3AB3-4FAB-8A37-1A995F7FF74B}"));
  WmcMedia* media = nullptr;
  ASSERT_EQ(WmcOpenMedia(DevicePath("clip.wmv").c_str(), &media), S_OK);
  LONG w = 0, h = 0;
  EXPECT_TRUE(WmcMediaVideoSize(media, &w, &h));
  EXPECT_EQ(w, 176);
  EXPECT_EQ(h, 144);
  const WCHAR* mediaClass = WmcMediaAttribute(media, u"wm/mediaclassprimaryid");
  ASSERT_NE(mediaClass, nullptr);
  EXPECT_EQ(std::u16string(mediaClass), u"{DB9830BD-3AB3-4FAB-8A37-1A995F7FF74B}");
  EXPECT_EQ(WmcMediaAttribute(media, u"WM/Nothing"), nullptr);
  const WAVEFORMATEX* format = WmcMediaFormat(media);
  EXPECT_EQ(format->wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(format->nSamplesPerSec, 16000u);
  EXPECT_EQ(format->wBitsPerSample, 16);
  const DWORD duration = WmcMediaDurationMs(media);
  EXPECT_NEAR(double(duration), 2000.0, 150.0);
  const long long bytes = ReadAll(media);
  EXPECT_NEAR(double(bytes), 2.0 * format->nAvgBytesPerSec, 0.1 * format->nAvgBytesPerSec);
  // A seek to the middle leaves about half of it.
  ASSERT_EQ(WmcSeekMedia(media, 1000), S_OK);
  EXPECT_NEAR(double(ReadAll(media)), bytes / 2.0, 0.15 * format->nAvgBytesPerSec);
  WmcCloseMedia(media);
}

TEST_F(WmcoreAsfTest, SoundWithoutAPictureHasNoFrameSize) {
  ASSERT_TRUE(Make("song.wma", "-f lavfi -i sine=f=440:sample_rate=22050 -t 1 -ac 2 -c:a wmav2 -b:a 48k"));
  WmcMedia* media = nullptr;
  ASSERT_EQ(WmcOpenMedia(DevicePath("song.wma").c_str(), &media), S_OK);
  LONG w = 7, h = 7;
  EXPECT_FALSE(WmcMediaVideoSize(media, &w, &h));
  EXPECT_EQ(w, 7);
  EXPECT_EQ(WmcMediaFormat(media)->nChannels, 2);
  EXPECT_GT(ReadAll(media), 0);
  WmcCloseMedia(media);
}

// Damaged copies of a clip: each is refused at the open or plays what it holds and ends.
TEST_F(WmcoreAsfTest, CutAndDamagedFilesAreRefusedOrEndEarly) {
  ASSERT_TRUE(Make("clip.wmv", kClip));
  const std::vector<char> whole = Bytes("clip.wmv");
  const struct {
    const char* what;
    size_t keep;        // bytes kept from the start
    size_t at;          // where to damage (0: nowhere)
    bool opens;
  } cases[] = {
      {"header only in part", 100, 0, false},
      {"no data packets", 0, 0, true},  // keep is filled in below: the header's length
      {"half the packets", whole.size() / 2, 0, true},
      {"header size huge", whole.size(), 16, false},
      {"packets overwritten", whole.size(), 0, true},
  };
  const size_t headerSize = size_t(uint8_t(whole[16])) | size_t(uint8_t(whole[17])) << 8 |
                            size_t(uint8_t(whole[18])) << 16;
  for (const auto& c : cases) {
    std::vector<char> bytes(whole.begin(), whole.begin() + std::streamsize(c.keep ? c.keep : headerSize + 50));
    if (c.at) bytes[c.at + 5] = char(0x7F);  // the size's high bytes
    if (std::string(c.what) == "packets overwritten")
      for (size_t i = headerSize + 100; i < bytes.size(); i += 7) bytes[i] = char(i * 31);
    Write("bad.wmv", bytes);
    WmcMedia* media = nullptr;
    const HRESULT hr = WmcOpenMedia(DevicePath("bad.wmv").c_str(), &media);
    EXPECT_EQ(SUCCEEDED(hr), c.opens) << c.what;
    if (FAILED(hr)) continue;
    const long long read = ReadAll(media);
    EXPECT_GE(read, 0) << c.what;
    EXPECT_LE(read, 2LL * WmcMediaFormat(media)->nAvgBytesPerSec + 65536) << c.what;
    WmcCloseMedia(media);
  }
}

}  // namespace
