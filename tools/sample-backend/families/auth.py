"""Sign-in, registration, verification codes and session renewal (/auth/...).

A password is hashed off the store's lock (these routes are not `locked`): what it reads is read
under the lock first, and what it writes is written in a write of its own after, checked again.

Wrong passwords are counted by account and by the client that sent them (its address): a client
takes GUESSES wrong passwords for an account within GUESS_WINDOW seconds; past them its sign-in and
password change for that account are refused (429) until the oldest of them is that old, or until
the owner resets the password. Others' guesses never lock the owner's own client out. Once an
account took ACCOUNT_GUESSES wrong passwords within the window from all clients together, every
client that guessed wrong for it is refused as well, so that many addresses guess no faster than
one each; a client that has not guessed wrong (the owner's) still signs in.

A client (its address) registers at most REGISTRATIONS accounts within REGISTRATION_WINDOW
seconds; past them registration is refused (429) until the oldest of them is that old, so that no
client makes free accounts at will (each of which may hold unpaid orders of the mall's stock). The
count is kept with the state (the bag "registrations": address -> times), a registration's own
write: a registration that fails counts nothing.
"""

import math
import re
import threading
import weakref

from backend import characters
from backend.router import ApiError, bad_request, route
from backend.store import hash_password, password_matches

PHONE = re.compile(r"^1\d{10}$")
# The code every "sent" SMS carries on this back end (no SMS leaves the machine); see README.md.
SAMPLE_SMS_CODE = "123456"
GUESSES = 10
ACCOUNT_GUESSES = 100
GUESS_WINDOW = 15 * 60.0
WRONG = "手机号或密码错误"
REGISTRATIONS = 5
REGISTRATION_WINDOW = 24 * 3600.0


class Guesses:
    """The wrong passwords of each account by client, kept in memory (a restart forgets them)."""

    def __init__(self, clock):
        self.clock = clock
        self.lock = threading.Lock()
        self.wrong = {}  # user id -> {client: times of wrong passwords within the window}

    def attempt(self, user_id, client):
        """Counts an attempt as wrong until `right` says otherwise; 429, counting nothing, past the
        client's limit for the account (or, once the account took its limit from all clients,
        for a client that guessed wrong before)."""
        now = self.clock()
        with self.lock:
            clients = self.wrong.setdefault(user_id, {})
            for who in list(clients):
                clients[who] = [at for at in clients[who] if now - at < GUESS_WINDOW]
                if not clients[who]:
                    del clients[who]
            mine = clients.get(client, [])
            everyone = sum(map(len, clients.values()))
            if len(mine) >= GUESSES or (mine and everyone >= ACCOUNT_GUESSES):
                oldest = mine[0] if len(mine) >= GUESSES else min(at for times in clients.values() for at in times)
                minutes = max(1, math.ceil((oldest + GUESS_WINDOW - now) / 60))
                raise ApiError(429, f"密码错误次数过多，请{minutes}分钟后再试")
            clients[client] = mine + [now]

    def right(self, user_id, client=None):
        """The password was right (from `client`: its wrong ones count no more), or the owner reset
        it (every client's count no more)."""
        with self.lock:
            if client is None:
                self.wrong.pop(user_id, None)
            else:
                self.wrong.get(user_id, {}).pop(client, None)


_GUESSES = weakref.WeakKeyDictionary()  # store -> Guesses
_GUESSES_LOCK = threading.Lock()


def guesses(store):
    with _GUESSES_LOCK:
        if store not in _GUESSES:
            _GUESSES[store] = Guesses(store.clock)
        return _GUESSES[store]


def check_password(store, user_id, stored, password, client):
    """Whether `password` is the account's (`stored` its hash, read under the lock), counted
    against the limit of `client` (the address that sent it) for the account; hashed off the lock."""
    attempts = guesses(store)
    attempts.attempt(user_id, client)
    if not password_matches(password, stored):
        return False
    attempts.right(user_id, client)
    return True


def _signed_in(store, user):
    token, refresh = store.issue_tokens(user["id"])
    reply = store.own_user(user)
    reply.update(token=token, refresh_token=refresh)
    return reply


def _phone(req):
    phone = req.require("phone").strip()
    if not PHONE.match(phone):
        raise bad_request("请输入正确的手机号")
    return phone


def _by_phone(store, phone, username_too=False):
    return next((u for u in store.table("users")
                 if phone == u.get("phone") or username_too and phone == u.get("username")), None)


