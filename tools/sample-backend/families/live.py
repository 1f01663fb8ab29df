"""Live rooms and streams, danmaku, gifts, rankings, replays, going live, the live socket's talk and
the rooms' test-pattern video (/live/..., /ws/live/<id>, /hls/...)."""

import json
import queue
import random
import re
import secrets
import threading
import time
import weakref
from pathlib import Path
from urllib.parse import parse_qs

from backend import fields, video
from backend.common import follows, newest_first, toggle, user_brief, wallet
from backend.database import StateError
from backend.http_server import log
from backend.router import MAX_PAGE_SIZE, ApiError, Reply, bad_request, bounded, lone_surrogate, page_of, route

# What a danmaku may be: the field table's row of the API's danmaku, which the socket's follow too.
DANMAKU = fields.ROUTE_FIELDS[("POST", "/live/rooms/{id:int}/danmaku")]["content"]
DANMAKU_LIMIT = DANMAKU.limit
# Seconds a viewer the room's owner kicked out is kept out of the room (its socket and danmaku).
KICKED_FOR = 30 * 60.0
KICKED = "你已被移出直播间"
# The newest danmaku a room keeps; older ones go as new ones come.
DANMAKU_KEPT = 500
# What a socket may send that the room keeps or tells (danmaku, likes, follows, gifts): a burst of
# this many, then this many a second.
SOCKET_BURST = 10
SOCKET_RATE = 2.0
SEGMENT = re.compile(r"^seg[0-9]{1,3}\.ts$")
LIVE_SEGMENT = re.compile(r"^live([0-9]{1,9})\.ts$")
PUBLISHED_FILE = re.compile(r"^(index\.m3u8|[0-9]{1,9}\.ts)$")
# Seconds a started room waits for its publisher (or, once published, for nothing: nginx's
# publish-done notice ends it) before it is taken off the air; --live-start-limit changes it.
START_LIMIT = 120
# The viewer rooms' notices travel as danmaku contents over the socket; they are no words to keep.
NOTICES = {"__FOLLOW__", "__UNFOLLOW__", "__LIKE__"}
CHATTER = ["666", "主播好强", "这操作可以", "来了来了", "前排围观", "学到了", "好家伙", "稳住能赢", "冲冲冲",
           "哈哈哈哈", "主播什么段位", "求带一把", "这波团战漂亮", "关注了", "晚上好"]
COLOURS = [None, None, "#FF4D4F", "#FFD54F", "#4FC3F7"]
PATTERN_TONES = {"testsrc2": 440, "smptebars": 523, "rgbtestsrc": 659, "testsrc": 392}


# ---- how rooms read -------------------------------------------------------------------------------

def _hls_url(store, room):
    # What a broadcaster publishes is served under the room's id: the stream key stays the owner's.
    if room.get("stream_key") and store.settings.get("rtmp_hls"):
        return f"{store.base_url}/hls/live-room/{room['id']}/index.m3u8"
    return f"{store.base_url}/hls/{room.get('pattern', 'testsrc2')}/live.m3u8"


def notice_of(content):
    """The notice a danmaku content carries ("like", "follow", "unfollow", or the gift's record), or
    None for words."""
    if not isinstance(content, str):
        return None
    if content in NOTICES:
        return content.strip("_").lower()
    if content.startswith("{"):
        try:
            gift = json.loads(content)
        except ValueError:
            return None
        if isinstance(gift, dict) and gift.get("type") == "gift":
            return gift
    return None


def end_broadcast(store, room):
    """Takes a room off the air: its key stops being valid at once, and nobody watches it."""
    room.update(status=0, viewer_count=0)
    for key in ("stream_key", "publishing", "started_clock"):
        room.pop(key, None)
    viewers = store.existing_bag("live_viewers", set())
    viewers -= {pair for pair in viewers if pair[0] == room["id"]}


def expire_broadcasts(store):
    """Ends every started room whose publisher never came within the limit; True when one was."""
    limit = float(store.settings.get("live_start_limit") or START_LIMIT)
    now = store.clock()
    ended = False
    for room in store.table("live_rooms"):
        if room.get("stream_key") and not room.get("publishing") and now - room.get("started_clock", now) > limit:
            log(f"live: room {room['id']} had no publisher for {int(limit)} s and is off the air")
            end_broadcast(store, room)
            ended = True
    return ended


