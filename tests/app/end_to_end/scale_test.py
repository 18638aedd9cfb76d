#!/usr/bin/env python3
"""The real program at SHOULU_SCALE=2 on a private X server, used as a person uses it.

The window is twice its layout in device pixels, and clicks at twice a button's layout
coordinates press it: 导入关键词 opens the file dialog and fills the list, 开始查询 starts a run
that reaches the local test server.

  scale_test.py --program PATH --server PATH [--artifacts DIR] [--keep]
"""

import argparse
import os
import shutil
import signal
import sys
import tempfile
import traceback

from program_session import (IMPORT_BUTTON, KEYWORD_LIST, START_BUTTON, Session, TestFailure,
                             check)
from end_to_end_test import keep_evidence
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
    check((width, height) == twice(LAYOUT_SIZE),
          "the window is %d x %d device pixels, not %d x %d" % ((width, height) + twice(LAYOUT_SIZE)))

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
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--artifacts", help="where the picture and logs of a failure go")
    parser.add_argument("--keep", action="store_true", help="keep the working folder")
    parser.add_argument("--pictures", help="unused; the session asks for it")
    options = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print("%s is not installed" % tool, file=sys.stderr)
            return 1
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    work = tempfile.mkdtemp(prefix="shoulu-scale-")
    session = Session(options, work)
    status = 0
    try:
        run(session)
        print("scale: passed")
    except Exception as error:
        status = 1
        if isinstance(error, TestFailure):
            print("scale: FAILED: %s" % error, file=sys.stderr)
        else:
            traceback.print_exc()
        keep_evidence(session, options.artifacts)
    finally:
        session.end()
        if options.keep:
            print("kept " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
