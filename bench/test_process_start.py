#!/usr/bin/python3
"""Times what a test process of the sanitizer build costs to start and end with no case run: the
rooms loaded and relocated, the sanitizers set up, the leak checker's scan at exit. Each binary
runs with a filter that matches no case, in scripts/test's environment, ROUNDS times; a line per
build gives the median wall time, processor time (user and system) and peak resident memory.

Usage: test_process_start.py [--rounds N] [--binary NAME]... BUILD [BUILD...]

A BUILD is a test build folder (build/test), or a folder holding a copy of one's shared libraries
and its tests/ binaries (taken before a change, to compare side by side). Given several, the
rounds take them in turn, so that each sees the same load: on a shared machine only figures taken
side by side compare. The binaries default to app_Home_tests and platform_core_tests.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path


def environment(build):
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = "detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
    env["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1"
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
        env.pop(name, None)
    # The build's own rooms, ahead of the folders the binary was linked to look in (a copy's
    # binaries still name the folder they were built in).
    env["LD_LIBRARY_PATH"] = f"{build}/tests:{build}"
    return env


def run_once(binary, env):
    """Wall seconds, processor seconds and peak resident MiB of one run."""
    start = time.perf_counter()
    child = subprocess.Popen([str(binary), "--gtest_filter=NoCase.NoCase"], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{binary} ended with {child.returncode}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--binary", action="append")
    args = parser.parse_args()
    binaries = args.binary or ["app_Home_tests", "platform_core_tests"]
    builds = [Path(build).resolve() for build in args.builds]
    print(f"load before: {os.getloadavg()[0]:.1f}")
    for name in binaries:
        figures = {build: [] for build in builds}
        for _ in range(args.rounds):
            for build in builds:
                figures[build].append(run_once(build / "tests" / name, environment(build)))
        for build in builds:
            walls, cpus, rss = zip(*figures[build])
            print(f"{name} in {build}: wall {statistics.median(walls):.2f} s, processor "
                  f"{statistics.median(cpus):.2f} s, peak resident {statistics.median(rss):.0f} MiB "
                  f"({args.rounds} runs)")
    print(f"load after: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
