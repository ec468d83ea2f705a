#!/usr/bin/env python3
"""Writes the seed corpus of the impulse-file fuzz target into tests/fixtures/convolver."""
import math
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "convolver")


def riff(tag, channels, rate, bits, data, declared=None, extra=b""):
    align = channels * ((bits + 7) // 8)
    fmt = struct.pack("<HHIIHH", tag, channels, rate, (rate * align) & 0xFFFFFFFF, align, bits)
    body = b"WAVE" + extra + b"fmt " + struct.pack("<I", 16) + fmt
    body += b"data" + struct.pack("<I", len(data) if declared is None else declared) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def floats(values):
    return b"".join(struct.pack("<f", v) for v in values)


def main():
    os.makedirs(OUT, exist_ok=True)
    decay = [0.8 * math.exp(-i / 40.0) * math.cos(i * 0.3) for i in range(600)]
    stereo = [v for v in decay[:300] for _ in range(2)]
    pcm16 = b"".join(struct.pack("<h", int(v * 32000)) for v in decay)
    files = {
        "mono_float.wav": riff(3, 1, 44100, 32, floats(decay)),
        "stereo_float_48k.wav": riff(3, 2, 48000, 32, floats(stereo)),
        "mono_pcm16_22k.wav": riff(1, 1, 22050, 16, pcm16),
        "one_tap.wav": riff(3, 1, 44100, 32, floats([0.0, 0.0, 0.7, 0.0])),
        "truncated.wav": riff(3, 1, 44100, 32, floats(decay[:10]), declared=40000),
        "zero_rate.wav": riff(3, 1, 0, 32, floats(decay[:64])),
        "huge_rate.wav": riff(3, 1, 0xFFFFFFF0, 32, floats(decay[:64])),
        "three_channels.wav": riff(3, 3, 44100, 32, floats(decay[:90])),
        "not_riff.wav": b"hello wave\n",
        "header_only.wav": b"RIFF\x04\x00\x00\x00",
        "encoded_unknown.wav": riff(3, 1, 44100, 32, floats(decay[:64]),
                                    extra=b"qwxe" + struct.pack("<I", 128) + b"99".ljust(128, b"\0")),
    }
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
