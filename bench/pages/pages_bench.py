#!/usr/bin/env python3
"""What keeping pages costs a run: the same command-line run with pages_kept_mb = 256 (every page
kept: none of them gives a count, the layout guard off) against pages_kept_mb = 0 (none kept),
both on the same local TLS server, rounds taken in turn so a busy machine slows both alike.

Prints each side's median rows per second and their ratio kept / not kept (goal >= 0.95: keeping
costs at most 5 % of a run's rate), once for each server latency asked: 0 is the program alone,
bound by its own CPU (packing a page costs about as much as asking for it from a local server);
a few tens of milliseconds is still far quicker than a real engine answers. Run by hand from the
repository's root after a build:

  python3 bench/pages/pages_bench.py [--build build] [--rows 1000] [--rounds 5] [--page-kb 100]
      [--latency-ms 0,30]
"""
import argparse
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "app", "end_to_end"))
from search_engine_pages import BAIDUID, home_page, result_page  # noqa: E402


def page_of(size_kb, seed):
    """A result page of about `size_kb` kB whose count the engine file cannot read, as varied as
    a real one: packed, it takes about a fifth of its size."""
    rng = random.Random(seed)
    words = ["收录", "网站", "关键词", "排名", "优化", "百度", "结果", "页面", "news", "video"]
    parts = []
    while sum(len(p) for p in parts) < size_kb * 1024 // 2:
        parts.append('<div class="result c-container" id="%d"><h3><a href="https://e%d.test/%x">'
                     '%s</a></h3><span>%s</span></div>' % (
                         rng.randrange(10000), rng.randrange(1000), rng.getrandbits(48),
                         "".join(rng.choice(words) for _ in range(6)),
                         "".join(rng.choice(words) for _ in range(20))))
    return result_page("kw", "共找到很多条结果" + "".join(parts))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--rows", type=int, default=1000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--page-kb", type=int, default=100)
    parser.add_argument("--latency-ms", default="0,30",
                        help="the server's answer takes this long; several apart by commas")
    options = parser.parse_args()
    for latency in options.latency_ms.split(","):
        measure(options, int(latency))


def measure(options, latency_ms):
    program = os.path.abspath(os.path.join(options.build, "app", "shoulu"))
    server = os.path.abspath(os.path.join(options.build, "tests", "support",
                                          "shoulu_test_http_serve"))
    with tempfile.TemporaryDirectory(prefix="shoulu-pages-bench-") as work:
        lines = ["page /", "header Content-Type: text/html; charset=utf-8",
                 "header Set-Cookie: BAIDUID=%s:FG=1; path=/" % BAIDUID, "body " + home_page()]
        # A page of its own for each of 50 keywords in turn, so no two files in a row are alike.
        for n in range(50):
            lines += ["page /s?wd=kw%d" % n, "header Content-Type: text/html; charset=utf-8",
                      "delay-ms %d" % latency_ms, "body " + page_of(options.page_kb, n)]
        lines += ["page *", "status 404", "body not here"]
        with open(os.path.join(work, "pages"), "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")
        with open(os.path.join(work, "keywords.txt"), "w", encoding="utf-8") as out:
            out.write("".join("kw%d\n" % (n % 50) for n in range(options.rows)))
        authority = os.path.join(work, "authority.pem")
        serving = subprocess.Popen([server, "--tls", "--authority-out", authority,
                                    os.path.join(work, "pages")],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        rates = {256: [], 0: []}
        cpu = {256: [], 0: []}  # the program's CPU seconds a row, all its threads
        kept_bytes = []
        try:
            home = "https://127.0.0.1:%d" % int(serving.stdout.readline())
            for _ in range(options.rounds):
                for megabytes in (256, 0):
                    state = os.path.join(work, "state")
                    config = os.path.join(work, "config", "shoulu")
                    os.makedirs(config, exist_ok=True)
                    with open(os.path.join(config, "shoulu.ini"), "w") as f:
                        f.write("[query]\nlayout_guard = 0\npages_kept_mb = %d\n" % megabytes)
                    env = {k: v for k, v in os.environ.items()
                           if k != "DISPLAY" and k.lower() not in (
                               "http_proxy", "https_proxy", "all_proxy", "no_proxy")}
                    env.update(SHOULU_SEARCH_HOME=home, SHOULU_EXTRA_CA=authority,
                               XDG_STATE_HOME=state, XDG_CONFIG_HOME=os.path.join(work, "config"))
                    before = resource.getrusage(resource.RUSAGE_CHILDREN)
                    start = time.perf_counter()
                    done = subprocess.run([program, "--input", os.path.join(work, "keywords.txt"),
                                           "--output", os.path.join(work, "out.csv"), "--quiet"],
                                          env=env)
                    seconds = time.perf_counter() - start
                    after = resource.getrusage(resource.RUSAGE_CHILDREN)
                    cpu[megabytes].append((after.ru_utime + after.ru_stime - before.ru_utime -
                                           before.ru_stime) / options.rows)
                    if done.returncode != 0:
                        raise SystemExit("shoulu failed with %d" % done.returncode)
                    rates[megabytes].append(options.rows / seconds)
                    pages = os.path.join(state, "shoulu", "pages")
                    if megabytes and os.path.isdir(pages):
                        kept_bytes.append(sum(os.path.getsize(os.path.join(pages, n))
                                              for n in os.listdir(pages)))
                    shutil.rmtree(state)
        finally:
            serving.stdin.close()
            serving.wait()
            serving.stdout.close()

    kept, plain = statistics.median(rates[256]), statistics.median(rates[0])
    kept_cpu, plain_cpu = statistics.median(cpu[256]) * 1e3, statistics.median(cpu[0]) * 1e3
    print("rows %d, pages of %d kB answered in %d ms, rounds %d (medians)"
          % (options.rows, options.page_kb, latency_ms, options.rounds))
    print("pages kept      %8.1f rows/s   %.3f ms CPU a row   (%.1f MB on disk, %.1f kB a page)"
          % (kept, kept_cpu, statistics.median(kept_bytes) / 1e6,
             statistics.median(kept_bytes) / options.rows / 1e3))
    print("no pages kept   %8.1f rows/s   %.3f ms CPU a row" % (plain, plain_cpu))
    print("kept / not kept %8.3f (goal >= 0.95)" % (kept / plain))


if __name__ == "__main__":
    main()
