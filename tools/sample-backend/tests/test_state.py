"""The state file: what one run did is there at the next, on another port too; --reset and a broken
file start from the seed."""

import json
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request
from pathlib import Path

HERE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(HERE))

import families  # noqa: E402
from backend.store import Store  # noqa: E402

families.load_all()
common = sys.modules["backend.common"]


class StateFileTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = Path(self.folder.name) / "state.json"

    def tearDown(self):
        self.folder.cleanup()

    def test_what_a_run_did_is_read_back_by_the_next_on_another_port(self):
        first = Store(HERE / "data", "http://127.0.0.1:1111")
        access, refresh = first.issue_tokens(10001)
        first.insert("comments", {"post_id": 1, "user_id": 10001, "content": "留个言", "created_at": first.now()})
        common.follows(first).add((10001, 10005))
        first.user(10001)["avatar"] = first.media("pictures/avatar-new.png")
        first.save(self.path)
        self.assertFalse(list(self.path.parent.glob(".*.tmp")), "no temporary file is left")

        second = Store(HERE / "data", "http://127.0.0.1:2222")
        self.assertTrue(second.restore(self.path))
        self.assertEqual(second.authenticate(access)[0]["id"], 10001, "still signed in")
        self.assertEqual(second.renew(refresh)[0] is not None, True)
        self.assertIn("留个言", [c["content"] for c in second.table("comments")])
        self.assertIn((10001, 10005), common.follows(second))
        self.assertEqual(second.user(10001)["avatar"], "http://127.0.0.1:2222/media/pictures/avatar-new.png")

    def test_a_missing_or_broken_file_leaves_the_seed(self):
        store = Store(HERE / "data", "http://127.0.0.1:1111")
        seed = json.dumps(store.tables, sort_keys=True)
        self.assertFalse(store.restore(self.path))
        for text in ("{", "[]", '{"format": 99, "tables": {}}'):
            with self.subTest(text=text):
                self.path.write_text(text)
                self.assertFalse(store.restore(self.path))
                self.assertEqual(json.dumps(store.tables, sort_keys=True), seed)

    def test_the_server_keeps_its_state_across_runs_and_reset_starts_again(self):
        def run(*extra):
            process = subprocess.Popen([sys.executable, str(HERE / "server.py"), "--port", "0", "--media",
                                        str(Path(self.folder.name) / "media"), "--state", str(self.path), *extra],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            line = process.stdout.readline()
            base = line.rsplit("base URL ", 1)[1].strip()
            return process, base

        def call(base, method, path, body=None, token=None):
            request = urllib.request.Request(base + path, data=None if body is None else json.dumps(body).encode(),
                                             method=method)
            if token:
                request.add_header("Authorization", f"Bearer {token}")
            with urllib.request.urlopen(request, timeout=10) as reply:
                return json.loads(reply.read())

        process, base = run()
        try:
            token = call(base, "POST", "/auth/login", {"phone": "13800138000", "password": "quenvaro2026"})["data"]["token"]
            call(base, "POST", "/content/comments/1/comments", {"content": "重启之后还在"}, token)
        finally:
            process.terminate()
            process.wait(10)
        process, base = run()
        try:
            self.assertEqual(call(base, "GET", "/user/profile", token=token)["code"], 0, "still signed in")
            comments = call(base, "GET", "/content/comments/1/comments")["data"]
            self.assertIn("重启之后还在", json.dumps(comments, ensure_ascii=False))
        finally:
            process.terminate()
            process.wait(10)
        process, base = run("--reset")
        try:
            comments = call(base, "GET", "/content/comments/1/comments")["data"]
            self.assertNotIn("重启之后还在", json.dumps(comments, ensure_ascii=False))
        finally:
            process.terminate()
            process.wait(10)


if __name__ == "__main__":
    unittest.main()
