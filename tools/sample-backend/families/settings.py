"""Account settings: privacy switches, phone and e-mail binding, the user's games."""

import re

from backend import characters
from backend.router import bad_request, route
from families.auth import PHONE, SAMPLE_SMS_CODE

EMAIL = re.compile(r"^[^@\s]+@[^@\s]+\.[^@\s]+$")
PRIVACY_DEFAULTS = {"show_online_status": True, "allow_stranger_message": True, "show_game_records": True,
                    "allow_search_by_phone": False, "show_follow_list": True}


def _privacy(store, user_id):
    return store.bag("privacy", dict).setdefault(user_id, dict(PRIVACY_DEFAULTS))


def _check_code(req, store):
    if req.require("code").strip() != store.settings.get("sms_code", SAMPLE_SMS_CODE):
        raise bad_request("验证码错误")


@route("GET", "/user/privacy", auth="required")
def privacy(req, store):
    return _privacy(store, req.user["id"])


@route("PUT", "/user/privacy", auth="required")
def update_privacy(req, store):
    settings = _privacy(store, req.user["id"])
    changes = {}
    for key, value in req.json.items():
        if key not in PRIVACY_DEFAULTS:
            raise bad_request(f"没有这项隐私设置：{characters.prefix(key, 40)}")
        if not isinstance(value, bool):
            raise bad_request(f"{key} 应为 true 或 false")
        changes[key] = value
    settings.update(changes)


@route("POST", "/user/phone", auth="required")
def bind_phone(req, store):
    phone = req.require("phone").strip()
    if not PHONE.match(phone):
        raise bad_request("请输入正确的手机号")
    _check_code(req, store)
    if any(u.get("phone") == phone and u["id"] != req.user["id"] for u in store.table("users")):
        raise bad_request("该手机号已被其他账号绑定")
    req.user["phone"] = phone


@route("POST", "/user/email", auth="required")
def bind_email(req, store):
    email = req.require("email").strip()
    if not EMAIL.match(email):
        raise bad_request("请输入正确的邮箱")
    _check_code(req, store)
    req.user["email"] = email


@route("GET", "/user/games", auth="required")
def my_games(req, store):
    played = {p.get("game_id") for p in store.where("posts", user_id=req.user["id"])}
    played |= {r.get("game_id") for r in store.where("game_ratings", user_id=req.user["id"])}
    return [g for g in store.table("games") if g["id"] in played]
