"""The mall: products, categories, cart, orders, addresses and coupons (/trade/...).

An order takes its stock, coupon and points when it is made; what it took comes back when it is
cancelled, when it is refunded (its money too), and when it lapses: an order left unpaid for
ORDER_LAPSE seconds (the `order_lapse` setting, --order-lapse) is cancelled, with the reason, when
anything next reads or writes orders, and at the latest within LAPSE_ROUND seconds.
"""

import math
import threading
import time
import weakref
from datetime import datetime

from backend.common import POINTS_PER_YUAN, add_points, matches_keyword, newest_first, wallet
from backend.database import StateError
from backend.router import bad_request, bounded, page_of, route

STATUS_TEXT = {0: "待付款", 1: "已付款", 2: "已发货", 3: "已完成", 4: "已取消", 5: "已退款"}
ORDER_LAPSE = 30 * 60.0
# The addresses one account keeps.
MAX_ADDRESSES = 20
# What one account may hold unpaid at once, so that no account holds a product's stock order after
# order: orders, and units of one product across them.
MAX_UNPAID_ORDERS = 3
MAX_UNPAID_UNITS = 10
LAPSE_ROUND = 10.0
LAPSED_REASON = "超时未支付，订单已自动取消"
LAPSED_TEXT = "已取消（超时未支付）"
# What an order keeps for the back end alone.
HIDDEN_ORDER_KEYS = ("user_id", "address_id", "user_coupon_id", "lapsed", "lapses_at")
SORTS = {"price_asc": (lambda p: p["price"], False), "price_desc": (lambda p: p["price"], True),
         "sales": (lambda p: p.get("sales_count", 0), True), "newest": (lambda p: p.get("created_at", ""), True)}


def _money(value):
    return round(value + 1e-9, 2)


# ---- products -------------------------------------------------------------------------------------

@route("GET", "/trade/products")
def products(req, store):
    found = list(store.table("products"))
    category = req.int_arg("category_id")
    if category is not None:
        found = [p for p in found if p.get("category_id") == category]
    keyword = req.keyword("keyword", "q")
    if keyword:
        found = [p for p in found if matches_keyword(p, keyword, "name", "description", "category_name")]
    sort = req.arg("sort_by")
    if sort:
        if sort not in SORTS:
            raise bad_request(f"未知的排序方式 {sort}")
        key, reverse = SORTS[sort]
        found.sort(key=key, reverse=reverse)
    return page_of(found, req)


@route("GET", "/trade/products/{id:int}")
def product(req, store):
    return store.get("products", req.params["id"], "商品")


@route("GET", "/trade/categories")
def categories(req, store):
    return sorted(store.table("product_categories"), key=lambda c: c.get("sort_order", 0))


# ---- cart -----------------------------------------------------------------------------------------

def cart_view(store, line):
    item = store.find("products", line["product_id"]) or {}
    return {"id": line["id"], "product_id": line["product_id"], "product": item, "quantity": line["quantity"],
            "price": item.get("price", 0.0), "is_selected": line.get("is_selected", 1)}


def _my_line(req, store):
    return store.get_owned("cart_items", req.params["id"], req.user["id"], "购物车商品")


def _quantity(req):
    quantity = req.require("quantity", int)
    if not 1 <= quantity <= 99:
        raise bad_request("数量应在1到99之间")
    return quantity


@route("GET", "/trade/cart", auth="required")
def cart(req, store):
    return [cart_view(store, line) for line in bounded(store.where("cart_items", user_id=req.user["id"]), req)]


@route("POST", "/trade/cart", auth="required")
def add_to_cart(req, store):
    lapse_orders(store)
    item = store.get("products", req.require("product_id", int), "商品")
    quantity = _quantity(req)
    line = next(iter(store.where("cart_items", user_id=req.user["id"], product_id=item["id"])), None)
    total = quantity + (line["quantity"] if line else 0)
    if total > item.get("stock", 0):
        raise bad_request("库存不足")
    if line:
        line["quantity"] = total
    else:
        store.insert("cart_items", {"user_id": req.user["id"], "product_id": item["id"], "quantity": quantity,
                                    "is_selected": 1})


