"""Esports teams: the team page and the captain's tools under /teams/, the members-and-invitations
list under /team/{id}/, recruiting teams (/team/match), matchmaking and its invitations.

A team is read in one shape for both of its screens: members carry "username" (the team page) and
"name" and "joined_at" (the captain's tools). Only the team's captain may change it.
"""

from backend.router import ApiError, bad_request, bounded, not_found, route

ROLES = ("captain", "vice_captain", "member")
GAMES = ("honor", "lol", "dota2", "pubg")


def _team(store, team_id):
    return store.get("esports_teams", team_id, "战队")


def _member_view(store, member):
    user = store.find("users", member["user_id"]) or {}
    name = user.get("nickname") or user.get("username") or f"玩家{member['user_id']}"
    return {"user_id": member["user_id"], "username": name, "name": name, "role": member["role"],
            "joined_at": member["joined_at"], "avatar": user.get("avatar")}


def _team_view(store, team):
    view = {k: team.get(k) for k in ("id", "name", "description", "logo", "wins", "losses", "ranking")}
    view["members"] = [_member_view(store, m) for m in team["members"]]
    return view


def _captain_team(req, store):
    team = _team(store, req.params["id"])
    if not any(m["user_id"] == req.user["id"] and m["role"] == "captain" for m in team["members"]):
        raise ApiError(403, "只有队长可以管理战队")
    return team


def _member(team, user_id):
    for member in team["members"]:
        if member["user_id"] == user_id:
            return member
    raise not_found("成员")


def _text(req, name):
    return req.field(name, kind=str)  # bounded at the door (backend/fields.py)


# ---- the team page and the captain's tools ----------------------------------------------------------

@route("GET", "/teams/{id:int}")
def team_detail(req, store):
    return _team_view(store, _team(store, req.params["id"]))


@route("PUT", "/teams/{id:int}", auth="required")
def update_team(req, store):
    team = _captain_team(req, store)
    name = _text(req, "name")
    if name is not None:
        if not name.strip():
            raise bad_request("请输入战队名称")
        team["name"] = name
    description = _text(req, "description")
    if description is not None:
        team["description"] = description
    logo = _text(req, "logo")
    if logo is not None:
        team["logo"] = logo
    return None


@route("DELETE", "/teams/{id:int}", auth="required")
def disband_team(req, store):
    team = _captain_team(req, store)
    store.remove("esports_teams", team["id"])
    return None


@route("POST", "/teams/{id:int}/members", auth="required")
def add_member(req, store):
    team = _captain_team(req, store)
    wanted = req.require("user_identifier").strip()
    user = next((u for u in store.table("users")
                 if str(u["id"]) == wanted or u.get("nickname") == wanted or u.get("username") == wanted), None)
    if user is None:
        raise not_found("用户")
    if any(m["user_id"] == user["id"] for m in team["members"]):
        raise bad_request("该用户已在战队中")
    team["members"].append({"user_id": user["id"], "role": "member", "joined_at": store.now()})
    return None


def _remove_member(req, store):
    team = _captain_team(req, store)
    member = _member(team, req.params["user_id"])
    if member["role"] == "captain":
        raise bad_request("队长不能移除自己，请先转让队长")
    team["members"].remove(member)


def _change_role(req, store):
    team = _captain_team(req, store)
    member = _member(team, req.params["user_id"])
    role = req.require("role")
    if role not in ROLES:
        raise bad_request("未知的角色")
    if role == "captain" or member["role"] == "captain":
        raise bad_request("队长请通过转让队长更换")
    member["role"] = role


@route("DELETE", "/teams/{id:int}/members/{user_id:int}", auth="required")
def remove_member(req, store):
    _remove_member(req, store)
    return None


@route("PUT", "/teams/{id:int}/members/{user_id:int}/role", auth="required")
def change_role(req, store):
    _change_role(req, store)
    return None


