#!/usr/bin/env python3
"""RA-ZODO beside nano, vim and JOE, each driven through the same session on a
pseudo-terminal of 80 x 25 (TERM=xterm-256color, default settings, an empty
HOME): the same 9999-line German text (CP437 for RA-ZODO, UTF-8 for the
others), the same keys.

Measured, in interleaved rounds with medians:
  - the time from start to the first screen showing the text's first line,
    with the file in an empty directory and in a directory of 20 000 files;
  - the bytes sent to the terminal per key, by key kind: a character typed
    into existing text (insert mode), Backspace, cursor down, page down.
    Output that only updates RA-ZODO's clock is left out;
  - the peak resident set size (VmHWM) after the session.

    make bench-peers            # installs nano, vim and JOE where missing
    python3 bench/peers/peers.py build/ra-zodo [--rounds N]

Prints one Markdown table; the ratio columns are RA-ZODO / peer (below 1:
RA-ZODO is ahead). Timings mean little while the machine is busy: run it on
an idle machine and say under what load it ran.
"""
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import termios
import time

ROWS, COLS = 25, 80
LINES = 9999
DIRECTORY_FILES = 20000
MARKER = b"Zeile 1:"  # the first line on the first screen

# RA-ZODO's clock (row 1, columns 73-80) alone: a move there, a colour, the
# digits, and back to where the cursor was.
CLOCK_ONLY = re.compile(
    rb"^(?:\x1b\[1;(?:7[3-9]|80)H(?:\x1b\[[\d;]*m)?[\d:]+(?:\x1b\[\d+;\d+H)?)+$")

KEY_KINDS = [
    ("typed character (insert mode)", b"x", 30),
    ("Backspace", b"\x7f", 20),
    ("cursor down", b"\x1b[B", 20),
    ("page down", b"\x1b[6~", 5),
]


def editors(razodo):
    """name -> (argv, file name, encoding, keys that bring it to insert mode in
    the text)."""
    return {
        "RA-ZODO": ([razodo, "BRIEF.TXT"], "BRIEF.TXT", "cp437", [b"\x1b", b"\x1b[2~"]),
        "nano": (["nano", "brief.txt"], "brief.txt", "utf-8", []),
        "vim": (["vim", "brief.txt"], "brief.txt", "utf-8", [b"i"]),
        "JOE": (["joe", "brief.txt"], "brief.txt", "utf-8", []),
    }


def write_text(directory, name, encoding):
    with open(os.path.join(directory, name), "w", encoding=encoding, newline="") as f:
        for i in range(1, LINES + 1):
            f.write("Zeile %d: Der schnelle braune Fuchs springt über den faulen Hund.\r\n" % i)


def clean(directory, keep):
    """Removes what a run left (settings, pick list, recovery and swap files,
    backups) so that every run starts alike."""
    for name in os.listdir(directory):
        if name in keep:
            continue
        path = os.path.join(directory, name)
        if os.path.isdir(path):
            shutil.rmtree(path)
        else:
            os.remove(path)


