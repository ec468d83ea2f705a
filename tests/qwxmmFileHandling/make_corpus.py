#!/usr/bin/env python3
"""Regenerates the wave reader's fuzz seed corpus in tests/fixtures/wave/corpus:
a few tiny RIFF and Wave64 files from sox and a few built by hand."""
import os
import struct
import subprocess
import sys
import tempfile

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "wave", "corpus")
os.makedirs(out, exist_ok=True)

TAIL = bytes([0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A])
RIFF_GUID = bytes([0x72, 0x69, 0x66, 0x66, 0x2E, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0, 0])


def fmt(tag, ch, rate, bits):
    align = ch * ((bits + 7) // 8)
    return struct.pack("<HHIIHH", tag, ch, rate, rate * align, align, bits)


def riff(chunks):
    body = b"WAVE"
    for cid, payload in chunks:
        body += cid + struct.pack("<I", len(payload)) + payload + (b"\0" if len(payload) % 2 else b"")
    return b"RIFF" + struct.pack("<I", len(body)) + body


def w64(chunks):
    body = b"wave" + TAIL
    for cid, payload in chunks:
        body += cid + TAIL + struct.pack("<Q", len(payload) + 24) + payload
        body += b"\0" * (-len(body) % 8)
    return RIFF_GUID + struct.pack("<Q", len(body) + 24) + body


def put(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


pcm = struct.pack("<6h", 256, -256, 32512, -32768, 0, 16384)
floats = struct.pack("<6f", 0.5, -0.25, 1.0, -1.0, 0.125, 0.0)
key3 = 0x3C  # the scrambling byte of encoding 3
put("float_stereo.wav", riff([(b"fmt ", fmt(3, 2, 44100, 32)), (b"data", floats)]))
put("float_stereo.w64", w64([(b"fmt ", fmt(3, 2, 44100, 32)), (b"data", floats)]))
put("scrambled.ewav", riff([(b"qwxe", b"3".ljust(128, b"\0")), (b"fmt ", fmt(1, 2, 48000, 16)),
                            (b"data", bytes(b ^ key3 for b in pcm))]))
put("odd_list.wav", riff([(b"fmt ", fmt(1, 1, 22050, 16)), (b"LIST", b"abc"), (b"data", pcm)]))

with tempfile.TemporaryDirectory() as tmp:
    raw = os.path.join(tmp, "in.raw")
    with open(raw, "wb") as f:
        f.write(pcm)
    for name, args in [("pcm8_mono.wav", "-t wavpcm -e unsigned -b 8"), ("pcm24_stereo.wav", "-t wavpcm -b 24"),
                       ("pcm16_mono.w64", "-t w64 -b 16"), ("pcm32_stereo.w64", "-t w64 -b 32"),
                       ("float64_mono.wav", "-t wav -e floating-point -b 64")]:
        ch = "2" if "stereo" in name else "1"
        cmd = f"sox -D -t raw -r 48000 -e signed -b 16 -c {ch} {raw} {args} {os.path.join(out, name)}"
        if subprocess.call(cmd, shell=True) != 0:
            sys.exit("sox failed: " + cmd)
