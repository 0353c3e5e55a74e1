#!/usr/bin/env python3
"""Checks the program's rooms against each other by their include lines, in a second.

- The core and the platform layer (kelm/, dizov/, platform/) include nothing of the program (app/).
- The developer windows (app/dev/) sit above the rest of the program: only the program's entry
  (app/main.cpp) and app/dev/ itself include them, and the frame reaches them through the entries
  of app/frame/developer_forms.h. The test and benchmark programs may include them.

Usage: room_includes.py [REPO_ROOT]. Exit status 1 and one line per include that breaks a rule.
"""

import os
import re
import sys

_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
_ENTRY = "app/main.cpp"


def _sources(root, top):
    for directory, _, names in os.walk(os.path.join(root, top)):
        for name in sorted(names):
            if name.endswith((".h", ".cpp")):
                path = os.path.join(directory, name)
                yield os.path.relpath(path, root).replace(os.sep, "/"), path


def check(root):
    messages = []
    for top in ("kelm", "dizov", "platform", "app"):
        for rel, path in _sources(root, top):
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for m in _INCLUDE.finditer(text):
                inc = m.group(1)
                line = text.count("\n", 0, m.start()) + 1
                if top != "app" and inc.startswith("app/"):
                    messages.append("%s:%d includes %s: the core and the platform layer never "
                                    "include the program" % (rel, line, inc))
                elif (top == "app" and inc.startswith("app/dev/") and rel != _ENTRY
                      and not rel.startswith("app/dev/")):
                    messages.append("%s:%d includes %s: only the program's entry includes the "
                                    "developer windows (the frame uses app/frame/developer_forms.h)"
                                    % (rel, line, inc))
    return messages


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(
        os.path.abspath(__file__)))
    messages = check(root)
    for message in messages:
        print(message, file=sys.stderr)
    return 1 if messages else 0


if __name__ == "__main__":
    sys.exit(main())
