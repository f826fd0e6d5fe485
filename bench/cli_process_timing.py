#!/usr/bin/env python3
"""Whole-process timings of plumechart, start-up included.

  bench/cli_process_timing.py [BUILD_DIR] [--runs N] [--jobs-file-size N]

1. The demo's data from CSV to PNG, `plumechart render demo.csv --kind bar,bar,smooth -o x.png`,
   against the start-up floor (startup_floor: Pango initialised, one string drawn): medians of
   N runs taken in turn, and their ratio.
2. A batch of demo-sized charts at 1, 2, 4, 8 and all threads: charts per second and the
   speed-up over one thread.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def wall(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--batch", type=int, default=1000)
    args = parser.parse_args()
    exe = os.path.join(args.build, "cli", "plumechart")
    floor = os.path.join(args.build, "bench", "startup_floor")
    files = os.path.join(args.build, "bench", "demo_files")
    work = tempfile.mkdtemp(prefix="plumechart-bench-")
    try:
        subprocess.run([files, work, str(args.batch)], check=True)
        csv = os.path.join(work, "demo.csv")
        png = os.path.join(work, "demo.png")
        render = [exe, "render", csv, "--kind", "bar,bar,smooth", "-o", png]
        for _ in range(3):
            wall(render), wall([floor])
        pairs = [(wall(render), wall([floor])) for _ in range(args.runs)]
        r = statistics.median(p[0] for p in pairs)
        f = statistics.median(p[1] for p in pairs)
        ratio = statistics.median(p[0] / p[1] for p in pairs)
        print(f"start-up: render {r * 1000:.1f} ms, floor {f * 1000:.1f} ms, "
              f"ratio {ratio:.2f} (median of {args.runs} pairs)")

        jobs = os.path.join(work, "jobs.jsonl")
        cores = os.cpu_count() or 1
        base = None
        for threads in sorted({1, 2, 4, 8, cores}):
            times = [wall([exe, "render", "--batch", jobs, "--jobs", str(threads), "--no-progress"])
                     for _ in range(3)]
            seconds = statistics.median(times)
            rate = args.batch / seconds
            base = base or rate
            print(f"batch of {args.batch}: {threads:3d} threads {rate:8.1f} charts/s "
                  f"speed-up {rate / base:5.2f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