def spawn(argv, cwd, home):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        os.environ.update(TERM="xterm-256color", HOME=home, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        try:
            os.execvp(argv[0], argv)
        finally:
            os._exit(127)
    return pid, fd


def finish(pid, fd):
    """Peak RSS in KiB, then the end (a kill: no editor gets to write)."""
    peak = 0
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    peak = int(line.split()[1])
    except OSError:
        pass
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    os.close(fd)
    return peak


def read_until_quiet(fd, quiet=0.05, limit=2.0):
    chunks = []
    start = time.monotonic()
    while time.monotonic() - start < limit:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            break
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        chunks.append(data)
    return chunks


def first_screen_ms(argv, cwd, home, timeout=10.0):
    pid, fd = spawn(argv, cwd, home)
    start = time.monotonic()
    seen = b""
    took = None
    while time.monotonic() - start < timeout:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if not ready:
            continue
        try:
            seen += os.read(fd, 65536)
        except OSError:
            break
        if MARKER in seen:
            took = (time.monotonic() - start) * 1000
            break
    finish(pid, fd)
    return took


def key_session(argv, setup, cwd, home):
    """Bytes per key (median per kind) and the peak RSS."""
    pid, fd = spawn(argv, cwd, home)
    time.sleep(1.0)
    read_until_quiet(fd, 0.2)
    for key in setup:
        os.write(fd, key)
        time.sleep(0.5)
        read_until_quiet(fd, 0.1)
    result = {}
    for kind, key, count in KEY_KINDS:
        sizes = []
        for _ in range(count):
            os.write(fd, key)
            chunks = [c for c in read_until_quiet(fd) if not CLOCK_ONLY.match(c)]
            sizes.append(sum(len(c) for c in chunks))
        result[kind] = statistics.median(sizes)
    result["peak RSS (KiB)"] = finish(pid, fd)
    return result


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: peers.py RA-ZODO-BINARY [--rounds N]")
    razodo = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[sys.argv.index("--rounds") + 1]) if "--rounds" in sys.argv else 10
    table = editors(razodo)
    missing = [name for name, (argv, *_rest) in table.items() if not shutil.which(argv[0])]
    for name in missing:
        print("%s is not installed: left out" % name, file=sys.stderr)
        del table[name]

    work = tempfile.mkdtemp(prefix="rz-peers-")
    try:
        home = os.path.join(work, "home")
        empty = os.path.join(work, "empty")
        crowded = os.path.join(work, "crowded")
        for d in (home, empty, crowded):
            os.mkdir(d)
        for i in range(DIRECTORY_FILES):
            open(os.path.join(crowded, "f%05d.txt" % i), "w").close()
        crowded_keep = set(os.listdir(crowded))
        for name, (argv, file, encoding, setup) in table.items():
            for d in (empty, crowded):
                write_text(d, file, encoding)
        files = {file for (_a, file, _e, _s) in table.values()}

        def reset():
            clean(empty, files)
            clean(crowded, crowded_keep | files)
            clean(home, set())

        rows = {}
        times = {name: {"empty": [], "crowded": []} for name in table}
        for _ in range(rounds):  # interleaved: every editor once per round
            for name, (argv, _f, _e, _s) in table.items():
                for where, d in (("empty", empty), ("crowded", crowded)):
                    reset()
                    t = first_screen_ms(argv, d, home)
                    if t is not None:
                        times[name][where].append(t)
        for name in table:
            rows.setdefault("first screen, empty directory (ms)", {})[name] = (
                statistics.median(times[name]["empty"]) if times[name]["empty"] else None)
            rows.setdefault("first screen, among %d files (ms)" % DIRECTORY_FILES, {})[name] = (
                statistics.median(times[name]["crowded"]) if times[name]["crowded"] else None)
        for name, (argv, _f, _e, setup) in table.items():
            reset()
            for kind, value in key_session(argv, setup, empty, home).items():
                label = kind if kind.startswith("peak") else "bytes per key: " + kind
                rows.setdefault(label, {})[name] = value
        reset()
    finally:
        shutil.rmtree(work, ignore_errors=True)

    peers = [n for n in table if n != "RA-ZODO"]
    header = ["measure"] + list(table) + ["RA-ZODO / " + p for p in peers]
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for label, values in rows.items():
        cells = [label]
        for name in table:
            v = values.get(name)
            cells.append("—" if v is None else ("%.1f" % v if isinstance(v, float) else str(v)))
        ours = values.get("RA-ZODO")
        for p in peers:
            v = values.get(p)
            # No ratio over nothing: a peer at zero gives none.
            cells.append("—" if ours is None or not v else "%.2f" % (ours / v))
        print("| " + " | ".join(cells) + " |")
    print("\n%d rounds; load average while measuring: %s" % (rounds, open("/proc/loadavg").read().split()[0]))


if __name__ == "__main__":
    main()
