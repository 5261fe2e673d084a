#!/usr/bin/env python3
"""The generated inputs of scripts/differential.sh: dialogs for mtforward and
colecole, from sensible models to every way a run can end.

A case is made from the seed, the program and its index alone, so any case
can be made again on its own:

    scripts/differential_inputs.py --seed S --program mtforward --index 1234 DIR

writes its standard input, command line and start files into DIR. Standard
library only.
"""
import argparse
import math
import os
import random
import shlex
import struct
import sys
from dataclasses import dataclass

PROGRAMS = ("mtforward", "colecole")

# In a terminal, canonical mode: the erase and kill characters of the line
# discipline would edit the typed line, and Ctrl-D ends a read; generated
# terminal input keeps clear of the first two and uses Ctrl-D on purpose.
TERMINAL_EDITING = b"\x7f\x15"
TERMINAL_EOF = b"\x04"


@dataclass(frozen=True)
class Case:
    program: str
    index: int
    kind: str
    stdin: bytes
    args: tuple = ()        # command-line arguments after the program, as bytes
    setup: tuple = ()       # (relative path, bytes, or None for a folder) made first
    # Standard input: "file", a regular file; "null-device", /dev/null, a
    # character device and so a keyboard that is at its end at once;
    # "folder", whose read fails; "terminal", a terminal for input and output
    # (one console unit); "terminal-input", output on a pipe.
    stdin_kind: str = "file"
    printer: bool = False   # handle 4 open on the file printer.out


# ---------------------------------------------------------------- spellings

def single(x):
    """x rounded to single precision, as the reader stores it."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def log_uniform(rng, low, high):
    return math.exp(rng.uniform(math.log(low), math.log(high)))


def tie(rng, decimals, below):
    """A value below `below` that lies exactly halfway between two numbers
    of `decimals` decimals: an odd multiple of 2^-(decimals + 1)."""
    step = 2.0 ** -(decimals + 1)
    return (2 * rng.randrange(max(1, int(below / step / 2))) + 1) * step


def spell_real(rng, x, digits=None, plain=False):
    """A spelling of x that the reader takes as x to `digits` significant
    digits: leading and trailing points, E and D exponents in either case, an
    exponent of a sign alone (1.5+3), signs, leading zeros, more than 18
    digits. `plain` keeps to the everyday forms."""
    if x == 0:
        zeros = ["0"] if plain else ["0", "0.", ".0", "0.0", "000", "0e0", "0D5", "+0", "-0", "0.000"]
        return rng.choice(zeros)
    p = digits or rng.randint(1, 8)
    mantissa, exponent = f"{abs(x):.{p - 1}e}".split("e")
    digs = mantissa.replace(".", "").rstrip("0") or "0"
    e = int(exponent)  # x = 0.digs × 10^(e + 1)
    sign = "-" if x < 0 else ("+" if not plain and rng.random() < 0.1 else "")
    if plain or rng.random() < 0.35:
        text = f"{abs(x):.{p}g}"
        if not plain and rng.random() < 0.3:
            text = text.replace("e", rng.choice("EdD"))
        return sign + text
    fixed = -6 <= e <= 9 and rng.random() < 0.5
    k = e + 1 if fixed else rng.randint(-3, len(digs) + 3)  # digits before the point
    shown_exponent = e + 1 - k
    if k <= 0:
        body = ("0" if rng.random() < 0.3 else "") + "." + "0" * (-k) + digs
    elif k < len(digs):
        body = digs[:k] + "." + digs[k:]
    else:
        body = digs + "0" * (k - len(digs)) + ("." if rng.random() < 0.5 else "")
    if rng.random() < 0.05:
        body = "0" * rng.randint(1, 3) + body
    if rng.random() < 0.04:  # past the 18 significant digits the reader keeps
        body = body + ("" if "." in body else ".") + "0" * rng.randint(12, 30) + str(rng.randint(1, 9))
    if shown_exponent == 0 and rng.random() < 0.7:
        return sign + body
    letter = rng.choice(["E", "e", "D", "d", "E", "e", ""])
    if shown_exponent < 0:
        exp_sign = "-"
    else:
        exp_sign = "+" if letter == "" or rng.random() < 0.4 else ""
    exp_digits = str(abs(shown_exponent))
    if rng.random() < 0.1:
        exp_digits = "0" + exp_digits
    return sign + body + letter + exp_sign + exp_digits


def spell_integer(rng, n, plain=False):
    """n in decimal (signs, leading zeros) or a radix form: base#digits, or
    #digits for base 16, either case, the sign in front of it all."""
    if plain or rng.random() < 0.75:
        text = str(abs(n))
        if not plain and rng.random() < 0.1:
            text = "0" * rng.randint(1, 4) + text
        return ("-" if n < 0 else ("+" if not plain and rng.random() < 0.1 else "")) + text
    base = rng.choice([2, 8, 16, 16, 36, rng.randint(2, 36)])
    m, digits = abs(n), ""
    while True:
        digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[m % base] + digits
        m //= base
        if m == 0:
            break
    if rng.random() < 0.3:
        digits = digits.lower()
    prefix = "" if base == 16 and rng.random() < 0.4 else str(base)
    return ("-" if n < 0 else "") + prefix + "#" + digits


