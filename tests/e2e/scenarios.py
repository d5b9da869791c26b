#!/usr/bin/python3
"""End-to-end scenarios: the real quillon on a private X display, against the
reference web service and the simulated device, driven from outside.

    scenarios.py --bin-dir build/bin startup capture refusal-maintenance ...
    scenarios.py --bin-dir build/bin --list

Exit status 0 when every named scenario passed, 77 when this machine cannot
run them (no Xvfb or accessibility bus), 1 otherwise.
"""

import argparse
import datetime
import os
import re
import socket
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import qvdrive  # noqa: E402
from qvdrive import MAIN_TITLE, Failure, Person, Skip, wait_until  # noqa: E402

# A device log with what tends to break a capture: accented text in UTF-8 (a
# character may be split over two reads), tabs, trailing blanks, an empty line,
# a line far wider than the window, and a last line that tells us it is all in.
DEVICE_LOG = (
    "\n"
    "HBR-7 boot rom 2.14.0\n"
    "pmu: battery 3.872 V, 61 %, temperature 27.5\u00b0C\n"
    "nvram: boot-args=\"debug=0x14e serial=3\"\tslot=A  \n"
    "calibra\u00e7\u00e3o: m\u00f3dulo \u00e1udio ok \u2014 \u00e9tape \u00fc\n"
    "\n"
    "panic(cpu 3 caller 0xfffffff01a2b3c4d): " + "watchdog timeout " * 24 + "\n"
    "\tstack: 0x1 0x2 0x3\n"
    "-- end of device log --\n"
)
LAST_LINE = "-- end of device log --"


def saved_form(device_bytes):
    """The bytes a save writes for a console that received device_bytes.

    The console turns each LF into CR LF. Saving drops a CR LF pair that follows a
    CR or ends the text, turns every other CR LF pair into one CR, and ends the
    file with CR LF.
    """
    console = device_bytes.replace(b"\n", b"\r\n")
    out = bytearray()
    i = 0
    while i < len(console):
        if console[i:i + 2] == b"\r\n":
            after_cr = i > 0 and console[i - 1:i] == b"\r"
            at_end = i + 2 == len(console)
            if not after_cr and not at_end:
                out += b"\r"
            i += 2
        else:
            out.append(console[i])
            i += 1
    return bytes(out) + b"\r\n"


def device_bytes(line_end):
    text = DEVICE_LOG.encode("utf-8")
    return text.replace(b"\n", b"\r\n") if line_end == "crlf" else text


def write_device_log(driver):
    path = os.path.join(driver.work, "device-log.txt")
    with open(path, "wb") as f:
        f.write(DEVICE_LOG.encode("utf-8"))
    return path


def check_saved(path, desktop, device, english, before, after):
    """The saved file: on the Desktop, named by the language's date form and the
    time of the save, holding exactly what the device sent after the conversions."""
    folder, name = os.path.split(path)
    if os.path.realpath(folder) != os.path.realpath(desktop):
        raise Failure("saved into %s, not onto the Desktop %s" % (folder, desktop))
    form = r"(\d{4})-(\d\d)-(\d\d)" if english else r"(\d\d)-(\d\d)-(\d{4})"
    match = re.fullmatch(r"quillon " + form + r" (\d\d)-(\d\d)-(\d\d)\.txt", name)
    if not match:
        raise Failure("file name %r is not 'quillon %s HH-MM-SS.txt'"
                      % (name, "YYYY-MM-DD" if english else "DD-MM-YYYY"))
    parts = [int(p) for p in match.groups()]
    year, month, day = parts[0:3] if english else parts[2::-1]
    stamp = datetime.datetime(year, month, day, *parts[3:6]).timestamp()
    if not int(before) <= stamp <= after + 1:
        raise Failure("file name %r does not carry the time of the save" % name)
    with open(path, "rb") as f:
        got = f.read()
    want = saved_form(device)
    if got != want:
        at = next((i for i in range(min(len(got), len(want))) if got[i] != want[i]),
                  min(len(got), len(want)))
        raise Failure("saved file differs from the device's log at byte %d:\n got  %r\n want %r"
                      % (at, got[max(0, at - 20):at + 40], want[max(0, at - 20):at + 40]))


