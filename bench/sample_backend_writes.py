#!/usr/bin/python3
"""Times the sample back end's writes when it keeps its state in a database (--state), and what
its readers and writers meet while someone floods it.

Writes: one danmaku (the write and its save, under the store's lock) on the seed, on a state that
held 60,000 danmaku and beside 60,000 comments; then 13,700 renewals of one session, the session
rows they leave and a comment's write after them. Prints a line per figure: the median and
fastest of 40 writes. Then a like and a comment sent to the API in-process (the request, its write
and its save) on the sample, on the sample a hundred times over and a thousand times over (every
list table but the users, and a like of every post): the median and fastest processor time of 40.

Pages: a read of a page and a removal on the sample and on it a thousand times over (as the writes'
are), each the median, fastest and slowest processor time of its rounds: the newest page of the
comments of the post that has the most, a page of a conversation's messages, the conversation list,
a comment of the sample user's taken out, and a post of the sample user's taken out with the 1,999
comments others gave it.

Floods: a back end started as scripts/run starts it (server.py with --state, on loopback) is
flooded in one way at a time while the sample user reads the feed and likes a post (a write that
no pace holds back); each flood prints what the back end took and refused, then the read's and the
write's median and slowest beside it (and, first, with nobody flooding):
  - 7,000 push registrations without a sign-in, then more of them sent by four clients;
  - one notification settings write holding 300,000 made-up keys, then the settings written as the
    settings screen writes them;
  - eight clients of another address guessing the sample account's password, then the owner
    signing in;
  - pictures of 10 MiB uploaded one after another by one user;
  - 3,000 danmaku sent through the API into one room as fast as they are taken;
  - 16 accounts each opening as many live sockets as they may, then a 17th account opening one;
  - 70 connections of one client opened and left idle: when another client's request is answered;
  - 300 likes sent through the API by a viewer the room's owner muted: how many the room is told;
  - a post that one account gave 16,702 comments, then that account commenting as fast as it may,
    and two anonymous reads of the post's comments at once;
  - eight feedback bodies of 3 million numbers in nested lists sent at once: what they answer and
    what the back end's memory became;
  - 64 connections sending a request line, then a header byte every second: when another client's
    request is answered, and what they get;
  - 64 connections of one address sending a request line, then a header byte every second, each
    coming back at once when it is closed: how many of another address's requests, one every half
    second for 30 s, are answered;
  - 64 unfinished heads of 98 header lines of 60,000 bytes sent at once: the back end's memory at
    its peak and 10 s after they close, and when another client's request is answered;
  - 64 forms of 32 MiB sent at once to the sign-in, without a sign-in: the same;
  - a live socket that pings without reading in one room, while a danmaku a second is sent to it
    and to another room: how long the other room's viewer waits for each of its own.

Usage: sample_backend_writes.py [BACKEND_DIR] [writes|pages|floods[=push,danmaku,...]] (default: this
tree's tools/sample-backend, every part, every flood), so that another tree's back end is timed
the same way.
"""

import copy
import http.client
import json
import multiprocessing
import os
import re
import socket
import statistics
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request
from pathlib import Path

ARGS = [a for a in sys.argv[1:] if a.split("=")[0] not in ("writes", "pages", "floods")]
PARTS = [a.split("=")[0] for a in sys.argv[1:] if a.split("=")[0] in ("writes", "pages", "floods")] or \
    ["writes", "pages", "floods"]
# floods=push,danmaku runs only those floods (by the first word of their names).
ONLY = next((a.split("=", 1)[1].split(",") for a in sys.argv[1:] if a.startswith("floods=")), None)
BACKEND = Path(ARGS[0] if ARGS else Path(__file__).resolve().parents[1] / "tools" / "sample-backend").resolve()
sys.path.insert(0, str(BACKEND))

import families  # noqa: E402
from backend.http_server import BackEnd  # noqa: E402
from backend.router import ROOT_ROUTER, ROUTER, Request  # noqa: E402
from backend.store import Store  # noqa: E402

families.load_all()
live = sys.modules["families.live"]
SAMPLE_ACCOUNT = {"phone": "13800138000", "password": "quenvaro2026"}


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


def scaled(folder, times):
    """The sample `times` over in a state: every list table but the users `times` times (new ids, the
    same owners and parents) and a like of every post, saved and read back as at a start."""
    store = store_in(folder)
    with store.lock:
        for name, table in list(store.tables.items()):
            if not isinstance(table, list) or name == "users":
                continue
            originals = list(table)
            top = max((r.get("id", 0) for r in table if isinstance(r.get("id"), int)), default=0)
            for _ in range(times - 1):
                for record in originals:
                    top += 1
                    table.append(dict(copy.deepcopy(record), id=top))
        likes = store.bag("post_likes", set)
        for n, post in enumerate(store.table("posts")):
            likes.add((20000 + n % 5000, post["id"]))
        store.changed()
    store.detach()
    return store_in(folder)


