#!/usr/bin/python3
# Makes tagged files with lame, mutagen and a few hand-built blocks (ID3v1, ID3v2.2, APEv1, an
# ASF header), runs `zbtags` on each, and checks every tag that mutagen reads from the file (or
# that the block was built with) against what zbtags prints. lame's file that each starts from
# comes from the build tree's fixture cache.
#   compare_with_mutagen.py ZBTAGS OUTDIR
import math, os, struct, subprocess, sys, wave, zlib
from mutagen.id3 import (ID3, TIT2, TPE1, TALB, TRCK, TCON, COMM, USLT, POPM, APIC, RVA2, CHAP, CTOC, TIT3,
                         CTOCFlags, ID3NoHeaderError)
from mutagen.apev2 import APEv2, APEValue, BINARY
from mutagen.asf import ASF
from mutagen.mp3 import MP3, BitrateMode

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "platform", "testing"))
import fixture_cache  # noqa: E402

ZBTAGS, OUT = sys.argv[1], sys.argv[2]
os.makedirs(OUT, exist_ok=True)
CACHE = fixture_cache.folder(OUT)
GENRES = {17: "Rock", 31: "Trance", 13: "Pop", 255: None}
failures = []

def base_mp3(name):
    wav = os.path.join(OUT, "tone.wav")
    if not os.path.exists(wav):
        w = wave.open(wav, "wb"); w.setnchannels(1); w.setsampwidth(2); w.setframerate(44100)
        w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i * 0.05))) for i in range(8000)))
        w.close()
    k = fixture_cache.key("lame-tags", fixture_cache.digest(wav), fixture_cache.version("lame", "--version"))
    return fixture_cache.copy(CACHE, k, lambda made: subprocess.run(
        ["lame", "--quiet", "-b", "32", wav, made], check=True), os.path.join(OUT, name))

def crc(data):  # the picture check: reflected CRC-32 from 0, without the final inversion, as a signed tag
    value = zlib.crc32(data, 0xFFFFFFFF) ^ 0xFFFFFFFF
    return value - (1 << 32) if value >= 1 << 31 else value

def zbtags(path):
    out = subprocess.run([ZBTAGS, path], capture_output=True, text=True)
    if out.returncode != 0:
        failures.append(f"{path}: zbtags failed: {out.stderr}")
    # MIME types compare without regard to case (version 2.2 names "PNG", mutagen "png").
    return set(norm(l) for l in out.stdout.splitlines())

def norm(line):
    return line.lower() if line.startswith("Artwork mimetype") else line

def check(path, expected, absent=(), got=None):
    if got is None:
        got = zbtags(path)
    for line in expected:
        if norm(line) not in got:
            failures.append(f"{os.path.basename(path)}: missing '{line}'")
    for prefix in absent:
        if any(l.startswith(prefix) for l in got):
            failures.append(f"{os.path.basename(path)}: unexpected '{prefix}...'")

def picture_lines(path, index, pic):
    data = open(path, "rb").read()
    offset = data.find(pic.data)
    mime = pic.mime if "/" in pic.mime else "image/" + pic.mime  # version 2.2 keeps the format
    return [f"Artwork type[{index}] = {int(pic.type)}", f"Artwork mimetype[{index}] = {mime.lower()}",
            f"Artwork embedded offset[{index}] = {offset}", f"Artwork embedded size[{index}] = {len(pic.data)}",
            f"Artwork embedded CRC[{index}] = {crc(pic.data)}"] + \
           ([f"Artwork caption[{index}] = {pic.desc}"] if pic.desc else [])

def rating(byte):
    return 1 if byte < 0x40 else 25 if byte < 0x80 else 50 if byte < 0xC4 else 99 if byte == 0xFF else 75

