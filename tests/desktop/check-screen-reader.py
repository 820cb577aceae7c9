#!/usr/bin/python3
"""What a screen reader finds of Lumbrel over AT-SPI, the desktop's
accessibility bus: the command menu in the tree while it is open, with its
items, their roles and places, the full-screen item a check item with its
state; the status line as a status bar that reads as it shows, by its name
and its text, told of its changes only when they matter (a disc menu, the
title's first time, a new chapter, the stop), not of every second, by a
notification inside it; full screen as an active frame named Lumbrel that
holds the menu while it is open there, the picture's extents with it.

    check-screen-reader.py PROGRAM DISC

Runs on a display and a session bus of its own (with-private-display.sh under
dbus-run-session); starts the accessibility bus and its registry itself."""

import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

STEP_SECONDS = 15
MENU_TEXT = "ディスクのメニューを表示しています。"
STOPPED_TEXT = "停止しました。"
PANEL_VOLUME = "音量 95%"  # the panel's words after one step down from the full volume
ITEMS = ["再生", "一時停止", "停止", "イジェクト", "次のチャプター", "前のチャプター", "早送り", "巻き戻し",
         "ルートメニュー", "タイトルメニュー", "フルスクリーン表示", "トピックの検索", "バージョン情報",
         "Lumbrel の終了"]
LINE = re.compile(r"^ \[ Chapter\.(\d+) - \d\d:\d\d:\d\d \]$")

failures = []


def fail(what):
    print(f"check-screen-reader: {what}", file=sys.stderr, flush=True)
    failures.append(what)


def wait_until(predicate, seconds=STEP_SECONDS):
    """Runs the event loop until predicate() holds, looking again at least
    every 50 ms; False when the time is up first."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    tick = GLib.timeout_add(50, lambda: True)
    try:
        while time.monotonic() < deadline:
            try:
                if predicate():
                    return True
            except GLib.Error:
                pass  # an object that went while it was asked
            context.iteration(True)
        return False
    finally:
        GLib.source_remove(tick)


def key(*keys):
    subprocess.run(["xdotool", "key", *keys], check=True)


def find(root, predicate):
    if predicate(root):
        return root
    for index in range(root.childCount):
        child = root.getChildAtIndex(index)
        found = child and find(child, predicate)
        if found:
            return found
    return None


def role(accessible):
    return accessible.getRoleName()


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        found = desktop.getChildAtIndex(index)
        if found and found.name == "Lumbrel" and found.childCount > 0:
            return found
    return None


def lumbrel():
    found = application()
    return found.getChildAtIndex(0) if found else None


def active_frame():
    """The application's frame that is active, or None."""
    found = application()
    for index in range(found.childCount if found else 0):
        frame = found.getChildAtIndex(index)
        if frame and role(frame) == "frame" and frame.getState().contains(pyatspi.STATE_ACTIVE):
            return frame
    return None


def text_of(accessible):
    """The text of its Text interface, or None without one."""
    try:
        text = accessible.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1) if text.characterCount == len(text.getText(0, -1)) else None


def extents(accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.width, box.height)


def open_menu(frame):
    key("shift+F10")
    menu = []
    if not wait_until(lambda: menu.append(find(frame, lambda a: role(a) == "popup menu" and showing(a))) or menu[-1]):
        return None
    return menu[-1]


