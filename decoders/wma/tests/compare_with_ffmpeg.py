#!/usr/bin/python3
# Decodes a matrix of files made by ffmpeg's wmav1 and wmav2 encoders (every rate, mono and
# stereo, 24 to 128 kb/s, tones over noise with different channels) with zbdecode and with ffmpeg,
# aligns the two by cross-correlation and checks polarity, gain and signal-to-noise ratio.
# ffmpeg's encoders code no line spectral pairs, so a few of its files are rewritten here into
# streams that do: the encode option bit cleared and every frame replaced by a frame written
# here (random codes, levels and gains), which ffmpeg's decoder then decodes as the reference.
# The files and ffmpeg's decodes of them come from the build tree's fixture cache.
#
#   compare_with_ffmpeg.py ZBDECODE ZBWMAINFO FIXTURE_DIR
import concurrent.futures
import json
import math
import os
import random
import struct
import subprocess
import sys
import wave

import numpy

import asf_packets

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "platform", "testing"))
import fixture_cache  # noqa: E402

ZBDECODE, ZBWMAINFO, FIXTURES = sys.argv[1:4]
CACHE = fixture_cache.folder(FIXTURES)
TABLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "format-tables.json")
RATES = [44100, 32000, 22050, 16000, 11025, 8000]
# The bounds, from the first measurement (at least 91.7 dB, and 33.4 dB with noise coding): the
# decoders agree to within rounding, except that with noise coding on ffmpeg's decoder adds a
# random dither of a fiftieth of a step to every coded value, which no other decoder repeats.
MIN_SNR_DB = 85.0
MIN_SNR_NOISE_CODED_DB = 30.0
# With line spectral pairs the first measurement gave 86.8 to 90.4 dB (and gain 0.000 dB): our
# envelope comes from the Q25 polynomial, ffmpeg's from floating point.
MIN_SNR_LSP_DB = 80.0
MAX_GAIN_DB = 0.1
MAX_LAG = 4096


# How ffmpeg encodes a file of the matrix.
def encode(codec, rate, channels, kbps):
    left = "0.25*sin(2*PI*440*t)+0.12*sin(2*PI*(100+1500*t)*t)+0.08*(random(0)-0.5)"
    right = "0.2*sin(2*PI*660*t+1)+0.1*sin(2*PI*(3000-1200*t)*t)+0.08*(random(1)-0.5)"
    exprs = left if channels == 1 else f"{left}|{right}"
    source = f"aevalsrc=exprs={exprs}:d=2:s={rate}"
    name = f"{codec}_{rate}_{channels}_{kbps}"
    return ["wma-encode", name, source], ["-f", "lavfi", "-i", source], ["-c:a", codec, "-b:a", f"{kbps}k", "-f", "asf"]


def make(matrix):
    """The matrix's files, in the fixture folder."""
    return fixture_cache.ffmpeg_files(CACHE, [encode(*m) for m in matrix],
                                      [os.path.join(FIXTURES, "{}_{}_{}_{}.wma".format(*m)) for m in matrix])


# The files rewritten into line-spectral-pair streams: ffmpeg files without noise coding.
LSP_MATRIX = [("wmav2", 44100, 1, 64), ("wmav2", 44100, 2, 128), ("wmav2", 22050, 1, 32), ("wmav1", 44100, 2, 128),
              ("wmav1", 22050, 1, 32)]
LSP_CODE_BITS = [3, 4, 4, 4, 4, 4, 4, 4, 3, 3]


class Bits:
    def __init__(self):
        self.bits = []

    def put(self, value, n):
        self.bits += [(value >> (n - 1 - i)) & 1 for i in range(n)]

    def align(self):
        self.bits += [0] * (-len(self.bits) % 8)

    def take(self, size):
        assert len(self.bits) <= size * 8
        b = self.bits + [0] * (size * 8 - len(self.bits))
        return bytes(int("".join(map(str, b[i:i + 8])), 2) for i in range(0, size * 8, 8))


# The audio payloads of an ASF file, in order: (offset, length) of each; and the offset of the
# stream's encode options word.
def asf_payloads(data):
    size, count = struct.unpack_from("<QI", data, 16)
    pos, options_at, stream, packet_size, packets = 30, None, None, None, None
    for _ in range(count):
        guid, osize = data[pos:pos + 16], struct.unpack_from("<Q", data, pos + 16)[0]
        if guid[:4] == bytes.fromhex("a1dcab8c"):  # file properties
            packets = struct.unpack_from("<Q", data, pos + 56)[0]
            packet_size = struct.unpack_from("<I", data, pos + 92)[0]
        elif guid[:4] == bytes.fromhex("9107dcb7"):  # stream properties
            w = pos + 78
            tag = struct.unpack_from("<H", data, w)[0]
            options_at = w + (20 if tag == 0x160 else 22)
            stream = struct.unpack_from("<H", data, pos + 72)[0] & 0x7F
        pos += osize
    found = [(offset, length) for number, offset, length in asf_packets.payloads(data, size + 50, packets, packet_size)
             if number == stream]
    return options_at, found


