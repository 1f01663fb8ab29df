"""Stand-ins the tests share: a clock the test moves, a live socket's connection that keeps what
it is sent, and a back end answered in-process."""

import json
import time


class ManualClock:
    def __init__(self):
        self.now = time.time()

    def __call__(self):
        return self.now


class FakeConnection:
    """What the socket hands the room's frame handler: the room, the signed-in user, what it is sent."""

    def __init__(self, room_id, user):
        self.room_id, self.user, self.sent = room_id, user, []

    def send(self, message):
        self.sent.append(message)


class InProcess:
    """A back end answered in-process, without HTTP: `call` gives (status, decoded body)."""

    def __init__(self, backend):
        self.backend = backend
        self.store = backend.store

    def call(self, method, path, body=None, token=None):
        from backend.router import API_PREFIX, Request

        path, _, query = path.partition("?")
        headers = {"Content-Type": "application/json"}
        if token:
            headers["Authorization"] = f"Bearer {token}"
        data = b"" if body is None else json.dumps(body, ensure_ascii=False).encode()
        reply = self.backend.answer_api(Request(method, path, query, headers, data), API_PREFIX + path)
        return reply.status, json.loads(reply.encoded() or b"null")

    def sign_in(self, user_id):
        with self.store.writing():
            return self.store.issue_tokens(user_id)[0]
