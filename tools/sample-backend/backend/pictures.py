"""Sample pictures, drawn by us: PNG files made from a picture's name alone, so the same name always
gives the same picture.

A name is "<kind>-<anything>", optionally ending in "-<width>x<height>"; the kind picks the size and
the motif (a person for avatars, a boxed item for products, soft circles for covers and the rest).
Only the standard library is used (zlib for the PNG stream); each row is filled with slice writes,
so a picture takes a few milliseconds.
"""

import colorsys
import hashlib
import os
import re
import struct
import threading
import zlib
from pathlib import Path

NAME = re.compile(r"^[a-z0-9][a-z0-9-]{0,95}$")
SIZE_SUFFIX = re.compile(r"-(\d{2,4})x(\d{2,4})$")
MAX_SIDE = 1280

SIZES = {
    "avatar": (200, 200),
    "cover": (640, 360),
    "post": (640, 480),
    "banner": (750, 300),
    "product": (400, 400),
    "game": (240, 240),
    "topic": (160, 160),
    "gift": (160, 160),
    "icon": (120, 120),
    "wallpaper": (540, 960),
}


def valid_name(name):
    return bool(NAME.match(name))


def size_of(name):
    found = SIZE_SUFFIX.search(name)
    if found:
        width, height = int(found.group(1)), int(found.group(2))
        return min(width, MAX_SIDE), min(height, MAX_SIDE)
    return SIZES.get(name.split("-", 1)[0], (480, 360))


def _colours(name):
    digest = hashlib.sha256(name.encode("utf-8")).digest()
    hue = digest[0] / 255.0
    second = (hue + 0.12 + digest[1] / 255.0 * 0.2) % 1.0
    top = colorsys.hsv_to_rgb(hue, 0.55 + digest[2] / 255.0 * 0.3, 0.85)
    bottom = colorsys.hsv_to_rgb(second, 0.7, 0.35 + digest[3] / 255.0 * 0.2)
    light = colorsys.hsv_to_rgb(hue, 0.2, 0.97)
    return [tuple(int(c * 255) for c in rgb) for rgb in (top, bottom, light)], digest


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.rows = [bytearray(width * 3) for _ in range(height)]

    def gradient(self, top, bottom):
        span = max(1, self.height - 1)
        for y, row in enumerate(self.rows):
            t = y / span
            pixel = bytes(int(a + (b - a) * t) for a, b in zip(top, bottom))
            row[:] = pixel * self.width

    def span(self, y, x0, x1, colour):
        if 0 <= y < self.height:
            x0, x1 = max(0, int(x0)), min(self.width, int(x1))
            if x1 > x0:
                self.rows[y][x0 * 3:x1 * 3] = bytes(colour) * (x1 - x0)

    def circle(self, cx, cy, radius, colour, bottom_limit=None):
        for y in range(int(cy - radius), int(cy + radius) + 1):
            if bottom_limit is not None and y > bottom_limit:
                break
            dy = y - cy
            if dy * dy <= radius * radius:
                half = (radius * radius - dy * dy) ** 0.5
                self.span(y, cx - half, cx + half, colour)

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(int(y0), int(y1)):
            self.span(y, x0, x1, colour)

    def png(self):
        raw = b"".join(b"\x00" + bytes(row) for row in self.rows)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")


def draw(name):
    """The PNG bytes of the picture called `name`."""
    width, height = size_of(name)
    (top, bottom, light), digest = _colours(name)
    canvas = Canvas(width, height)
    canvas.gradient(top, bottom)
    kind = name.split("-", 1)[0]
    short = min(width, height)
    if kind == "avatar" or (width == height and width <= 240 and kind not in ("product", "game", "topic", "gift", "icon")):
        canvas.circle(width / 2, height * 0.40, short * 0.20, light)
        canvas.circle(width / 2, height * 1.02, short * 0.42, light)
    elif kind in ("product", "gift", "icon", "game", "topic"):
        inset = short * 0.22
        canvas.rect(inset, inset * 1.1, width - inset, height - inset * 0.9, light)
        canvas.rect(inset, inset * 1.1, width - inset, inset * 1.1 + short * 0.12, top)
    else:
        for index in range(5):
            cx = digest[4 + index] / 255.0 * width
            cy = digest[9 + index] / 255.0 * height
            radius = short * (0.08 + digest[14 + index] / 255.0 * 0.22)
            shade = tuple(min(255, int(c * 0.6 + l * 0.4)) for c, l in zip(top, light))
            canvas.circle(cx, cy, radius, shade)
        canvas.rect(0, height * 0.78, width, height * 0.80, light)
    return canvas.png()


def ensure(folder, name):
    """The file of the picture `name` in `folder`, drawn on first use; None for an invalid name."""
    if not valid_name(name):
        return None
    path = Path(folder) / f"{name}.png"
    if not path.exists():
        path.parent.mkdir(parents=True, exist_ok=True)
        # Test processes share the folder: each draws into a name of its own, then renames.
        partial = path.with_name(f".{name}.{os.getpid()}.{threading.get_ident()}.part")
        partial.write_bytes(draw(name))
        partial.replace(path)
    return path


def referenced_names(value, prefix):
    """Names of the pictures that strings in `value` (seed data) point at below `prefix`."""
    found = set()
    stack = [value]
    while stack:
        item = stack.pop()
        if isinstance(item, str):
            if item.startswith(prefix) and item.endswith(".png"):
                found.add(item[len(prefix):-4])
        elif isinstance(item, list):
            stack.extend(item)
        elif isinstance(item, dict):
            stack.extend(item.values())
    return found
