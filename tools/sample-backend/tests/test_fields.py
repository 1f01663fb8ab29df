"""Every value a client sends is bounded at the door by one table (backend/fields.py): each field,
sent over the limit this test writes out for it, or not of its shape or kind, is answered 400 and
nothing is kept; at its limit it passes the door; a body's values are bounded however it nests; a
field of one route's own is an unnamed text on the others; and every text field a handler reads has
a row of its own."""

import ast
import inspect
import json
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path
from unittest import mock

HERE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE / "tests"))

import families  # noqa: E402
from backend import characters, fields, legacy, quota  # noqa: E402
from backend.http_server import BackEnd  # noqa: E402
from backend.router import ROOT_ROUTER, ROUTER, Request  # noqa: E402
from backend.store import Store  # noqa: E402
from fakes import InProcess  # noqa: E402
from test_transactions import state_of  # noqa: E402

families.load_all()


def text_fields_read(handler):
    """The names of the body's fields that `handler` (and the functions of its module it calls)
    reads as text: `req.require(name)`, `req.require(name, str)`, `req.field(name, kind=str)`, and a
    helper given `req` and a name."""
    module = sys.modules[handler.__module__]
    tree = ast.parse(textwrap.dedent(inspect.getsource(module)))
    functions = {node.name: node for node in ast.walk(tree) if isinstance(node, ast.FunctionDef)}
    found, seen, pending = set(), {handler.__name__}, [functions[handler.__name__]]
    while pending:
        for node in ast.walk(pending.pop()):
            if not isinstance(node, ast.Call):
                continue
            call, args = node.func, node.args
            literal = args[0].value if args and isinstance(args[0], ast.Constant) else None
            if isinstance(call, ast.Attribute) and call.attr in ("require", "field") and isinstance(literal, str):
                kind = next((ast.unparse(k.value) for k in node.keywords if k.arg == "kind"), None)
                if call.attr == "require" and len(args) > 1:
                    kind = ast.unparse(args[1])
                if kind == "str" or (call.attr == "require" and kind is None):
                    found.add(literal)
            elif isinstance(call, ast.Name) and call.id in functions:
                for before, after in zip(args, args[1:]):
                    if isinstance(before, ast.Name) and before.id == "req" and isinstance(after, ast.Constant) \
                            and isinstance(after.value, str):
                        found.add(after.value)
                if call.id not in seen:
                    seen.add(call.id)
                    pending.append(functions[call.id])
    return found


TEXTS = (None, fields.line, fields.paragraph, fields.secret)

