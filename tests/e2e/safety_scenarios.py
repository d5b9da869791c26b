#!/usr/bin/python3
"""End-to-end scenarios for what a capture must survive and what it tells: the
real quillon on a private X display, against the reference web service and the
simulated device.

    safety_scenarios.py --bin-dir build/bin journal-kill old-crash-offered faults-panel lock-fifo

Exit status 0 when the scenario passed, 77 when this machine cannot run it, 1
otherwise.
"""

import datetime
import glob
import json
import os
import signal
import stat
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import qvdrive  # noqa: E402
from qvdrive import Failure, Person, wait_until  # noqa: E402

# 72-byte lines, numbered, so that any prefix of the log is easy to check.
FLOOD = b"".join(b"[%08d] pmgr: rail vdd_cpu 0.%03d V, pll locked, irq %05d ok\n"
                 % (i, i % 1000, i % 65536) for i in range(20000))


def journals(program):
    return sorted(glob.glob(os.path.join(program.home, ".local", "share", "Pellmark", "quillon",
                                         "captures", "*.raw")))


def scenario_journal_kill(driver):
    """A kill -9 in the middle of a flood: the journal holds every byte received
    until two seconds before, exactly as sent; the next start offers it back."""
    service = driver.start_service()
    program = driver.start_program(service)
    person = Person(driver, program)
    person.main_window()
    log = os.path.join(driver.work, "flood.log")
    with open(log, "wb") as f:
        f.write(FLOOD)
    device = driver.start_device("--file", log, "--rate", 40000, "--delay", 1500,
                                 "--line-end", "keep")
    person.choose_port(device.path)
    person.press("Conectar")
    person.wait_connected("Desconectar")
    wait_until(lambda: len(person.console_text()) > 60000, 60, "the flood in the console",
               detail=person.describe)
    shown = len(person.console_text())  # ASCII: one character a byte
    time.sleep(2.5)
    os.kill(program.pid, signal.SIGKILL)
    program.popen.wait(10)
    files = journals(program)
    if len(files) != 1:
        raise Failure("journals after the kill: %r" % files)
    with open(files[0], "rb") as f:
        kept = f.read()
    if len(kept) < shown:
        raise Failure("the journal holds %d bytes, the console had shown %d two seconds before "
                      "the kill" % (len(kept), shown))
    if kept != FLOOD[:len(kept)]:
        at = next(i for i in range(len(kept)) if kept[i] != FLOOD[i])
        raise Failure("the journal differs from what was sent at byte %d" % at)
    device.stop()

    # The next start offers the capture back once; "Sim" opens it in the console.
    again = driver.start_program(service)
    person = Person(driver, again)
    person.main_window()
    box, title, text = person.message_box("Capturas", timeout=60)
    text = text if isinstance(text, str) else "\n".join(text)
    if "não terminou normalmente" not in text:
        raise Failure("the offer reads %r" % text)
    person.answer(box, "Sim")  # Qt's own word, in the program's language
    wait_until(lambda: len(person.console_text()) >= len(kept), 60,
               "the unfinished capture in the console", detail=person.describe)
    if person.console_text() != kept.decode("ascii"):
        raise Failure("the capture opened again is not the journal's")
    driver.screenshot("journal-offered-back.png")


def scenario_old_crash_offered(driver):
    """A capture a crash left 42 days ago, never saved, past the journal's 30-day
    limit: the start offers it back before any limit applies, it opens in the
    console, which names it, and it stays in the journal."""
    home = os.path.join(driver.work, "home")
    captures = os.path.join(home, ".local", "share", "Pellmark", "quillon", "captures")
    os.makedirs(captures)
    start = (datetime.datetime.now() - datetime.timedelta(days=42)).replace(microsecond=0)
    name = start.strftime("%Y-%m-%d %H-%M-%S") + " ttyUSB0.raw"
    content = b"".join(b"[%04d] iBoot stage 2, the line before the crash\n" % i
                       for i in range(300))
    with open(os.path.join(captures, name), "wb") as f:
        f.write(content)
    entry = {"file": name, "start": start.astimezone().isoformat(), "port": "/dev/ttyUSB0",
             "bytes": 0, "ended": False, "offered": False}
    with open(os.path.join(captures, "index.json"), "w") as f:
        json.dump({"format": 1, "journals": [entry]}, f)

    service = driver.start_service()
    program = driver.start_program(service, home=home)
    person = Person(driver, program)
    person.main_window()
    box, title, text = person.message_box("Capturas", timeout=60)
    text = text if isinstance(text, str) else "\n".join(text)
    shown_start = start.strftime("%Y-%m-%d %H:%M:%S")
    if "não terminou normalmente" not in text or shown_start not in text:
        raise Failure("the offer reads %r" % text)
    if not os.path.exists(os.path.join(captures, name)):
        raise Failure("the capture was removed before it was offered")
    person.answer(box, "Sim")
    wait_until(lambda: person.console_text() == content.decode("ascii"), 60,
               "the old capture in the console", detail=person.describe)
    caption = "Captura de %s, porta /dev/ttyUSB0" % shown_start
    wait_until(lambda: caption in driver.text_of_labels(person.console()), 30,
               "the console naming the capture it shows", detail=person.describe)
    if not os.path.exists(os.path.join(captures, name)):
        raise Failure("the unsaved capture was removed by the journal's limits")
    driver.screenshot("old-crash-offered.png")