def room_view(store, room, viewer):
    streamer = user_brief(store, room["user_id"])
    category = store.find("live_categories", room.get("category_id")) or {}
    game = store.find("games", room.get("game_id")) or {}
    view = {"id": room["id"], "title": room["title"], "cover_url": room.get("cover_url"),
            "user_id": room["user_id"], "username": streamer.get("nickname", ""),
            "user_avatar": streamer.get("avatar"), "category_id": room.get("category_id"),
            "category_name": category.get("name"), "status": room.get("status", 0),
            "status_text": "直播中" if room.get("status") == 1 else "未开播",
            "hls_url": _hls_url(store, room), "viewer_count": room.get("viewer_count", 0),
            "like_count": room.get("like_count", 0), "start_time": room.get("start_time"),
            "game_name": game.get("name"),
            "is_followed": int(viewer is not None and (viewer["id"], room["user_id"]) in follows(store))}
    if viewer is not None and viewer["id"] == room["user_id"] and room.get("stream_key"):
        view["rtmp_url"] = f"{store.settings.get('rtmp', '').rstrip('/')}/{room['stream_key']}"
    return {k: v for k, v in view.items() if v is not None}


def stream_view(store, room, viewer):
    """The same room as the stream lists read it."""
    base = room_view(store, room, viewer)
    return {"id": room["id"], "title": room["title"], "streamer": base["username"], "streamer_id": room["user_id"],
            "game_id": room.get("game_id"), "game_name": base.get("game_name"), "category": base.get("category_name"),
            "viewer_count": base["viewer_count"], "like_count": base["like_count"], "cover_image": room.get("cover_url"),
            "thumb_image": room.get("cover_url"), "stream_url": base["hls_url"], "status": base["status"],
            "is_live": base["status"] == 1, "tags": room.get("tags", []), "description": room.get("description"),
            "created_at": room.get("created_at"), "started_at": room.get("start_time")}


def _room(store, room_id):
    return store.get("live_rooms", room_id, "直播间")


def _own_room(req, store):
    room = _room(store, req.params["id"])
    if room["user_id"] != req.user["id"]:
        raise ApiError(403, "只有主播本人可以这样操作")
    return room


def _live_rooms(store):
    return sorted(store.table("live_rooms"), key=lambda r: (-r.get("status", 0), -r.get("viewer_count", 0)))


# ---- stream lists ---------------------------------------------------------------------------------

@route("GET", "/live/streams")
def streams(req, store):
    game_id = req.int_arg("game_id")
    found = [r for r in _live_rooms(store) if game_id is None or r.get("game_id") == game_id]
    return [stream_view(store, r, req.user) for r in page_of(found, req)]


@route("GET", "/live/streams/{id:int}")
def stream(req, store):
    return stream_view(store, _room(store, req.params["id"]), req.user)


def _enter(req, store):
    """A viewer counts once, while in the room: a signed-in one; entering without a sign-in is
    answered and counts no one (anyone could make a room look watched)."""
    room = _room(store, req.params["id"])
    if req.user is None:
        return
    viewers = store.bag("live_viewers", set)
    if (room["id"], req.user["id"]) not in viewers:
        viewers.add((room["id"], req.user["id"]))
        room["viewer_count"] = room.get("viewer_count", 0) + 1


@route("POST", "/live/streams/{id:int}/enter")
def enter_stream(req, store):
    _enter(req, store)


@route("POST", "/live/streams/{id:int}/like", auth="required")
def like_stream(req, store):
    room = _room(store, req.params["id"])
    liked = toggle(store.bag("live_likes", set), (req.user["id"], room["id"]))
    room["like_count"] = max(0, room.get("like_count", 0) + (1 if liked else -1))
    return {"liked": liked}


@route("POST", "/live/streams/{id:int}/follow", auth="required")
def follow_stream(req, store):
    room = _room(store, req.params["id"])
    if room["user_id"] == req.user["id"]:
        raise bad_request("不能关注自己")
    return {"followed": toggle(follows(store), (req.user["id"], room["user_id"]))}


