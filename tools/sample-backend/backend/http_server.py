"""The HTTP side: one handler for the API, the media files and the live socket's upgrade.

One log line per request: method, path (never the query), status. Bodies, tokens and passwords are
never logged.
"""

import heapq
import itertools
import mimetypes
import posixpath
import re
import socket
import sys
import threading
import time
import traceback
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import unquote, urlsplit

from . import fields, legacy, pictures
from .database import StateError
from .router import API_PREFIX, ApiError, Reply, Request, envelope

# The body of a form (an upload), on the routes that take one.
MAX_BODY_BYTES = 32 * 1024 * 1024
# The longest path (after its %-escapes) a request may name.
MAX_PATH_LENGTH = 2048
# The bytes a request's head may have, its request line and headers together: a longer one is
# answered 431 and closed once this much of it is in, and no more of it is read or held.
MAX_HEAD_BYTES = 16 * 1024
# Seconds a connection may sit without sending, and the connections served at once: a client that
# opens many and sends nothing cannot hold the server. Past the cap a newcomer takes the place of a
# connection of its own client address, or of an address holding at least two places more than its
# own: first of one waiting for a request (one that has sent none yet, or not all of its request
# line, the oldest first; then one kept open after its answers, the longest idle first); else, of
# another address (the one holding the most), of its oldest whose request is still coming in. The
# server closes that one. Only when none is so is a newcomer closed at once: a connection whose
# request is all in keeps its place until it is answered, and one address sending its requests
# slowly, or never finishing them, keeps no other out.
SOCKET_TIMEOUT = 30
MAX_CONNECTIONS = 64
# Seconds a request may take from its request line to the last byte of its body: one that sends its
# headers or body a byte at a time is answered 408 and closed then, so that slow senders cannot
# keep every place busy (the time-out above is for each read, which a byte at a time never meets).
REQUEST_DEADLINE = 30.0
# Live sockets leave MAX_CONNECTIONS for places of their own, so that however many of them clients
# open the API is still served: those without a sign-in and the signed-in ones each have their own,
# and a user holds at most MAX_SOCKETS_PER_USER; past these a newcomer is refused. The signed-in
# places are shared fairly: when they are all taken, a newcomer takes the place of the oldest
# socket of the user who holds the most, if that user holds at least two more than the newcomer's
# (that socket is closed with SOCKET_MOVED, and its client may come back later), so that a few
# accounts cannot keep everyone else out. A socket that sends nothing for LIVE_SOCKET_TIMEOUT
# seconds is closed (the app pings every 25 seconds).
MAX_ANONYMOUS_SOCKETS = 32
MAX_SIGNED_IN_SOCKETS = 64
MAX_SOCKETS_PER_USER = 4
LIVE_SOCKET_TIMEOUT = 60
SOCKET_MOVED = 1013  # "try again later": the client opens it again after a pause
DIGITS = re.compile(r"[0-9]+")
CONTENT_TYPES = {
    ".png": "image/png",
    ".jpg": "image/jpeg",
    ".m3u8": "application/vnd.apple.mpegurl",
    ".ts": "video/mp2t",
    ".mp4": "video/mp4",
}
_log_lock = threading.Lock()


def log(line):
    with _log_lock:
        sys.stderr.write(f"[sample-backend] {line}\n")
        sys.stderr.flush()


