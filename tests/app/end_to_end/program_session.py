"""The program, the test server and a private X server, started for one test and always ended."""

import ctypes
import os
import select
import signal
import subprocess
import time

from search_engine_pages import keyword_file, server_script
from x_screen import Screen, write_png

# Bounds that only keep a broken program from hanging the run; nothing is asserted about time.
STEP_WAIT = 30.0
RUN_WAIT = 120.0

WINDOW_TITLE = "Tarnel软件"
IMPORT_BUTTON = (12, 292, 80, 40)
START_BUTTON = (105, 292, 80, 40)
STOP_BUTTON = (198, 292, 80, 40)
EXPORT_BUTTON = (291, 292, 80, 40)
KEYWORD_LIST = (12, 30, 359, 257)


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


libc = ctypes.CDLL(None, use_errno=True)


def end_with_parent():
    # PR_SET_PDEATHSIG: a test runner that kills this script leaves no child behind.
    libc.prctl(1, signal.SIGKILL)


def read_line(stream, what, timeout=STEP_WAIT):
    """The first line a child writes, waited for within a bound."""
    deadline = time.monotonic() + timeout
    data = b""
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        check(left > 0, "no line from " + what)
        ready, _, _ = select.select([stream], [], [], left)
        if ready:
            piece = os.read(stream.fileno(), 1)
            check(piece, what + " ended without a line")
            data += piece
    return data.decode().strip()


class Processes:
    """The children this test started; each is ended on the way out, newest first."""

    def __init__(self):
        self.children = []

    def start(self, args, **options):
        # A session of its own: signals for this script reach the children only through it.
        child = subprocess.Popen(args, preexec_fn=end_with_parent, start_new_session=True,
                                 **options)
        self.children.append(child)
        return child

    def end_all(self):
        for child in reversed(self.children):
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(5)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()
            for stream in (child.stdin, child.stdout, child.stderr):
                if stream:
                    stream.close()
        self.children.clear()


