"""The device and the app itself: push registration and the latest version (/push/..., /app/...)."""

from backend import characters
from backend.router import ApiError, bad_request, route

# Devices registered for pushes: a signed-in user's, and those without a sign-in all together
# (anyone can add those); past them a device not registered yet is refused.
DEVICES_PER_USER = 20
ANONYMOUS_DEVICES = 200


@route("POST", "/push/register")
def push_register(req, store):
    token = req.require("token").strip()
    device_id = req.field("device_id", "", kind=str)
    platform, channel = req.field("platform", "ios", kind=str), req.field("channel", "apns", kind=str)
    devices = store.bag("push_devices")
    key = device_id or token
    user_id = req.user["id"] if req.user else None
    known = devices.get(key)
    if known is not None and known.get("user_id") != user_id and known.get("token") != token:
        # Another account's device is taken over only by that device itself, which holds its token:
        # a device id alone would send someone else's notices to another token.
        raise ApiError(409, "该设备已由其他账号注册推送")
    if key not in devices and sum(1 for d in devices.values() if d.get("user_id") == user_id) >= (
            ANONYMOUS_DEVICES if user_id is None else DEVICES_PER_USER):
        raise ApiError(429, f"未登录设备的推送注册已满（最多{ANONYMOUS_DEVICES}台），请登录后再注册" if user_id is None
                       else f"该账号注册推送的设备已满（最多{DEVICES_PER_USER}台）")
    devices[key] = {"token": token, "platform": platform, "channel": channel, "user_id": user_id,
                    "registered_at": store.now()}
    return None


@route("GET", "/app/versions/latest")
def latest_version(req, store):
    versions = store.document("app_versions")
    platform = req.arg("platform", "ios")
    if platform not in versions:
        raise bad_request(f"unknown platform {platform}")
    return versions[platform]


# ---- notification settings, kept per user ---------------------------------------------------------

# The switches the client's settings screen sends, all on for a user who never changed them.
NOTIFICATION_KEYS = ("system_notification", "auth_notification", "reward_notification", "live_notification",
                     "follow_notification", "like_notification", "private_message_notification",
                     "mention_notification", "comment_notification")


def _settings(store, user_id):
    for row in store.table("notification_settings"):
        if row.get("user_id") == user_id:
            return row
    return store.insert("notification_settings", {"user_id": user_id, **{key: 1 for key in NOTIFICATION_KEYS}})


@route("GET", "/notification/settings", auth="required")
def notification_settings(req, store):
    return {k: v for k, v in _settings(store, req.user["id"]).items() if k in NOTIFICATION_KEYS}


@route("PUT", "/notification/settings", auth="required")
def update_notification_settings(req, store):
    row = _settings(store, req.user["id"])
    changes = {}
    for key, value in req.json.items():
        if key in ("id", "user_id"):
            continue
        if key not in NOTIFICATION_KEYS:
            raise bad_request(f"没有这项通知设置：{characters.prefix(key, 40)}")
        if not isinstance(value, int) or isinstance(value, bool) or value not in (0, 1):
            raise bad_request(f"{key} 应为 0 或 1")
        changes[key] = value
    # Keys an older back end took in (anything was) go as the row is written.
    for key in [k for k in row if k not in NOTIFICATION_KEYS and k not in ("id", "user_id")]:
        del row[key]
    row.update(changes)


# ---- confirming a desktop sign-in by its QR code ---------------------------------------------------

@route("POST", "/cs/qrcode/confirm", auth="required")
def confirm_qr_code(req, store):
    """The codes of the sample data answer by their row; any other code by its ending ("expired",
    "used"), else it is confirmed. A code confirms once: after that it reads as used."""
    token = req.require("qr_token").strip()
    if not token or len(token) > 512:
        raise bad_request("qr_token 无效")
    logins = store.table("qr_logins")
    login = next((q for q in logins if q.get("qr_token") == token), None)
    if login is None:
        if token.endswith("expired"):
            return {"status": "expired"}
        if token.endswith("used"):
            return {"status": "used"}
        login = store.insert("qr_logins", {"qr_token": token, "expires_at": "2099-12-31 23:59:59"})
    if login.get("confirmed_by"):
        return {"status": "used"}
    if (login.get("expires_at") or "9999") < store.now():
        return {"status": "expired"}
    login.update(confirmed_by=req.user["id"], confirmed_at=store.now())
    return {"status": "confirmed", "zembra_uid": req.user["id"], "steam_bind_status": 0, "need_bind_pc": False}
