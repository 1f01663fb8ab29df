"""Topics, games and ratings, search, notifications, tasks, gift packs and activities."""

import secrets

from backend.common import (CHECK_IN_POINTS, add_points, check_in, check_in_dates, current_streak, matches_keyword,
                            newest_first, post_view, user_brief, wallet)
from backend.router import bad_request, bounded, page_of, route

HOT_POSTS = 3


# ---- topics ---------------------------------------------------------------------------------------

def _topic_follows(store):
    return store.bag("topic_follows", lambda: {(r["user_id"], r["topic_id"]) for r in store.table("topic_follows")})


def topic_view(store, topic, user):
    view = dict(topic)
    view["post_count"] = max(topic.get("post_count", 0), len(store.where("posts", topic_id=topic["id"])))
    view["is_following"] = int(user is not None and (user["id"], topic["id"]) in _topic_follows(store))
    return view


@route("GET", "/topic/list")
def topics(req, store):
    return [topic_view(store, t, req.user) for t in store.table("topics")]


@route("GET", "/topic/{id:int}")
def topic_detail(req, store):
    topic = store.get("topics", req.params["id"], "话题")
    view = topic_view(store, topic, req.user)
    hottest = sorted(store.where("posts", topic_id=topic["id"]), key=lambda p: -p.get("like_count", 0))
    view["hotPosts"] = [post_view(store, p) for p in hottest[:HOT_POSTS]]
    return view


@route("GET", "/topic/{id:int}/posts")
def topic_posts(req, store):
    store.get("topics", req.params["id"], "话题")
    posts = newest_first(store.where("posts", topic_id=req.params["id"]))
    return [post_view(store, p) for p in page_of(posts, req)]


def _set_topic_follow(req, store, following):
    topic = store.get("topics", req.params["id"], "话题")
    follows, key = _topic_follows(store), (req.user["id"], topic["id"])
    if following and key not in follows:
        follows.add(key)
        topic["follower_count"] = topic.get("follower_count", 0) + 1
    elif not following and key in follows:
        follows.discard(key)
        topic["follower_count"] = max(0, topic.get("follower_count", 0) - 1)


@route("POST", "/topic/{id:int}/follow", auth="required")
def follow_topic(req, store):
    _set_topic_follow(req, store, True)


@route("POST", "/topic/{id:int}/unfollow", auth="required")
def unfollow_topic(req, store):
    _set_topic_follow(req, store, False)


# ---- games ----------------------------------------------------------------------------------------

@route("GET", "/game/list")
def games(req, store):
    found = store.table("games")
    category = req.arg("category")
    if category:
        found = [g for g in found if g.get("category") == category]
    return found


@route("GET", "/game/{id:int}")
def game_detail(req, store):
    return store.get("games", req.params["id"], "游戏")


def rating_view(store, rating):
    view = {k: v for k, v in rating.items() if k != "exact"}
    author = user_brief(store, rating["user_id"])
    view.update(user_name=author.get("nickname"), user_avatar=author.get("avatar"))
    return view


@route("GET", "/game/{id:int}/ratings")
def game_ratings(req, store):
    store.get("games", req.params["id"], "游戏")
    return [rating_view(store, r) for r in page_of(newest_first(store.where("game_ratings", game_id=req.params["id"])), req)]


@route("POST", "/game/{id:int}/rating", auth="required")
def rate_game(req, store):
    game = store.get("games", req.params["id"], "游戏")
    score = req.require("rating", float)
    if not 0 <= score <= 5:
        raise bad_request("评分应在0到5之间")
    comment = req.field("content", "", kind=str)
    mine = [r for r in store.where("game_ratings", game_id=game["id"]) if r["user_id"] == req.user["id"]]
    count, average = game.get("rating_count", 0), game.get("rating", 0.0)
    if mine:
        rating = mine[0]
        total = average * count - rating.get("exact", rating["rating"]) + score
    else:
        rating = store.insert("game_ratings", {"user_id": req.user["id"], "game_id": game["id"]})
        count, total = count + 1, average * count + score
    # A user's rating is a whole number of stars; the game keeps the exact average.
    rating.update(exact=score, rating=int(score + 0.5), comment=comment, created_at=store.now())
    game.update(rating_count=count, rating=round(total / count, 2) if count else score)
    return rating_view(store, rating)