@route("POST", "/teams/{id:int}/transfer", auth="required")
def transfer_captain(req, store):
    team = _captain_team(req, store)
    new_captain = _member(team, req.require("new_captain_id", kind=int))
    for member in team["members"]:
        if member["role"] == "captain":
            member["role"] = "member"
    new_captain["role"] = "captain"
    return None


# ---- members and invitations ----------------------------------------------------------------------

@route("GET", "/team/{id:int}/members")
def members_and_invitations(req, store):
    team = _team(store, req.params["id"])
    members = [{k: v for k, v in _member_view(store, m).items() if k in ("user_id", "username", "role", "joined_at")}
               for m in team["members"]]
    invitations = []
    for invitation in team.get("invitations", []):
        user = store.find("users", invitation["user_id"]) or {}
        invitations.append({"id": invitation["id"], "status": invitation["status"],
                            "username": user.get("nickname") or f"玩家{invitation['user_id']}"})
    return {"members": members, "invitations": invitations}


@route("POST", "/team/{id:int}/invite", auth="required")
def invite(req, store):
    team = _captain_team(req, store)
    user_id = req.require("user_id", kind=int)
    if store.find("users", user_id) is None:
        raise not_found("用户")
    invitations = team.setdefault("invitations", [])
    if any(m["user_id"] == user_id for m in team["members"]) or any(i["user_id"] == user_id for i in invitations):
        return False
    invitations.append({"id": max((i["id"] for i in invitations), default=0) + 1, "user_id": user_id,
                        "status": "pending"})
    return True


@route("DELETE", "/team/{id:int}/members/{user_id:int}", auth="required")
def remove_listed_member(req, store):
    _remove_member(req, store)
    return True


@route("PUT", "/team/{id:int}/members/{user_id:int}/role", auth="required")
def change_listed_role(req, store):
    _change_role(req, store)
    return True


# ---- recruiting teams and matchmaking ---------------------------------------------------------------

@route("GET", "/team/match")
def recruiting_teams(req, store):
    game = req.arg("game", "all")
    if game != "all" and game not in GAMES:
        raise bad_request("未知的游戏")
    teams = bounded([t for t in store.table("esports_teams") if game == "all" or t.get("game") == game], req)
    return [{"id": t["id"], "name": t["name"], "gameName": t["game_name"], "memberCount": len(t["members"]),
             "winRate": round(t["wins"] / max(t["wins"] + t["losses"], 1), 4), "status": t["status"],
             "needPosition": t.get("need_position")} for t in teams]


def _candidates(req, store, kind):
    skill = req.int_arg("skill", 50)
    if not 0 <= skill <= 100:
        raise bad_request("skill 应在 0 到 100 之间")
    found = [c for c in store.table("matchmaking_candidates") if c["kind"] == kind]
    found.sort(key=lambda c: abs(c["skill_level"] - skill))
    result = []
    for c in found:
        user = store.find("users", c["id"]) if kind == "players" else None
        result.append({"id": c["id"], "name": c["name"], "avatar": (user or {}).get("avatar"),
                       "skill_level": c["skill_level"], "win_rate": c["win_rate"], "game_name": c["game_name"],
                       "matching_score": round(max(0.0, 100.0 - abs(c["skill_level"] - skill) * 1.5), 1)})
    return result


@route("GET", "/matchmaking/teams")
def matchmaking_teams(req, store):
    return _candidates(req, store, "teams")


@route("GET", "/matchmaking/players")
def matchmaking_players(req, store):
    return _candidates(req, store, "players")


@route("POST", "/invitations", auth="required")
def send_invitation(req, store):
    target = req.require("target_id", kind=int)
    if req.require("type") != "matchmaking":
        raise bad_request("未知的邀请类型")
    if not any(c["id"] == target for c in store.table("matchmaking_candidates")):
        raise not_found("对象")
    # Who invited whom, once each (the candidates are the data's own): bounded by them.
    store.bag("matchmaking_invites", set).add((req.user["id"], target))
    return None
