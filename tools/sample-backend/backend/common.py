"""Record shapes and per-user state that several families share."""

import copy
from datetime import date, timedelta

# Points a daily check-in pays, on either check-in path.
# What a daily check-in pays, on both check-in paths: the figure the task centre's button
# advertises ("立即签到 +10").
CHECK_IN_POINTS = 10

# Points that make a yuan when they pay for part of a mall order; the balance reply gives it.
POINTS_PER_YUAN = 100

# What a reply embeds of a user next to a post, comment or message.
USER_BRIEF_KEYS = ("nickname", "avatar", "auth_type", "vip_level")


def user_brief(store, user_id):
    user = store.user(user_id)
    if user is None:
        return {"id": user_id, "nickname": f"用户{user_id}"}
    return store.public_user(user, *USER_BRIEF_KEYS)


def post_view(store, post):
    """A post as replies carry it: the stored record with its author and game spelled out."""
    view = copy.deepcopy(post)
    author = user_brief(store, post.get("user_id"))
    view["user"] = author
    view["author_name"] = author.get("nickname")
    if author.get("avatar"):
        view["author_avatar"] = author["avatar"]
    game = store.find("games", post.get("game_id"))
    if game is not None:
        view["game_name"] = game.get("name")
    return view


def newest_first(records, key="created_at"):
    return sorted(records, key=lambda r: r.get(key) or "", reverse=True)


def matches_keyword(record, keyword, *keys):
    """Whether any of `keys` of `record` holds `keyword` (already lower-cased)."""
    return any(keyword in str(record.get(k) or "").lower() for k in keys)


def wallet(store, user_id):
    """The user's money and points (a row of wallets.json; made empty on first use)."""
    for row in store.where("wallets", user_id=user_id):
        return row
    return store.insert("wallets", {"id": store.next_id("wallets"), "user_id": user_id, "balance": 0.0,
                                    "points": 0, "total_recharge": 0.0, "total_spent": 0.0,
                                    "check_in_days": 0, "consecutive_days": 0, "last_check_in": None})


def add_points(store, user_id, amount, reason, related_id=None):
    """Credits (or, when negative, debits) points and writes the ledger entry. The entry carries the
    keys of both records that read the ledger (balance and balance_after)."""
    purse = wallet(store, user_id)
    purse["points"] = purse.get("points", 0) + amount
    entry = {"user_id": user_id, "change_type": "earn" if amount >= 0 else "spend", "change_amount": amount,
             "balance": purse["points"], "balance_after": purse["points"], "reason": reason,
             "created_at": store.now()}
    if related_id is not None:
        entry["related_id"] = related_id
    return store.insert("point_records", entry)


def check_in_dates(store, user_id):
    """The days (ISO text) on which the user checked in: the seed's streak up to its last check-in,
    then every check-in made since the start."""
    def seed():
        days = {}
        for purse in store.table("wallets"):
            last = purse.get("last_check_in")
            if last:
                end = date.fromisoformat(last)
                days[purse["user_id"]] = {(end - timedelta(days=n)).isoformat()
                                          for n in range(purse.get("consecutive_days", 0))}
        return days
    return store.bag("check_in_dates", seed).setdefault(user_id, set())


def current_streak(store, purse):
    """The streak as it stands today: it is broken once a whole day passed without a check-in."""
    yesterday = (date.fromisoformat(store.today()) - timedelta(days=1)).isoformat()
    return purse.get("consecutive_days", 0) if purse.get("last_check_in") in (store.today(), yesterday) else 0


def check_in(store, user_id):
    """Checks the user in for today and pays CHECK_IN_POINTS; False when today already has one."""
    purse = wallet(store, user_id)
    today = store.today()
    if purse.get("last_check_in") == today:
        return False
    purse["consecutive_days"] = current_streak(store, purse) + 1
    purse["check_in_days"] = purse.get("check_in_days", 0) + 1
    purse["last_check_in"] = today
    check_in_dates(store, user_id).add(today)
    add_points(store, user_id, CHECK_IN_POINTS, "每日签到")
    return True


def follows(store):
    """Who follows whom: a set of (follower id, followed id), seeded from follows.json."""
    return store.bag("follows", lambda: {(row["follower_id"], row["user_id"]) for row in store.table("follows")})


def toggle(bag, key):
    """Flips membership of `key` in the set `bag`; True when it is now in."""
    if key in bag:
        bag.discard(key)
        return False
    bag.add(key)
    return True
