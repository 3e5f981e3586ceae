#!/usr/bin/env python3
"""Runs one benchmark of two builds in turns (A B, B A, A B, ...), so that both meet the same
moments of a shared machine, and prints each figure's median per build and the median of the
ratios B/A of the pairs, with the machine's load before and after.

    bench/pair_runs.py BASE_BIN NEW_BIN zbbench_listing [--pairs N] [-- BENCHMARK ARGS...]

A figure is a benchmark's real time (its manual time where it reports one) or one of its counters
(the scan's ratios of a round among them); a benchmark run with repetitions gives one figure a
repetition.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile


def run(binary, extra):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        done = subprocess.run([binary, "--benchmark_out=" + out.name, "--benchmark_out_format=json"] + extra,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if done.returncode != 0:
            sys.exit(f"{binary} failed:\n{done.stdout}")
        report = json.load(open(out.name))
    figures = {}
    for b in report["benchmarks"]:
        if b.get("run_type") == "aggregate" or b.get("error_occurred"):
            continue
        name = b["run_name"]
        figures.setdefault(name + " time", []).append(b["real_time"])
        for key, value in b.items():
            if key.endswith(("_ms", "_s", "_ns")) or key.startswith("ratio"):
                figures.setdefault(f"{name} {key}", []).append(value)
        # The scan's goals are ratios within one round.
        if b.get("readers_ms") and b.get("first_ms"):
            figures.setdefault(name + " first/readers", []).append(b["first_ms"] / b["readers_ms"])
            figures.setdefault(name + " second/first", []).append(b["second_ms"] / b["first_ms"])
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("base")
    parser.add_argument("new")
    parser.add_argument("bench")
    parser.add_argument("--pairs", type=int, default=5)
    argv = sys.argv[1:]
    cut = argv.index("--") if "--" in argv else len(argv)
    args = parser.parse_args(argv[:cut])
    args.extra = argv[cut + 1:]
    load = open("/proc/loadavg").read().split()[:3]
    runs = {"A": [], "B": []}
    for pair in range(args.pairs):
        order = ("A", "B") if pair % 2 == 0 else ("B", "A")
        for side in order:
            folder = args.base if side == "A" else args.new
            runs[side].append(run(os.path.join(folder, args.bench), args.extra))
    print(f"{args.bench}: {args.pairs} pairs, A={args.base} B={args.new}")
    print(f"load average before {' '.join(load)}, after {' '.join(open('/proc/loadavg').read().split()[:3])}, "
          f"{os.cpu_count()} cores")
    print(f"{'figure':58} {'A median':>12} {'B median':>12} {'B/A':>7} [least-most]")
    for name in runs["A"][0]:
        a = [v for r in runs["A"] for v in r.get(name, [])]
        b = [v for r in runs["B"] for v in r.get(name, [])]
        if not a or not b:
            continue
        # Pairs: the i-th figure of each build, taken in the same pair of runs.
        ratios = sorted(y / x for x, y in zip(a, b) if x)
        spread = f"[{ratios[0]:.3f}-{ratios[-1]:.3f}]" if ratios else ""
        print(f"{name:58} {statistics.median(a):12.4g} {statistics.median(b):12.4g} "
              f"{statistics.median(ratios) if ratios else float('nan'):7.3f} {spread}")


if __name__ == "__main__":
    main()
