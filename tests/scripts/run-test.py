"""scripts/run as a user meets it: stopped by a signal from elsewhere (not Ctrl-C in its terminal)
at any moment, while it installs, builds or runs the program, it leaves no process of its own
behind; every command that builds says so, shows the build's progress and builds its target in the
tests' build, and a build that fails ends the run saying so and where its log is; --help, an
unknown option and a wrong screen name (with the nearest names) are told, and the list given,
before anything is installed or built; without a
display the run says at once that it will walk headless and where the pictures go; a second run
whose ports or window state are taken stops before it builds and says so, and the first goes on as
it was; the program is started only once what answers on the ports is known to be this run's own
back end and nginx, once the live rooms play, and after --reset it forgets the session the back
end forgot; the headless walk leaves the window's state as it was. The script runs as it is, in a copy of the tree (with the
real screen table) whose install, build steps, program and walk are stand-ins.

    python3 tests/scripts/run-test.py      (ctest: scripts_run_test)
"""

import http.server
import json
import os
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BACKEND = ROOT / "tools" / "sample-backend"
SCREEN_TABLE = ROOT / "app" / "Navigation" / "ScreenNames.cpp"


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


def call(port, method, path, body=None, token=None):
    request = urllib.request.Request(f"http://127.0.0.1:{port}/api/v1{path}", method=method,
                                     data=None if body is None else json.dumps(body).encode())
    if token:
        request.add_header("Authorization", f"Bearer {token}")
    with urllib.request.urlopen(request, timeout=30) as reply:
        return json.loads(reply.read())


def processes_with(mark):
    """The processes whose environment holds the variable `mark` ("NAME=value"), of those whose
    environment may be read."""
    found = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                if mark.encode() in (entry / "environ").read_bytes().split(b"\0"):
                    found.append(int(entry.name))
            except OSError:
                pass
    return found


# The headless walk's stand-in: signs in with the sample account and comments, at the back end it is
# given, as the real walk writes there.
FAKE_WALK = f"""#!{sys.executable}
import json, sys, urllib.request
base = sys.argv[sys.argv.index("--base-url") + 1]
def call(path, body, token=None):
    request = urllib.request.Request(base + path, data=json.dumps(body).encode(), method="POST")
    if token:
        request.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(request, timeout=30) as reply:
        return json.loads(reply.read())
token = call("/auth/login", {{"phone": "13800138000", "password": "quenvaro2026"}})["data"]["token"]
sys.exit(call("/content/comments/1/comments", {{"content": "walked"}}, token)["code"])
"""

# The stand-ins of the install and of cmake. Told to stall ($ORV_TEST_STALL names the step), one
# starts a child in a process group of its own, as ninja runs each compiler, writes the child's pid
# into $ORV_TEST_STALLED and waits for it. cmake writes each call into $ORV_TEST_CALLS; its build
# prints ninja's progress lines, and waits for the file $ORV_TEST_BUILD_GATE when one is named. Told
# to fail ($ORV_TEST_FAIL names the step), the configure or the build says why and ends with 1.
STALL = """stall() {
  set -m
  sleep 600 &
  set +m
  echo "$!" > "$ORV_TEST_STALLED"
  wait
}
"""
INSTALL_DEPS = f"""#!/bin/bash
{STALL}
echo "install-deps" >> "$ORV_TEST_CALLS"
echo "[install-deps] everything is installed"
[ "${{ORV_TEST_STALL:-}}" = install ] && stall
exit 0
"""
CMAKE = f"""#!/bin/bash
{STALL}
echo "$*" >> "$ORV_TEST_CALLS"
case " $* " in
  *" --build "*)
    echo "[1/3] Building CXX object CMakeFiles/app.dir/app/main.cpp.o"
    [ "${{ORV_TEST_STALL:-}}" = build ] && stall
    if [ "${{ORV_TEST_FAIL:-}}" = build ]; then
      echo "app/main.cpp:1:1: error: the build's own words"
      echo "ninja: build stopped: subcommand failed."
      exit 1
    fi
    if [ -n "${{ORV_TEST_BUILD_GATE:-}}" ]; then
      while [ ! -e "$ORV_TEST_BUILD_GATE" ]; do sleep 0.05; done
    fi
    echo "[3/3] Linking CXX executable orvelanthrium" ;;
  *)
    [ "${{ORV_TEST_STALL:-}}" = configure ] && stall
    if [ "${{ORV_TEST_FAIL:-}}" = configure ]; then
      echo "CMake Error: the configure's own words"
      exit 1
    fi ;;
esac
exit 0
"""

