"""Sign-in, registration, verification codes and session renewal (/auth/...)."""

import re

from backend.router import ApiError, bad_request, route
from backend.store import hash_password, password_matches

PHONE = re.compile(r"^1\d{10}$")
# The code every "sent" SMS carries on this back end (no SMS leaves the machine); see README.md.
SAMPLE_SMS_CODE = "123456"


def _signed_in(store, user):
    token, refresh = store.issue_tokens(user["id"])
    reply = store.own_user(user)
    reply.update(token=token, refresh_token=refresh)
    return reply


def _phone(req):
    phone = req.require("phone").strip()
    if not PHONE.match(phone):
        raise bad_request("请输入正确的手机号")
    return phone


@route("POST", "/auth/login", auth="none")
def login(req, store):
    phone = req.require("phone").strip()
    password = req.require("password")
    user = next((u for u in store.table("users") if phone in (u.get("phone"), u.get("username"))), None)
    if user is None or not password_matches(password, user.get("password_hash")):
        # 400, not 401: a 401 would make the client try to renew a session it does not have.
        raise ApiError(400, "手机号或密码错误")
    return _signed_in(store, user)


def _new_password(req, store):
    """The new password of a registration or reset, once it is long enough and the code matches."""
    password = req.require("password")
    if len(password) < 6:
        raise bad_request("密码至少6位")
    if req.require("code").strip() != store.settings.get("sms_code", SAMPLE_SMS_CODE):
        raise bad_request("验证码错误")
    return password


@route("POST", "/auth/send-code", auth="none")
def send_code(req, store):
    _phone(req)
    return None


@route("POST", "/auth/register", auth="none")
def register(req, store):
    phone = _phone(req)
    password = _new_password(req, store)
    if any(u.get("phone") == phone for u in store.table("users")):
        raise ApiError(409, "该手机号已注册")
    user = store.insert("users", {"id": store.next_id("users"), "phone": phone, "username": f"qv_{phone[-4:]}",
                                  "nickname": f"玩家{phone[-4:]}", "avatar": store.picture(f"avatar-{phone}"),
                                  "bio": "", "vip_level": 0, "credit_score": 80, "status": 1,
                                  "created_at": store.now(), "password_hash": hash_password(password)})
    return _signed_in(store, user)


@route("POST", "/auth/forgot-password", auth="none")
def forgot_password(req, store):
    # The same answer whether or not the number has an account.
    phone = _phone(req)
    return {"message": "验证码已发送", "phone": phone}


@route("POST", "/auth/reset-password", auth="none")
def reset_password(req, store):
    phone = _phone(req)
    password = _new_password(req, store)
    user = next((u for u in store.table("users") if u.get("phone") == phone), None)
    if user is None:
        raise ApiError(404, "该手机号未注册")
    user.update(password_hash=hash_password(password), updated_at=store.now())
    # Whoever signed in with the old password is signed out.
    store.end_sessions(user["id"])
    return {"message": "密码已重置", "phone": phone}


@route("POST", "/auth/refresh", auth="none")
def refresh(req, store):
    # The client sends its refresh token as the bearer.
    token, renewed = store.renew(req.bearer or req.json.get("refresh_token"))
    return {"token": token, "refresh_token": renewed}


@route("POST", "/auth/logout", auth="none")
def logout(req, store):
    # The session ends whole: its refresh token cannot renew it afterwards.
    store.end_session(req.bearer)
    return None
