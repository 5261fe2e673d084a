#!/usr/bin/python3
"""bench/sweep_numpy.py — the layered-earth recursion as array code: all 102
sounding frequencies at once in numpy (complex128), the yardstick the sweep of
mtforward is timed against.

The constants are those of the programs: π is 22/7 as a single, μ0 is the
single 0x35A8BB19 formed from it, ω = f × 2π (two singles, exact in double)
and w = ωμ0 rounded to a single; the frequencies are read from mtforward's
own table in mtforward/model.cpp. Everything else is carried in double, with
no rounding points: this is what the recursion costs written the plain way.

    sweep_numpy.py [--repeats R] [--number N] [--check REPORT] [MODEL ...]

MODEL is the program's answers: the layer count, the resistivities (ohm-m,
top down), the thicknesses (m) of all layers but the last; '/' may separate
the groups. The default is the ten-layer model of the throughput figures.
Prints the median and the best time of one sweep over R repeats of N sweeps.
With --check, compares the sweep with the rows of an mtforward report of the
same model, to the digits the report prints; it is double against extended,
so a row may differ in its last printed digit, and such rows are only listed.
"""
import argparse
import os
import re
import statistics
import struct
import sys
import timeit

import numpy as np

DEFAULT_MODEL = "10 / 10 300 5 1000 20 2 500 50 3000 100 / 100 250 80 1500 30 600 40 2500 700"


def single(bits):
    return np.float32(struct.unpack("<f", struct.pack("<I", bits))[0])


PI = single(0x40492492)  # 22/7
TWO_PI = single(0x40C92492)  # 44/7
MU0 = single(0x35A8BB19)


def built_in_frequencies():
    """The sounding frequencies in hertz as singles, from mtforward's own table."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "mtforward", "model.cpp")
    with open(source, encoding="utf-8") as text:
        table = re.search(r"BUILT_IN_FREQUENCIES = \{(.*?)\};", text.read(), re.S).group(1)
    table = re.sub(r"//[^\n]*", "", table)
    values = np.array([float(value) for value in re.findall(r"([0-9.]+)f", table)], dtype=np.float32)
    assert values.size == 102, values.size
    return values


FREQUENCIES = built_in_frequencies()


def parse_model(words):
    numbers = [float(word) for word in " ".join(words).replace("/", " ").split()]
    if not numbers or numbers[0] != int(numbers[0]) or not 1 <= numbers[0] <= 10:
        raise SystemExit("sweep_numpy.py: the model starts with a layer count from 1 to 10")
    n = int(numbers[0])
    if len(numbers) != 2 * n:
        raise SystemExit(f"sweep_numpy.py: {n} layers take {n} resistivities and {n - 1} thicknesses")
    resistivity = np.array(numbers[1:n + 1], dtype=np.float32).astype(np.float64)
    thickness = np.array(numbers[n + 1:], dtype=np.float32).astype(np.float64)
    return resistivity, thickness


def sweep(resistivity, thickness):
    """Apparent resistivity (ohm-m) and phase (degrees) at every frequency."""
    omega = FREQUENCIES.astype(np.float64) * np.float64(TWO_PI)
    w = (omega * np.float64(MU0)).astype(np.float32).astype(np.float64)
    n = resistivity.size
    # the half-space, then the layers above it, bottom up
    Z = resistivity[n - 1] * np.sqrt(1j * (w / resistivity[n - 1]))
    for K in range(n - 2, -1, -1):
        k = np.sqrt(1j * (w / resistivity[K]))
        E = np.exp(-2 * (thickness[K] * k))
        T1 = 1 - E
        T2 = 1 + E
        z = resistivity[K] * k
        NUM = z * T1 + Z * T2
        DEN = z * T2 + Z * T1
        Z = (NUM / DEN) * z
    phase = np.abs(np.arctan(-Z.imag / Z.real) * 180 / np.float64(PI))
    apparent = (1 / w) * np.abs(Z) ** 2
    return apparent, phase


def report_rows(path):
    """(frequency, ρa, φ) texts of the rows below the column headings."""
    with open(path, "rb") as report:
        lines = report.read().decode("cp857").splitlines()
    for index, line in enumerate(lines):
        if "Frekans" in line:
            return [tuple(line.split()) for line in lines[index + 1:] if len(line.split()) == 3]
    raise SystemExit(f"sweep_numpy.py: {path} has no column headings")


def check(path, apparent, phase):
    rows = report_rows(path)
    if len(rows) != FREQUENCIES.size:
        print(f"check: {path} has {len(rows)} rows, not {FREQUENCIES.size}")
        return False
    differing = []
    for i, (_, shown_apparent, shown_phase) in enumerate(rows):
        ours = (f"{apparent[i]:.3f}", f"{phase[i]:.4f}")
        # the report leaves out a leading zero (".500"): compare the numbers as printed
        theirs = (f"{float(shown_apparent):.3f}", f"{float(shown_phase):.4f}")
        if ours != theirs:
            differing.append((FREQUENCIES[i], theirs, ours))
    print(f"check: {FREQUENCIES.size - len(differing)} of {FREQUENCIES.size} rows agree "
          "with the report to its printed digits")
    for frequency, theirs, ours in differing:
        print(f"  {frequency:g} Hz: report {theirs[0]} {theirs[1]}, numpy {ours[0]} {ours[1]}")
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--repeats", type=int, default=31, help="timed repeats (default 31)")
    parser.add_argument("--number", type=int, default=200, help="sweeps per repeat (default 200)")
    parser.add_argument("--check", metavar="REPORT", help="an mtforward report of the same model")
    parser.add_argument("model", nargs="*", default=[DEFAULT_MODEL])
    arguments = parser.parse_args()
    resistivity, thickness = parse_model(arguments.model)

    apparent, phase = sweep(resistivity, thickness)
    if arguments.check and not check(arguments.check, apparent, phase):
        return 1

    totals = timeit.repeat(lambda: sweep(resistivity, thickness), number=arguments.number,
                           repeat=arguments.repeats)
    per_sweep = [total / arguments.number * 1e6 for total in totals]
    print(f"numpy sweep: median {statistics.median(per_sweep):.1f} us, best {min(per_sweep):.1f} us "
          f"over {arguments.repeats} repeats of {arguments.number} sweeps ({resistivity.size} layers)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
