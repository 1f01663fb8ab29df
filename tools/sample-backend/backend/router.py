"""Routes, requests and replies.

A family module registers its handlers with the `route` decorator:

    @route("GET", "/content/posts/{id:int}")
    def post_detail(req, store):
        return store.get("posts", req.params["id"])

Paths are written below the API prefix ("/api/v1"), as the client's operations write them. A
handler returns the payload (wrapped in the envelope), `None` for a payload-free success, or a
`Reply` for anything else; it raises `ApiError` for a failure, which answers in the envelope form.
"""

import json
import re
from urllib.parse import parse_qsl

API_PREFIX = "/api/v1"
DEFAULT_PAGE_SIZE = 20
MAX_PAGE_SIZE = 100
# A whole number as a query or a path writes it: decimal digits, a minus before them at most (no
# plus sign, underscore, space or digit of another script, which Python's int() would read).
INTEGER = re.compile(r"-?[0-9]+")


class ApiError(Exception):
    """A failure answered as {"code": code, "msg": message} with the HTTP status."""

    def __init__(self, status, message, code=None):
        super().__init__(message)
        self.status = status
        self.message = message
        self.code = status if code is None else code


def bearer_token(headers):
    """The token of an "Authorization: Bearer <token>" header ("" without one)."""
    header = headers.get("Authorization", "") or ""
    return header[7:].strip() if header.startswith("Bearer ") else ""


def not_found(what="记录"):
    return ApiError(404, f"{what}不存在")


def bad_request(message):
    return ApiError(400, message)


class Reply:
    """A reply a handler builds itself: a status with a JSON value (not wrapped), or raw bytes."""

    def __init__(self, status=200, body=None, content_type="application/json; charset=utf-8", headers=None):
        self.status = status
        self.body = body
        self.content_type = content_type
        self.headers = headers or {}

    def encoded(self):
        if self.body is None:
            return b""
        if isinstance(self.body, (bytes, bytearray)):
            return bytes(self.body)
        return json.dumps(self.body, ensure_ascii=False).encode("utf-8")


def lone_surrogate(value):
    """Whether a text anywhere in `value` (decoded JSON: its keys included) holds a lone UTF-16
    surrogate. JSON's \\u escapes can spell one (\\ud800), but no UTF-8 text can hold it: kept, it
    could be neither saved nor sent."""
    pending = [value]
    while pending:
        item = pending.pop()
        if isinstance(item, str):
            if not item.isascii():
                try:
                    item.encode("utf-8")
                except UnicodeEncodeError:
                    return True
        elif isinstance(item, dict):
            pending.extend(item.keys())
            pending.extend(item.values())
        elif isinstance(item, list):
            pending.extend(item)
    return False


def envelope(data=None, code=0, msg="ok"):
    body = {"code": code, "msg": msg}
    if data is not None:
        body["data"] = data
    return body


class Request:
    """One request as a handler sees it: method, path parameters, query, JSON body, signed-in user."""

    def __init__(self, method, path, query_string, headers, body_bytes):
        self.method = method
        self.path = path
        self.headers = headers
        self.body_bytes = body_bytes
        self.params = {}
        self.query = {}
        for key, value in parse_qsl(query_string or "", keep_blank_values=True):
            self.query[key] = value  # the last value wins, as most servers read repeated keys
        self._json = None
        self.user = None  # set by the server from the bearer token; see Store.authenticate
        self.client = ""  # the address the request came from (set by the server)
        self.token_state = "none"  # "none", "valid" or "invalid"

    # ---- query --------------------------------------------------------------------------------
    def arg(self, name, default=None):
        value = self.query.get(name)
        return default if value is None or value == "" else value

    def int_arg(self, name, default=None):
        value = self.arg(name)
        if value is None:
            return default
        try:
            if not INTEGER.fullmatch(value):
                raise ValueError(value)
            return int(value)
        except ValueError:  # no whole number, or one of more digits than any number here has
            raise bad_request(f"参数 {name} 应为整数") from None

    def paging(self, default_size=DEFAULT_PAGE_SIZE):
        page = self.int_arg("page", 1)
        size = self.int_arg("page_size", default_size)
        if page < 1:
            raise bad_request("page 从 1 开始")
        if size < 1 or size > MAX_PAGE_SIZE:
            raise bad_request(f"page_size 应在 1 到 {MAX_PAGE_SIZE} 之间")
        return page, size

    def keyword(self, *names):
        """The search text under the first of `names` present, trimmed and lower-cased; None when blank."""
        for name in names or ("q", "keyword"):
            value = self.arg(name)
            if value and value.strip():
                return value.strip().lower()
        return None

    # ---- body ---------------------------------------------------------------------------------
    @property
    def json(self):
        """The JSON body as an object ({} when empty); 400 when it is not a JSON object."""
        if self._json is None:
            if not self.body_bytes:
                self._json = {}
            else:
                try:
                    value = json.loads(self.body_bytes.decode("utf-8"), parse_constant=_no_constant,
                                       object_pairs_hook=_once_each)
                except (UnicodeDecodeError, ValueError, RecursionError):  # RecursionError: nested too deep
                    raise bad_request("请求体不是有效的 JSON") from None
                if not isinstance(value, dict):
                    raise bad_request("请求体应为 JSON 对象")
                if lone_surrogate(value):
                    raise bad_request("请求体含有无效的字符")
                self._json = value
        return self._json

    def field(self, name, default=None, kind=None):
        value = self.json.get(name, default)
        if kind is not None and value is not None and not _is_kind(value, kind):
            raise bad_request(f"字段 {name} 类型不对")
        return value

    def require(self, name, kind=str):
        value = self.json.get(name)
        if value is None or (kind is str and isinstance(value, str) and not value.strip()):
            raise bad_request(f"缺少字段 {name}")
        if not _is_kind(value, kind):
            raise bad_request(f"字段 {name} 类型不对")
        return value

    # ---- user ---------------------------------------------------------------------------------
    @property
    def bearer(self):
        return bearer_token(self.headers)

    def require_user(self):
        if self.user is None:
            raise ApiError(401, "请先登录")
        return self.user