# ---------------------------------------------------------------- statements

class Style:
    """How one dialog is typed: line ends, separators, repeat counts."""

    def __init__(self, rng, fancy):
        self.eol = rng.choice(["\n", "\r\n"])
        self.final_eol = rng.random() < (0.7 if fancy else 0.9)
        self.fancy = fancy
        if fancy:
            self.separators = rng.choice([
                [" "], [","], [", "], [" , "], ["\t"], ["  "], [" ", ",", "\t", ", "],
                [" ", "\n"], [",", "\n"], [" ", " ", "\t\t", " ,\t"]])
        else:
            self.separators = [" "]
        self.repeat = rng.random() * 0.8 if fancy else 0.0
        self.leading_blanks = fancy and rng.random() < 0.3
        self.trailing_text = fancy and rng.random() < 0.15


def statement_lines(rng, style, tokens):
    """The lines of one input statement holding `tokens` (spelled values, or
    None for a null value that leaves its variable as it was)."""
    nulls = any(t is None for t in tokens)
    pieces = []
    i = 0
    while i < len(tokens):
        run = 1
        while i + run < len(tokens) and tokens[i + run] == tokens[i]:
            run += 1
        if run > 1 and rng.random() < style.repeat:
            r = rng.randint(2, run)
            pieces.append(f"{r}*{tokens[i] or ''}")
            i += r
        else:
            pieces.append(tokens[i] or "")
            i += 1
    # Trailing nulls may be a slash instead.
    slash = False
    while pieces and pieces[-1] == "" and nulls and rng.random() < 0.6:
        pieces.pop()
        slash = True
    text = " " * rng.randint(1, 3) if style.leading_blanks and rng.random() < 0.5 else ""
    for n, piece in enumerate(pieces):
        if n > 0:
            if nulls or piece == "" or pieces[n - 1] == "" or pieces[n - 1].endswith("*"):
                text += rng.choice([",", ", ", " ,", " , "])  # a null needs a comma on either side
            else:
                text += rng.choice(style.separators)
        text += piece
    if slash:
        text += "/"
    elif pieces and (pieces[-1] == "" or pieces[-1].endswith("*")):
        text += ","
    if style.trailing_text and rng.random() < 0.5 and text and not slash:
        # the rest of a line after the last value is never looked at
        text += " " + rng.choice(["ignored", "1 2 3", "'x'", "(1,2)", "*", "#"])
    return text.split("\n")


def render(style, lines):
    """The lines joined with the dialog's line end."""
    return (style.eol.join(lines) + (style.eol if style.final_eol else "")).encode("latin-1")


# ---------------------------------------------------------------- report names

def name_answer(rng, name):
    """The lines that answer the file-name question: perhaps blank answers
    first (asked again), then the name with blanks around it."""
    lines = []
    for _ in range(rng.choice([0, 0, 0, 1, 2])):
        lines.append(" " * rng.randint(0, 3))
    pad = lambda: " " * rng.choice([0, 0, 0, 1, 2])
    lines.append(pad() + name + pad())
    return lines


