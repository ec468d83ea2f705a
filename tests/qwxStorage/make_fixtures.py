#!/usr/bin/env python3
"""Writes the storage fixtures, independently of the C++ code:
  record.bin       a record of every field type, as another host writes it
  string_corpus/   seed fields for the text-field fuzz target
Run: tests/storage/make_fixtures.py tests/fixtures/storage
"""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "fixtures", "storage")


def utf32be_field(text, width):
    units = [ord(c) for c in text][: width // 4 - 1]
    data = b"".join(struct.pack(">I", u) for u in units)
    return data + b"\0" * (width - len(data))


# float32le, int32le, uint32le, float64le, int16le, int16le, uint64le, boolxe, boolxe, 16-byte text
record = struct.pack("<fiIdhhQii", -1.5, -123456, 0xDEADBEEF, 440.125, -2, 0x1234,
                     0x0123456789ABCDEF, 2006, 0) + utf32be_field("abc", 16)
assert len(record) == 56
with open(os.path.join(out, "record.bin"), "wb") as f:
    f.write(record)

corpus = os.path.join(out, "string_corpus")
os.makedirs(corpus, exist_ok=True)
seeds = {
    "abc": utf32be_field("abc", 16),
    "umlaut_clef": utf32be_field("Gr\u00f6\u00dfe \U0001D11E", 64),
    "no_zero_unit": b"\0\0\0a\0\0\0b\0\0\0c\0\0\0d",
    "surrogate": b"\0\0\xd8\0\0\0\0a\0\0\0\0\0\0\0\0",
    "beyond_unicode": b"\0\x11\0\0\0\0\0\0",
    "odd_width": b"\0\0\0a\0\0\0b\0",
    "empty": b"",
}
for name, data in seeds.items():
    with open(os.path.join(corpus, name), "wb") as f:
        f.write(data)
