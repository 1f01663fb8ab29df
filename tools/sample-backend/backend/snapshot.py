"""What the state database holds, kept beside the store as copies of its values. A save finds what
a write changed by comparing the store's values with these (Python's own comparison, which runs
at C speed and encodes nothing) and encodes only the rows that differ; after a failed save the
store is put back as it was saved.

A list table's records (rows of their own) are followed by identity: a record that stays keeps its row and position,
a removed one loses its row, and an appended one gets a new row after the others. Only when the
records that stay change their order (a sort, an insertion before the end) is a table written
again whole.
"""

import copy
import itertools
import operator


class Changes:
    """What a save writes: list tables whose rows all go first (`cleared`), rows that go
    (`deleted`: (table, position)), rows written (`records`: (table, position, body)); documents,
    bags and sessions by name, None for one that goes."""

    def __init__(self):
        self.cleared, self.deleted, self.records = [], [], []
        self.documents, self.bags, self.sessions = {}, {}, {}

    def __bool__(self):
        return any((self.cleared, self.deleted, self.records, self.documents, self.bags, self.sessions))


class _Rows:
    """A list table as saved: its records (the objects), a copy of each and each one's position."""

    __slots__ = ("objects", "copies", "positions", "next_position")

    def __init__(self, objects, copies, positions, next_position=None):
        self.objects, self.copies, self.positions = objects, copies, positions
        self.next_position = max(positions, default=-1) + 1 if next_position is None else next_position


class Snapshot:
    def __init__(self):
        self.lists = {}  # list table -> _Rows
        self.documents = {}  # object table -> copy
        self.bags = {}  # bag -> copy
        self.sessions = {}  # digest -> row

    # ---- what a database read holds -------------------------------------------------------------
    def saved_list(self, name, records, positions):
        self.lists[name] = _Rows(list(records), copy.deepcopy(records), list(positions))

    def saved_document(self, name, value):
        self.documents[name] = copy.deepcopy(value)

    def saved_bag(self, name, value):
        self.bags[name] = copy.deepcopy(value)

    def saved_sessions(self, sessions):
        self.sessions = dict(sessions)

    # ---- saving ---------------------------------------------------------------------------------
    def compare(self, tables, bags, sessions, encode):
        """(changes, done): what differs between the store's `tables`, `bags` and `sessions` and
        what is saved, rows encoded with `encode`; `done()` makes it the saved state once written."""
        changes, updates = Changes(), []
        for name, value in tables.items():
            # An empty list table has no rows: it is kept as a document, so that it stays empty
            # at the next start rather than taking the seed's records again.
            if isinstance(value, list) and value:
                if name in self.documents:
                    changes.documents[name] = None
                    updates.append(lambda name=name: self.documents.pop(name))
                self._compare_list(name, value, changes, updates, encode)
            else:
                if name in self.lists:
                    changes.cleared.append(name)
                    updates.append(lambda name=name: self.lists.pop(name))
                _compare_named(self.documents, name, value, changes.documents, updates, encode)
        for name in [n for n in self.lists if n not in tables]:
            changes.cleared.append(name)
            updates.append(lambda name=name: self.lists.pop(name))
        for name in [n for n in self.documents if n not in tables]:
            changes.documents[name] = None
            updates.append(lambda name=name: self.documents.pop(name))
        for name, value in bags.items():
            _compare_named(self.bags, name, value, changes.bags, updates, encode)
        for name in [n for n in self.bags if n not in bags]:
            changes.bags[name] = None
            updates.append(lambda name=name: self.bags.pop(name))
        if sessions != self.sessions:
            changes.sessions = {digest: None for digest in self.sessions.keys() - sessions.keys()}
            changes.sessions.update({digest: row for digest, row in sessions.items() if self.sessions.get(digest) != row})
            updates.append(lambda: setattr(self, "sessions", dict(sessions)))

        def done():
            for update in updates:
                update()
        return changes, done

    def _compare_list(self, name, value, changes, updates, encode):
        rows = self.lists.get(name)
        if rows is None:
            self._rewrite_list(name, value, changes, updates, encode)
            return
        count = len(rows.copies)
        if len(value) == count and value == rows.copies:
            rows.objects = list(value)  # as saved, maybe as other objects: those are followed from now on
            return
        if len(value) > count and value[:count] == rows.copies:
            # The saved records are there as saved, in their order (maybe as other objects, which
            # are followed from now on); any after them are new.
            self._follow_list(name, value, rows, count, count, changes, updates, encode)
            return
        gap = _one_gap(value, rows.objects)
        if gap is not None:
            self._follow_list(name, value, rows, *gap, changes, updates, encode)
        else:
            self._align_list(name, value, rows, changes, updates, encode)

    def _follow_list(self, name, value, rows, start, end, changes, updates, encode):
        """`value` is the saved records without those in [start, end), maybe changed, and new ones
        after them all: the common writes (an edit, an append, a removal) compared at C speed."""
        copies = rows.copies[:start] + rows.copies[end:]
        positions = rows.positions[:start] + rows.positions[end:]
        kept = len(copies)
        written = []
        for k in itertools.compress(range(kept), map(operator.ne, value[:kept], copies)):
            copies[k] = copy.deepcopy(value[k])
            written.append((name, positions[k], encode(value[k])))
        added = value[kept:]
        next_position = rows.next_position + len(added)
        positions += range(rows.next_position, next_position)
        written += [(name, position, encode(record)) for position, record in zip(positions[kept:], added)]
        copies += copy.deepcopy(added)
        changes.deleted += [(name, position) for position in rows.positions[start:end]]
        changes.records += written
        saved_rows = _Rows(list(value), copies, positions, next_position)
        updates.append(lambda: self.lists.__setitem__(name, saved_rows))

    def _align_list(self, name, value, rows, changes, updates, encode):
        """Any other write, record by record."""
        index = {id(record): k for k, record in enumerate(rows.objects)}
        objects, copies, positions, kept, written = [], [], [], set(), []
        next_position = rows.next_position
        last, appended = -1, False
        for record in value:
            k = index.get(id(record))
            if k is None:
                appended = True
                saved, position = copy.deepcopy(record), next_position
                next_position += 1
                written.append((name, position, encode(record)))
            elif k > last and not appended:
                last = k
                kept.add(k)
                saved, position = rows.copies[k], rows.positions[k]
                if record != saved:
                    saved = copy.deepcopy(record)
                    written.append((name, position, encode(record)))
            else:
                self._rewrite_list(name, value, changes, updates, encode)
                return
            objects.append(record)
            copies.append(saved)
            positions.append(position)
        changes.deleted += [(name, rows.positions[k]) for k in range(len(rows.objects)) if k not in kept]
        changes.records += written
        saved_rows = _Rows(objects, copies, positions, next_position)
        updates.append(lambda: self.lists.__setitem__(name, saved_rows))

    def _rewrite_list(self, name, value, changes, updates, encode):
        changes.cleared.append(name)
        changes.records += [(name, position, encode(record)) for position, record in enumerate(value)]
        saved_rows = _Rows(list(value), copy.deepcopy(value), list(range(len(value))))
        updates.append(lambda: self.lists.__setitem__(name, saved_rows))

    # ---- after a failed save --------------------------------------------------------------------
    def restore(self, tables, bags, sessions):
        """Puts what is saved back into the store's `tables`, `bags` and `sessions`; containers are
        mended in place, so that whoever holds one (a socket its user's record) sees it too."""
        for name in [n for n in tables if n not in self.lists and n not in self.documents]:
            del tables[name]
        for name, rows in self.lists.items():
            value = tables.get(name)
            if isinstance(value, list) and value == rows.copies:
                continue
            rows.objects = [_restored(record, saved) for record, saved in zip(rows.objects, rows.copies)]
            if isinstance(value, list):
                value[:] = rows.objects
            else:
                tables[name] = list(rows.objects)
        for name, saved in self.documents.items():
            tables[name] = _restored(tables.get(name), saved)
        for name in [n for n in bags if n not in self.bags]:
            del bags[name]
        for name, saved in self.bags.items():
            bags[name] = _restored(bags.get(name), saved)
        sessions.clear()
        sessions.update(self.sessions)


