#!/usr/bin/env python3
"""Writes the preferences fixtures: golden.dat (one record of every stored type,
laid out field by field from the file format, not from the C++ structs) and the
fuzz seed corpus. Run: python3 tests/pref/make_fixtures.py"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "fixtures", "pref")


def text(s, width):
    units = [ord(c) for c in s][: width // 4 - 1]
    raw = b"".join(struct.pack(">I", u) for u in units)
    return raw + b"\0" * (width - len(raw))


def record(rtype, name, value_area, label="", description="", group=0, mode=0, hint=""):
    body = (text(name, 256) + text(label, 256) + text(description, 1024) +
            struct.pack("<iii", group, rtype, mode) + text(hint, 128) + value_area)
    return struct.pack("<i", 4 + len(body)) + body


HEADER = b"tklpref\0" + struct.pack("<i", 6)


def golden():
    return HEADER + b"".join([
        record(1, "volume", struct.pack("<iii", 7, -10, 10), "Volume", "Output volume", 3, 0, "dB"),
        record(2, "frames", struct.pack("<qqq", 5000000000, 0, 10**12), group=1, mode=2),
        record(3, "autostart", struct.pack("<i", 2006), "Start", mode=1),
        record(4, "gain", struct.pack("<fff", 0.25, 2.0, -1.0), "Gain", group=2, mode=1, hint="x"),
        record(5, "rate", struct.pack("<ddd", 48000.0, 192000.0, 8000.0), mode=1),
        record(6, "background", bytes([10, 20, 30, 0]), mode=5),
        record(7, "device", text("hw:0,0 (Card One)", 2048), "Device", "Audio device", 4, 1, "name"),
    ])


def main():
    os.makedirs(os.path.join(OUT, "corpus"), exist_ok=True)
    g = golden()
    with open(os.path.join(OUT, "golden.dat"), "wb") as f:
        f.write(g)
    seeds = {
        "golden": g,
        "header_only": HEADER,
        "truncated_header": HEADER[:7],
        "wrong_version": b"tklpref\0" + struct.pack("<i", 5),
        "cut_record": g[: 12 + 1692 + 900],
        "size_mismatch": HEADER + record(1, "a", struct.pack("<qqq", 1, 2, 3)),
        "huge_size": HEADER + struct.pack("<i", 0x7FFFFFFF) + b"\0" * 64,
        "callback": HEADER + record(8, "panel", struct.pack("<I", 0x8048000)),
        "unterminated": HEADER + struct.pack("<i", 3728) + b"\x00\x00\x00\x41" * 384 +
                        struct.pack("<iii", 0, 7, 1) + b"\x00\x00\x00\x42" * 32 +
                        b"\x00\x00\x00\x43" * 512,
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, "corpus", name + ".dat"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
