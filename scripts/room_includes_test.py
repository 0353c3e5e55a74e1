#!/usr/bin/env python3
"""Tests of room_includes.py on small trees written for each case."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import room_includes  # noqa: E402


class RoomIncludesTest(unittest.TestCase):
    def test_cases(self):
        dev = '#include "app/dev/dev_bench_win.h"\n'
        # (what, files, substrings of the expected messages; none for a clean tree)
        cases = [
            ("the entry and the developer room itself include it",
             {"app/main.cpp": dev, "app/dev/dev_forms.cpp": dev}, []),
            ("the frame includes a developer window",
             {"app/frame/form_registry.h": "#pragma once\n" + dev},
             ["app/frame/form_registry.h:2 includes app/dev/dev_bench_win.h"]),
            ("a tool window in a room of its own includes one",
             {"app/windows/brush/form_brush.cpp": dev}, ["app/windows/brush/form_brush.cpp:1"]),
            ("the core includes the program",
             {"dizov/view/view.cpp": '#include "app/frame/main_form.h"\n',
              "platform/dialogs.cpp": '  #  include "app/windows/form_tab.h"\n'},
             ["dizov/view/view.cpp:1 includes app/frame/main_form.h",
              "platform/dialogs.cpp:1 includes app/windows/form_tab.h"]),
            ("rooms of velmio_app include each other, and system headers are not read",
             {"app/frame/main_form.cpp": '#include "app/windows/form_tab.h"\n#include <app/dev/x.h>\n',
              "app/windows/form_tab.cpp": '#include "app/frame/main_form.h"\n'}, []),
        ]
        for what, files, expected in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                for name, text in files.items():
                    os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
                    with open(os.path.join(root, name), "w") as f:
                        f.write(text)
                messages = room_includes.check(root)
                self.assertEqual(len(messages), len(expected), messages)
                for part in expected:
                    self.assertTrue(any(part in m for m in messages), (part, messages))


if __name__ == "__main__":
    unittest.main()
