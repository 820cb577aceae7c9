#!/usr/bin/python3
"""The drives as the real program sees them through UDisks2, with a stand-in
UDisks2 on a system bus of the test's own: started without a disc, a video
DVD inserted is taken, stopped, its name in the media controls; Play plays it;
E stops it and ejects it through UDisks2, and the media controls have no
disc; another disc inserted in the same drive is taken with facts of its
own; a drive that refuses the eject says so in a box. Then, started without
a disc with a video DVD in each of two drives: Play plays the first drive's,
the other drive emptied leaves it playing, its own drive emptied stops it.

    check-drive-watch.py PROGRAM DISCS SHOTS

Runs on a display and a session bus of its own (with-private-display.sh
under dbus-run-session). The program's log of the drives goes to
SHOTS/drive-watch.log (drive-watch-two.log for the two drives), its screens
to SHOTS/*.png."""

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


class Program:
    """A system bus of the test's own with the stand-in UDisks2 on it, and the
    program started on it (once its drives are set up), on the session bus
    through its media controls."""

    def __init__(self):
        self.processes = []
        self.control = None
        self.player = None

    def start_bus(self):
        system = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                  stdout=subprocess.PIPE, text=True)
        self.processes.append(system)
        self.address = system.stdout.readline().strip()
        stand_in = subprocess.Popen(["/usr/bin/python3", STAND_IN, self.address], stdout=subprocess.PIPE, text=True)
        self.processes.append(stand_in)
        if stand_in.stdout.readline().strip() != "ready":
            return fail("the stand-in UDisks2 did not start")
        system_bus = dbus.bus.BusConnection(self.address)
        self.control = dbus.Interface(system_bus.get_object("org.lumbrel.StandIn", "/org/lumbrel/StandIn"),
                                      "org.lumbrel.StandIn")
        return True

    def start(self, program, log_path):
        environment = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=self.address,
                           QT_LOGGING_RULES="lumbrel.desktop.debug=true")
        self.log_path = log_path
        self.log = open(log_path, "w")
        self.player = subprocess.Popen([program], env=environment, stdout=self.log, stderr=subprocess.STDOUT)
        self.processes.append(self.player)
        session = dbus.SessionBus()
        if not wait_until(lambda: session.name_has_owner(MPRIS)):
            return fail("the program is not on the session bus")
        self.properties = dbus.Interface(session.get_object(MPRIS, "/org/mpris/MediaPlayer2"),
                                         "org.freedesktop.DBus.Properties")
        self.controls = dbus.Interface(session.get_object(MPRIS, "/org/mpris/MediaPlayer2"), PLAYER)
        return True

    def property(self, name):
        return self.properties.Get(PLAYER, name)

    def title(self):
        return str(self.property("Metadata").get("xesam:title", ""))

    def track(self):
        return str(self.property("Metadata")["mpris:trackid"])

    def status(self):
        return str(self.property("PlaybackStatus"))

    def logged(self, line):
        with open(self.log_path) as log:
            return line in log.read()

    def quit(self):
        self.controls.get_dbus_method("Quit", "org.mpris.MediaPlayer2")()
        if self.player.wait(STEP_SECONDS) != 0:
            fail(f"the program ended with {self.player.returncode}")

    def end(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(30)
                except subprocess.TimeoutExpired:
                    process.kill()


def link_drive(work, name, disc):
    """A drive's block device: a link to the disc it holds."""
    drive = os.path.join(work, name)
    if os.path.lexists(drive):
        os.remove(drive)
    os.symlink(disc, drive)
    return drive


def check_inserted_and_ejected(program, discs, shots, work):
    run = Program()
    try:
        if not run.start_bus():
            return None
        control = run.control
        discs = os.path.abspath(discs)
        drive = link_drive(work, "drive0", os.path.join(discs, "lumbrel-demo.iso"))
        control.AddDrive("sr0", drive)
        if not run.start(program, os.path.join(shots, "drive-watch.log")):
            return None
        player_property, title, track, status, controls = run.property, run.title, run.track, run.status, run.controls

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
        run.quit()
    finally:
        run.end()
    return None


def check_only_its_own_drive_stops_it(program, discs, shots, work):
    """Started without a disc, with a video DVD in each of two drives: Play
    plays the first drive's; the other drive emptied, it plays on; its own
    drive emptied, it stops."""
    run = Program()
    try:
        if not run.start_bus():
            return None
        discs = os.path.abspath(discs)
        run.control.AddDrive("sr0", link_drive(work, "drive0", os.path.join(discs, "lumbrel-demo.iso")))
        other = link_drive(work, "drive1", os.path.join(discs, "wide"))
        run.control.AddDrive("sr1", other)
        run.control.Insert("sr0", "LUMBREL_DEMO", "optical_dvd", "udf")
        run.control.Insert("sr1", "WIDE", "optical_dvd", "udf")
        if not run.start(program, os.path.join(shots, "drive-watch-two.log")):
            return None
        if not wait_until(lambda: run.property("CanPlay")):
            return fail("CanPlay false with a disc in each drive")
        run.controls.Play()
        if not wait_until(lambda: run.title() == "LUMBREL_DEMO — メニュー" and run.status() == "Playing"):
            return fail(f"the first drive's disc did not play: {run.title()!r} {run.status()}")

        run.control.TakeOut("sr1")
        if not wait_until(lambda: run.logged(f"drive {other}: empty")):
            fail("the program did not hear of the other drive's disc going")
        if run.status() != "Playing" or run.title() != "LUMBREL_DEMO — メニュー":
            fail(f"the other drive emptied stopped the disc: {run.title()!r} {run.status()}")
        shoot(shots, "drive-other-emptied.png")

        run.control.TakeOut("sr0")
        if not wait_until(lambda: run.status() == "Stopped" and run.track() == NO_TRACK):
            fail(f"its own drive emptied, the disc plays on: {run.title()!r} {run.status()}")
        shoot(shots, "drive-own-emptied.png")
        run.quit()
    finally:
        run.end()
    return None


if __name__ == "__main__":
    os.makedirs(sys.argv[3], exist_ok=True)
    for check, log_name in ((check_inserted_and_ejected, "drive-watch.log"),
                            (check_only_its_own_drive_stops_it, "drive-watch-two.log")):
        with tempfile.TemporaryDirectory(prefix="check-drive-watch.") as work:
            check(sys.argv[1], sys.argv[2], sys.argv[3], work)
        log_path = os.path.join(sys.argv[3], log_name)
        if os.path.exists(log_path):
            with open(log_path) as log:
                print(log.read(), flush=True)
    sys.exit(1 if failures else 0)
