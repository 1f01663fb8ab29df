"""Every request is one transaction: a request whose handler fails after it changed something,
whatever it raises, leaves the state as it was before it ran, with and without a state database,
for every route of the router. Without the undo the same walk leaves changes behind."""

import json
import sys
import tempfile
import unittest
from pathlib import Path
from unittest import mock

HERE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(HERE))

import families  # noqa: E402
from backend import legacy  # noqa: E402
from backend.http_server import BackEnd  # noqa: E402
from backend.router import API_PREFIX, ROOT_ROUTER, ROUTER, Request  # noqa: E402
from backend.store import Store  # noqa: E402

families.load_all()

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
        store = Store(HERE / "data", "http://127.0.0.1:1111")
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
        whose failed request left the state changed, those whose request changed it, and (with a
        state database) those after whose request the database does not hold what the store does:
        a change the save missed."""
        store = backend.store
        left, wrote, unsaved = [], [], []
        fail_reads = {}
        # Removals last, so that what they remove is there for the routes that use it.
        for route in sorted(ROUTER.routes + ROOT_ROUTER.routes, key=lambda r: r.method == "DELETE"):
            name = f"{route.method} {route.path}"
            with store.writing():
                # A session of its own (a route before may have ended the last: a sign-out, a reset).
                token, _ = store.issue_tokens(SAMPLE_USER)
            before = state_of(store)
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
            if state_of(store) != before:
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


if __name__ == "__main__":
    unittest.main()
