// The waveOut calls over the open streams. One device (id 0) exists; the wave mapper stands for
// it. Handles are checked before every use and never reused, so a closed handle fails with
// MMSYSERR_INVALHANDLE rather than reaching another stream.
#include <mmsystem.h>
#include <windows.h>

#include <string>

#include "device/device.h"
#include "mmsystem/handle_table.h"
#include "mmsystem/wave_format.h"
#include "mmsystem/wave_stream.h"

namespace zb::mm {
namespace {

// The table is allocated once and never deleted, so a waveOut call that arrives while statics are
// being destroyed still finds it.
HandleTable<WaveStream, HWAVEOUT>& Streams() {
  static auto* table = new HandleTable<WaveStream, HWAVEOUT>(0x7C000000);
  return *table;
}

// Every callback type bit is admitted here so that waveOutOpen can judge the type on its own and
// answer MMSYSERR_NOTSUPPORTED for kinds it lacks, such as window or event callbacks, rather than
// MMSYSERR_INVALFLAG.
constexpr DWORD kOpenFlags = WAVE_FORMAT_QUERY | WAVE_ALLOWSYNC | WAVE_MAPPED | CALLBACK_TYPEMASK;

// A size smaller than WAVEHDR is refused, so no field past what the caller declared is read or
// written.
bool HeaderOk(LPWAVEHDR header, UINT size) { return header && size >= sizeof(WAVEHDR); }

// The device a volume call names when it is given no open handle: a null handle is device 0.
bool NamesDevice(HWAVEOUT wave) { return reinterpret_cast<UINT_PTR>(wave) == 0; }

}  // namespace
}  // namespace zb::mm

using namespace zb::mm;

extern "C" UINT waveOutGetNumDevs() { return 1; }

