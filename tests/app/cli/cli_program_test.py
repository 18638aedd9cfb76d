#!/usr/bin/env python3
"""The command line as a person runs it: the built program as a child process with DISPLAY unset,
against the local TLS server playing the search engine. Standard output must hold only the data.
"""
import argparse
import contextlib
import json
import os
import re
import select
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "end_to_end"))
from search_engine_pages import BAIDUID, SECURITY_PAGE, home_page, result_page  # noqa: E402

OPTIONS = None
# Bounds that only keep a broken program from hanging the run; nothing is asserted about time.
RUN_WAIT = 120.0
BOM = "\ufeff"
HEADER = "ID,关键词,收录量,状态"


class Row:
    def __init__(self, line, page=None, count=None, status="成功", extra=()):
        self.line = line
        self.keyword = line.strip(" \u3000")
        self.page = page if page is not None else result_page(
            self.keyword, "百度为您找到相关结果约{:,}个".format(count))
        self.count = count
        self.status = status
        self.extra = list(extra)


def counted(line, count):
    return Row(line, count=count)


def mixed_rows():
    return [
        counted("词一", 1234567),
        counted("  收录 查询  ", 1234),
        counted("=1+1", 25),
        Row("无标记", page=result_page("无标记", "没有找到该URL。您可以直接访问"), count=None,
            status="无收录量标记"),
        counted("@SUM(A1)", 100000000),
    ]


def numbered_rows(n):
    return [counted("kw%d" % i, 1000 + i) for i in range(1, n + 1)]


class Engine:
    """The test server for one test, with a page for each row's keyword."""

    def __init__(self, work, rows, extra_pages=(), server_args=()):
        self.state = os.path.join(work, "state")
        self.config = os.path.join(work, "config")
        lines = ["page /", "header Content-Type: text/html; charset=utf-8",
                 "header Set-Cookie: BAIDUID=%s:FG=1; path=/" % BAIDUID, "body " + home_page()]
        for row in rows:
            lines += ["page /s?wd=" + row.keyword, "header Content-Type: text/html; charset=utf-8"]
            lines += row.extra
            if row.page:
                lines.append("body " + row.page)
        lines += list(extra_pages)
        lines += ["page *", "status 404", "body not here"]
        script = os.path.join(work, "pages")
        with open(script, "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")
        self.authority = os.path.join(work, "authority.pem")
        self.log = os.path.join(work, "requests.log")
        self.process = subprocess.Popen(
            [OPTIONS.server, "--tls", "--authority-out", self.authority, "--log", self.log,
             *server_args, script],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        ready, _, _ = select.select([self.process.stdout], [], [], 30)
        if not ready:
            raise RuntimeError("the test server did not start")
        self.port = int(self.process.stdout.readline())

    def stop(self):
        self.process.stdin.close()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()

    def environment(self, **extra):
        env = {k: v for k, v in os.environ.items()
               if k != "DISPLAY" and k.lower() not in (
                   "http_proxy", "https_proxy", "all_proxy", "no_proxy")}
        env.update(SHOULU_SEARCH_HOME="https://127.0.0.1:%d" % self.port,
                   SHOULU_EXTRA_CA=self.authority,
                   # Any other host goes to a proxy that is not there: never the real engine.
                   https_proxy="http://127.0.0.1:9", http_proxy="http://127.0.0.1:9",
                   no_proxy="127.0.0.1",
                   # The test's own run journal and settings, never the person's.
                   XDG_STATE_HOME=self.state, XDG_CONFIG_HOME=self.config)
        env.update(extra)
        return env

    def asked_keywords(self, path="/s", parameter="wd"):
        """The wd of each result request, in the order the server got them."""
        from urllib.parse import parse_qs, urlsplit
        asked = []
        for target in self.targets():
            if urlsplit(target).path == path:
                asked.append(parse_qs(urlsplit(target).query).get(parameter, [""])[0])
        return asked

    def targets(self):
        """The target of every request, in the order the server got them."""
        if not os.path.exists(self.log):
            return []
        with open(self.log, "rb") as log:
            text = log.read().decode("utf-8", "replace")
        return re.findall(r"^GET (\S+) HTTP", text, re.M)


def keyword_file(rows):
    return "".join(row.line + "\r\n" for row in rows).encode("gbk")


def expected_csv(rows, first_id=1, header=True, ids=None):
    lines = [BOM + HEADER] if header else []
    for n, row in enumerate(rows):
        keyword = row.keyword
        if keyword[:1] in ("=", "+", "-", "@"):
            keyword = "'" + keyword
        if "," in keyword or '"' in keyword:
            keyword = '"' + keyword.replace('"', '""') + '"'
        count = "" if row.count is None else str(row.count)
        row_id = ids[n] if ids else first_id + n
        lines.append("%d,%s,%s,%s" % (row_id, keyword, count, row.status))
    return "".join(line + "\r\n" for line in lines)


def workbook_cells(path):
    """The cells of a workbook by (row, column) from 1: their type and text."""
    read = subprocess.run([sys.executable, OPTIONS.read_xlsx, path], capture_output=True,
                          check=True).stdout.decode()
    cells = {}
    for line in read.splitlines():
        parts = line.split()
        if parts[0] == "cell":
            cells[(int(parts[1]), int(parts[2]))] = (
                parts[3], bytes.fromhex(parts[5]).decode("utf-8"))
    return cells


def expected_records(rows, ids=None):
    """The JSON lines of rows whose pages all came (HTTP 200, no failure)."""
    return [{"id": ids[n] if ids else n + 1, "keyword": row.keyword, "count": row.count,
             "status": row.status, "http_status": 200, "reason": None}
            for n, row in enumerate(rows)]


class CliTest(unittest.TestCase):
    rows = None
    server_args = ()

    def setUp(self):
        self.work_dir = tempfile.TemporaryDirectory(prefix="shoulu-cli-")
        self.work = self.work_dir.name
        self.engine = Engine(self.work, self.rows or mixed_rows(), self.extra_pages(),
                             self.server_args)
        self.input = os.path.join(self.work, "keywords.txt")
        with open(self.input, "wb") as out:
            out.write(keyword_file(self.rows or mixed_rows()))

    def extra_pages(self):
        return []

    def tearDown(self):
        self.engine.stop()
        self.work_dir.cleanup()

    def run_program(self, *args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, env=None):
        done = subprocess.run([OPTIONS.program, *args], stdin=stdin, stdout=stdout,
                              stderr=subprocess.PIPE, env=env or self.engine.environment(),
                              timeout=RUN_WAIT, cwd=self.work)
        return done.returncode, done.stdout or b"", done.stderr.decode("utf-8", "replace")

    def path(self, name):
        return os.path.join(self.work, name)

    def kill_when_asked(self, keyword, *flags, env=None):
        """A run killed while it waits for the page of `keyword`."""
        proc = subprocess.Popen([OPTIONS.program, "--input", self.input, *flags],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=env or self.engine.environment(), cwd=self.work)
        deadline = time.monotonic() + RUN_WAIT
        while keyword not in self.engine.asked_keywords():
            self.assertLess(time.monotonic(), deadline, "the slow row was never asked")
            time.sleep(0.02)
        proc.kill()
        proc.communicate(timeout=RUN_WAIT)


class OutputTest(CliTest):
    def test_each_format_holds_the_exports_cells(self):
        rows = mixed_rows()
        for name in ("out.csv", "out.jsonl", "out.xlsx", "OUT.CSV"):
            with self.subTest(output=name):
                status, out, err = self.run_program("--input", self.input, "--output", name)
                self.assertEqual(status, 0, err)
                self.assertEqual(out, b"", "nothing but the file is written")
                self.assertRegex(err, r"^shoulu: 5 of 5 rows in [0-9.]+ s: 成功 4, 无收录量标记 1\n$")
                with open(self.path(name), "rb") as f:
                    data = f.read()
                if name.lower().endswith(".csv"):
                    self.assertEqual(data.decode("utf-8"), expected_csv(rows))
                elif name.endswith(".jsonl"):
                    self.assertEqual([json.loads(line) for line in data.decode().splitlines()],
                                     expected_records(rows))
                    self.assertTrue(data.endswith(b"}\n"))
                else:
                    self.check_workbook(self.path(name), rows)
                self.assertEqual(sorted(os.listdir(self.work)).count(name), 1)
        leftovers = [n for n in os.listdir(self.work) if n.startswith(".")]
        self.assertEqual(leftovers, [], "no temporary file stays behind")

    def check_workbook(self, path, rows):
        cells = workbook_cells(path)
        self.assertEqual([cells[(1, c)][1] for c in range(1, 5)], HEADER.split(","))
        for n, row in enumerate(rows, start=2):
            self.assertEqual(cells[(n, 1)], ("n", str(n - 1)))
            self.assertEqual(cells[(n, 2)], ("s", row.keyword), "keywords stay text")
            if row.count is None:
                self.assertNotIn((n, 3), cells)
            else:
                self.assertEqual(cells[(n, 3)], ("n", str(row.count)))
            self.assertEqual(cells[(n, 4)], ("s", row.status))

    def test_standard_output_carries_only_the_data(self):
        rows = mixed_rows()
        cases = [([], "csv"), (["--output", "-"], "csv"), (["--format", "jsonl"], "jsonl"),
                 (["--progress", "jsonl"], "csv"), (["--progress", "bar"], "csv")]
        for extra, kind in cases:
            with self.subTest(flags=extra):
                status, out, err = self.run_program("--input", self.input, *extra)
                self.assertEqual(status, 0, err)
                if kind == "csv":
                    self.assertEqual(out.decode("utf-8"), expected_csv(rows))
                else:
                    self.assertEqual([json.loads(l) for l in out.decode().splitlines()],
                                     expected_records(rows))
                self.assertNotIn("\x1b", out.decode())

    def test_standard_input_is_read_as_a_file(self):
        with open(self.input, "rb") as keywords:
            piped = subprocess.run(["cat", self.input], capture_output=True, check=True).stdout
            status, redirected, err = self.run_program("--input", "-", stdin=keywords)
        self.assertEqual(status, 0, err)
        proc = subprocess.Popen([OPTIONS.program, "--input", "-"], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                env=self.engine.environment())
        out, err = proc.communicate(piped, timeout=RUN_WAIT)
        self.assertEqual(proc.returncode, 0, err)
        self.assertEqual(out, redirected)
        self.assertEqual(out.decode("utf-8"), expected_csv(mixed_rows()))

    def test_an_empty_input_asks_nothing(self):
        empty = self.path("empty.txt")
        open(empty, "wb").close()
        status, out, err = self.run_program("--input", empty, "--format", "jsonl")
        self.assertEqual((status, out), (0, b""), err)
        self.assertEqual(self.engine.asked_keywords(), [])
        with open(self.engine.log, "rb") as log:
            self.assertEqual(log.read(), b"", "not even the home page")

    def test_quiet_says_nothing_on_success(self):
        status, out, err = self.run_program("--input", self.input, "--quiet")
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith(("\ufeff" + HEADER).encode()))


