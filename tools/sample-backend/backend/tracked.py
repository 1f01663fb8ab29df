"""The containers the state is kept in, which tell what changes in them, so that a save writes and
an undo puts back only what a write changed, whatever else the state holds.

A list table is a `Table`: its records in order, indexes of them (by id, by an owner's or parent's
id, in an order of their own), and what changed in its order since the last save (records
appended, records taken out, or anything else: a sort, an insertion before the end, a slice
assigned). What changes inside a record is found by the store, which notes every record it hands
out (backend/snapshot.py). A record is in a table once.

A family's bag that is a set or a dict is a `TrackedSet` or a `TrackedDict`: before an item can
change (an element added or taken out, a key set, or the value under a key handed out, which its
holder may change) the bag calls its `touch(item)`, once set, so that what the item was is kept.
"""

import bisect
import collections
import copy
import itertools
import operator


def _identity_index(items, item):
    """The position of `item` itself (not of an equal one) in `items`, or None."""
    return next(itertools.compress(itertools.count(), map(operator.is_, items, itertools.repeat(item))), None)


def _record_id(record):
    value = record.get("id") if isinstance(record, dict) else None
    return value if isinstance(value, int) and not isinstance(value, bool) else None


# The records whose list under `key` holds a value (a conversation's `user_ids`): an index's key.
Holding = collections.namedtuple("Holding", "key")


def _index_values(spec, record):
    """The values `record` is found under in an index of `spec`: a key's value (`spec` a key), the
    values of a few keys together (a tuple of keys), or each item of a key's list (Holding)."""
    if not isinstance(record, dict):
        return ()
    if isinstance(spec, str):
        value = record.get(spec)
        return () if value is None else (value,)
    if isinstance(spec, Holding):
        value = record.get(spec.key)
        if not isinstance(value, list):
            return ()
        try:
            return tuple(dict.fromkeys(value))
        except TypeError:
            return tuple(value)  # items no dict can key: never asked for by one
    values = tuple(record.get(key) for key in spec)
    return () if None in values else (values,)


class _Run:
    """The records an index holds under one value, in its order: `keys` sorted, one for each."""

    __slots__ = ("keys", "records")

    def __init__(self):
        self.keys, self.records = [], []

    def insert(self, key, record):
        at = bisect.bisect_right(self.keys, key)
        self.keys.insert(at, key)
        self.records.insert(at, record)

    def remove(self, key, record):
        """Takes `record` out (found by its key, or, if that changed, by itself); False when it is
        not here."""
        at = bisect.bisect_left(self.keys, key)
        if not (at < len(self.records) and self.records[at] is record):
            at = _identity_index(self.records, record)
            if at is None:
                return False
        del self.keys[at], self.records[at]
        return True


_EMPTY = _Run()


