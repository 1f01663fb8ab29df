"""Team-up posts, wallpapers, the user's orders list, the badge centre and reports."""

from backend import characters, quota
from backend.common import newest_first, toggle, user_brief
from backend.router import ApiError, bad_request, bounded, page_of, route
from families.mall import LAPSED_TEXT, cancel, lapse_orders

# What an application for a badge is made of: the applicant's words ("reason" in applications
# before the client sent "description").
APPLICATION_MATERIALS = ("description", "reason")
ORDER_STATUS_TEXT = {0: "待付款", 1: "待发货", 2: "待收货", 3: "已完成", 4: "已取消", 5: "退款中"}


# ---- team-up posts --------------------------------------------------------------------------------

def team_view(store, post):
    view = {k: v for k, v in post.items() if k != "member_ids"}
    author = user_brief(store, post["user_id"])
    view.update(user_name=author.get("nickname"), user_avatar=author.get("avatar"),
                current_members=len(post.get("member_ids", [])))
    view["status"] = 1 if view["current_members"] >= post.get("max_members", 0) else 0
    game = store.find("games", post.get("game_id"))
    if game is not None:
        view["game_name"] = game.get("name")
    return view


@route("GET", "/team/list")
def team_posts(req, store):
    game_id = req.int_arg("game_id")
    found = [p for p in newest_first(store.table("team_posts")) if game_id is None or p.get("game_id") == game_id]
    return [team_view(store, p) for p in page_of(found, req)]


@route("GET", "/team/{id:int}")
def team_post(req, store):
    return team_view(store, store.get("team_posts", req.params["id"], "组队"))


def _team_fields(req, post):
    title = req.require("title").strip()
    if characters.length(title) > 50:
        raise bad_request("标题最多50个字")
    post.update(title=title, content=req.field("content", "", kind=str).strip())
    members = req.field("max_members", post.get("max_members", 5), kind=int)
    if not 2 <= members <= 100:
        raise bad_request("人数应在2到100之间")
    if members < len(post.get("member_ids", [])):
        raise bad_request("人数不能少于已加入的人数")
    post["max_members"] = members


@route("POST", "/team/create", auth="required")
def create_team_post(req, store):
    post = {"user_id": req.user["id"], "member_ids": [req.user["id"]], "team_type": "娱乐", "like_count": 0,
            "comment_count": 0, "created_at": store.now()}
    _team_fields(req, post)
    game_id = req.field("game_id", kind=int)
    if game_id is not None:
        post["game_id"] = store.get("games", game_id, "游戏")["id"]
    quota.take(store, req.user["id"], "team")
    return store.insert("team_posts", post)["id"]


def _own_team_post(req, store):
    post = store.get("team_posts", req.params["id"], "组队")
    if post["user_id"] != req.user["id"]:
        raise ApiError(403, "只能修改自己发布的组队")
    return post


@route("PUT", "/team/{id:int}", auth="required")
def update_team_post(req, store):
    post = _own_team_post(req, store)
    _team_fields(req, post)
    return team_view(store, post)


@route("DELETE", "/team/{id:int}", auth="required")
def delete_team_post(req, store):
    store.remove("team_posts", _own_team_post(req, store)["id"])


@route("POST", "/team/{id:int}/join", auth="required")
def join_team(req, store):
    post = store.get("team_posts", req.params["id"], "组队")
    members = post.setdefault("member_ids", [])
    if req.user["id"] in members:
        raise bad_request("你已在队伍中")
    if len(members) >= post.get("max_members", 0):
        raise bad_request("队伍已满")
    members.append(req.user["id"])


@route("DELETE", "/team/{id:int}/leave", auth="required")
def leave_team(req, store):
    post = store.get("team_posts", req.params["id"], "组队")
    if post["user_id"] == req.user["id"]:
        raise bad_request("队长不能退出，可以删除组队")
    if req.user["id"] not in post.get("member_ids", []):
        raise bad_request("你不在队伍中")
    post["member_ids"].remove(req.user["id"])


# ---- wallpapers -----------------------------------------------------------------------------------

def wallpaper_view(store, wallpaper, user):
    view = dict(wallpaper)
    view["is_liked"] = int(user is not None and (user["id"], wallpaper["id"]) in store.bag("wallpaper_likes", set))
    return view


@route("GET", "/wallpaper/list")
def wallpapers(req, store):
    category = req.arg("category")
    found = [w for w in store.table("wallpapers") if not category or w.get("category") == category]
    return [wallpaper_view(store, w, req.user) for w in page_of(found, req)]


