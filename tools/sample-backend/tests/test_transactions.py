"""Every request is one transaction: a request whose handler fails after it changed something,
whatever it raises, leaves the state as it was before it ran, with and without a state database,
for every route of the router, and so what the back end keeps beside the tables (a schedule, the
counts of its quotas, the pictures it draws, the ids it gives, its indexes). Without the undo the
same walk leaves changes behind."""

import json
import math
import sys
import tempfile
import unittest
from pathlib import Path
from unittest import mock

HERE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE / "tests"))

import families  # noqa: E402
from backend import legacy, pictures, quota, tracked  # noqa: E402
from backend.http_server import BackEnd  # noqa: E402
from backend.router import API_PREFIX, ROOT_ROUTER, ROUTER, Request  # noqa: E402
from backend.store import GROUPED_KEYS, Store  # noqa: E402
from fakes import InProcess, ManualClock  # noqa: E402

families.load_all()
mall = sys.modules["families.mall"]
live = sys.modules["families.live"]
auth = sys.modules["families.auth"]

SAMPLE_USER = 10001
OTHER_USER = 10002



def own_room(store):
    return {"id": next((r["id"] for r in store.where("live_rooms", user_id=SAMPLE_USER)), 1)}


def own_order(*statuses):
    def find(store):
        found = [o for o in store.where("orders", user_id=SAMPLE_USER) if o["status"] in statuses]
        return {"id": found[-1]["id"] if found else 1}
    return find


# What a route is sent, where an empty body at id 1 would be refused before it changes anything:
# (method, route) -> (path parameters, or what finds them in the store, and the body). Every other
# route is walked with id 1, user 10002 and an empty body.
SENT = {
    ("POST", "/live/rooms/{id:int}/start"): (own_room, {}),
    ("POST", "/live/rooms/{id:int}/stop"): (own_room, {}),
    ("DELETE", "/live/rooms/{id:int}"): (own_room, {}),
    ("POST", "/trade/orders/{id:int}/pay"): (own_order(0), {}),
    ("POST", "/trade/orders/{id:int}/cancel"): (own_order(0), {}),
    ("POST", "/trade/orders/{id:int}/confirm"): (own_order(1, 2), {}),
    ("PUT", "/user/profile"): ({}, {"nickname": "新名字", "bio": "新的简介"}),
    ("POST", "/live/rooms"): ({}, {"title": "我的直播间", "category_id": 1}),
    ("POST", "/live/rooms/{id:int}/danmaku"): ({}, {"content": "来了"}),
    ("POST", "/live/rooms/{id:int}/gift"): ({}, {"gift_id": 1, "count": 1}),
    ("POST", "/game/{id:int}/rating"): ({}, {"rating": 4.5, "content": "好玩"}),
    ("POST", "/content/posts"): ({}, {"title": "标题", "content": "正文"}),
    ("PUT", "/content/posts/{id:int}"): ({"id": 1}, {"title": "改过的标题", "content": "改过的正文"}),
    ("POST", "/content/comments/{id:int}/comments"): ({}, {"content": "一条评论"}),
    ("POST", "/trade/cart"): ({}, {"product_id": 1, "quantity": 1}),
    ("PUT", "/trade/cart/{id:int}"): ({}, {"quantity": 2}),
    ("POST", "/trade/addresses"): ({}, {"name": "张三", "phone": "13800138000", "province": "广东省", "city": "深圳市",
                                        "district": "南山区", "detail": "科技园1号"}),
    ("PUT", "/trade/addresses/{id:int}"): ({}, {"name": "李四", "phone": "13800138000", "province": "广东省",
                                                "city": "深圳市", "district": "南山区", "detail": "科技园2号"}),
    ("POST", "/trade/orders"): ({}, {"items": [{"product_id": 1, "quantity": 1}], "points_used": 10}),
    ("POST", "/trade/orders/{id:int}/refund"): (own_order(1, 2), {"reason": "不想要了"}),
    ("POST", "/trade/coupons/receive"): ({}, {"coupon_id": 2}),
    ("POST", "/message/send"): ({}, {"conversation_id": 1, "content": "你好"}),
    ("POST", "/message/conversation"): ({}, {"partner_id": OTHER_USER}),
    ("POST", "/feedback"): ({}, {"type": "建议", "content": "很好用"}),
    ("POST", "/report/post/{id:int}"): ({}, {"reason": "广告"}),
    ("POST", "/report/user/{id:int}"): ({"id": OTHER_USER}, {"reason": "广告"}),
    ("POST", "/report/comment/{id:int}"): ({}, {"reason": "广告"}),
    ("POST", "/team/create"): ({}, {"title": "一起玩", "content": "来人", "game_id": 1, "max_members": 5}),
    ("POST", "/teams/create"): ({}, {"name": "新战队", "description": "我们的队"}),
    ("POST", "/cs/custom-room/create"): ({}, {"room_name": "房间", "map_name": "Mirage", "game_mode": "竞技",
                                             "max_players": 10}),
    ("POST", "/push/register"): ({}, {"token": "push-token", "device_id": "device-1"}),
    ("PUT", "/notification/settings"): ({}, {"like_notification": 0}),
    ("PUT", "/user/privacy"): ({}, {}),
    ("POST", "/live/rooms/{id:int}/mute"): (own_room, {"user_id": OTHER_USER}),
    ("POST", "/live/rooms/{id:int}/kick"): (own_room, {"user_id": OTHER_USER}),
    ("POST", "/points/exchange"): ({}, {"product_id": 1, "quantity": 1}),
    ("POST", "/points/redeem"): ({}, {"product_id": 1}),
    ("POST", "/vip/subscribe"): ({}, {"package_id": 1}),
    ("POST", "/recharge/orders"): ({}, {"amount_id": 1, "payment_method_id": 1}),
    ("POST", "/recharge/order"): ({}, {"package_id": 1, "payment_method": "1"}),
    ("POST", "/ai-tools/customer-service/session/create"): ({}, {"issue_type": "other"}),
    ("POST", "/ai-tools/companion/session/create"): ({}, {"companion_type": "陪玩"}),
    ("POST", "/invitations"): ({}, {"type": "matchmaking", "target_id": OTHER_USER}),
    ("POST", "/auth/register"): ({}, {"phone": "13900001111", "password": "secret-pass1", "code": "123456"}),
    ("POST", "/auth/login"): ({}, {"phone": "13800138000", "password": "quenvaro2026"}),
    ("POST", "/auth/reset-password"): ({}, {"phone": "13800138000", "password": "quenvaro2026", "code": "123456"}),
    ("PUT", "/user/password"): ({}, {"old_password": "quenvaro2026", "new_password": "quenvaro2026"}),
}
PARAMETERS = {"id": 1, "user_id": OTHER_USER, "pattern": "testsrc2", "file": "index.m3u8", "segment": "seg000.ts",
              "order": "none"}