def report_name(rng, dedicated):
    """(arguments, answer lines for the console, start files, printer, label).
    Mostly a plain argument; when `dedicated`, the ways of naming a report
    that end differently."""
    if not dedicated and rng.random() < 0.85:
        return ([b"report.txt"], [], (), False, "argument")
    choice = rng.choice([
        "asked", "asked", "asked", "asked-at-end", "blank-argument", "empty-argument", "long-argument",
        "long-answer", "missing-folder", "missing-folder-asked", "folder", "existing", "devices", "devices",
        "printer", "two-arguments", "odd-name", "subfolder", "unwritable"])
    if choice == "asked":
        return ([], name_answer(rng, rng.choice(["out.txt", "RAPOR.TXT", "r", "a.b.c"])), (), False, choice)
    if choice == "asked-at-end":  # no answer: the end of input at the question
        return ([], [], (), False, choice)
    if choice == "blank-argument":
        return ([b" " * rng.randint(1, 5)], name_answer(rng, "answered.txt"), (), False, choice)
    if choice == "empty-argument":
        return ([b""], name_answer(rng, "answered.txt"), (), False, choice)
    if choice == "long-argument":  # only 80 bytes count, then the blanks around them go
        name = " " * rng.choice([0, 0, 3]) + "n" * rng.randint(60, 200) + " " * rng.choice([0, 2])
        return ([name.encode()], [], (), False, choice)
    if choice == "long-answer":  # 81 bytes of the answer are kept
        return ([], [" " * rng.choice([0, 2]) + "a" * rng.randint(70, 300)], (), False, choice)
    if choice == "missing-folder":
        return ([b"missing/report.txt"], [], (), False, choice)
    if choice == "missing-folder-asked":
        return ([], name_answer(rng, "no/such/folder.txt"), (), False, choice)
    if choice == "folder":  # a folder of that name cannot be opened for writing
        return ([rng.choice([b".", b"sub", b"sub/"])], [], (("sub", None),), False, choice)
    if choice == "existing":  # an older, longer report is replaced
        old = b"an older report\r\n" * rng.randint(1, 2000)
        return ([b"report.txt"], [], (("report.txt", old),), False, choice)
    if choice == "devices":
        name = rng.choice(["CON", "con", "con.txt", "USER", "user.rep", "ERR", "err.log", "NUL", "nul.txt",
                           "Nul", "LPT2", "lpt3.x"])
        if rng.random() < 0.5:
            return ([name.encode()], [], (), False, choice)
        return ([], name_answer(rng, name), (), False, choice)
    if choice == "printer":  # handle 4 is open: PRN and LPT1 write to it
        return ([rng.choice([b"PRN", b"prn.txt", b"LPT1", b"lpt1"])], [], (), True, choice)
    if choice == "two-arguments":  # only the first names the report
        return ([b"report.txt", b"other.txt"], [], (), False, choice)
    if choice == "odd-name":
        name = rng.choice([b"\treport.txt", b"report.txt\t", b"\x87\x8dk\x8d\x9f.txt", b"r e p.txt", b"-",
                           b"CONX", b"con.", b".con", b"nul.a.b", b"AUXX.txt"])
        return ([name], [], (), False, choice)
    if choice == "unwritable":  # every write fails: the disk is full
        return ([b"/dev/full"], [], (), False, choice)
    return ([b"sub/report.txt"], [], (("sub", None),), False, choice)


# ---------------------------------------------------------------- mtforward

def sensible_model(rng):
    n = rng.randint(1, 10)
    rho = [single(log_uniform(rng, 0.1, 1e5)) for _ in range(n)]
    h = [single(log_uniform(rng, 1, 1e5)) for _ in range(n - 1)]
    if rng.random() < 0.1:  # layers alike: the half-space values
        rho = [rho[0]] * n
    if rng.random() < 0.1:  # the echo's two decimals at a tie
        rho = [tie(rng, 2, 1e5) if rng.random() < 0.5 else x for x in rho]
        h = [tie(rng, 2, 1e5) if rng.random() < 0.5 else x for x in h]
    return n, rho, h


def model_lines(rng, style, n, rho, h, count_text=None, plain=False):
    """The three statements of the sounding dialog."""
    digits = rng.randint(1, 8)
    spell = lambda x: spell_real(rng, x, digits if rng.random() < 0.7 else None, plain)
    count = count_text if count_text is not None else spell_integer(rng, n, plain)
    lines = statement_lines(rng, style, [count])
    lines += statement_lines(rng, style, [spell(x) for x in rho])
    if h:
        lines += statement_lines(rng, style, [None if x == 0 and style.fancy and rng.random() < 0.5 else spell(x)
                                              for x in h])
    else:
        # the thickness read has no items and takes one line, whatever it holds
        lines.append(rng.choice(["", "", "", " ", "ignored", "1000"]) if style.fancy else "")
    if style.fancy and rng.random() < 0.15:
        at = rng.randint(0, len(lines))  # empty lines between the values are skipped
        lines[at:at] = [""] * rng.randint(1, 3)
    return lines


def mt_sensible(rng):
    style = Style(rng, fancy=False)
    return style, model_lines(rng, style, *sensible_model(rng), plain=rng.random() < 0.5)


def mt_spellings(rng):
    style = Style(rng, fancy=True)
    n, rho, h = sensible_model(rng)
    if rng.random() < 0.4:  # room for repeat counts
        rho = [rng.choice(rho[:2])] * rng.randint(1, n) + rho
        rho = rho[:n]
        if h:
            h = [h[0]] * len(h)
    return style, model_lines(rng, style, n, rho, h)


def with_replaced(rng, values, choices, most):
    values = list(values)
    for _ in range(rng.randint(1, max(1, min(most, len(values))))):
        if values:
            values[rng.randrange(len(values))] = single(rng.choice(choices)())
    return values