class BackEnd:
    """What the handler answers from: the route table, the state, the fixed routes and media."""

    def __init__(self, router, root_router, store, fixed_routes, media_dir):
        self.router = router
        self.root_router = root_router
        self.store = store
        self.fixed_routes = fixed_routes
        self.media_dir = Path(media_dir).resolve()
        self.live_socket = None  # set when the live socket can run (see live_socket.py)
        store.picture_names.update(pictures.referenced_names(store.tables, store.media("pictures/")))

    # ---- API ------------------------------------------------------------------------------------
    def answer_api(self, request, full_path):
        route, found = self.router.find(request.method, request.path)
        if route is None:
            fixed = legacy.find(self.fixed_routes, request.method, full_path)
            if fixed is not None:
                return Reply(fixed.status, fixed.payload(self.store.picture))
            if found or legacy.path_exists(self.fixed_routes, full_path):
                return _failure(ApiError(405, f"{request.method} is not allowed on {request.path}"))
            return _failure(ApiError(404, f"no route for {request.method} {request.path}"))
        request.params = found
        try:
            self._check_body(route, request)
            data = self._run(route, request)
        except ApiError as error:
            return _failure(error)
        if isinstance(data, Reply):
            return data
        return Reply(200, envelope(data))

    def answer_root(self, request):
        """Paths outside the API that a family answers; None when none does."""
        route, found = self.root_router.find(request.method, request.path)
        if route is None:
            return None
        request.params = found
        try:
            self._check_body(route, request)
            reply = self._run(route, request)
        except ApiError as error:
            return _failure(error)
        return reply if isinstance(reply, Reply) else Reply(200, envelope(reply))

    def _check_body(self, route, request):
        """Every text of a JSON body is bounded at the door (backend/fields.py), before anything
        is read or changed; a body of another kind (a form, an upload) is the handler's."""
        if request.body_bytes.lstrip()[:1] == b"{":
            fields.check(route, request.json, self.store)

    def body_limit(self, method, request_path, in_api, headers):
        """The bytes the body of a request may have, so that a body no route could take is refused
        before it is read: a form (multipart) up to MAX_BODY_BYTES on a route that takes one (an
        upload, which needs a sign-in, checked before), and None (refused) on any other route or
        path; any other body what the route's fields may hold (backend/fields.py)."""
        route, _ = (self.router if in_api else self.root_router).find(method, request_path)
        if headers.get("Content-Type", "").strip().lower().startswith("multipart/"):
            return MAX_BODY_BYTES if route is not None and route.form else None
        return min(MAX_BODY_BYTES, fields.body_limit(route) if route is not None else fields.JSON_BODY_BYTES)

    def refusal_before_body(self, request, full_path):
        """The 401 a request gets before its body is read (a path that needs a sign-in and has
        none, or a token that is sent but not valid); None when the body may be read."""
        in_api = full_path == API_PREFIX or full_path.startswith(API_PREFIX + "/")
        route, _ = (self.router if in_api else self.root_router).find(request.method, request.path)
        if route is None or route.auth == "none":
            return None
        try:
            with self.store.lock:
                self._authenticate(request, route.auth)
        except ApiError as error:
            return _failure(error)
        return None

    def _run(self, route, request):
        """The handler's answer. A request is one transaction, a read too: what it changed is
        saved before it is answered, and undone whole when its handler raises, whatever it raises,
        or when its save fails (503 with why). A handler that is not `locked` takes the store's
        lock itself, around what it reads and the write that ends it."""
        try:
            if not route.locked:
                with self.store.lock:
                    self._authenticate(request, route.auth)
                return route.handler(request, self.store)
            with self.store.writing():
                self._authenticate(request, route.auth)
                return route.handler(request, self.store)
        except StateError as error:
            raise ApiError(503, f"数据未能保存，请稍后再试（{error.reason}）") from error

    def _authenticate(self, request, mode):
        if mode == "none":
            return
        request.user, request.token_state = self.store.authenticate(request.bearer)
        if request.token_state == "invalid":
            raise ApiError(401, "登录已过期，请重新登录")
        if mode == "required" and request.user is None:
            raise ApiError(401, "请先登录")

    # ---- media ----------------------------------------------------------------------------------
    def media_file(self, relative):
        """The file under the media folder for /media/<relative>, drawing a picture on first use;
        None when there is no such file or the path leaves the folder. The path is read as the
        file system would (".", ".." and doubled slashes taken away) before it is looked at."""
        relative = posixpath.normpath("/" + relative).lstrip("/")
        if relative.startswith("pictures/") and relative.endswith(".png") and relative.count("/") == 1:
            name = relative[len("pictures/"):-4]
            if name not in self.store.picture_names:
                return None
            return pictures.ensure(self.media_dir / "pictures", name)
        candidate = (self.media_dir / relative).resolve()
        hidden = (self.media_dir / "hls-live").resolve()  # published streams are served by room id, never by key
        if self.media_dir not in candidate.parents or candidate == hidden or hidden in candidate.parents:
            return None
        return candidate if candidate.is_file() else None


def _failure(error):
    return Reply(error.status, envelope(code=error.code, msg=error.message))


