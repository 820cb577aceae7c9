#!/usr/bin/python3
"""Finds a running program's controls by their accessible names, as a screen
reader sees them (AT-SPI), and prints where they are on the screen:

    find-controls.py APPLICATION NAME...     one line per name: NAME X Y WIDTH HEIGHT

The program must run with Qt's accessibility on (an AT-SPI bus on the session
bus, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1). Waits up to 10 s for the program to
show up; exit status 1 when a name is not found, so that a renamed or removed
control stops the benchmark instead of sending its clicks elsewhere.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def application(name):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        child = desktop.get_child_at_index(index)
        if child is not None and child.get_name() == name:
            return child
    return None


def walk(node, found, wanted, depth=0):
    if node is None or depth > 40:
        return
    try:
        name = node.get_name()
    except gi.repository.GLib.Error:
        return
    if name in wanted and name not in found and node.get_role() != Atspi.Role.APPLICATION:
        extents = node.get_extents(Atspi.CoordType.SCREEN)
        if extents.width > 0 and extents.height > 0:
            found[name] = extents
    for index in range(node.get_child_count()):
        walk(node.get_child_at_index(index), found, wanted, depth + 1)


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    wanted = sys.argv[2:]
    found = {}
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        app = application(sys.argv[1])
        if app is not None:
            found.clear()
            walk(app, found, set(wanted))
            if len(found) == len(wanted):
                break
        time.sleep(0.2)
    missing = [name for name in wanted if name not in found]
    if missing:
        print("find-controls: not found in %s: %s" % (sys.argv[1], ", ".join(missing)), file=sys.stderr)
        return 1
    for name in wanted:
        e = found[name]
        print(name, e.x, e.y, e.width, e.height)
    return 0


if __name__ == "__main__":
    sys.exit(main())
