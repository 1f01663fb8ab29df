"""Banners and feed ads, membership, balance and the points mall."""

import html
from datetime import datetime, timedelta

from backend.common import POINTS_PER_YUAN, add_points, wallet
from backend.router import Reply, bad_request, page_of, route
from families.recharge import pay_order_id

LEVEL_NAMES = {1: "白银会员", 2: "黄金会员", 3: "钻石会员"}
TIME_FORMAT = "%Y-%m-%d %H:%M:%S"
RECHARGE_LIMIT = 50000


@route("GET", "/content/banners")
def banners(req, store):
    position = req.arg("position")
    found = [b for b in store.table("banners") if not position or b.get("position") == position]
    return sorted(found, key=lambda b: b.get("sort_order", 0))


@route("GET", "/feed-ads")
def feed_ads(req, store):
    return page_of(store.table("feed_ads"), req)


# ---- membership -----------------------------------------------------------------------------------

def membership_status(store, user_id):
    """The status in both shapes the client reads: the membership card's ("is_vip", "end_at" and
    the day counts) and the status page's ("level_name", "expire_at" and the benefit lines)."""
    row = next(iter(store.where("memberships", user_id=user_id)), None)
    now = datetime.fromtimestamp(store.clock())
    if row is None or datetime.strptime(row["end_at"], TIME_FORMAT) < now:
        status = {"is_vip": 0, "level": 0, "level_name": "普通用户", "total_days": 0, "remaining_days": 0,
                  "benefits": []}
        if row is not None:
            status.update(end_at=row["end_at"], expire_at=row["end_at"])
        return status
    package = store.find("vip_packages", row.get("package_id")) or {}
    remaining = (datetime.strptime(row["end_at"], TIME_FORMAT) - now).days + 1
    benefits = [b["name"] for b in sorted(store.table("vip_benefits"), key=lambda b: b.get("min_level", 0))
                if b.get("min_level", 0) <= row["level"]]
    return {"is_vip": 1, "level": row["level"], "level_name": LEVEL_NAMES.get(row["level"], "会员"),
            "end_at": row["end_at"], "expire_at": row["end_at"], "package_name": package.get("name"),
            "total_days": row.get("total_days", 0), "remaining_days": max(0, remaining), "benefits": benefits}


@route("GET", "/vip/packages")
def vip_packages(req, store):
    return store.table("vip_packages")


@route("GET", "/vip/status", auth="required")
def vip_status(req, store):
    return membership_status(store, req.user["id"])


@route("GET", "/vip/benefits")
def vip_benefits(req, store):
    return sorted(store.table("vip_benefits"), key=lambda b: b.get("min_level", 0))


@route("POST", "/vip/subscribe", auth="required")
def subscribe(req, store):
    package = store.get("vip_packages", req.require("package_id", int), "会员套餐")
    if req.field("pay_method", "balance", kind=str) != "balance":
        raise bad_request("示例后端只支持余额支付")
    user_id = req.user["id"]
    purse = wallet(store, user_id)
    if purse.get("balance", 0.0) + 1e-9 < package["price"]:
        raise bad_request("余额不足，请先充值")
    purse["balance"] = round(purse["balance"] - package["price"], 2)
    purse["total_spent"] = round(purse.get("total_spent", 0.0) + package["price"], 2)
    now = datetime.fromtimestamp(store.clock())
    row = next(iter(store.where("memberships", user_id=user_id)), None)
    # Time left on a current membership carries over; the level is the higher of the two.
    start = max(now, datetime.strptime(row["end_at"], TIME_FORMAT)) if row else now
    end = (start + timedelta(days=package["duration_days"])).replace(hour=23, minute=59, second=59)
    if row is None:
        row = store.insert("memberships", {"user_id": user_id, "level": 0, "total_days": 0})
    row.update(level=max(row.get("level", 0), package["level"]), package_id=package["id"],
               end_at=end.strftime(TIME_FORMAT), total_days=row.get("total_days", 0) + package["duration_days"])
    req.user["vip_level"] = row["level"]
    if package.get("points_bonus"):
        add_points(store, user_id, package["points_bonus"], f"开通{package['name']}赠送", package["id"])
    return membership_status(store, user_id)


# The renewal screen's plans are the packages, paid on a web page instead of from the balance.

@route("GET", "/vip/plans")
def vip_plans(req, store):
    return [{"id": p["id"], "name": p["name"], "duration": f"{p['duration_days']}天", "price": p["price"]}
            for p in store.table("vip_packages")]


