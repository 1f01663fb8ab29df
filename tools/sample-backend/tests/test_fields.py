"""Every text a client sends is bounded at the door by one table (backend/fields.py): each field of
the table sent over its limit, or not of its shape, is answered 400 and nothing is kept; at its
limit it passes the door; and every text field a handler reads has a row of its own."""

import ast
import inspect
import json
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE / "tests"))

import families  # noqa: E402
from backend import fields, legacy  # noqa: E402
from backend.http_server import BackEnd  # noqa: E402
from backend.router import ROOT_ROUTER, ROUTER  # noqa: E402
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


def valid(bound, store):
    """A text of `bound`'s shape, as long as its shape lets it be (its limit where it may be)."""
    shapes = {fields.iso_date: "2000-01-01", fields.colour: "#FF4D4F", fields.email: "a@b.cn",
              fields.picture: store.picture("avatar-10001"), fields.address: "file:///tmp/a.mp4"}
    if bound.shape in shapes:
        return shapes[bound.shape]
    if bound.shape is fields.digits:
        return "1" * bound.limit
    if bound.shape not in (None, fields.line, fields.paragraph):
        return bound.shape.__doc__.split("'")[1]  # the first word of a choice
    return "字" * bound.limit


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

    def rows(self):
        """(route, field, bound) for every row of the table, each sent to a route that reads it."""
        reading = {route: text_fields_read(route.handler) for route in ROUTER.routes if route.method != "GET"}
        rows = []
        for name, bound in fields.FIELDS.items():
            route = next((r for r, names in reading.items() if name in names and fields.row(r, name) is bound), None)
            if route is not None:
                rows.append((route, name, bound))
        for (method, path), named in fields.ROUTE_FIELDS.items():
            route = next(r for r in ROUTER.routes if (r.method, r.path) == (method, path))
            rows += [(route, name, bound) for name, bound in named.items()]
        return rows

    def test_every_text_field_a_handler_reads_has_a_row(self):
        missing = [f"{route.method} {route.path}: {name}" for route in ROUTER.routes + ROOT_ROUTER.routes
                   for name in sorted(text_fields_read(route.handler)) if fields.row(route, name) is fields.DEFAULT]
        self.assertEqual(missing, [])

    def test_each_field_over_its_limit_is_refused_and_nothing_kept(self):
        rows = self.rows()
        self.assertGreaterEqual(len(rows), 60)
        for route, name, bound in rows:
            with self.subTest(route=f"{route.method} {route.path}", field=name):
                before = state_of(self.store)
                over = valid(bound, self.store) + "字" * (bound.limit + 1 - len(valid(bound, self.store)))
                status, reply = self.send(route, {name: [over] if name in ("images", "keywords") else over})
                self.assertEqual((status, reply["msg"]), (400, f"{bound.label}最多{bound.limit}个字"))
                self.assertEqual(state_of(self.store), before)
                # At its limit (or in its shape) it passes the door: whatever the handler answers,
                # it is not the door's refusal.
                value = valid(bound, self.store)
                self.assertIsNone(bound.refusal(value, self.store))
                status, reply = self.send(route, {name: [value] if name in ("images", "keywords") else value})
                self.assertNotIn(reply.get("msg"), (f"{bound.label}最多{bound.limit}个字", f"{bound.label}含有控制字符"))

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
        ]
        for route_key, body, message in (
                (("POST", "/live/rooms"), {"title": "房间", "cover_url": "https://example.com/c.jpg"}, "封面只能使用本站的图片"),
                (("POST", "/content/posts"), {"title": "标题", "images": ["http://example.com/p.png"]}, "图片只能使用本站的图片"),
                (("POST", "/live/rooms/{id:int}/danmaku"), {"content": "好", "color": "red"}, "颜色应为 #RRGGBB"),
                (("POST", "/ai/video/trim"), {"video_url": "javascript:alert(1)"}, "视频地址应为 http、https 或 file 地址"),
                (("POST", "/trade/addresses"), {"phone": "1380013800a"}, "手机号只能是数字")):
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
                     {"avatar": self.store.user(10002)["avatar"]}):
            with self.subTest(body=body):
                self.assertEqual(self.send(profile, body)[0], 200)


if __name__ == "__main__":
    unittest.main()
