"""The back end's state: tables seeded from data/*.json, kept in memory, and (with a state
database, backend/database.py) written through after every write and read back at the next start.

Every request runs under one lock (`Store.lock`), so a handler reads and writes the tables without
further care; every request (a read too), a live-socket frame and a timer's change runs in
`Store.writing()`, which saves what it changed when it ends, and is one transaction: one that
raises, whatever it raises, or whose save fails, is undone whole, with or without a database. The
store keeps a copy of what the last write left (`backend/snapshot.py`) to put back. What is kept
beside the tables (a schedule, a count, an index) is part of the same transaction: a write that
changes it says how to put it back (`undo_with`), or tells it once saved (`after_save`), or it is
derived from the tables.

A write costs what it changes, not what the state holds: the store notes what it hands out (a
record found by id or by a query, a table handed out whole, a bag), the tables and bags note what
changes in them (backend/tracked.py), and only that is compared, saved or put back. A record is
changed through what the store handed out in the same write (a record fetched before, in another
write, is fetched again), and taken out of its table with `remove`. Nothing is written back to
the seed files.
"""

import bisect
import contextlib
import copy
import hashlib
import hmac
import json
import math
import secrets
import threading
import time
from datetime import datetime
from pathlib import Path

from . import seed_dates
from .database import StateDatabase, StateError
from .router import ApiError, not_found
from .snapshot import Snapshot
from .tracked import Table, TrackedDict, TrackedSet

MEDIA_TOKEN = "{media}"
# The fields that hold addresses of the back end's own media (a text, or a list of texts). Only
# these are written with the seed's token and read back with this run's address: what a user
# wrote elsewhere is kept as written.
MEDIA_KEYS = frozenset({"avatar", "cover_image", "cover_url", "gift_icon", "icon", "icon_url", "image_url", "images",
                        "logo", "product_image", "screenshots", "thumb_url", "thumbnail_url"})
# Keys a record keeps for life (its owner's and its parent's ids): `where` finds the records of
# one value of these without reading the others. No handler changes them in place.
GROUPED_KEYS = frozenset({"user_id", "post_id", "conversation_id", "room_id", "session_id", "tournament_id",
                          "topic_id", "game_id", "sender_id"})
# Keys of a user record that never leave the back end.
PRIVATE_USER_KEYS = ("password_hash",)
# What others are shown of a user: the profile, without the contact and real-name data (phone,
# e-mail, real name, its verification date, birthday), which only the user is shown, signed in.
PUBLIC_USER_KEYS = ("id", "username", "nickname", "avatar", "bio", "region", "gender", "auth_type", "credit_score",
                    "vip_level", "status", "created_at", "updated_at")


# Passwords hashed at once: the work is the processor's, so more at a time only makes each slower.
# (No one hashes under the store's lock: see the `locked` routes of families/auth.py.)
_HASHING = threading.BoundedSemaphore(4)


def hash_password(password, salt=None, iterations=120_000):
    salt = salt or secrets.token_hex(8)
    with _HASHING:
        digest = hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt.encode("ascii"), iterations).hex()
    return f"pbkdf2_sha256${iterations}${salt}${digest}"


def password_matches(password, stored):
    try:
        scheme, iterations, salt, _ = stored.split("$")
    except (AttributeError, ValueError):
        return False
    if scheme != "pbkdf2_sha256":
        return False
    return hmac.compare_digest(hash_password(password, salt, int(iterations)), stored)


def token_digest(token):
    return hashlib.sha256(token.encode("utf-8", "replace")).hexdigest()


# Seconds a renewal is followed from the token it ended (a live socket follows it at its next
# frame, and one that sends none for a minute is closed).
RENEWAL_FOLLOWED = 3600.0


def _unencoded(value):
    return None  # without a database, what changed is kept as a copy only


class SeedError(Exception):
    pass