@route("GET", "/wallpaper/{id:int}")
def wallpaper(req, store):
    return wallpaper_view(store, store.get("wallpapers", req.params["id"], "壁纸"), req.user)


@route("POST", "/wallpaper/{id:int}/like", auth="required")
def like_wallpaper(req, store):
    wallpaper = store.get("wallpapers", req.params["id"], "壁纸")
    liked = toggle(store.bag("wallpaper_likes", set), (req.user["id"], wallpaper["id"]))
    wallpaper["like_count"] = max(0, wallpaper.get("like_count", 0) + (1 if liked else -1))
    return {"liked": liked}


@route("POST", "/wallpaper/{id:int}/download")
def download_wallpaper(req, store):
    wallpaper = store.get("wallpapers", req.params["id"], "壁纸")
    wallpaper["download_count"] = wallpaper.get("download_count", 0) + 1


# ---- the user's orders, as the profile's order list reads them --------------------------------------

def order_summary(store, order):
    """A mall order in the shorter shape of the profile's order list."""
    first = (order.get("items") or [{}])[0]
    return {"id": order["id"], "order_no": order.get("order_no"), "product_id": first.get("product_id"),
            "product_name": first.get("product_name"), "product_image": first.get("product_image"),
            "amount": order.get("pay_amount"), "total_amount": f"¥{order.get('total_amount', 0.0):.2f}",
            "status": order.get("status"),
            "status_text": LAPSED_TEXT if order.get("lapsed") else ORDER_STATUS_TEXT.get(order.get("status"), ""),
            "pay_status": "paid" if order.get("paid_at") else "unpaid", "pay_method": order.get("pay_method"),
            "pay_at": order.get("paid_at"), "created_at": order.get("created_at"), "remark": order.get("remark")}


def _my_order(req, store):
    lapse_orders(store)
    return store.get_owned("orders", req.params["id"], req.user["id"], "订单")


@route("GET", "/order/list", auth="required")
def orders(req, store):
    lapse_orders(store)
    status = req.int_arg("status")
    found = [o for o in newest_first(store.where("orders", user_id=req.user["id"]))
             if status is None or o.get("status") == status]
    return [order_summary(store, o) for o in page_of(found, req)]


@route("GET", "/order/{id:int}", auth="required")
def order(req, store):
    return order_summary(store, _my_order(req, store))


@route("POST", "/order/{id:int}/cancel", auth="required")
def cancel_order(req, store):
    cancel(store, _my_order(req, store), "用户取消")


# ---- badge centre ---------------------------------------------------------------------------------

@route("GET", "/auth-center/levels")
def auth_levels(req, store):
    return store.table("auth_levels")


@route("GET", "/auth-center/applications", auth="required")
def auth_applications(req, store):
    return bounded(newest_first(store.where("auth_applications", user_id=req.user["id"])), req)


@route("POST", "/auth-center/apply", auth="required")
def apply_auth(req, store):
    auth_type = req.require("auth_type").strip()
    if auth_type not in ("yellow", "gold", "purple", "red", "blue"):
        raise bad_request("未知的认证类型")
    if any(a["status"] == 0 for a in store.where("auth_applications", user_id=req.user["id"])):
        raise bad_request("已有审核中的申请")
    # Only what an application is made of is kept (each bounded by its own row at the door).
    materials = {k: req.field(k, kind=str).strip() for k in APPLICATION_MATERIALS if req.field(k, kind=str)}
    return store.insert("auth_applications", {"user_id": req.user["id"], "auth_type": auth_type, "status": 0,
                                              "status_text": "审核中", "materials": materials,
                                              "created_at": store.now(), "updated_at": store.now()})


@route("GET", "/auth-center/application/{id:int}", auth="required")
def auth_application(req, store):
    return store.get_owned("auth_applications", req.params["id"], req.user["id"], "申请")


# ---- reports --------------------------------------------------------------------------------------

def _report(req, store, kind, table):
    store.get(table, req.params["id"], {"posts": "帖子", "users": "用户", "comments": "评论"}[table])
    reason = req.require("reason").strip()
    quota.take(store, req.user["id"], "report")
    store.insert("reports", {"user_id": req.user["id"], "kind": kind, "target_id": req.params["id"],
                             "reason": reason, "created_at": store.now()})


@route("POST", "/report/post/{id:int}", auth="required")
def report_post(req, store):
    _report(req, store, "post", "posts")


@route("POST", "/report/user/{id:int}", auth="required")
def report_user(req, store):
    _report(req, store, "user", "users")


@route("POST", "/report/comment/{id:int}", auth="required")
def report_comment(req, store):
    _report(req, store, "comment", "comments")
