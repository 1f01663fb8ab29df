"""The back end's own rules, over real HTTP on loopback: the envelope for failures, paging and
filters from the query, who may do what, what the log holds and what the media folder gives out."""

import base64
import collections
import hashlib
import hmac
import io
import json
import re
import socket
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.request
from contextlib import redirect_stderr
from unittest import mock
from pathlib import Path

HERE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(HERE))

import families  # noqa: E402
from backend import common, fields, http_server, legacy, pictures  # noqa: E402
from backend.http_server import BackEnd, Server  # noqa: E402
from backend.live_socket import LiveSocket  # noqa: E402
from backend.router import API_PREFIX, ROOT_ROUTER, ROUTER  # noqa: E402
from backend.store import Store, hash_password, password_matches  # noqa: E402

families.load_all()


class ServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.media = tempfile.TemporaryDirectory()
        cls.server = Server(0)
        cls.store = Store(HERE / "data", cls.server.base_url)
        cls.store.settings.update(media_dir=cls.media.name)
        cls.server.backend = BackEnd(ROUTER, ROOT_ROUTER, cls.store, legacy.load(HERE / "routes"), cls.media.name)
        cls.log = io.StringIO()
        cls.thread = threading.Thread(target=cls._serve, daemon=True)
        cls.thread.start()

    @classmethod
    def _serve(cls):
        with redirect_stderr(cls.log):
            cls.server.serve_forever()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()
        cls.media.cleanup()

    def call(self, method, path, body=None, token=None, raw=False):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.server.base_url + path, data=data, method=method)
        if token:
            request.add_header("Authorization", f"Bearer {token}")
        try:
            with urllib.request.urlopen(request) as reply:
                status, payload = reply.status, reply.read()
        except urllib.error.HTTPError as error:
            status, payload = error.code, error.read()
        return status, payload if raw else json.loads(payload)

    def sign_in(self):
        _, reply = self.call("POST", "/api/v1/auth/login", {"phone": "13800138000", "password": "quenvaro2026"})
        return reply["data"]["token"]

    def test_any_user_id_has_a_page_and_only_users_the_data_holds_are_followed(self):
        token = self.sign_in()
        status, reply = self.call("GET", "/api/v1/user/424242")
        self.assertEqual(status, 200)
        self.assertEqual(reply["data"]["id"], 424242)
        self.assertNotIn("avatar", reply["data"])
        follows = set(common.follows(self.store))
        status, reply = self.call("POST", "/api/v1/social/follow/424242", token=token)
        self.assertEqual((status, reply["msg"]), (404, "用户不存在"))
        self.assertEqual(common.follows(self.store), follows, "a made-up id is not kept")
        self.assertEqual(self.call("DELETE", "/api/v1/social/follow/424242", token=token)[0], 200)
        for method in ("POST", "DELETE"):
            self.assertEqual(self.call(method, "/api/v1/social/follow/10003", token=token)[0], 200)
        self.assertEqual(self.call("POST", "/api/v1/social/follow/10001", token=token)[0], 400)

    def test_another_users_page_and_the_collections_samples_answer(self):
        token = self.sign_in()
        _, own = self.call("GET", "/api/v1/content/user/posts", token=token)
        _, theirs = self.call("GET", "/api/v1/content/user/posts?user_id=10002", token=token)
        self.assertTrue(theirs["data"])
        self.assertTrue(all(p["user"]["id"] == 10002 for p in theirs["data"]))
        self.assertNotEqual([p["id"] for p in own["data"]], [p["id"] for p in theirs["data"]])
        _, stats = self.call("GET", "/api/v1/user/stats?user_id=10002", token=token)
        self.assertEqual(stats["data"]["post_count"], len(self.store.where("posts", user_id=10002)))
        self.assertEqual((stats["data"]["total_points"], stats["data"]["check_in_days"]), (0, 0))
        self.assertEqual(self.call("GET", "/api/v1/user/stats?user_id=x", token=token)[0], 400)
        # The collections screen's fixed samples open real posts.
        for post_id, title in ((1, "王者峡谷上分指南：打野节奏全解析"), (2, "新版本深度解读：英雄平衡调整一览")):
            status, post = self.call("GET", f"/api/v1/content/posts/{post_id}")
            self.assertEqual(status, 200)
            self.assertEqual(post["data"]["title"], title)
            self.assertEqual(self.call("GET", f"/api/v1/content/comments/{post_id}/comments")[0], 200)

    def test_failures_answer_in_the_envelope(self):
        token = self.sign_in()
        cases = [
            ("GET", "/api/v1/no/such/path", None, None, 404, "no route for GET /no/such/path"),
            ("DELETE", "/api/v1/content/posts", None, None, 405, None),
            ("GET", "/api/v1/content/posts/999999", None, None, 404, "帖子不存在"),
            ("GET", "/api/v1/content/posts/abc", None, None, 404, None),
            ("GET", "/api/v1/content/posts?page=0", None, None, 400, "page 从 1 开始"),
            # Numbers are decimal digits (a minus at most), as the client writes them.
            *[("GET", f"/api/v1/content/posts?page={page}", None, None, 400, "参数 page 应为整数")
              for page in ("%2B2", "2_0", "%D9%A1", "1_0", "%202%20", "2.0", "0x2", "9" * 5000)],
            ("GET", "/api/v1/content/posts/%D9%A1", None, None, 404, None),
            ("GET", "/api/v1/content/posts/1_0", None, None, 404, None),
            ("GET", "/api/v1/content/posts?page_size=500", None, None, 400, None),
            ("GET", "/api/v1/user/profile", None, None, 401, "请先登录"),
            ("GET", "/api/v1/content/posts", None, "not-a-token", 401, "登录已过期，请重新登录"),
            ("POST", "/api/v1/auth/login", {"phone": "13800138000", "password": "wrong"}, None, 400, "手机号或密码错误"),
            ("POST", "/api/v1/content/posts", {"content": "no title"}, token, 400, "缺少字段 title"),
            ("POST", "/api/v1/trade/cart", {"product_id": "1", "quantity": 1}, token, 400, "字段 product_id 类型不对"),
            # What a post links to is there.
            ("POST", "/api/v1/content/posts", {"title": "t", "topic_id": -1}, token, 404, "话题不存在"),
            ("POST", "/api/v1/content/posts", {"title": "t", "game_id": 99999999}, token, 404, "游戏不存在"),
            ("POST", "/api/v1/team/create", {"title": "t", "game_id": 0}, token, 404, "游戏不存在"),
            # A number of any size is a bad request, never a fault.
            ("POST", "/api/v1/recharge/order", {"package_id": 0, "amount": 10 ** 400, "payment_method": "1"}, token,
             400, "数字超出范围"),
            ("POST", "/api/v1/content/posts", {"title": "t", "topic_id": 10 ** 4000}, token, 400, "数字超出范围"),
            ("PUT", "/api/v1/content/posts/2001", {"title": "x", "content": "y"}, token, 403, None),
        ]
        for method, path, body, bearer, status, message in cases:
            with self.subTest(f"{method} {path}"):
                got, reply = self.call(method, path, body, bearer)
                self.assertEqual(got, status)
                self.assertEqual(reply["code"], status)
                self.assertNotIn("data", reply)
                if message:
                    self.assertEqual(reply["msg"], message)

    def test_desktop_sign_in_codes_answer_by_their_row_or_their_ending_and_confirm_once(self):
        token = self.sign_in()
        cases = [
            ("cs_qr_demo0001", "confirmed"),
            ("cs_qr_demo0001", "used"),
            ("cs_qr_demoold01", "expired"),
            ("morvexzembra://cs/login?token=abc-expired", "expired"),
            ("zembra://qr/cs?token=xyz-used", "used"),
            ("0123456789abcdef0123456789abcdef", "confirmed"),
            ("0123456789abcdef0123456789abcdef", "used"),
        ]
        for qr_token, status in cases:
            with self.subTest(qr_token):
                got, reply = self.call("POST", "/api/v1/cs/qrcode/confirm", {"qr_token": qr_token}, token)
                self.assertEqual(got, 200)
                self.assertEqual(reply["data"]["status"], status)
        self.assertEqual(self.call("POST", "/api/v1/cs/qrcode/confirm", {"qr_token": " "}, token)[0], 400)
        self.assertEqual(self.call("POST", "/api/v1/cs/qrcode/confirm", {"qr_token": "cs_qr_demo0002"})[0], 401)

    def test_a_password_change_checks_the_old_one_and_takes_the_new_one(self):
        token = self.sign_in()
        cases = [
            ({"old_password": "wrong-one", "new_password": "secret99"}, 400, "原密码错误"),
            ({"old_password": "quenvaro2026", "new_password": "12345"}, 400, "新密码至少6位"),
            ({"old_password": "quenvaro2026", "new_password": "quenvaro2026"}, 200, None),
        ]
        for body, status, message in cases:
            with self.subTest(body["new_password"]):
                got, reply = self.call("PUT", "/api/v1/user/password", body, token)
                self.assertEqual(got, status)
                if message:
                    self.assertEqual(reply["msg"], message)

    def test_ai_assistant_paths_answer_what_their_screens_read(self):
        from families import ai_assistant
        ai_assistant.setup(self.store, None)
        token = self.sign_in()
        _, session = self.call("POST", "/api/v1/ai-tools/companion/session/create", {"companion_type": "writer"}, token)
        jpeg = base64.b64encode(b"\xff\xd8\xff\xe0" + bytes(16)).decode()
        cases = [
            ("/ai/summary", {"text": "长文", "length": "medium"}, ["summary"]),
            ("/ai/polish", {"text": "文本", "tone": "concise"}, ["polished_text"]),
            ("/ai/programming", {"prompt": "排序", "language": "go"}, ["code", "language"]),
            ("/ai/story/generate", {"topic": "龙", "genre": "scifi", "length": "long"}, ["title", "content"]),
            ("/ai/code/assist", {"code": "x", "language": "java", "action": "fix"}, ["result"]),
            ("/ai/emotion/recognize", {"image": jpeg}, ["primary_emotion", "confidence", "emotions"]),
            ("/ai/music/generate", {"theme": "海", "style": "folk", "mood": "calm"}, ["audio_url"]),
            (f"/ai-tools/companion/session/{session['data']['id']}/message", {"content": "你好"}, ["content"]),
            ("/ai-tools/copywriting/generate", {"type": "AI助手", "context": "写一首诗"}, ["content"]),
            ("/ai-tools/data-analysis/analyze", {"game_id": 0, "analysis_type": "performance", "time_range": "week",
                                                 "user_game_data": "731"}, ["summary", "key_moments", "suggestions"]),
            ("/ai-tools/image/generate", {"prompt": "星空", "style": "pixel"}, ["image_url"]),
        ]
        for path, body, keys in cases:
            with self.subTest(path):
                status, reply = self.call("POST", "/api/v1" + path, body, token)
                self.assertEqual(status, 200, reply)
                for key in keys:
                    self.assertIn(key, reply["data"])
                    self.assertTrue(reply["data"][key])
                if path == "/ai-tools/data-analysis/analyze":
                    self.assertIsInstance(reply["data"]["key_moments"], str)
                    self.assertIsInstance(reply["data"]["insights"], list)
        for path, body in [("/ai/emotion/recognize", {"image": "not base64!"}),
                           ("/ai/emotion/recognize", {"image": "aGVsbG8="}),
                           ("/ai/summary", {"text": "x", "length": "huge"})]:
            with self.subTest(f"{path} refused"):
                self.assertEqual(self.call("POST", "/api/v1" + path, body, token)[0], 400)
        _, music = self.call("POST", "/api/v1/ai/music/generate", {"theme": "海", "style": "pop", "mood": "sad"}, token)
        address = music["data"]["audio_url"]
        self.assertTrue(address.startswith(self.server.base_url + "/media/"))
        status, wave = self.call("GET", address[len(self.server.base_url):], raw=True)
        self.assertEqual(status, 200)
        self.assertEqual(wave[:4], b"RIFF")

    def test_an_order_takes_out_of_the_cart_only_what_it_ordered(self):
        token = self.sign_in()
        self.call("POST", "/api/v1/trade/cart", {"product_id": 5, "quantity": 3}, token)
        self.call("POST", "/api/v1/trade/cart", {"product_id": 7, "quantity": 1}, token)
        status, _ = self.call("POST", "/api/v1/trade/orders",
                              {"items": [{"product_id": 5, "quantity": 1}, {"product_id": 7, "quantity": 1}],
                               "points_used": 0}, token)
        self.assertEqual(status, 200)
        _, cart = self.call("GET", "/api/v1/trade/cart", token=token)
        left = {line["product_id"]: line["quantity"] for line in cart["data"]}
        self.assertEqual(left.get(5), 2, "a buy-now of part of a line leaves the rest")
        self.assertNotIn(7, left, "a line ordered whole leaves the cart")

    def test_an_order_takes_no_more_than_the_stock_and_a_pay_order_no_fraction_of_a_cent(self):
        token = self.sign_in()
        mall = sys.modules["families.mall"]
        with self.store.writing():  # a product of which one account may hold the whole stock unpaid
            product = self.store.get("products", 5)
            kept, product["stock"] = product["stock"], mall.MAX_UNPAID_UNITS

        def put_back():
            with self.store.writing():
                self.store.get("products", 5)["stock"] = kept
        self.addCleanup(put_back)
        stock = product["stock"]
        line = {"product_id": 5, "quantity": stock}
        status, reply = self.call("POST", "/api/v1/trade/orders", {"items": [line] * 5}, token)
        self.assertEqual((status, reply["msg"]), (400, f"{product['name']} 库存不足"))
        status, reply = self.call("POST", "/api/v1/trade/orders",
                                  {"items": [{"product_id": 5, "quantity": stock - 1}, {"product_id": 5, "quantity": 1}]},
                                  token)
        self.assertEqual(status, 200, reply)
        self.assertEqual(product["stock"], 0)
        self.call("POST", f"/api/v1/trade/orders/{reply['data']['id']}/cancel", {}, token)
        self.assertEqual(product["stock"], stock)

        cases = [(0.001, "充值金额应在0.01到50000元之间"), (0.0, "充值金额应在0.01到50000元之间"),
                 (12.345, "充值金额最多两位小数"), (0.01, None), (12.34, None)]
        for amount, message in cases:
            with self.subTest(amount=amount):
                status, reply = self.call("POST", "/api/v1/recharge/order",
                                          {"package_id": 0, "payment_method": "2", "amount": amount}, token)
                if message:
                    self.assertEqual((status, reply["msg"]), (400, message))
                    continue
                self.assertEqual(status, 200)
                path = reply["data"]["payUrl"][len(self.server.base_url):]
                self.assertIn(f"¥{amount:.2f}", self.call("GET", path, raw=True)[1].decode())

    def test_paging_and_filters_answer_what_was_asked(self):
        _, first = self.call("GET", "/api/v1/content/posts?page=1&page_size=5")
        _, second = self.call("GET", "/api/v1/content/posts?page=2&page_size=5")
        ids = [p["id"] for p in first["data"]["list"]] + [p["id"] for p in second["data"]["list"]]
        self.assertEqual(len(ids), 10)
        self.assertEqual(len(set(ids)), 10, "pages do not overlap")
        self.assertEqual(first["data"]["total"], second["data"]["total"])
        _, topic = self.call("GET", "/api/v1/content/posts?topic_id=302&page_size=100")
        self.assertTrue(topic["data"]["list"])
        self.assertTrue(all(p["topic_id"] == 302 for p in topic["data"]["list"]))
        _, found = self.call("GET", "/api/v1/search/posts?q=%E6%89%93%E9%87%8E")  # 打野
        self.assertTrue(found["data"])
        self.assertTrue(all("打野" in p["title"] + p["content"] for p in found["data"]))
        _, products = self.call("GET", "/api/v1/trade/products?sort_by=price_asc&page_size=100")
        prices = [p["price"] for p in products["data"]]
        self.assertEqual(prices, sorted(prices))

    def test_a_refresh_token_serves_once(self):
        _, signed_in = self.call("POST", "/api/v1/auth/login", {"phone": "13800138000", "password": "quenvaro2026"})
        refresh = signed_in["data"]["refresh_token"]
        status, renewed = self.call("POST", "/api/v1/auth/refresh", token=refresh)
        self.assertEqual(status, 200)
        self.assertEqual(self.call("GET", "/api/v1/user/profile", token=renewed["data"]["token"])[0], 200)
        self.assertEqual(self.call("POST", "/api/v1/auth/refresh", token=refresh)[0], 401)

    def test_a_sign_out_and_a_password_reset_end_sessions(self):
        def sign_in(phone, password):
            return self.call("POST", "/api/v1/auth/login", {"phone": phone, "password": password})[1]["data"]

        def still_signed_in(session):
            return (self.call("GET", "/api/v1/user/profile", token=session["token"])[0],
                    self.call("POST", "/api/v1/auth/refresh", token=session["refresh_token"])[0])

        phone = "13900008787"
        registration = {"phone": phone, "password": "first-pass", "code": "123456"}
        first = self.call("POST", "/api/v1/auth/register", registration)[1]["data"]
        second, signed_out = sign_in(phone, "first-pass"), sign_in(phone, "first-pass")
        other = sign_in("13800138000", "quenvaro2026")
        self.assertEqual(self.call("POST", "/api/v1/auth/logout", token=signed_out["token"])[0], 200)
        self.assertEqual(still_signed_in(signed_out), (401, 401), "signed out, its refresh token too")
        reset = {"phone": phone, "password": "second-pass", "code": "123456"}
        self.assertEqual(self.call("POST", "/api/v1/auth/reset-password", reset)[0], 200)
        for session in (first, second):
            self.assertEqual(still_signed_in(session), (401, 401), "signed in with the old password")
        self.assertEqual(still_signed_in(other), (200, 200), "another user's session stays")
        self.assertEqual(still_signed_in(sign_in(phone, "second-pass")), (200, 200))

    def test_replies_never_carry_password_hashes_and_the_log_no_secrets(self):
        token = self.sign_in()
        self.call("POST", "/api/v1/message/send", {"conversation_id": 3001, "content": "秘密内容"}, token)
        for path in ("/api/v1/user/profile", "/api/v1/user/10001", "/api/v1/search/users?q=%E5%A4%9C"):
            _, reply = self.call("GET", path, token=token)
            self.assertNotIn("password", json.dumps(reply))
        log = self.log.getvalue()
        self.assertIn("POST /api/v1/message/send 200", log)
        for secret in (token, "quenvaro2026", "秘密内容", "13800138000"):
            self.assertNotIn(secret, log)

    def test_others_are_shown_a_users_profile_and_only_the_user_their_personal_data(self):
        personal = {"phone", "email", "real_name", "birthday", "verified_at"}
        mine = self.sign_in()
        theirs = self.call("POST", "/api/v1/auth/register", {"phone": "13900005151", "password": "other-pass1",
                                                              "code": "123456"})[1]["data"]["token"]
        self.call("POST", "/api/v1/social/follow/10001", token=theirs)
        self.call("POST", "/api/v1/social/follow/10002", token=mine)

        def users(reply, path):
            data = reply["data"]
            return {"/api/v1/search?q=%E5%A4%9C": lambda: data["users"]}.get(path, lambda: data)()
        shown_to_others = [
            ("/api/v1/user/10001", None), ("/api/v1/user/10001", theirs),
            ("/api/v1/search/users?q=%E5%A4%9C", None), ("/api/v1/search?q=%E5%A4%9C", theirs),
            ("/api/v1/social/followers", mine), ("/api/v1/social/followings", mine), ("/api/v1/social/followings", theirs),
        ]
        for path, token in shown_to_others:
            with self.subTest(path, signed_in=token is not None):
                status, reply = self.call("GET", path, token=token)
                self.assertEqual(status, 200)
                found = users(reply, path)
                for user in found if isinstance(found, list) else [found]:
                    self.assertTrue(user.get("nickname"))
                    self.assertEqual(personal & user.keys(), set(), user)
        # The user is shown their own, signed in.
        own = [self.call("GET", "/api/v1/user/profile", token=mine)[1]["data"],
               self.call("GET", "/api/v1/user/10001", token=mine)[1]["data"],
               self.call("POST", "/api/v1/auth/login", {"phone": "13800138000", "password": "quenvaro2026"})[1]["data"]]
        for reply in own:
            self.assertEqual(reply["phone"], "13800138000")
            self.assertEqual(personal - reply.keys(), set())

    def test_a_pay_page_is_shown_only_at_its_own_address(self):
        token = self.sign_in()
        _, made = self.call("POST", "/api/v1/recharge/order", {"package_id": 0, "payment_method": "2", "amount": 88.0},
                            token)
        _, vip = self.call("POST", "/api/v1/vip/purchase", {"plan_id": 1}, token)
        for address, order_id in ((made["data"]["payUrl"], made["data"]["orderId"]),
                                  (vip["data"]["pay_url"], vip["data"]["order_id"])):
            with self.subTest(address):
                path = address[len(self.server.base_url):]
                self.assertEqual(path, f"/pay/{'recharge' if order_id.startswith('W') else 'vip'}/{order_id}")
                status, page = self.call("GET", path, raw=True)
                self.assertEqual(status, 200)
                self.assertIn("¥", page.decode())
                # The order's day and number alone, as the next in line would be guessed, show nothing.
                guessed = path.split("-")[0]
                status, page = self.call("GET", guessed, raw=True)
                self.assertEqual(status, 404)
                self.assertNotIn("¥", page.decode())

    def test_media_gives_out_pictures_and_nothing_outside_its_folder(self):
        status, picture = self.call("GET", "/media/pictures/avatar-10001.png", raw=True)
        self.assertEqual(status, 200)
        self.assertTrue(picture.startswith(b"\x89PNG\r\n\x1a\n"))
        for path in ("/media/pictures/..%2F..%2Fetc%2Fpasswd.png", "/media/../../../etc/passwd",
                     "/media/pictures/UPPER.png", "/media/%2e%2e/%2e%2e/etc/hostname"):
            with self.subTest(path):
                self.assertEqual(self.call("GET", path, raw=True)[0], 404)

    def test_published_streams_stay_hidden_however_the_path_is_spelt_and_odd_paths_are_bad_requests(self):
        published = Path(self.media.name) / "hls-live" / "room1-secretkey"
        published.mkdir(parents=True)
        (published / "index.m3u8").write_text("#EXTM3U\n")
        (Path(self.media.name) / "notes.txt").write_text("served")
        for path in ("/media/hls-live/room1-secretkey/index.m3u8", "/media/./hls-live/room1-secretkey/index.m3u8",
                     "/media/%2e/hls-live/room1-secretkey/index.m3u8", "/media//hls-live/room1-secretkey/index.m3u8",
                     "/media/pictures/../hls-live/room1-secretkey/index.m3u8",
                     "/media/pictures/%2e%2e/hls-live/room1-secretkey/index.m3u8", "/media/hls-live/",
                     "/media/uploads/../hls-live/room1-secretkey/./index.m3u8"):
            with self.subTest(path):
                status, body = self.call("GET", path, raw=True)
                self.assertEqual(status, 404)
                self.assertNotIn(b"EXTM3U", body)
        self.assertEqual(self.call("GET", "/media/./notes.txt", raw=True), (200, b"served"))
        for path in ("/media/notes.txt%00.png", "/media/" + "a" * 300 + ".png", "/media/" + "a/" * 1500,
                     "/api/v1/content/posts%00", "/media/pictures/%0d%0aSet-Cookie:x.png"):
            with self.subTest(path[:40]):
                status, reply = self.call("GET", path)
                self.assertEqual((status, reply["msg"]), (400, "bad path"))
        self.assertNotIn("Traceback", self.log.getvalue())

    def test_every_address_in_the_seed_points_at_the_back_end(self):
        # Every media address of the seed is in a field that holds media addresses, and so is read
        # with this run's address.
        self.assertNotIn("{media}", json.dumps(self.store.tables, ensure_ascii=False))
        for address in re.findall(r'https?://[^"]+', json.dumps(self.store.tables, ensure_ascii=False)):
            # Links meant for a browser (banners, ads) are the only others.
            if not address.startswith("https://example.com/"):
                self.assertTrue(address.startswith(self.server.base_url), address)


    # ---- hostile requests ------------------------------------------------------------------------
    def raw_exchange(self, data, wait_for_close=True):
        """Sends raw bytes on a fresh connection; everything received until the server closes (or 5 s)."""
        with socket.create_connection(("127.0.0.1", self.server.server_address[1]), timeout=5) as connection:
            connection.sendall(data)
            received = b""
            try:
                while True:
                    chunk = connection.recv(65536)
                    if not chunk:
                        return received, True
                    received += chunk
                    if not wait_for_close and b"\r\n\r\n" in received:
                        return received, False
            except socket.timeout:
                return received, False
            except ConnectionResetError:
                return received, True  # closed with some of what was sent unread

    def test_a_body_whose_end_cannot_be_told_is_refused_and_never_read_as_the_next_request(self):
        smuggled = b"GET /api/v1/content/posts HTTP/1.1\r\nHost: x\r\n\r\n"
        body = b'{"phone": "13800138000", "password": "quenvaro2026"}'
        cases = [
            ("chunked", b"Transfer-Encoding: chunked\r\n", b"0\r\n\r\n", 413),
            ("too large", b"Content-Length: 99999999999\r\n", b"", 413),
            ("more digits than any number", b"Content-Length: " + b"9" * 5000 + b"\r\n", b"", 413),
            ("another coding", b"Transfer-Encoding: gzip\r\nContent-Length: %d\r\n" % len(body), body, 501),
            ("a coding before chunks", b"Transfer-Encoding: gzip, chunked\r\n", b"0\r\n\r\n", 501),
            ("two lengths that differ", b"Content-Length: %d\r\nContent-Length: 2\r\n" % len(body), body, 400),
        ]
        # A length that is no plain decimal number, which int() would read all the same (as the
        # length of the body sent, or of a part of it).
        cases += [(f"a length of {length!r}", f"Content-Length: {length}\r\n".encode(), body, 400)
                  for length in (f"+{len(body)}", "2_0", "0x2", "-2", f"{len(body)}.0", "\u0662", "")]
        for name, head, sent, status in cases:
            with self.subTest(name):
                received, closed = self.raw_exchange(b"POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\n" + head +
                                                     b"\r\n" + sent + smuggled)
                self.assertTrue(received.startswith(b"HTTP/1.1 %d" % status), received[:40])
                self.assertNotIn(b'"token"', received, "nothing of it acted on")
                self.assertEqual(received.count(b"HTTP/1.1 "), 1, "nothing after the refused one is answered")
                self.assertTrue(closed)
        # The same length given twice is one length.
        received, _ = self.raw_exchange(b"POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
                                        b"Content-Length: %d\r\nContent-Length: %d\r\n\r\n" % (len(body), len(body)) + body)
        self.assertTrue(received.startswith(b"HTTP/1.1 200"), received[:40])

    def test_a_body_shorter_than_its_length_is_never_acted_on(self):
        token = self.sign_in()
        kept = len(self.store.where("comments", post_id=1))
        body = json.dumps({"content": "只到了一半的评论"}).encode()
        with socket.create_connection(("127.0.0.1", self.server.server_address[1]), timeout=30) as connection:
            connection.sendall(f"POST /api/v1/content/comments/1/comments HTTP/1.1\r\nHost: x\r\n"
                               f"Authorization: Bearer {token}\r\nContent-Type: application/json\r\n"
                               f"Content-Length: {len(body) + 10}\r\n\r\n".encode() + body)
            connection.shutdown(socket.SHUT_WR)  # the rest never comes
            self.assertTrue(answered(connection).startswith(b"HTTP/1.1 408"))
        self.assertEqual(len(self.store.where("comments", post_id=1)), kept, "nothing kept")

    def test_a_head_past_its_bound_is_refused_before_it_is_held(self):
        bound = http_server.MAX_HEAD_BYTES
        line = b"GET /api/v1/content/posts HTTP/1.1\r\n"
        # The headers sent to a byte past the bound, and no end: the answer comes before the rest
        # would; and a request line longer than the bound.
        lines = b"".join(b"X-Part-%04d: %s\r\n" % (n, b"v" * 80) for n in range(bound // 80))
        cases = [("one long header", (line + b"X-Long: " + b"v" * bound)[:bound + 1]),
                 ("many headers", (line + lines)[:bound + 1]),
                 ("a long request line", b"GET /api/v1/content/posts?q=" + b"a" * bound + b" HTTP/1.1\r\n")]
        for name, head in cases:
            with self.subTest(name):
                received, closed = self.raw_exchange(head)
                self.assertTrue(received.startswith(b"HTTP/1.1 431"), received[:40])
                self.assertTrue(closed)
        # A head of the bound itself is answered.
        end = b"Connection: close\r\n\r\n"
        head = line + b"X-Long: " + b"v" * (bound - len(line) - len(b"X-Long: \r\n") - len(end)) + b"\r\n" + end
        self.assertEqual(len(head), bound)
        self.assertTrue(self.raw_exchange(head)[0].startswith(b"HTTP/1.1 200"))
        self.assertIn("(a head past its bound) 431", self.log.getvalue())

    def test_a_form_is_taken_only_by_the_upload_routes_after_the_sign_in(self):
        token = self.sign_in()
        form = (b'--b\r\nContent-Disposition: form-data; name="file"; filename="p.png"\r\n'
                b"Content-Type: image/png\r\n\r\n" + pictures.draw("avatar-upload-16x16") + b"\r\n--b--\r\n")

        def send(method, path, bearer, body=b""):
            # A form's head promising the largest body a form may have, and the body sent only when given.
            length = len(body) or http_server.MAX_BODY_BYTES
            head = (f"{method} {path} HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                    f"Content-Length: {length}\r\nConnection: close\r\n")
            if bearer:
                head += f"Authorization: Bearer {bearer}\r\n"
            received, closed = self.raw_exchange(head.encode() + b"\r\n" + body)
            return int(received.split(b" ", 2)[1]) if received else 0, closed

        paths = [(route, API_PREFIX + route.path) for route in ROUTER.routes] + [(route, route.path) for route in ROOT_ROUTER.routes]
        for route, path in paths:
            path = re.sub(r"\{\w+:int\}", "1", re.sub(r"\{\w+\}", "x", path))
            for bearer in (token, None):
                with self.subTest(f"{route.method} {route.path}", signed_in=bearer is not None):
                    if route.form and bearer:
                        self.assertEqual(send(route.method, path, bearer, form)[0], 200)
                        continue
                    status = 401 if route.auth == "required" and bearer is None else 415
                    self.assertEqual(send(route.method, path, bearer), (status, True), "answered at once, unread")
        for path in ("/api/v1/no/such/path", "/api/v1/app/version", "/media/pictures/avatar-10001.png", "/nowhere"):
            with self.subTest(path):
                self.assertEqual(send("POST", path, token), (415, True))

    def test_a_request_is_asked_for_its_body_only_once_it_may_send_it(self):
        token = self.sign_in()
        expecting = (b"POST /api/v1/content/comments/1/comments HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                     b"Content-Type: application/json\r\nConnection: close\r\n")
        for name, head, status in (("no sign-in", b"Content-Length: 30\r\n", 401),
                                   ("a body no field could hold", b"Authorization: Bearer " + token.encode() +
                                    b"\r\nContent-Length: 99999999\r\n", 413)):
            with self.subTest(name):
                received, closed = self.raw_exchange(expecting + head + b"\r\n")
                self.assertTrue(received.startswith(b"HTTP/1.1 %d" % status), received[:40])
                self.assertTrue(closed)
        body = json.dumps({"content": "先问再发"}).encode()
        with socket.create_connection(("127.0.0.1", self.server.server_address[1]), timeout=30) as connection:
            connection.sendall(expecting + b"Authorization: Bearer " + token.encode() +
                               b"\r\nContent-Length: %d\r\n\r\n" % len(body))
            self.assertEqual(connection.recv(4096), b"HTTP/1.1 100 Continue\r\n\r\n")
            connection.sendall(body)
            self.assertTrue(answered(connection).startswith(b"HTTP/1.1 200"))

    def test_a_body_larger_than_its_fields_could_hold_is_refused_unread(self):
        token = self.sign_in().encode()
        # Feedback of any fields a client may send holds well under its bound: a body past it (the
        # nested numbers of a flood) is refused from its length alone, unread, and nothing is kept.
        kept = len(self.store.table("feedback"))
        length = str(fields.JSON_BODY_BYTES + 1).encode()
        received, closed = self.raw_exchange(b"POST /api/v1/feedback HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                                             token + b"\r\nContent-Type: application/json\r\nContent-Length: " +
                                             length + b"\r\n\r\n{")
        self.assertTrue(received.startswith(b"HTTP/1.1 413"), received[:40])
        self.assertTrue(closed)
        self.assertEqual(len(self.store.table("feedback")), kept)
        # A route with a field of its own that holds more takes a body as large as that field.
        receipt = "A" * (1024 * 1024 + 1)
        status, reply = self.call("POST", "/api/v1/recharge/orders/1/iap-verify", {"receipt": receipt},
                                  token.decode())
        self.assertEqual((status, reply["msg"]), (400, "收据最多1048576个字"))

    def test_who_asks_is_checked_before_the_body_is_read(self):
        # The client promises a large body and sends none: the 401 comes at once, and the
        # connection closes.
        received, closed = self.raw_exchange(b"POST /api/v1/user/recharge HTTP/1.1\r\nHost: x\r\n"
                                             b"Content-Type: application/json\r\nContent-Length: 1000000\r\n\r\n")
        self.assertTrue(received.startswith(b"HTTP/1.1 401"), received[:40])
        self.assertTrue(closed)

    def test_deeply_nested_json_is_a_bad_request(self):
        deep = "[" * 100000 + "]" * 100000
        reply = None
        request = urllib.request.Request(self.server.base_url + "/api/v1/auth/login", data=deep.encode(), method="POST")
        try:
            urllib.request.urlopen(request)
            status = 200
        except urllib.error.HTTPError as error:
            status, reply = error.code, json.loads(error.read())
        self.assertEqual(status, 400)
        self.assertEqual(reply["msg"], "请求体不是有效的 JSON")

    def test_text_no_utf8_can_hold_is_refused_and_every_reader_still_answers(self):
        token = self.sign_in()
        for path, body in (("/content/comments/1/comments", {"content": "坏\ud800字"}),
                           ("/content/posts", {"title": "标题", "content": "\udc80"}),
                           ("/user/profile", {"nickname": "x", "bio": ["\ud83d"]})):
            with self.subTest(path):
                status, reply = self.call("PUT" if path == "/user/profile" else "POST", "/api/v1" + path, body, token)
                self.assertEqual((status, reply["msg"]), (400, "请求体含有无效的字符"))
        # A pair of surrogates spells one character: that is text like any other.
        status, reply = self.call("POST", "/api/v1/content/comments/1/comments", {"content": "笑\ud83d\ude00"}, token)
        self.assertEqual((status, reply["data"]["content"]), (200, "笑😀"))
        for path in ("/api/v1/content/comments/1/comments", "/api/v1/content/posts", "/api/v1/search?q=%E7%AC%91"):
            with self.subTest(path):
                self.assertEqual(self.call("GET", path)[0], 200)

    def test_odd_receipts_are_bad_requests_and_recharge_credits_nothing_by_itself(self):
        token = self.sign_in()
        self.store.settings.update(receipt_key="development-key", bundle_id="com.example.sample")
        _, balance = self.call("GET", "/api/v1/user/balance", token=token)
        status, reply = self.call("POST", "/api/v1/user/recharge", {"amount": 100.0, "pay_method": "alipay"}, token=token)
        self.assertEqual(status, 200)
        self.assertEqual(reply["data"]["balance"], balance["data"]["balance"], "no coins without a verified payment")

        def receipt(purchases, signature=None):
            payload = json.dumps({"bundle_id": "com.example.sample", "purchases": purchases})
            signed = hmac.new(b"development-key", payload.encode(), hashlib.sha256).hexdigest()
            text = json.dumps({"payload": payload, "signature": signature or signed})
            return base64.b64encode(text.encode()).decode()

        product = "com.morvexzembra.coin.6"
        cases = [
            ("a signature with non-ASCII characters", receipt([{"transaction_id": "t-1", "product_id": product}], "签名"),
             "收据签名无效"),
            ("purchase dates of mixed kinds", receipt([{"transaction_id": "t-2", "product_id": product, "purchase_date_ms": 1},
                                                       {"transaction_id": "t-3", "product_id": product,
                                                        "purchase_date_ms": "2"}]), "收据格式不正确"),
            ("a payload nested too deep", base64.b64encode(json.dumps(
                {"payload": "[" * 100000 + "]" * 100000,
                 "signature": hmac.new(b"development-key", ("[" * 100000 + "]" * 100000).encode(),
                                       hashlib.sha256).hexdigest()}).encode()).decode(), "收据格式不正确"),
        ]
        for name, text, message in cases:
            with self.subTest(name):
                _, order = self.call("POST", "/api/v1/recharge/orders", {"amount_id": 1, "payment_method_id": 1}, token=token)
                status, reply = self.call("POST", f"/api/v1/recharge/orders/{order['data']['id']}/iap-verify",
                                          {"receipt": text}, token=token)
                self.assertEqual(status, 400)
                self.assertEqual(reply["msg"], message)

    def test_a_store_purchase_credits_its_yuan_and_its_bonus_coins_at_a_hundred_a_yuan(self):
        # The balance is money; a package's bonus is coins, each a hundredth of a yuan, as the
        # packages sell them.
        token = self.sign_in()
        self.store.settings.update(receipt_key="development-key", bundle_id="com.example.sample")

        def receipt(transaction, product):
            payload = json.dumps({"bundle_id": "com.example.sample",
                                  "purchases": [{"transaction_id": transaction, "product_id": product}]})
            signature = hmac.new(b"development-key", payload.encode(), hashlib.sha256).hexdigest()
            return base64.b64encode(json.dumps({"payload": payload, "signature": signature}).encode()).decode()

        cases = [("no bonus", 1, "com.morvexzembra.coin.6", 600), ("8 coins on top", 3, "com.morvexzembra.coin.68", 6808)]
        for name, amount_id, product, coins in cases:
            with self.subTest(name):
                _, before = self.call("GET", "/api/v1/user/balance", token=token)
                _, order = self.call("POST", "/api/v1/recharge/orders", {"amount_id": amount_id, "payment_method_id": 1},
                                     token=token)
                status, paid = self.call("POST", f"/api/v1/recharge/orders/{order['data']['id']}/iap-verify",
                                         {"receipt": receipt(f"credit-{amount_id}", product)}, token=token)
                self.assertEqual(status, 200, paid)
                _, after = self.call("GET", "/api/v1/user/balance", token=token)
                self.assertEqual(round((after["data"]["balance"] - before["data"]["balance"]) * 100), coins)

    def test_pictures_are_made_only_for_names_the_data_uses(self):
        self.assertEqual(self.call("GET", "/media/pictures/avatar-made-up-name-123.png", raw=True)[0], 404)
        self.assertFalse((Path(self.media.name) / "pictures" / "avatar-made-up-name-123.png").exists())
        address = self.store.picture("cover-room-77")
        self.assertEqual(self.call("GET", address[len(self.server.base_url):], raw=True)[0], 200)


class ConnectionErrorTest(unittest.TestCase):
    def test_a_client_going_away_prints_nothing_and_other_errors_their_traceback(self):
        server = Server(0)
        self.addCleanup(server.server_close)
        cases = [
            (ConnectionResetError(104, "Connection reset by peer"), False),
            (BrokenPipeError(32, "Broken pipe"), False),
            (ValueError("a fault of the back end"), True),
        ]
        for error, printed in cases:
            with self.subTest(error=type(error).__name__):
                output = io.StringIO()
                with redirect_stderr(output):
                    try:
                        raise error
                    except Exception:
                        server.handle_error(None, ("127.0.0.1", 40000))
                self.assertEqual("Traceback" in output.getvalue(), printed, output.getvalue())


class ConnectionLimitTest(unittest.TestCase):
    """Idle clients can neither hold a thread for ever nor take every thread: past the cap a newcomer
    takes the place of a connection waiting for a request (one that has sent none first, the
    oldest first), else of one whose request is still coming in from an address holding at least
    two more places than the newcomer's, and is closed at once only when neither is there; an idle
    connection is closed after the socket time-out (which the log does not tell: it holds a line per
    request).

    The test waits for what the server did, never for a stretch of time: the server's calls that
    change its places are counted as they return (by their client's address), and the test waits
    for the count it needs. (A count, not a state: the server passes through states on its way,
    such as none waiting between a place given up and its newcomer taken in.)"""

    def setUp(self):
        patches = [mock.patch.object(http_server, "MAX_CONNECTIONS", 2), mock.patch.object(http_server.Handler, "timeout", 1.0)]
        for patch in patches:
            patch.start()
            self.addCleanup(patch.stop)
        self.media = tempfile.TemporaryDirectory()
        self.addCleanup(self.media.cleanup)
        self.server = Server(0)
        store = Store(HERE / "data", self.server.base_url)
        store.settings.update(media_dir=self.media.name)
        self.server.backend = BackEnd(ROUTER, ROOT_ROUTER, store, legacy.load(HERE / "routes"), self.media.name)
        self.log = io.StringIO()
        self.calls = collections.Counter()  # (what, client address, result) -> times
        self.coming_in = set()  # connections whose request line is in and whose thread goes on
        self.changed = threading.Condition()
        self.count_calls()
        thread = threading.Thread(target=self._serve, daemon=True)
        thread.start()
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)

    def _serve(self):
        with redirect_stderr(self.log):
            self.server.serve_forever()

    def count_calls(self):
        """Counts the server's calls that change its places as they return, in `calls`, and notes
        in `coming_in` the connections whose request line it took, until their threads end."""
        server = self.server
        taking, serving, ending = server.process_request, server.serving_request, server.process_request_thread
        waiting = server.waiting_for_request
        address_of = {}  # socket -> the address of its client

        def told(what, result=None):
            connection = getattr(server._held, "connection", None)
            with self.changed:
                self.calls[what, address_of.get(connection.sock) if connection else None, result] += 1
                if what == "serving" and result:
                    self.coming_in.add(connection)
                elif what == "ended":
                    self.coming_in.discard(connection)
                self.changed.notify_all()

        def process_request(request, address):
            address_of[request] = address[0]
            try:
                return taking(request, address)
            finally:
                with self.changed:
                    self.calls["accepted", address[0], None] += 1
                    self.changed.notify_all()

        def serving_request():
            result = serving()
            told("serving", result)
            return result

        def waiting_for_request():
            waiting()
            told("waiting")

        def process_request_thread(request, address):
            try:
                return ending(request, address)
            finally:
                told("ended")
        self.address_of = address_of
        server.process_request, server.serving_request = process_request, serving_request
        server.waiting_for_request, server.process_request_thread = waiting_for_request, process_request_thread

    def until(self, what, condition):
        """Waits until `condition()` holds, checked at each call the server makes (a bound of a
        minute only for a server that never gets there)."""
        with self.changed:
            self.assertTrue(self.changed.wait_for(condition, timeout=60), what)

    def connect(self, address="127.0.0.1"):
        connection = socket.create_connection(("127.0.0.1", self.server.server_address[1]), timeout=30,
                                              source_address=(address, 0))
        self.addCleanup(connection.close)
        return connection

    def ask(self, connection):
        """What the server answers a request on `connection`: b"" when it closed it unanswered."""
        try:
            connection.sendall(b"GET /api/v1/content/posts HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
        except OSError:
            pass  # closed already: what was said is read all the same
        return answered(connection)

    @mock.patch.object(http_server.Handler, "timeout", 600.0)
    def test_a_newcomer_takes_the_place_of_one_waiting_and_past_busy_ones_is_closed(self):
        here = "127.0.0.1"
        # Nothing sent, and a request line half sent: both wait for a request.
        idle = [self.connect() for _ in range(2)]
        idle[1].sendall(b"G")
        self.assertTrue(self.ask(self.connect()).startswith(b"HTTP/1.1 200"))
        self.assertEqual(answered(idle[0]), b"", "the oldest gave its place")
        self.assertTrue(still_open(idle[1]))
        # Connections serving a request (their bodies half sent) keep their places: a newcomer past
        # them is closed at once. (The answered connection's thread, and that of the one whose place
        # it took, end first: then one place is free.)
        self.until("two threads ended", lambda: self.calls["ended", here, None] == 2)
        served = self.calls["serving", here, True]
        busy = [self.connect() for _ in range(2)]
        for connection in busy:
            connection.sendall(b"POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{")
        self.assertEqual(answered(idle[1]), b"", "the second took the place of the one waiting")
        self.until("both requests coming in", lambda: self.calls["serving", here, True] == served + 2)
        self.assertEqual(self.ask(self.connect()), b"", "closed unanswered")
        # Once they are answered, their places wait for their next requests, and are taken.
        for connection in busy:
            connection.sendall(b" " * 99)
            self.assertIn(b"HTTP/1.1 400", connection.recv(4096))
        self.until("both wait for their next requests", lambda: len(self.server._waiting) == 2)
        self.assertTrue(self.ask(self.connect()).startswith(b"HTTP/1.1 200"))

    @mock.patch.object(http_server.Handler, "timeout", 600.0)
    def test_one_address_holding_every_place_with_requests_it_never_ends_keeps_no_other_out(self):
        # Every place is taken by connections of one address whose heads never end, each of which,
        # once closed, comes back at once (as drip-feeding clients do).
        dripper, others = "127.0.0.2", ("127.0.0.3", "127.0.0.4")
        stopped, dripping, lock = threading.Event(), set(), threading.Lock()

        def drip():
            while not stopped.is_set():
                connection = socket.socket()
                with lock:
                    dripping.add(connection)
                try:
                    connection.bind((dripper, 0))
                    connection.connect(("127.0.0.1", self.server.server_address[1]))
                    connection.sendall(b"POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nX-Slow: ")
                    if not stopped.is_set():
                        answered(connection)  # until the server closes it: then it comes back
                except OSError:
                    pass  # refused at once: it comes back
                with lock:
                    dripping.discard(connection)
                connection.close()
        drippers = [threading.Thread(target=drip, daemon=True) for _ in range(http_server.MAX_CONNECTIONS + 1)]
        for thread in drippers:
            thread.start()

        def stop():
            stopped.set()
            with lock:
                for connection in dripping:
                    try:
                        connection.shutdown(socket.SHUT_RDWR)
                    except OSError:
                        pass  # not connected yet: it sees `stopped` once it is
            for thread in drippers:
                thread.join()
        self.addCleanup(stop)

        def every_place_dripping():
            holding = [c for c in self.coming_in if self.address_of[c.sock] == dripper and not c.handed_over]
            return len(holding) == http_server.MAX_CONNECTIONS
        # Another client is served each time it asks, from one address or another; the places it
        # took go back to the drippers in between.
        for round_, address in enumerate(others * 3):
            with self.subTest(round=round_):
                self.until("every place held by a request of the dripping address coming in", every_place_dripping)
                self.assertTrue(self.ask(self.connect(address)).startswith(b"HTTP/1.1 200"))
        self.assertNotIn("/auth/login", self.log.getvalue(), "nothing of theirs was acted on")

    def test_a_request_that_is_all_in_keeps_its_place_until_it_is_answered(self):
        # Both places serve requests of one address whose handlers wait at a gate: a newcomer of
        # another address is closed at once, and both are answered once the gate opens.
        route, _ = ROUTER.find("GET", "/content/posts")
        entered, gate = threading.Semaphore(0), threading.Event()
        self.addCleanup(gate.set)

        def held(req, store, handler=route.handler):
            entered.release()
            gate.wait(60)
            with store.lock:
                return handler(req, store)
        with mock.patch.object(route, "handler", held), mock.patch.object(route, "locked", False):
            held_requests = [self.connect("127.0.0.2") for _ in range(2)]
            for connection in held_requests:
                connection.sendall(b"GET /api/v1/content/posts HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
            for _ in held_requests:
                self.assertTrue(entered.acquire(timeout=60), "both handlers run")
            self.assertEqual(self.ask(self.connect("127.0.0.3")), b"", "closed unanswered")
            gate.set()
            for connection in held_requests:
                self.assertTrue(answered(connection).startswith(b"HTTP/1.1 200"))

    @mock.patch.object(http_server.Handler, "timeout", 600.0)
    @mock.patch.object(http_server, "REQUEST_DEADLINE", 0.5)
    def test_requests_sent_a_byte_at_a_time_are_cut_off_at_their_deadline(self):
        # Every place serves a request whose head comes a byte at a time, far slower than the
        # deadline and for far longer than it; each read is quick, so no read's time-out ends them.
        stopped = threading.Event()
        self.addCleanup(stopped.set)
        slow = [self.connect() for _ in range(2)]

        def drip(connection, head):
            connection.sendall(head)
            for _ in range(600):
                if stopped.wait(0.05):
                    return
                try:
                    connection.sendall(b"X")
                except OSError:
                    return
        heads = [b"POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nX-Slow: ",
                 b"POST /api/v1/auth/login HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n{"]
        dripping = [threading.Thread(target=drip, args=(c, h), daemon=True) for c, h in zip(slow, heads)]
        for thread in dripping:
            thread.start()
        self.until("both requests coming in", lambda: self.calls["serving", "127.0.0.1", True] == 2)
        # Once their deadline passed, each is answered 408 and closed (long before they would have
        # sent it all), and another client is served.
        for connection in slow:
            received = b""
            while chunk := connection.recv(4096):
                received += chunk
            self.assertTrue(received.startswith(b"HTTP/1.1 408"), received[:100])
        deadline = time.monotonic() + 30
        answered = b""
        while not answered.startswith(b"HTTP/1.1 200") and time.monotonic() < deadline:
            answered = self.ask(self.connect())
        self.assertTrue(answered.startswith(b"HTTP/1.1 200"), answered[:100])
        self.assertNotIn("/auth/login 200", self.log.getvalue(), "nothing they sent was acted on")

    def test_idle_connections_of_one_client_keep_no_other_waiting(self):
        # As many places as the back end has, and no time-out during the test: whoever is answered
        # is answered because an idle connection gave its place, not because one timed out.
        with mock.patch.object(http_server, "MAX_CONNECTIONS", 64), \
                mock.patch.object(http_server.Handler, "timeout", 600.0):
            server = Server(0)
            server.backend = self.server.backend
            threading.Thread(target=server.serve_forever, daemon=True).start()
            self.addCleanup(server.server_close)
            self.addCleanup(server.shutdown)
            port = server.server_address[1]
            idle = []
            for _ in range(70):
                connection = socket.create_connection(("127.0.0.1", port), timeout=30)
                self.addCleanup(connection.close)
                idle.append(connection)
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/health", timeout=60) as reply:
                self.assertEqual(reply.status, 200)
            # The oldest gave their places, to the idle ones past the 64th and to the other client;
            # the newest 63 still hold theirs.
            closed = [n for n, connection in enumerate(idle) if not still_open(connection)]
            self.assertEqual(closed, list(range(7)))

    def test_a_connection_kept_open_after_its_request_leaves_one_line(self):
        connection = self.connect()
        connection.sendall(b"GET /api/v1/content/posts HTTP/1.1\r\nHost: x\r\n\r\n")
        received = b""
        while chunk := connection.recv(65536):  # the answer, then the close after the time-out
            received += chunk
        self.assertTrue(received.startswith(b"HTTP/1.1 200"))
        self.assertEqual(self.log.getvalue().splitlines(), ["[sample-backend] GET /api/v1/content/posts 200"])


def answered(connection):
    """What the server sent on `connection` until it closed it (b"" when it closed it unanswered,
    whether or not what was sent on it was read first)."""
    received = b""
    try:
        while chunk := connection.recv(65536):
            received += chunk
    except ConnectionResetError:
        pass  # closed with what the client sent unread
    return received


def still_open(connection):
    """Whether the server has not closed `connection` (nothing to read, and no end either)."""
    timeout = connection.gettimeout()
    connection.settimeout(0)
    try:
        return connection.recv(1, socket.MSG_PEEK) != b""
    except BlockingIOError:
        return True
    except OSError:
        return False
    finally:
        connection.settimeout(timeout)


class LiveSocketPlacesTest(unittest.TestCase):
    """Live sockets have places of their own, those without a sign-in apart from the signed-in
    ones: however many clients open, API requests are served; past their caps (and a user's own) a
    newcomer is refused, and a quiet one is closed after its time-out, which frees its place."""

    def setUp(self):
        patches = [mock.patch.object(http_server, "MAX_CONNECTIONS", 2),
                   mock.patch.object(http_server, "MAX_ANONYMOUS_SOCKETS", 2),
                   mock.patch.object(http_server, "MAX_SIGNED_IN_SOCKETS", 3),
                   mock.patch.object(http_server, "MAX_SOCKETS_PER_USER", 2)]
        for patch in patches:
            patch.start()
            self.addCleanup(patch.stop)
        self.media = tempfile.TemporaryDirectory()
        self.addCleanup(self.media.cleanup)
        self.server = Server(0)
        self.store = Store(HERE / "data", self.server.base_url)
        self.store.settings.update(media_dir=self.media.name)
        self.server.backend = BackEnd(ROUTER, ROOT_ROUTER, self.store, legacy.load(HERE / "routes"), self.media.name)
        self.server.backend.live_socket = LiveSocket(self.store)
        thread = threading.Thread(target=self._serve, daemon=True)
        thread.start()
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)

    def _serve(self):
        with redirect_stderr(io.StringIO()):
            self.server.serve_forever()

    def connect(self):
        connection = socket.create_connection(("127.0.0.1", self.server.server_address[1]), timeout=10)
        self.addCleanup(connection.close)
        return connection

    def wait_for_api_places(self):
        """A connection the server has answered and closed (a request, a refused socket, one that
        moved to the sockets' places) gives its API place back as its thread ends, a moment after
        the client has read the close: waits until every place is back before the next request."""
        deadline = time.monotonic() + 10
        while len(self.server._placed) > 0 and time.monotonic() < deadline:
            time.sleep(0.01)

    def open_socket(self, token=None):
        """A live socket's opening; its status line's code."""
        self.wait_for_api_places()
        connection = self.connect()
        lines = ["GET /ws/live/1 HTTP/1.1", "Host: x", "Upgrade: websocket", "Connection: Upgrade",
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

    def ask(self, path="/api/v1/content/posts"):
        self.wait_for_api_places()
        connection = self.connect()
        connection.sendall(f"GET {path} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n".encode())
        received = b""
        while chunk := connection.recv(65536):
            received += chunk
        return received

    def open_when_free(self, token=None):
        """Opens a socket once a place is free (a closed one frees its place as its thread ends); the
        connection, or None past a bound."""
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            connection, status = self.open_socket(token)
            if status == 101:
                return connection
            self.assertIn(status, (429, 503))
            time.sleep(0.05)
        return None

    def api_answers_twice_at_once(self):
        self.wait_for_api_places()
        waiting = [self.connect() for _ in range(2)]
        for connection in waiting:
            connection.sendall(b"GET /api/v1/content/posts HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
        for connection in waiting:
            received = b""
            while chunk := connection.recv(65536):
                received += chunk
            self.assertTrue(received.startswith(b"HTTP/1.1 200"), received[:100])

    def test_anonymous_sockets_never_keep_the_api_from_answering(self):
        held = []
        for _ in range(2):
            connection, status = self.open_socket()
            self.assertEqual(status, 101)
            held.append(connection)
        # Both API places are free: two requests at once are answered.
        self.api_answers_twice_at_once()
        # A third socket without a sign-in finds no place of its own; a signed-in one is no
        # anonymous socket.
        self.assertEqual(self.open_socket()[1], 503)
        login = json.loads(self.ask_login())
        self.assertEqual(self.open_socket(login["data"]["token"])[1], 101)

    def test_signed_in_sockets_never_keep_the_api_from_answering_and_a_user_holds_few(self):
        sample = json.loads(self.ask_login())["data"]["token"]
        other = json.loads(self.post("/api/v1/auth/register", {"phone": "13900006464", "password": "secret-pass1",
                                                               "code": "123456"}))["data"]["token"]
        held = []
        for who, token, status in (("sample", sample, 101), ("sample", sample, 101), ("sample", sample, 429),
                                   ("other", other, 101), ("other", other, 503)):
            connection, answered = self.open_socket(token)
            self.assertEqual(answered, status, who)
            held.append(connection)
        self.api_answers_twice_at_once()

    def test_a_newcomer_takes_the_place_of_a_user_holding_two_more(self):
        sample = json.loads(self.ask_login())["data"]["token"]
        other, third = [json.loads(self.post("/api/v1/auth/register", {"phone": phone, "password": "secret-pass1",
                                                                       "code": "123456"}))["data"]["token"]
                        for phone in ("13900006565", "13900006666")]
        held = {}
        for who, token in (("sample first", sample), ("sample second", sample), ("other", other)):
            held[who], status = self.open_socket(token)
            self.assertEqual(status, 101, who)
        # Every signed-in place is taken: the sample user, who holds two more than the newcomer,
        # gives up its oldest socket, which is told to come back later.
        held["third"], status = self.open_socket(third)
        self.assertEqual(status, 101)
        received = b""
        while b"\x88" not in received:
            chunk = held["sample first"].recv(4096)
            self.assertTrue(chunk, "the close frame")
            received += chunk
        frame = received[received.index(b"\x88"):]
        while len(frame) < 4:
            frame += held["sample first"].recv(4096)
        self.assertEqual(int.from_bytes(frame[2:4], "big"), http_server.SOCKET_MOVED)
        # Now each holds one: nobody holds two more than another, and a newcomer waits its turn.
        self.assertEqual(self.open_socket(other)[1], 503)

    def test_a_quiet_socket_is_closed_and_frees_its_place(self):
        self.server.live_socket_timeout = 0.5
        for signed_in in (False, True):
            with self.subTest(signed_in=signed_in):
                token = json.loads(self.ask_login())["data"]["token"] if signed_in else None
                quiet = [self.open_when_free(token) for _ in range(2)]
                for connection in quiet:
                    self.assertIsNotNone(connection)
                    connection.settimeout(30)
                    while connection.recv(4096):
                        pass  # what the socket says, then its end
                self.assertIsNotNone(self.open_when_free(token))

    def ask_login(self):
        return self.post("/api/v1/auth/login", {"phone": "13800138000", "password": "quenvaro2026"})

    def post(self, path, fields):
        """A POST of `fields` as JSON; the reply's body."""
        body = json.dumps(fields).encode()
        self.wait_for_api_places()
        connection = self.connect()
        connection.sendall(f"POST {path} HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: application/json\r\n"
                           .encode() + f"Content-Length: {len(body)}\r\n\r\n".encode() + body)
        received = b""
        while chunk := connection.recv(65536):
            received += chunk
        return received.split(b"\r\n\r\n", 1)[1]


class OptionsTest(unittest.TestCase):
    def test_times_that_are_no_positive_number_of_seconds_are_refused_at_the_start(self):
        server = sys.modules.get("server") or __import__("server")
        for option in ("--order-lapse", "--token-lifetime", "--live-start-limit", "--live-interval"):
            for value in ("0", "-1", "nan", "inf", "-inf", "soon", ""):
                with self.subTest(option=option, value=value):
                    told = io.StringIO()
                    with redirect_stderr(told), self.assertRaises(SystemExit) as ended:
                        server.main(["--port", "0", f"{option}={value}"])
                    self.assertEqual(ended.exception.code, 2)
                    self.assertIn(f"{value!r} is not a positive number of seconds", told.getvalue())
        self.assertEqual(server.seconds("0.5"), 0.5)

    def test_a_port_that_is_taken_or_none_is_said_so_at_the_start(self):
        server = sys.modules.get("server") or __import__("server")
        with socket.socket() as holder:
            holder.bind(("127.0.0.1", 0))
            holder.listen()
            taken = holder.getsockname()[1]
            told = io.StringIO()
            with redirect_stderr(told):
                self.assertEqual(server.main(["--port", str(taken)]), 2)
            self.assertEqual(told.getvalue(), f"[sample-backend] port {taken} is taken by another program: start "
                                              "with another --port\n")
        for value in ("65536", "-1", "http"):
            with self.subTest(value):
                told = io.StringIO()
                with redirect_stderr(told), self.assertRaises(SystemExit) as ended:
                    server.main(["--port", value])
                self.assertEqual(ended.exception.code, 2)
                self.assertIn(f"{value!r} is no port (0 to 65535)", told.getvalue())


class PasswordTest(unittest.TestCase):
    def test_hashes_are_salted_and_checked(self):
        first, second = hash_password("secret12"), hash_password("secret12")
        self.assertNotEqual(first, second)
        self.assertTrue(password_matches("secret12", first))
        self.assertFalse(password_matches("secret13", first))
        self.assertFalse(password_matches("secret12", None))
        self.assertFalse(password_matches("secret12", "plain-text"))


if __name__ == "__main__":
    unittest.main()
