#!/usr/bin/env python3
"""The command line against the bare requests, both on the same local TLS server:

  shoulu --input (1,000 keywords) --output out.csv
  curl, one process fetching the same addresses over one kept-alive connection

Prints the whole run's time and the time until the first request reaches the server, for each,
and the ratios curl / shoulu (1.0: as fast as the bare requests). Run by hand from the
repository's root after a build:

  python3 bench/cli/cli_bench.py [--build build] [--rows 1000] [--rounds 5]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "app", "end_to_end"))
from search_engine_pages import BAIDUID, home_page, result_page  # noqa: E402


def server_script(keywords):
    lines = ["page /", "header Content-Type: text/html; charset=utf-8",
             "header Set-Cookie: BAIDUID=%s:FG=1; path=/" % BAIDUID, "body " + home_page()]
    for n, keyword in enumerate(keywords):
        lines += ["page /s?wd=" + keyword, "header Content-Type: text/html; charset=utf-8",
                  "body " + result_page(keyword, "百度为您找到相关结果约%d个" % (n + 1))]
    lines += ["page *", "status 404", "body not here"]
    return "\n".join(lines) + "\n"


class FirstRequest(threading.Thread):
    """Notes when the server's request log first grows past its size at the start."""

    def __init__(self, log):
        super().__init__(daemon=True)
        self.log = log
        self.start_size = os.path.getsize(log) if os.path.exists(log) else 0
        self.seen = None
        self.stop = False

    def run(self):
        while not self.stop and self.seen is None:
            if os.path.exists(self.log) and os.path.getsize(self.log) > self.start_size:
                self.seen = time.perf_counter()
            else:
                time.sleep(0.0002)


def timed(args, log, env, **options):
    watcher = FirstRequest(log)
    watcher.start()
    start = time.perf_counter()
    done = subprocess.run(args, env=env, **options)
    end = time.perf_counter()
    watcher.stop = True
    watcher.join()
    if done.returncode != 0:
        raise SystemExit("%s failed with %d" % (args[0], done.returncode))
    first = (watcher.seen or end) - start
    return end - start, first


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--rows", type=int, default=1000)
    parser.add_argument("--rounds", type=int, default=5)
    options = parser.parse_args()
    program = os.path.abspath(os.path.join(options.build, "app", "shoulu"))
    server = os.path.abspath(os.path.join(options.build, "tests", "support",
                                          "shoulu_test_http_serve"))
    with tempfile.TemporaryDirectory(prefix="shoulu-cli-bench-") as work:
        keywords = ["keyword%04d" % n for n in range(options.rows)]
        with open(os.path.join(work, "pages"), "w", encoding="utf-8") as out:
            out.write(server_script(keywords))
        with open(os.path.join(work, "keywords.txt"), "wb") as out:
            out.write("".join(k + "\r\n" for k in keywords).encode())
        authority = os.path.join(work, "authority.pem")
        log = os.path.join(work, "requests.log")
        serving = subprocess.Popen([server, "--tls", "--authority-out", authority, "--log", log,
                                    os.path.join(work, "pages")],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            port = int(serving.stdout.readline())
            home = "https://127.0.0.1:%d" % port
            # The program's addresses: the home page, then one result page per keyword.
            with open(os.path.join(work, "curl.config"), "w") as config:
                config.write('url = "%s/"\noutput = "/dev/null"\n' % home)
                for keyword in keywords:
                    config.write('url = "%s/s?wd=%s&ie=utf-8"\noutput = "/dev/null"\n'
                                 % (home, keyword))
            env = {k: v for k, v in os.environ.items()
                   if k != "DISPLAY" and k.lower() not in (
                       "http_proxy", "https_proxy", "all_proxy", "no_proxy")}
            env.update(SHOULU_SEARCH_HOME=home, SHOULU_EXTRA_CA=authority)
            shoulu_runs, curl_runs = [], []
            for _ in range(options.rounds):
                curl_runs.append(timed(["curl", "--silent", "--show-error", "--cacert",
                                        authority, "--config",
                                        os.path.join(work, "curl.config")], log, env))
                shoulu_runs.append(timed([program, "--input", os.path.join(work, "keywords.txt"),
                                          "--output", os.path.join(work, "out.csv"), "--quiet"],
                                         log, env))
        finally:
            serving.stdin.close()
            serving.wait()
            serving.stdout.close()

    def median(runs, i):
        return statistics.median(run[i] for run in runs)

    shoulu_total, curl_total = median(shoulu_runs, 0), median(curl_runs, 0)
    shoulu_first, curl_first = median(shoulu_runs, 1), median(curl_runs, 1)
    print("rows %d, rounds %d (medians)" % (options.rows, options.rounds))
    print("whole run      shoulu %8.3f s   curl %8.3f s   curl/shoulu %.2f (goal >= 0.8)"
          % (shoulu_total, curl_total, curl_total / shoulu_total))
    print("first request  shoulu %8.1f ms  curl %8.1f ms  curl/shoulu %.2f"
          % (shoulu_first * 1000, curl_first * 1000, curl_first / shoulu_first))


if __name__ == "__main__":
    main()
