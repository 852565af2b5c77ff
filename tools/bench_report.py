#!/usr/bin/env python3
"""Turns the results of tools/bench.sh into the markdown tables of docs/performance.md.

Reads a results folder: Google Benchmark JSON files (--benchmark_format=json) and the peer benchmark's position
dumps (--qx_positions). peer-packaged.json and peer-release.json give the ratio table, scaling.json the scaling
series; every other JSON file gets a table of its own, one row per benchmark.
"""

import argparse
import json
import math
import re
import sys
from pathlib import Path

# The peer benchmark's worlds whose boxes stand at the start; for these the trajectory table counts fallen boxes:
# those that moved sideways or turned (a standing column also settles downwards, by its boxes' overlap).
STANDING_WORLDS = ("grid_70x50", "grid_350x10")
MOVED_DISTANCE = 0.25  # m
# The peer benchmark's worlds in the order its tables list them; repetitions run interleaved, so the JSON files
# hold them in no particular order. Worlds not named here follow in the order found.
WORLD_ORDER = ("pyramid", "grid_70x50", "grid_350x10", "circles", "chain")
MOVED_ANGLE = 0.2  # rad


def load(path):
    with open(path) as f:
        return json.load(f)


def run_name(row):
    name = row.get("run_name", row["name"])
    for suffix in ("/real_time", "/process_time"):
        if name.endswith(suffix):
            name = name[: -len(suffix)]
    return name


def quantile(values, q):
    """Linear interpolation between the closest ranks, as the peer benchmark's own quartiles."""
    values = sorted(values)
    rank = q * (len(values) - 1)
    low = int(rank)
    high = min(low + 1, len(values) - 1)
    return values[low] + (rank - low) * (values[high] - values[low])


STATISTICS = {"median": 0.5, "q1": 0.25, "q3": 0.75, "min": 0.0, "max": 1.0}


def pooled(rows):
    """The statistics of every numeric field over single repetitions, as aggregate rows."""
    stats = {}
    for name, q in STATISTICS.items():
        row = dict(rows[0])
        for key, value in rows[0].items():
            if isinstance(value, (int, float)) and not isinstance(value, bool):
                row[key] = quantile([r[key] for r in rows if key in r], q)
        stats[name] = row
    return stats


def aggregates(document):
    """run name -> {statistic -> row}, in the order the runs appear. Where the file holds the single repetitions,
    the statistics are computed from them (pooling every file merged into the document); otherwise Google
    Benchmark's own aggregates are used."""
    singles, given = {}, {}
    for row in document["benchmarks"]:
        if row.get("error_occurred"):
            continue
        if row.get("run_type") == "aggregate":
            given.setdefault(run_name(row), {})[row["aggregate_name"]] = row
        else:
            singles.setdefault(run_name(row), []).append(row)
    runs = {}
    for name in dict.fromkeys(list(singles) + list(given)):
        runs[name] = pooled(singles[name]) if name in singles else given[name]
    return runs


def merged(documents):
    """One document of several program runs: every benchmark row of all, the first one's context."""
    return {"context": documents[0]["context"], "benchmarks": [row for d in documents for row in d["benchmarks"]]}


def number(value):
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return "-"
    if float(value).is_integer() and abs(value) >= 1:
        return f"{value:,.0f}"
    if abs(value) >= 100:
        return f"{value:,.0f}"
    if abs(value) >= 0.1:
        return f"{value:.3f}"
    return f"{value:.4f}"


def spread(stats, key):
    """'median [q1-q3]' of one field, falling back to min-max, or the median alone."""
    median = stats["median"].get(key)
    for low, high in (("q1", "q3"), ("min", "max")):
        if low in stats and high in stats:
            return f"{number(median)} [{number(stats[low].get(key))}–{number(stats[high].get(key))}]"
    return number(median)


def median(stats, key):
    return stats["median"].get(key) if stats else None


def ratio(a, b):
    return f"{a / b:.2f}" if a and b else "-"


def in_world_order(worlds):
    found = list(dict.fromkeys(worlds))
    return [w for w in WORLD_ORDER if w in found] + [w for w in found if w not in WORLD_ORDER]


