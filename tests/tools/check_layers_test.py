"""The layering check on small trees: an upward include fails it, a known one does not, and a
known one that is gone fails it until its line goes."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                     "check-layers.py")


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="shoulu-layers-")
        self.root = self.folder.name
        self.write("platform/os/clock.h", "#pragma once\n")
        self.write("app/query/run.cpp", '#include "platform/os/clock.h"\n#include <vector>\n')
        self.write("app/window/main_window.h", "#pragma once\n")
        self.write("tools/layering-debt.txt", "")

    def tearDown(self):
        self.folder.cleanup()

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(text)

    def check(self):
        done = subprocess.run([sys.executable, CHECK, "--root", self.root], capture_output=True,
                              text=True)
        return done.returncode, done.stderr

    def test_includes_that_go_down_pass(self):
        self.assertEqual(self.check()[0], 0)

    def test_an_upward_include_is_named_and_fails(self):
        cases = [("platform/os/wait.cpp", '#include "app/query/run.h"\n',
                  "platform/os/wait.cpp:1: includes app/query/run.h: platform/os is below "
                  "app/query"),
                 ("app/query/window_steps.cpp", '\n  #  include "app/window/main_window.h"\n',
                  "app/query/window_steps.cpp:2: includes app/window/main_window.h"),
                 ("directui/core/base/rect.cpp", '#include "directui/controls/button.h"\n',
                  "directui/core/base is below directui/controls")]
        for path, text, said in cases:
            with self.subTest(path=path):
                self.write(path, text)
                status, err = self.check()
                self.assertEqual(status, 1, err)
                self.assertIn(said, err)
                os.remove(os.path.join(self.root, path))

    def test_a_known_upward_include_passes_and_its_line_must_go_with_it(self):
        self.write("app/query/window_steps.cpp", '#include "app/window/main_window.h"\n')
        self.write("tools/layering-debt.txt",
                   "# today's\napp/query/window_steps.cpp -> app/window/main_window.h\n")
        self.assertEqual(self.check()[0], 0)
        self.write("app/query/window_steps.cpp", "// the window reached through an interface\n")
        status, err = self.check()
        self.assertEqual(status, 1)
        self.assertIn("app/query/window_steps.cpp: no longer includes app/window/main_window.h",
                      err)


if __name__ == "__main__":
    unittest.main()
