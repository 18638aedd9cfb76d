#!/usr/bin/env python3
"""A list of pages' addresses checked from the command line: the built program as a child
process with DISPLAY unset, each shipped engine played by the local TLS server in its own result
item markup, the workbook read back with openpyxl.
"""
import json
import os
import re
import sqlite3
import sys
import unittest

import cli_program_test as cli
from cli_program_test import SHIPPED_ENGINES, CliTest

SHOP = "https://shop.example.com"
BLOG = "https://blog.example.org"

# Where each engine's requests go on the local server, the parameter the address rides in, and
# its file's texts moved there.
ENGINES = {
    "baidu": ("/s", "wd"),
    "sogou": ("/web", "query"),
    "360": ("/so/s", "q"),
    "bing": ("/bing/search", "q"),
}
TITLES = {"baidu": "百度", "sogou": "搜狗", "360": "360", "bing": "必应"}
ZERO = {"baidu": "抱歉没有找到与", "sogou": "没有找到与您查询相关的网页", "360": "抱歉，未找到和",
        "bing": "没有与此相关的结果"}


def item(engine, address, title):
    """One result item in the engine's own markup (Baidu: the real address in mu, the link a
    redirect)."""
    address = address.replace("&", "&amp;")
    if engine == "baidu":
        return ('<div class="result c-container new-pmd" srcid="1599" mu="%s"><h3 class="c-title t">'
                '<a href="http://www.baidu.com/link?url=Zq9x">%s</a></h3>'
                '<div class="c-abstract">摘要</div></div>' % (address, title))
    if engine == "sogou":
        return ('<div class="vrwrap" data-url="%s"><h3 class="vr-title"><a href="/link?url=hedJ">'
                '%s</a></h3></div>' % (address, title))
    if engine == "360":
        return ('<li class="res-list"><h3 class="res-title"><a href="https://www.so.com/link?m=e" '
                'data-mdurl="%s">%s</a></h3></li>' % (address, title))
    return ('<li class="b_algo"><h2><a href="%s" h="ID=SERP,5061">%s</a></h2></li>'
            % (address, title))


def items_page(engine, items):
    return ('<html><head><meta charset="utf-8"></head><body><div id="content_left">%s</div>'
            '</body></html>' % "".join(item(engine, a, t) for a, t in items))


# Items in a layout no shipped engine file knows.
UNKNOWN_LAYOUT = ('<html><body><section class="hit" data-u="%s/y"><h4>博文Y</h4></section></body>'
                  '</html>' % BLOG)
MENDED_ITEMS = {"item_start": '<section class="hit"', "item_address_before": 'data-u="',
                "item_title_before": "<h4", "item_title_after": "</h4>"}

OTHERS = [(SHOP + "/other", "别的页"), ("https://elsewhere.example.net/a", "别处")]

# Each address, the page every engine answers it with, and what the export must say.
CASES = [
    # The third item is the page: indexed, with its title as the engine shows it.
    (SHOP + "/a", lambda e: items_page(e, OTHERS + [(SHOP + "/a", "商品<em>A</em> 详情")]),
     "已收录", "商品A 详情"),
    # Shown only as http://www. of the https:// address asked: the same page.
    (SHOP + "/b?id=7&c=2",
     lambda e: items_page(e, [("http://www.shop.example.com/b/?id=7&c=2", "商品B")] + OTHERS),
     "已收录", "商品B"),
    # Another path of the same site is another page.
    (SHOP + "/c", lambda e: items_page(e, [(SHOP + "/c/d", "商品C的子页")] + OTHERS), "未收录", None),
    # The engine's no-results page: it does not have the page.
    (BLOG + "/x", lambda e: "<html><body><p>%s“%s”相关的网页</p></body></html>" % (ZERO[e], BLOG + "/x"),
     "未收录", None),
    # A whole page with neither items nor a no-results text: its layout is not known.
    (BLOG + "/y", lambda e: UNKNOWN_LAYOUT, "无法识别", None),
    (BLOG + "/z", lambda e: items_page(e, [(BLOG + "/z", "博文Z")]), "已收录", "博文Z"),
]


def moved_engine_file(name, base):
    """The shipped engine file with its addresses moved to the local server."""
    with open(os.path.join(SHIPPED_ENGINES, name + ".ini"), encoding="utf-8") as f:
        text = f.read()
    path, parameter = ENGINES[name]
    text = re.sub(r"(?m)^home = .*$", "home = %s/%s-home" % (base, name), text)
    text = re.sub(r"(?m)^query = https://[^/?]+[^?]*\?",
                  "query = %s%s?" % (base, path), text)
    return text


