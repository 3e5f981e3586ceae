#!/usr/bin/python3
# Encodes the MP3 files of the core's playback tests with lame: three VBR files (Xing headers,
# so each length is exact in frames) of different lengths, 44.1 kHz stereo, each a chirp with a
# little seeded noise so that no stretch of one repeats and a seek's landing is unique. The second
# is also encoded as WMA (ffmpeg's wmav2, 128 kb/s).
#   make_fixtures.py OUTDIR
import math, os, random, struct, subprocess, sys, wave

OUT = sys.argv[1]
os.makedirs(OUT, exist_ok=True)
RATE = 44100
FILES = [("one", 2.0, 300), ("two", 3.0, 700), ("three", 1.5, 1500)]

for name, seconds, base in FILES:
    rng = random.Random(base)
    source = os.path.join(OUT, name + ".wav")
    with wave.open(source, "wb") as w:
        w.setnchannels(2); w.setsampwidth(2); w.setframerate(RATE)
        frames = []
        for i in range(int(RATE * seconds)):
            t = i / RATE
            left = int(8000 * math.sin(2 * math.pi * (base * t + 600 * t * t)) + rng.randint(-500, 500))
            right = int(6000 * math.sin(2 * math.pi * (2 * base * t - 200 * t * t)) + rng.randint(-500, 500))
            frames.append(struct.pack("<hh", left, right))
        w.writeframes(b"".join(frames))
    subprocess.run(["lame", "--quiet", "-V", "4", source, os.path.join(OUT, name + ".mp3")], check=True)
    if name == "two":
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", source, "-c:a", "wmav2",
                        "-b:a", "128k", os.path.join(OUT, "four.wma")], check=True)
    os.remove(source)

# A tone that changes for the visualisation's view on a display: 2.5 s at 440 Hz, then 2.5 s at
# 5 kHz, made by sox, so the built-in spectrum's bars show where the sound lies and move with it.
parts = []
for freq in (440, 5000):
    part = os.path.join(OUT, "tone%d.wav" % freq)
    subprocess.run(["sox", "-n", "-r", str(RATE), "-c", "2", "-b", "16", part, "synth", "2.5", "sine", str(freq),
                    "vol", "0.25"], check=True)
    parts.append(part)
source = os.path.join(OUT, "tones.wav")
subprocess.run(["sox"] + parts + [source], check=True)
subprocess.run(["lame", "--quiet", "-b", "128", source, os.path.join(OUT, "tones.mp3")], check=True)
for f in parts + [source]:
    os.remove(f)

# Thirty seconds of a chord that swells and fades twice a second, for walking the visualisation's
# modes on a display: the oscilloscope and the spectrum have something to show all along.
chord = os.path.join(OUT, "chord.wav")
subprocess.run(["sox", "-n", "-r", str(RATE), "-c", "2", "-b", "16", chord, "synth", "30", "sine", "220", "sine", "660",
                "sine", "2500", "tremolo", "2", "60", "vol", "0.3"], check=True)
subprocess.run(["lame", "--quiet", "-b", "128", chord, os.path.join(OUT, "chord.mp3")], check=True)
os.remove(chord)