def id3_expectations(path):
    """What mutagen reads from the file's ID3 tag, in zbtags' words."""
    tags = ID3(path)
    lines = []
    for key, name in (("TIT2", "Song title"), ("TPE1", "Artist"), ("TALB", "Album")):
        if key in tags: lines.append(f"{name} = " + ";".join(str(t) for t in tags[key].text))
    if "TRCK" in tags: lines.append(f"Track number = {int(str(tags['TRCK'].text[0]).split('/')[0])}")
    if "TCON" in tags: lines.append("Genre = " + ";".join(tags["TCON"].genres))
    comms = tags.getall("COMM")
    for i, c in enumerate(comms):
        lines += [f"More comments[{i}] = {c.text[0]}", f"More comments language[{i}] = {c.lang}"]
        if c.desc: lines.append(f"More comments short[{i}] = {c.desc}")
    for i, u in enumerate(tags.getall("USLT")):
        lines += [f"Unsynchronised lyrics text[{i}] = {u.text.replace(chr(10), '|')}",
                  f"Unsynchronised lyrics language[{i}] = {u.lang}" if False else f"Unsynchronised lyrics description[{i}] = {u.desc}"]
    for p in tags.getall("POPM"): lines.append(f"Rating = {rating(p.rating)}")
    data = open(path, "rb").read()
    pictures = sorted(tags.getall("APIC"), key=lambda p: data.find(p.data))  # in file order
    for i, p in enumerate(pictures): lines += picture_lines(path, i, p)
    for i, r in enumerate(tags.getall("RVA2")):
        lines += [f"ID3 volume identification[{i}] = {r.desc}",
                  f"ID3 volume adjustment[{i * 65536 + r.channel}] = {r.gain:.2f}"]
    for i, c in enumerate(tags.getall("CHAP")):
        lines += [f"0x80012F45[{i}] = {c.element_id}", f"0x80012F46[{i}] = {c.sub_frames['TIT2'].text[0]}"]
    for i, t in enumerate(tags.getall("CTOC")):
        lines += [f"ID3 TOC ID[{i}] = {t.element_id}", f"ID3 TOC child count[{i}] = {len(t.child_element_ids)}",
                  f"ID3 TOC flags[{i}] = {int(t.flags)}"]
        lines += [f"ID3 TOC child ID[{k}] = {c}" for k, c in enumerate(t.child_element_ids)]
    return lines

# ---- ID3v2.4 and 2.3 written by mutagen: every encoding, several values, genres, ratings,
# comments, lyrics, pictures, volume adjustments, chapters ----
def full_tag():
    t = ID3()
    t.add(TIT2(encoding=3, text=["Ünïcode Sóng"]))          # UTF-8
    t.add(TPE1(encoding=1, text=["Björk", "Guest"]))          # UTF-16 with BOM, two values
    t.add(TALB(encoding=0, text=["Latin Album"]))             # 8-bit
    t.add(TRCK(encoding=0, text=["3/12"]))
    t.add(TCON(encoding=0, text=["(17)(31)Remix"]))
    t.add(COMM(encoding=1, lang="eng", desc="note", text=["first comment"]))
    t.add(COMM(encoding=3, lang="deu", desc="", text=["zweiter"]))
    t.add(USLT(encoding=1, lang="eng", desc="verse", text="line one\nline two"))
    t.add(POPM(email="someone@example.org", rating=196, count=3))
    t.add(APIC(encoding=3, mime="image/jpeg", type=3, desc="front", data=bytes(range(256)) * 3))
    t.add(APIC(encoding=0, mime="image/png", type=4, desc="", data=bytes(reversed(range(256))) * 2))
    t.add(RVA2(desc="track", channel=1, gain=-6.5, peak=0.5))
    t.add(CTOC(element_id="toc", flags=CTOCFlags.TOP_LEVEL | CTOCFlags.ORDERED, child_element_ids=["ch0", "ch1"],
               sub_frames=[TIT2(text=["Contents"])]))
    t.add(CHAP(element_id="ch0", start_time=0, end_time=100, sub_frames=[TIT2(text=["Intro"])]))
    t.add(CHAP(element_id="ch1", start_time=100, end_time=200, sub_frames=[TIT2(text=["Main"]), TIT3(text=["the rest"])]))
    return t

