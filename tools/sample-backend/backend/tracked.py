"""The containers the state is kept in, which tell what changes in them, so that a save writes and
an undo puts back only what a write changed, whatever else the state holds.

A list table is a `Table`: its records in order, an index of them by id, and what changed in its
order since the last save (records appended, records taken out, or anything else: a sort, an
insertion before the end, a slice assigned). What changes inside a record is found by the store,
which notes every record it hands out (backend/snapshot.py).

A family's bag that is a set or a dict is a `TrackedSet` or a `TrackedDict`: before an item can
change (an element added or taken out, a key set, or the value under a key handed out, which its
holder may change) the bag calls its `touch(item)`, once set, so that what the item was is kept.
"""

import copy
import itertools
import operator


def _identity_index(items, item):
    """The position of `item` itself (not of an equal one) in `items`, or None."""
    return next(itertools.compress(itertools.count(), map(operator.is_, items, itertools.repeat(item))), None)


def _record_id(record):
    value = record.get("id") if isinstance(record, dict) else None
    return value if isinstance(value, int) and not isinstance(value, bool) else None


class Table(list):
    """A list table. `appended` and `taken` hold the records appended and taken out since the last
    save, `reshaped` tells any other change of the order (see `settled`)."""

    __slots__ = ("_ids", "_twice", "_top", "_saved_top", "_groups", "appended", "taken", "reshaped")

    def __init__(self, records=()):
        list.__init__(self, records)
        self._ids = None
        self._twice = set()  # ids more than one record has
        self._top = 0
        self._groups = {}  # key -> {value: the records holding it, in order}
        self.settled()

    def settled(self):
        """What changed in the order is saved (or undone): nothing is changed from now on."""
        self.appended, self.taken, self.reshaped = [], [], False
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

    def grouped(self, key, value):
        """The records whose `key` is `value`, in order, found without reading the others: for keys
        a record keeps for life (its owner's or its parent's id). None when `value` cannot be a
        key of a dict."""
        groups = self._groups.get(key)
        if groups is None:
            groups = {}
            for record in self:
                found = record.get(key) if isinstance(record, dict) else None
                if found is not None:
                    try:
                        groups.setdefault(found, []).append(record)
                    except TypeError:
                        pass  # a value no dict can key: never asked for by one
            self._groups[key] = groups
        try:
            members = groups.get(value, ())
        except TypeError:
            return None
        return [record for record in members if record.get(key) == value]

    def _grouping(self, record, add):
        if not isinstance(record, dict):
            return
        for key, groups in self._groups.items():
            found = record.get(key)
            if found is None:
                continue
            try:
                if add:
                    groups.setdefault(found, []).append(record)
                else:
                    members = groups.get(found, [])
                    at = _identity_index(members, record)
                    if at is not None:
                        del members[at]
            except TypeError:
                pass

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

    def _indexed(self, record):
        self._grouping(record, True)
        key = _record_id(record)
        if key is not None:
            self._top = max(self._top, key)
            if self._ids is not None and self._ids.setdefault(key, record) is not record:
                self._twice.add(key)

    def _unindexed(self, record):
        self._grouping(record, False)
        key = _record_id(record)
        if self._ids is not None and key is not None:
            if key in self._twice:
                self._ids = None  # another record has the same id: read again
            elif self._ids.get(key) is record:
                del self._ids[key]

    def _reshape(self):
        self.reshaped = True
        self._ids = None
        self._groups = {}

    # ---- changes --------------------------------------------------------------------------------
    def append(self, record):
        list.append(self, record)
        self.appended.append(record)
        self._indexed(record)

    def extend(self, records):
        for record in list(records):
            self.append(record)

    def __iadd__(self, records):
        self.extend(records)
        return self

    def pop(self, index=-1):
        record = list.pop(self, index)
        self.taken.append(record)
        self._unindexed(record)
        return record

    def remove(self, record):
        index = _identity_index(self, record)
        if index is None:
            index = self.index(record)  # an equal record, as a list removes
        self.pop(index)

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
        self._groups = {}
        self._top = self._saved_top
        self.settled()

    def drop_appended(self, count):
        """Takes out the last `count` records, appended since the last save (an undo)."""
        for record in self[len(self) - count:]:
            self._unindexed(record)
        list.__delitem__(self, slice(len(self) - count, None))
        self._top = self._saved_top
        self.settled()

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
