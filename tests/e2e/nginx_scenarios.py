#!/usr/bin/python3
"""End-to-end scenario of the production path: the real quillon on a private X
display, against nginx serving an answers folder with the shipped site
(packaging/nginx/quillon-answers.conf) instead of quillon-service.

    nginx_scenarios.py --bin-dir build/bin nginx-service

Exit status 0 when the scenario passed, 77 when this machine cannot run it (no
nginx, no Xvfb or accessibility bus), 1 otherwise.
"""

import datetime
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import qvdrive  # noqa: E402
from qvdrive import MAIN_TITLE, Failure, Person, Skip, wait_until  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SERVE = os.path.join(ROOT, "packaging", "nginx", "serve-answers")
STARTER = os.path.join(ROOT, "src", "core", "faults", "starter-faults.json")


class Nginx(qvdrive.Service):
    """serve-answers: nginx on a free loopback port; its request lines read
    "METHOD address HTTP/1.1 status"."""

    def __init__(self, popen, output):
        super().__init__(popen, output)
        self.name = "nginx"


def start_nginx(driver, answers):
    """nginx serving {file name: bytes} through the shipped site."""
    if shutil.which("nginx", path=os.environ.get("PATH", "") + ":/usr/sbin:/sbin") is None:
        raise Skip("nginx is not installed (Debian package nginx-light)")
    folder = tempfile.mkdtemp(prefix="answers-", dir=driver.work)
    for name, data in answers.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    popen = subprocess.Popen(qvdrive.tied([sys.executable, SERVE, "--answers", folder,
                                           "--log-requests"]),
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=driver._log_file("nginx.log"), env=driver.env)
    nginx = Nginx(popen, qvdrive._Output(popen.stdout))
    driver.children.append(nginx)
    driver.log("nginx at %s" % nginx.url)
    return nginx


def newer_database():
    """The starter database with a later date: the program should take it. The date
    is today (or the day after the starter's): a database from further in the future
    is refused."""
    with open(STARTER, encoding="utf-8") as f:
        database = json.load(f)
    starter = datetime.date.fromisoformat(database["date"])
    date = max(starter + datetime.timedelta(days=1), datetime.date.today())
    database["date"] = date.isoformat()
    return date, json.dumps(database, ensure_ascii=False, indent=1).encode("utf-8")


def scenario_nginx_service(driver):
    """Start-up checks, link list and fault database update, all from nginx."""
    date, database = newer_database()
    status = ("[i]OK[/i][pg_u]https://product.test/download[/pg_u]"
              "[pg_m]https://product.test/maintenance[/pg_m][dt]%s[/dt][dia][/dia]"
              % date.strftime("%d/%m/%Y"))
    links = "".join("[PG%d]https://links.test/%d[/PG%d]" % (n, n, n) for n in range(1, 21))
    nginx = start_nginx(driver, {
        "probe.txt": b"<html>probe</html>",
        "status.txt": status.encode(),
        "status-post.txt": status.encode(),
        "texts-update.txt": "[BR] Atualização.[/BR][EN] Update.[/EN][ES] Actualización.[/ES]"
                            .encode(),
        "texts-maintenance.txt": "[BR] Manutenção.[/BR][EN] Maintenance.[/EN]"
                                 "[ES] Mantenimiento.[/ES]".encode(),
        "links.txt": links.encode(),
        "faults.json": database,
    })
    program = driver.start_program(nginx)
    person = Person(driver, program)
    title = driver.name(person.main_window())
    if not re.fullmatch(r"Quillon Varda - v2\.0 \S+", title):
        raise Failure("main window title %r" % title)
    wait_until(lambda: driver.find_all(person.main_window(), "label", "Online"), 30,
               "the status strip to read Online")

    # The database lands in the program's data folder, byte for byte as served.
    stored = os.path.join(program.home, ".local", "share", "Pellmark", "quillon", "faults.json")

    def fetched():
        try:
            with open(stored, "rb") as f:
                return f.read() == database
        except FileNotFoundError:
            return False
    wait_until(fetched, 30, "the served fault database in %s" % stored,
               detail=lambda: "requests: %r" % nginx.requests())

    # nginx logs a request once its answer is sent, so "Online" may show first.
    wait_until(lambda: any(line.startswith("GET /links?app=qv ") for line in nginx.requests()),
               10, "a link list poll in nginx's log")
    requests = nginx.requests()
    want = ["GET /probe HTTP/1.1 200", "GET /status?version=2.0&app=qv HTTP/1.1 200"]
    if requests[:2] != want:
        raise Failure("start-up requests were %r" % requests[:4])
    later = requests[2:]
    if "GET /faults?app=qv HTTP/1.1 200" not in later:
        raise Failure("no fault database asked for after the checks: %r" % later[:6])
    polls = [line for line in later if line.startswith("GET /links?app=qv ")]
    if not polls or any(not re.fullmatch(r"GET /links\?app=qv HTTP/1\.1 (200|304)", line)
                        for line in polls):
        raise Failure("the link list polls were %r" % polls[:6])
    strays = [line for line in later if line not in polls and "/faults?app=qv" not in line]
    if strays:
        raise Failure("after the checks the program also asked for %r" % strays[:4])
    for caption in ("Conectar", "Quillon", "Idioma\nLanguage", "Sobre"):
        person.button(caption)
    driver.close_window(MAIN_TITLE.pattern)
    exit_status = program.exit_status(30)
    if exit_status != 0:
        raise Failure("closing the main window ended with status %d" % exit_status)


SCENARIOS = {"nginx-service": scenario_nginx_service}


if __name__ == "__main__":
    sys.exit(qvdrive.run_scenario(SCENARIOS, __doc__))