class Ordered:
    """Records in an order of theirs, as `Store.ordered` gives them: a record read (by its place,
    or in a slice) is handed out by the store, as `where` hands out what it finds; `backwards()` is
    the same records from the last; `after(value)` counts those whose order is past `value` (from
    the first) without reading them."""

    def __init__(self, store, name, keys, records, backwards=False):
        self._store, self._name, self._keys, self._records, self._backwards = store, name, keys, records, backwards

    def __len__(self):
        return len(self._records)

    def backwards(self):
        return Ordered(self._store, self._name, self._keys, self._records, not self._backwards)

    def _place(self, at):
        return len(self._records) - 1 - at if self._backwards else at

    def __getitem__(self, at):
        count = len(self._records)
        if isinstance(at, slice):
            start, stop, step = at.indices(count)
            if step != 1:
                raise ValueError("ordered records are read in their order")
            found = [self._records[self._place(k)] for k in range(start, stop)]
        else:
            if at < 0:
                at += count
            if not 0 <= at < count:
                raise IndexError("no record there")
            found = [self._records[self._place(at)]]
        for record in found:
            self._store._saved.handed_out_record(self._name, record)
        return found if isinstance(at, slice) else found[0]

    def after(self, value):
        return len(self._keys) - bisect.bisect_right(self._keys, (value, math.inf))


