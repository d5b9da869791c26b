#!/usr/bin/python3
"""The shipped nginx site, spoken to over HTTP: every address answers from its
file with the right content type, other methods get 405 with Allow, the status
POST is answered from its file, and the request limits hold.

    nginx_site_check.py [--verbose]

Starts nginx as an ordinary process on a free loopback port through
packaging/nginx/serve-answers. Exit status 0 when all is well, 77 when nginx is
not installed, 1 otherwise.
"""

import datetime
import http.client
import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(HERE, "..", "..", "packaging", "nginx", "serve-answers")
SKIP = 77

TEXT = "text/plain; charset=utf-8"
STATUS = "[i]OK[/i][pg_u]https://x.test/d[/pg_u][dt]12/12/2026[/dt][dia][/dia]"
STATUS_POST = "[i]OPCIONAL[/i][dt]12/12/2026[/dt][dia][/dia]"
UPDATE = "[BR] Nova versão disponível.[/BR][EN] A new version.[/EN][ES] Nueva versión.[/ES]"
MAINTENANCE = "[BR] Em manutenção.[/BR][EN] Under maintenance.[/EN][ES] En mantenimiento.[/ES]"
LINKS = "".join("[PG%d]https://links.test/%d[/PG%d]" % (n, n, n) for n in range(1, 21))
FAULTS = json.dumps({"format": 1, "date": "2026-12-12", "rules": []})
ANSWERS = {"status.txt": STATUS, "status-post.txt": STATUS_POST, "texts-update.txt": UPDATE,
           "texts-maintenance.txt": MAINTENANCE, "links.txt": LINKS, "faults.json": FAULTS,
           "probe.txt": "<html>probe</html>"}
FORM = {"Content-type": "application/x-www-form-urlencoded"}


def with_day(text):
    """text with its empty [dia][/dia] filled, for today (or the day just before, across
    midnight); a pattern, since the moment of the answer is not known exactly."""
    days = {datetime.date.today().day,
            (datetime.datetime.now() - datetime.timedelta(minutes=1)).day}
    return re.compile(re.escape(text).replace(re.escape("[dia][/dia]"),
                                              r"\[dia\](%s)\[/dia\]" % "|".join(map(str, days))))


# method, address, headers, body; status, body (text, pattern or None: not checked),
# content type (None: not checked), headers that must be present with these values.
CASES = [
    ("GET", "/probe", {}, None, 200, ANSWERS["probe.txt"], TEXT, {}),
    ("GET", "/status?version=2.0&app=qv", {}, None, 200, with_day(STATUS), TEXT,
     {"Cache-Control": "no-store"}),
    ("POST", "/status-post", FORM, "version=2.0&app=qv", 200, with_day(STATUS_POST), TEXT, {}),
    ("GET", "/texts/update", {}, None, 200, UPDATE, TEXT, {}),
    ("GET", "/texts/maintenance", {}, None, 200, MAINTENANCE, TEXT, {}),
    ("GET", "/links?app=qv", {}, None, 200, LINKS, TEXT, {"Cache-Control": "max-age=60"}),
    ("HEAD", "/links?app=qv", {}, None, 200, "", TEXT, {}),
    ("GET", "/faults?app=qv", {}, None, 200, FAULTS, "application/json", {}),
    # Methods an address does not take.
    ("GET", "/status-post", {}, None, 405, None, None, {"Allow": "POST"}),
    ("HEAD", "/status-post", {}, None, 405, None, None, {"Allow": "POST"}),
    ("PUT", "/status-post", FORM, "x=1", 405, None, None, {"Allow": "POST"}),
    ("POST", "/status", FORM, "version=2.0&app=qv", 405, None, None, {"Allow": "GET, HEAD"}),
    ("POST", "/links?app=qv", FORM, "", 405, None, None, {"Allow": "GET, HEAD"}),
    ("DELETE", "/faults?app=qv", {}, None, 405, None, None, {"Allow": "GET, HEAD"}),
    ("OPTIONS", "/texts/update", {}, None, 405, None, None, {"Allow": "GET, HEAD"}),
    # Only the addresses: not the files behind them, nor anything else.
    ("GET", "/links.txt", {}, None, 404, None, None, {}),
    ("GET", "/faults.json", {}, None, 404, None, None, {}),
    ("GET", "/status-post.txt", {}, None, 404, None, None, {}),
    ("GET", "/", {}, None, 404, None, None, {}),
    ("GET", "/links/", {}, None, 404, None, None, {}),
    ("GET", "/texts/", {}, None, 404, None, None, {}),
    ("POST", "/nowhere", FORM, "a=1", 404, None, None, {}),
    # A body beyond 64 KB is refused from its Content-Length alone.
    ("POST", "/status-post", {"Content-Length": "70000", **FORM}, "", 413, None, None, {}),
    ("POST", "/status-post", FORM, "a=" + "x" * 65534, 200, with_day(STATUS_POST), TEXT, {}),
]

