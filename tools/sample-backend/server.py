#!/usr/bin/env python3
"""A small back end with sample data, so the program runs on a fresh machine.

Answers from the JSON route files in routes/ (see README.md). Listens on 127.0.0.1 only.
"""

import argparse
import json
import re
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import unquote, urlsplit

ROUTES_DIR = Path(__file__).resolve().parent / "routes"
METHODS = ("GET", "POST", "PUT", "PATCH", "DELETE")
MAX_BODY_BYTES = 32 * 1024 * 1024


class RouteError(Exception):
    pass


class Route:
    def __init__(self, source, entry, envelope_default):
        if not isinstance(entry, dict):
            raise RouteError(f"{source}: a route must be an object, got {type(entry).__name__}")
        self.source = source
        self.method = str(entry.get("method", "GET")).upper()
        if self.method not in METHODS:
            raise RouteError(f"{source}: unknown method {self.method!r}")
        self.path = entry.get("path")
        if not isinstance(self.path, str) or not self.path.startswith("/"):
            raise RouteError(f"{source}: a route needs a \"path\" starting with /")
        self.status = int(entry.get("status", 200))
        self.body = entry.get("body")
        self.envelope = bool(entry.get("envelope", envelope_default))
        self.pattern = self._compile(self.path)

    @staticmethod
    def _compile(path):
        parts = []
        for segment in path.strip("/").split("/"):
            if segment.startswith("{") and segment.endswith("}") and len(segment) > 2:
                parts.append("[^/]+")
            else:
                parts.append(re.escape(segment))
        return re.compile("^/" + "/".join(parts) + "/?$")

    def matches(self, method, path):
        return self.method == method and self.pattern.match(path) is not None

    def payload(self):
        if self.envelope:
            ok = 200 <= self.status < 300
            body = {"code": 0 if ok else self.status, "msg": "ok" if ok else "error"}
            if self.body is not None:
                body["data"] = self.body
            return body
        return self.body


def load_routes(directory):
    routes = []
    for file in sorted(directory.glob("*.json")):
        try:
            document = json.loads(file.read_text(encoding="utf-8"))
        except (OSError, ValueError) as error:
            raise RouteError(f"{file.name}: cannot read: {error}") from error
        if isinstance(document, list):
            entries, envelope = document, False
        elif isinstance(document, dict) and isinstance(document.get("routes"), list):
            entries, envelope = document["routes"], bool(document.get("envelope", False))
        else:
            raise RouteError(f"{file.name}: expected a list of routes or {{\"envelope\": ..., \"routes\": [...]}}")
        routes.extend(Route(file.name, entry, envelope) for entry in entries)
    return routes


class Handler(BaseHTTPRequestHandler):
    server_version = "SampleBackend/1.0"
    protocol_version = "HTTP/1.1"
    routes = []
    log_lock = threading.Lock()

    def _answer(self):
        length = self.headers.get("Content-Length")
        try:
            size = int(length) if length else 0
        except ValueError:
            size = -1
        if size < 0 or size > MAX_BODY_BYTES:
            self._send(413, {"code": 413, "msg": "request body too large or malformed"})
            return
        if size:
            self.rfile.read(size)
        path = unquote(urlsplit(self.path).path)
        for route in self.routes:
            if route.matches(self.command, path):
                self._send(route.status, route.payload())
                return
        self._send(404, {"code": 404, "msg": f"no route for {self.command} {path}"})

    def _send(self, status, payload):
        body = b"" if payload is None else json.dumps(payload, ensure_ascii=False).encode("utf-8")
        self.send_response(status)
        if payload is not None:
            self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, format, *args):
        with self.log_lock:
            sys.stderr.write("[sample-backend] %s\n" % (format % args))

    do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = _answer


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8080, help="port on 127.0.0.1 (0 picks a free one)")
    parser.add_argument("--routes", type=Path, default=ROUTES_DIR, help="folder of route files")
    args = parser.parse_args(argv)
    try:
        Handler.routes = load_routes(args.routes)
    except RouteError as error:
        sys.stderr.write(f"[sample-backend] {error}\n")
        return 2
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    host, port = server.server_address[:2]
    print(f"[sample-backend] {len(Handler.routes)} routes; base URL http://{host}:{port}/api/v1", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