def engine_and_world(name):
    engine, _, world = name.partition("/")
    return engine, world


def context_line(label, document):
    c = document["context"]
    load_avg = ", ".join(f"{x:.1f}" for x in c.get("load_avg", []))
    line = f"- {label}: {c.get('date', '?')}, {c.get('num_cpus', '?')} CPUs at {c.get('mhz_per_cpu', '?')} MHz, "
    line += f"load average {load_avg}"
    if "peer_build" in c:
        line += f"; peer {c['peer_build']}: \"{c.get('peer_banner', '-')}\""
    return line


def peer_table(packaged, release):
    """Qorvath against both peers; one row per Qorvath variant and world."""
    runs = {"packaged": aggregates(packaged) if packaged else {}, "release": aggregates(release) if release else {}}
    names = list(dict.fromkeys(list(runs["packaged"]) + list(runs["release"])))
    worlds = in_world_order(engine_and_world(n)[1] for n in names)
    variants = list(dict.fromkeys(engine_and_world(n)[0] for n in names if engine_and_world(n)[0] != "chipmunk"))
    out = [
        "ms per step, median [quartiles] of the repetitions of all rounds; ratio = Qorvath / Chipmunk of the medians "
        "from the same peer program (below 1: Qorvath is faster).",
        "",
        "| variant | world | bodies | Qorvath | Chipmunk packaged | ratio | Qorvath | Chipmunk release | ratio |",
        "|---|---|---:|---:|---:|---:|---:|---:|---:|",
    ]
    for variant in variants:
        for world in worlds:
            cells, bodies = [], None
            for peer in ("packaged", "release"):
                q = runs[peer].get(f"{variant}/{world}")
                c = runs[peer].get(f"chipmunk/{world}")
                bodies = bodies or median(q, "bodies") or median(c, "bodies")
                cells += [
                    spread(q, "ms_per_step") if q else "-",
                    spread(c, "ms_per_step") if c else "-",
                    ratio(median(q, "ms_per_step"), median(c, "ms_per_step")),
                ]
            if any(cell != "-" for cell in cells):
                out.append(f"| {variant} | {world} | {number(bodies)} | " + " | ".join(cells) + " |")
    out += [
        "",
        "The two peer builds, Chipmunk's medians:",
        "",
        "| world | packaged ms | release ms | release / packaged |",
        "|---|---:|---:|---:|",
    ]
    for world in worlds:
        p, r = (median(runs[peer].get(f"chipmunk/{world}"), "ms_per_step") for peer in ("packaged", "release"))
        if p or r:
            out.append(f"| {world} | {number(p)} | {number(r)} | {ratio(r, p)} |")
    return out


def read_poses(path):
    with open(path) as f:
        return [tuple(float(v) for v in line.split()) for line in f if line.strip()]


def moved(start, poses):
    return sum(
        1
        for s, p in zip(start, poses)
        if abs(p[0] - s[0]) > MOVED_DISTANCE or abs(p[2] - s[2]) > MOVED_ANGLE
    )


def trajectory_table(folder):
    worlds = in_world_order(p.name[len("positions-start-") : -4] for p in sorted(folder.glob("positions-start-*.txt")))
    if not worlds:
        return []
    out = [
        "Every body's position and angle after the warm-up and the timed steps (180), in Chipmunk packaged and "
        f"Chipmunk release; fallen: boxes that moved sideways more than {MOVED_DISTANCE} m or turned more than "
        f"{MOVED_ANGLE} rad from where they stood (standing worlds only).",
        "",
        "| world | bodies | packaged and release peer | largest difference | fallen in Chipmunk | fallen in Qorvath |",
        "|---|---:|---|---:|---:|---:|",
    ]
    for world in worlds:
        files = {k: folder / f"positions-{k}-{world}.txt" for k in ("start", "packaged", "release", "qorvath")}
        poses = {k: read_poses(f) for k, f in files.items() if f.exists()}
        a, b = poses.get("packaged"), poses.get("release")
        same, largest = "-", "-"
        if a is not None and b is not None:
            same = "identical" if a == b else "differ"
            diffs = [abs(x - y) for p, q in zip(a, b) for x, y in zip(p, q)]
            largest = f"{max(diffs, default=0.0):.3g}" if len(a) == len(b) else "count differs"
        fallen = ["-", "-"]
        if world in STANDING_WORLDS and "start" in poses:
            fallen = [str(moved(poses["start"], poses[k])) if k in poses else "-" for k in ("packaged", "qorvath")]
        out.append(f"| {world} | {number(len(poses.get('start', [])))} | {same} | {largest} | {fallen[0]} | {fallen[1]} |")
    return out