def mt_thickness(rng, choices):
    style = Style(rng, fancy=rng.random() < 0.5)
    n, rho, h = sensible_model(rng)
    if n == 1:
        n, rho, h = 2, rho + [single(log_uniform(rng, 0.1, 1e5))], [1.0]
    return style, model_lines(rng, style, n, rho, with_replaced(rng, h, choices, 3))


def mt_zero_thickness(rng):
    return mt_thickness(rng, [lambda: 0.0, lambda: -0.0])


def mt_huge_thickness(rng):
    return mt_thickness(rng, [lambda: log_uniform(rng, 1e5, 1e12), lambda: log_uniform(rng, 1e12, 3.4e38),
                              lambda: rng.choice([1e30, 1e35, 3e38, 3.4028235e38, 1e20])])


def mt_negative_thickness(rng):
    return mt_thickness(rng, [lambda: -log_uniform(rng, 1e-3, 1e2), lambda: -log_uniform(rng, 1e2, 1e6),
                              lambda: -log_uniform(rng, 1e6, 3e38)])


EXTREME_RESISTIVITIES = [
    lambda rng: 0.0, lambda rng: -0.0, lambda rng: 1e-40, lambda rng: 1e-45, lambda rng: 1.4e-45,
    lambda rng: log_uniform(rng, 1.2e-38, 1e-20), lambda rng: log_uniform(rng, 1e-45, 1.1e-38),
    lambda rng: log_uniform(rng, 1e-20, 1e-1), lambda rng: log_uniform(rng, 1e5, 1e30),
    lambda rng: log_uniform(rng, 1e30, 3.4e38), lambda rng: 3e38, lambda rng: 3.4028235e38,
    lambda rng: -log_uniform(rng, 0.1, 1e5), lambda rng: -log_uniform(rng, 1e-40, 3e38),
]


def mt_extreme_resistivity(rng):
    style = Style(rng, fancy=rng.random() < 0.5)
    n, rho, h = sensible_model(rng)
    rho = with_replaced(rng, rho, [lambda: rng.choice(EXTREME_RESISTIVITIES)(rng)], 3)
    return style, model_lines(rng, style, n, rho, h)


def mt_mixed_extremes(rng):
    """Extreme resistivities and thicknesses in one model: which fault comes
    first, layer by layer and frequency by frequency."""
    style = Style(rng, fancy=rng.random() < 0.3)
    n, rho, h = sensible_model(rng)
    if n == 1:
        n, rho, h = 3, rho * 3, [1.0, 1.0]
    rho = with_replaced(rng, rho, [lambda: rng.choice(EXTREME_RESISTIVITIES)(rng)], 2)
    h = with_replaced(rng, h, [lambda: 0.0, lambda: -log_uniform(rng, 1, 1e6), lambda: log_uniform(rng, 1e5, 1e30)], 2)
    return style, model_lines(rng, style, n, rho, h)


def mt_layer_count(rng):
    """Counts outside 1 … 10 get the program's own message; in range, in
    every integer spelling."""
    style = Style(rng, fancy=rng.random() < 0.5)
    n, rho, h = sensible_model(rng)
    shown = rng.choice([0, 11, 12, -1, -10, 100, 65536, 2147483647, -2147483647, rng.randint(-999, 999)])
    text = rng.choice([
        spell_integer(rng, shown), spell_integer(rng, shown), "#FFFFFFFF", "16#7FFFFFFF", "2#1011", "36#a",
        "-16#1", "#0", "8#12", "+0", "-0", "2147483647", "-", "+", ""])
    return style, model_lines(rng, style, n, rho, h, count_text=text)


# Tokens that end the read with one of its errors: invalid, too large, radix
# forms, repeat counts, quoted and parenthesised forms.
INTEGER_FAULTS = [
    "1.5", "3e1", "abc", "1-", "2+3", "5x", "--1", "2147483648", "-2147483648", "4294967296",
    "99999999999999", "16#100000000", "16#F#F", "##1", "37#1", "1#0", "0#5", "99999999999#1", "2#102",
    "0*4", "*", "*5", "2*3*4", "65536*1", "99999*3", "'3'", "'3", "(1,2)", "(3)", "1*'a'", "3*(1)",
]
REAL_FAULTS = [
    "1.5.3", "1.5X", "1E", "1e+", "1D-", "..5", "..", "-..1", "1e39", "3.5e38", "3.4028236e38", "-1e39",
    "1e999999999", "9" * 40, "1" + "0" * 101, "7" * 300, "16#FF", "1+", "1.5+3x", "0*2.5", "*", "2*3*4",
    "65536*1", "-1*2", "'abc'", "'it''s'", "'unterminated", "(1,2)", "(1,", "1*'x'",
]


