// A stream whose decoder set-up failed once stays failed. Tremor's set-up builds every codebook
// of the stream's headers and, at the first that cannot be built, frees the headers' books but
// keeps the half-built set; a second try (ov_read goes on after an error, and so does a seek)
// finds that set, skips building and decodes with an empty book, which divides by zero.
// Tremor's calls are wrapped at link time (decoders/CMakeLists.txt).
#include <tremor/ivorbiscodec.h>

#include <mutex>
#include <new>
#include <unordered_set>

namespace {

// The codec set-ups (vorbis_info.codec_setup) whose decoder set-up failed, until they are cleared.
std::mutex g_lock;
std::unordered_set<const void*> g_failed;

}  // namespace

extern "C" int __real_vorbis_synthesis_init(vorbis_dsp_state* v, vorbis_info* vi);
extern "C" void __real_vorbis_info_clear(vorbis_info* vi);

extern "C" int __wrap_vorbis_synthesis_init(vorbis_dsp_state* v, vorbis_info* vi) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (vi && g_failed.count(vi->codec_setup) > 0) return 1;
  }
  const int failed = __real_vorbis_synthesis_init(v, vi);
  if (failed && vi && vi->codec_setup) {
    std::lock_guard<std::mutex> hold(g_lock);
    try {
      g_failed.insert(vi->codec_setup);
    } catch (const std::bad_alloc&) {
    }
  }
  return failed;
}

extern "C" void __wrap_vorbis_info_clear(vorbis_info* vi) {
  if (vi) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_failed.erase(vi->codec_setup);
  }
  __real_vorbis_info_clear(vi);
}
