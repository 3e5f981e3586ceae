#!/usr/bin/python3
# A WMA file's length as the library's tag reader gives it (zbtags), as playback gives it
# (zbdecode) and as ffprobe reads it: all three name the length of the sound, which the header's
# play duration holds together with the preroll. Files made by ffmpeg at a few lengths and rates,
# from the build tree's fixture cache.
#
#   compare_lengths.py ZBTAGS ZBDECODE FIXTURE_DIR
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "platform", "testing"))
import fixture_cache  # noqa: E402

ZBTAGS, ZBDECODE, FIXTURES = sys.argv[1:4]
CACHE = fixture_cache.folder(FIXTURES)
CASES = [(3.03, 44100, 2, "wmav2"), (1.5, 22050, 1, "wmav1"), (25.03, 44100, 2, "wmav2")]


def make(cases):
    os.makedirs(FIXTURES, exist_ok=True)
    jobs = []
    for seconds, rate, channels, codec in cases:
        source = f"sine=frequency=440:sample_rate={rate}:duration={seconds}"
        jobs.append((["wma-length", f"{codec}_{rate}_{channels}_{seconds}", source], ["-f", "lavfi", "-i", source],
                     ["-ac", str(channels), "-c:a", codec, "-b:a", "64k", "-f", "asf"]))
    return fixture_cache.ffmpeg_files(CACHE, jobs, [
        os.path.join(FIXTURES, f"{codec}_{rate}_{channels}_{seconds}.wma") for seconds, rate, channels, codec in cases])


def number(pattern, text, what):
    found = re.search(pattern, text, re.M)
    if not found:
        sys.exit(f"no {what} in:\n{text}")
    return float(found.group(1))


failed = 0
for path in make(CASES):
    probe = fixture_cache.ffprobe(CACHE, path, "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0")
    reference = round(float(probe) * 1000)
    tags = subprocess.run([ZBTAGS, path], capture_output=True, text=True).stdout
    played = subprocess.run([ZBDECODE, path, "--null"], capture_output=True, text=True).stdout
    tagged = number(r"^Length = (\d+)$", tags, "Length")
    decoded = number(r"^length_ms (\d+)$", played, "length_ms")
    # Milliseconds of rounding apart at most; the preroll is a whole second.
    ok = abs(tagged - reference) <= 2 and abs(decoded - reference) <= 2
    print(f"{os.path.basename(path)}: ffprobe {reference} ms, tags {tagged:.0f} ms, playback {decoded:.0f} ms"
          f"{'' if ok else '  <- differ'}")
    failed += not ok
print("all lengths agree" if failed == 0 else f"{failed} files differ")
sys.exit(1 if failed else 0)