class Table(list):
    """A list table. `appended` and `taken` hold the records appended and taken out since the last
    save, `reshaped` tells any other change of the order (see `settled`).

    Each record has a number that grows with its place (`_seq`), so that its place, and its place in
    an index, is found by bisection; an index (`grouped`, `holding`, `ordered`) is made when it is
    first asked for and then kept as records come and go, at the cost of what comes and goes. What
    the table's own methods change is journaled, so that an undo (`rewind`) costs what was changed."""

    __slots__ = ("_ids", "_twice", "_top", "_saved_top", "_seq", "_next_seq", "_indexes", "_journal",
                 "appended", "taken", "reshaped")

    def __init__(self, records=()):
        list.__init__(self, records)
        self._ids = None
        self._twice = set()  # ids more than one record has
        self._top = 0
        self._seq = None  # id(record) -> its number, growing along the table (made when first asked for)
        self._next_seq = 0
        self._indexes = {}  # (spec, order) -> {value: _Run}; only while `_seq` is made
        self.settled()

    def settled(self):
        """What changed in the order is saved (or undone): nothing is changed from now on."""
        self.appended, self.taken, self.reshaped = [], [], False
        self._journal = []  # None for an append, (place, number, record) for a record taken out
        self._index()
        self._saved_top = self._top  # what an undo puts back: ids a failed write took are given again

    # ---- by id ----------------------------------------------------------------------------------
    def by_id(self, record_id):
        """The first record whose "id" is `record_id`, or None."""
        ids = self._index()
        record = ids.get(record_id)
        if record is not None and record.get("id") != record_id:
            self._ids = None  # an id changed in place: read again
            record = self._index().get(record_id)
        return record

    def next_id(self):
        """An id no record of the table has, nor had since the back end started: past the highest."""
        self._index()
        return self._top + 1

    def _index(self):
        if self._ids is None:
            ids, twice = {}, set()
            for record in self:
                key = _record_id(record)
                if key is not None:
                    if ids.setdefault(key, record) is not record:
                        twice.add(key)
                    self._top = max(self._top, key)
            self._ids, self._twice = ids, twice
        return self._ids

    # ---- places and indexes ---------------------------------------------------------------------
    def _sequence(self):
        """The records' numbers (None when a record is in the table twice: then nothing is indexed)."""
        if self._seq is None:
            seq = dict(zip(map(id, self), itertools.count()))
            if len(seq) != len(self):
                return None
            self._seq, self._next_seq = seq, len(self)
        return self._seq

    def _forget_order(self):
        self._seq, self._indexes = None, {}

    def _position(self, record):
        """Where `record` itself is in the table, or None."""
        seq = self._sequence()
        if seq is None:
            return _identity_index(self, record)
        number = seq.get(id(record))
        if number is None:
            return None
        at = bisect.bisect_left(self, number, key=lambda r: seq[id(r)])
        return at if at < len(self) and list.__getitem__(self, at) is record else _identity_index(self, record)

    def _index_of(self, spec, order):
        """{value: _Run} of the records by `spec`, each run in table order or by `order(record)`;
        None when the table cannot be indexed."""
        index = self._indexes.get((spec, order))
        if index is None:
            seq = self._sequence()
            if seq is None:
                return None
            index = {}
            for number, record in enumerate(self):
                for value in _index_values(spec, record):
                    try:
                        run = index.setdefault(value, _Run())
                    except TypeError:
                        continue  # a value no dict can key: never asked for by one
                    run.keys.append(number if order is None else (order(record), number))
                    run.records.append(record)
            if order is not None:
                for run in index.values():
                    places = sorted(range(len(run.keys)), key=run.keys.__getitem__)
                    run.keys, run.records = [run.keys[k] for k in places], [run.records[k] for k in places]
            self._indexes[(spec, order)] = index
        return index

    def _run(self, spec, value, order=None):
        index = self._index_of(spec, order)
        if index is None:
            return None
        try:
            return index.get(value, _EMPTY)
        except TypeError:
            return None

    def grouped(self, key, value):
        """The records whose `key` is `value`, in order, found without reading the others: for keys
        a record keeps for life (its owner's or its parent's id). None when `value` cannot be a
        key of a dict."""
        run = self._run(key, value)
        return None if run is None else [record for record in run.records if record.get(key) == value]

    def holding(self, key, value):
        """The records whose list under `key` holds `value` (a list a record keeps for life), in
        order; None when they cannot be found without reading every record."""
        run = self._run(Holding(key), value)
        return None if run is None else [r for r in run.records if value in (r.get(key) or ())]

    def ordered(self, spec, value, order):
        """The records under `value` of `spec` (a key, or a tuple of keys and a tuple of values:
        keys a record keeps for life), sorted by `order(record)` (something it keeps for life too),
        as (keys, records): the keys are (order(record), number) pairs, to bisect by. The lists are
        the index's own, to be read at once and never changed. None when the table cannot be
        indexed."""
        run = self._run(spec, value, order)
        return None if run is None else (run.keys, run.records)

    def _indexed(self, record, number=None, back=False):
        """`record` came into the table: appended, or `back` at its place with the `number` it had
        (None when it had none: the table was not numbered when it left)."""
        if self._seq is not None:
            if not back:
                number, self._next_seq = self._next_seq, self._next_seq + 1
            if id(record) in self._seq or number is None:
                self._forget_order()
            else:
                self._seq[id(record)] = number
                for (spec, order), index in self._indexes.items():
                    for value in _index_values(spec, record):
                        try:
                            run = index.setdefault(value, _Run())
                        except TypeError:
                            continue
                        run.insert(number if order is None else (order(record), number), record)
        key = _record_id(record)
        if key is not None:
            self._top = max(self._top, key)
            if self._ids is not None and self._ids.setdefault(key, record) is not record:
                self._twice.add(key)

    def _unindexed(self, record):
        """`record` left the table: its number."""
        number = None
        if self._seq is not None:
            number = self._seq.pop(id(record), None)
            if number is None:
                self._forget_order()
            else:
                for (spec, order), index in list(self._indexes.items()):
                    key = number if order is None else (order(record), number)
                    for value in _index_values(spec, record):
                        try:
                            run = index.get(value)
                        except TypeError:
                            continue
                        if run is None or not run.remove(key, record):
                            del self._indexes[(spec, order)]  # a value changed in place: made again
                            break
        key = _record_id(record)
        if self._ids is not None and key is not None:
            if key in self._twice:
                self._ids = None  # another record has the same id: read again
            elif self._ids.get(key) is record:
                del self._ids[key]
        return number

    def _reshape(self):
        self.reshaped = True
        self._ids = None
        self._forget_order()

    # ---- changes --------------------------------------------------------------------------------
    def append(self, record):
        list.append(self, record)
        self.appended.append(record)
        self._journal.append(None)
        self._indexed(record)

    def extend(self, records):
        for record in list(records):
            self.append(record)

    def __iadd__(self, records):
        self.extend(records)
        return self

    def pop(self, index=-1):
        if not -len(self) <= index < len(self):
            raise IndexError("pop index out of range")
        index %= len(self)
        record = list.pop(self, index)
        self.taken.append(record)
        self._journal.append((index, self._unindexed(record), record))
        return record

    def remove(self, record):
        index = self._position(record)
        if index is None:
            index = self.index(record)  # an equal record, as a list removes
        self.pop(index)

    def remove_all(self, records):
        """Takes out `records` (each of them in the table), at the cost of what is taken out and of
        moving what follows the first of them once."""
        places = [self._position(record) for record in records]
        if None in places or len(set(places)) != len(places):
            for record in records:
                self.remove(record)
            return
        places.sort(reverse=True)
        if len(places) < 8:
            for place in places:
                self.pop(place)
            return
        start = places[-1]
        rest = list.__getitem__(self, slice(start, None))
        keep = bytearray(b"\x01") * len(rest)
        for place in places:  # as if taken out one by one from the last: each place stands
            record = rest[place - start]
            keep[place - start] = 0
            self.taken.append(record)
            self._journal.append((place, self._unindexed(record), record))
        list.__setitem__(self, slice(start, None), list(itertools.compress(rest, keep)))

    def __delitem__(self, index):
        if isinstance(index, slice):
            self._reshape()
            list.__delitem__(self, index)
        else:
            self.pop(index)

    def insert(self, index, record):
        if index >= len(self):
            self.append(record)
            return
        self._reshape()
        list.insert(self, index, record)

    def __setitem__(self, index, value):
        self._reshape()
        list.__setitem__(self, index, value)

    def clear(self):
        self._reshape()
        list.clear(self)

    def sort(self, *args, **kwargs):
        self._reshape()
        list.sort(self, *args, **kwargs)

    def reverse(self):
        self._reshape()
        list.reverse(self)

    def __imul__(self, times):
        self._reshape()
        return list.__imul__(self, times)

    def put_back(self, records):
        """The table holds `records` again, as saved (an undo): nothing is changed from now on."""
        list.__setitem__(self, slice(None), records)
        self._ids = None
        self._forget_order()
        self._top = self._saved_top
        self.settled()

    def rewind(self):
        """Undoes what the table's own methods changed since the last save (appends and records
        taken out), the newest first, at the cost of what they changed; False, changing nothing,
        when its order was changed otherwise (then it is put back whole)."""
        if self.reshaped:
            return False
        for entry in reversed(self._journal):
            if entry is None:
                self._unindexed(list.pop(self))
            else:
                place, number, record = entry
                list.insert(self, place, record)
                self._indexed(record, number, back=True)
        self._top = self._saved_top
        self.settled()
        return True

    def __copy__(self):
        return list(self)

    def __deepcopy__(self, memo):
        return copy.deepcopy(list(self), memo)

    def __reduce__(self):
        return list, (list(self),)


