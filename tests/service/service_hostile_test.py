#!/usr/bin/python3
"""quillon-service against clients that break the rules: unknown methods, malformed
and smuggled requests, oversized requests, idle and hanging connections, more
connections than it serves, and answer and cache-control files that lead out of the
answers folder; and its caching headers (ETag, 304, Cache-Control).
Raw sockets on 127.0.0.1 only; every wait has a deadline.

Usage: service_hostile_test.py --service PATH/quillon-service [unittest options]
"""

import argparse
import os
import re
import resource
import select
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SERVICE = None
IDLE_MS = 800
MAX_CONNECTIONS = 6
LIMIT_IDLE_MS = 3000  # long enough to fill the service and knock at its door meanwhile
WAIT = 10.0  # seconds: the bound on any single wait for the service


class Service:
    """One quillon-service on a free port; log holds its request log lines."""

    def __init__(self, *extra, answers=None, descriptors=None):
        self.stderr = tempfile.TemporaryFile()
        command = [SERVICE, "--listen", "127.0.0.1", "--port", "0"] + list(extra)
        if answers:
            command += ["--answers", answers]
        limit = None
        if descriptors:
            def limit():
                resource.setrlimit(resource.RLIMIT_NOFILE, (descriptors, descriptors))
        self.proc = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=self.stderr, preexec_fn=limit)
        first = self.proc.stdout.readline().decode()
        match = re.match(r"^listening on http://127\.0\.0\.1:(\d+)\n$", first)
        if not match:
            self.stop()
            raise AssertionError("first line %r; stderr %r" % (first, self.errors()))
        self.port = int(match.group(1))
        self.log = []
        self._reader = threading.Thread(target=self._read_log, daemon=True)
        self._reader.start()

    def _read_log(self):
        for line in self.proc.stdout:
            self.log.append(line.decode("utf-8", "replace").rstrip("\n"))

    def errors(self):
        self.stderr.seek(0)
        return self.stderr.read().decode("utf-8", "replace")

    def stop(self):
        """Stops it; it must still be running, without a sanitizer report."""
        alive = self.proc.poll() is None
        self.proc.terminate()
        try:
            self.proc.wait(WAIT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait(WAIT)
        errors = self.errors()
        self._reader.join(WAIT)
        self.proc.stdout.close()
        self.stderr.close()
        if not alive:
            raise AssertionError("the service ended by itself (%s): %s"
                                 % (self.proc.returncode, errors))
        if "Sanitizer" in errors or "runtime error" in errors:
            raise AssertionError(errors)

    def connect(self):
        sock = socket.create_connection(("127.0.0.1", self.port), timeout=WAIT)
        sock.settimeout(WAIT)
        return sock

    def logged(self, count, within=WAIT):
        """The log once it holds `count` lines (or what it holds after `within`)."""
        deadline = time.monotonic() + within
        while len(self.log) < count and time.monotonic() < deadline:
            time.sleep(0.02)
        return list(self.log)

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.proc.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Response:
    def __init__(self, status, headers, body):
        self.status, self.headers, self.body = status, headers, body


def read_response(sock, buffer, head_only=False):
    """One response from sock; buffer (a bytearray) keeps what follows it."""
    while b"\r\n\r\n" not in buffer:
        chunk = sock.recv(65536)
        if not chunk:
            raise ConnectionError("closed before a whole response: %r" % bytes(buffer))
        buffer += chunk
    head, _, rest = bytes(buffer).partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split(" ")[1])
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    # A HEAD answer, a 1xx and a 304 carry no body, whatever their Content-Length says.
    no_body = head_only or status < 200 or status == 304
    length = 0 if no_body else int(headers.get("content-length", "0"))
    while len(rest) < length:
        chunk = sock.recv(65536)
        if not chunk:
            raise ConnectionError("closed inside a body")
        rest += chunk
    buffer[:] = rest[length:]
    return Response(status, headers, rest[:length])