class Handler(BaseHTTPRequestHandler):
    server_version = "SampleBackend/2.0"
    protocol_version = "HTTP/1.1"
    timeout = SOCKET_TIMEOUT

    @property
    def backend(self):
        return self.server.backend

    def _answer(self):
        # The request line arrives as Latin-1; clients that send raw UTF-8 instead of %-escapes
        # still mean UTF-8.
        split = urlsplit(self.path.encode("latin-1", "replace").decode("utf-8", "replace"))
        self.log_path = unquote(split.path)
        path = self.log_path
        try:
            if len(path) > MAX_PATH_LENGTH or any(ord(c) < 0x20 or c == "\x7f" for c in path):
                # A NUL or another control character, or a path longer than any of ours: no file
                # or route has such a name.
                self.log_path = "(a path that cannot be read)"
                self.close_connection = True
                self._send(Reply(400, envelope(code=400, msg="bad path"), headers={"Connection": "close"}))
                return
            if self._too_slow():
                return
            if path.startswith("/ws/") and self.headers.get("Upgrade", "").lower() == "websocket":
                if self._request_in():  # a socket lives on past its opening
                    self._upgrade(path)
                return
            in_api = path == API_PREFIX or path.startswith(API_PREFIX + "/")
            request_path = (path[len(API_PREFIX):] or "/") if in_api else path
            # Who asks is known before anything they send is read: a refused request's body is
            # never read, and the connection closes after the answer. So is a body whose end could
            # not be told from what follows it, or that no route here takes.
            refusal = self.backend.refusal_before_body(Request(self.command, request_path, split.query, self.headers, b""), path)
            size = 0
            if refusal is None:
                size, refusal = self._body_size()
            if refusal is None:
                limit = self.backend.body_limit(self.command, request_path, in_api, self.headers)
                if limit is None:
                    refusal = _failure(ApiError(415, "this path takes no form"))
                elif size > limit:
                    refusal = _failure(ApiError(413, "request body too large or malformed"))
            if refusal is not None:
                self.close_connection = True
                refusal.headers["Connection"] = "close"
                self._send(refusal)
                return
            if size and self.headers.get("Expect", "").strip().lower() == "100-continue" \
                    and self.request_version >= "HTTP/1.1":
                # Asked for only now: a request refused above is never asked for its body.
                self.send_response_only(100)
                self.end_headers()
            body = self.rfile.read(size) if size else b""
            if self._too_slow(body, size) or not self._request_in():
                return
            if path.startswith("/media/") and self.command in ("GET", "HEAD"):
                self._send_media(path[len("/media/"):])
            elif in_api:
                request = Request(self.command, request_path, split.query, self.headers, body)
                request.client = self.client_address[0]
                self._send(self.backend.answer_api(request, path))
            else:
                reply = self.backend.answer_root(Request(self.command, path, split.query, self.headers, body))
                self._send(reply or _failure(ApiError(404, f"no route for {self.command} {path}")))
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client went away; its line is logged already
        except Exception:  # a fault in a handler must not take the server down
            traceback.print_exc()
            self._send(Reply(500, envelope(code=500, msg="sample back end fault")))

    def _body_size(self):
        """(bytes, None): the size of the request's body by its Content-Length (0 without one); or
        (0, the refusal) of a body whose end cannot be told: one sent in chunks (413) or in
        another transfer coding (501), a Content-Length that is no plain decimal number (a sign,
        an underscore, another script's digits) or two that differ (400)."""
        codings = self.headers.get_all("Transfer-Encoding")
        if codings:
            if [coding.strip().lower() for coding in codings] == ["chunked"]:
                return 0, _failure(ApiError(413, "request body too large or malformed"))
            return 0, _failure(ApiError(501, "transfer coding not supported"))
        lengths = {value.strip(" \t") for value in self.headers.get_all("Content-Length") or ()}
        if len(lengths) > 1 or not all(DIGITS.fullmatch(value) for value in lengths):
            return 0, _failure(ApiError(400, "bad Content-Length"))
        length = next(iter(lengths), "0").lstrip("0") or "0"
        # More digits than any limit has: larger than any, and no number to convert.
        return (int(length) if len(length) <= 12 else MAX_BODY_BYTES + 1), None

    def _too_slow(self, body=b"", size=0):
        """Whether the request's head (and body) did not all come in time, or its body was cut short:
        it is then answered 408 and the connection closed, and nothing it sent is acted on."""
        if not self._deadline.passed and len(body) == size:
            return False
        self.close_connection = True
        self._send(Reply(408, envelope(code=408, msg="request not received in time"), headers={"Connection": "close"}))
        return True

    def _request_in(self):
        """The request is all in: from now on it is acted on, and its connection keeps its place
        until it is answered. False (and the connection closes unanswered, nothing acted on) when
        its place went to a newcomer while it came in."""
        self.server.deadlines.done(self._deadline)  # what the handler does takes its time
        if self.server.request_in():
            return True
        self.close_connection = True
        return False

    def _send(self, reply):
        # The line is written before the answer leaves, so the log keeps the order in which a
        # client saw its answers (a 401, then the renewal it caused).
        log(f"{self.command} {self.log_path} {reply.status}")
        body = reply.encoded()
        self.send_response(reply.status)
        if reply.body is not None:
            self.send_header("Content-Type", reply.content_type)
        for name, value in reply.headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def _send_media(self, relative):
        try:
            file = self.backend.media_file(relative)
        except (OSError, ValueError):
            # A name the file system cannot take (a part longer than its names may be).
            self._send(Reply(400, envelope(code=400, msg="bad path")))
            return
        if file is None:
            self._send(Reply(404, envelope(code=404, msg="no such file")))
            return
        content_type = CONTENT_TYPES.get(file.suffix) or mimetypes.guess_type(file.name)[0] or "application/octet-stream"
        self._send(Reply(200, file.read_bytes(), content_type, {"Cache-Control": "max-age=3600"}))

    def _upgrade(self, path):
        """Runs the socket to its end."""
        socket_side = self.backend.live_socket
        if socket_side is None:
            self._send(Reply(503, envelope(code=503, msg="live socket unavailable (python3-websockets missing)")))
            return
        log(f"{self.command} {path} {socket_side.serve(self, path)}")

    def handle_one_request(self):
        self.server.waiting_for_request()
        self._deadline = None
        try:
            super().handle_one_request()
        finally:
            if self._deadline is not None:
                self.server.deadlines.done(self._deadline)

    def parse_request(self):
        # The request line is in: the connection serves it, unless its place went to a newcomer. Its
        # head and body have REQUEST_DEADLINE seconds from now, and its head MAX_HEAD_BYTES.
        if not self.server.serving_request():
            self.close_connection = True
            return False
        self._deadline = self.server.deadlines.watch(self.connection, time.monotonic() + REQUEST_DEADLINE)
        reader = self.rfile
        self.rfile = _Head(reader, MAX_HEAD_BYTES - len(self.raw_requestline))
        try:
            return super().parse_request()
        except HeadTooLarge:
            self.close_connection = True
            self.log_path = "(a head past its bound)"
            self._send(Reply(431, envelope(code=431, msg="request head too large"), headers={"Connection": "close"}))
            return False
        finally:
            self.rfile = reader

    def handle_expect_100(self):
        # The 100 is sent once the request may send its body (_answer): one refused before that (a
        # 401, a body too large) is answered at once, its body never asked for.
        return True

    def log_message(self, format, *args):
        pass  # one line per request is written by _answer

    def log_error(self, format, *args):
        # A connection kept open that sends no further request times out: no request, no line.
        if format.startswith("Request timed out"):
            return
        log(format % args)

    do_GET = do_HEAD = do_POST = do_PUT = do_PATCH = do_DELETE = _answer


