#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_circuit_records: one flag byte, then the tone
stack (148), transformer (76), supply (80), diode (80), diode gate (48) and
harmonic converger (16) records, little-endian.

    python3 tests/circuits/make_corpus.py tests/fixtures/circuits/records
"""
import os
import struct
import sys

NAN = float("nan")
INF = float("inf")


def tonestack(bass, mid, treble, model):
    return struct.pack("<4fi", bass, mid, treble, 5.0, model) + bytes(148 - 20)


def transformer(kind, hp, lp, direct, matching, leak):
    return struct.pack("<i5f", kind, hp, lp, direct, matching, leak) + bytes(52)


def supply(kind, drain, charge, cap, enabled, influence):
    return struct.pack("<iifffif", kind, 0, drain, charge, cap, 2006 if enabled else 0, influence) + bytes(52)


def diode(knee, hardness, normalize, kind):
    return struct.pack("<ffii", knee, hardness, 2006 if normalize else 0, kind) + bytes(64)


def gate(r1, r2, pot, c, gain_db, rise, fall, level_db):
    return struct.pack("<8f", r1, r2, pot, c, gain_db, rise, fall, level_db) + bytes(16)


def converger(freq, q, level_db, drive):
    return struct.pack("<4f", freq, q, level_db, drive)


SEEDS = {
    "templates": bytes([0]) + tonestack(5, 5, 5, 0) + transformer(3, 10, 12000, 0.05, -1, 0.0003) +
    supply(1, 0.025, 0.0002, 15, True, 0.1) + diode(0.48, 25, False, 1) +
    gate(1680000, 1000000, 5, 1e-9, 0, 1000, 10, 0) + converger(6500, 0.7, -5, 1),
    "flags_on": bytes([3]) + tonestack(2, 8, 9, 12) + transformer(-1, 5, 30000, 0.25, 0.01, 0.1) +
    supply(3, 0.04, 0.0008, 0.5, False, 1) + diode(0.07, 25, True, 2) +
    gate(1680000, 1000000, 10, 0, 20, 1000, 10, -3.5) + converger(30000, 0.01, 0, 0),
    "band_split": bytes([0]) + tonestack(10, 0, 3, 16) + transformer(0, 10, 12000, 0.05, -1, 0) +
    supply(0, 0, 1, 15, True, 0.1) + diode(0, 0, True, 99) +
    gate(0, 0, 0, 0, 0, 0, 0, 0) + converger(0, 0, 0, 0),
    "hostile_values": bytes([1]) + tonestack(NAN, INF, -3e38, 8) + transformer(-7, NAN, -1e30, 1e30, 80, -2) +
    supply(9, 1e38, 1e38, NAN, True, 3e38) + diode(-3e38, -25, True, 4) +
    gate(-1000, 3e38, 1e30, -1, 1e30, -5, 1e38, 1e30) + converger(NAN, -1, 1e30, 3e38),
    "out_of_domain_pots": bytes([2]) + tonestack(20, -100, 13, 1) + transformer(2147483647, 0, 0, 0, 0, 1) +
    supply(-3, -1, -1, 1e38, True, -3e38) + diode(1e6, 1e-38, False, 0) +
    gate(1680000, 1000000, 5, 1e-9, -3.4028234663852886e38, 1000, 10, -3.4028234663852886e38) +
    converger(1000, 1e30, -3.4028234663852886e38, -1e30),
    "short": bytes([0]) + tonestack(5, 5, 5, 21)[:30],
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "tests/fixtures/circuits/records"
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
