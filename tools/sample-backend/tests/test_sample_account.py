"""The sample is one account whose figures agree wherever they are shown: what a check-in pays and
what the check-in task says it pays, the points total and the points ledger, the data dashboard's
revenue and the creator's, the creator's total and its months."""

import json
import sys
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(HERE))

from backend.common import CHECK_IN_POINTS, wallet  # noqa: E402
from backend.store import Store  # noqa: E402

SAMPLE_USER = 10001


def fixed_reply(path):
    """The body of the fixed reply (routes/*.json) of GET `path`."""
    for file in sorted((HERE / "routes").glob("*.json")):
        for route in json.loads(file.read_text(encoding="utf-8")).get("routes", []):
            if route["method"] == "GET" and route["path"] == path:
                return route["body"]
    raise KeyError(path)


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