class HeadTooLarge(Exception):
    """A request's head is longer than MAX_HEAD_BYTES (no HTTPException: the standard handler
    answers those in a page of its own, not in the envelope)."""


class _Head:
    """The connection's reader as the standard parser reads the headers through it, a line at a
    time: past `left` bytes HeadTooLarge is raised, with at most one byte past them read."""

    def __init__(self, reader, left):
        self.reader, self.left = reader, left

    def readline(self, limit=-1):
        if self.left < 0:
            raise HeadTooLarge()
        line = self.reader.readline(self.left + 1 if limit < 0 else min(limit, self.left + 1))
        self.left -= len(line)
        if self.left < 0:
            raise HeadTooLarge()
        return line


class _Place:
    """The place a signed-in live socket holds: given back once, when its thread ends or when it is
    handed to another user's socket."""

    __slots__ = ("user_id", "given_back", "close")

    def __init__(self, user_id):
        self.user_id, self.given_back, self.close = user_id, False, None


class _Deadline:
    __slots__ = ("sock", "at", "passed", "done")

    def __init__(self, sock, at):
        self.sock, self.at, self.passed, self.done = sock, at, False, False


class Deadlines:
    """Connections whose request must be in by a time: one thread closes for reading those whose
    time passed (the handler's read then ends, and it answers 408)."""

    def __init__(self):
        self._waiting = []  # heap of (time, n, _Deadline)
        self._count = itertools.count()
        self._changed = threading.Condition()
        self._thread = None
        self._stopped = False

    def watch(self, sock, at):
        deadline = _Deadline(sock, at)
        with self._changed:
            heapq.heappush(self._waiting, (at, next(self._count), deadline))
            if self._thread is None:
                self._thread = threading.Thread(target=self._run, daemon=True, name="request-deadlines")
                self._thread.start()
            self._changed.notify()
        return deadline

    def done(self, deadline):
        deadline.done = True

    def stop(self):
        with self._changed:
            self._stopped = True
            self._changed.notify()

    def _run(self):
        while True:
            with self._changed:
                if self._stopped:
                    return
                while self._waiting and self._waiting[0][2].done:
                    heapq.heappop(self._waiting)
                if not self._waiting:
                    self._changed.wait()
                    continue
                at, _, deadline = self._waiting[0]
                left = at - time.monotonic()
                if left > 0:
                    self._changed.wait(left)
                    continue
                heapq.heappop(self._waiting)
                deadline.passed = True
            try:
                deadline.sock.shutdown(socket.SHUT_RD)
            except OSError:
                pass  # gone already


