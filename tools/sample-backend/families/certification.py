"""Personal certification by identity card (/certification/...).

A user with a verification date is certified; an application waits for review until the back end
is restarted (nothing here approves it). The photos arrive as addresses of earlier uploads.
"""

from backend.router import ApiError, bad_request, route

CERT_TYPES = ("personal",)


def _applications(store):
    """user id -> the application under review."""
    return store.bag("certification_applications")


@route("GET", "/certification/status", auth="required")
def status(req, store):
    user = req.user
    pending = _applications(store).get(user["id"])
    certified = bool(user.get("verified_at"))
    return {"auth_type": "personal" if certified else None,
            "has_pending": pending is not None,
            "is_certified": certified,
            "pending_auth_type": pending["cert_type"] if pending else None,
            "verified_at": user.get("verified_at")}


@route("POST", "/certification/apply", auth="required")
def apply(req, store):
    cert_type = req.require("cert_type")
    if cert_type not in CERT_TYPES:
        raise bad_request("不支持的认证类型")
    real_name = req.require("real_name")
    id_number = req.require("id_card_number")
    photos = {key: req.field(key, kind=str) for key in ("id_card_front", "id_card_back")}
    contact = {key: req.field(key, kind=str) for key in ("contact_phone", "contact_email")}
    user = req.user
    if user.get("verified_at"):
        raise ApiError(409, "已完成实名认证")
    applications = _applications(store)
    if user["id"] in applications:
        raise ApiError(409, "已有认证申请在审核中")
    applications[user["id"]] = {"cert_type": cert_type, "real_name": real_name, "id_card_number": id_number,
                                **photos, **contact, "created_at": store.now()}
    return None