@route("PUT", "/trade/cart/{id:int}", auth="required")
def update_cart_line(req, store):
    lapse_orders(store)
    line = _my_line(req, store)
    quantity = _quantity(req)
    if quantity > (store.find("products", line["product_id"]) or {}).get("stock", 0):
        raise bad_request("库存不足")
    line["quantity"] = quantity


@route("DELETE", "/trade/cart/{id:int}", auth="required")
def remove_cart_line(req, store):
    store.remove("cart_items", _my_line(req, store)["id"])


@route("POST", "/trade/cart/clear", auth="required")
def clear_cart(req, store):
    for line in store.where("cart_items", user_id=req.user["id"]):
        store.remove("cart_items", line["id"])


# ---- addresses ------------------------------------------------------------------------------------

def _address_fields(req):
    fields = {key: req.require(key).strip() for key in ("name", "phone", "province", "city", "district", "detail")}
    if not fields["phone"].isdigit() or not 7 <= len(fields["phone"]) <= 15:
        raise bad_request("请输入正确的手机号")
    fields["is_default"] = 1 if req.field("is_default", False) in (True, 1) else 0
    return fields


def _make_default(store, user_id, address):
    for other in store.where("addresses", user_id=user_id):
        other["is_default"] = 0
    address["is_default"] = 1


def _my_address(req, store):
    return store.get_owned("addresses", req.params["id"], req.user["id"], "地址")


def address_view(address):
    return {k: v for k, v in address.items() if k != "user_id"}


@route("GET", "/trade/addresses", auth="required")
def addresses(req, store):
    mine = store.where("addresses", user_id=req.user["id"])
    return [address_view(a) for a in bounded(sorted(mine, key=lambda a: -a.get("is_default", 0)), req)]


@route("POST", "/trade/addresses", auth="required")
def create_address(req, store):
    fields = _address_fields(req)
    mine = store.where("addresses", user_id=req.user["id"])
    if len(mine) >= MAX_ADDRESSES:
        raise bad_request(f"最多保存{MAX_ADDRESSES}个收货地址")
    first = not mine
    address = store.insert("addresses", dict(fields, user_id=req.user["id"], is_default=0))
    if fields["is_default"] or first:
        _make_default(store, req.user["id"], address)
    return address_view(address)


@route("PUT", "/trade/addresses/{id:int}", auth="required")
def update_address(req, store):
    address = _my_address(req, store)
    fields = _address_fields(req)
    make_default = fields.pop("is_default")
    address.update(fields)
    if make_default:
        _make_default(store, req.user["id"], address)


@route("DELETE", "/trade/addresses/{id:int}", auth="required")
def delete_address(req, store):
    address = store.remove("addresses", _my_address(req, store)["id"])
    rest = store.where("addresses", user_id=req.user["id"])
    if address.get("is_default") and rest:
        rest[0]["is_default"] = 1


@route("POST", "/trade/addresses/{id:int}/default", auth="required")
def default_address(req, store):
    _make_default(store, req.user["id"], _my_address(req, store))


# ---- coupons --------------------------------------------------------------------------------------

def coupon_view(store, owned):
    """A coupon the user holds, under the coupon's own id (a user holds each coupon once)."""
    view = dict(store.find("coupons", owned["coupon_id"]) or {"id": owned["coupon_id"]})
    view["is_used"] = owned.get("is_used", 0)
    return view


def _expired(store, coupon):
    return (coupon.get("end_time") or "9999") < store.now()


@route("GET", "/trade/coupons", auth="required")
def coupons(req, store):
    status = req.arg("status")
    held = store.where("user_coupons", user_id=req.user["id"])
    if status == "available":
        # Coupons the user can still receive.
        taken = {c["coupon_id"] for c in held}
        return bounded([dict(c, is_used=0) for c in store.table("coupons")
                        if c["id"] not in taken and not _expired(store, c)], req)
    views = [coupon_view(store, c) for c in held]
    if status == "unused":
        views = [v for v in views if not v["is_used"] and not _expired(store, v)]
    elif status == "used":
        views = [v for v in views if v["is_used"]]
    elif status == "expired":
        views = [v for v in views if not v["is_used"] and _expired(store, v)]
    elif status is not None:
        raise bad_request(f"未知的状态 {status}")
    return bounded(views, req)


