#!/usr/bin/env python3
"""Waits until the back end that scripts/run started serves on its port, and tells whether what
answers there is that back end: it answers /health with the token the run handed it
($ORV_SAMPLE_RUN_TOKEN).

    run_check.py PORT PID

Exit status: 0 the run's back end serves; 3 another program answers on the port; 4 the back end
(process PID) ended first; 5 nothing answered within the time allowed.
"""

import hmac
import http.client
import json
import os
import sys
import time

# A first start draws the sample pictures before it serves: on a busy machine that takes a while.
LIMIT_SECONDS = 300


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().split(") ", 1)[1][0] != "Z"  # an ended child not yet reaped
    except OSError:
        return False


SILENT = object()  # something listens and has not answered yet
CLOSED = object()  # something took the connection and closed it without an answer


def run_token(port, timeout):
    """The run token of what answers /health on the port: None when nothing listens, SILENT when
    what listens has not answered within `timeout` seconds (a back end binds its port before it
    draws its pictures and serves), CLOSED when it closed the connection without an answer (as a
    back end that ends before it serves does), "" when what answers is no back end of ours."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        connection.request("GET", "/health")
        reply = connection.getresponse()
        body = reply.read(64 * 1024)
        if reply.status != 200:
            return ""
        token = json.loads(body)["data"]["run"]
        return token if isinstance(token, str) else ""
    except ConnectionRefusedError:
        return None
    except TimeoutError:
        return SILENT
    except OSError:  # reset, or closed before an answer (http.client's RemoteDisconnected)
        return CLOSED
    except (http.client.HTTPException, ValueError, KeyError, TypeError):
        return ""
    finally:
        connection.close()


def main():
    port, pid = int(sys.argv[1]), int(sys.argv[2])
    expected = os.environ.get("ORV_SAMPLE_RUN_TOKEN", "")
    if not expected:
        print("ORV_SAMPLE_RUN_TOKEN is not set", file=sys.stderr)
        return 2
    deadline = time.monotonic() + LIMIT_SECONDS
    while time.monotonic() < deadline:
        token = run_token(port, timeout=5)
        if isinstance(token, str):
            return 0 if hmac.compare_digest(token.encode(), expected.encode()) else 3
        if not alive(pid):
            # Ended; what still listens on the port is another program's.
            return 4 if run_token(port, timeout=5) is None else 3
        if token is not SILENT:
            time.sleep(0.1)
    return 5


if __name__ == "__main__":
    sys.exit(main())