# One frame of a stream without the bit reservoir and with line spectral pairs: the channel flags,
# the gain, ten codes a coded channel, then random run-level values up to the frame's end.
def lsp_frame(rng, tables, version, channels, frame_bits, table_set, size):
    w = Bits()
    if channels == 2:
        mid_side = rng.random() < 0.5
        coded = [1, 1] if rng.random() < 0.8 else [1, 0]
        w.put(mid_side << 2 | coded[0] << 1 | coded[1], 3)
    else:
        mid_side, coded = False, [1]
        w.put(1, 1)
    gain = rng.randint(112, 122) - (30 if version == 1 else 0)  # version 1 blocks come out 30 dB louder
    w.put(gain - 1, 7)
    for c in range(channels):
        if coded[c]:
            for bits in LSP_CODE_BITS:
                w.put(rng.randrange(1 << bits), bits)
    coefficient_bits = 13 if gain < 15 else 12 if gain < 32 else 11 if gain < 40 else 10 if gain < 45 else 9
    c0 = 3 if version == 1 else 0
    positions = (1864 >> (11 - frame_bits)) - c0
    budget = (size * 8 - 120) // channels - 80
    for c in range(channels):
        if not coded[c]:
            continue
        code = tables[f"coefficient_code_{(table_set - 1) * 2 + (1 if c == 1 and mid_side else 0)}"]
        pairs, runs = [], code["runs_per_level"]
        for level, count in enumerate(runs, 1):
            pairs += [(run, level) for run in range(count)]
        start, at = len(w.bits), 0
        while len(w.bits) - start < budget:
            if rng.random() < 0.03:  # an escape: a level of the coefficient bits
                run, level = rng.randrange(4), rng.randrange(1, 12)
                if at + run >= positions:
                    break
                w.put(code["codes"][0], code["lengths"][0])
                w.put(level, coefficient_bits)
                w.put(run * 2 + rng.randrange(2), frame_bits + 1)
            else:
                symbol = rng.choice([s for s in range(2, min(len(pairs) + 2, 40))])
                run, level = pairs[symbol - 2]
                if at + run >= positions:
                    break
                w.put(code["codes"][symbol], code["lengths"][symbol])
                w.put(rng.randrange(2), 1)
            at += run + 1
        if at < positions:  # a block whose values reach the coefficient end has no end code
            w.put(code["codes"][1], code["lengths"][1])
        if version == 1 and channels == 2:
            w.align()
    if version == 1 and channels == 2 and not coded[1]:
        w.align()
    return w.take(size)