def capture(person, driver, line_end, connect, connected, save_caption, box_title, english,
            earlier=b""):
    """One capture as a person makes it: start the device, type its path, connect,
    wait for the log, save; returns the device. `earlier` is what the program's
    capture already holds (the console still shows it and the new log follows)."""
    device = driver.start_device("--file", write_device_log(driver), "--line-end", line_end,
                                 "--delay", 2500)
    person.choose_port(device.path)
    # Counted before the line opens, so that the device cannot have added to it.
    ends_before = person.console_text().count(LAST_LINE + "\n") if earlier else 0
    if earlier and ends_before != 1:
        raise Failure("the console lost the capture it held (%d last lines)" % ends_before)
    person.press(connect)
    person.wait_connected(connected)
    # The last line's end, not only its text: the file must hold both.
    wait_until(lambda: person.console_text().count(LAST_LINE + "\n") > ends_before, 60,
               "the device's last line in the console", detail=person.describe)
    if not qvdrive.lock_files(device.path):
        raise Failure("no lock file for %s while the line is open" % device.path)
    path, before, after, lines = person.save(save_caption, box_title)
    check_saved(path, person.program.desktop, earlier + device_bytes(line_end), english, before,
                after)
    return device, lines


# ---- scenarios ----------------------------------------------------------------------------


def scenario_startup(driver):
    """Start-up through the probe and the service check, then the link list."""
    service = driver.start_service()
    program = driver.start_program(service)
    person = Person(driver, program)
    title = driver.name(person.main_window())
    if not re.fullmatch(r"Quillon Varda - v2\.0 \S+", title):
        raise Failure("main window title %r" % title)
    wait_until(lambda: driver.find_all(person.main_window(), "label", "Online"), 30,
               "the status strip to read Online")
    requests = service.requests()
    if requests[:2] != ["GET /probe", "GET /status?version=2.0&app=qv"]:
        raise Failure("start-up requests were %r" % requests[:4])
    if not all(line == "GET /links?app=qv" for line in requests[2:]) or len(requests) < 3:
        raise Failure("after the checks the program asked for %r" % requests[2:6])
    for caption in ("Conectar", "Quillon", "Idioma\nLanguage", "Sobre"):
        person.button(caption)
    driver.close_window(MAIN_TITLE.pattern)
    status = program.exit_status(30)
    if status != 0:
        raise Failure("closing the main window ended with status %d" % status)


def scenario_status_fallback(driver):
    """A status GET without an answer: the POST fallback with the form header."""
    service = driver.start_service({"status.txt": "@404"})
    program = driver.start_program(service)
    Person(driver, program).main_window()
    requests = service.requests()
    want = ["GET /probe", "GET /status?version=2.0&app=qv",
            "POST /status-post Content-type: application/x-www-form-urlencoded "
            "body: version=2.0&app=qv"]
    if requests[:3] != want:
        raise Failure("start-up requests were %r" % requests[:4])