class OutputTargetTest(CliTest):
    """Where --output points: a link's target, a pipe, a device, a descriptor, or nothing else."""
    rows = numbered_rows(2)

    def test_a_link_is_followed_and_its_target_replaced(self):
        real = self.path("real")
        os.mkdir(real)
        cases = [
            # (link name, what it points at, the file that must get the rows)
            ("relative.csv", "real/a.csv", os.path.join(real, "a.csv")),
            ("absolute.csv", os.path.join(real, "b.csv"), os.path.join(real, "b.csv")),
            ("chain.csv", "relative.csv", os.path.join(real, "a.csv")),
            ("dangling.csv", "real/new.csv", os.path.join(real, "new.csv")),
        ]
        for link, points_at, target in cases:
            with self.subTest(link=link):
                if not os.path.exists(target) and link != "dangling.csv":
                    with open(target, "w") as f:
                        f.write("old content\n")
                os.symlink(points_at, self.path(link))
                status, out, err = self.run_program("--input", self.input, "--output", link)
                self.assertEqual(status, 0, err)
                self.assertEqual(out, b"")
                self.assertTrue(os.path.islink(self.path(link)), "the link stays a link")
                self.assertEqual(os.readlink(self.path(link)), points_at)
                with open(target, encoding="utf-8", newline="") as f:
                    self.assertEqual(f.read(), expected_csv(self.rows))
                self.assertEqual(leftovers(self.work) + leftovers(real), [])

    def test_a_pipe_a_device_and_a_descriptor_are_written_straight(self):
        import stat
        import threading
        # A named pipe, with a reader at its other end.
        fifo = self.path("pipe.csv")
        os.mkfifo(fifo)
        got = []
        reader = threading.Thread(target=lambda: got.append(open(fifo, "rb").read()), daemon=True)
        reader.start()
        status, _, err = self.run_program("--input", self.input, "--output", fifo)
        reader.join(RUN_WAIT)
        self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode), "the pipe stays a pipe")
        self.assertEqual(status, 0, err)
        self.assertEqual(got, [expected_csv(self.rows).encode()])
        self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode), "the pipe stays a pipe")
        # A copy of /dev/null: it stays a device (only root may make one).
        if os.geteuid() == 0:
            device = self.path("null.csv")
            os.mknod(device, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
            status, _, err = self.run_program("--input", self.input, "--output", device)
            self.assertEqual(status, 0, err)
            self.assertTrue(stat.S_ISCHR(os.lstat(device).st_mode), "the device stays a device")
        # Standard output by a name (as /dev/stdout is; a link of the test's own, so a program
        # that replaced what the name points at could not touch the system's).
        os.symlink("/proc/self/fd/1", self.path("stdout"))
        status, out, err = self.run_program("--input", self.input, "--output", "stdout",
                                            "--format", "csv")
        self.assertEqual(status, 0, err)
        self.assertEqual(out.decode("utf-8"), expected_csv(self.rows))
        # A process substitution: a descriptor /dev/fd/N the shell opened.
        substituted = self.path("substituted.csv")
        done = subprocess.run(
            ["bash", "-c", '"$0" --input "$1" --format csv --output >(cat >"$2"); s=$?; '
             'wait $!; exit $s', OPTIONS.program, self.input, substituted],
            capture_output=True, env=self.engine.environment(), timeout=RUN_WAIT, cwd=self.work)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(substituted, encoding="utf-8", newline="") as f:
            self.assertEqual(f.read(), expected_csv(self.rows))
        # A workbook too, though its writer needs a file it can go back in.
        workbook = self.path("substituted.xlsx")
        done = subprocess.run(
            ["bash", "-c", '"$0" --input "$1" --format xlsx --output >(cat >"$2"); s=$?; '
             'wait $!; exit $s', OPTIONS.program, self.input, workbook],
            capture_output=True, env=self.engine.environment(), timeout=RUN_WAIT, cwd=self.work)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(workbook_cells(workbook)[(3, 3)], ("n", "1002"))
        self.assertEqual(leftovers(self.work), [])

    def test_a_reader_gone_away_is_a_write_error(self):
        os.symlink("/proc/self/fd/1", self.path("stdout"))
        for output in ("-", "stdout"):
            with self.subTest(output=output):
                read_end, write_end = os.pipe()
                os.close(read_end)
                try:
                    status, _, err = self.run_program("--input", self.input, "--output", output,
                                                      "--format", "csv", stdout=write_end)
                finally:
                    os.close(write_end)
                self.assertEqual(status, 74, err)
                self.assertIn("failed", err)
                self.assertEqual(leftovers(self.work), [])
                self.assertTrue(os.path.islink(self.path("stdout")))

    def test_any_other_node_is_refused(self):
        import socket
        import stat
        with contextlib.closing(socket.socket(socket.AF_UNIX)) as listening:
            listening.bind(self.path("sock.csv"))
            status, out, err = self.run_program("--input", self.input, "--output", "sock.csv")
            self.assertEqual(status, 73, err)
            self.assertIn("--output sock.csv", err)
            self.assertTrue(stat.S_ISSOCK(os.lstat(self.path("sock.csv")).st_mode))
        self.assertEqual(out, b"")
        self.assertEqual(leftovers(self.work), [])
        self.assertEqual(self.engine.asked_keywords(), [], "a refused run asks nothing")


class ProgressEventsTest(CliTest):
    rows = numbered_rows(6)

    def test_json_events_one_per_line_in_order(self):
        status, out, err = self.run_program("--input", self.input, "--progress", "jsonl",
                                            "--format", "jsonl")
        self.assertEqual(status, 0, err)
        events = [json.loads(line) for line in err.splitlines()]
        self.assertEqual(len(err.splitlines()), len(events))
        rows = [e for e in events if e["event"] == "row"]
        self.assertEqual([e["done"] for e in rows], list(range(1, 7)))
        self.assertEqual([e["id"] for e in rows], list(range(1, 7)))
        self.assertEqual({e["total"] for e in rows}, {6})
        self.assertEqual([e["count"] for e in rows], [1001, 1002, 1003, 1004, 1005, 1006])
        self.assertEqual(events[-1], {"event": "finished", "done": 6, "total": 6,
                                      "counts": {"成功": 6}, "failures": {}, "exit": 0})
        self.assertEqual(len(events), 7)


class ShardTest(CliTest):
    rows = numbered_rows(7)

    def test_shard_outputs_concatenate_to_the_whole(self):
        for kind in ("csv", "jsonl"):
            with self.subTest(format=kind):
                status, whole, err = self.run_program("--input", self.input, "--format", kind)
                self.assertEqual(status, 0, err)
                joined = b""
                for k in range(3):
                    status, part, err = self.run_program("--input", self.input, "--format", kind,
                                                         "--shard", "%d/3" % k)
                    self.assertEqual(status, 0, err)
                    joined += part
                # Concatenated shards hold every row once, under its own ID.
                def rows_of(data):
                    lines = data.decode("utf-8").splitlines()
                    if kind == "csv":
                        self.assertEqual(lines[0], BOM + HEADER)
                        return lines[0], sorted(lines[1:], key=lambda l: int(l.split(",")[0]))
                    return None, sorted(lines, key=lambda l: json.loads(l)["id"])
                self.assertEqual(rows_of(joined), rows_of(whole))
                if kind == "csv":
                    self.assertEqual(joined.count(BOM.encode()), 1)

    def test_the_largest_shard_count_takes_its_one_row(self):
        status, out, err = self.run_program("--input", self.input, "--shard", "6/1000000",
                                            "--format", "jsonl")
        self.assertEqual(status, 0, err)
        self.assertEqual([json.loads(line)["id"] for line in out.decode().splitlines()], [7])
        self.assertEqual(self.engine.asked_keywords(), ["kw7"])

    def test_a_shard_asks_only_its_rows_and_keeps_their_ids(self):
        status, out, err = self.run_program("--input", self.input, "--shard", "1/3")
        self.assertEqual(status, 0, err)
        self.assertEqual(out.decode("utf-8"),
                         expected_csv([self.rows[1], self.rows[4]], header=False, ids=[2, 5]))
        self.assertEqual(self.engine.asked_keywords(), ["kw2", "kw5"])


SCHEDULER_VARIABLES = ("JOB_COMPLETION_INDEX", "SLURM_ARRAY_TASK_ID", "SLURM_ARRAY_TASK_COUNT",
                       "SLURM_ARRAY_TASK_MIN", "SLURM_ARRAY_TASK_MAX", "SLURM_ARRAY_TASK_STEP")


class AutoShardTest(CliTest):
    rows = numbered_rows(7)

    def environment(self, **variables):
        env = self.engine.environment(**variables)
        for name in SCHEDULER_VARIABLES:
            if name not in variables:
                env.pop(name, None)
        return env

    def test_the_schedulers_variables_pick_the_shard(self):
        cases = [
            # (variables, flags, the shard said, the IDs it holds)
            ({"JOB_COMPLETION_INDEX": "1"}, ["--shard-count", "3"],
             "1/3 from JOB_COMPLETION_INDEX=1 and --shard-count 3", [2, 5]),
            # A Slurm array given as --array=1-3: task 3 is the third shard.
            ({"SLURM_ARRAY_TASK_ID": "3", "SLURM_ARRAY_TASK_COUNT": "3",
              "SLURM_ARRAY_TASK_MIN": "1", "SLURM_ARRAY_TASK_MAX": "3"}, [],
             "2/3 from SLURM_ARRAY_TASK_ID=3", [3, 6]),
        ]
        for variables, flags, said, ids in cases:
            with self.subTest(variables=variables):
                status, out, err = self.run_program("--input", self.input, "--format", "jsonl",
                                                    "--shard", "auto", *flags,
                                                    env=self.environment(**variables))
                self.assertEqual(status, 0, err)
                self.assertIn("shoulu: --shard auto: " + said, err)
                self.assertEqual([json.loads(line)["id"] for line in out.decode().splitlines()],
                                 ids)

    def test_without_a_scheduler_the_run_is_refused(self):
        cases = [({}, [], ["JOB_COMPLETION_INDEX", "SLURM_ARRAY_TASK_ID"]),
                 ({"JOB_COMPLETION_INDEX": "2"}, [], ["JOB_COMPLETION_INDEX=2", "--shard-count"]),
                 ({"SLURM_ARRAY_TASK_ID": "2"}, [], ["SLURM_ARRAY_TASK_COUNT"]),
                 ({}, ["--shard-count", "4"], ["JOB_COMPLETION_INDEX"])]
        for variables, flags, named in cases:
            with self.subTest(variables=variables, flags=flags):
                status, out, err = self.run_program("--input", self.input, "--shard", "auto",
                                                    *flags, env=self.environment(**variables))
                self.assertEqual((status, out), (64, b""), err)
                for name in named:
                    self.assertIn(name, err)
        self.assertEqual(self.engine.asked_keywords(), [], "a refused run asks nothing")


# Stands in for ssh: each host is a folder of its own under $SHOULU_TEST_HOSTS, with its own
# home and journal, where the command runs on this machine as a remote shell would run it. Like
# sshd, it sets SHELL to the login shell: GNU parallel runs each job with the remote $SHELL.
STAND_IN_SSH = r"""#!/bin/sh
host=
while [ $# -gt 0 ] && [ -z "$host" ]; do
  case "$1" in
    -[bcDEeFIiJLlmOopQRSWw]) shift 2 ;;
    -*) shift ;;
    *) host=${1#*@}; shift ;;
  esac
done
[ "$1" = "--" ] && shift
mkdir -p "$SHOULU_TEST_HOSTS/$host" && cd "$SHOULU_TEST_HOSTS/$host" || exit 255
HOME=$PWD SHELL=/bin/sh XDG_STATE_HOME=$PWD/state XDG_CONFIG_HOME=$PWD/config exec /bin/sh -c "$*"
"""


class ParallelTest(CliTest):
    rows = numbered_rows(9)

    def test_shards_over_two_hosts_join_to_the_single_run(self):
        status, whole, err = self.run_program("--input", self.input)
        self.assertEqual(status, 0, err)
        self.assertEqual(whole.decode("utf-8"), expected_csv(self.rows))

        parallel = "/usr/bin/parallel"
        self.assertTrue(os.path.exists(parallel), "GNU parallel is not installed")
        tools = self.path("bin")
        os.mkdir(tools)
        with open(os.path.join(tools, "ssh"), "w") as out:
            out.write(STAND_IN_SSH)
        os.chmod(os.path.join(tools, "ssh"), 0o755)
        os.symlink(OPTIONS.program, os.path.join(tools, "shoulu"))
        hosts = self.path("hosts")
        here = self.path("here")
        os.mkdir(hosts)
        os.mkdir(here)
        os.mkdir(self.path("home"))
        with open(self.input, "rb") as source, open(os.path.join(here, "keywords.txt"),
                                                    "wb") as copy:
            copy.write(source.read())
        env = self.engine.environment(PATH=tools + ":/usr/bin:/bin", SHOULU_TEST_HOSTS=hosts,
                                      HOME=self.path("home"))
        # The README's command, one job at a time on each of the two hosts.
        done = subprocess.run(
            [parallel, "-j1", "-S", "hostA,hostB", "--transferfile", "keywords.txt",
             "--return", "part{}.csv", "shoulu", "--input", "keywords.txt", "--shard", "{}/4",
             "--output", "part{}.csv", ":::", "0", "1", "2", "3"],
            cwd=here, env=env, capture_output=True, timeout=RUN_WAIT, stdin=subprocess.DEVNULL)
        err = done.stderr.decode("utf-8", "replace")
        self.assertEqual(done.returncode, 0, err)
        self.assertNotIn("another shoulu", err)

        joined = b""
        for k in range(4):
            self.assertTrue(os.path.exists(os.path.join(here, "part%d.csv" % k)),
                            "part%d.csv did not come back: %s" % (k, err))
            with open(os.path.join(here, "part%d.csv" % k), "rb") as part:
                joined += part.read()
        lines = joined.decode("utf-8").split("\r\n")
        self.assertEqual(lines[-1], "", "each part ends its last line")
        head, rows = lines[0], sorted(lines[1:-1], key=lambda line: int(line.split(",")[0]))
        self.assertEqual("".join(line + "\r\n" for line in [head] + rows), whole.decode("utf-8"))
        # Both hosts did their share, each with its own journal.
        for host in ("hostA", "hostB"):
            made = [name for name in os.listdir(os.path.join(hosts, host))
                    if name.startswith("part")]
            self.assertGreaterEqual(len(made), 1, host)
            self.assertTrue(os.path.isdir(os.path.join(hosts, host, "state", "shoulu")), host)
        self.assertEqual(sorted(self.engine.asked_keywords()),
                         sorted([row.keyword for row in self.rows] * 2),
                         "every keyword once by the single run and once by its shard")


def timed_out_rows():
    rows = numbered_rows(3)
    rows[1] = Row("kw2", page="", count=None, status="超时", extra=["never-answer"])
    return rows


class TimeoutTest(CliTest):
    rows = timed_out_rows()

    def test_a_timed_out_row_fails_the_run(self):
        # The minute a request may take passes a hundred times faster.
        env = self.engine.environment(SHOULU_TIME_SCALE="100")
        status, out, err = self.run_program("--input", self.input, env=env)
        self.assertEqual(status, 2, err)
        self.assertEqual(out.decode("utf-8"), expected_csv(self.rows))


class UsageTest(CliTest):
    def test_exit_statuses_of_refused_runs(self):
        missing = self.path("missing.txt")
        cases = [
            # (arguments, status, what the message names)
            (["--shard", "3/2"], 64, "--shard 3/2"),
            (["--shard", "x"], 64, "--shard x"),
            (["--shard", "1/2147483647"], 64, "--shard 1/2147483647"),
            (["--shard", "0/1000001"], 64, "--shard 0/1000001"),
            (["--shard-count", "4"], 64, "--shard-count 4"),
            (["--shard", "auto", "--shard-count", "0"], 64, "--shard-count 0"),
            (["--format", "pdf"], 64, "--format pdf"),
            (["--progress", "loud"], 64, "--progress loud"),
            (["--delay", "-1"], 64, "--delay"),
            (["--delay", "soon"], 64, "--delay soon"),
            (["--max-blocks", "0"], 64, "--max-blocks 0"),
            (["--template", "ftp://x"], 64, "--template ftp://x"),
            (["--retry-failed"], 64, "--retry-failed"),
            (["--output", "-", "--format", "xlsx"], 64, "--format xlsx"),
            (["--output", "results.txt"], 64, "--output results.txt"),
            (["--no-such-flag"], 64, "--no-such-flag"),
            (["--input"], 64, "--input"),
            (["--input", missing], 66, missing),
            (["--input", "/"], 66, "--input /"),
            (["--output", self.path("no-folder/out.csv")], 73, "no-folder/out.csv"),
            (["--output", "/tmp", "--format", "csv"], 73, "--output /tmp"),
        ]
        for args, expected, named in cases:
            with self.subTest(args=args):
                full = args if "--input" in args else ["--input", self.input, *args]
                status, out, err = self.run_program(*full)
                self.assertEqual(status, expected, err)
                self.assertIn(named, err)
                self.assertEqual(out, b"")
                self.assertFalse(os.path.exists(self.path("no-folder")))
        self.assertEqual(self.engine.asked_keywords(), [], "a refused run asks nothing")

    def test_output_options_without_input(self):
        status, out, err = self.run_program("--output", "x.csv")
        self.assertEqual((status, out), (64, b""))
        self.assertIn("--input", err)

    def test_write_error(self):
        with open("/dev/full", "wb") as full:
            status, _, err = self.run_program("--input", self.input, stdout=full)
        self.assertEqual(status, 74, err)
        self.assertIn("standard output", err)

    def test_help_and_version(self):
        status, out, err = self.run_program("--help")
        self.assertEqual((status, err), (0, ""))
        for flag in ("--input", "--output", "--format", "--delay", "--cooldown", "--max-blocks",
                     "--template", "--engines", "--resume", "--retry-failed", "--shard", "--progress",
                     "--quiet", "--compare", "--alert-drop", "--version"):
            self.assertIn(flag, out.decode())
        self.assertIn("Subcommands", out.decode())
        self.assertIn("  history  ", out.decode())
        self.assertIn("--shard K/N|auto=0/1", out.decode())
        self.assertIn("=auto", out.decode())
        status, out, err = self.run_program("--version")
        self.assertEqual((status, err), (0, ""))
        self.assertRegex(out.decode(), r"^shoulu \d+\.\d+")


SOURCE_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")


def plain(text):
    """A meaning as prose: no markup, single spaces."""
    return " ".join(text.replace("\\-", "-").replace("`", "").split())


def statuses_of_help(text):
    listed = []
    lines = text.splitlines()
    start = next(n for n, line in enumerate(lines) if line.startswith("Exit status"))
    for line in lines[start + 1:]:
        found = re.match(r"^\s+(\d+)\s+(.*)$", line)
        if found:
            listed.append([int(found.group(1)), found.group(2)])
        elif line.startswith(" ") and listed:
            listed[-1][1] += " " + line
        else:
            break
    return [(status, plain(meaning)) for status, meaning in listed]


def statuses_of_readme(text):
    section = text[text.index("Exit statuses"):]
    listed = []
    for line in section.splitlines()[1:]:
        found = re.match(r"^\| (\d+) \| (.*) \|$", line)
        if found:
            listed.append((int(found.group(1)), plain(found.group(2))))
        elif listed and not line.startswith("|"):
            break
    return listed


def statuses_of_manual(text):
    section = text[text.index(".SH EXIT STATUS"):]
    section = section[:section.index(".SH", 1)]
    listed = []
    for entry in section.split(".TP\n")[1:]:
        lines = entry.splitlines()
        meaning = []
        for line in lines[1:]:
            if line.startswith("."):
                break
            meaning.append(line)
        listed.append((int(lines[0].split()[1]), plain(" ".join(meaning))))
    return listed


class ExitStatusTest(CliTest):
    def test_help_readme_and_manual_give_one_list(self):
        status, out, err = self.run_program("--help")
        self.assertEqual(status, 0, err)
        listed = statuses_of_help(out.decode())
        self.assertEqual([code for code, _ in listed], [0, 2, 3, 4, 64, 66, 73, 74, 78, 130])
        with open(os.path.join(SOURCE_ROOT, "README.md"), encoding="utf-8") as f:
            self.assertEqual(statuses_of_readme(f.read()), listed)
        with open(os.path.join(SOURCE_ROOT, "docs", "shoulu.1"), encoding="utf-8") as f:
            self.assertEqual(statuses_of_manual(f.read()), listed)


def slow_rows():
    rows = numbered_rows(5)
    rows[2].extra = ["delay-ms 60000"]
    return rows


def not_asked(row):
    """A row as the output holds it when it was never asked."""
    return Row(row.line, page="", count=None, status="未查询")


def leftovers(folder):
    """Hidden files (temporary outputs) in a folder."""
    return [name for name in os.listdir(folder) if name.startswith(".")]


class InterruptTest(CliTest):
    rows = slow_rows()

    def test_a_signal_keeps_the_rows_done_and_asks_nothing_more(self):
        for turn, sig in enumerate((signal.SIGINT, signal.SIGTERM, signal.SIGHUP)):
            with self.subTest(signal=sig.name):
                name = "out-%s.csv" % sig.name
                proc = subprocess.Popen([OPTIONS.program, "--input", self.input, "--output", name],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        env=self.engine.environment(), cwd=self.work)
                deadline = time.monotonic() + RUN_WAIT
                # Each turn's run asks the slow row once more.
                while self.engine.asked_keywords().count("kw3") < turn + 1:
                    self.assertLess(time.monotonic(), deadline, "the slow row was never asked")
                    self.assertIsNone(proc.poll())
                    time.sleep(0.02)
                proc.send_signal(sig)
                out, err = proc.communicate(timeout=RUN_WAIT)
                self.assertEqual(proc.returncode, 130, err)
                self.assertEqual(out, b"")
                self.assertIn("2 of 5 rows", err.decode())
                # The whole table, the rows never asked among them.
                with open(self.path(name), encoding="utf-8", newline="") as f:
                    self.assertEqual(f.read(), expected_csv(
                        self.rows[:2] + [not_asked(row) for row in self.rows[2:]]))
                self.assertEqual(leftovers(self.work), [])
                time.sleep(0.3)
                asked = self.engine.asked_keywords()
                self.assertEqual(asked[-1], "kw3", "nothing is asked after the signal")

    def test_a_signal_while_the_input_is_read_ends_the_program(self):
        import fcntl
        import termios
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=sig.name):
                proc = subprocess.Popen([OPTIONS.program, "--input", "-", "--output", "o.csv"],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=self.engine.environment(),
                                        cwd=self.work)
                # The input never ends; once the program has taken what was written it reads.
                proc.stdin.write(b"kw1\r\n")
                proc.stdin.flush()
                deadline = time.monotonic() + RUN_WAIT
                waiting = bytearray(4)
                while True:
                    fcntl.ioctl(proc.stdin.fileno(), termios.FIONREAD, waiting)
                    if int.from_bytes(waiting, sys.byteorder) == 0:
                        break
                    self.assertLess(time.monotonic(), deadline, "the input was never read")
                    time.sleep(0.02)
                proc.send_signal(sig)
                # The input stays open: the signal alone ends the program.
                try:
                    proc.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.communicate()
                    self.fail("the signal was not taken while the input was read")
                out, err = proc.communicate()
                self.assertEqual(proc.returncode, 130, err)
                self.assertEqual(out, b"")
                self.assertIn("interrupted", err.decode())
                self.assertFalse(os.path.exists(self.path("o.csv")))
                self.assertEqual(leftovers(self.work), [])
        self.assertEqual(self.engine.targets(), [], "nothing went on the wire")


