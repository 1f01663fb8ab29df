"""What a client may send, checked at the door: every value of a JSON body, at any depth, before
the handler runs. A field the table below names is a text (or, where its row says so, a list of a
few texts), held to its limit in characters and its shape; any other value may be of any kind, a
text then held to the default. However a body is made, it holds at most MAX_VALUES values, nested
at most MAX_DEPTH deep, lists of at most LIST_ITEMS items and objects of at most OBJECT_KEYS keys,
and numbers that are whole and within 64 bits, or finite. A value out of these answers 400 saying
which field and why, and the handler never runs. Characters are counted as the client counts them
(backend/characters.py: a flag, a family emoji or a letter with its accents is one), each of at
most characters.CLUSTER_LIMIT code points but in a password, which no one is shown.

The limits are generous for what the client's forms allow; the shapes say what a field is (one
line, a paragraph, a date, one of a few words, a picture of this back end's own...). A row that is
one route's own (a base64 photo, a store receipt) is in ROUTE_FIELDS: on any other route a field
of that name is an unnamed text. One line holds no line break, no format character (a zero-width
space, a right-to-left override) but the joiner inside an emoji, and not only characters that
show nothing.
"""

import math
import re
import unicodedata
from datetime import date
from pathlib import Path
from urllib.parse import urlsplit

from . import characters
from .router import ApiError

# What a text no row names may hold; how many items a list, or keys an object, may have; how deep
# objects and lists may nest (the body itself is 1: the mall's order, body > list of lines > line,
# is 3, the deepest the client sends); how many values a body may hold in all; the largest whole
# number.
DEFAULT_LIMIT = 500
LIST_ITEMS = 100
OBJECT_KEYS = 64
MAX_DEPTH = 3
MAX_VALUES = 1000
MAX_INTEGER = 2 ** 63 - 1


class Text:
    """A field's bound: at most `limit` characters, of `shape` (a function of the text and the
    store that says what is wrong with it, or None), called `label` in the refusal; with `many`, a
    list of at most that many such texts."""

    def __init__(self, label, limit, shape=None, many=None):
        self.label, self.limit, self.shape, self.many = label, limit, shape, many

    def refusal(self, value, store):
        # No character holds more than CLUSTER_LIMIT code points: a text of more than that many
        # times the limit is too long, and is not walked.
        count, longest = characters.clusters(value) if len(value) <= self.limit * characters.CLUSTER_LIMIT \
            else (len(value), 0)
        if count > self.limit:
            return f"{self.label}最多{self.limit}个字"
        if _control(value, "\n\t" if self.shape is paragraph else ""):
            return f"{self.label}含有控制字符"
        if self.shape is not paragraph and self.shape is not secret:
            why = _one_line(value)
            if why:
                return f"{self.label}{why}"
        if longest > characters.CLUSTER_LIMIT and self.shape is not secret:
            return f"{self.label}含有叠加了过多符号的字"
        if self.shape not in (None, paragraph, secret):
            why = self.shape(value, store)
            if why:
                return f"{self.label}{why}"
        return None

    def value_refusal(self, value, store):
        """Why `value` (any value of a decoded body) may not be this field, or None."""
        if value is None:
            return None  # left out
        if self.many and isinstance(value, list):
            if len(value) > self.many:
                return f"{self.label}最多{self.many}项"
            for item in value:
                why = self.value_refusal(item, store) if not isinstance(item, list) else f"{self.label}应为文字"
                if why:
                    return why
            return None
        if not isinstance(value, str):
            return f"{self.label}应为文字"
        return self.refusal(value, store)


def _control(text, allowed):
    return any((ord(c) < 0x20 or 0x7f <= ord(c) < 0xa0) and c not in allowed for c in text)


# Characters that draw nothing on their own, beyond the spaces, format characters and marks: the
# Hangul fillers, the braille blank and the Mongolian vowel separator.
_BLANKS = frozenset("\u115f\u1160\u3164\uffa0\u2800\u180e")
ZERO_WIDTH_JOINER = "\u200d"
_VARIATION_SELECTORS = "\ufe0e\ufe0f"  # text and emoji presentation
_TAGS = range(0xE0020, 0xE0080)  # the tag characters that spell a flag after a black flag
BLACK_FLAG = "\U0001F3F4"