@route("POST", "/live/streamers/{id:int}/follow", auth="required")
def follow_streamer(req, store):
    if store.user(req.params["id"]) is None:
        raise ApiError(404, "主播不存在")
    if req.params["id"] == req.user["id"]:
        raise bad_request("不能关注自己")
    follows(store).add((req.user["id"], req.params["id"]))


@route("GET", "/live/games")
def live_games(req, store):
    ids = {r.get("game_id") for r in store.table("live_rooms")}
    return [g for g in store.table("games") if g["id"] in ids]


@route("GET", "/live/categories")
def live_categories(req, store):
    rooms = store.table("live_rooms")
    return [dict(c, live_count=sum(1 for r in rooms if r.get("category_id") == c["id"] and r.get("status") == 1))
            for c in sorted(store.table("live_categories"), key=lambda c: c.get("sort_order", 0))]


# ---- rooms ----------------------------------------------------------------------------------------

@route("GET", "/live/rooms")
def rooms(req, store):
    category = req.int_arg("category_id")
    found = [r for r in _live_rooms(store) if category is None or r.get("category_id") == category]
    return [room_view(store, r, req.user) for r in page_of(found, req)]


@route("GET", "/live/rooms/{id:int}")
def room(req, store):
    return room_view(store, _room(store, req.params["id"]), req.user)


@route("GET", "/live/following", auth="required")
def following(req, store):
    mine = {followed for follower, followed in follows(store) if follower == req.user["id"]}
    theirs = [r for r in _live_rooms(store) if r["user_id"] in mine]
    return [room_view(store, r, req.user) for r in bounded(theirs, req)]


@route("GET", "/live/followers", auth="required")
def followers(req, store):
    page, size = req.paging(MAX_PAGE_SIZE)
    return [{"id": n + 1, "user_id": f, "user_name": user_brief(store, f).get("nickname"),
             "user_avatar": user_brief(store, f).get("avatar")}
            for n, f in enumerate(bounded(sorted(f for f, u in follows(store) if u == req.user["id"]), req),
                                  start=(page - 1) * size)]


@route("POST", "/live/rooms/{id:int}/enter")
def enter_room(req, store):
    _enter(req, store)


@route("POST", "/live/rooms/{id:int}/leave")
def leave_room(req, store):
    room = _room(store, req.params["id"])
    viewers = store.existing_bag("live_viewers", set())
    if req.user is not None and (room["id"], req.user["id"]) in viewers:
        viewers.discard((room["id"], req.user["id"]))
        room["viewer_count"] = max(0, room.get("viewer_count", 0) - 1)


@route("POST", "/live/rooms/{id:int}/like", auth="required")
def like_room(req, store):
    room = _room(store, req.params["id"])
    # A like is told to the room as a danmaku is: not by a muted or kicked viewer, and at a socket's rate.
    _may_speak(store, room["id"], req.user)
    if not _api_allowance(store, req.user["id"]).take():
        raise ApiError(429, "发送太频繁，请稍后再试")
    room["like_count"] = room.get("like_count", 0) + 1
    _announce(store, room["id"], {"type": "like", "room_id": room["id"], "username": req.user.get("nickname"),
                                  "count": 1})


def danmaku_view(store, danmaku):
    view = {k: v for k, v in danmaku.items() if k != "room_id"}
    view["username"] = user_brief(store, danmaku["user_id"]).get("nickname", "")
    return view


@route("GET", "/live/rooms/{id:int}/danmakus")
def danmakus(req, store):
    room = _room(store, req.params["id"])
    found = [d for d in store.where("live_danmakus", room_id=room["id"])]
    since = req.int_arg("since")
    if since is not None:
        found = [d for d in found if d["id"] > since]
    newest = sorted((d for d in found if notice_of(d.get("content")) is None), key=lambda d: -d["id"])
    return [danmaku_view(store, d) for d in reversed(page_of(newest, req, default_size=50))]