class Injected(Exception):
    """The failure a test makes a handler meet after its changes."""


def state_of(store):
    """Everything the store holds, as text: two states are equal when their texts are."""
    with store.lock:
        return json.dumps(store._encode({"tables": store.tables, "bags": store._bags,
                                         "sessions": {k: list(v) for k, v in store._sessions.items()}}),
                          ensure_ascii=False, sort_keys=True, default=repr)


def lapse_schedule_sound(store):
    """Whether orders are looked through no later than the first unpaid order the state holds lapses."""
    unpaid = [mall._lapses_at(store, o) for o in store.table("orders") if o.get("status") == 0]
    return mall._DUE.get(store, -math.inf) <= min(unpaid, default=math.inf)


def index_faults(store):
    """The tables whose indexes answer otherwise than reading the table would: a record found by id,
    the records of an owner or parent (in the table's order, or in an order of their own), the
    records whose list holds a value."""
    faults = []
    for name, table in store.tables.items():
        if not isinstance(table, list):
            continue
        records = [r for r in table if isinstance(r, dict)]
        ids = [r.get("id") for r in records]
        for record in records:
            if isinstance(record.get("id"), int) and ids.count(record["id"]) == 1 and \
                    store.find(name, record["id"]) is not record:
                faults.append(f"{name} #{record['id']}")
        for key in GROUPED_KEYS:
            for value in {r[key] for r in records if isinstance(r.get(key), int)}:
                found = store.where(name, **{key: value})
                if [id(r) for r in found] != [id(r) for r in records if r.get(key) == value]:
                    faults.append(f"{name} by {key} {value}")
        # Every index the table keeps now (those the routes made too), as reading the table makes it.
        for (spec, order), index in getattr(table, "_indexes", {}).items():
            for value, run in index.items():
                held = [r for r in records if value in tracked._index_values(spec, r)]
                if order is not None:
                    held.sort(key=order)
                if [id(r) for r in run.records] != [id(r) for r in held]:
                    faults.append(f"{name} by {spec} {value}")
    return faults


