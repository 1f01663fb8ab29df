"""Friend requests the signed-in user received and sent (/social/friend-requests/...).

Unlike the shared records, a friend request reads its keys in camel case ("userId")."""

from backend.router import bad_request, route

ANSWERS = {"accept": "accepted", "reject": "rejected"}


def request_view(store, request, other_id):
    """The request as the lists carry it, with the other user's name, avatar and rank."""
    other = store.user(other_id) or {}
    view = {"id": request["id"], "userId": other_id, "username": other.get("nickname") or f"用户{other_id}",
            "status": request["status"]}
    if other.get("avatar"):
        view["avatar"] = other["avatar"]
    rank = next((r for r in store.table("cs2_ranks") if r.get("user_id") == other_id), None)
    if rank and rank.get("rank_tier"):
        view["rank"] = f"CS2 {rank['rank_tier']}"
    if request.get("message"):
        view["message"] = request["message"]
    return view


def _newest_first(requests):
    return sorted(requests, key=lambda r: (r.get("created_at", ""), r["id"]), reverse=True)


@route("GET", "/social/friend-requests/received", auth="required")
def received(req, store):
    mine = store.where("friend_requests", to_user_id=req.user["id"])
    return [request_view(store, r, r["from_user_id"]) for r in _newest_first(mine)]


@route("GET", "/social/friend-requests/sent", auth="required")
def sent(req, store):
    mine = store.where("friend_requests", from_user_id=req.user["id"])
    return [request_view(store, r, r["to_user_id"]) for r in _newest_first(mine)]


def _answer(req, store, answer):
    # Only the user a request was sent to may answer it; anyone else's looks missing.
    request = store.get_owned("friend_requests", req.params["id"], req.user["id"], "好友申请", owner_key="to_user_id")
    if request["status"] != "pending":
        raise bad_request("该申请已处理")
    request["status"] = ANSWERS[answer]
    return None


@route("POST", "/social/friend-requests/{id:int}/accept", auth="required")
def accept(req, store):
    return _answer(req, store, "accept")


@route("POST", "/social/friend-requests/{id:int}/reject", auth="required")
def reject(req, store):
    return _answer(req, store, "reject")