def post_danmaku(store, room, user, content, colour=None):
    """Keeps a danmaku and tells the room's sockets; returns the stored record. A danmaku is held to
    one rule, the field table's, whether it came through the API or the socket."""
    why = DANMAKU.value_refusal(content, store)
    if why:
        raise bad_request(why)
    content = (content or "").strip()
    if not content:
        raise bad_request("弹幕不能为空")
    _may_speak(store, room["id"], user)
    danmaku = {"room_id": room["id"], "user_id": user["id"], "content": content, "type": "text",
               "created_at": store.now()}
    if colour:
        danmaku["color"] = colour
    danmaku = store.insert("live_danmakus", danmaku)
    _forget_oldest_danmaku(store, room["id"])
    _announce(store, room["id"], dict(danmaku_view(store, danmaku), type="danmaku", room_id=room["id"]))
    return danmaku


def _may_speak(store, room_id, user):
    """403 for a viewer whom the room's owner muted, or kicked out a while ago."""
    if (room_id, user["id"]) in store.existing_bag("live_mutes", set()):
        raise ApiError(403, "你已被主播禁言")
    if _kicked(store, room_id, user["id"]):
        raise ApiError(403, KICKED)


def _kicked(store, room_id, user_id):
    return store.existing_bag("live_kicks", {}).get((room_id, user_id), 0.0) > store.clock()


def _forget_oldest_danmaku(store, room_id=None):
    """A room (every room without `room_id`) keeps its newest DANMAKU_KEPT danmaku."""
    if room_id is None:
        for room in {d.get("room_id") for d in store.table("live_danmakus")}:
            _forget_oldest_danmaku(store, room)
        return
    kept = store.where("live_danmakus", room_id=room_id)
    for danmaku in sorted(kept, key=lambda d: d.get("id", 0))[:max(0, len(kept) - DANMAKU_KEPT)]:
        store.remove("live_danmakus", danmaku.get("id"))


@route("POST", "/live/rooms/{id:int}/danmaku", auth="required")
def send_danmaku(req, store):
    room = _room(store, req.params["id"])
    colour = req.field("color", kind=str)
    if colour is not None and not re.fullmatch(r"#[0-9A-Fa-f]{6}", colour):
        raise bad_request("颜色应为 #RRGGBB")
    content = req.require("content")
    # What a user sends through the API is held to what a socket may send.
    if not _api_allowance(store, req.user["id"]).take():
        raise ApiError(429, "发送太频繁，请稍后再试")
    return danmaku_view(store, post_danmaku(store, room, req.user, content, colour))


@route("GET", "/live/gifts")
def gifts(req, store):
    return store.table("live_gifts")


def gift_send_view(store, sent):
    gift = store.find("live_gifts", sent["gift_id"]) or {}
    sender = user_brief(store, sent["sender_id"])
    return {"id": sent["id"], "gift_id": sent["gift_id"], "gift_name": gift.get("name", ""),
            "gift_icon": gift.get("icon_url"), "sender_id": sent["sender_id"], "sender_name": sender.get("nickname", ""),
            "sender_avatar": sender.get("avatar"), "count": sent["count"], "total_price": sent["total_price"],
            "created_at": sent["created_at"]}


@route("GET", "/live/rooms/{id:int}/gifts")
def gift_sends(req, store):
    room = _room(store, req.params["id"])
    return [gift_send_view(store, s) for s in page_of(newest_first(store.where("live_gift_sends", room_id=room["id"])), req)]


@route("POST", "/live/rooms/{id:int}/gift", auth="required")
def send_gift(req, store):
    room = _room(store, req.params["id"])
    gift = store.get("live_gifts", req.require("gift_id", int), "礼物")
    count = req.field("count", 1, kind=int)
    if not 1 <= count <= 999:
        raise bad_request("数量应在1到999之间")
    price = round(gift["price"] * count, 2)
    purse = wallet(store, req.user["id"])
    if purse.get("balance", 0.0) + 1e-9 < price:
        raise bad_request("余额不足，请先充值")
    purse["balance"] = round(purse["balance"] - price, 2)
    purse["total_spent"] = round(purse.get("total_spent", 0.0) + price, 2)
    store.insert("live_gift_sends", {"room_id": room["id"], "gift_id": gift["id"], "sender_id": req.user["id"],
                                     "count": count, "total_price": price, "created_at": store.now()})
    _announce(store, room["id"], {"type": "gift", "room_id": room["id"], "username": req.user.get("nickname"),
                                  "gift_id": gift["id"], "gift_name": gift["name"], "count": count})


