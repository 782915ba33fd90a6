#!/usr/bin/env python3
"""split.py TRACE...: the start-up of each traced program, split into phases.

Reads traces that Wine wrote with WINEDEBUG=+timestamp,+relay,+loaddll and
the relay limited to a few calls (bench/split.sh sets them up), one file per
start, named NAME-RUN.txt. Phases run from one call the program makes to the
next; only calls made from the program's own image count, not those Wine's
DLLs make among themselves. Prints the minimum and the median of each phase
over the starts of each program, in milliseconds (Wine's timestamps have a
resolution of 1 ms): under load the minimum is the better estimate of what a
phase costs, the median shows the scatter.
"""
import collections
import os
import re
import statistics
import sys

IMAGE = (0x401000, 0x480000)  # the program's own code, at its preferred base

PHASES = [
    ("Wine maps the program and loads its DLLs", "load", "crt"),
    ("C runtime start-up, to the program's first call", "crt", "first_ui"),
    ("first icon or cursor: display driver and theme DLLs load", "first_ui", "first_class"),
    ("the hidden application window", "first_class", "form_resource"),
    ("the form read", "form_resource", "after_form"),
    ("form window, controls, fonts", "after_form", "registry"),
    ("registry lookup", "registry", "registry_end"),
    ("to ShowWindow", "registry_end", "show"),
    ("ShowWindow to idle", "show", "idle"),
    ("in all, from the program mapped to idle", "load", "idle"),
    ("the program's part, from the C runtime to idle", "crt", "idle"),
]


def read(path):
    events = []
    with open(path, errors="replace") as trace:
        for line in trace:
            match = re.match(r"^\s*(\d+\.\d+):[0-9a-f]+:(.*)$", line)
            if match:
                events.append((float(match.group(1)) * 1000, match.group(2)))
    return events


def own(text):
    match = re.search(r"ret=([0-9a-f]{8})", text)
    return bool(match) and IMAGE[0] <= int(match.group(1), 16) < IMAGE[1]


def first(events, pattern, after=0.0, mine=True):
    for time, text in events:
        if time >= after and re.search(pattern, text) and (not mine or own(text)):
            return time
    return None


def last(events, pattern, before):
    found = None
    for time, text in events:
        if time <= before and re.search(pattern, text) and own(text):
            found = time
    return found


def windows(path):
    """(class name, milliseconds) of each CreateWindowExW the program made."""
    made, pending = [], []
    with open(path, errors="replace") as trace:
        for line in trace:
            match = re.match(r"^\s*(\d+\.\d+):[0-9a-f]+:(Call|Ret)\s+user32\.CreateWindowExW\((.*)$", line)
            if not match:
                continue
            time = float(match.group(1)) * 1000
            if match.group(2) == "Call":
                name = re.search(r'L"([^"]*)"', match.group(3))
                pending.append((time, name.group(1) if name else "?"))
            elif pending:
                began, name = pending.pop()
                if own(line):
                    made.append((name, time - began))
    return made


def marks(events):
    m = {"load": first(events, r'Loaded L"Z:', mine=False),
         "crt": first(events, r"KERNEL32\.GetStartupInfoW"),
         "first_ui": first(events, r"user32\.(LoadIconW|LoadCursorW)"),
         "first_class": first(events, r"user32\.RegisterClassExW"),
         "show": first(events, r"user32\.ShowWindow"),
         "idle": first(events, r"user32\.(WaitMessage|GetMessageW)")}
    if None in m.values():
        return None
    form = first(events, r'FindResourceW\(00400000,[0-9a-f]+ L"TFORM1"')
    if form is not None:
        m["form_resource"] = form
        m["after_form"] = first(events, r"user32\.(GetDC|RegisterClassExW)", after=form + 0.0001)
    else:  # no application window, no form: the window starts at once
        m["form_resource"] = m["after_form"] = m["first_class"]
    opened = first(events, r"advapi32\.RegOpenKeyExW", after=m["after_form"] or 0)
    if opened is not None and opened <= m["show"]:
        m["registry"] = opened
        m["registry_end"] = last(events, r"advapi32\.RegCloseKey", m["show"])
    else:
        m["registry"] = m["registry_end"] = m["show"]
    return m


def main(paths):
    if not paths or paths[0] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if paths else 2
    phases = collections.defaultdict(lambda: collections.defaultdict(list))
    unreadable = collections.Counter()
    for path in paths:
        name = re.sub(r"-\d+\.txt$", "", os.path.basename(path))
        m = marks(read(path))
        if m is None or None in m.values():
            unreadable[name] += 1
            continue
        for label, begin, end in PHASES:
            phases[name][label].append(m[end] - m[begin])
    names = sorted(phases)
    width = max(len(label) for label, _, _ in PHASES)
    print(f"{'phase (min / median ms)':<{width}}  " + "  ".join(f"{n:>18}" for n in names))
    for label, _, _ in PHASES:
        cells = []
        for n in names:
            values = phases[n][label]
            cells.append(f"{min(values):7.1f} / {statistics.median(values):7.1f}")
        print(f"{label:<{width}}  " + "  ".join(f"{c:>18}" for c in cells))
    print("starts: " + ", ".join(f"{n} {len(phases[n][PHASES[0][0]])}" for n in names) +
          "".join(f"; {n}: {k} unreadable" for n, k in unreadable.items()))
    print()
    for name in names:
        made = collections.defaultdict(list)
        for path in paths:
            if re.sub(r"-\d+\.txt$", "", os.path.basename(path)) == name:
                for index, (window, ms) in enumerate(windows(path)):
                    made[(index, window)].append(ms)
        print(f"{name}, CreateWindowExW in order (min / median ms): " +
              ", ".join(f"{window} {min(v):.0f} / {statistics.median(v):.1f}" for (_, window), v in sorted(made.items())))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