def beside_of(store):
    """What the back end keeps beside the tables, bags and sessions, as text: the pictures it draws,
    the renewals it follows, what each account has left of its quotas (as it stands now), the id
    each table gives next, whether the order lapse schedule is sound and the indexes answer as the
    tables read: two states are the same when their texts are."""
    with store.lock:
        now = store.clock()
        left = {}
        quotas = quota._QUOTAS.get(store)
        for (kind, user), account in (quotas.accounts.items() if quotas else ()):
            _, burst, every, _ = quota.QUOTAS[kind]
            standing = (round(min(burst, account.left + max(0.0, now - account.since) / every), 6),
                        account.today if account.day is not None else 0)
            if standing != (burst, 0):  # an account that took nothing is one that was never made
                left[f"{kind} {user}"] = standing
        return json.dumps({"pictures": sorted(store.picture_names), "renewals": sorted(store._renewed),
                           "quotas": left, "next ids": {name: store.next_id(name) for name, table in
                                                        store.tables.items() if isinstance(table, list)},
                           "lapse schedule sound": lapse_schedule_sound(store), "index faults": index_faults(store)},
                          sort_keys=True)


def saved_state_of(store):
    """What the store's database holds, read back as a back end reads it at its start, as text."""
    with store.lock:
        again = Store(HERE / "data", store.base_url)
        again._new_snapshot()
        with mock.patch.object(store.database, "new", False):  # a database made by this run reads too
            again._restore(store.database.load())
    return state_of(again)


class TransactionTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def back_end(self, state=False):
        store = Store(HERE / "data", "http://127.0.0.1:1111", clock=ManualClock())
        store.settings.update(media_dir=str(Path(self.folder.name) / "media"), rtmp="rtmp://127.0.0.1/live")
        if state:
            store.attach(Path(self.folder.name) / "state.sqlite")
            self.addCleanup(store.detach)
        backend = BackEnd(ROUTER, ROOT_ROUTER, store, legacy.load(HERE / "routes"), self.folder.name)
        with store.writing():
            token, _ = store.issue_tokens(SAMPLE_USER)
        return backend, token

    def request(self, backend, route, token):
        parameters, body = SENT.get((route.method, route.path), ({}, {}))
        if callable(parameters):
            with backend.store.lock:
                parameters = parameters(backend.store)
        path = route.path
        for name in route.converters:
            value = parameters.get(name, PARAMETERS.get(name, 1))
            path = path.replace("{" + name + (":int" if route.converters[name] is int else "") + "}", str(value))
            path = path.replace("{" + name + "}", str(value))
        request = Request(route.method, path, "", {"Authorization": f"Bearer {token}",
                                                   "Content-Type": "application/json"},
                          json.dumps(body, ensure_ascii=False).encode() if body else b"")
        if route in ROUTER.routes:
            return backend.answer_api(request, API_PREFIX + path)
        return backend.answer_root(request)

    def walk(self, backend):
        """Every route, asked once made to fail after its changes, then once as it is: the routes
        whose failed request left the state (or what is kept beside it) changed, those whose request
        changed it, and (with a state database) those after whose request the database does not hold
        what the store does: a change the save missed."""
        store = backend.store
        left, wrote, unsaved = [], [], []
        fail_reads = {}
        # Removals last, so that what they remove is there for the routes that use it.
        for route in sorted(ROUTER.routes + ROOT_ROUTER.routes, key=lambda r: r.method == "DELETE"):
            name = f"{route.method} {route.path}"
            with store.writing():
                # A session of its own (a route before may have ended the last: a sign-out, a reset).
                token, _ = store.issue_tokens(SAMPLE_USER)
            before, beside = state_of(store), beside_of(store)
            if route.method == "GET":
                handler = route.handler

                def failing(req, store, handler=handler):
                    handler(req, store)
                    raise Injected(name)
                fail_reads[route] = failing
            with mock.patch.object(route, "handler", fail_reads.get(route, route.handler)), \
                    mock.patch.object(store, "before_save", [mock.Mock(side_effect=Injected(name))]):
                try:
                    self.request(backend, route, token)
                except Injected:
                    pass
            if state_of(store) != before or beside_of(store) != beside:
                left.append(name)
                # What was left is put back by hand, so that each route is judged on its own.
                with store.lock:
                    store.changed()
            before = state_of(store)
            self.request(backend, route, token)
            after = state_of(store)
            if after != before:
                wrote.append(name)
            if store.database is not None and after != saved_state_of(store):
                unsaved.append(name)
        return left, wrote, unsaved

    def test_a_request_that_fails_after_its_changes_leaves_the_state_as_it_was(self):
        for state in (False, True):
            with self.subTest(state=state):
                backend, token = self.back_end(state)
                left, wrote, unsaved = self.walk(backend)
                self.assertEqual(left, [])
                self.assertEqual(unsaved, [])
                # The walk reaches writes of every kind: a new record, a change, a removal, a session.
                for name in ("POST /live/rooms", "POST /game/{id:int}/rating", "PUT /user/profile",
                             "POST /trade/orders", "DELETE /trade/addresses/{id:int}", "POST /auth/login",
                             "POST /auth/register", "POST /live/rooms/{id:int}/kick"):
                    self.assertIn(name, wrote)
                self.assertGreaterEqual(len(wrote), 60, wrote)
                if state:
                    # The file holds what the store holds: nothing a failed request did got in.
                    shown = state_of(backend.store)
                    with backend.store.lock:
                        backend.store.detach()
                    again = Store(HERE / "data", "http://127.0.0.1:1111")
                    again.attach(Path(self.folder.name) / "state.sqlite")
                    self.addCleanup(again.detach)
                    self.assertEqual(state_of(again), shown)

    def test_without_the_undo_the_walk_leaves_changes(self):
        # The walk's own check: with the undo taken away, the failed requests of the routes that
        # write leave their changes.
        backend, token = self.back_end()
        with mock.patch.object(Store, "undo"):
            left, wrote, _ = self.walk(backend)
        self.assertGreaterEqual(len(left), 60, left)
        self.assertIn("POST /live/rooms", left)

    def test_what_a_read_changes_is_saved_and_no_others_failure_takes_it_back(self):
        # A post's read counts its view: that count is the read's own write, saved with it, and a
        # write of another client that fails after it (on the same post) puts back only its own.
        for state in (False, True):
            with self.subTest(state=state):
                backend, token = self.back_end(state)
                store = backend.store
                views = store.get("posts", 2001).get("view_count", 0)
                read = Request("GET", "/content/posts/2001", "", {}, b"")
                self.assertEqual(backend.answer_api(read, API_PREFIX + "/content/posts/2001").status, 200)
                with mock.patch.object(store, "before_save", [mock.Mock(side_effect=Injected("like"))]):
                    like = Request("POST", "/content/posts/2001/like", "", {"Authorization": f"Bearer {token}"}, b"")
                    with self.assertRaises(Injected):
                        backend.answer_api(like, API_PREFIX + "/content/posts/2001/like")
                self.assertEqual(store.get("posts", 2001)["view_count"], views + 1)
                if state:
                    self.assertEqual(state_of(store), saved_state_of(store))
                    store.detach()

    def test_the_failures_the_issue_found_leave_nothing(self):
        # A room whose cover is no text, and a rating whose words are no text, are refused before
        # they are kept, and the lists that show them answer for everyone afterwards.
        backend, token = self.back_end()
        store = backend.store
        for route, body, after in ((("POST", "/live/rooms"), {"title": "房间", "cover_url": 12345}, "/live/rooms"),
                                   (("POST", "/game/1/rating"), {"rating": 4, "content": 7}, "/game/1/ratings")):
            with self.subTest(route=route):
                before = state_of(store)
                request = Request(route[0], route[1], "", {"Authorization": f"Bearer {token}"},
                                  json.dumps(body).encode())
                self.assertEqual(backend.answer_api(request, API_PREFIX + route[1]).status, 400)
                self.assertEqual(state_of(store), before)
                for path in (after, "/live/streams"):
                    reply = backend.answer_api(Request("GET", path, "", {}, b""), API_PREFIX + path)
                    self.assertEqual(reply.status, 200, path)


