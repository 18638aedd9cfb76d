#!/usr/bin/env python3
"""`shoulu reparse` as a person runs it: a run whose engine file reads no count keeps its pages;
the file mended, reparse turns the rows into counts without one request on the wire. The built
program runs as a child process with DISPLAY unset, against the local TLS server.
"""
import json
import os
import sqlite3
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_program_test as base  # noqa: E402
from cli_program_test import CliTest, Row, counted, expected_csv, unreadable_rows  # noqa: E402


def write_file(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


# Baidu's file with count texts its pages do not hold, and the same file mended.
WRONG_MARKERS = "[engine]\nname = baidu\ntitle = 百度\ncount_before = 找到约\ncount_after = 项\n"
MENDED_MARKERS = "[engine]\nname = baidu\ntitle = 百度\ncount_before = >共找到\ncount_after = 条结果\n"


class ReparseTest(CliTest):
    """Seven pages the wrong markers cannot read, a no-results page and a counted one."""
    rows = unreadable_rows(7) + [
        Row("site:none.test", page=base.result_page(
            "site:none.test", "抱歉没有找到与<em>“site:none.test”</em>相关的网页。"),
            count=0, status="零结果")]

    def setUp(self):
        super().setUp()
        self.engines = os.path.join(self.engine.config, "shoulu", "engines")
        self.settings = os.path.join(self.engine.config, "shoulu", "shoulu.ini")
        self.pages = os.path.join(self.engine.state, "shoulu", "pages")
        write_file(os.path.join(self.engines, "baidu.ini"), WRONG_MARKERS)
        write_file(self.settings, "[query]\nlayout_guard = 0\n")

    def first_run(self):
        status, out, err = self.run_program("--input", self.input, "--format", "jsonl")
        self.assertEqual(status, 0, err)
        records = [json.loads(line) for line in out.decode().splitlines()]
        self.assertEqual([r["status"] for r in records], ["无收录量标记"] * 7 + ["零结果"])
        return len(self.engine.targets())

    def journal_rows(self):
        db = sqlite3.connect(os.path.join(self.engine.state, "shoulu", "journal.sqlite3"))
        try:
            return db.execute("SELECT row, count, outcome FROM results WHERE engine = 'baidu' "
                              "ORDER BY row").fetchall()
        finally:
            db.close()

    def test_a_mended_engine_file_turns_the_kept_pages_into_counts_with_no_request(self):
        asked = self.first_run()
        kept = sorted(os.listdir(self.pages))
        self.assertEqual(len(kept), 8, "every page without a count is kept")
        self.assertEqual(oct(os.stat(self.pages).st_mode & 0o777), "0o700")

        # Before the mend nothing reads otherwise.
        status, out, err = self.run_program("reparse")
        self.assertEqual((status, out), (0, b""), err)
        self.assertRegex(err, r"^shoulu reparse: run 1: 0 rows changed, 0 pages missing")

        write_file(os.path.join(self.engines, "baidu.ini"), MENDED_MARKERS)
        status, _, err = self.run_program("reparse", "--run", "latest", "--output", "again.csv")
        self.assertEqual(status, 0, err)
        self.assertRegex(err, r"^shoulu reparse: run 1: 7 rows changed, 0 pages missing")
        self.assertEqual(len(self.engine.targets()), asked, "nothing went on the wire")
        mended = [counted("kw%d" % i, i) for i in range(1, 8)] + [self.rows[7]]
        with open(self.path("again.csv"), encoding="utf-8", newline="") as f:
            self.assertEqual(f.read(), expected_csv(mended))
        # The journal holds the counts: the window and --resume see them.
        self.assertEqual([(r, c.decode("gbk") if isinstance(c, bytes) else c, o)
                          for r, c, o in self.journal_rows()][:2], [(1, "1", 1), (2, "2", 1)])

        # Read again, the pages say what the rows now hold: nothing changes any more.
        status, _, err = self.run_program("reparse", "--run", "1")
        self.assertEqual(status, 0, err)
        self.assertRegex(err, r"run 1: 0 rows changed, 0 pages missing")

    def test_a_damaged_or_cut_page_is_skipped_with_a_line(self):
        self.first_run()
        kept = sorted(os.listdir(self.pages))
        cut = os.path.join(self.pages, kept[0])
        with open(cut, "rb") as f:
            data = f.read()
        with open(cut, "wb") as f:
            f.write(data[:len(data) // 2])
        damaged = os.path.join(self.pages, kept[1])
        with open(damaged, "r+b") as f:
            f.seek(20)
            f.write(b"\xff" * 16)
        with open(os.path.join(self.pages, kept[2]), "wb") as f:
            f.write(b"")
        write_file(os.path.join(self.engines, "baidu.ini"), MENDED_MARKERS)
        status, _, err = self.run_program("reparse")
        self.assertEqual(status, 0, err)
        lines = err.splitlines()
        for name in kept[:3]:
            self.assertEqual(len([l for l in lines if name in l and l.endswith("; skipped")]), 1,
                             err)
        self.assertRegex(lines[-1], r"^shoulu reparse: run 1: 4 rows changed, 3 pages missing")

    def test_bad_arguments_and_an_unknown_run_are_usage_errors(self):
        self.first_run()
        cases = [(["reparse", "--run", "two"], "--run two: not latest nor a run's ID"),
                 (["reparse", "--run", "9"], "--run 9: no such run in the journal (it keeps 1)"),
                 (["reparse", "--output", "x.txt"], "--output x.txt: the name does not end in"),
                 (["reparse", "--bogus"], "--bogus"),
                 (["reparsed"], "reparsed: no such subcommand (there are: ")]
        for args, said in cases:
            with self.subTest(args=args):
                status, out, err = self.run_program(*args)
                self.assertEqual((status, out), (64, b""), err)
                self.assertIn(said, err)
        status, out, err = self.run_program("--help")
        self.assertIn("reparse", out.decode())
        status, out, err = self.run_program("reparse", "--help")
        self.assertEqual(status, 0, err)
        self.assertIn("--run", out.decode())


    def test_a_bound_of_0_keeps_no_page_and_reparse_says_they_are_missing(self):
        write_file(self.settings, "[query]\nlayout_guard = 0\npages_kept_mb = 0\n")
        self.first_run()
        self.assertFalse(os.path.exists(self.pages))
        status, _, err = self.run_program("reparse")
        self.assertEqual(status, 0, err)
        self.assertRegex(err, r"run 1: 0 rows changed, 8 pages missing \(0 read again\)")


class PagesBoundTest(CliTest):
    """A 20,000-row run of unreadable pages under a small bound: the folder stays within it, the
    oldest pages gone first."""
    ROWS = 20_000

    def setUp(self):
        self.work_dir = tempfile.TemporaryDirectory(prefix="shoulu-pages-")
        self.work = self.work_dir.name
        # One page for every keyword, its layout unknown, with enough text of its own that a
        # kept file takes about 1.6 kB however well it packs.
        filler = os.urandom(1500).hex()
        page = base.result_page("kw", "共找到很多条结果<p>%s</p>" % filler)
        self.engine = base.Engine(self.work, [], ["page /s", "header Content-Type: text/html; "
                                                  "charset=utf-8", "body " + page])
        self.input = os.path.join(self.work, "keywords.txt")
        with open(self.input, "w", encoding="utf-8") as out:
            out.write("".join("kw%d\n" % n for n in range(1, self.ROWS + 1)))
        self.pages = os.path.join(self.engine.state, "shoulu", "pages")

    def test_the_kept_pages_stay_within_pages_kept_mb_the_oldest_gone(self):
        # Pages of an earlier run, older than any of this run's, and a file of another kind.
        os.makedirs(self.pages, mode=0o700)
        for n in range(1, 4):
            with open(os.path.join(self.pages, "99-%d-baidu.page.zst" % n), "wb") as f:
                f.write(b"x" * 300_000)
            os.utime(os.path.join(self.pages, "99-%d-baidu.page.zst" % n), (1, 1))
        with open(os.path.join(self.pages, "notes.txt"), "w") as f:
            f.write("mine")
        write_file(os.path.join(self.engine.config, "shoulu", "shoulu.ini"),
                   "[query]\nlayout_guard = 0\npages_kept_mb = 1\n")
        status, _, err = self.run_program("--input", self.input, "--output", "out.csv")
        self.assertEqual(status, 0, err)
        self.assertIn("无收录量标记 %d" % self.ROWS, err)
        names = os.listdir(self.pages)
        kept = [n for n in names if n.endswith(".page.zst")]
        size = sum(os.path.getsize(os.path.join(self.pages, n)) for n in kept)
        self.assertLessEqual(size, 1 << 20)
        self.assertGreater(size, (1 << 20) - 10_000, "the bound is used, not cleared at once")
        self.assertFalse([n for n in kept if n.startswith("99-")], "the oldest go first")
        self.assertIn("notes.txt", names, "only kept pages are taken away")
        self.assertEqual([n for n in names if n.endswith(".part")], [])
        # What is left are the newest rows' pages, each row's once.
        rows = sorted(int(n.split("-")[1]) for n in kept)
        self.assertEqual(rows, list(range(self.ROWS - len(rows) + 1, self.ROWS + 1)))

        # A reparse says how many rows' pages are gone.
        status, _, err = self.run_program("reparse")
        self.assertEqual(status, 0, err)
        self.assertRegex(err, r"run 1: 0 rows changed, %d pages missing" % (self.ROWS - len(kept)))


def main():
    base.OPTIONS, rest = base.parse_options()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
