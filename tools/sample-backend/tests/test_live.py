"""Going live and the live rooms over real HTTP on loopback: the stream key stays the owner's, the
RTMP server's notices start and end a broadcast, the socket's notices are no danmaku, a room keeps
its newest danmaku and a socket cannot send faster than people type."""

import io
import json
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
from backend.http_server import BackEnd, Server  # noqa: E402
from backend.live_socket import SESSION_ENDED, LiveSocket  # noqa: E402
from backend.router import ROOT_ROUTER, ROUTER  # noqa: E402
from backend.store import Store  # noqa: E402
from fakes import FakeConnection, ManualClock  # noqa: E402
from socket_client import LiveSocketClient  # noqa: E402

families.load_all()
live = sys.modules["families.live"]


class LiveServer(unittest.TestCase):
    """A back end on loopback whose clock the test moves."""

    def setUp(self):
        self.media = tempfile.TemporaryDirectory()
        self.clock = ManualClock()
        self.server = Server(0)
        self.store = Store(HERE / "data", self.server.base_url, clock=self.clock)
        self.store.settings.update(media_dir=self.media.name, rtmp="rtmp://127.0.0.1:1935/live", rtmp_hls=True)
        self.server.backend = BackEnd(ROUTER, ROOT_ROUTER, self.store, legacy.load(HERE / "routes"), self.media.name)
        self.log = io.StringIO()
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        with redirect_stderr(self.log):
            self.server.serve_forever()

    def tearDown(self):
        self.server.shutdown()
        self.server.server_close()
        self.media.cleanup()

    def call(self, method, path, body=None, token=None, form=None):
        data = None if body is None else json.dumps(body).encode()
        if form is not None:
            data = form.encode()
        request = urllib.request.Request(self.server.base_url + path, data=data, method=method)
        if token:
            request.add_header("Authorization", f"Bearer {token}")
        try:
            with urllib.request.urlopen(request) as reply:
                status, payload = reply.status, reply.read()
        except urllib.error.HTTPError as error:
            status, payload = error.code, error.read()
        try:
            return status, json.loads(payload)
        except ValueError:
            return status, payload

    def sign_in(self, phone="13800138000", password="quenvaro2026"):
        _, reply = self.call("POST", "/api/v1/auth/login", {"phone": phone, "password": password})
        return reply["data"]["token"]

    def go_live(self, token, **fields):
        _, created = self.call("POST", "/api/v1/live/rooms", dict({"title": "周末开黑"}, **fields), token=token)
        room_id = created["data"]["id"]
        _, started = self.call("POST", f"/api/v1/live/rooms/{room_id}/start", token=token)
        return room_id, started["data"]

    def publish(self, key, path="/rtmp/publish"):
        return self.call("POST", path, form=f"app=live&name={key}")[0]


