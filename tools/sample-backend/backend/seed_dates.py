"""The seed's dates, brought to the day the back end starts.

The sample data is written as of SAMPLE_DAY: what happened before it (posts, comments, orders,
finished matches) is dated on the days before, what is still to come (matches, events, expiry
dates) on the days after, and the user checked in the day before. When the seed is read, every
date moves by as many days as today is past SAMPLE_DAY, so that the sample stands to today as it
was written to stand to SAMPLE_DAY, whatever day it is read on: yesterday's posts are yesterday's,
tomorrow's match is tomorrow's, and an event's day bounds stay at midnight.

What is on the air (a live room, its danmaku and gifts, a match being played) was written as
started a while before ON_AIR_AT, the evening of SAMPLE_DAY; it moves by the whole hours since
then instead, so that it started that while before now, whatever the hour.

Dates of their own that no time of the sample's changes (a birthday, a game's release) stay.
The state kept across runs holds the dates of the day it was seeded.
"""

from datetime import date, datetime, timedelta

SAMPLE_DAY = date(2026, 12, 14)
ON_AIR_AT = datetime(2026, 12, 14, 21, 0)

KEPT_KEYS = frozenset({"birthday", "release_date"})

# Tables, or the records of a table, that are on the air.
ON_AIR = {
    "live_rooms": lambda record: record.get("status") == 1,
    "live_danmakus": lambda record: True,
    "live_gift_sends": lambda record: True,
    "schedule_matches": lambda record: record.get("status") == "live",
    "centre_matches": lambda record: record.get("status") == "live",
    "tournament_matches": lambda record: record.get("status") == 1,
}

# The forms the seed writes dates in.
FORMATS = ("%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M", "%Y-%m-%d")


def _moved(text, by):
    for form in FORMATS:
        try:
            when = datetime.strptime(text, form)
        except ValueError:
            continue
        return (when + by).strftime(form)
    return text


def _move(value, by, key=None):
    if key in KEPT_KEYS:
        return value
    if isinstance(value, str):
        return _moved(value, by) if value[:1].isdigit() else value
    if isinstance(value, list):
        return [_move(item, by, key) for item in value]
    if isinstance(value, dict):
        return {name: _move(item, by, name) for name, item in value.items()}
    return value


def move_to(tables, now):
    """The seed's `tables` (name -> list of records, or a document) with their dates brought to
    `now` (a datetime): the sample's days to today's, what is on the air to the hour."""
    days = timedelta(days=(now.date() - SAMPLE_DAY).days)
    hours = timedelta(hours=(now - ON_AIR_AT) // timedelta(hours=1))
    moved = {}
    for name, value in tables.items():
        on_air = ON_AIR.get(name)
        if isinstance(value, list):
            moved[name] = [_move(record, hours if on_air and isinstance(record, dict) and on_air(record) else days)
                           for record in value]
        else:
            moved[name] = _move(value, days)
    return moved