LAPSE = 60.0
ADDRESS = {"name": "李四", "phone": "13900000000", "province": "广东省", "city": "深圳市", "district": "南山区",
           "detail": "科技园1号"}


class BesideTheStoreTest(unittest.TestCase):
    """Each thing the back end keeps beside the tables, changed by a request that then fails: it is
    put back with the request (or, for a schedule, stays no later than what the tables hold), but
    for the paces that count attempts, which count the attempt that failed by design."""

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.clock = ManualClock()
        self.store = Store(HERE / "data", "http://127.0.0.1:1111", clock=self.clock)
        self.store.settings.update(media_dir=folder.name, order_lapse=LAPSE)
        self.backend = BackEnd(ROUTER, ROOT_ROUTER, self.store, legacy.load(HERE / "routes"), folder.name)
        self.api = InProcess(self.backend)
        self.token = self.api.sign_in(SAMPLE_USER)

    def failing(self, method, path, body=None, token=None, raw=None, headers=None):
        """The request, made to fail once its handler is done (its save fails): its status."""
        with mock.patch.object(self.store, "before_save", [mock.Mock(side_effect=Injected(path))]):
            try:
                if raw is None:
                    return self.api.call(method, path, body, token or self.token)[0]
                request = Request(method, path, "", dict(headers, Authorization=f"Bearer {token or self.token}"), raw)
                return self.backend.answer_api(request, API_PREFIX + path).status
            except Injected:
                return None

    def test_an_order_that_lapses_in_a_request_that_fails_lapses_all_the_same(self):
        # The lapse is undone with the request it was part of; the schedule is not moved past it,
        # so that the next look at the orders lapses it again, and it is never paid.
        other = self.api.sign_in(10002)
        self.assertEqual(self.api.call("POST", "/trade/addresses", ADDRESS, other)[0], 200)
        failures = {
            "its payment (not unpaid any more)": lambda order: self.api.call(
                "POST", f"/trade/orders/{order}/pay", {}, self.token),
            "another user's order of no product": lambda order: self.api.call(
                "POST", "/trade/orders", {"items": [{"product_id": 99999, "quantity": 1}]}, other),
            "another user's read whose save fails": lambda order: (self.failing("GET", "/trade/orders", token=other),
                                                                   None),
        }
        for failure, send in failures.items():
            with self.subTest(failure):
                stock = self.store.get("products", 3)["stock"]
                status, reply = self.api.call("POST", "/trade/orders", {"items": [{"product_id": 3, "quantity": 1}]},
                                              self.token)
                self.assertEqual(status, 200, reply)
                order = reply["data"]["id"]
                self.assertEqual(self.store.get("products", 3)["stock"], stock - 1)
                self.clock.now += LAPSE + 1
                status, _ = send(order)
                self.assertNotEqual(status, 200)
                self.assertTrue(lapse_schedule_sound(self.store))
                self.assertEqual(self.api.call("GET", f"/trade/orders/{order}", token=self.token)[1]["data"]["status"], 4)
                self.assertEqual(self.store.get("products", 3)["stock"], stock)
                status, reply = self.api.call("POST", f"/trade/orders/{order}/pay", {}, self.token)
                self.assertEqual((status, reply["msg"]), (400, "订单不是待付款状态"))

    def test_a_request_that_fails_puts_back_what_it_changed_beside_the_store(self):
        token = self.token
        png = pictures.draw("avatar-upload-16x16")
        upload = (b'--b\r\nContent-Disposition: form-data; name="file"; filename="p.png"\r\n'
                  b"Content-Type: image/png\r\n\r\n" + png + b"\r\n--b--\r\n")
        multipart = {"Content-Type": "multipart/form-data; boundary=b"}

        def refresh_token():
            with self.store.writing():
                return self.store.issue_tokens(SAMPLE_USER)[1]

        def address():
            self.assertEqual(self.api.call("POST", "/trade/addresses", ADDRESS, token)[0], 200)
            return self.store.where("addresses", user_id=SAMPLE_USER)[0]["id"]

        def comment():
            self.assertEqual(self.api.call("GET", "/content/comments/2001/comments", token=token)[0], 200)
            with self.store.writing():
                return self.store.insert("comments", {"post_id": 2001, "user_id": SAMPLE_USER, "content": "评",
                                                      "created_at": self.store.now()})["id"]

        def post_with_comments():
            with self.store.writing():
                post = self.store.insert("posts", {"user_id": SAMPLE_USER, "title": "帖", "status": 1,
                                                   "created_at": self.store.now()})["id"]
                for n in range(12):
                    self.store.insert("comments", {"post_id": post, "user_id": 10002, "content": f"评{n}",
                                                   "created_at": self.store.now()})
            self.assertEqual(self.api.call("GET", f"/content/comments/{post}/comments", token=token)[0], 200)
            return post

        def conversations():
            self.assertEqual(self.api.call("GET", "/message/conversations", token=token)[0], 200)

        # (what is kept, what the request needs made first, the request: it changes what is kept,
        # and then fails)
        rows = [
            ("an account's comments", None,
             lambda _: self.failing("POST", "/content/comments/2001/comments", {"content": "一条评论"})),
            ("an account's posts", None, lambda _: self.failing("POST", "/content/posts", {"title": "标题"})),
            ("an account's messages", None,
             lambda _: self.failing("POST", "/message/send", {"conversation_id": 3001, "content": "你好"})),
            ("an account's uploads", None,
             lambda _: self.failing("POST", "/upload/image", raw=upload, headers=multipart)),
            ("the pictures drawn", lambda: self.api.sign_in(10003),
             lambda other: self.failing("POST", "/live/rooms", {"title": "新房间"}, token=other)),
            ("the renewals followed", refresh_token,
             lambda refresh: self.failing("POST", "/auth/refresh", {"refresh_token": refresh}, token=refresh)),
            ("the ids given", None, lambda _: self.failing("POST", "/trade/cart", {"product_id": 6, "quantity": 1})),
            ("the ids a table emptied gave", lambda: self.api.call("POST", "/trade/cart/clear", {}, token),
             lambda _: self.failing("POST", "/trade/cart", {"product_id": 6, "quantity": 1})),
            ("the indexes", address, lambda address: self.failing("DELETE", f"/trade/addresses/{address}")),
            ("the order of a post's comments", comment,
             lambda comment: self.failing("DELETE", f"/content/comments/{comment}")),
            ("the order of a post's comments, a post taken out", post_with_comments,
             lambda post: self.failing("DELETE", f"/content/posts/{post}")),
            ("the order of a conversation's messages", conversations,
             lambda _: self.failing("POST", "/message/send", {"conversation_id": 3001, "content": "在吗"})),
        ]
        for kept, prepare, fail in rows:
            with self.subTest(kept):
                made = prepare() if prepare else None
                before = beside_of(self.store)
                self.assertIsNone(fail(made), "the request failed after its changes")
                self.assertEqual(beside_of(self.store), before)

    def test_the_paces_that_count_attempts_count_the_failed_one(self):
        # Wrong passwords, and what a user sends into live rooms (through the API or a socket), are
        # held to a pace of attempts: one that fails is one made.
        def guesses():
            return len(auth.guesses(self.store).wrong.get(SAMPLE_USER, {}).get("", []))

        def allowance():
            return round(live._api_allowance(self.store, SAMPLE_USER).left, 6)
        for what, read, fail in (
                ("wrong passwords", guesses,
                 lambda: self.api.call("POST", "/auth/login", {"phone": "13800138000", "password": "wrong-one"})[0]),
                ("danmaku through the API", allowance,
                 lambda: self.failing("POST", "/live/rooms/1/danmaku", {"content": "来了"}))):
            with self.subTest(what):
                before = read()
                self.assertIn(fail(), (None, 400))
                self.assertNotEqual(read(), before)


if __name__ == "__main__":
    unittest.main()
