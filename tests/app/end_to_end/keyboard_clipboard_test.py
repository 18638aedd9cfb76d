#!/usr/bin/env python3
"""The real program from the keyboard, and its rows pasted by another program.

On a private X server: Ctrl+O imports through the stand-in file dialog, Tab shows the focus
ring on the list and then on a button, Ctrl+A and Ctrl+C put the rows on the CLIPBOARD and
xclip reads them back (as UTF-8, as Latin-1 STRING, and the TARGETS offered), keys choose the
rows that are copied, F5 starts a run and Esc stops it, a double click on a keyword and Enter
open its result page through a stand-in opener, and last 100,000 rows are imported, copied and
pasted whole (they go by INCR), and the long list's thumb is dragged (the rows move, the window
stays) and its rows scrolled by the wheel. Every wait is bounded; nothing is asserted about time.

  keyboard_clipboard_test.py --program PATH --server PATH [--artifacts DIR] [--pictures DIR]
"""

import os
import subprocess
import sys
from urllib.parse import quote

from end_to_end_test import run_script
from program_session import IMPORT_BUTTON, KEYWORD_LIST, STEP_WAIT, WINDOW_TITLE, check
from search_engine_pages import Row, result_page

BIG_LIST = 100000


# The third keyword's page comes later than any wait of the test lasts: only a stop ends the run.
SLOW_KEYWORD = "two words"


def rows_of(keywords):
    return [Row(k, result_page(k, "百度为您找到相关结果约1个"), 1, "成功",
                delay_ms=600000 if k == SLOW_KEYWORD else 0) for k in keywords]


class Keys:
    def __init__(self, session):
        self.session = session

    def press(self, *keys):
        s = self.session
        s.xdotool("windowfocus", "--sync", s.window)
        check(s.xdotool("key", "--clearmodifiers", *keys) is not None, "xdotool cannot type")

    def clipboard(self, target=None):
        args = ["xclip", "-o", "-selection", "clipboard"]
        if target:
            args += ["-t", target]
        done = subprocess.run(args, env=dict(os.environ, DISPLAY=self.session.display),
                              capture_output=True, timeout=STEP_WAIT * 4)
        return done.stdout if done.returncode == 0 else None

    def copied(self, expected, what):
        """Ctrl+C, then waits for a paste to give the expected bytes."""
        self.press("ctrl+c")
        self.session.wait_for(what, lambda: self.clipboard() == expected, interval=0.2)


def write_opener_stub(session):
    stub = os.path.join(session.stubs, "xdg-open")
    with open(stub, "w") as out:
        out.write('#!/bin/sh\nprintf "%s\\n" "$1" >>"$(dirname "$0")/../opened.log"\n')
    os.chmod(stub, 0o755)


def opened(session):
    try:
        with open(os.path.join(session.work, "opened.log"), encoding="utf-8") as log:
            return log.read().splitlines()
    except FileNotFoundError:
        return []


def import_by_keyboard(session, keys, rows, name):
    path = os.path.join(session.work, name)
    with open(path, "wb") as out:
        out.write("".join(r.line + "\n" for r in rows).encode("utf-8"))
    session.choose("open", path)
    before = session.grab(KEYWORD_LIST)
    answered = session.dialog_log().count("answered open")
    keys.press("ctrl+o")
    session.wait_for("the open dialog from Ctrl+O",
                     lambda: session.dialog_log().count("answered open") > answered)
    session.wait_for("the imported rows", lambda: session.grab(KEYWORD_LIST) != before)
    session.settle()


