#!/usr/bin/env python3
"""The command line's pace against a local TLS server that limits each client address as an
engine does (R requests a second, bursts of B, a client over it sent to the verification page
until T seconds after its last request over it), all in one run:

  1. one egress, R = 5, B = 5, T = 20 s, cooldown = 25:
     delay = auto over N rows (the whole run's wall time, cool-downs included), against
     delay = 0 and delay = 1, each of those for a fixed time (they would take hours for N rows);
  2. two egresses (local proxies leaving from 127.0.0.2 and 127.0.0.3) limited to R = 5 and
     R = 2, delay = auto: each egress's rate against its own R;
  3. a second run right after the first one-egress run: the rate of its first seconds against
     the rate the first run learned (kept in the state folder's pace.ini).

Rates are rows a second for the whole run; an egress's rate counts the requests the server saw
from its address (the home page and the few sent to the verification page included). Blocks are
the cool-downs the program reported. Run by hand from the repository's root after a build:

  python3 bench/pacing/pacing_rate.py [--build build] [--rows 2000] [--two-rows 1500]
                                      [--baseline-seconds 60] [--second-rows 300]
"""
import argparse
import json
import os
import select
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "egress"))
from cli_bench import server_script  # noqa: E402
from egress_rate import programs, start as start_helper  # noqa: E402

RATE, BURST, PENALTY, COOLDOWN = 5, 5, 20, 25


def start(args, lines=1):
    return start_helper(args, lines, stderr=subprocess.PIPE)


def stop(process):
    """Ends a helper by closing its input; its standard error's text."""
    process.stdin.close()
    process.wait(30)
    process.stdout.close()
    text = process.stderr.read().decode()
    process.stderr.close()
    return text


def requests_by_address(server_err):
    counts = {}
    for line in server_err.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0] == "requests":
            counts[parts[1]] = int(parts[2])
    return counts


class Run:
    """One run of the program with --progress jsonl, its events read as they come."""

    def __init__(self, program, env, keywords_file, work, delay, proxies=None, seconds=None,
                 watch_seconds=None):
        args = [program, "--input", keywords_file, "--output", os.path.join(work, "out.csv"),
                "--delay", delay, "--cooldown", str(COOLDOWN), "--progress", "jsonl"]
        if proxies:
            args += ["--proxy-file", proxies]
        self.rows = 0
        self.blocks = 0
        self.paces = []
        self.early_rows = 0  # rows within the first watch_seconds
        start_time = time.perf_counter()
        process = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        events = []  # (seconds since the start, event)

        def read():
            for line in process.stderr:
                try:
                    events.append((time.perf_counter() - start_time, json.loads(line)))
                except ValueError:
                    pass

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        try:
            process.wait(seconds)
            self.seconds = time.perf_counter() - start_time
            if process.returncode != 0:
                raise RuntimeError("shoulu exited with %d" % process.returncode)
        except subprocess.TimeoutExpired:
            # Long enough for a rate: the run is stopped as a person stops it.
            self.seconds = time.perf_counter() - start_time
            process.send_signal(signal.SIGINT)
            process.wait(60)
        reader.join(60)
        process.stderr.close()
        for at, event in events:
            if at > self.seconds:
                break
            kind = event.get("event")
            if kind == "row" and event.get("status") == "成功":
                self.rows += 1
                if watch_seconds and at <= watch_seconds:
                    self.early_rows += 1
            elif kind == "cooldown_started":
                self.blocks += 1
            elif kind == "pace":
                self.paces.append(event)

    def rate(self):
        return self.rows / self.seconds


