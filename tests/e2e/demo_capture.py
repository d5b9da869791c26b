#!/usr/bin/python3
"""One capture as a person makes it, on a private Xvfb display (scripts/demo
without a display): the reference web service, a simulated device playing its
sample boot log, and quillon with a private HOME. Types the device's path into
the port list, presses Conectar, waits for the log, takes a screenshot, presses
"Salvar txt" and prints where the screenshot and the saved log are.

    demo_capture.py --bin-dir build/bin --out FOLDER
"""

import argparse
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import qvdrive  # noqa: E402
from qvdrive import Failure, Person, Skip, wait_until  # noqa: E402


def wait_for_quiet_console(person, quiet=2.0, timeout=120):
    """Waits until device text has replaced the usage text and has stopped
    growing for `quiet` seconds; returns the console's text."""
    usage_marker = "COMO USAR"
    last = {"text": None, "since": time.monotonic()}

    def settled():
        text = person.console_text()
        if usage_marker in text or not text.strip():
            last["text"], last["since"] = None, time.monotonic()
            return None
        if text != last["text"]:
            last["text"], last["since"] = text, time.monotonic()
            return None
        return text if time.monotonic() - last["since"] >= quiet else None
    return wait_until(settled, timeout, "the device's log to arrive and settle",
                      interval=0.25, detail=person.describe)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--out", required=True, help="folder for the screenshot and the HOME")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    home = os.path.join(out, "home")
    os.makedirs(os.path.join(home, "Desktop"), exist_ok=True)
    try:
        with qvdrive.Driver(args.bin_dir, verbose=args.verbose) as driver:
            service = driver.start_service()
            program = driver.start_program(service, home=home)
            person = Person(driver, program)
            person.main_window()
            device = driver.start_device("--delay", 1500)
            print("device on %s, service on %s" % (device.path, service.url), flush=True)
            person.choose_port(device.path)
            person.press("Conectar")
            person.wait_connected("Desconectar")
            text = wait_for_quiet_console(person)
            screenshot = driver.screenshot(os.path.join(out, "screenshot.png"))
            saved, _, _, _ = person.save("Salvar txt", "Salvar")
            driver.close_window(qvdrive.MAIN_TITLE.pattern)
            status = program.exit_status(30)
    except Skip as reason:
        print("cannot run without a display: %s" % reason)
        return qvdrive.SKIP
    except Failure as error:
        print("the demo capture failed: %s" % error)
        return 1
    print("captured %d lines; quillon ended with status %d" % (text.count("\n") + 1, status))
    print("screenshot: %s" % screenshot)
    print("saved log:  %s" % saved)
    return 0


if __name__ == "__main__":
    sys.exit(main())
