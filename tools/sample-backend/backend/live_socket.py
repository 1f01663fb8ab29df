"""The live-room WebSocket, /ws/live/<room id>, on the same port as the API.

The HTTP handler hands an upgrade request here; the WebSocket protocol itself (handshake checks,
framing, masking, close) is python3-websockets' own sans-I/O connection, read from the handler's
thread. Every connection belongs to one room. What the socket says is the live family's business:
it sets `on_open` and `on_frame` and calls `send_to_room`.

A socket costs only itself: what is sent to it (messages, pongs, its close) is put in its own queue,
which a writer thread of its own sends, so that no sender ever waits for a client to read, nor for
another socket. A client that reads slower than it is sent to lets its queue grow to MAX_QUEUED
bytes; past them it is closed at once, what was queued dropped.
"""

import collections
import http
import json
import re
import socket
import threading

from .http_server import log
from .router import bearer_token
from .store import token_digest

try:
    from websockets.frames import Opcode
    from websockets.http11 import Request as HandshakeRequest
    try:
        from websockets.server import ServerProtocol as ServerConnection
    except ImportError:
        from websockets.server import ServerConnection
    AVAILABLE = True
except ImportError:  # without python3-websockets the API still runs; the socket answers 503
    AVAILABLE = False

PATH = re.compile(r"^/ws/live/(-?[0-9]+)/?$")
MAX_FRAME = 64 * 1024
# The bytes a socket's queue holds for a client that does not read them (some thousands of danmaku).
MAX_QUEUED = 256 * 1024
# The close code of a signed-in socket whose session ended (signed out, or its password changed or
# reset elsewhere).
SESSION_ENDED = 4001


