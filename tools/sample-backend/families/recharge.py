"""Coin recharge: amounts, payment methods, orders and their receipt check, records (/recharge/...).

An order is paid through the app's store: the client buys the order's coin product there and sends
the store's receipt to POST /recharge/orders/{id}/iap-verify. The receipt is a JSON object
{"payload": P, "signature": S} in base64, where S is the hex HMAC-SHA256 of P under the key the
client's bundle carries (Info.json "STORE_RECEIPT_KEY"; this back end reads the same file, see
--bundle-info). The check: the signature, the bundle id, a purchase of the order's product, and
that purchase not used for any order before. Only then is the order done and the coins credited.
"""

import base64
import binascii
import hmac
import html
import json
import math
import secrets
from datetime import datetime, timedelta
from hashlib import sha256

from backend.common import newest_first, wallet
from backend.router import ApiError, Reply, bad_request, lone_surrogate, page_of, route

PENDING, PAID, DONE, CANCELLED, REFUNDED = 0, 1, 2, 3, 4
# Each state of an order or record: its words for the user and its word in the records page's reading.
STATUS_TEXT = {PENDING: "待支付", PAID: "已支付", DONE: "已完成", CANCELLED: "已取消", REFUNDED: "已退款"}
STATUS_WORD = {PENDING: "pending", PAID: "paid", DONE: "success", CANCELLED: "cancelled", REFUNDED: "refunded"}
# The balance is money, in yuan to the cent, as the wallet, the mall and membership spend it; a coin
# is a hundredth of a yuan: a package sells 100 coins a yuan (¥6 is "600 金币") and its bonus is
# counted in coins ("送3" is three more), so both are credited at that rate.
COINS_PER_YUAN = 100
ORDER_LIFETIME = timedelta(minutes=30)
TIME_FORMAT = "%Y-%m-%d %H:%M:%S"


def is_store_method(name):
    lower = name.lower()
    return "apple" in lower or "iap" in lower


def method_code(name):
    if is_store_method(name):
        return "apple"
    lower = name.lower()
    if "支付宝" in name or "alipay" in lower:
        return "alipay"
    if "微信" in name or "wechat" in lower:
        return "wechat"
    return lower


def product_identifier(amount, method_name):
    """The store product of a coin purchase, by the client's rule: the amount rounded half away from
    zero (at least 1), with a period suffix taken from the method's name."""
    whole = max(1, int(math.copysign(math.floor(abs(amount) + 0.5), amount)))
    lower = method_name.lower()
    suffix = ""
    for word, hanzi, ending in (("month", "月", "_month"), ("year", "年", "_year"), ("week", "周", "_week")):
        if word in lower or hanzi in method_name:
            suffix = ending
            break
    return f"com.morvexzembra.coin.{whole}{suffix}"


def order_view(order):
    return {k: v for k, v in order.items() if not k.startswith("_")}


def _my_order(req, store):
    order = store.find("recharge_orders", req.params["id"])
    if order is None or order["user_id"] != req.user["id"]:
        raise ApiError(404, "订单不存在")
    return order


# ---- what is on offer ---------------------------------------------------------------------------

@route("GET", "/recharge/amounts")
def amounts(req, store):
    return sorted(store.table("recharge_amounts"), key=lambda a: a.get("sort_order", 0))


@route("GET", "/recharge/payment-methods")
def payment_methods(req, store):
    """The methods in the reading each screen asks for: the recharge centre's (number ids, the
    enabled flag) by default; the web recharge's with channel=web (text ids and a type, the methods
    a pay order can take)."""
    methods = sorted(store.table("payment_methods"), key=lambda m: m.get("sort_order", 0))
    channel = req.arg("channel")
    if channel is None:
        return methods
    if channel != "web":
        raise bad_request(f"未知的渠道 {channel}")
    return [{"id": str(m["id"]), "name": m["name"], "type": method_code(m["name"])}
            for m in methods if m.get("is_enabled", True)]


# ---- orders -------------------------------------------------------------------------------------

