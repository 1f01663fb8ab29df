"""Whether uploaded bytes are a picture: one a viewer decodes, and nothing after it. A file that only
begins like a picture (its first bytes, then anything) is no picture, and is neither kept nor
served.

Each kind's structure is read whole here: a PNG's chunks (each one's checksum) up to its end, its
image data inflated to just the size its header gives, each row with a known filter; a JPEG's
segments and scans up to its end marker; a GIF's blocks up to its trailer; a WebP's chunks to the
size its header gives. The last byte of the file is the last of the picture. Then, where Debian's
ffmpeg is there, the picture is decoded whole by it, which finds what is broken inside a JPEG's,
GIF's or WebP's data (a PNG's was decoded above).
"""

import shutil
import struct
import subprocess
import zlib

# The largest picture taken, in pixels (a 10 MB file may not unpack into gigabytes): a phone's
# largest photos are 48 megapixels.
MAX_PIXELS = 50_000_000
INFLATED_AT_ONCE = 1 << 20
DECODE_SECONDS = 30
# The ffmpeg demuxer of each kind, so that it reads the bytes as that kind only.
DEMUXERS = {"png": "png_pipe", "jpg": "jpeg_pipe", "gif": "gif", "webp": "webp_pipe"}


class NotAPicture(Exception):
    pass


def refusal(data, kind):
    """Why `data` (whose first bytes say `kind`: "png", "jpg", "gif" or "webp") is no picture of that
    kind, or None when it is one."""
    try:
        {"png": _png, "jpg": _jpeg, "gif": _gif, "webp": _webp}[kind](data)
    except (NotAPicture, IndexError, ValueError, struct.error, zlib.error) as error:
        return str(error) or "structure"
    if kind != "png":
        return _decoded_by_ffmpeg(data, kind)
    return None


# ---- PNG --------------------------------------------------------------------------------------------

_BITS = {0: (1, 2, 4, 8, 16), 2: (8, 16), 3: (1, 2, 4, 8), 4: (8, 16), 6: (8, 16)}
_SAMPLES = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
_PASSES = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2))


