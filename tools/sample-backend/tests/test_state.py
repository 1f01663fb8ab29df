"""The state database: what one run did is there at the next, on another port too, sessions
included; --reset starts from the seed; a broken file, another program's database or a state of
another format is never taken for an empty one; one back end per file; a save that fails is no
success; a write writes what it changed; parallel writers (requests and the live socket) leave it
whole; the file is its owner's alone."""

import base64
import hashlib
import hmac
import io
import json
import os
import shutil
import signal
import socket
import sqlite3
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.request
from contextlib import redirect_stderr
from pathlib import Path
from unittest import mock

HERE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE / "tests"))

import families  # noqa: E402
from backend import legacy  # noqa: E402
from backend.database import StateError, StateInUse, StateRefused  # noqa: E402
from backend.http_server import BackEnd, Server  # noqa: E402
from backend.router import ROOT_ROUTER, ROUTER  # noqa: E402
from backend.store import Store, token_digest  # noqa: E402
from fakes import FakeConnection, InProcess, ManualClock  # noqa: E402

families.load_all()
common = sys.modules["backend.common"]
live = sys.modules["families.live"]

SAMPLE_ACCOUNT = {"phone": "13800138000", "password": "quenvaro2026"}


def call(base, method, path, body=None, token=None):
    request = urllib.request.Request(base + path, data=None if body is None else json.dumps(body).encode(),
                                     method=method)
    if token:
        request.add_header("Authorization", f"Bearer {token}")
    try:
        with urllib.request.urlopen(request, timeout=30) as reply:
            return json.loads(reply.read())
    except urllib.error.HTTPError as error:
        return json.loads(error.read())


class StateDatabaseTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = Path(self.folder.name) / "state.sqlite"

    def tearDown(self):
        self.folder.cleanup()

    def fresh(self, port):
        return Store(HERE / "data", f"http://127.0.0.1:{port}")

    def test_what_a_run_did_is_read_back_by_the_next_on_another_port(self):
        first = self.fresh(1111)
        self.assertFalse(first.attach(self.path), "a new database is seeded")
        access, refresh = first.issue_tokens(10001)
        spent_access, spent_refresh = first.issue_tokens(10001)
        first.renew(spent_refresh)
        first.end_session(spent_access)
        first.insert("comments", {"post_id": 1, "user_id": 10001, "content": "留个言", "created_at": first.now()})
        first.remove("posts", first.table("posts")[0]["id"])
        common.follows(first).add((10001, 10005))
        first.user(10001)["avatar"] = first.media("pictures/avatar-new.png")
        first.changed()
        # A danmaku and a like through the live socket are kept by the socket's own write.
        room = next(r for r in first.table("live_rooms") if r["user_id"] != 10001)
        likes = room.get("like_count", 0)
        connection = FakeConnection(room["id"], first.user(10001))
        for content in ("重启后还看得到", "__LIKE__"):
            live._on_frame(first)(connection, {"type": "danmaku", "content": content})
        first.detach()
        stored = self.path.read_bytes() + Path(f"{self.path}-wal").read_bytes() \
            if Path(f"{self.path}-wal").exists() else self.path.read_bytes()
        for token in (access, refresh):
            self.assertNotIn(token.encode(), stored, "tokens are kept as digests, never in the clear")

        second = self.fresh(2222)
        self.assertTrue(second.attach(self.path))
        self.assertEqual(second.authenticate(access)[0]["id"], 10001, "still signed in")
        self.assertEqual(second.authenticate(spent_access)[1], "invalid", "a token signed out stays signed out")
        with self.assertRaises(Exception):
            second.renew(spent_refresh)
        self.assertIsNotNone(second.renew(refresh)[0])
        self.assertIn("留个言", [c["content"] for c in second.table("comments")])
        self.assertEqual([p["id"] for p in second.table("posts")], [p["id"] for p in first.table("posts")])
        self.assertIn((10001, 10005), common.follows(second))
        self.assertIn("重启后还看得到", [d["content"] for d in second.where("live_danmakus", room_id=room["id"])])
        self.assertEqual(second.find("live_rooms", room["id"]).get("like_count"), likes + 1)
        self.assertEqual(second.user(10001)["avatar"], "http://127.0.0.1:2222/media/pictures/avatar-new.png")
        second.detach()

    def test_reset_starts_from_the_seed_and_a_broken_file_is_refused_untouched(self):
        seed = json.dumps(self.fresh(1111).tables, sort_keys=True)
        store = self.fresh(1111)
        store.attach(self.path)
        store.insert("comments", {"post_id": 1, "user_id": 10001, "content": "会被清掉"})
        store.changed()
        store.detach()
        again = self.fresh(1111)
        self.assertFalse(again.attach(self.path, reset=True))
        self.assertEqual(json.dumps(again.tables, sort_keys=True), seed)
        again.detach()

        broken = b"not a database, and not to be overwritten" * 100
        self.path.write_bytes(broken)
        for name in ("-wal", "-shm"):
            Path(f"{self.path}{name}").unlink(missing_ok=True)
        with self.assertRaises(StateError):
            self.fresh(1111).attach(self.path)
        self.assertEqual(self.path.read_bytes(), broken)
        store = self.fresh(1111)
        self.assertFalse(store.attach(self.path, reset=True))
        store.detach()

    def test_a_seed_table_added_after_the_state_was_saved_is_taken_from_the_seed(self):
        data = Path(self.folder.name) / "data"
        data.mkdir()
        (data / "users.json").write_text((HERE / "data" / "users.json").read_text(encoding="utf-8"), encoding="utf-8")
        store = Store(data, "http://127.0.0.1:1111")
        store.attach(self.path)
        store.detach()
        (data / "badges.json").write_text('[{"id": 1, "name": "新人"}]', encoding="utf-8")
        store = Store(data, "http://127.0.0.1:1111")
        self.assertTrue(store.attach(self.path))
        self.assertEqual(store.table("badges"), [{"id": 1, "name": "新人"}])
        store.detach()

    def test_parallel_writers_leave_the_database_whole(self):
        """Requests on the server's threads and danmaku from the live socket's, all at once; the
        database then holds every one of them and passes SQLite's own check."""
        server = Server(0)
        store = Store(HERE / "data", server.base_url)
        store.attach(self.path)
        media = Path(self.folder.name) / "media"
        store.settings.update(media_dir=str(media))
        server.backend = BackEnd(ROUTER, ROOT_ROUTER, store, legacy.load(HERE / "routes"), media)
        log = io.StringIO()

        def serve():
            with redirect_stderr(log):
                server.serve_forever()
        serving = threading.Thread(target=serve, daemon=True)
        serving.start()
        base = server.base_url + "/api/v1"
        try:
            # Four accounts, each writing as many comments as it may at once.
            tokens = [call(base, "POST", "/auth/login", SAMPLE_ACCOUNT)["data"]["token"]]
            tokens += [call(base, "POST", "/auth/register", {"phone": f"1390000{n:04d}", "password": "secret-pass1",
                                                             "code": "123456"})["data"]["token"] for n in range(3)]
            room = next(r for r in store.table("live_rooms") if r["user_id"] != 10001)
            received = live._on_frame(store)
            start = threading.Barrier(8)
            failures = []

            def comment(writer):
                start.wait()
                for n in range(10):
                    reply = call(base, "POST", "/content/comments/1/comments", {"content": f"并发{writer}-{n}"},
                                 tokens[writer])
                    if reply.get("code") != 0:
                        failures.append(reply)

            def danmaku(writer):
                connection = FakeConnection(room["id"], store.user(10001))
                start.wait()
                for n in range(10):
                    received(connection, {"type": "danmaku", "content": f"弹幕{writer}-{n}"})
                failures.extend(connection.sent)

            writers = [threading.Thread(target=comment, args=(w,)) for w in range(4)]
            writers += [threading.Thread(target=danmaku, args=(w,)) for w in range(4)]
            for writer in writers:
                writer.start()
            for writer in writers:
                writer.join()
            self.assertEqual(failures, [])
        finally:
            server.shutdown()
            server.server_close()
            with store.lock:
                store.detach()

        check = sqlite3.connect(self.path)
        self.assertEqual(check.execute("PRAGMA integrity_check").fetchone(), ("ok",))
        check.close()
        reread = Store(HERE / "data", "http://127.0.0.1:1111")
        self.assertTrue(reread.attach(self.path))
        comments = {c["content"] for c in reread.table("comments")}
        danmakus = {d["content"] for d in reread.where("live_danmakus", room_id=room["id"])}
        for writer in range(4):
            for n in range(10):
                self.assertIn(f"并发{writer}-{n}", comments)
                self.assertIn(f"弹幕{writer}-{n}", danmakus)
        ids = [c["id"] for c in reread.table("comments")]
        self.assertEqual(len(ids), len(set(ids)), "no id given twice")
        reread.detach()

    def test_a_server_stopped_by_a_signal_leaves_the_whole_state_in_its_file(self):
        process = subprocess.Popen([sys.executable, str(HERE / "server.py"), "--port", "0", "--media",
                                    str(Path(self.folder.name) / "media"), "--state", str(self.path)],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            base = process.stdout.readline().rsplit("base URL ", 1)[1].strip()
            token = call(base, "POST", "/auth/login", SAMPLE_ACCOUNT)["data"]["token"]
            self.assertEqual(call(base, "POST", "/content/comments/1/comments", {"content": "停下之后在文件里"},
                                  token)["code"], 0)
            process.terminate()
            self.assertEqual(process.wait(30), -signal.SIGTERM, "ended by the signal, as before")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            process.stdout.close()
        self.assertFalse(Path(f"{self.path}-wal").exists(), "the write-ahead log was moved into the file")
        # The file alone, copied without anything beside it, holds what the run did.
        alone = Path(self.folder.name) / "alone" / "state.sqlite"
        alone.parent.mkdir()
        shutil.copyfile(self.path, alone)
        with sqlite3.connect(alone) as database:
            comments = [body for (body,) in database.execute("SELECT body FROM records WHERE tbl = 'comments'")]
        self.assertIn("停下之后在文件里", "".join(comments))

    def test_a_server_stopped_while_connections_come_in_ends(self):
        # The signal comes while the server takes a connection as often as while it waits for one.
        for round in range(3):
            process = subprocess.Popen([sys.executable, str(HERE / "server.py"), "--port", "0", "--media",
                                        str(Path(self.folder.name) / "media")],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            try:
                port = int(process.stdout.readline().rsplit(":", 1)[1].split("/")[0])
                flooding = threading.Event()

                def flood():
                    while process.poll() is None:
                        try:
                            socket.create_connection(("127.0.0.1", port), timeout=5).close()
                        except OSError:
                            pass
                        flooding.set()

                flooder = threading.Thread(target=flood, daemon=True)
                flooder.start()
                flooding.wait(30)
                process.terminate()
                self.assertEqual(process.wait(60), -signal.SIGTERM, f"round {round}")
                flooder.join(30)
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()
                process.stdout.close()

    def test_the_server_keeps_its_state_across_runs_and_reset_starts_again(self):
        # The client's bundle information, with a receipt key of the test's own, so that a store
        # purchase can be signed here as the device signs it.
        bundle_info = Path(self.folder.name) / "Info.json"
        bundle_info.write_text(json.dumps({"CFBundleIdentifier": "com.example.sample",
                                           "STORE_RECEIPT_KEY": "restart-test-key"}))

        def receipt(product):
            payload = json.dumps({"bundle_id": "com.example.sample",
                                  "purchases": [{"transaction_id": "restart-1", "product_id": product}]})
            signature = hmac.new(b"restart-test-key", payload.encode(), hashlib.sha256).hexdigest()
            return base64.b64encode(json.dumps({"payload": payload, "signature": signature}).encode()).decode()

        def run(*extra):
            process = subprocess.Popen([sys.executable, str(HERE / "server.py"), "--port", "0", "--media",
                                        str(Path(self.folder.name) / "media"), "--state", str(self.path),
                                        "--bundle-info", str(bundle_info), *extra],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            line = process.stdout.readline()
            return process, line.rsplit("base URL ", 1)[1].strip()

        def stop(process):
            process.terminate()
            process.wait(30)
            process.stdout.close()

        process, base = run()
        try:
            token = call(base, "POST", "/auth/login", SAMPLE_ACCOUNT)["data"]["token"]
            self.assertEqual(call(base, "POST", "/content/comments/1/comments", {"content": "重启之后还在"}, token)["code"], 0)
            # A post, a mall order paid from the balance and a coin recharge paid in the store: what
            # a user does in the window, through the requests the window sends.
            post = call(base, "POST", "/content/posts", {"title": "重启前发的帖子", "content": "内容"}, token)["data"]
            order = call(base, "POST", "/trade/orders", {"items": [{"product_id": 1, "quantity": 1}]}, token)["data"]
            self.assertEqual(call(base, "POST", f"/trade/orders/{order['id']}/pay", {"pay_method": "balance"}, token)["code"], 0)
            recharge = call(base, "POST", "/recharge/orders", {"amount_id": 1, "payment_method_id": 1}, token)["data"]
            product = "com.morvexzembra.coin.6"  # the store product of 6 yuan, by the client's rule
            paid = call(base, "POST", f"/recharge/orders/{recharge['id']}/iap-verify", {"receipt": receipt(product)}, token)
            self.assertEqual(paid["code"], 0, paid)
            balance = call(base, "GET", "/user/balance", token=token)["data"]["balance"]
        finally:
            stop(process)
        process, base = run()
        try:
            self.assertEqual(call(base, "GET", "/user/profile", token=token)["code"], 0, "still signed in")
            comments = call(base, "GET", "/content/comments/1/comments")["data"]
            self.assertIn("重启之后还在", json.dumps(comments, ensure_ascii=False))
            self.assertEqual(call(base, "GET", f"/content/posts/{post['id']}")["data"]["title"], "重启前发的帖子")
            kept = call(base, "GET", f"/trade/orders/{order['id']}", token=token)["data"]
            self.assertEqual(kept["status"], 1, "the order is still paid")
            kept = call(base, "GET", f"/recharge/orders/{recharge['id']}", token=token)["data"]
            self.assertEqual(kept["status"], 2, "the recharge is still paid")
            self.assertEqual(call(base, "GET", "/user/balance", token=token)["data"]["balance"], balance)
            self.assertEqual(call(base, "POST", f"/recharge/orders/{recharge['id']}/iap-verify",
                                  {"receipt": receipt(product)}, token)["code"], 0, "answered as it stands")
            self.assertEqual(call(base, "GET", "/user/balance", token=token)["data"]["balance"], balance,
                             "a receipt used before the restart credits nothing again")
        finally:
            stop(process)
        process, base = run("--reset")
        try:
            comments = call(base, "GET", "/content/comments/1/comments")["data"]
            self.assertNotIn("重启之后还在", json.dumps(comments, ensure_ascii=False))
            self.assertNotEqual(call(base, "GET", "/user/profile", token=token)["code"], 0, "the sessions are gone")
        finally:
            stop(process)


class StateFileTest(unittest.TestCase):
    """What may and may not happen to the state file: one back end at a time, a refused file left as
    it was, a failed save told as one, a write costing what it changed, user text kept as written."""

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.path = Path(self.folder.name) / "state.sqlite"

    def fresh(self, port, **options):
        return Store(HERE / "data", f"http://127.0.0.1:{port}", **options)

    def start_server(self, state, *extra):
        """A back end started on `state` that is expected to refuse it: its exit code and log."""
        ended = subprocess.run([sys.executable, str(HERE / "server.py"), "--port", "0", "--media",
                                str(Path(self.folder.name) / "media"), "--state", str(state), *extra],
                               capture_output=True, text=True, timeout=120)
        return ended.returncode, ended.stderr

    def serve(self, store):
        """`store` answering over HTTP on loopback; its API's base address."""
        server = Server(0)
        store.settings.update(media_dir=str(Path(self.folder.name) / "media"))
        server.backend = BackEnd(ROUTER, ROOT_ROUTER, store, legacy.load(HERE / "routes"), self.folder.name)

        def run():
            with redirect_stderr(io.StringIO()):
                server.serve_forever()
        threading.Thread(target=run, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return server.base_url + "/api/v1"

    def test_one_back_end_keeps_its_state_in_a_file_at_a_time(self):
        first = self.fresh(1111)
        first.attach(self.path)
        try:
            for reset in (False, True):
                with self.subTest(reset=reset):
                    with self.assertRaises(StateInUse):
                        self.fresh(2222).attach(self.path, reset=reset)
                    code, said = self.start_server(self.path, *(["--reset"] if reset else []))
                    self.assertEqual(code, 2)
                    self.assertIn("another back end keeps its state in this file", said)
            # The first back end goes on keeping what it is given.
            first.insert("comments", {"post_id": 1, "user_id": 10001, "content": "第二个后端之后写的"})
            first.changed()
        finally:
            first.detach()
        again = self.fresh(2222)
        self.assertTrue(again.attach(self.path))
        self.assertIn("第二个后端之后写的", [c["content"] for c in again.table("comments")])
        again.detach()

    def test_a_file_that_holds_no_state_of_ours_is_refused_untouched(self):
        def another_programs(path):
            database = sqlite3.connect(path)
            database.execute("CREATE TABLE customers (name TEXT, phone TEXT)")
            database.execute("INSERT INTO customers VALUES ('张三', '13900001111')")
            database.commit()
            database.close()

        def another_format(path):
            store = self.fresh(1111)
            store.attach(path)
            store.detach()
            database = sqlite3.connect(path)
            database.execute("UPDATE meta SET value = '99' WHERE key = 'format'")
            database.commit()
            database.close()

        for name, make, told in (("another program's database", another_programs, "not a state database"),
                                 ("a state of another format", another_format, "a state of format 99"),
                                 ("an empty file", lambda path: path.write_bytes(b""), "an empty file (0 bytes)")):
            with self.subTest(name):
                path = Path(self.folder.name) / f"{name}.sqlite"
                make(path)
                before = path.read_bytes()
                with self.assertRaises(StateError) as refused:
                    self.fresh(1111).attach(path)
                self.assertIn(told, str(refused.exception))
                code, said = self.start_server(path)
                self.assertEqual(code, 2)
                self.assertIn(told, said)
                self.assertEqual(path.read_bytes(), before)
                self.assertEqual(sorted(p.name for p in path.parent.iterdir() if p.name.startswith(path.name)),
                                 [path.name], "nothing made beside it")

    def test_a_link_and_a_file_of_another_user_are_refused_untouched(self):
        target = Path(self.folder.name) / "someone-elses.txt"
        target.write_bytes(b"not the back end's, not to be emptied")
        before = target.read_bytes()
        link = Path(self.folder.name) / "linked.sqlite"
        link.symlink_to(target)
        for reset in (False, True):
            with self.subTest(reset=reset):
                with self.assertRaises(StateRefused) as refused:
                    self.fresh(1111).attach(link, reset=reset)
                self.assertIn("a symbolic link", str(refused.exception))
                code, said = self.start_server(link, *(["--reset"] if reset else []))
                self.assertEqual(code, 2)
                self.assertIn("a symbolic link", said)
                self.assertTrue(link.is_symlink())
                self.assertEqual(target.read_bytes(), before)

        # A state database of another user's (the uid is made to differ), and one whose -wal is a link.
        store = self.fresh(1111)
        store.attach(self.path)
        store.insert("comments", {"post_id": 1, "user_id": 10001, "content": "别人的评论"})
        store.changed()
        store.detach()
        saved = self.path.read_bytes()
        with mock.patch("os.getuid", return_value=os.getuid() + 1):
            for reset in (False, True):
                with self.subTest("another user's", reset=reset):
                    with self.assertRaises(StateRefused) as refused:
                        self.fresh(1111).attach(self.path, reset=reset)
                    self.assertIn("a file of another user", str(refused.exception))
        wal = Path(f"{self.path}-wal")
        wal.unlink(missing_ok=True)
        wal.symlink_to(target)
        with self.assertRaises(StateRefused):
            self.fresh(1111).attach(self.path, reset=True)
        self.assertEqual((self.path.read_bytes(), target.read_bytes()), (saved, before))
        wal.unlink()
        again = self.fresh(1111)
        self.assertTrue(again.attach(self.path))
        self.assertIn("别人的评论", [c["content"] for c in again.table("comments")])
        again.detach()
        # Refused for a -wal beside a file not made yet, nothing is made either.
        new = Path(self.folder.name) / "new.sqlite"
        Path(f"{new}-wal").symlink_to(target)
        for reset in (False, True):
            with self.subTest("a -wal beside no file", reset=reset):
                with self.assertRaises(StateRefused):
                    self.fresh(1111).attach(new, reset=reset)
                self.assertFalse(new.exists())

    def test_a_state_of_the_format_before_is_read_and_kept(self):
        database = sqlite3.connect(self.path)
        database.executescript("""
            CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
            CREATE TABLE records (tbl TEXT NOT NULL, pos INTEGER NOT NULL, body TEXT NOT NULL, PRIMARY KEY (tbl, pos));
            CREATE TABLE documents (name TEXT PRIMARY KEY, body TEXT NOT NULL);
            CREATE TABLE bags (name TEXT PRIMARY KEY, body TEXT NOT NULL);
            CREATE TABLE sessions (digest TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('access', 'refresh')),
                                   user_id INTEGER NOT NULL, expires REAL NOT NULL);
            INSERT INTO meta VALUES ('format', '2');""")
        database.execute("INSERT INTO records VALUES ('comments', 0, ?)",
                         (json.dumps({"id": 1, "post_id": 1, "user_id": 10001, "content": "旧格式里的评论"}),))
        for token, kind in (("old-access", "access"), ("old-refresh", "refresh")):
            database.execute("INSERT INTO sessions VALUES (?, ?, 10001, ?)",
                             (token_digest(token), kind, time.time() + 3600))
        database.commit()
        database.close()
        for run in range(2):
            with self.subTest(run=run):
                store = self.fresh(1111)
                self.assertTrue(store.attach(self.path))
                self.assertEqual([c["content"] for c in store.table("comments")], ["旧格式里的评论"])
                self.assertEqual(store.authenticate("old-access")[0]["id"], 10001)
                store.detach()
        store = self.fresh(1111)
        store.attach(self.path)
        self.assertIsNotNone(store.renew("old-refresh"))
        store.detach()

    def test_a_state_whose_bags_were_saved_whole_is_read_and_kept_an_item_a_row(self):
        # A state of format 3 kept each bag in one row: it is read as it was, brought to format 4,
        # and its bags are kept an item a row from then on.
        store = self.fresh(1111)
        store.attach(self.path)
        store.detach()
        database = sqlite3.connect(self.path)
        database.executescript("""
            DROP TABLE bag_items;
            UPDATE meta SET value = '3' WHERE key = 'format';""")
        database.execute("INSERT INTO bags VALUES ('follows', ?)",
                         (json.dumps({"__set__": [{"__tuple__": [10001, 10002]}, {"__tuple__": [10003, 10001]}]}),))
        database.execute("INSERT INTO bags VALUES ('upload_usage', ?)",
                         (json.dumps({"__pairs__": [[10001, 4096]]}),))
        database.commit()
        database.close()
        follows = {(10001, 10002), (10003, 10001)}
        for run in range(2):
            with self.subTest(run=run):
                store = self.fresh(1111)
                self.assertTrue(store.attach(self.path))
                self.assertEqual(common.follows(store), follows)
                self.assertEqual(store.bag("upload_usage"), {10001: 4096})
                with store.writing():
                    common.follows(store).add((10001, 10005))
                follows.add((10001, 10005))
                store.detach()
        reader = sqlite3.connect(self.path)
        self.addCleanup(reader.close)
        self.assertEqual(reader.execute("SELECT value FROM meta WHERE key = 'format'").fetchone(), ("4",))
        self.assertEqual(reader.execute("SELECT COUNT(*) FROM bag_items WHERE bag = 'follows'").fetchone(), (3,))
        self.assertEqual(json.loads(reader.execute("SELECT body FROM bags WHERE name = 'follows'").fetchone()[0]),
                         {"__items__": "set"})

    def test_a_write_that_cannot_be_saved_fails_with_why_and_is_undone(self):
        store = self.fresh(1111)
        store.attach(self.path)
        self.addCleanup(store.detach)
        base = self.serve(store)
        token = call(base, "POST", "/auth/login", SAMPLE_ACCOUNT)["data"]["token"]
        told = Announcements()
        store.settings["live_socket"] = told
        room = next(r for r in store.table("live_rooms") if r["user_id"] != 10001)
        received = live._on_frame(store)
        # Another program holds the file's write lock past the wait for it.
        store.database.connection.execute("PRAGMA busy_timeout = 50")
        blocker = sqlite3.connect(self.path, isolation_level=None)
        blocker.execute("BEGIN IMMEDIATE")
        views = store.get("posts", 1).get("view_count", 0)
        try:
            # A read is answered: counting its view is a write it does without.
            reply = call(base, "GET", "/content/posts/1")
            self.assertEqual((reply["code"], reply["data"]["view_count"]), (0, views))
            self.assertEqual(store.get("posts", 1).get("view_count", 0), views)
            reply = call(base, "POST", "/content/comments/1/comments", {"content": "没存上的评论"}, token)
            self.assertEqual(reply["code"], 503)
            self.assertIn("未能保存", reply["msg"])
            self.assertIn("database is locked", reply["msg"])
            sender = FakeConnection(room["id"], store.user(10001))
            received(sender, {"type": "danmaku", "content": "没存上的弹幕"})
            self.assertEqual(sender.sent, [{"type": "system", "room_id": room["id"],
                                            "content": "保存失败，请稍后再试", "refused": "没存上的弹幕"}])
            self.assertEqual(told.sent, [], "the room is told nothing")
        finally:
            blocker.execute("ROLLBACK")
            blocker.close()
        shown = json.dumps(call(base, "GET", "/content/comments/1/comments"), ensure_ascii=False)
        self.assertNotIn("没存上的评论", shown)
        self.assertNotIn("没存上的弹幕", [d["content"] for d in store.where("live_danmakus", room_id=room["id"])])

        saved = call(base, "POST", "/content/comments/1/comments", {"content": "存上的评论"}, token)
        self.assertEqual(saved["code"], 0)
        received(FakeConnection(room["id"], store.user(10001)), {"type": "danmaku", "content": "存上的弹幕"})
        self.assertTrue(told.arrived.wait(30))
        self.assertEqual(told.sent[0]["content"], "存上的弹幕")
        with store.lock:
            store.detach()
        again = self.fresh(1111)
        again.attach(self.path)
        comments = [c["content"] for c in again.table("comments")]
        self.assertEqual(comments.count("存上的评论"), 1)
        self.assertNotIn("没存上的评论", comments)
        again.detach()

    def test_text_no_utf8_can_hold_is_refused_and_any_failed_save_is_undone(self):
        store = self.fresh(1111)
        store.attach(self.path)
        self.addCleanup(store.detach)
        base = self.serve(store)
        # A lone surrogate, which JSON's escapes can spell, is refused before anything keeps it.
        for path, body in (("/push/register", {"token": "t\ud800"}),
                           ("/auth/login", {"phone": "13800138000", "password": "x", "\udfff": 1})):
            with self.subTest(path):
                refused = call(base, "POST", path, body)
                self.assertEqual((refused["code"], refused["msg"]), (400, "请求体含有无效的字符"))
        token = call(base, "POST", "/auth/login", SAMPLE_ACCOUNT)["data"]["token"]
        self.assertEqual(call(base, "POST", "/content/comments/1/comments", {"content": "之后的评论"}, token)["code"], 0)

        # Should such a value get in past the door all the same, its save fails: the write is
        # undone and answered 503, and the writes after it are saved.
        devices = dict(store.bag("push_devices"))
        with mock.patch("backend.router.lone_surrogate", return_value=False):
            failed = call(base, "POST", "/push/register", {"token": "t\ud800", "device_id": "d-1"})
        self.assertEqual(failed["code"], 503)
        self.assertIn("未能保存", failed["msg"])
        self.assertEqual(store.bag("push_devices"), devices, "undone")
        for what, reply in (("a sign-in", call(base, "POST", "/auth/login", SAMPLE_ACCOUNT)),
                            ("a comment", call(base, "POST", "/content/comments/1/comments", {"content": "再来一条"}, token)),
                            ("a sign-out", call(base, "POST", "/auth/logout", token=token))):
            with self.subTest(what):
                self.assertEqual(reply["code"], 0, reply)
        with store.lock:
            store.detach()
        again = self.fresh(1111)
        again.attach(self.path)
        self.assertIn("再来一条", [c["content"] for c in again.table("comments")])
        self.assertNotIn("d-1", again.bag("push_devices"))
        again.detach()

    def test_a_write_writes_what_it_changed_and_the_file_reads_back_as_the_state_was(self):
        store = self.fresh(1111)
        store.attach(self.path)
        for n in range(2000):
            store.insert("comments", {"post_id": 2, "user_id": 10002, "content": f"楼{n}"})
        store.changed()
        room = next(r for r in store.table("live_rooms") if store.where("live_danmakus", room_id=r["id"]))
        user = store.user(10001)
        common.follows(store)  # the graph is made from the seed once, a row a follow
        store.changed()
        encoded = []
        store._text = lambda value, text=store._text: encoded.append(value) or text(value)
        kept = len(store.where("live_danmakus", room_id=room["id"]))

        def danmaku_pushing_out_the_oldest():
            with mock.patch.object(live, "DANMAKU_KEPT", kept):
                live.post_danmaku(store, room, user, "挤掉最早的")
        writes = [
            ("a comment added", lambda: store.insert("comments", {"post_id": 2, "user_id": 10001, "content": "新楼"})),
            ("a comment edited", lambda: store.table("comments")[700].update(content="改过的楼")),
            ("a comment removed from the middle", lambda: store.remove("comments", store.table("comments")[900]["id"])),
            ("a danmaku that pushes out its room's oldest", danmaku_pushing_out_the_oldest),
            ("a follow", lambda: common.follows(store).add((10001, 10007))),
            ("the cart emptied", lambda: store.tables.__setitem__("cart_items", [])),
        ]
        for what, write in writes:
            with self.subTest(what):
                encoded.clear()
                before = store.database.connection.total_changes
                with store.lock:
                    write()
                    store.changed()
                self.assertLessEqual(len(encoded), 2, "rows encoded")
                self.assertLessEqual(store.database.connection.total_changes - before, 3, "rows written")
        self.assertEqual(len(store.where("live_danmakus", room_id=room["id"])), kept)
        # Writes that move records about write the table again; what is read back is the state.
        store.table("comments").sort(key=lambda c: -c["id"])
        store.table("posts").insert(0, dict(store.table("posts")[0], id=99001, title="插在最前"))
        store.tables["comments"] = [c for c in store.table("comments") if c["id"] % 3]
        store.changed()
        store.detach()
        again = self.fresh(1111)
        self.assertTrue(again.attach(self.path))
        self.assertEqual(again.tables, store.tables)
        self.assertEqual(again._bags, store._bags)
        self.assertEqual(again.table("cart_items"), [], "an emptied table stays empty")
        again.detach()

    def test_the_common_writes_cost_what_they_change_however_large_the_state(self):
        """Each of the writes users make most, on a state holding a hundred times the sample, hands out
        no table whole (which the save would then compare whole) and writes a few rows."""
        store = self.fresh(1111)
        store.attach(self.path)
        self.addCleanup(store.detach)
        with store.writing():
            for name in ("posts", "comments", "live_danmakus", "messages", "orders", "cart_items", "wallets", "users"):
                table = store.table(name)
                for record in list(table) * 100:
                    table.append(dict(record, id=store.next_id(name)))
        store.settings["media_dir"] = str(Path(self.folder.name) / "media")
        api = InProcess(BackEnd(ROUTER, ROOT_ROUTER, store, legacy.load(HERE / "routes"), self.folder.name))
        token = api.sign_in(10001)
        writes = [("POST", "/content/posts/2001/like", None), ("POST", "/content/comments/2001/comments", {"content": "评"}),
                  ("POST", "/content/posts", {"title": "帖"}), ("POST", "/live/rooms/1/danmaku", {"content": "弹"}),
                  ("POST", "/live/rooms/1/like", None), ("POST", "/social/follow/10003", None),
                  ("POST", "/content/posts/2001/collect", None),
                  ("POST", "/message/send", {"conversation_id": 3001, "content": "信"}),
                  ("POST", "/trade/cart", {"product_id": 3, "quantity": 1}),
                  ("POST", "/trade/orders", {"items": [{"product_id": 3, "quantity": 1}]}),
                  ("POST", "/user/check-in", None), ("PUT", "/user/profile", {"nickname": "新名字"})]
        for method, path, body in writes:
            api.call(method, path, body, token)  # the bags a family makes from the seed, made once
        handed, rows = [], []
        real_table, real_write = store.table, store.database.write
        with mock.patch.object(store, "table", lambda name: handed.append(name) or real_table(name)), \
                mock.patch.object(store.database, "write",
                                  lambda changes: rows.append(len(changes.records) + len(changes.deleted)
                                                              + len(changes.items)) or real_write(changes)):
            for method, path, body in writes:
                with self.subTest(path=path):
                    handed.clear()
                    rows.clear()
                    status, reply = api.call(method, path, body, token)
                    self.assertIn(status, (200, 400), reply)  # a check-in the second time is refused
                    self.assertEqual(handed, [], "tables handed out whole")
                    self.assertLessEqual(sum(rows), 4, "rows written")

    def test_user_text_is_kept_as_written_and_only_media_fields_follow_the_port(self):
        first = self.fresh(1111)
        first.attach(self.path)
        texts = ["{media}/pictures/avatar-10001.png 是我的头像",
                 "http://127.0.0.1:1111/media/pictures/avatar-10001.png", "{media}"]
        for text in texts:
            first.insert("comments", {"post_id": 1, "user_id": 10001, "content": text})
        first.user(10001).update(nickname="{media}/夜行者", avatar=first.media("pictures/avatar-new.png"))
        first.table("posts")[0]["images"] = [first.media("uploads/images/a.png")]
        first.changed()
        first.detach()

        second = self.fresh(2222)
        self.assertTrue(second.attach(self.path))
        contents = [c["content"] for c in second.table("comments")]
        for text in texts:
            self.assertIn(text, contents)
        self.assertEqual(second.user(10001)["nickname"], "{media}/夜行者")
        self.assertEqual(second.user(10001)["avatar"], "http://127.0.0.1:2222/media/pictures/avatar-new.png")
        self.assertEqual(second.table("posts")[0]["images"], ["http://127.0.0.1:2222/media/uploads/images/a.png"])
        second.detach()

    def test_the_file_and_what_sqlite_keeps_beside_it_are_their_owners_alone(self):
        mask = os.umask(0o022)
        self.addCleanup(os.umask, mask)
        files = [self.path, Path(f"{self.path}-wal"), Path(f"{self.path}-shm")]
        for run in ("new", "made readable by others before"):
            with self.subTest(run):
                store = self.fresh(1111)
                store.attach(self.path)
                store.insert("comments", {"post_id": 1, "user_id": 10001, "content": "私密"})
                store.changed()
                for file in files:
                    self.assertEqual(stat.S_IMODE(file.stat().st_mode), 0o600, file.name)
                store.detach()
                self.path.chmod(0o644)

    def test_renewals_leave_one_session_and_those_that_ran_out_go(self):
        clock = ManualClock()
        store = self.fresh(1111, token_lifetime=60, clock=clock)
        store.attach(self.path)
        self.addCleanup(store.detach)
        _, refresh = store.issue_tokens(10001)
        store.issue_tokens(10002)  # another session, whose access token runs out unused
        for _ in range(50):
            clock.now += 61
            access, refresh = store.renew(refresh)
            store.changed()
        reader = sqlite3.connect(self.path)
        self.addCleanup(reader.close)
        rows = dict(reader.execute("SELECT kind, COUNT(*) FROM sessions GROUP BY kind"))
        self.assertEqual(rows, {"access": 1, "refresh": 2})
        self.assertEqual(store.authenticate(access)[0]["id"], 10001)


class Announcements:
    """The live socket as the room's messages reach it."""

    def __init__(self):
        self.sent, self.arrived = [], threading.Event()

    def send_to_room(self, room_id, message):
        self.sent.append(message)
        self.arrived.set()

    def close_where(self, room_id, predicate, code=4003, reason=""):
        pass


if __name__ == "__main__":
    unittest.main()
