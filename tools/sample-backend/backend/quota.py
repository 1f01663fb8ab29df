"""What one account may add to the state, as danmaku and likes are held: a few at once, then a
steady pace, and no more than so many a day. Kept in memory for the run (a restart forgets it), per
store, so that no account can grow the state (and with it every list others read) at will. What it
counts is what was added: a write that is undone gives back what it took."""

import threading
import weakref
from datetime import datetime

from .router import ApiError

# kind -> (what it is called, at once, then one every so many seconds, at most a day)
QUOTAS = {
    "comment": ("评论", 10, 6.0, 500),
    "post": ("帖子", 5, 60.0, 50),
    "feedback": ("反馈", 3, 60.0, 20),
    "message": ("消息", 20, 2.0, 2000),
    "upload": ("图片", 10, 6.0, 300),
    "report": ("举报", 5, 60.0, 50),
    "team": ("组队", 3, 60.0, 10),
}
TOO_FAST = "发送太频繁，请稍后再试"


class _Account:
    __slots__ = ("left", "since", "day", "today")

    def __init__(self, burst, now):
        self.left, self.since, self.day, self.today = float(burst), now, None, 0


class Quotas:
    def __init__(self, clock):
        self.clock = clock
        self.lock = threading.Lock()
        self.accounts = {}  # (kind, user id) -> _Account

    def take(self, user_id, kind):
        """Counts one `kind` added by `user_id`; 429 saying why, counting nothing, past the pace or
        the day's count. Returns what gives it back."""
        label, burst, every, daily = QUOTAS[kind]
        now = self.clock()
        day = datetime.fromtimestamp(now).date()
        with self.lock:
            account = self.accounts.get((kind, user_id))
            if account is None:
                account = self.accounts[(kind, user_id)] = _Account(burst, now)
            if account.day != day:
                account.day, account.today = day, 0
            left = min(float(burst), account.left + max(0.0, now - account.since) / every)
            account.since = now
            account.left = left
            if account.today >= daily:
                raise ApiError(429, f"今天的{label}已达上限（每天最多{daily}条）")
            if left < 1:
                raise ApiError(429, TOO_FAST)
            account.left -= 1
            account.today += 1
        return lambda: self._give_back(account, burst, day)

    def _give_back(self, account, burst, day):
        """One taken on `day` counts no more (whatever was taken or given back since)."""
        with self.lock:
            account.left = min(float(burst), account.left + 1)
            if account.day == day:
                account.today = max(0, account.today - 1)


_QUOTAS = weakref.WeakKeyDictionary()  # store -> Quotas
_QUOTAS_LOCK = threading.Lock()


def quotas(store):
    with _QUOTAS_LOCK:
        found = _QUOTAS.get(store)
        if found is None:
            found = _QUOTAS[store] = Quotas(store.clock)
        return found


def take(store, user_id, kind):
    """Counts one `kind` added by `user_id` on `store`'s back end (see Quotas.take), as part of the
    write in progress: given back if it is undone. Returns what gives it back, for a caller that
    takes it before its write."""
    give_back = quotas(store).take(user_id, kind)
    store.undo_with(give_back)
    return give_back
