"""Test-pattern video for the live rooms, made once with Debian's ffmpeg program and served as HLS.

Each pattern is a short loop of equal segments (seg0.ts ...). `live_playlist` turns it into an
endless live playlist that slides with the clock: its segment n is segment n mod SEGMENTS of the
loop with every timestamp moved on by the loops already played (`live_segment`), so the stream
runs on without a jump back in time. `vod_playlist` serves the loop once, for replays.
"""

import contextlib
import fcntl
import os
import shutil
import subprocess
import threading
from pathlib import Path

from .http_server import log

SEGMENT_SECONDS = 2
SEGMENTS = 6
WINDOW = 3
_lock = threading.Lock()
# The encoder at work, if any (at most one: `_lock` is held while it runs).
_encoder = None
_encoder_lock = threading.Lock()


def stop_making():
    """Ends the encoder at work and waits for it, so that nothing writes into the media folder once
    the back end has stopped (its .part folder is left to the next start, which clears it)."""
    with _encoder_lock:
        if _encoder is not None and _encoder.poll() is None:
            _encoder.kill()
            _encoder.wait()


def segments_ready(folder):
    return all((Path(folder) / f"seg{n}.ts").is_file() for n in range(SEGMENTS))


@contextlib.contextmanager
def _making(folder):
    """Several back ends may share the media folder (a test run starts many at once): one makes a
    pattern while the others wait for it, rather than each encoding its own copy."""
    folder.parent.mkdir(parents=True, exist_ok=True)
    with open(folder.parent / f".{folder.name}.lock", "a") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        yield


def make_pattern(folder, source, tone_hz):
    """Draws `source` (an ffmpeg lavfi source such as "testsrc2") with a sine tone into `folder`,
    unless it is there already. Returns whether the segments exist afterwards."""
    folder = Path(folder)
    with _lock, _making(folder):
        if segments_ready(folder):
            return True
        ffmpeg = shutil.which("ffmpeg")
        if ffmpeg is None:
            return False
        # Several back ends may share the media folder: each makes its own copy, then renames.
        partial = folder.with_name(f"{folder.name}.{os.getpid()}.part")
        shutil.rmtree(partial, ignore_errors=True)
        partial.mkdir(parents=True)
        seconds = SEGMENT_SECONDS * SEGMENTS
        command = [ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin",
                   "-f", "lavfi", "-i", f"{source}=size=640x360:rate=25",
                   # 32 kHz, one frame short of the loop: with the encoder's own leading frame the
                   # sound is exactly 375 frames of 1024 samples, 12 s, so the loop joins up.
                   "-f", "lavfi", "-i", f"sine=frequency={tone_hz}:sample_rate=32000",
                   "-af", f"atrim=end_sample={32000 * SEGMENT_SECONDS * SEGMENTS - 1024}",
                   "-t", str(seconds), "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                   "-g", str(25 * SEGMENT_SECONDS), "-keyint_min", str(25 * SEGMENT_SECONDS), "-sc_threshold", "0",
                   "-c:a", "aac", "-b:a", "64k", "-f", "hls", "-hls_time", str(SEGMENT_SECONDS),
                   "-hls_playlist_type", "vod", "-hls_segment_filename", str(partial / "seg%d.ts"),
                   str(partial / "made.m3u8")]
        global _encoder
        try:
            with _encoder_lock:
                _encoder = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            try:
                _, errors = _encoder.communicate(timeout=120)
            except subprocess.TimeoutExpired as error:
                _encoder.kill()
                _encoder.communicate()
                log(f"ffmpeg could not make the {source} pattern: {error}")
                return False
        except OSError as error:
            log(f"ffmpeg could not make the {source} pattern: {error}")
            return False
        finally:
            with _encoder_lock:
                returncode = _encoder.returncode if _encoder is not None else None
                _encoder = None
        if returncode != 0 or not segments_ready(partial):
            log(f"ffmpeg could not make the {source} pattern: {errors.decode(errors='replace')[-300:]}")
            shutil.rmtree(partial, ignore_errors=True)
            return False
        try:
            partial.rename(folder)
        except OSError:  # another back end finished first
            shutil.rmtree(partial, ignore_errors=True)
        return segments_ready(folder)