@route("GET", "/live/rankings")
def rankings(req, store):
    kind = req.arg("type", "popularity")
    if kind == "popularity":
        scores = {}
        for r in store.table("live_rooms"):
            scores[r["user_id"]] = scores.get(r["user_id"], 0) + r.get("viewer_count", 0) + r.get("like_count", 0)
    elif kind in ("wealth", "contribution", "gift"):
        scores = {}
        for s in store.table("live_gift_sends"):
            scores[s["sender_id"]] = scores.get(s["sender_id"], 0) + int(s["total_price"] * 10)
    else:
        raise bad_request(f"未知的榜单 {kind}")
    ordered = sorted(scores.items(), key=lambda item: -item[1])
    rows = [{"id": n + 1, "user_id": u, "username": user_brief(store, u).get("nickname", ""),
             "avatar": user_brief(store, u).get("avatar"), "score": score, "rank": n + 1, "type": kind}
            for n, (u, score) in enumerate(ordered)]
    return page_of(rows, req)


@route("GET", "/live/replays")
def replays(req, store):
    rows = []
    for replay in newest_first(store.table("live_replays")):
        room = store.find("live_rooms", replay.get("room_id")) or {}
        view = {k: v for k, v in replay.items() if k != "room_id"}
        name = user_brief(store, replay["user_id"]).get("nickname", "")
        # Both replay readers take this list: the room records' names and the replay list's.
        view.update(username=name, anchor_name=name, view_count=replay.get("viewer_count", 0),
                    replay_url=f"{store.base_url}/hls/{room.get('pattern', 'testsrc2')}/replay.m3u8")
        rows.append(view)
    return page_of(rows, req)


# ---- going live -----------------------------------------------------------------------------------

@route("POST", "/live/rooms", auth="required")
def create_room(req, store):
    title = req.require("title").strip()
    category = req.field("category_id", kind=int)
    if category is not None:
        store.get("live_categories", category, "分类")
    cover = req.field("cover_url", kind=str)
    # One room per streamer: creating again renames the room.
    room = next(iter(store.where("live_rooms", user_id=req.user["id"])), None)
    if room is None:
        room = store.insert("live_rooms", {"user_id": req.user["id"], "status": 0, "viewer_count": 0, "like_count": 0,
                                           "created_at": store.now(), "pattern": "testsrc2"})
    room.update(title=title, cover_url=cover or store.picture(f"cover-room-{room['id']}"))
    if category is not None:
        room["category_id"] = category
    return room_view(store, room, req.user)


@route("POST", "/live/rooms/{id:int}/start", auth="required")
def start_live(req, store):
    room = _own_room(req, store)
    if not store.settings.get("rtmp"):
        raise ApiError(503, "推流服务未启动（需要 nginx 的 RTMP 模块）")
    room.pop("publishing", None)
    room.update(status=1, start_time=store.now(), started_clock=store.clock(),
                stream_key=f"room{room['id']}-{secrets.token_hex(8)}")
    return room_view(store, room, req.user)


@route("POST", "/live/rooms/{id:int}/stop", auth="required")
def stop_live(req, store):
    end_broadcast(store, _own_room(req, store))


@route("DELETE", "/live/rooms/{id:int}", auth="required")
def delete_room(req, store):
    room = _own_room(req, store)
    store.remove("live_rooms", room["id"])
    store.after_save(lambda: _socket(store).close_where(room["id"], lambda c: True, 4004, "room closed"))


def _moderated_user(req, store):
    room = _own_room(req, store)
    target = req.require("user_id", int)
    if store.user(target) is None:
        raise ApiError(404, "用户不存在")
    if target == req.user["id"]:
        raise bad_request("不能对自己这样操作")
    return room, target


@route("POST", "/live/rooms/{id:int}/mute", auth="required")
def mute(req, store):
    room, target = _moderated_user(req, store)
    store.bag("live_mutes", set).add((room["id"], target))


