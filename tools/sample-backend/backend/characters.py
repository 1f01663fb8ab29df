"""Characters as the client counts them: what a reader sees as one (a CJK character, a letter with
its accents, a flag, a family emoji), an extended grapheme cluster as ICU finds it, the same ICU
(python3-icu) and the same rules the client's core::Text::graphemeCount uses. A field's limit and a
shortened text are counted in these, never in code points, so that the back end refuses nothing
the app lets a user type and never cuts a character in the middle.

One such character holds at most CLUSTER_LIMIT code points: the longest emoji (a kiss of two people
with their skin tones) holds ten; a letter under more marks than that is no text anyone writes, and
without a bound a single "character" could be any length.
"""

import threading

try:
    import icu
except ImportError as error:  # pragma: no cover - install-deps installs it
    raise ImportError("python3-icu is missing (bash scripts/install-deps installs it)") from error

CLUSTER_LIMIT = 10

_local = threading.local()  # a break iterator per thread: one holds the text it walks


def _boundaries(text):
    """The UTF-16 offsets where the characters of `text` end, and the text as ICU holds it."""
    iterator = getattr(_local, "iterator", None)
    if iterator is None:
        iterator = _local.iterator = icu.BreakIterator.createCharacterInstance(icu.Locale.getRoot())
    unicode = icu.UnicodeString(text)
    iterator.setText(unicode)
    return iterator, unicode


def clusters(text):
    """(characters, code points of the longest one) of `text`."""
    if text.isascii():  # every character one code point, but CR LF, which is one character
        pairs = text.count("\r\n")
        return len(text) - pairs, 2 if pairs else min(len(text), 1)
    iterator, unicode = _boundaries(text)
    count, longest, start = 0, 0, 0
    for end in iterator:
        count += 1
        if end - start > longest:  # UTF-16 units: as many code points or more
            longest = max(longest, unicode.countChar32(start, end - start))
        start = end
    return count, longest


def length(text):
    """The number of characters of `text`."""
    return clusters(text)[0]


def prefix(text, count):
    """The first `count` characters of `text`, whole (all of it when it has fewer)."""
    if count <= 0:
        return ""
    if len(text) <= count:
        return text
    if text.isascii() and "\r" not in text:
        return text[:count]
    iterator, unicode = _boundaries(text)
    end = 0
    for taken, end in enumerate(iterator, 1):
        if taken == count:
            break
    return str(unicode[:end]) if end < len(unicode) else text


def shortened(text, count):
    """`text` when it has at most `count` characters, else its first `count` and an ellipsis."""
    cut = prefix(text, count)
    return text if cut == text else cut + "…"
