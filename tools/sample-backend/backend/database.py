"""The back end's state on disk: one SQLite database (Python's own sqlite3) that the in-memory
store is written through after every write and read from at the next start.

A list table is kept a row per record, ordered by its position (a removed record's row goes and
the others keep theirs, so that a removal costs one row); a family's bag that is a set or a dict a
row per item (its row in `bags` says which, `{"__items__": "set"}`), any other bag and an object
table a row each; sessions are rows of their own. A save writes the rows the store
found changed (backend/snapshot.py), in one transaction: a reader or a crash sees the state before
the write or after it, never half of one.

One back end per file: the file is locked (flock) for as long as a back end keeps its state in it,
so that a second back end on the same file, or a reset of it, is refused while the first runs. The
file, and SQLite's -wal and -shm beside it, are their owner's alone (mode 0600): they hold phone
numbers, password hashes, messages and addresses. A file that is no state database of this back
end (another program's database, or a state of another format) is refused and left as it is; so is
a symbolic link (whatever it points at) and a file, or a -wal or -shm beside it, that is not the
user's own or no plain file, with a reset too.

The database has one connection, used under the store's lock (every writer holds it), so the
program's request threads, the live socket and the timers never write at once.
"""

import errno
import fcntl
import os
import sqlite3
import stat
from pathlib import Path
from urllib.parse import quote

# 3: a refresh token's row names the access token issued with it (sign-out ends both).
# 4: a bag that is a set or a dict is kept an item a row (bag_items).
# A state of format 2 or 3 is brought to 4 in place when it is opened (its bags are written again
# item by item at the first save).
FORMAT = 4
UPGRADABLE = {"2", "3"}
MODE = 0o600

SCHEMA = """
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE records (
    tbl TEXT NOT NULL, pos INTEGER NOT NULL, body TEXT NOT NULL, PRIMARY KEY (tbl, pos));
CREATE TABLE documents (name TEXT PRIMARY KEY, body TEXT NOT NULL);
CREATE TABLE bags (name TEXT PRIMARY KEY, body TEXT NOT NULL);
CREATE TABLE bag_items (bag TEXT NOT NULL, key TEXT NOT NULL, body TEXT NOT NULL, PRIMARY KEY (bag, key));
CREATE TABLE sessions (
    digest TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('access', 'refresh')),
    user_id INTEGER NOT NULL, expires REAL NOT NULL, pair TEXT);
"""
TABLES = {"meta", "records", "documents", "bags", "bag_items", "sessions"}
BAG_ITEMS = """
CREATE TABLE bag_items (bag TEXT NOT NULL, key TEXT NOT NULL, body TEXT NOT NULL, PRIMARY KEY (bag, key))"""


class StateError(Exception):
    """The state file cannot be used: `reason` says why, without the file's name."""

    def __init__(self, path, reason):
        super().__init__(f"{path}: {reason}")
        self.reason = str(reason)


class StateInUse(StateError):
    """Another back end keeps its state in the file."""


class StateRefused(StateError):
    """The file is none this back end may keep its state in (a symbolic link, another user's file):
    it is left as it is, by a reset too."""