@route("POST", "/recharge/orders", auth="required")
def create_order(req, store):
    amount = store.get("recharge_amounts", req.require("amount_id", int), "充值金额")
    method = store.get("payment_methods", req.require("payment_method_id", int), "支付方式")
    if not method.get("is_enabled", True):
        raise bad_request("该支付方式暂不可用")
    now = datetime.fromtimestamp(store.clock())
    order_id = store.next_id("recharge_orders")
    return order_view(store.insert("recharge_orders", {
        "id": order_id, "order_no": f"R{now:%Y%m%d}{order_id:04d}", "user_id": req.user["id"],
        "amount": amount["amount"], "bonus": float(amount.get("bonus", 0)), "payment_method": method_code(method["name"]),
        "status": PENDING, "status_text": STATUS_TEXT[PENDING], "created_at": now.strftime(TIME_FORMAT),
        "expired_at": (now + ORDER_LIFETIME).strftime(TIME_FORMAT),
        "_product_id": product_identifier(amount["amount"], method["name"])}))


@route("GET", "/recharge/orders/{id:int}", auth="required")
def order_status(req, store):
    return order_view(_my_order(req, store))


@route("POST", "/recharge/orders/{id:int}/confirm", auth="required")
def confirm_order(req, store):
    # Payment is proven only by a receipt; asking for confirmation credits nothing by itself.
    return order_view(_my_order(req, store))


def _receipt_purchases(store, text):
    """The purchases of a genuine receipt of this app; ApiError(400) for anything else."""
    key = store.settings.get("receipt_key", "")
    if not key:
        raise ApiError(500, "示例后端未配置收据密钥")
    try:
        receipt = json.loads(base64.b64decode(text, validate=True).decode("utf-8"))
        payload, signature = receipt["payload"], receipt["signature"]
        if not isinstance(payload, str) or not isinstance(signature, str):
            raise TypeError("payload and signature are texts")
        if lone_surrogate(receipt):
            raise ValueError("a text no UTF-8 can hold")
    except (binascii.Error, UnicodeDecodeError, ValueError, KeyError, TypeError, RecursionError):
        raise bad_request("收据格式不正确") from None
    expected = hmac.new(key.encode("utf-8"), payload.encode("utf-8"), sha256).hexdigest()
    # Compared as bytes: compare_digest refuses texts with non-ASCII characters.
    if not hmac.compare_digest(expected.encode("ascii"), signature.encode("utf-8", "replace")):
        raise bad_request("收据签名无效")
    try:
        content = json.loads(payload)
        bundle_id, purchases = content["bundle_id"], content["purchases"]
        if lone_surrogate(content):
            raise ValueError("a text no UTF-8 can hold")
    except (ValueError, KeyError, TypeError, RecursionError):
        raise bad_request("收据格式不正确") from None
    if bundle_id != store.settings.get("bundle_id"):
        raise bad_request("收据不属于本应用")
    if not isinstance(purchases, list):
        raise bad_request("收据格式不正确")
    return [p for p in purchases if isinstance(p, dict)]


@route("POST", "/recharge/orders/{id:int}/iap-verify", auth="required")
def verify_receipt(req, store):
    order = _my_order(req, store)
    if order["status"] == DONE:
        return order_view(order)  # verified before: answered as it stands, nothing credited again
    if order["status"] != PENDING:
        raise bad_request("订单已关闭")
    purchases = _receipt_purchases(store, req.require("receipt"))
    used = store.bag("used_store_transactions", set)
    matching = [p for p in purchases if p.get("product_id") == order["_product_id"]]
    unused = [p for p in matching if isinstance(p.get("transaction_id"), str) and p["transaction_id"] not in used]
    if not unused:
        raise bad_request("该购买已用于其他订单" if matching else "收据中没有该订单的购买")
    dates = [p.get("purchase_date_ms", 0) for p in unused]
    if not all(isinstance(d, int) and not isinstance(d, bool) for d in dates):
        raise bad_request("收据格式不正确")
    purchase = max(unused, key=lambda p: p.get("purchase_date_ms", 0))
    used.add(purchase["transaction_id"])

    order.update(status=DONE, status_text=STATUS_TEXT[DONE], paid_at=store.now(),
                 _transaction_id=purchase["transaction_id"])
    purse = wallet(store, order["user_id"])
    purse["balance"] = round(purse.get("balance", 0.0) + order["amount"] + order["bonus"] / COINS_PER_YUAN, 2)
    purse["total_recharge"] = round(purse.get("total_recharge", 0.0) + order["amount"], 2)
    store.insert("recharge_records", {"user_id": order["user_id"], "amount": order["amount"], "bonus": order["bonus"],
                                      "payment_method": order["payment_method"], "status": DONE,
                                      "created_at": order["paid_at"]})
    return order_view(order)


# ---- the web recharge ---------------------------------------------------------------------------
# Packages and pay orders of the web-pay flow. A pay order is settled on its web pay page, served
# here on loopback; the app only opens that page.