def learned_rate(state):
    path = os.path.join(state, "shoulu", "pace.ini")
    rates = {}
    with open(path) as text:
        for line in text:
            if line.startswith("#"):
                continue
            engine, egress, rate, _ = line.rstrip("\n").split("\t")
            rates[(engine, egress)] = float(rate)
    return rates


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--rows", type=int, default=2000)
    parser.add_argument("--two-rows", type=int, default=1500)
    parser.add_argument("--baseline-seconds", type=float, default=60)
    parser.add_argument("--second-rows", type=int, default=300)
    parser.add_argument("--watch-seconds", type=float, default=20)
    options = parser.parse_args()
    program, server, proxy_program = programs(options.build)
    rows = max(options.rows, options.two_rows, options.second_rows)
    with tempfile.TemporaryDirectory(prefix="shoulu-pacing-bench-") as work:
        keywords = ["kw%d" % n for n in range(1, rows + 1)]
        with open(os.path.join(work, "pages"), "w", encoding="utf-8") as out:
            out.write(server_script(keywords))

        def keyword_file(name, count):
            path = os.path.join(work, name)
            with open(path, "w") as out:
                out.write("\n".join(keywords[:count]) + "\n")
            return path

        one_file = keyword_file("one.txt", options.rows)
        two_file = keyword_file("two.txt", options.two_rows)
        second_file = keyword_file("second.txt", options.second_rows)
        authority = os.path.join(work, "authority.pem")
        limits = ["--limit-rate", str(RATE), "--limit-burst", str(BURST),
                  "--limit-penalty", str(PENALTY)]

        def environment(state):
            env = {k: v for k, v in os.environ.items()
                   if k != "DISPLAY" and k.lower() not in (
                       "http_proxy", "https_proxy", "all_proxy", "no_proxy")}
            env.update(SHOULU_SEARCH_HOME="https://127.0.0.1:%d" % port,
                       SHOULU_EXTRA_CA=authority, XDG_STATE_HOME=os.path.join(work, state),
                       XDG_CONFIG_HOME=os.path.join(work, "config"))
            return env

        # Each measurement on a server of its own, so no penalty of one spills into the next.
        results = {}
        for name, delay in (("delay = 0", "0"), ("delay = 1", "1")):
            engine, (port,) = start([server, "--tls", "--authority-out", authority] + limits +
                                    [os.path.join(work, "pages")])
            try:
                results[name] = Run(program, environment("state-" + delay), one_file, work,
                                    delay, seconds=options.baseline_seconds)
            finally:
                stop(engine)
        engine, (port,) = start([server, "--tls", "--authority-out", authority] + limits +
                                [os.path.join(work, "pages")])
        try:
            auto = Run(program, environment("state-auto"), one_file, work, "auto")
            learned = learned_rate(os.path.join(work, "state-auto"))[("baidu", "direct")]
            second = Run(program, environment("state-auto"), second_file, work, "auto",
                         watch_seconds=options.watch_seconds)
        finally:
            stop(engine)

        engine, (port,) = start([server, "--tls", "--authority-out", authority] + limits +
                                ["--limit-rate-for", "127.0.0.2=5", "--limit-rate-for",
                                 "127.0.0.3=2", os.path.join(work, "pages")])
        proxies, proxy_ports = start([proxy_program, "--count", "2", "--own-addresses"], 2)
        proxy_file = os.path.join(work, "proxies.txt")
        with open(proxy_file, "w") as out:
            out.write("".join("127.0.0.1:%d\n" % p for p in proxy_ports))
        try:
            two = Run(program, environment("state-two"), two_file, work, "auto",
                      proxies=proxy_file)
        finally:
            stop(proxies)
            by_address = requests_by_address(stop(engine))

    print("one egress, R = %d/s, B = %d, T = %d s, cooldown = %d:" % (RATE, BURST, PENALTY,
                                                                      COOLDOWN))
    print("  delay = auto: %d rows in %.1f s, %.2f rows/s = %.2f x R, %d blocks (goal >= 0.8 x R,"
          " <= 3 blocks)" % (auto.rows, auto.seconds, auto.rate(), auto.rate() / RATE,
                              auto.blocks))
    for name in ("delay = 0", "delay = 1"):
        run = results[name]
        print("  %s: %d rows in %.1f s, %.2f rows/s = %.2f x R, %d blocks" % (
            name, run.rows, run.seconds, run.rate(), run.rate() / RATE, run.blocks))
    print("  auto against delay = 0: %.2fx; against delay = 1: %.2fx" % (
        auto.rate() / max(results["delay = 0"].rate(), 1e-9),
        auto.rate() / max(results["delay = 1"].rate(), 1e-9)))
    print("two egresses, delay = auto, %d rows in %.1f s, %d blocks:" % (two.rows, two.seconds,
                                                                       two.blocks))
    for address, limit in (("127.0.0.2", 5), ("127.0.0.3", 2)):
        rate = by_address.get(address, 0) / two.seconds
        print("  %s (R = %d/s): %.2f requests/s = %.2f x its R (goal >= 0.75)" % (
            address, limit, rate, rate / limit))
    early = second.early_rows / options.watch_seconds
    print("second run: learned %.2f/s; its first %.0f s ran %.2f rows/s = %.2f x learned"
          " (goal within 20 %%); %d rows in %.1f s, %d blocks" % (
              learned, options.watch_seconds, early, early / learned, second.rows,
              second.seconds, second.blocks))


if __name__ == "__main__":
    main()
