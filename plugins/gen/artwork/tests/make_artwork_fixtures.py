#!/usr/bin/python3
"""Makes the artwork tests' media and pictures in the folder given: songs encoded by sox, lame,
oggenc and ffmpeg with their covers written by mutagen (ID3v2 APIC, Ogg METADATA_BLOCK_PICTURE,
ASF WM/Picture), a plain song without art, the pictures that stand beside songs, and two damaged
cases: a tag picture whose stated size runs past the file and a PNG larger than the decoder takes."""
import base64
import io
import os
import struct
import subprocess
import sys
import zlib

from PIL import Image
from mutagen.asf import ASF, ASFByteArrayAttribute
from mutagen.flac import Picture
from mutagen.id3 import APIC, ID3, TALB, TIT2, TPE1
from mutagen.oggvorbis import OggVorbis

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def path(name):
    return os.path.join(out, name)


# Each picture is one plain colour with a white square in its top-left quarter, so a reader can
# tell which picture it got, its size, and that it is not upside down.
PICTURES = {
    "cover_mp3.jpg": ((120, 90), (200, 30, 30)),
    "cover_ogg.png": ((80, 80), (30, 170, 40)),
    "cover_wma.jpg": ((64, 48), (30, 40, 200)),
    "AlbumArtLarge.jpg": ((60, 60), (230, 210, 30)),
    "Folder.jpg": ((50, 50), (30, 200, 200)),
    "album.jpg": ((70, 40), (200, 40, 200)),
    "acdc.jpg": ((44, 44), (240, 130, 20)),
    "guid.jpg": ((36, 36), (120, 120, 120)),
}


def picture_bytes(name):
    (w, h), colour = PICTURES[name]
    image = Image.new("RGB", (w, h), colour)
    for y in range(h // 4):
        for x in range(w // 4):
            image.putpixel((x, y), (255, 255, 255))
    data = io.BytesIO()
    image.save(data, "PNG" if name.endswith(".png") else "JPEG", quality=95)
    return data.getvalue()


for name in PICTURES:
    with open(path(name), "wb") as f:
        f.write(picture_bytes(name))


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


wav = path("tone.wav")
run("sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "6", "sine", "440", "vol", "0.3")

# MP3 with its cover in an ID3v2 APIC frame.
for name, album, cover in (("tagged.mp3", "Cover Album", "cover_mp3.jpg"), ("plain.mp3", "Bare Album", None)):
    run("lame", "--silent", "-b", "64", wav, path(name))
    tags = ID3()
    tags.add(TIT2(encoding=3, text=name))
    tags.add(TPE1(encoding=3, text="Test Artist"))
    tags.add(TALB(encoding=3, text=album))
    if cover:
        tags.add(APIC(encoding=3, mime="image/jpeg", type=3, desc="Cover", data=picture_bytes(cover)))
    tags.save(path(name), v2_version=3)

# Ogg Vorbis with a METADATA_BLOCK_PICTURE comment.
run("oggenc", "-Q", "-q", "0", "-o", path("tagged.ogg"), wav)
ogg = OggVorbis(path("tagged.ogg"))
picture = Picture()
picture.type = 3
picture.mime = "image/png"
picture.desc = "Cover"
picture.width, picture.height = PICTURES["cover_ogg.png"][0]
picture.depth = 24
picture.data = picture_bytes("cover_ogg.png")
ogg["METADATA_BLOCK_PICTURE"] = [base64.b64encode(picture.write()).decode("ascii")]
# The older COVERART comment with its MIME type beside it, which the player's reader takes.
ogg["COVERART"] = [base64.b64encode(picture.data).decode("ascii")]
ogg["COVERARTMIME"] = ["image/png"]
ogg["ALBUM"] = ["Ogg Album"]
ogg["ARTIST"] = ["Test Artist"]
ogg.save()

# Windows Media Audio with a WM/Picture attribute: type, size, MIME type and caption (UTF-16,
# each ended by a zero character), then the bytes.
run("ffmpeg", "-nostdin", "-y", "-i", wav, "-c:a", "wmav2", "-b:a", "64k", path("tagged.wma"))
asf = ASF(path("tagged.wma"))
data = picture_bytes("cover_wma.jpg")
packed = (struct.pack("<BI", 3, len(data)) + "image/jpeg".encode("utf-16-le") + b"\0\0" +
          "Cover".encode("utf-16-le") + b"\0\0" + data)
asf["WM/Picture"] = [ASFByteArrayAttribute(packed)]
asf["WM/AlbumTitle"] = ["Wma Album"]
asf.save()


def syncsafe(n):
    return bytes(((n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F))


# An ID3v2.3 tag whose APIC frame states 4 MB while the file ends after a few kilobytes.
cover = picture_bytes("cover_mp3.jpg")
body = b"\0image/jpeg\0\x03Cover\0" + cover
stated = 4 << 20
frame = b"APIC" + struct.pack(">I", stated) + b"\0\0" + body
with open(path("past_end.mp3"), "wb") as f:
    f.write(b"ID3\x03\x00\x00" + syncsafe(stated + 10) + frame)


# A PNG whose header claims 20000 x 20000 pixels, more than the decoder takes.
def chunk(kind, payload):
    return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))


with open(path("huge.png"), "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 20000, 20000, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"\0" * 64)) + chunk(b"IEND", b""))


# The benchmark's cover: a photograph-sized JPEG with detail in it, as covers usually are.
bench = Image.new("RGB", (500, 500))
for y in range(500):
    for x in range(500):
        bench.putpixel((x, y), ((x * 7 + y) % 256, (x * y // 97) % 256, (x + y * 5) % 256))
bench.save(path("bench_cover.jpg"), "JPEG", quality=90)

os.remove(wav)
