"""What the state database holds (or, without one, what the last write left), kept beside the store
as copies, and what changed since: a save compares with these copies only what a write may have
changed and encodes only what differs; an undo puts back only that. Neither costs more as the
state grows.

What may have changed is noted as it happens:
- a list table's order by the table itself (backend/tracked.py: records appended, taken out, or
  anything else);
- its records by the store, which notes every record it hands out (a record found by id, the
  records of a query, one inserted) and every table it hands out whole (then all its records are
  compared, at C speed);
- a bag that is a set or a dict item by item, by the bag itself (what each item was before it
  first changed is kept); any other bag, and an object table, whole;
- the sessions by the store's own methods.

A list table's records (rows of their own) are followed by identity: a record that stays keeps its
row and position, a removed one loses its row, and an appended one gets a new row after the others.
Only when the records that stay change their order (a sort, an insertion before the end) is a
table written again whole. A bag that is a set or a dict is saved an item a row.
"""

import copy
import itertools
import operator

from .tracked import Table, TrackedDict, TrackedSet

MISSING = object()  # what a key, an element or a session was when there was none
ITEM_BAGS = (TrackedSet, TrackedDict)


class Changes:
    """What a save writes: list tables whose rows all go first (`cleared`), rows that go
    (`deleted`: (table, position)), rows written (`records`: (table, position, body)); documents,
    bags and sessions by name, None for one that goes; bag items (`items`: (bag, key, body), body
    None for one that goes) and bags whose items all go first (`bags_cleared`)."""

    def __init__(self):
        self.cleared, self.deleted, self.records = [], [], []
        self.documents, self.bags, self.sessions = {}, {}, {}
        self.items, self.bags_cleared = [], []

    def __bool__(self):
        return any((self.cleared, self.deleted, self.records, self.documents, self.bags, self.sessions, self.items,
                    self.bags_cleared))


class _Rows:
    """A list table as saved: the table, and by each record's identity the record (the object), a
    copy of it and its row's position, in the table's order; a record that comes or goes costs
    itself, however many the table holds."""

    __slots__ = ("live", "entries", "next_position")

    def __init__(self, live, objects, copies, positions, next_position=None):
        self.live = live
        self.entries = dict(zip(map(id, objects), zip(objects, copies, positions)))
        self.next_position = max(positions, default=-1) + 1 if next_position is None else next_position

    def __len__(self):
        return len(self.entries)

    # What the table as a whole is compared with (at C speed), when more than its own methods changed it.
    @property
    def objects(self):
        return list(map(operator.itemgetter(0), self.entries.values()))

    @property
    def copies(self):
        return list(map(operator.itemgetter(1), self.entries.values()))

    @property
    def positions(self):
        return list(map(operator.itemgetter(2), self.entries.values()))


def item_kind(bag):
    return "set" if isinstance(bag, TrackedSet) else "dict" if isinstance(bag, TrackedDict) else None


