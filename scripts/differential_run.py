#!/usr/bin/env python3
"""The comparison of scripts/differential.sh: runs every generated case
through the two builds, each run in a scratch folder of its own, and compares
the exit status, the standard output and standard error bytes and every file
the run leaves. Only differing cases are kept. Standard library only."""
import argparse
import collections
import difflib
import multiprocessing
import os
import re
import selectors
import shutil
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import differential_inputs as inputs  # noqa: E402

PRINTER_FILE = "printer.out"
SHOWN_DIFFERENCES = 10    # per program, with their short diffs
LISTED_DIFFERENCES = 200  # one line each; all of them go to the list file


class Outcome:
    """What one run left: its end, its console bytes and its files."""

    def __init__(self, status, out, err, files):
        self.status = status  # exit status, -signal, or "timeout"
        self.out = out
        self.err = err
        self.files = files    # relative path -> bytes, or None for a folder

    def key(self):
        return (self.status, self.out, self.err, self.files)


# ---------------------------------------------------------------- one run

def leftover_files(folder):
    files = {}
    for root, dirs, names in os.walk(folder):
        for d in dirs:
            files[os.path.relpath(os.path.join(root, d), folder)] = None
        for n in names:
            path = os.path.join(root, n)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder)] = f.read()
    return files


def command_line(binary, case):
    argv = [binary, *case.args]
    if case.printer:  # handle 4 open for the printer, as a shell gives it
        argv = ["/bin/sh", "-c", f'exec "$0" "$@" 4>{PRINTER_FILE}', *argv]
    return argv


def run_piped(argv, folder, stdin_fd, timeout):
    proc = subprocess.Popen(argv, stdin=stdin_fd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            cwd=folder, env={}, start_new_session=True)
    try:
        out, err = proc.communicate(timeout=timeout)
        return proc.returncode, out, err
    except subprocess.TimeoutExpired:
        proc.kill()
        out, err = proc.communicate()
        return "timeout", out, err


def terminal_mode(fd):
    """Canonical lines with no echo, no signals and no translation of bytes
    either way, so that what the program reads and writes is the bytes."""
    mode = termios.tcgetattr(fd)
    mode[0] = 0                  # input: no CR/NL mapping, no flow control
    mode[1] = 0                  # output: no post-processing
    mode[3] = termios.ICANON     # one line per read; no echo, no signal keys
    termios.tcsetattr(fd, termios.TCSANOW, mode)


def run_on_terminal(argv, folder, typed, output_on_terminal, timeout):
    master, slave = os.openpty()
    terminal_mode(slave)
    try:
        proc = subprocess.Popen(argv, stdin=slave, stdout=slave if output_on_terminal else subprocess.PIPE,
                                stderr=subprocess.PIPE, cwd=folder, env={}, start_new_session=True)
    finally:
        os.close(slave)
    os.set_blocking(master, False)
    streams = {master: bytearray(), proc.stderr.fileno(): bytearray()}
    if proc.stdout is not None:
        streams[proc.stdout.fileno()] = bytearray()
    selector = selectors.DefaultSelector()
    for fd in streams:
        selector.register(fd, selectors.EVENT_READ | (selectors.EVENT_WRITE if fd == master and typed else 0))
    pending = memoryview(typed)
    deadline = time.monotonic() + timeout
    status = None
    while selector.get_map():
        left = deadline - time.monotonic()
        if left <= 0:
            proc.kill()
            status = "timeout"
            break
        for key, events in selector.select(left):
            fd = key.fd
            if events & selectors.EVENT_WRITE:
                try:
                    pending = pending[os.write(fd, pending[:1024]):]
                except OSError:
                    pending = pending[:0]
                if not pending:
                    selector.modify(fd, selectors.EVENT_READ)
            if events & selectors.EVENT_READ:
                try:
                    chunk = os.read(fd, 65536)
                except BlockingIOError:
                    continue
                except OSError:  # EIO: the program has closed the terminal
                    chunk = b""
                if chunk:
                    streams[fd] += chunk
                else:
                    selector.unregister(fd)
    selector.close()
    proc.wait()
    os.close(master)
    if status is None:
        status = proc.returncode
    out = streams[master] if output_on_terminal else streams[proc.stdout.fileno()]
    err = streams[proc.stderr.fileno()]
    for stream in (proc.stdout, proc.stderr):
        if stream is not None:
            stream.close()
    return status, bytes(out), bytes(err)


def run_case(binary, case, folder, input_path, timeout):
    os.mkdir(folder)
    try:
        inputs.make_files(folder, case.setup)
        argv = command_line(binary, case)
        if case.stdin_kind.startswith("terminal"):
            status, out, err = run_on_terminal(argv, folder, case.stdin, case.stdin_kind == "terminal", timeout)
        else:
            source = {"file": input_path, "null-device": os.devnull, "folder": os.path.dirname(input_path)}
            stdin_fd = os.open(source[case.stdin_kind], os.O_RDONLY)
            try:
                status, out, err = run_piped(argv, folder, stdin_fd, timeout)
            finally:
                os.close(stdin_fd)
        return Outcome(status, out, err, leftover_files(folder))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