def blocked_rows():
    rows = numbered_rows(4)
    rows[1] = Row("kw2", page="moved", count=None, status="被拦截",
                  extra=["status 302",
                         "header Location: /static/captcha/tuxing.html?backurl=%2Fs"])
    return rows


class BlockTest(CliTest):
    rows = blocked_rows()

    def test_blocks_in_a_row_halt_the_run_with_status_3(self):
        env = self.engine.environment(SHOULU_TIME_SCALE="100")
        status, out, err = self.run_program("--input", self.input, "--format", "jsonl",
                                            "--cooldown", "60", "--max-blocks", "2",
                                            "--progress", "jsonl", env=env)
        self.assertEqual(status, 3, err)
        # The blocked row once, then again after the cool-down; the rows after it never.
        self.assertEqual(self.engine.asked_keywords(), ["kw1", "kw2", "kw2"])
        records = [json.loads(line) for line in out.decode().splitlines()]
        self.assertEqual([(r["keyword"], r["count"], r["status"]) for r in records],
                         [("kw1", 1001, "成功"), ("kw2", None, "被拦截"), ("kw3", None, "未查询"),
                          ("kw4", None, "未查询")], "every row, those never asked too")
        events = [json.loads(line)["event"] for line in err.splitlines()
                  if line.startswith("{")]
        self.assertIn("cooldown_started", events)
        self.assertLess(events.index("cooldown_started"), events.index("cooldown_ended"))
        self.assertEqual(events[-2:], ["halted", "finished"])

    def test_a_halted_run_writes_the_whole_table_in_each_format(self):
        env = self.engine.environment(SHOULU_TIME_SCALE="100")
        written = [self.rows[0], self.rows[1], not_asked(self.rows[2]), not_asked(self.rows[3])]
        for name in ("halted.csv", "halted.xlsx"):
            with self.subTest(output=name):
                status, _, err = self.run_program("--input", self.input, "--output", name,
                                                  "--cooldown", "60", "--max-blocks", "1",
                                                  env=env)
                self.assertEqual(status, 3, err)
                if name.endswith(".csv"):
                    with open(self.path(name), encoding="utf-8", newline="") as f:
                        self.assertEqual(f.read(), expected_csv(written))
                else:
                    cells = workbook_cells(self.path(name))
                    self.assertEqual([cells[(n, 4)][1] for n in range(2, 6)],
                                     [row.status for row in written])
                    self.assertEqual([cells.get((n, 3)) for n in range(2, 6)],
                                     [("n", "1001"), None, None, None])

    def test_a_signal_during_a_cool_down_ends_it_and_asks_nothing_more(self):
        env = self.engine.environment(SHOULU_TIME_SCALE="100")
        proc = subprocess.Popen([OPTIONS.program, "--input", self.input, "--output", "o.csv",
                                 "--cooldown", "6000", "--progress", "jsonl"],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                                cwd=self.work)
        deadline = time.monotonic() + RUN_WAIT
        while "kw2" not in self.engine.asked_keywords():
            self.assertLess(time.monotonic(), deadline, "the blocked row was never asked")
            time.sleep(0.02)
        time.sleep(0.3)  # into the cool-down of about a minute
        proc.send_signal(signal.SIGTERM)
        _, err = proc.communicate(timeout=RUN_WAIT)
        self.assertEqual(proc.returncode, 130, err)
        self.assertIn(b"cooldown_started", err)
        time.sleep(0.3)
        self.assertEqual(self.engine.asked_keywords(), ["kw1", "kw2"])