def scaling_table(document):
    runs = aggregates(document)
    out = [
        "Box grids in columns of 50; ms per step median [quartiles]; peak RSS of building the grid and stepping it "
        "10 times, in a fresh process.",
        "",
        "| bodies | ms/step | µs/body/step | per body, against the smallest | peak RSS | bytes/body |",
        "|---:|---:|---:|---:|---:|---:|",
    ]
    first = None
    for stats in sorted(runs.values(), key=lambda stats: median(stats, "bodies") or 0):
        bodies = median(stats, "bodies")
        ms = median(stats, "ms_per_step")
        if not bodies or not ms:
            continue
        per_body = 1000.0 * ms / bodies
        first = first or per_body
        peak = median(stats, "peak_rss_bytes") or 0.0
        out.append(
            f"| {number(bodies)} | {spread(stats, 'ms_per_step')} | {per_body:.3f} | {per_body / first:.2f} | "
            f"{peak / 2**20:.1f} MiB | {peak / bodies:,.0f} |"
        )
    return out


def generic_table(document):
    """One row per benchmark of a file the report has no layout for: its time and its counters."""
    runs = aggregates(document)
    counters = []
    skip = {
        "name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "aggregate_name",
        "aggregate_unit", "iterations", "real_time", "cpu_time", "time_unit", "family_index",
        "per_family_instance_index", "label", "error_occurred", "error_message",
    }
    for stats in runs.values():
        for key, value in stats["median"].items():
            if key not in skip and isinstance(value, (int, float)) and key not in counters:
                counters.append(key)
    out = [
        "| benchmark | time (median [quartiles]) | unit | " + " | ".join(counters) + " |",
        "|---|---:|---|" + "---:|" * len(counters),
    ]
    for name, stats in runs.items():
        row = stats["median"]
        cells = [number(row.get(c)) for c in counters]
        out.append(f"| {name} | {spread(stats, 'real_time')} | {row.get('time_unit', '')} | " + " | ".join(cells) + " |")
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("results", type=Path, help="folder with the JSON files and position dumps")
    parser.add_argument("--seconds", type=int, help="how long the whole run took")
    args = parser.parse_args()

    files = {p.stem: load(p) for p in sorted(args.results.glob("*.json"), key=lambda p: p.stat().st_mtime)}
    out = ["## Runs", ""]
    for label, document in files.items():
        out.append(context_line(label, document))
    if args.seconds is not None:
        out.append(f"- the whole run of tools/bench.sh took {args.seconds // 60} min {args.seconds % 60} s")
    # Rounds of one program ("peer-packaged-1", "peer-packaged-2", ...) are pooled under their common name.
    groups = {}
    for label, document in files.items():
        groups.setdefault(re.sub(r"-\d+$", "", label), []).append(document)
    documents = {label: merged(group) for label, group in groups.items()}
    packaged, release = documents.pop("peer-packaged", None), documents.pop("peer-release", None)
    if packaged or release:
        out += ["", "## Qorvath against Chipmunk2D", ""] + peer_table(packaged, release)
    trajectories = trajectory_table(args.results)
    if trajectories:
        out += ["", "## Trajectories of the two peer builds", ""] + trajectories
    scaling = documents.pop("scaling", None)
    if scaling:
        out += ["", "## Scaling", ""] + scaling_table(scaling)
    for label, document in documents.items():
        out += ["", f"## {label}", ""] + generic_table(document)
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