NGINX = Path("/usr/sbin/nginx")
RTMP_MODULE = Path("/usr/lib/nginx/modules/ngx_rtmp_module.so")


class Squatter:
    """Another program on a port: an HTTP server that answers every request with a success of its
    own (and keeps what it was asked), or, without `http`, a listener that never answers."""

    def __init__(self, port, answers=True):
        self.asked = []
        if answers:
            asked = self.asked

            class Handler(http.server.BaseHTTPRequestHandler):
                def do_GET(self):
                    asked.append(f"GET {self.path}")
                    self.answer()

                def do_POST(self):
                    asked.append(f"POST {self.path}")
                    self.answer()

                def answer(self):
                    body = json.dumps({"code": 0, "msg": "ok", "data": {"run": "not yours", "token": "t"}}).encode()
                    self.send_response(200)
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)

                def log_message(self, *args):
                    pass

            self.server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
            threading.Thread(target=self.server.serve_forever, daemon=True).start()
            self.close = lambda: (self.server.shutdown(), self.server.server_close())
        else:
            self.listener = socket.create_server(("127.0.0.1", port))
            self.close = self.listener.close


class RunCheckTest(unittest.TestCase):
    """run_check.py, scripts/run's wait for its back end: a back end that takes a connection and ends
    before it answers (its state file is another's) ended first; it is no other program."""

    def test_a_back_end_that_ends_before_it_answers_did_not_start(self):
        listener = socket.create_server(("127.0.0.1", 0))
        port = listener.getsockname()[1]
        back_end = subprocess.Popen(["sleep", "600"])
        self.addCleanup(back_end.wait)
        self.addCleanup(back_end.kill)

        def end_at_the_first_connection():
            connection, _ = listener.accept()
            listener.close()
            back_end.kill()
            back_end.wait()
            connection.close()

        ending = threading.Thread(target=end_at_the_first_connection)
        ending.start()
        check = subprocess.run([sys.executable, str(BACKEND / "run_check.py"), str(port), str(back_end.pid)],
                               env=dict(os.environ, ORV_SAMPLE_RUN_TOKEN="ours"), timeout=120)
        ending.join()
        self.assertEqual(check.returncode, 4, "the back end ended first")


class RunScriptTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The back ends' pictures and test-pattern video, made by the first case's back end and
        # shared by the others (a run of its own makes them once for its build folder).
        cls.media = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.media.cleanup()

    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.kill_what_is_left)
        root = Path(self.folder.name)
        (root / "scripts").mkdir()
        for script in ("run", "build"):
            shutil.copy(ROOT / "scripts" / script, root / "scripts" / script)
        (root / "scripts" / "install-deps").write_text(INSTALL_DEPS)
        (root / "tools").mkdir()
        (root / "tools" / "sample-backend").symlink_to(BACKEND)
        (root / "app" / "Navigation").mkdir(parents=True)
        shutil.copy(SCREEN_TABLE, root / "app" / "Navigation" / "ScreenNames.cpp")
        stubs = root / "stubs"
        stubs.mkdir()
        (stubs / "cmake").write_text(CMAKE)
        (stubs / "cmake").chmod(0o755)
        # The program and the walk are the tests' build's; the run's own files go to build/run.
        program = root / "build" / "test" / "orvelanthrium"
        program.parent.mkdir(parents=True)
        (root / "build" / "run").mkdir()
        (root / "build" / "run" / "sample-backend-media").symlink_to(self.media.name)
        self.pid_file = root / "program.pid"
        # The program writes what it was started with (its arguments, then the account it is to
        # sign in with) before it says its pid.
        self.program_args = root / "program.args"
        program.write_text(f'#!/bin/sh\nprintf "%s\\n" "$@" "phone=${{ORV_SCREEN_PHONE:-}}" > "{self.program_args}"\n'
                           f'echo $$ > "{self.pid_file}"\nexec sleep 600\n')
        program.chmod(0o755)
        walk = root / "build" / "test" / "tools" / "main-walk" / "main-walk"
        walk.parent.mkdir(parents=True)
        walk.write_text(FAKE_WALK)
        walk.chmod(0o755)
        self.build = root / "build" / "run"
        self.root = root
        self.port = free_port()
        self.calls = root / "cmake-calls"
        self.stalled = root / "stalled.pid"
        # Every process the run starts inherits the mark, so that one left behind is found.
        mark_value = secrets.token_hex(8)
        self.mark = f"ORV_TEST_RUN_MARK={mark_value}"
        self.env = {"PATH": f"{stubs}:/usr/bin:/bin", "HOME": str(root), "DISPLAY": ":99",
                    "ORV_BACKEND_PORT": str(self.port), "ORV_RTMP_PORT": str(free_port()),
                    "PYTHONDONTWRITEBYTECODE": "1", "ORV_TEST_CALLS": str(self.calls),
                    "ORV_TEST_STALLED": str(self.stalled), "ORV_TEST_RUN_MARK": mark_value}

    def kill_what_is_left(self):
        """The last cleanup of a case, after the runs it started have been ended as a user ends them
        (a run killed outright cannot stop its nginx, whose environment no longer holds the mark once
        it has named its processes)."""
        for pid in processes_with(self.mark) if hasattr(self, "mark") else []:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        self.folder.cleanup()

    def start(self, *arguments, env=None):
        """scripts/run in the background; its output goes to a file of its own."""
        output = tempfile.TemporaryFile(mode="a+")
        script = subprocess.Popen(["bash", str(self.root / "scripts" / "run"), *arguments], env=env or self.env,
                                  cwd=self.root, stdout=output, stderr=subprocess.STDOUT)
        script.output = output
        self.addCleanup(self.end, script)
        return script

    @staticmethod
    def end(script):
        if script.poll() is None:
            script.send_signal(signal.SIGTERM)
            try:
                script.wait(60)
            except subprocess.TimeoutExpired:
                script.kill()
                script.wait()
        script.output.close()

    @staticmethod
    def said(script):
        script.output.seek(0)
        return script.output.read()

    def run_to_end(self, *arguments, env=None):
        """scripts/run to its end: its exit status and what it said."""
        script = self.start(*arguments, env=env)
        status = script.wait(300)
        return status, self.said(script)

    def wait_for_program(self):
        # A back end's first start draws its sample pictures before it serves.
        self.assertTrue(wait_for(lambda: self.pid_file.exists() and self.pid_file.read_text().strip(), timeout=180),
                        "the program started")
        return int(self.pid_file.read_text())

    def with_nginx(self):
        if not (NGINX.exists() and RTMP_MODULE.exists()):
            self.skipTest("nginx with its RTMP module is not installed (scripts/install-deps installs them)")
        return dict(self.env, PATH=self.env["PATH"] + ":/usr/sbin")

    def built(self):
        """Whether the run asked cmake to build."""
        return self.calls.exists() and "--build" in self.calls.read_text()

    def installed_or_configured(self):
        """Whether the run ran the install or cmake at all."""
        return self.calls.exists() and self.calls.read_text() != ""

    def headless_env(self):
        return {key: value for key, value in self.env.items() if key != "DISPLAY"}

    def left_behind(self):
        """The run's processes still there a moment after it ended (a process that was ended may
        take that moment to go): none, when the run stopped what it started."""
        wait_for(lambda: not processes_with(self.mark), timeout=10)
        return processes_with(self.mark)

    def test_sigterm_at_any_moment_leaves_no_process_of_the_run(self):
        # Stopped while it installs, configures, builds (a compiler in a group of its own, as ninja
        # runs them), or runs the program beside the back end and nginx.
        env = self.with_nginx() if NGINX.exists() and RTMP_MODULE.exists() else self.env
        for moment in ("install", "configure", "build", "program"):
            with self.subTest(moment):
                self.stalled.unlink(missing_ok=True)
                self.pid_file.unlink(missing_ok=True)
                script = self.start(env=dict(env, ORV_TEST_STALL=moment))
                if moment == "program":
                    self.wait_for_program()
                    self.assertTrue(listening(self.port), "the back end runs")
                else:
                    self.assertTrue(wait_for(lambda: self.stalled.exists() and self.stalled.read_text().strip()),
                                    f"the {moment} step runs: {self.said(script)}")
                script.send_signal(signal.SIGTERM)
                self.assertEqual(script.wait(60), 143, self.said(script))
                self.assertEqual(self.left_behind(), [], f"processes of the run left after it: {self.said(script)}")
                self.assertFalse(listening(self.port), "the back end ended")

    def test_every_command_that_builds_says_so_and_shows_the_builds_progress(self):
        # Each builds its target alone in the tests' build, configured as scripts/test configures
        # it (both through scripts/build), so that the program it starts is the one CI built.
        outputs = {}
        self.calls.unlink(missing_ok=True)
        window = self.start(env=self.env)
        self.wait_for_program()
        outputs["orvelanthrium"] = (self.said(window), self.calls.read_text())
        self.end(window)
        self.calls.unlink()
        walk = self.start(env=self.headless_env())
        self.assertEqual(walk.wait(300), 0, self.said(walk))
        outputs["main-walk"] = (self.said(walk), self.calls.read_text())
        test_build = self.root / "build" / "test"
        for target, (said, calls) in outputs.items():
            with self.subTest(target):
                self.assertIn(f"[run] building {target} in build/test, the tests' build", said)
                self.assertIn("[1/3] Building CXX object", said, "ninja's progress is shown")
                self.assertIn("[3/3] Linking CXX executable", said)
                configure, build = [line for line in calls.splitlines() if line != "install-deps"]
                self.assertIn(f"-B {test_build} -G Ninja -DCMAKE_BUILD_TYPE=Debug", configure)
                for flag in ("-DORV_SANITIZE=ON", "-DORV_TESTS=ON", "-DORV_UNITY=ON", "-DORV_WERROR=ON"):
                    self.assertIn(flag, configure.split())
                self.assertTrue(build.startswith(f"--build {test_build} -j "), build)
                self.assertTrue(build.endswith(f" --target {target}"), build)
        self.assertEqual((test_build / "build.log").read_text().splitlines()[-1],
                         "[3/3] Linking CXX executable orvelanthrium", "ninja's output is kept in the build's log")

    def test_help_and_an_unknown_option_answer_at_once(self):
        # Before anything is installed or built, with a display and without one: the usage, and an
        # option the run does not know (once handed to the program after the hour's build) told.
        for env in (self.env, self.headless_env()):
            for arguments, status in ((["--help"], 0), (["-h"], 0), (["--first-frame"], 2),
                                      (["tournaments", "--verbose"], 2)):
                with self.subTest(" ".join(arguments), display="DISPLAY" in env):
                    self.calls.unlink(missing_ok=True)
                    ran = subprocess.run(["bash", str(self.root / "scripts" / "run"), *arguments], env=env,
                                         cwd=self.root, capture_output=True, text=True, timeout=60)
                    self.assertEqual(ran.returncode, status, ran.stdout + ran.stderr)
                    usage = ran.stdout if status == 0 else ran.stderr
                    self.assertTrue(usage.startswith("usage: bash scripts/run [--reset] [SCREEN]")
                                    if status == 0 else usage.startswith(f'[run] unknown option "{arguments[-1]}"\n'
                                                                         "usage: bash scripts/run"), usage)
                    self.assertIn("bash scripts/run --list", usage)
                    self.assertFalse(self.installed_or_configured(), "nothing was installed or built")
                    self.assertFalse(self.pid_file.exists())

    def test_a_failed_build_ends_the_run_saying_so_and_where_its_log_is(self):
        # The build's own words are shown, and the run's last line says what failed and names the
        # log that holds them; nothing is started after it.
        test_build = self.root / "build" / "test"
        cases = [("build", "error: the build's own words",
                  f"[run] the build of orvelanthrium failed (its log: {test_build / 'build.log'})"),
                 ("configure", "CMake Error: the configure's own words",
                  f"[run] configuring the build failed: nothing was built (its log: {test_build / 'configure.log'})")]
        for step, words, last_line in cases:
            with self.subTest(step):
                status, said = self.run_to_end(env=dict(self.env, ORV_TEST_FAIL=step))
                self.assertEqual(status, 1, said)
                self.assertIn(words, said)
                self.assertEqual(said.rstrip("\n").splitlines()[-1], last_line)
                self.assertIn(words, (test_build / f"{step}.log").read_text())
                self.assertNotIn("[run] sample back end on", said)
                self.assertFalse(self.pid_file.exists(), "the program never started")

    def test_the_list_is_the_screen_tables_read_at_once(self):
        # Its names and titles alone on standard output, as the program's --list-screens prints
        # them (tests/app/Navigation holds the two to each other), and nothing installed or built.
        for env in (self.env, self.headless_env()):
            with self.subTest(display="DISPLAY" in env):
                self.calls.unlink(missing_ok=True)
                listed = subprocess.run(["bash", str(self.root / "scripts" / "run"), "--list"], env=env,
                                        cwd=self.root, capture_output=True, text=True, timeout=60)
                self.assertEqual(listed.returncode, 0, listed.stderr)
                self.assertEqual(listed.stderr, "")
                lines = listed.stdout.splitlines()
                self.assertGreater(len(lines), 100)
                self.assertEqual(lines[0], f"{'home':<24} 首页")
                self.assertIn(f"{'ai-tools-home':<24} AI 工具", lines, "a title with a space is whole")
                self.assertIn(f"{'profile-search':<24} 用户与内容搜索", lines, "an entry on two lines")
                self.assertFalse(self.installed_or_configured(), "nothing was installed or built")

    def test_a_wrong_screen_name_is_told_with_the_nearest_names_before_anything_is_installed(self):
        # (the name, what the run offers instead): a typo, a title, a name with a word more, and
        # one near no name at all; with a display and without one (where a right name is told that
        # it needs one).
        cases = [("profle", ["profile (我的)"]),
                 ("社区", ["community (社区)"]),
                 ("tournament-list", ["tournaments (赛事中心)", "tournament (赛事详情)"]),
                 ("qqqqqqqqqqqq", [])]
        for env in (self.env, self.headless_env()):
            for name, nearest in cases:
                with self.subTest(name, display="DISPLAY" in env):
                    self.calls.unlink(missing_ok=True)
                    status, said = self.run_to_end(name, env=env)
                    self.assertEqual(status, 2, said)
                    self.assertIn(f'[run] no screen is named "{name}"', said)
                    for offered in nearest:
                        self.assertIn(f"        {offered}\n", said)
                    if not nearest:
                        self.assertNotIn("the nearest names", said)
                    self.assertIn("bash scripts/run --list lists every name", said)
                    self.assertNotIn("xvfb-run", said, "no command that would build and then fail")
                    self.assertFalse(self.installed_or_configured(), "nothing was installed or built")
                    self.assertFalse(self.pid_file.exists())

    def test_without_a_display_the_run_says_at_once_what_it_will_do(self):
        # The walk's notice, with where its pictures go, before the install and the build; a
        # screen by name, that it needs a display, before anything is installed.
        status, said = self.run_to_end(env=self.headless_env())
        self.assertEqual(status, 0, said)
        notice = ("[run] no display (neither DISPLAY nor WAYLAND_DISPLAY is set): once built, the main job is walked "
                  "headless against the sample back end, and a picture of each step goes to build/run/snapshots")
        self.assertIn(notice, said)
        self.assertLess(said.index(notice), said.index("[install-deps]"))
        self.assertLess(said.index(notice), said.index("[run] building "))
        self.assertIn(f"[run] no display: walking the main job headless, a picture of each step in "
                      f"{self.build / 'snapshots'}", said)

        self.calls.unlink(missing_ok=True)
        status, said = self.run_to_end("post-detail", env=self.headless_env())
        self.assertEqual(status, 2, said)
        self.assertIn("[run] opening a screen needs a display", said)
        self.assertNotIn("walked headless", said)
        self.assertFalse(self.installed_or_configured(), "nothing was installed or built")

    def test_after_a_reset_the_program_forgets_its_session_and_a_screen_signs_in_anew(self):
        # The back end that starts again from its seed data forgot every session it gave: the
        # program is told to forget the one it kept, and a screen by name then signs the sample
        # account in, as on a first run. Without --reset the kept session stays.
        cases = [(["--reset", "post-detail"], ["--forget-session", "--screen", "post-detail", "phone=13800138000"]),
                 (["post-detail"], ["--screen", "post-detail", "phone=13800138000"]),
                 (["--reset"], ["--forget-session", "phone="]),
                 ([], ["phone="])]
        for arguments, started_with in cases:
            with self.subTest(" ".join(arguments)):
                self.pid_file.unlink(missing_ok=True)
                script = self.start(*arguments)
                self.wait_for_program()
                self.assertEqual(self.program_args.read_text().splitlines(), started_with)
                script.send_signal(signal.SIGTERM)
                self.assertEqual(script.wait(60), 143, self.said(script))

    def test_the_window_opens_once_every_live_room_on_the_air_plays(self):
        # In a build folder whose back end has not yet made the rooms' test-pattern video, the run
        # waits for it and says so: when the program starts, every room on the air plays.
        media = self.build / "sample-backend-media"
        media.unlink()
        media.mkdir()
        script = self.start()
        self.wait_for_program()
        rooms = [room for room in call(self.port, "GET", "/live/rooms?page_size=100")["data"] if room["status"] == 1]
        self.assertTrue(rooms)
        for room in rooms:
            with urllib.request.urlopen(room["hls_url"], timeout=30) as playlist:
                self.assertEqual(playlist.status, 200, room["title"])
        self.assertIn("[run] the sample back end is making the live rooms' test-pattern video", self.said(script))

    def test_a_second_run_on_taken_ports_stops_and_the_first_goes_on_as_it_was(self):
        first = self.start()
        program = self.wait_for_program()
        log = self.build / f"sample-backend-{self.port}.log"
        token = call(self.port, "POST", "/auth/login", {"phone": "13800138000", "password": "quenvaro2026"})["data"]["token"]
        logged = log.read_text()
        self.assertIn("POST /api/v1/auth/login 200", logged)

        # On the same ports; on ports of its own, while the first keeps the window's state.
        other_ports = dict(self.env, ORV_BACKEND_PORT=str(free_port()), ORV_RTMP_PORT=str(free_port()))
        cases = [(self.env, f"port {self.port} (the sample back end) is taken by another program"),
                 (other_ports, "the window's state (")]
        for env, why in cases:
            with self.subTest(why):
                self.calls.unlink(missing_ok=True)
                status, said = self.run_to_end(env=env)
                self.assertEqual(status, 1, said)
                self.assertIn(why, said)
                self.assertFalse(self.built(), "the second run stopped before it built")
                self.assertNotIn("[run] sample back end on", said)
                self.assertEqual(int(self.pid_file.read_text()), program, "no second program started")
                # The first run goes on: its program, its back end (with the same sessions) and its log.
                self.assertIsNone(first.poll())
                self.assertTrue(alive(program))
                self.assertEqual(call(self.port, "GET", "/user/profile", token=token)["code"], 0)
                self.assertTrue(log.read_text().startswith(logged), "the first run's log is whole")
                self.assertEqual(sorted(p.name for p in self.build.glob("sample-backend-*.log*")), [log.name])

    def test_the_program_starts_only_on_ports_this_run_holds(self):
        # Another program on the back end's port, answering as a back end would or not at all, and
        # one on the RTMP port, there before the run (which then stops before it builds) or taking
        # the port while the run builds: the run stops before the program (and the sample account's
        # password it is handed for a screen by name) is started; the other program was asked
        # nothing else.
        cases = [("the sample back end", self.port, True, self.env),
                 ("the sample back end", self.port, False, self.env)]
        if NGINX.exists() and RTMP_MODULE.exists():
            cases.append(("RTMP", int(self.env["ORV_RTMP_PORT"]), False, self.with_nginx()))
        gate = self.root / "build-gate"
        for what, port, answers, env in cases:
            for before_the_build in (True, False):
                with self.subTest(what, answers=answers, before_the_build=before_the_build):
                    self.calls.unlink(missing_ok=True)
                    gate.unlink(missing_ok=True)
                    if before_the_build:
                        squatter = Squatter(port, answers)
                        try:
                            status, said = self.run_to_end("tournaments", env=env)
                        finally:
                            squatter.close()
                        self.assertFalse(self.built(), "the run stopped before it built")
                    else:
                        script = self.start("tournaments", env=dict(env, ORV_TEST_BUILD_GATE=str(gate)))
                        self.assertTrue(wait_for(self.built), self.said(script))
                        squatter = Squatter(port, answers)
                        try:
                            gate.touch()
                            status, said = script.wait(300), self.said(script)
                        finally:
                            squatter.close()
                    self.assertEqual(status, 1, said)
                    self.assertIn(f"port {port} ({what}) is taken by another program", said)
                    self.assertNotIn("[emerg]", said, "nginx's own words stay in its log")
                    self.assertFalse(self.pid_file.exists(), "the program never started")
                    self.assertNotIn("[run] sample back end on", said)
                    self.assertEqual(squatter.asked, ["GET /health"] if answers and not before_the_build else [])

    def test_with_nginx_the_run_goes_live_on_its_own_rtmp_server(self):
        script = self.start(env=self.with_nginx())
        self.wait_for_program()
        self.assertIn(f"[run] RTMP server on rtmp://127.0.0.1:{self.env['ORV_RTMP_PORT']}/live", self.said(script))

    def test_the_headless_walk_leaves_the_windows_state_as_it_was(self):
        window_state = self.build / "sample-backend-state.sqlite"
        first = self.start()
        self.wait_for_program()
        call(self.port, "POST", "/auth/login", {"phone": "13800138000", "password": "quenvaro2026"})
        first.send_signal(signal.SIGTERM)
        self.assertEqual(first.wait(60), 143)
        kept = {path.name: path.read_bytes() for path in self.build.glob("sample-backend-state.sqlite*")}
        self.assertIn(window_state.name, kept)

        status, said = self.run_to_end(env=self.headless_env())
        self.assertEqual(status, 0, said)  # the walk signed in and commented at its own back end
        self.assertIn("walking the main job headless", said)
        self.assertEqual({path.name: path.read_bytes() for path in self.build.glob("sample-backend-state.sqlite*")},
                         kept)
        self.assertEqual(list(self.build.glob("walk-state-*")), [], "the walk's own state is removed after it")
        self.assertIn("POST /api/v1/content/comments/1/comments 200",
                      (self.build / f"walk-sample-backend-{self.port}.log").read_text())


if __name__ == "__main__":
    unittest.main()