@route("POST", "/vip/purchase", auth="required")
def purchase(req, store):
    plan = store.get("vip_packages", req.require("plan_id", int), "会员套餐")
    orders = store.bag("vip_pay_orders", dict)
    order_id = pay_order_id("V", store, orders)
    orders[order_id] = {"user_id": req.user["id"], "plan": plan["name"], "amount": plan["price"]}
    return {"order_id": order_id, "pay_url": f"{store.base_url}/pay/vip/{order_id}"}


@route("GET", "/pay/vip/{order}", auth="none", root=True)
def vip_pay_page(req, store):
    order = store.bag("vip_pay_orders", dict).get(req.params["order"])
    title = "会员支付订单 " + req.params["order"] if order else "支付订单不存在"
    lines = [f"{order['plan']}: ¥{order['amount']:.2f}"] if order else [req.params["order"]]
    body = "".join(f"<p>{html.escape(line)}</p>" for line in lines)
    text = (f'<!doctype html><html lang="zh-CN"><head><meta charset="utf-8"><title>{html.escape(title)}</title>'
            f"</head><body><h1>{html.escape(title)}</h1>{body}</body></html>")
    return Reply(200 if order else 404, text.encode("utf-8"), content_type="text/html; charset=utf-8")


# ---- balance --------------------------------------------------------------------------------------

def balance_view(purse):
    return {"balance": purse.get("balance", 0.0), "points": purse.get("points", 0),
            "total_recharge": purse.get("total_recharge", 0.0), "total_spent": purse.get("total_spent", 0.0),
            "points_per_yuan": POINTS_PER_YUAN}


@route("GET", "/user/balance", auth="required")
def balance(req, store):
    return balance_view(wallet(store, req.user["id"]))


@route("POST", "/user/recharge", auth="required")
def recharge(req, store):
    # Coins are credited only for a verified payment: a recharge order whose store receipt the back
    # end checked (families/recharge.py). This call carries no proof of payment, so it checks the
    # amount and answers the balance as it stands, crediting nothing.
    amount = req.require("amount", float)
    if not 0 < amount <= RECHARGE_LIMIT:
        raise bad_request(f"充值金额应在0到{RECHARGE_LIMIT}元之间")
    return balance_view(wallet(store, req.user["id"]))


# ---- points mall ----------------------------------------------------------------------------------

def points_product_view(product):
    """A points product in both shapes the client reads: the points centre's ("points_price",
    "cover_image", "category") and the points mall's ("points", "image_url", "type")."""
    view = dict(product)
    view.update(points=product["points_price"], type=product.get("category") or "virtual",
                description=product.get("description") or "")
    if product.get("cover_image"):
        view["image_url"] = product["cover_image"]
    return view


@route("GET", "/points/products")
def points_products(req, store):
    category = req.arg("category")
    found = [p for p in store.table("points_products") if not category or p.get("category") == category]
    return [points_product_view(p) for p in page_of(found, req)]


def _spend_points(store, user_id, product_id, quantity):
    item = store.get("points_products", product_id, "商品")
    if not 1 <= quantity <= 99:
        raise bad_request("数量应在1到99之间")
    if quantity > item.get("stock", 0):
        raise bad_request("库存不足")
    cost = item["points_price"] * quantity
    if wallet(store, user_id).get("points", 0) < cost:
        raise bad_request("积分不足")
    item["stock"] -= quantity
    item["exchange_count"] = item.get("exchange_count", 0) + quantity
    add_points(store, user_id, -cost, f"兑换{item['name']}", item["id"])


@route("POST", "/points/exchange", auth="required")
def exchange(req, store):
    _spend_points(store, req.user["id"], req.require("product_id", int), req.field("quantity", 1, kind=int))


@route("GET", "/points/balance", auth="required")
def points_balance(req, store):
    return wallet(store, req.user["id"]).get("points", 0)


@route("POST", "/points/redeem", auth="required")
def redeem(req, store):
    _spend_points(store, req.user["id"], req.require("product_id", int), 1)
    return True


@route("GET", "/points/records", auth="required")
def points_records(req, store):
    entries = sorted(store.where("point_records", user_id=req.user["id"]), key=lambda e: e["id"], reverse=True)
    kind = req.arg("type")
    if kind in (None, "all"):
        pass
    elif kind in ("earn", "income"):
        entries = [e for e in entries if e["change_amount"] > 0]
    elif kind in ("spend", "expense"):
        entries = [e for e in entries if e["change_amount"] < 0]
    else:
        raise bad_request(f"未知的类型 {kind}")
    return page_of(entries, req)
