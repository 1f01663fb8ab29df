#!/usr/bin/python3
"""Runs the ctest shards of one or more test builds side by side and says how long each took, for
comparing two builds on a shared machine: the shards of every build run mixed together, a few at a
time, so that each build meets the same load. Prints, per build, the longest shards with their
share of their time limit, and writes every shard's figures to a JSON file.

Usage: shard_times.py [--jobs N] [--limit S] [--only REGEX] [--top N] [--out FILE]
                      LAYOUT[:BINARIES[:SOURCE]] [...]

LAYOUT is a configured test build folder whose ctest files list the shards (their binaries, their
environment, their TIMEOUT). BINARIES, when given, is a folder holding the binaries and shared
libraries to run instead of LAYOUT's own (a copy of a build taken before a change: tests/<binary>,
tests/*.so and *.so), and SOURCE the source tree they read their fixtures from. Shards run in
scripts/test's environment; a shard without a TIMEOUT has --limit (240 s, scripts/test's).
"""

import argparse
import json
import os
import random
import re
import subprocess
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path


def shards_of(layout, binaries, source, default_limit, only):
    listing = subprocess.run(["ctest", "--show-only=json-v1"], cwd=layout, capture_output=True, text=True, check=True)
    shards = []
    for test in json.loads(listing.stdout)["tests"]:
        if only and not re.search(only, test["name"]):
            continue
        env, limit, labels, cwd = {}, default_limit, [], layout
        for prop in test.get("properties", []):
            if prop["name"] == "ENVIRONMENT":
                env.update(item.split("=", 1) for item in prop["value"])
            elif prop["name"] == "ENVIRONMENT_MODIFICATION":
                for item in prop["value"]:
                    name, how = item.split("=", 1)
                    if how.startswith("set:"):
                        env[name] = how[len("set:"):]
            elif prop["name"] == "TIMEOUT":
                limit = float(prop["value"])
            elif prop["name"] == "LABELS":
                labels = prop["value"]
            elif prop["name"] == "WORKING_DIRECTORY":
                cwd = prop["value"]
        command = list(test["command"])
        if binaries:
            command[0] = str(Path(binaries) / "tests" / Path(command[0]).name)
            env["LD_LIBRARY_PATH"] = f"{binaries}/tests:{binaries}"
        if source:
            env["ORV_SOURCE_DIR"] = source
        shards.append({"build": str(binaries or layout), "name": test["name"], "command": command, "env": env,
                       "limit": limit, "labels": labels, "cwd": cwd})
    return shards


def run(shard):
    env = dict(os.environ)
    env.update({"ASAN_OPTIONS": "detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0",
                "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1", "ORV_REQUIRE_INSTALLED": "1"})
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
        env.pop(name, None)
    env.update(shard["env"])
    start = time.perf_counter()
    child = subprocess.Popen(shard["command"], env=env, cwd=shard["cwd"], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    try:
        _, status, usage = os.wait4(child.pid, 0)
    except ChildProcessError:
        status, usage = 0, None
    shard["seconds"] = time.perf_counter() - start
    shard["processor"] = (usage.ru_utime + usage.ru_stime) if usage else 0
    shard["status"] = os.waitstatus_to_exitcode(status)
    shard["load"] = os.getloadavg()[0]
    return shard


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--limit", type=float, default=240)
    parser.add_argument("--only")
    parser.add_argument("--top", type=int, default=5)
    parser.add_argument("--out", default="shard-times.json")
    args = parser.parse_args()

    shards = []
    for build_arg in args.builds:
        layout, binaries, source = (build_arg.split(":") + [None, None])[:3]
        shards += shards_of(str(Path(layout).resolve()), binaries and str(Path(binaries).resolve()), source,
                            args.limit, args.only)
    # Mixed at random, so that neither build's shards meet a quieter or busier part of the run.
    random.Random(1).shuffle(shards)
    lock = threading.Lock()
    done = []

    def one(shard):
        result = run(shard)
        with lock:
            done.append(result)
            print(f"[{len(done)}/{len(shards)}] {result['build']} {result['name']}: {result['seconds']:.1f} s "
                  f"(status {result['status']}, load {result['load']:.0f})", flush=True)

    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        list(pool.map(one, shards))
    Path(args.out).write_text(json.dumps(done, indent=1))
    for build in dict.fromkeys(shard["build"] for shard in done):
        mine = sorted((s for s in done if s["build"] == build), key=lambda s: s["seconds"] / s["limit"], reverse=True)
        failed = [s["name"] for s in mine if s["status"] != 0]
        print(f"\n{build}: {len(mine)} shards, {sum(s['seconds'] for s in mine):.0f} s in all"
              + (f", FAILED: {' '.join(failed)}" if failed else ""))
        for s in mine[:args.top]:
            print(f"  {s['name']}: {s['seconds']:.1f} s of {s['limit']:.0f} s ({100 * s['seconds'] / s['limit']:.0f} %),"
                  f" {s['processor']:.1f} s of processor time")


if __name__ == "__main__":
    main()