# ---------------------------------------------------------------- the workers

worker = {}


def start_worker(binaries, scratch, timeout, seed):
    worker["binaries"] = binaries
    worker["folder"] = tempfile.mkdtemp(prefix="worker-", dir=scratch)
    worker["timeout"] = timeout
    worker["seed"] = seed


def end_label(outcome):
    """How a run ended, for the counts: the report's code and what it says."""
    if outcome.status == "timeout":
        return "did not end within the timeout"
    if isinstance(outcome.status, int) and outcome.status < 0:
        return f"killed by signal {-outcome.status}"
    if outcome.status == 0:
        return "normal end"
    lines = outcome.err.decode("latin-1").split("\r\n")
    match = re.search(r"run-time error (\w+)(?:: (READ|WRITE|OPEN|CLOSE))?", outcome.err.decode("latin-1"))
    if match:
        at = next(n for n, line in enumerate(lines) if "run-time error" in line)
        text = lines[at + 1] if at + 1 < len(lines) else ""
        return " ".join(filter(None, [match.group(1), match.group(2), text]))
    if outcome.err:
        return "message: " + lines[0][:60].encode("latin-1").decode("cp857", "replace")
    return "no report"


def compare_case(task):
    program, index = task
    case = inputs.make_case(worker["seed"], program, index)
    folder = worker["folder"]
    input_path = os.path.join(folder, "input")
    with open(input_path, "wb") as f:
        f.write(case.stdin)
    base_binary, new_binary = worker["binaries"][program]
    for timeout in (worker["timeout"], 3 * worker["timeout"]):
        base = run_case(base_binary, case, os.path.join(folder, "base"), input_path, timeout)
        new = run_case(new_binary, case, os.path.join(folder, "new"), input_path, timeout)
        same = base.key() == new.key()
        # a run that only one build did not finish in time gets a second, longer chance:
        # the machine may simply have been busy
        if same or "timeout" not in (base.status, new.status):
            break
    return program, index, case.kind, base.status, end_label(base), None if same else (case, base, new)


# ---------------------------------------------------------------- differences

def shown(data):
    """Bytes as lines of printable text, line ends kept visible."""
    text = data.decode("latin-1")
    return [repr(line)[1:-1] for line in text.split("\n")]


def short_diff(name, a, b, limit=12):
    lines = list(difflib.unified_diff(shown(a), shown(b), "base " + name, "new " + name, n=1, lineterm=""))
    if len(lines) > limit:
        lines = lines[:limit] + [f"... ({len(lines) - limit} more diff lines)"]
    return lines


def what_differs(base, new):
    aspects = []
    if base.status != new.status:
        aspects.append(("exit status", [f"base {base.status}, new {new.status}"]))
    if base.out != new.out:
        aspects.append(("standard output", short_diff("stdout", base.out, new.out)))
    if base.err != new.err:
        aspects.append(("standard error", short_diff("stderr", base.err, new.err)))
    for path in sorted(set(base.files) | set(new.files)):
        a, b = base.files.get(path, b"<missing>"), new.files.get(path, b"<missing>")
        if a != b:
            a = b"<folder>" if a is None else a
            b = b"<folder>" if b is None else b
            aspects.append((f"file {path}", short_diff(path, a, b)))
    return aspects


def save_difference(folder, case, base, new, aspects):
    inputs.write_case(case, folder)
    for name, outcome in (("base", base), ("new", new)):
        side = os.path.join(folder, name)
        inputs.make_files(side, [("status", f"{outcome.status}\n".encode()), ("stdout", outcome.out),
                                 ("stderr", outcome.err)])
        inputs.make_files(os.path.join(side, "files"), outcome.files.items())
    with open(os.path.join(folder, "diff"), "w") as f:
        for aspect, lines in aspects:
            f.write(f"{aspect}:\n" + "".join(f"  {line}\n" for line in lines))


def report_difference(program, index, kind, differing, found, options, listing):
    """One line for the list file; on the console the first ones of each
    program with their short diffs, then one line each up to a bound."""
    case, base, new = differing
    aspects = what_differs(base, new)
    found.append(index)
    folder = os.path.join(options.out, f"{program}-{index}")
    if len(found) <= options.keep:
        save_difference(folder, case, base, new, aspects)
        where = f"saved in {folder}"
    else:
        where = (f"not saved (past --keep); make it again with scripts/differential_inputs.py "
                 f"--seed {options.seed} --program {program} --index {index} DIR")
    line = f"!! {program} case {index} ({kind}) differs in {', '.join(a for a, _ in aspects)}: {where}"
    listing.write(line + "\n")
    listing.flush()
    if len(found) <= SHOWN_DIFFERENCES:
        print(line)
        for aspect, lines in aspects:
            print(f"   {aspect}:")
            for text in lines:
                print(f"     {text}")
    elif len(found) <= SHOWN_DIFFERENCES + LISTED_DIFFERENCES:
        print(line)
    sys.stdout.flush()


