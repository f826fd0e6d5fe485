#!/usr/bin/env python3
"""Charts per second of a batch fed through a pipe by GNU parallel, against the same jobs from
a file in one process.

  bench/batch_pipe.py [BUILD_DIR] [--jobs N] [--runs N] [--work DIR] [--exe PLUMECHART]

N demo charts (bench/demo_files, default 10,000) are rendered
1. from the file in one process on every thread: `plumechart render --batch jobs.jsonl`;
2. from standard input in one process: `plumechart render --batch - < jobs.jsonl`;
3. through `parallel --pipe -N 1000 -j P plumechart render --batch - --jobs T --report -` at
   P = 1, 2, 4 and 8 processes, each with T = cores / P threads (at least 1).
Each is the median wall time of --runs runs; the largest resident set of one process is
given too (a batch holds the jobs in flight, not its input). Outputs are flushed to disk when
saved, so --work /dev/shm measures the drawing and not the disk.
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


def timed(command, stdin=None):
    """Wall seconds of the command, and the largest resident set of a child so far (KiB)."""
    start = time.perf_counter()
    with open(stdin, "rb") if stdin else open(os.devnull, "rb") as source:
        subprocess.run(command, check=False, stdin=source, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def max_rss_of(command, stdin):
    """The largest resident set (MiB) of the command alone, through /usr/bin/time."""
    with open(stdin, "rb") as source:
        result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdin=source,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return int(result.stderr.strip().splitlines()[-1]) / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--jobs", type=int, default=10000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--work", default=None, help="folder for the inputs and outputs")
    parser.add_argument("--exe", default=None, help="the plumechart program to measure")
    args = parser.parse_args()
    exe = os.path.abspath(args.exe or os.path.join(args.build, "cli", "plumechart"))
    files = os.path.join(args.build, "bench", "demo_files")
    cores = os.cpu_count() or 1
    print("load average: " + " ".join(f"{x:.1f}" for x in os.getloadavg()) +
          f" on {cores} cores; {args.jobs} demo charts, median of {args.runs} runs")
    work = tempfile.mkdtemp(prefix="plumechart-pipe-", dir=args.work)
    try:
        subprocess.run([files, work, str(args.jobs)], check=True)
        jobs = os.path.join(work, "jobs.jsonl")

        def measure(name, command, stdin=None):
            seconds = statistics.median(timed(command, stdin) for _ in range(args.runs))
            print(f"{name:44s} {args.jobs / seconds:8.1f} charts/s  {seconds:6.2f} s")
            return seconds

        base = measure("file, 1 process, all threads",
                       [exe, "render", "--batch", jobs, "--no-progress"])
        measure("standard input, 1 process, all threads",
                [exe, "render", "--batch", "-", "--no-progress"], jobs)
        for processes in (1, 2, 4, 8):
            threads = max(1, cores // processes)
            command = ["parallel", "--pipe", "-N", "1000", "-j", str(processes), exe, "render",
                       "--batch", "-", "--jobs", str(threads), "--report", "-"]
            seconds = measure(f"parallel, {processes} processes x {threads} threads", command,
                              jobs)
            print(f"{'':44s} {base / seconds:8.2f} x the file's rate")
        small = os.path.join(work, "small.jsonl")
        with open(jobs) as source, open(small, "w") as target:
            for _ in range(max(1, args.jobs // 10)):
                target.write(source.readline())
        for name, path in (("a tenth of the jobs", small), ("all the jobs", jobs)):
            rss = max_rss_of([exe, "render", "--batch", "-", "--no-progress"], path)
            print(f"largest resident set, standard input, {name}: {rss:.1f} MiB")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
