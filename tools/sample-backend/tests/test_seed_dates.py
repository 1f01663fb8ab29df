"""The sample, read on any day at any hour, stands to that moment as it was written to stand to its
own day: nothing that happened lies ahead, what is to come lies ahead, what is on the air started
a little while ago, and the user last checked in yesterday."""

import sys
import unittest
from datetime import date, datetime, timedelta
from pathlib import Path

HERE = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(HERE))

from backend.common import current_streak, wallet  # noqa: E402
from backend.store import Store  # noqa: E402

# Keys of moments that lie ahead in the sample (ends, expiries, what is scheduled); every other
# moment of a record has happened.
AHEAD = {"end_time", "end_at", "expire_at", "expires_at", "register_end_time"}
# Tables whose start times may lie ahead (what is scheduled), by their records' state.
SCHEDULED = {"schedule_matches": ("upcoming",), "centre_matches": ("upcoming",), "tournament_matches": (0,),
             "activities": (0,), "tournaments": ("registering",)}
ON_AIR = {"schedule_matches": "live", "centre_matches": "live", "tournament_matches": 1, "live_rooms": 1}


def moments(record):
    """(key, datetime) of every date and time the record holds at its top level."""
    found = []
    for key, value in record.items():
        if isinstance(value, str):
            for form in ("%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M"):
                try:
                    found.append((key, datetime.strptime(value, form)))
                    break
                except ValueError:
                    pass
    return found


class SeedDatesTest(unittest.TestCase):
    def store_at(self, moment):
        return Store(HERE / "data", "http://127.0.0.1:1", clock=lambda: moment.timestamp())

    def test_the_sample_stands_to_the_day_it_is_read_as_it_was_written(self):
        # Just after midnight, in the morning and late at night; the sample's own day, and later.
        for moment in (datetime(2027, 3, 5, 0, 30), datetime(2027, 3, 5, 8, 0), datetime(2027, 3, 5, 23, 30),
                       datetime(2026, 12, 14, 22, 0), datetime(2028, 7, 1, 12, 15)):
            with self.subTest(moment=moment):
                store = self.store_at(moment)
                for name, rows in store.tables.items():
                    if not isinstance(rows, list):
                        continue
                    for record in rows:
                        if not isinstance(record, dict):
                            continue
                        status = record.get("status")
                        for key, when in moments(record):
                            if key in AHEAD:
                                continue
                            if key == "start_time" and status in SCHEDULED.get(name, ()):
                                self.assertGreater(when, moment, f"{name} {record.get('id')} is to come")
                            else:
                                self.assertLessEqual(when, moment, f"{name} {record.get('id')} {key} happened")
                        if name in ON_AIR and status == ON_AIR[name]:
                            started = datetime.strptime(record["start_time"][:16], "%Y-%m-%d %H:%M")
                            self.assertLess(moment - started, timedelta(hours=4),
                                            f"{name} {record.get('id')} went on the air a little while ago")
                # The user checked in yesterday, and not yet today: the streak holds.
                purse = wallet(store, 10001)
                self.assertEqual(purse["last_check_in"], (moment.date() - timedelta(days=1)).isoformat())
                self.assertEqual(current_streak(store, purse), purse["consecutive_days"])
                # A birthday is no date of the sample's.
                self.assertEqual(store.user(10001)["birthday"], "1998-06-18")

    def test_an_events_day_bounds_and_the_forms_of_its_dates_stay(self):
        store = self.store_at(datetime(2027, 3, 5, 15, 45))
        event = next(a for a in store.table("activities") if a["id"] == 401)
        self.assertEqual((event["start_time"], event["end_time"]), ("2027-03-03 00:00:00", "2027-03-05 23:59:59"))
        live = next(m for m in store.table("schedule_matches") if m["status"] == "live")
        self.assertRegex(live["start_time"], r"^\d{4}-\d\d-\d\d \d\d:00$")
        self.assertEqual(date.fromisoformat(live["start_time"][:10]), date(2027, 3, 5))


if __name__ == "__main__":
    unittest.main()
