"""The search engine as the local test server plays it: a home page that hands out the values
every search address carries, one result page per keyword, and the keyword files that ask for them.
"""

# What the home page hands out, and what every search address of a run must carry.
BAIDUID = "0123456789ABCDEF0123456789ABCDEF"
RSV_PQ = "c4d8a5e10002f1b7"
RSV_T = "9a1bN%2FxR2Kq7c"


def home_page():
    return ('<html><head><meta charset="utf-8"><title>百度一下，你就知道</title></head><body>'
            '<form id="form" name="f" action="/s">'
            '<input type="hidden" name="rsv_pq" value="%s">'
            '<input type="hidden" name="rsv_t" value="%s">'
            '<input id="kw" name="wd" maxlength="255"></form></body></html>' % (RSV_PQ, RSV_T))


def result_page(keyword, announcement):
    return ('<html><head><meta charset="utf-8"><title>%s_百度搜索</title></head><body>'
            '<div id="content_left"><div class="head_nums_cont_inner"><span class="nums_text">'
            '%s</span></div><div class="result">一条结果</div></div></body></html>'
            % (keyword, announcement))


SECURITY_PAGE = ('<html><head><meta charset="utf-8"><title>百度安全验证</title></head>'
                 '<body><div class="timeout-title">网络不给力，请稍后重试</div></body></html>')


class Row:
    """A keyword of the file, the page the server plays for it, and what the export must hold."""

    def __init__(self, line, page, count, status, requests=1, delay_ms=0):
        self.line = line  # as written in the file, spaces and all
        self.keyword = line.strip(" \u3000")
        self.page = page
        self.count = count
        self.status = status
        self.requests = requests
        self.delay_ms = delay_ms


def first_run_rows():
    def counted(line, announcement, count):
        return Row(line, result_page(line.strip(), announcement), count, "成功")
    return [
        counted("词一", "百度为您找到相关结果约1,234,567个", 1234567),
        counted("  收录 查询  ", "百度为您找到相关结果1,234个", 1234),
        counted("", "百度为您找到相关结果约0个", 0),
        counted("=1+1", "百度为您找到相关结果约25个", 25),
        Row("无标记", result_page("无标记", "没有找到该URL。您可以直接访问"), None, "无收录量标记"),
        # The engine's own "no results" page: a true zero, a number in the window and the export.
        Row("无结果", result_page("无结果", "抱歉没有找到与“无结果”相关的网页。"), 0, "零结果"),
        Row("空页", "", None, "无响应", requests=11),
        counted("@SUM(A1)", "百度为您找到相关结果约100,000,000个", 100000000),
        # The first request and ten repeats make a block; after a cool-down the row is asked
        # again, and the second block in a row halts the run (the test's settings).
        Row("安全验证", SECURITY_PAGE, None, "被拦截", requests=22),
    ]


# The title a run halted by blocks ends with.
HALT_TITLE = "Tarnel软件 — 连续 2 次被拦截，查询已暂停"


# The second list: one page is slow, so a stop lands while the worker waits for it.
SLOW_ROW = 1


def second_run_rows():
    rows = []
    for i, name in enumerate(["慢一", "慢二", "慢三", "慢四", "慢五", "慢六"]):
        count = 11 * (i + 1)
        rows.append(Row(name, result_page(name, "百度为您找到相关结果约%d个" % count), count, "成功",
                        delay_ms=4000 if i == SLOW_ROW else 0))
    return rows


def beyond_code_page_rows():
    """Keywords with characters code page 936 lacks, from a UTF-8 file with LF line ends."""
    return [Row(name, result_page(name, "百度为您找到相关结果约%d个" % count), count, "成功")
            for name, count in (("한국어", 82), ("😀表情", 1000), ("𠮷野家", 7))]


def server_script(rows):
    lines = ["page /", "header Content-Type: text/html; charset=utf-8",
             "header Set-Cookie: BAIDUID=%s:FG=1; max-age=31536000; path=/" % BAIDUID,
             "body " + home_page()]
    for row in rows:
        lines += ["page /s?wd=" + row.keyword, "header Content-Type: text/html; charset=utf-8"]
        if row.delay_ms:
            lines.append("delay-ms %d" % row.delay_ms)
        if row.page:
            lines.append("body " + row.page)
    lines += ["page *", "status 404", "body not here"]
    return "\n".join(lines) + "\n"


def keyword_file(rows, encoding="gbk", line_end="\r\n"):
    return "".join(row.line + line_end for row in rows).encode(encoding)