# Each field's limit in characters, as this back end's screens and the client's forms allow it,
# sent to a route that reads it: the table in backend/fields.py must give each of these (a row
# dropped, or a limit raised, fails here).
LIMITS = [
    ("PUT /user/profile", "nickname", 20, "昵称"),
    ("PUT /user/profile", "bio", 200, "简介"),
    ("PUT /user/profile", "region", 50, "地区"),
    ("PUT /user/profile", "gender", 10, "性别"),
    ("PUT /user/profile", "birthday", 10, "生日"),
    ("PUT /user/profile", "avatar", 2048, "头像"),
    ("POST /live/rooms", "cover_url", 2048, "封面"),
    ("POST /content/posts", "images", 2048, "图片"),
    ("PUT /teams/{id:int}", "logo", 2048, "队标"),
    ("POST /certification/apply", "id_card_front", 2048, "证件照片"),
    ("POST /certification/apply", "id_card_back", 2048, "证件照片"),
    ("POST /content/posts", "title", 100, "标题"),
    ("POST /ai-tools/companion/session/{id:int}/message", "content", 2000, "内容"),
    ("POST /trade/orders", "remark", 200, "备注"),
    ("POST /trade/orders/{id:int}/cancel", "reason", 500, "原因"),
    ("POST /auth/login", "phone", 20, "手机号"),
    ("POST /certification/apply", "contact_phone", 20, "手机号"),
    ("POST /auth/register", "code", 10, "验证码"),
    ("POST /auth/login", "password", 128, "密码"),
    ("PUT /user/password", "old_password", 128, "密码"),
    ("PUT /user/password", "new_password", 128, "密码"),
    ("POST /user/email", "email", 100, "邮箱"),
    ("POST /certification/apply", "contact_email", 100, "邮箱"),
    ("POST /feedback", "contact", 100, "联系方式"),
    ("POST /auth/refresh", "refresh_token", 256, "令牌"),
    ("PUT /teams/{id:int}", "name", 30, "名称"),
    ("PUT /teams/{id:int}", "description", 500, "简介"),
    ("POST /trade/addresses", "detail", 200, "详细地址"),
    ("POST /trade/addresses", "province", 50, "省份"),
    ("POST /trade/addresses", "city", 50, "城市"),
    ("POST /trade/addresses", "district", 50, "区县"),
    ("POST /live/rooms/{id:int}/danmaku", "color", 7, "颜色"),
    ("POST /certification/apply", "real_name", 50, "姓名"),
    ("POST /certification/apply", "id_card_number", 30, "证件号码"),
    ("POST /tournament/{id:int}/register", "team_name", 30, "队名"),
    ("POST /cs/custom-room/create", "room_name", 30, "房间名"),
    ("POST /cs/custom-room/create", "map_name", 30, "地图"),
    ("POST /cs/custom-room/create", "game_mode", 30, "模式"),
    ("POST /cs/steam/bind", "steam64_id", 20, "Steam ID"),
    ("POST /cs/steam/bind", "steam_name", 64, "Steam 昵称"),
    ("POST /push/register", "token", 512, "推送令牌"),
    ("POST /push/register", "device_id", 256, "设备信息"),
    ("POST /push/register", "platform", 32, "设备信息"),
    ("POST /push/register", "channel", 32, "设备信息"),
    ("POST /cs/qrcode/confirm", "qr_token", 128, "二维码"),
    ("POST /teams/{id:int}/members", "user_identifier", 50, "用户"),
    ("POST /ai/summary", "text", 5000, "文本"),
    ("POST /ai/generate", "input", 5000, "文本"),
    ("POST /ai-tools/copywriting/generate", "context", 2000, "内容"),
    ("POST /ai/programming", "prompt", 2000, "描述"),
    ("POST /ai/story/generate", "topic", 200, "主题"),
    ("POST /ai/music/generate", "theme", 200, "主题"),
    ("POST /ai-tools/copywriting/generate", "keywords", 50, "关键词"),
    ("POST /ai/video/enhance", "video_url", 2048, "视频地址"),
    ("POST /ai/voice/clone", "voice_name", 50, "音色"),
    ("POST /feedback", "type", 50, "选项"),
    ("PUT /teams/{id:int}/members/{user_id:int}/role", "role", 50, "选项"),
    ("POST /trade/orders/{id:int}/pay", "pay_method", 50, "选项"),
    ("POST /recharge/order", "payment_method", 50, "选项"),
    ("POST /certification/apply", "cert_type", 50, "选项"),
    ("POST /auth-center/apply", "auth_type", 50, "选项"),
    ("POST /ai/summary", "length", 50, "选项"),
    ("POST /ai/translate-pro", "formality", 50, "选项"),
    ("POST /ai/generate", "tool_id", 50, "选项"),
    ("POST /ai-tools/data-analysis/analyze", "data_type", 50, "选项"),
    ("POST /ai-tools/data-analysis/analyze", "analysis_type", 50, "选项"),
    ("POST /ai-tools/companion/session/create", "companion_type", 50, "选项"),
    ("POST /ai-tools/customer-service/session/create", "issue_type", 50, "选项"),
    ("POST /ai/translate", "source_lang", 50, "选项"),
    ("POST /ai/translate", "target_lang", 50, "选项"),
    ("POST /ai/music/generate", "style", 50, "选项"),
    ("POST /ai/music/generate", "mood", 50, "选项"),
    ("POST /ai/story/generate", "genre", 50, "选项"),
    ("POST /ai/code/assist", "action", 50, "选项"),
    ("POST /ai/programming", "language", 50, "选项"),
    ("POST /ai/polish", "tone", 50, "选项"),
    ("POST /live/rooms", "title", 30, "标题"),
    ("POST /live/rooms/{id:int}/danmaku", "content", 100, "弹幕"),
    ("POST /feedback", "content", 500, "反馈"),
    ("POST /content/posts", "content", 5000, "内容"),
    ("PUT /content/posts/{id:int}", "content", 5000, "内容"),
    ("POST /ai/code/assist", "code", 20000, "代码"),
    ("POST /trade/addresses", "name", 50, "收货人"),
    ("PUT /trade/addresses/{id:int}", "name", 50, "收货人"),
    ("POST /team/create", "title", 50, "标题"),
    ("PUT /team/{id:int}", "title", 50, "标题"),
    ("POST /ai/emotion/recognize", "image", 14 * 1024 * 1024, "图片"),
    ("POST /recharge/orders/{id:int}/iap-verify", "receipt", 1024 * 1024, "收据"),
    ("POST /cs/steam/bind", "openid_assertion", 8192, "授权信息"),
    ("POST /ai-tools/data-analysis/analyze", "user_game_data", 10000, "数据"),
]


