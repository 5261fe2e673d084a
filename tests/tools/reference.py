#!/usr/bin/env python3
# tests/tools/reference.py — an independent double-precision calculation to hold the example reports against.
"""Usage: reference.py mtforward|colecole ANSWERS REPORT

Reads the model from ANSWERS (the typed dialog answers, plain numbers
separated by blanks and line ends), computes the response at the built-in
frequencies in double precision with the textbook formulas, and compares it
with the rows of REPORT at the report's printed precision. Prints every
mismatch and exits 1 if there is any.

The programs take pi as 22/7 in their own formulas (angular frequency, mu0,
degrees per radian); so does this calculation. Everything else here is
ordinary double-precision complex arithmetic, unrelated to the programs' code.
"""

import cmath
import math
import sys
from decimal import ROUND_HALF_UP, Decimal

PI = 22.0 / 7.0
MU0 = 4.0 * PI * 1e-7

SOUNDING_DECADES = [
    ("0.0001", "1 1.25 1.5 2 2.5 3 4 5 6 7 8 9"),
    ("0.001", "1 1.25 1.5 1.75 2 2.5 3 4 5 6 7 8"),
    ("0.01", "1 1.25 1.5 1.75 2 2.5 3 4 5 6 7 8"),
    ("0.1", "1 1.25 1.5 1.75 2 2.5 3 4 5 6 7 8"),
    ("1", "1 1.25 1.5 1.75 2 2.5 3 4 5 6 7 8"),
    ("10", "1 1.25 1.5 2 2.5 3 4 5 6 7 8"),
    ("100", "1 1.25 1.5 2 2.5 3 4 5 6 7"),
    ("1000", "1 1.25 1.5 2 2.5 3 4 5 6 7 8"),
    ("10000", "1 1.5 2 3 4 5 6 7 8"),
    ("100000", "1"),
]
SPECTRUM_DECADES = [
    ("0.0001", "1 3 5 7"), ("0.001", "1 3 5 7"), ("0.01", "1 3 5 7"), ("0.1", "1 3 5 7"),
    ("1", "1 3 5 7"), ("10", "1 3 5 6 7"), ("100", "1 3 5 7"), ("1000", "1 3 5 7"),
    ("10000", "1 3 5 7"), ("100000", "1"),
]


def table(decades):
    return [Decimal(base) * Decimal(step) for base, steps in decades for step in steps.split()]


def fixed(value, decimals):
    """A frequency as the report prints it: rounded half up, no zero before the point."""
    text = str(value.quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP))
    return text[1:] if text.startswith("0.") else text


def sounding(rho, h, f):
    """Apparent resistivity (ohm m) and phase (degrees) of a layered earth."""
    w = 2.0 * PI * f * MU0
    Z = rho[-1] * cmath.sqrt(1j * w / rho[-1])
    for rho_j, h_j in zip(reversed(rho[:-1]), reversed(h)):
        k = cmath.sqrt(1j * w / rho_j)
        z = rho_j * k
        t = cmath.tanh(k * h_j)
        Z = z * (Z + z * t) / (z + Z * t)
    return abs(Z) ** 2 / w, abs(math.atan(Z.imag / Z.real)) * 180.0 / PI


def spectrum(R0, m, c, tau, f):
    """Amplitude and phase (mrad) of the Cole-Cole resistivity."""
    Y = (1j * 2.0 * PI * f * tau) ** c if tau != 0 else (1.0 if c == 0 else 0.0)
    R = R0 * (1.0 - m * (1.0 - 1.0 / (1.0 + Y)))
    return abs(R), math.atan(R.imag / R.real) * 1000.0


HEADINGS = (b"Frekans     Roah(ohm m.)    Phase(derece)", b"frekans(hz)      genlik     faz(mrad)")


def rows(report):
    """The rows after the column headings, as (frequency text, value, phase)."""
    with open(report, "rb") as handle:
        lines = handle.read().split(b"\r\n")
    starts = [i for i, line in enumerate(lines) if line.strip(b" ") in HEADINGS]
    out = []
    for line in lines[starts[0] + 1:] if starts else []:
        tokens = line.split()
        if len(tokens) == 3:
            try:
                out.append((tokens[0].decode("ascii"), float(tokens[1]), float(tokens[2])))
            except ValueError:
                pass
    return out


def compare(program, answers, report):
    with open(answers) as handle:
        numbers = [float(token) for token in handle.read().split()]
    if program == "mtforward":
        n = int(numbers[0])
        rho, h = numbers[1:1 + n], numbers[1 + n:n + n]
        frequencies = table(SOUNDING_DECADES)
        model = lambda f: sounding(rho, h, f)
        decimals, value_step, phase_step = 5, 0.001, 0.0001
    else:
        frequencies = table(SPECTRUM_DECADES)
        model = lambda f: spectrum(*numbers[:4], f)
        decimals, value_step, phase_step = 5, 0.001, 0.01
    got = rows(report)
    problems = []
    if len(got) != len(frequencies):
        problems.append(f"{report}: {len(got)} rows, expected {len(frequencies)}")
    for (text, value, phase), f in zip(got, frequencies):
        want_value, want_phase = model(float(f))
        # Half a printed digit, plus the single-precision storage of the programs.
        if text != fixed(f, decimals):
            problems.append(f"{report}: frequency {text}, expected {fixed(f, decimals)}")
        if abs(value - want_value) > 0.6 * value_step + 5e-6 * abs(want_value):
            problems.append(f"{report}: at {f} Hz {value}, expected {want_value:.6f}")
        if abs(phase - want_phase) > 0.6 * phase_step + 5e-6 * abs(want_phase):
            problems.append(f"{report}: at {f} Hz phase {phase}, expected {want_phase:.6f}")
    return problems


def main(argv):
    if len(argv) != 4 or argv[1] not in ("mtforward", "colecole"):
        print(__doc__, file=sys.stderr)
        return 2
    problems = compare(*argv[1:])
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