def fault_lines(rng, style, tokens_by_statement, faults_by_statement):
    """The statements with one value replaced by a fault token."""
    which = rng.randrange(len(tokens_by_statement))
    while not tokens_by_statement[which]:
        which = rng.randrange(len(tokens_by_statement))
    tokens = list(tokens_by_statement[which])
    tokens[rng.randrange(len(tokens))] = rng.choice(faults_by_statement[which])
    lines = []
    for n, t in enumerate(tokens_by_statement):
        lines += statement_lines(rng, style, tokens if n == which else t)
        if not t:
            lines.append("")
    return lines


def mt_reader_fault(rng):
    style = Style(rng, fancy=rng.random() < 0.5)
    n, rho, h = sensible_model(rng)
    spell = lambda x: spell_real(rng, x)
    statements = [[spell_integer(rng, n)], [spell(x) for x in rho], [spell(x) for x in h]]
    return style, fault_lines(rng, style, statements, [INTEGER_FAULTS, REAL_FAULTS, REAL_FAULTS])


def early_end(rng, lines, style):
    """The dialog cut short: at a random byte, or at a Ctrl-Z line (Ctrl-Z CR
    LF ends the input whatever comes before it on the line; so does a line
    that begins with Ctrl-Z), or a Ctrl-Z and NUL bytes at the very end."""
    text = render(style, lines)
    cut = rng.randrange(max(1, len(text)))
    how = rng.randrange(6)
    if how == 0:
        return text[:cut]
    if how == 1:
        line_starts = [0] + [i + 1 for i, b in enumerate(text) if b == 0x0A]
        at = rng.choice(line_starts)
        return text[:at] + b"\x1a" + rng.choice([b"", b"1 2 3", b"\r\n"]) + text[at:]
    if how == 2:
        return text[:cut] + b"\x1a\r\n" + text[cut:]
    if how == 3:
        return text[:cut] + b"\x1a" + b"\x00" * rng.randint(0, 3)
    if how == 4:
        return text[:cut] + b"\x1a" + text[cut:]  # inside a line it is an ordinary byte
    return text[:cut] + b"\n" * rng.randint(1, 3)


def mt_end_of_input(rng):
    style = Style(rng, fancy=rng.random() < 0.5)
    return style, early_end(rng, model_lines(rng, style, *sensible_model(rng)), style)


def mt_report_name(rng):
    style = Style(rng, fancy=rng.random() < 0.3)
    return style, model_lines(rng, style, *sensible_model(rng))


# ---------------------------------------------------------------- colecole

# The frequencies of the spectrum and the single 44/7 they are multiplied by.
CC_FREQUENCIES = [single(f) for f in (
    1e-4, 3e-4, 5e-4, 7e-4, 1e-3, 3e-3, 5e-3, 7e-3, 1e-2, 3e-2, 5e-2, 7e-2, 0.1, 0.3, 0.5, 0.7,
    1, 3, 5, 7, 10, 30, 50, 60, 70, 100, 300, 500, 700, 1e3, 3e3, 5e3, 7e3, 1e4, 3e4, 5e4, 7e4, 1e5)]
CC_TWO_PI = struct.unpack("<f", bytes.fromhex("9224c940"))[0]


def sensible_parameters(rng):
    values = [single(log_uniform(rng, 1, 1e4)), single(rng.uniform(0, 1)), single(rng.uniform(0.05, 1)),
              single(log_uniform(rng, 1e-6, 1e4))]
    if rng.random() < 0.1:
        # the parameter line's decimals (1, 4, 3, 3) at ties; with m or c zero
        # the amplitude is R0 itself, or R0 (1 - m/2), and its three decimals too
        values = [tie(rng, 1, 1e3), tie(rng, 4, 1), tie(rng, 3, 1), tie(rng, 3, 100)]
        if rng.random() < 0.5:
            values[rng.choice([1, 2])] = 0.0
            values[0] = tie(rng, 3, 1e4)
    return values


def parameter_lines(rng, style, values, plain=False):
    digits = rng.randint(1, 9)
    tokens = []
    for x in values:
        token = spell_real(rng, x, digits if rng.random() < 0.6 else None, plain)
        if x == 0 and style.fancy and rng.random() < 0.4:
            token = None  # a null keeps the zero the parameter starts with
        tokens.append(token)
    lines = statement_lines(rng, style, tokens)
    if style.fancy and rng.random() < 0.2:  # one value to a line
        lines = sum((statement_lines(rng, style, [t]) for t in tokens if t is not None), []) or lines
    return lines


def exact(rng, x, plain=False):
    """A spelling that reads back as the single x itself."""
    return spell_real(rng, x, 9, plain)


def cc_lines(rng, values, fancy=None):
    style = Style(rng, fancy=rng.random() < 0.5 if fancy is None else fancy)
    return style, statement_lines(rng, style, [exact(rng, single(x), not style.fancy) for x in values])


