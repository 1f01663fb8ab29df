"""The signed-in user, other users and the social graph (/user/..., /social/...)."""

from backend import characters
from backend.common import CHECK_IN_POINTS, check_in as check_in_today, current_streak, follows, wallet
from backend.router import ApiError, bad_request, bounded, not_found, route
from backend.store import hash_password
from families.auth import check_password

PROFILE_KEYS = ("nickname", "bio", "avatar", "gender", "birthday", "region")


def followers_of(store, user_id):
    return [f for f, u in follows(store) if u == user_id]


def followings_of(store, user_id):
    return [u for f, u in follows(store) if f == user_id]


@route("GET", "/user/profile", auth="required")
def profile(req, store):
    return store.own_user(req.user)


@route("PUT", "/user/profile", auth="required")
def update_profile(req, store):
    changes = {}
    for key in PROFILE_KEYS:
        value = req.field(key, kind=str)
        if value is not None:
            changes[key] = value.strip()
    # Lengths and shapes are checked at the door (backend/fields.py).
    if "nickname" in changes and not changes["nickname"]:
        raise bad_request("昵称不能为空")
    req.user.update(changes, updated_at=store.now())
    return store.own_user(req.user)


@route("GET", "/user/stats", auth="required")
def stats(req, store):
    user_id = req.int_arg("user_id", req.user["id"])
    if user_id != req.user["id"]:
        # Another user's page shows their public counters; points and check-ins stay private.
        return {"post_count": len(store.where("posts", user_id=user_id)),
                "follower_count": len(followers_of(store, user_id)),
                "following_count": len(followings_of(store, user_id)),
                "total_points": 0, "check_in_days": 0}
    purse = wallet(store, user_id)
    exp = purse.get("points", 0) // 2 + len(store.where("posts", user_id=user_id)) * 50
    return {"post_count": len(store.where("posts", user_id=user_id)),
            "follower_count": len(followers_of(store, user_id)),
            "following_count": len(followings_of(store, user_id)),
            "total_points": purse.get("points", 0),
            "check_in_days": purse.get("check_in_days", 0),
            "level": 1 + exp // 500, "exp": exp}


def _check_in_reply(store, purse, earned):
    # The streak as it stands today, by the same rule as the monthly check-in's: a day without a
    # check-in breaks it.
    return {"checked_in": 1 if purse.get("last_check_in") == store.today() else 0,
            "consecutive_days": current_streak(store, purse), "points_earned": earned,
            "total_points": purse.get("points", 0), "today_date": store.today()}


@route("GET", "/user/check-in/status", auth="required")
def check_in_status(req, store):
    return _check_in_reply(store, wallet(store, req.user["id"]), 0)


@route("POST", "/user/check-in", auth="required")
def check_in(req, store):
    if not check_in_today(store, req.user["id"]):
        raise bad_request("今天已经签到过了")
    return _check_in_reply(store, wallet(store, req.user["id"]), CHECK_IN_POINTS)


def stand_in_user(user_id):
    """A player the sample data does not hold: pages opened for any id still have someone to show."""
    return {"id": user_id, "username": f"player{user_id}", "nickname": f"玩家{user_id}", "status": 1}


@route("GET", "/user/{id:int}")
def user_by_id(req, store):
    user_id = req.params["id"]
    if user_id <= 0:
        raise not_found("用户")
    if req.user is not None and req.user["id"] == user_id:
        return store.own_user(req.user)
    return store.public_user(store.user(user_id)) or stand_in_user(user_id)


@route("PUT", "/user/password", auth="required", locked=False)
def change_password(req, store):
    # The hashing is done off the store's lock (see families/auth.py).
    old, new = req.require("old_password"), req.require("new_password")
    user_id = req.user["id"]
    with store.lock:
        stored = req.user.get("password_hash")
    if not check_password(store, user_id, stored, old, req.client):
        raise bad_request("原密码错误")
    if characters.length(new) < 6:
        raise bad_request("新密码至少6位")
    hashed = hash_password(new)
    with store.writing():
        user, state = store.authenticate(req.bearer)
        if state != "valid" or user["id"] != user_id:
            raise ApiError(401, "登录已过期，请重新登录")
        if user.get("password_hash") != stored:
            raise bad_request("原密码错误")  # changed meanwhile
        user["password_hash"] = hashed
        # Whoever signed in with the old password elsewhere is signed out; this session goes on.
        store.end_sessions(user_id, keep=req.bearer)
    return None


def _other_user(req, store):
    other = req.params["id"]
    if store.user(other) is None:
        raise not_found("用户")
    if other == req.user["id"]:
        raise bad_request("不能对自己这样操作")
    return other


@route("POST", "/social/follow/{id:int}", auth="required")
def follow(req, store):
    # Only a user the data holds is followed: made-up ids would pile up for nothing.
    follows(store).add((req.user["id"], _other_user(req, store)))
    return None


@route("DELETE", "/social/follow/{id:int}", auth="required")
def unfollow(req, store):
    other = req.params["id"]
    if other == req.user["id"]:
        raise bad_request("不能对自己这样操作")
    follows(store).discard((req.user["id"], other))
    return None


@route("GET", "/social/followings", auth="required")
def followings(req, store):
    return [store.public_user(store.user(u)) for u in bounded(sorted(followings_of(store, req.user["id"])), req)
            if store.user(u)]


@route("GET", "/social/followers", auth="required")
def followers(req, store):
    return [store.public_user(store.user(f)) for f in bounded(sorted(followers_of(store, req.user["id"])), req)
            if store.user(f)]


@route("POST", "/user/{id:int}/block", auth="required")
def block(req, store):
    store.bag("blocks", set).add((req.user["id"], _other_user(req, store)))
    return None


@route("DELETE", "/user/{id:int}/block", auth="required")
def unblock(req, store):
    store.bag("blocks", set).discard((req.user["id"], _other_user(req, store)))
    return None

