"""What a client may send as text, checked at the door: every text of a JSON body, before the
handler runs, against the table below (its limit in characters and its shape), and any text the
table does not name against the default. A text over its limit, or not of its shape, answers 400
saying which field and why, and the handler never runs.

The limits are generous for what the client's forms allow; the shapes say what a field is (one
line, a paragraph, a date, one of a few words, a picture of this back end's own...). A list of
texts (a post's pictures) is held to its field's row item by item, and to LIST_ITEMS items; an
object to OBJECT_KEYS keys.
"""

import re
from datetime import date
from pathlib import Path
from urllib.parse import urlsplit

from .router import ApiError

# What a text no row names may hold, and how many items a list, or keys an object, may have.
DEFAULT_LIMIT = 500
LIST_ITEMS = 100
OBJECT_KEYS = 64


class Text:
    """A field's bound: at most `limit` characters, of `shape` (a function of the text and the
    store that says what is wrong with it, or None), called `label` in the refusal."""

    def __init__(self, label, limit, shape=None):
        self.label, self.limit, self.shape = label, limit, shape

    def refusal(self, value, store):
        if len(value) > self.limit:
            return f"{self.label}最多{self.limit}个字"
        if _control(value, "\n\t" if self.shape is paragraph else ""):
            return f"{self.label}含有控制字符"
        if self.shape is not None and self.shape is not paragraph:
            why = self.shape(value, store)
            if why:
                return f"{self.label}{why}"
        return None


def _control(text, allowed):
    return any((ord(c) < 0x20 or 0x7f <= ord(c) < 0xa0) and c not in allowed for c in text)


# ---- shapes ---------------------------------------------------------------------------------------

def line(value, store):
    """One line (the default: no control character)."""
    return None


def paragraph(value, store):
    """Text of several lines (new lines and tabs allowed)."""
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
PASSWORD = Text("密码", 128, line)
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
    "images": Text("图片", 2048, picture),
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
    "openid_assertion": Text("授权信息", 8192, line),
    "receipt": Text("收据", 1024 * 1024, line),
    "token": Text("推送令牌", 512, line),
    "device_id": Text("设备信息", 256, line),
    "platform": Text("设备信息", 32, line),
    "channel": Text("设备信息", 32, line),
    "qr_token": Text("二维码", 128, line),
    "user_identifier": Text("用户", 50, line),
    "text": AI_TEXT,
    "input": AI_TEXT,
    "user_game_data": Text("数据", 10000, paragraph),
    "context": Text("内容", 2000, paragraph),
    "prompt": Text("描述", 2000, paragraph),
    "topic": Text("主题", 200, line),
    "theme": Text("主题", 200, line),
    "keywords": Text("关键词", 50, line),
    "video_url": Text("视频地址", 2048, address),
    "voice_name": Text("音色", 50, line),
    # A photo, as base64: as large as an upload may be.
    "image": Text("图片", 14 * 1024 * 1024, line),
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
}
DEFAULT = Text("文本", DEFAULT_LIMIT, paragraph)


def row(route, name):
    """The bound of the field `name` of a body sent to `route` (the default when none names it)."""
    return ROUTE_FIELDS.get((route.method, route.path), {}).get(name) or FIELDS.get(name) or DEFAULT


def check(route, body, store):
    """400 for the first text of `body` (a decoded JSON object sent to `route`) that is over its
    limit or not of its shape, for a list longer than LIST_ITEMS and an object with more than
    OBJECT_KEYS keys."""
    pending = [(None, body)]
    while pending:
        name, value = pending.pop()
        if isinstance(value, str):
            bound = row(route, name) if name is not None else DEFAULT
            why = bound.refusal(value, store)
            if why:
                raise ApiError(400, why)
        elif isinstance(value, dict):
            if len(value) > OBJECT_KEYS:
                raise ApiError(400, f"请求体的字段最多{OBJECT_KEYS}个")
            for key, item in value.items():
                if len(key) > 64:
                    raise ApiError(400, "字段名过长")
                pending.append((key if value is body else f"{name}.{key}" if name else key, item))
        elif isinstance(value, list):
            if len(value) > LIST_ITEMS:
                raise ApiError(400, f"列表最多{LIST_ITEMS}项")
            pending.extend((name, item) for item in value)
