"""The device and the app itself: push registration and the latest version (/push/..., /app/...)."""

from backend.router import bad_request, route


@route("POST", "/push/register")
def push_register(req, store):
    token = req.require("token").strip()
    if len(token) > 512:
        raise bad_request("token too long")
    devices = store.bag("push_devices")
    devices[req.field("device_id", "", kind=str) or token] = {
        "token": token, "platform": req.field("platform", "ios", kind=str),
        "channel": req.field("channel", "apns", kind=str),
        "user_id": req.user["id"] if req.user else None, "registered_at": store.now()}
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
    return {k: v for k, v in _settings(store, req.user["id"]).items() if k not in ("id", "user_id")}


@route("PUT", "/notification/settings", auth="required")
def update_notification_settings(req, store):
    row = _settings(store, req.user["id"])
    for key, value in req.json.items():
        if key in ("id", "user_id"):
            continue
        if not isinstance(value, int) or isinstance(value, bool) or value not in (0, 1):
            raise bad_request(f"{key} 应为 0 或 1")
        row[key] = value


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
