#!/usr/bin/python3
"""End-to-end scenarios against a hostile web service: the real quillon on a
private X display, against a local server that drips, cuts answers short, sends
huge notices, error pages with bodies and endless redirects.

    hostile_scenarios.py --bin-dir build/bin drip-probe drip-status ...

Exit status 0 when the scenario passed, 77 when this machine cannot run it, 1
otherwise.
"""

import datetime
import http.server
import os
import sys
import threading
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import qvdrive  # noqa: E402
from qvdrive import Failure, Person, wait_until  # noqa: E402

# Every request of the program has a total deadline of 30 s.
DEADLINE = 30.0
LOADING_TEXT = "Carregando sistema..."
DRIP_STEP = 8.0  # one byte every 8 s: Qt's own transfer time-out would never fire


def status_ok():
    return "[i]OK[/i][dt]01/01/2026[/dt][dia]%d[/dia]" % datetime.date.today().day


def links():
    return "".join("[PG%d]https://links.example.test/%d[/PG%d]" % (n, n, n)
                   for n in range(1, 21))


class HostileService:
    """A web service on 127.0.0.1 whose answer for each path is a behaviour:
    ("ok", body), ("status", code, body), ("drip", body), ("half", body),
    ("redirect",). Paths not named answer as the reference service would."""

    def __init__(self, behaviours):
        self.behaviours = dict(behaviours)
        self.requests = []
        self.lock = threading.Lock()
        self.stopping = threading.Event()
        hostile = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                hostile.answer(self)

            def do_POST(self):
                length = int(self.headers.get("Content-Length") or 0)
                self.rfile.read(length)
                hostile.answer(self)

        class Server(http.server.ThreadingHTTPServer):
            def handle_error(self, request, client_address):
                pass  # the program hanging up on a drip or a redirect is expected

        self.server = Server(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.url = "http://127.0.0.1:%d" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.stopping.set()
        self.server.shutdown()
        self.server.server_close()

    def seen(self):
        with self.lock:
            return list(self.requests)

    def answer(self, handler):
        path = handler.path.split("?")[0]
        with self.lock:
            self.requests.append((time.monotonic(), handler.command, path))
        default = {"/probe": ("ok", "<html>probe</html>"), "/status": ("ok", status_ok()),
                   "/status-post": ("ok", status_ok()), "/links": ("ok", links()),
                   "/faults": ("status", 404, "")}
        behaviour = self.behaviours.get(path, default.get(path, ("status", 404, "")))
        kind = behaviour[0]
        if kind == "ok":
            return self.send(handler, 200, behaviour[1])
        if kind == "status":
            return self.send(handler, behaviour[1], behaviour[2])
        if kind == "redirect":
            handler.send_response(302)
            handler.send_header("Location", handler.path)
            handler.send_header("Content-Length", "0")
            handler.end_headers()
            return None
        body = behaviour[1].encode("utf-8")
        if kind == "half":
            # The head promises the whole body; half of it comes, then the line drops.
            self.head(handler, 200, len(body))
            handler.wfile.write(body[:len(body) // 2])
            handler.wfile.flush()
            handler.close_connection = True
            return None
        if kind == "drip":
            self.head(handler, 200, len(body))
            for byte in body:
                if self.stopping.wait(DRIP_STEP):
                    return None
                try:
                    handler.wfile.write(bytes([byte]))
                    handler.wfile.flush()
                except OSError:
                    return None  # the program gave up on it
            return None
        raise ValueError(kind)

    @staticmethod
    def head(handler, code, length):
        handler.send_response(code)
        handler.send_header("Content-Type", "text/plain; charset=utf-8")
        handler.send_header("Content-Length", str(length))
        handler.end_headers()

    def send(self, handler, code, text):
        body = text.encode("utf-8")
        self.head(handler, code, len(body))
        handler.wfile.write(body)


class _Stopper:
    """Lets the driver stop the hostile service with its other children."""

    def __init__(self, service):
        self.service = service
        self.name = "hostile service"

    def running(self):
        return not self.service.stopping.is_set()

    def stop(self, grace=3.0):
        if self.running():
            self.service.stop()


def start(driver, behaviours):
    service = HostileService(behaviours)
    driver.children.append(_Stopper(service))
    started = time.monotonic()
    program = driver.start_program(extra_env={"QUILLON_SERVICE_URL": service.url,
                                              "QUILLON_PROBE_URL": service.url + "/probe"})
    person = Person(driver, program, timeout=DEADLINE * 3)
    return service, program, person, started


def loading_shown(driver, person):
    return bool(driver.find_all(person.app, "label", LOADING_TEXT))


def expect_loading_window(driver, person):
    """The loading window is on screen while the checks wait."""
    wait_until(lambda: loading_shown(driver, person), 20, "the loading window",
               detail=person.describe)


def expect_box_after(driver, person, started, title, low, high):
    """A box titled `title` comes between `low` and `high` seconds after the start, and
    the loading window has stepped aside for it. Returns (box, text)."""
    box, _, text = person.message_box(title, timeout=high + 15)
    waited = time.monotonic() - started
    driver.log("box %r after %.1f s" % (title, waited))
    if not low <= waited <= high:
        raise Failure("the box %r came after %.1f s, expected %.0f to %.0f s"
                      % (title, waited, low, high))
    if loading_shown(driver, person):
        raise Failure("the loading window stayed on screen beside the box")
    return box, text


def expect_box_on_screen(driver, box):
    x, y, width, height = driver.extents(box)
    screen_w, screen_h = driver.size
    if x < 0 or y < 0 or x + width > screen_w or y + height > screen_h:
        raise Failure("the box (%d,%d %dx%d) does not fit the %dx%d screen"
                      % (x, y, width, height, screen_w, screen_h))


def expect_refused_end(program, person, box):
    person.answer(box)
    status = program.exit_status(30)
    if status == 0:
        raise Failure("a refused start-up ended with status 0")


# ---- scenarios ----------------------------------------------------------------------------


def scenario_drip_probe(driver):
    """A probe page that drips one byte every 8 s: the loading window shows at once,
    and the no-internet box comes at the 30 s deadline, not when the drip ends."""
    service, program, person, started = start(driver, {"/probe": ("drip", "<html>probe</html>")})
    expect_loading_window(driver, person)
    box, _ = expect_box_after(driver, person, started,
                              "Pellmark Varda Quillon - Erro de conexão", DEADLINE - 2,
                              DEADLINE + 20)
    expect_refused_end(program, person, box)
    if [r[1:] for r in service.seen()] != [("GET", "/probe")]:
        raise Failure("requests were %r" % service.seen())


def scenario_drip_status(driver):
    """A status GET that drips: it fails at its deadline like a silent server, and the
    POST fallback that answers lets the program start."""
    service, program, person, started = start(driver, {"/status": ("drip", status_ok())})
    expect_loading_window(driver, person)
    person.main_window(timeout=DEADLINE + 30)
    waited = time.monotonic() - started
    if waited < DEADLINE - 2:
        raise Failure("the main window came after %.1f s, before the GET's deadline" % waited)
    seen = service.seen()
    paths = [(method, path) for _, method, path in seen]
    if paths[:3] != [("GET", "/probe"), ("GET", "/status"), ("POST", "/status-post")]:
        raise Failure("requests were %r" % paths[:4])
    gap = seen[2][0] - seen[1][0]
    if not DEADLINE - 2 <= gap <= DEADLINE + 10:
        raise Failure("the POST came %.1f s after the GET, expected about %.0f s" % (gap, DEADLINE))
    if loading_shown(driver, person):
        raise Failure("the loading window stayed beside the main window")


def scenario_half_answer(driver):
    """A status answer cut short (the connection drops mid-body) is no answer, even
    though its first half holds "[i]OK[/i]": the POST fallback is asked."""
    service, program, person, started = start(
        driver, {"/status": ("half", status_ok() + " " * 400)})
    person.main_window(timeout=DEADLINE)
    paths = [(method, path) for _, method, path in service.seen()]
    if ("POST", "/status-post") not in paths:
        raise Failure("a cut-short status answer was taken: requests %r" % paths)


def scenario_huge_notice(driver):
    """A 1 MB maintenance notice: the box comes quickly, its service text cut to
    2,000 characters, and it fits the screen."""
    huge = "[BR] " + ("Manutenção programada. " * 50000) + "[/BR]"
    service, program, person, started = start(driver, {
        "/status": ("ok", "[i]MANUTENCAO[/i][pg_m]http://127.0.0.1:9/m[/pg_m][dia]1[/dia]"),
        "/texts/maintenance": ("ok", huge)})
    box, text = expect_box_after(driver, person, started, "Manutenção", 0, 25)
    if "Manutenção programada." not in text or "\u2026" not in text:
        raise Failure("the box does not show the cut notice: %r" % text[:200])
    if len(text) > 2600:
        raise Failure("the box holds %d characters of text" % len(text))
    expect_box_on_screen(driver, box)
    expect_refused_end(program, person, box)


def scenario_error_pages(driver):
    """Error statuses with bodies: a 404 probe page still counts as a connection; a
    link list that comes with a 404 is not taken and "Online" is not shown."""
    service, program, person, started = start(driver, {
        "/probe": ("status", 404, "<h1>Not Found</h1>"),
        "/links": ("status", 404, links())})
    window = person.main_window(timeout=DEADLINE)
    wait_until(lambda: sum(1 for r in service.seen() if r[2] == "/links") >= 3, 20,
               "three link fetches")
    if driver.find_all(window, "label", "Online"):
        raise Failure("the status strip says Online while the link list fails")
    # The service mends: the next fetch succeeds and the strip says so.
    service.behaviours.pop("/links")
    wait_until(lambda: driver.find_all(person.main_window(), "label", "Online"), 20,
               "the status strip to read Online")


def scenario_redirect_loop(driver):
    """Status addresses that redirect to themselves for ever: both attempts fail
    quickly and the server-failure box comes."""
    service, program, person, started = start(driver, {
        "/status": ("redirect",), "/status-post": ("redirect",)})
    box, _ = expect_box_after(driver, person, started, "Falha ao se comunicar com servidor", 0,
                              25)
    expect_refused_end(program, person, box)
    # At most 10 redirects per request, each sent once more at the most when Qt
    # finds its connection closed.
    count = sum(1 for r in service.seen() if r[2].startswith("/status"))
    if count > 2 * 2 * 11:
        raise Failure("the redirects were followed %d times" % count)


SCENARIOS = {
    "drip-probe": scenario_drip_probe,
    "drip-status": scenario_drip_status,
    "half-answer": scenario_half_answer,
    "huge-notice": scenario_huge_notice,
    "error-pages": scenario_error_pages,
    "redirect-loop": scenario_redirect_loop,
}


if __name__ == "__main__":
    sys.exit(qvdrive.run_scenario(SCENARIOS, __doc__))
