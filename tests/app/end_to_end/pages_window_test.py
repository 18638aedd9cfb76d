#!/usr/bin/env python3
"""A list of pages' addresses in the real window, on a private X server driven with xdotool.

Thirty addresses of two sites are imported through the stand-in file dialog: the title says the
list is taken for pages. A run asks Baidu (played by the local test server) for each address;
its end shows each site's 收录率 in the title, and the export is a workbook with the pages'
statuses and titles and a second sheet 收录率, read back with openpyxl.

  pages_window_test.py --program PATH --server PATH [--artifacts DIR] [--pictures DIR]
"""

import sys

import openpyxl

from end_to_end_test import run_script
from program_session import WINDOW_TITLE, check
from search_engine_pages import Row

SHOP = "https://www.shop.example.com/item/%d"
BLOG = "http://blog.example.org/post-%d.html"


def items_page(items):
    """Baidu's result items: the real address in mu, the link through its redirect."""
    return ('<html><body><div id="content_left">%s</div></body></html>' % "".join(
        '<div class="result c-container new-pmd" mu="%s"><h3 class="t"><a href="'
        'http://www.baidu.com/link?url=Zq9">%s</a></h3></div>' % item for item in items))


def pages_rows():
    """Every third address is not indexed; the others are, shown as another form of the same
    address (no www., the other scheme)."""
    rows = []
    addresses = [SHOP % i for i in range(1, 21)] + [BLOG % i for i in range(1, 11)]
    for n, address in enumerate(addresses):
        if n % 3 == 2:
            page = items_page([("https://shop.example.com/other", "别的页")])
            rows.append(Row(address, page, None, "未收录"))
        else:
            shown = address.replace("https://www.", "http://").replace("http://blog", "https://blog")
            page = items_page([("https://elsewhere.example.net/", "别处"),
                               (shown, "第%d页的标题" % (n + 1))])
            rows.append(Row(address, page, None, "已收录"))
    return rows


def run(session):
    rows = pages_rows()
    session.start_x_server()
    session.start_server(rows)
    session.write_dialog_stub()
    session.start_program()

    session.import_keywords(rows, "pages.txt")
    session.wait_for("the title naming a list of pages",
                     lambda: session.title() == WINDOW_TITLE + " — 每行都是网址：查询各页是否收录")
    session.keep_picture("pages_imported")

    first = session.start_run()
    requests = session.wait_for_run_end(
        first, len(rows), end_title=WINDOW_TITLE + " — 收录率 shop.example.com 百度 14/20 70.0%, "
        "blog.example.org 百度 6/10 60.0%")
    searches = [r["target"] for r in requests if r["target"].startswith("/s?")]
    check(len(searches) == len(rows), "each address asked once: %d requests" % len(searches))
    session.keep_picture("pages_checked")

    book = openpyxl.load_workbook(session.export("pages.xlsx"))
    check(book.sheetnames == ["收录量", "收录率"], "the sheets: %s" % book.sheetnames)
    cells = [[c.value for c in row] for row in book["收录量"].iter_rows()]
    check(cells[0] == ["ID", "网址", "百度收录", "百度标题"], "the header: %s" % cells[0])
    expected = [[n + 1, row.keyword, row.status, "第%d页的标题" % (n + 1) if row.status == "已收录"
                 else None] for n, row in enumerate(rows)]
    check(cells[1:] == expected, "the rows: %s" % cells[1:4])
    shares = [[c.value for c in row] for row in book["收录率"].iter_rows()]
    check(shares[1:] == [["shop.example.com", "百度", 20, 14, 0.7],
                         ["blog.example.org", "百度", 10, 6, 0.6]], "the shares: %s" % shares)


def main():
    return run_script(run, "pages in the window")


if __name__ == "__main__":
    sys.exit(main())