@route("POST", "/live/rooms/{id:int}/kick", auth="required")
def kick(req, store):
    room, target = _moderated_user(req, store)
    kicks = store.bag("live_kicks", dict)
    now = store.clock()
    for pair in [pair for pair, until in kicks.items() if until <= now]:
        del kicks[pair]
    kicks[(room["id"], target)] = now + KICKED_FOR
    store.after_save(lambda: _socket(store).close_where(
        room["id"], lambda c: c.user is not None and c.user["id"] == target, 4003, "kicked"))


def _published_room(req, store):
    """The room whose stream key the RTMP server's notice names, if that room is on the air."""
    form = parse_qs(req.body_bytes.decode("utf-8", "replace"))
    key = (form.get("name") or [""])[0]
    if not key:
        return None
    return next((r for r in store.table("live_rooms") if r.get("stream_key") == key and r.get("status") == 1), None)


@route("POST", "/rtmp/publish", auth="none", root=True)
def rtmp_publish(req, store):
    """The RTMP server asks before it accepts a stream: only the key that the room's owner was given
    when starting it, and only one publisher at a time."""
    room = _published_room(req, store)
    if room is None or room.get("publishing"):
        return Reply(403, b"", "text/plain")
    room["publishing"] = True
    return Reply(200, b"", "text/plain")


@route("POST", "/rtmp/publish_done", auth="none", root=True)
def rtmp_publish_done(req, store):
    """The RTMP server says a publisher has gone: its room is off the air."""
    room = _published_room(req, store)
    if room is not None and room.get("publishing"):
        log(f"live: room {room['id']}'s publisher has gone; the room is off the air")
        end_broadcast(store, room)
    return Reply(200, b"", "text/plain")


@route("GET", "/hls/live-room/{id:int}/{file}", auth="none", root=True)
def published_video(req, store):
    """What a room's broadcaster publishes, as the RTMP server writes it (one folder per stream key)."""
    room = _room(store, req.params["id"])
    name = req.params["file"]
    key = room.get("stream_key")
    if not key or room.get("status") != 1 or not PUBLISHED_FILE.match(name) or not store.settings.get("rtmp_hls"):
        raise ApiError(404, "no such video")
    file = Path(store.settings["media_dir"]) / "hls-live" / key / name
    if not file.is_file():
        raise ApiError(404, "no such video")
    if name.endswith(".m3u8"):
        return Reply(200, file.read_bytes(), "application/vnd.apple.mpegurl", {"Cache-Control": "no-cache"})
    return Reply(200, file.read_bytes(), "video/mp2t")


# ---- the test-pattern video -----------------------------------------------------------------------

def _pattern_folder(store, pattern):
    if pattern not in PATTERN_TONES:
        raise ApiError(404, "no such video")
    return Path(store.settings["media_dir"]) / "hls" / pattern


def _ready_pattern(store, pattern):
    folder = _pattern_folder(store, pattern)
    if not video.segments_ready(folder):
        raise ApiError(404, "the test-pattern video is not made yet (or ffmpeg is missing)")
    return folder


@route("GET", "/hls/{pattern}/live.m3u8", auth="none", root=True)
def live_video(req, store):
    _ready_pattern(store, req.params["pattern"])
    running = max(0.0, store.clock() - store.settings.get("video_started", 0.0))
    return Reply(200, video.live_playlist(running).encode(), "application/vnd.apple.mpegurl",
                 {"Cache-Control": "no-cache"})


@route("GET", "/hls/{pattern}/replay.m3u8", auth="none", root=True)
def replay_video(req, store):
    _ready_pattern(store, req.params["pattern"])
    return Reply(200, video.vod_playlist().encode(), "application/vnd.apple.mpegurl")


@route("GET", "/hls/{pattern}/{segment}", auth="none", root=True)
def video_segment(req, store):
    folder = _pattern_folder(store, req.params["pattern"])
    live = LIVE_SEGMENT.match(req.params["segment"])
    if live:
        data = video.live_segment(folder, int(live.group(1)))
    elif SEGMENT.match(req.params["segment"]) and (folder / req.params["segment"]).is_file():
        data = (folder / req.params["segment"]).read_bytes()
    else:
        data = None
    if data is None:
        raise ApiError(404, "no such segment")
    return Reply(200, data, "video/mp2t")


