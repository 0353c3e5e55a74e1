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


def main():
    goals_path, results_path, load = sys.argv[1], sys.argv[2], sys.argv[3]
    pairs, single, counters = read_results(results_path)
    colour = sys.stdout.isatty()
    green, red, plain = ("\033[32m", "\033[31m", "\033[0m") if colour else ("", "", "")
    rows = []
    met_count = total = 0
    with open(goals_path) as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            path, subject, reference, goal, issue = line.rstrip("\n").split("\t")
            ours = peer = ratio = "-"
            met = None
            try:
                on_counter = counter_goal(goal)
            except ValueError as e:
                rows.append((path, "-", "-", "-", goal + " (#" + issue + ")", red + str(e) + plain))
                continue
            if on_counter:
                name, unit, limit, op = on_counter
                values = counters.get((subject, name))
                if values:
                    # The median over the rounds of the run's percentile (or other counter).
                    value = statistics.median(values) * unit
                    if op == ">=":
                        ours = "%.3f %s" % (value, name)
                        met = value >= limit
                    else:
                        ours = units(value) + " " + name
                        met = value <= limit
            elif goal.startswith(">="):
                runs = pairs.get((subject, reference)) or paired_singles(single, subject, reference)
                if runs:
                    med = statistics.median(x[2] for x in runs)
                    ours = units(statistics.median(x[0] for x in runs))
                    peer = units(statistics.median(x[1] for x in runs))
                    ratio = "%.2fx" % med
                    met = med >= float(goal[2:])
            else:
                runs = single.get(subject)
                if runs:
                    sec = statistics.median(x[0] for x in runs)
                    rate = statistics.median(x[1] for x in runs)
                    ours = units(sec)
                    if goal.startswith("time<="):
                        met = sec <= parse_limit(goal[6:])
                    elif goal.startswith("rate>="):
                        ours += " (%.2f GB/s)" % (rate / 1e9)
                        met = rate >= parse_limit(goal[6:])
            if met is not None:
                total += 1
                met_count += met
            mark = "not run" if met is None else (green + "yes" + plain if met else red + "no" + plain)
            rows.append((path, ours, peer, ratio, goal + " (#" + issue + ")", mark))
    header = ("hot path", "ours", "peer", "ratio", "goal", "met")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(5)]
    print()
    print("Summary (" + load + ")")
    fmt = "  ".join("%%-%ds" % w for w in widths) + "  %s"
    print(fmt % header)
    for r in rows:
        print(fmt % r)
    print("%d of %d goals met (%d not run)" % (met_count, total, len(rows) - total))


if __name__ == "__main__":
    main()
