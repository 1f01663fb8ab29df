"""The match centre (/match/...): the signed-in user's matches by state, one match's detail with its
events, its team ranking, spectating and the live board; and a tournament's team standings
(/tournament/{id}/rank), whose rows open the esports team pages.

Replies are in snake_case; a live match streams one of the test-pattern videos.
"""

from backend.router import bad_request, route
from families.tournament_schedule import stream_url

FILTERS = ("all", "live", "finished", "upcoming")


def _match(store, match_id):
    return store.get("centre_matches", match_id, "比赛")


@route("GET", "/match/my", auth="required")
def my_matches(req, store):
    wanted = req.arg("filter", "all")
    if wanted not in FILTERS:
        raise bad_request(f"未知的筛选 {wanted}")
    mine = [m for m in store.table("centre_matches") if req.user["id"] in m["players"]]
    if wanted != "all":
        mine = [m for m in mine if m["status"] == wanted]
    return [{"id": m["id"], "tournament_name": m["tournament_name"], "team_a_name": m["team_a"],
             "team_b_name": m["team_b"], "score": f"{m['team_a_score']}:{m['team_b_score']}",
             "status": m["status"], "start_time": m["start_time"]}
            for m in sorted(mine, key=lambda m: m["start_time"], reverse=True)]


@route("GET", "/match/{id:int}")
def match_detail(req, store):
    m = _match(store, req.params["id"])
    return {"id": m["id"], "team_a_name": m["team_a"], "team_b_name": m["team_b"],
            "team_a_score": m["team_a_score"], "team_b_score": m["team_b_score"], "status": m["status"],
            "start_time": m["start_time"], "tournament_name": m["tournament_name"],
            "events": [{k: e[k] for k in ("minute", "type", "team", "description")} for e in m["events"]]}


@route("GET", "/match/{id:int}/rank")
def match_rank(req, store):
    return [dict(r) for r in _match(store, req.params["id"])["rankings"]]


@route("GET", "/match/{id:int}/spectate")
def spectate(req, store):
    m = _match(store, req.params["id"])
    return {"id": m["id"], "team_a_score": m["team_a_score"], "team_b_score": m["team_b_score"],
            "status": m["status"], "stream_url": stream_url(store, m["pattern"]) if m["status"] == "live" else "",
            "events": [{"minute": e["minute"], "text": e["text"]} for e in m["events"]]}


@route("GET", "/match/{id:int}/live")
def live_board(req, store):
    m = _match(store, req.params["id"])
    if m["status"] != "live":
        return []
    return [{"id": m["id"], "team_a": m["team_a"], "team_b": m["team_b"], "score_a": m["team_a_score"],
             "score_b": m["team_b_score"], "status": "第三局进行中", "stream_url": stream_url(store, m["pattern"]),
             "viewer_count": m["viewer_count"]}]


@route("GET", "/tournament/{id:int}/rank")
def standings(req, store):
    store.get("tournaments", req.params["id"], "赛事")
    rows = sorted(store.where("tournament_standings", tournament_id=req.params["id"]), key=lambda r: r["rank"])
    return [{k: r[k] for k in ("rank", "team_id", "team_name", "played", "won", "lost", "points")} for r in rows]