# ---- the live socket ------------------------------------------------------------------------------

def _socket(store):
    return store.settings.get("live_socket") or _NoSocket()


class _NoSocket:
    def send_to_room(self, room_id, message):
        pass

    def close_where(self, room_id, predicate, code=4003, reason=""):
        pass


def _announce(store, room_id, message):
    """Tells a room's sockets once the write that caused it is saved (never when it fails), after
    the request has answered its own state: by one thread of the back end's, in the order told. A
    socket is told by putting the message in its queue (backend/live_socket.py), so that the thread
    never waits for a client, and no room for another."""
    socket = _socket(store)
    store.after_save(lambda: _announcer(store).put((socket, room_id, message)))


_ANNOUNCERS = weakref.WeakKeyDictionary()  # store -> the queue its announcing thread takes from
_ANNOUNCERS_LOCK = threading.Lock()


def _announcer(store):
    with _ANNOUNCERS_LOCK:
        told = _ANNOUNCERS.get(store)
        if told is None:
            told = _ANNOUNCERS[store] = queue.SimpleQueue()
            threading.Thread(target=_tell_rooms, args=(told,), daemon=True, name="live-announcer").start()
        return told


def _tell_rooms(told):
    while True:
        socket, room_id, message = told.get()
        try:
            socket.send_to_room(room_id, message)
        except Exception as error:  # one room's fault must not silence the others
            log(f"live: a notice to room {room_id} failed: {error}")


def _accepts(store):
    def check(room_id, user):
        if store.find("live_rooms", room_id) is None:
            return 404, "直播间不存在"
        if user is not None and _kicked(store, room_id, user["id"]):
            return 403, KICKED
        return None
    return check


def _on_open(store):
    def opened(connection):
        connection.send({"type": "system", "room_id": connection.room_id, "content": "欢迎来到直播间，请文明发言"})
    return opened


def _relay_notice(store, connection, notice):
    """A viewer's notice, within a write: a follow changes who follows whom; a like is counted and
    told to the room. A gift is told to the room only by the gift's own payment (POST
    /live/rooms/{id}/gift), never by a notice, which proves nothing. None is kept as a danmaku."""
    room_id, user = connection.room_id, connection.user
    if notice not in ("follow", "unfollow"):
        _may_speak(store, room_id, user)
    if isinstance(notice, dict):
        raise ApiError(400, "礼物需付款后才能送出")
    if notice in ("follow", "unfollow"):
        room = store.find("live_rooms", room_id)
        if room is None or room["user_id"] == user["id"]:
            return
        pair = (user["id"], room["user_id"])
        if notice == "follow":
            follows(store).add(pair)
        else:
            follows(store).discard(pair)
        return
    room = store.find("live_rooms", room_id)
    if room is not None:
        room["like_count"] = room.get("like_count", 0) + 1
    _announce(store, room_id, {"type": "like", "room_id": room_id, "username": user.get("nickname"), "count": 1})


def _refuse(connection, content, reason):
    """Tells the sender alone why its frame was turned down, naming what it sent, so that the
    client can give the words back to be mended."""
    connection.send({"type": "system", "room_id": connection.room_id, "content": reason,
                     "refused": content if isinstance(content, str) else ""})


class _Allowance:
    """What one socket may still send: SOCKET_BURST at once, then SOCKET_RATE a second."""

    def __init__(self, clock):
        self.clock = clock
        self.left = float(SOCKET_BURST)
        self.since = clock()

    def take(self):
        now = self.clock()
        self.left = min(float(SOCKET_BURST), self.left + max(0.0, now - self.since) * SOCKET_RATE)
        self.since = now
        if self.left < 1:
            return False
        self.left -= 1
        return True


_API_ALLOWANCES = weakref.WeakKeyDictionary()  # store -> {user id: _Allowance}
_API_ALLOWANCES_LOCK = threading.Lock()


def _api_allowance(store, user_id):
    """What a user may still send through the API on this store's back end (kept for the run)."""
    with _API_ALLOWANCES_LOCK:
        kept = _API_ALLOWANCES.setdefault(store, {})
        if user_id not in kept:
            kept[user_id] = _Allowance(store.clock)
        return kept[user_id]


