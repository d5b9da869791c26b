"""Drives the real quillon program from outside, as a person would.

One Driver owns a private desktop: an Xvfb display, a session bus with the
accessibility bus beside it, and a scratch folder. On that desktop it starts
quillon-service, quillon-devsim and quillon (a copy of the binary in a private
program folder, with a private HOME), finds widgets through AT-SPI, clicks them
with the X pointer, types through AT-SPI, waits for effects and takes
screenshots. Everything it starts is stopped by process id when it closes.

Buttons are clicked with the pointer rather than pressed through AT-SPI: a
press that opens a modal box runs the box's event loop inside Qt's bus handler,
and the program then answers no further AT-SPI call until the box is closed.

Use it from Debian's /usr/bin/python3 (it has the gi bindings).
"""

import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time

SKIP = 77  # the exit status CTest reads as "skipped"

# Where Qt's serial port looks for a writable folder for its lock file, in order.
LOCK_FOLDERS = ("/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp",
                "/var/tmp", "/var/lock/lockdev", "/run/lock")

Atspi = None  # imported once the private session bus exists


def tied(command):
    """command, made to receive SIGTERM should this driver die without stopping it
    (killed by a test runner's time-out, say)."""
    if os.access("/usr/bin/setpriv", os.X_OK):
        return ["/usr/bin/setpriv", "--pdeathsig", "TERM", "--"] + list(command)
    return list(command)


class Skip(Exception):
    """The machine lacks what a real-display run needs."""


class Failure(AssertionError):
    """What the program did differs from what a person expects."""


def missing_tools():
    """Names of the tools a real-display run needs and this machine lacks."""
    missing = [tool for tool in ("Xvfb", "dbus-daemon", "dbus-send", "xdotool")
               if shutil.which(tool) is None]
    if not os.access("/usr/libexec/at-spi-bus-launcher", os.X_OK):
        missing.append("at-spi-bus-launcher")
    if not os.access("/usr/bin/import", os.X_OK):
        missing.append("import (imagemagick)")
    try:
        import importlib
        import gi
        gi.require_version("Atspi", "2.0")
        importlib.import_module("gi.repository.Atspi")
    except (ImportError, ValueError):
        missing.append("python3-gi with gir1.2-atspi-2.0")
    return missing


def lock_file_names(device_path):
    """Qt's lock file names for a serial device: LCK.. and the port name with / as _.
    Qt names a port under /dev without that prefix (/dev/pts/7 gives LCK..pts_7);
    any other path keeps it whole."""
    names = {"LCK.." + device_path.replace("/", "_")}
    if device_path.startswith("/dev/"):
        names.add("LCK.." + device_path[len("/dev/"):].replace("/", "_"))
    return sorted(names)


def lock_files(device_path):
    """The lock files that exist for device_path in any folder Qt may use."""
    found = set()
    for folder in LOCK_FOLDERS:
        for name in lock_file_names(device_path):
            path = os.path.join(folder, name)
            if os.path.exists(path):
                found.add(os.path.realpath(path))
    return sorted(found)


def wait_until(check, timeout, what, interval=0.1, detail=None):
    """Polls check() until it returns something true; returns that value.

    On time-out raises Failure naming what was awaited and, when given,
    detail() (for example which message boxes were open instead).
    """
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() >= deadline:
            extra = ""
            if detail is not None:
                try:
                    extra = "; " + detail()
                except Exception as error:  # the detail is a courtesy only
                    extra = "; (no detail: %s)" % error
            raise Failure("timed out after %.0f s waiting for %s%s" % (timeout, what, extra))
        time.sleep(interval)


def normalise(text):
    """Line breaks as LF, so captions like "Idioma<CR><LF>Language" compare simply."""
    return (text or "").replace("\r\n", "\n").replace("\r", "\n")