_MUTABLE = (dict, list, set)


class TrackedSet(set):
    """A set that calls `touch(element)` before an element can come or go."""

    __slots__ = ("touch",)

    def __init__(self, items=()):
        set.__init__(self, items)
        self.touch = None

    def _touching(self, items):
        if self.touch is not None:
            for item in items:
                self.touch(item)

    def add(self, item):
        self._touching((item,))
        set.add(self, item)

    def discard(self, item):
        self._touching((item,))
        set.discard(self, item)

    def remove(self, item):
        self._touching((item,))
        set.remove(self, item)

    def pop(self):
        for item in self:
            self.remove(item)
            return item
        raise KeyError("pop from an empty set")

    def clear(self):
        self._touching(list(self))
        set.clear(self)

    def update(self, *others):
        others = [list(other) for other in others]
        for other in others:
            self._touching(other)
        set.update(self, *others)

    def difference_update(self, *others):
        others = [list(other) for other in others]
        for other in others:
            self._touching(other)
        set.difference_update(self, *others)

    def intersection_update(self, *others):
        kept = set(self).intersection(*others)
        self._touching([item for item in self if item not in kept])
        set.intersection_update(self, kept)

    def symmetric_difference_update(self, other):
        other = list(other)
        self._touching(other)
        set.symmetric_difference_update(self, other)

    def __ior__(self, other):
        self.update(other)
        return self

    def __isub__(self, other):
        self.difference_update(other)
        return self

    def __iand__(self, other):
        self.intersection_update(other)
        return self

    def __ixor__(self, other):
        self.symmetric_difference_update(other)
        return self

    def __copy__(self):
        return set(self)

    def __deepcopy__(self, memo):
        return copy.deepcopy(set(self), memo)

    def __reduce__(self):
        return set, (list(self),)


