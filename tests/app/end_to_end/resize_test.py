#!/usr/bin/env python3
"""The real program's window sized by a person on a private X server.

The bottom right corner dragged with xdotool to 900 x 600: the list shows more rows and the
export button sits at the new bottom right; a double click on the caption maximises and a
second one restores; the window closed and started again opens at the size it was left at.

  resize_test.py --program PATH --server PATH [--artifacts DIR] [--pictures DIR] [--keep]
"""

import os
import sys
import time

from end_to_end_test import run_script
from program_session import IMPORT_BUTTON, KEYWORD_LIST, STEP_WAIT, check

ROWS = 100
# The corners are rounded: a corner is taken 9 pixels in along both edges.
CORNER_INSET = 9
SIZED = (900, 600)


def dark_rows(picture, width, height):
    """Which pixel rows of a picture (4 bytes a pixel, blue first) hold dark pixels."""
    marked = []
    for y in range(height):
        line = picture[y * width * 4:(y + 1) * width * 4]
        marked.append(any(sum(line[x * 4:x * 4 + 3]) < 3 * 90 for x in range(width)))
    return marked


def text_lines(session, list_height):
    """The lines of text in the list's ID column below its header: one per row in view."""
    area = (KEYWORD_LIST[0] + 3, KEYWORD_LIST[1] + 22, 36, list_height - 24)
    marked = dark_rows(session.grab(area), area[2], area[3])
    return sum(1 for y in range(len(marked)) if marked[y] and (y == 0 or not marked[y - 1]))


def import_rows(session):
    path = os.path.join(session.work, "keywords.txt")
    with open(path, "wb") as out:
        out.write("".join("关键词%d\r\n" % n for n in range(1, ROWS + 1)).encode("gbk"))
    session.choose("open", path)
    before = session.grab(KEYWORD_LIST)
    session.click_until(IMPORT_BUTTON, "the open dialog",
                        lambda: "answered open" in session.dialog_log())
    session.wait_for("the imported rows in the list",
                     lambda: session.grab(KEYWORD_LIST) != before)
    session.settle()


def double_click_caption(session):
    session.xdotool("mousemove", "--window", session.window, "150", "15",
                    "click", "--repeat", "2", "--delay", "80", "1")


def run(session):
    session.start_x_server()
    session.start_server([])
    session.write_dialog_stub()
    session.start_program()
    check(session.window_area[2:] == (383, 343), "the window opened at %d x %d"
          % session.window_area[2:])
    import_rows(session)
    lines_before = text_lines(session, KEYWORD_LIST[3])
    check(lines_before >= 8, "%d lines of text in view before sizing" % lines_before)
    session.keep_picture("resize-before")

    width, height = session.window_area[2:]
    session.xdotool("mousemove", "--window", session.window, str(width - CORNER_INSET),
                    str(height - CORNER_INSET), "mousedown", "1")
    session.xdotool("mousemove", "--window", session.window, "600", "450")
    session.xdotool("mousemove", "--window", session.window, str(SIZED[0] - CORNER_INSET),
                    str(SIZED[1] - CORNER_INSET))
    session.xdotool("mouseup", "1")
    session.wait_for("the window at 900 x 600", lambda: session.geometry()[2:] == SIZED)
    session.xdotool("mousemove", "--window", session.window, "190", "5")
    left, top = session.window_area[:2]
    session.window_area = session.geometry()
    check(session.window_area[:2] == (left, top), "sizing by the corner moved the window")
    session.settle()
    session.keep_picture("resize-900x600")

    list_height = SIZED[1] - 30 - 56
    lines_after = text_lines(session, list_height)
    # Eleven rows more at the least (the list is 257 pixels taller, a row 21).
    check(lines_after >= lines_before + 11, "%d lines of text in view at 900 x 600, %d before"
          % (lines_after, lines_before))
    export_text = (SIZED[0] - 12 - 80 + 6, SIZED[1] - 51 + 10, 68, 20)
    picture = session.grab(export_text)
    check(any(dark_rows(picture, export_text[2], export_text[3])),
          "nothing drawn where the export button should be")

    double_click_caption(session)
    # Maximised, the window's shadow margin lies off the screen: it is not grabbed.
    session.wait_for("the maximised window", lambda: session.geometry()[2] > SIZED[0])
    time.sleep(0.5)  # past the double click time, so the next two clicks are a double click
    double_click_caption(session)
    session.wait_for("the restored window", lambda: session.geometry()[2:] == SIZED)
    session.window_area = session.geometry()
    session.settle()

    # The close button, then the program again: it opens as it was left.
    session.xdotool("mousemove", "--window", session.window, str(SIZED[0] - 31), "17",
                    "click", "1")
    check(session.program.wait(timeout=STEP_WAIT) == 0, "the program did not end with 0")
    with open(os.path.join(session.work, "home", ".config", "shoulu", "shoulu.ini"),
              encoding="utf-8") as ini:
        text = ini.read()
    check("[window]" in text and "width=900" in text and "height=600" in text,
          "the settings file after closing:\n" + text)
    check("cooldown = 1" in text or "cooldown=1" in text, "the [query] settings were lost")


def main():
    return run_script(run, "resize")


if __name__ == "__main__":
    sys.exit(main())
