"""What anyone can push, bounded, over real HTTP on loopback: push registrations, made-up settings,
wrong passwords, uploads and danmaku through the API are held to limits a real user never meets,
and a refusal says what was refused; slow work (hashing a password, reading an upload) is done
off the store's lock, so that nobody else waits for it."""

import http.client
import io
import json
import shutil
import sys
import tempfile
import threading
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
from backend import legacy, pictures, quota  # noqa: E402
from backend.http_server import BackEnd, Server  # noqa: E402
from backend.router import ROOT_ROUTER, ROUTER  # noqa: E402
from backend.store import Store  # noqa: E402
from fakes import ManualClock  # noqa: E402

families.load_all()
mall = sys.modules["families.mall"]
auth = sys.modules["families.auth"]
device = sys.modules["families.device"]
live = sys.modules["families.live"]
uploads = sys.modules["families.uploads"]
SAMPLE_ACCOUNT = {"phone": "13800138000", "password": "quenvaro2026"}
PNG = pictures.draw("avatar-upload-16x16")
PICTURES = HERE.parents[1] / "tests" / "fixtures" / "images"


class BoundsTest(unittest.TestCase):
    def setUp(self):
        self.media = tempfile.TemporaryDirectory()
        self.addCleanup(self.media.cleanup)
        self.clock = ManualClock()
        self.server = Server(0)
        self.store = Store(HERE / "data", self.server.base_url, clock=self.clock)
        self.store.settings.update(media_dir=self.media.name)
        self.server.backend = BackEnd(ROUTER, ROOT_ROUTER, self.store, legacy.load(HERE / "routes"), self.media.name)
        thread = threading.Thread(target=self._serve, daemon=True)
        thread.start()
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)

    def _serve(self):
        with redirect_stderr(io.StringIO()):
            self.server.serve_forever()

    def call(self, method, path, body=None, token=None, raw=None, content_type=None):
        data = raw if raw is not None else (None if body is None else json.dumps(body).encode())
        request = urllib.request.Request(self.server.base_url + "/api/v1" + path, data=data, method=method)
        if token:
            request.add_header("Authorization", f"Bearer {token}")
        if content_type:
            request.add_header("Content-Type", content_type)
        try:
            with urllib.request.urlopen(request, timeout=60) as reply:
                return reply.status, json.loads(reply.read())
        except urllib.error.HTTPError as error:
            return error.code, json.loads(error.read())

    def sign_in(self, account=SAMPLE_ACCOUNT):
        return self.call("POST", "/auth/login", account)[1]["data"]["token"]

    def register(self, phone):
        return self.call("POST", "/auth/register", {"phone": phone, "password": "secret-pass1", "code": "123456"})[1][
            "data"]["token"]

    def upload(self, token, data=PNG, path="/upload/image"):
        body = (b'--b\r\nContent-Disposition: form-data; name="file"; filename="p.png"\r\n'
                b"Content-Type: image/png\r\n\r\n" + data + b"\r\n--b--\r\n")
        return self.call("POST", path, token=token, raw=body, content_type="multipart/form-data; boundary=b")

    def read_while(self, gate_entered):
        """A read of the feed answered while a request waits at a gate (`gate_entered` was set)."""
        self.assertTrue(gate_entered.wait(60), "the slow work started")
        status, _ = self.call("GET", "/content/posts?page_size=1")
        return status

    def test_push_registrations_are_bounded_and_say_so(self):
        token = self.sign_in()
        with mock.patch.object(device, "ANONYMOUS_DEVICES", 3), mock.patch.object(device, "DEVICES_PER_USER", 2):
            for n in range(3):
                self.assertEqual(self.call("POST", "/push/register", {"token": f"t{n}", "device_id": f"d{n}"})[0], 200)
            status, reply = self.call("POST", "/push/register", {"token": "t3", "device_id": "d3"})
            self.assertEqual((status, reply["msg"]), (429, "未登录设备的推送注册已满（最多3台），请登录后再注册"))
            # A device registered before may register again; a signed-in user has places of their own.
            self.assertEqual(self.call("POST", "/push/register", {"token": "t0-new", "device_id": "d0"})[0], 200)
            for n in range(2):
                self.assertEqual(self.call("POST", "/push/register", {"token": f"u{n}", "device_id": f"u{n}"}, token)[0],
                                 200)
            status, reply = self.call("POST", "/push/register", {"token": "u2", "device_id": "u2"}, token)
            self.assertEqual((status, reply["msg"]), (429, "该账号注册推送的设备已满（最多2台）"))
        self.assertEqual(len(self.store.bag("push_devices")), 5)
        self.assertEqual(self.call("POST", "/push/register", {"token": "t", "device_id": "d" * 257})[0], 400)

    def test_settings_take_only_their_own_keys(self):
        token = self.sign_in()
        before = self.call("GET", "/notification/settings", token=token)[1]["data"]
        status, reply = self.call("PUT", "/notification/settings", {"like_notification": 1, "made_up_key": 1}, token)
        self.assertEqual((status, reply["msg"]), (400, "没有这项通知设置：made_up_key"))
        self.assertEqual(self.call("GET", "/notification/settings", token=token)[1]["data"], before, "nothing taken")
        self.assertEqual(self.call("PUT", "/notification/settings", dict(before, like_notification=1), token)[0], 200)
        self.assertEqual(self.call("GET", "/notification/settings", token=token)[1]["data"],
                         dict(before, like_notification=1))
        status, reply = self.call("PUT", "/user/privacy", {"show_online_status": False, "made_up": True}, token)
        self.assertEqual((status, reply["msg"]), (400, "没有这项隐私设置：made_up"))
        self.assertEqual(self.call("PUT", "/user/privacy", {"show_online_status": False}, token)[0], 200)

    def call_from(self, address, method, path, body=None, token=None):
        """A request sent from another address of the loopback (another client)."""
        connection = http.client.HTTPConnection("127.0.0.1", self.server.server_address[1], timeout=60,
                                                source_address=(address, 0))
        try:
            headers = {"Content-Type": "application/json"}
            if token:
                headers["Authorization"] = f"Bearer {token}"
            connection.request(method, "/api/v1" + path, json.dumps(body).encode() if body is not None else None,
                               headers)
            reply = connection.getresponse()
            return reply.status, json.loads(reply.read())
        finally:
            connection.close()

    def test_wrong_passwords_lock_out_the_client_that_guessed_not_the_owner(self):
        wrong = dict(SAMPLE_ACCOUNT, password="guess")
        stranger = "127.0.0.2"
        for _ in range(auth.GUESSES):
            self.assertEqual(self.call_from(stranger, "POST", "/auth/login", wrong)[1]["msg"], "手机号或密码错误")
        for what, body in (("a guess", wrong), ("the right password", SAMPLE_ACCOUNT)):
            with self.subTest(what):
                status, reply = self.call_from(stranger, "POST", "/auth/login", body)
                self.assertEqual((status, reply["msg"]), (429, "密码错误次数过多，请15分钟后再试"))
        # The owner's own client signs in and changes the password, however the stranger guesses.
        token = self.sign_in()
        self.assertTrue(token)
        self.assertEqual(self.call("PUT", "/user/password", {"old_password": "quenvaro2026",
                                                             "new_password": "quenvaro2026"}, token)[0], 200)
        # The owner's own wrong guesses count against the owner's client alone, a password change's too.
        for _ in range(auth.GUESSES):
            self.call("POST", "/auth/login", wrong)
        status, _ = self.call("PUT", "/user/password", {"old_password": "quenvaro2026", "new_password": "another-1"},
                              token)
        self.assertEqual(status, 429, "a password change is the same client's guess")
        self.assertEqual(self.call_from("127.0.0.3", "POST", "/auth/login", SAMPLE_ACCOUNT)[0], 200)
        # Another account is not held back, and this one signs in again once the guesses are old.
        self.assertTrue(self.register("13900007171"))
        self.clock.now += auth.GUESS_WINDOW
        self.assertEqual(self.call_from(stranger, "POST", "/auth/login", SAMPLE_ACCOUNT)[0], 200)
        self.assertEqual(self.call("POST", "/auth/login", SAMPLE_ACCOUNT)[0], 200)

    def test_the_owner_signing_in_gives_no_other_client_fresh_guesses(self):
        wrong = dict(SAMPLE_ACCOUNT, password="guess")
        stranger = "127.0.0.2"
        for _ in range(auth.GUESSES - 1):
            self.assertEqual(self.call_from(stranger, "POST", "/auth/login", wrong)[0], 400)
        self.assertEqual(self.call("POST", "/auth/login", SAMPLE_ACCOUNT)[0], 200, "the owner, from its own client")
        self.assertEqual(self.call_from(stranger, "POST", "/auth/login", wrong)[0], 400, "the stranger's last guess")
        status, reply = self.call_from(stranger, "POST", "/auth/login", SAMPLE_ACCOUNT)
        self.assertEqual((status, reply["msg"]), (429, "密码错误次数过多，请15分钟后再试"))

    def test_a_client_registers_a_bounded_number_of_accounts(self):
        def register(address, phone):
            return self.call_from(address, "POST", "/auth/register", {"phone": phone, "password": "secret-pass1",
                                                                      "code": "123456"})
        hashed = mock.Mock(side_effect=auth.hash_password)
        with mock.patch.object(auth, "REGISTRATIONS", 2), mock.patch.object(auth, "hash_password", hashed):
            for phone in ("13900007501", "13900007502"):
                self.assertEqual(register("127.0.0.2", phone)[0], 200)
            users, hashes = len(self.store.table("users")), hashed.call_count
            status, reply = register("127.0.0.2", "13900007503")
            self.assertEqual((status, reply["msg"]), (429, "注册的账号过多，请24小时后再试"))
            self.assertEqual((len(self.store.table("users")), hashed.call_count), (users, hashes),
                             "nothing kept, no password hashed")
            # Another client has its own; one that is refused (a number registered) counts nothing.
            self.assertEqual(register("127.0.0.3", "13900007501")[0], 409)
            for phone in ("13900007503", "13900007504"):
                self.assertEqual(register("127.0.0.3", phone)[0], 200)
            # Once the oldest is a window old, the first client registers again.
            self.clock.now += auth.REGISTRATION_WINDOW
            self.assertEqual(register("127.0.0.2", "13900007505")[0], 200)

    def test_many_clients_guess_no_faster_than_one_each_and_the_owner_still_signs_in(self):
        wrong = dict(SAMPLE_ACCOUNT, password="guess")
        with mock.patch.object(auth, "GUESSES", 2), mock.patch.object(auth, "ACCOUNT_GUESSES", 4):
            for address in ("127.0.0.2", "127.0.0.3"):
                for _ in range(2):
                    self.assertEqual(self.call_from(address, "POST", "/auth/login", wrong)[0], 400)
            # The account took its guesses from all clients: a new client guesses once, then no more.
            self.assertEqual(self.call_from("127.0.0.4", "POST", "/auth/login", wrong)[0], 400)
            status, reply = self.call_from("127.0.0.4", "POST", "/auth/login", SAMPLE_ACCOUNT)
            self.assertEqual((status, reply["msg"]), (429, "密码错误次数过多，请15分钟后再试"))
            self.assertEqual(self.call("POST", "/auth/login", SAMPLE_ACCOUNT)[0], 200, "the owner's client")

    def test_a_reset_by_the_owner_ends_the_lock(self):
        wrong = dict(SAMPLE_ACCOUNT, password="guess")
        for _ in range(auth.GUESSES):
            self.call("POST", "/auth/login", wrong)
        self.assertEqual(self.call("POST", "/auth/login", SAMPLE_ACCOUNT)[0], 429)
        # A reset without the code proves nothing and lifts nothing.
        reset = {"phone": SAMPLE_ACCOUNT["phone"], "password": "new-password-1", "code": "000000"}
        self.assertEqual(self.call("POST", "/auth/reset-password", reset)[1]["msg"], "验证码错误")
        self.assertEqual(self.call("POST", "/auth/login", SAMPLE_ACCOUNT)[0], 429)
        self.assertEqual(self.call("POST", "/auth/reset-password", dict(reset, code="123456"))[0], 200)
        status, reply = self.call("POST", "/auth/login", dict(SAMPLE_ACCOUNT, password="new-password-1"))
        self.assertEqual(status, 200, reply)

    def test_a_device_registered_by_one_account_is_not_taken_by_another(self):
        owner, other = self.sign_in(), self.register("13900007272")
        device_id = {"device_id": "phone-of-the-owner"}
        self.assertEqual(self.call("POST", "/push/register", dict(device_id, token="owners-token"), owner)[0], 200)
        for who, token in (("another account", other), ("no sign-in", None)):
            with self.subTest(who):
                status, reply = self.call("POST", "/push/register", dict(device_id, token="another-token"), token)
                self.assertEqual((status, reply["msg"]), (409, "该设备已由其他账号注册推送"))
        registered = self.store.bag("push_devices")["phone-of-the-owner"]
        self.assertEqual((registered["token"], registered["user_id"]), ("owners-token", 10001))
        # The device itself (its own token) signed in to another account moves with it; its owner may
        # give it a new token.
        self.assertEqual(self.call("POST", "/push/register", dict(device_id, token="owners-token"), other)[0], 200)
        self.assertNotEqual(self.store.bag("push_devices")["phone-of-the-owner"]["user_id"], 10001)
        self.assertEqual(self.call("POST", "/push/register", dict(device_id, token="renewed-token"), other)[0], 200)

    def test_passwords_and_uploads_are_worked_on_off_the_stores_lock(self):
        token = self.sign_in()
        entered, release = threading.Event(), threading.Event()

        def held(real):
            def wait_then(*args, **kwargs):
                entered.set()
                release.wait(60)
                return real(*args, **kwargs)
            return wait_then
        slow = [
            ("a sign-in", "families.auth.password_matches",
             lambda: self.call("POST", "/auth/login", SAMPLE_ACCOUNT)),
            ("a registration", "families.auth.hash_password",
             lambda: self.call("POST", "/auth/register", {"phone": "13900007272", "password": "secret-pass1",
                                                          "code": "123456"})),
            ("a password change", "families.account.hash_password",
             lambda: self.call("PUT", "/user/password", {"old_password": "quenvaro2026",
                                                         "new_password": "quenvaro2026"}, token)),
            ("an upload", "families.uploads._file_part", lambda: self.upload(token)),
        ]
        for what, name, request in slow:
            with self.subTest(what):
                entered.clear()
                release.clear()
                answered = []
                target = sys.modules[name.rsplit(".", 1)[0]]
                attribute = name.rsplit(".", 1)[1]
                with mock.patch.object(target, attribute, held(getattr(target, attribute))):
                    asking = threading.Thread(target=lambda: answered.append(request()))
                    asking.start()
                    try:
                        self.assertEqual(self.read_while(entered), 200)
                    finally:
                        release.set()
                        asking.join(60)
                self.assertEqual(answered[0][0], 200, answered)

    def test_only_a_picture_that_decodes_whole_is_kept(self):
        token = self.sign_in()
        pictures_of = {"png": PNG, "jpg": (PICTURES / "quadrants-progressive.jpg").read_bytes(),
                       "gif": (PICTURES / "rows-interlaced.gif").read_bytes(),
                       "webp": (PICTURES / "half-clear.webp").read_bytes()}
        for kind, picture in pictures_of.items():
            broken = bytearray(picture)
            middle = len(broken) // 2
            broken[middle:middle + 40] = bytes(b ^ 0x5A for b in broken[middle:middle + 40])
            cases = [("whole", picture, 200), ("cut short", picture[:len(picture) * 2 // 3], 400),
                     ("with anything after it", picture + b"<?php system($_GET['c']); ?>" * 10, 400),
                     ("its first bytes alone, then anything", picture[:16] + bytes(range(256)) * 4, 400)]
            if kind != "webp" and shutil.which("ffmpeg"):  # broken inside: found by decoding it whole
                cases.append(("broken inside", bytes(broken), 400))
            for what, data, status in cases:
                with self.subTest(kind=kind, what=what):
                    kept = sorted((Path(self.media.name) / "uploads").rglob("*.*")) \
                        if (Path(self.media.name) / "uploads").exists() else []
                    answered, reply = self.upload(token, data)
                    self.assertEqual(answered, status, reply)
                    now = sorted((Path(self.media.name) / "uploads").rglob("*.*"))
                    if status == 200:
                        self.assertEqual(len(now), len(kept) + 1)
                        self.clock.now += 60  # past the pace at which an account uploads
                    else:
                        self.assertEqual(reply["msg"], "图片已损坏或不完整，无法打开")
                        self.assertEqual(now, kept, "nothing kept")

    def test_uploads_are_held_to_a_quota_per_account(self):
        token, other = self.sign_in(), self.register("13900007373")
        with mock.patch.object(uploads, "UPLOAD_QUOTA", 2 * len(PNG)):
            for _ in range(2):
                self.assertEqual(self.upload(token)[0], 200)
            status, reply = self.upload(token, path="/upload/avatar")
            self.assertEqual((status, reply["msg"]), (429, "上传空间已用完（每个账号最多0MB）"))
            self.assertEqual(self.upload(other)[0], 200)
        kept = list((Path(self.media.name) / "uploads").rglob("*.png"))
        self.assertEqual(len(kept), 3, "a refused picture is not kept")
        self.assertNotIn("/uploads/avatars/", self.store.user(10001)["avatar"])

    def test_what_one_account_adds_is_held_to_a_pace_and_a_day(self):
        kinds = [
            ("comment", "comments", lambda n, token: self.call("POST", "/content/comments/2001/comments",
                                                               {"content": f"评{n}"}, token)),
            ("post", "posts", lambda n, token: self.call("POST", "/content/posts", {"title": f"帖{n}"}, token)),
            ("feedback", "feedback", lambda n, token: self.call("POST", "/feedback",
                                                                {"type": "建议", "content": f"反馈{n}"}, token)),
            ("message", "messages", lambda n, token: self.call("POST", "/message/send",
                                                               {"conversation_id": 3001, "content": f"消息{n}"}, token)),
            ("report", "reports", lambda n, token: self.call("POST", "/report/post/2001", {"reason": f"广告{n}"}, token)),
            ("team", "team_posts", lambda n, token: self.call("POST", "/team/create",
                                                              {"title": f"组队{n}", "max_members": 5}, token)),
            ("upload", None, lambda n, token: self.upload(token)),
        ]
        for kind, table, send in kinds:
            with self.subTest(kind), mock.patch.dict(quota.QUOTAS, {kind: (quota.QUOTAS[kind][0], 2, 10.0, 3)}):
                label = quota.QUOTAS[kind][0]

                def kept():
                    if table is None:
                        return len(list(Path(self.media.name).rglob("*.png")))
                    return len(self.store.table(table))
                before, token = kept(), self.sign_in()
                for n in range(2):
                    self.assertEqual(send(n, token)[0], 200, "two at once")
                status, reply = send(2, token)
                self.assertEqual((status, reply["msg"]), (429, "发送太频繁，请稍后再试"))
                self.clock.now += 10
                self.assertEqual(send(3, token)[0], 200, "then one every ten seconds")
                self.clock.now += 10
                status, reply = send(4, token)
                self.assertEqual((status, reply["msg"]), (429, f"今天的{label}已达上限（每天最多3条）"))
                self.assertEqual(kept(), before + 3, "what was refused is not kept")
                self.clock.now += 24 * 3600
                self.assertEqual(send(5, self.sign_in())[0], 200, "the next day")

    def test_an_account_keeps_a_bounded_number_of_addresses(self):
        token = self.sign_in()
        address = {"name": "张三", "phone": "13800138000", "province": "广东省", "city": "深圳市", "district": "南山区",
                   "detail": "科技园1号"}
        held = len(self.store.where("addresses", user_id=10001))
        with mock.patch.object(mall, "MAX_ADDRESSES", held + 1):
            self.assertEqual(self.call("POST", "/trade/addresses", address, token)[0], 200)
            status, reply = self.call("POST", "/trade/addresses", address, token)
            self.assertEqual((status, reply["msg"]), (400, f"最多保存{held + 1}个收货地址"))
        self.assertEqual(len(self.store.where("addresses", user_id=10001)), held + 1)

    def test_danmaku_through_the_api_are_held_to_what_a_socket_may_send(self):
        token = self.sign_in()
        room = self.store.table("live_rooms")[0]["id"]
        for n in range(live.SOCKET_BURST):
            self.assertEqual(self.call("POST", f"/live/rooms/{room}/danmaku", {"content": f"刷{n}"}, token)[0], 200)
        status, reply = self.call("POST", f"/live/rooms/{room}/danmaku", {"content": "太快"}, token)
        self.assertEqual((status, reply["msg"]), (429, "发送太频繁，请稍后再试"))
        self.assertNotIn("太快", [d["content"] for d in self.store.where("live_danmakus", room_id=room)])
        other = self.register("13900007474")
        self.assertEqual(self.call("POST", f"/live/rooms/{room}/danmaku", {"content": "别人"}, other)[0], 200)
        self.clock.now += 1 / live.SOCKET_RATE
        self.assertEqual(self.call("POST", f"/live/rooms/{room}/danmaku", {"content": "慢一点"}, token)[0], 200)


if __name__ == "__main__":
    unittest.main()