class LiveTest(LiveServer):

    def test_the_stream_key_leaves_only_in_the_owners_start_reply(self):
        owner = self.sign_in()
        room_id, started = self.go_live(owner)
        key = started["rtmp_url"].rsplit("/", 1)[1]
        self.assertTrue(key)
        self.assertEqual(started["hls_url"], f"{self.server.base_url}/hls/live-room/{room_id}/index.m3u8")

        other = self.call("POST", "/api/v1/auth/register",
                          {"username": "观众甲", "phone": "13900000001", "password": "secret-pass1",
                           "code": "123456"})[1]["data"]["token"]
        replies = []
        for token in (None, other):
            for path in ("/api/v1/live/rooms", f"/api/v1/live/rooms/{room_id}", "/api/v1/live/streams",
                         f"/api/v1/live/streams/{room_id}", "/api/v1/live/following"):
                status, reply = self.call("GET", path, token=token)
                replies.append((path, token is not None, status, json.dumps(reply, ensure_ascii=False)))
        for path, signed_in, status, text in replies:
            with self.subTest(path=path, signed_in=signed_in):
                self.assertNotIn(key, text)
                self.assertNotIn("rtmp_url", text)

        # The published video answers under the room id, never under the key.
        folder = Path(self.media.name) / "hls-live" / key
        folder.mkdir(parents=True)
        (folder / "index.m3u8").write_text("#EXTM3U\n#EXTINF:2.0,\n0.ts\n")
        (folder / "0.ts").write_bytes(b"\x47" * 188)
        self.assertEqual(self.call("GET", f"/hls/live-room/{room_id}/index.m3u8")[0], 200)
        self.assertEqual(self.call("GET", f"/hls/live-room/{room_id}/0.ts")[0], 200)
        for path in (f"/media/hls-live/{key}/index.m3u8", f"/hls/live-room/{room_id}/..%2Fx",
                     f"/hls/live-room/{room_id}/other.txt"):
            with self.subTest(path=path):
                self.assertEqual(self.call("GET", path)[0], 404)

    def test_publishing_takes_only_the_started_rooms_key_once_and_its_end_ends_the_room(self):
        owner = self.sign_in()
        room_id, started = self.go_live(owner)
        key = started["rtmp_url"].rsplit("/", 1)[1]
        for refused in ("", "room1-guess", f"room{room_id}-0000000000000000"):
            with self.subTest(key=refused):
                self.assertEqual(self.publish(refused), 403)
        self.assertEqual(self.publish(key), 200)
        self.assertEqual(self.publish(key), 403, "one publisher at a time")

        self.assertEqual(self.publish(key, "/rtmp/publish_done"), 200)
        room = self.store.find("live_rooms", room_id)
        self.assertEqual(room["status"], 0)
        self.assertNotIn("stream_key", room)
        self.assertEqual(self.publish(key), 403, "the old key is dead")
        self.assertEqual(self.call("GET", f"/hls/live-room/{room_id}/index.m3u8")[0], 404)

    def test_a_started_room_without_a_publisher_goes_off_the_air_after_the_limit(self):
        owner = self.sign_in()
        waiting, _ = self.go_live(owner)
        self.clock.now += live.START_LIMIT - 1
        live.expire_broadcasts(self.store)
        self.assertEqual(self.store.find("live_rooms", waiting)["status"], 1)
        self.clock.now += 2
        live.expire_broadcasts(self.store)
        self.assertEqual(self.store.find("live_rooms", waiting)["status"], 0)

        # A room that is being published stays on until its publisher goes.
        _, started = self.go_live(owner)
        self.assertEqual(self.publish(started["rtmp_url"].rsplit("/", 1)[1]), 200)
        self.clock.now += live.START_LIMIT * 10
        live.expire_broadcasts(self.store)
        self.assertEqual(self.store.find("live_rooms", started["id"])["status"], 1)

    def test_streams_answer_after_a_room_without_a_game(self):
        owner = self.sign_in()
        room_id, _ = self.go_live(owner)
        self.assertNotIn("game_id", self.store.find("live_rooms", room_id))
        for path in ("/api/v1/live/streams", f"/api/v1/live/streams/{room_id}", "/api/v1/live/rooms"):
            with self.subTest(path=path):
                self.assertEqual(self.call("GET", path)[0], 200)

    def test_each_category_files_the_room_under_its_own_name(self):
        # The going-live form's chips are checked against this same list (the form's own tests read
        # it): a room created with a category's id is listed under that category's name.
        owner = self.sign_in()
        categories = self.store.table("live_categories")
        self.assertTrue(categories)
        for category_id, name in ((c["id"], c["name"]) for c in categories):
            with self.subTest(name=name):
                status, created = self.call("POST", "/api/v1/live/rooms", {"title": "周末开黑", "category_id": category_id},
                                            token=owner)
                self.assertEqual(status, 200, created)
                _, detail = self.call("GET", f"/api/v1/live/rooms/{created['data']['id']}", token=owner)
                self.assertEqual(detail["data"]["category_name"], name)

    def test_socket_notices_are_no_danmaku_and_a_follow_follows(self):
        room = next(r for r in self.store.table("live_rooms") if r["user_id"] != 10001)
        viewer = self.store.user(10001)
        connection = FakeConnection(room["id"], viewer)
        received = live._on_frame(self.store)
        before = len(self.store.where("live_danmakus", room_id=room["id"]))
        likes = room.get("like_count", 0)
        for content in ("__FOLLOW__", "__LIKE__", json.dumps({"type": "gift", "room_id": room["id"],
                                                              "gift_name": "火箭", "count": 2})):
            received(connection, {"type": "danmaku", "content": content})
        self.assertEqual(len(self.store.where("live_danmakus", room_id=room["id"])), before)
        self.assertIn((10001, room["user_id"]), live.follows(self.store))
        self.assertEqual(room["like_count"], likes + 1)
        received(connection, {"type": "danmaku", "content": "__UNFOLLOW__"})
        self.assertNotIn((10001, room["user_id"]), live.follows(self.store))

        received(connection, {"type": "danmaku", "content": "主播好强"})
        self.assertEqual(len(self.store.where("live_danmakus", room_id=room["id"])), before + 1)
        # A notice kept before (by an older back end) is not listed either.
        self.store.insert("live_danmakus", {"room_id": room["id"], "user_id": 10001, "content": "__LIKE__",
                                            "type": "text", "created_at": self.store.now()})
        _, history = self.call("GET", f"/api/v1/live/rooms/{room['id']}/danmakus")
        contents = [d["content"] for d in history["data"]]
        self.assertIn("主播好强", contents)
        self.assertFalse([c for c in contents if live.notice_of(c) is not None])

    def test_a_refused_frame_is_answered_to_its_sender_with_the_reason_and_what_it_sent(self):
        room = next(r for r in self.store.table("live_rooms") if r["user_id"] != 10001)
        received = live._on_frame(self.store)
        long_text = "长" * (live.DANMAKU_LIMIT + 1)
        cases = [
            (None, "主播好强", False, "登录后才能发弹幕"),
            (None, "__LIKE__", False, "登录后才能发弹幕"),
            (10001, long_text, False, f"弹幕最多{live.DANMAKU_LIMIT}个字"),
            (10001, "   ", False, "弹幕不能为空"),
            (10001, "主播好强", True, "你已被主播禁言"),
        ]
        # One rule for danmaku, whichever way they come: what the API refuses, the socket refuses
        # with the same words.
        token = self.sign_in()
        for content in ("两行\n弹幕", "换行\u2028弹幕", "\u202e反过来的弹幕", "零宽\u200b弹幕", "\u3164\u3164",
                        "长" * (live.DANMAKU_LIMIT + 1), "响铃\a"):
            status, reply = self.call("POST", f"/api/v1/live/rooms/{room['id']}/danmaku", {"content": content},
                                      token)
            self.assertEqual(status, 400)
            cases.append((10001, content, False, reply["msg"]))
        for user_id, content, muted, reason in cases:
            with self.subTest(content=content[:8], user=user_id, muted=muted):
                with self.store.writing():
                    mutes = self.store.bag("live_mutes", set)
                    mutes.clear()
                    if muted:
                        mutes.add((room["id"], user_id))
                connection = FakeConnection(room["id"], self.store.user(user_id) if user_id else None)
                received(connection, {"type": "danmaku", "content": content})
                self.assertEqual(connection.sent, [{"type": "system", "room_id": room["id"], "content": reason,
                                                    "refused": content}])
        self.store.bag("live_mutes", set).clear()
        # Text that no UTF-8 can hold is neither kept nor sent back.
        connection = FakeConnection(room["id"], self.store.user(10001))
        received(connection, {"type": "danmaku", "content": "坏\ud800字"})
        self.assertEqual(connection.sent, [{"type": "system", "room_id": room["id"], "content": "弹幕含有无效的字符",
                                            "refused": ""}])
        self.assertNotIn("坏\ud800字", [d["content"] for d in self.store.table("live_danmakus")])
        connection = FakeConnection(room["id"], self.store.user(10001))
        received(connection, {"type": "danmaku", "content": "主播好强"})
        self.assertEqual(connection.sent, [])

    def test_only_what_the_server_recorded_is_told_to_the_room(self):
        room = next(r for r in self.store.table("live_rooms") if r["user_id"] != 10001)
        viewer = self.store.user(10001)
        received = live._on_frame(self.store)
        gift = json.dumps({"type": "gift", "room_id": room["id"], "gift_name": "超级火箭", "count": 999})
        likes = room.get("like_count", 0)
        with mock.patch.object(live, "_announce") as told:
            # A gift notice proves no payment: its sender is told so, and the room nothing.
            connection = FakeConnection(room["id"], viewer)
            received(connection, {"type": "danmaku", "content": gift})
            self.assertEqual(connection.sent, [{"type": "system", "room_id": room["id"],
                                                "content": "礼物需付款后才能送出", "refused": gift}])
            # A muted viewer's likes and gifts are not told either. (The test writes as the back end
            # does, in a write: what is changed outside one is put back by the next that fails.)
            with self.store.writing():
                self.store.bag("live_mutes", set).add((room["id"], 10001))
            for content in ("__LIKE__", gift):
                with self.subTest(muted=content[:8]):
                    connection = FakeConnection(room["id"], viewer)
                    received(connection, {"type": "danmaku", "content": content})
                    self.assertEqual(connection.sent[0]["content"], "你已被主播禁言")
            self.assertEqual(told.call_args_list, [])
            self.assertEqual(room.get("like_count", 0), likes)
            # A gift paid for through the API is told, as it was recorded.
            self.store.bag("live_mutes", set).clear()
            token = self.sign_in()
            self.assertEqual(self.call("POST", f"/api/v1/live/rooms/{room['id']}/gift", {"gift_id": 1, "count": 1},
                                       token=token)[0], 200)
            self.assertEqual([call.args[2]["type"] for call in told.call_args_list], ["gift"])

    def test_likes_through_the_api_obey_mute_kick_and_the_sockets_rate(self):
        owner = self.sign_in()
        room_id = self.call("POST", "/api/v1/live/rooms", {"title": "周末开黑"}, token=owner)[1]["data"]["id"]
        viewers = [self.call("POST", "/api/v1/auth/register", {"phone": f"1390000820{n}", "password": "secret-pass1",
                                                               "code": "123456"})[1]["data"]["token"] for n in range(3)]
        muted, kicked, liker = viewers
        for action, token in (("mute", muted), ("kick", kicked)):
            user_id = self.store.authenticate(token)[0]["id"]
            self.assertEqual(self.call("POST", f"/api/v1/live/rooms/{room_id}/{action}", {"user_id": user_id},
                                       token=owner)[0], 200)

        class Room:
            def __init__(self):
                self.sent, self.arrived = [], threading.Semaphore(0)

            def send_to_room(self, room_id, message):
                self.sent.append(message)
                self.arrived.release()
        told = Room()
        self.store.settings["live_socket"] = told
        like = f"/api/v1/live/rooms/{room_id}/like"
        for token, refusal in ((muted, "你已被主播禁言"), (kicked, "你已被移出直播间")):
            with self.subTest(refusal):
                status, reply = self.call("POST", like, token=token)
                self.assertEqual((status, reply["msg"]), (403, refusal))
        # A connection's thread ends a moment after its client has read the answer: those are not
        # counted, every other thread is.
        def threads_beside_connections():
            return sum("process_request_thread" not in thread.name for thread in threading.enumerate())
        threads = threads_beside_connections()
        replies = [self.call("POST", like, token=liker)[0] for _ in range(live.SOCKET_BURST + 20)]
        self.assertEqual(replies, [200] * live.SOCKET_BURST + [429] * 20)
        self.clock.now += 1 / live.SOCKET_RATE
        self.assertEqual(self.call("POST", like, token=liker)[0], 200)
        for _ in range(live.SOCKET_BURST + 1):
            self.assertTrue(told.arrived.acquire(timeout=30))
        self.assertEqual(len(told.sent), live.SOCKET_BURST + 1)
        self.assertEqual({m["username"] for m in told.sent}, {self.store.authenticate(liker)[0]["nickname"]})
        self.assertEqual(self.store.get("live_rooms", room_id)["like_count"], live.SOCKET_BURST + 1)
        self.assertLessEqual(threads_beside_connections(), threads + 1, "one thread tells the rooms")

    def test_a_kicked_viewer_stays_out_for_a_while_and_viewers_count_once(self):
        owner = self.sign_in()
        viewer_token = self.call("POST", "/api/v1/auth/register", {"phone": "13900008181", "password": "secret-pass1",
                                                                    "code": "123456"})[1]["data"]["token"]
        viewer = self.store.authenticate(viewer_token)[0]
        room_id = self.call("POST", "/api/v1/live/rooms", {"title": "周末开黑"}, token=owner)[1]["data"]["id"]
        accepts = live._accepts(self.store)
        self.assertIsNone(accepts(room_id, viewer))
        self.assertEqual(self.call("POST", f"/api/v1/live/rooms/{room_id}/kick", {"user_id": viewer["id"]},
                                   token=owner)[0], 200)
        self.assertEqual(accepts(room_id, viewer), (403, "你已被移出直播间"))
        self.assertIsNone(accepts(room_id, None), "watching without a sign-in, it cannot speak")
        status, reply = self.call("POST", f"/api/v1/live/rooms/{room_id}/danmaku", {"content": "我又来了"},
                                  token=viewer_token)
        self.assertEqual((status, reply["msg"]), (403, "你已被移出直播间"))
        self.clock.now += live.KICKED_FOR
        self.assertIsNone(accepts(room_id, viewer))
        self.assertEqual(self.call("POST", f"/api/v1/live/rooms/{room_id}/danmaku", {"content": "过了一阵"},
                                   token=viewer_token)[0], 200)

        room = self.store.get("live_rooms", room_id)
        steps = [("entries without a sign-in", lambda: [self.call("POST", f"/api/v1/live/rooms/{room_id}/enter")
                                                             for _ in range(20)], 0),
                 ("a viewer entering twice", lambda: [self.call("POST", f"/api/v1/live/streams/{room_id}/enter",
                                                                token=viewer_token) for _ in range(2)], 1),
                 ("another viewer", lambda: self.call("POST", f"/api/v1/live/rooms/{room_id}/enter", token=owner), 2),
                 ("a viewer leaving twice", lambda: [self.call("POST", f"/api/v1/live/rooms/{room_id}/leave",
                                                               token=viewer_token) for _ in range(2)], 1),
                 ("leaving without a sign-in", lambda: self.call("POST", f"/api/v1/live/rooms/{room_id}/leave"), 1)]
        start = room["viewer_count"]
        for what, step, watching in steps:
            with self.subTest(what):
                step()
                self.assertEqual(room["viewer_count"], start + watching)

    def test_a_room_keeps_its_newest_danmaku(self):
        token = self.sign_in()
        room, other = [r["id"] for r in self.store.table("live_rooms")][:2]
        others = self.store.where("live_danmakus", room_id=other)
        with mock.patch.object(live, "DANMAKU_KEPT", 5):
            for n in range(8):
                status, _ = self.call("POST", f"/api/v1/live/rooms/{room}/danmaku", {"content": f"第{n}条"}, token)
                self.assertEqual(status, 200)
        newest = [f"第{n}条" for n in range(3, 8)]
        self.assertEqual([d["content"] for d in self.store.where("live_danmakus", room_id=room)], newest)
        _, history = self.call("GET", f"/api/v1/live/rooms/{room}/danmakus")
        self.assertEqual([d["content"] for d in history["data"]], newest)
        self.assertEqual(self.store.where("live_danmakus", room_id=other), others, "another room keeps its own")

    def test_a_socket_sending_faster_than_people_type_is_held_back(self):
        room = next(r for r in self.store.table("live_rooms") if r["user_id"] != 10001)
        received = live._on_frame(self.store)
        sender = FakeConnection(room["id"], self.store.user(10001))
        before = len(self.store.where("live_danmakus", room_id=room["id"]))
        likes = room.get("like_count", 0)
        for n in range(live.SOCKET_BURST - 1):
            received(sender, {"type": "danmaku", "content": f"刷屏{n}"})
        received(sender, {"type": "danmaku", "content": "__LIKE__"})
        self.assertEqual(sender.sent, [])
        for content in ("太快了", "__LIKE__"):
            received(sender, {"type": "danmaku", "content": content})
        self.assertEqual(sender.sent, [{"type": "system", "room_id": room["id"], "content": "发送太频繁，请稍后再试",
                                        "refused": refused} for refused in ("太快了", "__LIKE__")])
        self.assertEqual(room["like_count"], likes + 1)
        # Another socket is not held back by this one, and this one sends again as time passes.
        other = FakeConnection(room["id"], self.store.user(10002))
        received(other, {"type": "danmaku", "content": "另一个观众"})
        self.clock.now += 1 / live.SOCKET_RATE
        received(sender, {"type": "danmaku", "content": "慢一点"})
        self.assertEqual(len(sender.sent) + len(other.sent), 2)
        contents = [d["content"] for d in self.store.where("live_danmakus", room_id=room["id"])]
        self.assertEqual(len(contents), before + live.SOCKET_BURST + 1)
        self.assertNotIn("太快了", contents)
        self.assertEqual(contents[-2:], ["另一个观众", "慢一点"])


