"""The tournament pages under /tournaments/: one tournament's detail and team rankings, the user's
own tournaments by filter, entering a tournament with a team; and the teams to enter with
(/teams?tournament_id= or ?search=, POST /teams/create).

These pages speak their own words for a tournament's state: "registration", "ongoing", "finished"
(the list under /tournament/ says "registering" and "ended"). A team that enters is kept in the
"tournament_teams" bag; the user's own tournaments are those entered through a team they belong to
and those signed up for under /tournament/{id}/register.
"""

from backend import characters, quota
from backend.router import MAX_PAGE_SIZE, bad_request, bounded, not_found, route
from families.tournament import has_entered, participant_count

PAGE_STATES = {"registering": "registration", "ongoing": "ongoing", "ended": "finished"}
FILTERS = ("all", "ongoing", "finished")
DEFAULT_MAX_MEMBERS = 5


def _tournament(store, tournament_id):
    return store.get("tournaments", tournament_id, "赛事")


def _page_state(tournament):
    status = tournament.get("status", "registering")
    return PAGE_STATES.get(status, status)


def _entered(store):
    """(tournament id, team id) -> the moment the team entered."""
    return store.bag("tournament_teams", dict)


def _team_view(team):
    return {"id": team["id"], "name": team["name"], "logo": team.get("logo"), "members": len(team["members"]),
            "max_members": team.get("max_members", DEFAULT_MAX_MEMBERS), "wins": team.get("wins", 0),
            "losses": team.get("losses", 0)}


# ---- the user's own tournaments (before /tournaments/{id}, whose id is a number) --------------------

@route("GET", "/tournaments/my", auth="required")
def my_tournaments(req, store):
    wanted = req.arg("filter", "all")
    if wanted not in FILTERS:
        raise bad_request(f"未知的筛选 {wanted}")
    user_id = req.user["id"]
    rows = {}
    for (tournament_id, team_id), joined in _entered(store).items():
        team = store.find("esports_teams", team_id)
        if team and any(m["user_id"] == user_id for m in team["members"]):
            rows.setdefault(tournament_id, (joined, team["name"]))
    for entry in store.where("tournament_entries", user_id=user_id):
        rows.setdefault(entry["tournament_id"], (entry.get("joined_at", "2026-11-20 20:00:00"),
                                                 entry.get("team_name") or "个人参赛"))
    found = []
    for tournament_id, (joined, team_name) in rows.items():
        tournament = store.find("tournaments", tournament_id)
        if tournament is None:
            continue
        state = _page_state(tournament)
        if wanted != "all" and state != wanted:
            continue
        found.append({"id": tournament["id"], "title": tournament.get("title") or tournament["name"], "status": state,
                      "join_date": joined[:10], "team_name": team_name})
    return sorted(found, key=lambda row: row["join_date"], reverse=True)


# ---- one tournament ----------------------------------------------------------------------------------

@route("GET", "/tournaments/{id:int}")
def tournament_detail(req, store):
    tournament = _tournament(store, req.params["id"])
    return {"id": tournament["id"], "title": tournament.get("title") or tournament["name"],
            "description": tournament.get("description") or "", "banner_url": tournament.get("cover_image"),
            "status": _page_state(tournament), "start_date": tournament.get("start_time", "")[:10],
            "end_date": tournament.get("end_time", "")[:10], "prize_pool": str(tournament.get("prize_pool", 0)),
            "max_teams": tournament.get("max_participants", 0), "current_teams": participant_count(store, tournament),
            "is_registered": has_entered(store, tournament["id"], req.user)}


# The teams by points (three a win), the most first; the back end's own rank goes along.
@route("GET", "/tournaments/{id:int}/rankings")
def tournament_rankings(req, store):
    _tournament(store, req.params["id"])
    teams = sorted(store.table("esports_teams"), key=lambda t: (-3 * t.get("wins", 0), t["id"]))
    page, size = req.paging(MAX_PAGE_SIZE)
    return [{"rank": place, "team_id": team["id"], "team_name": team["name"], "logo": team.get("logo"),
             "wins": team.get("wins", 0), "losses": team.get("losses", 0), "points": 3 * team.get("wins", 0)}
            for place, team in enumerate(bounded(teams, req), start=(page - 1) * size + 1)]


@route("POST", "/tournaments/{id:int}/join", auth="required")
def join_tournament(req, store):
    tournament = _tournament(store, req.params["id"])
    team_id = req.require("team_id", kind=int)
    team = store.find("esports_teams", team_id)
    if team is None:
        raise not_found("战队")
    if _page_state(tournament) != "registration":
        raise bad_request("该赛事不在报名期")
    if (tournament["id"], team_id) in _entered(store):
        raise bad_request("该战队已报名该赛事")
    _entered(store)[(tournament["id"], team_id)] = store.now()
    return None


# ---- teams to enter with -------------------------------------------------------------------------------

@route("GET", "/teams")
def teams(req, store):
    tournament_id = req.int_arg("tournament_id")
    search = req.keyword("search")
    found = list(store.table("esports_teams"))
    if tournament_id is not None:
        _tournament(store, tournament_id)
    if search is not None:
        found = [t for t in found if search in t["name"].lower() or search == str(t["id"])]
    return [_team_view(team) for team in bounded(sorted(found, key=lambda t: t["id"]), req)]


@route("POST", "/teams/create", auth="required")
def create_team(req, store):
    name = req.require("name", kind=str)
    if not 2 <= characters.length(name) <= 30:
        raise bad_request("战队名称应为2-30个字")
    description = req.field("description", "", kind=str) or ""
    if characters.length(description) > 200:
        raise bad_request("战队简介最多200个字")
    max_members = req.require("max_members", kind=int)
    if not 1 <= max_members <= 100:
        raise bad_request("成员人数应在1-100之间")
    _tournament(store, req.require("tournament_id", kind=int))
    quota.take(store, req.user["id"], "team")
    team = store.insert("esports_teams", {
        "name": name, "description": description or None, "logo": None, "game_name": None, "game": None,
        "status": "recruiting", "need_position": None, "wins": 0, "losses": 0, "ranking": 0,
        "max_members": max_members, "members": [{"user_id": req.user["id"], "role": "captain",
                                                  "joined_at": store.now()}], "invitations": []})
    return team["id"]
