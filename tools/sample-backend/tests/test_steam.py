"""The Steam stand-ins: the OpenID provider's sign-in, its check_authentication, the Web API's
player summaries, and the bind route that accepts only an assertion the provider signed."""

import io
import json
import sys
import tempfile
import threading
import unittest
import urllib.error
import urllib.request
from contextlib import redirect_stderr
from pathlib import Path
from urllib.parse import parse_qsl, urlencode, urlsplit

HERE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(HERE))

import families  # noqa: E402
from backend import legacy  # noqa: E402
from backend.http_server import BackEnd, Server  # noqa: E402
from backend.router import ROOT_ROUTER, ROUTER  # noqa: E402
from backend.store import Store  # noqa: E402

families.load_all()

RETURN_TO = "http://127.0.0.1:38917/steam/callback?state=S-1"
WEB_API_KEY = "0123456789ABCDEF"


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


class SteamStandInTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.media = tempfile.TemporaryDirectory()
        cls.server = Server(0)
        cls.store = Store(HERE / "data", cls.server.base_url)
        cls.store.settings.update(media_dir=cls.media.name, steam_web_api_key=WEB_API_KEY, steam_openid_key="ab" * 32,
                                  steam_return_to=RETURN_TO.split("?")[0])
        cls.server.backend = BackEnd(ROUTER, ROOT_ROUTER, cls.store, legacy.load(HERE / "routes"), cls.media.name)
        cls.log = io.StringIO()
        cls.thread = threading.Thread(target=cls._serve, daemon=True)
        cls.thread.start()
        cls.opener = urllib.request.build_opener(NoRedirect)

    @classmethod
    def _serve(cls):
        with redirect_stderr(cls.log):
            cls.server.serve_forever()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()
        cls.media.cleanup()

    def fetch(self, method, path, data=None, token=None, content_type="application/json"):
        request = urllib.request.Request(self.server.base_url + path, data=data, method=method)
        if data is not None:
            request.add_header("Content-Type", content_type)
        if token:
            request.add_header("Authorization", f"Bearer {token}")
        try:
            with self.opener.open(request) as reply:
                return reply.status, reply.headers, reply.read()
        except urllib.error.HTTPError as error:
            return error.code, error.headers, error.read()

    def sign_in(self):
        body = json.dumps({"phone": "13800138000", "password": "quenvaro2026"}).encode()
        return json.loads(self.fetch("POST", "/api/v1/auth/login", body)[2])["data"]["token"]

    def login_query(self, **extra):
        return urlencode({"openid.ns": "http://specs.openid.net/auth/2.0", "openid.mode": "checkid_setup",
                          "openid.return_to": RETURN_TO, "openid.realm": RETURN_TO.split("?")[0],
                          "openid.identity": "http://specs.openid.net/auth/2.0/identifier_select",
                          "openid.claimed_id": "http://specs.openid.net/auth/2.0/identifier_select", **extra})

    def assertion(self, return_to=RETURN_TO, realm=None):
        """The callback query the provider sends the browser back with."""
        query = self.login_query(sample_login="1", **{"openid.return_to": return_to,
                                                      "openid.realm": realm or return_to.split("?")[0]})
        status, headers, _ = self.fetch("GET", "/openid/login?" + query)
        self.assertEqual(status, 302)
        location = headers["Location"]
        self.assertTrue(location.startswith(return_to))
        return urlsplit(location).query

    def check(self, query):
        fields = dict(parse_qsl(query, keep_blank_values=True))
        fields["openid.mode"] = "check_authentication"
        return self.fetch("POST", "/openid/login", urlencode(fields).encode(),
                          content_type="application/x-www-form-urlencoded")[2].decode()

    def bind(self, token, assertion, steam_id="76561198000000001", **figures):
        body = {"steam64_id": steam_id, "steam_name": "夜行者", **figures}
        body = {k: v for k, v in body.items() if v is not None}
        if assertion is not None:
            body["openid_assertion"] = assertion
        status, _, payload = self.fetch("POST", "/api/v1/cs/steam/bind", json.dumps(body).encode(), token)
        return status, json.loads(payload)

    def test_the_login_page_signs_in_as_the_sample_account(self):
        status, _, page = self.fetch("GET", "/openid/login?" + self.login_query())
        self.assertEqual(status, 200)
        self.assertIn("以示例账号登录", page.decode())
        for bad in ({"openid.mode": "checkid_immediate"}, {"openid.return_to": "javascript:alert(1)"},
                    {"openid.return_to": "http://evil.example/cb"}):
            self.assertEqual(self.fetch("GET", "/openid/login?" + self.login_query(**bad))[0], 400, bad)

        fields = dict(parse_qsl(self.assertion()))
        self.assertEqual(fields["state"], "S-1", "the return address's own query stays")
        self.assertEqual(fields["openid.mode"], "id_res")
        self.assertEqual(fields["openid.op_endpoint"], self.server.base_url + "/openid/login")
        self.assertEqual(fields["openid.claimed_id"], self.server.base_url + "/openid/id/76561198000000001")
        self.assertEqual(fields["openid.identity"], fields["openid.claimed_id"])
        self.assertEqual(set(fields["openid.signed"].split(",")),
                         {"op_endpoint", "claimed_id", "identity", "return_to", "response_nonce", "assoc_handle"})

    def test_check_authentication_confirms_a_signed_answer_once(self):
        query = self.assertion()
        tampered = query.replace("76561198000000001", "76561198000000002")
        self.assertIn("is_valid:false", self.check(tampered))
        self.assertIn("is_valid:true", self.check(query))
        self.assertIn("is_valid:false", self.check(query), "a nonce is confirmed once")

    def test_bind_takes_only_a_signed_fresh_assertion_for_that_account(self):
        token = self.sign_in()
        query = self.assertion()
        self.assertIn("is_valid:true", self.check(query), "the client's own check does not spend the bind")
        for name, assertion, steam_id in (
            ("no assertion", None, "76561198000000001"),
            ("another account", query, "76561198000000002"),
            ("tampered", query.replace("76561198000000001", "76561198000000002"), "76561198000000002"),
            ("forged signature", query.replace("openid.sig=", "openid.sig=AAAA"), "76561198000000001"),
        ):
            status, reply = self.bind(token, assertion, steam_id)
            self.assertEqual(status, 400, name)
            self.assertEqual(reply["code"], 400, name)
            self.assertIn("Steam 授权校验失败", reply["msg"], name)
        status, reply = self.bind(token, query)
        self.assertEqual(status, 200, reply)
        self.assertTrue(reply["data"]["bound"])
        self.assertEqual(reply["data"]["steam64_id"], "76561198000000001")
        status, reply = self.bind(token, query)
        self.assertEqual(status, 400, "an assertion binds once")

        self.assertEqual(self.fetch("DELETE", "/api/v1/cs/steam/bind", token=token)[0], 200)
        info = json.loads(self.fetch("GET", "/api/v1/cs/steam/bind/info", token=token)[2])["data"]
        self.assertFalse(info["bound"])

    def test_bind_takes_no_assertion_made_for_another_site(self):
        token = self.sign_in()
        for name, assertion in (
            ("another site's return address", self.assertion("http://evil.example/steam/callback?state=S-1")),
            ("another path on this host", self.assertion("http://127.0.0.1:38917/other?state=S-1",
                                                         "http://127.0.0.1:38917/")),
            ("another port", self.assertion("http://127.0.0.1:38918/steam/callback")),
            ("a realm for another site", self.assertion() + "&" + urlencode({"openid.realm": "http://evil.example/"})),
        ):
            status, reply = self.bind(token, assertion)
            self.assertEqual(status, 400, name)
            self.assertIn("授权不是为本应用签发的", reply["msg"], name)
        status, reply = self.bind(token, self.assertion())
        self.assertEqual(status, 200, reply)

    def test_a_re_bind_keeps_what_it_was_not_sent_and_never_takes_the_vac_flag(self):
        token = self.sign_in()
        with self.store.lock:
            row = next(iter(self.store.where("steam_bindings", user_id=10001)), None) \
                or self.store.insert("steam_bindings", {"user_id": 10001, "steam64_id": "76561198000000001"})
            row.update(is_prime=True, vac_ban=True, cs_play_hour=1234)
        status, reply = self.bind(token, self.assertion(), vac_ban=0)
        self.assertEqual(status, 200, reply)
        self.assertEqual({k: reply["data"][k] for k in ("is_prime", "vac_ban", "cs_play_hour")},
                         {"is_prime": True, "vac_ban": True, "cs_play_hour": 1234})
        status, reply = self.bind(token, self.assertion(), is_prime=0, cs_play_hour=50, vac_ban=0)
        self.assertEqual(status, 200, reply)
        info = json.loads(self.fetch("GET", "/api/v1/cs/steam/bind/info", token=token)[2])["data"]
        self.assertEqual({k: info[k] for k in ("is_prime", "vac_ban", "cs_play_hour")},
                         {"is_prime": False, "vac_ban": True, "cs_play_hour": 50})

    def test_a_re_bind_without_a_name_keeps_the_accounts_name_and_avatar(self):
        token = self.sign_in()
        # An avatar is a picture of the back end's own, never an outside address.
        status, reply = self.bind(token, self.assertion(), avatar="http://example.com/a.png")
        self.assertEqual((status, reply["msg"]), (400, "头像只能使用本站的图片"))
        avatar = self.store.picture("avatar-steam-sample")
        status, reply = self.bind(token, self.assertion(), avatar=avatar)
        self.assertEqual(status, 200, reply)
        status, reply = self.bind(token, self.assertion(), steam_name=None)
        self.assertEqual(status, 200, reply)
        self.assertEqual((reply["data"]["steam_name"], reply["data"]["avatar"]), ("夜行者", avatar),
                         "a lookup that failed overwrites nothing")
        info = json.loads(self.fetch("GET", "/api/v1/cs/steam/bind/info", token=token)[2])["data"]
        self.assertEqual(info["steam_name"], "夜行者")

    def test_the_web_api_answers_its_key_only_and_never_logs_it(self):
        path = "/ISteamUser/GetPlayerSummaries/v2/?"
        self.assertEqual(self.fetch("GET", path + urlencode({"key": "WRONG", "steamids": "76561198000000001"}))[0], 403)
        status, _, body = self.fetch("GET", path + urlencode({"key": WEB_API_KEY, "steamids": "76561198000000001"}))
        self.assertEqual(status, 200)
        player = json.loads(body)["response"]["players"][0]
        self.assertEqual(player["personaname"], "夜行者")
        self.assertTrue(player["avatarfull"].startswith(self.server.base_url + "/media/pictures/"))
        self.assertEqual(self.fetch("GET", urlsplit(player["avatarfull"]).path)[0], 200)
        status, _, body = self.fetch("GET", path + urlencode({"key": WEB_API_KEY, "steamids": "76561198000000999"}))
        self.assertEqual(json.loads(body), {"response": {"players": []}})
        self.assertNotIn(WEB_API_KEY, self.log.getvalue())


if __name__ == "__main__":
    unittest.main()
