"""The live-room WebSocket, /ws/live/<room id>, on the same port as the API.

The HTTP handler hands an upgrade request here; the WebSocket protocol itself (handshake checks,
framing, masking, close) is python3-websockets' own sans-I/O connection, driven from the handler's
thread. Every connection belongs to one room. What the socket says is the live family's business:
it sets `on_open` and `on_frame` and calls `send_to_room`.
"""

import http
import json
import re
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

PATH = re.compile(r"^/ws/live/(-?\d+)/?$")
MAX_FRAME = 64 * 1024
# The close code of a signed-in socket whose session ended (signed out, or its password changed or
# reset elsewhere).
SESSION_ENDED = 4001


class Connection:
    """One open socket: who is on it (the user, and the session it was opened in), and a lock that
    keeps writers from interleaving frames."""

    def __init__(self, protocol, sock, room_id, user, session=None):
        self.protocol = protocol
        self.sock = sock
        self.room_id = room_id
        self.user = user
        self.session = session  # the digest of the session's access token, as Store.session_user follows it
        self.lock = threading.Lock()
        self.open = True

    def _flush(self):
        for chunk in self.protocol.data_to_send():
            if chunk:
                self.sock.sendall(chunk)

    def send(self, message):
        """Sends a JSON object as one text frame; False once the connection is gone."""
        data = json.dumps(message, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
        with self.lock:
            if not self.open:
                return False
            try:
                self.protocol.send_text(data)
                self._flush()
                return True
            except Exception:  # a peer that went away mid-send
                self.open = False
                return False

    def close(self, code=1000, reason=""):
        with self.lock:
            if not self.open:
                return
            try:
                self.protocol.send_close(code, reason)
                self._flush()
            except Exception:
                pass
            self.open = False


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
        session = token_digest(bearer_token(handler.headers)) if user is not None and status == 101 else None
        connection = Connection(protocol, handler.connection, room_id if found else None, user, session)
        with connection.lock:
            # The socket's place can be handed to a newcomer from the moment its client reads it was
            # opened: how to close it is told first, and a close waits for the opening to be sent.
            if status == 101:
                handler.server.closes_with(connection.close)
            protocol.send_response(response)
            for chunk in protocol.data_to_send():
                handler.wfile.write(chunk)
            handler.wfile.flush()
        if status != 101:
            return status

        # A socket that sends nothing for a while is closed, signed in or not.
        handler.connection.settimeout(handler.server.live_socket_timeout)
        with self.rooms_lock:
            self.rooms.setdefault(room_id, set()).add(connection)
        log(f"WS /ws/live/{room_id} open")
        try:
            if self.on_open:
                self.on_open(connection)
            self._read(handler, connection)
        finally:
            connection.open = False
            with self.rooms_lock:
                self.rooms.get(room_id, set()).discard(connection)
            log(f"WS /ws/live/{room_id} closed")
        return 101

    def _read(self, handler, connection):
        protocol = connection.protocol
        while connection.open:
            try:
                data = handler.rfile.read1(65536)
            except (OSError, ValueError):
                data = b""
            with connection.lock:
                if data:
                    protocol.receive_data(data)
                else:
                    protocol.receive_eof()
                events = protocol.events_received()
                try:
                    connection._flush()  # pongs and the closing handshake
                except OSError:
                    connection.open = False
                if not data or protocol.close_expected():
                    connection.open = False
            for frame in events:
                if getattr(frame, "opcode", None) not in (Opcode.TEXT, Opcode.BINARY):
                    continue
                if connection.session is not None:
                    # What a socket sends counts only while its session lasts.
                    with self.store.lock:
                        signed_in = self._signed_in(connection)
                    if not signed_in:
                        connection.close(SESSION_ENDED, "session ended")
                        break
                try:
                    message = json.loads(bytes(frame.data).decode("utf-8"))
                except (UnicodeDecodeError, ValueError):
                    continue  # not JSON: ignored, as the client ignores such frames too
                if isinstance(message, dict) and self.on_frame:
                    self.on_frame(connection, message)