class _Connection:
    """An API connection's place: the client's address, the requests it has served, whether a
    request is coming in on it (its request line is, its head or body not all yet), and whether its
    place went to a newcomer."""

    __slots__ = ("sock", "address", "served", "coming_in", "handed_over")

    def __init__(self, sock, address):
        self.sock, self.address, self.served, self.coming_in, self.handed_over = sock, address, 0, False, False


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    # Connections the system keeps waiting to be taken: with the default of 5, a burst of clients
    # (a flood of requests) overflowed it and everyone's next connection waited a second or more to
    # be tried again.
    request_queue_size = 128

    def __init__(self, port):
        # Set before the port is bound: a server whose port is taken is closed by the base class.
        self.deadlines = Deadlines()
        super().__init__(("127.0.0.1", port), Handler)
        self.backend = None
        self.max_connections = MAX_CONNECTIONS
        self._anonymous_sockets = threading.BoundedSemaphore(MAX_ANONYMOUS_SOCKETS)
        self._places_of = {}  # user id -> the _Places of the user's live sockets, oldest first
        self._signed_in_open = 0
        self._sockets_lock = threading.Lock()
        self.live_socket_timeout = LIVE_SOCKET_TIMEOUT
        self._held = threading.local()  # how to give back the place the connection of this thread holds
        # The API connections holding a place, oldest first; those waiting for a request, in the
        # order they began to wait; and every connection by its socket until its thread takes it.
        self._placed = {}
        self._waiting = {}
        self._connections = {}
        self._places_lock = threading.Lock()

    def process_request(self, request, client_address):
        # Past the cap a newcomer takes the place of another connection (see MAX_CONNECTIONS), or,
        # when none may give it, is closed at once rather than given a thread.
        connection = _Connection(request, client_address[0])
        with self._places_lock:
            chosen = None
            if len(self._placed) >= self.max_connections:
                chosen = self._place_to_take(connection.address)
                if chosen is not None:
                    chosen.handed_over = True
                    del self._placed[chosen]
                    self._waiting.pop(chosen, None)
            if chosen is not None or len(self._placed) < self.max_connections:
                self._placed[connection] = None
                self._waiting[connection] = None
                self._connections[request] = connection
            else:
                connection = None
        if connection is None:
            self.shutdown_request(request)
            return
        if chosen is not None:
            try:
                chosen.sock.shutdown(socket.SHUT_RDWR)  # its thread reads the end and leaves
            except OSError:
                pass  # gone already
        try:
            super().process_request(request, client_address)
        except Exception:
            # No thread was started: its place is given back here. (A stop by Ctrl-C or a signal
            # while the thread starts is no Exception: the thread has its place and gives it back.)
            with self._places_lock:
                self._connections.pop(request, None)
            self._give_back(connection)
            raise

    def _place_to_take(self, address):
        """The connection whose place a newcomer from `address` takes (see MAX_CONNECTIONS; under
        the places' lock); None when none may give it."""
        held = {}
        for connection in self._placed:
            held[connection.address] = held.get(connection.address, 0) + 1
        mine = held.get(address, 0)
        waiting = [c for c in self._waiting if c.address == address or held[c.address] >= mine + 2]
        chosen = next((c for c in waiting if not c.served), None) or next(iter(waiting), None)
        if chosen is not None:
            return chosen
        for most in sorted(held, key=held.get, reverse=True):
            if held[most] < mine + 2:
                return None
            chosen = next((c for c in self._placed if c.address == most and c.coming_in), None)
            if chosen is not None:
                return chosen
        return None

    def _give_back(self, connection):
        with self._places_lock:
            self._placed.pop(connection, None)
            self._waiting.pop(connection, None)

    def process_request_thread(self, request, client_address):
        with self._places_lock:
            connection = self._held.connection = self._connections.pop(request)
        self._held.give_back = lambda: self._give_back(connection)  # noqa: E731
        try:
            super().process_request_thread(request, client_address)
        finally:
            self._held.give_back()  # nothing when its place went to a newcomer, who holds it now

    def waiting_for_request(self):
        """The calling thread's connection waits for its next request."""
        connection = self._held.connection
        with self._places_lock:
            if connection.served and not connection.handed_over:
                self._waiting[connection] = None

    def serving_request(self):
        """The calling thread's connection has its request line: False when its place went to a
        newcomer meanwhile (it is closed), else its request is coming in and it no longer waits."""
        connection = self._held.connection
        with self._places_lock:
            if connection.handed_over:
                return False
            self._waiting.pop(connection, None)
            connection.served += 1
            connection.coming_in = True
            return True

    def request_in(self):
        """The calling thread's connection has its whole request: False when its place went to a
        newcomer while it came in (it is closed, and nothing of it is acted on), else it keeps its
        place until it is answered."""
        connection = self._held.connection
        with self._places_lock:
            connection.coming_in = False
            return not connection.handed_over

    def move_to_live_sockets(self, user_id=None):
        """Moves the calling thread's connection, a live socket (of `user_id`, or without a
        sign-in), from the places of the API to those of such sockets: None once it has moved, or
        the refusal (status, why) when there is no place for it, keeping the place it has."""
        moved = None
        with self._sockets_lock:
            if user_id is None:
                if not self._anonymous_sockets.acquire(blocking=False):
                    return 503, "too many live sockets without a sign-in"
                give_back = self._anonymous_sockets.release
            else:
                holding = len(self._places_of.get(user_id, ()))
                if holding >= MAX_SOCKETS_PER_USER:
                    return 429, "too many live sockets of this user"
                if self._signed_in_open >= MAX_SIGNED_IN_SOCKETS:
                    moved = self._place_to_hand_over(holding)
                    if moved is None:
                        return 503, "too many live sockets"
                    self._leave_locked(moved)
                place = _Place(user_id)
                self._places_of.setdefault(user_id, []).append(place)
                self._signed_in_open += 1
                give_back = lambda: self._leave(place)  # noqa: E731
        self._held.give_back()
        self._held.give_back = give_back
        self._held.place = place if user_id is not None else None
        if moved is not None:
            moved.close(SOCKET_MOVED, "place given to another user")
        return None

    def closes_with(self, close):
        """Tells how to close the calling thread's signed-in live socket, should its place be
        handed to another user's: `close(code, reason)`."""
        place = getattr(self._held, "place", None)
        if place is not None:
            place.close = close

    def _place_to_hand_over(self, holding):
        """The oldest closable place of the user holding the most, when that user holds at least
        two more than `holding`; None otherwise."""
        most = max(self._places_of.values(), key=len, default=[])
        if len(most) < holding + 2:
            return None
        return next((place for place in most if place.close is not None), None)

    def _leave(self, place):
        with self._sockets_lock:
            self._leave_locked(place)

    def _leave_locked(self, place):
        if place.given_back:
            return  # handed over to another user's socket already
        place.given_back = True
        places = self._places_of[place.user_id]
        places.remove(place)
        if not places:
            del self._places_of[place.user_id]
        self._signed_in_open -= 1

    def server_close(self):
        self.deadlines.stop()
        super().server_close()

    def handle_error(self, request, client_address):
        """A client that goes away mid-connection (a player stopped, a program closed) is its own
        business: only other errors are printed, with their traceback."""
        if isinstance(sys.exc_info()[1], (ConnectionResetError, BrokenPipeError)):
            return
        super().handle_error(request, client_address)

    @property
    def base_url(self):
        host, port = self.server_address[:2]
        return f"http://{host}:{port}"
