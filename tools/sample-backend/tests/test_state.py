"""The state database: what one run did is there at the next, on another port too, sessions
included; --reset starts from the seed; a broken file is never taken for an empty one; parallel
writers (requests and the live socket) leave it whole."""

import base64
import hashlib
import hmac
import io
import json
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.error
import urllib.request
from contextlib import redirect_stderr
from pathlib import Path

HERE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(HERE))

import families  # noqa: E402
from backend import legacy  # noqa: E402
from backend.database import StateError  # noqa: E402
from backend.http_server import BackEnd, Server  # noqa: E402
from backend.router import ROOT_ROUTER, ROUTER  # noqa: E402
from backend.store import Store  # noqa: E402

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
        first.revoke(spent_access)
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
        self.assertEqual(second.authenticate(spent_access)[1], "invalid", "a revoked token stays revoked")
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
            token = call(base, "POST", "/auth/login", SAMPLE_ACCOUNT)["data"]["token"]
            room = next(r for r in store.table("live_rooms") if r["user_id"] != 10001)
            received = live._on_frame(store)
            start = threading.Barrier(8)
            failures = []

            def comment(writer):
                start.wait()
                for n in range(10):
                    reply = call(base, "POST", "/content/comments/1/comments", {"content": f"并发{writer}-{n}"}, token)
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


class FakeConnection:
    """What the live socket hands the room's frame handler."""

    def __init__(self, room_id, user):
        self.room_id, self.user, self.sent = room_id, user, []

    def send(self, message):
        self.sent.append(message)


if __name__ == "__main__":
    unittest.main()
