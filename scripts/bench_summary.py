#!/usr/bin/env python3
"""The summary table of scripts/bench.sh: one row per hot path of the goals file, from the
pairs every benchmark run wrote (median over the rounds of the same-run ratio), the single
benchmarks' times and rates, and the benchmarks' counters (a latency's percentiles: median over
the rounds of each round's percentile)."""
import re
import statistics
import sys

# Units a counter's name may hold as one of its words (p99_ms, us_p99), in seconds.
COUNTER_UNITS = {"s": 1.0, "ms": 1e-3, "us": 1e-6, "ns": 1e-9}


def units(seconds):
    if seconds <= 0:
        return "-"
    for scale, name in ((1.0, "s"), (1e-3, "ms"), (1e-6, "us"), (1e-9, "ns")):
        if seconds >= scale:
            return "%.3g %s" % (seconds / scale, name)
    return "%.3g ns" % (seconds / 1e-9)


def parse_limit(text):
    """'10us' -> seconds, '3.0GB/s' -> bytes per second."""
    for suffix, scale in (("GB/s", 1e9), ("MB/s", 1e6), ("ns", 1e-9), ("us", 1e-6), ("ms", 1e-3), ("s", 1.0)):
        if text.endswith(suffix):
            return float(text[: -len(suffix)]) * scale
    return float(text)


def counter_goal(goal):
    """'p99_ms<=10ms' -> ('p99_ms', seconds per counter unit, limit in seconds, '<='); a bound
    from below on a plain number, 'vs_engine>=0.91' -> ('vs_engine', 1.0, 0.91, '>='); None when
    the goal is not on a counter; ValueError when an upper bound's counter names no single unit."""
    m = re.fullmatch(r"([A-Za-z][A-Za-z0-9_]*)(<=|>=)(\S+)", goal)
    if not m or m.group(1) in ("time", "rate"):
        return None
    name, op = m.group(1), m.group(2)
    if op == ">=":
        return name, 1.0, float(m.group(3)), op
    found = [COUNTER_UNITS[w] for w in name.split("_") if w in COUNTER_UNITS]
    if len(found) != 1:
        raise ValueError("counter %s names no single unit" % name)
    return name, found[0], parse_limit(m.group(3)), op


def read_results(path):
    """The runs' lines: pairs (subject, reference) -> [(subject s, reference s, ratio)], single
    subject -> [(seconds, rate)] and counters (subject, counter) -> [value]."""
    pairs, single, counters = {}, {}, {}
    with open(path) as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) < 6:
                continue
            subject, reference = cols[0], cols[1]
            s, r, ratio, rate = (float(c) for c in cols[2:6])
            if reference == "-":
                single.setdefault(subject, []).append((s, rate))
            elif reference.startswith("@"):
                counters.setdefault((subject, reference[1:]), []).append(s)
            else:
                pairs.setdefault((subject, reference), []).append((s, r, ratio))
    return pairs, single, counters


def paired_singles(single, subject, reference):
    """A goal's pair that its benchmark never registered as one: the two single medians of the
    same run (the k-th of each: every run writes each benchmark once), compared as the executables
    compare pairs (by rate when both have one, else by time)."""
    runs = []
    for (s, s_rate), (r, r_rate) in zip(single.get(subject, []), single.get(reference, [])):
        if s <= 0 or r <= 0:
            continue
        ratio = s_rate / r_rate if s_rate > 0 and r_rate > 0 else r / s
        runs.append((s, r, ratio))
    return runs


def value_range(values, fmt):
    """'min..max' of a row's values over the rounds, in the row's own form."""
    if not values:
        return "-"
    return fmt(min(values)) + ".." + fmt(max(values))


def read_areas(path):
    """benchmark -> area, as bench_select.py wrote them; None when no file was given."""
    if path is None:
        return None
    areas = {}
    with open(path) as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if len(cols) == 2:
                areas[cols[0]] = cols[1]
    return areas