def cc_sensible(rng):
    style = Style(rng, fancy=False)
    return style, parameter_lines(rng, style, sensible_parameters(rng), plain=rng.random() < 0.5)


def cc_spellings(rng):
    style = Style(rng, fancy=True)
    values = sensible_parameters(rng)
    if rng.random() < 0.2:
        values[rng.randrange(4)] = 0.0
    if rng.random() < 0.2:
        values[1] = values[2]  # room for a repeat count
    return style, parameter_lines(rng, style, values)


def cc_zero_tau(rng):
    """tau = 0: (0)^c is 0 for c > 0, 1 for c = 0, and a SING error for c < 0."""
    R0, m, c, _ = sensible_parameters(rng)
    c = rng.choice([c, -c, 0.0, -log_uniform(rng, 1e-6, 1e6), log_uniform(rng, 1e-6, 1e6)])
    return cc_lines(rng, [R0, m, c, rng.choice([0.0, 0.0, -0.0, 1e-46])])


def cc_exponent_overflow(rng):
    """c · ln|b| at or past 11356.5 (16384 ln 2) at the first frequency, near
    that bound, or reached only at a later frequency after values beyond the
    single range."""
    R0, m, _, _ = sensible_parameters(rng)
    target = rng.choice([rng.uniform(11355, 11358), log_uniform(rng, 11356, 2e5), rng.uniform(-5e4, 11356)])
    omega = CC_FREQUENCIES[0] * CC_TWO_PI
    # ln b at the first frequency, with tau = b / omega inside the single range
    log_b = rng.uniform(-95, 80)
    if abs(log_b) < 1e-3:
        log_b = 1.0
    return cc_lines(rng, [R0, m, target / log_b, math.exp(log_b) / omega])


# |c| · π/2 above 2^31: a TLOSS error inside the complex power.
TLOSS_C = 2 ** 31 / (math.pi / 2)


def cc_total_loss(rng):
    R0, m, _, tau = sensible_parameters(rng)
    c = rng.choice([log_uniform(rng, TLOSS_C, 1e30), TLOSS_C * (1 + rng.uniform(-2e-7, 2e-7)),
                    rng.choice([1.4e9, 2e9, 1e10, 3e38])])
    c *= rng.choice([1, -1])
    if rng.random() < 0.1:
        tau = 0.0
    return cc_lines(rng, [R0, m, c, tau])


def hit_tau(rng, log_y, c):
    """A frequency slot, mostly the last, and the tau at which (ωτ)^c there is
    about e^log_y, ωτ lying within 1e-6 of 1."""
    i = rng.choice([len(CC_FREQUENCIES) - 1, rng.randrange(len(CC_FREQUENCIES))])
    omega = CC_FREQUENCIES[i] * CC_TWO_PI
    return single(math.exp(max(-1e-6, min(1e-6, log_y / c))) / omega)


def cc_large_angle(rng):
    """Large c with ωτ within 1e-6 of 1 at one frequency, where Y = (ωτ)^c ·
    (cos, sin)(c · π/2) is not lost: cos and sin of a large angle decide that
    row's digits; rows below it have Y = 0 and the row above it ends the run
    with OVERFLOW, so at the last frequency the run ends normally.

    - A single c below 2^23 keeps fractional bits: c · π/2 falls anywhere in
      the turn, |Y| is near 1, and a large R0 prints the amplitude to more
      digits than a single holds.
    - From 2^24 on a single c is even, and c · π/2 lies on a half or a whole
      turn: the sine is nothing but what the reduction of the angle leaves
      (about c · 1e-20). With |Y| below 3e-8 its real part vanishes in 1 + Y
      while its imaginary part stays, and a huge m lifts m · Im Y into the
      phase and the amplitude: these digits are the reduction's own.
    - Between 2^23 and the TLOSS bound with ordinary m and R0: the partial
      loss path and the bound itself."""
    R0, m, _, _ = sensible_parameters(rng)
    form = rng.random()
    if form < 0.4:
        c = rng.uniform(1e5, 2 ** 23)  # an error in the reduction grows with c
        return cc_lines(rng, [log_uniform(rng, 1e4, 5e7), m, c, hit_tau(rng, rng.uniform(-4, 4), c)])
    if form < 0.8:
        c = log_uniform(rng, 2 ** 24, TLOSS_C)
        log_y = rng.uniform(-60, -18)
        m = min(3e38, 10 ** rng.uniform(-4, 0.5) / (math.exp(log_y) * c * 5e-20))
        return cc_lines(rng, [log_uniform(rng, 1, 1e7), m, c, hit_tau(rng, log_y, c)])
    c = log_uniform(rng, 2 ** 23, TLOSS_C) * (1 if rng.random() < 0.9 else -1)
    return cc_lines(rng, [R0, m, c, hit_tau(rng, rng.uniform(-4, 4), abs(c))])


