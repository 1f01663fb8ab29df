"""Money and stock flows of the mall: whatever an order took (money, points, coupon, stock) comes
back however it ends without being kept (cancelled, refunded, or left unpaid until it lapses); an
expired coupon is taken on no order."""

import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE / "tests"))

import families  # noqa: E402
from backend import legacy  # noqa: E402
from backend.common import wallet  # noqa: E402
from backend.http_server import BackEnd  # noqa: E402
from backend.router import ROOT_ROUTER, ROUTER  # noqa: E402
from backend.store import Store  # noqa: E402
from fakes import InProcess, ManualClock  # noqa: E402

families.load_all()
mall = sys.modules["families.mall"]

SAMPLE_USER = 10001
LAPSE = 60.0


class MallTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.clock = ManualClock()
        store = Store(HERE / "data", "http://127.0.0.1:1111", clock=self.clock)
        store.settings.update(media_dir=folder.name, order_lapse=LAPSE)
        self.api = InProcess(BackEnd(ROUTER, ROOT_ROUTER, store, legacy.load(HERE / "routes"), folder.name))
        self.store = store
        self.token = self.api.sign_in(SAMPLE_USER)

    def holdings(self, user_id=SAMPLE_USER):
        """What the user and the shop hold that an order takes."""
        purse = wallet(self.store, user_id)
        return {"balance": purse.get("balance"), "points": purse.get("points"),
                "coupons": {c["coupon_id"]: c.get("is_used") for c in self.store.where("user_coupons", user_id=user_id)},
                "stock": {p["id"]: (p["stock"], p.get("sales_count")) for p in self.store.table("products")}}

    def order(self, token=None, **body):
        body = dict({"items": [{"product_id": 1, "quantity": 2}, {"product_id": 5, "quantity": 1}], "coupon_id": 1,
                     "points_used": 500}, **body)
        status, reply = self.api.call("POST", "/trade/orders", body, token or self.token)
        self.assertEqual(status, 200, reply)
        return reply["data"]

    def test_what_an_order_took_comes_back_however_it_ends(self):
        endings = {
            "cancelled": ("POST", "cancel", {}, 4),
            "refunded once paid": ("POST", "refund", {"reason": "不想要了"}, 5),
            "refunded once shipped": ("POST", "refund", {"reason": "不想要了"}, 5),
            "left unpaid": (None, None, None, 4),
        }
        for ending, (method, action, body, status) in endings.items():
            with self.subTest(ending):
                self.setUp()
                before = self.holdings()
                self.assertEqual(before["points"], 4510)
                order = self.order()
                taken = self.holdings()
                self.assertEqual(taken["points"], 4010)
                self.assertEqual(taken["coupons"][1], 1)
                self.assertEqual(taken["stock"][1][0], before["stock"][1][0] - 2)
                if ending.startswith("refunded"):
                    self.assertEqual(self.api.call("POST", f"/trade/orders/{order['id']}/pay", {}, self.token)[0], 200)
                    self.assertLess(self.holdings()["balance"], before["balance"])
                    if ending.endswith("shipped"):
                        with self.store.writing():
                            self.store.get("orders", order["id"])["status"] = 2
                if action is None:
                    self.clock.now += LAPSE + 1
                else:
                    reply = self.api.call(method, f"/trade/orders/{order['id']}/{action}", body, self.token)
                    self.assertEqual(reply[0], 200, reply)
                _, shown = self.api.call("GET", f"/trade/orders/{order['id']}", token=self.token)
                self.assertEqual(shown["data"]["status"], status)
                self.assertEqual(self.holdings(), before)

    def test_an_unpaid_order_lapses_and_shows_why_in_both_lists(self):
        other = self.api.sign_in(10002)
        address = {"name": "李四", "phone": "13900000000", "province": "广东省", "city": "深圳市", "district": "南山区",
                   "detail": "科技园1号"}
        self.assertEqual(self.api.call("POST", "/trade/addresses", address, other)[0], 200)
        # One account orders the whole stock of a product (one of a few left) and never pays.
        with self.store.writing():
            self.store.get("products", 2)["stock"] = stock = mall.MAX_UNPAID_UNITS
        held = self.order(items=[{"product_id": 2, "quantity": stock}], coupon_id=None, points_used=0)
        status, reply = self.api.call("POST", "/trade/orders", {"items": [{"product_id": 2, "quantity": 1}]}, other)
        self.assertEqual((status, reply["msg"]), (400, "电竞鼠标 库存不足"))
        paid = self.order(items=[{"product_id": 3, "quantity": 1}], coupon_id=None, points_used=0)
        self.assertEqual(self.api.call("POST", f"/trade/orders/{paid['id']}/pay", {}, self.token)[0], 200)

        self.clock.now += LAPSE - 1
        self.assertEqual(self.api.call("GET", f"/trade/orders/{held['id']}", token=self.token)[1]["data"]["status"], 0)
        self.clock.now += 2
        # The next order anyone makes finds the stock the lapsed one held.
        status, reply = self.api.call("POST", "/trade/orders", {"items": [{"product_id": 2, "quantity": 1}]}, other)
        self.assertEqual(status, 200, reply)
        _, trade = self.api.call("GET", "/trade/orders", token=self.token)
        shown = {o["id"]: o for o in trade["data"]}
        self.assertEqual((shown[held["id"]]["status"], shown[held["id"]]["status_text"],
                          shown[held["id"]]["cancel_reason"]), (4, mall.LAPSED_TEXT, mall.LAPSED_REASON))
        self.assertEqual((shown[paid["id"]]["status"], shown[paid["id"]]["status_text"]), (1, "已付款"))
        self.assertFalse({"lapsed", "lapses_at", "user_id"} & set(shown[held["id"]]))
        _, profile = self.api.call("GET", "/order/list", token=self.token)
        listed = {o["id"]: o for o in profile["data"]}
        self.assertEqual((listed[held["id"]]["status"], listed[held["id"]]["status_text"]), (4, mall.LAPSED_TEXT))
        # A lapsed order is paid no more.
        status, reply = self.api.call("POST", f"/trade/orders/{held['id']}/pay", {}, self.token)
        self.assertEqual((status, reply["msg"]), (400, "订单不是待付款状态"))

    def test_what_one_account_holds_unpaid_is_bounded(self):
        one = {"items": [{"product_id": 3, "quantity": 1}]}
        orders = [self.order(**one, coupon_id=None, points_used=0) for _ in range(mall.MAX_UNPAID_ORDERS)]
        before = self.holdings()
        status, reply = self.api.call("POST", "/trade/orders", one, self.token)
        self.assertEqual((status, reply["msg"]), (400, f"待付款的订单最多{mall.MAX_UNPAID_ORDERS}个，请先付款或取消"))
        self.assertEqual(self.holdings(), before, "nothing taken")
        # An order paid, cancelled or lapsed is held no more.
        self.assertEqual(self.api.call("POST", f"/trade/orders/{orders[0]['id']}/pay", {}, self.token)[0], 200)
        self.order(**one, coupon_id=None, points_used=0)
        self.assertEqual(self.api.call("POST", f"/trade/orders/{orders[1]['id']}/cancel", {}, self.token)[0], 200)
        self.order(**one, coupon_id=None, points_used=0)
        self.clock.now += LAPSE + 1
        # Units of one product are counted across the unpaid orders.
        self.order(items=[{"product_id": 1, "quantity": mall.MAX_UNPAID_UNITS - 1}], coupon_id=None, points_used=0)
        status, reply = self.api.call("POST", "/trade/orders", {"items": [{"product_id": 1, "quantity": 2}]}, self.token)
        self.assertEqual((status, reply["msg"]),
                         (400, f"机械键盘 青轴 每人待付款最多{mall.MAX_UNPAID_UNITS}件，请先付款或取消"))
        # Another account is not held back by this one's.
        other = self.api.sign_in(10002)
        address = {"name": "李四", "phone": "13900000000", "province": "广东省", "city": "深圳市", "district": "南山区",
                   "detail": "科技园1号"}
        self.assertEqual(self.api.call("POST", "/trade/addresses", address, other)[0], 200)
        self.order(token=other, items=[{"product_id": 1, "quantity": 2}], coupon_id=None, points_used=0)

    def test_an_expired_coupon_is_taken_on_no_order(self):
        with self.store.writing():
            self.store.get("coupons", 1)["end_time"] = "2000-01-01 00:00:00"
        before = self.holdings()
        status, reply = self.api.call("POST", "/trade/orders", {"items": [{"product_id": 1, "quantity": 1}],
                                                                "coupon_id": 1}, self.token)
        self.assertEqual((status, reply["msg"]), (400, "优惠券已过期"))
        self.assertEqual(self.holdings(), before)
        self.order(items=[{"product_id": 1, "quantity": 1}], coupon_id=2)


if __name__ == "__main__":
    unittest.main()
