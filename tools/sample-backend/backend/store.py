"""The back end's state: tables seeded from data/*.json, kept in memory, and (with a state file)
saved after every write and read back at the next start.

Every request runs under one lock (`Store.lock`), so a handler reads and writes the tables without
further care. Nothing is written back to the seed files.
"""

import copy
import hashlib
import hmac
import json
import os
import secrets
import threading
import time
from datetime import datetime
from pathlib import Path

from .router import ApiError, not_found

MEDIA_TOKEN = "{media}"
STATE_FORMAT = 1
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
        self._access = {}  # access token -> (user id, expiry)
        self._refresh = {}  # refresh token -> (user id, expiry)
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

    # ---- the state file -------------------------------------------------------------------------
    def save(self, path):
        """Writes the tables, the families' state and the sessions to `path`, atomically (a reader
        sees the old file or the new one, never half of one). Addresses of this run's media are
        written as the seed writes them, so a run on another port reads them right."""
        path = Path(path)
        state = {"format": STATE_FORMAT, "tables": self.tables, "bags": self._bags,
                 "access": self._access, "refresh": self._refresh}
        text = json.dumps(self._encode(state), ensure_ascii=False)
        path.parent.mkdir(parents=True, exist_ok=True)
        temporary = path.with_name(f".{path.name}.{os.getpid()}.tmp")
        with open(temporary, "w", encoding="utf-8") as file:
            file.write(text)
            file.flush()
            os.fsync(file.fileno())
        os.replace(temporary, path)

    def changed(self):
        """Called after a write: saves the state when the back end keeps it in a file. A failed
        save is told once in the log and the back end goes on from memory."""
        path = self.settings.get("state_file")
        if not path:
            return
        try:
            self.save(path)
        except OSError as error:
            if not self.settings.get("state_file_failed"):
                self.settings["state_file_failed"] = True
                print(f"[sample-backend] cannot save the state to {path}: {error}", flush=True)

    def restore(self, path):
        """Reads what save() wrote; False (and the seed stays) when there is no such file or it
        cannot be read."""
        try:
            state = json.loads(Path(path).read_text(encoding="utf-8"))
        except FileNotFoundError:
            return False
        except (OSError, ValueError):
            return False
        if not isinstance(state, dict) or state.get("format") != STATE_FORMAT:
            return False
        state = self._decode(state)
        self.tables = state["tables"]
        self._bags = state["bags"]
        self._access = state["access"]
        self._refresh = state["refresh"]
        return True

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
        self._access[access] = (user_id, now + self.token_lifetime)
        self._refresh[refresh] = (user_id, now + self.refresh_lifetime)
        return access, refresh

    def renew(self, refresh_token):
        """New tokens for a refresh token (each refresh token serves once); 401 when it is unknown or spent."""
        entry = self._refresh.pop(refresh_token or "", None)
        if entry is None or entry[1] < self.clock():
            raise ApiError(401, "登录已过期，请重新登录")
        return self.issue_tokens(entry[0])

    def revoke(self, access_token):
        self._access.pop(access_token or "", None)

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
        entry = self._access.get(bearer)
        if entry is None or entry[1] < self.clock():
            return None, "invalid"
        user = self.user(entry[0])
        return (user, "valid") if user is not None else (None, "invalid")