class Connection:
    """One open socket: who is on it (the user, and the session it was opened in), and what is to be
    sent to it. A lock keeps senders from interleaving frames; it is held only to frame a message
    and queue it, never while a client reads."""

    def __init__(self, protocol, sock, room_id, user, session=None):
        self.protocol = protocol
        self.sock = sock
        self.room_id = room_id
        self.user = user
        self.session = session  # the digest of the session's access token, as Store.session_user follows it
        self.lock = threading.Lock()
        self.open = True
        self.fragments = None  # the frames so far of a message sent in several (None between messages)
        self._queue = collections.deque()  # bytes to send; b"" ends the stream (after the close)
        self._queued = 0
        self._ready = threading.Condition(self.lock)
        self._finished = False  # nothing more will be queued: the writer sends what is and ends
        self.dropped = False  # closed because its client did not read what it was sent
        self._writer = None

    def start_writing(self):
        self._writer = threading.Thread(target=self._write, daemon=True, name="live-socket-writer")
        self._writer.start()

    def _queue_output(self):
        """Queues what the protocol has to send (under the lock); a client that lets MAX_QUEUED
        bytes wait is dropped."""
        for chunk in self.protocol.data_to_send():
            self._queue.append(chunk)
            self._queued += len(chunk)
        if self._queued > MAX_QUEUED:
            self.dropped = True
            self._end()
        self._ready.notify()

    def _end(self):
        """Closes the connection at once, what is queued dropped (under the lock): its reader and
        a write under way end."""
        self.open, self._finished = False, True
        self._queue.clear()
        self._queued = 0
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass  # gone already

    def _write(self):
        while True:
            with self.lock:
                while not self._queue and not self._finished:
                    self._ready.wait()
                if not self._queue:
                    return
                chunks = list(self._queue)
                self._queue.clear()
                self._queued = 0
            try:
                for chunk in chunks:
                    if chunk:
                        self.sock.sendall(chunk)
                    else:
                        self.sock.shutdown(socket.SHUT_WR)  # the close was sent: the stream ends
            except OSError:  # the client went away, or did not read within the socket's time-out
                with self.lock:
                    self._end()
                return

    def finish(self):
        """Nothing more is sent: the writer sends what is queued (as long as the client reads it)
        and ends; returns once it has."""
        with self.lock:
            self.open = False
            self._finished = True
            self._ready.notify()
        if self._writer is not None:
            self._writer.join()

    def send(self, message):
        """Queues a JSON object as one text frame; False once the connection is closed."""
        data = json.dumps(message, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
        with self.lock:
            if not self.open:
                return False
            try:
                self.protocol.send_text(data)
            except Exception:  # the protocol is closing
                self.open = False
                return False
            self._queue_output()
            return self.open

    def close(self, code=1000, reason=""):
        with self.lock:
            if not self.open:
                return
            try:
                self.protocol.send_close(code, reason)
            except Exception:  # the protocol is closing already
                pass
            self.open = False
            self._queue_output()


class LiveSocket:
    def __init__(self, store):
        self.store = store
        self.rooms = {}  # room id -> set of Connection
        self.rooms_lock = threading.Lock()
        # Set by the live family: on_open(connection) -> None; on_frame(connection, object) -> None;
        # accepts(room_id, user) -> (status, why) of a refusal, or None (None lets the socket open).
        self.on_open = None
        self.on_frame = None
        self.accepts = None
        store.session_listeners.append(self.close_ended_sessions)

    # ---- rooms ----------------------------------------------------------------------------------
    def connections(self, room_id):
        with self.rooms_lock:
            return list(self.rooms.get(room_id, ()))

    def busy_rooms(self):
        with self.rooms_lock:
            return [room for room, members in self.rooms.items() if members]

    def send_to_room(self, room_id, message):
        for connection in self.connections(room_id):
            connection.send(message)

    def close_where(self, room_id, predicate, code=4003, reason="removed"):
        for connection in self.connections(room_id):
            if predicate(connection):
                connection.close(code, reason)

    def _signed_in(self, connection):
        """Whether the session a signed-in socket was opened in lasts (the user's record is read
        again, and a renewal followed); under the store's lock."""
        user, session = self.store.session_user(connection.session)
        if user is None:
            return False
        connection.user, connection.session = user, session
        return True

    def close_ended_sessions(self):
        """Closes the signed-in sockets whose session ended."""
        with self.rooms_lock:
            connections = [c for members in self.rooms.values() for c in members if c.session is not None]
        with self.store.lock:
            ended = [c for c in connections if not self._signed_in(c)]
        for connection in ended:
            connection.close(SESSION_ENDED, "session ended")

    # ---- one connection, on the HTTP handler's thread ------------------------------------------
    def serve(self, handler, path):
        """Runs a socket to its end; returns the status to log (101, or the refusal's)."""
        found = PATH.match(path)
        status, refusal, user = 101, None, None
        if not found:
            status, refusal = 404, "no such live room"
        else:
            room_id = int(found.group(1))
            with self.store.lock:
                user, state = self.store.authenticate(bearer_token(handler.headers))
                problem = self.accepts(room_id, user) if self.accepts and state != "invalid" else None
            if state == "invalid":
                status, refusal = 401, "登录已过期，请重新登录"
            elif problem:
                status, refusal = problem
            else:
                status, refusal = handler.server.move_to_live_sockets(user["id"] if user else None) or (101, None)

        # The handler has read the opening request already; the protocol reads it again from the
        # same bytes, so that it goes on to frames afterwards.
        protocol = ServerConnection(max_size=MAX_FRAME)
        lines = [f"{handler.command} {handler.path} HTTP/1.1"] + [f"{k}: {v}" for k, v in handler.headers.items()]
        protocol.receive_data(("\r\n".join(lines) + "\r\n\r\n").encode("latin-1", "replace"))
        requests = [e for e in protocol.events_received() if isinstance(e, HandshakeRequest)]
        if not requests:
            status, refusal = 400, "bad WebSocket handshake"
        if refusal is None:
            response = protocol.accept(requests[0])
            if response.status_code != 101:
                status = response.status_code
        else:
            response = protocol.reject(http.HTTPStatus(status), refusal + "\n")
        handler.close_connection = True
        if status != 101:
            protocol.send_response(response)
            for chunk in protocol.data_to_send():
                handler.wfile.write(chunk)
            handler.wfile.flush()
            return status
        session = token_digest(bearer_token(handler.headers)) if user is not None else None
        connection = Connection(protocol, handler.connection, room_id, user, session)
        # A socket that sends nothing for a while is closed, signed in or not; what is sent to it
        # waits as long for its client to read.
        handler.connection.settimeout(handler.server.live_socket_timeout)
        with connection.lock:
            # The socket's place can be handed to a newcomer from the moment its client reads it was
            # opened: how to close it is told first, and a close is queued after the opening.
            handler.server.closes_with(connection.close)
            protocol.send_response(response)
            connection._queue_output()
        connection.start_writing()
        with self.rooms_lock:
            self.rooms.setdefault(room_id, set()).add(connection)
        log(f"WS /ws/live/{room_id} open")
        try:
            if self.on_open:
                self.on_open(connection)
            self._read(handler, connection)
        finally:
            with self.rooms_lock:
                self.rooms.get(room_id, set()).discard(connection)
            connection.finish()
            log(f"WS /ws/live/{room_id} closed" + (" (its client did not read what it was sent)"
                                                   if connection.dropped else ""))
        return 101

    def _read(self, handler, connection):
        protocol = connection.protocol
        while connection.open:
            try:
                data = handler.rfile.read1(65536)
            except (OSError, ValueError):
                data = b""
            with connection.lock:
                if connection.dropped:
                    return
                if data:
                    protocol.receive_data(data)
                else:
                    protocol.receive_eof()
                events = protocol.events_received()
                connection._queue_output()  # pongs and the closing handshake
                if not data or protocol.close_expected():
                    connection.open = False
            for frame in self._messages(connection, events):
                if connection.session is not None:
                    # What a socket sends counts only while its session lasts.
                    with self.store.lock:
                        signed_in = self._signed_in(connection)
                    if not signed_in:
                        connection.close(SESSION_ENDED, "session ended")
                        break
                try:
                    message = json.loads(frame.decode("utf-8"))
                except (UnicodeDecodeError, ValueError):
                    continue  # not JSON: ignored, as the client ignores such frames too
                if isinstance(message, dict) and self.on_frame:
                    self.on_frame(connection, message)

    @staticmethod
    def _messages(connection, frames):
        """The whole messages (text or binary) that `frames` end, as bytes: a message sent in
        several frames is acted on once its last is in (the protocol holds them to MAX_FRAME in
        all, and their order), never a part of one."""
        for frame in frames:
            opcode = getattr(frame, "opcode", None)
            if opcode in (Opcode.TEXT, Opcode.BINARY):
                connection.fragments = [bytes(frame.data)]
            elif opcode is Opcode.CONT and connection.fragments is not None:
                connection.fragments.append(bytes(frame.data))
            else:
                continue
            if frame.fin:
                message, connection.fragments = b"".join(connection.fragments), None
                yield message