def _shows_nothing(c):
    return unicodedata.category(c) in ("Zs", "Zl", "Zp", "Cf", "Cc", "Mn", "Me", "Co", "Cn", "Cs") or c in _BLANKS


def _one_line(text):
    """Why `text` is no one line someone can read (a line break, a format character, nothing that
    shows), or None."""
    for n, c in enumerate(text):
        category = unicodedata.category(c)
        if category in ("Zl", "Zp"):
            return "含有换行符"
        if category == "Cf":
            before, after = text[n - 1] if n else "", text[n + 1] if n + 1 < len(text) else ""
            if c == ZERO_WIDTH_JOINER:
                # An emoji's part may end in its variation selector (the heart of a rainbow flag).
                if n >= 2 and before in _VARIATION_SELECTORS:
                    before = text[n - 2]
                if before and after and not _shows_nothing(before) and not _shows_nothing(after):
                    continue  # joins the parts of an emoji
            if ord(c) in _TAGS and (before == BLACK_FLAG or (before and ord(before) in _TAGS)):
                continue  # spells a flag
            return "含有不可见的格式字符"
    shown = text.strip()  # spaces alone are the handler's ("昵称不能为空"), as an empty text is
    if shown and all(_shows_nothing(c) for c in shown):
        return "不能只有空白"
    return None


# ---- shapes ---------------------------------------------------------------------------------------

def line(value, store):
    """One line (the default: no control character)."""
    return None


def paragraph(value, store):
    """Text of several lines (new lines and tabs allowed)."""
    return None


def secret(value, store):
    """A password: any characters but control ones; it is never shown."""
    return None


def iso_date(value, store):
    """A day, YYYY-MM-DD (empty for none), no later than today."""
    if value == "":
        return None
    try:
        day = date.fromisoformat(value) if re.fullmatch(r"\d{4}-\d{2}-\d{2}", value) else None
    except ValueError:
        day = None
    if day is None:
        return "应为 YYYY-MM-DD 格式的日期"
    if value > store.today() or day.year < 1900:
        return "不是有效的日期"
    return None


def one_of(*words):
    def check(value, store):
        return None if value in words else "只能是 " + "、".join(w or "空" for w in words)
    check.__doc__ = "One of: " + ", ".join(repr(w) for w in words)
    return check


def picture(value, store):
    """A picture of this back end's own: one it draws (a name the data uses) or one uploaded to it;
    never an outside address."""
    prefix = store.media_base + "/"
    if not value.startswith(prefix) or "?" in value or "#" in value:
        return "只能使用本站的图片"
    relative = value[len(prefix):]
    parts = relative.split("/")
    if any(part in ("", ".", "..") for part in parts):
        return "只能使用本站的图片"
    if len(parts) == 2 and parts[0] == "pictures" and parts[1].endswith(".png"):
        return None if parts[1][:-4] in store.picture_names else "只能使用本站的图片"
    if len(parts) == 3 and parts[0] == "uploads" and re.fullmatch(r"[0-9a-f]{24}\.(png|jpg|gif|webp)", parts[2]):
        media = store.settings.get("media_dir")
        return None if media and (Path(media) / relative).is_file() else "只能使用本站上传的图片"
    return "只能使用本站的图片"


def address(value, store):
    """An address (http, https or a file the device picked)."""
    try:
        scheme = urlsplit(value).scheme
    except ValueError:
        scheme = ""
    return None if scheme in ("http", "https", "file") else "应为 http、https 或 file 地址"


def digits(value, store):
    return None if value.isascii() and value.isdigit() else "只能是数字"


def colour(value, store):
    return None if re.fullmatch(r"#[0-9A-Fa-f]{6}", value) else "应为 #RRGGBB"


