#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets for playlists, stream texts, skins, settings files
and file names: small, well-formed examples of each input (and a few near misses), one file per
seed in <folder>/tests/fuzz/<target>/corpus. The files are committed; run this again only to
change the seeds (what fuzzing added to a corpus stays).
    tools/lib/make_fuzz_seeds.py [TOP]"""
import io
import os
import struct
import sys
import zipfile

TOP = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def utf16(text, bom=True):
    return (b"\xff\xfe" if bom else b"") + text.encode("utf-16-le")


def write(folder, target, name, data):
    path = os.path.join(TOP, folder, "tests", "fuzz", target, "corpus")
    os.makedirs(path, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(path, name), "wb") as out:
        out.write(data)


def read(*parts):
    with open(os.path.join(TOP, *parts), "rb") as f:
        return f.read()


# The playlist target's first byte: the ending (m3u, m3u8, pls, lst, dat, asx, php, none) is
# byte % 8, the default encoding (device, 1252, UTF-8) is byte / 8 % 3, 0x80 marks a download.
M3U, M3U8, PLS, LST, DAT, ASX, PHP, NONE = range(8)
ENC_1252, ENC_UTF8 = 8, 16
URL = 0x80


def playlist_file():
    def seed(name, selector, text):
        write("playlists", "playlist_file", name, bytes([selector]) + (text.encode("utf-8") if isinstance(text, str) else text))

    seed("extm3u", M3U, "#EXTM3U\r\n#EXTINF:123,Artist - Title\r\nsong.mp3\r\n#EXTINF:-1,Radio\r\n"
         "http://radio.example/live\r\n..\\up.mp3\r\n\\Storage Card\\Music\\x.ogg\r\n#EXTINF:Only Title\r\nb.wma\r\n")
    seed("m3u8_bom", M3U8, b"\xef\xbb\xbf#EXTM3U\n#EXTINF:5,Caf\xc3\xa9\nCaf\xc3\xa9.mp3\nmms://host/stream\n")
    seed("m3u_1252", M3U + ENC_1252, b"Caf\xe9.mp3\r\nsub\\dir\\track 01.mp3\r\n")
    seed("m3u_url", M3U + URL, "a.mp3\nhttp://other.example/b.mp3\n/root.mp3\n")
    seed("pls", PLS, "[playlist]\r\nFile1=a.mp3\r\nTitle1=A\r\nLength1=200\r\nFile2=http://radio.example/s\r\n"
         "Title2=Radio\r\nLength2=-1\r\nNumberOfEntries=2\r\nVersion=2\r\n")
    seed("pls_out_of_order", PLS + ENC_UTF8, "Title2=Before\nFile2=b.mp3\nLength9=30\nFile1=a.mp3\n")
    seed("pls_utf16", PLS, utf16("[playlist]\r\nFile1=\u00e9t\u00e9.mp3\r\nTitle1=\u00c9t\u00e9\r\n"))
    seed("lst", LST, "a.mp3\r\n\\Storage Card\\b.mp3\r\n")
    seed("dat", DAT, "[playlist]\nFile1=\\My Documents\\a.mp3\nTitle1=A\nLength1=3\n")
    seed("asx", ASX, '<ASX version="3.0"><Title>List</Title><Entry><Title>One</Title>'
         '<Ref href="http://a.example/one.mp3?x=1&y=2"/></Entry><Entry><Ref href="two.wma"/></Entry></ASX>\n')
    seed("asx_utf8_param", ASX + ENC_1252, '<asx version="3.0">\r\n<param name="Encoding" value="UTF-8"/>\r\n'
         '<entry>\r\n<ref href="http://a.example/caf\u00e9.mp3"/>\r\n</entry>\r\n</asx>\r\n')
    seed("asx_lines", ASX, "<ASX version = 3>\n<Entry>\n<Ref href = \"http://a.example/x\">\n<Entry>\nmms://b.example/y\n")
    seed("php", PHP, "[b.mp3]\r\nhttp://radio.example/live\r\n")
    seed("detect_pls", NONE, "[playlist]\nFile1=a.mp3\n")
    seed("detect_m3u", NONE + URL, "#EXTM3U\n#EXTINF:1,x\nx.mp3\n")
    seed("detect_asx", NONE, "<asx version=\"3.0\"><entry><ref href=\"http://a.example/\"/></entry></asx>")
    seed("detect_rss", NONE, '<?xml version="1.0"?><rss><channel><title>T</title><item><title>I</title>'
         '<enclosure url="http://a.example/i.mp3" type="audio/mpeg"/></item></channel></rss>')


def plt(count, paths):
    data = "withMP3 Playlist File 1.1".encode("utf-16-le") + struct.pack("<I", count)
    for p in paths:
        data += p.ljust(262, "\0").encode("utf-16-le")
    return data


def playlist_plt():
    write("playlists", "playlist_plt", "two", plt(2, ["\\Storage Card\\a.mp3", "http://radio.example/s"]))
    write("playlists", "playlist_plt", "count_beyond", plt(9, ["b.mp3"]))
    write("playlists", "playlist_plt", "cut_short", plt(2, ["\\x.mp3", "\\y.mp3"])[:-300])
    write("playlists", "playlist_plt", "header_only", plt(0, []))


def recent_list():
    def records(pairs):
        return b"".join(struct.pack("<I", i) + n.encode("utf-16-le") + b"\0\0" for i, n in pairs) + b"\0\0"
    write("playlists", "recent_list", "urls", records([(1, "http://radio.example/live"), (1, "http://b.example/"),
                                                       (2, "\\Storage Card\\Music")]))
    write("playlists", "recent_list", "duplicates", records([(1, "a"), (1, "a"), (7, "")]))
    write("playlists", "recent_list", "cut_short", records([(3, "whole"), (3, "cut")])[:-6])


def http_head():
    # An odd size asks for a range; the head ends at its blank line.
    heads = {
        "ok_icy": "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nicy-metaint:8192\r\nicy-name: Radio One\r\n"
                  "icy-genre:Pop\r\nicy-br:128\r\n\r\n",
        "icy": "ICY 200 OK\r\nicy-name:Station\r\nicy-metaint: 16000\r\ncontent-type: audio/aacp\r\n\r\n",
        "redirect": "HTTP/1.1 302 Found\r\nLocation: /other/place?x=1\r\nContent-Length: 0\r\n\r\n",
        "redirect_absolute": "HTTP/1.1 301 Moved\r\nLocation: http://b.example:8000/stream\r\n\r\n",
        "range": "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 100-199/1000\r\nContent-Length: 100\r\n"
                 "Expires: Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\n\n",
        "cache": "HTTP/1.1 200 OK\r\nCache-control: private, max-age=3600\r\nContent-Type: text/xml\r\n"
                 "Pragma: No-Cache\r\nContent-Length: 512\r\n\r\n",
        "full": "HTTP/1.0 503 Server Full\r\n\r\n",
    }
    for name, text in heads.items():
        write("playlists", "http_head", name, text)


def net_text():
    # Three bytes of interval (little-endian, + 1) and receive size, then the text and body.
    def seed(name, interval, piece, body):
        body = body.encode("latin-1") if isinstance(body, str) else body
        write("playlists", "net_text", name, struct.pack("<HB", interval - 1, piece - 1) + body)
    seed("url", 64, 7, "http://host.example/a b/c%41?d=e+f&g=%zz")
    seed("date", 64, 7, "Sun, 06 Nov 1994 08:49:37 GMT")
    seed("base64", 64, 7, "dXNlcjpwYXNzd29yZA==")
    block = b"StreamTitle='Artist - Song';StreamUrl='';"
    block += b"\0" * (-len(block) % 16)
    body = b"A" * 16 + bytes([len(block) // 16]) + block + b"B" * 16 + b"\0" + b"C" * 16 + b"\1" + b"StreamTitle='x'" + b"\0"
    seed("icy_blocks", 16, 5, body)
    seed("percent", 32, 3, "caf%C3%A9 %E2%82%AC".encode("utf-16-le"))


def skin_script():
    write("skin", "skin_script", "classic", read("skin", "classic", "wszscript.txt"))
    faults = ("' a comment\r\nBUTTON PLAY,1,1,RECT[0;0;10;10],0,0,10,10,0,0,0,0\r\nGROUP\r\nBITMAP 7,missing.bmp,3\r\n"
              "TRANSPARENCY 1234567890,2,3\r\nBUTTON NEXT,1,1,RECT[1;2;3],0,0,10,10,0,0,0,0\r\n"
              "BUTTON PREV,1,1,OVAL[1;2;3;4],0,0,10,10,0,0,0,0\r\n"
              "COUNTBUTTON RATING,2,1,1,1,1,RECT[0;0;4;4],0,0,4,4,0,0,0,0,0,0,0\r\nPRAGMA_VALUE 11,5\r\n"
              "SLIDER TRACK,HORZ,3,4,8,POLY[0;0;5;5;0;5],0,0,10,10,2,2,2,2\r\nLABEL SONGTITLE,1,2,RECT[0;0;100;12]\r\n"
              "PANEL P1,script.txt,RECT[0;0;10;10]\r\n")
    write("skin", "skin_script", "faults", faults)
    write("skin", "skin_script", "utf16", utf16("BACKGROUND 100,0,0,0,0\r\nLABEL TITLE,100,601,RECT[1;1;50;9]\r\n"))
    write("skin", "skin_script", "utf8", b"\xef\xbb\xbfLABEL \xc3\x89T\xc3\x89,1,2,RECT[0;0;9;9]\n")


def skin_description():
    text = ("[Skin v2.1]\r\n[Description]\r\nDimensions, 240, 320 // the screen\r\nPlatform, PocketPC\r\n"
            "[Bitmaps]\r\nBackground, keys.bmp, 0, 0\r\nButtons, keys.bmp, 1, 0 ' offset\r\n[Buttons]\r\n"
            "Play,0,10,20,2,2,Buttons,0,0,0,0,0,0,0,0,0,0\r\n"
            "Shuffle,0,70,20,2,2,Buttons,0,0,0,0,0,0,0,0,0,0,Buttons,0,2,0\r\n"
            "Stars,0,10,40,2,2,Buttons,0,0,0,0,0,0,0,0,0,0,Buttons,0,2,0,Buttons,0,0,0,Buttons,0,2,0,Buttons,0,0,0\r\n"
            "[Text]\r\nAuthor,10,100,100,12,Right,Tahoma,9,B,255,255,255\r\n"
            "[Trackbars]\r\nSeek,10,150,200,6,0,0,0,0,keys.bmp,2,2\r\n[AlbumArt]\r\n120,160,100,100\r\n"
            "[Marquee]\r\n10,80,200,12,Tahoma,10,BE,255,200,0\r\n")
    write("skin", "skin_description", "description", text)
    write("skin", "skin_description", "reference", "[Skin v2.1]\r\n[Reference]\r\nfuzz.skn\r\n[Bitmaps]\r\nBackground, keys.bmp, 0, 0\r\n")
    write("skin", "skin_description", "utf16", utf16("[Skin v2.1]\r\n[Description]\r\nDimensions, 480, 640\r\n"))


def package(entries, method=zipfile.ZIP_DEFLATED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.compress_type = method
            z.writestr(info, data)
    return buffer.getvalue()


def skin_package():
    write("skin", "skin_package", "script", package([("script.txt", "BACKGROUND 100,0,0,0,0\r\n"),
                                                     ("PLEDIT.TXT", "[Text]\r\nNormal=#00FF00\r\n"),
                                                     ("calm-240-320.group", ""), ("PocketPC.platform", "")]))
    write("skin", "skin_package", "stored", package([("skin.skn", "[Skin v2.1]\r\n"), ("sub/back.bmp", b"BM" + b"\0" * 60)],
                                                    zipfile.ZIP_STORED))
    write("skin", "skin_package", "escaping", package([("..\\..\\script.txt", "x"), ("/abs/PLEDIT.TXT", "y")]))
    write("skin", "skin_package", "too_many", package([("%d" % i, "") for i in range(66)], zipfile.ZIP_STORED))


def compositing_table():
    write("skin", "compositing_table", "classic", read("skin", "classic", "wszpragma.txt"))
    write("skin", "compositing_table", "small", "main.bmp pledit.bmp 40 30  0,0,10,10 0,0,20,20  5,5,15,15 20,20,40,30\r\n"
          "mb.bmp mb.bmp 20 8 0\r\npledit.bmp,\tmain.bmp,\t30,\t24,\t1,\t2,\t3,\t4,\t5,\t6,\t7,\t8\r\n")


def pledit_text():
    write("skin", "pledit_text", "all_keys", "[Text]\r\nNormal=#00FF00\r\nCurrent=#FFFFFF\r\nNormalBG=#000000\r\n"
          "SelectedBG=#0000C6\r\nNormalGradientBG=#101010\r\nNormalAltBG=#202020\r\nCurrentBG=#303030\r\n"
          "SelectedFG=#FFFF00\r\nFocusHighlight=#FF0000\r\nFont=Tahoma Bold\r\nFontWeight=700\r\n"
          "BackgroundFlags=3\r\nHighlightFlags=1\r\n")
    write("skin", "pledit_text", "utf16", utf16("Normal = #abc\r\nFont = \u00c9l\u00e9gante\r\n"))


def registry_text():
    write("platform/coredll", "registry_text", "hand_written",
          "[HKEY_CURRENT_USER\\Software\\Zonbrel]\n\"playlistDefEncoding\"=dword:fffffffe\n"
          "\"skin\"=\"\\\\Storage Card\\\\calm.zsz\"\n@=\"default\"\n\"Bookmarks\"=hex:01,00,00,00,41,00,00,00,00,00\n"
          "\"folders\"=hex(7):61,00,00,00,62,00,00,00,00,00\n\n[HKEY_LOCAL_MACHINE\\Software\\Classes\\.mp3]\n"
          "@=\"zonbrel.mp3\"\n\n[HKCU\\Software\\Empty]\n")
    write("platform/coredll", "registry_text", "faults", "[HKEY_NOWHERE\\x]\n\"a\"=dword:xyz\nno equals\n[HKCU\\y\n"
          "\"b\"=hex:0g\n\"c\"=\"unterminated\n")


def device_profile():
    write("platform/device", "device_profile", "profile",
          "# comment\n[os]\nmajor = 5\nminor = 2\nbuild = 0x500\nplatform = SmartPhone\noem = Test Device\n"
          "[screen]\nwidth = 480\nheight = 640\ndpi = 192\ndepth = 16\n[memory]\ntotal physical = 0x4000000\n"
          "available physical = 1000\n[store]\nsize = 100\n[power]\n[program]\nfolder = \\Program Files\\Other\n"
          "[audio]\nrates = 8000, 44100\n[network]\nproxy = proxy.example:8080\n[libraries]\naygshell = present\n"
          "ceshell = absent\n[storage cards]\nSD Card = /nonexistent/card\n")
    write("platform/device", "device_profile", "faults", "[os\nmajor = 999\n[nowhere]\nx = y\n[screen]\nwidth = -1\n"
          "height\n[memory]\navailable virtual = 4294967295\n")


def eqf_file():
    header = b"Zonbrel EQ library file v1.1\x1a!--"
    def record(name, preamp, bands):
        return name.ljust(257, b"\0") + bytes([preamp]) + bytes(bands)
    write("settingsui", "eqf_file", "presets", header + record(b"Rock", 31, [40, 38, 30, 25, 31, 31, 35, 40, 42, 44])
          + record(b"Caf\xe9", 0, [63] * 10) + record(b"rock", 10, [0] * 10))
    write("settingsui", "eqf_file", "cut_short", header + record(b"Whole", 31, [31] * 10) + b"Cut\0")
    write("settingsui", "eqf_file", "long_name", header + b"N" * 257 + bytes([200]) + bytes(range(10)))


def bookmarks_file():
    def entries(pairs):
        return b"".join(struct.pack("<i", p) + t.encode("utf-16-le") + b"\0\0" for t, p in pairs) + b"\0\0"
    write("core", "bookmarks_file", "resume_and_marks",
          entries([("\\Storage Card\\a.mp3", 61000), ("*Chapter 2", 120000), ("http://radio.example/", -2),
                   ("\\Storage Card\\a.mp3", 5000)]))
    write("core", "bookmarks_file", "removed", entries([("x", 1), ("x", -1), ("", 7)]))
    write("core", "bookmarks_file", "cut_short", entries([("whole", 1), ("cut", 2)])[:-5])


def path_name_guess():
    # First byte: complexity (low three bits, less one), replace-any (0x40), UTF-16 path (0x80).
    for name, selector, path in [
            ("artist_album_track", 3, "\\Storage Card\\Music\\Artist - Album - 05 - Title.mp3"),
            ("track_in_album_folder", 3, "\\My Documents\\Artist\\Album\\07 Song.mp3"),
            ("two_parts", 2 | 0x40, "\\Music\\Band-Song.ogg"),
            ("title_only", 1, "\\a.mp3"),
            ("folders", 4, "\\Storage Card\\Artist - Album\\03 - Title - Mix.wma")]:
        write("decoders", "path_name_guess", name, bytes([selector]) + path.encode("latin-1"))
    write("decoders", "path_name_guess", "utf16", bytes([0x80 | 3]) + "\\M\\\u00c9t\u00e9 - \u6771\u4eac - 1 - x.mp3".encode("utf-16-le"))


for make in (playlist_file, playlist_plt, recent_list, http_head, net_text, skin_script, skin_description,
             skin_package, compositing_table, pledit_text, registry_text, device_profile, eqf_file,
             bookmarks_file, path_name_guess):
    make()
