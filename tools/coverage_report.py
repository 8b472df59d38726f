#!/usr/bin/env python3
"""Sums gcovr's JSON report of src/ per subsystem folder.

coverage_report.py COVERAGE_JSON OUT_DIR MODE
Prints the table of lines and functions run per folder and writes it to
OUT_DIR/summary.txt, and every folder's functions that never ran (with their
file and line) to OUT_DIR/unreached.txt.
"""
import json
import os
import sys
from collections import defaultdict


def folder_of(path):
    parts = path.replace("\\", "/").split("/")
    if "src" in parts:
        i = len(parts) - 1 - parts[::-1].index("src")
        if i + 2 < len(parts):
            return parts[i + 1]
    return "other"


def src_relative(path):
    p = path.replace("\\", "/")
    i = p.rfind("src/")
    return p[i:] if i >= 0 else p


def main():
    report_path, out_dir, mode = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(report_path) as f:
        report = json.load(f)
    lines = defaultdict(lambda: [0, 0])
    funcs = defaultdict(lambda: [0, 0])
    unreached = defaultdict(list)
    for entry in report.get("files", []):
        name = src_relative(entry["file"])
        folder = folder_of(name)
        for line in entry.get("lines", []):
            if line.get("gcovr/noncode"):
                continue
            lines[folder][1] += 1
            if line.get("count", 0) > 0:
                lines[folder][0] += 1
        # A function that templates or inlining list twice counts once: by
        # its line, run if any copy ran.
        by_line = {}
        for fn in entry.get("functions", []):
            key = fn.get("lineno", 0)
            ran = fn.get("execution_count", 0) > 0
            prev = by_line.get(key)
            by_line[key] = (fn.get("name", "?"), ran or (prev[1] if prev else False))
        for lineno, (fname, ran) in sorted(by_line.items()):
            funcs[folder][1] += 1
            if ran:
                funcs[folder][0] += 1
            else:
                unreached[folder].append(f"{name}:{lineno} {fname}")

    def pct(a, b):
        return 100.0 * a / b if b else 0.0

    what = "the game programs in the play tests" if mode == "play" else "every test process"
    rows = [f"Coverage of src/ by {what}", "",
            f"{'folder':<10} {'lines run':>12} {'%':>6}   {'functions run':>14} {'%':>6}"]
    tl = [0, 0]
    tf = [0, 0]
    for folder in sorted(lines):
        l, fn = lines[folder], funcs[folder]
        tl = [tl[0] + l[0], tl[1] + l[1]]
        tf = [tf[0] + fn[0], tf[1] + fn[1]]
        rows.append(f"{folder:<10} {l[0]:>5}/{l[1]:<6} {pct(*l):6.1f}   {fn[0]:>6}/{fn[1]:<7} {pct(*fn):6.1f}")
    rows.append(f"{'all':<10} {tl[0]:>5}/{tl[1]:<6} {pct(*tl):6.1f}   {tf[0]:>6}/{tf[1]:<7} {pct(*tf):6.1f}")
    text = "\n".join(rows) + "\n"
    sys.stdout.write(text)
    with open(os.path.join(out_dir, "summary.txt"), "w") as f:
        f.write(text)
    with open(os.path.join(out_dir, "unreached.txt"), "w") as f:
        for folder in sorted(unreached):
            f.write(f"== {folder}: {len(unreached[folder])} functions never run\n")
            for item in unreached[folder]:
                f.write(f"  {item}\n")
    print(f"functions never run, by folder: {os.path.join(out_dir, 'unreached.txt')}")


if __name__ == "__main__":
    main()
