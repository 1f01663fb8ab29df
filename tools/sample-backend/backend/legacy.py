"""Fixed replies from JSON route files (routes/*.json), for families not yet kept in the state.

A file is a list of routes or {"envelope": bool, "routes": [...]}; a route has "method", "path"
(from the root, "/api/v1/..."; a segment "{name}" matches any one segment), "status" and "body".
Picture addresses in a body (an outside picture host's, or "/images/...") are pointed at the back
end's own pictures.
"""

import json
import re

METHODS = ("GET", "POST", "PUT", "PATCH", "DELETE")
OUTSIDE_PICTURE = re.compile(r"^https?://picsum\.photos/seed/([A-Za-z0-9-]+)/(\d+)(?:/(\d+))?$")
RELATIVE_PICTURE = re.compile(r"^/images/([a-z0-9/-]+)\.(?:png|jpg)$")


class RouteFileError(Exception):
    pass


class FixedRoute:
    def __init__(self, source, entry, envelope_default):
        if not isinstance(entry, dict):
            raise RouteFileError(f"{source}: a route must be an object, got {type(entry).__name__}")
        self.method = str(entry.get("method", "GET")).upper()
        if self.method not in METHODS:
            raise RouteFileError(f"{source}: unknown method {self.method!r}")
        path = entry.get("path")
        if not isinstance(path, str) or not path.startswith("/"):
            raise RouteFileError(f"{source}: a route needs a \"path\" starting with /")
        self.path = path
        self.status = int(entry.get("status", 200))
        self.body = entry.get("body")
        self.envelope = bool(entry.get("envelope", envelope_default))
        parts = ["[^/]+" if s.startswith("{") and s.endswith("}") and len(s) > 2 else re.escape(s)
                 for s in path.strip("/").split("/")]
        self.pattern = re.compile("^/" + "/".join(parts) + "/?$")

    def payload(self, picture_url):
        body = _local_pictures(self.body, picture_url)
        if not self.envelope:
            return body
        ok = 200 <= self.status < 300
        reply = {"code": 0 if ok else self.status, "msg": "ok" if ok else "error"}
        if body is not None:
            reply["data"] = body
        return reply


def _local_pictures(value, picture_url):
    if isinstance(value, str):
        relative = RELATIVE_PICTURE.match(value)
        if relative:
            return picture_url("legacy-" + relative.group(1).replace("/", "-"))
        found = OUTSIDE_PICTURE.match(value)
        if not found:
            return value
        seed, width, height = found.group(1).lower(), int(found.group(2)), int(found.group(3) or found.group(2))
        return picture_url(f"legacy-{seed}-{min(width, 800)}x{min(height, 800)}")
    if isinstance(value, list):
        return [_local_pictures(item, picture_url) for item in value]
    if isinstance(value, dict):
        return {key: _local_pictures(item, picture_url) for key, item in value.items()}
    return value


def load(directory):
    routes = []
    if directory is None or not directory.is_dir():
        return routes
    for file in sorted(directory.glob("*.json")):
        try:
            document = json.loads(file.read_text(encoding="utf-8"))
        except (OSError, ValueError) as error:
            raise RouteFileError(f"{file.name}: cannot read: {error}") from error
        if isinstance(document, list):
            entries, envelope = document, False
        elif isinstance(document, dict) and isinstance(document.get("routes"), list):
            entries, envelope = document["routes"], bool(document.get("envelope", False))
        else:
            raise RouteFileError(f"{file.name}: expected a list of routes or {{\"envelope\": ..., \"routes\": [...]}}")
        routes.extend(FixedRoute(file.name, entry, envelope) for entry in entries)
    return routes


def find(routes, method, full_path):
    """The first fixed route for the request, or None."""
    for fixed in routes:
        if fixed.method == method and fixed.pattern.match(full_path):
            return fixed
    return None


def path_exists(routes, full_path):
    return any(fixed.pattern.match(full_path) for fixed in routes)