@route("POST", "/trade/coupons/receive", auth="required")
def receive_coupon(req, store):
    coupon = store.get("coupons", req.require("coupon_id", int), "优惠券")
    if store.where("user_coupons", user_id=req.user["id"], coupon_id=coupon["id"]):
        raise bad_request("你已领取过该优惠券")
    if _expired(store, coupon):
        raise bad_request("优惠券已过期")
    store.insert("user_coupons", {"user_id": req.user["id"], "coupon_id": coupon["id"], "is_used": 0})


def _discount(coupon, amount):
    if amount < coupon.get("min_amount", 0):
        raise bad_request(f"订单满{coupon.get('min_amount')}元才能使用该优惠券")
    if coupon.get("discount_type") == "percent":
        return _money(amount * (1 - coupon.get("discount_value", 100) / 100.0))
    return min(amount, coupon.get("discount_value", 0))


# ---- orders ---------------------------------------------------------------------------------------

def status_text(order):
    """The words of an order's status; a lapsed order says why it was cancelled."""
    if order.get("status") == 4 and order.get("lapsed"):
        return LAPSED_TEXT
    return STATUS_TEXT.get(order.get("status"), "")


def order_view(store, order):
    view = {k: v for k, v in order.items() if k not in HIDDEN_ORDER_KEYS}
    view["status_text"] = status_text(order)
    address = store.find("addresses", order.get("address_id"))
    if address is not None:
        view["address"] = address_view(address)
    return view


def _my_order(req, store):
    lapse_orders(store)
    return store.get_owned("orders", req.params["id"], req.user["id"], "订单")


def _order_lines(req, store):
    lines = req.require("items", list)
    if not lines:
        raise bad_request("请选择商品")
    ordered, wanted = [], {}
    for index, line in enumerate(lines):
        if not isinstance(line, dict) or not isinstance(line.get("product_id"), int) or \
                not isinstance(line.get("quantity"), int) or line["quantity"] < 1:
            raise bad_request(f"第{index + 1}件商品有误")
        item = store.get("products", line["product_id"], "商品")
        ordered.append((item, line["quantity"]))
        wanted[item["id"]] = wanted.get(item["id"], 0) + line["quantity"]
    # The order as a whole: lines of one product together may take no more than its stock.
    for item, _ in ordered:
        if wanted[item["id"]] > item.get("stock", 0):
            raise bad_request(f"{item['name']} 库存不足")
    return ordered


def _within_unpaid_bound(store, user_id, ordered):
    """400 when the order would make the account hold more unpaid than one account may."""
    unpaid = [o for o in store.where("orders", user_id=user_id) if o.get("status") == 0]
    if len(unpaid) >= MAX_UNPAID_ORDERS:
        raise bad_request(f"待付款的订单最多{MAX_UNPAID_ORDERS}个，请先付款或取消")
    held = {}
    for order in unpaid:
        for line in order["items"]:
            held[line["product_id"]] = held.get(line["product_id"], 0) + line["quantity"]
    for item, quantity in ordered:
        held[item["id"]] = held.get(item["id"], 0) + quantity
        if held[item["id"]] > MAX_UNPAID_UNITS:
            raise bad_request(f"{item['name']} 每人待付款最多{MAX_UNPAID_UNITS}件，请先付款或取消")