def scenario_faults_panel(driver):
    """The simulated device's boot log raises its events in the panel beside the
    console, with the database's date at its foot."""
    service = driver.start_service()
    program = driver.start_program(service)
    person = Person(driver, program)
    person.main_window()
    device = driver.start_device("--delay", 1500, "--rate", 0)
    person.choose_port(device.path)
    person.press("Conectar")
    person.wait_connected("Desconectar")
    person.wait_for_console("END OF PANIC REPORT", timeout=60)
    console = person.console()
    wanted = ["Sensor ausente: TG0B", "Pânico do kernel"]

    def found():
        names = [driver.name(n) or "" for n in driver.find_all(console, None, None)]
        return all(any(w in name for name in names) for w in wanted) and names

    names = wait_until(found, 30, "the events in the panel", detail=person.describe)
    if not any(name.startswith("Base de Dados Quillon 20") for name in names):
        raise Failure("no database date at the panel's foot: %r" % names)
    driver.screenshot("faults-panel-pt.png")
    device.stop()


# Run as the program's launcher: a lock folder of its own at /run/lock (where
# /var/lock leads, the first folder Qt's serial port takes), holding a FIFO in
# the place of the port's lock file that this program cannot remove (a mount
# point, as another user's file in the real, sticky folder would be).
PRIVATE_LOCKS = """set -e
mount -t tmpfs -o mode=1777 qv-test-locks /run/lock
mkfifo "/run/lock/$1"
mount --bind "/run/lock/$1" "/run/lock/$1"
shift
exec "$@"
"""


def private_lock_folder(lock_name):
    """The launcher that gives the program its own lock folder with a FIFO at
    lock_name, or Skip when this machine may not make a mount namespace."""
    probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if probe.returncode != 0:
        raise qvdrive.Skip("no private mount namespace for a lock folder (needs root)")
    return ["unshare", "--mount", "--propagation", "private", "sh", "-c", PRIVATE_LOCKS, "sh",
            lock_name]


def scenario_lock_fifo(driver):
    """A FIFO in the place of the port's lock file, which the user may not remove:
    Connect answers at once with a message that names the FIFO and the command
    that removes it; once it has gone, Connect opens the port and the capture
    runs, with Qt's own lock file in that folder while connected."""
    service = driver.start_service()
    device = driver.start_device("--delay", 4000)
    lock_name = "LCK.." + device.path[len("/dev/"):].replace("/", "_")
    program = driver.start_program(service, launcher=private_lock_folder(lock_name))
    person = Person(driver, program)
    person.main_window()
    # The program's view of its lock folder, seen from outside.
    lock = os.path.join("/proc", str(program.pid), "root", "run", "lock", lock_name)
    if not stat.S_ISFIFO(os.lstat(lock).st_mode):
        raise Failure("no FIFO at the program's lock file place %s" % lock)

    person.choose_port(device.path)
    person.press("Conectar")
    box, _, text = person.message_box(
        "Porta Serial em uso por outro software. Port Serial in use by another application.",
        roles=("dialog", "alert"))
    text = qvdrive.normalise(text)
    shown = "/run/lock/" + lock_name
    for words in ("há um pipe nomeado (FIFO)", "there is a named pipe (FIFO)",
                  "hay una tubería con nombre (FIFO)", "sudo rm " + shown):
        if words not in text:
            raise Failure("the message lacks %r; it reads %r" % (words, text))
    driver.screenshot("lock-fifo.png")
    person.answer(box)
    if not person.has_button("Conectar") or not stat.S_ISFIFO(os.lstat(lock).st_mode):
        raise Failure("after the refusal the program looks connected or the FIFO went")

    # The person does what the message says (here: the mount goes first).
    subprocess.run(["nsenter", "--target", str(program.pid), "--mount", "sh", "-c",
                    'umount "$1" && rm "$1"', "sh", shown], check=True)
    person.choose_port(device.path)
    person.press("Conectar")
    person.wait_connected("Desconectar")
    person.wait_for_console("END OF PANIC REPORT", timeout=60)
    with open(lock, "rb") as f:
        owner = f.read().split(b"\n")[0].strip()
    if owner != str(program.pid).encode():
        raise Failure("the lock file while connected names %r, not quillon's pid %d"
                      % (owner, program.pid))
    person.press("Desconectar")
    person.wait_connected("Conectar")
    wait_until(lambda: not os.path.lexists(lock), 30, "the lock file to go at the disconnect")
    driver.close_window(qvdrive.MAIN_TITLE.pattern)
    if program.exit_status(30) != 0:
        raise Failure("quillon ended with status %d" % program.popen.returncode)
    device.stop()


SCENARIOS = {"journal-kill": scenario_journal_kill, "old-crash-offered": scenario_old_crash_offered,
             "faults-panel": scenario_faults_panel, "lock-fifo": scenario_lock_fifo}


if __name__ == "__main__":
    sys.exit(qvdrive.run_scenario(SCENARIOS, __doc__))