for version in (4, 3):
    path = base_mp3(f"id3v2{version}.mp3")
    full_tag().save(path, v2_version=version)
    check(path, id3_expectations(path))

# Version 2.4 text in UTF-16 big-endian, a bare genre number and several genres.
path = base_mp3("id3v24_be.mp3")
t = ID3(); t.add(TIT2(encoding=2, text=["Big Endian"])); t.add(TCON(encoding=3, text=["17", "Jazz"])); t.save(path)
check(path, id3_expectations(path) + ["Genre = Rock;Jazz", "Genre collection[1] = Jazz"])

# ---- ID3v2.2, built by hand (mutagen reads it but writes no 2.2) ----
def frame22(fid, payload):
    return fid.encode() + struct.pack(">I", len(payload))[1:] + payload
pic22 = bytes(range(100, 200)) * 2
body = (frame22("TT2", b"\x00Old Title") + frame22("TP1", b"\x01\xff\xfeO\x00l\x00d\x00") +
        frame22("TCO", b"\x00(17)(31)Remix") + frame22("COM", b"\x00engsum\x00comment text") +
        frame22("ULT", b"\x00engdesc\x00lyric text") + frame22("PIC", b"\x00PNG\x03cap\x00" + pic22))
# mutagen reads the 2.2 picture format "PNG" as it stands
def syncsafe(n): return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])
path = base_mp3("id3v22.mp3")
audio = open(path, "rb").read()
open(path, "wb").write(b"ID3\x02\x00\x00" + syncsafe(len(body)) + body + audio)
check(path, id3_expectations(path) + ["Genre = Rock;Trance;Remix"])

# ---- ID3v1 and v1.1 ----
def id3v1(title, artist, album, year, comment, track, genre):
    block = b"TAG" + title.ljust(30, b"\0") + artist.ljust(30, b"\0") + album.ljust(30, b"\0") + year
    block += (comment.ljust(28, b"\0") + b"\0" + bytes([track])) if track else comment.ljust(30, b" ")
    return block + bytes([genre])
for name, track, genre in (("id3v1.mp3", 0, 17), ("id3v11.mp3", 200, 255)):
    path = base_mp3(name)
    with open(path, "ab") as f: f.write(id3v1(b"V1 Title", b"V1 Artist", b"V1 Album", b"1999", b"V1 comment", track, genre))
    lines = ["Song title = V1 Title", "Artist = V1 Artist", "Album = V1 Album", "Comment = V1 comment"]
    lines += [f"Track number = {track}"] if track else []
    lines += [f"Genre = {GENRES[genre]}"] if GENRES[genre] else []
    # mutagen reads the same block
    v1 = ID3(path)
    assert str(v1["TIT2"]) == "V1 Title" and (not track or str(v1["TRCK"]) == str(track))
    check(path, lines, absent=[] if GENRES[genre] else ["Genre ="])

# ---- APE: version 2 with a header, version 1 without, before an ID3v1 block, behind junk ----
cover = b"cover.jpg\x00" + bytes(range(50, 250))
def ape_file(name, extra=b""):
    path = base_mp3(name)
    tags = APEv2()
    tags["Title"] = "Ape Title"; tags["Artist"] = ["Ape One", "Ape Two"]; tags["track"] = "7"
    tags["replaygain_track_gain"] = "-3.25 dB"; tags["Cover Art (front)"] = APEValue(cover, BINARY)
    tags.save(path)
    if extra:
        with open(path, "ab") as f: f.write(extra)
    return path
def ape_expectations(path):
    data = open(path, "rb").read()
    picture = cover[cover.index(b"\0") + 1:]
    return ["Song title = Ape Title", "Artist = Ape One;Ape Two", "Track number = 7",
            "Replaygain track gain = -3.25", "Artwork type[0] = 3",
            f"Artwork embedded offset[0] = {data.find(picture)}", f"Artwork embedded size[0] = {len(picture)}",
            f"Artwork embedded CRC[0] = {crc(picture)}"]
