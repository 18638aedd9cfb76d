#!/usr/bin/env python3
"""Rows in parallel over a proxy list, against one egress, on the same local TLS server:

  shoulu --input (2,000 keywords) --proxy-file (4 local proxies, each adding 50 ms)
  shoulu --input (the same)       --proxy-file (1 of those proxies)

Prints the rows per second of each and their ratio (goal: 4 egresses at least 3.5 times one);
then the peak memory (maximum resident set) of a shorter run through 64 proxies against one
through 1 (goal: at most twice that of one, plus 1 MB per egress). Run by hand from the
repository's root after a build:

  python3 bench/egress/egress_rate.py [--build build] [--rows 2000] [--latency-ms 50]
"""
import argparse
import os
import select
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli"))
from cli_bench import server_script  # noqa: E402


def start(args, lines=1, stderr=subprocess.DEVNULL):
    """Starts a test server or proxies: the process and the ports it printed."""
    process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=stderr)
    ready, _, _ = select.select([process.stdout], [], [], 30)
    if not ready:
        raise RuntimeError("%s did not start" % args[0])
    return process, [int(process.stdout.readline()) for _ in range(lines)]


def stop(process):
    process.stdin.close()
    process.wait(30)
    process.stdout.close()


def run(program, env, work, keywords_file, ports):
    """One run through these proxies: its seconds."""
    proxies = os.path.join(work, "proxies.txt")
    with open(proxies, "w") as out:
        out.write("".join("127.0.0.1:%d\n" % port for port in ports))
    start_time = time.perf_counter()
    process = subprocess.Popen([program, "--input", keywords_file, "--output",
                                os.path.join(work, "out.csv"), "--proxy-file", proxies,
                                "--progress", "none"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    _, err = process.communicate()
    seconds = time.perf_counter() - start_time
    if process.returncode != 0:
        raise RuntimeError("shoulu exited with %d: %s" % (process.returncode, err.decode()))
    return seconds


def peak_memory(program, env, work, keywords_file, ports):
    """The peak resident kB of one run, from the child's own resource usage."""
    proxies = os.path.join(work, "proxies.txt")
    with open(proxies, "w") as out:
        out.write("".join("127.0.0.1:%d\n" % port for port in ports))
    process = subprocess.Popen([program, "--input", keywords_file, "--output",
                                os.path.join(work, "out.csv"), "--proxy-file", proxies,
                                "--progress", "none"], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    if status != 0:
        raise RuntimeError("shoulu exited with status %d" % status)
    return usage.ru_maxrss


def programs(build):
    """The program, the test server and the test proxies of a build folder."""
    support = os.path.join(build, "tests", "support")
    return (os.path.abspath(os.path.join(build, "app", "shoulu")),
            os.path.abspath(os.path.join(support, "shoulu_test_http_serve")),
            os.path.abspath(os.path.join(support, "shoulu_test_proxy_serve")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--rows", type=int, default=2000)
    parser.add_argument("--latency-ms", type=int, default=50)
    parser.add_argument("--memory-rows", type=int, default=256)
    options = parser.parse_args()
    program, server, proxy_program = programs(options.build)
    with tempfile.TemporaryDirectory(prefix="shoulu-egress-bench-") as work:
        keywords = ["kw%d" % n for n in range(1, options.rows + 1)]
        with open(os.path.join(work, "pages"), "w", encoding="utf-8") as out:
            out.write(server_script(keywords))
        keywords_file = os.path.join(work, "keywords.txt")
        with open(keywords_file, "w") as out:
            out.write("\n".join(keywords) + "\n")
        memory_file = os.path.join(work, "memory-keywords.txt")
        with open(memory_file, "w") as out:
            out.write("\n".join(keywords[:options.memory_rows]) + "\n")
        authority = os.path.join(work, "authority.pem")
        engine, (port,) = start([server, "--tls", "--authority-out", authority,
                                 os.path.join(work, "pages")])
        slow, slow_ports = start([proxy_program, "--count", "4", "--latency-ms",
                                  str(options.latency_ms)], 4)
        many, many_ports = start([proxy_program, "--count", "64"], 64)
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env.update(SHOULU_SEARCH_HOME="https://127.0.0.1:%d" % port,
                   SHOULU_EXTRA_CA=authority, XDG_STATE_HOME=os.path.join(work, "state"),
                   XDG_CONFIG_HOME=os.path.join(work, "config"))
        try:
            one = run(program, env, work, keywords_file, slow_ports[:1])
            four = run(program, env, work, keywords_file, slow_ports)
            memory_one = peak_memory(program, env, work, memory_file, many_ports[:1])
            memory_many = peak_memory(program, env, work, memory_file, many_ports)
        finally:
            for process in (engine, slow, many):
                stop(process)
    rate_one = options.rows / one
    rate_four = options.rows / four
    print("1 egress:   %d rows in %.2f s, %.1f rows/s" % (options.rows, one, rate_one))
    print("4 egresses: %d rows in %.2f s, %.1f rows/s" % (options.rows, four, rate_four))
    print("ratio 4/1: %.2fx (goal >= 3.5x)" % (rate_four / rate_one))
    bound = 2 * memory_one + 1024 * len(many_ports)
    print("peak memory: 1 egress %.1f MB, 64 egresses %.1f MB; bound 2 x one + 64 MB = %.1f MB"
          " (%s)" % (memory_one / 1024, memory_many / 1024, bound / 1024,
                     "within" if memory_many <= bound else "OVER"))


if __name__ == "__main__":
    main()