extern "C" MMRESULT waveOutOpen(LPHWAVEOUT wave, UINT deviceId, LPCWAVEFORMATEX format, DWORD_PTR callback,
                                DWORD_PTR instance, DWORD flags) {
  // The output is cleared before any check, so every failure leaves the caller holding a null
  // handle.
  if (wave) *wave = nullptr;
  if (flags & ~kOpenFlags) return MMSYSERR_INVALFLAG;
  if (deviceId != WAVE_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;
  const DWORD callbackType = flags & CALLBACK_TYPEMASK;
  if (callbackType != CALLBACK_NULL && callbackType != CALLBACK_FUNCTION) return MMSYSERR_NOTSUPPORTED;
  if (callbackType == CALLBACK_FUNCTION && !callback) return MMSYSERR_INVALPARAM;
  // The format is checked before the query return, so WAVE_FORMAT_QUERY reports whether the format
  // would be accepted without opening a device; a query may pass a null handle pointer.
  if (MMRESULT r = CheckFormat(format)) return r;
  if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
  if (!wave) return MMSYSERR_INVALPARAM;

  MMRESULT error = MMSYSERR_NOERROR;
  std::unique_ptr<WaveDevice> device = OpenWaveDevice(*format, &error);
  // A device open that fails without setting an error still returns a failure code,
  // MMSYSERR_ERROR.
  if (!device) return error ? error : MMSYSERR_ERROR;
  auto stream = std::make_shared<WaveStream>(*format, callback, instance, callbackType);
  // The stream joins the table before Start so it can be started with its own handle; if Start
  // fails the handle is removed, and because handles are not reused it never becomes valid again.
  HWAVEOUT handle = Streams().Add(stream);
  if (!stream->Start(handle, std::move(device))) {
    Streams().Remove(handle);
    return MMSYSERR_ALLOCATED;
  }
  *wave = handle;
  // Each real open in the device's log: opening the sound device is slow on some machines.
  zb::device::DebugLog("waveOut: opened " + std::to_string(format->nSamplesPerSec) + " Hz, " +
                   std::to_string(format->wBitsPerSample) + " bits, " + std::to_string(format->nChannels) +
                   " channels\n");
  // WOM_OPEN is sent only after the handle has been stored in *wave.
  stream->Notify(WOM_OPEN, 0);
  return MMSYSERR_NOERROR;
}

extern "C" MMRESULT waveOutClose(HWAVEOUT wave) {
  auto stream = Streams().Find(wave);
  if (!stream) return MMSYSERR_INVALHANDLE;
  // From inside its own callback the stream cannot wait for the thread that runs it.
  if (stream->OnWorkerThread()) return MMSYSERR_HANDLEBUSY;
  // When Close fails, the handle stays in the table, so the caller may close it again later.
  if (MMRESULT r = stream->Close()) return r;
  if (Streams().Remove(wave)) stream->Notify(WOM_CLOSE, 0);  // once, whoever closed it first
  return MMSYSERR_NOERROR;
}

extern "C" MMRESULT waveOutPrepareHeader(HWAVEOUT wave, LPWAVEHDR header, UINT size) {
  // Preparing a header only sets its flag; the buffer is neither copied nor held.
  if (!Streams().Find(wave)) return MMSYSERR_INVALHANDLE;
  if (!HeaderOk(header, size) || !header->lpData) return MMSYSERR_INVALPARAM;
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

extern "C" MMRESULT waveOutUnprepareHeader(HWAVEOUT wave, LPWAVEHDR header, UINT size) {
  auto stream = Streams().Find(wave);
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (!HeaderOk(header, size)) return MMSYSERR_INVALPARAM;
  // The WHDR_INQUEUE flag alone is not trusted: the stream must also hold this header. A header
  // with a stale flag that the stream no longer queues can still be unprepared.
  if ((header->dwFlags & WHDR_INQUEUE) && stream->Queued(header)) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

extern "C" MMRESULT waveOutWrite(HWAVEOUT wave, LPWAVEHDR header, UINT size) {
  auto stream = Streams().Find(wave);
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (!HeaderOk(header, size) || !header->lpData) return MMSYSERR_INVALPARAM;
  // The unprepared check comes before the queued check, so an unprepared header gets
  // WAVERR_UNPREPARED even if its queue flag is set.
  if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  if ((header->dwFlags & WHDR_INQUEUE) && stream->Queued(header)) return WAVERR_STILLPLAYING;
  return stream->Write(header);
}

extern "C" MMRESULT waveOutPause(HWAVEOUT wave) {
  auto stream = Streams().Find(wave);
  if (!stream) return MMSYSERR_INVALHANDLE;
  stream->Pause();
  return MMSYSERR_NOERROR;
}

extern "C" MMRESULT waveOutRestart(HWAVEOUT wave) {
  auto stream = Streams().Find(wave);
  if (!stream) return MMSYSERR_INVALHANDLE;
  stream->Restart();
  return MMSYSERR_NOERROR;
}

extern "C" MMRESULT waveOutReset(HWAVEOUT wave) {
  auto stream = Streams().Find(wave);
  if (!stream) return MMSYSERR_INVALHANDLE;
  stream->Reset();
  return MMSYSERR_NOERROR;
}

extern "C" MMRESULT waveOutGetPosition(HWAVEOUT wave, LPMMTIME time, UINT size) {
  auto stream = Streams().Find(wave);
  if (!stream) return MMSYSERR_INVALHANDLE;
  if (!time || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  // The stream counts bytes, and the cases below convert them. At 44100 Hz, 16 bits, stereo
  // (nBlockAlign 4, nAvgBytesPerSec 176400), 176400 bytes give 44100 samples or 1000 ms.
  const uint64_t bytes = stream->Position();
  const WAVEFORMATEX& f = stream->format();
  switch (time->wType) {
    case TIME_SAMPLES:
      time->u.sample = static_cast<DWORD>(bytes / f.nBlockAlign);
      break;
    case TIME_MS:
      // The product is formed in 64 bits before dividing, so long play does not overflow before
      // the result is cut to a DWORD.
      time->u.ms = static_cast<DWORD>(bytes * 1000 / f.nAvgBytesPerSec);
      break;
    default:  // a kind the device does not keep: it answers in bytes and says so
      time->wType = TIME_BYTES;
      [[fallthrough]];
    case TIME_BYTES:
      time->u.cb = static_cast<DWORD>(bytes);
      break;
  }
  return MMSYSERR_NOERROR;
}

extern "C" MMRESULT waveOutGetVolume(HWAVEOUT wave, LPDWORD volume) {
  if (!volume) return MMSYSERR_INVALPARAM;
  // A null handle asks for the device's own volume; any other value must be an open stream.
  if (NamesDevice(wave)) {
    *volume = DeviceVolume();
    return MMSYSERR_NOERROR;
  }
  auto stream = Streams().Find(wave);
  if (!stream) return MMSYSERR_INVALHANDLE;
  *volume = stream->volume();
  return MMSYSERR_NOERROR;
}

extern "C" MMRESULT waveOutSetVolume(HWAVEOUT wave, DWORD volume) {
  if (NamesDevice(wave)) {
    SetDeviceVolume(volume);
    return MMSYSERR_NOERROR;
  }
  auto stream = Streams().Find(wave);
  if (!stream) return MMSYSERR_INVALHANDLE;
  stream->SetVolume(volume);
  return MMSYSERR_NOERROR;
}

extern "C" MMRESULT waveOutMessage(HWAVEOUT wave, UINT message, DWORD_PTR param1, DWORD_PTR param2) {
  if (message != DRVM_MAPPER_PREFERRED_GET) return MMSYSERR_NOTSUPPORTED;
  // Only the preferred-device query sent to the wave mapper handle is answered.
  if (static_cast<UINT>(reinterpret_cast<UINT_PTR>(wave)) != WAVE_MAPPER) return MMSYSERR_NOTSUPPORTED;
  if (!param1) return MMSYSERR_INVALPARAM;
  *reinterpret_cast<DWORD*>(param1) = 0;  // the preferred device is the only one
  // The status output is optional; when it is given, it is set to 0.
  if (param2) *reinterpret_cast<DWORD*>(param2) = 0;
  return MMSYSERR_NOERROR;
}
