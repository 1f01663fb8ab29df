"""The live test pattern joins up: moving a loop's segments on by whole loops keeps every clock and
continuity counter going forward, so a player sees one endless stream."""

import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from backend import video  # noqa: E402


def stream_facts(segment):
    """Per PID: first and last PTS, the continuity counters in order; and every PCR."""
    facts, pcrs = {}, []
    for start, pid, control in video._packets(segment):
        entry = facts.setdefault(pid, {"pts": [], "counters": []})
        if control & 0x01:
            entry["counters"].append(segment[start + 3] & 0x0F)
        at = start + 4
        if control & 0x02:
            length = segment[at]
            if length and segment[at + 1] & 0x10:
                pcrs.append((segment[at + 2] << 25) | (segment[at + 3] << 17) | (segment[at + 4] << 9) |
                            (segment[at + 5] << 1) | (segment[at + 6] >> 7))
            at += 1 + length
        if control & 0x01 and segment[start + 1] & 0x40 and segment[at:at + 3] == b"\x00\x00\x01" \
                and segment[at + 7] >> 6:
            entry["pts"].append(video._read_timestamp(segment, at + 9))
    return facts, pcrs


@unittest.skipUnless(shutil.which("ffmpeg"), "ffmpeg is not installed")
class LiveLoopTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp()) / "testsrc2"
        assert video.make_pattern(cls.folder, "testsrc2", 440)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder.parent, ignore_errors=True)

    def test_the_join_between_loops_runs_forward(self):
        last = video.live_segment(self.folder, video.SEGMENTS - 1)
        first_of_next = video.live_segment(self.folder, video.SEGMENTS)
        before, pcrs_before = stream_facts(last)
        after, pcrs_after = stream_facts(first_of_next)
        self.assertLess(max(pcrs_before), min(pcrs_after))
        for pid, facts in before.items():
            if facts["pts"] and after[pid]["pts"]:
                gap = min(after[pid]["pts"]) - max(facts["pts"])
                self.assertGreater(gap, 0, f"PID {pid}")
                self.assertLess(gap, video.CLOCK, f"PID {pid}")  # under a second: no hole either
            if facts["counters"] and after[pid]["counters"]:
                self.assertEqual((facts["counters"][-1] + 1) % 16, after[pid]["counters"][0], f"PID {pid}")

    def test_a_segment_is_the_loops_own_moved_on_by_whole_loops(self):
        plain, _ = stream_facts((self.folder / "seg2.ts").read_bytes())
        moved, _ = stream_facts(video.live_segment(self.folder, 2 + 3 * video.SEGMENTS))
        loop = video.SEGMENTS * video.SEGMENT_SECONDS * video.CLOCK
        for pid, facts in plain.items():
            self.assertEqual([p + 3 * loop for p in facts["pts"]], moved[pid]["pts"])

    def test_live_playlist_slides_with_time(self):
        self.assertIn("#EXT-X-MEDIA-SEQUENCE:0\n", video.live_playlist(0.5))
        later = video.live_playlist(video.SEGMENT_SECONDS * 7 + 0.1)
        self.assertIn("#EXT-X-MEDIA-SEQUENCE:7\n", later)
        self.assertEqual([line for line in later.splitlines() if line.endswith(".ts")],
                         ["live7.ts", "live8.ts", "live9.ts"])
        self.assertNotIn("#EXT-X-ENDLIST", later)


@unittest.skipUnless(shutil.which("ffmpeg"), "ffmpeg is not installed")
class StoppedServerTest(unittest.TestCase):
    def test_a_back_end_stopped_while_it_makes_its_video_leaves_no_encoder_writing(self):
        """The back end makes its live video at its first start; stopped meanwhile (a test's end),
        it ends the encoder first, and nothing writes into its media folder afterwards."""
        folder = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        server = subprocess.Popen([sys.executable, str(Path(__file__).resolve().parents[1] / "server.py"),
                                   "--port", "0", "--media", str(folder / "media"), "--state", str(folder / "s.sqlite")],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.addCleanup(server.stdout.close)
        server.stdout.readline()

        def encoders():
            found = subprocess.run(["pgrep", "-f", f"ffmpeg.*{folder}"], capture_output=True, text=True)
            return found.stdout.split()

        # The encoder starts a moment after the back end answers: wait for it, bounded.
        for _ in range(600):
            if encoders():
                break
            time.sleep(0.05)
        else:
            server.terminate()
            server.wait(30)
            self.skipTest("the video was made before the back end could be stopped")
        server.terminate()
        server.wait(30)
        self.assertEqual(encoders(), [], "no encoder outlives its back end")


if __name__ == "__main__":
    unittest.main()