def email(value, store):
    return None if re.fullmatch(r"[^@\s]+@[^@\s]+\.[^@\s]+", value) else "格式不对"


# ---- the table ------------------------------------------------------------------------------------

PHONE = Text("手机号", 20, digits)
CODE = Text("验证码", 10, digits)
PASSWORD = Text("密码", 128, secret)
COMMENT = Text("内容", 2000, paragraph)
REASON = Text("原因", 500, paragraph)
AI_TEXT = Text("文本", 5000, paragraph)
WORD = Text("选项", 50, line)

# By field name, wherever a body carries it ...
FIELDS = {
    "nickname": Text("昵称", 20, line),
    "bio": Text("简介", 200, paragraph),
    "region": Text("地区", 50, line),
    "gender": Text("性别", 10, one_of("male", "female", "secret", "")),
    "birthday": Text("生日", 10, iso_date),
    "avatar": Text("头像", 2048, picture),
    "cover_url": Text("封面", 2048, picture),
    "images": Text("图片", 2048, picture, many=9),
    "logo": Text("队标", 2048, picture),
    "id_card_front": Text("证件照片", 2048, picture),
    "id_card_back": Text("证件照片", 2048, picture),
    "title": Text("标题", 100, line),
    "content": COMMENT,
    "remark": Text("备注", 200, paragraph),
    "reason": REASON,
    "phone": PHONE,
    "contact_phone": PHONE,
    "code": CODE,
    "password": PASSWORD,
    "old_password": PASSWORD,
    "new_password": PASSWORD,
    "email": Text("邮箱", 100, email),
    "contact_email": Text("邮箱", 100, email),
    "contact": Text("联系方式", 100, line),
    "refresh_token": Text("令牌", 256, line),
    "name": Text("名称", 30, line),
    "description": Text("简介", 500, paragraph),
    "detail": Text("详细地址", 200, line),
    "province": Text("省份", 50, line),
    "city": Text("城市", 50, line),
    "district": Text("区县", 50, line),
    "color": Text("颜色", 7, colour),
    "real_name": Text("姓名", 50, line),
    "id_card_number": Text("证件号码", 30, line),
    "team_name": Text("队名", 30, line),
    "room_name": Text("房间名", 30, line),
    "map_name": Text("地图", 30, line),
    "game_mode": Text("模式", 30, line),
    "steam64_id": Text("Steam ID", 20, digits),
    "steam_name": Text("Steam 昵称", 64, line),
    "token": Text("推送令牌", 512, line),
    "device_id": Text("设备信息", 256, line),
    "platform": Text("设备信息", 32, line),
    "channel": Text("设备信息", 32, line),
    "qr_token": Text("二维码", 128, line),
    "user_identifier": Text("用户", 50, line),
    "text": AI_TEXT,
    "input": AI_TEXT,
    "context": Text("内容", 2000, paragraph),
    "prompt": Text("描述", 2000, paragraph),
    "topic": Text("主题", 200, line),
    "theme": Text("主题", 200, line),
    "keywords": Text("关键词", 50, line, many=20),
    "video_url": Text("视频地址", 2048, address),
    "voice_name": Text("音色", 50, line),
}
for _name in ("type", "role", "pay_method", "payment_method", "cert_type", "auth_type", "length", "formality",
              "tool_id", "data_type", "analysis_type", "companion_type", "issue_type", "source_lang", "target_lang",
              "style", "mood", "genre", "action", "language", "tone"):
    FIELDS[_name] = WORD

