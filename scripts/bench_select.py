#!/usr/bin/env python3
"""Which benchmarks of one executable scripts/bench.sh runs: those that a row of the goals file
names (as its benchmark or its reference), so a round spends no time on benchmarks without a
goal. An area of the goals table is the executable its row's benchmark lives in, named without
"bench_" (kelm_pixel, dizov_brush, app); "--area brush" picks every area whose name is "brush" or
ends in "_brush".

  bench_select.py GOALS EXECUTABLE LIST AREAS [--area NAME]

LIST holds the executable's benchmark names, one a line (its --benchmark_list_tests). Prints
the benchmark filter (an anchored regular expression), or nothing when the executable has no
benchmark to run; appends "benchmark<TAB>area" to AREAS for each goal row's benchmark found."""
import os
import sys


def area_of(executable):
    name = os.path.basename(executable)
    return name[len("bench_"):] if name.startswith("bench_") else name


def area_matches(area, wanted):
    return wanted is None or area == wanted or area.endswith("_" + wanted)


def goal_rows(goals_path):
    """(benchmark, reference or None) for every row of the goals file."""
    rows = []
    with open(goals_path) as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                continue
            cols = line.rstrip("\n").split("\t")
            rows.append((cols[1], None if cols[2] == "-" else cols[2]))
    return rows


def select(rows, listed, area, wanted):
    """The benchmarks to run, in list order, and the rows' benchmarks that live here."""
    if not area_matches(area, wanted):
        return [], []
    listed_set = set(listed)
    # A row belongs to the executable of its benchmark; its reference runs beside it, even
    # when the same benchmark is also a row's benchmark elsewhere.
    needed = set()
    owned = []
    for subject, reference in rows:
        if subject not in listed_set:
            continue
        owned.append(subject)
        needed.add(subject)
        if reference is not None:
            needed.add(reference)
    return [name for name in listed if name in needed], owned


def escape(name):
    """A benchmark name as a POSIX extended regular expression (Google Benchmark's filter refuses
    escapes of ordinary characters, which re.escape writes for '-' and others)."""
    return "".join("\\" + c if c in ".[]()*+?{}|^$\\" else c for c in name)


def main(argv):
    wanted = None
    if "--area" in argv:
        i = argv.index("--area")
        wanted = argv[i + 1]
        argv = argv[:i] + argv[i + 2:]
    goals_path, executable, list_path, areas_path = argv[1:5]
    with open(list_path) as f:
        listed = [line.strip() for line in f if line.strip()]
    area = area_of(executable)
    run, owned = select(goal_rows(goals_path), listed, area, wanted)
    with open(areas_path, "a") as f:
        for subject in owned:
            f.write("%s\t%s\n" % (subject, area))
    if run:
        print("^(" + "|".join(escape(name) for name in run) + ")$")


if __name__ == "__main__":
    main(sys.argv)