def cc_zero_real_part(rng):
    """Zr = 0: R0 = 0 (invalid, 0/0), or m · Sr rounding to exactly 1
    (divide by 0) at some frequency."""
    R0, m, c, tau = sensible_parameters(rng)
    if rng.random() < 0.3:
        return cc_lines(rng, [rng.choice([0.0, -0.0, 1e-46]), m, c, tau])
    m = rng.choice([1.0, 1.0, single(1 + 2 ** -23), single(1 - 2 ** -24), 2.0, 0.5])
    c = rng.choice([1.0, 1.0, single(1 - 2 ** -24), rng.uniform(0.9, 1.0)])
    tau = rng.choice([1.0, 10.0, 0.01, log_uniform(rng, 1e-4, 1e4)])
    return cc_lines(rng, [rng.choice([100.0, R0]), m, c, tau])


CC_EXTREMES = {
    "R0": [0.0, -1.0, 1e38, 3.4e38, 1e-40, 100.0, -100.0, 1e3, 99.95, 1e20],
    "m": [0.0, 1.0, 2.0, -1.0, 1e20, 0.5, 1e-40, -0.5, 9.99995, 3e38],
    "c": [0.0, 1.0, -1.0, 2.0, 0.5, 1e-10, 100.0, 1e30, -5.0, 1e-40, 1e4, -1e4],
    "tau": [0.0, 1e-30, 1e30, -1.0, 3e38, 1e-45, 1.0, 1e10, 5.4e32, 6e32, -1e-10, 99.9996],
}


def cc_extreme(rng):
    R0, m, c, tau = sensible_parameters(rng)
    values = [R0, m, c, tau]
    for n, key in enumerate(("R0", "m", "c", "tau")):
        if rng.random() < 0.5:
            values[n] = rng.choice(CC_EXTREMES[key])
    return cc_lines(rng, values)


def cc_reader_fault(rng):
    style = Style(rng, fancy=rng.random() < 0.5)
    tokens = [spell_real(rng, x) for x in sensible_parameters(rng)]
    return style, fault_lines(rng, style, [tokens], [REAL_FAULTS])


def cc_end_of_input(rng):
    style = Style(rng, fancy=rng.random() < 0.5)
    return style, early_end(rng, parameter_lines(rng, style, sensible_parameters(rng)), style)


def cc_report_name(rng):
    style = Style(rng, fancy=rng.random() < 0.3)
    return style, parameter_lines(rng, style, sensible_parameters(rng))


# ---------------------------------------------------------------- hostile bytes

def random_bytes(rng):
    return bytes(rng.randrange(256) for _ in range(rng.randrange(400)))


def reader_soup(rng):
    alphabet = b"0123456789+-.eEdD,/* \t\n\r'()#\x1a"
    return bytes(rng.choice(alphabet) for _ in range(rng.randrange(300)))


def damaged(rng, text):
    """A plausible dialog with one hostile thing done to it."""
    at = rng.randrange(max(1, len(text)))
    how = rng.randrange(7)
    if how == 0:
        return text[:at] + b" " * rng.randint(200, 6000) + text[at:]  # a long line
    if how == 1:
        return text[:at] + b"\x00" * rng.randint(1, 4) + text[at:]
    if how == 2:
        return text[:at] + b"7" * rng.randint(100, 3000) + text[at:]  # an enormous token
    if how == 3:
        return text[:at] + rng.choice([b"'unterminated", b"(1,2", b"'a''b'"]) + text[at:]
    if how == 4:
        return b"\n" * rng.randint(100, 20000) + text  # many empty lines first
    if how == 5:
        return text[:at] + b"\r" + text[at:]  # a lone CR ends its line there
    return text.replace(b"\n", b"\r\n") if rng.random() < 0.5 else text.replace(b"\r\n", b"\n")


def hostile(rng, dialog):
    how = rng.randrange(4)
    if how == 0:
        return random_bytes(rng)
    if how == 1:
        return reader_soup(rng)
    style, lines = dialog(rng)
    text = lines if isinstance(lines, bytes) else render(style, lines)
    return damaged(rng, text)


# ---------------------------------------------------------------- the cases