def run(session):
    keywords = ["词一", "=1+1", "two words", "词四"]
    rows = rows_of(keywords)
    session.start_x_server()
    session.start_server(rows)
    session.write_dialog_stub()
    write_opener_stub(session)
    session.start_program()
    keys = Keys(session)

    import_by_keyboard(session, keys, rows, "keywords.txt")
    session.keep_picture("imported")

    # Tab: the ring on the list, then on the import button; the list's frame is as before.
    list_at_rest = session.grab(KEYWORD_LIST)
    button_at_rest = session.grab(IMPORT_BUTTON)
    keys.press("Tab")
    session.wait_for("the list's focus ring", lambda: session.grab(KEYWORD_LIST) != list_at_rest)
    session.keep_picture("ring_on_list")
    keys.press("Tab")
    session.wait_for("the button's focus ring",
                     lambda: session.grab(IMPORT_BUTTON) != button_at_rest)
    session.wait_for("the list without its ring",
                     lambda: session.grab(KEYWORD_LIST) == list_at_rest)
    session.keep_picture("ring_on_import")

    # Every row, as tab-separated UTF-8 lines; the formula-like keyword quoted.
    everything = "".join("%d\t%s\t\t未查询\n" % (i + 1, ("'" if k.startswith("=") else "") + k)
                         for i, k in enumerate(keywords)).encode("utf-8")
    keys.press("ctrl+a")
    keys.copied(everything, "every row on the clipboard")
    targets = (keys.clipboard("TARGETS") or b"").decode().split()
    for target in ("TARGETS", "UTF8_STRING", "STRING"):
        check(target in targets, "%s not among the targets offered: %s" % (target, targets))
    latin1 = keys.clipboard("STRING")
    check(latin1 == everything.decode("utf-8").encode("latin-1", "replace"),
          "STRING gave %r" % latin1)

    # Keys choose the rows: the list again, then Down twice and Shift+Down.
    keys.press("shift+Tab")
    keys.press("Home", "Down", "shift+Down")
    keys.copied("2\t'=1+1\t\t未查询\n3\ttwo words\t\t未查询\n".encode("utf-8"),
                "rows 2 and 3 on the clipboard")

    # Enter opens the selected rows' result pages; a double click on a keyword opens its page.
    home = session.home
    keys.press("Return")
    session.wait_for("two pages opened by Enter", lambda: len(opened(session)) >= 2)
    # Each page is a browser started of its own, so they may note themselves in either order.
    expected = [home + "/s?wd=%3D1%2B1", home + "/s?wd=two%20words"]
    check(sorted(opened(session)[:2]) == sorted(expected), "Enter opened %s" % opened(session))
    x, y = KEYWORD_LIST[0] + 100, KEYWORD_LIST[1] + 40  # the first row's keyword
    session.xdotool("mousemove", "--window", session.window, str(x), str(y),
                    "click", "--repeat", "2", "--delay", "80", "1")
    session.wait_for("the first row's page", lambda: len(opened(session)) >= 3)
    check(opened(session)[2] == home + "/s?wd=" + quote("词一"),
          "the double click opened %s" % opened(session)[2:])

    # F5 starts a run; at the slow page Esc stops it, which nothing else would.
    keys.press("F5")
    session.wait_for("the run's progress in the title", lambda: session.title() != WINDOW_TITLE)
    session.wait_for("the slow page's request", lambda: any(
        "wd=two%20words" in r["target"] for r in session.requests()))
    keys.press("Escape")
    session.wait_for("the stopped run's title", lambda: session.title() == WINDOW_TITLE)

    # A long list goes whole, in pieces.
    big = [Row("词%d" % i, "", None, "") for i in range(1, BIG_LIST + 1)]
    import_by_keyboard(session, keys, big, "big.txt")
    keys.press("ctrl+a")
    expected = "".join("%d\t词%d\t\t未查询\n" % (i, i) for i in range(1, BIG_LIST + 1))
    keys.copied(expected.encode("utf-8"), "the 100,000 rows on the clipboard")
    # The text stays for every paste while the program runs.
    check(keys.clipboard() == expected.encode("utf-8"), "a second paste differs")

    # The mouse on the long list: the thumb dragged down scrolls the rows and leaves the window
    # where it was; the wheel over the rows scrolls them further.
    drag_thumb_and_turn_the_wheel(session)


def drag_thumb_and_turn_the_wheel(session):
    window_before = session.geometry()
    at_top = session.grab(KEYWORD_LIST)
    session.keep_picture("long_list_at_top")
    bar_x = KEYWORD_LIST[0] + KEYWORD_LIST[2] - 7  # the vertical bar, 10 wide at the list's right
    thumb_y = KEYWORD_LIST[1] + 45  # the thumb, 30 long, at the top of the track under the header
    session.xdotool("mousemove", "--window", session.window, str(bar_x), str(thumb_y),
                    "mousedown", "1", "sleep", "0.1",
                    "mousemove", "--window", session.window, str(bar_x), str(thumb_y + 40),
                    "sleep", "0.1",
                    "mousemove", "--window", session.window, str(bar_x), str(thumb_y + 80),
                    "sleep", "0.1", "mouseup", "1")
    session.wait_for("the rows moved by the thumb", lambda: session.grab(KEYWORD_LIST) != at_top)
    check(session.geometry() == window_before,
          "dragging the thumb moved the window from %r to %r"
          % (window_before, session.geometry()))
    session.keep_picture("thumb_dragged")
    dragged = session.grab(KEYWORD_LIST)
    session.xdotool("mousemove", "--window", session.window, str(KEYWORD_LIST[0] + 150),
                    str(KEYWORD_LIST[1] + 150), "click", "5")
    session.wait_for("the rows moved by the wheel", lambda: session.grab(KEYWORD_LIST) != dragged)
    check(session.geometry() == window_before, "the wheel moved the window")


def main():
    return run_script(run, "keyboard and clipboard", tools=("Xvfb", "xdotool", "xclip"))


if __name__ == "__main__":
    sys.exit(main())