def scenario_capture(driver):
    """Capture in Portuguese and save; switch to English while connected, which keeps
    the line and the console; capture and save again;
    close the program while connected; the language survives a restart."""
    service = driver.start_service()
    program = driver.start_program(service)
    person = Person(driver, program)
    person.main_window()

    device, lines = capture(person, driver, "crlf", "Conectar", "Desconectar", "Salvar txt",
                            "Salvar", english=False)
    if lines[0] != "Arquivo salvo com sucesso no desktop":
        raise Failure("Portuguese save confirmation reads %r" % lines)
    driver.screenshot("capture-pt.png")

    # The language changes in place: the line stays open and the console stays.
    person.press("Idioma\nLanguage")
    person.press("INGL\u00caS")
    wait_until(lambda: person.has_button("Disconnect"), 30, "the disconnect button in English",
               detail=person.describe)
    if not person.console_open():
        raise Failure("the console closed when the language changed")
    if not qvdrive.lock_files(device.path):
        raise Failure("the line closed when the language changed")
    driver.close_window("^Language$")
    person.press("Disconnect")
    wait_until(lambda: not qvdrive.lock_files(device.path), 30,
               "the line to be closed (lock file gone)")
    device.stop()

    device, lines = capture(person, driver, "lf", "Connect", "Disconnect", "Save txt", "Save",
                            english=True, earlier=device_bytes("crlf"))
    if lines[0] != "File successfully saved to desktop":
        raise Failure("English save confirmation reads %r" % lines)
    driver.screenshot("capture-en.png")

    # Closing the main window while connected: the console closes the line, the
    # program ends with status 0 and leaves no lock behind.
    driver.close_window(MAIN_TITLE.pattern)
    status = program.exit_status(30)
    if status != 0:
        raise Failure("closing while connected ended with status %d" % status)
    left = qvdrive.lock_files(device.path)
    if left:
        raise Failure("lock file left behind: %s" % left)

    # idioma.txt beside the program keeps English for the next start.
    if not os.path.exists(os.path.join(program.folder, "idioma.txt")):
        raise Failure("no idioma.txt beside the program after choosing English")
    again = driver.start_program(service, folder=program.folder, home=program.home)
    person = Person(driver, again)
    person.main_window()
    person.button("Connect")
    person.button("About")
    driver.close_window(MAIN_TITLE.pattern)
    status = again.exit_status(30)
    if status != 0:
        raise Failure("closing the restarted program ended with status %d" % status)


def scenario_language_mid_capture(driver):
    """A language change while the device is sending loses no byte: the saved file
    holds what came before, during and after the switch."""
    service = driver.start_service()
    program = driver.start_program(service)
    person = Person(driver, program)
    person.main_window()
    lines = ["line %03d of a slow boot log, every byte of it kept" % n for n in range(1, 121)]
    lines.append(LAST_LINE)
    sent = ("\n".join(lines) + "\n").encode("ascii")
    path = os.path.join(driver.work, "slow-log.txt")
    with open(path, "wb") as f:
        f.write(sent)
    # About 6000 bytes at 400 bytes a second: some 15 s of sending.
    device = driver.start_device("--file", path, "--line-end", "lf", "--rate", 400,
                                 "--delay", 500)
    person.choose_port(device.path)
    person.press("Conectar")
    person.wait_connected("Desconectar")
    person.wait_for_console("line 010", 60)
    person.press("Idioma\nLanguage")
    person.press("INGL\u00caS")
    wait_until(lambda: person.has_button("Disconnect"), 30, "the disconnect button in English",
               detail=person.describe)
    if LAST_LINE in person.console_text():
        raise Failure("the device had sent everything before the language had changed; "
                      "nothing was sent after the switch")
    if not person.console_open():
        raise Failure("the console closed when the language changed")
    driver.close_window("^Language$")
    wait_until(lambda: LAST_LINE + "\n" in person.console_text(), 60,
               "the device's last line in the console", detail=person.describe)
    saved, before, after, confirmation = person.save("Save txt", "Save")
    if confirmation[0] != "File successfully saved to desktop":
        raise Failure("English save confirmation reads %r" % confirmation)
    check_saved(saved, program.desktop, sent, True, before, after)
    device.stop()


def extents(node):
    box = qvdrive.Atspi.Component.get_extents(node, qvdrive.Atspi.CoordType.SCREEN)
    return box.x, box.y, box.width, box.height


def console_covers(screen):
    """The console opens filling the main window's client area, on a screen of this
    size: left and right edges are the main window's, and nothing is off the screen."""
    def run(driver):
        service = driver.start_service()
        program = driver.start_program(service)
        person = Person(driver, program)
        main = person.main_window()
        console = person.console()

        def covering():
            mx, my, mw, mh = extents(main)
            cx, cy, cw, ch = extents(console)
            return (cx == mx and cw == mw and my < cy and cy + ch <= my + mh
                    and mx >= 0 and mx + mw <= screen[0] and my + mh <= screen[1])
        wait_until(covering, 20, "the console to cover the client area",
                   detail=lambda: "main %r, console %r on %r"
                   % (extents(main), extents(console), screen))
        title = driver.name(main)
        if not re.fullmatch(r"Quillon Varda - v2\.0 \S+", title):
            raise Failure("main window title %r with the console filling it" % title)
        driver.screenshot("console-%dx%d.png" % screen)
    run.screen = screen
    return run