class AutoPaceTest(CliTest):
    """--delay auto against a server that limits each client address as an engine does."""
    rows = numbered_rows(80)
    server_args = ("--limit-rate", "20", "--limit-burst", "5", "--limit-penalty", "0.5")

    def run_auto(self):
        # The program's time passes ten times faster: it finds the server's limit at a tenth of
        # it in its own seconds, and its cool-down of 20 outlasts the server's penalty.
        env = self.engine.environment(SHOULU_TIME_SCALE="10")
        status, out, err = self.run_program("--input", self.input, "--format", "jsonl",
                                            "--delay", "auto", "--cooldown", "20",
                                            "--progress", "jsonl", env=env)
        events = [json.loads(line) for line in err.splitlines() if line.startswith("{")]
        return status, out, err, events

    def learned(self):
        with open(os.path.join(self.engine.state, "shoulu", "pace.ini"), encoding="utf-8") as f:
            lines = [line.rstrip("\n").split("\t") for line in f if not line.startswith("#")]
        self.assertEqual([line[:2] for line in lines], [["baidu", "direct"]])
        return float(lines[0][2])

    def test_finds_the_pace_with_few_blocks_and_the_next_run_starts_near_it(self):
        status, out, err, events = self.run_auto()
        self.assertEqual(status, 0, err)
        records = [json.loads(line) for line in out.decode().splitlines()]
        self.assertEqual([r["status"] for r in records], ["成功"] * len(self.rows))
        self.assertLessEqual(sum(e["event"] == "cooldown_started" for e in events), 3, err)
        paces = [e for e in events if e["event"] == "pace"]
        self.assertTrue(paces, err)
        self.assertEqual({(e["engine"], e["egress"]) for e in paces}, {("baidu", "direct")})
        first_start = paces[0]["rows_per_minute"]
        self.assertGreater(max(e["rows_per_minute"] for e in paces), first_start, "it climbs")
        learned = self.learned() * 60
        # Near the server's 20 a second, which is 2 of the program's seconds: 120 a minute.
        self.assertGreaterEqual(learned, 2 * first_start, "it learned more than its start")
        self.assertLessEqual(learned, 120)

        status, _, err, events = self.run_auto()
        self.assertEqual(status, 0, err)
        paces = [e for e in events if e["event"] == "pace"]
        self.assertTrue(paces, err)
        # No slow climb from the start: the first pace is near what the first run learned.
        self.assertGreaterEqual(paces[0]["rows_per_minute"], 0.8 * learned)
        self.assertLessEqual(paces[0]["rows_per_minute"], learned + 1)

    def test_a_bad_pace_file_is_said_once_and_the_run_starts_afresh(self):
        os.makedirs(os.path.join(self.engine.state, "shoulu"))
        with open(os.path.join(self.engine.state, "shoulu", "pace.ini"), "w") as f:
            f.write("baidu direct fast\n")
        status, _, err, events = self.run_auto()
        self.assertEqual(status, 0, err)
        said = [line for line in err.splitlines() if "pace.ini" in line]
        self.assertEqual(len(said), 1, err)
        self.assertIn("line 1 is not ENGINE, EGRESS, REQUESTS_A_SECOND and UNIX_SECONDS", said[0])
        paces = [e for e in events if e["event"] == "pace"]
        # The moderate start of 30 a minute, climbed a little by the first row's time.
        self.assertLessEqual(paces[0]["rows_per_minute"], 40)
        self.learned()  # replaced by what this run learned

    def test_a_fixed_delay_leaves_the_pace_alone(self):
        env = self.engine.environment(SHOULU_TIME_SCALE="10")
        status, _, err = self.run_program("--input", self.input, "--format", "jsonl",
                                          "--delay", "0.5", "--progress", "jsonl", env=env)
        self.assertEqual(status, 0, err)
        self.assertNotIn('"pace"', err)
        self.assertFalse(os.path.exists(os.path.join(self.engine.state, "shoulu", "pace.ini")))


