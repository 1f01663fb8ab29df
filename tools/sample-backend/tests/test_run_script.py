"""scripts/run stopped by a signal from elsewhere (not Ctrl-C in its terminal) ends what it started:
the program and the sample back end. The script runs as it is, in a copy of the tree whose build
steps and program are stand-ins."""

import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parents[1]
ROOT = HERE.parents[1]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def listening(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A child of ours that ended but was not yet reaped is a zombie: gone for this purpose.
    try:
        return Path(f"/proc/{pid}/stat").read_text().split(") ", 1)[1][0] != "Z"
    except OSError:
        return False


def wait_for(condition, timeout=60.0):
    """Waits, bounded, for something another process does."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


class RunScriptTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        root = Path(self.folder.name)
        (root / "scripts").mkdir()
        shutil.copy(ROOT / "scripts" / "run", root / "scripts" / "run")
        (root / "scripts" / "install-deps").write_text("true\n")
        (root / "tools").mkdir()
        (root / "tools" / "sample-backend").symlink_to(HERE)
        stubs = root / "stubs"
        stubs.mkdir()
        (stubs / "cmake").write_text("#!/bin/sh\nexit 0\n")
        (stubs / "cmake").chmod(0o755)
        program = root / "build" / "run" / "orvelanthrium"
        program.parent.mkdir(parents=True)
        self.pid_file = root / "program.pid"
        program.write_text(f'#!/bin/sh\necho $$ > "{self.pid_file}"\nexec sleep 600\n')
        program.chmod(0o755)
        self.root = root
        self.port = free_port()
        self.env = {"PATH": f"{stubs}:/usr/bin:/bin", "HOME": str(root), "DISPLAY": ":99",
                    "ORV_BACKEND_PORT": str(self.port), "ORV_RTMP_PORT": str(free_port()),
                    "PYTHONDONTWRITEBYTECODE": "1"}

    def tearDown(self):
        if self.pid_file.exists():
            pid = int(self.pid_file.read_text() or 0)
            if pid and alive(pid):
                os.kill(pid, signal.SIGKILL)
        self.folder.cleanup()

    def test_sigterm_ends_the_program_and_the_back_end(self):
        script = subprocess.Popen(["bash", str(self.root / "scripts" / "run")], env=self.env, cwd=self.root,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self.assertTrue(wait_for(lambda: self.pid_file.exists() and self.pid_file.read_text().strip()),
                            "the program started")
            program = int(self.pid_file.read_text())
            self.assertTrue(listening(self.port), "the back end runs")
            script.send_signal(signal.SIGTERM)
            self.assertEqual(script.wait(60), 143)
            self.assertTrue(wait_for(lambda: not alive(program)), "the program ended")
            self.assertTrue(wait_for(lambda: not listening(self.port)), "the back end ended")
        finally:
            if script.poll() is None:
                script.kill()
                script.wait()


if __name__ == "__main__":
    unittest.main()