def name_matches(name, wanted):
    """wanted: None (any), a string (exact after normalising), a compiled regex
    (searched) or a callable."""
    if wanted is None:
        return True
    if isinstance(wanted, str):
        return normalise(name) == normalise(wanted)
    if isinstance(wanted, re.Pattern):
        return wanted.search(normalise(name)) is not None
    return bool(wanted(normalise(name)))


class _Output:
    """Collects a child's standard output line by line on a thread."""

    def __init__(self, stream, echo_to=None):
        self.lines = []
        self._lock = threading.Lock()
        self._echo = echo_to
        self._thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        self._thread.start()

    def _read(self, stream):
        for raw in iter(stream.readline, b""):
            line = raw.decode("utf-8", "replace").rstrip("\n")
            with self._lock:
                self.lines.append(line)
            if self._echo is not None:
                self._echo.write(raw)
                self._echo.flush()
        stream.close()

    def snapshot(self):
        with self._lock:
            return list(self.lines)

    def first(self, timeout, what):
        return wait_until(lambda: (self.snapshot() or [None])[0], timeout, what)


class Child:
    """A process the driver started; stopped by its id."""

    def __init__(self, name, popen, output=None, group=False):
        self.name = name
        self.popen = popen
        self.pid = popen.pid
        self.output = output
        self.group = group  # it leads its own process group (its children die with it)

    def running(self):
        return self.popen.poll() is None

    def stop(self, grace=3.0):
        if self.running():
            self._signal(signal.SIGTERM)
            try:
                self.popen.wait(grace)
            except subprocess.TimeoutExpired:
                self._signal(signal.SIGKILL)
                self.popen.wait(grace)
        elif self.group:
            self._signal(signal.SIGTERM)  # what it left behind in its group

    def _signal(self, sig):
        try:
            if self.group:
                os.killpg(self.pid, sig)
            else:
                os.kill(self.pid, sig)
        except ProcessLookupError:
            pass


class Service(Child):
    """quillon-service; url is its base address, requests its logged lines."""

    def __init__(self, popen, output):
        super().__init__("quillon-service", popen, output)
        first = output.first(15, "quillon-service's 'listening on' line")
        match = re.match(r"listening on (http://\S+)$", first)
        if not match:
            raise Failure("quillon-service said %r instead of its address" % first)
        self.url = match.group(1)
        self.port = int(self.url.rsplit(":", 1)[1])

    def requests(self):
        """Logged request lines (method, path with query, ...), oldest first."""
        return [line for line in self.output.snapshot()[1:] if line.strip()]

    def paths(self):
        return [line.split()[1] for line in self.requests() if len(line.split()) > 1]


class Device(Child):
    """quillon-devsim; path is the terminal the program opens."""

    def __init__(self, popen, output):
        super().__init__("quillon-devsim", popen, output)
        self.path = output.first(15, "quillon-devsim's device path").strip()
        if not self.path.startswith("/"):
            raise Failure("quillon-devsim said %r instead of a device path" % self.path)


class Program(Child):
    """A running quillon with its private folders."""

    def __init__(self, popen, output, folder, home):
        super().__init__("quillon", popen, output)
        self.folder = folder
        self.home = home
        self.desktop = os.path.join(home, "Desktop")

    def exit_status(self, timeout):
        try:
            return self.popen.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("quillon still runs %.0f s later" % timeout) from None


def _stop_on_signal(number, frame):
    raise SystemExit(128 + number)


class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


