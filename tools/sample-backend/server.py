#!/usr/bin/env python3
"""A small back end with sample data, so the program runs on a fresh machine.

State is seeded from data/*.json and kept in memory (with --state, written through to SQLite);
family modules in families/ answer the API; route files in routes/ answer the paths no family answers yet. Listens on 127.0.0.1 only.
"""

import argparse
import errno
import math
import os
import signal
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import families  # noqa: E402
from backend import legacy, pictures, video  # noqa: E402
from backend.http_server import BackEnd, Server, log  # noqa: E402
from backend.live_socket import AVAILABLE as LIVE_SOCKET_AVAILABLE, LiveSocket  # noqa: E402
from backend.router import ROOT_ROUTER, ROUTER  # noqa: E402
from backend.database import StateError, StateInUse, StateRefused  # noqa: E402
from backend.store import SeedError, Store  # noqa: E402


def hex_key(text):
    try:
        bytes.fromhex(text)
    except ValueError:
        raise argparse.ArgumentTypeError("a hexadecimal key") from None
    return text


def port(text):
    """A TCP port: 0 to 65535 (0 picks a free one)."""
    try:
        value = int(text)
    except ValueError:
        value = -1
    if not 0 <= value <= 65535:
        raise argparse.ArgumentTypeError(f"{text!r} is no port (0 to 65535)")
    return value


