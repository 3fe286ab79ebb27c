#!/usr/bin/env python3
"""Synthesises every sound from its formulas, independently of the C++ code,
and compares the bytes with what the program writes. A sweep of further
segments follows: the sounds alone hit too few samples where the
single-precision envelope decides the rounding.

usage: wave_reference.py <wave_dump executable>
"""
import math
import struct
import subprocess
import sys
import tempfile

RATE = 22050
SOUNDS = [  # (frequency Hz, duration ms) segments; 0 Hz is a pause
    [(330, 25), (190, 45)],
    [(300, 25), (170, 45)],
    [(300, 25), (0, 35), (260, 25), (150, 60)],
    [(330, 25), (190, 45), (0, 60), (280, 25), (170, 45)],
    [(330, 25), (190, 45), (0, 55), (420, 30), (250, 90)],
    [(523, 70), (0, 25), (698, 90)],
    [(523, 140), (0, 30), (392, 140), (0, 30), (262, 260)],
    [(880, 18)],
    [(660, 60), (0, 40), (880, 60), (0, 40), (660, 60)],
]


def single(x):
    """Rounds a double to the nearest single-precision value."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def sample(f, d, k):
    if f <= 0:
        return 0
    t = k / RATE * 1000
    phi = f * 2 * math.pi * k / RATE
    if f < 500:
        e = math.exp(-t / (d / 2.5)) * single(min(1.0, t / 1.5))
        w = (0.6 * math.sin(2 * phi) + math.sin(phi) + 0.35 * math.sin(3 * phi)) / 1.4
    else:
        e = single(min(1.0, (d - t) / 5, t / 5))
        w = math.sin(phi)
    s = max(-1.0, min(1.0, w * 0.95 * e))
    return round(s * 32767)  # Python rounds halves to even


def segment_samples(f, d):
    return [sample(f, d, k) for k in range(d * RATE // 1000)]


def wave(segments):
    samples = [0] * 4410
    for f, d in segments:
        samples += segment_samples(f, d)
    samples += [0] * 661
    a = len(samples)
    header = b"RIFF" + struct.pack("<I", 2 * a + 36) + b"WAVEfmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, RATE, 2 * RATE, 2, 16) + b"data" + struct.pack("<I", 2 * a)
    return header + struct.pack("<%dh" % a, *samples)


def main():
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.argv[1], folder], check=True)
        failed = 0
        for number, segments in enumerate(SOUNDS):
            expected = wave(segments)
            with open("%s/%d.wav" % (folder, number), "rb") as f:
                actual = f.read()
            if actual != expected:
                failed += 1
                first = next((i for i, (x, y) in enumerate(zip(actual, expected)) if x != y),
                             min(len(actual), len(expected)))
                print("sound %d differs: %d bytes written, %d expected, first difference at byte %d"
                      % (number, len(actual), len(expected), first))
            else:
                print("sound %d: %d bytes match" % (number, len(actual)))

        sweep = [(f, d) for f in range(20, 2000, 7) for d in (3, 11, 40)]
        subprocess.run([sys.argv[1], folder] + ["%d:%d" % s for s in sweep], check=True)
        with open("%s/segments.raw" % folder, "rb") as f:
            actual = f.read()
        for f, d in sweep:
            expected = struct.pack("<%dh" % (d * RATE // 1000), *segment_samples(f, d))
            if actual[:len(expected)] != expected:
                failed += 1
                print("segment %d Hz %d ms differs" % (f, d))
            actual = actual[len(expected):]
        if actual:
            failed += 1
            print("%d bytes more than expected in the sweep" % len(actual))
        print("sweep of %d segments done" % len(sweep))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
