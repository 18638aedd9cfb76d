#!/usr/bin/env python3
"""The real program used as a person uses it, from the keyword file to the spreadsheet.

On a private X server, against the local test server playing the search engine over TLS, with a
stand-in file dialog on PATH: import a keyword file in code page 936, start the query, wait for
the run's end, export, and read the workbook back with openpyxl; then stop a second run in the
middle, export twice and see that nothing changed after the stop; then start again, export while
the run is going on, and let it finish; last, import a UTF-8 file of keywords code page 936
cannot write and see them asked and exported whole.

Every wait is bounded; the program, the server and the X server are ended however the test ends.

  end_to_end_test.py --program PATH --server PATH [--artifacts DIR] [--pictures DIR] [--keep]
"""

import argparse
import copy
import itertools
import os
import re
import shutil
import signal
import sys
import tempfile
import time
import traceback
from urllib.parse import unquote, unquote_plus

import openpyxl

from program_session import STOP_BUTTON, WINDOW_TITLE, Session, TestFailure, check
from search_engine_pages import (HALT_TITLE, RSV_PQ, RSV_T, beyond_code_page_rows,
                                 first_run_rows, second_run_rows, SLOW_ROW)

PROGRESS_TITLE = re.compile(r"^Tarnel软件 — (\d+)/(\d+)$")
COOL_DOWN_TITLE = re.compile(r"^Tarnel软件 — 冷却 00:0[12] — (\d+)/(\d+)$")
USER_AGENT = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"
ISID = re.compile(r"^012345BCDEF[1-9][0-9]{0,4}0*$")  # first 6 and last 5 of the id, a number


def read_workbook(path):
    """The rows of the exported sheet as (value, type) pairs, openpyxl's view of the file."""
    book = openpyxl.load_workbook(path)
    check(book.sheetnames == ["收录量"], "sheets %r" % book.sheetnames)
    sheet = book["收录量"]
    return [[(cell.value, cell.data_type) for cell in row]
            for row in sheet.iter_rows(min_row=1, max_row=sheet.max_row, max_col=5)]


def check_exported(table, rows, label, first_counts=False):
    """With `first_counts` the journal had no count of these keywords before: each is 新."""
    check(table and [value for value, _ in table[0]] == ["ID", "关键词", "收录量", "变化", "状态"],
          "%s: header row %r" % (label, table[:1]))
    check(len(table) == len(rows) + 1,
          "%s: %d rows exported for %d keywords" % (label, len(table) - 1, len(rows)))
    for number, (cells, row) in enumerate(zip(table[1:], rows), start=1):
        ((id_value, id_type), (keyword, keyword_type), (count, count_type), (change, _),
         (status, _)) = cells
        where = "%s row %d (%r)" % (label, number, row.keyword)
        check(id_value == number and id_type == "n", "%s: ID %r (%s)" % (where, id_value, id_type))
        if row.keyword:
            check(keyword == row.keyword and keyword_type == "s",
                  "%s: keyword %r of type %s" % (where, keyword, keyword_type))
        else:
            check(keyword in (None, ""), "%s: keyword %r instead of nothing" % (where, keyword))
        if row.count is None:
            check(count in (None, ""), "%s: count %r instead of an empty cell" % (where, count))
        else:
            check(count == row.count and count_type == "n" and isinstance(count, int),
                  "%s: count %r (%s) instead of the number %d" % (where, count, count_type,
                                                                  row.count))
        check(status == row.status, "%s: status %r instead of %r" % (where, status, row.status))
        if row.count is None or first_counts:
            expected = "新" if row.count is not None else None
            check(change == expected, "%s: change %r instead of %r" % (where, change, expected))


def search_query(request):
    """The raw parameters of a search address, the first of each name."""
    query = {}
    for pair in request["target"].partition("?")[2].split("&"):
        name, _, value = pair.partition("=")
        query.setdefault(name, value)
    return query


def searched_keyword(request):
    return unquote_plus(search_query(request).get("wd", ""))


def searches(requests):
    return [r for r in requests if r["target"].startswith("/s?")]