class StateDatabase:
    def __init__(self, path, reset=False):
        """Opens the state file at `path`, made when missing, and locks it for this back end;
        `reset` empties it first (only when no back end holds it). Raises StateInUse when another
        back end holds it and StateError when it cannot be opened or is no state database of ours
        (it is then left as it was)."""
        self.path = Path(path)
        self.connection = None
        self.new = False
        self._lock = None
        made = False
        try:
            self.path.parent.mkdir(parents=True, exist_ok=True)
            # Never through a link: a reset would empty whatever it points at.
            flags = os.O_RDWR | os.O_CLOEXEC | os.O_NOFOLLOW
            try:
                self._lock = os.open(self.path, flags | os.O_CREAT | os.O_EXCL, MODE)
                made = True
            except FileExistsError:
                self._lock = os.open(self.path, flags)
        except OSError as error:
            if error.errno == errno.ELOOP:
                raise StateRefused(self.path, "a symbolic link; the state is kept only in a file itself") from None
            raise StateError(self.path, error.strerror or error) from error
        try:
            try:
                self._check_ours()
            except StateRefused:
                if made:
                    # Refused for what lies beside it: the empty file made for it goes too, so that
                    # everything is left as it was.
                    self.path.unlink(missing_ok=True)
                raise
            try:
                fcntl.flock(self._lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                raise StateInUse(self.path, "another back end keeps its state in this file") from None
            if reset:
                self._empty()
            elif not made and os.fstat(self._lock).st_size == 0:
                # Not made by this back end now, nor emptied by a reset: a state file that lost what
                # it held (SQLite never leaves one empty once it wrote it), not a new one.
                raise StateError(self.path, "an empty file (0 bytes), no state database of the sample back end")
            found = self._inspect()
            self._make_private()
            self._open(found)
        except BaseException:
            self.close()
            raise

    def close(self):
        # SQLite's connection first: closing the locked descriptor while SQLite has the file open
        # would drop SQLite's own locks on it too.
        if self.connection is not None:
            self.connection.close()
            self.connection = None
        if self._lock is not None:
            os.close(self._lock)
            self._lock = None

    # ---- opening --------------------------------------------------------------------------------
    def _siblings(self):
        return [Path(f"{self.path}{ending}") for ending in ("-wal", "-shm")]

    def _check_ours(self):
        """StateRefused unless the file and what SQLite keeps beside it are plain files of this
        user's own (a file of someone else's is neither read nor changed)."""
        found = os.fstat(self._lock)
        if not stat.S_ISREG(found.st_mode):
            raise StateRefused(self.path, "not a plain file")
        if found.st_uid != os.getuid():
            raise StateRefused(self.path, f"a file of another user (uid {found.st_uid}); the state is kept only "
                                          "in a file of the user's own")
        for sibling in self._siblings():
            try:
                beside = os.lstat(sibling)
            except FileNotFoundError:
                continue
            except OSError as error:
                raise StateError(sibling, error.strerror or error) from error
            if not stat.S_ISREG(beside.st_mode) or beside.st_uid != os.getuid():
                raise StateRefused(self.path, f"{sibling.name} beside it is a link, no plain file or another "
                                              "user's; the state is kept only in files of the user's own")

    def _same_file(self):
        """Whether the path still names the file that is locked (it was not swapped meanwhile)."""
        try:
            named, locked = os.stat(self.path, follow_symlinks=False), os.fstat(self._lock)
        except OSError:
            return False
        return (named.st_dev, named.st_ino) == (locked.st_dev, locked.st_ino)

    def _empty(self):
        try:
            os.ftruncate(self._lock, 0)
            for sibling in self._siblings():
                sibling.unlink(missing_ok=True)
        except OSError as error:
            raise StateError(self.path, error.strerror or error) from error

    def _inspect(self):
        """What the file holds, read without changing it: "new" (no tables), or the format of
        our state in it. Raises StateError for anything else."""
        # Read as it lies on disk (nothing made beside it), unless a write-ahead log beside it holds
        # its latest writes (a back end that stopped without closing it): then through that log.
        wal = Path(f"{self.path}-wal")
        how = "mode=ro" if wal.exists() and wal.stat().st_size else "immutable=1"
        try:
            reader = sqlite3.connect(f"file:{quote(str(self.path))}?{how}", uri=True)
        except sqlite3.Error as error:
            raise StateError(self.path, error) from error
        try:
            tables = {name for (name,) in reader.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
            if not tables:
                return "new"
            meta = dict(reader.execute("SELECT key, value FROM meta")) if "meta" in tables else {}
            found = meta.get("format")
            if found is None and "meta" in tables and tables <= TABLES and not any(
                    reader.execute(f"SELECT 1 FROM {table} LIMIT 1").fetchone() for table in tables):
                return "new"  # made, and left before anything was saved in it
        except sqlite3.Error as error:
            raise StateError(self.path, error) from error
        finally:
            reader.close()
        if found is None or not tables <= TABLES:
            raise StateError(self.path, "not a state database of the sample back end")
        if found != str(FORMAT) and found not in UPGRADABLE:
            raise StateError(self.path, f"a state of format {found}; this back end reads format {FORMAT}")
        if tables != (TABLES if found == str(FORMAT) else TABLES - {"bag_items"}):
            raise StateError(self.path, "not a state database of the sample back end")
        return found

    def _make_private(self):
        """Mode 0600 for the file and what SQLite keeps beside it (SQLite makes those with the
        file's own mode)."""
        try:
            os.fchmod(self._lock, MODE)
            for sibling in self._siblings():
                if sibling.exists():
                    os.chmod(sibling, MODE)
        except OSError as error:
            raise StateError(self.path, error.strerror or error) from error

    def _open(self, found):
        try:
            self.connection = sqlite3.connect(self.path, check_same_thread=False, isolation_level=None)
            if not self._same_file():
                raise StateRefused(self.path, "the file was replaced while it was being opened")
            self.connection.execute("PRAGMA journal_mode=WAL")
            self.connection.execute("PRAGMA synchronous=NORMAL")
        except sqlite3.Error as error:
            raise StateError(self.path, error) from error
        self.new = found == "new"
        if self.new:
            with self._transaction() as db:
                for table in TABLES:
                    db.execute(f"DROP TABLE IF EXISTS {table}")
                for statement in SCHEMA.split(";"):
                    if statement.strip():
                        db.execute(statement)
                db.execute("INSERT INTO meta VALUES ('format', ?)", (str(FORMAT),))
        elif found != str(FORMAT):
            with self._transaction() as db:
                if found == "2":
                    db.execute("ALTER TABLE sessions ADD COLUMN pair TEXT")
                db.execute(BAG_ITEMS)
                db.execute("UPDATE meta SET value = ? WHERE key = 'format'", (str(FORMAT),))

    # ---- reading --------------------------------------------------------------------------------
    def load(self):
        """{"records": {table: [(position, body), ...]}, "documents": {name: body}, "bags": {name:
        body}, "items": {bag: [(key, body), ...]}, "sessions": {digest: (kind, user id, expiry,
        pair)}}, bodies as text; None when the database was made by this back end now."""
        if self.new:
            return None
        try:
            records = {}
            rows = self.connection.execute("SELECT tbl, pos, body FROM records ORDER BY tbl, pos")
            for table, position, body in rows:
                records.setdefault(table, []).append((position, body))
            documents = dict(self.connection.execute("SELECT name, body FROM documents"))
            bags = dict(self.connection.execute("SELECT name, body FROM bags"))
            items = {}
            for bag, key, body in self.connection.execute("SELECT bag, key, body FROM bag_items"):
                items.setdefault(bag, []).append((key, body))
            sessions = {digest: (kind, user_id, expires, pair) for digest, kind, user_id, expires, pair
                        in self.connection.execute("SELECT digest, kind, user_id, expires, pair FROM sessions")}
        except sqlite3.Error as error:
            raise StateError(self.path, error) from error
        return {"records": records, "documents": documents, "bags": bags, "items": items, "sessions": sessions}

    # ---- writing --------------------------------------------------------------------------------
    def write(self, changes):
        """Writes `changes` (a snapshot.Changes) in one transaction; StateError when it fails, and
        then nothing of it is written."""
        with self._transaction() as db:
            db.executemany("DELETE FROM records WHERE tbl = ?", [(table,) for table in changes.cleared])
            db.executemany("DELETE FROM records WHERE tbl = ? AND pos = ?", changes.deleted)
            db.executemany("INSERT OR REPLACE INTO records VALUES (?, ?, ?)", changes.records)
            for table, named in (("documents", changes.documents), ("bags", changes.bags)):
                db.executemany(f"DELETE FROM {table} WHERE name = ?",
                               [(n,) for n, body in named.items() if body is None])
                db.executemany(f"INSERT OR REPLACE INTO {table} VALUES (?, ?)",
                               [(n, body) for n, body in named.items() if body is not None])
            db.executemany("DELETE FROM bag_items WHERE bag = ?", [(bag,) for bag in changes.bags_cleared])
            db.executemany("DELETE FROM bag_items WHERE bag = ? AND key = ?",
                           [(bag, key) for bag, key, body in changes.items if body is None])
            db.executemany("INSERT OR REPLACE INTO bag_items VALUES (?, ?, ?)",
                           [item for item in changes.items if item[2] is not None])
            db.executemany("DELETE FROM sessions WHERE digest = ?",
                           [(digest,) for digest, row in changes.sessions.items() if row is None])
            db.executemany("INSERT OR REPLACE INTO sessions VALUES (?, ?, ?, ?, ?)",
                           [(digest, *row) for digest, row in changes.sessions.items() if row is not None])

    def _transaction(self):
        return _Transaction(self)


class _Transaction:
    """BEGIN IMMEDIATE ... COMMIT, or ROLLBACK when anything in between fails."""

    def __init__(self, database):
        self.database = database

    def __enter__(self):
        try:
            self.database.connection.execute("BEGIN IMMEDIATE")
        except sqlite3.Error as error:
            raise StateError(self.database.path, error) from error
        return self.database.connection

    def __exit__(self, kind, error, trace):
        connection = self.database.connection
        if kind is None:
            try:
                connection.execute("COMMIT")
                return False
            except sqlite3.Error as failure:
                error = failure
        try:
            connection.execute("ROLLBACK")
        except sqlite3.Error:
            pass  # the failed statement ended the transaction already
        if isinstance(error, sqlite3.Error):
            raise StateError(self.database.path, error) from error
        return False
