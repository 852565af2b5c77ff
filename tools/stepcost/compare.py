#!/usr/bin/env python3
"""Runs qorvath_step_cost natively and as WebAssembly under node side by side, pinned to one core and interleaved
round by round (the order of the builds turned each round), and prints each build's median step time per world with
its ratio to native. Every build must print the same world hash, or the run fails.

  tools/stepcost/compare.py --native build/tools/stepcost/qorvath_step_cost \
      --wasm build-wasm/tools/stepcost/qorvath_step_cost.js [--wasm label=other.js ...] \
      [--rounds 12] [--cpu 6] [--repetitions 3] [--node-flag=--no-liftoff ...] [world ...]

The worlds are those of qorvath_step_cost (default: pyramid, peer_pyramid, circles, chain, grid_350x10). More than
one --wasm compares builds with different options in the same run; a label before '=' names one in the table, and
node flags after the path, in the same argument, apply to that one only (--wasm "tiered=x.js --no-liftoff").
"""
import argparse
import os
import re
import statistics
import subprocess
import sys

LINE = re.compile(r"^(\S+): ([0-9.]+) ms per step \(median of \d+\), world hash ([0-9a-f]{16})$")
DEFAULT_WORLDS = ["pyramid", "peer_pyramid", "circles", "chain", "grid_350x10"]


def run(command, cpu):
    out = subprocess.run(["taskset", "-c", str(cpu)] + command, check=True, capture_output=True, text=True).stdout
    results = {}
    for line in out.splitlines():
        m = LINE.match(line.strip())
        if m:
            results[m.group(1)] = (float(m.group(2)), m.group(3))
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--native", required=True)
    parser.add_argument("--wasm", action="append", required=True)
    parser.add_argument("--rounds", type=int, default=12)
    parser.add_argument("--cpu", type=int, default=6)
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--node", default="node")
    parser.add_argument("--node-flag", action="append", default=[])
    parser.add_argument("worlds", nargs="*")
    args = parser.parse_args()
    worlds = args.worlds or DEFAULT_WORLDS
    tail = ["--repetitions=%d" % args.repetitions] + worlds

    builds = [("native", [args.native] + tail)]
    for entry in args.wasm:
        first, *own_flags = entry.split()
        label, _, path = first.rpartition("=")
        label = label or ("wasm" if len(args.wasm) == 1 else os.path.basename(os.path.dirname(path)) or path)
        builds.append((label, [args.node, "--no-experimental-fetch"] + args.node_flag + own_flags + [path] + tail))

    times = {label: {w: [] for w in worlds} for label, _ in builds}
    hashes = {}
    load_before = os.getloadavg()
    for r in range(args.rounds):
        order = builds if r % 2 == 0 else builds[::-1]
        for label, command in order:
            results = run(command, args.cpu)
            for w in worlds:
                if w not in results:
                    sys.exit("%s printed no result for %s" % (label, w))
                ms, h = results[w]
                times[label][w].append(ms)
                if hashes.setdefault(w, h) != h:
                    sys.exit("%s: world hash %s differs from %s" % (label, h, hashes[w]))
        print("round %d of %d done" % (r + 1, args.rounds), file=sys.stderr)
    load_after = os.getloadavg()

    labels = [label for label, _ in builds]
    header = "| world | " + " | ".join("%s ms" % l for l in labels) + " | " + \
             " | ".join("%s / native" % l for l in labels[1:]) + " | fastest round's ratios | world hash |"
    print(header)
    print("|---|" + "---:|" * (2 * len(labels)) + "---|")
    ratios = {l: [] for l in labels[1:]}
    for w in worlds:
        med = {l: statistics.median(times[l][w]) for l in labels}
        cells = ["%.4f" % med[l] for l in labels]
        for l in labels[1:]:
            ratio = med[l] / med["native"]
            ratios[l].append(ratio)
            cells.append("%.3f" % ratio)
        # Load only ever adds time, so the fastest rounds show the builds' own costs best.
        fastest = ", ".join("%.3f" % (min(times[l][w]) / min(times["native"][w])) for l in labels[1:])
        print("| %s | %s | %s | `%s` |" % (w, " | ".join(cells), fastest, hashes[w]))
    for l in labels[1:]:
        print("%s / native, geometric mean over the worlds: %.3f" %
              (l, statistics.geometric_mean(ratios[l])))
    print("%d rounds, core %d, node flags: %s; load average %.1f before, %.1f after" %
          (args.rounds, args.cpu, " ".join(args.node_flag) or "(none)", load_before[0], load_after[0]))


if __name__ == "__main__":
    main()
