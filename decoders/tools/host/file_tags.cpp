// Reading one file's tags as the media library does (see file_tags.h).
#include "file_tags.h"

#include "ape_tag.h"
#include "asf_reader.h"
#include "device/text.h"
#include "file_source.h"
#include "id3_reader.h"
#include "media_item.h"
#include "mp3_decoder.h"
#include "ogg_decoder.h"
#include "tag_reading.h"
#include "tag_readers.h"
#include "wave_decoder.h"

// Each table entry whose extension matches the path's last dot, in any case, has its decoder read
// the stream information first; that answer decides which tag readers run, and success is judged
// only by whether the item gained entries.
std::string ReadFileTags(LPCWSTR path, CMediaItem* item) {
  const struct {
    DWORD bit;
    LONG (*reader)(InputSource*, LPCWSTR, IMediaItem*);
  } kReaders[] = {{TAGREAD_ID3, ReadId3Tags}, {TAGREAD_APE, ReadApeTag}, {TAGREAD_ASF, ReadAsfAttributes}};
  const struct {
    const WCHAR* extension;
    DecModule* decoder;
  } kDecoders[] = {{u".mp3", &Mp3Decoder}, {u".mp2", &Mp3Decoder}, {u".mp1", &Mp3Decoder}, {u".mpa", &Mp3Decoder},
                   {u".ogg", &OggDecoder},  {u".wav", &WaveDecoder}, {u".snd", &WaveDecoder},
                   {u".au", &WaveDecoder}};
  InstallTagReaders();
  InputSource source = MakeFileSource();
  // Every reader runs when no decoder takes the file's extension.
  DWORD wanted = TAGREAD_ID3 | TAGREAD_APE | TAGREAD_ASF;
  const WCHAR* dot = wcsrchr(path, u'.');
  const DecModule* decoder = nullptr;
  for (const auto& d : kDecoders) {
    if (!dot || _wcsicmp(dot, d.extension) != 0) continue;
    decoder = d.decoder;
    const LONG info = d.decoder->ReadStreamInfo(&source, path, item);
    // A negative answer returns at once, before any tag reader runs.
    if (info < 0) return "the file cannot be read as " + zb::ToUtf8(dot + 1) + " (it is damaged or of another kind)";
    // Only an answer whose upper bits equal TAGREAD_CODE names readers, in its low byte; any other
    // non-negative answer leaves no reader to run.
    wanted = (static_cast<DWORD>(info) & 0xFFFFF000) == TAGREAD_CODE ? static_cast<DWORD>(info) & 0xFF : 0;
  }
  for (const auto& r : kReaders)
    if (wanted & r.bit) r.reader(&source, path, item);
  // Readers that find no tag still succeed: what counts is whether the item learnt anything.
  if (!item->Entries().empty()) return {};
  // A matched decoder read the stream, yet neither it nor any reader it named added an entry.
  if (decoder) return "no " + zb::ToUtf8(dot + 1) + " stream or tags found (the file is damaged or of another kind)";
  return "no tags found: not a media file the player reads";
}