class HttpErrorTest(CliTest):
    """An engine answering 503 for one keyword: never a page."""
    rows = [counted("kw1", 1001),
            Row("busy", page=result_page("busy", "百度为您找到相关结果约5个"), count=None,
                status="服务器错误", extra=["status 503"])]

    def test_an_error_answer_is_a_failed_row_asked_again_by_retry_failed(self):
        env = self.engine.environment(SHOULU_TIME_SCALE="100")
        status, out, err = self.run_program("--input", self.input, "--format", "jsonl", env=env)
        self.assertEqual(status, 2, err)
        records = [json.loads(line) for line in out.decode().splitlines()]
        self.assertEqual([(r["status"], r["http_status"]) for r in records],
                         [("成功", 200), ("服务器错误", 503)])
        self.assertIn("failures: HTTP 503 1", err)
        # Asked again as a page that did not come: the first request and ten repeats.
        self.assertEqual(self.engine.asked_keywords().count("busy"), 11)
        # The home page's cookie goes with every result request of the session.
        with open(self.engine.log, encoding="utf-8") as f:
            entries = f.read().split("\n\n")
        results = [e for e in entries if e.startswith("GET /s?")]
        self.assertTrue(results)
        for entry in results:
            self.assertIn("Cookie: BAIDUID=%s:FG=1" % BAIDUID, entry)

        asked_before = len(self.engine.asked_keywords())
        status, out, err = self.run_program("--input", self.input, "--format", "jsonl",
                                            "--resume", "--retry-failed", env=env)
        self.assertEqual(status, 2, err)
        self.assertEqual(set(self.engine.asked_keywords()[asked_before:]), {"busy"})


class TrueZeroTest(CliTest):
    """A site: query the engine has no pages for: its "no results" page is a true zero."""
    rows = [counted("kw1", 1001),
            Row("site:none.test", page=result_page(
                "site:none.test", "抱歉没有找到与<em>“site:none.test”</em>相关的网页。"),
                count=0, status="零结果"),
            counted("kw3", 7)]

    def test_a_no_results_page_is_0_and_its_own_status_in_every_format(self):
        for name in ("zero.csv", "zero.xlsx", "zero.jsonl"):
            with self.subTest(output=name):
                status, _, err = self.run_program("--input", self.input, "--output", name)
                self.assertEqual(status, 0, err)
                self.assertIn("零结果 1", err)
                if name.endswith(".csv"):
                    with open(self.path(name), encoding="utf-8", newline="") as f:
                        self.assertEqual(f.read(), expected_csv(self.rows))
                elif name.endswith(".xlsx"):
                    cells = workbook_cells(self.path(name))
                    self.assertEqual(cells[(3, 3)], ("n", "0"), "a number, not a blank")
                    self.assertEqual(cells[(3, 4)], ("s", "零结果"))
                else:
                    with open(self.path(name), encoding="utf-8") as f:
                        records = [json.loads(line) for line in f]
                    self.assertEqual(records, expected_records(self.rows))


def changing_rows(counts):
    """Rows whose pages announce the given counts; None: a page without a count."""
    return [Row(keyword, page=result_page(keyword, "没有找到该URL。您可以直接访问"), count=None,
                status="无收录量标记") if count is None else counted(keyword, count)
            for keyword, count in counts]