KINDS = {
    "mtforward": [
        # (kind, weight, dialog maker); about 45 % of the cases end normally
        ("sensible", 16, mt_sensible),
        ("spellings", 10, mt_spellings),
        ("zero-thickness", 4, mt_zero_thickness),
        ("huge-thickness", 6, mt_huge_thickness),
        ("negative-thickness", 5, mt_negative_thickness),
        ("extreme-resistivity", 8, mt_extreme_resistivity),
        ("mixed-extremes", 4, mt_mixed_extremes),
        ("layer-count", 5, mt_layer_count),
        ("reader-fault", 14, mt_reader_fault),
        ("end-of-input", 7, mt_end_of_input),
        ("report-name", 8, mt_report_name),
        ("hostile", 4, None),
        ("stdin", 3, None),
    ],
    "colecole": [
        ("sensible", 14, cc_sensible),
        ("spellings", 10, cc_spellings),
        ("zero-tau", 4, cc_zero_tau),
        ("exponent-overflow", 5, cc_exponent_overflow),
        ("total-loss", 5, cc_total_loss),
        ("large-angle", 14, cc_large_angle),
        ("zero-real-part", 5, cc_zero_real_part),
        ("extreme", 6, cc_extreme),
        ("reader-fault", 13, cc_reader_fault),
        ("end-of-input", 6, cc_end_of_input),
        ("report-name", 8, cc_report_name),
        ("hostile", 4, None),
        ("stdin", 4, None),
    ],
}
SENSIBLE = {"mtforward": mt_sensible, "colecole": cc_sensible}


def maker_named(program, kind):
    return next(maker for name, _, maker in KINDS[program] if name == kind)


def make_case(seed, program, index):
    """Case `index` of `program` under `seed`."""
    rng = random.Random(f"{seed}/{program}/{index}")
    kinds = KINDS[program]
    kind, _, maker = rng.choices(kinds, weights=[w for _, w, _ in kinds])[0]
    if kind == "hostile":
        dialog = maker_named(program, rng.choice(["sensible", "sensible", "spellings", "reader-fault", "end-of-input"]))
        return Case(program, index, kind, hostile(rng, dialog), (b"report.txt",))
    stdin_kind = "file"
    if kind == "stdin":
        stdin_kind = rng.choice(["null-device", "folder", "terminal", "terminal", "terminal", "terminal-input"])
        kind = f"stdin-{stdin_kind}"
        maker = maker_named(program, rng.choice(["sensible", "sensible", "spellings", "reader-fault", "report-name"]))
    style, lines = maker(rng)
    args, answer, setup, printer, naming = report_name(rng, dedicated=kind == "report-name")
    if kind == "report-name":
        kind = f"report-name-{naming}"
    text = lines if isinstance(lines, bytes) else render(style, lines + answer)  # bytes: already cut short
    if stdin_kind.startswith("terminal"):
        text = terminal_input(rng, text)
    return Case(program, index, kind, text, tuple(args), setup, stdin_kind, printer)


def terminal_input(rng, text):
    """Typed lines for a terminal: no editing characters, sometimes a line
    longer than one 132-byte read, then Ctrl-D for the end of input (once
    more for each read that may still come)."""
    text = bytes(b for b in text if b not in TERMINAL_EDITING)[:3000]
    if rng.random() < 0.1:  # too long for the console's read
        at = text.find(b"\n") + 1
        text = text[:at] + b"1 " * rng.randint(60, 120) + b"\n" + text[at:]
    if rng.random() < 0.1:  # an end of file typed mid-line ends that line
        at = rng.randrange(max(1, len(text)))
        text = text[:at] + TERMINAL_EOF + text[at:]
    return text + TERMINAL_EOF * 6


def make_files(folder, files):
    """Files and folders under `folder`: (relative path, bytes, or None for a
    folder) pairs, as a case starts with them or a run leaves them."""
    os.makedirs(folder, exist_ok=True)
    for path, content in files:
        full = os.path.join(folder, path)
        if content is None:
            os.makedirs(full, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(content)


def write_case(case, folder):
    """The case's input, command line and start files, to run it by hand."""
    make_files(folder, [("input", case.stdin)])
    make_files(os.path.join(folder, "start"), case.setup)
    quoted = " ".join(shlex.quote(os.fsdecode(a)) for a in case.args)
    redirect = {"file": "<../input", "null-device": "</dev/null", "folder": "<.",
                "terminal": "(on a terminal: type ../input)", "terminal-input": "(standard input a terminal)"}
    with open(os.path.join(folder, "command"), "w") as f:
        f.write(f"# {case.program} case {case.index}, kind {case.kind}, standard input: {case.stdin_kind}\n")
        f.write(f"cd start && {case.program} {quoted} {redirect[case.stdin_kind]}"
                f"{' 4>printer.out' if case.printer else ''}\n")


def main():
    parser = argparse.ArgumentParser(description="Write one generated case of the differential run.")
    parser.add_argument("--seed", required=True)
    parser.add_argument("--program", choices=PROGRAMS, required=True)
    parser.add_argument("--index", type=int, required=True)
    parser.add_argument("folder")
    options = parser.parse_args()
    case = make_case(options.seed, options.program, options.index)
    write_case(case, options.folder)
    print(f"{case.program} case {case.index} ({case.kind}) written to {options.folder}")


if __name__ == "__main__":
    sys.exit(main())
