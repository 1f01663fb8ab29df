"""Every list a client reads is paged: on a state where every table a request can add to holds a
hundred times its records, and every pair bag (who follows, likes, joins what) as many more, no
read answers a list longer than a page may be; the routes whose client pages (or reads the whole
list, which is then its first page) honour page and page_size."""

import copy
import json
import re
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE / "tests"))

import families  # noqa: E402
from backend import legacy  # noqa: E402
from backend.http_server import BackEnd  # noqa: E402
from backend.router import MAX_PAGE_SIZE, ROOT_ROUTER, ROUTER  # noqa: E402
from backend.store import Store  # noqa: E402
from fakes import InProcess  # noqa: E402

families.load_all()

COPIES = MAX_PAGE_SIZE + 10

# The routes that read a list, and a path that finds one on the sample (ids of its records): each
# answers at most a page, and honours page and page_size. Those the client pages itself, and those
# it reads whole (which it then gets the first MAX_PAGE_SIZE of).
LIST_ROUTES = [
    "/content/posts", "/content/collections", "/content/user/posts", "/content/comments/2001/comments",
    "/social/followings", "/social/followers", "/trade/cart", "/trade/addresses", "/trade/coupons",
"/trade/orders", "/order/list", "/auth-center/applications", "/gift/my",
    "/team/list", "/team/match", "/topic/301/posts", "/game/1/ratings", "/live/streams", "/live/rooms",
    "/live/following", "/live/followers", "/live/followed-anchors", "/live/rooms/1/danmakus", "/live/rooms/1/gifts",
    "/live/plaza", "/live/square", "/live/search?keyword=a", "/points/records", "/message/conversations",
    "/message/messages?conversation_id=3001", "/tournaments/1/rankings", "/teams", "/ai-tools/usage-records",
    "/ai-tools/companion/sessions", "/ai-tools/customer-service/session/1/messages",
]


def grown_tables():
    """The tables a request adds records to (a family's `store.insert`)."""
    names = set()
    for source in (HERE / "families").glob("*.py"):
        names.update(re.findall(r'insert\("([a-z_]+)"', source.read_text(encoding="utf-8")))
    return sorted(names)


def grow(store):
    """Every table a request adds to holds COPIES more of each of its records (new ids, the same
    owners and parents), and every bag of pairs as many more pairs for each of the users."""
    with store.writing():
        for name in grown_tables():
            table = store.table(name)
            originals = list(table)
            for _ in range(COPIES):
                for record in originals:
                    table.append(dict(copy.deepcopy(record), id=store.next_id(name)))
        ids = {name: [r["id"] for r in store.table(name)] for name in
               ("users", "posts", "topics", "activities", "live_rooms", "wallpapers")}
        for name, (first_side, second_side) in PAIR_BAGS.items():
            bag = store.bag(name, set)
            for first, second in list(bag) or [(ids[first_side][0], ids[second_side][0])]:
                bag.update((other, second) for other in ids[first_side])
                bag.update((first, other) for other in ids[second_side])


# The bags of pairs, and the tables each side of a pair names.
PAIR_BAGS = {"follows": ("users", "users"), "blocks": ("users", "users"), "post_likes": ("users", "posts"),
             "collections": ("users", "posts"), "topic_follows": ("users", "topics"),
             "activity_joins": ("users", "activities"), "live_likes": ("users", "live_rooms"),
             "wallpaper_likes": ("users", "wallpapers"), "live_viewers": ("live_rooms", "users")}


def longest_list(value):
    if isinstance(value, list):
        return max([len(value)] + [longest_list(item) for item in value])
    if isinstance(value, dict):
        return max([0] + [longest_list(item) for item in value.values()])
    return 0


class ListsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        store = Store(HERE / "data", "http://127.0.0.1:1111")
        store.settings.update(media_dir=cls.folder.name)
        cls.api = InProcess(BackEnd(ROUTER, ROOT_ROUTER, store, legacy.load(HERE / "routes"), cls.folder.name))
        cls.token = cls.api.sign_in(10001)
        ids = {10001, 10002}
        for table in store.tables.values():
            if isinstance(table, list):
                ids.update(r["id"] for r in table[:2] if isinstance(r.get("id"), int))
        cls.ids = sorted(ids)
        for route in ROUTER.routes:  # the bags the families make from the seed, made as they make them
            if route.method == "GET" and not route.converters:
                cls.api.call("GET", route.path, token=cls.token)
        grow(store)
        cls.store = store

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_no_read_answers_more_than_a_page(self):
        too_long = []
        for route in ROUTER.routes:
            if route.method != "GET":
                continue
            longest = 0
            for record_id in self.ids if route.converters else [None]:
                path = route.path
                for name, convert in route.converters.items():
                    path = re.sub(r"\{" + name + r"(:\w+)?\}", str(record_id) if convert is int else "x", path)
                status, reply = self.api.call("GET", path, token=self.token)
                if status == 200:
                    longest = max(longest, longest_list(reply))
            if longest > MAX_PAGE_SIZE:
                too_long.append(f"{route.path}: {longest}")
        self.assertEqual(too_long, [])

    def test_list_routes_answer_the_page_asked_for(self):
        for path in LIST_ROUTES:
            with self.subTest(path):
                joined = "&" if "?" in path else "?"
                status, whole = self.api.call("GET", path, token=self.token)
                self.assertEqual(status, 200, whole)
                items = whole["data"]["list"] if isinstance(whole["data"], dict) else whole["data"]
                self.assertGreater(len(items), 5, "the sample, grown, holds more than a page of 5")
                self.assertLessEqual(len(items), MAX_PAGE_SIZE)
                pages = []
                for page in (1, 2):
                    status, reply = self.api.call("GET", f"{path}{joined}page={page}&page_size=5", token=self.token)
                    self.assertEqual(status, 200, reply)
                    listed = reply["data"]["list"] if isinstance(reply["data"], dict) else reply["data"]
                    self.assertLessEqual(len(listed), 5)
                    pages.append(json.dumps(listed, sort_keys=True))
                self.assertNotEqual(pages[0], pages[1], "page 2 goes on past page 1")
                status, reply = self.api.call("GET", f"{path}{joined}page_size={MAX_PAGE_SIZE + 1}", token=self.token)
                self.assertEqual(status, 400)

    def test_a_posts_comments_are_its_newest_oldest_first_and_its_pages_go_back(self):
        post = 2001
        mine = sorted(self.store.where("comments", post_id=post), key=lambda c: (c["created_at"], c["id"]))
        self.assertGreater(len(mine), MAX_PAGE_SIZE)
        _, whole = self.api.call("GET", f"/content/comments/{post}/comments")
        self.assertEqual([c["id"] for c in whole["data"]], [c["id"] for c in mine[-MAX_PAGE_SIZE:]])
        _, second = self.api.call("GET", f"/content/comments/{post}/comments?page=2&page_size=10")
        self.assertEqual([c["id"] for c in second["data"]], [c["id"] for c in mine[-20:-10]])


if __name__ == "__main__":
    unittest.main()