def scenario_menu_bar(driver):
    """The menu bar's items run their commands: connect and disconnect, the faults
    panel, the list of keyboard shortcuts."""
    service = driver.start_service()
    program = driver.start_program(service)
    person = Person(driver, program)
    main = person.main_window()
    bar = driver.find(main, "menu bar", None, 20, "the menu bar")
    titles = [driver.name(bar.get_child_at_index(i)) for i in range(bar.get_child_count())]
    if titles != ["Arquivo", "Captura", "Exibir", "Ajuda"]:
        raise Failure("the menu bar holds %r" % titles)

    def choose(name):
        item = driver.find(bar, "menu item", name, 20, "the menu item %r" % name, showing=False)
        driver.log("menu %r" % name)
        qvdrive.Atspi.Action.do_action(item, 0)

    device = driver.start_device("--delay", 500)
    person.choose_port(device.path)
    choose("Conectar")
    person.wait_connected("Desconectar")
    if not qvdrive.lock_files(device.path):
        raise Failure("the menu's connect opened no line")
    panel = "Eventos e Poss\u00edveis Falhas:"
    wait_until(lambda: driver.find_all(person.console(), "label", panel), 20,
               "the faults panel beside the console")
    choose("Painel de falhas")
    wait_until(lambda: not driver.find_all(person.console(), "label", panel), 20,
               "the faults panel to be hidden")
    choose("Atalhos de teclado")
    wait_until(lambda: driver.visible_windows("^Atalhos de teclado$", program), 20,
               "the list of keyboard shortcuts")
    choose("Desconectar")
    wait_until(lambda: person.has_button("Conectar"), 20, "the line to close",
               detail=person.describe)
    wait_until(lambda: not qvdrive.lock_files(device.path), 20, "the lock file to go")
    device.stop()


def scenario_port_errors(driver):
    """The port messages a person meets: no port chosen, a port that does not
    exist, and a port that another program holds."""
    service = driver.start_service()
    program = driver.start_program(service)
    person = Person(driver, program)
    person.main_window()

    person.choose_port("")
    person.press("Conectar")
    box, _, text = person.message_box("Porta Serial Inválida")
    if "Selecione uma Porta Serial válida" not in text:
        raise Failure("the no-port box reads %r" % text)
    person.answer(box)

    person.choose_port("/dev/qv-no-such-port-7")
    person.press("Conectar")
    box, _, text = person.message_box("Porta inválida - Port invalid - Puerto inválido",
                                      roles=("dialog", "alert"))
    # Outside Windows the notices name the port by the text that was opened.
    for line in ("Porta de Comunicação Serial ( /dev/qv-no-such-port-7 ) inválida.",
                 "Serial Communication Port ( /dev/qv-no-such-port-7 ) invalid.",
                 "Puerto de comunicación Serie ( /dev/qv-no-such-port-7 ) inválido."):
        if line not in text:
            raise Failure("the invalid-port notice lacks %r; it reads %r" % (line, text))
    person.answer(box)
    if not person.has_button("Conectar") or qvdrive.lock_files("/dev/qv-no-such-port-7"):
        raise Failure("a failed open left the program looking connected")

    # Another program (a second quillon) holds the device.
    device = driver.start_device("--delay", 60000)
    other = driver.start_program(service, folder=driver.program_folder("other-program"),
                                 home=os.path.join(driver.work, "other-home"))
    holder = Person(driver, other)
    holder.main_window()
    # Both main windows open at the top-left corner: the holder's goes below.
    driver.move_window(other, MAIN_TITLE.pattern, 0, 700)
    holder.choose_port(device.path)
    holder.press("Conectar")
    holder.wait_connected("Desconectar")
    person.choose_port(device.path)
    person.press("Conectar")
    box, _, text = person.message_box(
        "Porta Serial em uso por outro software. Port Serial in use by another application.",
        roles=("dialog", "alert"))
    if "Serial Communication Port ( %s ) in use by another application." % device.path \
            not in text:
        raise Failure("the port-in-use notice reads %r" % text)
    driver.screenshot("port-in-use.png")
    person.answer(box)
    if not person.has_button("Conectar") or not holder.has_button("Desconectar"):
        raise Failure("after the refusal the connect buttons read wrongly")
    driver.close_window(MAIN_TITLE.pattern)  # both main windows
    for running in (program, other):
        if running.exit_status(30) != 0:
            raise Failure("quillon (pid %d) ended with status %d"
                          % (running.pid, running.popen.returncode))
    if qvdrive.lock_files(device.path):
        raise Failure("lock file left behind: %s" % qvdrive.lock_files(device.path))


