"""Live discovery's own lists: the plaza, the square and its search, the anchor ranking, the
followed anchors and one replay (/live/plaza, /live/square, /live/search, /live/rank,
/live/followed-anchors, /live/replays/<id>)."""

from backend.common import follows, user_brief
from backend.router import bad_request, bounded, page_of, route

RANK_TYPES = ("popularity", "revenue", "gift")


def _rooms(store):
    return sorted(store.table("live_rooms"), key=lambda r: (-r.get("status", 0), -r.get("viewer_count", 0)))


def _name(store, user_id):
    return user_brief(store, user_id).get("nickname", "")


def _matches(room, store, keyword):
    if not keyword:
        return True
    keyword = keyword.lower()
    return keyword in room["title"].lower() or keyword in _name(store, room["user_id"]).lower()


@route("GET", "/live/plaza")
def plaza(req, store):
    category = req.int_arg("category_id")
    keyword = req.arg("keyword", "")
    found = [r for r in _rooms(store)
             if r.get("status") == 1 and (category is None or r.get("category_id") == category)
             and _matches(r, store, keyword)]
    return [{"id": r["id"], "title": r["title"], "streamer_name": _name(store, r["user_id"]),
             "cover_url": r.get("cover_url"), "viewer_count": r.get("viewer_count", 0),
             "category_name": (store.find("live_categories", r.get("category_id")) or {}).get("name", "")}
            for r in page_of(found, req)]


def _square_item(store, room):
    streamer = user_brief(store, room["user_id"])
    item = {"id": room["id"], "title": room["title"], "streamer_name": streamer.get("nickname", ""),
            "streamer_avatar": streamer.get("avatar"), "thumbnail_url": room.get("cover_url"),
            "viewer_count": room.get("viewer_count", 0), "category_id": room.get("category_id", 0),
            "is_live": room.get("status") == 1}
    return {k: v for k, v in item.items() if v is not None}


@route("GET", "/live/square")
def square(req, store):
    return [_square_item(store, r) for r in page_of(_rooms(store), req)]


@route("GET", "/live/search")
def search(req, store):
    text = req.arg("q", "")
    return [_square_item(store, r) for r in page_of([r for r in _rooms(store) if _matches(r, store, text)], req)]


@route("GET", "/live/rank")
def rank(req, store):
    kind = req.arg("type", "popularity")
    if kind not in RANK_TYPES:
        raise bad_request(f"未知的榜单 {kind}")
    rooms = store.table("live_rooms")
    scores = {}
    if kind == "popularity":
        for r in rooms:
            scores[r["user_id"]] = scores.get(r["user_id"], 0) + r.get("viewer_count", 0) + r.get("like_count", 0)
    else:
        owners = {r["id"]: r["user_id"] for r in rooms}
        for sent in store.table("live_gift_sends"):
            anchor = owners.get(sent.get("room_id"))
            if anchor is not None:
                value = sent["total_price"] if kind == "revenue" else sent.get("count", 1)
                scores[anchor] = scores.get(anchor, 0) + value
    ordered = sorted(scores.items(), key=lambda item: -item[1])
    return [{"rank": n + 1, "user_id": u, "username": _name(store, u), "avatar": user_brief(store, u).get("avatar"),
             "score": score, "live_count": sum(1 for r in rooms if r["user_id"] == u)}
            for n, (u, score) in enumerate(ordered)]


@route("GET", "/live/followed-anchors", auth="required")
def followed_anchors(req, store):
    rows = []
    for anchor in bounded(sorted(anchor for follower, anchor in follows(store) if follower == req.user["id"]), req):
        on_air = [r for r in store.where("live_rooms", user_id=anchor) if r.get("status") == 1]
        row = {"user_id": anchor, "username": _name(store, anchor), "avatar": user_brief(store, anchor).get("avatar"),
               "is_live": bool(on_air), "viewer_count": on_air[0].get("viewer_count", 0) if on_air else 0}
        if on_air:
            row.update(live_title=on_air[0]["title"], room_id=on_air[0]["id"])
        rows.append({k: v for k, v in row.items() if v is not None})
    return rows


@route("GET", "/live/replays/{id:int}")
def replay(req, store):
    found = store.get("live_replays", req.params["id"], "回放")
    room = store.find("live_rooms", found.get("room_id")) or {}
    streamer = user_brief(store, found["user_id"])
    item = {"id": found["id"], "title": found["title"], "streamer_name": streamer.get("nickname", ""),
            "streamer_avatar": streamer.get("avatar"), "view_count": found.get("viewer_count", 0),
            "video_url": f"{store.base_url}/hls/{room.get('pattern', 'testsrc2')}/replay.m3u8",
            "duration": found.get("duration", 0), "created_at": found.get("created_at", "")}
    return {k: v for k, v in item.items() if v is not None}
