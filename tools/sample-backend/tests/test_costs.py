"""A read costs its page and a removal what it removes, however much the state holds: each request
below, on the sample and on the sample grown a thousand times over (with and without a state
database), runs about as many statements and takes about as much memory. What is measured is
counted as it runs (the statements Python runs, the bytes it holds at the most), never timed."""

import copy
import json
import sys
import tempfile
import tracemalloc
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE / "tests"))

import families  # noqa: E402
from backend.http_server import BackEnd  # noqa: E402
from backend.router import ROOT_ROUTER, ROUTER  # noqa: E402
from backend.store import Store  # noqa: E402
from fakes import InProcess, ManualClock  # noqa: E402
from test_transactions import saved_state_of  # noqa: E402

families.load_all()

SAMPLE_USER = 10001
GROWN = 1000
# What a request may cost on the grown state beyond what it costs on the sample: the same work, and
# a little more for looking a place up among a thousand times the records.
STATEMENTS = 1.25
MEMORY = 1.5
SLACK_BYTES = 32 * 1024


def cost(action):
    """(statements run, bytes held at the most beyond those held before) by `action()`."""
    statements = 0

    def count(frame, event, arg):
        nonlocal statements
        statements += 1
        return count
    tracemalloc.start()
    try:
        before, _ = tracemalloc.get_traced_memory()
        sys.settrace(count)
        try:
            action()
        finally:
            sys.settrace(None)
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    return statements, peak - before


def grow(store, times):
    """Every comment and message `times` over (new ids and times, the same posts, conversations and
    senders), and every conversation as many times over between other users."""
    with store.writing():
        for name in ("comments", "messages"):
            table = store.table(name)
            originals = list(table)
            for n in range(times - 1):
                for record in originals:
                    table.append(dict(copy.deepcopy(record), id=store.next_id(name),
                                      created_at=f"2026-12-{1 + n % 12:02d} 00:00:00"))
        conversations = store.table("conversations")
        for n in range(times - 1):
            conversations.append({"id": store.next_id("conversations"), "type": "private",
                                  "user_ids": [20000 + n, 30000 + n]})


class CostTest(unittest.TestCase):
    def back_end(self, times, state):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        store = Store(HERE / "data", "http://127.0.0.1:1111", clock=ManualClock())
        store.settings.update(media_dir=folder.name)
        if state:
            store.attach(Path(folder.name) / "state.sqlite")
            self.addCleanup(store.detach)
        api = InProcess(BackEnd(ROUTER, ROOT_ROUTER, store, [], folder.name))
        grow(store, times)
        return api

    def own_post(self, api, comments):
        """A post of the sample user's with `comments` comments of another user's."""
        with api.store.writing():
            post = api.store.insert("posts", {"user_id": SAMPLE_USER, "title": "帖", "status": 1,
                                              "created_at": api.store.now()})["id"]
            for n in range(comments):
                api.store.insert("comments", {"post_id": post, "user_id": 10002, "content": f"评{n}",
                                              "created_at": api.store.now()})
        return post

    def own_comment(self, api):
        with api.store.writing():
            return api.store.insert("comments", {"post_id": 2001, "user_id": SAMPLE_USER, "content": "评",
                                                 "created_at": api.store.now()})["id"]

    def requests(self, api):
        """(what, what makes the path asked for, the method): a read, or a removal of what was made."""
        yield "a page of a post's comments", lambda: "/content/comments/2001/comments?page=1&page_size=3", "GET"
        yield "the conversation list", lambda: "/message/conversations", "GET"
        yield "a page of a conversation's messages", lambda: "/message/messages?conversation_id=3001&page_size=3", "GET"
        yield "a comment taken out", lambda: f"/content/comments/{self.own_comment(api)}", "DELETE"
        yield "a post taken out with its 12 comments", lambda: f"/content/posts/{self.own_post(api, 12)}", "DELETE"

    def measure(self, times, state):
        """{what: (statements, bytes)} of each request on the sample `times` over: each asked once
        before it is measured, so that what a first read makes (an index, kept from then on) is made."""
        api = self.back_end(times, state)
        token = api.sign_in(SAMPLE_USER)
        costs = {}
        for what, path, method in self.requests(api):
            for measured in (False, True):
                asked = path()
                reply = []
                send = lambda: reply.append(api.call(method, asked, token=token))  # noqa: E731
                if measured:
                    costs[what] = cost(send)
                else:
                    send()
                self.assertEqual(reply[0][0], 200, reply)
        if state:  # what was taken out is taken out of the database too, and nothing else
            saved = json.loads(saved_state_of(api.store))["tables"]
            with api.store.lock:
                self.assertEqual(saved, json.loads(json.dumps(api.store._encode(api.store.tables))))
        return costs

    def test_a_read_costs_its_page_and_a_removal_what_it_removes(self):
        for state in (False, True):
            sample, grown = self.measure(1, state), self.measure(GROWN, state)
            for what, (statements, held) in sample.items():
                with self.subTest(what, state=state):
                    more, more_held = grown[what]
                    self.assertLessEqual(more, statements * STATEMENTS, f"statements: {statements} -> {more}")
                    self.assertLessEqual(more_held, held * MEMORY + SLACK_BYTES, f"bytes: {held} -> {more_held}")


if __name__ == "__main__":
    unittest.main()