def check_searches(session, requests, rows):
    """The run begins at the home page; every search address carries the home page's values and
    a row's keyword, the rows are asked in order, each as often as its page asks for."""
    check(requests and requests[0]["target"] == "/", "the run does not begin at the home page")
    check(requests[0]["headers"].get("user-agent") == USER_AGENT,
          "home page user agent %r" % requests[0]["headers"].get("user-agent"))
    asked = {}
    for search in searches(requests):
        query = search_query(search)
        keyword = searched_keyword(search)
        asked[keyword] = asked.get(keyword, 0) + 1
        check(unquote(query.get("rsv_pq", "")) == RSV_PQ and unquote(query.get("rsv_t", "")) == RSV_T,
              "rsv_pq and rsv_t of the home page not carried: " + search["target"])
        check(ISID.match(query.get("isid", "")) and len(query["isid"]) >= 16,
              "isid %r not made from the BAIDUID cookie" % query.get("isid"))
        check(search["headers"].get("referer") == session.home + search["target"],
              "result page referer %r" % search["headers"].get("referer"))
        check(search["headers"].get("user-agent") == USER_AGENT,
              "result page user agent %r" % search["headers"].get("user-agent"))
    expected = {}
    for row in rows:
        expected[row.keyword] = expected.get(row.keyword, 0) + row.requests
    check(asked == expected, "requests per keyword %r, expected %r" % (asked, expected))
    check(list(asked) == [row.keyword for row in rows], "rows asked in the order %r" % list(asked))


# --- the scenario ----------------------------------------------------------------------------

def whole_run(session, rows):
    """A run over pages of every kind, to its end, then exported."""
    session.import_keywords(rows, "keywords.txt")
    opened = session.dialog_log()
    check("argument --save" not in opened and "*.txt" in opened,
          "the open dialog was asked: %r" % opened)
    first = session.start_run()
    requests = session.wait_for_run_end(first, sum(row.requests for row in rows), HALT_TITLE)
    check(any(COOL_DOWN_TITLE.match(t) for t in session.titles_seen),
          "no cool-down countdown in the title; titles seen: %r" % sorted(session.titles_seen))
    check([r["target"] for r in requests].count("/") == 2,
          "not one fresh home page request after the cool-down")
    progress = [t for t in session.titles_seen if PROGRESS_TITLE.match(t)]
    check(progress, "no progress in the title during the run; titles seen: %r"
          % sorted(session.titles_seen))
    check(all(PROGRESS_TITLE.match(t).group(2) == str(len(rows)) for t in progress),
          "progress titles %r do not count %d rows" % (sorted(progress), len(rows)))
    session.keep_picture("after-the-first-run")
    check_searches(session, requests, rows)
    check_exported(read_workbook(session.export("first.xlsx")), rows, "after the first run",
                   first_counts=True)
    asked = session.dialog_log().split("dialog save")[-1]
    check("argument --confirm-overwrite" in asked, "the save dialog does not confirm overwrites")
    check(re.search(r"argument --filename=.*/关键词收录量-\d{8}-\d{6}\.xlsx\n", asked),
          "the save dialog proposes no dated workbook name: %r" % asked)


def stopped_run(session, rows):
    """A run stopped while the worker waits for a slow page: nothing changes after the stop."""
    session.import_keywords(rows, "slow.txt")
    first = session.start_run()
    slow = rows[SLOW_ROW].keyword
    session.wait_for("the request of the slow page", lambda: any(
        searched_keyword(r) == slow for r in searches(session.requests()[first:])))
    session.click_until(STOP_BUTTON, "the title without progress",
                        lambda: session.title() == WINDOW_TITLE)
    stopped_at = len(session.requests())
    session.keep_picture("after-the-stop")
    for row in rows[SLOW_ROW:]:
        row.count, row.status = None, "未查询"
    at_stop = read_workbook(session.export("stopped.xlsx"))
    check_exported(at_stop, rows, "right after the stop")
    # Past the slow page's delay: an answer the stop did not cancel would have been written.
    time.sleep(rows[SLOW_ROW].delay_ms / 1000 + 1)
    later = read_workbook(session.export("later.xlsx"))
    check(later == at_stop, "the list changed after the stop:\n%r\n%r" % (at_stop, later))
    check(len(session.requests()) == stopped_at,
          "requests after the stop: %r" % session.requests()[stopped_at:])