class Driver:
    """A private desktop and the programs on it. Use as a context manager."""

    def __init__(self, bin_dir, keep=False, verbose=False, width=1400, height=900,
                 installed=None):
        self.bin_dir = os.path.abspath(bin_dir)
        # An installed quillon (for example from the package) runs where it lies.
        self.installed = os.path.abspath(installed) if installed else None
        self.keep = keep
        self.verbose = verbose
        self.size = (width, height)
        self.work = tempfile.mkdtemp(prefix="qv-e2e-")
        self.children = []
        self.display = None
        self.env = None
        self.opened_links = os.path.join(self.work, "opened-links.txt")
        self._program_copy = None

    # ---- the desktop -------------------------------------------------------------------------

    def __enter__(self):
        # A polite stop (a test runner's time-out, kill) stops our children too.
        if threading.current_thread() is threading.main_thread():
            signal.signal(signal.SIGTERM, _stop_on_signal)
        try:
            self.start_desktop()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, value, trace):
        if kind is not None and self.display is not None:
            try:
                shot = self.screenshot("failure.png")
                print("screenshot at failure: %s" % shot)
                self.keep = True
            except Exception:
                pass
        self.close()
        return False

    def log(self, text):
        if self.verbose:
            print("[qvdrive] " + text, flush=True)

    def start_desktop(self):
        global Atspi
        missing = missing_tools()
        if missing:
            raise Skip("missing: " + ", ".join(missing))
        # Orphans of our children (the accessibility bus, the registry) come to us, so
        # nothing is left behind as a zombie of the machine's first process.
        try:
            libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
            libc.prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
        except OSError:
            pass
        runtime = os.path.join(self.work, "runtime")
        os.mkdir(runtime, 0o700)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "DBUS_", "XDG_", "AT_SPI", "WAYLAND", "QUILLON_"))
               and k not in ("DISPLAY", "SESSION_MANAGER", "XAUTHORITY")}
        env["XDG_RUNTIME_DIR"] = runtime
        env["LC_ALL"] = "C.UTF-8"

        # The display: Xvfb picks a free number and writes it to us.
        reader, writer = os.pipe()
        xvfb = subprocess.Popen(tied(
            ["Xvfb", "-displayfd", str(writer), "-screen", "0", "%dx%dx24" % self.size,
             "-nolisten", "tcp", "-noreset"]),
            pass_fds=[writer], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=self._log_file("xvfb.log"), env=env)
        os.close(writer)
        self.children.append(Child("Xvfb", xvfb))
        number = self._read_fd_line(reader, 20, "Xvfb's display number")
        self.display = ":" + number
        env["DISPLAY"] = self.display
        wait_until(lambda: subprocess.run(["xdotool", "getdisplaygeometry"], env=env,
                                          stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL).returncode == 0,
                   20, "the display %s to take connections" % self.display)

        # The session bus, as our direct child so its id is ours to stop.
        reader, writer = os.pipe()
        bus = subprocess.Popen(tied(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                      "--print-address=%d" % writer]),
                               pass_fds=[writer], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=self._log_file("dbus.log"),
                               env=env)
        os.close(writer)
        self.children.append(Child("dbus-daemon", bus))
        env["DBUS_SESSION_BUS_ADDRESS"] = self._read_fd_line(reader, 20, "the bus address")

        # The accessibility bus launcher leads its own group: its bus and registry
        # are stopped with it.
        launcher = subprocess.Popen(tied(["/usr/libexec/at-spi-bus-launcher",
                                          "--launch-immediately"]),
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=self._log_file("at-spi.log"), env=env,
                                    start_new_session=True)
        self.children.append(Child("at-spi-bus-launcher", launcher, group=True))
        # Asked without activation, so the bus does not start a launcher of its own.
        wait_until(lambda: "boolean true" in subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
             "string:org.a11y.Bus"], env=env, capture_output=True, text=True).stdout,
            20, "the accessibility bus launcher")
        self.env = env

        # This process talks to the same buses.
        for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
            os.environ[key] = env[key]
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi as module
        Atspi = module
        Atspi.init()

        # Links the program opens land in a file instead of a browser.
        stubs = os.path.join(self.work, "bin")
        os.mkdir(stubs)
        opener = os.path.join(stubs, "xdg-open")
        with open(opener, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\n' % self.opened_links)
        os.chmod(opener, 0o755)
        self.env["PATH"] = stubs + os.pathsep + env.get("PATH", "/usr/bin:/bin")
        self.log("desktop %s ready in %s" % (self.display, self.work))

    def _log_file(self, name):
        return open(os.path.join(self.work, name), "wb")

    @staticmethod
    def _read_fd_line(fd, timeout, what):
        deadline = time.monotonic() + timeout
        data = b""
        os.set_blocking(fd, False)
        try:
            while b"\n" not in data:
                try:
                    chunk = os.read(fd, 256)
                except BlockingIOError:
                    chunk = None
                if chunk == b"":
                    break
                if chunk:
                    data += chunk
                elif time.monotonic() > deadline:
                    break
                else:
                    time.sleep(0.02)
        finally:
            os.close(fd)
        line = data.decode().strip()
        if not line:
            raise Failure("no answer while waiting for %s" % what)
        return line

    def close(self):
        for child in reversed(self.children):
            try:
                child.stop()
            except Exception as error:
                print("could not stop %s (%d): %s" % (child.name, child.pid, error))
        self.children = []
        # Reap what came to us as orphans.
        while True:
            try:
                pid, _ = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                break
            if pid == 0:
                break
        if self.keep:
            print("kept the work folder %s" % self.work)
        else:
            shutil.rmtree(self.work, ignore_errors=True)

    # ---- the programs ------------------------------------------------------------------------

    def tool(self, name):
        path = os.path.join(self.bin_dir, name)
        if not os.access(path, os.X_OK):
            raise Failure("%s is not built: %s" % (name, path))
        return path

    def start_service(self, answers=None):
        """Starts quillon-service on a free port. answers: {file name: text}."""
        command = [self.tool("quillon-service"), "--port", "0"]
        if answers:
            folder = tempfile.mkdtemp(prefix="answers-", dir=self.work)
            for name, text in answers.items():
                with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                    f.write(text)
            command += ["--answers", folder]
        popen = subprocess.Popen(tied(command), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=self._log_file("service.log"), env=self.env)
        service = Service(popen, _Output(popen.stdout))
        self.children.append(service)
        self.log("service at %s" % service.url)
        return service

    def start_device(self, *args):
        """Starts quillon-devsim with args; its terminal path is .path."""
        popen = subprocess.Popen(tied([self.tool("quillon-devsim")] + [str(a) for a in args]),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=self._log_file("devsim.log"), env=self.env)
        device = Device(popen, _Output(popen.stdout))
        self.children.append(device)
        self.log("device at %s" % device.path)
        return device

    def program_folder(self, name="program"):
        """A private folder holding a copy of quillon: idioma.txt and max.txt go there."""
        folder = os.path.join(self.work, name)
        if not os.path.isdir(folder):
            os.mkdir(folder)
            shutil.copy2(self.tool("quillon"), os.path.join(folder, "quillon"))
        return folder

    def start_program(self, service=None, folder=None, home=None, probe_url=None, max_txt=True,
                      extra_env=None, accessible=True, launcher=()):
        """Starts quillon against service (its /probe unless probe_url is given).
        accessible: put its widgets on the accessibility bus (Person needs that).
        launcher: a command that prepares the program's surroundings and then
        executes its last argument in its own place (same process id)."""
        if self.installed:
            folder = os.path.dirname(self.installed)
        else:
            folder = folder or self.program_folder()
            if max_txt:
                open(os.path.join(folder, "max.txt"), "a").close()
        home = home or os.path.join(self.work, "home")
        os.makedirs(os.path.join(home, "Desktop"), exist_ok=True)
        env = dict(self.env)
        env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "QT_QPA_PLATFORM": "xcb",
        })
        if accessible:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        if service is not None:
            env["QUILLON_SERVICE_URL"] = service.url
            env["QUILLON_PROBE_URL"] = service.url + "/probe"
        if probe_url is not None:
            env["QUILLON_PROBE_URL"] = probe_url
        env.update(extra_env or {})
        executable = self.installed or os.path.join(folder, "quillon")
        popen = subprocess.Popen(tied(list(launcher) + [executable]), cwd=home,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, env=env)
        program = Program(popen, _Output(popen.stdout), folder, home)
        self.children.append(program)
        self.log("quillon started, pid %d" % program.pid)
        return program

    # ---- finding widgets ---------------------------------------------------------------------

    def application(self, program, timeout=30):
        """The program's accessible application, once it is on the bus."""
        def find():
            if not program.running():
                raise Failure("quillon ended (status %s) before it showed anything; output:\n%s"
                              % (program.popen.returncode, "\n".join(program.output.snapshot())))
            desktop = Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                try:
                    if app is not None and app.get_process_id() == program.pid:
                        return app
                except Exception:
                    continue
            return None
        return wait_until(find, timeout, "quillon on the accessibility bus")

    @staticmethod
    def walk(root, depth=40):
        """root and every accessible below it (depth first)."""
        stack = [(root, 0)]
        while stack:
            node, level = stack.pop()
            if node is None:
                continue
            yield node
            if level >= depth:
                continue
            try:
                count = node.get_child_count()
            except Exception:
                continue
            children = []
            for i in range(count):
                try:
                    children.append(node.get_child_at_index(i))
                except Exception:
                    pass
            stack.extend((child, level + 1) for child in reversed(children))

    @staticmethod
    def role(node):
        try:
            return node.get_role_name()
        except Exception:
            return ""

    @staticmethod
    def name(node):
        try:
            return node.get_name() or ""
        except Exception:
            return ""

    @staticmethod
    def showing(node):
        try:
            return node.get_state_set().contains(Atspi.StateType.SHOWING)
        except Exception:
            return False

    def find_all(self, root, role=None, name=None, showing=True, where=None):
        found = []
        for node in self.walk(root):
            if role is not None and self.role(node) != role:
                continue
            if not name_matches(self.name(node), name):
                continue
            if showing and not self.showing(node):
                continue
            if where is not None and not where(node):
                continue
            found.append(node)
        return found

    def find(self, root, role=None, name=None, timeout=20, what=None, showing=True, where=None):
        """Waits until exactly one accessible below root matches; returns it."""
        what = what or "%s %r" % (role or "widget", name)

        def look():
            matches = self.find_all(root, role, name, showing, where)
            return matches[0] if len(matches) == 1 else None
        return wait_until(look, timeout, what, detail=lambda: self.describe_boxes(root))

    def boxes(self, app):
        """The message boxes and dialogs open now: [(title, text)]."""
        found = []
        for i in range(app.get_child_count()):
            window = app.get_child_at_index(i)
            if self.role(window) in ("alert", "dialog"):
                found.append((self.name(window), self.text_of_labels(window)))
        return found

    def describe_boxes(self, root):
        app = root
        while app is not None and self.role(app) not in ("application", ""):
            app = app.get_parent()
        if app is None:
            return "no application"
        boxes = self.boxes(app)
        return "open boxes: %r" % boxes if boxes else "no message box open"

    def dump(self, root, depth=12):
        """The tree below root as indented lines of role and name (for diagnosis)."""
        lines = []

        def visit(node, level):
            lines.append("%s%s %r%s" % ("  " * level, self.role(node), self.name(node),
                                         "" if self.showing(node) else " (hidden)"))
            if level < depth:
                for i in range(node.get_child_count()):
                    visit(node.get_child_at_index(i), level + 1)
        visit(root, 0)
        return "\n".join(lines)

    def text_of_labels(self, root):
        """The names of the labels below root, joined by line breaks."""
        return "\n".join(self.name(n) for n in self.find_all(root, "label", showing=False)
                         if self.name(n))

    def text(self, node):
        """The whole text of a text widget."""
        return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))

    @staticmethod
    def extents(node):
        """(x, y, width, height) of node on the screen."""
        box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
        return box.x, box.y, box.width, box.height

    # ---- acting ------------------------------------------------------------------------------

    def click(self, node):
        """A left click in the middle of node, with the X pointer."""
        box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
        if box.width <= 0 or box.height <= 0:
            raise Failure("%s %r has no area to click" % (self.role(node), self.name(node)))
        x, y = box.x + box.width // 2, box.y + box.height // 2
        self.log("click %s %r at %d,%d" % (self.role(node), self.name(node), x, y))
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"],
                       env=self.env, check=True)

    def type_into(self, node, text):
        """Replaces the text of an editable widget, as typing over it would."""
        if not Atspi.EditableText.set_text_contents(node, text):
            raise Failure("the widget refused the text %r" % text)

    def close_window(self, title_pattern):
        """Asks the window whose title matches to close, as its close box does."""
        result = subprocess.run(["xdotool", "search", "--name", title_pattern], env=self.env,
                                capture_output=True, text=True)
        ids = [int(line) for line in result.stdout.split()]
        if not ids:
            raise Failure("no window titled like %r" % title_pattern)
        xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XInternAtom.restype = ctypes.c_ulong
        xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                    ctypes.c_void_p]
        xlib.XFlush.argtypes = [ctypes.c_void_p]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = xlib.XOpenDisplay(self.display.encode())
        if not display:
            raise Failure("cannot open the display %s" % self.display)
        try:
            protocols = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
            delete = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            for window in ids:
                event = _XClientMessage()
                event.type = 33  # ClientMessage
                event.window = window
                event.message_type = protocols
                event.format = 32
                event.data[0] = delete
                event.data[1] = 0  # CurrentTime
                xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event))
            xlib.XFlush(display)
        finally:
            xlib.XCloseDisplay(display)

    def visible_windows(self, title_pattern, program=None):
        """X ids of the mapped windows whose title matches (of program, when given)."""
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title_pattern],
                                env=self.env, capture_output=True, text=True)
        ids = [int(line) for line in result.stdout.split()]
        if program is not None:
            ids = [i for i in ids if subprocess.run(
                ["xdotool", "getwindowpid", str(i)], env=self.env, capture_output=True,
                text=True).stdout.strip() == str(program.pid)]
        return ids

    def move_window(self, program, title_pattern, x, y):
        """Moves program's window (there is no window manager: windows open at 0,0
        and a click lands on whichever lies on top)."""
        ids = self.visible_windows(title_pattern, program)
        if not ids:
            raise Failure("quillon %d has no window titled like %r" % (program.pid,
                                                                      title_pattern))
        for window in ids:
            subprocess.run(["xdotool", "windowmove", "--sync", str(window), str(x), str(y)],
                           env=self.env, check=True)

    def screenshot(self, path):
        """The whole screen as a picture; a bare name lands in the work folder."""
        if os.sep not in path:
            path = os.path.join(self.work, path)
        subprocess.run(["/usr/bin/import", "-display", self.display, "-window", "root", path],
                       env=self.env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        return path

    def opened(self):
        """The addresses handed to the desktop's link opener so far."""
        try:
            with open(self.opened_links) as f:
                return [line.strip() for line in f if line.strip()]
        except FileNotFoundError:
            return []


MAIN_TITLE = re.compile(r"^Quillon Varda - v")
CONSOLE_TITLE = "Quillon Varda"


class Person:
    """What a person does with one running quillon: look, type, click, wait."""

    def __init__(self, driver, program, timeout=30):
        self.d = driver
        self.program = program
        self.timeout = timeout
        self.app = driver.application(program, timeout)

    def main_window(self, timeout=None):
        return self.d.find(self.app, "frame", MAIN_TITLE, timeout or self.timeout,
                           "the main window")

    def button(self, caption, root=None, timeout=None):
        return self.d.find(root or self.app, "push button", caption, timeout or self.timeout,
                           "a button %r" % caption)

    def has_button(self, caption):
        return bool(self.d.find_all(self.app, "push button", caption))

    def press(self, caption, root=None):
        self.d.click(self.button(caption, root))

    def port_list(self):
        """The editable part of the port list (the combo box whose tooltip names the port)."""
        combo = self.d.find(self.main_window(), "combo box", None, self.timeout, "the port list",
                            where=lambda n: "Serial" in (n.get_description() or ""))
        return self.d.find(combo, "text", None, self.timeout, "the port list's text field")

    def choose_port(self, path):
        self.d.type_into(self.port_list(), path)
        wait_until(lambda: self.d.text(self.port_list()) == path, self.timeout,
                   "the port list to read %r" % path)

    def console(self, timeout=None):
        """The console window (a child window of the main window)."""
        return self.d.find(self.main_window(), "frame", CONSOLE_TITLE, timeout or self.timeout,
                           "the console window", showing=False)

    def console_open(self):
        return bool(self.d.find_all(self.main_window(), "frame", CONSOLE_TITLE, showing=False))

    def console_text(self):
        box = self.d.find(self.console(), "text", None, self.timeout, "the console's text box")
        return self.d.text(box)

    def wait_for_console(self, marker, timeout=None):
        """Waits until the console shows marker; returns the console's text."""
        return wait_until(lambda: marker in self.console_text() and self.console_text(),
                          timeout or self.timeout, "%r in the console" % marker,
                          detail=self.describe)

    def message_box(self, title=None, timeout=None, roles=("alert",)):
        """Waits for a message box (titled title, blanks around it ignored); returns
        (box, title, text). The three-language notice window is a "dialog"."""
        def look():
            for i in range(self.app.get_child_count()):
                window = self.app.get_child_at_index(i)
                if self.d.role(window) not in roles:
                    continue
                name = self.d.name(window)
                if title is None or name.strip() == title.strip():
                    return window
            return None
        box = wait_until(look, timeout or self.timeout, "a message box %r" % (title or ""),
                         detail=self.describe)
        return box, self.d.name(box), self.d.text_of_labels(box)

    def answer(self, box, caption="OK"):
        """Presses the box's button and waits until the box has gone."""
        self.d.click(self.d.find(box, "push button", caption, self.timeout,
                                 "the box's %r button" % caption))
        wait_until(lambda: not self.d.boxes(self.app), self.timeout, "the box to close",
                   detail=self.describe)

    def describe(self):
        if not self.program.running():
            return "quillon has ended with status %s" % self.program.popen.returncode
        return self.d.describe_boxes(self.app)

    def wait_connected(self, connected_caption, timeout=None):
        """Waits until the connect button reads connected_caption (the line is open)."""
        return wait_until(lambda: self.has_button(connected_caption), timeout or self.timeout,
                          "the connect button to read %r" % connected_caption,
                          detail=self.describe)

    def save(self, caption, box_title, timeout=None):
        """Presses the console's save button, reads the path from the confirmation,
        closes it; returns (path, moment before the press, moment after the box)."""
        before = time.time()
        self.press(caption, self.console())
        box, _, text = self.message_box(box_title, timeout)
        after = time.time()
        lines = [line for line in normalise(text).split("\n") if line.strip()]
        self.answer(box)
        if not lines:
            raise Failure("the save confirmation holds no text")
        return lines[-1], before, after, lines


def run_scenario(scenarios, description):
    """The command line of a driver script that runs one scenario of `scenarios`
    ({name: function(driver)}): exit status 0 when it passed, SKIP when this
    machine cannot run it, 1 otherwise."""
    import argparse
    parser = argparse.ArgumentParser(description=description,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin-dir", required=True, help="folder with the three programs")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("scenario", choices=sorted(scenarios))
    args = parser.parse_args()
    print("== %s" % args.scenario, flush=True)
    started = time.monotonic()
    try:
        with Driver(args.bin_dir, keep=args.keep, verbose=args.verbose) as driver:
            scenarios[args.scenario](driver)
    except Skip as reason:
        print("SKIP %s: %s" % (args.scenario, reason))
        return SKIP
    except Failure as error:
        print("FAIL %s: %s" % (args.scenario, error))
        return 1
    print("ok %s (%.1f s)" % (args.scenario, time.monotonic() - started), flush=True)
    return 0