def request_cost(store, method, path, body=None, rounds=40, slowest=False):
    """The median and fastest (and slowest) processor time of a request of the sample user's,
    answered in-process; `path` may be a function of the round (what it makes is not timed)."""
    backend = BackEnd(ROUTER, ROOT_ROUTER, store, [], tempfile.gettempdir())
    with store.writing():
        token, _ = store.issue_tokens(10001)
    headers = {"Authorization": f"Bearer {token}", "Content-Type": "application/json"}
    times = []
    for n in range(rounds):
        data = json.dumps(body(n), ensure_ascii=False).encode() if body else b""
        asked = path(n) if callable(path) else path
        asked, _, query = asked.partition("?")
        start = time.process_time()
        reply = backend.answer_api(Request(method, asked, query, headers, data), "/api/v1" + asked)
        times.append((time.process_time() - start) * 1000)
        if reply.status != 200:
            raise RuntimeError(f"{method} {asked}: {reply.status} {reply.body}")
    return f"median {statistics.median(times):.2f} ms, fastest {min(times):.2f} ms" + \
        (f", slowest {max(times):.2f} ms" if slowest else "")


def writes():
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
    quota = sys.modules.get("backend.quota")
    if quota is not None:  # the write's cost is timed here, not the pace an account is held to
        quota.QUOTAS["comment"] = ("评论", 10 ** 6, 1e-6, 10 ** 9)
    for times in (1, 100, 1000):
        with tempfile.TemporaryDirectory() as folder:
            store = scaled(folder, times)
            post = store.table("posts")[len(store.table("posts")) // 2]["id"]
            size = f"{len(store.table('posts'))} posts, {len(store.table('comments'))} comments"
            like = request_cost(store, "POST", f"/content/posts/{post}/like")
            comment = request_cost(store, "POST", f"/content/comments/{post}/comments",
                                   lambda n: {"content": f"评{n}"})
            print(f"at {times}x the sample ({size}): a like {like}; a comment {comment}", flush=True)
            store.detach()


def pages():
    for times in (1, 1000):
        with tempfile.TemporaryDirectory() as folder:
            store = scaled(folder, times)
            with store.lock:
                counts = {}
                for comment in store.table("comments"):
                    counts[comment["post_id"]] = counts.get(comment["post_id"], 0) + 1
                post, most = max(counts.items(), key=lambda item: item[1])
                size = f"{len(store.table('comments'))} comments ({most} of post {post}), " \
                       f"{len(store.table('messages'))} messages"

            def own_comment(n):
                with store.writing():
                    made = store.insert("comments", {"post_id": post, "user_id": 10001, "content": f"评{n}",
                                                     "created_at": store.now()})
                return f"/content/comments/{made['id']}"

            def own_post(n):
                with store.writing():
                    made = store.insert("posts", {"user_id": 10001, "title": f"帖{n}", "status": 1,
                                                  "created_at": store.now()})
                    for k in range(1999):
                        store.insert("comments", {"post_id": made["id"], "user_id": 10002, "content": f"评{k}",
                                                  "created_at": store.now()})
                return f"/content/posts/{made['id']}"
            figures = [
                ("a post's newest comments", request_cost(store, "GET", f"/content/comments/{post}/comments",
                                                          slowest=True)),
                ("a page of a conversation's messages", request_cost(
                    store, "GET", "/message/messages?conversation_id=3001&page_size=20", slowest=True)),
                ("the conversation list", request_cost(store, "GET", "/message/conversations", slowest=True)),
                ("a comment taken out", request_cost(store, "DELETE", own_comment, slowest=True)),
                ("a post taken out with 1,999 comments", request_cost(store, "DELETE", own_post, rounds=5,
                                                                      slowest=True)),
            ]
            print(f"at {times}x the sample ({size}):", flush=True)
            for what, figure in figures:
                print(f"  {what}: {figure}", flush=True)
            store.detach()


# ---- floods -------------------------------------------------------------------------------------

class Running:
    """A back end started on `state` as scripts/run starts it (without ffmpeg: no video is made)."""

    def __init__(self, state, media):
        env = dict(os.environ, PATH="/nonexistent", PYTHONDONTWRITEBYTECODE="1")
        self.process = subprocess.Popen([sys.executable, str(BACKEND / "server.py"), "--port", "0", "--state", str(state),
                                         "--media", str(media), "--live-interval", "3600"],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
        for line in self.process.stdout:
            found = re.search(r"base URL (http://127\.0\.0\.1:(\d+))/api/v1", line)
            if found:
                self.base, self.port = found.group(1), int(found.group(2))
                return
        raise RuntimeError("the back end did not start")

    def stop(self):
        self.process.terminate()
        self.process.wait(60)


def call(base, method, path, body=None, token=None, raw=None, headers=None):
    """(status, reply or None, seconds)."""
    data = raw if raw is not None else (None if body is None else json.dumps(body).encode())
    request = urllib.request.Request(base + "/api/v1" + path, data=data, method=method)
    if data is not None and raw is None:
        request.add_header("Content-Type", "application/json")
    for name, value in (headers or {}).items():
        request.add_header(name, value)
    if token:
        request.add_header("Authorization", f"Bearer {token}")
    start = time.perf_counter()
    try:
        with urllib.request.urlopen(request, timeout=600) as reply:
            status, payload = reply.status, reply.read()
    except urllib.error.HTTPError as error:
        status, payload = error.code, error.read()
    except OSError:
        return 0, None, time.perf_counter() - start
    try:
        answer = json.loads(payload)
    except ValueError:
        answer = None
    return status, answer, time.perf_counter() - start


class Sampler:
    """The sample user reading the feed and writing a comment, one after the other, while a flood
    runs: how long each took. It runs in a process of its own, so that the flooding clients' threads
    do not slow it down themselves."""

    def __init__(self, base, token):
        self.base, self.token = base, token
        self.reads, self.writes, self.failed = [], [], 0
        self.stopping = multiprocessing.Event()
        self.results = multiprocessing.Queue()
        self.process = multiprocessing.Process(target=self._run, daemon=True)

    def _run(self):
        reads, writes, failed, n = [], [], 0, 0
        while not self.stopping.is_set() or len(reads) < 3:
            status, _, took = call(self.base, "GET", "/content/posts?page_size=20")
            reads.append(took * 1000)
            status2, _, took = call(self.base, "POST", "/content/posts/2001/like", None, self.token)
            writes.append(took * 1000)
            failed += (status != 200) + (status2 != 200)
            n += 1
            time.sleep(0.05)
        self.results.put((reads, writes, failed))

    def __enter__(self):
        self.process.start()
        return self

    def __exit__(self, *exc):
        self.stopping.set()
        self.reads, self.writes, self.failed = self.results.get()
        self.process.join()

    def __str__(self):
        def figure(times):
            return f"median {statistics.median(times):.0f} ms, slowest {max(times):.0f} ms"
        failed = f", {self.failed} failed" if self.failed else ""
        return f"a read: {figure(self.reads)}; a write: {figure(self.writes)} ({len(self.reads)} each{failed})"


def sign_in(base, account=SAMPLE_ACCOUNT):
    return call(base, "POST", "/auth/login", account)[1]["data"]["token"]


def statuses(results):
    counts = {}
    for status in results:
        counts[status] = counts.get(status, 0) + 1
    return ", ".join(f"{count} × {status}" for status, count in sorted(counts.items()))


def in_parallel(count, work, seconds):
    """Runs `work(n, k)` in `count` threads over and over for `seconds`, or until it answers None;
    the statuses it answered."""
    results, lock = [], threading.Lock()
    deadline = time.monotonic() + seconds

    def run(n):
        k = 0
        while time.monotonic() < deadline:
            status = work(n, k)
            if status is None:
                return
            with lock:
                results.append(status)
            k += 1
    threads = [threading.Thread(target=run, args=(n,), daemon=True) for n in range(count)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return results


def prefilled_push_devices(state):
    """7,000 push registrations without a sign-in, taken as the API takes them but in one write, so
    that a state with all that it takes of them is made in seconds."""
    store = Store(BACKEND / "data", "http://127.0.0.1:8080")
    store.attach(state)
    backend = BackEnd(ROUTER, ROOT_ROUTER, store, [], tempfile.gettempdir())
    answered = []
    with store.writing():
        for n in range(7000):
            body = json.dumps({"token": f"apns-token-{n:05d}", "device_id": f"device-{n:05d}"}).encode()
            reply = backend.answer_api(Request("POST", "/push/register", "", {}, body), "/api/v1/push/register")
            answered.append(reply.status)
    store.detach()
    return f"7000 registrations without a sign-in: {statuses(answered)}"


def flood_push(base, token):
    def register(n, k):
        return call(base, "POST", "/push/register", {"token": f"more-{n}-{k}", "device_id": f"more-{n}-{k}"})[0]
    with Sampler(base, token) as sampler:
        answered = in_parallel(4, register, 8)
    _, _, took = call(base, "POST", "/push/register", {"token": "signed-in-device", "device_id": "phone-1"}, token)
    return f"then 4 clients for 8 s: {statuses(answered)}; a signed-in registration after: {took * 1000:.0f} ms", sampler


def flood_settings(base, token):
    made_up = {f"made_up_key_{n:06d}": 1 for n in range(300000)}
    status, _, took = call(base, "PUT", "/notification/settings", made_up, token)
    keys = ("system_notification", "auth_notification", "reward_notification", "live_notification",
            "follow_notification", "like_notification", "private_message_notification", "mention_notification")
    times = []
    with Sampler(base, token) as sampler:
        for n in range(10):
            _, _, write = call(base, "PUT", "/notification/settings", {key: n % 2 for key in keys}, token)
            _, reply, read = call(base, "GET", "/notification/settings", token=token)
            times.append((write * 1000, read * 1000, len(reply["data"]) if reply and reply.get("data") else 0))
    write = statistics.median(t[0] for t in times)
    read = statistics.median(t[1] for t in times)
    return (f"300000 made-up keys: {status} in {took:.1f} s; then the screen's write {write:.0f} ms and its read "
            f"{read:.0f} ms ({times[-1][2]} keys read back)"), sampler


def call_from(address, port, method, path, body=None, answer=False):
    """The status of a request sent from another address of the loopback (another client); with
    `answer`, (status, reply)."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=600, source_address=(address, 0))
    try:
        connection.request(method, "/api/v1" + path, json.dumps(body).encode(), {"Content-Type": "application/json"})
        reply = connection.getresponse()
        return (reply.status, json.loads(reply.read())) if answer else reply.status
    except (OSError, ValueError):
        return (0, None) if answer else 0
    finally:
        connection.close()


def register_from(port, n, password="socket-pass1"):
    """The token of an account registered from a loopback address of its own (a client registers
    a few accounts at most)."""
    account = {"phone": f"1390000{n:04d}", "password": password, "code": "123456"}
    return call_from(f"127.0.1.{n + 1}", port, "POST", "/auth/register", account, answer=True)[1]["data"]["token"]


def flood_passwords(base, token, port):
    def guess(n, k):
        return call_from("127.0.0.2", port, "POST", "/auth/login",
                         {"phone": SAMPLE_ACCOUNT["phone"], "password": f"guess-{n}-{k}"})
    with Sampler(base, token) as sampler:
        answered = in_parallel(8, guess, 8)
    owner, _, took = call(base, "POST", "/auth/login", SAMPLE_ACCOUNT)
    return (f"8 guessers of another address for 8 s: {statuses(answered)}; the owner's sign-in after: {owner} "
            f"({took * 1000:.0f} ms)"), sampler


def flood_uploads(base, token):
    picture = b"\x89PNG\r\n\x1a\n" + os.urandom(10 * 1024 * 1024 - 64)
    boundary = "----bench-boundary"
    body = (f"--{boundary}\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.png\"\r\n"
            f"Content-Type: image/png\r\n\r\n").encode() + picture + f"\r\n--{boundary}--\r\n".encode()
    headers = {"Content-Type": f"multipart/form-data; boundary={boundary}"}
    answered, times = [], []
    with Sampler(base, token) as sampler:
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline or len(answered) < 2:
            status, _, took = call(base, "POST", "/upload/image", raw=body, token=token, headers=headers)
            answered.append(status)
            times.append(took)
    return (f"10 MiB pictures for 20 s: {statuses(answered)} (each {statistics.median(times):.1f} s)"), sampler


def flood_danmaku(base, token):
    _, rooms, _ = call(base, "GET", "/live/rooms?page_size=100")
    room = rooms["data"][0]["id"]
    flooder = call(base, "POST", "/auth/register", {"phone": "13900000999", "password": "flooder-1", "code": "123456"})
    flooder_token = flooder[1]["data"]["token"]
    answered, lock = [], threading.Lock()
    sent = iter(range(3000))

    def send(n, k):
        with lock:
            number = next(sent, None)
        if number is None:
            return None
        return call(base, "POST", f"/live/rooms/{room}/danmaku", {"content": f"刷屏{number}"}, flooder_token)[0]
    start = time.monotonic()
    with Sampler(base, token) as sampler:
        answered = in_parallel(4, send, 600)
    took = time.monotonic() - start
    _, kept, _ = call(base, "GET", f"/live/rooms/{room}/danmakus?page_size=100")
    theirs = sum(1 for d in kept["data"] if d["content"].startswith("刷屏"))
    return (f"3000 danmaku in {took:.0f} s: {statuses(answered)}; of the room's newest 100, {theirs} are the "
            f"flooder's"), sampler


def open_socket(port, token=None, room=1):
    connection = socket.create_connection(("127.0.0.1", port), timeout=30)
    lines = [f"GET /ws/live/{room} HTTP/1.1", "Host: x", "Upgrade: websocket", "Connection: Upgrade",
             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==", "Sec-WebSocket-Version: 13"]
    if token:
        lines.append(f"Authorization: Bearer {token}")
    connection.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
    head = b""
    while b"\r\n\r\n" not in head:
        chunk = connection.recv(4096)
        if not chunk:
            break
        head += chunk
    return connection, int(head.split(b" ", 2)[1]) if head else 0


def flood_sockets(base, token, port):
    held, answered = [], []
    with Sampler(base, token) as sampler:
        for n in range(16):
            user_token = register_from(port, n)
            for _ in range(4):
                connection, status = open_socket(port, user_token)
                answered.append(status)
                held.append(connection)
        connection, status = open_socket(port, register_from(port, 99, "late-pass1"))
        held.append(connection)
    for connection in held:
        connection.close()
    return f"16 accounts × 4 sockets: {statuses(answered)}; a 17th account's socket: {status}", sampler


def answered_after(port, seconds=60):
    """Seconds until another client's GET /health is answered 200 (asked again while refused)."""
    start = time.perf_counter()
    while time.perf_counter() - start < seconds:
        try:
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/health", timeout=seconds) as reply:
                if reply.status == 200:
                    return time.perf_counter() - start
        except OSError:
            time.sleep(0.05)
    return None


def flood_idle(base, token, port):
    held = [socket.create_connection(("127.0.0.1", port), timeout=60) for _ in range(70)]
    took = answered_after(port)
    with Sampler(base, token) as sampler:
        time.sleep(3)
    open_still = 0
    for connection in held:
        connection.setblocking(False)
        try:
            open_still += connection.recv(1, socket.MSG_PEEK) != b""
        except BlockingIOError:
            open_still += 1
        except OSError:
            pass
        connection.close()
    first = f"{took * 1000:.0f} ms" if took is not None else "not within 60 s"
    return f"70 idle connections of one client: another client answered after {first}; {open_still} still open", sampler


def count_likes(port, room, seconds):
    """The like notices a socket in `room` gets within `seconds`."""
    connection, _ = open_socket(port, room=room)
    connection.settimeout(0.2)
    received, deadline = b"", time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            received += connection.recv(65536)
        except OSError:
            pass
    connection.close()
    return received.count(b'"type":"like"')


def flood_likes(base, token, port):
    # The sample user's own room, and a viewer it muted there.
    room = call(base, "POST", "/live/rooms", {"title": "点赞测试"}, token)[1]["data"]["id"]
    muted = call(base, "POST", "/auth/register", {"phone": "13900000998", "password": "flooder-1", "code": "123456"})
    muted_token, muted_id = muted[1]["data"]["token"], muted[1]["data"]["id"]
    call(base, "POST", f"/live/rooms/{room}/mute", {"user_id": muted_id}, token)
    told = []
    listener = threading.Thread(target=lambda: told.append(count_likes(port, room, 10)), daemon=True)
    listener.start()
    time.sleep(0.5)
    answered, lock = [], threading.Lock()
    sent = iter(range(300))

    def like(n, k):
        with lock:
            number = next(sent, None)
        if number is None:
            return None
        return call(base, "POST", f"/live/rooms/{room}/like", None, muted_token)[0]
    start = time.monotonic()
    with Sampler(base, token) as sampler:
        answered = in_parallel(4, like, 60)
    took = time.monotonic() - start
    listener.join()
    return f"300 API likes of a muted viewer in {took:.1f} s: {statuses(answered)}; told to the room: {told[0]}", sampler


def prefilled_comments(state):
    """A post that one account (registered for it) gave 16,702 comments, put in the state in one write."""
    store = Store(BACKEND / "data", "http://127.0.0.1:8080")
    store.attach(state)
    with store.writing():
        commenter = store.insert("users", {"phone": "13900000997", "username": "flooder", "nickname": "刷评论的",
                                           "status": 1, "created_at": store.now()})
        post = store.table("posts")[0]["id"]
        for n in range(16702):
            store.insert("comments", {"post_id": post, "user_id": commenter["id"], "content": f"刷评论{n}",
                                      "like_count": 0, "status": 1, "created_at": store.now()})
    store.detach()
    return post, "a post given 16702 comments by one account"


def flood_comments(base, token, post):
    flooder = call(base, "POST", "/auth/register", {"phone": "13900000996", "password": "flooder-1", "code": "123456"})
    flooder_token = flooder[1]["data"]["token"]

    def comment(n, k):
        return call(base, "POST", f"/content/comments/{post}/comments", {"content": f"又一条{n}-{k}"},
                    flooder_token)[0]
    reads = []
    with Sampler(base, token) as sampler:
        answered = in_parallel(4, comment, 10)
        path = f"/content/comments/{post}/comments"
        readers = [threading.Thread(target=lambda: reads.append(call(base, "GET", path))) for _ in range(2)]
        for reader in readers:
            reader.start()
        for reader in readers:
            reader.join()
    shown = [len(r[1]["data"]) if r[1] and isinstance(r[1].get("data"), list) else 0 for r in reads]
    took = ", ".join(f"{r[2] * 1000:.0f} ms" for r in reads)
    return (f"then its author commenting for 10 s: {statuses(answered)}; two anonymous reads of its comments: "
            f"{statuses([r[0] for r in reads])} in {took} ({shown} comments each)"), sampler


def memory_of(pid, field="VmRSS"):
    """The resident memory of process `pid` (with "VmHWM", its peak), in MiB."""
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(f"{field}:"):
            return int(line.split()[1]) // 1024
    return 0


def post_raw(port, path, body, token):
    """The status a POST of `body` is answered (read as soon as it comes, the body sent or not)."""
    connection = socket.create_connection(("127.0.0.1", port), timeout=600)
    try:
        connection.sendall(f"POST /api/v1{path} HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer {token}\r\n"
                           f"Content-Type: application/json\r\nContent-Length: {len(body)}\r\n\r\n".encode())
        try:
            connection.sendall(body)
        except OSError:
            pass  # answered and closed before its body was read
        head = connection.recv(4096)
        return int(head.split(b" ", 2)[1]) if head.startswith(b"HTTP/1.1 ") else 0
    except OSError:
        return 0
    finally:
        connection.close()


def flood_feedback(base, token, port, pid):
    # Three pictures, each a list of 100 lists of 100 lists of 100 numbers: no list past 100 items.
    nested = [[list(range(100)) for _ in range(100)] for _ in range(100)]
    body = json.dumps({"type": "建议", "content": "反馈", "images": [nested] * 3}).encode()
    before = memory_of(pid)

    def send(n, k):
        return post_raw(port, "/feedback", body, token) if k == 0 else None
    start = time.monotonic()
    with Sampler(base, token) as sampler:
        answered = in_parallel(8, send, 600)
    took = time.monotonic() - start
    return (f"8 bodies of {len(body) / 1e6:.0f} MB, 3 million numbers in nested lists each, at once: "
            f"{statuses(answered)} in {took:.1f} s; the back end's memory {before} MiB before, {memory_of(pid)} MiB "
            f"after"), sampler


def flood_slow(base, token, port):
    stopped = threading.Event()
    answers, lock = [], threading.Lock()

    def drip():
        connection = socket.create_connection(("127.0.0.1", port), timeout=120)
        connection.sendall(b"POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nX-Slow: ")
        connection.settimeout(1.0)
        received = b""
        while not stopped.is_set():
            try:
                chunk = connection.recv(4096)
                if not chunk:
                    break
                received += chunk
            except socket.timeout:
                try:
                    connection.sendall(b"x")
                except OSError:
                    break
            except OSError:
                break
        connection.close()
        with lock:
            answers.append(int(received.split(b" ", 2)[1]) if received.startswith(b"HTTP/1.1 ") else 0)
    drippers = [threading.Thread(target=drip, daemon=True) for _ in range(64)]
    for dripper in drippers:
        dripper.start()
    time.sleep(2)
    took = answered_after(port, 120)
    with Sampler(base, token) as sampler:
        time.sleep(3)
    stopped.set()
    for dripper in drippers:
        dripper.join(30)
    first = f"{took:.1f} s" if took is not None else "not within 120 s"
    return (f"64 connections sending a byte a second: another client answered after {first}; they got "
            f"{statuses(answers)}"), sampler


def flood_drippers(base, token, port):
    stopped = threading.Event()
    connections, lock = set(), threading.Lock()

    def drip():
        while not stopped.is_set():
            connection = socket.socket()
            with lock:
                connections.add(connection)
            try:
                connection.bind(("127.0.0.2", 0))
                connection.settimeout(1.0)
                connection.connect(("127.0.0.1", port))
                connection.sendall(b"POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nX-Slow: ")
                while not stopped.is_set():
                    try:
                        if not connection.recv(4096):
                            break  # closed: it comes back at once
                    except socket.timeout:
                        connection.sendall(b"x")
            except OSError:
                pass
            with lock:
                connections.discard(connection)
            connection.close()
    drippers = [threading.Thread(target=drip, daemon=True) for _ in range(64)]
    for dripper in drippers:
        dripper.start()
    time.sleep(2)
    answered, tries = 0, 0
    with Sampler(base, token) as sampler:
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            tries += 1
            try:
                victim = http.client.HTTPConnection("127.0.0.1", port, timeout=5, source_address=("127.0.0.3", 0))
                victim.request("GET", "/health")
                answered += victim.getresponse().status == 200
                victim.close()
            except (OSError, http.client.HTTPException):
                pass
            time.sleep(0.5)
    stopped.set()
    with lock:
        for connection in connections:
            try:
                connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
    for dripper in drippers:
        dripper.join(30)
    return (f"64 drip-feeding connections of one address, coming back when closed: another address answered "
            f"{answered} of {tries} times in 30 s"), sampler


def flooded_memory(port, pid, head, part, times, count=64):
    """Sends `head`, then `part` `times` over, on `count` connections at once: the back end's memory
    before, at its peak and 10 s after they closed, in MiB; when another client's request was
    answered; and what they were answered."""
    answers = []

    def send(connection):
        try:
            connection.sendall(head)
            for _ in range(times):
                connection.sendall(part)
        except OSError:
            pass  # answered and closed before it was all sent
        answers.append(answer_of(connection))
    before = memory_of(pid)
    connections = [socket.create_connection(("127.0.0.1", port), timeout=600) for _ in range(count)]
    senders = [threading.Thread(target=send, args=(c,), daemon=True) for c in connections]
    for sender in senders:
        sender.start()
    time.sleep(1)
    took = answered_after(port, 120)
    for sender in senders:
        sender.join(600)
    peak = memory_of(pid, "VmHWM")
    for connection in connections:
        connection.close()
    time.sleep(10)
    first = f"{took:.1f} s" if took is not None else "not within 120 s"
    return (f"memory {before} MiB before, {peak} MiB at its peak, {memory_of(pid)} MiB 10 s after; another client "
            f"answered after {first}; they got {statuses(answers)}")


def answer_of(connection):
    """The status a connection was answered with, or "closed" (or "reset") when none was read."""
    try:
        head = connection.recv(12)
    except OSError:
        return "reset"
    return head[9:12].decode() if head.startswith(b"HTTP/1.1 ") else "closed"


def flood_heads(base, token, port, pid):
    with Sampler(base, token) as sampler:
        memory = flooded_memory(port, pid, b"GET /api/v1/content/posts HTTP/1.1\r\nHost: x\r\n",
                                b"X-Pad: " + b"a" * 60000 + b"\r\n", 98)
    return f"64 unfinished heads of 98 lines of 60,000 bytes: {memory}", sampler


def flood_forms(base, token, port, pid):
    size = 32 * 1024 * 1024
    head = (b"POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n"
            b"Content-Length: %d\r\n\r\n" % size)
    with Sampler(base, token) as sampler:
        memory = flooded_memory(port, pid, head, b"a" * (1024 * 1024), size // (1024 * 1024))
    return f"64 forms of 32 MiB to the sign-in: {memory}", sampler


def flood_stuck_socket(base, token, port):
    try:
        from websockets.client import ClientProtocol
    except ImportError:  # python3-websockets before 11
        from websockets.client import ClientConnection as ClientProtocol
    from websockets.frames import Opcode
    from websockets.http11 import Response
    from websockets.uri import parse_uri

    _, rooms, _ = call(base, "GET", "/live/rooms?page_size=100")
    stuck_room, other_room = rooms["data"][0]["id"], rooms["data"][1]["id"]

    def opened(room, receive_buffer=None):
        connection = socket.socket()
        if receive_buffer:
            connection.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        connection.settimeout(120)
        connection.connect(("127.0.0.1", port))
        protocol = ClientProtocol(parse_uri(f"ws://127.0.0.1:{port}/ws/live/{room}"))
        protocol.send_request(protocol.connect())
        for data in protocol.data_to_send():
            connection.sendall(data)
        while not any(isinstance(event, Response) for event in protocol.events_received()):
            protocol.receive_data(connection.recv(4096))  # the opening: a socket reads that much at least
        return connection, protocol
    stopped = threading.Event()
    stuck, stuck_protocol = opened(stuck_room, 4096)

    def ping():
        while not stopped.is_set():
            stuck_protocol.send_ping(b"p" * 125)
            try:
                for data in stuck_protocol.data_to_send():
                    stuck.sendall(data)
            except OSError:
                return  # closed, or the back end stopped reading it
    viewer, viewer_protocol = opened(other_room)
    arrived = {}

    def watch():
        viewer.settimeout(10)
        while not stopped.is_set():
            try:
                data = viewer.recv(65536)
            except socket.timeout:
                viewer_protocol.send_ping(b"")  # as the app does, so that the back end keeps it open
                for data in viewer_protocol.data_to_send():
                    viewer.sendall(data)
                continue
            except OSError:
                return
            if not data:
                return
            viewer_protocol.receive_data(data)
            for event in viewer_protocol.events_received():
                if not isinstance(event, Response) and event.opcode == Opcode.TEXT:
                    found = re.search(rb"mark-(\d+)", bytes(event.data))
                    if found:
                        arrived[int(found.group(1))] = time.monotonic()
    threading.Thread(target=ping, daemon=True).start()
    threading.Thread(target=watch, daemon=True).start()
    time.sleep(2)
    sent = {}
    with Sampler(base, token) as sampler:
        for n in range(15):
            call(base, "POST", f"/live/rooms/{stuck_room}/danmaku", {"content": f"stuck-{n}"}, token)
            sent[n] = time.monotonic()
            call(base, "POST", f"/live/rooms/{other_room}/danmaku", {"content": f"mark-{n}"}, token)
            time.sleep(1)
        deadline = time.monotonic() + 70
        while len(arrived) < len(sent) and time.monotonic() < deadline:
            time.sleep(0.1)
    stopped.set()
    stuck.close()
    viewer.close()
    waits = [(arrived[n] - sent[n]) * 1000 for n in sent if n in arrived]
    figure = (f"median {statistics.median(waits):.0f} ms, slowest {max(waits):.0f} ms" if waits else "none")
    return (f"a socket pinging without reading in room {stuck_room}: the viewer of room {other_room} got "
            f"{len(waits)} of {len(sent)} of its danmaku, waiting {figure}"), sampler


def floods():
    with tempfile.TemporaryDirectory() as folder:
        media = Path(folder) / "media"
        floods = [("nobody flooding", None), ("push registrations", flood_push), ("notification settings", flood_settings),
                  ("password guesses", flood_passwords), ("uploads", flood_uploads), ("danmaku", flood_danmaku),
                  ("live sockets", flood_sockets), ("idle connections", flood_idle), ("likes", flood_likes),
                  ("comments", flood_comments), ("feedback", flood_feedback), ("slow senders", flood_slow),
                  ("drippers", flood_drippers), ("heads", flood_heads), ("forms", flood_forms),
                  ("stuck socket", flood_stuck_socket)]
        for n, (name, flood) in enumerate(floods):
            if ONLY is not None and flood is not None and name.split()[0] not in ONLY:
                continue
            state = Path(folder) / f"state-{n}.sqlite"
            said = prefilled_push_devices(state) + "; " if flood is flood_push else ""
            if flood is flood_comments:
                post, said = prefilled_comments(state)
                said += "; "
            backend = Running(state, media)
            try:
                token = sign_in(backend.base)
                if flood is None:
                    with Sampler(backend.base, token) as sampler:
                        time.sleep(3)
                    print(f"{name}: {sampler}", flush=True)
                    continue
                with_port = (flood_sockets, flood_idle, flood_likes, flood_passwords, flood_slow, flood_drippers,
                             flood_stuck_socket)
                arguments = (backend.base, token, backend.port) if flood in with_port else (backend.base, token)
                if flood is flood_comments:
                    arguments = (backend.base, token, post)
                elif flood in (flood_feedback, flood_heads, flood_forms):
                    arguments = (backend.base, token, backend.port, backend.process.pid)
                what, sampler = flood(*arguments)
                print(f"{name}: {said}{what}\n    beside it, {sampler}", flush=True)
            finally:
                backend.stop()


def main():
    if "writes" in PARTS:
        writes()
    if "pages" in PARTS:
        pages()
    if "floods" in PARTS:
        floods()


if __name__ == "__main__":
    main()
