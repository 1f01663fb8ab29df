"""A tournament's schedule by round and the match viewer (/tournaments/...).

The schedule's matches carry their round ("group", "knockout", "final") and status ("live",
"finished", "upcoming") as words; a live match's viewer plays one of the test-pattern streams.
"""

from backend.router import bad_request, route

ROUNDS = ("group", "knockout", "final")


def stream_url(store, pattern):
    """The live test-pattern stream of `pattern`, on this back end."""
    return f"{store.base_url}/hls/{pattern}/live.m3u8"


def _scores(match, key_a="score_a", key_b="score_b"):
    """The scores that are known: a match not begun has none."""
    return {key: match[field] for key, field in ((key_a, "score_a"), (key_b, "score_b"))
            if match.get(field) is not None}


@route("GET", "/tournaments/matches/{id:int}")
def watched_match(req, store):
    match = store.get("schedule_matches", req.params["id"], "比赛")
    view = {"id": match["id"], "team_a_name": match["team_a"], "team_b_name": match["team_b"],
            **_scores(match), "stage": match["stage"],
            "stream_url": stream_url(store, match["pattern"]) if match["status"] == "live" else ""}
    return view


@route("GET", "/tournaments/{id:int}/matches")
def schedule(req, store):
    store.get("tournaments", req.params["id"], "赛事")
    round_ = req.arg("round", "group")
    if round_ not in ROUNDS:
        raise bad_request(f"未知的赛段 {round_}")
    found = store.where("schedule_matches", tournament_id=req.params["id"], round=round_)
    return [{"id": m["id"], "round": m["round"], "team_a": m["team_a"], "team_b": m["team_b"], **_scores(m),
             "start_time": m["start_time"], "status": m["status"]}
            for m in sorted(found, key=lambda m: m["start_time"])]
