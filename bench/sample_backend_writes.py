#!/usr/bin/python3
"""Times the sample back end's writes when it keeps its state in a database (--state): one danmaku
(the write and its save, under the store's lock) on the seed, on a state that held 60,000 danmaku
and beside 60,000 comments; then 13,700 renewals of one session, the session rows they leave and
a comment's write after them. Usage: sample_backend_writes.py [BACKEND_DIR] (default: this tree's
tools/sample-backend), so that another tree's back end is timed the same way. Prints a line per
figure: the median and fastest of 40 writes.
"""

import statistics
import sqlite3
import sys
import tempfile
import time
from pathlib import Path

BACKEND = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[1] / "tools" / "sample-backend")
sys.path.insert(0, str(BACKEND.resolve()))

import families  # noqa: E402
from backend.store import Store  # noqa: E402

families.load_all()
live = sys.modules["families.live"]


def store_in(folder, clock=time.time):
    store = Store(BACKEND / "data", "http://127.0.0.1:8080", clock=clock)
    store.attach(Path(folder) / "state.sqlite")
    return store


def timed(store, write, rounds=40):
    times = []
    for n in range(rounds):
        start = time.perf_counter()
        with store.lock:
            write(n)
            store.changed()
        times.append((time.perf_counter() - start) * 1000)
    return f"median {statistics.median(times):.1f} ms, fastest {min(times):.1f} ms"


def danmaku(store):
    rooms, user = store.table("live_rooms"), store.user(10001)
    return lambda n: live.post_danmaku(store, rooms[n % len(rooms)], user, f"测试{n}")


def filled(folder, table, rows):
    """A state that holds `rows` more records of `table`, read back as at a start."""
    store = store_in(folder)
    rooms = store.table("live_rooms")
    for n in range(rows):
        store.table(table).append({"id": 900000 + n, "room_id": rooms[n % len(rooms)]["id"], "post_id": 1,
                                   "user_id": 10002, "content": f"第{n}条", "type": "text", "created_at": store.now()})
    with store.lock:
        store.changed()
    store.detach()
    store = store_in(folder)
    if hasattr(live, "_forget_oldest_danmaku"):  # what the live family's start does
        with store.lock:
            live._forget_oldest_danmaku(store)
            store.changed()
    return store


def main():
    with tempfile.TemporaryDirectory() as folder:
        store = store_in(folder)
        print(f"a danmaku on the seed: {timed(store, danmaku(store))}")
        store.detach()
    with tempfile.TemporaryDirectory() as folder:
        store = filled(folder, "live_danmakus", 60000)
        kept = len(store.table("live_danmakus"))
        print(f"a danmaku on a state that held 60000 danmaku ({kept} kept): {timed(store, danmaku(store))}")
        store.detach()
    with tempfile.TemporaryDirectory() as folder:
        store = filled(folder, "comments", 60000)
        print(f"a danmaku beside 60000 comments: {timed(store, danmaku(store))}")
        store.detach()
    with tempfile.TemporaryDirectory() as folder:
        clock = [time.time()]
        store = store_in(folder, clock=lambda: clock[0])
        comment = lambda n: store.insert("comments", {"post_id": 1, "user_id": 10001, "content": f"评论{n}"})  # noqa: E731
        before = timed(store, comment)
        _, refresh = store.issue_tokens(10001)
        start = time.perf_counter()
        for _ in range(13700):
            clock[0] += 1
            _, refresh = store.renew(refresh)
        with store.lock:
            store.changed()
        renewing = time.perf_counter() - start
        reader = sqlite3.connect(Path(folder) / "state.sqlite")
        rows = dict(reader.execute("SELECT kind, COUNT(*) FROM sessions GROUP BY kind"))
        reader.close()
        print(f"13700 renewals ({renewing:.1f} s) leave {rows}; a comment before them: {before}; "
              f"after them: {timed(store, comment)}")
        store.detach()


if __name__ == "__main__":
    main()