class PagesTest(CliTest):
    # Baidu's pages are the rows' pages of the shared fixture.
    rows = [cli.Row(address, page=page("baidu")) for address, page, _, _ in CASES]

    def extra_pages(self):
        lines = []
        for name, (path, parameter) in ENGINES.items():
            if name != "baidu":
                lines += ["page /%s-home" % name, "body <html></html>"]
            for address, page, _, _ in CASES:
                if name == "baidu":
                    continue  # Baidu's are the rows' own pages, set below
                lines += ["page %s?%s=%s" % (path, parameter, address),
                          "header Content-Type: text/html; charset=utf-8", "body " + page(name)]
        return lines

    def setUp(self):
        super().setUp()
        folder = os.path.join(self.engine.config, "shoulu", "engines")
        os.makedirs(folder)
        base = "https://127.0.0.1:%d" % self.engine.port
        for name in ENGINES:
            if name == "baidu":
                continue
            with open(os.path.join(folder, name + ".ini"), "w", encoding="utf-8") as f:
                f.write(moved_engine_file(name, base))

    def test_each_engine_says_per_address_whether_it_is_indexed_with_its_title(self):
        engines = list(ENGINES)
        status, _, err = self.run_program("--input", self.input, "--output", "pages.jsonl",
                                          "--engines", ",".join(engines), "--template",
                                          "site:{keyword}")
        self.assertEqual(status, 0, err)
        self.assertIn("every line is a page's address: checking whether each is indexed", err)
        with open(self.path("pages.jsonl"), encoding="utf-8") as f:
            records = [json.loads(line) for line in f]
        self.assertEqual(len(records), len(CASES))
        for record, (address, _, word, title) in zip(records, CASES):
            with self.subTest(address=address):
                self.assertEqual(record["keyword"], address)
                for name in engines:
                    self.assertEqual(record["statuses"][name], word, name)
                    self.assertEqual(record["titles"][name], title, name)
                    self.assertEqual(record["indexed"][name],
                                     {"已收录": True, "未收录": False}.get(word), name)
        self.assertEqual(records[1]["shown_addresses"]["360"],
                         "http://www.shop.example.com/b/?id=7&c=2")
        # The address itself is asked, never the template around it.
        for name, (path, parameter) in ENGINES.items():
            self.assertEqual(self.engine.asked_keywords(path, parameter),
                             [address for address, _, _, _ in CASES], name)
        # Each site's share, per engine, in the summary line.
        self.assertIn("收录率 shop.example.com 百度 2/3 66.7%, shop.example.com 搜狗 2/3 66.7%", err)
        self.assertIn("blog.example.org 必应 1/2 50.0%", err)

    def test_the_csv_and_the_workbook_with_its_second_sheet(self):
        status, out, err = self.run_program("--input", self.input, "--format", "csv")
        self.assertEqual(status, 0, err)
        lines = out.decode("utf-8-sig").splitlines()
        self.assertEqual(lines[0], "ID,网址,百度收录,百度标题")
        self.assertEqual(lines[1:], ["%d,%s,%s,%s" % (n + 1, address, word, title or "")
                                     for n, (address, _, word, title) in enumerate(CASES)])
        self.assertIn("收录率 shop.example.com 百度 2/3 66.7%, blog.example.org 百度 1/2 50.0%", err)

        status, _, err = self.run_program("--input", self.input, "--output", "pages.xlsx")
        self.assertEqual(status, 0, err)
        import openpyxl
        book = openpyxl.load_workbook(self.path("pages.xlsx"))
        self.assertEqual(book.sheetnames, ["收录量", "收录率"])
        rows = [[c.value for c in row] for row in book["收录量"].iter_rows()]
        self.assertEqual(rows[0], ["ID", "网址", "百度收录", "百度标题"])
        self.assertEqual(rows[1], [1, SHOP + "/a", "已收录", "商品A 详情"])
        self.assertEqual(rows[5], [5, BLOG + "/y", "无法识别", None])
        shares = book["收录率"]
        self.assertEqual([[c.value for c in row] for row in shares.iter_rows()], [
            ["站点", "搜索引擎", "检查页数", "已收录", "收录率"],
            ["shop.example.com", "百度", 3, 2, 2 / 3],
            ["blog.example.org", "百度", 2, 1, 0.5]])
        self.assertEqual(shares.cell(2, 5).number_format, "0.0%")

    def test_the_mode_flag_decides_over_the_list(self):
        status, out, err = self.run_program("--input", self.input, "--format", "csv", "--mode",
                                            "keywords")
        self.assertEqual(status, 0, err)
        self.assertNotIn("checking whether each is indexed", err)
        self.assertEqual(out.decode("utf-8-sig").splitlines()[0], "ID,关键词,收录量,状态")
        self.assertNotIn("收录率", err)
        status, _, err = self.run_program("--input", self.input, "--mode", "page")
        self.assertEqual(status, 64, err)
        self.assertIn("--mode page: is not pages, keywords or auto", err)


