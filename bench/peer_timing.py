#!/usr/bin/python3
"""Whole-process timings of PlumeChart against matplotlib and gnuplot drawing the same charts.

  bench/peer_timing.py [BUILD_DIR] [--runs N] [--values N,N,...] [--work DIR] [--without PEER]

Each program makes its data, lays the chart out, draws it at 800 x 600 and writes a PNG:
1. the demo chart (two bar series and a smooth line over sixteen years), PlumeChart through
   `bench_large --demo-png`;
2. three line series of N values each (y = 1000 sin(0.001 i + k) + (i mod 97) + 300 k, x = i),
   markers off and on, PlumeChart through `bench_large --values N --adopt` (the host's arrays
   handed over, as matplotlib keeps the arrays it is given; --copy: `--bulk`, copied).
The programs run in turn, N times each, on the same load; the table gives the median seconds and
PlumeChart's ratio to the fastest other program. Needs python3-matplotlib and gnuplot-nox
(`tools/setup.sh bench`); a peer that is missing is left out.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

DEMO = [
    (0, 0, -9435276, -9435276),
    (2000, 4904620, -12884809.79, -22320085.79),
    (2001, 15086420, 11849628.6, -10470457.19),
    (2002, 14696560, 8676685.24, -1793771.95),
    (2003, 14263160, 3856984.44, 2063212.49),
    (2004, 13711080, 3811447.44, 5874659.93),
    (2005, 13018880, 686684.1, 6561344.03),
    (2006, 11901080, 377060.42, 6938404.46),
    (2007, 10592340, 831488.06, 7769892.52),
    (2008, 9750620, 1517731.99, 9287624.51),
    (2009, 9007960, 1431460.27, 10719084.78),
    (2010, 7980940, 1158463.54, 11877548.32),
    (2011, 6164060, 737914.59, 12615462.91),
    (2012, 4182760, 386103.52, 13001566.43),
    (2013, 3026420, 249675.86, 13251242.29),
    (2014, 1907200, 119973, 13371215.29),
]

MATPLOTLIB_DEMO = """
import sys
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np
rows = {rows!r}
x = np.arange(len(rows))
fig = plt.figure(figsize=(8, 6), dpi=100)
ax = fig.add_subplot()
ax.bar(x - 0.2, [r[1] / 1000 for r in rows], 0.4, label="Revenue")
ax.bar(x + 0.2, [r[2] / 1000 for r in rows], 0.4, label="Cash Flow")
fine = np.linspace(0, len(rows) - 1, 200)
ax.plot(fine, np.interp(fine, x, [r[3] / 1000 for r in rows]), label="Cum. Cash Flow")
ax.set_xticks(x, [str(int(r[0])) for r in rows])
ax.set_title("Look at me!\\nI'm a PlumeChart!")
ax.legend()
fig.savefig(sys.argv[1])
"""

MATPLOTLIB_LINES = """
import sys
import matplotlib
matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np
n = int(sys.argv[2])
markers = sys.argv[3] == "on"
i = np.arange(n, dtype=np.float64)
fig = plt.figure(figsize=(8, 6), dpi=100)
ax = fig.add_subplot()
for k in range(3):
    y = 1000 * np.sin(0.001 * i + k) + np.mod(i, 97) + 300 * k
    ax.plot(i, y, marker="s" if markers else None, markersize=2)
fig.savefig(sys.argv[1])
"""

GNUPLOT_DEMO = """
set terminal pngcairo size 800,600
set output ARG1
set title "Look at me!\\nI'm a PlumeChart!"
set style data histograms
set style histogram clustered gap 1
set style fill solid
set datafile separator ","
plot ARG2 using ($2/1000):xtic(1) title "Revenue", '' using ($3/1000) title "Cash Flow", \\
     '' using 0:($4/1000) smooth csplines with lines title "Cum. Cash Flow"