path = ape_file("ape2.mp3"); assert APEv2(path)["Title"] == "Ape Title"; check(path, ape_expectations(path))
path = ape_file("ape_id3v1.mp3", id3v1(b"T", b"A", b"B", b"2000", b"C", 1, 13))
check(path, ape_expectations(path) + ["Genre = Pop"])
path = ape_file("ape_junk.mp3", b"J" * 200)
check(path, [], absent=["Song title", "Artwork"])
# Version 1: no header, footer version 1000.
items = b"".join(struct.pack("<II", len(v), 0) + k + b"\0" + v for k, v in ((b"Title", b"Old Ape"), (b"Album", b"V1")))
footer = b"APETAGEX" + struct.pack("<IIII", 1000, len(items) + 32, 2, 0) + b"\0" * 8
path = base_mp3("ape1.mp3")
with open(path, "ab") as f: f.write(items + footer)
assert APEv2(path)["Title"] == "Old Ape"
check(path, ["Song title = Old Ape", "Album = V1"])

# ---- ASF: a header built by hand, read back with mutagen ----
def guid(text):
    import uuid
    return uuid.UUID(text).bytes_le
def obj(g, payload): return guid(g) + struct.pack("<Q", 24 + len(payload)) + payload
def utf16(s): return s.encode("utf-16-le") + b"\0\0"
def descriptor(name, vtype, value):
    n = utf16(name); return struct.pack("<H", len(n)) + n + struct.pack("<HH", vtype, len(value)) + value
fileprops = obj("8CABDCA1-A947-11CF-8EE4-00C00C205365", guid("00000000-0000-0000-0000-000000000001") +
                struct.pack("<QQQQQQIIII", 1000, 0, 1, 20000000 + 30000000, 20000000, 1000, 2, 3200, 3200, 128000))
waveformat = struct.pack("<HHIIHHH", 0x161, 2, 44100, 16000, 4096, 16, 0)
streamprops = obj("B7DC0791-A9B7-11CF-8EE6-00C00C205365", guid("F8699E40-5B4D-11CF-A8FD-00805F5C442B") +
                  guid("20FB5700-5B55-11CF-A8FD-00805F5C442B") + struct.pack("<QIIHI", 0, len(waveformat), 0, 1, 0) + waveformat)
title, author = utf16("Asf Title"), utf16("Asf Author")
content = obj("75B22633-668E-11CF-A6D9-00AA0062CE6C", struct.pack("<HHHHH", len(title), len(author), 0, 0, 0) + title + author)
asf_picture = bytes(range(30, 130))
picture_value = bytes([3]) + struct.pack("<I", len(asf_picture)) + utf16("image/jpeg") + utf16("") + asf_picture
descs = [descriptor("WM/Genre", 0, utf16("Rock")), descriptor("WM/Genre", 0, utf16("Pop")),
         descriptor("WM/AlbumTitle", 0, utf16("Asf Album")), descriptor("WM/TrackNumber", 3, struct.pack("<I", 5)),
         descriptor("WM/Picture", 1, picture_value)]
extended = obj("D2D0A440-E307-11D2-97F0-00A0C95EA850", struct.pack("<H", len(descs)) + b"".join(descs))
hext = obj("5FBF03B5-A92E-11CF-8EE3-00C00C205365", guid("ABD3D211-A9BA-11CF-8EE6-00C00C205365") + struct.pack("<HI", 6, 0))
children = [fileprops, streamprops, content, extended, hext]
header = guid("75B22630-668E-11CF-A6D9-00AA0062CE6C") + struct.pack("<QIBB", 30 + sum(map(len, children)), len(children), 1, 2) + b"".join(children)
data_obj = guid("75B22636-668E-11CF-A6D9-00AA0062CE6C") + struct.pack("<Q", 50) + b"\0" * 16 + struct.pack("<QH", 0, 0x0101)
path = os.path.join(OUT, "tags.wma")
open(path, "wb").write(header + data_obj)
asf = ASF(path)
assert str(asf["Title"][0]) == "Asf Title" and [str(v) for v in asf["WM/Genre"]] == ["Rock", "Pop"]
check(path, ["Song title = " + str(asf["Title"][0]), "Artist = " + str(asf["Author"][0]),
             "Album = " + str(asf["WM/AlbumTitle"][0]), "Genre = Rock;Pop", "Genre collection[0] = Rock",
             "Genre collection[1] = Pop", "Track number = " + str(int(asf["WM/TrackNumber"][0])),
             "Sample rate = 44100", "Channels = 2", "Length = " + str(round(asf.info.length * 1000)),
             "Artwork type[0] = 3", "Artwork mimetype[0] = image/jpeg", "Artwork data[0] = <%d bytes %s>" % (len(asf_picture), " ".join("%02x" % b for b in asf_picture[:8]))])

