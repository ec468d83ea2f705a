#!/usr/bin/env python3
"""Writes the hand-built module blocks under tests/fixtures/module/.

Recorder record (12 bytes): float32le level 0.75, int32le mode 0x01020304,
boolxe flag on. Merge record (80 bytes): mix 25, pan A 0, pan B 100, invert on,
reserved[0] = 7, reserved[15] = -1.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "fixtures", "module")
ON = 2006


def word(v):
    return struct.pack("<i", v)


recorder = struct.pack("<f", 0.75) + word(0x01020304) + word(ON)
reserved = [0] * 16
reserved[0] = 7
reserved[15] = -1
merge = struct.pack("<fff", 25.0, 0.0, 100.0) + word(ON) + b"".join(word(r) for r in reserved)
assert len(recorder) == 12 and len(merge) == 80

files = {
    # version 10: on/off word, mono word, record
    "recorder_v10_on_mono.bin": word(ON) + word(ON) + recorder,
    # version 11: on/off, mono, zero word, 32 reserved bytes, record
    "recorder_v11_off_stereo.bin": word(0) + word(0) + word(0) + bytes(32) + recorder,
    # the reader skips whatever bytes 8 to 43 hold
    "recorder_v11_noisy_head.bin": word(0) + word(0) + word(0x55) + b"\xaa" * 32 + recorder,
    "merge_v10_on_stereo.bin": word(ON) + word(0) + merge,
}

os.makedirs(OUT, exist_ok=True)
for name, data in files.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)

# Seeds of the block fuzz target: one selector byte (bits 0-1 version 10, 11, 12,
# -1; bits 2-3 splitter A, merge, recorder, recorder taking smaller records),
# then the block.
SEEDS = os.path.join(OUT, "fuzz_block")
os.makedirs(SEEDS, exist_ok=True)
seeds = {
    "merge_v10": bytes([0 | 1 << 2]) + files["merge_v10_on_stereo.bin"],
    "merge_v10_short": bytes([0 | 1 << 2]) + files["merge_v10_on_stereo.bin"][:40],
    "merge_v11_long": bytes([1 | 1 << 2]) + bytes(44) + merge + bytes(9),
    "splitter_v12": bytes([2]) + files["merge_v10_on_stereo.bin"],
    "recorder_v10": bytes([0 | 2 << 2]) + files["recorder_v10_on_mono.bin"],
    "recorder_v11_head_only": bytes([1 | 3 << 2]) + files["recorder_v11_off_stereo.bin"][:20],
    "recorder_smaller": bytes([0 | 3 << 2]) + files["recorder_v10_on_mono.bin"][:13],
    "empty_v10": bytes([0]),
}
for name, data in seeds.items():
    with open(os.path.join(SEEDS, name), "wb") as f:
        f.write(data)
