"""The back end's state: tables seeded from data/*.json, kept in memory, and (with a state
database, backend/database.py) written through after every write and read back at the next start.

Every request runs under one lock (`Store.lock`), so a handler reads and writes the tables without
further care. Nothing is written back to the seed files.
"""

import copy
import hashlib
import hmac
import json
import secrets
import threading
import time
from datetime import datetime
from pathlib import Path

from .database import StateDatabase, StateError
from .router import ApiError, not_found

MEDIA_TOKEN = "{media}"
# Keys of a user record that never leave the back end.
PRIVATE_USER_KEYS = ("password_hash",)


def hash_password(password, salt=None, iterations=120_000):
    salt = salt or secrets.token_hex(8)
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


class SeedError(Exception):
    pass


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
        self._access = {}  # access token's digest -> (user id, expiry)
        self._refresh = {}  # refresh token's digest -> (user id, expiry)
        self.database = None
        # Names of the pictures the data points at: only these are drawn and served, so that asking
        # for made-up names cannot fill the disk.
        self.picture_names = set()
        self._load(Path(data_dir))

    # ---- seed -----------------------------------------------------------------------------------
    def _load(self, data_dir):
        for file in sorted(data_dir.glob("*.json")):
            try:
                value = json.loads(file.read_text(encoding="utf-8"))
            except (OSError, ValueError) as error:
                raise SeedError(f"{file.name}: cannot read: {error}") from error
            self.tables[file.stem] = self._expand(value)

    def _expand(self, value):
        if isinstance(value, str):
            return self.media_base + value[len(MEDIA_TOKEN):] if value.startswith(MEDIA_TOKEN) else value
        if isinstance(value, list):
            return [self._expand(item) for item in value]
        if isinstance(value, dict):
            return {key: self._expand(item) for key, item in value.items()}
        return value

    # ---- the state database ---------------------------------------------------------------------
    def attach(self, path, reset=False):
        """Keeps the state in the SQLite database at `path` from now on: what it holds replaces the
        seed (tables the seed has and it lacks are taken from the seed), or, when it holds nothing
        yet or `reset` is asked, the seed is written into it. True when the state was read from it.
        Raises StateError when the file cannot be opened or read as a database."""
        if reset:
            for leftover in (Path(path), Path(f"{path}-wal"), Path(f"{path}-shm")):
                leftover.unlink(missing_ok=True)
        database = StateDatabase(path)
        try:
            saved = None if reset else database.load()
            if saved is not None:
                self._restore(saved)
            self.database = database
            self._save()
        except BaseException:
            self.database = None
            database.close()
            raise
        return saved is not None

    def detach(self):
        if self.database is not None:
            self.database.close()
            self.database = None

    def changed(self):
        """Called after a write, under the lock: writes what changed into the database when the
        back end keeps one. A failed write is told once in the log and the back end goes on from
        memory (the next write tries again)."""
        if self.database is None:
            return
        try:
            self._save()
            self.settings.pop("state_failed", None)
        except StateError as error:
            if not self.settings.get("state_failed"):
                self.settings["state_failed"] = True
                print(f"[sample-backend] cannot save the state: {error}", flush=True)

    def _save(self):
        """Addresses of this run's media are written as the seed writes them, so a run on another
        port reads them right."""
        records, documents = {}, {}
        for name, value in self.tables.items():
            if isinstance(value, list):
                records[name] = [self._text(item) for item in value]
            else:
                documents[name] = self._text(value)
        bags = {name: self._text(value) for name, value in self._bags.items()}
        sessions = {digest: ("access", user_id, expiry) for digest, (user_id, expiry) in self._access.items()}
        sessions.update({digest: ("refresh", user_id, expiry) for digest, (user_id, expiry) in self._refresh.items()})
        self.database.save(records, documents, bags, sessions)

    def _text(self, value):
        return json.dumps(self._encode(value), ensure_ascii=False, separators=(",", ":"))

    def _restore(self, saved):
        read = lambda text: self._decode(json.loads(text))  # noqa: E731
        try:
            tables = {name: [read(body) for body in bodies] for name, bodies in saved["records"].items()}
            tables.update({name: read(body) for name, body in saved["documents"].items()})
            bags = {name: read(body) for name, body in saved["bags"].items()}
        except ValueError as error:
            raise StateError(f"a saved record cannot be read: {error}") from error
        for name, value in self.tables.items():
            tables.setdefault(name, value)  # a seed table added since the state was saved
        self.tables, self._bags = tables, bags
        self._access = {d: (u, e) for d, (kind, u, e) in saved["sessions"].items() if kind == "access"}
        self._refresh = {d: (u, e) for d, (kind, u, e) in saved["sessions"].items() if kind == "refresh"}

    def _encode(self, value):
        """JSON for what the state holds: sets, tuples and dicts with other keys than text are
        tagged; this run's media addresses go back to the seed's token."""
        if isinstance(value, str):
            return MEDIA_TOKEN + value[len(self.media_base):] if value.startswith(self.media_base + "/") else value
        if isinstance(value, set):
            return {"__set__": [self._encode(item) for item in value]}
        if isinstance(value, tuple):
            return {"__tuple__": [self._encode(item) for item in value]}
        if isinstance(value, list):
            return [self._encode(item) for item in value]
        if isinstance(value, dict):
            if all(isinstance(key, str) for key in value):
                return {key: self._encode(item) for key, item in value.items()}
            return {"__pairs__": [[self._encode(key), self._encode(item)] for key, item in value.items()]}
        return value

    def _decode(self, value):
        if isinstance(value, list):
            return [self._decode(item) for item in value]
        if isinstance(value, dict):
            if set(value) == {"__set__"}:
                return {self._decode(item) for item in value["__set__"]}
            if set(value) == {"__tuple__"}:
                return tuple(self._decode(item) for item in value["__tuple__"])
            if set(value) == {"__pairs__"}:
                return {self._decode(key): self._decode(item) for key, item in value["__pairs__"]}
            return {key: self._decode(item) for key, item in value.items()}
        return self._expand(value)

    def media(self, path):
        """The address of a file the back end serves under /media ("pictures/avatar-1.png")."""
        return f"{self.media_base}/{path.lstrip('/')}"

    def picture(self, name):
        self.picture_names.add(name)
        return self.media(f"pictures/{name}.png")

    # ---- tables ---------------------------------------------------------------------------------
    def table(self, name):
        """A seeded list (created empty when no seed file has it)."""
        return self.tables.setdefault(name, [])

    def document(self, name):
        """A seeded object (created empty when no seed file has it)."""
        return self.tables.setdefault(name, {})

    def bag(self, name, factory=dict):
        """State a family keeps beyond the seed (who liked what, sessions of a feature...);
        `factory` makes it on first use, and may build it from the seed tables."""
        if name not in self._bags:
            self._bags[name] = factory()
        return self._bags[name]

    def find(self, name, record_id):
        for record in self.table(name):
            if record.get("id") == record_id:
                return record
        return None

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
        return [r for r in self.table(name) if all(r.get(k) == v for k, v in conditions.items())]

    def next_id(self, name):
        return max((r.get("id", 0) for r in self.table(name) if isinstance(r.get("id"), int)), default=0) + 1

    def insert(self, name, record):
        record = dict(record)
        record.setdefault("id", self.next_id(name))
        self.table(name).append(record)
        return record

    def remove(self, name, record_id):
        rows = self.table(name)
        for index, record in enumerate(rows):
            if record.get("id") == record_id:
                return rows.pop(index)
        return None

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
        """A user record as replies carry it; with `keys`, only those (plus the id)."""
        if user is None:
            return None
        shown = {k: v for k, v in user.items() if k not in PRIVATE_USER_KEYS and not k.startswith("_")}
        if keys:
            shown = {k: shown[k] for k in ("id",) + keys if k in shown}
        return copy.deepcopy(shown)

    def issue_tokens(self, user_id):
        access, refresh = secrets.token_urlsafe(24), secrets.token_urlsafe(32)
        now = self.clock()
        self._access[token_digest(access)] = (user_id, now + self.token_lifetime)
        self._refresh[token_digest(refresh)] = (user_id, now + self.refresh_lifetime)
        return access, refresh

    def renew(self, refresh_token):
        """New tokens for a refresh token (each refresh token serves once); 401 when it is unknown or spent."""
        entry = self._refresh.pop(token_digest(refresh_token or ""), None)
        if entry is None or entry[1] < self.clock():
            raise ApiError(401, "登录已过期，请重新登录")
        return self.issue_tokens(entry[0])

    def revoke(self, access_token):
        self._access.pop(token_digest(access_token or ""), None)

    def expire_tokens(self, user_id=None):
        """Makes every access token (of one user, or of everyone) expired, as if its time ran out."""
        for token, (owner, _) in list(self._access.items()):
            if user_id is None or owner == user_id:
                self._access[token] = (owner, 0.0)

    def authenticate(self, bearer):
        """(user, state): state is "none" without a token, "valid", or "invalid" for an unknown or
        expired one."""
        if not bearer:
            return None, "none"
        entry = self._access.get(token_digest(bearer))
        if entry is None or entry[1] < self.clock():
            return None, "invalid"
        user = self.user(entry[0])
        return (user, "valid") if user is not None else (None, "invalid")