@route("POST", "/trade/orders", auth="required")
def create_order(req, store):
    user_id = req.user["id"]
    lapse_orders(store)  # the stock that lapsed orders held is there to take
    ordered = _order_lines(req, store)
    _within_unpaid_bound(store, user_id, ordered)
    address_id = req.field("address_id", kind=int)
    mine = store.where("addresses", user_id=user_id)
    address = next((a for a in mine if a["id"] == address_id), None) if address_id is not None else \
        next((a for a in mine if a.get("is_default")), None)
    if address is None:
        raise bad_request("请选择收货地址")
    total = _money(sum(item["price"] * quantity for item, quantity in ordered))
    pay = total
    owned = None
    coupon_id = req.field("coupon_id", kind=int)
    if coupon_id is not None:
        owned = next((c for c in store.where("user_coupons", user_id=user_id)
                      if c["coupon_id"] == coupon_id and not c.get("is_used")), None)
        if owned is None:
            raise bad_request("优惠券不可用")
        coupon = store.get("coupons", owned["coupon_id"], "优惠券")
        if _expired(store, coupon):
            raise bad_request("优惠券已过期")
        pay = _money(pay - _discount(coupon, pay))
    points = req.field("points_used", 0, kind=int) or 0
    purse = wallet(store, user_id)
    if points < 0 or points > purse.get("points", 0):
        raise bad_request("积分不足")
    pay = _money(max(0.0, pay - points / POINTS_PER_YUAN))
    remark = req.field("remark", kind=str)

    for item, quantity in ordered:
        item["stock"] -= quantity
    if owned is not None:
        owned["is_used"] = 1
    if points:
        add_points(store, user_id, -points, "订单抵扣")
    # What was ordered leaves the cart; a line holding more than that (a buy-now of part of it)
    # keeps the rest.
    bought = {}
    for item, quantity in ordered:
        bought[item["id"]] = bought.get(item["id"], 0) + quantity
    for line in store.where("cart_items", user_id=user_id):
        line["quantity"] -= min(line["quantity"], bought.pop(line["product_id"], 0))
        if line["quantity"] <= 0:
            store.remove("cart_items", line["id"])
    order_id = store.next_id("orders")
    order = {"id": order_id, "order_no": f"T{store.today().replace('-', '')}{order_id:04d}", "user_id": user_id,
             "total_amount": total, "pay_amount": pay, "status": 0,
             "items": [{"id": n + 1, "product_id": item["id"], "product_name": item["name"],
                        "product_image": item.get("cover_image"), "price": item["price"], "quantity": quantity}
                       for n, (item, quantity) in enumerate(ordered)],
             "address_id": address["id"], "points_used": points, "created_at": store.now(),
             "lapses_at": store.clock() + _lapse(store)}
    if owned is not None:
        order.update(coupon_id=owned["coupon_id"], user_coupon_id=owned["id"])
    if remark:
        order["remark"] = remark.strip()
    _due(store, order["lapses_at"])
    return order_view(store, store.insert("orders", order))


@route("GET", "/trade/orders", auth="required")
def orders(req, store):
    lapse_orders(store)
    status = req.int_arg("status")
    found = [o for o in newest_first(store.where("orders", user_id=req.user["id"]))
             if status is None or o["status"] == status]
    return [order_view(store, o) for o in page_of(found, req)]


@route("GET", "/trade/orders/{id:int}", auth="required")
def order(req, store):
    return order_view(store, _my_order(req, store))


@route("POST", "/trade/orders/{id:int}/pay", auth="required")
def pay_order(req, store):
    order = _my_order(req, store)
    if order["status"] != 0:
        raise bad_request("订单不是待付款状态")
    method = req.field("pay_method", "balance", kind=str)
    if method != "balance":
        raise bad_request("示例后端只支持余额支付")
    purse = wallet(store, req.user["id"])
    if purse.get("balance", 0.0) + 1e-9 < order["pay_amount"]:
        raise bad_request("余额不足，请先充值")
    purse["balance"] = _money(purse["balance"] - order["pay_amount"])
    purse["total_spent"] = _money(purse.get("total_spent", 0.0) + order["pay_amount"])
    for line in order["items"]:
        item = store.find("products", line["product_id"])
        if item is not None:
            item["sales_count"] = item.get("sales_count", 0) + line["quantity"]
    order.update(status=1, pay_method=method, paid_at=store.now())


def _give_back(store, order, why):
    """What an order took when it was made comes back: its stock, its coupon and its points."""
    for line in order["items"]:
        item = store.find("products", line["product_id"])
        if item is not None:
            item["stock"] = item.get("stock", 0) + line["quantity"]
    owned = store.find("user_coupons", order.get("user_coupon_id"))
    if owned is not None:
        owned["is_used"] = 0
    if order.get("points_used"):
        add_points(store, order["user_id"], order["points_used"], why, order["id"])


