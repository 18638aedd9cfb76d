#!/usr/bin/env python3
"""`shoulu schedule` as a person uses it: the built program with DISPLAY unset, in a temporary
XDG_CONFIG_HOME, with a stand-in `systemctl` first on PATH that records its arguments (the real
user's systemd is never touched). The units it writes are checked by systemd-analyze verify, and
the command they hold is read back as systemd and cron's shell read it. A scheduled run asks the
local TLS server playing the search engine.
"""
import argparse
import datetime
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_program_test as base  # noqa: E402

OPTIONS = None
RUN_WAIT = 120.0
NEXT_RUN = "Mon 2026-12-14 08:00:00 UTC"

# Answers as a user manager would: the state comes from the file manager-state beside it.
STAND_IN_SYSTEMCTL = r"""#!/bin/sh
here=$(dirname "$0")
printf '%s\n' "$*" >>"$here/systemctl.log"
for word; do
  case "$word" in
    is-system-running) state=$(cat "$here/manager-state"); echo "$state"
                       [ "$state" = running ]; exit $? ;;
    show) echo "NEXT_RUN"; exit 0 ;;
  esac
done
exit 0
""".replace("NEXT_RUN", NEXT_RUN)


def shell_words(command):
    """The words /bin/sh makes of a command line."""
    done = subprocess.run(["/bin/sh", "-c", "printf '%s\\0' " + command], capture_output=True,
                          check=True)
    return done.stdout.decode("utf-8").split("\0")[:-1]


def cron_command(line):
    """What cron hands to the shell from a crontab line: the five time fields gone, each
    escaped % a %, and the command ended at an unescaped one."""
    command = line.split(None, 5)[5]
    out, escaped = [], False
    for ch in command:
        if escaped:
            out.append(ch if ch == "%" else "\\" + ch)
            escaped = False
        elif ch == "\\":
            escaped = True
        elif ch == "%":
            break
        else:
            out.append(ch)
    return "".join(out)