def restarted_run(session, rows):
    """After a stop the next start begins again at the home page. An export while the run waits
    for the slow page writes the rows as they stand, and the run goes on to its end."""
    first = session.start_run()
    slow = rows[SLOW_ROW].keyword
    session.wait_for("the request of the slow page", lambda: any(
        searched_keyword(r) == slow for r in searches(session.requests()[first:])))
    during = read_workbook(session.export("during.xlsx"))
    session.keep_picture("during-the-restarted-run")
    check(PROGRESS_TITLE.match(session.title() or ""), "the run was over before the export")
    counted = len(list(itertools.takewhile(lambda cells: cells[2][0] is not None, during[1:])))
    check(0 < counted < len(rows), "%d rows counted during the run" % counted)
    as_they_stood = [copy.copy(row) for row in rows]
    for row in as_they_stood[counted:]:
        row.count, row.status = None, "未查询"
    check_exported(during, as_they_stood, "during the run")

    requests = session.wait_for_run_end(first, len(rows))
    check_searches(session, requests, rows)
    check_exported(read_workbook(session.export("restarted.xlsx")), rows,
                   "after the restarted run")


def beyond_code_page_run(session, rows):
    """Keywords code page 936 cannot write, from a UTF-8 file with LF line ends: each goes on the
    wire as the UTF-8 of its characters, and comes back whole in the export."""
    session.import_keywords(rows, "beyond.txt", encoding="utf-8", line_end="\n")
    session.keep_picture("beyond-code-page-936")
    first = session.start_run()
    requests = session.wait_for_run_end(first, len(rows))
    check_searches(session, requests, rows)
    for search, row in zip(searches(requests), rows):
        wire = "".join("%%%02X" % byte for byte in row.keyword.encode("utf-8"))
        check(search_query(search).get("wd") == wire,
              "wd %r for %r instead of %r" % (search_query(search).get("wd"), row.keyword, wire))
    check_exported(read_workbook(session.export("beyond.xlsx")), rows, "beyond code page 936")


def run(session):
    first_rows, second_rows = first_run_rows(), second_run_rows()
    beyond_rows = beyond_code_page_rows()
    session.start_x_server()
    session.start_server(first_rows + second_rows + beyond_rows)
    session.write_dialog_stub()
    session.start_program()
    check(session.title() == WINDOW_TITLE, "the window's title is %r" % session.title())
    whole_run(session, first_rows)
    stopped_run(session, second_rows)
    restarted_run(session, second_run_rows())
    beyond_code_page_run(session, beyond_rows)


def main():
    return run_script(run, "end-to-end")


def run_script(run_session, name, tools=("Xvfb", "xdotool")):
    """Runs `run_session` on a fresh Session with the command line's options, ends everything
    it started, keeps the evidence of a failure; answers the exit status. `tools` are the
    programs the script needs on PATH."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--artifacts", help="where the pictures and logs of a failure go")
    parser.add_argument("--keep", action="store_true", help="keep the working folder")
    parser.add_argument("--pictures", help="where to keep pictures of the window at each phase")
    options = parser.parse_args()
    for tool in tools:
        if shutil.which(tool) is None:
            print("%s is not installed" % tool, file=sys.stderr)
            return 1

    # A runner's time-out ends this script through the clean-up below, not around it.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    work = tempfile.mkdtemp(prefix="shoulu-%s-" % name.replace(" ", "-"))
    session = Session(options, work)
    status = 0
    try:
        run_session(session)
        print("%s: passed" % name)
    except Exception as error:
        status = 1
        if isinstance(error, TestFailure):
            print("%s: FAILED: %s" % (name, error), file=sys.stderr)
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


def keep_evidence(session, artifacts):
    """The window's picture and every log, for whoever reads the failed run."""
    if not artifacts:
        return
    shutil.rmtree(artifacts, ignore_errors=True)
    os.makedirs(artifacts)
    try:
        session.screenshot(os.path.join(artifacts, "window.png"))
    except Exception:
        traceback.print_exc()
    for name in ("requests.log", "dialogs.log", "program.log", "pages"):
        source = os.path.join(session.work, name)
        if os.path.exists(source):
            shutil.copy(source, artifacts)
    print("evidence of the failure in " + artifacts, file=sys.stderr)
    tail = ""
    if os.path.exists(os.path.join(artifacts, "program.log")):
        with open(os.path.join(artifacts, "program.log"), "rb") as log:
            tail = log.read()[-3000:].decode("utf-8", "replace")
    if tail:
        print("the program said:\n" + tail, file=sys.stderr)


if __name__ == "__main__":
    sys.exit(main())
