#!/usr/bin/env python3
"""The command line's CSV and JSON as Python's own csv and json modules read
them: the shapes of the manual page, the hexadecimal and decimal forms of
each sum reading back to the same binary64, and each sample of the walk the
s1 of a run with N equal to its count.
Usage: formats_test.py PROGRAM"""
import csv
import io
import json
import math
import subprocess
import sys

PROGRAM = sys.argv[1]
SUM_FIELDS = ["name", "text", "count", "deviation", "hex", "decimal"]
SAMPLE_FIELDS = ["count", "sum", "deviation", "next_term", "phase", "settled", "ends"]
RUNS = [
    ("0.5", "5", "0.001"),
    ("-0.5", "3", "0.1"),
    ("-0.9999999999999999", "3", "0.1"),
    ("1e-18", "1", "0.5"),
    ("-5e-324", "3", "4e-324"),
    ("0.935363", "$A", "1e-6"),
    ("0.99", "200", "0.0001"),
]


def run(*arguments):
    done = subprocess.run([PROGRAM, *arguments], capture_output=True, check=False)
    assert done.returncode == 0 and done.stderr == b"", (arguments, done.returncode, done.stderr)
    return done.stdout.decode("ascii")


def csv_rows(text, fields):
    reader = csv.DictReader(io.StringIO(text, newline=""))
    assert reader.fieldnames == fields, reader.fieldnames
    return list(reader)


def check_sum(row, s_value):
    value = float.fromhex(row["hex"])
    decimal = float(row["decimal"])
    assert value == decimal and math.copysign(1, value) == math.copysign(1, decimal), row
    assert len(row["decimal"].replace("-", "").replace(".", "").split("e")[0].lstrip("0")) <= 17, row
    whole, point, decimals = row["text"].partition(".")
    assert point and len(decimals) == 10 and abs(float(row["text"]) - value) <= 0.5e-10 + 1e-15, row
    if row["name"] == "s":
        assert row["count"] in ("", None) and row["deviation"] in ("", None), row
        return value
    deviation = abs(s_value - value)
    assert math.isclose(float(row["deviation"]), deviation, rel_tol=1e-13, abs_tol=1e-320), (row, deviation)
    return value


def check_sums(arguments):
    rows = csv_rows(run("--format=csv", *arguments), SUM_FIELDS)
    assert [r["name"] for r in rows] == ["s", "s1", "s2", "s3"], rows
    s_value = check_sum(rows[0], None)
    for row in rows[1:]:
        check_sum(row, s_value)
        assert int(row["count"]) >= 0
    document = json.loads(run("--format=json", *arguments))
    assert list(document) == ["x", "n", "e", "sums"], list(document)
    assert document["n"] == int(rows[1]["count"])
    for given, read in ((arguments[0], document["x"]), (arguments[2], document["e"])):
        assert abs(read - float(given)) <= 2 * math.ulp(float(given)), (given, read)
    for row, item in zip(rows, document["sums"], strict=True):
        expected = dict(row)
        if row["name"] == "s":
            expected["count"], expected["deviation"] = None, None
        else:
            expected["count"] = int(row["count"])
        assert item == expected, (item, expected)
    return {r["name"]: int(r["count"]) for r in rows[1:]}


def check_samples(arguments, ks):
    counts = check_sums(arguments)
    rows = csv_rows(run("--format=csv", "--samples", *arguments), SAMPLE_FIELDS)
    items = json.loads(run("--format=json", "--samples", *arguments))["samples"]
    assert len(rows) == len(items) > 0
    previous = 0
    for row, item in zip(rows, items):
        count = int(row["count"])
        assert count > previous, row
        previous = count
        term = float(row["next_term"]) if row["next_term"] else None
        assert item == {"count": count, "sum": row["sum"], "deviation": row["deviation"], "next_term": term,
                        "phase": row["phase"], "settled": row["settled"] == "1",
                        "ends": row["ends"].split()}, (row, item)
        assert row["phase"] in ("walk", "s2", "s3", "settled") and row["settled"] in ("0", "1"), row
        assert row["ends"].split() == [name for name, c in counts.items() if c == count], (row, counts)
        # The magnitude of term k + 1, the first one left out of s_k.
        if term is not None and row["phase"] == "walk":
            x = float(arguments[0])
            assert math.isclose(term, abs(x) ** (count + 1) / (count + 1), rel_tol=1e-9), row
    by_count = {int(r["count"]): r for r in rows}
    assert all(c in by_count for c in counts.values() if c > 0), counts
    # Each sample is the s1 of a run with N = k, text and deviation alike.
    for k in ks:
        sample = by_count[k]
        s1 = csv_rows(run("--format=csv", arguments[0], str(k), arguments[2]), SUM_FIELDS)[1]
        assert (sample["sum"], sample["deviation"]) == (s1["text"], s1["deviation"]), (k, sample, s1)
    return rows


def main():
    for arguments in RUNS:
        check_sums(arguments)
    # The walk, then s2's and s3's loops past N.
    rows = check_samples(("0.5", "5", "1e-9"), [1, 3, 5, 10, 25, 28])
    assert {r["phase"] for r in rows} == {"walk", "s2", "s3"}, rows
    # The walk settles (every later term below half a unit in the last place
    # of the sum) long before N: the samples up to N are that sum.
    rows = check_samples(("0.5", "2000", "1e-9"), [1, 40, 60, 100, 1000, 2000])
    assert rows[-1]["phase"] == "settled" and rows[-1]["settled"] == "1" and rows[-1]["count"] == "2000", rows[-1]
    # Near 1: 40 samples a decade past 100.
    rows = check_samples(("0.9999", "100000", "1e-7"), [100, 1000, 10000, 100000])
    assert 100 + 3 * 40 - 5 <= len(rows) <= 100 + 3 * 40 + 5, len(rows)
    print("formats_test: passed")


main()