# ---- Unsynchronised tags: over the whole body in version 2.3, per frame in 2.4 ----
def unsync(data):
    out = bytearray()
    for i, b in enumerate(data):
        out.append(b)
        if b == 0xFF and (i + 1 == len(data) or data[i + 1] >= 0xE0 or data[i + 1] == 0): out.append(0)
    return bytes(out)
def frame(fid, payload, flags=b"\0\0", size=None, syncsafe_size=False):
    n = len(payload) if size is None else size
    return fid.encode() + (syncsafe(n) if syncsafe_size else struct.pack(">I", n)) + flags + payload
sync_picture = bytes([0xFF, 0xE0, 0xFF, 0x00, 0xFF, 0xFB, 0x90]) * 40
body = (frame("TIT2", b"\0Sync\xff\xe0Title\xff") + frame("TPE1", b"\0Plain") +
        frame("APIC", b"\0image/png\0\x03\0" + sync_picture))
path = base_mp3("unsync23.mp3")
audio = open(path, "rb").read()
open(path, "wb").write(b"ID3\x03\x00\x80" + syncsafe(len(unsync(body))) + unsync(body) + audio)
tags = ID3(path)
assert str(tags["TIT2"]) == "Sync\xff\xe0Title\xff" and tags.getall("APIC")[0].data == sync_picture
# A picture of an unsynchronised tag is not the file's bytes: it is kept whole.
check(path, ["Song title = " + str(tags["TIT2"]), "Artist = Plain", "Artwork type[0] = 3",
             "Artwork data[0] = <%d bytes %s>" % (len(sync_picture), " ".join("%02x" % b for b in sync_picture[:8]))],
      absent=["Artwork embedded offset"])
payload = unsync(b"\0Frame\xff\xe0Sync")
body = frame("TIT2", payload, flags=b"\0\x02", syncsafe_size=True) + frame("TALB", b"\0Album", syncsafe_size=True)
path = base_mp3("unsync24.mp3")
open(path, "wb").write(b"ID3\x04\x00\x00" + syncsafe(len(body)) + body + audio)
tags = ID3(path)
assert str(tags["TIT2"]) == "Frame\xff\xe0Sync"
check(path, ["Song title = " + str(tags["TIT2"]), "Album = Album"])

# ---- Ratings: every step of the popularimeter byte; 0 means unrated ----
path = base_mp3("popm.mp3")
for byte in (0, 1, 0x3F, 0x40, 0x7F, 0x80, 0xC3, 0xC4, 0xFE, 0xFF):
    t = ID3(); t.add(POPM(email="x@example.org", rating=byte, count=1)); t.save(path)
    assert ID3(path)["POPM:x@example.org"].rating == byte
    check(path, [f"Rating = {rating(byte)}"] if byte else [], absent=[] if byte else ["Rating"])

# ---- Stream information of lame files, as mutagen reads their LAME tag ----
wav = os.path.join(OUT, "stereo.wav")
w = wave.open(wav, "wb"); w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
w.writeframes(b"".join(struct.pack("<hh", int(12000 * math.sin(i * 0.03)), int(9000 * math.sin(i * 0.011)))
                       for i in range(44100)))