# Requests a client library would not send: the raw bytes and the status wanted.
RAW_CASES = [
    ("request line of 9 KB", b"GET /links?app=qv&" + b"a" * 9000 + b" HTTP/1.1\r\nHost: t\r\n\r\n",
     414),
    ("header line of 9 KB", b"GET /links?app=qv HTTP/1.1\r\nHost: t\r\nX-Big: " + b"a" * 9000
     + b"\r\n\r\n", 400),
    ("20 KB of headers", b"GET /links?app=qv HTTP/1.1\r\nHost: t\r\n"
     + b"".join(b"X-%d: %s\r\n" % (i, b"a" * 1000) for i in range(20)) + b"\r\n", 400),
    ("Content-Length with chunked", b"POST /status-post HTTP/1.1\r\nHost: t\r\n"
     b"Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 400),
    ("no Host in HTTP/1.1", b"GET /links?app=qv HTTP/1.1\r\n\r\n", 400),
    ("a path out of the folder", b"GET /../status.txt HTTP/1.1\r\nHost: t\r\n\r\n", 400),
]


class Failure(AssertionError):
    pass


class Server:
    """serve-answers on a free loopback port, echoing its requests."""

    def __init__(self, answers):
        self.process = subprocess.Popen([sys.executable, SERVE, "--answers", answers,
                                         "--log-requests"],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        first = self.process.stdout.readline()
        match = re.match(r"listening on http://127\.0\.0\.1:(\d+)$", first.strip())
        if not match:
            self.process.wait(10)
            if self.process.returncode == SKIP:
                raise SystemExit(SKIP)
            raise Failure("serve-answers said %r; %s" % (first, self.process.stderr.read()))
        self.port = int(match.group(1))
        self.lines = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line.rstrip("\n"))

    def logged(self, start, timeout=10):
        """Whether a request line starting so comes within timeout seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if any(line.startswith(start) for line in list(self.lines)):
                return True
            time.sleep(0.05)
        return False

    def stop(self):
        self.process.terminate()
        self.process.wait(15)


def ask(port, method, address, headers, body):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    try:
        connection.putrequest(method, address)
        data = body.encode("utf-8") if body is not None else None
        if data is not None and "Content-Length" not in headers:
            connection.putheader("Content-Length", str(len(data)))
        for name, value in headers.items():
            connection.putheader(name, value)
        connection.endheaders(data)
        answer = connection.getresponse()
        return answer.status, dict(answer.getheaders()), answer.read().decode("utf-8")
    finally:
        connection.close()


def raw_status(port, request):
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(request)
        head = b""
        while b"\r\n" not in head:
            chunk = s.recv(4096)
            if not chunk:
                break
            head += chunk
    match = re.match(rb"HTTP/1\.[01] (\d{3}) ", head)
    return int(match.group(1)) if match else None


def check_case(port, case):
    method, address, headers, body, want_status, want_body, want_type, want_headers = case
    status, got_headers, got_body = ask(port, method, address, headers, body)
    problems = []
    if status != want_status:
        problems.append("status %d, not %d" % (status, want_status))
    if isinstance(want_body, str) and got_body != want_body:
        problems.append("body %r, not %r" % (got_body[:200], want_body[:200]))
    if isinstance(want_body, re.Pattern) and not want_body.fullmatch(got_body):
        problems.append("body %r does not match %r" % (got_body[:200], want_body.pattern))
    if want_type is not None and got_headers.get("Content-Type") != want_type:
        problems.append("Content-Type %r, not %r" % (got_headers.get("Content-Type"), want_type))
    for name, value in want_headers.items():
        if got_headers.get(name) != value:
            problems.append("%s %r, not %r" % (name, got_headers.get(name), value))
    return ["%s %s: %s" % (method, address, "; ".join(problems))] if problems else []


def check_revalidation(port):
    """The link list and the fault database carry an ETag; asking with it gives an
    empty 304, and a changed file gives 200 with a new tag."""
    problems = []
    for address in ("/links?app=qv", "/faults?app=qv"):
        status, headers, _ = ask(port, "GET", address, {}, None)
        tag = headers.get("ETag")
        if status != 200 or not tag:
            problems.append("%s: status %d, ETag %r" % (address, status, tag))
            continue
        status, _, body = ask(port, "GET", address, {"If-None-Match": tag}, None)
        if status != 304 or body:
            problems.append("%s with If-None-Match %s: %d %r" % (address, tag, status, body))
        status, _, _ = ask(port, "GET", address, {"If-None-Match": '"other"'}, None)
        if status != 200:
            problems.append("%s with a stale tag: %d, not 200" % (address, status))
    return problems


def check_keep_alive(port):
    """A program's polls share one connection."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    try:
        peers = set()
        for _ in range(5):
            connection.request("GET", "/links?app=qv")
            answer = connection.getresponse()
            answer.read()
            peers.add(connection.sock.getsockname())
            if answer.status != 200 or answer.getheader("Connection", "").lower() == "close":
                return ["a polled link list was %d, Connection %r"
                        % (answer.status, answer.getheader("Connection"))]
        return [] if len(peers) == 1 else ["five polls took %d connections" % len(peers)]
    finally:
        connection.close()


def main():
    verbose = "--verbose" in sys.argv
    with tempfile.TemporaryDirectory(prefix="qv-nginx-") as answers:
        for name, text in ANSWERS.items():
            with open(os.path.join(answers, name), "w", encoding="utf-8") as f:
                f.write(text)
        try:
            server = Server(answers)
        except Failure as error:
            print("FAIL %s" % error)
            return 1
        try:
            problems = []
            for case in CASES:
                problems += check_case(server.port, case)
            for what, request, want in RAW_CASES:
                got = raw_status(server.port, request)
                if got != want:
                    problems.append("%s: status %s, not %d" % (what, got, want))
            problems += check_revalidation(server.port)
            problems += check_keep_alive(server.port)
            # The access log names the POST as it came, before nginx answered it
            # from the file as a GET.
            if not server.logged("POST /status-post HTTP/1.1 200"):
                problems.append("no 'POST /status-post ... 200' in the access log: %r"
                                % server.lines[:5])
        finally:
            server.stop()
    if verbose:
        print("\n".join(server.lines))
    for problem in problems:
        print("FAIL " + problem)
    if not problems:
        print("ok: %d requests answered as the site promises" % (len(CASES) + len(RAW_CASES)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
