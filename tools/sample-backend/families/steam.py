"""Stand-ins for the Steam services the binding talks to, on the back end's own loopback port:
an OpenID 2.0 provider (/openid/login: the sign-in page, its signed positive assertion and
check_authentication) and the Web API's player summaries (/ISteamUser/GetPlayerSummaries/v2/).
The bind route (families/cs2.py) checks the assertion the client forwards with
`verify_assertion`.

The provider signs with HMAC-SHA256 under a key from configuration (--steam-openid-key, else a
random key made at start); the Web API answers only the key given by --steam-web-api-key. A bind
takes only an assertion made for the app's own return address (--steam-return-to, else the
client's STEAM_OAUTH_REDIRECT from --bundle-info).
"""

import base64
import hashlib
import hmac
import html
import json
import secrets
from datetime import datetime, timezone
from urllib.parse import parse_qsl, urlencode, urlsplit

from backend.router import ApiError, Reply, route

OPENID_NS = "http://specs.openid.net/auth/2.0"
IDENTIFIER_SELECT = OPENID_NS + "/identifier_select"
LOGIN_PATH = "/openid/login"
IDENTITY_PATH = "/openid/id/"
SIGNED = ("op_endpoint", "claimed_id", "identity", "return_to", "response_nonce", "assoc_handle")
ASSOC_HANDLE = "sample-stateless"
NONCE_LIFETIME = 300
REFUSED = "Steam 授权校验失败"

# The sample Steam account the login page signs in as (the seed's binding of user 10001).
SAMPLE_PLAYER = {"steamid": "76561198000000001", "personaname": "夜行者"}


def _key(store):
    if not store.settings.get("steam_openid_key"):
        store.settings["steam_openid_key"] = secrets.token_hex(32)
    return bytes.fromhex(store.settings["steam_openid_key"])


# ---- the provider ---------------------------------------------------------------------------------

def endpoint(store):
    return store.base_url + LOGIN_PATH


def identity(store, steam_id):
    return store.base_url + IDENTITY_PATH + steam_id


def _signature(store, fields, signed_names):
    text = "".join(f"{name}:{fields.get('openid.' + name, '')}\n" for name in signed_names)
    digest = hmac.new(_key(store), text.encode("utf-8"), hashlib.sha256)
    return base64.b64encode(digest.digest()).decode("ascii")