def valid(bound, store):
    """A text of `bound`'s shape, as long as its shape lets it be (its limit where it may be)."""
    shapes = {fields.iso_date: "2000-01-01", fields.colour: "#FF4D4F", fields.email: "a@b.cn",
              fields.picture: store.picture("avatar-10001"), fields.address: "file:///tmp/a.mp4"}
    if bound.shape in shapes:
        return shapes[bound.shape]
    if bound.shape is fields.digits:
        return "1" * bound.limit
    if bound.shape not in TEXTS:
        return bound.shape.__doc__.split("'")[1]  # the first word of a choice
    return "字"


class FieldTableTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        store = Store(HERE / "data", "http://127.0.0.1:1111")
        store.settings.update(media_dir=folder.name)
        self.api = InProcess(BackEnd(ROUTER, ROOT_ROUTER, store, legacy.load(HERE / "routes"), folder.name))
        self.store = store
        self.token = self.api.sign_in(10001)

    def send(self, route, body):
        path = route.path.replace("{id:int}", "1").replace("{user_id:int}", "10002")
        return self.api.call(route.method, path, body, self.token)

    def test_every_text_field_a_handler_reads_has_a_row(self):
        missing = [f"{route.method} {route.path}: {name}" for route in ROUTER.routes + ROOT_ROUTER.routes
                   for name in sorted(text_fields_read(route.handler)) if fields.row(route, name) is fields.DEFAULT]
        self.assertEqual(missing, [])

    def route(self, name):
        method, path = name.split(" ", 1)
        return next(r for r in ROUTER.routes if (r.method, r.path) == (method, path))

    def test_every_row_of_the_table_has_its_limit_written_out_here(self):
        written = {(route, name) for route, name, _, _ in LIMITS}
        missing = [name for name in fields.FIELDS if not any(n == name for _, n in written)]
        missing += [f"{method} {path}: {name}" for (method, path), named in fields.ROUTE_FIELDS.items()
                    for name in named if (f"{method} {path}", name) not in written]
        self.assertEqual(missing, [])
        self.assertLessEqual(max(bound.limit for bound in fields.FIELDS.values()), fields.COMMON_LIMIT,
                             "a field any route may be sent is no longer than the common limit")

    def test_each_field_over_its_limit_is_refused_and_nothing_kept(self):
        for name, field, limit, label in LIMITS:
            route = self.route(name)
            bound = fields.row(route, field)
            with self.subTest(route=name, field=field):
                before = state_of(self.store)
                value = valid(bound, self.store)
                over = value + "字" * (limit + 1 - len(value))
                status, reply = self.send(route, {field: [over] if bound.many else over})
                self.assertEqual((status, reply["msg"]), (400, f"{label}最多{limit}个字"))
                self.assertEqual(state_of(self.store), before)
                # At its limit (or in its shape) it passes the door: whatever the handler answers,
                # it is not the door's refusal.
                at = value + "字" * (limit - len(value)) if bound.shape in TEXTS else value
                self.assertLessEqual(len(at), limit)
                fields.check(route, {field: [at] if bound.many else at}, self.store)
                status, reply = self.send(route, {field: [at] if bound.many else at})
                self.assertNotEqual(reply.get("msg"), f"{label}最多{limit}个字")

    def test_characters_are_counted_as_the_client_counts_them(self):
        # What a reader sees as one character is one (the client counts with the same ICU), and
        # none holds more than CLUSTER_LIMIT code points.
        family = "\U0001F468\u200d\U0001F469\u200d\U0001F467\u200d\U0001F466"  # 7 code points
        flag = "\U0001F1E8\U0001F1F3"
        accented = "e\u0301"
        kiss = "\U0001F469\U0001F3FB\u200d\u2764\ufe0f\u200d\U0001F48B\u200d\U0001F468\U0001F3FC"  # 10 code points
        scotland = "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"
        too_many = "昵称最多20个字"
        stacked = "昵称含有叠加了过多符号的字"
        profile = self.route("PUT /user/profile")
        cases = [
            (profile, "nickname", family * 3, None),
            (profile, "nickname", flag * 11, None),
            (profile, "nickname", accented * 11, None),
            (profile, "nickname", flag * 20, None),
            (profile, "nickname", kiss + scotland + "字" * 18, None),
            # An emoji whose part ends in its emoji presentation: a rainbow flag, a heart on fire.
            (profile, "nickname", "\U0001F3F3\ufe0f\u200d\U0001F308\u2764\ufe0f\u200d\U0001F525", None),
            (profile, "nickname", "字" * 20, None),
            (profile, "nickname", "字" * 21, too_many),
            (profile, "nickname", flag * 21, too_many),
            (profile, "nickname", accented * 21, too_many),
            (profile, "nickname", "a" + "\u0301" * 19, stacked),
            (profile, "nickname", "夜" + "\u0301" * (characters.CLUSTER_LIMIT - 1), None),
            (profile, "nickname", "夜" + "\u0301" * characters.CLUSTER_LIMIT, stacked),
            (profile, "nickname", "\u200d".join(["\U0001F468"] * 30), stacked),
            (profile, "bio", "第一行\n" + flag * 190, None),
            (self.route("POST /live/rooms/{id:int}/danmaku"), "content", family * 100, None),
            (self.route("POST /live/rooms/{id:int}/danmaku"), "content", family * 101, "弹幕最多100个字"),
            # A password is no one's to read: it is held to its length alone.
            (self.route("POST /auth/login"), "password", "a" + "\u0301" * 19, None),
        ]
        for route, field, value, refusal in cases:
            with self.subTest(field=field, value=value[:8]):
                bound = fields.row(route, field)
                self.assertEqual(bound.value_refusal(value, self.store), refusal)
        # Through the API: the nickname of three families is kept whole.
        status, reply = self.send(profile, {"nickname": family * 3})
        self.assertEqual(status, 200, reply)
        self.assertEqual(self.store.user(10001)["nickname"], family * 3)
        # The handlers' own bounds count the same way: a comment of 500 flags is one of 500 characters.
        comment = self.route("POST /content/comments/{id:int}/comments")
        with mock.patch.dict(quota.QUOTAS, comment=("评论", 100, 1.0, 100)):
            self.assertEqual(self.api.call("POST", "/content/comments/2001/comments", {"content": flag * 500},
                                           self.token)[0], 200)
            status, reply = self.send(comment, {"content": flag * 501})
        self.assertEqual((status, reply["msg"]), (400, "评论最多500个字"))
        # A text the back end shortens keeps its characters whole.
        self.assertEqual(characters.shortened(flag * 30, 20), flag * 20 + "…")
        self.assertEqual(characters.prefix(family + "字", 1), family)
        status, reply = self.api.call("POST", "/ai/summary", {"text": flag * 200, "length": "short"}, self.token)
        self.assertEqual(status, 200, reply)
        summary = reply["data"]["summary"]
        self.assertTrue(summary.endswith(flag + "…"), summary)

    def test_bodies_that_are_no_json_a_client_means_are_refused(self):
        profile = self.route("PUT /user/profile")
        for body in (b'{"nickname": NaN}', b'{"made_up": Infinity}', b'{"made_up": -Infinity}',
                     b'{"nickname": "a", "nickname": "b"}', b'{"made_up": {"k": 1, "k": 2}}',
                     b'{"made_up": 1' + b"0" * 5000 + b"}"):
            with self.subTest(body=body[:40]):
                request = Request("PUT", "/user/profile", "", {"Authorization": f"Bearer {self.token}"}, body)
                reply = self.api.backend.answer_api(request, "/api/v1/user/profile")
                self.assertEqual((reply.status, reply.body["msg"]), (400, "请求体不是有效的 JSON"))
        # A number too large for a float reads as infinite: refused as out of range.
        request = Request("PUT", "/user/profile", "", {"Authorization": f"Bearer {self.token}"}, b'{"made_up": 1e400}')
        reply = self.api.backend.answer_api(request, "/api/v1/user/profile")
        self.assertEqual((reply.status, reply.body["msg"]), (400, "数字超出范围"))
        self.assertEqual(self.send(profile, {"nickname": "夜行者"})[0], 200)

    def test_a_named_fields_list_counts_toward_the_values_of_a_body(self):
        # A post's nine pictures are ten values (the list and its items): beside them, values up to
        # 1,000 in all pass the door, and one more is refused.
        route = self.route("POST /content/posts")
        picture = self.store.picture("avatar-10001")

        def body(values):
            made = {"title": "标题", "images": [picture] * 9}  # the body, its title, the list, nine pictures: 12
            for n in range(9):
                made[f"k{n}"] = list(range(fields.LIST_ITEMS))  # 101 each
            made["k9"] = list(range(values - 12 - 9 * (fields.LIST_ITEMS + 1) - 1))
            return made
        fields.check(route, body(fields.MAX_VALUES), self.store)
        before = state_of(self.store)
        status, reply = self.send(route, body(fields.MAX_VALUES + 1))
        self.assertEqual((status, reply["msg"]), (400, f"请求体的内容最多{fields.MAX_VALUES}项"))
        self.assertEqual(state_of(self.store), before)

    def test_an_application_keeps_only_what_it_is_made_of(self):
        route = self.route("POST /auth-center/apply")
        status, reply = self.send(route, {"auth_type": "yellow", "description": "攻略作者", "made_up": "字" * 500,
                                          "image": "字" * 500, "receipt": "x"})
        self.assertEqual(status, 200, reply)
        self.assertEqual(reply["data"]["materials"], {"description": "攻略作者"})
        self.assertEqual(self.store.find("auth_applications", reply["data"]["id"])["materials"],
                         {"description": "攻略作者"})

    def test_texts_not_of_their_shape_are_refused_and_nothing_kept(self):
        profile = next(r for r in ROUTER.routes if (r.method, r.path) == ("PUT", "/user/profile"))
        cases = [
            (profile, {"avatar": "http://example.com/a.png"}, "头像只能使用本站的图片"),
            (profile, {"avatar": self.store.media("pictures/made-up.png")}, "头像只能使用本站的图片"),
            (profile, {"avatar": self.store.media("uploads/avatars/../../../etc/passwd")}, "头像只能使用本站的图片"),
            (profile, {"avatar": self.store.media("uploads/avatars/0123456789abcdef01234567.png")},
             "头像只能使用本站上传的图片"),
            (profile, {"gender": "<b>男</b>"}, "性别只能是 male、female、secret、空"),
            (profile, {"birthday": "not a date"}, "生日应为 YYYY-MM-DD 格式的日期"),
            (profile, {"birthday": "2026-02-30"}, "生日应为 YYYY-MM-DD 格式的日期"),
            (profile, {"birthday": "2999-01-01"}, "生日不是有效的日期"),
            (profile, {"nickname": "两行\n昵称"}, "昵称含有控制字符"),
            (profile, {"bio": "响铃\a"}, "简介含有控制字符"),
            (profile, {"made_up": "字" * (fields.DEFAULT_LIMIT + 1)}, f"文本最多{fields.DEFAULT_LIMIT}个字"),
            (profile, {"made_up": {str(n): n for n in range(fields.OBJECT_KEYS + 1)}},
             f"请求体的字段最多{fields.OBJECT_KEYS}个"),
            (profile, {"made_up": list(range(fields.LIST_ITEMS + 1))}, f"列表最多{fields.LIST_ITEMS}项"),
            # One line: no line break, no format character, not only what shows nothing.
            (profile, {"nickname": "两行\u2028昵称"}, "昵称含有换行符"),
            (profile, {"region": "段落\u2029分隔"}, "地区含有换行符"),
            (profile, {"nickname": "admin\u202eresu"}, "昵称含有不可见的格式字符"),
            (profile, {"nickname": "夜\u200b行者"}, "昵称含有不可见的格式字符"),
            (profile, {"nickname": "\u2066夜行者\u2069"}, "昵称含有不可见的格式字符"),
            (profile, {"nickname": "\ufeff夜行者"}, "昵称含有不可见的格式字符"),
            (profile, {"nickname": "\u200d夜行者"}, "昵称含有不可见的格式字符"),
            (profile, {"nickname": "\u3164\u3164"}, "昵称不能只有空白"),
            (profile, {"nickname": "\u3000 \u2800"}, "昵称不能只有空白"),
            (profile, {"nickname": "\u0301\u0301"}, "昵称不能只有空白"),
            # Every value, at any depth: what a named field may be, how many, how deep, how many in all.
            (profile, {"nickname": 12345}, "昵称应为文字"),
            (profile, {"nickname": ["夜行者"]}, "昵称应为文字"),
            (profile, {"nickname": {"text": "夜行者"}}, "昵称应为文字"),
            (profile, {"made_up": [[["深"]]]}, f"请求体最多嵌套{fields.MAX_DEPTH}层"),
            (profile, {"made_up": [[{"a": 1}]]}, f"请求体最多嵌套{fields.MAX_DEPTH}层"),
            (profile, {f"k{n}": list(range(fields.LIST_ITEMS)) for n in range(10)},
             f"请求体的内容最多{fields.MAX_VALUES}项"),
            (profile, {"made_up": 2 ** 63}, "数字超出范围"),
            (profile, {"made_up": [-(2 ** 63) - 1]}, "数字超出范围"),
            # A field of one route's own is an unnamed text anywhere else.
            (profile, {"image": "A" * (fields.DEFAULT_LIMIT + 1)}, f"文本最多{fields.DEFAULT_LIMIT}个字"),
            (profile, {"receipt": "A" * (fields.DEFAULT_LIMIT + 1)}, f"文本最多{fields.DEFAULT_LIMIT}个字"),
        ]
        picture = self.store.picture("avatar-10001")
        for route_key, body, message in (
                (("POST", "/live/rooms"), {"title": "房间", "cover_url": "https://example.com/c.jpg"}, "封面只能使用本站的图片"),
                (("POST", "/content/posts"), {"title": "标题", "images": ["http://example.com/p.png"]}, "图片只能使用本站的图片"),
                (("POST", "/live/rooms/{id:int}/danmaku"), {"content": "好", "color": "red"}, "颜色应为 #RRGGBB"),
                (("POST", "/live/rooms/{id:int}/danmaku"), {"content": "两行\n弹幕"}, "弹幕含有控制字符"),
                (("POST", "/live/rooms/{id:int}/danmaku"), {"content": "\u202e反过来"}, "弹幕含有不可见的格式字符"),
                (("POST", "/ai/video/trim"), {"video_url": "javascript:alert(1)"}, "视频地址应为 http、https 或 file 地址"),
                (("POST", "/trade/addresses"), {"phone": "1380013800a"}, "手机号只能是数字"),
                # A picture item is a text, and a post or feedback holds nine.
                (("POST", "/feedback"), {"type": "建议", "content": "好", "images": [123]}, "图片应为文字"),
                (("POST", "/feedback"), {"type": "建议", "content": "好", "images": [[picture]]}, "图片应为文字"),
                (("POST", "/feedback"), {"type": "建议", "content": "好", "images": [{"url": picture}]}, "图片应为文字"),
                (("POST", "/feedback"), {"type": "建议", "content": "好", "images": [picture] * 10}, "图片最多9项"),
                (("POST", "/content/posts"), {"title": "标题", "images": [picture] * 10}, "图片最多9项"),
                (("POST", "/ai-tools/copywriting/generate"), {"keywords": [["上分"]]}, "关键词应为文字")):
            cases.append((next(r for r in ROUTER.routes if (r.method, r.path) == route_key), body, message))
        for route, body, message in cases:
            with self.subTest(route=route.path, body=json.dumps(body, ensure_ascii=False)[:40]):
                before = state_of(self.store)
                status, reply = self.send(route, body)
                self.assertEqual((status, reply["msg"]), (400, message))
                self.assertEqual(state_of(self.store), before)
        # What the client's own forms send passes: the profile as the edit screen saves it.
        uploaded = self.store.media("uploads/avatars/0123456789abcdef01234567.png")
        Path(self.store.settings["media_dir"], "uploads", "avatars").mkdir(parents=True)
        Path(self.store.settings["media_dir"], "uploads", "avatars", "0123456789abcdef01234567.png").write_bytes(b"x")
        for body in ({"nickname": "夜行者", "bio": "第一行\n第二行", "gender": "secret", "birthday": "", "region": "上海"},
                     {"nickname": "夜行者", "gender": "female", "birthday": "1998-06-18", "avatar": uploaded},
                     {"avatar": self.store.user(10002)["avatar"]},
                     # Emoji joined into one, a flag spelt with tags, a name of a script of its own.
                     {"nickname": "家\U0001F468\u200d\U0001F469\u200d\U0001F467", "region": "\U0001F3F4\U000E0067\U000E0062"
                                  "\U000E0073\U000E0063\U000E0074\U000E007F"},
                     {"nickname": "سارا", "bio": "\u202e段落里的也可以"}):
            with self.subTest(body=body):
                self.assertEqual(self.send(profile, body)[0], 200)


if __name__ == "__main__":
    unittest.main()