PAY_ORDER_LIMIT = 50000.0


@route("GET", "/recharge/packages")
def packages(req, store):
    return [{"id": a["id"], "amount": a["amount"], "coins": int(math.floor(a["amount"])) * COINS_PER_YUAN,
             "bonus_coins": int(math.floor(a.get("bonus", 0)))}
            for a in sorted(store.table("recharge_amounts"), key=lambda a: a.get("sort_order", 0))]


@route("POST", "/recharge/order", auth="required")
def create_pay_order(req, store):
    package_id = req.require("package_id", int)
    method_id = req.require("payment_method", str)
    amount = req.require("amount", float)
    if package_id:
        amount = store.get("recharge_amounts", package_id, "充值套餐")["amount"]
    elif not 0.01 <= amount <= PAY_ORDER_LIMIT:  # a number compared as it is (however many digits)
        raise bad_request(f"充值金额应在0.01到{PAY_ORDER_LIMIT:.0f}元之间")
    elif abs(amount * 100 - round(amount * 100)) > 1e-6:
        # Paid as typed, or not at all: a fraction of a cent would be paid as another amount.
        raise bad_request("充值金额最多两位小数")
    method = next((m for m in store.table("payment_methods") if str(m["id"]) == method_id), None)
    if method is None or not method.get("is_enabled", True):
        raise bad_request("该支付方式暂不可用")
    orders = store.bag("pay_orders", dict)
    order_id = pay_order_id("W", store, orders)
    orders[order_id] = {"user_id": req.user["id"], "amount": round(amount, 2), "method": method["name"]}
    return {"orderId": order_id, "payUrl": f"{store.base_url}/pay/recharge/{order_id}"}


def pay_order_id(prefix, store, orders):
    """A new pay order's id: its day and number, then a part no one can guess, since its pay page
    is served to whoever holds its address (the in-app browser sends no token) and shows the amount."""
    return f"{prefix}{datetime.fromtimestamp(store.clock()):%Y%m%d}{len(orders) + 1:04d}-{secrets.token_hex(8)}"


def _page(title, lines, status=200):
    body = "".join(f"<p>{html.escape(line)}</p>" for line in lines)
    text = (f'<!doctype html><html lang="zh-CN"><head><meta charset="utf-8"><title>{html.escape(title)}</title>'
            f"</head><body><h1>{html.escape(title)}</h1>{body}</body></html>")
    return Reply(status, text.encode("utf-8"), content_type="text/html; charset=utf-8")


@route("GET", "/cs/recharge", auth="none", root=True)
def web_recharge_centre(req, store):
    methods = [m["name"] for m in store.table("payment_methods") if m.get("is_enabled", True)]
    return _page("网页充值中心", ["示例后端的网页充值中心。", "可用的支付方式: " + "、".join(methods)])


@route("GET", "/pay/recharge/{order}", auth="none", root=True)
def pay_page(req, store):
    order = store.bag("pay_orders", dict).get(req.params["order"])
    if order is None:
        return _page("支付订单不存在", [req.params["order"]], status=404)
    return _page("支付订单 " + req.params["order"], [f"金额: ¥{order['amount']:.2f}", "支付方式: " + order["method"]])


# ---- history ------------------------------------------------------------------------------------
# The wallet asks with "page" and "page_size" and reads an integer status and a date; the records
# screen asks with "page" alone and reads the status as its word (STATUS_WORD) and the time as text.


@route("GET", "/recharge/records", auth="required")
def records(req, store):
    mine = store.where("recharge_records", user_id=req.user["id"])
    page = page_of(newest_first(sorted(mine, key=lambda r: r["id"], reverse=True)), req)
    if req.arg("page_size") is not None:
        return page
    return [{"id": r["id"], "amount": r["amount"], "payment_method": r["payment_method"],
             "status": STATUS_WORD.get(r["status"], "unknown"), "created_at": r["created_at"]} for r in page]


def setup(store, backend):
    """Reads the receipt key and bundle id from the client's bundle information (--bundle-info)."""
    path = store.settings.get("bundle_info")
    try:
        with open(path, encoding="utf-8") as file:
            info = json.load(file)
    except (OSError, TypeError, ValueError):
        info = {}
    store.settings.setdefault("receipt_key", info.get("STORE_RECEIPT_KEY", ""))
    store.settings.setdefault("bundle_id", info.get("CFBundleIdentifier", ""))