def _nonce(store):
    stamp = datetime.fromtimestamp(store.clock(), timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    return stamp + secrets.token_hex(6)


def _nonce_fresh(store, nonce):
    try:
        issued = datetime.strptime(nonce[:20], "%Y-%m-%dT%H:%M:%SZ").replace(tzinfo=timezone.utc).timestamp()
    except ValueError:
        return False
    return -60 <= store.clock() - issued <= NONCE_LIFETIME


def _return_to_allowed(return_to, realm):
    """return_to is an http(s) URL under the realm (same scheme, host and port; its path below)."""
    target, under = urlsplit(return_to), urlsplit(realm or return_to)
    if target.scheme.lower() not in ("http", "https") or not target.hostname:
        return False
    return (target.scheme.lower(), target.hostname, target.port) == (under.scheme.lower(), under.hostname, under.port) \
        and target.path.startswith(under.path)


def _page(title, body, status=200):
    text = (f'<!doctype html><html lang="zh-CN"><head><meta charset="utf-8"><title>{html.escape(title)}</title>'
            f'</head><body style="font-family:sans-serif;text-align:center;margin-top:15vh">'
            f"<h1>{html.escape(title)}</h1>{body}</body></html>")
    return Reply(status, text.encode("utf-8"), content_type="text/html; charset=utf-8",
                 headers={"Cache-Control": "no-store"})


def _checkid_request(req):
    """The checkid_setup request's return_to, or an error page."""
    query = req.query
    if query.get("openid.ns") != OPENID_NS or query.get("openid.mode") != "checkid_setup":
        return None, _page("不是 OpenID 2.0 登录请求", "", status=400)
    return_to = query.get("openid.return_to", "")
    if not _return_to_allowed(return_to, query.get("openid.realm")):
        return None, _page("回调地址不合法", "", status=400)
    return return_to, None


@route("GET", LOGIN_PATH, auth="none", root=True)
def login_page(req, store):
    """The sign-in page; its one button signs in as the sample account and returns to the app."""
    return_to, refusal = _checkid_request(req)
    if refusal:
        return refusal
    if req.query.get("sample_login") != "1":
        approve = LOGIN_PATH + "?" + urlencode({**req.query, "sample_login": "1"})
        return _page("Steam 登录(示例)",
                     f'<p>示例后端的 Steam 登录页。</p><p><a href="{html.escape(approve)}" '
                     f'style="font-size:1.4em">以示例账号登录</a></p>')
    claimed = identity(store, SAMPLE_PLAYER["steamid"])
    fields = {
        "openid.ns": OPENID_NS,
        "openid.mode": "id_res",
        "openid.op_endpoint": endpoint(store),
        "openid.claimed_id": claimed,
        "openid.identity": claimed,
        "openid.return_to": return_to,
        "openid.response_nonce": _nonce(store),
        "openid.assoc_handle": ASSOC_HANDLE,
        "openid.signed": ",".join(SIGNED),
    }
    fields["openid.sig"] = _signature(store, fields, SIGNED)
    joiner = "&" if urlsplit(return_to).query else "?"
    return Reply(302, b"", content_type="text/plain", headers={"Location": return_to + joiner + urlencode(fields)})


def _signature_holds(store, fields):
    """The fields carry our signature over every name in openid.signed, and those names cover SIGNED."""
    names = fields.get("openid.signed", "").split(",")
    if not all(name in names for name in SIGNED) or fields.get("openid.assoc_handle") != ASSOC_HANDLE:
        return False
    return hmac.compare_digest(_signature(store, fields, names), fields.get("openid.sig", ""))


@route("POST", LOGIN_PATH, auth="none", root=True)
def check_authentication(req, store):
    """Direct verification: is_valid:true once per assertion signed here."""
    fields = dict(parse_qsl(req.body_bytes.decode("utf-8", "replace"), keep_blank_values=True))
    valid = fields.get("openid.mode") == "check_authentication" and _signature_holds(store, fields)
    nonce = fields.get("openid.response_nonce", "")
    checked = store.bag("steam_checked_nonces", set)
    if valid and (nonce in checked or not _nonce_fresh(store, nonce)):
        valid = False
    if valid:
        checked.add(nonce)
    answer = f"ns:{OPENID_NS}\nis_valid:{'true' if valid else 'false'}\n"
    return Reply(200, answer.encode("utf-8"), content_type="text/plain; charset=utf-8")


# ---- what the bind route checks ---------------------------------------------------------------------

def setup(store, backend):
    """The app's own return address: --steam-return-to, else the client's bundle information."""
    if store.settings.get("steam_return_to"):
        return
    try:
        with open(store.settings.get("bundle_info"), encoding="utf-8") as file:
            info = json.load(file)
    except (OSError, TypeError, ValueError):
        info = {}
    store.settings["steam_return_to"] = str(info.get("STEAM_OAUTH_REDIRECT", "")).strip()


def _for_this_app(store, fields):
    """The assertion was made for the app's own return address: its return_to is that address (its
    query may add the sign-in's own items, such as the state), and a realm it names covers it."""
    ours = store.settings.get("steam_return_to") or ""
    if not ours:
        return False
    target, home = urlsplit(fields.get("openid.return_to", "")), urlsplit(ours)
    if not _return_to_allowed(fields.get("openid.return_to", ""), ours) or target.path != home.path:
        return False
    realm = fields.get("openid.realm")
    return realm is None or _return_to_allowed(ours, realm)


def verify_assertion(store, assertion, steam_id):
    """Passes when `assertion` (the callback's query) was signed here for `steam_id` and for the
    app's own return address, is fresh and was not used for a bind before, and then spends it;
    raises the error envelope's ApiError otherwise."""
    if not isinstance(assertion, str) or not assertion:
        raise ApiError(400, REFUSED + ": 缺少 openid_assertion")
    fields = {}
    for name, value in parse_qsl(assertion, keep_blank_values=True):
        fields.setdefault(name, value)
    claimed = fields.get("openid.claimed_id", "")
    prefix = identity(store, "")
    if fields.get("openid.mode") != "id_res" or fields.get("openid.ns") != OPENID_NS \
            or fields.get("openid.op_endpoint") != endpoint(store) or not _signature_holds(store, fields):
        raise ApiError(400, REFUSED)
    if not _for_this_app(store, fields):
        raise ApiError(400, REFUSED + ": 授权不是为本应用签发的")
    if claimed != fields.get("openid.identity") or not claimed.startswith(prefix) \
            or not claimed[len(prefix):].isascii() or not claimed[len(prefix):].isdigit():
        raise ApiError(400, REFUSED)
    if claimed[len(prefix):] != steam_id:
        raise ApiError(400, REFUSED + ": Steam ID 与授权不符")
    nonce = fields.get("openid.response_nonce", "")
    spent = store.bag("steam_bound_nonces", set)
    if nonce in spent or not _nonce_fresh(store, nonce):
        raise ApiError(400, REFUSED + ": 授权已过期")
    spent.add(nonce)


# ---- the Web API ------------------------------------------------------------------------------------

@route("GET", "/ISteamUser/GetPlayerSummaries/v2/", auth="none", root=True)
def player_summaries(req, store):
    key = store.settings.get("steam_web_api_key") or ""
    if not key or not hmac.compare_digest(req.query.get("key", ""), key):
        return _page("Forbidden", "<p>Access is denied. Retrying will not help. Please verify your key= parameter.</p>",
                     status=403)
    wanted = [s for s in req.query.get("steamids", "").split(",") if s]
    players = []
    for steam_id in wanted:
        if steam_id == SAMPLE_PLAYER["steamid"]:
            avatar = store.picture("avatar-steam-sample")
            players.append({**SAMPLE_PLAYER, "profileurl": f"{store.base_url}/openid/id/{steam_id}",
                            "avatar": avatar, "avatarmedium": avatar, "avatarfull": avatar})
    return Reply(200, {"response": {"players": players}})