def make_lsp(codec, rate, channels, kbps):
    source = os.path.join(FIXTURES, f"{codec}_{rate}_{channels}_{kbps}.wma")
    path = source[:-4] + "_lsp.wma"
    tables = json.load(open(TABLES))
    data = bytearray(open(source, "rb").read())
    options_at, payloads = asf_payloads(bytes(data))
    version = 1 if codec == "wmav1" else 2
    r = RATES.index(rate)
    frame_bits = 9 if r >= 3 else 10 if r == 2 or (r == 1 and version == 1) else 11
    options = struct.unpack_from("<H", data, options_at)[0]
    assert options & 2 == 0, "the rewrite needs frames without the bit reservoir"
    struct.pack_into("<H", data, options_at, options & ~1)
    avg = struct.unpack_from("<I", data, options_at - (20 if version == 1 else 22) + 8)[0]
    bps1 = 8 * avg / (rate * channels) * (1.6 if channels == 2 else 1)
    table_set = 3 if r >= 2 or bps1 >= 1.16 else 2 if bps1 >= 0.72 else 1
    align = struct.unpack_from("<H", data, options_at - (20 if version == 1 else 22) + 12)[0]
    stream = b"".join(lsp_frame(random.Random(k), tables, version, channels, frame_bits, table_set, align)
                      for k in range((sum(n for _, n in payloads) + align - 1) // align))
    at = 0
    for offset, length in payloads:
        data[offset:offset + length] = stream[at:at + length]
        at += length
    open(path, "wb").write(data)
    return path


# ffmpeg's decodes of the files, as 16-bit samples.
def decode(paths):
    return fixture_cache.ffmpeg_files(CACHE, [(["wma-decode", os.path.basename(p), fixture_cache.digest(p)], ["-i", p], ["-f", "s16le"])
                                              for p in paths])


# The samples as 64-bit integers, so that every sum below is exact.
def samples(data, channels):
    values = numpy.frombuffer(data, "<i2", len(data) // 2).astype(numpy.int64)
    return [values[c::channels] for c in range(channels)]


def dot(a, b):
    return int(numpy.dot(a, b))


# The lag of `ours` against `ref` that correlates best (ours[i] ~ ref[i + lag]). Every lag is
# ranked on a short piece of the window first, and the best of them on the whole window: the
# lag where the two agree scores the most on any piece of it, and scoring every lag on the whole
# window cost seconds a file.
def align(ours, ref):
    start = min(len(ours) // 2, 8192)
    window = ours[start:start + 2048]
    squares = numpy.concatenate(([0], numpy.cumsum(ref * ref)))

    def energy(at, n):
        return numpy.sqrt((squares[at + n] - squares[at]).astype(numpy.float64) + 1.0)

    first, last = max(-MAX_LAG, -start), min(MAX_LAG, len(ref) - len(window) - start)
    if first > last:
        return 0
    lags = numpy.arange(first, last + 1)
    piece = window[:256]
    # The piece against ref from every lag's start: exact integer sums, as the final scores'.
    sums = (numpy.correlate(ref[start + first:start + last + len(piece)], piece, "valid") if len(piece)
            else numpy.zeros(len(lags), numpy.int64))
    scores = sums.astype(numpy.float64) / energy(start + lags, len(piece))
    # The 64 best, and among equals the earlier lag, as a stable sort from the best down keeps them.
    ranked = [int(lag) for lag in lags[numpy.argsort(-scores, kind="stable")[:64]]]

    def score(lag):
        at = start + lag
        return dot(window, ref[at:at + len(window)]) / float(energy(at, len(window)))
    return max(ranked, key=lambda lag: (score(lag), -abs(lag)))


def compare(path, reference):
    name = os.path.basename(path)
    out = path[:-4] + ".zb.wav"
    run = subprocess.run([ZBDECODE, path, out], capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        return name, f"zbdecode failed ({run.returncode}): {run.stderr.strip()}", None
    with wave.open(out) as w:
        channels = w.getnchannels()
        ours = samples(w.readframes(w.getnframes()), channels)
    ref = samples(open(reference, "rb").read(), channels)
    lag = align(ours[0], ref[0])
    lo, hi = max(0, -lag), min(len(ours[0]), len(ref[0]) - lag)
    stats = []
    for c in range(channels):
        a, b = ours[c][lo:hi], ref[c][lo + lag:hi + lag]
        n = min(len(a), len(b))
        a, b = a[:n], b[:n]
        signal, mine, cross, error = dot(b, b), dot(a, a), dot(a, b), dot(a - b, a - b)
        snr = 10 * math.log10(signal / max(error, 1e-9))
        gain = 10 * math.log10(max(mine, 1e-9) / max(signal, 1e-9))
        stats.append((snr, gain, cross > 0))
    return name, None, (lag, len(ours[0]), len(ref[0]), stats, noise_coding(path))


def main():
    os.makedirs(FIXTURES, exist_ok=True)
    matrix = [(c, r, ch, k) for c in ("wmav1", "wmav2") for r in RATES for ch in (1, 2) for k in (24, 32, 48, 128)]
    paths = make(matrix)
    make(LSP_MATRIX)
    paths += [make_lsp(*m) for m in LSP_MATRIX]
    references = decode(paths)
    with concurrent.futures.ProcessPoolExecutor(fixture_cache.workers()) as pool:
        results = list(pool.map(compare, paths, references))
    failures = []
    for name, error, info in results:
        if error:
            failures.append(f"{name}: {error}")
            continue
        lag, ours, ref, stats, noise_coded = info
        lsp = name.endswith("_lsp.wma")
        if lsp and noise_coded:
            failures.append(f"{name}: a rewritten file must not code noise")
        floor = MIN_SNR_NOISE_CODED_DB if noise_coded else MIN_SNR_LSP_DB if lsp else MIN_SNR_DB
        line = f"{name}: lag {lag}, {ours} vs {ref} samples, " + ", ".join(
            f"ch{c} snr {s:.1f} dB gain {g:+.3f} dB" for c, (s, g, _) in enumerate(stats))
        print(line + (" (noise coding)" if noise_coded else ""))
        for c, (snr, gain, positive) in enumerate(stats):
            if not positive:
                failures.append(f"{name}: channel {c} inverted")
            if abs(gain) > MAX_GAIN_DB:
                failures.append(f"{name}: channel {c} gain {gain:+.3f} dB")
            if snr < floor:
                failures.append(f"{name}: channel {c} SNR {snr:.1f} dB below {floor} dB")
        if ours < ref - 2 * 2048:
            failures.append(f"{name}: {ours} samples, ffmpeg {ref}")
    for f in failures:
        print("FAIL", f)
    if not failures:
        print(f"all {len(results)} decodes match")
    return 1 if failures else 0


# Whether the stream codes noise, as zbwmainfo's set-up says.
def noise_coding(path):
    run = subprocess.run([ZBWMAINFO, path], capture_output=True, text=True, timeout=60)
    return "decoder.noise_coding 1" in run.stdout.splitlines()


if __name__ == "__main__":
    sys.exit(main())
