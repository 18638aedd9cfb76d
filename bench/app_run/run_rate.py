#!/usr/bin/env python3
"""A whole query run of the real program against one curl process, in the same run.

On a private X server, against the local TLS test server playing the search engine: the program
imports N keywords (1,000 unless asked otherwise) and queries them all; then one curl process
fetches the same addresses from the same server over one kept-alive connection. Prints both
rates in rows per second, their ratio (program / curl) and the program's CPU time per row, all
threads and the window's thread alone; with --repeat, each attempt's line and then each
column's median.

  run_rate.py --program build/app/shoulu --server build/tests/support/shoulu_test_http_serve
              [--rows N] [--repeat K]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "app", "end_to_end"))

from program_session import Session, TestFailure  # noqa: E402
from search_engine_pages import Row, result_page  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
LINE = ("rows=%d program_rows_per_s=%.0f curl_rows_per_s=%.0f ratio=%.2f "
        "program_cpu_ms_per_row=%.3f window_thread_cpu_ms_per_row=%.3f")


def rows(count):
    return [Row("关键词%d" % i, result_page("关键词%d" % i, "百度为您找到相关结果约%d个" % (i * 7)),
                i * 7, "成功") for i in range(1, count + 1)]


def stat_cpu_seconds(path):
    with open(path) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    # utime and stime, fields 14 and 15 of the whole line.
    return (int(fields[11]) + int(fields[12])) / TICKS


def cpu_seconds(pid):
    return stat_cpu_seconds("/proc/%d/stat" % pid)


def window_thread_cpu_seconds(pid):
    """The CPU time of the program's first thread, the one that owns the window."""
    return stat_cpu_seconds("/proc/%d/task/%d/stat" % (pid, pid))


class SearchWatch:
    """Times the search requests the server logs from now on: when the first and the n-th came.

    The log is read every couple of milliseconds on a thread of its own, so the figures do not
    depend on how often the program's window is looked at."""

    MARK = b"GET /s?"

    def __init__(self, session, expected):
        self.path = session.server_log
        self.offset = os.path.getsize(self.path) if os.path.exists(self.path) else 0
        self.expected = expected
        self.first = None
        self.last = None
        self.thread = threading.Thread(target=self.watch, daemon=True)
        self.thread.start()

    def watch(self):
        seen = 0
        tail = b""
        deadline = time.monotonic() + 600
        while seen < self.expected and time.monotonic() < deadline:
            try:
                with open(self.path, "rb") as log:
                    log.seek(self.offset)
                    piece = log.read()
            except FileNotFoundError:
                piece = b""
            now = time.monotonic()
            if piece:
                self.offset += len(piece)
                data = tail + piece
                found = data.count(self.MARK)
                if found and self.first is None:
                    self.first = now
                seen += found
                tail = data[-(len(self.MARK) - 1):]
                if seen >= self.expected:
                    self.last = now
                    return
            time.sleep(0.002)

    def rate(self):
        self.thread.join(610)
        if self.first is None or self.last is None or self.last <= self.first:
            raise TestFailure("the searches were not all seen")
        return (self.expected - 1) / (self.last - self.first)


def program_run(session, count):
    """Rows per second of the program's run, its CPU seconds per row (all threads, and the
    window's thread alone), and the addresses asked."""
    session.import_keywords(rows(count), "keywords.txt")
    cpu_before = cpu_seconds(session.program.pid)
    window_before = window_thread_cpu_seconds(session.program.pid)
    watch = SearchWatch(session, count)
    first = session.start_run()
    requests = session.wait_for_run_end(first, count)
    cpu = cpu_seconds(session.program.pid) - cpu_before
    window = window_thread_cpu_seconds(session.program.pid) - window_before
    targets = [r["target"] for r in requests if r["target"].startswith("/s?")]
    return watch.rate(), cpu / count, window / count, targets


def curl_run(session, targets):
    """Rows per second of one curl process fetching the addresses over one connection."""
    config = os.path.join(session.work, "curl.config")
    with open(config, "w") as out:
        for target in targets:
            out.write('url = "%s%s"\noutput = "/dev/null"\n' % (session.home, target))
    watch = SearchWatch(session, len(targets))
    subprocess.run(["curl", "--silent", "--show-error", "--cacert", session.authority,
                    "--noproxy", "*", "--config", config], check=True, timeout=600)
    return watch.rate()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--rows", type=int, default=1000)
    parser.add_argument("--repeat", type=int, default=1)
    options = parser.parse_args()
    options.pictures = None
    if not shutil.which("curl") or not shutil.which("Xvfb") or not shutil.which("xdotool"):
        print("needs curl, Xvfb and xdotool", file=sys.stderr)
        return 2
    results = []
    for attempt in range(options.repeat):
        work = tempfile.mkdtemp(prefix="shoulu-run-rate-")
        session = Session(options, work)
        try:
            session.start_x_server()
            session.start_server(rows(options.rows))
            session.write_dialog_stub()
            session.start_program()
            program_rate, cpu_per_row, window_per_row, targets = program_run(session, options.rows)
            curl_rate = curl_run(session, targets)
        except TestFailure as failure:
            print("run failed: %s" % failure, file=sys.stderr)
            return 1
        finally:
            session.end()
            shutil.rmtree(work, ignore_errors=True)
        results.append((program_rate, curl_rate, program_rate / curl_rate, cpu_per_row * 1000,
                        window_per_row * 1000))
        print(LINE % ((options.rows,) + results[-1]))
        sys.stdout.flush()
    if len(results) > 1:
        # On a shared machine one attempt can be far off; the middle of several is the figure.
        print("median " + LINE % ((options.rows,) + tuple(
            statistics.median(r[i] for r in results) for i in range(5))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
