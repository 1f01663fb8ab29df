"""Tournaments: the list and banners, detail, schedule, standings and signing up (/tournament/...)."""

from backend.common import matches_keyword, newest_first, user_brief
from backend.router import bad_request, page_of, route

STATUSES = ("registering", "ongoing", "ended", "upcoming")


def _entries(store, tournament_id):
    return store.where("tournament_entries", tournament_id=tournament_id)


def entered_teams(store, tournament_id):
    """The ids of the teams entered through /tournaments/{id}/join, kept in the "tournament_teams" bag
    as (tournament id, team id) -> the moment the team entered."""
    return [team_id for (entered, team_id) in store.bag("tournament_teams", dict) if entered == tournament_id]


def participant_count(store, tournament):
    """One count for the list and the detail page: the seeded or signed-up entries, and the teams
    entered since."""
    signed_up = max(tournament.get("current_participants", 0), len(_entries(store, tournament["id"])))
    return signed_up + len(entered_teams(store, tournament["id"]))


def has_entered(store, tournament_id, user):
    """Whether the user signed up or belongs to a team that entered."""
    if user is None:
        return False
    if any(e["user_id"] == user["id"] for e in _entries(store, tournament_id)):
        return True
    for team_id in entered_teams(store, tournament_id):
        team = store.find("esports_teams", team_id)
        if team and any(m["user_id"] == user["id"] for m in team["members"]):
            return True
    return False


def tournament_view(store, tournament, user):
    view = dict(tournament)
    entries = _entries(store, tournament["id"])
    view["current_participants"] = participant_count(store, tournament)
    view["is_full"] = view["current_participants"] >= tournament.get("max_participants", 0)
    view["is_registered"] = user is not None and any(e["user_id"] == user["id"] for e in entries)
    game = store.find("games", tournament.get("game_id"))
    if game is not None and not view.get("game_name"):
        view["game_name"] = game.get("name")
    return view


@route("GET", "/tournament/list")
def tournaments(req, store):
    found = list(store.table("tournaments"))
    status = req.arg("status")
    if status is not None:
        if status not in STATUSES:
            raise bad_request(f"未知的状态 {status}")
        found = [t for t in found if t.get("status") == status]
    game_id = req.int_arg("game_id")
    if game_id is not None:
        found = [t for t in found if t.get("game_id") == game_id]
    keyword = req.keyword("keyword", "q")
    if keyword:
        found = [t for t in found if matches_keyword(t, keyword, "name", "title", "description", "game_name")]
    return [tournament_view(store, t, req.user) for t in page_of(newest_first(found, "start_time"), req)]


@route("GET", "/tournament/banners")
def banners(req, store):
    found = [t for t in store.table("tournaments") if t.get("is_banner")]
    return [tournament_view(store, t, req.user) for t in sorted(found, key=lambda t: t.get("banner_sort", 0))]


@route("GET", "/tournament/my", auth="required")
def my_tournaments(req, store):
    mine = {e["tournament_id"] for e in store.where("tournament_entries", user_id=req.user["id"])}
    found = [t for t in newest_first(store.table("tournaments"), "start_time") if t["id"] in mine]
    return [tournament_view(store, t, req.user) for t in page_of(found, req)]


@route("GET", "/tournament/{id:int}")
def tournament(req, store):
    return tournament_view(store, store.get("tournaments", req.params["id"], "赛事"), req.user)


@route("GET", "/tournament/{id:int}/matches")
def matches(req, store):
    store.get("tournaments", req.params["id"], "赛事")
    return sorted(store.where("tournament_matches", tournament_id=req.params["id"]), key=lambda m: m["start_time"])


@route("GET", "/tournament/{id:int}/ranking")
def ranking(req, store):
    store.get("tournaments", req.params["id"], "赛事")
    rows = sorted(store.where("tournament_rankings", tournament_id=req.params["id"]), key=lambda r: r.get("rank", 0))
    return [dict(r, user_name=user_brief(store, r["user_id"]).get("nickname"),
                 user_avatar=user_brief(store, r["user_id"]).get("avatar")) for r in rows]


@route("POST", "/tournament/{id:int}/register", auth="required")
def sign_up(req, store):
    tournament = tournament_view(store, store.get("tournaments", req.params["id"], "赛事"), req.user)
    if tournament.get("status") != "registering" or (tournament.get("register_end_time") or "9999") < store.now():
        raise bad_request("该赛事不在报名期")
    if tournament["is_registered"]:
        raise bad_request("你已报名该赛事")
    if tournament["is_full"]:
        raise bad_request("报名人数已满")
    teammates = req.field("teammates", [], kind=list) or []
    if not all(isinstance(t, int) and store.user(t) for t in teammates):
        raise bad_request("队友不存在")
    store.insert("tournament_entries", {"tournament_id": tournament["id"], "user_id": req.user["id"],
                                        "team_name": (req.field("team_name", "", kind=str) or "").strip(),
                                        "team_members": [req.user["id"]] + teammates})


@route("DELETE", "/tournament/{id:int}/register", auth="required")
def withdraw(req, store):
    store.get("tournaments", req.params["id"], "赛事")
    mine = store.where("tournament_entries", tournament_id=req.params["id"], user_id=req.user["id"])
    if not mine:
        raise bad_request("你没有报名该赛事")
    store.remove("tournament_entries", mine[0]["id"])