class TrackedDict(dict):
    """A dict that calls `touch(key)` before the value under a key can change: when it is set or
    taken out, and when a value that can change in place (a dict, list or set) is handed out."""

    __slots__ = ("touch",)

    def __init__(self, items=()):
        dict.__init__(self, items)
        self.touch = None

    def _touching(self, keys):
        if self.touch is not None:
            for key in keys:
                self.touch(key)

    def _mutable_keys(self):
        if self.touch is None:
            return ()
        return [key for key, value in dict.items(self) if isinstance(value, _MUTABLE)]

    def __getitem__(self, key):
        value = dict.__getitem__(self, key)
        if isinstance(value, _MUTABLE):
            self._touching((key,))
        return value

    def get(self, key, default=None):
        return self[key] if key in self else default

    def values(self):
        self._touching(self._mutable_keys())
        return dict.values(self)

    def items(self):
        self._touching(self._mutable_keys())
        return dict.items(self)

    def __setitem__(self, key, value):
        self._touching((key,))
        dict.__setitem__(self, key, value)

    def __delitem__(self, key):
        self._touching((key,))
        dict.__delitem__(self, key)

    def pop(self, key, *default):
        if key in self:
            self._touching((key,))
        return dict.pop(self, key, *default)

    def popitem(self):
        for key in reversed(self):
            return key, self.pop(key)
        raise KeyError("popitem(): dictionary is empty")

    def setdefault(self, key, default=None):
        self._touching((key,))
        return dict.setdefault(self, key, default)

    def update(self, *others, **more):
        pairs = list(dict(*others, **more).items())
        self._touching([key for key, _ in pairs])
        dict.update(self, pairs)

    def clear(self):
        self._touching(list(self))
        dict.clear(self)

    def __ior__(self, other):
        self.update(other)
        return self

    def __copy__(self):
        return dict(dict.items(self))

    def __deepcopy__(self, memo):
        return copy.deepcopy(dict(dict.items(self)), memo)

    def __reduce__(self):
        return dict, (list(dict.items(self)),)