w.close()
for name, options in (("lame_vbr.mp3", ["-V", "4", "--replaygain-accurate"]), ("lame_cbr.mp3", ["-b", "128"])):
    path = os.path.join(OUT, name)
    subprocess.run(["lame", "--quiet"] + options + [wav, path], check=True)
    info = MP3(path).info
    lines = [f"Sample rate = {info.sample_rate}", f"Channels = {info.channels}", "Bits per sample = 16",
             f"Replaygain track gain = {info.track_gain:.2f}",
             "Replaygain reference volume = 89.00"]  # LAME since 3.95.1 measures against 89 dB
    if info.track_peak: lines.append(f"Replaygain track peak = {info.track_peak:.2f}")
    if info.bitrate_mode == BitrateMode.VBR: lines.append("Is VBR = 1")
    else: lines.append(f"Bit rate = {round(info.bitrate, -3)}")
    check(path, lines, absent=[] if info.bitrate_mode == BitrateMode.VBR else ["Is VBR"])

# ---- Bad input: every length is bounded by the file; the reader keeps what is sound ----
audio = open(base_mp3("bad.mp3"), "rb").read()
ape_items = struct.pack("<II", 9, 0) + b"Title\0Ape Title"
bad = [  # name, bytes, lines that must be there, prefixes that must not
    ("ape_2gb.mp3", audio + b"APETAGEX" + struct.pack("<IIII", 2000, 0x7FFFFFF0, 5, 0) + b"\0" * 8, [], ["Song title"]),
    ("ape_many_items.mp3", audio + ape_items + b"APETAGEX" + struct.pack("<IIII", 2000, len(ape_items) + 32, 0xFFFFFFFF, 0) +
     b"\0" * 8, ["Song title = Ape Title"], []),
    ("ape_item_overrun.mp3", audio + struct.pack("<II", 0x7FFFFFFF, 0) + b"Title\0x" + b"APETAGEX" +
     struct.pack("<IIII", 2000, 16 + 32, 1, 0) + b"\0" * 8, [], ["Song title"]),
    ("id3_past_file.mp3", b"ID3\x03\x00\x00" + syncsafe(len(audio) + 5000) + frame("TIT2", b"\0Lost") + audio, [],
     ["Song title"]),
    ("id3_frame_overrun.mp3", b"ID3\x03\x00\x00" + syncsafe(39) + frame("TPE1", b"\0Kept") +
     frame("TIT2", b"\0Cut", size=0x7FFFFFFF) + b"\0" * 10 + audio, ["Artist = Kept", "Song title = Cut"], []),
    ("id3_huge_picture.mp3", None, [], ["Song title", "Artwork"]),
    ("asf_huge_object.wma", guid("75B22630-668E-11CF-A6D9-00AA0062CE6C") + struct.pack("<QIBB", 2 ** 63, 2, 1, 2) +
     obj("75B22633-668E-11CF-A6D9-00AA0062CE6C", struct.pack("<HHHHH", 0xFFFF, 0, 0, 0, 0) + utf16("x")), [],
     ["Song title"]),
]
for name, data, lines, absent in bad:
    path = os.path.join(OUT, name)
    if data is None:  # 3 MB of picture: more than a tag the reader takes whole
        open(path, "wb").write(audio)
        t = ID3(); t.add(TIT2(text=["Big"])); t.add(APIC(mime="image/jpeg", type=3, data=bytes(range(256)) * (3 << 12))); t.save(path)
    else:
        open(path, "wb").write(data)
    try:
        r = subprocess.run([ZBTAGS, path], capture_output=True, text=True, timeout=30)
    except subprocess.TimeoutExpired:
        failures.append(f"{name}: zbtags did not end"); continue
    # A file with nothing sound to read is refused with status 1, which is not a failure here.
    if r.returncode not in (0, 1):
        failures.append(f"{name}: zbtags ended with {r.returncode}"); continue
    check(path, lines, absent, set(norm(l) for l in r.stdout.splitlines()))

if failures:
    print("\n".join(failures)); sys.exit(1)
print("all tags match")