def _png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise NotAPicture("signature")
    at, chunks = 8, []
    while True:
        if at + 12 > len(data):
            raise NotAPicture("cut short")
        length, name = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if len(body) != length or at + 12 + length > len(data):
            raise NotAPicture("cut short")
        if zlib.crc32(name + body) != struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]:
            raise NotAPicture(f"checksum of {name!r}")
        chunks.append((name, body))
        at += 12 + length
        if name == b"IEND":
            break
    if at != len(data):
        raise NotAPicture("bytes after the end")
    if chunks[0][0] != b"IHDR" or len(chunks[0][1]) != 13:
        raise NotAPicture("no header")
    width, height, depth, colour, compression, filtering, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if not width or not height or width * height > MAX_PIXELS or depth not in _BITS.get(colour, ()) \
            or compression or filtering or interlace > 1:
        raise NotAPicture("header")
    names = [name for name, _ in chunks]
    if b"IDAT" not in names or (colour == 3 and b"PLTE" not in names):
        raise NotAPicture("no image data")
    first = names.index(b"IDAT")
    last = len(names) - 1 - names[::-1].index(b"IDAT")
    if any(name != b"IDAT" for name in names[first:last + 1]):
        raise NotAPicture("image data apart")
    bits = depth * _SAMPLES[colour]
    passes = [(width, height)] if not interlace else [
        ((width - x + dx - 1) // dx, (height - y + dy - 1) // dy) for x, y, dx, dy in _PASSES]
    # Each row is a filter byte (0 to 4) and its pixels, a pass's rows all of one length; the data
    # is inflated a piece at a time and must come to just the rows' size.
    segments, expected = [], 0  # (where a pass starts, where it ends, its rows' length)
    for w, h in passes:
        if w and h:
            stride = (w * bits + 7) // 8 + 1
            segments.append((expected, expected + h * stride, stride))
            expected += h * stride
    done = 0  # how much was inflated before the piece in hand
    inflating = zlib.decompressobj()
    compressed = b"".join(body for _, body in chunks[first:last + 1])
    while True:
        piece = inflating.decompress(compressed, INFLATED_AT_ONCE)
        if done + len(piece) > expected:
            raise NotAPicture("image data of another size")
        for begin, end, stride in segments:
            low, high = max(begin, done), min(end, done + len(piece))
            if low < high:
                first_row = begin + -(-(low - begin) // stride) * stride
                if first_row < high and max(piece[first_row - done:high - done:stride]) > 4:
                    raise NotAPicture("row filter")
        done += len(piece)
        compressed = inflating.unconsumed_tail
        if not compressed:
            break
    if done != expected or not inflating.eof or inflating.unused_data:
        raise NotAPicture("image data of another size")


# ---- JPEG -------------------------------------------------------------------------------------------

_FRAMES = set(range(0xC0, 0xD0)) - {0xC4, 0xC8, 0xCC}


def _jpeg(data):
    if data[:2] != b"\xff\xd8":
        raise NotAPicture("signature")
    at, framed, scanned = 2, False, False
    while True:
        if data[at] != 0xFF:
            raise NotAPicture("marker")
        while data[at] == 0xFF:
            at += 1
        marker = data[at]
        at += 1
        if marker == 0xD9:
            break
        if marker in (0xD8, 0x00) or 0xD0 <= marker <= 0xD7 or marker == 0x01:
            if marker in (0xD8, 0x00):
                raise NotAPicture("marker")
            continue
        length = struct.unpack(">H", data[at:at + 2])[0]
        if length < 2 or at + length > len(data):
            raise NotAPicture("cut short")
        if marker in _FRAMES:
            height, width = struct.unpack(">HH", data[at + 3:at + 7])
            if not width or not height or width * height > MAX_PIXELS:
                raise NotAPicture("size")
            framed = True
        at += length
        if marker == 0xDA:
            if not framed:
                raise NotAPicture("scan before its frame")
            scanned = True
            # The scan's data runs to the next marker that is no stuffed byte and no restart.
            while True:
                at = data.index(b"\xff", at)
                following = data[at + 1]
                if following == 0x00 or 0xD0 <= following <= 0xD7 or following == 0xFF:
                    at += 1 if following == 0xFF else 2
                    continue
                break
    if not scanned:
        raise NotAPicture("no image data")
    if at != len(data):
        raise NotAPicture("bytes after the end")


# ---- GIF --------------------------------------------------------------------------------------------

def _sub_blocks(data, at):
    while True:
        size = data[at]
        at += 1
        if not size:
            return at
        if at + size > len(data):
            raise NotAPicture("cut short")
        at += size


def _gif(data):
    if data[:6] not in (b"GIF87a", b"GIF89a"):
        raise NotAPicture("signature")
    width, height, flags = struct.unpack("<HHB", data[6:11])
    if not width or not height or width * height > MAX_PIXELS:
        raise NotAPicture("header")
    at = 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
    images = 0
    while True:
        block = data[at]
        at += 1
        if block == 0x3B:
            break
        if block == 0x21:
            at = _sub_blocks(data, at + 1)
        elif block == 0x2C:
            flags = data[at + 8]
            at += 9 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
            if not 2 <= data[at] <= 11:
                raise NotAPicture("code size")
            at = _sub_blocks(data, at + 1)
            images += 1
        else:
            raise NotAPicture("block")
    if not images:
        raise NotAPicture("no image data")
    if at != len(data):
        raise NotAPicture("bytes after the end")


# ---- WebP -------------------------------------------------------------------------------------------

def _webp(data):
    if data[:4] != b"RIFF" or data[8:12] != b"WEBP":
        raise NotAPicture("signature")
    if struct.unpack("<I", data[4:8])[0] != len(data) - 8:
        raise NotAPicture("size")
    at, names = 12, []
    while at < len(data):
        name, size = struct.unpack("<4sI", data[at:at + 8])
        body = data[at + 8:at + 8 + size]
        if len(body) != size:
            raise NotAPicture("cut short")
        if name == b"VP8 ":
            if len(body) < 10 or body[3:6] != b"\x9d\x01\x2a":
                raise NotAPicture("frame")
            width, height = (value & 0x3FFF for value in struct.unpack("<HH", body[6:10]))
        elif name == b"VP8L":
            if len(body) < 5 or body[0] != 0x2F:
                raise NotAPicture("frame")
            bits = int.from_bytes(body[1:5], "little")
            width, height = (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1
        elif name == b"VP8X":
            if len(body) < 10:
                raise NotAPicture("frame")
            width, height = int.from_bytes(body[4:7], "little") + 1, int.from_bytes(body[7:10], "little") + 1
        else:
            width = height = 1
        if width * height > MAX_PIXELS:
            raise NotAPicture("size")
        names.append(name)
        at += 8 + size + (size & 1)
    if at != len(data) or not names or names[0] not in (b"VP8 ", b"VP8L", b"VP8X"):
        raise NotAPicture("chunks")
    if not {b"VP8 ", b"VP8L", b"ANMF"} & set(names):
        raise NotAPicture("no image data")


# ---- decoding ---------------------------------------------------------------------------------------

def _decoded_by_ffmpeg(data, kind):
    """None when ffmpeg decodes the picture without a word (or is not there); else why not."""
    ffmpeg = shutil.which("ffmpeg")
    if ffmpeg is None:
        return None
    command = [ffmpeg, "-hide_banner", "-nostdin", "-loglevel", "error", "-f", DEMUXERS[kind], "-i", "pipe:0",
               "-f", "null", "-"]
    try:
        done = subprocess.run(command, input=data, capture_output=True, timeout=DECODE_SECONDS)
    except subprocess.TimeoutExpired:
        return "decoding took too long"
    except OSError:
        return None  # no ffmpeg to run after all: the structure was read above
    if done.returncode != 0 or done.stderr.strip():
        return "does not decode"
    return None