class ScheduleTest(unittest.TestCase):
    def setUp(self):
        self.work_dir = tempfile.TemporaryDirectory(prefix="shoulu-schedule-")
        self.work = self.work_dir.name
        self.bin = os.path.join(self.work, "bin")
        os.mkdir(self.bin)
        systemctl = os.path.join(self.bin, "systemctl")
        with open(systemctl, "w") as out:
            out.write(STAND_IN_SYSTEMCTL)
        os.chmod(systemctl, stat.S_IRWXU)
        self.set_manager("offline")
        self.config = os.path.join(self.work, "config")
        self.units = os.path.join(self.config, "systemd", "user")
        self.runtime = os.path.join(self.work, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.program = os.path.realpath(OPTIONS.program)

    def tearDown(self):
        self.work_dir.cleanup()

    def set_manager(self, state):
        with open(os.path.join(self.bin, "manager-state"), "w") as out:
            out.write(state + "\n")

    def environment(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")}
        env.update(PATH=self.bin + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
                   XDG_CONFIG_HOME=self.config,
                   XDG_STATE_HOME=os.path.join(self.work, "state"))
        return env

    def shoulu(self, *args):
        done = subprocess.run([OPTIONS.program, *args], stdin=subprocess.DEVNULL,
                              capture_output=True, env=self.environment(), cwd=self.work,
                              timeout=RUN_WAIT)
        return (done.returncode, done.stdout.decode("utf-8"),
                done.stderr.decode("utf-8", "replace"))

    def systemctl_calls(self):
        path = os.path.join(self.bin, "systemctl.log")
        if not os.path.exists(path):
            return []
        with open(path) as log:
            return log.read().splitlines()

    def unit_files(self):
        return sorted(os.listdir(self.units)) if os.path.isdir(self.units) else []

    def keyword_file(self, name):
        path = os.path.join(self.work, name)
        with open(path, "w", encoding="utf-8") as out:
            out.write("kw1\n")
        return path

    def verify(self, name):
        """systemd-analyze verify of both units; the service's command as systemd parsed it."""
        analyze = shutil.which("systemd-analyze")
        if analyze is None:
            self.skipTest("systemd-analyze is not installed (Debian's systemd package)")
        units = [os.path.join(self.units, "shoulu-%s.%s" % (name, kind))
                 for kind in ("service", "timer")]
        env = dict(self.environment(), XDG_RUNTIME_DIR=self.runtime, SYSTEMD_LOG_LEVEL="debug")
        done = subprocess.run([analyze, "--user", "verify", *units], capture_output=True,
                              env=env, timeout=RUN_WAIT)
        # The log goes to standard error, the units' dump to standard output.
        said = (done.stderr + done.stdout).decode("utf-8", "replace")
        self.assertEqual(done.returncode, 0, said)
        for line in said.splitlines():
            self.assertNotRegex(line, r"shoulu-%s\.(service|timer).*(rror|arning|gnor)" % name)
        lines = [line.strip() for line in said.splitlines() if "Command Line:" in line]
        self.assertEqual(len(lines), 1, said)
        # The dump is quoted for a shell and shows $$ as written: the run gets one $.
        return [word.replace("$$", "$") for word in
                shell_words(lines[0].split("Command Line:", 1)[1].strip())]

    def test_units_for_a_table_of_flags_pass_verify_and_give_the_run_its_words(self):
        cases = [
            ("plain", "keywords.txt", ["--engines", "baidu"]),
            ("spaces", "my keywords.txt", ["--template", "site:{keyword} 收录 查询"]),
            ("quotes", 'kw "list" it\'s.txt', ["--template", '"{keyword}" \'x\'']),
            ("percent", "kw 100%.txt", ["--template", "%h %n %% {keyword} 50%"]),
            ("dollar", "kw $HOME ${USER}.txt", ["--template", "$HOME $$ ${keyword} `id`"]),
            ("chinese", "关键词 列表.txt", ["--template", "site:{keyword} 中文；分号"]),
            ("backslash", "kw\\a.txt", ["--template", "a\\b\\\\c \\% ; \\; {keyword}"]),
            ("equals", "kw.txt", ["--template=intitle:{keyword} %i", "--delay", "1-3"]),
        ]
        for name, file_name, flags in cases:
            with self.subTest(name=name):
                keywords = self.keyword_file(file_name)
                out_dir = os.path.join(self.work, "out " + name + " 100% $x")
                status, out, err = self.shoulu("schedule", "add", name, "--every", "12h",
                                               "--output-dir", out_dir, "--input", file_name,
                                               *flags)
                self.assertEqual(status, 0, err)
                expected = [self.program, "schedule", "run", name, "--output-dir", out_dir,
                            "--format", "csv", "--", "--input", keywords, *flags]
                self.assertEqual(self.verify(name), expected)
                # Where no user manager runs, the same words go to cron's shell.
                self.assertTrue(out.endswith(" # shoulu-%s\n" % name), out)
                self.assertEqual(shell_words(cron_command(out.rstrip("\n"))), expected)
                self.assertTrue(os.path.isdir(out_dir))

    def test_systemd_reads_each_period_as_runs_that_far_apart(self):
        analyze = shutil.which("systemd-analyze")
        if analyze is None:
            self.skipTest("systemd-analyze is not installed (Debian's systemd package)")
        self.keyword_file("kw.txt")
        minute, hour, day = 60, 3600, 86400
        cases = [("1d", day), ("12h", 12 * hour), ("6h", 6 * hour), ("1h", hour),
                 ("30m", 30 * minute), ("10m", 10 * minute), ("1m", minute), ("1w", 7 * day),
                 ("24h", day)]
        for every, seconds in cases:
            with self.subTest(every=every):
                name = "p" + every
                status, out, err = self.shoulu("schedule", "add", name, "--every", every,
                                               "--output-dir", "out", "--input", "kw.txt")
                self.assertEqual(status, 0, err)
                with open(os.path.join(self.units, "shoulu-%s.timer" % name)) as unit:
                    calendar = next(line for line in unit.read().splitlines()
                                    if line.startswith("OnCalendar="))[len("OnCalendar="):]
                done = subprocess.run(
                    [analyze, "calendar", "--iterations=5", "--base-time=2026-12-14 07:25:30 UTC",
                     calendar], capture_output=True, env=dict(self.environment(), TZ="UTC"),
                    timeout=RUN_WAIT)
                self.assertEqual(done.returncode, 0, done.stderr.decode())
                times = re.findall(r"\(in UTC\): \w+ (\S+ \S+)|: \w+ (\d{4}-\S+ \S+) UTC",
                                   done.stdout.decode())
                stamps = [datetime.datetime.fromisoformat(a or b) for a, b in times]
                self.assertEqual(len(stamps), 5, done.stdout.decode())
                gaps = {(later - earlier).total_seconds()
                        for earlier, later in zip(stamps, stamps[1:])}
                self.assertEqual(gaps, {seconds}, calendar)

    def test_add_list_remove_round_trip_with_a_user_manager(self):
        self.set_manager("running")
        self.keyword_file("kw.txt")
        status, out, err = self.shoulu("schedule", "add", "site-check_1", "--every", "12h",
                                       "--output-dir", "out", "--format", "xlsx",
                                       "--input", "kw.txt", "--template", "site:{keyword}")
        self.assertEqual(status, 0, err)
        self.assertEqual(out, "")
        self.assertIn("shoulu-site-check_1.timer enabled; next run " + NEXT_RUN, err)
        self.assertEqual(self.unit_files(),
                         ["shoulu-site-check_1.service", "shoulu-site-check_1.timer"])
        self.assertEqual(self.systemctl_calls(), [
            "--user is-system-running", "--user daemon-reload",
            "--user enable --now shoulu-site-check_1.timer",
            "--user show --property=NextElapseUSecRealtime --value shoulu-site-check_1.timer"])
        self.verify("site-check_1")

        # A name that is there is refused, its units left as they were, unless --replace.
        with open(os.path.join(self.units, "shoulu-site-check_1.timer")) as unit:
            timer = unit.read()
        status, out, err = self.shoulu("schedule", "add", "site-check_1", "--every", "1d",
                                       "--output-dir", "out", "--input", "kw.txt")
        self.assertEqual(status, 64)
        self.assertIn("add site-check_1: a schedule of that name is there", err)
        self.assertIn("--replace", err)
        with open(os.path.join(self.units, "shoulu-site-check_1.timer")) as unit:
            self.assertEqual(unit.read(), timer)
        status, out, err = self.shoulu("schedule", "add", "site-check_1", "--every", "1d",
                                       "--output-dir", "out", "--input", "kw.txt", "--replace")
        self.assertEqual(status, 0, err)
        self.assertIn("--user restart shoulu-site-check_1.timer", self.systemctl_calls())
        self.shoulu("schedule", "add", "weekly", "--every", "7d", "--output-dir", "out",
                    "--input", "kw.txt")

        status, out, err = self.shoulu("schedule", "list")
        self.assertEqual(status, 0, err)
        lines = out.splitlines()
        self.assertEqual(lines[0], "name\tevery\tnext run\tcommand")
        self.assertEqual([line.split("\t")[:3] for line in lines[1:]],
                         [["site-check_1", "1d", NEXT_RUN], ["weekly", "1w", NEXT_RUN]])
        command = lines[1].split("\t")[3]
        self.assertTrue(command.startswith(self.program + " schedule run site-check_1 "), command)
        self.assertIn("--input " + os.path.join(self.work, "kw.txt"), command)

        del_calls = len(self.systemctl_calls())
        status, out, err = self.shoulu("schedule", "remove", "site-check_1")
        self.assertEqual(status, 0, err)
        self.assertIn("disabled and removed", err)
        self.assertEqual(self.systemctl_calls()[del_calls:], [
            "--user is-system-running", "--user disable --now shoulu-site-check_1.timer",
            "--user daemon-reload"])
        self.assertEqual(self.unit_files(), ["shoulu-weekly.service", "shoulu-weekly.timer"])
        status, out, err = self.shoulu("schedule", "remove", "site-check_1")
        self.assertEqual(status, 64)
        self.assertIn("remove site-check_1: no schedule of that name", err)
        self.shoulu("schedule", "remove", "weekly")
        status, out, err = self.shoulu("schedule", "list")
        self.assertEqual((status, out), (0, ""))
        self.assertIn("no scheduled runs", err)

    def test_without_a_user_manager_the_crontab_line_is_printed_and_nothing_enabled(self):
        self.keyword_file("kw.txt")
        status, out, err = self.shoulu("schedule", "add", "night", "--every", "1d",
                                       "--output-dir", "out", "--input", "kw.txt")
        self.assertEqual(status, 0, err)
        self.assertRegex(out, r"^[0-9]+ [0-9]+ \* \* \* " + self.program +
                         r" schedule run night .* # shoulu-night\n$")
        self.assertIn("no systemd user manager runs here", err)
        self.assertIn("crontab", err)
        self.assertEqual(self.systemctl_calls(), ["--user is-system-running"])
        self.assertEqual(self.unit_files(), ["shoulu-night.service", "shoulu-night.timer"])
        status, again, err = self.shoulu("schedule", "add", "night", "--every", "12h",
                                         "--output-dir", "out", "--input", "kw.txt", "--replace")
        self.assertEqual(status, 0, err)
        self.assertRegex(again, r"^[0-9]+ [0-9]+-23/12 \* \* \* ")
        self.assertIn("in place of its earlier line (the one ending in '# shoulu-night')", err)
        status, out, err = self.shoulu("schedule", "list")
        self.assertEqual(out.splitlines()[1].split("\t")[:3], ["night", "12h", "-"])
        status, out, err = self.shoulu("schedule", "remove", "night")
        self.assertEqual(status, 0, err)
        self.assertIn("# shoulu-night", err)
        self.assertEqual(self.unit_files(), [])
        self.assertEqual(self.systemctl_calls(), ["--user is-system-running"] * 4)

    def test_bad_names_periods_and_flags_are_usage_errors_naming_them(self):
        self.keyword_file("kw.txt")
        cases = [
            (["a b", "--every", "1d"], "add 'a b': a name holds only the letters a-z"),
            (["x/y", "--every", "1d"], "add 'x/y': a name holds only the letters a-z"),
            (["名字", "--every", "1d"], "add '名字': a name holds only the letters a-z"),
            (["ok", "--every", "7h"], "--every 7h: "),
            (["ok", "--every", "1d", "--format", "pdf"], "--format pdf: "),
            (["ok", "--every", "1d", "--output", "x.csv"], "--output: "),
            (["ok", "--every", "1d", "--delay", "soon"], "--delay soon: "),
            (["ok", "--output-dir", "out"], "--every is required"),
        ]
        for words, said in cases:
            with self.subTest(words=words):
                args = ["schedule", "add", *words, "--input", "kw.txt"]
                if "--output-dir" not in words:
                    args += ["--output-dir", "out"]
                status, out, err = self.shoulu(*args)
                self.assertEqual(status, 64, err)
                self.assertIn(said, err)
                self.assertEqual(out, "")
                self.assertEqual(self.unit_files(), [])
        status, out, err = self.shoulu("schedule", "add", "ok", "--every", "1d", "--output-dir",
                                       "out", "--input", "missing.txt")
        self.assertEqual(status, 66)
        self.assertIn("add --input %s: No such file" % os.path.join(self.work, "missing.txt"),
                      err)
        self.assertEqual(self.unit_files(), [])
        status, out, err = self.shoulu("schedul", "list")
        self.assertEqual(status, 64)
        self.assertIn("schedul: no such subcommand (there are: ", err)
        self.assertIn("schedule", err.split("there are: ")[1])
        status, out, err = self.shoulu("--help")
        self.assertEqual(status, 0, err)
        self.assertRegex(out, r"\n  schedule  .*add, list, remove\n")
        status, out, err = self.shoulu("schedule", "add", "--help")
        self.assertEqual(status, 0, err)
        self.assertIn("Usage: shoulu schedule add [OPTIONS] NAME", out)
        self.assertEqual(self.unit_files(), [])


class ScheduledRunTest(unittest.TestCase):
    """The unit's command run as systemd runs it, against the local test server."""

    def setUp(self):
        self.work_dir = tempfile.TemporaryDirectory(prefix="shoulu-schedule-run-")
        self.work = self.work_dir.name
        self.rows = base.numbered_rows(3)
        self.engine = base.Engine(self.work, self.rows)
        self.input = os.path.join(self.work, "关键词 列表.txt")
        with open(self.input, "wb") as out:
            out.write(base.keyword_file(self.rows))

    def tearDown(self):
        self.engine.stop()
        self.work_dir.cleanup()

    def test_each_run_writes_a_dated_file_of_its_own(self):
        env = self.engine.environment()
        out_dir = os.path.join(self.work, "输出 dir")
        done = subprocess.run(
            [OPTIONS.program, "schedule", "add", "daily", "--every", "1d", "--output-dir",
             out_dir, "--input", self.input, "--progress", "none"],
            capture_output=True, env=env, cwd=self.work, timeout=RUN_WAIT)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        service = os.path.join(self.engine.config, "systemd", "user", "shoulu-daily.service")
        with open(service, encoding="utf-8") as unit:
            exec_start = next(line for line in unit.read().splitlines()
                              if line.startswith("ExecStart="))[len("ExecStart="):]
        # Nothing in it needs systemd's own escapes: the shell reads it the same.
        command = shell_words(exec_start)
        for n in (1, 2):
            done = subprocess.run(command, capture_output=True, env=env, cwd="/",
                                  timeout=RUN_WAIT)
            self.assertEqual(done.returncode, 0, done.stderr.decode())
            self.assertEqual(done.stdout, b"")
            self.assertEqual(len(os.listdir(out_dir)), n)
        names = sorted(os.listdir(out_dir))
        self.assertRegex(names[0], r"^daily-\d{4}-\d\d-\d\dT\d{4}(-2)?\.csv$")
        for name in names:
            with open(os.path.join(out_dir, name), encoding="utf-8", newline="") as output:
                self.assertEqual(output.read(), base.expected_csv(self.rows))


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--server", required=True)
    OPTIONS, rest = parser.parse_known_args()
    for name in ("program", "server"):
        setattr(OPTIONS, name, os.path.abspath(getattr(OPTIONS, name)))
    base.OPTIONS = OPTIONS
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