class Snapshot:
    def __init__(self):
        self.lists = {}  # list table -> _Rows
        self.documents = {}  # object table (and an empty list table) -> copy
        self.bags = {}  # bag -> "set" or "dict" (saved item by item), or ("whole", copy)
        self.old_form = set()  # item bags read from a whole row, to be saved item by item
        # What may have changed since the last save.
        self.whole_tables = set()
        self.records = {}  # table -> {id(record): record}
        self.whole_bags = set()
        self.items = {}  # item bag -> {item: what it was}
        self.sessions = {}  # digest -> row as it was, or MISSING

    # ---- what a database read holds -------------------------------------------------------------
    def saved_list(self, name, table, positions):
        self.lists[name] = _Rows(table, list(table), copy.deepcopy(list(table)), list(positions))

    def saved_document(self, name, value):
        self.documents[name] = copy.deepcopy(value)

    def saved_bag(self, name, value, old_form=False):
        kind = item_kind(value)
        self.bags[name] = kind if kind else ("whole", copy.deepcopy(value))
        if kind and old_form:
            self.old_form.add(name)

    # ---- what the store hands out ---------------------------------------------------------------
    def handed_out(self, name):
        """A table handed out whole: any of its records may change."""
        self.whole_tables.add(name)

    def handed_out_record(self, name, record):
        self.records.setdefault(name, {})[id(record)] = record

    def handed_out_bag(self, name, bag):
        if item_kind(bag) is None:
            self.whole_bags.add(name)

    def follow(self, name, bag):
        """Has an item bag tell its changes."""
        if item_kind(bag) is not None:
            bag.touch = lambda item: self._touched(name, bag, item)

    def _touched(self, name, bag, item):
        if self.bags.get(name) != item_kind(bag) or name in self.old_form:
            return  # saved whole at the next save anyway
        pending = self.items.setdefault(name, {})
        if item in pending:
            return
        if isinstance(bag, TrackedSet):
            pending[item] = set.__contains__(bag, item)
        else:
            pending[item] = copy.deepcopy(dict.__getitem__(bag, item)) if dict.__contains__(bag, item) else MISSING

    def session(self, sessions, digest):
        """A session is about to change."""
        if digest not in self.sessions:
            self.sessions[digest] = sessions.get(digest, MISSING)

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
                self._compare_list(name, value, tables, changes, updates, encode)
            else:
                if name in self.lists:
                    changes.cleared.append(name)
                    updates.append(lambda name=name: self.lists.pop(name))
                if isinstance(value, Table):
                    updates.append(value.settled)
                _compare_named(self.documents, name, value, changes.documents, updates, encode)
        for name in [n for n in self.lists if n not in tables]:
            changes.cleared.append(name)
            updates.append(lambda name=name: self.lists.pop(name))
        for name in [n for n in self.documents if n not in tables]:
            changes.documents[name] = None
            updates.append(lambda name=name: self.documents.pop(name))
        for name, value in bags.items():
            self._compare_bag(name, value, changes, updates, encode)
        for name in [n for n in self.bags if n not in bags]:
            changes.bags[name] = None
            changes.bags_cleared.append(name)
            updates.append(lambda name=name: self.bags.pop(name))
        for digest, was in self.sessions.items():
            now = sessions.get(digest, MISSING)
            if now is MISSING:
                if was is not MISSING:
                    changes.sessions[digest] = None
            elif now != was:
                changes.sessions[digest] = now

        def done():
            for update in updates:
                update()
            self._forget_changes()
        return changes, done

    def _forget_changes(self):
        self.whole_tables, self.records, self.whole_bags, self.items, self.sessions = set(), {}, set(), {}, {}

    def _compare_list(self, name, value, tables, changes, updates, encode):
        rows = self.lists.get(name)
        if rows is None:
            self._rewrite_list(name, value, tables, changes, updates, encode)
            return
        moved = value is not rows.live or not isinstance(value, Table)
        if not moved and not (value.appended or value.taken or value.reshaped) and name not in self.whole_tables \
                and name not in self.records:
            return  # nothing of it was handed out or changed
        if moved or value.reshaped or not self._follow_changes(name, value, rows, changes, updates, encode):
            self._compare_whole(name, value, tables, rows, changes, updates, encode)

    def _follow_changes(self, name, value, rows, changes, updates, encode):
        """The common writes, at the cost of what they changed: records appended and taken out by the
        table's own methods, and the records handed out (all of them, at C speed, when the table was
        handed out whole). False when the table is not what they made it (compared whole then)."""
        appended, entries = value.appended, rows.entries
        new = set(map(id, appended))
        gone = list(map(id, value.taken))
        if not new.isdisjoint(gone) or len(set(gone)) != len(gone) or not all(map(entries.__contains__, gone)):
            return False  # appended and taken out again, or taken twice, or never saved
        kept = len(entries) - len(gone)
        if len(value) != kept + len(appended) or not all(map(operator.is_, value[kept:], appended)):
            return False
        changed = {}
        if name in self.whole_tables:
            records = value[:kept]
            try:
                saved = list(map(operator.itemgetter(1), map(entries.__getitem__, map(id, records))))
            except KeyError:
                return False  # a record in the table that is none of the saved ones
            for record in itertools.compress(records, map(operator.ne, records, saved)):
                changed[id(record)] = record
        else:
            dropped = set(gone)
            for key, record in self.records.get(name, {}).items():
                entry = entries.get(key)
                if entry is not None and entry[0] is record and key not in dropped and record != entry[1]:
                    changed[key] = record
        written = [(name, entries[key][2], encode(record)) for key, record in changed.items()]
        next_position = rows.next_position + len(appended)
        written += [(name, position, encode(record))
                    for position, record in zip(range(rows.next_position, next_position), appended)]
        changes.deleted += [(name, entries[key][2]) for key in gone]
        changes.records += written
        fresh = {key: copy.deepcopy(record) for key, record in changed.items()}
        added = copy.deepcopy(appended)

        def update():
            for key in gone:
                del entries[key]
            for key, saved in fresh.items():
                record, _, position = entries[key]
                entries[key] = (record, saved, position)
            for record, saved, position in zip(appended, added, range(rows.next_position, next_position)):
                entries[id(record)] = (record, saved, position)
            rows.next_position = next_position
            value.settled()
        updates.append(update)
        return True

    def _compare_whole(self, name, value, tables, rows, changes, updates, encode):
        """Any other change: the table compared whole with what is saved."""
        count, objects, copies = len(rows), rows.objects, rows.copies
        if len(value) == count and value == copies and all(map(operator.is_, value, objects)):
            updates.append(lambda: self._follow_table(name, value, tables, rows))
            return
        if len(value) > count and value[:count] == copies and all(map(operator.is_, value[:count], objects)):
            self._follow_list(name, value, tables, rows, count, count, changes, updates, encode)
            return
        gap = _one_gap(value, objects)
        if gap is not None:
            self._follow_list(name, value, tables, rows, *gap, changes, updates, encode)
        else:
            self._align_list(name, value, tables, rows, changes, updates, encode)

    def _follow_table(self, name, value, tables, rows):
        """`value` is from now on the table saved as `rows`."""
        if not isinstance(value, Table):
            value = tables[name] = Table(value)
        rows.live = value
        value.settled()

    def _follow_list(self, name, value, tables, rows, start, end, changes, updates, encode):
        """`value` is the saved records without those in [start, end), maybe changed, and new ones
        after them all: the common writes (an edit, an append, a removal) compared at C speed."""
        saved_copies, saved_positions = rows.copies, rows.positions
        copies = saved_copies[:start] + saved_copies[end:]
        positions = saved_positions[:start] + saved_positions[end:]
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
        changes.deleted += [(name, position) for position in saved_positions[start:end]]
        changes.records += written
        objects = list(value)

        def update():
            self.lists[name] = _Rows(rows.live, objects, copies, positions, next_position)
            self._follow_table(name, value, tables, self.lists[name])
        updates.append(update)

    def _align_list(self, name, value, tables, rows, changes, updates, encode):
        """Any other write, record by record."""
        index = dict(zip(rows.entries, itertools.count()))
        saved_copies, saved_positions = rows.copies, rows.positions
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
                saved, position = saved_copies[k], saved_positions[k]
                if record != saved:
                    saved = copy.deepcopy(record)
                    written.append((name, position, encode(record)))
            else:
                self._rewrite_list(name, value, tables, changes, updates, encode)
                return
            objects.append(record)
            copies.append(saved)
            positions.append(position)
        changes.deleted += [(name, saved_positions[k]) for k in range(len(saved_positions)) if k not in kept]
        changes.records += written

        def update():
            self.lists[name] = _Rows(rows.live, objects, copies, positions, next_position)
            self._follow_table(name, value, tables, self.lists[name])
        updates.append(update)

    def _rewrite_list(self, name, value, tables, changes, updates, encode):
        changes.cleared.append(name)
        changes.records += [(name, position, encode(record)) for position, record in enumerate(value)]
        copies = copy.deepcopy(list(value))

        def update():
            self.lists[name] = _Rows(value, list(value), copies, list(range(len(value))))
            self._follow_table(name, value, tables, self.lists[name])
        updates.append(update)

    def _compare_bag(self, name, value, changes, updates, encode):
        kind, saved = item_kind(value), self.bags.get(name)
        if kind is None:
            whole = isinstance(saved, tuple)
            if whole and (name not in self.whole_bags or value == saved[1]):
                return
            changes.bags[name] = encode(value)
            if saved in ("set", "dict"):
                changes.bags_cleared.append(name)
            copied = copy.deepcopy(value)
            updates.append(lambda: self.bags.__setitem__(name, ("whole", copied)))
            return
        if saved != kind or name in self.old_form:
            # Made since the last save (or saved whole before): every item is written.
            changes.bags[name] = encode({"__items__": kind})
            changes.bags_cleared.append(name)
            if kind == "set":
                changes.items += [(name, encode(item), "") for item in value]
            else:
                changes.items += [(name, encode(key), encode(item)) for key, item in dict.items(value)]

            def update():
                self.bags[name] = kind
                self.old_form.discard(name)
            updates.append(update)
            return
        for item, was in self.items.get(name, {}).items():
            if kind == "set":
                now = set.__contains__(value, item)
                if now != was:
                    changes.items.append((name, encode(item), "" if now else None))
            else:
                now = dict.get(value, item, MISSING)
                if now is MISSING:
                    if was is not MISSING:
                        changes.items.append((name, encode(item), None))
                elif was is MISSING or now != was:
                    changes.items.append((name, encode(item), encode(now)))

    # ---- undo -----------------------------------------------------------------------------------
    def restore(self, tables, bags, sessions):
        """Puts what is saved back into the store's `tables`, `bags` and `sessions`, as far as it
        may have changed; containers are mended in place, so that whoever holds one (a socket its
        user's record) sees it too."""
        for name in [n for n in tables if n not in self.lists and n not in self.documents]:
            del tables[name]
        for name, rows in self.lists.items():
            self._restore_list(name, tables.get(name), rows)
            tables[name] = rows.live
        for name, saved in self.documents.items():
            tables[name] = _restored(tables.get(name), saved)
        for name in [n for n in bags if n not in self.bags]:
            del bags[name]
        for name, saved in self.bags.items():
            bag = bags.get(name)
            if isinstance(saved, tuple):
                if name in self.whole_bags:
                    bags[name] = _restored(bag, saved[1])
                continue
            for item, was in self.items.get(name, {}).items():
                if saved == "set":
                    (set.add if was else set.discard)(bag, item)
                elif was is MISSING:
                    dict.pop(bag, item, None)
                else:
                    dict.__setitem__(bag, item, _restored(dict.get(bag, item), was))
        for digest, was in self.sessions.items():
            if was is MISSING:
                sessions.pop(digest, None)
            else:
                sessions[digest] = was
        self._forget_changes()

    def _restore_list(self, name, value, rows):
        """The table as saved again: what its own methods changed is rewound and the records handed
        out mended in place, at the cost of what the write changed; anything else, whole."""
        live, entries = rows.live, rows.entries
        if value is live and live.rewind():
            if name in self.whole_tables:
                changed = list(itertools.compress(entries.values(), map(operator.ne, live, rows.copies)))
            else:
                changed = [entries[key] for key, record in self.records.get(name, {}).items()
                           if key in entries and entries[key][0] is record]
            if all(_restored(record, saved) is record for record, saved, _ in changed):
                return
        objects = [_restored(record, saved) for record, saved, _ in entries.values()]
        rows.entries = dict(zip(map(id, objects), zip(objects, rows.copies, rows.positions)))
        live.put_back(objects)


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
    if isinstance(value, dict) and isinstance(fresh, dict):
        dict.clear(value)
        dict.update(value, fresh)
        return value
    if isinstance(value, set) and isinstance(fresh, set):
        set.clear(value)
        set.update(value, fresh)
        return value
    if isinstance(value, Table) and isinstance(fresh, list):
        value.put_back(fresh)  # the table it is, with the ids it gave (an empty table is saved as a document)
        return value
    if isinstance(value, list) and isinstance(fresh, list):
        value[:] = fresh
        return value
    return fresh