class CompareTest(CliTest):
    """Runs of a list whose counts change between them, the journal keeping each run's counts."""
    rows = changing_rows([("上升", 1000), ("下降", 2000), ("不变", 300), ("无标记", 5)])

    def serve(self, counts):
        """The engine now announces these counts; the list holds exactly their keywords."""
        self.engine.stop()
        rows = changing_rows(counts)
        self.engine = Engine(self.work, rows)
        with open(self.input, "wb") as out:
            out.write(keyword_file(rows))
        return rows

    def compare_after(self, new_keyword, output, *flags):
        """A plain run of the first counts, then a run with --compare of the changed ones."""
        self.serve([("上升", 1000), ("下降", 2000), ("不变", 300), ("无标记", 5)])
        status, _, err = self.run_program("--input", self.input, "--output", "first.csv")
        self.assertEqual(status, 0, err)
        rows = self.serve([("上升", 2234), ("下降", 1944), ("不变", 300), ("无标记", None),
                           (new_keyword, 77)])
        status, out, err = self.run_program("--input", self.input, "--compare", "--output",
                                            output, *flags)
        self.assertEqual(status, 0, err)
        return rows, out

    def test_compare_shows_each_counts_change_since_the_previous_run(self):
        # (keyword, count, change, previous, change in JSON)
        cases = [("上升", "2234", '"+1,234"', 1000, 1234),
                 ("下降", "1944", "\u221256", 2000, -56),
                 ("不变", "300", "", 300, 0),
                 ("无标记", "", "", 5, None),
                 ("新词", "77", "新", None, None)]
        rows, out = self.compare_after("新词", "-")
        lines = out.decode("utf-8").splitlines()
        self.assertEqual(lines[0], BOM + "ID,关键词,收录量,变化,状态")
        for n, (keyword, count, change, _, _) in enumerate(cases):
            with self.subTest(keyword=keyword):
                self.assertEqual(lines[n + 1], "%d,%s,%s,%s,%s" % (
                    n + 1, keyword, count, change, rows[n].status))

        _, out = self.compare_after("新词二", "-", "--format", "jsonl")
        records = [json.loads(line) for line in out.decode("utf-8").splitlines()]
        self.assertEqual(len(records), len(cases))
        for record, (keyword, _, _, previous, change) in zip(records, cases):
            with self.subTest(keyword=keyword):
                self.assertEqual((record["previous"], record["change"]), (previous, change))
        self.assertEqual(list(records[0])[:5], ["id", "keyword", "count", "previous", "change"])

        rows, _ = self.compare_after("新词三", "changes.xlsx")
        cells = workbook_cells(self.path("changes.xlsx"))
        self.assertEqual(cells[(1, 4)], ("s", "变化"))
        self.assertEqual(cells[(2, 4)], ("s", "+1,234"))
        self.assertEqual(cells[(3, 4)], ("s", "\u221256"))
        self.assertNotIn((4, 4), cells, "an unchanged count leaves the cell empty")
        self.assertEqual(cells[(6, 4)], ("s", "新"))
        self.assertEqual(cells[(6, 5)], ("s", "成功"))

        # Without --compare the output is exactly what it always was.
        status, out, err = self.run_program("--input", self.input)
        self.assertEqual((status, out.decode("utf-8")), (0, expected_csv(rows)), err)

    def test_alert_drop_names_each_keyword_that_fell_further_and_exits_4(self):
        status, _, err = self.run_program("--input", self.input, "--output", "first.csv")
        self.assertEqual(status, 0, err)
        self.serve([("上升", 1500), ("下降", 900), ("不变", 300), ("无标记", 1)])
        status, out, err = self.run_program("--input", self.input, "--alert-drop", "50",
                                            "--quiet")
        self.assertEqual(status, 4, err)
        alerts = [line for line in err.splitlines() if "--alert-drop" in line]
        self.assertEqual(len(alerts), 2, err)
        self.assertIn("下降 (baidu) fell from 2000 to 900, by 55.0%", alerts[0])
        self.assertIn("无标记", alerts[1], "a count after a page without one is compared too")
        self.assertIn("ID,关键词,收录量,状态", out.decode("utf-8"), "the output is as without it")
        # Each run is compared with the one before: 下降 fell from 900 to 900 now, by nothing.
        status, _, err = self.run_program("--input", self.input, "--alert-drop", "50")
        self.assertEqual(status, 0, err)
        self.assertNotIn("fell", err)
        status, _, err = self.run_program("--input", self.input, "--alert-drop", "0")
        self.assertEqual(status, 64, err)
        self.assertIn("--alert-drop 0", err)

    def test_history_prints_every_point_of_a_keyword(self):
        for counts in ([("上升", 1000)], [("上升", 1200)], [("上升", 900)]):
            self.serve(counts)
            status, _, err = self.run_program("--input", self.input, "--output", "run.csv")
            self.assertEqual(status, 0, err)
        status, out, err = self.run_program("history", "--keyword", "上升", "--format", "jsonl")
        self.assertEqual(status, 0, err)
        points = [json.loads(line) for line in out.decode("utf-8").splitlines()]
        self.assertEqual([(p["count"], p["change"], p["engine"], p["template"], p["status"])
                          for p in points],
                         [(1000, None, "baidu", "{keyword}", "成功"),
                          (1200, 200, "baidu", "{keyword}", "成功"),
                          (900, -300, "baidu", "{keyword}", "成功")])
        self.assertEqual([p["run"] for p in points], [1, 2, 3])
        status, out, err = self.run_program("history")
        self.assertEqual(status, 0, err)
        lines = out.decode("utf-8").splitlines()
        self.assertEqual(lines[0], BOM + "时间,关键词,查询模板,引擎,收录量,变化,状态,运行ID")
        self.assertEqual([line.split(",")[1] for line in lines[1:]], ["上升"] * 3)
        self.assertRegex(lines[3], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d,上升,"
                                   r"\{keyword\},baidu,900,\u2212300,成功,3$")
        for args in (["--engines", "sogou"], ["--template", "site:{keyword}"],
                     ["--keyword", "下降"]):
            status, out, _ = self.run_program("history", *args)
            self.assertEqual((status, out.decode("utf-8").count("\n")), (0, 1), "the header alone")
        status, out, _ = self.run_program("history", "--since", "2999-01-01", "--format", "jsonl")
        self.assertEqual((status, out), (0, b""))
        for args, named in ((["--since", "yesterday"], "--since yesterday"),
                            (["--format", "xml"], "--format xml"),
                            (["--no-such-flag"], "--no-such-flag")):
            status, out, err = self.run_program("history", *args)
            self.assertEqual((status, out), (64, b""), err)
            self.assertIn(named, err)
        status, out, err = self.run_program("histroy")
        self.assertEqual((status, out), (64, b""))
        self.assertIn("histroy: no such subcommand (there are: ", err)
        self.assertIn("history", err.split("there are: ")[1])
        status, out, err = self.run_program("history", env=self.engine.environment(
            XDG_STATE_HOME=self.path("elsewhere")))
        self.assertEqual((status, out), (66, b""), err)
        self.assertIn("no journal", err)


def unreadable_rows(n):
    """Rows whose pages came whole but say their count in words the engine file does not know."""
    return [Row("kw%d" % i, page=result_page("kw%d" % i, "共找到 %d 条结果" % i), count=None,
                status="无收录量标记") for i in range(1, n + 1)]


class LayoutGuardTest(CliTest):
    """Pages whose layout changed: the run halts after layout_guard of them in a row."""
    rows = unreadable_rows(7)

    def test_five_unreadable_pages_in_a_row_halt_the_engine_and_resume_picks_up(self):
        status, out, err = self.run_program("--input", self.input, "--format", "jsonl",
                                            "--progress", "jsonl")
        self.assertEqual(status, 3, err)
        self.assertEqual(self.engine.asked_keywords(), ["kw1", "kw2", "kw3", "kw4", "kw5"])
        records = [json.loads(line) for line in out.decode().splitlines()]
        self.assertEqual([r["status"] for r in records], ["无收录量标记"] * 5 + ["未查询"] * 2)
        events = [json.loads(line) for line in err.splitlines() if line.startswith("{")]
        changed = [e for e in events if e["event"] == "layout_changed"]
        self.assertEqual(changed, [{"event": "layout_changed", "engine": "baidu",
                                    "reason": "百度页面无法识别，已暂停"}])
        self.assertEqual(events[-1]["exit"], 3)

        # The engine file mended, the run resumed: the rows not asked are asked now.
        engines = os.path.join(self.engine.config, "shoulu", "engines")
        os.makedirs(engines, exist_ok=True)
        with open(os.path.join(engines, "baidu.ini"), "w", encoding="utf-8") as f:
            f.write("[engine]\nname = baidu\ntitle = 百度\ncount_before = >共找到\n"
                    "count_after = 条结果\n")
        status, out, err = self.run_program("--input", self.input, "--resume", "--format",
                                            "jsonl")
        self.assertEqual(status, 0, err)
        records = [json.loads(line) for line in out.decode().splitlines()]
        self.assertEqual([(r["count"], r["status"]) for r in records],
                         [(None, "无收录量标记")] * 5 + [(6, "成功"), (7, "成功")])

    def test_a_guard_of_0_reads_every_row(self):
        os.makedirs(os.path.join(self.engine.config, "shoulu"), exist_ok=True)
        with open(os.path.join(self.engine.config, "shoulu", "shoulu.ini"), "w",
                  encoding="utf-8") as f:
            f.write("[query]\nlayout_guard = 0\n")
        status, out, err = self.run_program("--input", self.input)
        self.assertEqual(status, 0, err)
        self.assertEqual(len(self.engine.asked_keywords()), 7)


class TemplateTest(CliTest):
    rows = numbered_rows(2)

    def extra_pages(self):
        # Pages of their own: an answer the engine has no page for (404) is asked again.
        pages = []
        for n in (1, 2):
            pages += ["page /s?wd=site:kw%d" % n, "body <html>site</html>"]
        return pages

    def test_the_template_is_what_goes_on_the_wire_and_the_keyword_what_is_written(self):
        status, out, err = self.run_program("--input", self.input, "--template",
                                            "site:{keyword}", "--format", "jsonl")
        self.assertEqual(self.engine.asked_keywords(), ["site:kw1", "site:kw2"])
        self.assertEqual([json.loads(line)["keyword"] for line in out.decode().splitlines()],
                         ["kw1", "kw2"])


class ResumeTest(CliTest):
    rows = slow_rows()

    def kill_on_the_slow_row(self):
        """A run killed while it waits for kw3; the environment of the runs after it."""
        env = self.engine.environment(SHOULU_TIME_SCALE="100")
        self.kill_when_asked("kw3", "--output", "a.csv", env=env)
        return env

    def test_resume_after_a_kill_asks_only_the_rows_without_a_result(self):
        env = self.kill_on_the_slow_row()
        self.assertEqual(self.engine.asked_keywords(), ["kw1", "kw2", "kw3"])

        status, _, err = self.run_program("--input", self.input, "--output", "b.csv",
                                          env=env)
        self.assertIn("--resume would continue it", err)
        # kw3 times out again, and is tried once more on a fresh connection.
        self.assertEqual(self.engine.asked_keywords()[3:],
                         ["kw1", "kw2", "kw3", "kw3", "kw4", "kw5"])
        # That new run timed out on kw3 too; the latest run is now the new one.
        asked_before = len(self.engine.asked_keywords())
        status, _, err = self.run_program("--input", self.input, "--resume", "--output", "c.csv",
                                          env=env)
        self.assertEqual(status, 2, err)
        self.assertEqual(self.engine.asked_keywords()[asked_before:], [],
                         "every row has a result: a timed-out row is not asked without "
                         "--retry-failed")
        with open(self.path("c.csv"), encoding="utf-8", newline="") as f:
            lines = f.read().splitlines()
        self.assertEqual(len(lines), 6, lines)
        self.assertIn("超时", lines[3])

        status, _, err = self.run_program("--input", self.input, "--resume", "--retry-failed",
                                          "--output", "d.csv", env=env)
        self.assertEqual(self.engine.asked_keywords()[asked_before:], ["kw3", "kw3"])

    def test_resume_continues_a_killed_run(self):
        env = self.kill_on_the_slow_row()

        status, _, err = self.run_program("--input", self.input, "--resume", "--output", "b.csv",
                                          env=env)
        self.assertEqual(self.engine.asked_keywords()[3:], ["kw3", "kw3", "kw4", "kw5"],
                         "rows 1 and 2 come from the journal; kw3 times out and is tried once "
                         "more")
        with open(self.path("b.csv"), encoding="utf-8", newline="") as f:
            lines = f.read().splitlines()
        self.assertEqual(len(lines), 6, lines)
        self.assertTrue(lines[1].startswith("1,kw1,1001,"), lines)
        self.assertTrue(lines[5].startswith("5,kw5,1005,"), lines)