class Store:
    def __init__(self, data_dir, base_url, token_lifetime=3600.0, clock=time.time):
        self.base_url = base_url.rstrip("/")
        self.media_base = self.base_url + "/media"
        self.token_lifetime = token_lifetime
        self.refresh_lifetime = 30 * 24 * 3600.0
        self.clock = clock
        self.lock = threading.RLock()
        self.tables = {}
        self.settings = {}  # values a family or the server sets at start (for instance the RTMP address)
        self._bags = {}
        # Sessions by the SHA-256 of their token (the tokens themselves are kept nowhere here):
        # digest -> (kind, user id, expiry, pair), kind "access" or "refresh"; a refresh token's
        # pair is the digest of the access token issued with it.
        self._sessions = {}
        # What a renewal made of an access token (digest -> (digest of the one issued for it, when)),
        # kept a while in memory only: whoever holds a session beyond one request (a live socket)
        # follows it to the token it was renewed into. A save that fails leaves nothing to follow.
        self._renewed = {}
        # Called (with no arguments) once a write that ended sessions is saved: the live socket
        # closes the sockets of the sessions that ended.
        self.session_listeners = []
        self.database = None
        # What the last write left (a Snapshot): what the database holds while there is one, and
        # what a write that fails is put back to.
        self._saved = None
        self._waiting = None  # what the write in progress tells once it is saved
        self._writer = None  # the thread whose write is in progress
        # What puts back what the write in progress changed beside the tables (see `undo_with`).
        self._beside = []
        # Called (with no arguments) at the end of every write, before it is saved: one that
        # raises fails the write, which is then undone (the tests fail writes this way).
        self.before_save = []
        # Names of the pictures the data points at: only these are drawn and served, so that asking
        # for made-up names cannot fill the disk.
        self.picture_names = set()
        self._load(Path(data_dir))
        self._keep_in_memory()

    # ---- seed -----------------------------------------------------------------------------------
    def _load(self, data_dir):
        for file in sorted(data_dir.glob("*.json")):
            try:
                value = json.loads(file.read_text(encoding="utf-8"))
            except (OSError, ValueError) as error:
                raise SeedError(f"{file.name}: cannot read: {error}") from error
            self.tables[file.stem] = self._expand(value)
        # The sample is dated as it stands to the day it is read (backend/seed_dates.py).
        self.tables = {name: Table(value) if isinstance(value, list) else value for name, value in
                       seed_dates.move_to(self.tables, datetime.fromtimestamp(self.clock())).items()}

    def _expand(self, value, media=False):
        """The seed's value with this run's address in the media fields."""
        if isinstance(value, str):
            return self.media_base + value[len(MEDIA_TOKEN):] if media and value.startswith(MEDIA_TOKEN) else value
        if isinstance(value, list):
            return [self._expand(item, media) for item in value]
        if isinstance(value, dict):
            return {key: self._expand(item, key in MEDIA_KEYS) for key, item in value.items()}
        return value

    # ---- the state database ---------------------------------------------------------------------
    def attach(self, path, reset=False):
        """Keeps the state in the SQLite database at `path` from now on: what it holds replaces the
        seed (tables the seed has and it lacks are taken from the seed), or, when it is new or
        `reset` is asked, the seed is written into it. True when the state was read from it.
        Raises StateInUse when another back end keeps its state there, and StateError when the
        file cannot be opened or holds no state of this back end (it is then left as it was)."""
        database = StateDatabase(path, reset=reset)
        try:
            saved = database.load()
            self._new_snapshot()
            if saved is not None:
                self._restore(saved)
            self.database = database
            self._save()
        except BaseException:
            self.database = None
            database.close()
            self._keep_in_memory()
            raise
        return saved is not None

    def detach(self):
        if self.database is not None:
            self.database.close()
            self.database = None
            self._keep_in_memory()

    def _keep_in_memory(self):
        """Without a database, the copy that a failed write is put back to is of the state as it
        stands now."""
        self._new_snapshot()
        self._save()

    def _new_snapshot(self):
        self._saved = Snapshot()
        for name, bag in self._bags.items():
            self._saved.follow(name, bag)

    def changed(self):
        """Called after a write, under the lock: keeps what it changed as the state a failed write
        is put back to, and writes it into the database when the back end keeps one. When that
        fails, whatever the cause (the database, or a value that cannot be encoded), the state goes
        back to what the last write left (the write is undone) and StateError says why; the failure
        is told once in the log."""
        try:
            self._save()
        except Exception as failure:
            self.undo()
            if self.database is None:
                raise
            error = failure if isinstance(failure, StateError) else StateError(
                self.database.path, f"{type(failure).__name__}: {failure}")
            if not self.settings.get("state_failed"):
                self.settings["state_failed"] = True
                print(f"[sample-backend] cannot save the state: {error}", flush=True)
            if error is failure:
                raise
            raise error from failure
        self._beside = []
        self.settings.pop("state_failed", None)

    def undo(self):
        """Puts the state back as the last write left it (under the lock), what is kept beside the
        tables too."""
        self._saved.restore(self.tables, self._bags, self._sessions)
        beside, self._beside = self._beside, []
        for action in reversed(beside):
            action()

    def undo_with(self, action):
        """The write in progress changed something kept beside the tables (a schedule, a count in
        memory): `action` (no arguments) puts it back, and runs, the newest first, if the write is
        undone; once the write is saved it is forgotten. Outside a write nothing is undone."""
        if self._in_write():
            self._beside.append(action)

    @contextlib.contextmanager
    def writing(self):
        """A write, under the lock, and one transaction: when it raises, whatever it raises, what
        it changed is undone and the exception goes on; otherwise what it changed is saved when it
        ends (StateError, and the write undone, when that fails), and what it asked to tell once
        saved (`after_save`) is told then; nothing is told when it fails. Within another write it
        is part of that one."""
        with self.lock:
            if self._waiting is not None:
                yield
                return
            self._waiting, self._writer = [], threading.get_ident()
            try:
                try:
                    yield
                    for check in list(self.before_save):
                        check()
                except BaseException:
                    self.undo()
                    raise
                self.changed()
                waiting = self._waiting
            finally:
                self._waiting = self._writer = None
        for action in waiting:
            action()

    def after_save(self, action):
        """Runs `action` once the write in progress is saved (at once outside a write)."""
        if self._in_write():
            self._waiting.append(action)
        else:
            action()

    def _in_write(self):
        """Whether this thread's write is in progress (another thread's is none of its own)."""
        return self._writer == threading.get_ident()

    def _save(self):
        if self.database is None:
            _, done = self._saved.compare(self.tables, self._bags, self._sessions, _unencoded)
        else:
            changes, done = self._saved.compare(self.tables, self._bags, self._sessions, self._text)
            if changes:
                self.database.write(changes)
        done()

    def _text(self, value):
        return json.dumps(self._encode(value), ensure_ascii=False, separators=(",", ":"))

    def _restore(self, saved):
        read = lambda text: self._decode(json.loads(text))  # noqa: E731
        tables, bags = {}, {}
        try:
            for name, rows in saved["records"].items():
                tables[name] = Table(read(body) for _, body in rows)
                self._saved.saved_list(name, tables[name], [position for position, _ in rows])
            for name, body in saved["documents"].items():
                tables[name] = read(body)
                self._saved.saved_document(name, tables[name])
            for name, body in saved["bags"].items():
                value = read(body)
                items = value.get("__items__") if isinstance(value, dict) and len(value) == 1 else None
                if items == "set":
                    value = TrackedSet(read(key) for key, _ in saved["items"].get(name, ()))
                elif items == "dict":
                    value = TrackedDict((read(key), read(item)) for key, item in saved["items"].get(name, ()))
                else:
                    value = self._tracked(value)  # a bag saved whole by a back end before: saved again by items
                bags[name] = value
                self._saved.saved_bag(name, value, old_form=items is None)
                self._saved.follow(name, value)
        except (ValueError, TypeError, AttributeError) as error:
            raise StateError("the state", f"a saved record cannot be read: {error}") from error
        for name, value in self.tables.items():
            tables.setdefault(name, value)  # a seed table added since the state was saved
        self.tables, self._bags = tables, bags
        self._sessions = dict(saved["sessions"])

    @staticmethod
    def _tracked(value):
        """A bag as the store keeps it: a set or a dict that tells its changes item by item."""
        if isinstance(value, set) and not isinstance(value, TrackedSet):
            return TrackedSet(value)
        if isinstance(value, dict) and not isinstance(value, TrackedDict):
            return TrackedDict(value)
        return value

    def _encode(self, value, media=False):
        """JSON for what the state holds: sets, tuples and dicts with other keys than text are
        tagged; this run's media addresses, in the media fields, go back to the seed's token."""
        if isinstance(value, str):
            if media and value.startswith(self.media_base + "/"):
                return MEDIA_TOKEN + value[len(self.media_base):]
            return value
        if isinstance(value, set):
            # In a set's order by text, so that equal sets are saved and compared as equal texts.
            items = [self._encode(item) for item in value]
            return {"__set__": sorted(items, key=lambda item: json.dumps(item, sort_keys=True))}
        if isinstance(value, tuple):
            return {"__tuple__": [self._encode(item) for item in value]}
        if isinstance(value, list):
            return [self._encode(item, media) for item in value]
        if isinstance(value, dict):
            if all(isinstance(key, str) for key in value):
                return {key: self._encode(item, key in MEDIA_KEYS) for key, item in value.items()}
            return {"__pairs__": [[self._encode(key), self._encode(item)] for key, item in value.items()]}
        return value

    def _decode(self, value, media=False):
        if isinstance(value, list):
            return [self._decode(item, media) for item in value]
        if isinstance(value, dict):
            if set(value) == {"__set__"}:
                return {self._decode(item) for item in value["__set__"]}
            if set(value) == {"__tuple__"}:
                return tuple(self._decode(item) for item in value["__tuple__"])
            if set(value) == {"__pairs__"}:
                return {self._decode(key): self._decode(item) for key, item in value["__pairs__"]}
            return {key: self._decode(item, key in MEDIA_KEYS) for key, item in value.items()}
        return self._expand(value, media)

    def media(self, path):
        """The address of a file the back end serves under /media ("pictures/avatar-1.png")."""
        return f"{self.media_base}/{path.lstrip('/')}"

    def picture(self, name):
        """The address of the sample picture `name`, which is drawn and served from now on (unless
        the write that named it first is undone)."""
        if name not in self.picture_names:
            self.picture_names.add(name)
            self.undo_with(lambda: self.picture_names.discard(name))
        return self.media(f"pictures/{name}.png")

    # ---- tables ---------------------------------------------------------------------------------
    def _list(self, name):
        """The list table `name` as the store keeps it (a table put in as a plain list is taken in)."""
        value = self.tables.get(name)
        if value is None:
            value = self.tables[name] = Table()
        elif type(value) is list:
            value = self.tables[name] = Table(value)
        return value

    def table(self, name):
        """A seeded list (created empty when no seed file has it), handed out whole: any of its
        records may be changed (a handler that wants a few records asks `find` or `where`, which
        cost what they hand out)."""
        value = self._list(name) if not isinstance(self.tables.get(name), dict) else self.tables[name]
        self._saved.handed_out(name)
        return value

    def document(self, name):
        """A seeded object (created empty when no seed file has it)."""
        return self.tables.setdefault(name, {})

    def bag(self, name, factory=dict):
        """State a family keeps beyond the seed (who liked what, sessions of a feature...);
        `factory` makes it on first use, and may build it from the seed tables. A set or a dict is
        kept item by item: it costs what changes in it."""
        bag = self._bags.get(name)
        if bag is None:
            bag = self._bags[name] = self._tracked(factory())
            self._saved.follow(name, bag)
        self._saved.handed_out_bag(name, bag)
        return bag

    def existing_bag(self, name, empty=None):
        """A family's bag as it is, or `empty` when none was made: a read that makes no bag, so that
        it writes nothing."""
        bag = self._bags.get(name)
        if bag is None:
            return empty
        self._saved.handed_out_bag(name, bag)
        return bag

    def find(self, name, record_id):
        if record_id is None or isinstance(self.tables.get(name), dict):
            return None
        record = self._list(name).by_id(record_id)
        if record is not None:
            self._saved.handed_out_record(name, record)
        return record

    def get(self, name, record_id, what="记录"):
        record = self.find(name, record_id)
        if record is None:
            raise not_found(what)
        return record

    def get_owned(self, name, record_id, user_id, what="记录", owner_key="user_id"):
        """A record of `user_id`'s own; another user's record answers 404 as a missing one would."""
        record = self.find(name, record_id)
        if record is None or record.get(owner_key) != user_id:
            raise not_found(what)
        return record

    def where(self, name, **conditions):
        """The records of `name` that hold every value of `conditions`."""
        if "id" in conditions:
            record = self.find(name, conditions["id"])
            found = [record] if record is not None and all(record.get(k) == v for k, v in conditions.items()) else []
        else:
            rows, items = self._list(name), list(conditions.items())
            grouped = next(((k, v) for k, v in items if k in GROUPED_KEYS), None)
            if grouped is not None:
                members = rows.grouped(*grouped)
                if members is not None:
                    rows = members
            if len(items) == 1:
                key, value = items[0]
                found = [r for r in rows if r.get(key) == value]
            else:
                found = [r for r in rows if all(r.get(k) == v for k, v in items)]
        for record in found:
            self._saved.handed_out_record(name, record)
        return found

    def ordered(self, name, order, **conditions):
        """The records of `name` that hold every value of `conditions` (keys a record keeps for
        life, GROUPED_KEYS), sorted by `order(record)` (a value it keeps for life too; the same
        function each time), as an `Ordered` sequence: reading it by place or by a slice hands out
        only what is read, so that a page costs the page, however many records there are (the
        first read makes the index, which is kept from then on as records come and go)."""
        if not conditions or not all(key in GROUPED_KEYS for key in conditions):
            raise ValueError(f"ordered records are found by {sorted(GROUPED_KEYS)}")
        keys = tuple(sorted(conditions))
        spec, value = (keys[0], conditions[keys[0]]) if len(keys) == 1 else (keys, tuple(conditions[k] for k in keys))
        found = self._list(name).ordered(spec, value, order)
        if found is None:  # a table no index can be made of: read whole
            records = sorted((r for r in self._list(name) if all(r.get(k) == v for k, v in conditions.items())),
                             key=order)
            found = ([(order(r), n) for n, r in enumerate(records)], records)
        return Ordered(self, name, *found)

    def holding(self, name, key, value):
        """The records of `name` whose list under `key` (one a record keeps for life) holds `value`,
        found without reading the others."""
        rows = self._list(name)
        found = rows.holding(key, value)
        if found is None:
            found = [r for r in rows if value in (r.get(key) or ())]
        for record in found:
            self._saved.handed_out_record(name, record)
        return found

    def select(self, name, keep):
        """The records of `name` for which `keep(record)` is true."""
        found = [r for r in self._list(name) if keep(r)]
        for record in found:
            self._saved.handed_out_record(name, record)
        return found

    def next_id(self, name):
        """An id past every id the table has (and had since the start: ids are not given twice)."""
        return self._list(name).next_id()

    def insert(self, name, record):
        record = dict(record)
        record.setdefault("id", self.next_id(name))
        self._list(name).append(record)
        return record

    def remove(self, name, record_id):
        rows = self._list(name)
        record = rows.by_id(record_id)
        if record is None:
            return None
        rows.remove(record)
        return record

    def remove_all(self, name, records):
        """Takes `records` (records of `name` the store handed out) out of their table at once."""
        self._list(name).remove_all(list(records))

    # ---- time -----------------------------------------------------------------------------------
    def now(self):
        return datetime.fromtimestamp(self.clock()).strftime("%Y-%m-%d %H:%M:%S")

    def today(self):
        return datetime.fromtimestamp(self.clock()).strftime("%Y-%m-%d")

    # ---- users and sessions ---------------------------------------------------------------------
    def user(self, user_id):
        return self.find("users", user_id)

    @staticmethod
    def public_user(user, *keys):
        """A user record as others are shown it (PUBLIC_USER_KEYS); with `keys`, only those of
        them (plus the id)."""
        if user is None:
            return None
        wanted = PUBLIC_USER_KEYS if not keys else ("id",) + tuple(k for k in keys if k in PUBLIC_USER_KEYS)
        return copy.deepcopy({k: user[k] for k in wanted if k in user})

    @staticmethod
    def own_user(user):
        """The signed-in user's own record, as its profile and sign-in carry it: all of it but what
        never leaves the back end."""
        if user is None:
            return None
        return copy.deepcopy({k: v for k, v in user.items() if k not in PRIVATE_USER_KEYS and not k.startswith("_")})

    def issue_tokens(self, user_id):
        """A new session: an access token and the refresh token that renews it. Sessions whose
        time ran out are dropped first."""
        now = self.clock()
        for digest in [d for d, (_, _, expiry, _) in self._sessions.items() if expiry < now]:
            self._end(digest)
        access, refresh = secrets.token_urlsafe(24), secrets.token_urlsafe(32)
        self._set_session(token_digest(access), ("access", user_id, now + self.token_lifetime, None))
        self._set_session(token_digest(refresh),
                          ("refresh", user_id, now + self.refresh_lifetime, token_digest(access)))
        return access, refresh

    def _set_session(self, digest, row):
        self._saved.session(self._sessions, digest)
        self._sessions[digest] = row

    def _end(self, digest):
        if digest in self._sessions:
            self._saved.session(self._sessions, digest)
            del self._sessions[digest]

    def renew(self, refresh_token):
        """New tokens for a refresh token, which serves once and ends the access token issued
        with it; 401 when it is unknown, spent or ran out."""
        digest = token_digest(refresh_token or "")
        entry = self._sessions.get(digest)
        if entry is None or entry[0] != "refresh":
            raise ApiError(401, "登录已过期，请重新登录")
        self._end(digest)
        kind, user_id, expiry, access = entry
        self._end(access)
        if expiry < self.clock():
            raise ApiError(401, "登录已过期，请重新登录")
        tokens = self.issue_tokens(user_id)
        now = self.clock()
        while self._renewed:  # oldest first, as they were made
            old, (_, when) = next(iter(self._renewed.items()))
            if now - when <= RENEWAL_FOLLOWED:
                break
            del self._renewed[old]
        self._renewed[access] = (token_digest(tokens[0]), now)
        self.undo_with(lambda: self._renewed.pop(access, None))
        return tokens

    def end_session(self, access_token):
        """Sign-out: the access token and the refresh token issued with it end (however long ago
        the access token ran out)."""
        digest = token_digest(access_token or "")
        if self._sessions.get(digest, ("",))[0] == "access":
            self._end(digest)
        for refresh in [d for d, (kind, _, _, pair) in self._sessions.items() if kind == "refresh" and pair == digest]:
            self._end(refresh)
        self.after_save(self._tell_sessions_ended)

    def end_sessions(self, user_id, keep=None):
        """Every session of a user ends (a password reset), but for the one whose access token is
        `keep` (the password change's own)."""
        kept = token_digest(keep) if keep else None
        for digest in [d for d, (_, owner, _, pair) in self._sessions.items()
                       if owner == user_id and (kept is None or kept not in (d, pair))]:
            self._end(digest)
        self.after_save(self._tell_sessions_ended)

    def _tell_sessions_ended(self):
        for listener in list(self.session_listeners):
            listener()

    def session_user(self, digest):
        """(user, digest) of the session whose access token had `digest` when it was opened, as
        it is now (renewals followed, for RENEWAL_FOLLOWED seconds each), while it lasts: its access token, or the refresh token
        issued with it, is still there, however long ago the access token ran out. (None, None)
        once it ended (signed out, its password changed or reset, or it ran out whole)."""
        seen, now = set(), self.clock()
        while digest not in self._sessions and digest in self._renewed and digest not in seen and \
                now - self._renewed[digest][1] <= RENEWAL_FOLLOWED:
            seen.add(digest)
            digest = self._renewed[digest][0]
        entry = self._sessions.get(digest)
        if entry is not None and entry[0] == "access":
            owner = entry[1]
        else:
            owner = next((o for kind, o, _, pair in self._sessions.values() if kind == "refresh" and pair == digest), None)
        user = self.user(owner) if owner is not None else None
        return (user, digest) if user is not None else (None, None)

    def expire_tokens(self, user_id=None):
        """Makes every access token (of one user, or of everyone) expired, as if its time ran out."""
        for digest, (kind, owner, _, pair) in list(self._sessions.items()):
            if kind == "access" and (user_id is None or owner == user_id):
                self._set_session(digest, (kind, owner, 0.0, pair))

    def authenticate(self, bearer):
        """(user, state): state is "none" without a token, "valid", or "invalid" for an unknown or
        expired one."""
        if not bearer:
            return None, "none"
        entry = self._sessions.get(token_digest(bearer))
        if entry is None or entry[0] != "access" or entry[2] < self.clock():
            return None, "invalid"
        user = self.user(entry[1])
        return (user, "valid") if user is not None else (None, "invalid")
