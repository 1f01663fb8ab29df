"""The back end's state on disk: one SQLite database (Python's own sqlite3) that the in-memory
store is written through after every write and read from at the next start.

A list table is kept a row per record (in its order), an object table, a family's bag and the
settings of a run a row each; sessions are rows of their own. A save writes only the rows that
changed since the last one, in one transaction: a reader or a crash sees the state before the
write or after it, never half of one.

The database has one connection, used under the store's lock (every writer holds it), so the
program's request threads, the live socket and the timers never write at once.
"""

import sqlite3
from pathlib import Path

FORMAT = 2

SCHEMA = """
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS records (
    tbl TEXT NOT NULL, pos INTEGER NOT NULL, body TEXT NOT NULL, PRIMARY KEY (tbl, pos));
CREATE TABLE IF NOT EXISTS documents (name TEXT PRIMARY KEY, body TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS bags (name TEXT PRIMARY KEY, body TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sessions (
    digest TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('access', 'refresh')),
    user_id INTEGER NOT NULL, expires REAL NOT NULL);
"""


class StateError(Exception):
    pass


class StateDatabase:
    def __init__(self, path):
        self.path = Path(path)
        self.path.parent.mkdir(parents=True, exist_ok=True)
        try:
            self.connection = sqlite3.connect(self.path, check_same_thread=False, isolation_level=None)
            self.connection.execute("PRAGMA journal_mode=WAL")
            self.connection.execute("PRAGMA synchronous=NORMAL")
            self.connection.executescript(SCHEMA)
        except sqlite3.Error as error:
            raise StateError(f"{self.path}: {error}") from error
        # What the database holds now, as written: a save compares against it.
        self._records = {}  # table -> [body, ...]
        self._documents = {}
        self._bags = {}
        self._sessions = {}  # digest -> (kind, user id, expiry)
        self._known = False  # whether those hold what the database holds (else a save rewrites it all)

    def close(self):
        self.connection.close()

    def clear(self):
        with self._transaction() as db:
            self._delete_all(db)
        self._records, self._documents, self._bags, self._sessions = {}, {}, {}, {}
        self._known = True

    @staticmethod
    def _delete_all(db):
        for table in ("meta", "records", "documents", "bags", "sessions"):
            db.execute(f"DELETE FROM {table}")

    # ---- reading --------------------------------------------------------------------------------
    def load(self):
        """{"records", "documents", "bags", "sessions"} as saved (bodies as text), or None when
        the database holds no saved state (a new file, or one of another format)."""
        try:
            meta = dict(self.connection.execute("SELECT key, value FROM meta"))
            if meta.get("format") != str(FORMAT):
                return None
            records = {}
            for table, body in self.connection.execute("SELECT tbl, body FROM records ORDER BY tbl, pos"):
                records.setdefault(table, []).append(body)
            documents = dict(self.connection.execute("SELECT name, body FROM documents"))
            bags = dict(self.connection.execute("SELECT name, body FROM bags"))
            sessions = {digest: (kind, user_id, expires) for digest, kind, user_id, expires
                        in self.connection.execute("SELECT digest, kind, user_id, expires FROM sessions")}
        except sqlite3.Error as error:
            raise StateError(f"{self.path}: {error}") from error
        self._records = {table: list(bodies) for table, bodies in records.items()}
        self._documents, self._bags, self._sessions = dict(documents), dict(bags), dict(sessions)
        self._known = True
        return {"records": records, "documents": documents, "bags": bags, "sessions": sessions}

    # ---- writing --------------------------------------------------------------------------------
    def save(self, records, documents, bags, sessions):
        """Writes what differs from the database: `records` maps a list table to its records'
        bodies (text), `documents` and `bags` a name to a body, `sessions` a digest to (kind,
        user id, expiry)."""
        with self._transaction() as db:
            if not self._known:
                self._delete_all(db)
                self._records, self._documents, self._bags, self._sessions = {}, {}, {}, {}
            db.execute("INSERT OR REPLACE INTO meta VALUES ('format', ?)", (str(FORMAT),))
            for table in self._records.keys() - records.keys():
                db.execute("DELETE FROM records WHERE tbl = ?", (table,))
            for table, bodies in records.items():
                old = self._records.get(table, [])
                changed = [(table, pos, body) for pos, body in enumerate(bodies)
                           if pos >= len(old) or old[pos] != body]
                db.executemany("INSERT OR REPLACE INTO records VALUES (?, ?, ?)", changed)
                if len(bodies) < len(old):
                    db.execute("DELETE FROM records WHERE tbl = ? AND pos >= ?", (table, len(bodies)))
            self._save_named(db, "documents", self._documents, documents)
            self._save_named(db, "bags", self._bags, bags)
            gone = [(digest,) for digest in self._sessions.keys() - sessions.keys()]
            db.executemany("DELETE FROM sessions WHERE digest = ?", gone)
            db.executemany("INSERT OR REPLACE INTO sessions VALUES (?, ?, ?, ?)",
                           [(digest, *entry) for digest, entry in sessions.items()
                            if self._sessions.get(digest) != entry])
        self._records = {table: list(bodies) for table, bodies in records.items()}
        self._documents, self._bags, self._sessions = dict(documents), dict(bags), dict(sessions)
        self._known = True

    @staticmethod
    def _save_named(db, table, old, new):
        db.executemany(f"DELETE FROM {table} WHERE name = ?", [(name,) for name in old.keys() - new.keys()])
        db.executemany(f"INSERT OR REPLACE INTO {table} VALUES (?, ?)",
                       [(name, body) for name, body in new.items() if old.get(name) != body])

    def _transaction(self):
        return _Transaction(self)


class _Transaction:
    """BEGIN IMMEDIATE ... COMMIT, or ROLLBACK when anything in between fails (the next save
    then writes the whole state again)."""

    def __init__(self, database):
        self.database = database

    def __enter__(self):
        try:
            self.database.connection.execute("BEGIN IMMEDIATE")
        except sqlite3.Error as error:
            raise StateError(f"{self.database.path}: {error}") from error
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
        # What the database holds is no longer known for sure: the next save writes everything.
        self.database._known = False
        if isinstance(error, sqlite3.Error):
            raise StateError(f"{self.database.path}: {error}") from error
        return False