# ---- search ---------------------------------------------------------------------------------------

def _search_posts(store, keyword):
    return newest_first([p for p in store.table("posts") if matches_keyword(p, keyword, "title", "content")])


def _search_users(store, keyword):
    return [u for u in store.table("users") if matches_keyword(u, keyword, "nickname", "username", "bio")]


def _search_games(store, keyword):
    return [g for g in store.table("games") if matches_keyword(g, keyword, "name", "category", "genre")]


def _search_topics(store, keyword):
    return [t for t in store.table("topics") if matches_keyword(t, keyword, "name", "description")]


def _keyword(req):
    keyword = req.keyword("q")
    if keyword is None:
        raise bad_request("请输入搜索内容")
    return keyword


@route("GET", "/search")
def search(req, store):
    keyword, kind = _keyword(req), req.arg("type")
    if kind not in (None, "posts", "users", "games", "topics", "post", "user", "game", "topic"):
        raise bad_request(f"未知的搜索类型 {kind}")
    wanted = (kind or "").rstrip("s")
    found = {
        "posts": [post_view(store, p) for p in _search_posts(store, keyword)] if wanted in ("", "post") else [],
        "users": [store.public_user(u) for u in _search_users(store, keyword)] if wanted in ("", "user") else [],
        "games": _search_games(store, keyword) if wanted in ("", "game") else [],
        "topics": [topic_view(store, t, req.user) for t in _search_topics(store, keyword)] if wanted in ("", "topic") else [],
    }
    reply = {key: page_of(items, req) for key, items in found.items()}
    reply["total_count"] = sum(len(items) for items in found.values())
    return reply


@route("GET", "/search/users")
def search_users(req, store):
    return [store.public_user(u) for u in page_of(_search_users(store, _keyword(req)), req)]


@route("GET", "/search/games")
def search_games(req, store):
    return page_of(_search_games(store, _keyword(req)), req)


@route("GET", "/search/posts")
def search_posts(req, store):
    return [post_view(store, p) for p in page_of(_search_posts(store, _keyword(req)), req)]


# ---- notifications --------------------------------------------------------------------------------

@route("GET", "/notification/list", auth="required")
def notifications(req, store):
    found = newest_first(store.where("notifications", user_id=req.user["id"]))
    kind = req.arg("type")
    if kind:
        found = [n for n in found if n.get("type") == kind]
    return page_of(found, req, default_size=50)


@route("POST", "/notification/{id:int}/read", auth="required")
def read_notification(req, store):
    store.get_owned("notifications", req.params["id"], req.user["id"], "通知")["is_read"] = 1


@route("POST", "/notification/read-all", auth="required")
def read_all_notifications(req, store):
    for note in store.where("notifications", user_id=req.user["id"]):
        note["is_read"] = 1


# ---- tasks ----------------------------------------------------------------------------------------

CHECK_IN_TASK, POST_TASK = 701, 702


def _task_view(store, task, user):
    state = store.bag("task_claims", set)
    view = dict(task)
    if task["id"] == CHECK_IN_TASK:
        view["progress"] = int(any(w.get("last_check_in") == store.today()
                                   for w in store.where("wallets", user_id=user["id"])))
    elif task["id"] == POST_TASK:
        today = store.today()
        view["progress"] = min(task.get("target", 1), sum(1 for p in store.where("posts", user_id=user["id"])
                                                           if (p.get("created_at") or "").startswith(today)))
    view["is_completed"] = int(view.get("progress", 0) >= view.get("target", 1))
    view["is_claimed"] = int(task.get("is_claimed", 0) == 1 or (user["id"], task["id"]) in state)
    return view


@route("GET", "/task/daily", auth="required")
def daily_tasks(req, store):
    return [_task_view(store, t, req.user) for t in store.where("tasks", type="daily")]


@route("GET", "/task/growth", auth="required")
def growth_tasks(req, store):
    return [_task_view(store, t, req.user) for t in store.where("tasks", type="growth")]


@route("POST", "/task/{id:int}/claim", auth="required")
def claim_task(req, store):
    task = _task_view(store, store.get("tasks", req.params["id"], "任务"), req.user)
    if task["is_claimed"]:
        raise bad_request("奖励已领取")
    if not task["is_completed"]:
        raise bad_request("任务还未完成")
    store.bag("task_claims", set).add((req.user["id"], task["id"]))
    return add_points(store, req.user["id"], task.get("points", 0), f"完成任务：{task.get('title', '')}", task["id"])


