#!/usr/bin/env python3
"""The real program at SHOULU_SCALE=1.5 on a private X server, used as a person uses it.

A row of the keyword list is 31.5 device pixels high, so its edges fall inside pixels. Followed
down a row at a time and back up, the list must show exactly what it showed, pixel for pixel.

  fractional_scale_test.py --program PATH --server PATH [--artifacts DIR] [--keep]
"""

import os
import sys

from end_to_end_test import run_script
from program_session import IMPORT_BUTTON, KEYWORD_LIST, check
from search_engine_pages import Row, result_page

SCALE = 1.5


def scaled(area):
    return tuple(int(round(SCALE * v)) for v in area)


def run(session):
    rows = [Row("关键词%d" % i, result_page("关键词%d" % i, "百度为您找到相关结果约%d个" % i), i,
                "成功") for i in range(1, 41)]
    session.environment["SHOULU_SCALE"] = str(SCALE)
    session.start_x_server()
    session.start_server(rows)
    session.write_dialog_stub()
    session.start_program()
    list_area = scaled(KEYWORD_LIST)
    # 383 x 343 units: each size rounds to whole pixels.
    check(tuple(session.window_area[2:]) == (575, 515),
          "the window is %d x %d device pixels, not 575 x 515" % tuple(session.window_area[2:]))

    path = os.path.join(session.work, "keywords.txt")
    with open(path, "wb") as out:
        out.write("".join(row.line + "\r\n" for row in rows).encode("gbk"))
    session.choose("open", path)
    before = session.grab(list_area)
    session.click_until(scaled(IMPORT_BUTTON), "the open dialog",
                        lambda: "answered open" in session.dialog_log())
    session.wait_for("the imported rows in the list",
                     lambda: session.grab(list_area) != before)
    session.settle()

    def press(*keys):
        session.xdotool("windowfocus", "--sync", session.window)
        check(session.xdotool("key", "--clearmodifiers", *keys) is not None, "xdotool cannot type")
        session.settle()

    # The list takes the keys; its first row is chosen, then the rows are followed down a row at
    # a time past the bottom (31.5 pixels a step) and back up to the first.
    press("Tab")
    press("Home", "Down", "Up")
    at_top = session.grab(list_area)
    session.keep_picture("fraction-top")
    press(*(["Down"] * 14))
    moved = session.grab(list_area)
    check(moved != at_top, "fourteen rows down the list looks as at the top")
    session.keep_picture("fraction-down")
    press(*(["Up"] * 14))
    back = session.grab(list_area)
    session.keep_picture("fraction-back")
    differing = sum(1 for a, b in zip(back, at_top) if a != b)
    check(len(back) == len(at_top) and differing == 0,
          "back at the top the list differs from before in %d of %d bytes"
          % (differing, len(at_top)))


def main():
    return run_script(run, "fraction")


if __name__ == "__main__":
    sys.exit(main())
