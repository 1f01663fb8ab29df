"""GET /health: whether the back end answers, and the token of the run that started it (the
starter reads it back to know that what answers on the port is its own back end)."""

from backend.router import route


@route("GET", "/health", auth="none", root=True)
def health(req, store):
    return {"run": store.settings.get("run_token", "")}