def live_playlist(seconds_running):
    """A live playlist of WINDOW segments that moves on one segment every SEGMENT_SECONDS."""
    sequence = int(seconds_running // SEGMENT_SECONDS)
    lines = ["#EXTM3U", "#EXT-X-VERSION:3", f"#EXT-X-TARGETDURATION:{SEGMENT_SECONDS}",
             f"#EXT-X-MEDIA-SEQUENCE:{sequence}"]
    for number in range(sequence, sequence + WINDOW):
        lines += [f"#EXTINF:{SEGMENT_SECONDS:.3f},", f"live{number}.ts"]
    return "\n".join(lines) + "\n"


# ---- moving the timestamps of an MPEG transport stream ----------------------------------------------

PACKET = 188
CLOCK = 90000
WRAP = 1 << 33


def _read_timestamp(data, at):
    return (((data[at] >> 1) & 0x07) << 30) | (data[at + 1] << 22) | ((data[at + 2] >> 1) << 15) | \
        (data[at + 3] << 7) | (data[at + 4] >> 1)


def _write_timestamp(data, at, value):
    prefix = data[at] & 0xF0
    data[at] = prefix | (((value >> 30) & 0x07) << 1) | 1
    data[at + 1] = (value >> 22) & 0xFF
    data[at + 2] = (((value >> 15) & 0x7F) << 1) | 1
    data[at + 3] = (value >> 7) & 0xFF
    data[at + 4] = ((value & 0x7F) << 1) | 1


def _packets(data):
    for start in range(0, len(data) - PACKET + 1, PACKET):
        if data[start] == 0x47:
            yield start, ((data[start + 1] & 0x1F) << 8) | data[start + 2], (data[start + 3] >> 4) & 0x03


def payload_counts(segments):
    """Packets carrying payload per PID over the whole loop (their continuity counters go round
    by this much every loop)."""
    counts = {}
    for segment in segments:
        for _, pid, control in _packets(segment):
            if control & 0x01:
                counts[pid] = counts.get(pid, 0) + 1
    return counts


def shift_timestamps(segment, ticks, counter_steps=None):
    """The transport stream `segment` with every PCR, PTS and DTS moved on by `ticks` (90 kHz),
    and the continuity counter of each PID in `counter_steps` moved on by that many packets."""
    data = bytearray(segment)
    for start, pid, control in _packets(data):
        if counter_steps and control & 0x01 and pid in counter_steps:
            counter = ((data[start + 3] & 0x0F) + counter_steps[pid]) % 16
            data[start + 3] = (data[start + 3] & 0xF0) | counter
        payload_start = bool(data[start + 1] & 0x40)
        at = start + 4
        if control & 0x02:
            length = data[at]
            if length and data[at + 1] & 0x10 and length >= 7:
                base = (data[at + 2] << 25) | (data[at + 3] << 17) | (data[at + 4] << 9) | \
                       (data[at + 5] << 1) | (data[at + 6] >> 7)
                base = (base + ticks) % WRAP
                data[at + 2] = (base >> 25) & 0xFF
                data[at + 3] = (base >> 17) & 0xFF
                data[at + 4] = (base >> 9) & 0xFF
                data[at + 5] = (base >> 1) & 0xFF
                data[at + 6] = ((base & 0x01) << 7) | (data[at + 6] & 0x7F)
            at += 1 + length
        if not (control & 0x01) or not payload_start or at + 14 > start + PACKET:
            continue
        if data[at:at + 3] != b"\x00\x00\x01":
            continue  # tables (PAT, PMT) carry no timestamps
        flags = data[at + 7] >> 6
        if flags & 0x02:
            _write_timestamp(data, at + 9, (_read_timestamp(data, at + 9) + ticks) % WRAP)
        if flags == 0x03 and at + 19 <= start + PACKET:
            _write_timestamp(data, at + 14, (_read_timestamp(data, at + 14) + ticks) % WRAP)
    return bytes(data)


_loop_counts = {}


def live_segment(folder, number):
    """Live segment `number`: the loop's segment number mod SEGMENTS, moved on by the loops before it."""
    folder = Path(folder)
    if not segments_ready(folder):
        return None
    with _lock:
        if folder not in _loop_counts:
            _loop_counts[folder] = payload_counts((folder / f"seg{n}.ts").read_bytes() for n in range(SEGMENTS))
        counts = _loop_counts[folder]
    loops, index = divmod(number, SEGMENTS)
    steps = {pid: (loops * count) % 16 for pid, count in counts.items()}
    return shift_timestamps((folder / f"seg{index}.ts").read_bytes(), loops * SEGMENTS * SEGMENT_SECONDS * CLOCK, steps)


def vod_playlist():
    lines = ["#EXTM3U", "#EXT-X-VERSION:3", f"#EXT-X-TARGETDURATION:{SEGMENT_SECONDS}",
             "#EXT-X-MEDIA-SEQUENCE:0", "#EXT-X-PLAYLIST-TYPE:VOD"]
    for number in range(SEGMENTS):
        lines += [f"#EXTINF:{SEGMENT_SECONDS:.3f},", f"seg{number}.ts"]
    return "\n".join(lines + ["#EXT-X-ENDLIST"]) + "\n"