class LiveSocketTest(LiveServer):
    """The room's socket over real connections: who a signed-in socket speaks for is its session's
    user while the session lasts."""

    def setUp(self):
        super().setUp()
        self.socket = LiveSocket(self.store)
        self.socket.accepts, self.socket.on_open, self.socket.on_frame = \
            live._accepts(self.store), live._on_open(self.store), live._on_frame(self.store)
        self.server.backend.live_socket = self.socket
        self.store.settings["live_socket"] = self.socket
        self.room = next(r for r in self.store.table("live_rooms") if r["user_id"] != 10001)["id"]
        self.clients = []

    def tearDown(self):
        # The sockets end before the server stops, so that their last log lines are its own.
        for client in self.clients:
            client.close()
        deadline = time.monotonic() + 30
        while self.socket.busy_rooms() and time.monotonic() < deadline:
            time.sleep(0.01)
        super().tearDown()

    def open_socket(self, token=None):
        client = LiveSocketClient(self.server.server_address[1], self.room, token)
        self.clients.append(client)
        self.assertEqual(client.status, 101)
        self.assertIsNotNone(client.receive_until(lambda m: m["type"] == "system"), "the welcome")
        return client

    def speaks(self, client, words):
        """Whether a danmaku sent on `client` comes back to it, as the room hears it."""
        client.send({"type": "danmaku", "content": words})
        return client.receive_until(lambda m: m.get("content") == words) is not None

    def test_a_socket_that_does_not_read_costs_only_itself(self):
        # A viewer's client that never reads what it is sent, and pings all the while (as one
        # stuck with a full screen would): its room, and another room, are told what happens all
        # the same, and once more waits for it than its queue holds, it is closed.
        self.server.live_socket_timeout = 600  # no time-out ends it: whatever is told, nothing waited for it
        other_room = next(r["id"] for r in self.store.table("live_rooms") if r["id"] != self.room)
        stuck = LiveSocketClient(self.server.server_address[1], self.room, receive_buffer=4096)
        self.clients.append(stuck)
        self.assertEqual(stuck.status, 101)
        beside = self.open_socket()
        elsewhere = LiveSocketClient(self.server.server_address[1], other_room)
        self.clients.append(elsewhere)
        self.assertIsNotNone(elsewhere.receive_until(lambda m: m["type"] == "system"), "the welcome")
        words = "满" * 5000
        for n in range(10000):  # far more than the system's buffers and the socket's queue hold
            stuck.ping()
            with self.store.writing():  # told as every notice is: by the announcing thread, in order
                live._announce(self.store, self.room, {"type": "danmaku", "content": words, "n": n})
                live._announce(self.store, other_room, {"type": "like", "n": n})
            self.assertIsNotNone(beside.receive_until(lambda m: m.get("n") == n), "its own room is told")
            self.assertIsNotNone(elsewhere.receive_until(lambda m: m.get("n") == n), "another room is told")
            if len(self.socket.connections(self.room)) == 1:
                break
        self.assertEqual(self.socket.connections(self.room)[0].user, None)
        self.assertLess(n, 10000, "the socket that does not read is closed")
        self.assertEqual(stuck.until_closed(), 1006, "closed at once, no closing handshake waiting for it")

    def test_only_a_whole_message_is_acted_on(self):
        ended, serve = threading.Event(), self.socket.serve

        def serving(handler, path):
            try:
                return serve(handler, path)
            finally:
                ended.set()
        self.socket.serve = serving
        client = self.open_socket(self.sign_in())
        client.send_in_parts({"type": "danmaku", "content": "分三段发来的一句"}, 3)
        self.assertIsNotNone(client.receive_until(lambda m: m.get("content") == "分三段发来的一句"))
        # A message whose last part never comes is never acted on, whatever its first part holds.
        client.send_in_parts({"type": "danmaku", "content": "没说完"}, 1, end=False)
        client.close()
        self.assertTrue(ended.wait(60), "the socket ended")
        contents = [d["content"] for d in self.store.where("live_danmakus", room_id=self.room)]
        self.assertIn("分三段发来的一句", contents)
        self.assertNotIn("没说完", contents)

    def test_a_sockets_session_ending_closes_it_and_a_renewal_carries_it_on(self):
        account = {"phone": "13800138000", "password": "quenvaro2026"}
        sessions = [self.call("POST", "/api/v1/auth/login", account)[1]["data"] for _ in range(3)]
        elsewhere, changing, renewed = [self.open_socket(s["token"]) for s in sessions]

        # A password changed on one device signs the others out, their sockets too.
        status, _ = self.call("PUT", "/api/v1/user/password", {"old_password": "quenvaro2026",
                                                               "new_password": "changed-pass1"}, sessions[1]["token"])
        self.assertEqual(status, 200)
        self.assertEqual(elsewhere.until_closed(), SESSION_ENDED)
        self.assertEqual(self.call("GET", "/api/v1/user/profile", token=sessions[0]["token"])[0], 401)
        self.assertEqual(self.call("GET", "/api/v1/user/profile", token=sessions[1]["token"])[0], 200)
        self.assertTrue(self.speaks(changing, "改完密码还在"))
        contents = [d["content"] for d in self.store.where("live_danmakus", room_id=self.room)]
        self.assertIn("改完密码还在", contents)
        self.assertEqual(self.call("POST", "/api/v1/auth/logout", token=sessions[1]["token"])[0], 200)
        self.assertEqual(changing.until_closed(), SESSION_ENDED)

        # The third was signed out by the password change as well; a session renewed goes on.
        self.assertEqual(renewed.until_closed(), SESSION_ENDED)
        fresh = self.call("POST", "/api/v1/auth/login", {"phone": "13800138000", "password": "changed-pass1"})[1]["data"]
        client = self.open_socket(fresh["token"])
        self.clock.now += 7200
        _, again = self.call("POST", "/api/v1/auth/refresh", token=fresh["refresh_token"])
        self.assertTrue(self.speaks(client, "续期之后"))
        self.assertEqual(self.call("POST", "/api/v1/auth/logout", token=again["data"]["token"])[0], 200)
        self.assertEqual(client.until_closed(), SESSION_ENDED)
        # An anonymous socket has no session to end.
        anonymous = self.open_socket()
        anonymous.send({"type": "danmaku", "content": "路过"})
        self.assertEqual(anonymous.receive_until(lambda m: m.get("refused") == "路过")["content"], "登录后才能发弹幕")


if __name__ == "__main__":
    unittest.main()
