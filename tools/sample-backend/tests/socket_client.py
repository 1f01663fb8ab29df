"""A live-room socket as a test opens it: python3-websockets' own client protocol over a plain
socket, read and written from the test's thread."""

import json
import socket

from websockets.frames import Opcode
from websockets.http11 import Response
from websockets.uri import parse_uri

try:
    from websockets.client import ClientProtocol
except ImportError:  # python3-websockets before 11
    from websockets.client import ClientConnection as ClientProtocol


class LiveSocketClient:
    def __init__(self, port, room_id, token=None, timeout=30, receive_buffer=None):
        self.sock = socket.socket()
        self.sock.settimeout(timeout)
        if receive_buffer is not None:  # before connecting, so that the window is that small from the start
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        self.sock.connect(("127.0.0.1", port))
        self.protocol = ClientProtocol(parse_uri(f"ws://127.0.0.1:{port}/ws/live/{room_id}"))
        request = self.protocol.connect()
        if token:
            request.headers["Authorization"] = f"Bearer {token}"
        self.protocol.send_request(request)
        self._flush()
        self.status, self.received = None, []
        while self.status is None and self._read():
            for event in self.protocol.events_received():
                if isinstance(event, Response):
                    self.status = event.status_code
                else:
                    self._keep(event)

    def _flush(self):
        for chunk in self.protocol.data_to_send():
            try:
                if chunk:
                    self.sock.sendall(chunk)
                else:
                    self.sock.shutdown(socket.SHUT_WR)
            except OSError:
                pass  # the server closed the connection first: what it said is read all the same

    def _read(self):
        try:
            data = self.sock.recv(65536)
        except OSError:
            data = b""
        if data:
            self.protocol.receive_data(data)
        else:
            self.protocol.receive_eof()
        self._flush()
        return bool(data)

    def _keep(self, frame):
        if frame.opcode == Opcode.TEXT:
            self.received.append(json.loads(bytes(frame.data).decode("utf-8")))

    def send(self, message):
        self.protocol.send_text(json.dumps(message, ensure_ascii=False).encode("utf-8"))
        self._flush()

    def send_in_parts(self, message, parts, end=True):
        """Sends `message` as a text frame and continuation frames, `parts` in all (the last one
        only with `end`)."""
        data = json.dumps(message, ensure_ascii=False).encode("utf-8")
        cut = [len(data) * n // parts for n in range(parts + 1)]
        for n in range(parts):
            last = end and n == parts - 1
            if n == 0:
                self.protocol.send_text(data[cut[n]:cut[n + 1]], fin=last)
            else:
                self.protocol.send_continuation(data[cut[n]:cut[n + 1]], fin=last)
        self._flush()

    def ping(self):
        self.protocol.send_ping(b"ping")
        self._flush()

    def receive_until(self, predicate):
        """Reads until a message that `predicate` holds for arrives (it is returned) or the socket
        ends (None)."""
        while True:
            for message in self.received:
                if predicate(message):
                    self.received.remove(message)
                    return message
            if not self._read():
                return None
            for event in self.protocol.events_received():
                self._keep(event)

    def until_closed(self):
        """Reads to the socket's end; its close code."""
        while self._read():
            for event in self.protocol.events_received():
                self._keep(event)
        return self.protocol.close_code

    def close(self):
        self.sock.close()