class Session:
    def __init__(self, options, work):
        self.options = options
        self.work = work
        self.processes = Processes()
        self.screen = None
        self.window = None
        self.window_area = (0, 0, 0, 0)
        self.titles_seen = set()
        # More of the program's environment (a test's SHOULU_SCALE).
        self.environment = {}

    # Setting up ---------------------------------------------------------------------------

    def start_x_server(self):
        # A display of its own: the other X tests of a run must not see or take these clicks.
        read_end, write_end = os.pipe()
        self.processes.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                              "1280x1024x24", "-nolisten", "tcp", "-noreset"],
                             pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end, "rb", buffering=0) as numbers:
            self.display = ":" + read_line(numbers, "Xvfb")
        self.screen = Screen(self.display)

    def start_server(self, rows):
        self.script_path = os.path.join(self.work, "pages")
        with open(self.script_path, "w", encoding="utf-8") as script:
            script.write(server_script(rows))
        self.authority = os.path.join(self.work, "authority.pem")
        self.server_log = os.path.join(self.work, "requests.log")
        self.server = self.processes.start(
            [self.options.server, "--tls", "--authority-out", self.authority, "--log",
             self.server_log, self.script_path],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.port = int(read_line(self.server.stdout, "the test server"))
        self.home = "https://127.0.0.1:%d" % self.port

    def write_dialog_stub(self):
        self.stubs = os.path.join(self.work, "bin")
        os.mkdir(self.stubs)
        stub = os.path.join(self.stubs, "zenity")
        with open(stub, "w") as out:
            out.write("""#!/bin/sh
# Stands in for the desktop's file dialog: notes how it was asked, then picks what the test chose.
dir=$(dirname "$0")/..
kind=open
for arg in "$@"; do [ "$arg" = "--save" ] && kind=save; done
{ echo "dialog $kind"; for arg in "$@"; do echo "argument $arg"; done; } >>"$dir/dialogs.log"
[ -f "$dir/$kind-choice" ] || exit 1
cat "$dir/$kind-choice"
echo "answered $kind" >>"$dir/dialogs.log"
""")
        os.chmod(stub, 0o755)

    def choose(self, kind, path):
        with open(os.path.join(self.work, kind + "-choice"), "w", encoding="utf-8") as out:
            out.write(path + "\n")

    def start_program(self):
        home = os.path.join(self.work, "home")
        os.makedirs(os.path.join(home, "Desktop"))
        # Short cool-downs, and a halt after two blocks in a row, so a blocked row ends a run
        # within seconds.
        os.makedirs(os.path.join(home, ".config", "shoulu"))
        with open(os.path.join(home, ".config", "shoulu", "shoulu.ini"), "w", encoding="utf-8") as ini:
            ini.write("# the end-to-end test's settings\n[query]\ncooldown = 1\nmax_blocks = 2\n")
        env = {k: v for k, v in os.environ.items()
               if k.lower() not in ("http_proxy", "https_proxy", "all_proxy", "no_proxy")}
        env.update(DISPLAY=self.display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   PATH=self.stubs + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
                   SHOULU_SEARCH_HOME=self.home, SHOULU_EXTRA_CA=self.authority,
                   # Any other host goes to a proxy that is not there: never the real engine.
                   https_proxy="http://127.0.0.1:9", http_proxy="http://127.0.0.1:9",
                   no_proxy="127.0.0.1")
        env.update(self.environment)
        self.program_output = os.path.join(self.work, "program.log")
        with open(self.program_output, "wb") as output:
            self.program = self.processes.start([self.options.program], env=env,
                                                stdout=output, stderr=subprocess.STDOUT)
        self.window = self.wait_for("the program's window", self.find_window)
        self.window_area = self.geometry()
        self.settle()

    # Looking -------------------------------------------------------------------------------

    def xdotool(self, *args):
        done = subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.display),
                              capture_output=True, timeout=STEP_WAIT)
        return done.stdout.decode("utf-8", "replace").strip() if done.returncode == 0 else None

    def find_window(self):
        found = self.xdotool("search", "--onlyvisible", "--pid", str(self.program.pid))
        return found.split()[0] if found else None

    def geometry(self):
        text = self.xdotool("getwindowgeometry", "--shell", self.window) or ""
        values = dict(line.split("=", 1) for line in text.splitlines() if "=" in line)
        check(all(k in values for k in ("X", "Y", "WIDTH", "HEIGHT")),
              "no geometry of the window: " + text)
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def title(self):
        title = self.xdotool("getwindowname", self.window)
        if title:
            self.titles_seen.add(title)
        return title

    def grab(self, area):
        x, y, width, height = area
        return self.screen.grab(self.window_area[0] + x, self.window_area[1] + y, width, height)

    def whole_window(self):
        return (0, 0) + self.window_area[2:]

    def settle(self):
        """Waits until the window looks the same twice in a row (its opening effect is over)."""
        last = [None]

        def still():
            now = self.grab(self.whole_window())
            same = now is not None and now == last[0]
            last[0] = now
            return same
        self.wait_for("the window to settle", still, interval=0.3)

    def keep_picture(self, name):
        """The window as it looks now, kept when pictures were asked for."""
        if self.options.pictures:
            os.makedirs(self.options.pictures, exist_ok=True)
            self.screenshot(os.path.join(self.options.pictures, name + ".png"))

    def screenshot(self, path):
        if self.screen and self.window:
            picture = self.grab(self.whole_window())
            if picture:
                write_png(path, self.window_area[2], self.window_area[3], picture)

    def wait_for(self, what, probe, timeout=STEP_WAIT, interval=0.1):
        deadline = time.monotonic() + timeout
        while True:
            if self.program_ended():
                raise TestFailure("the program ended (status %s) while waiting for %s"
                                  % (self.program.returncode, what))
            value = probe()
            if value:
                return value
            check(time.monotonic() < deadline, "gave up waiting for " + what)
            time.sleep(interval)

    def program_ended(self):
        return getattr(self, "program", None) is not None and self.program.poll() is not None

    # Acting --------------------------------------------------------------------------------

    def click(self, button):
        x, y, width, height = button
        check(self.xdotool("mousemove", "--window", self.window, str(x + width // 2),
                           str(y + height // 2), "click", "1") is not None, "xdotool cannot click")
        # Away from the buttons again, so no hover look stays in the pictures.
        self.xdotool("mousemove", "--window", self.window, "190", "5")

    def click_until(self, button, what, done, tries=3):
        """Clicks, and clicks again only when the click had no effect within the bound."""
        for attempt in range(tries):
            self.click(button)
            try:
                return self.wait_for(what, done, timeout=STEP_WAIT / tries)
            except TestFailure:
                if attempt + 1 == tries or self.program_ended():
                    raise

    def dialog_log(self):
        try:
            with open(self.dialog_log_path(), encoding="utf-8") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def dialog_log_path(self):
        return os.path.join(self.work, "dialogs.log")

    def requests(self):
        try:
            with open(self.server_log, "rb") as log:
                text = log.read().decode("utf-8", "replace")
        except FileNotFoundError:
            return []
        found = []
        for entry in text.split("\n\n"):
            lines = entry.splitlines()
            if not lines or not lines[-1].startswith("body-length"):
                continue  # the last entry, still being written
            method, target, _ = (lines[0].split(" ") + ["", "", ""])[:3]
            headers = {}
            for line in lines[1:-1]:
                name, _, value = line.partition(":")
                headers.setdefault(name.strip().lower(), value.strip())
            found.append({"method": method, "target": target, "headers": headers})
        return found

    def import_keywords(self, rows, name, **file_options):
        path = os.path.join(self.work, name)
        with open(path, "wb") as out:
            out.write(keyword_file(rows, **file_options))
        self.choose("open", path)
        before = self.grab(KEYWORD_LIST)
        answered = self.dialog_log().count("answered open")
        self.click_until(IMPORT_BUTTON, "the open dialog",
                         lambda: self.dialog_log().count("answered open") > answered)
        # The rows show in the list once the import is through.
        self.wait_for("the imported rows in the list", lambda: self.grab(KEYWORD_LIST) != before)
        self.settle()

    def start_run(self):
        """Clicks 开始查询 and answers the number of requests before the run's home request."""
        earlier = len(self.requests())

        def home_requested():
            return any(r["target"] == "/" for r in self.requests()[earlier:])
        self.click_until(START_BUTTON, "the run's home page request", home_requested)
        for r, request in enumerate(self.requests()[earlier:]):
            if request["target"] == "/":
                return earlier + r
        raise TestFailure("no home page request")

    def wait_for_run_end(self, first, expected_searches, end_title=WINDOW_TITLE):
        """Waits for the title that ends the run and every expected request to have arrived."""
        def ended():
            searches = [r for r in self.requests()[first:] if r["target"].startswith("/s?")]
            return self.title() == end_title and len(searches) >= expected_searches
        self.wait_for("the run's end", ended, timeout=RUN_WAIT, interval=0.2)
        return self.requests()[first:]

    def export(self, name):
        """Exports through the save dialog and answers the written file's path."""
        path = os.path.join(self.work, name)
        self.choose("save", path)
        answered = self.dialog_log().count("answered save")
        self.click_until(EXPORT_BUTTON, "the save dialog",
                         lambda: self.dialog_log().count("answered save") > answered)
        self.wait_for("the exported file " + name, lambda: os.path.exists(path))
        return path

    def end(self):
        if self.screen:
            self.screen.close()
        self.processes.end_all()