def _no_constant(name):
    """NaN and Infinity are no JSON: no client means them, and no reply could carry them back."""
    raise ValueError(f"{name} is not JSON")


def _once_each(pairs):
    """An object whose keys are each given once: a key given twice would mean one thing to the door
    and another to whoever reads the first."""
    value = dict(pairs)
    if len(value) != len(pairs):
        raise ValueError("a key given twice")
    return value


def _is_kind(value, kind):
    if kind is int:
        return isinstance(value, int) and not isinstance(value, bool)
    if kind is float:
        return isinstance(value, (int, float)) and not isinstance(value, bool)
    return isinstance(value, kind)


def page_of(items, req, default_size=DEFAULT_PAGE_SIZE):
    """One page of `items` as a plain list, by the request's page and page_size."""
    page, size = req.paging(default_size)
    start = (page - 1) * size
    return list(items[start:start + size])


def bounded(items, req):
    """A list the client reads whole (it sends no paging): its first MAX_PAGE_SIZE items, or the
    page asked for with page and page_size, so that no answer grows with what others added."""
    return page_of(items, req, default_size=MAX_PAGE_SIZE)


def paged(items, req, default_size=DEFAULT_PAGE_SIZE):
    """One page of `items` in the page record: {"list": [...], "total": n}."""
    return {"list": page_of(items, req, default_size), "total": len(items)}


# ---- the route table ------------------------------------------------------------------------------

AUTH_MODES = ("optional", "required", "none")
_SEGMENT_TYPES = {"int": (INTEGER.pattern, int), "str": (r"[^/]+", str)}


class Route:
    def __init__(self, method, path, handler, auth, locked=True, form=False):
        self.method = method
        self.path = path
        self.handler = handler
        self.auth = auth
        self.locked = locked
        self.form = form
        self.converters = {}
        parts = []
        for segment in path.strip("/").split("/"):
            match = re.fullmatch(r"\{(\w+)(?::(\w+))?\}", segment)
            if match:
                name, kind = match.group(1), match.group(2) or "str"
                if kind not in _SEGMENT_TYPES:
                    raise ValueError(f"{path}: unknown parameter type {kind!r}")
                pattern, convert = _SEGMENT_TYPES[kind]
                parts.append(f"(?P<{name}>{pattern})")
                self.converters[name] = convert
            else:
                parts.append(re.escape(segment))
        self.pattern = re.compile("^/" + "/".join(parts) + "/?$")

    def match(self, path):
        found = self.pattern.match(path)
        if not found:
            return None
        try:
            return {name: self.converters[name](value) for name, value in found.groupdict().items()}
        except ValueError:
            return None


class Router:
    def __init__(self):
        self.routes = []

    def add(self, method, path, handler, auth="optional", locked=True, form=False):
        method = method.upper()
        if auth not in AUTH_MODES:
            raise ValueError(f"{path}: auth must be one of {AUTH_MODES}")
        for existing in self.routes:
            if existing.method == method and existing.path == path:
                raise ValueError(f"{method} {path} is routed twice ({existing.handler.__module__} and {handler.__module__})")
        self.routes.append(Route(method, path, handler, auth, locked, form))

    def find(self, method, path):
        """(route, params) for the request, or (None, allowed) where allowed says whether the path
        exists under another method."""
        path_exists = False
        for candidate in self.routes:
            params = candidate.match(path)
            if params is None:
                continue
            if candidate.method == method:
                return candidate, params
            path_exists = True
        return None, path_exists


# Family modules register into these tables when they are imported: API paths (below /api/v1),
# and a few paths from the root that are no API (the live video playlists, the RTMP server's calls).
ROUTER = Router()
ROOT_ROUTER = Router()


def route(method, path, auth="optional", root=False, locked=True, form=False):
    """Registers the decorated function for `method path` (below /api/v1; with `root`, from the
    root: such a handler answers with a `Reply` of its own).

    auth "optional": `req.user` is the signed-in user or None; a token that is sent but unknown or
    expired answers 401, so the client renews its session. "required": as optional, and 401 without
    a user. "none": the Authorization header is not read (sign-in, registration, renewal).

    A handler runs under the store's lock (a request other than GET as one write), unless `locked`
    is False: such a handler does slow work (hashing a password, reading an upload) without it, so
    that nobody waits for that, and takes `store.lock` to read and `store.writing()` to write
    itself.

    A route that takes a form (multipart/form-data: an upload) says so with `form`; any other
    route is sent none (415), its body refused unread."""

    def register(handler):
        (ROOT_ROUTER if root else ROUTER).add(method, path, handler, auth, locked, form)
        return handler

    return register