# ... and where one route's field means something else.
ROUTE_FIELDS = {
    ("POST", "/live/rooms"): {"title": Text("标题", 30, line)},
    ("POST", "/live/rooms/{id:int}/danmaku"): {"content": Text("弹幕", 100, line)},
    ("POST", "/feedback"): {"content": Text("反馈", 500, paragraph)},
    ("POST", "/content/posts"): {"content": Text("内容", 5000, paragraph)},
    ("PUT", "/content/posts/{id:int}"): {"content": Text("内容", 5000, paragraph)},
    ("POST", "/ai/code/assist"): {"code": Text("代码", 20000, paragraph)},
    ("POST", "/trade/addresses"): {"name": Text("收货人", 50, line)},
    ("PUT", "/trade/addresses/{id:int}"): {"name": Text("收货人", 50, line)},
    ("POST", "/team/create"): {"title": Text("标题", 50, line)},
    ("PUT", "/team/{id:int}"): {"title": Text("标题", 50, line)},
    # A photo, as base64: as large as an upload may be.
    ("POST", "/ai/emotion/recognize"): {"image": Text("图片", 14 * 1024 * 1024, line)},
    ("POST", "/recharge/orders/{id:int}/iap-verify"): {"receipt": Text("收据", 1024 * 1024, line)},
    ("POST", "/cs/steam/bind"): {"openid_assertion": Text("授权信息", 8192, line)},
    ("POST", "/ai-tools/data-analysis/analyze"): {"user_game_data": Text("数据", 10000, paragraph)},
}
# The largest limit a row of FIELDS (a field any route may be sent) has: larger ones are a route's own.
COMMON_LIMIT = 5000
DEFAULT = Text("文本", DEFAULT_LIMIT, paragraph)


# The bytes a JSON body may have: what its fields may hold (the longest text a row of the route
# allows, at four bytes a character), and never less than this.
JSON_BODY_BYTES = 1024 * 1024


def body_limit(route):
    """The bytes a JSON body sent to `route` may have."""
    longest = max([COMMON_LIMIT] + [bound.limit for bound in ROUTE_FIELDS.get((route.method, route.path), {}).values()])
    return max(JSON_BODY_BYTES, 4 * longest + 64 * 1024)


def row(route, name):
    """The bound of the field `name` of a body sent to `route` (the default when none names it)."""
    return ROUTE_FIELDS.get((route.method, route.path), {}).get(name) or FIELDS.get(name) or DEFAULT


def check(route, body, store):
    """400 for the first value of `body` (a decoded JSON object sent to `route`) that is not what
    its field may be: a named field that is no text (or list of texts) of its row, a text over its
    limit or out of its shape, a list longer than LIST_ITEMS, an object with more than OBJECT_KEYS
    keys or a key longer than 64, a number out of range, or a body deeper than MAX_DEPTH or of
    more than MAX_VALUES values in all."""
    pending = [(None, body, 1)]
    values = 0
    while pending:
        name, value, depth = pending.pop()
        values += 1
        if values > MAX_VALUES:
            raise ApiError(400, f"请求体的内容最多{MAX_VALUES}项")
        bound = row(route, name) if name is not None and "." not in name and "[" not in name else DEFAULT
        if bound is not DEFAULT:
            why = bound.value_refusal(value, store)
            if why:
                raise ApiError(400, why)
            values += len(value) if isinstance(value, list) else 0
            continue
        if isinstance(value, str):
            why = DEFAULT.refusal(value, store)
            if why:
                raise ApiError(400, why)
        elif isinstance(value, (dict, list)):
            if depth > MAX_DEPTH:
                raise ApiError(400, f"请求体最多嵌套{MAX_DEPTH}层")
            if isinstance(value, dict):
                if len(value) > OBJECT_KEYS:
                    raise ApiError(400, f"请求体的字段最多{OBJECT_KEYS}个")
                for key, item in value.items():
                    if len(key) > 64:
                        raise ApiError(400, "字段名过长")
                    pending.append((key if value is body else f"{name}.{key}" if name else key, item, depth + 1))
            else:
                if len(value) > LIST_ITEMS:
                    raise ApiError(400, f"列表最多{LIST_ITEMS}项")
                pending.extend((f"{name or ''}[]", item, depth + 1) for item in value)
        elif isinstance(value, bool) or value is None:
            pass
        elif isinstance(value, int):
            if abs(value) > MAX_INTEGER:
                raise ApiError(400, "数字超出范围")
        elif isinstance(value, float):
            if not math.isfinite(value):
                raise ApiError(400, "数字超出范围")