def _on_frame(store):
    allowances = weakref.WeakKeyDictionary()  # connection -> _Allowance
    allowances_lock = threading.Lock()

    def received(connection, message):
        kind = str(message.get("type", "")).lower()
        if kind != "danmaku":
            return  # pings and anything else need no answer
        content = message.get("content")
        if lone_surrogate(message):
            # Such text can be neither kept nor sent back: it is named as nothing.
            _refuse(connection, "", "弹幕含有无效的字符")
            return
        if connection.user is None:
            _refuse(connection, content, "登录后才能发弹幕")
            return
        with allowances_lock:
            allowance = allowances.get(connection)
            if allowance is None:
                allowance = allowances[connection] = _Allowance(store.clock)
        if not allowance.take():
            _refuse(connection, content, "发送太频繁，请稍后再试")
            return
        notice = notice_of(content)
        try:
            with store.writing():
                if notice is not None:
                    _relay_notice(store, connection, notice)
                else:
                    # The room is the socket's own, whatever room the frame names.
                    post_danmaku(store, _room(store, connection.room_id), connection.user,
                                 content if isinstance(content, str) else "")
        except ApiError as error:
            _refuse(connection, content, error.message)
        except StateError:
            _refuse(connection, content, "保存失败，请稍后再试")
    return received


def _chatter(store, socket, interval):
    """Sample viewers talking in every room someone watches: danmaku mostly, now and then a gift or
    a like."""
    with store.lock:  # what it reads of the state, it reads as every reader does
        users = [dict(u) for u in store.table("users")]
        speakers = [u for u in users if u["id"] != 10001] or users
        gifts = [dict(g) for g in store.table("live_gifts")]
    chance = random.Random(7)
    while True:
        time.sleep(interval)
        for room_id in socket.busy_rooms():
            speaker = chance.choice(speakers)
            roll = chance.random()
            if roll < 0.65:
                message = {"type": "danmaku", "room_id": room_id, "user_id": speaker["id"],
                           "username": speaker.get("nickname"), "content": chance.choice(CHATTER)}
                colour = chance.choice(COLOURS)
                if colour:
                    message["color"] = colour
            elif roll < 0.85:
                gift = chance.choice(gifts)
                message = {"type": "gift", "room_id": room_id, "username": speaker.get("nickname"),
                           "gift_id": gift["id"], "gift_name": gift["name"], "count": chance.choice([1, 1, 2, 5, 10])}
            else:
                message = {"type": "like", "room_id": room_id, "username": speaker.get("nickname"),
                           "count": chance.randint(1, 20)}
            socket.send_to_room(room_id, message)


def setup(store, backend):
    store.settings["video_started"] = store.clock()
    # No publisher outlives the back end: rooms kept on the air by a saved state are ended.
    for room in store.table("live_rooms"):
        if room.get("stream_key"):
            end_broadcast(store, room)
    _forget_oldest_danmaku(store)  # a state saved before rooms kept only their newest
    socket = backend.live_socket
    if socket is not None:
        store.settings["live_socket"] = socket
        socket.accepts, socket.on_open, socket.on_frame = _accepts(store), _on_open(store), _on_frame(store)
        interval = float(store.settings.get("live_interval") or 3.0)
        threading.Thread(target=_chatter, args=(store, socket, interval), daemon=True, name="live-chatter").start()

    def watch_broadcasts():
        while True:
            time.sleep(5)
            try:
                with store.writing():
                    expire_broadcasts(store)
            except StateError:
                pass  # told in the log; the next round tries again
    threading.Thread(target=watch_broadcasts, daemon=True, name="live-expiry").start()

    def make_video():
        patterns = sorted({r.get("pattern", "testsrc2") for r in store.table("live_rooms")})
        for pattern in patterns:
            if not video.make_pattern(Path(store.settings["media_dir"]) / "hls" / pattern, pattern,
                                      PATTERN_TONES.get(pattern, 440)):
                log("no test-pattern video (ffmpeg missing or failed): live rooms play nothing")
                return
    threading.Thread(target=make_video, daemon=True, name="live-video").start()