"""

GNUPLOT_LINES = """
set terminal pngcairo size 800,600
set output ARG1
n = int(ARG2)
set samples n
set xrange [0:n-1]
style = (ARG3 eq "on") ? "linespoints pt 5 ps 0.3" : "lines"
plot for [k=0:2] '+' using 1:(1000*sin(0.001*$1+k) + int($1)%97 + 300*k) with @style notitle
"""


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--values", default="1000000,10000000")
    parser.add_argument("--work", default=None, help="folder for the outputs (e.g. /dev/shm)")
    parser.add_argument("--without", action="append", default=[], choices=["matplotlib", "gnuplot"],
                        help="leave this peer out (gnuplot takes about a minute at 10^7 values)")
    parser.add_argument("--copy", action="store_true",
                        help="PlumeChart copies the host's arrays instead of taking them over")
    args = parser.parse_args()
    bench = os.path.join(args.build, "bench", "bench_large")
    if not os.access(bench, os.X_OK):
        sys.exit(f"{bench} is missing: build the benchmarks first (tools/build.sh default)")
    work = tempfile.mkdtemp(prefix="plume-peers-", dir=args.work)
    try:
        run(args, bench, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run(args, bench, work):
    def path(name):
        return os.path.join(work, name)

    with open(path("demo.csv"), "w") as f:
        for r in DEMO:
            f.write(",".join(str(v) for v in r) + "\n")
    scripts = {
        "mpl_demo.py": MATPLOTLIB_DEMO.format(rows=DEMO),
        "mpl_lines.py": MATPLOTLIB_LINES,
        "demo.gp": GNUPLOT_DEMO,
        "lines.gp": GNUPLOT_LINES,
    }
    for name, text in scripts.items():
        with open(path(name), "w") as f:
            f.write(text)
    python = "/usr/bin/python3"
    have_mpl = "matplotlib" not in args.without and subprocess.run(
        [python, "-c", "import matplotlib"], capture_output=True).returncode == 0
    have_gnuplot = "gnuplot" not in args.without and shutil.which("gnuplot") is not None

    cases = []
    demo = {"PlumeChart": [bench, "--demo-png", path("p.png")]}
    if have_mpl:
        demo["matplotlib"] = [python, path("mpl_demo.py"), path("m.png")]
    if have_gnuplot:
        demo["gnuplot"] = ["gnuplot", "-c", path("demo.gp"), path("g.png"), path("demo.csv")]
    cases.append(("demo chart to PNG", demo))
    for n in (int(float(v)) for v in args.values.split(",")):
        for markers in ("off", "on"):
            plume = [bench, "--values", str(n), "--bulk" if args.copy else "--adopt", "--save",
                     path("p.png")]
            if markers == "off":
                plume.append("--no-markers")
            programs = {"PlumeChart": plume}
            if have_mpl:
                programs["matplotlib"] = [python, path("mpl_lines.py"), path("m.png"), str(n),
                                          markers]
            if have_gnuplot:
                programs["gnuplot"] = ["gnuplot", "-c", path("lines.gp"), path("g.png"), str(n),
                                       markers]
            cases.append((f"3 line series x {n:.0e}, markers {markers}", programs))

    print("load average: " + " ".join(f"{x:.1f}" for x in os.getloadavg()) +
          f" on {os.cpu_count()} cores; {args.runs} runs each, in turn")
    if not have_mpl or not have_gnuplot:
        print("left out (not installed or --without): " +
              ", ".join(n for n, ok in (("matplotlib", have_mpl), ("gnuplot", have_gnuplot))
                        if not ok))
    print(f"{'work':36} {'PlumeChart':>10} {'matplotlib':>10} {'gnuplot':>10} "
          f"{'ratio':>6}  best other")
    for title, programs in cases:
        times = {name: [] for name in programs}
        for _ in range(args.runs):
            for name, command in programs.items():
                times[name].append(timed(command))
        medians = {name: statistics.median(t) for name, t in times.items()}
        others = {k: v for k, v in medians.items() if k != "PlumeChart"}
        cells = [f"{medians[n]:10.3f}" if n in medians else f"{'-':>10}"
                 for n in ("PlumeChart", "matplotlib", "gnuplot")]
        if others:
            best = min(others, key=others.get)
            ratio = f"{medians['PlumeChart'] / others[best]:6.2f}  {best}"
        else:
            ratio = f"{'-':>6}"
        print(f"{title:36} {' '.join(cells)} {ratio}", flush=True)


if __name__ == "__main__":
    main()
