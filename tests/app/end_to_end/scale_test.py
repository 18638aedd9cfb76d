#!/usr/bin/env python3
"""The real program at SHOULU_SCALE=2 on a private X server, used as a person uses it.

The window is twice its layout in device pixels, and clicks at twice a button's layout
coordinates press it: 导入关键词 opens the file dialog and fills the list, 开始查询 starts a run
that reaches the local test server.

  scale_test.py --program PATH --server PATH [--artifacts DIR] [--keep]
"""

import os
import sys

from end_to_end_test import run_script
from program_session import IMPORT_BUTTON, KEYWORD_LIST, START_BUTTON, check
from search_engine_pages import first_run_rows, keyword_file

SCALE = 2
LAYOUT_SIZE = (383, 343)


def twice(area):
    return tuple(SCALE * v for v in area)


def run(session):
    rows = first_run_rows()[:2]
    session.environment["SHOULU_SCALE"] = str(SCALE)
    session.start_x_server()
    session.start_server(rows)
    session.write_dialog_stub()
    session.start_program()
    width, height = session.window_area[2:]
    check((width, height) == twice(LAYOUT_SIZE), "the window is %d x %d device pixels, not %d x %d"
          % ((width, height) + twice(LAYOUT_SIZE)))

    path = os.path.join(session.work, "keywords.txt")
    with open(path, "wb") as out:
        out.write(keyword_file(rows))
    session.choose("open", path)
    before = session.grab(twice(KEYWORD_LIST))
    session.click_until(twice(IMPORT_BUTTON), "the open dialog",
                        lambda: "answered open" in session.dialog_log())
    session.wait_for("the imported rows in the list",
                     lambda: session.grab(twice(KEYWORD_LIST)) != before)
    session.settle()

    session.click_until(twice(START_BUTTON), "the run's home page request",
                        lambda: any(r["target"] == "/" for r in session.requests()))


def main():
    return run_script(run, "scale")


if __name__ == "__main__":
    sys.exit(main())