@route("POST", "/auth/login", auth="none", locked=False)
def login(req, store):
    phone = req.require("phone").strip()
    password = req.require("password")
    with store.lock:
        user = _by_phone(store, phone, username_too=True)
        user_id, stored = (user["id"], user.get("password_hash")) if user else (None, None)
    if user_id is None or not check_password(store, user_id, stored, password, req.client):
        # 400, not 401: a 401 would make the client try to renew a session it does not have.
        raise ApiError(400, WRONG)
    with store.writing():
        user = store.user(user_id)
        if user is None or user.get("password_hash") != stored:
            raise ApiError(400, WRONG)  # the password changed meanwhile
        return _signed_in(store, user)


def _new_password(req, store):
    """The new password of a registration or reset, once it is long enough and the code matches."""
    password = req.require("password")
    if characters.length(password) < 6:
        raise bad_request("密码至少6位")
    if req.require("code").strip() != store.settings.get("sms_code", SAMPLE_SMS_CODE):
        raise bad_request("验证码错误")
    return password


@route("POST", "/auth/send-code", auth="none")
def send_code(req, store):
    _phone(req)
    return None


def _registered_by(store, client):
    """The times of the registrations `client` made within the window (under the store's lock); 429
    once they are as many as it may make."""
    now = store.clock()
    made = [at for at in store.existing_bag("registrations", {}).get(client, ()) if now - at < REGISTRATION_WINDOW]
    if len(made) >= REGISTRATIONS:
        hours = max(1, math.ceil((made[0] + REGISTRATION_WINDOW - now) / 3600))
        raise ApiError(429, f"注册的账号过多，请{hours}小时后再试")
    return made


@route("POST", "/auth/register", auth="none", locked=False)
def register(req, store):
    phone = _phone(req)
    with store.lock:
        password = _new_password(req, store)
        taken = _by_phone(store, phone) is not None
        _registered_by(store, req.client)  # refused before the password is hashed
    if taken:
        raise ApiError(409, "该手机号已注册")
    hashed = hash_password(password)
    with store.writing():
        if _by_phone(store, phone) is not None:
            raise ApiError(409, "该手机号已注册")
        made = _registered_by(store, req.client)
        registrations = store.bag("registrations", dict)
        for client in [c for c, times in registrations.items() if store.clock() - times[-1] >= REGISTRATION_WINDOW]:
            del registrations[client]  # clients whose registrations are all older than the window
        registrations[req.client] = made + [store.clock()]
        user = store.insert("users", {"id": store.next_id("users"), "phone": phone, "username": f"qv_{phone[-4:]}",
                                      "nickname": f"玩家{phone[-4:]}", "avatar": store.picture(f"avatar-{phone}"),
                                      "bio": "", "vip_level": 0, "credit_score": 80, "status": 1,
                                      "created_at": store.now(), "password_hash": hashed})
        return _signed_in(store, user)


@route("POST", "/auth/forgot-password", auth="none")
def forgot_password(req, store):
    # The same answer whether or not the number has an account.
    phone = _phone(req)
    return {"message": "验证码已发送", "phone": phone}


@route("POST", "/auth/reset-password", auth="none", locked=False)
def reset_password(req, store):
    phone = _phone(req)
    with store.lock:
        password = _new_password(req, store)
        known = _by_phone(store, phone) is not None
    if not known:
        raise ApiError(404, "该手机号未注册")
    hashed = hash_password(password)
    with store.writing():
        user = _by_phone(store, phone)
        if user is None:
            raise ApiError(404, "该手机号未注册")
        user.update(password_hash=hashed, updated_at=store.now())
        # Whoever signed in with the old password is signed out.
        store.end_sessions(user["id"])
    # The owner, proven by the code, has a password again: the wrong ones guessed before count no more.
    guesses(store).right(user["id"])
    return {"message": "密码已重置", "phone": phone}


@route("POST", "/auth/refresh", auth="none")
def refresh(req, store):
    # The client sends its refresh token as the bearer.
    token, renewed = store.renew(req.bearer or req.json.get("refresh_token"))
    return {"token": token, "refresh_token": renewed}


@route("POST", "/auth/logout", auth="none")
def logout(req, store):
    # The session ends whole: its refresh token cannot renew it afterwards.
    store.end_session(req.bearer)
    return None