def main(program, disc):
    # The accessibility bus and its registry, on this session bus.
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    told = []  # the status bar's names, as the screen reader was told them
    announced = []  # the names of the status bar's notification as it showed

    def on_name_changed(event):
        if role(event.source) == "status bar":
            told.append(event.source.name)

    def on_showing(event):
        if role(event.source) == "notification" and event.detail1 and role(event.source.parent) == "status bar":
            announced.append(event.source.name)

    pyatspi.Registry.registerEventListener(on_name_changed, "object:property-change:accessible-name")
    pyatspi.Registry.registerEventListener(on_showing, "object:state-changed:showing")
    # Started once the listeners are there, so that it knows them from its start.
    environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    player = subprocess.Popen([program, disc], env=environment)
    try:
        frame = []
        if not wait_until(lambda: frame.append(lumbrel()) or frame[-1], 3 * STEP_SECONDS):
            fail("Lumbrel never appeared on the accessibility bus")
            return
        frame = frame[-1]
        window = subprocess.run(["xdotool", "search", "--sync", "--name", "^Lumbrel$"], capture_output=True,
                                text=True, check=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)

        # The status bar, found as a screen reader's "read the status bar" finds it.
        status = find(frame, lambda a: role(a) == "status bar")
        if not status:
            fail("no status bar in the window")
            return
        print(f"status bar: {status.name!r}", flush=True)
        if text_of(status) != status.name:
            fail(f"the status bar's text is {text_of(status)!r}, not its line")

        # The command menu, in the tree while it is open: a child of the
        # window that knows its place, its items in order with their roles.
        menu = open_menu(frame)
        if not menu:
            fail("the open command menu is not in the window's tree")
            return
        if menu.parent != frame or frame.getChildAtIndex(menu.getIndexInParent()) != menu:
            fail(f"the menu's place in the window is wrong: index {menu.getIndexInParent()}")
        children = [menu.getChildAtIndex(index) for index in range(menu.childCount)]
        items = [child for child in children if role(child) != "separator"]
        names = [item.name for item in items]
        if names != ITEMS:
            fail(f"the menu's items are {names}")
        for item in children:
            if menu.getChildAtIndex(item.getIndexInParent()) != item:
                fail(f"{item.name!r} does not know its place")
        for item in items:
            expected = "check box" if item.name == "フルスクリーン表示" else "menu item"
            if role(item) != expected:
                fail(f"{item.name!r} is a {role(item)}, not a {expected}")
        stop = items[ITEMS.index("停止")]
        print(f"'停止' is item {items.index(stop) + 1} of {len(items)}, "
              f"child {stop.getIndexInParent()} of {menu.childCount}", flush=True)
        full_screen = items[ITEMS.index("フルスクリーン表示")]
        if full_screen.getState().contains(pyatspi.STATE_CHECKED):
            fail("full screen is checked in the window")
        key("Escape")
        if not wait_until(lambda: not find(frame, lambda a: role(a) == "popup menu")):
            fail("the closed menu stays in the tree")

        # Played from the menu by the screen reader's own action: the disc's
        # menu is told.
        menu = open_menu(frame)
        if not menu:
            fail("the menu did not open again")
            return
        play = [menu.getChildAtIndex(i) for i in range(menu.childCount) if menu.getChildAtIndex(i).name == "再生"][0]
        play.queryAction().doAction(0)
        if not wait_until(lambda: MENU_TEXT in told, 3 * STEP_SECONDS):
            fail(f"the disc's menu was not told; told {told}")
        # Into the title: its first time is told, and then nothing while it counts.
        key("Return")
        if not wait_until(lambda: any(LINE.match(name) for name in told)):
            fail(f"the title's first time was not told; told {told}")
            return
        first = len(told)
        line_then = status.name
        if not wait_until(lambda: status.name != line_then and LINE.match(status.name)
                          and LINE.match(status.name).group(1) == "1" and status.name[-4:-2] >= "03"):
            fail(f"the status bar does not read as the line counts: {status.name!r}")
        print(f"status bar reads: {status.name!r}", flush=True)
        if text_of(status) != status.name:
            fail(f"the status bar's text {text_of(status)!r} is not its line {status.name!r}")
        if len(told) != first:
            fail(f"told while the seconds only counted: {told[first:]}")

        # The next chapter is told once.
        menu = open_menu(frame)
        next_chapter = [menu.getChildAtIndex(i) for i in range(menu.childCount)
                        if menu.getChildAtIndex(i).name == "次のチャプター"][0]
        next_chapter.queryAction().doAction(0)
        if not wait_until(lambda: any(LINE.match(name) and LINE.match(name).group(1) == "2" for name in told)):
            fail(f"the next chapter was not told; told {told}")
        # The volume key: the panel over the picture shows it, and the
        # notification tells the same words; the status bar stays the line.
        key("minus")
        if not wait_until(lambda: PANEL_VOLUME in announced):
            fail(f"the panel's volume was not told; the notification told {announced}")
        if PANEL_VOLUME in told:
            fail(f"the panel's words became the status bar's name: {told}")
        # Full screen from the menu: a frame of its own, active, named as the
        # window; the picture's extents go with it, and the menu opens in it
        # with the item checked.
        window_picture = extents(find(frame, lambda a: a.name == "映像"))
        menu = open_menu(frame)
        full_screen = [menu.getChildAtIndex(i) for i in range(menu.childCount)
                       if menu.getChildAtIndex(i).name == "フルスクリーン表示"][0]
        full_screen.queryAction().doAction(0)
        shown = []
        if not wait_until(lambda: shown.append(active_frame()) or (shown[-1] and shown[-1] != frame)):
            fail(f"no active frame of its own in full screen: {shown[-1]}")
            return
        full_frame = shown[-1]
        if full_frame.name != "Lumbrel":
            fail(f"the full-screen frame is named {full_frame.name!r}")
        picture = find(frame, lambda a: a.name == "映像")
        if not wait_until(lambda: extents(picture) == extents(full_frame)):
            fail(f"the picture's extents {extents(picture)} did not follow into full screen {extents(full_frame)}")
        print(f"picture: {window_picture} in the window, {extents(picture)} in full screen", flush=True)
        menu = open_menu(full_frame)
        if not menu:
            fail("the menu does not open in the full-screen frame")
        else:
            if menu.parent != full_frame:
                fail(f"the menu in full screen belongs to {menu.parent}")
            full_screen = [menu.getChildAtIndex(i) for i in range(menu.childCount)
                           if menu.getChildAtIndex(i).name == "フルスクリーン表示"][0]
            if not full_screen.getState().contains(pyatspi.STATE_CHECKED):
                fail("full screen is not checked in full screen")
            stop = [menu.getChildAtIndex(i) for i in range(menu.childCount)
                    if menu.getChildAtIndex(i).name == "停止"][0]
            stop.queryAction().doAction(0)
            if not wait_until(lambda: STOPPED_TEXT in told):
                fail(f"the stop was not told; told {told}")
        if not wait_until(lambda: [words for words in announced if words != PANEL_VOLUME] == told):
            fail(f"the notification told {announced}, the status bar {told}")
        print(f"told: {told}", flush=True)
    finally:
        player.terminate()
        player.wait(30)
        bus.terminate()
        bus.wait(30)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
    if failures:
        sys.exit(1)
    print("check-screen-reader: the menu, its items and the status bar are there as a screen reader needs them")
