"""Test-pattern video for the live rooms, made once with Debian's ffmpeg program and served as HLS.

Each pattern is a short loop of equal segments (seg0.ts ...); `live_playlist` turns it into an
endless live playlist that slides with the clock and wraps around with a discontinuity, and
`vod_playlist` into a plain recording for replays.
"""

import shutil
import subprocess
import threading
from pathlib import Path

from .http_server import log

SEGMENT_SECONDS = 2
SEGMENTS = 6
WINDOW = 3
_lock = threading.Lock()


def segments_ready(folder):
    return all((Path(folder) / f"seg{n}.ts").is_file() for n in range(SEGMENTS))


def make_pattern(folder, source, tone_hz):
    """Draws `source` (an ffmpeg lavfi source such as "testsrc2") with a sine tone into `folder`,
    unless it is there already. Returns whether the segments exist afterwards."""
    folder = Path(folder)
    with _lock:
        if segments_ready(folder):
            return True
        ffmpeg = shutil.which("ffmpeg")
        if ffmpeg is None:
            return False
        partial = folder.with_name(folder.name + ".part")
        shutil.rmtree(partial, ignore_errors=True)
        partial.mkdir(parents=True)
        seconds = SEGMENT_SECONDS * SEGMENTS
        command = [ffmpeg, "-hide_banner", "-loglevel", "error", "-nostdin",
                   "-f", "lavfi", "-i", f"{source}=size=640x360:rate=25",
                   "-f", "lavfi", "-i", f"sine=frequency={tone_hz}:sample_rate=44100",
                   "-t", str(seconds), "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                   "-g", str(25 * SEGMENT_SECONDS), "-keyint_min", str(25 * SEGMENT_SECONDS), "-sc_threshold", "0",
                   "-c:a", "aac", "-b:a", "64k", "-f", "hls", "-hls_time", str(SEGMENT_SECONDS),
                   "-hls_playlist_type", "vod", "-hls_segment_filename", str(partial / "seg%d.ts"),
                   str(partial / "made.m3u8")]
        try:
            done = subprocess.run(command, capture_output=True, timeout=120)
        except (OSError, subprocess.TimeoutExpired) as error:
            log(f"ffmpeg could not make the {source} pattern: {error}")
            return False
        if done.returncode != 0 or not segments_ready(partial):
            log(f"ffmpeg could not make the {source} pattern: {done.stderr.decode(errors='replace')[-300:]}")
            shutil.rmtree(partial, ignore_errors=True)
            return False
        shutil.rmtree(folder, ignore_errors=True)
        partial.replace(folder)
        return True


def live_playlist(now):
    """A live playlist of WINDOW segments that moves one segment every SEGMENT_SECONDS."""
    sequence = int(now // SEGMENT_SECONDS)
    lines = ["#EXTM3U", "#EXT-X-VERSION:3", f"#EXT-X-TARGETDURATION:{SEGMENT_SECONDS}",
             f"#EXT-X-MEDIA-SEQUENCE:{sequence}", f"#EXT-X-DISCONTINUITY-SEQUENCE:{sequence // SEGMENTS}"]
    for number in range(sequence, sequence + WINDOW):
        if number % SEGMENTS == 0 and number != sequence:
            lines.append("#EXT-X-DISCONTINUITY")
        lines += [f"#EXTINF:{SEGMENT_SECONDS:.3f},", f"seg{number % SEGMENTS}.ts"]
    return "\n".join(lines) + "\n"


def vod_playlist():
    lines = ["#EXTM3U", "#EXT-X-VERSION:3", f"#EXT-X-TARGETDURATION:{SEGMENT_SECONDS}",
             "#EXT-X-MEDIA-SEQUENCE:0", "#EXT-X-PLAYLIST-TYPE:VOD"]
    for number in range(SEGMENTS):
        lines += [f"#EXTINF:{SEGMENT_SECONDS:.3f},", f"seg{number}.ts"]
    return "\n".join(lines + ["#EXT-X-ENDLIST"]) + "\n"
