"""CS2 records, custom rooms and the Steam binding (/cs/...)."""

from backend import characters
from backend.common import newest_first, user_brief
from backend.router import ApiError, bad_request, paged, route
from families.steam import verify_assertion

STEAM_ID_DIGITS = 17


def _rank_row(store, user_id):
    row = next(iter(store.where("cs2_ranks", user_id=user_id)), None)
    if row is None:
        row = store.insert("cs2_ranks", {"user_id": user_id, "current_elo": 1000, "peak_elo": 1000,
                                         "rank_tier": "白银", "total_win": 0, "total_lose": 0, "win_streak": 0})
    return row


def _win_rate(row):
    played = row["total_win"] + row["total_lose"]
    return round(row["total_win"] * 100.0 / played, 1) if played else 0.0


@route("GET", "/cs/rank/info", auth="required")
def rank_info(req, store):
    row = _rank_row(store, req.user["id"])
    return {"zembra_uid": req.user["id"], "current_elo": row["current_elo"], "peak_elo": row["peak_elo"],
            "rank_tier": row["rank_tier"], "total_win": row["total_win"], "total_lose": row["total_lose"],
            "win_rate": _win_rate(row), "win_streak": row["win_streak"],
            "matches_played": row["total_win"] + row["total_lose"]}


@route("GET", "/cs/rank/list")
def rank_list(req, store):
    rows = sorted(store.table("cs2_ranks"), key=lambda r: -r["current_elo"])
    board = [{"rank": n + 1, "zembra_uid": r["user_id"], "nickname": user_brief(store, r["user_id"]).get("nickname", ""),
              "avatar": user_brief(store, r["user_id"]).get("avatar"), "elo": r["current_elo"],
              "win_rate": _win_rate(r), "matches_played": r["total_win"] + r["total_lose"]} for n, r in enumerate(rows)]
    return paged(board, req, default_size=50)


@route("GET", "/cs/match/records", auth="required")
def match_records(req, store):
    rows = [{k: v for k, v in m.items() if k != "user_id"}
            for m in newest_first(store.where("cs2_matches", user_id=req.user["id"]))]
    return paged(rows, req)


# ---- custom rooms ---------------------------------------------------------------------------------

def room_view(room):
    view = {k: v for k, v in room.items() if k != "players"}
    view["current_players"] = len(room.get("players", []))
    return view


def _room(store, room_id):
    return store.get("cs2_rooms", room_id, "房间")


@route("GET", "/cs/custom-room/list")
def rooms(req, store):
    return paged([room_view(r) for r in newest_first(store.table("cs2_rooms"))], req)


@route("POST", "/cs/custom-room/create", auth="required")
def create_room(req, store):
    name = req.require("room_name").strip()
    if characters.length(name) > 30:
        raise bad_request("房间名最多30个字")
    players = req.require("max_players", int)
    if not 2 <= players <= 32:
        raise bad_request("人数应在2到32之间")
    room = store.insert("cs2_rooms", {"room_name": name, "map_name": req.require("map_name").strip(),
                                      "game_mode": req.require("game_mode").strip(), "max_players": players,
                                      "creator_uid": req.user["id"], "status": "waiting", "created_at": store.now(),
                                      "players": [{"user_id": req.user["id"], "is_ready": True}]})
    return room_view(room)


@route("GET", "/cs/custom-room/{id:int}")
def room(req, store):
    return room_view(_room(store, req.params["id"]))


@route("GET", "/cs/custom-room/{id:int}/players")
def room_players(req, store):
    room = _room(store, req.params["id"])
    return [{"id": n + 1, "zembra_uid": p["user_id"], "nickname": user_brief(store, p["user_id"]).get("nickname", ""),
             "avatar": user_brief(store, p["user_id"]).get("avatar"), "is_ready": p.get("is_ready", False),
             "is_owner": p["user_id"] == room["creator_uid"]} for n, p in enumerate(room.get("players", []))]


@route("POST", "/cs/custom-room/{id:int}/join", auth="required")
def join_room(req, store):
    room = _room(store, req.params["id"])
    players = room.setdefault("players", [])
    if any(p["user_id"] == req.user["id"] for p in players):
        return room_view(room)
    if len(players) >= room["max_players"]:
        raise bad_request("房间已满")
    players.append({"user_id": req.user["id"], "is_ready": False})
    return room_view(room)


@route("POST", "/cs/custom-room/{id:int}/leave", auth="required")
def leave_room(req, store):
    room = _room(store, req.params["id"])
    players = room.get("players", [])
    if not any(p["user_id"] == req.user["id"] for p in players):
        raise bad_request("你不在房间中")
    room["players"] = [p for p in players if p["user_id"] != req.user["id"]]
    if not room["players"]:
        store.remove("cs2_rooms", room["id"])
    elif room["creator_uid"] == req.user["id"]:
        room["creator_uid"] = room["players"][0]["user_id"]


# ---- Steam binding --------------------------------------------------------------------------------

def _binding(store, user_id):
    return next(iter(store.where("steam_bindings", user_id=user_id)), None)


def binding_view(binding):
    if binding is None:
        return {"bound": False, "is_prime": False, "vac_ban": False, "cs_play_hour": 0}
    view = {k: v for k, v in binding.items() if k not in ("id", "user_id")}
    view.update(bound=True, steam_profile_url=f"https://steamcommunity.com/profiles/{binding['steam64_id']}")
    return view


@route("GET", "/cs/steam/bind/info", auth="required")
def binding(req, store):
    return binding_view(_binding(store, req.user["id"]))


@route("POST", "/cs/steam/bind", auth="required")
def bind(req, store):
    steam_id = req.require("steam64_id").strip()
    if not (steam_id.isascii() and steam_id.isdigit() and len(steam_id) == STEAM_ID_DIGITS):
        raise bad_request("Steam ID 应为17位数字")
    # A client cannot name just any account: the provider's signed answer must name this one.
    verify_assertion(store, req.field("openid_assertion", kind=str), steam_id)
    taken = next((b for b in store.table("steam_bindings") if b["steam64_id"] == steam_id), None)
    if taken is not None and taken["user_id"] != req.user["id"]:
        raise ApiError(409, "该 Steam 账号已绑定其他用户")
    row = _binding(store, req.user["id"])
    if row is None:
        row = store.insert("steam_bindings", {"user_id": req.user["id"], "is_prime": False, "vac_ban": False,
                                              "cs_play_hour": 0})
    # A name or avatar the client could not look up keeps what is stored for the same account; an
    # account bound anew has none until one is sent (the avatar a stand-in picture).
    same_account = row.get("steam64_id") == steam_id
    name = (req.field("steam_name", kind=str) or "").strip()
    avatar = req.field("avatar", kind=str)
    row.update(steam64_id=steam_id,
               steam_name=name or (row.get("steam_name") if same_account else None),
               avatar=avatar or (row.get("avatar") if same_account else None)
               or store.picture(f"avatar-steam-{req.user['id']}"),
               bind_time=store.now())
    # What the client was not sent keeps its stored value; the VAC flag is this side's record of the
    # account and never the client's word.
    prime, hours = req.field("is_prime", kind=int), req.field("cs_play_hour", kind=int)
    if prime is not None:
        row["is_prime"] = bool(prime)
    if hours is not None:
        row["cs_play_hour"] = hours
    return binding_view(row)


@route("DELETE", "/cs/steam/bind", auth="required")
def unbind(req, store):
    row = _binding(store, req.user["id"])
    if row is None:
        raise bad_request("还没有绑定 Steam 账号")
    store.remove("steam_bindings", row["id"])