def main():
    goals_path, results_path, load = sys.argv[1], sys.argv[2], sys.argv[3]
    # With the areas of the run, the rows of areas left out of it are not shown.
    areas = read_areas(sys.argv[4] if len(sys.argv) > 4 else None)
    pairs, single, counters = read_results(results_path)
    colour = sys.stdout.isatty()
    green, red, plain = ("\033[32m", "\033[31m", "\033[0m") if colour else ("", "", "")
    rows = []
    per_area = {}
    unmet = []
    with open(goals_path) as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            path, subject, reference, goal, issue = line.rstrip("\n").split("\t")
            if areas is not None and subject not in areas:
                continue
            area = areas[subject] if areas is not None else "-"
            ours = peer = ratio = spread = "-"
            met = None
            try:
                on_counter = counter_goal(goal)
            except ValueError as e:
                rows.append((path, area, "-", "-", "-", "-", goal + " (#" + issue + ")", red + str(e) + plain))
                continue
            if on_counter:
                name, unit, limit, op = on_counter
                values = counters.get((subject, name))
                if values:
                    # The median over the rounds of the run's percentile (or other counter).
                    value = statistics.median(values) * unit
                    if op == ">=":
                        ours = "%.3f %s" % (value, name)
                        spread = value_range(values, lambda v: "%.3f" % (v * unit))
                        met = value >= limit
                    else:
                        ours = units(value) + " " + name
                        spread = value_range(values, lambda v: units(v * unit))
                        met = value <= limit
            elif goal.startswith(">="):
                runs = pairs.get((subject, reference)) or paired_singles(single, subject, reference)
                if runs:
                    med = statistics.median(x[2] for x in runs)
                    ours = units(statistics.median(x[0] for x in runs))
                    peer = units(statistics.median(x[1] for x in runs))
                    ratio = "%.2fx" % med
                    spread = value_range([x[2] for x in runs], lambda v: "%.2fx" % v)
                    met = med >= float(goal[2:])
            else:
                runs = single.get(subject)
                if runs:
                    sec = statistics.median(x[0] for x in runs)
                    rate = statistics.median(x[1] for x in runs)
                    ours = units(sec)
                    if goal.startswith("time<="):
                        spread = value_range([x[0] for x in runs], units)
                        met = sec <= parse_limit(goal[6:])
                    elif goal.startswith("rate>="):
                        ours += " (%.2f GB/s)" % (rate / 1e9)
                        spread = value_range([x[1] for x in runs], lambda v: "%.2f GB/s" % (v / 1e9))
                        met = rate >= parse_limit(goal[6:])
            counts = per_area.setdefault(area, [0, 0, 0])
            if met is None:
                counts[2] += 1
            else:
                counts[0] += met
                counts[1] += 1
                if not met:
                    unmet.append((area, path, ratio if ratio != "-" else ours, spread, goal))
            mark = "not run" if met is None else (green + "yes" + plain if met else red + "no" + plain)
            rows.append((path, area, ours, peer, ratio, spread, goal + " (#" + issue + ")", mark))
    header = ("hot path", "area", "ours", "peer", "ratio", "range", "goal", "met")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header) - 1)]
    print()
    print("Summary (" + load + ")")
    fmt = "  ".join("%%-%ds" % w for w in widths) + "  %s"
    print(fmt % header)
    for r in rows:
        print(fmt % r)
    if areas is not None:
        print()
        print("By area:")
        for area in sorted(per_area):
            met_here, run_here, not_run = per_area[area]
            print("  %-14s %d of %d met (%d not run)" % (area, met_here, run_here, not_run))
        if unmet:
            print()
            print("Not met (median, range over the rounds, goal):")
            for area, path, median, spread, goal in unmet:
                print("  [%s] %s: %s (%s), goal %s" % (area, path, median, spread, goal))
    met_count = sum(c[0] for c in per_area.values())
    total = sum(c[1] for c in per_area.values())
    print("%d of %d goals met (%d not run)" % (met_count, total, len(rows) - total))


if __name__ == "__main__":
    main()
