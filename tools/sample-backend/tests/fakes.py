"""Stand-ins the tests share: a clock the test moves, and a live socket's connection that keeps
what it is sent."""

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