def seconds(text):
    """A positive, finite number of seconds ("0", "-1", "nan" and "inf" are none)."""
    try:
        value = float(text)
    except ValueError:
        value = None
    if value is None or not math.isfinite(value) or value <= 0:
        raise argparse.ArgumentTypeError(f"{text!r} is not a positive number of seconds")
    return value


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=port, default=8080, help="port on 127.0.0.1 (0 picks a free one)")
    parser.add_argument("--data", type=Path, default=HERE / "data", help="folder of seed files")
    parser.add_argument("--routes", type=Path, default=HERE / "routes", help="folder of fixed route files")
    parser.add_argument("--media", type=Path, default=HERE.parents[1] / "build" / "sample-backend-media",
                        help="folder for generated pictures and video (made on first start)")
    parser.add_argument("--token-lifetime", type=seconds, default=2 * 3600.0,
                        help="seconds an access token stays valid (the client renews it after)")
    parser.add_argument("--rtmp", default="", help="RTMP application address that going live publishes to")
    parser.add_argument("--rtmp-hls", action="store_true",
                        help="the RTMP server writes HLS of what is published into <media>/hls-live")
    parser.add_argument("--state", type=Path, default=None,
                        help="SQLite database that keeps the state across runs (written after every write; "
                             "seeded from --data when new); without it the state lives in memory only")
    parser.add_argument("--reset", action="store_true",
                        help="start from the seed data, replacing the database's state "
                             "(not while another back end uses it)")
    parser.add_argument("--live-start-limit", type=seconds, default=120.0,
                        help="seconds a started room waits for its publisher before it is taken off the air")
    parser.add_argument("--order-lapse", type=seconds, default=30 * 60.0,
                        help="seconds an unpaid mall order waits for its payment before it is cancelled, "
                             "giving back its stock, coupon and points")
    parser.add_argument("--live-interval", type=seconds, default=3.0,
                        help="seconds between the sample viewers' danmaku, gifts and likes")
    parser.add_argument("--bundle-info", type=Path, default=HERE.parents[1] / "app" / "Resources" / "Info.json",
                        help="the client's Info.json: its bundle id and store receipt key check recharge receipts")
    parser.add_argument("--steam-openid-key", type=hex_key, default=os.environ.get("ORV_SAMPLE_STEAM_OPENID_KEY", ""),
                        help="hex HMAC key the OpenID provider stand-in signs with (default: "
                             "$ORV_SAMPLE_STEAM_OPENID_KEY, else random at each start)")
    parser.add_argument("--steam-return-to", default=os.environ.get("ORV_STEAM_OAUTH_REDIRECT", ""),
                        help="the app's own Steam return address a bind's assertion must be made for (default: "
                             "$ORV_STEAM_OAUTH_REDIRECT, else STEAM_OAUTH_REDIRECT of --bundle-info)")
    parser.add_argument("--steam-web-api-key", default=os.environ.get("ORV_STEAM_API_KEY", ""),
                        help="the key the Web API stand-in answers (default: $ORV_STEAM_API_KEY, the app's own "
                             "setting; without one it answers 403)")
    args = parser.parse_args(argv)

    try:
        modules = families.load_all()
        fixed_routes = legacy.load(args.routes)
    except (legacy.RouteFileError, ValueError) as error:
        log(str(error))
        return 2

    try:
        server = Server(args.port)
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            log(f"port {args.port} is taken by another program: start with another --port")
        else:
            log(f"cannot listen on 127.0.0.1 port {args.port}: {error.strerror or error}")
        return 2
    try:
        store = Store(args.data, server.base_url, args.token_lifetime)
    except SeedError as error:
        log(str(error))
        return 2
    if args.state is not None:
        try:
            if store.attach(args.state, reset=args.reset):
                log(f"state read from {args.state}")
            else:
                log(f"starting from the seed data; the state is kept in {args.state}")
        except StateInUse as error:
            log(f"{error}: stop that back end first, or start with another --state")
            return 2
        except StateRefused as error:
            log(f"{error}: start with another --state (the file is left as it is)")
            return 2
        except StateError as error:
            log(f"{error}: start with --reset to start again from the seed data (the file is replaced), "
                "or with another --state")
            return 2
    # A token the starter hands over in the environment (never on a command line others can read),
    # which /health answers with: scripts/run reads it back to know that what answers on the port is
    # the back end it started.
    run_token = os.environ.pop("ORV_SAMPLE_RUN_TOKEN", "")
    store.settings.update(rtmp=args.rtmp, rtmp_hls=args.rtmp_hls, live_interval=args.live_interval,
                          live_start_limit=args.live_start_limit, order_lapse=args.order_lapse,
                          media_dir=str(args.media), bundle_info=str(args.bundle_info),
                          steam_openid_key=args.steam_openid_key, steam_web_api_key=args.steam_web_api_key,
                          steam_return_to=args.steam_return_to.strip(), run_token=run_token)
    backend = BackEnd(ROUTER, ROOT_ROUTER, store, fixed_routes, args.media)
    if LIVE_SOCKET_AVAILABLE:
        backend.live_socket = LiveSocket(store)
    else:
        log("python3-websockets is missing: live rooms get no socket")
    server.backend = backend

    for name in sorted(pictures.referenced_names(store.tables, store.media("pictures/"))):
        pictures.ensure(args.media / "pictures", name)
    for module in modules:
        setup = getattr(module, "setup", None)
        if setup is not None:
            setup(store, backend)
    try:
        with store.lock:
            store.changed()
    except StateError:
        return 2  # the log says why

    def expire_tokens(signum, frame):
        try:
            with store.lock:
                store.expire_tokens()
                store.changed()
        except StateError:
            return  # the log says why
        log("access tokens expired")

    # `kill -USR1 <pid>` makes every access token expired, so the client's renewal can be watched.
    signal.signal(signal.SIGUSR1, expire_tokens)

    class Stopped(BaseException):
        """Not an Exception: the server's loop, which goes on past a request's failure, must not
        catch it."""

    def stop(signum, frame):
        # A test video still being made is ended first: its encoder would otherwise go on writing
        # into the media folder after the back end is gone. Then the server stops (below), once.
        video.stop_making()
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        raise Stopped()

    print(f"[sample-backend] {len(ROUTER.routes)} routes, {len(fixed_routes)} fixed routes; "
          f"base URL {server.base_url}/api/v1", flush=True)
    stopped = False
    try:
        signal.signal(signal.SIGTERM, stop)
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    except Stopped:
        stopped = True
    finally:
        # Stopped by Ctrl-C or `kill`, the state is closed: SQLite then moves what its write-ahead
        # log holds into the state file, which holds everything by itself. The lock is kept to the
        # end, so that a request still under way cannot write after it (it is never answered).
        server.server_close()
        store.lock.acquire(timeout=10)
        store.detach()
    if stopped:
        # Ended by the signal, as a stopped process is.
        signal.signal(signal.SIGTERM, signal.SIG_DFL)
        os.kill(os.getpid(), signal.SIGTERM)
    return 0


if __name__ == "__main__":
    sys.exit(main())
