#!/usr/bin/env python3
"""Whole-process timings of plumechart, start-up included.

  bench/cli_process_timing.py [BUILD_DIR] [--runs N] [--batch N] [--work DIR]

1. The demo chart to PNG as a program of the library draws it (`bench_large --demo-png`), and
   the demo's data from CSV to PNG, `plumechart render demo.csv --kind bar,bar,smooth -o x.png`,
   each against the start-up floor (startup_floor: Pango initialised, one string drawn, a
   1 x 1 PNG written through Cairo): medians
   of N runs taken in turn, and the median of their ratios.
2. A batch of demo-sized charts at 1, 2, 4, 8 and all threads: charts per second, the
   speed-up over one thread, and the processor seconds per chart (user + system), which stay
   flat when the threads do not wait for each other. Every file is flushed to disk on saving,
   so on a disk the flushes weigh in; --work /dev/shm measures the drawing alone.
The load average is printed first: on a busy machine the threads share fewer cores.
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def wall(command):
    return timed(command)[0]


def timed(command):
    """Wall seconds and the processor seconds (user + system) of the finished command."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return seconds, cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--batch", type=int, default=1000)
    parser.add_argument("--work", default=None, help="folder for the inputs and outputs")
    args = parser.parse_args()
    print("load average: " + " ".join(f"{x:.1f}" for x in os.getloadavg()) +
          f" on {os.cpu_count()} cores")
    exe = os.path.join(args.build, "cli", "plumechart")
    floor_exe = os.path.join(args.build, "bench", "startup_floor")
    files = os.path.join(args.build, "bench", "demo_files")
    work = tempfile.mkdtemp(prefix="plumechart-bench-", dir=args.work)
    try:
        subprocess.run([files, work, str(args.batch)], check=True)
        csv = os.path.join(work, "demo.csv")
        png = os.path.join(work, "demo.png")
        render = [exe, "render", csv, "--kind", "bar,bar,smooth", "-o", png]
        demo = [os.path.join(args.build, "bench", "bench_large"), "--demo-png", png]
        floor = [floor_exe, os.path.join(work, "floor.png")]
        for label, command in (("demo chart", demo), ("plumechart render", render)):
            for _ in range(3):
                wall(command), wall(floor)
            pairs = [(wall(command), wall(floor)) for _ in range(args.runs)]
            r = statistics.median(p[0] for p in pairs)
            f = statistics.median(p[1] for p in pairs)
            ratio = statistics.median(p[0] / p[1] for p in pairs)
            print(f"start-up, {label}: {r * 1000:.1f} ms, floor {f * 1000:.1f} ms, "
                  f"ratio {ratio:.2f} (median of {args.runs} pairs)")
        if args.batch <= 0:
            return 0

        jobs = os.path.join(work, "jobs.jsonl")
        cores = os.cpu_count() or 1
        base = None
        for threads in sorted({1, 2, 4, 8, cores}):
            runs = [timed([exe, "render", "--batch", jobs, "--jobs", str(threads), "--no-progress"])
                    for _ in range(3)]
            seconds = statistics.median(r[0] for r in runs)
            cpu = statistics.median(r[1] for r in runs)
            rate = args.batch / seconds
            base = base or rate
            print(f"batch of {args.batch}: {threads:3d} threads {rate:8.1f} charts/s "
                  f"speed-up {rate / base:5.2f}  {cpu / args.batch * 1000:5.2f} ms cpu/chart")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
