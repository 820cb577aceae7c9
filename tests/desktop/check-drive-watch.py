#!/usr/bin/python3
"""The drives as the real program sees them through UDisks2, with a stand-in
UDisks2 on a system bus of the test's own: started without a disc, a video
DVD inserted is taken, stopped, its name in the media controls; Play plays it;
E stops it and ejects it through UDisks2, and the media controls have no
disc; another disc inserted in the same drive is taken with facts of its
own; a drive that refuses the eject says so in a box.

    check-drive-watch.py PROGRAM DISCS SHOTS

Runs on a display and a session bus of its own (with-private-display.sh
under dbus-run-session). The program's log of the drives goes to
SHOTS/drive-watch.log, its screens to SHOTS/*.png."""

import os
import subprocess
import sys
import tempfile
import time

import dbus

STEP_SECONDS = 20
MPRIS = "org.mpris.MediaPlayer2.lumbrel"
PLAYER = "org.mpris.MediaPlayer2.Player"
STAND_IN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "udisks-stand-in.py")
NO_TRACK = "/org/mpris/MediaPlayer2/TrackList/NoTrack"

failures = []


def fail(what):
    print(f"check-drive-watch: {what}", file=sys.stderr, flush=True)
    failures.append(what)


def wait_until(predicate, seconds=STEP_SECONDS):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            if predicate():
                return True
        except dbus.exceptions.DBusException:
            pass
        time.sleep(0.05)
    return False


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], capture_output=True, text=True, timeout=30).stdout.split()


def lumbrel_windows():
    return xdotool("search", "--onlyvisible", "--name", "^Lumbrel$")


def shoot(shots, name):
    subprocess.run(["import", "-window", "root", os.path.join(shots, name)], timeout=30, check=False)


def main(program, discs, shots, work):
    system = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                              stdout=subprocess.PIPE, text=True)
    processes = [system]
    try:
        address = system.stdout.readline().strip()
        stand_in = subprocess.Popen(["/usr/bin/python3", STAND_IN, address], stdout=subprocess.PIPE, text=True)
        processes.append(stand_in)
        if stand_in.stdout.readline().strip() != "ready":
            return fail("the stand-in UDisks2 did not start")
        system_bus = dbus.bus.BusConnection(address)
        control = dbus.Interface(system_bus.get_object("org.lumbrel.StandIn", "/org/lumbrel/StandIn"),
                                 "org.lumbrel.StandIn")
        # The drive's block device is a link to the disc it holds.
        drive = os.path.join(work, "drive0")
        discs = os.path.abspath(discs)
        os.symlink(os.path.join(discs, "lumbrel-demo.iso"), drive)
        control.AddDrive("sr0", drive)

        environment = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=address, QT_LOGGING_RULES="lumbrel.desktop.debug=true")
        log = open(os.path.join(shots, "drive-watch.log"), "w")
        player = subprocess.Popen([program], env=environment, stdout=log, stderr=subprocess.STDOUT)
        processes.append(player)
        session = dbus.SessionBus()
        if not wait_until(lambda: session.name_has_owner(MPRIS)):
            return fail("the program is not on the session bus")
        properties = dbus.Interface(session.get_object(MPRIS, "/org/mpris/MediaPlayer2"), "org.freedesktop.DBus.Properties")
        controls = dbus.Interface(session.get_object(MPRIS, "/org/mpris/MediaPlayer2"), PLAYER)

        def player_property(name):
            return properties.Get(PLAYER, name)

        def title():
            return str(player_property("Metadata").get("xesam:title", ""))

        def track():
            return str(player_property("Metadata")["mpris:trackid"])

        def status():
            return str(player_property("PlaybackStatus"))

        window = lumbrel_windows()[0]
        if not wait_until(lambda: not player_property("CanPlay")):
            fail("CanPlay with an empty drive")

        control.Insert("sr0", "LUMBREL_DEMO", "optical_dvd", "udf")
        if not wait_until(lambda: title() == "LUMBREL_DEMO"):
            fail(f"the inserted disc is not in the media controls: {title()!r}")
        if status() != "Stopped" or not player_property("CanPlay"):
            fail(f"the inserted disc is {status()}, CanPlay {player_property('CanPlay')}")
        shoot(shots, "drive-inserted.png")

        controls.Play()
        if not wait_until(lambda: title() == "LUMBREL_DEMO — メニュー"):
            fail(f"the inserted disc did not play: {title()!r}")

        xdotool("windowactivate", "--sync", window)
        xdotool("key", "--window", window, "e")
        if not wait_until(lambda: "Eject sr0" in control.Calls()):
            fail(f"E did not eject: {list(control.Calls())}")
        if not wait_until(lambda: track() == NO_TRACK and status() == "Stopped" and not player_property("CanPlay")):
            fail(f"the ejected disc is still there: {track()} {status()}")
        shoot(shots, "drive-ejected.png")

        # Another disc in the same drive: a DVD folder.
        os.remove(drive)
        os.symlink(os.path.join(discs, "wide"), drive)
        control.Insert("sr0", "WIDE", "optical_dvd", "udf")
        if not wait_until(lambda: title() == "WIDE"):
            fail(f"the second disc is not in the media controls: {title()!r}")
        controls.Play()
        if not wait_until(lambda: title().endswith("メニュー") and status() == "Playing"):
            fail(f"the second disc did not play: {title()!r}")
        if title().startswith("LUMBREL_DEMO"):
            fail(f"the second disc plays with the first one's facts: {title()!r}")

        control.RefuseEjects("org.freedesktop.UDisks2.Error.DeviceBusy", "Device is busy")
        xdotool("windowactivate", "--sync", window)
        xdotool("key", "--window", window, "e")
        if not wait_until(lambda: len(lumbrel_windows()) > 1):
            fail("a refused eject showed no box")
        shoot(shots, "drive-refused.png")
        if list(control.Calls()).count("Eject sr0") != 2:
            fail(f"the second eject was not asked: {list(control.Calls())}")
        xdotool("key", "Return")
        wait_until(lambda: len(lumbrel_windows()) == 1)
        controls.get_dbus_method("Quit", "org.mpris.MediaPlayer2")()
        if player.wait(STEP_SECONDS) != 0:
            fail(f"the program ended with {player.returncode}")
    finally:
        for process in reversed(processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(30)
                except subprocess.TimeoutExpired:
                    process.kill()
    return None


if __name__ == "__main__":
    os.makedirs(sys.argv[3], exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="check-drive-watch.") as work:
        main(sys.argv[1], sys.argv[2], sys.argv[3], work)
    with open(os.path.join(sys.argv[3], "drive-watch.log")) as log:
        print(log.read(), flush=True)
    sys.exit(1 if failures else 0)
