#!/usr/bin/env python3
"""Writes the hostile INI fixtures and the fuzz seed corpus (run from the repository root)."""
import os

FIX = "tests/fixtures/textfile"
CORPUS = "tests/fixtures/textfile/ini_corpus"

BOMS = {
    "ansi": (b"", "latin-1"),
    "utf8": (b"\xef\xbb\xbf", "utf-8"),
    "utf16be": (b"\xfe\xff", "utf-16-be"),
    "utf16le": (b"\xff\xfe", "utf-16-le"),
    "utf32be": (b"\x00\x00\xfe\xff", "utf-32-be"),
    "utf32le": (b"\xff\xfe\x00\x00", "utf-32-le"),
}

SAMPLE = "[options]\r\nlog = true\r\nunit_height = 12abc\n[Processor]\nname = \"caf\u00e9\"\r\rtail"


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    # Hostile fixtures.
    write(FIX, "utf16le_odd.ini", b"\xff\xfe" + "[options]\nk = v\n".encode("utf-16-le") + b"x")
    write(FIX, "utf8_invalid.ini",
          b"\xef\xbb\xbf[options]\nk = \xc0\x80\xed\xa0\x80\xf5\xff\n\x80\x80 = \xe2\x82")
    write(FIX, "nul_bytes.ini", b"\x00" * 3000)
    write(FIX, "utf32be_cut.ini",
          b"\x00\x00\xfe\xff" + "[options]\nk = 1\n".encode("utf-32-be") + b"\x00\x11\x00\x00\x00\x00")
    write(FIX, "lone_surrogates.ini",
          b"\xfe\xff" + "[options]\n".encode("utf-16-be") + b"\xd8\x00\x00k\xdc\x00\x00=\xd8\x3d")

    # Seed corpus: one small file per encoding, plus the UTF-16 forms without a mark.
    for name, (bom, codec) in BOMS.items():
        extra = "" if name == "ansi" else "\nsym = \u20ac\U0001d11e"
        write(CORPUS, name + ".ini", bom + (SAMPLE + extra).encode(codec))
    write(CORPUS, "utf16be_nomark.ini", "a = 1\nb = 2".encode("utf-16-be"))
    write(CORPUS, "utf16le_nomark.ini", "a = 1\nb = 2".encode("utf-16-le"))
    write(CORPUS, "empty.ini", b"")
    write(CORPUS, "ff_fe.ini", b"\xff\xfe")
    for name in os.listdir(FIX):
        with open(os.path.join(FIX, name), "rb") as f:
            write(CORPUS, "hostile_" + name, f.read())


if __name__ == "__main__":
    main()