def cancel(store, order, reason):
    """Cancels an unpaid order: stock, coupon and points go back."""
    if order["status"] != 0:
        raise bad_request("只有待付款的订单可以取消")
    _give_back(store, order, "订单取消退回")
    order.pop("lapses_at", None)
    order.update(status=4, cancel_reason=reason)


def _lapse(store):
    return float(store.settings.get("order_lapse") or ORDER_LAPSE)


def _lapses_at(store, order):
    """When an unpaid order lapses: as it was told when made (or, for an order kept from before,
    its creation time and the lapse)."""
    if "lapses_at" in order:
        return order["lapses_at"]
    try:
        made = datetime.strptime(order.get("created_at") or "", "%Y-%m-%d %H:%M:%S").timestamp()
    except ValueError:
        made = store.clock()
    return made + _lapse(store)


# store -> when orders are looked through next: never later than the first lapse of an order the
# state holds unpaid (sooner does no harm: the next look puts it right).
_DUE = weakref.WeakKeyDictionary()


def _due(store, when):
    """An unpaid order lapses at `when`: orders are looked through again by then."""
    _DUE[store] = min(_DUE.get(store, when), when)


def lapse_orders(store):
    """Cancels every order left unpaid past its time, giving back what it took; within a write (a
    read that finds one writes too). The orders are looked through only once one is due, so that a
    mall write does not cost more as others' orders grow. The number of orders that lapsed."""
    now = store.clock()
    if now < _DUE.get(store, now):
        return 0
    with store.writing():
        unpaid = store.select("orders", lambda o: o.get("status") == 0)
        lapsed = [o for o in unpaid if _lapses_at(store, o) <= now]
        for order in lapsed:
            cancel(store, order, LAPSED_REASON)
            order["lapsed"] = True
        # The next look waits for the next lapse, as long as these cancels stand: when the write
        # they are part of is undone (the caller's request failed), they are due again.
        was = _DUE.get(store)
        _DUE[store] = min((_lapses_at(store, o) for o in unpaid if o.get("status") == 0), default=math.inf)
        store.undo_with(lambda: _due(store, was) if was is not None else _DUE.pop(store, None))
    return len(lapsed)


@route("POST", "/trade/orders/{id:int}/cancel", auth="required")
def cancel_order(req, store):
    cancel(store, _my_order(req, store), req.field("reason", "用户取消", kind=str))


@route("POST", "/trade/orders/{id:int}/refund", auth="required")
def refund_order(req, store):
    order = _my_order(req, store)
    if order["status"] not in (1, 2):
        raise bad_request("该订单不能退款")
    reason = req.require("reason").strip()
    purse = wallet(store, req.user["id"])
    purse["balance"] = _money(purse.get("balance", 0.0) + order["pay_amount"])
    purse["total_spent"] = _money(max(0.0, purse.get("total_spent", 0.0) - order["pay_amount"]))
    # What it took comes back as on a cancel, and the sale it counted goes.
    _give_back(store, order, "订单退款退回")
    for line in order["items"]:
        item = store.find("products", line["product_id"])
        if item is not None:
            item["sales_count"] = max(0, item.get("sales_count", 0) - line["quantity"])
    order.update(status=5, refund_reason=reason)


@route("POST", "/trade/orders/{id:int}/confirm", auth="required")
def confirm_order(req, store):
    order = _my_order(req, store)
    if order["status"] not in (1, 2):
        raise bad_request("订单还不能确认收货")
    order.update(status=3, completed_at=store.now())


def setup(store, backend):
    def lapse_in_rounds():
        while True:
            time.sleep(min(LAPSE_ROUND, _lapse(store)))
            try:
                with store.lock:
                    lapse_orders(store)  # a write of its own when an order lapses
            except StateError:
                pass  # told in the log; the next round tries again
    threading.Thread(target=lapse_in_rounds, daemon=True, name="order-lapse").start()