def template_pages():
    """The pages of site:kwN: their counts differ from the plain ones, site:kw2's is slow."""
    lines = []
    for n in (1, 2, 3):
        lines += ["page /s?wd=site:kw%d" % n, "header Content-Type: text/html; charset=utf-8"]
        if n == 2:
            lines.append("delay-ms 60000")
        lines.append("body " + result_page("site:kw%d" % n, "百度为您找到相关结果约%d个" % (9000 + n)))
    return lines


class TemplateResumeTest(CliTest):
    rows = numbered_rows(3)

    def extra_pages(self):
        return template_pages()

    def test_resume_continues_only_a_run_of_the_same_query(self):
        self.kill_when_asked("site:kw2", "--template", "site:{keyword}", "--output", "a.csv")
        self.assertEqual(self.engine.asked_keywords(), ["site:kw1", "site:kw2"])

        # Another template: the run starts from the top, and says why.
        status, out, err = self.run_program("--input", self.input, "--resume", "--format", "jsonl")
        self.assertEqual(status, 0, err)
        self.assertIn("site:{keyword}", err)
        self.assertIn("every row is asked", err)
        self.assertEqual(self.engine.asked_keywords()[2:], ["kw1", "kw2", "kw3"])
        self.assertEqual([json.loads(line)["count"] for line in out.decode().splitlines()],
                         [1001, 1002, 1003], "no count of another query")


class ShardJournalTest(CliTest):
    rows = numbered_rows(4)

    def test_each_shard_is_a_run_of_its_own_rows(self):
        status, _, err = self.run_program("--input", self.input, "--shard", "0/2")
        self.assertEqual(status, 0, err)
        status, _, err = self.run_program("--input", self.input, "--shard", "1/2")
        self.assertEqual(status, 0, err)
        self.assertNotIn("unfinished", err, "shard 0's rows are not this shard's")
        self.assertEqual(self.engine.asked_keywords(), ["kw1", "kw3", "kw2", "kw4"])
        # Shard 0 resumed finds its own run, which has every row.
        status, out, err = self.run_program("--input", self.input, "--shard", "0/2", "--resume",
                                            "--format", "jsonl")
        self.assertEqual(status, 0, err)
        self.assertEqual(self.engine.asked_keywords()[4:], [], "nothing is asked again")
        self.assertEqual([(r["id"], r["count"]) for r in map(json.loads, out.decode().splitlines())],
                         [(1, 1001), (3, 1003)])


SHIPPED_ENGINES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                               "share", "shoulu", "engines")
SOGOU_HEADER = ["page /sogou-home", "header Set-Cookie: SNUID=1; path=/", "body <html></html>"]


def sogou_page(keyword, sentence):
    return ["page /web?query=" + keyword, "header Content-Type: text/html; charset=utf-8",
            "body <html><p class=\"num-tips\">%s</p></html>" % sentence]


class SogouTest(CliTest):
    """Baidu and Sogou, Sogou's file the shipped one moved to the local server."""
    rows = numbered_rows(3)
    sogou = {}

    def extra_pages(self):
        lines = list(SOGOU_HEADER)
        for keyword, sentence in self.sogou.items():
            if sentence.startswith("/"):
                lines += ["page /web?query=" + keyword, "status 302", "header Location: " + sentence]
            else:
                lines += sogou_page(keyword, sentence)
        return lines

    def setUp(self):
        super().setUp()
        folder = os.path.join(self.engine.config, "shoulu", "engines")
        os.makedirs(folder)
        with open(os.path.join(SHIPPED_ENGINES, "sogou.ini"), encoding="utf-8") as f:
            text = f.read()
        base = "https://127.0.0.1:%d" % self.engine.port
        text = re.sub(r"(?m)^home = .*$", "home = %s/sogou-home" % base, text)
        text = text.replace("https://www.sogou.com/web", base + "/web")
        self.user_engines = folder
        with open(os.path.join(folder, "sogou.ini"), "w", encoding="utf-8") as f:
            f.write(text)


class EnginesTest(SogouTest):
    sogou = {"kw1": "搜狗已为您找到约2,001条相关结果", "kw2": "搜狗已为您找到17条相关结果",
             "kw3": "没有找到与您查询相关的网页"}

    def test_two_engines_give_two_columns_in_every_format(self):
        header = "ID,关键词,百度收录量,百度状态,搜狗收录量,搜狗状态"
        expected = [(1, "kw1", 1001, "成功", 2001, "成功"), (2, "kw2", 1002, "成功", 17, "成功"),
                    (3, "kw3", 1003, "成功", 0, "零结果")]
        for name in ("out.csv", "out.jsonl", "out.xlsx"):
            with self.subTest(output=name):
                status, _, err = self.run_program("--input", self.input, "--output", name,
                                                  "--engines", "baidu,sogou")
                self.assertEqual(status, 0, err)
                if name.endswith(".csv"):
                    with open(self.path(name), encoding="utf-8-sig", newline="") as f:
                        lines = f.read().splitlines()
                    self.assertEqual(lines[0], header)
                    self.assertEqual(lines[1:], [",".join("" if v is None else str(v) for v in r)
                                                 for r in expected])
                elif name.endswith(".jsonl"):
                    with open(self.path(name), encoding="utf-8") as f:
                        records = [json.loads(line) for line in f]
                    self.assertEqual(records, [
                        {"id": r[0], "keyword": r[1], "counts": {"baidu": r[2], "sogou": r[4]},
                         "statuses": {"baidu": r[3], "sogou": r[5]},
                         "http_statuses": {"baidu": 200, "sogou": 200},
                         "reasons": {"baidu": None, "sogou": None}} for r in expected])
                else:
                    cells = workbook_cells(self.path(name))
                    self.assertEqual([cells[(1, c)][1] for c in range(1, 7)], header.split(","))
                    self.assertEqual(cells[(2, 5)], ("n", "2001"))
                    self.assertEqual(cells[(4, 5)], ("n", "0"))
                    self.assertEqual(cells[(4, 6)], ("s", "零结果"))
        # Each engine was asked each row once per run, at its own address.
        self.assertEqual(self.engine.asked_keywords(), ["kw1", "kw2", "kw3"] * 3)
        self.assertEqual(self.engine.asked_keywords("/web", "query"), ["kw1", "kw2", "kw3"] * 3)

    def test_the_settings_file_chooses_the_engines_and_the_flag_wins(self):
        os.makedirs(os.path.join(self.engine.config, "shoulu"), exist_ok=True)
        with open(os.path.join(self.engine.config, "shoulu", "shoulu.ini"), "w") as f:
            f.write("[query]\nengines = sogou\n")
        status, out, err = self.run_program("--input", self.input, "--format", "csv")
        self.assertEqual(status, 0, err)
        self.assertEqual(out.decode("utf-8-sig").splitlines()[0], "ID,关键词,搜狗收录量,搜狗状态")
        self.assertEqual(self.engine.asked_keywords(), [], "Baidu is not asked")
        status, out, err = self.run_program("--input", self.input, "--format", "csv",
                                            "--engines", "baidu")
        self.assertEqual(out.decode("utf-8-sig").splitlines()[0], HEADER)
        self.assertEqual(self.engine.asked_keywords(), ["kw1", "kw2", "kw3"])

    def test_a_bad_engine_file_is_named_and_an_unknown_engine_refused(self):
        with open(os.path.join(self.user_engines, "broken.ini"), "w", encoding="utf-8") as f:
            f.write("[engine]\nname = broken\ntitle = 坏\nquery = https://x/?q=1\n")
        status, _, err = self.run_program("--input", self.input, "--format", "csv",
                                          "--engines", "baidu,broken")
        self.assertEqual(status, 64, err)
        self.assertIn(os.path.join(self.user_engines, "broken.ini") + ":4: query:", err)
        self.assertIn('--engines baidu,broken: no engine is named "broken"', err)
        self.assertEqual(self.engine.targets(), [], "nothing went on the wire")


class EngineLayoutTest(SogouTest):
    """Sogou's pages change their layout while Baidu's still count."""
    rows = numbered_rows(7)
    sogou = {"kw%d" % i: "搜狗共找到 %d 条结果" % i for i in range(1, 8)}

    def test_the_engine_that_cannot_read_its_pages_halts_while_the_other_finishes(self):
        status, out, err = self.run_program("--input", self.input, "--format", "jsonl",
                                            "--engines", "baidu,sogou", "--progress", "jsonl")
        self.assertEqual(status, 2, err)
        records = [json.loads(line) for line in out.decode().splitlines()]
        self.assertEqual([r["statuses"]["baidu"] for r in records], ["成功"] * 7)
        self.assertEqual([r["statuses"]["sogou"] for r in records],
                         ["无收录量标记"] * 5 + ["未查询"] * 2)
        self.assertEqual(self.engine.asked_keywords("/web", "query"),
                         ["kw1", "kw2", "kw3", "kw4", "kw5"])
        events = [json.loads(line) for line in err.splitlines() if line.startswith("{")]
        self.assertEqual([e for e in events if e["event"] in ("layout_changed", "halted")],
                         [{"event": "layout_changed", "engine": "sogou",
                           "reason": "搜狗页面无法识别，已暂停"}])