# ---- the monthly check-in ----------------------------------------------------------------------------

CHECK_IN_RULES = f"每日签到可获得 {CHECK_IN_POINTS} 积分\n断签一天后，连续签到天数从 1 重新计算"


def _month_status(store, user_id):
    purse = wallet(store, user_id)
    month = store.today()[:8]
    days = sorted(int(day[8:]) for day in check_in_dates(store, user_id) if day.startswith(month))
    return {"checked_in_dates": days, "current_streak": current_streak(store, purse),
            "is_checked_in_today": purse.get("last_check_in") == store.today(), "reward_rules": CHECK_IN_RULES}


@route("GET", "/task/check-in/status", auth="required")
def month_check_in_status(req, store):
    return _month_status(store, req.user["id"])


@route("POST", "/task/check-in", auth="required")
def month_check_in(req, store):
    if not check_in(store, req.user["id"]):
        raise bad_request("今天已经签到过了")
    return {"streak": wallet(store, req.user["id"]).get("consecutive_days", 0), "points": CHECK_IN_POINTS}


# ---- gift packs -----------------------------------------------------------------------------------

def gift_view(store, gift):
    view = dict(gift)
    game = store.find("games", gift.get("game_id"))
    if game is not None:
        view["game"] = game
    return view


@route("GET", "/tool/gifts")
def gift_packs(req, store):
    game_id = req.int_arg("game_id")
    found = [g for g in store.table("gift_packs") if game_id is None or g.get("game_id") == game_id]
    return [gift_view(store, g) for g in found]


@route("POST", "/tool/gifts/{id:int}/claim", auth="required")
def claim_gift(req, store):
    gift = store.get("gift_packs", req.params["id"], "礼包")
    for code in store.where("gift_codes", user_id=req.user["id"], gift_id=gift["id"]):
        return code["code"]  # a pack is claimed once; asking again shows the same code
    if gift.get("used_count", 0) >= gift.get("codes_count", 0):
        raise bad_request("礼包已领完")
    if (gift.get("expire_at") or "9999") < store.now():
        raise bad_request("礼包已过期")
    gift["used_count"] = gift.get("used_count", 0) + 1
    game = store.find("games", gift.get("game_id")) or {}
    code = "QV" + secrets.token_hex(4).upper()
    store.insert("gift_codes", {"user_id": req.user["id"], "gift_id": gift["id"], "gift_name": gift.get("name", ""),
                                "gift_icon": gift.get("cover_image"), "code": code, "game_id": gift.get("game_id"),
                                "game_name": game.get("name"), "status": 0, "received_at": store.now(),
                                "expire_at": gift.get("expire_at"), "description": gift.get("title")})
    return code


@route("GET", "/gift/my", auth="required")
def my_gifts(req, store):
    return bounded(newest_first(store.where("gift_codes", user_id=req.user["id"]), "received_at"), req)


# ---- activities -----------------------------------------------------------------------------------

def _joins(store):
    return store.bag("activity_joins", lambda: {(r["user_id"], r["activity_id"]) for r in store.table("activity_joins")})


def activity_view(store, activity, user):
    view = dict(activity)
    view["participant_count"] = activity.get("joined_count", 0)
    view["is_joined"] = int(user is not None and (user["id"], activity["id"]) in _joins(store))
    return view


@route("GET", "/activity/list")
def activities(req, store):
    kind = req.arg("type")
    found = [a for a in store.table("activities") if not kind or a.get("type") == kind]
    return [activity_view(store, a, req.user) for a in page_of(found, req)]


@route("GET", "/activity/{id:int}")
def activity_detail(req, store):
    return activity_view(store, store.get("activities", req.params["id"], "活动"), req.user)


@route("POST", "/activity/{id:int}/join", auth="required")
def join_activity(req, store):
    activity = store.get("activities", req.params["id"], "活动")
    joins, key = _joins(store), (req.user["id"], activity["id"])
    if key in joins:
        raise bad_request("你已报名该活动")
    if activity.get("max_participants") and activity.get("joined_count", 0) >= activity["max_participants"]:
        raise bad_request("名额已满")
    joins.add(key)
    activity["joined_count"] = activity.get("joined_count", 0) + 1