class KeptPagesTest(CliTest):
    """What a page's check leaves behind: the journal's titles, the kept unreadable page."""
    rows = PagesTest.rows

    def setUp(self):
        super().setUp()
        self.config = os.path.join(self.engine.config, "shoulu")
        self.pages = os.path.join(self.engine.state, "shoulu", "pages")
        os.makedirs(os.path.join(self.config, "engines"))

    def journal(self):
        db = sqlite3.connect(os.path.join(self.engine.state, "shoulu", "journal.sqlite3"))
        try:
            return db.execute("SELECT row, outcome, title, shown_address FROM results "
                              "WHERE engine = 'baidu' ORDER BY row").fetchall()
        finally:
            db.close()

    def test_the_journal_keeps_titles_and_reparse_reads_the_kept_page_for_its_items(self):
        status, _, err = self.run_program("--input", self.input, "--format", "csv")
        self.assertEqual(status, 0, err)
        self.assertEqual(self.journal(), [
            (1, 9, "商品A 详情", SHOP + "/a"),
            (2, 9, "商品B", "http://www.shop.example.com/b/?id=7&c=2"),
            (3, 10, None, None), (4, 10, None, None), (5, 11, None, None),
            (6, 9, "博文Z", BLOG + "/z")])
        # Only the page that could not be read is kept.
        self.assertEqual(len(os.listdir(self.pages)), 1)
        asked = len(self.engine.targets())

        with open(os.path.join(SHIPPED_ENGINES, "baidu.ini"), encoding="utf-8") as f:
            mended = f.read()
        for key, value in MENDED_ITEMS.items():
            mended = re.sub(r"(?m)^%s = .*$" % key, "%s = %s" % (key, value), mended)
        with open(os.path.join(self.config, "engines", "baidu.ini"), "w", encoding="utf-8") as f:
            f.write(mended)
        status, _, err = self.run_program("reparse")
        self.assertEqual(status, 0, err)
        self.assertRegex(err, r"run 1: 1 rows changed, 0 pages missing")
        self.assertEqual(len(self.engine.targets()), asked, "nothing went on the wire")
        self.assertEqual(self.journal()[4], (5, 9, "博文Y", BLOG + "/y"))

    def test_unreadable_pages_in_a_row_halt_the_run_as_pages_without_a_count_do(self):
        with open(os.path.join(self.config, "shoulu.ini"), "w") as f:
            f.write("[query]\nlayout_guard = 1\n")
        status, out, err = self.run_program("--input", self.input, "--format", "csv")
        self.assertEqual(status, 3, err)
        self.assertIn("百度页面无法识别，已暂停", err)
        self.assertEqual([line.split(",")[2] for line in out.decode("utf-8-sig").splitlines()[1:]],
                         ["已收录", "已收录", "未收录", "未收录", "无法识别", "未查询"])


class MixedListTest(CliTest):
    """A list with one keyword among addresses is a list of keywords, unless the mode says so."""
    rows = [cli.counted(SHOP + "/a", 11), cli.counted("词一", 12)]

    def test_one_keyword_makes_it_a_keyword_list(self):
        status, out, err = self.run_program("--input", self.input, "--format", "csv")
        self.assertEqual(status, 0, err)
        self.assertNotIn("indexed", err)
        self.assertEqual(out.decode("utf-8-sig").splitlines()[1:],
                         ["1,%s/a,11,成功" % SHOP, "2,词一,12,成功"])

    def test_a_list_of_pages_asks_only_its_addresses(self):
        with open(self.input, "wb") as out:
            out.write(("# my shop\r\n%s/a\r\n\r\n" % SHOP).encode("gbk"))
        status, out, err = self.run_program("--input", self.input, "--format", "csv")
        self.assertEqual(status, 0, err)
        self.assertIn("every line is a page's address", err)
        self.assertIn('shoulu: 1 line(s) are no page\'s address and are not asked (the first: '
                      'line 1, "# my shop")', err)
        self.assertEqual(self.engine.asked_keywords(), [SHOP + "/a"])
        self.assertEqual(out.decode("utf-8-sig").splitlines()[1:],
                         ["1,# my shop,未查询,", "2,%s/a,无法识别," % SHOP, "3,,未查询,"])

    def test_a_settings_file_mode_pages_asks_only_the_addresses(self):
        os.makedirs(os.path.join(self.engine.config, "shoulu"), exist_ok=True)
        with open(os.path.join(self.engine.config, "shoulu", "shoulu.ini"), "w") as f:
            f.write("[query]\nmode = pages\n")
        status, out, err = self.run_program("--input", self.input, "--format", "csv")
        self.assertEqual(status, 0, err)
        self.assertNotIn("every line is a page's address", err, "the mode was chosen, not decided")
        self.assertIn("1 line(s) are no page's address and are not asked", err)
        # A count page holds no items: nothing says whether the page is indexed.
        self.assertEqual(out.decode("utf-8-sig").splitlines()[1:],
                         ["1,%s/a,无法识别," % SHOP, "2,词一,未查询,"])
        self.assertEqual(self.engine.asked_keywords(), [SHOP + "/a"])


if __name__ == "__main__":
    cli.OPTIONS, rest = cli.parse_options()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
