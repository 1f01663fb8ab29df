"""The sample is one account whose figures agree wherever they are shown: what a check-in pays and
what the check-in task says it pays, the points total and the points ledger, the days checked in
as the month's calendar, the streak, the daily task and the ledger tell them on any day of the
week, the data dashboard's revenue and the creator's, the creator's total and its months."""

import json
import sys
import unittest
from datetime import date, datetime, timedelta
from pathlib import Path

HERE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(HERE))

import families  # noqa: E402
from backend.common import CHECK_IN_POINTS, wallet  # noqa: E402
from backend.router import ROUTER, ApiError, Request  # noqa: E402
from backend.store import Store  # noqa: E402

families.load_all()

SAMPLE_USER = 10001


def fixed_reply(path):
    """The body of the fixed reply (routes/*.json) of GET `path`."""
    for file in sorted((HERE / "routes").glob("*.json")):
        for route in json.loads(file.read_text(encoding="utf-8")).get("routes", []):
            if route["method"] == "GET" and route["path"] == path:
                return route["body"]
    raise KeyError(path)


def ask(store, method, path):
    """The data of the sample account's request `method path`, as its route answers it."""
    route, params = ROUTER.find(method, path)
    request = Request(method, path, "", {}, b"")
    request.params, request.user = params, store.user(SAMPLE_USER)
    return route.handler(request, store)


def checked_in_days(store):
    """The days of the sample account's check-ins, as its points ledger has them."""
    return {date.fromisoformat(entry["created_at"][:10]) for entry in ask(store, "GET", "/points/records")
            if entry["reason"] == "每日签到"}


class SampleAccountTest(unittest.TestCase):
    def setUp(self):
        self.store = Store(HERE / "data", "http://127.0.0.1:1")

    def test_a_check_in_pays_what_its_task_says(self):
        task = next(t for t in self.store.table("tasks") if t["title"] == "每日签到")
        self.assertEqual(task["points"], CHECK_IN_POINTS)
        for record in self.store.table("point_records"):
            if record["reason"] == "每日签到":
                self.assertEqual(record["change_amount"], CHECK_IN_POINTS)

    def test_the_points_total_is_the_ledgers_last_balance(self):
        ledger = sorted((r for r in self.store.table("point_records") if r["user_id"] == SAMPLE_USER),
                        key=lambda r: r["created_at"])
        for before, after in zip(ledger, ledger[1:]):
            self.assertEqual(after["balance"], before["balance"] + after["change_amount"], after)
        self.assertEqual(wallet(self.store, SAMPLE_USER)["points"], ledger[-1]["balance"])

    def test_the_ledger_reads_newest_first(self):
        ledger = ask(self.store, "GET", "/points/records")
        self.assertEqual(ledger, sorted(ledger, key=lambda r: r["created_at"], reverse=True))

    def test_the_days_checked_in_agree_wherever_they_are_shown_on_any_day_of_the_week(self):
        # A week from Sunday to Saturday, and the first days of a month, when the streak began in
        # the month before: the month's calendar, the streak both check-in paths tell, the daily
        # check-in task and the ledger name the same days, every one of them before today; and
        # once the account checks in, today with them.
        week = [datetime(2026, 12, 13, 10, 0) + timedelta(days=n) for n in range(7)]
        for moment in week + [datetime(2027, 3, 1, 9, 30), datetime(2027, 3, 3, 23, 45)]:
            with self.subTest(moment=moment.strftime("%a %Y-%m-%d %H:%M")):
                store = Store(HERE / "data", "http://127.0.0.1:1", clock=moment.timestamp)
                today = moment.date()
                days = checked_in_days(store)
                self.assertTrue(days, "the sample account has checked in")
                self.assertLess(max(days), today, "no check-in today yet, nor on a day to come")
                streak = (today - min(days)).days
                self.assertEqual(days, {today - timedelta(days=n) for n in range(1, streak + 1)},
                                 "a streak of days up to yesterday")
                self.assert_shown(store, today, days)
                self.assertGreaterEqual(ask(store, "GET", "/user/stats")["check_in_days"], len(days))

                ask(store, "POST", "/task/check-in")
                self.assertEqual(checked_in_days(store), days | {today})
                self.assert_shown(store, today, days | {today})
                with self.assertRaises(ApiError):
                    ask(store, "POST", "/user/check-in")

    def assert_shown(self, store, today, days):
        """What every screen that shows check-ins reads agrees with `days`, the ledger's."""
        checked_today = today in days
        streak = len(days)
        month = ask(store, "GET", "/task/check-in/status")
        self.assertEqual(month["checked_in_dates"], sorted(d.day for d in days if d.month == today.month and
                                                           d.year == today.year))
        self.assertEqual((month["current_streak"], month["is_checked_in_today"]), (streak, checked_today))
        status = ask(store, "GET", "/user/check-in/status")
        self.assertEqual((status["consecutive_days"], status["checked_in"]), (streak, int(checked_today)))
        self.assertEqual(status["today_date"], today.isoformat())
        task = next(t for t in ask(store, "GET", "/task/daily") if t["title"] == "每日签到")
        self.assertEqual(task["progress"], int(checked_today))

    def test_the_dashboards_revenue_is_the_creators(self):
        overview = fixed_reply("/api/v1/dashboard/overview")
        revenue = fixed_reply("/api/v1/dashboard/revenue")
        months = revenue["revenue_trend"]
        self.assertAlmostEqual(overview["revenue"], revenue["total_revenue"])
        self.assertAlmostEqual(revenue["total_revenue"], sum(m["revenue"] for m in months))
        self.assertAlmostEqual(revenue["withdrawn_amount"], sum(m["withdrawn"] for m in months))
        self.assertAlmostEqual(revenue["available_balance"], revenue["total_revenue"] - revenue["withdrawn_amount"])
        self.assertAlmostEqual(revenue["monthly_revenue"], months[-1]["revenue"])


if __name__ == "__main__":
    unittest.main()
