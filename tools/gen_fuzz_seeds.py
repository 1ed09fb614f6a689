#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs into fuzz/seeds/<target>/: the tokens
of the reading rules' tables, the number forms' example values and the
worked example runs, each in the input layout of its target."""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "seeds")

REAL_TOKENS = [
    b"5.", b".", b"-.", b"e5", b".e5", b"+.5e+1", b"0012", b"+", b"-", b"E", b"1e", b"1e+",
    b"0,5", b"1.2.3", b"--1", b"0x10", b"1e5x", b"0.5", b"0.1", b"1e-3", b"0.935363",
    b"0.99999999999999995", b"0.99999999999999994", b"1e400", b"1e5000", b"1e5120", b"0e5120",
    b"1e-400", b"1e-323", b"-0", b"1" * 70, b"1e" + b"9" * 40,
]
INTEGER_TOKENS = [
    b"0012", b"$A", b"x1F", b"0x10", b"-$1", b"$FFFFFFFF", b"-2147483648", b"2147483647",
    b"2147483648", b"$100000000", b"2.5", b"1e3", b"$", b"0x", b"$80000000", b"0", b"-5", b"9" * 40,
]
# Separators and line ends around a token: CR without LF, NUL, Ctrl+Z, tabs,
# text behind the token, CP1251 letters.
FRAMES = [b"%s\n", b"%s\r\n", b" \t%s 3\n", b"\n\n%s\r", b"\x00%s\x1a9\n", b"%s\xe0\xff\n", b"%s\rx\n"]

# Standard input of whole runs.
RUNS = [
    b"0.5\n5\n0.001\n\n", b"-0.5\n3\n0.1\n\n", b"0.001\n1000\n0.5\n\n", b"1\n-1\n0.5\n5\n0.001\n\n",
    b"0.5 3\n$A\nx1F\n", b"abc\n", b"0,5\n", b"1e400\n", b"0.5\n2.5\n", b"\x1a\n", b"0.5\n\x1a",
    b"0.5\n5\n", b"0.5\n0\n-5\n$80000000\n7\n1e-400\n1e-323\n", b"\r\n\t 0.05\r4\n0.1\r\n\r\n",
    b"-0.99999\n3\n0.001\n", b"0.1\n1\n0.1\n", b"\xf5\xe0\n",
]


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def extended_bytes(value_bits):
    """8 bytes of significand and 2 of sign and exponent, little-endian."""
    negative, exponent, significand = value_bits
    return struct.pack("<QH", significand, (0x8000 if negative else 0) | exponent)


def from_double(d):
    bits = struct.unpack("<Q", struct.pack("<d", d))[0]
    negative = bits >> 63
    exponent = (bits >> 52) & 0x7FF
    fraction = bits & ((1 << 52) - 1)
    if exponent == 0:
        if fraction == 0:
            return negative, 0, 0
        shift = 52 - fraction.bit_length() + 1
        return negative, 0x3C01 - shift, (fraction << shift) << 11
    return negative, exponent - 1023 + 16383, ((1 << 52) | fraction) << 11


def main():
    for i, token in enumerate(REAL_TOKENS):
        frame = FRAMES[i % len(FRAMES)]
        write("real_read", "token%02d" % i, b"\x00" + frame % token)
    for i, token in enumerate(INTEGER_TOKENS):
        frame = FRAMES[i % len(FRAMES)]
        write("integer_read", "token%02d" % i, b"\x00" + frame % token)
    # One long line of a token far over the limit, and fills of one byte.
    write("real_read", "long_line", b"\x00 " + b"1" * 9000 + b" \n")
    write("integer_read", "long_line", b"\x00 " + b"9" * 9000 + b" \n")
    write("real_read", "one_byte_fills", b"\x10" + b"\r\n-.5e-1\r\r\n0.5\n")

    values = [
        from_double(2.0 ** -22), from_double(1.0), from_double(0.0375), from_double(1.5e-7),
        from_double(9.999999999999999), from_double(0.0), from_double(-0.0), from_double(12.0000000000000586),
        from_double(0.00048828125), from_double(0.99999999995), from_double(-1e-12),
        from_double(-11.512925464970229), from_double(9.99999999996), from_double(2.0 ** -1074),
        (False, 0x7FFE, 0xFFFFFFFFFFFFFFFF), (False, 0, 1), (True, 1, 1 << 63),
    ]
    forms = [(23, -1), (0, 10), (0, 0), (30, 3), (5, -1)]
    integers = [0, 5, 12, 999, 1000, -5, -2147483648, 2147483647]
    for i, v in enumerate(values):
        width, decimals = forms[i % len(forms)]
        data = extended_bytes(v) + struct.pack("<bbi", width, decimals, integers[i % len(integers)]) + b"\x03"
        write("number_text", "value%02d" % i, data)

    # Output on a pipe, a disk file, a console; no fault, a failing write, a
    # failing fill (error 5, broken pipe).
    controls = [b"\x00\x00", b"\x02\x00", b"\x05\x00", b"\x4a\x00", b"\x00\x02", b"\x00\x43", b"\x06\x00"]
    for i, run in enumerate(RUNS):
        write("dialogue", "run%02d" % i, controls[i % len(controls)] + b"\x00" + run)
    write("dialogue", "long_line", b"\x00\x00\xa5 ")

    # States of the loops: x, E, the sum, the power, the index and the
    # length in 16 terms: sums at a few units of an edge of their binade with
    # terms of a few units decaying slowly, loops from their start with E
    # about 2^40 and 2^41 units of the sum, powers near the smallest exact
    # products, a state near the last index.
    states = [
        (-0.9999999990686774, 5.627498467219994e-13, 2047.9999999998124, 6.556510925292969e-07, 1 << 20, 255),
        (0.9999999990686774, 2.0e-13, -1024.0000000000682, -3.1e-7, (1 << 20) + 1, 255),
        (-0.5, 2.441406249999999e-4, 0.0, -0.5, 1, 8),
        (0.5, 2.0 ** -13, 0.0, 0.5, 1, 8),
        (0.999, 2.0 ** -1074, 0.6, 2.0 ** -899, 1000, 255),
        (-0.95, 2.0 ** -1070, -3.0, -2.0 ** -959, 4000, 255),
        (1 - 2.0 ** -53, 1e-12, 0.69, 0.5 + 2.0 ** -52, 2147483647 - 3000, 255),
        (1e-20, 1e-300, 0.75, 0.5 * 2.0 ** -53 * 1000, 1000, 1),
    ]
    for i, (x, e, total, power, index, length) in enumerate(states):
        write("series_forms", "state%02d" % i, struct.pack("<ddddIB", x, e, power, total, index - 1, length))


if __name__ == "__main__":
    main()