# ---------------------------------------------------------------- the whole run

def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--base", required=True, help="build folder of the earlier commit")
    parser.add_argument("--new", required=True, help="build folder of the working tree")
    parser.add_argument("--count", type=int, default=2000, help="cases per program")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--seed", default="1")
    parser.add_argument("--timeout", type=float, default=20.0, help="seconds per run")
    parser.add_argument("--keep", type=int, default=100, help="differing cases saved per program")
    parser.add_argument("--out", required=True, help="folder for the differing cases")
    parser.add_argument("--by-kind", action="store_true", help="also count the ends per kind of input")
    options = parser.parse_args()

    binaries = {p: (os.path.abspath(os.path.join(options.base, p, p)), os.path.abspath(os.path.join(options.new, p, p)))
                for p in inputs.PROGRAMS}
    for pair in binaries.values():
        for binary in pair:
            if not os.access(binary, os.X_OK):
                sys.exit(f"differential: no program {binary}")
    shutil.rmtree(options.out, ignore_errors=True)
    os.makedirs(options.out)
    scratch_root = "/dev/shm" if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK) else None
    scratch = tempfile.mkdtemp(prefix="differential-", dir=scratch_root)

    ends = {p: collections.Counter() for p in inputs.PROGRAMS}
    statuses = {p: collections.Counter() for p in inputs.PROGRAMS}
    by_kind = {p: collections.defaultdict(collections.Counter) for p in inputs.PROGRAMS}
    differences = {p: [] for p in inputs.PROGRAMS}
    tasks = [(p, i) for i in range(options.count) for p in inputs.PROGRAMS]
    started = time.monotonic()
    last_progress = started
    list_path = os.path.join(options.out, "differences.txt")
    print(f"== {options.count} inputs per program, seed {options.seed}, {options.jobs} jobs, "
          f"timeout {options.timeout:g} s per run", flush=True)
    try:
        with open(list_path, "w") as listing, multiprocessing.Pool(
                options.jobs, start_worker, (binaries, scratch, options.timeout, options.seed)) as pool:
            for done, (program, index, kind, status, label, differing) in enumerate(
                    pool.imap_unordered(compare_case, tasks, chunksize=16), 1):
                statuses[program][status] += 1
                ends[program][(status, label)] += 1
                by_kind[program][kind][status] += 1
                if differing is not None:
                    report_difference(program, index, kind, differing, differences[program], options, listing)
                now = time.monotonic()
                if now - last_progress >= 15:
                    last_progress = now
                    print(f"   ... {done} of {len(tasks)} cases, {done / (now - started):.0f} per second",
                          file=sys.stderr, flush=True)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    elapsed = time.monotonic() - started

    total_differences = 0
    for program in inputs.PROGRAMS:
        count = sum(statuses[program].values())
        print(f"== {program}: {count} inputs, {statuses[program][0]} ended normally "
              f"({100 * statuses[program][0] / max(1, count):.1f} %)")
        for status in sorted(statuses[program], key=lambda s: (isinstance(s, str), s)):
            print(f"   exit {status}: {statuses[program][status]}")
            for (s, label), n in sorted(ends[program].items(), key=lambda item: -item[1]):
                if s == status and status != 0:
                    print(f"      {n:8d}  {label}")
        if options.by_kind:
            print(f"   by kind of input (cases, then ends by exit status):")
            for kind in sorted(by_kind[program]):
                counter = by_kind[program][kind]
                spread = ", ".join(f"{s}: {n}" for s, n in sorted(counter.items(), key=lambda i: str(i[0])))
                print(f"      {kind:34s} {sum(counter.values()):7d}   {spread}")
        found = differences[program]
        total_differences += len(found)
        print(f"   differences: {len(found)}" + (f" (first saved in {options.out})" if found else ""))
    rate = len(tasks) / elapsed if elapsed > 0 else 0
    print(f"== {len(tasks)} inputs in {elapsed:.1f} s: {rate:.0f} inputs per second "
          f"({2 * rate:.0f} program runs per second) with {options.jobs} jobs")
    if total_differences:
        if any(len(found) > SHOWN_DIFFERENCES + LISTED_DIFFERENCES for found in differences.values()):
            print(f"   (the console shows {SHOWN_DIFFERENCES + LISTED_DIFFERENCES} per program; "
                  f"all of them are listed in {list_path})")
        print(f"!! {total_differences} inputs give different results", file=sys.stderr)
        return 1
    os.remove(list_path)
    print("== every input gives the same bytes and exit status in both builds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