def closed_port():
    """A port on 127.0.0.1 where nothing listens."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def status_answer(word):
    day = datetime.date.today().day
    return ("[i]%s[/i][pg_u]http://127.0.0.1:9/update-page[/pg_u]"
            "[pg_m]http://127.0.0.1:9/maintenance-page[/pg_m][dt]01/01/2026[/dt]"
            "[dia]%d[/dia]" % (word, day))


PROBE = "GET /probe"
STATUS = "GET /status?version=2.0&app=qv"
STATUS_POST = ("POST /status-post Content-type: application/x-www-form-urlencoded "
               "body: version=2.0&app=qv")

# Start-up refusals: what the service answers, the box the program shows, what it
# asked for, and which page it opened. None: not looked at.
REFUSALS = {
    # Qt's HTTP layer sends a request again, once, when the server closes the
    # connection without a word; the program itself does not retry.
    "probe-drop": dict(answers={"probe.txt": "@drop"}, closed_probe=False,
                       title="Pellmark Varda Quillon - Erro de conexão", text=None,
                       requests=[PROBE], opened=[], resent=True),
    "probe-closed-port": dict(answers=None, closed_probe=True,
                              title="Pellmark Varda Quillon - Erro de conexão", text=None,
                              requests=[], opened=[]),
    "maintenance": dict(answers={"status.txt": status_answer("MANUTENCAO")},
                        closed_probe=False, title="Manutenção",
                        text="http://127.0.0.1:9/maintenance-page",
                        requests=[PROBE, STATUS, "GET /texts/maintenance"],
                        opened=["http://127.0.0.1:9/maintenance-page"]),
    "mandatory-update": dict(answers={"status.txt": status_answer("OBRIGATORIA")},
                             closed_probe=False, title="Atualização Obrigatória",
                             text="http://127.0.0.1:9/update-page",
                             requests=[PROBE, STATUS, "GET /texts/update"],
                             opened=["http://127.0.0.1:9/update-page"]),
    "server-failure": dict(answers={"status.txt": "@404", "status-post.txt": "@404"},
                           closed_probe=False, title="Falha ao se comunicar com servidor",
                           text="Não foi possível se comunicar com o servidor",
                           requests=[PROBE, STATUS, STATUS_POST], opened=None),
}


def refusal(case):
    def run(driver):
        service = driver.start_service(case["answers"])
        probe = "http://127.0.0.1:%d/probe" % closed_port() if case["closed_probe"] else None
        program = driver.start_program(service, probe_url=probe)
        person = Person(driver, program)
        box, title, text = person.message_box(case["title"])
        if case["text"] is not None and case["text"] not in text:
            raise Failure("the box reads %r, without %r" % (text, case["text"]))
        if driver.find_all(person.app, "frame", MAIN_TITLE, showing=False) or \
                driver.visible_windows(MAIN_TITLE.pattern):
            raise Failure("the main window exists beside the refusal")
        driver.screenshot("refusal.png")
        if not program.running():
            raise Failure("quillon ended before the box was answered")
        person.answer(box)
        status = program.exit_status(30)
        if status == 0:
            raise Failure("a refused start-up ended with status 0")
        requests = service.requests()
        if case.get("resent"):
            requests = [r for i, r in enumerate(requests) if i == 0 or r != requests[i - 1]]
        if requests != case["requests"]:
            raise Failure("requests were %r, expected %r" % (service.requests(),
                                                              case["requests"]))
        if case["opened"] is not None:
            wanted = case["opened"]
            if wanted:
                wait_until(lambda: driver.opened() == wanted, 10, "the page %r to open" % wanted,
                           detail=lambda: "opened %r" % driver.opened())
            elif driver.opened():
                raise Failure("opened %r" % driver.opened())
    return run


def keys(driver, *names):
    """Keys pressed on the X keyboard, into the window that has the focus."""
    driver.log("keys %s" % " ".join(names))
    subprocess.run(["xdotool", "key", "--delay", "80"] + list(names), env=driver.env, check=True)


def focus_window(driver, program, title_pattern):
    """Gives program's window the keyboard (no window manager: windowfocus)."""
    ids = driver.visible_windows(title_pattern, program)
    if not ids:
        raise Failure("no window titled like %r to give the keyboard to" % title_pattern)
    subprocess.run(["xdotool", "windowfocus", "--sync", str(ids[0])], env=driver.env, check=True)