def closed_by_peer(sock, within=WAIT):
    """True when the service closes sock (end of stream or reset) within `within`
    seconds; bytes it still sends are thrown away."""
    sock.settimeout(within)
    deadline = time.monotonic() + within
    try:
        while time.monotonic() < deadline:
            if not sock.recv(65536):
                return True
    except (ConnectionResetError, BrokenPipeError):
        return True
    except socket.timeout:
        return False
    return False


def request(method, path, headers=(), body=b"", version="HTTP/1.1"):
    lines = ["%s %s %s" % (method, path, version), "Host: t"] + list(headers)
    if body:
        lines.append("Content-Length: %d" % len(body))
    return ("\r\n".join(lines) + "\r\n\r\n").encode() + body


class HostileClients(unittest.TestCase):
    """One service for the cases that leave it as they found it."""

    @classmethod
    def setUpClass(cls):
        cls.service = Service("--idle-timeout", str(IDLE_MS))

    @classmethod
    def tearDownClass(cls):
        cls.service.stop()

    def test_each_address_answers_only_its_methods(self):
        cases = [
            # method, path, status, Allow
            ("GET", "/status?version=2.0&app=qv", 200, None),
            ("HEAD", "/faults?app=qv", 200, None),
            ("POST", "/status-post", 200, None),
            ("POST", "/status", 405, "GET, HEAD"),
            ("FOO", "/links?app=qv", 405, "GET, HEAD"),
            ("get", "/probe", 405, "GET, HEAD"),
            ("DELETE", "/faults", 405, "GET, HEAD"),
            ("PUT", "/texts/update", 405, "GET, HEAD"),
            ("OPTIONS", "/texts/maintenance", 405, "GET, HEAD"),
            ("GET", "/status-post", 405, "POST"),
            ("HEAD", "/status-post", 405, "POST"),
            ("GET", "/nothing-here", 404, None),
            ("FOO", "/nothing-here", 404, None),
        ]
        # All on one connection: a refused method leaves it usable.
        sock = self.service.connect()
        buffer = bytearray()
        for method, path, status, allow in cases:
            with self.subTest(method=method, path=path):
                body = b"version=2.0&app=qv" if method == "POST" else b""
                sock.sendall(request(method, path, body=body))
                answer = read_response(sock, buffer, head_only=method == "HEAD")
                self.assertEqual(answer.status, status)
                self.assertEqual(answer.headers.get("allow"), allow)
                if status != 200:
                    self.assertEqual(answer.headers["content-length"], "0")
                if method == "HEAD" and status == 200:
                    self.assertGreater(int(answer.headers["content-length"]), 1000)
        sock.sendall(request("GET", "/status"))
        self.assertIn(b"[i]OK[/i]", read_response(sock, buffer).body)
        self.assertEqual(buffer, b"", "a HEAD answer carries no body")
        sock.close()

    def test_malformed_smuggled_and_oversized_requests_are_refused_and_closed(self):
        smuggled = b"GET /links?smuggled HTTP/1.1\r\nHost: t\r\n\r\n"
        cases = [
            ("length_and_chunked",
             b"POST /status-post HTTP/1.1\r\nHost: t\r\nContent-Length: 5\r\n"
             b"Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + smuggled, 400),
            ("chunked_then_length",
             b"POST /status-post HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n"
             b"Content-Length: 48\r\n\r\n0\r\n\r\n" + smuggled, 400),
            ("two_lengths",
             b"POST /status-post HTTP/1.1\r\nHost: t\r\nContent-Length: 0\r\n"
             b"Content-Length: 44\r\n\r\n" + smuggled, 400),
            ("chunked_body", b"POST /status-post HTTP/1.1\r\nHost: t\r\n"
             b"Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 411),
            ("blank_before_colon", b"GET /status HTTP/1.1\r\nHost : t\r\n\r\n", 400),
            ("no_host", b"GET /status HTTP/1.1\r\n\r\n", 400),
            ("two_hosts", b"GET /status HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400),
            ("http2", b"GET /status HTTP/2.0\r\nHost: t\r\n\r\n", 505),
            ("no_version", b"GET /status\r\nHost: t\r\n\r\n", 400),
            ("lower_case_version", b"GET /status http/1.1\r\nHost: t\r\n\r\n", 400),
            ("long_version", b"GET /status HTTP/1.10\r\nHost: t\r\n\r\n", 400),
            ("bad_method", b"GE(T /status HTTP/1.1\r\nHost: t\r\n\r\n", 400),
            ("relative_target", b"GET status HTTP/1.1\r\nHost: t\r\n\r\n", 400),
            ("absolute_form_without_host", b"GET http:///status HTTP/1.1\r\nHost: t\r\n\r\n",
             400),
            ("control_in_target", b"GET /st\x01tus HTTP/1.1\r\nHost: t\r\n\r\n", 400),
            ("8bit_in_target", b"GET /st\xc3\xa1tus HTTP/1.1\r\nHost: t\r\n\r\n", 400),
            ("control_in_value", b"GET /status HTTP/1.1\r\nHost: t\x01\r\n\r\n", 400),
            ("length_not_a_number",
             b"POST /status-post HTTP/1.1\r\nHost: t\r\nContent-Length: abc\r\n\r\n", 400),
            ("length_with_sign",
             b"POST /status-post HTTP/1.1\r\nHost: t\r\nContent-Length: +5\r\n\r\nhello", 400),
            ("length_list",
             b"POST /status-post HTTP/1.1\r\nHost: t\r\nContent-Length: 5, 5\r\n\r\nhello", 400),
            ("unknown_expectation", b"POST /status-post HTTP/1.1\r\nHost: t\r\n"
             b"Expect: 200-ok\r\nContent-Length: 1\r\n\r\nx", 417),
            ("other_coding", b"POST /status-post HTTP/1.1\r\nHost: t\r\n"
             b"Transfer-Encoding: gzip\r\n\r\n", 501),
            ("too_many_headers",
             b"GET /status HTTP/1.1\r\nHost: t\r\n" + b"A: b\r\n" * 100 + b"\r\n", 431),
            ("many_short_headers_add_up", b"GET /status HTTP/1.1\r\nHost: t\r\n" + b"".join(
                b"X-%d: %s\r\n" % (i, b"v" * 200) for i in range(80)) + b"\r\n", 431),
            ("long_request_line", b"GET /" + b"a" * 20000 + b" HTTP/1.1\r\nHost: t\r\n\r\n", 414),
            ("large_header_block",
             b"GET /status HTTP/1.1\r\nHost: t\r\n" + b"X-Fill: " + b"b" * 20000 + b"\r\n\r\n",
             431),
            # Refused on its header: the gigabyte never needs to be sent.
            ("gigabyte_body",
             b"POST /status-post HTTP/1.1\r\nHost: t\r\nContent-Length: 1073741824\r\n\r\n", 413),
            ("body_one_over", b"POST /status-post HTTP/1.1\r\nHost: t\r\n"
             b"Content-Length: 65537\r\n\r\n" + b"c" * 1000, 413),
            ("length_past_64_bits", b"POST /status-post HTTP/1.1\r\nHost: t\r\n"
             b"Content-Length: 99999999999999999999999999\r\n\r\n", 413),
        ]
        before = len(self.service.log)
        for name, data, status in cases:
            with self.subTest(name):
                sock = self.service.connect()
                sock.sendall(data)
                buffer = bytearray()
                answer = read_response(sock, buffer)
                self.assertEqual(answer.status, status)
                self.assertEqual(answer.headers.get("connection"), "close")
                self.assertTrue(closed_by_peer(sock))
                sock.close()
        # What is not HTTP at all (here a TLS greeting) is closed without an answer.
        sock = self.service.connect()
        sock.sendall(b"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n")
        self.assertEqual(sock.recv(65536), b"")
        sock.close()
        # None reached the request log, the smuggled GET least of all.
        self.assertEqual(self.service.logged(before, within=0.3)[before:], [])

    def test_requests_reach_the_log_as_sent(self):
        cap = 64 * 1024
        cases = [
            # name, request, status, log line
            ("absolute_form", b"GET http://h:8787/links?app=qv HTTP/1.1\r\nHost: h\r\n\r\n",
             200, "GET /links?app=qv"),
            ("absolute_form_without_path", b"GET http://h?x HTTP/1.1\r\nHost: h\r\n\r\n",
             404, "GET /?x"),
            ("empty_query_kept", b"GET /links? HTTP/1.1\r\nHost: h\r\n\r\n", 200,
             "GET /links?"),
            ("http10_without_host", b"GET /probe HTTP/1.0\r\n\r\n", 200, "GET /probe"),
            ("blank_line_before", b"\r\nGET /probe HTTP/1.1\r\nHost: h\r\n\r\n", 200,
             "GET /probe"),
            # A bare LF ends a line as CRLF does (the library reads it so, as HTTP/1.1
            # allows; a proxy in front does the same).
            ("bare_line_feeds", b"GET /probe HTTP/1.1\nHost: h\n\n", 200, "GET /probe"),
            ("tab_and_8bit_in_value",
             b"GET /probe HTTP/1.1\r\nHost: h\r\nX-A: \ta\tb \xc3\xa7 \r\n\r\n", 200,
             "GET /probe"),
            ("later_minor_version", b"GET /probe HTTP/1.7\r\nHost: h\r\n\r\n", 200,
             "GET /probe"),
            ("empty_body",
             b"POST /status-post HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n\r\n", 200,
             "POST /status-post"),
            ("header_blanks_trimmed_and_body_escaped",
             b"POST /status-post HTTP/1.1\r\nHost: h\r\nContent-TYPE:  \ttext/plain \t\r\n"
             b"Content-Length: 6\r\n\r\na\r\nb\x00c", 200,
             "POST /status-post Content-type: text/plain body: a\\r\\nb\\x00c"),
            ("body_at_the_cap", b"POST /status-post HTTP/1.1\r\nHost: h\r\nContent-Length: "
             + str(cap).encode() + b"\r\n\r\n" + b"b" * cap, 200,
             "POST /status-post body: " + "b" * (4096 - 33) + " ...[cut]"),
        ]
        before = len(self.service.log)
        for name, data, status, _ in cases:
            with self.subTest(name):
                sock = self.service.connect()
                sock.sendall(data)
                self.assertEqual(read_response(sock, bytearray()).status, status)
                sock.close()
        self.assertEqual(self.service.logged(before + len(cases))[before:],
                         [line for _, _, _, line in cases])

    def test_a_body_past_the_cap_is_never_read_whole(self):
        sock = self.service.connect()
        sock.sendall(b"POST /status-post HTTP/1.1\r\nHost: t\r\nContent-Length: 1073741824\r\n"
                     b"Content-Type: text/plain\r\n\r\n")
        # Keep sending until the service shuts the door: it must, long before a gigabyte.
        sent = 0
        try:
            while sent < 256 * 1024 * 1024:
                sent += sock.send(b"x" * 65536)
        except (BrokenPipeError, ConnectionResetError, socket.timeout):
            pass
        self.assertLess(sent, 256 * 1024 * 1024)
        sock.close()
        self.assert_still_answers()
        self.assertFalse([line for line in self.service.log if "xxxx" in line])

    def test_connection_close_and_versions_decide_what_happens_after_the_answer(self):
        cases = [
            # request headers, version, stays open, Connection header in the answer
            ([], "HTTP/1.1", True, None),
            (["Connection: close"], "HTTP/1.1", False, "close"),
            (["Connection: keep-alive, Close"], "HTTP/1.1", False, "close"),
            ([], "HTTP/1.0", False, "close"),
            (["Connection: keep-alive"], "HTTP/1.0", True, "keep-alive"),
        ]
        for headers, version, stays_open, connection in cases:
            with self.subTest(headers=headers, version=version):
                sock = self.service.connect()
                buffer = bytearray()
                sock.sendall(request("GET", "/links?app=qv", headers, version=version))
                answer = read_response(sock, buffer)
                self.assertEqual(answer.status, 200)
                self.assertEqual((answer.headers.get("connection") or "").lower(),
                                 connection or "")
                if stays_open:
                    sock.sendall(request("GET", "/probe", headers, version=version))
                    self.assertEqual(read_response(sock, buffer).status, 200)
                else:
                    self.assertTrue(closed_by_peer(sock))
                sock.close()

    def test_pipelined_requests_are_answered_in_order(self):
        before = len(self.service.log)
        sock = self.service.connect()
        sock.sendall(request("GET", "/texts/update") + request("POST", "/status", body=b"z")
                     + request("GET", "/links?app=qv", ["Connection: close"]))
        buffer = bytearray()
        first = read_response(sock, buffer)
        self.assertIn("[EN]", first.body.decode())
        self.assertEqual(read_response(sock, buffer).status, 405)
        self.assertIn(b"[PG20]", read_response(sock, buffer).body)
        self.assertTrue(closed_by_peer(sock))
        sock.close()
        # The log lines may trail the answers; the next case counts from the log's end.
        self.assertEqual(len(self.service.logged(before + 3)), before + 3)

    def test_expect_continue_gets_its_go_ahead(self):
        sock = self.service.connect()
        sock.sendall(b"POST /status-post HTTP/1.1\r\nHost: t\r\nExpect: 100-continue\r\n"
                     b"Content-Length: 18\r\n\r\n")
        buffer = bytearray()
        self.assertEqual(read_response(sock, buffer).status, 100)
        sock.sendall(b"version=2.0&app=qv")
        self.assertEqual(read_response(sock, buffer).status, 200)
        sock.close()

    def test_idle_and_half_sent_connections_are_closed(self):
        idle = self.service.connect()
        half = self.service.connect()
        half.sendall(b"GET /status HTTP/1.1\r\nHost: t\r\n")
        after_answer = self.service.connect()
        after_answer.sendall(request("GET", "/probe"))
        buffer = bytearray()
        self.assertEqual(read_response(after_answer, buffer).status, 200)

        self.assertTrue(closed_by_peer(idle))
        self.assertEqual(read_response(half, bytearray()).status, 408)
        self.assertTrue(closed_by_peer(half))
        self.assertTrue(closed_by_peer(after_answer))
        for sock in (idle, half, after_answer):
            sock.close()

    def test_a_slow_sender_is_cut_at_the_time_out_even_while_it_sends(self):
        sock = self.service.connect()
        sock.sendall(b"GET /status HTTP/1.1\r\nHost: t\r\n")
        # A header every eighth of the time-out: bytes keep coming, the request never ends.
        deadline = time.monotonic() + WAIT
        readable = []
        while not readable and time.monotonic() < deadline:
            readable, _, _ = select.select([sock], [], [], IDLE_MS / 8000)
            if not readable:
                sock.sendall(b"X: y\r\n")
        self.assertTrue(readable, "a request trickling in is never cut")
        self.assertEqual(read_response(sock, bytearray()).status, 408)
        sock.close()

    def test_the_request_log_line_is_cut(self):
        before = len(self.service.log)
        sock = self.service.connect()
        buffer = bytearray()
        body = b"\x01" * 60000  # each byte logged as four
        for data in (body, b"version=2.0&app=qv"):
            sock.sendall(request("POST", "/status-post", ["Content-Type: text/plain"], data))
            self.assertEqual(read_response(sock, buffer).status, 200)
        sock.close()
        long_line, short_line = self.service.logged(before + 2)[before:before + 2]
        self.assertTrue(long_line.startswith("POST /status-post Content-type: text/plain body: "
                                             "\\x01\\x01"))
        self.assertTrue(long_line.endswith(" ...[cut]"), long_line[-40:])
        self.assertLessEqual(len(long_line.encode()), 4096)
        self.assertEqual(short_line, "POST /status-post Content-type: text/plain body: "
                                     "version=2.0&app=qv")

    def assert_still_answers(self):
        sock = self.service.connect()
        sock.sendall(request("GET", "/status"))
        self.assertEqual(read_response(sock, bytearray()).status, 200)
        sock.close()


class ConnectionLimit(unittest.TestCase):
    def setUp(self):
        self.service = Service("--idle-timeout", str(LIMIT_IDLE_MS), "--max-connections",
                               str(MAX_CONNECTIONS))

    def tearDown(self):
        self.service.stop()

    def knock(self, times):
        """Opens `times` connections that each get 503 and are closed."""
        for _ in range(times):
            extra = self.service.connect()
            answer = read_response(extra, bytearray())
            self.assertEqual(answer.status, 503)
            self.assertEqual(answer.headers.get("connection"), "close")
            self.assertTrue(closed_by_peer(extra))
            extra.close()

    def answered_within_wait(self):
        """Whether a request is answered 200 before WAIT runs out, asking again on 503."""
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            sock = self.service.connect()
            sock.sendall(request("GET", "/status"))
            status = read_response(sock, bytearray()).status
            sock.close()
            if status == 200:
                return True
            time.sleep(0.05)
        return False

    def fill(self):
        """MAX_CONNECTIONS connections, each seen served, then left idle."""
        held = []
        for _ in range(MAX_CONNECTIONS):
            sock = self.service.connect()
            sock.sendall(request("GET", "/probe"))
            self.assertEqual(read_response(sock, bytearray()).status, 200)
            held.append(sock)
        return held

    def test_beyond_the_limit_a_connection_gets_503_and_the_service_recovers(self):
        ways_to_go = [
            ("closed_by_clients", lambda held: [sock.close() for sock in held]),
            ("idle_time_out", lambda held: None),
        ]
        for name, go in ways_to_go:
            with self.subTest(name):
                held = self.fill()
                cpu_before = self.service.cpu_seconds()
                started = time.monotonic()
                self.knock(60)
                # Held open, they cost it nothing while they wait: no busy loop.
                time.sleep(0.3)
                spent = self.service.cpu_seconds() - cpu_before
                self.assertLess(spent, 0.5 * (time.monotonic() - started) + 0.2)

                go(held)
                self.assertTrue(self.answered_within_wait())
                for sock in held:
                    sock.close()
                self.assertIn("connections open: refusing more with 503", self.service.errors())

    def test_too_few_file_descriptors_lower_the_limit_instead_of_a_busy_loop(self):
        self.service.stop()
        self.service = Service("--max-connections", "500", descriptors=100)
        self.assertIn("too few file descriptors for 500 connections", self.service.errors())
        socks = [self.service.connect() for _ in range(150)]
        # The first ones are served and wait; the rest are turned away, in turn, so
        # once the last has its answer every other has been dealt with.
        self.assertTrue(select.select([socks[-1]], [], [], WAIT)[0])
        turned_away, _, _ = select.select(socks, [], [], 0)
        for sock in turned_away:
            self.assertEqual(read_response(sock, bytearray()).status, 503)
            sock.close()
        held = [sock for sock in socks if sock not in turned_away]
        refused = len(turned_away)
        self.assertGreater(refused, 50, "more connections than descriptors were taken")
        cpu_before = self.service.cpu_seconds()
        started = time.monotonic()
        time.sleep(1)
        spent = self.service.cpu_seconds() - cpu_before
        self.assertLess(spent, 0.5 * (time.monotonic() - started))
        for sock in held:
            sock.close()
        self.assertTrue(self.answered_within_wait())


class AnswersFolder(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.TemporaryDirectory()
        top = self.top.name
        self.outside = os.path.join(top, "secret.txt")
        with open(self.outside, "w") as f:
            f.write("SECRET")
        self.folder = os.path.join(top, "answers")
        os.makedirs(os.path.join(self.folder, "kept"))
        with open(os.path.join(self.folder, "kept", "update.txt"), "w") as f:
            f.write("[EN] from inside[/EN]")

    def tearDown(self):
        self.top.cleanup()

    def put(self, name, kind, where=None):
        path = os.path.join(self.folder, name)
        if kind == "link":
            os.symlink(where, path)
        elif kind == "fifo":
            os.mkfifo(path)
        elif kind == "folder":
            os.mkdir(path)
        elif kind == "size":
            with open(path, "wb") as f:
                f.write(b"[" * where)

    def ask(self, service, path):
        sock = service.connect()
        sock.sendall(request("POST" if path == "/status-post" else "GET", path, body=b"a=b"
                             if path == "/status-post" else b""))
        answer = read_response(sock, bytearray())
        sock.close()
        return answer

    def test_only_regular_files_inside_the_folder_are_served(self):
        cap = 4 * 1024 * 1024
        cases = [
            # file, what it is, address, status, body
            ("status.txt", ("link", self.outside), "/status", 404, b""),
            ("links.txt", ("link", "../secret.txt"), "/links", 404, b""),
            ("status-post.txt", ("link", "/nonexistent/x"), "/status-post", 404, b""),
            ("texts-maintenance.txt", ("fifo", None), "/texts/maintenance", 404, b""),
            ("probe.txt", ("folder", None), "/probe", 404, b""),
            ("texts-update.txt", ("link", "kept/update.txt"), "/texts/update", 200,
             b"[EN] from inside[/EN]"),
            ("faults.json", ("size", cap + 1), "/faults", 404, b""),
        ]
        for name, (kind, where), _, _, _ in cases:
            self.put(name, kind, where)
        # The folder itself may be a link, as when it is switched to a new set of answers.
        linked = os.path.join(self.top.name, "current")
        os.symlink(self.folder, linked)
        service = Service("--idle-timeout", str(IDLE_MS), answers=linked)
        try:
            for name, _, path, status, body in cases:
                with self.subTest(name):
                    answer = self.ask(service, path)
                    self.assertEqual(answer.status, status)
                    self.assertEqual(answer.body, body)
            # A file of exactly the cap is served whole.
            os.remove(os.path.join(self.folder, "faults.json"))
            self.put("faults.json", "size", cap)
            self.assertEqual(len(self.ask(service, "/faults").body), cap)
            errors = service.errors()
            self.assertIn("not serving status.txt: leads out of the answers folder", errors)
            self.assertIn("not serving texts-maintenance.txt: not a regular file", errors)
            self.assertIn("not serving faults.json: larger than 4194304 bytes", errors)
        finally:
            service.stop()

    def test_a_hanging_answer_lasts_until_the_idle_time_out(self):
        with open(os.path.join(self.folder, "probe.txt"), "w") as f:
            f.write("@hang\n")
        service = Service("--idle-timeout", str(IDLE_MS), answers=self.folder)
        try:
            hanging = service.connect()
            hanging.sendall(request("GET", "/probe"))
            readable, _, _ = select.select([hanging], [], [], IDLE_MS / 4000)
            self.assertEqual(readable, [], "it answered or closed before its time-out")
            # Others are served meanwhile.
            self.assertEqual(self.ask(service, "/status").status, 200)
            hanging.settimeout(WAIT)
            self.assertEqual(hanging.recv(65536), b"", "closed without a word")
            hanging.close()
        finally:
            service.stop()


class Caching(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.TemporaryDirectory()
        self.folder = os.path.join(self.top.name, "answers")
        os.mkdir(self.folder)
        self.service = Service("--idle-timeout", str(IDLE_MS), answers=self.folder)

    def tearDown(self):
        self.service.stop()
        self.top.cleanup()

    def put(self, name, content):
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(content)

    def ask(self, method, path, headers=()):
        sock = self.service.connect()
        body = b"a=b" if method == "POST" else b""
        sock.sendall(request(method, path, list(headers), body))
        answer = read_response(sock, bytearray(), head_only=method == "HEAD")
        sock.close()
        return answer

    def test_every_answer_has_a_strong_tag_that_a_get_can_name_for_a_304(self):
        self.put("links.txt", b"[PG1]first[/PG1]")
        first = self.ask("GET", "/links?app=qv")
        tag = first.headers["etag"]
        self.assertRegex(tag, r'^"[0-9a-f]{32}"$')
        self.assertEqual(self.ask("HEAD", "/links?app=qv").headers["etag"], tag)
        for path in ("/status", "/texts/update", "/texts/maintenance", "/faults", "/probe"):
            with self.subTest(path):
                self.assertRegex(self.ask("GET", path).headers.get("etag", ""), r'^"[0-9a-f]{32}"$')
        self.assertIn("etag", self.ask("POST", "/status-post").headers)

        cases = [
            # method, If-None-Match, status
            ("GET", tag, 304),
            ("GET", '"0000", ' + tag, 304),
            ("GET", "W/" + tag, 304),
            ("GET", "*", 304),
            ("HEAD", tag, 304),
            ("GET", '"0000"', 200),
            ("GET", tag[:-2] + '"', 200),
        ]
        for method, names, status in cases:
            with self.subTest(method=method, names=names):
                answer = self.ask(method, "/links?app=qv", ["If-None-Match: " + names])
                self.assertEqual(answer.status, status)
                self.assertEqual(answer.headers["etag"], tag)
                if status == 304:
                    # No body; the length is that of the answer it stands for.
                    self.assertEqual(answer.headers["content-length"], str(len(first.body)))
        # New content, new tag: the old one no longer saves the body.
        self.put("links.txt", b"[PG1]second[/PG1]")
        changed = self.ask("GET", "/links?app=qv", ["If-None-Match: " + tag])
        self.assertEqual((changed.status, changed.body), (200, b"[PG1]second[/PG1]"))
        self.assertNotEqual(changed.headers["etag"], tag)

    def test_cache_control_comes_from_a_small_regular_file_beside_the_answer(self):
        outside = os.path.join(self.top.name, "outside.cache-control")
        with open(outside, "w") as f:
            f.write("max-age=999")
        self.put("links.txt.cache-control", b"max-age=60\n")
        self.put("status.txt.cache-control", b"max-age=60\nprivate\n")
        self.put("faults.json.cache-control", b"x" * 1025)
        os.symlink(outside, os.path.join(self.folder, "probe.txt.cache-control"))
        cases = [
            # path, Cache-Control
            ("/links?app=qv", "max-age=60"),  # the built-in answer gets it too
            ("/status", None),
            ("/faults", None),
            ("/probe", None),
            ("/texts/update", None),
        ]
        for path, cache_control in cases:
            with self.subTest(path):
                answer = self.ask("GET", path)
                self.assertEqual(answer.status, 200)
                self.assertEqual(answer.headers.get("cache-control"), cache_control)
        # A 304 carries it as the answer would.
        tag = self.ask("GET", "/links").headers["etag"]
        not_modified = self.ask("GET", "/links", ["If-None-Match: " + tag])
        self.assertEqual(not_modified.headers.get("cache-control"), "max-age=60")
        errors = self.service.errors()
        self.assertIn("not serving status.txt.cache-control: not one line of text", errors)
        self.assertIn("not serving faults.json.cache-control: larger than 1024 bytes", errors)
        self.assertIn("not serving probe.txt.cache-control: leads out of the answers folder",
                      errors)


class CommandLine(unittest.TestCase):
    def test_the_added_options_refuse_what_is_not_a_positive_number(self):
        cases = [
            (["--idle-timeout", "0"], b"not a time-out: 0"),
            (["--idle-timeout", "soon"], b"not a time-out: soon"),
            (["--max-connections", "-3"], b"not a connection count: -3"),
            (["--max-connections", "99999999999"], b"not a connection count: 99999999999"),
        ]
        for arguments, message in cases:
            with self.subTest(arguments):
                done = subprocess.run([SERVICE, "--port", "0"] + arguments,
                                      stdin=subprocess.DEVNULL, capture_output=True,
                                      timeout=WAIT)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, b"")
                self.assertIn(message, done.stderr)


def main():
    global SERVICE
    parser = argparse.ArgumentParser()
    parser.add_argument("--service", required=True)
    args, rest = parser.parse_known_args()
    SERVICE = os.path.abspath(args.service)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