def _one_gap(value, objects):
    """(start, end) when `value` holds the objects of `objects` (the same objects) but those in
    [start, end), in their order, followed only by objects that are not in `objects`; else None."""
    start = next(itertools.compress(itertools.count(), map(operator.is_not, value, objects)), min(len(value), len(objects)))
    end = len(objects)
    if start < len(value) and start < len(objects):
        try:
            end = list(map(id, objects)).index(id(value[start]), start + 1)
        except ValueError:
            end = len(objects)  # what follows is new, or the order changed (told below)
    kept = start + len(objects) - end
    if len(value) < kept or not all(map(operator.is_, value[start:kept], objects[end:])):
        return None
    if len(value) > kept and not set(map(id, objects)).isdisjoint(map(id, value[kept:])):
        return None
    return start, end


def _compare_named(saved, name, value, out, updates, encode):
    if name in saved and value == saved[name]:
        return
    copied = copy.deepcopy(value)
    out[name] = encode(value)
    updates.append(lambda: saved.__setitem__(name, copied))


def _restored(value, saved):
    """`value` equal to `saved` again: the same container mended in place, or a fresh copy."""
    if type(value) is type(saved) and value == saved:
        return value
    fresh = copy.deepcopy(saved)
    if isinstance(value, (dict, set)) and type(value) is type(fresh):
        value.clear()
        value.update(fresh)
        return value
    if isinstance(value, list) and isinstance(fresh, list):
        value[:] = fresh
        return value
    return fresh