def has_focus(node):
    return node.get_state_set().contains(qvdrive.Atspi.StateType.FOCUSED)


def on_screen(text, offset):
    """The character at offset is drawn inside the console's text area."""
    Atspi = qvdrive.Atspi
    area = Atspi.Component.get_extents(text, Atspi.CoordType.SCREEN)
    box = Atspi.Text.get_character_extents(text, offset, Atspi.CoordType.SCREEN)
    return area.y <= box.y and box.y + box.height <= area.y + area.height


def last_offset(text):
    return max(0, qvdrive.Atspi.Text.get_character_count(text) - 1)


def scenario_following_keyboard(driver):
    """A fast device floods the console: it follows the end; scrolled up with the
    keyboard and with text selected it stays put while data keeps arriving, the
    "new lines below" mark shows, and End follows again. Then the keyboard's
    ways: F6 between the port list and the console, Ctrl+F and Escape, and Escape
    closing About."""
    service = driver.start_service()
    program = driver.start_program(service)
    person = Person(driver, program)
    person.main_window()
    device = driver.start_device("--rate", 60000, "--repeat", 300, "--delay", 1500)
    person.choose_port(device.path)
    person.press("Conectar")
    person.wait_connected("Desconectar")
    wait_until(lambda: len(person.console_text()) > 30000, 60, "the flood in the console",
               detail=person.describe)
    console = person.console()
    text = driver.find(console, "text", None, 20, "the console's text")
    wait_until(lambda: on_screen(text, last_offset(text)) and not on_screen(text, 0), 20,
               "the console to follow the end")

    # F6 from the port list: the console has the keyboard.
    focus_window(driver, program, MAIN_TITLE.pattern)
    driver.click(person.port_list())
    keys(driver, "F6")
    wait_until(lambda: has_focus(text), 10, "F6 to give the console the focus")

    # Up to the start with a few lines selected: the view and the selection stay.
    keys(driver, "ctrl+Home", "shift+Down", "shift+Down", "shift+Down")
    selection = qvdrive.Atspi.Text.get_selection(text, 0)
    held = (selection.start_offset, selection.end_offset)
    if held[0] != 0 or held[1] <= 0:
        raise Failure("the keyboard selection is %r" % (held,))
    if not on_screen(text, 0):
        raise Failure("Ctrl+Home did not show the start of the capture")
    size = qvdrive.Atspi.Text.get_character_count(text)
    wait_until(lambda: qvdrive.Atspi.Text.get_character_count(text) > size + 20000, 30,
               "more of the flood to arrive")
    time.sleep(1.5)  # the 300 ms poll several times over
    selection = qvdrive.Atspi.Text.get_selection(text, 0)
    if (selection.start_offset, selection.end_offset) != held:
        raise Failure("the selection moved from %r to %r while data arrived"
                      % (held, (selection.start_offset, selection.end_offset)))
    if not on_screen(text, 0) or on_screen(text, last_offset(text)):
        raise Failure("the view left the start of the capture while data arrived")
    driver.find(console, "push button", None, 10, 'the "new lines below" mark',
                where=lambda n: "Novas linhas abaixo" in (driver.name(n) or ""))
    driver.screenshot("following-held-pt.png")

    # End: following again.
    keys(driver, "End")
    wait_until(lambda: on_screen(text, last_offset(text)), 10, "End to go to the end")
    size = qvdrive.Atspi.Text.get_character_count(text)
    wait_until(lambda: qvdrive.Atspi.Text.get_character_count(text) > size + 5000, 30,
               "more of the flood to arrive")
    if not on_screen(text, last_offset(text)):
        raise Failure("after End the view did not follow the new lines")

    # Ctrl+F: the find bar over the console; Escape closes it.
    keys(driver, "ctrl+f")
    field = driver.find(console, "text", "Localizar", 10, "the find field")
    keys(driver, "p", "a", "n", "i", "c")
    wait_until(lambda: driver.find_all(console, "label", where=lambda n: " de " in (
        driver.name(n) or "")), 30, "the find bar's count")
    driver.screenshot("find-pt.png")
    keys(driver, "Escape")
    wait_until(lambda: not driver.find_all(console, "text", "Localizar"), 10,
               "Escape to close the find bar")
    del field

    # F6 back to the port list.
    keys(driver, "F6")
    wait_until(lambda: has_focus(person.port_list()), 10, "F6 to give the port list the focus")

    # Escape closes About (a window of its own, above the main window).
    windows_before = set(driver.visible_windows(".", program))
    person.press("Sobre")
    about = wait_until(lambda: set(driver.visible_windows(".", program)) - windows_before, 10,
                       "the About window")
    about = about.pop()
    subprocess.run(["xdotool", "windowfocus", "--sync", str(about)], env=driver.env, check=True)
    keys(driver, "Escape")
    wait_until(lambda: about not in driver.visible_windows(".", program), 10,
               "Escape to close About")
    device.stop()