class EngineBlockTest(SogouTest):
    sogou = {"kw1": "搜狗已为您找到约2,001条相关结果", "kw2": "/antispider/?from=%2Fweb",
             "kw3": "搜狗已为您找到3条相关结果"}

    def test_a_block_of_one_engine_cools_down_and_halts_that_engine_only(self):
        env = self.engine.environment(SHOULU_TIME_SCALE="100")
        status, out, err = self.run_program("--input", self.input, "--format", "jsonl",
                                            "--engines", "baidu,sogou", "--cooldown", "60",
                                            "--max-blocks", "2", "--progress", "jsonl", env=env)
        self.assertEqual(status, 3, err)
        records = [json.loads(line) for line in out.decode().splitlines()]
        self.assertEqual([r["statuses"]["baidu"] for r in records], ["成功"] * 3)
        self.assertEqual([r["counts"]["baidu"] for r in records], [1001, 1002, 1003])
        self.assertEqual([r["statuses"]["sogou"] for r in records], ["成功", "被拦截", "未查询"])
        # Sogou's run cooled down and began a fresh session; Baidu's went on with its first.
        self.assertEqual(self.engine.asked_keywords("/web", "query"), ["kw1", "kw2", "kw2"])
        self.assertEqual(self.engine.asked_keywords(), ["kw1", "kw2", "kw3"])
        targets = self.engine.targets()
        self.assertEqual(targets.count("/sogou-home"), 2)
        self.assertEqual(targets.count("/"), 1)
        self.assertIn("搜狗: 连续 2 次被拦截", err)


class EngineResumeTest(SogouTest):
    sogou = {"kw1": "搜狗已为您找到约2,001条相关结果", "kw2": "/antispider/?from=%2Fweb",
             "kw3": "搜狗已为您找到3条相关结果"}

    def journal_results(self):
        path = os.path.join(self.engine.state, "shoulu", "journal.sqlite3")
        with contextlib.closing(sqlite3.connect(path)) as db:
            return db.execute("SELECT engine, row, outcome, attempts FROM results "
                              "ORDER BY engine, row").fetchall()

    def test_a_halted_run_is_said_once_and_resumed_per_engine(self):
        env = self.engine.environment(SHOULU_TIME_SCALE="100")
        flags = ["--input", self.input, "--format", "jsonl", "--engines", "baidu,sogou",
                 "--cooldown", "60", "--max-blocks", "2"]
        status, out, err = self.run_program(*flags, env=env)
        self.assertEqual(status, 3, err)
        self.assertEqual(err.count("连续 2 次被拦截"), 1, err)
        self.assertIn("shoulu: the run halted: 搜狗: 连续 2 次被拦截", err)
        # kw2 was blocked twice on Sogou, a request each; every other result took one.
        self.assertEqual(self.journal_results(), [
            ("baidu", 1, 1, 1), ("baidu", 2, 1, 1), ("baidu", 3, 1, 1),
            ("sogou", 1, 1, 1), ("sogou", 2, 6, 2)])

        baidu_before = len(self.engine.asked_keywords())
        sogou_before = len(self.engine.asked_keywords("/web", "query"))
        status, out, err = self.run_program(*flags, "--resume", "--quiet", env=env)
        self.assertEqual(status, 2, err)
        self.assertEqual(self.engine.asked_keywords()[baidu_before:], [], "Baidu had every row")
        self.assertEqual(self.engine.asked_keywords("/web", "query")[sogou_before:], ["kw3"])
        records = [json.loads(line) for line in out.decode().splitlines()]
        self.assertEqual([r["counts"]["baidu"] for r in records], [1001, 1002, 1003])
        self.assertEqual([r["statuses"]["sogou"] for r in records], ["成功", "被拦截", "成功"])
        self.assertEqual([r["counts"]["sogou"] for r in records], [2001, None, 3])
        self.assertEqual(self.journal_results()[-1], ("sogou", 3, 1, 1))


class Proxies:
    """Local proxies (shoulu_test_proxy_serve) in front of the test server."""

    def __init__(self, *args):
        self.process = subprocess.Popen([OPTIONS.proxies, *args], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        count = int(args[args.index("--count") + 1]) if "--count" in args else 1
        ready, _, _ = select.select([self.process.stdout], [], [], 30)
        if not ready:
            raise RuntimeError("the proxies did not start")
        # Every port comes in one write.
        self.ports = [int(self.process.stdout.readline()) for _ in range(count)]

    def stop(self):
        """Ends the proxies; answers their report: tunnels per port."""
        self.process.stdin.close()
        self.process.wait(10)
        err = self.process.stderr.read()
        self.process.stdout.close()
        self.process.stderr.close()
        tunnels = {}
        for line in err.decode().splitlines():
            port, _, count, _, failures = line.split()
            tunnels[int(port)] = (int(count), int(failures))
        return tunnels


class ProxyListTest(CliTest):
    rows = numbered_rows(12)
    PASSWORD = "pa:ss@w0rd"

    def write_list(self, lines):
        with open(self.path("proxies.txt"), "w", encoding="utf-8") as out:
            out.write("# rented\n" + "".join(line + "\n" for line in lines))

    def journal_bytes(self):
        """Every file the program keeps in its state folder, the kept pages unpacked."""
        folder = os.path.join(self.engine.state, "shoulu")
        data = b""
        for top, _, names in os.walk(folder):
            for name in names:
                with open(os.path.join(top, name), "rb") as f:
                    kept = f.read()
                if name.endswith(".page.zst"):
                    # A short magic, then one zstd frame.
                    kept = subprocess.run(["zstd", "-d", "-c"], input=kept[8:], check=True,
                                          capture_output=True).stdout
                data += kept
        return data

    def test_rows_spread_over_the_egresses_and_no_password_is_ever_shown(self):
        basic = Proxies("--count", "2", "--user", "alice", "--password", self.PASSWORD)
        socks = Proxies("--socks5", "--user", "bob", "--password", "s@cret")
        try:
            self.write_list(["127.0.0.1:%d:alice:%s" % (basic.ports[0], self.PASSWORD),
                             "http://alice:pa%%3Ass%%40w0rd@127.0.0.1:%d" % basic.ports[1],
                             "socks5h://bob:s@cret@127.0.0.1:%d" % socks.ports[0],
                             "127.0.0.1:1:carol:hunter2"])
            for progress in ("jsonl", "bar"):
                status, out, err = self.run_program("--input", self.input, "--format", "jsonl",
                                                    "--proxy-file", "proxies.txt",
                                                    "--progress", progress)
                self.assertEqual(status, 0, err)
                records = [json.loads(line) for line in out.decode().splitlines()]
                self.assertEqual([r["id"] for r in records], list(range(1, 13)))
                self.assertEqual([r["count"] for r in records], [1000 + i for i in range(1, 13)])
                self.assertIn("carol:***@127.0.0.1:1", err)
                for secret in (self.PASSWORD, "pa%3Ass", "s@cret", "hunter2"):
                    self.assertNotIn(secret, err)
                    self.assertNotIn(secret.encode(), out)
                    self.assertNotIn(secret.encode(), self.journal_bytes())
            events = [json.loads(line) for line in err.splitlines() if line.startswith("{")]
            self.assertEqual(events, [], "the bar run prints no JSON")
        finally:
            tunnels = {**basic.stop(), **socks.stop()}
        for port, (count, failures) in tunnels.items():
            self.assertGreater(count, 0, "egress %d carried nothing" % port)
            self.assertEqual(failures, 0)

    def test_a_list_without_a_reachable_egress_halts_with_status_3(self):
        self.write_list(["127.0.0.1:1", "socks5://127.0.0.1:1"])
        status, out, err = self.run_program("--input", self.input, "--format", "jsonl",
                                            "--proxy-file", "proxies.txt", "--progress", "jsonl")
        self.assertEqual(status, 3, err)
        records = [json.loads(line) for line in out.decode().splitlines()]
        self.assertEqual(records, [{"id": n, "keyword": "kw%d" % n, "count": None,
                                    "status": "未查询", "http_status": None, "reason": None}
                                   for n in range(1, 13)],
                         "every row, though none was asked")
        self.assertEqual(self.engine.asked_keywords(), [])
        events = [json.loads(line) for line in err.splitlines() if line.startswith("{")]
        egresses = [e for e in events if e["event"] == "egresses"]
        self.assertEqual(egresses[-1], {"event": "egresses", "working": 0, "cooling": 0,
                                        "retired": 2})
        self.assertEqual([e["event"] for e in events[-2:]], ["halted", "finished"])

    def test_a_refused_run_writes_nothing_on_standard_output(self):
        self.write_list(["127.0.0.1:80:dave"])
        cases = [(["--proxy-file", "proxies.txt"], 78), (["--engines", "nosuch"], 64),
                 (["--delay", "soon"], 64)]
        for flags, expected in cases:
            with self.subTest(flags=flags):
                status, out, err = self.run_program("--input", self.input, *flags)
                self.assertEqual(status, expected, err)
                self.assertEqual(out, b"", "not even the header")
        self.assertEqual(self.engine.asked_keywords(), [])

    def test_a_bad_line_sends_nothing_and_exits_78(self):
        self.write_list(["127.0.0.1:8080", "127.0.0.1:80:dave", "ftp://dave:hunter2@h:21"])
        status, out, err = self.run_program("--input", self.input, "--format", "jsonl",
                                            "--proxy-file", "proxies.txt")
        self.assertEqual(status, 78, err)
        self.assertIn("line 3: ", err)
        self.assertIn("line 4: ", err)
        self.assertNotIn("hunter2", err)
        self.assertEqual(out, b"")
        self.assertEqual(self.engine.asked_keywords(), [])


def parse_options():
    """The programs under test, and unittest's own arguments."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--server", required=True)
    parser.add_argument("--read-xlsx", required=True)
    parser.add_argument("--proxies", required=True)
    options, rest = parser.parse_known_args()
    for name in ("program", "server", "read_xlsx", "proxies"):
        setattr(options, name, os.path.abspath(getattr(options, name)))
    return options, rest


def main():
    global OPTIONS
    OPTIONS, rest = parse_options()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