SCENARIOS = {"following-keyboard": scenario_following_keyboard, "startup": scenario_startup, "status-fallback": scenario_status_fallback,
             "capture": scenario_capture, "port-errors": scenario_port_errors,
             "language-mid-capture": scenario_language_mid_capture,
             "menu-bar": scenario_menu_bar,
             "console-covers-1024": console_covers((1024, 768)),
             "console-covers-1920": console_covers((1920, 1080))}
SCENARIOS.update({"refusal-" + name: refusal(case) for name, case in REFUSALS.items()})


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin-dir", required=False, help="folder with the three programs")
    parser.add_argument("--installed", help="run this quillon where it lies (a package's)")
    parser.add_argument("--keep", action="store_true", help="keep the work folders")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--list", action="store_true", help="name the scenarios")
    parser.add_argument("scenarios", nargs="*")
    args = parser.parse_args()
    if args.list:
        print("\n".join(SCENARIOS))
        return 0
    unknown = [name for name in args.scenarios if name not in SCENARIOS]
    if unknown or not args.scenarios or not args.bin_dir:
        parser.error("name scenarios from --list and give --bin-dir"
                     + (" (unknown: %s)" % ", ".join(unknown) if unknown else ""))
    if len(args.scenarios) > 1:
        # The accessibility library binds to one bus per process: one process each.
        failed, skipped = [], []
        for name in args.scenarios:
            command = [sys.executable, os.path.abspath(__file__), "--bin-dir", args.bin_dir, name]
            command += ["--keep"] if args.keep else []
            command += ["--installed", args.installed] if args.installed else []
            command += ["--verbose"] if args.verbose else []
            status = subprocess.call(qvdrive.tied(command))
            if status == qvdrive.SKIP:
                skipped.append(name)
            elif status != 0:
                failed.append(name)
        if failed:
            print("failed: %s" % ", ".join(failed))
            return 1
        return qvdrive.SKIP if skipped else 0
    return run_one(args.scenarios[0], args)


def run_one(name, args):
    print("== %s" % name, flush=True)
    started = time.monotonic()
    try:
        size = getattr(SCENARIOS[name], "screen", (1400, 900))
        with qvdrive.Driver(args.bin_dir, keep=args.keep, verbose=args.verbose,
                            installed=args.installed, width=size[0], height=size[1]) as driver:
            SCENARIOS[name](driver)
    except Skip as reason:
        print("SKIP %s: %s" % (name, reason))
        return qvdrive.SKIP
    except Failure as error:
        print("FAIL %s: %s" % (name, error))
        return 1
    print("ok %s (%.1f s)" % (name, time.monotonic() - started), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
