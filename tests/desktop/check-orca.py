#!/usr/bin/python3
"""What the screen reader Orca speaks of Lumbrel, read from Orca's own debug
log (its "SPEECH OUTPUT" lines), with speech-dispatcher's dummy module as the
voice: the window on entry, the status bar on Orca's own key, the status
line's announcements (a disc menu, a title's first time, a new chapter, the
stop) while the focus stays on the picture, and not every second; full
screen as a frame named Lumbrel, spoken on entry, and its command menu
(Shift+F10) read there as in the window.

    check-orca.py PROGRAM DISC LOG

LOG: where Orca's log is kept.

Runs on a display and a session bus of its own (with-private-display.sh under
dbus-run-session); starts the accessibility bus, the speech server and Orca
itself, with a home of their own."""

import os
import re
import subprocess
import sys
import pty
import tempfile
import termios
import threading
import time

STEP_SECONDS = 15
MENU_TEXT = "ディスクのメニューを表示しています。"
STOPPED_TEXT = "停止しました。"
HINT = "右クリックでメニューが表示されます。"
# "SPEECH OUTPUT: 'Lumbrel frame.'{'established': False}": the words, then the voice.
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)' ?(\{.*\})?$")
CHAPTER = re.compile(r"^ \[ Chapter\.(\d+) - (\d\d):(\d\d):(\d\d) \]")


class Orca:
    """Orca's log as it is written: what it has spoken, in order. Orca writes
    its log through a buffer, line by line only to a terminal: it is given
    one, whose lines are kept here and in the file."""

    def __init__(self, log):
        self._lines = []
        self._lock = threading.Lock()
        self._master, slave = pty.openpty()
        attributes = termios.tcgetattr(slave)
        attributes[1] &= ~termios.ONLCR  # the lines as written, without carriage returns
        termios.tcsetattr(slave, termios.TCSANOW, attributes)
        self.terminal = os.ttyname(slave)
        self._slave = slave
        self._file = open(log, "w", encoding="utf-8")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self._master, 65536)
            except OSError:
                return
            if not chunk:
                return
            pending += chunk
            *lines, pending = pending.split(b"\n")
            for line in lines:
                text = line.decode("utf-8", errors="replace")
                self._file.write(text + "\n")
                self._file.flush()
                with self._lock:
                    self._lines.append(text)

    def text(self):
        with self._lock:
            return "\n".join(self._lines)

    def spoken(self):
        with self._lock:
            lines = list(self._lines)
        return [match.group(1) for match in map(SPOKEN.search, lines) if match]

    def mark(self):
        """Where the log is now: what is spoken after an action is looked for
        from the mark taken before it."""
        return len(self.spoken())

    def wait_for(self, predicate, since=0, seconds=STEP_SECONDS):
        """The first utterance since the mark for which predicate holds, or None."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            for said in self.spoken()[since:]:
                if predicate(said):
                    return said
            time.sleep(0.05)
        return None

    def after(self, action, predicate, seconds=STEP_SECONDS):
        """Runs the action, then waits for what it should make Orca say."""
        since = self.mark()
        action()
        return self.wait_for(predicate, since, seconds)


def chapter_told(said):
    """(chapter, read on request) of a status line spoken, or None."""
    match = CHAPTER.match(said)
    return (int(match.group(1)), "statusbar" in said) if match else None


def key(*keys):
    subprocess.run(["xdotool", "key", *keys], check=True)


def read_status_bar():
    # Orca's own key for the status bar: Insert (its modifier) and Enter on
    # the keypad, twice.
    subprocess.run(["xdotool", "keydown", "Insert", "key", "KP_Enter", "KP_Enter", "keyup", "Insert"], check=True)


def wait_for_file(path, seconds=STEP_SECONDS):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if os.path.exists(path):
            return True
        time.sleep(0.05)
    return False


def main(program, disc, log, home):
    failures = []

    def fail(what):
        print(f"check-orca: {what}", file=sys.stderr, flush=True)
        failures.append(what)

    environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_DATA_HOME=f"{home}/data",
                       XDG_CACHE_HOME=f"{home}/cache", XDG_RUNTIME_DIR=f"{home}/run")
    os.makedirs(f"{home}/run", mode=0o700)
    # The dummy voice, into ALSA's null device: no sound card is needed.
    os.makedirs(f"{home}/speechd")
    with open(f"{home}/speechd/speechd.conf", "w", encoding="utf-8") as conf:
        conf.write('AudioOutputMethod "alsa"\nAudioALSADevice "null"\nDefaultModule dummy\n')
    processes = []

    def start(command, **options):
        process = subprocess.Popen(command, env=options.pop("env", environment), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, **options)
        processes.append(process)
        return process

    try:
        start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        start(["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", f"{home}/speechd"])
        if not wait_for_file(f"{home}/run/speech-dispatcher/speechd.sock"):
            fail("speech-dispatcher did not start")
            return failures
        start([program, disc], env=dict(environment, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Lumbrel$"],
                                capture_output=True, text=True, check=True, timeout=3 * STEP_SECONDS).stdout.split()[0]
        orca = Orca(log)
        start(["orca", "--replace", f"--debug-file={orca.terminal}", "-u", f"{home}/orca"])
        if not orca.wait_for(lambda said: said == "Screen reader on.", seconds=3 * STEP_SECONDS):
            fail("Orca did not start")
            return failures
        if "Speech Dispatcher service failed to connect" in orca.text():
            fail("Orca found no speech server")

        # The window, active as Orca starts or as it is activated.
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
        if not orca.wait_for(lambda said: said == "Lumbrel frame."):
            fail(f"the window was not spoken: {orca.spoken()}")
        if not orca.after(read_status_bar, lambda said: said.startswith(HINT) and "statusbar" in said):
            fail(f"the status bar was not read on Orca's key: {orca.spoken()[-3:]}")

        # Played by its key, the focus on the picture: the disc's menu is told.
        if not orca.after(lambda: key("space"), lambda said: said == MENU_TEXT, 3 * STEP_SECONDS):
            fail(f"the disc's menu was not spoken: {orca.spoken()[-5:]}")
            return failures
        if not orca.after(lambda: key("Return"), lambda said: chapter_told(said) == (1, False)):
            fail(f"the title's first time was not spoken: {orca.spoken()[-5:]}")
            return failures
        # Read on request, the status bar counts the seconds; told, it did not.
        counted = None
        deadline = time.monotonic() + 3 * STEP_SECONDS
        while not counted and time.monotonic() < deadline:
            said = orca.after(read_status_bar, lambda said: chapter_told(said) == (1, True), 2)
            if said and int(CHAPTER.match(said).group(4)) >= 2:
                counted = said
        if not counted:
            fail(f"the status bar does not read as the line counts: {orca.spoken()[-3:]}")
        told = [said for said in orca.spoken() if chapter_told(said) == (1, False)]
        if len(told) != 1:
            fail(f"told while the seconds only counted: {told}")
        print(f"status bar read: {counted!r}", flush=True)

        if not orca.after(lambda: key("n"), lambda said: chapter_told(said) == (2, False)):
            fail(f"the next chapter was not spoken: {orca.spoken()[-5:]}")
        # What the panel over the picture shows after a key is spoken too
        # (Orca ends some of it with a full stop).
        for keys, words in (("space", "一時停止"), ("space", "再生"), ("minus", "音量 95%")):
            if not orca.after(lambda: key(keys), lambda said: said in (words, words + ".")):
                fail(f"the panel's {words!r} was not spoken after {keys}: {orca.spoken()[-5:]}")

        # Full screen: a frame of its own, named Lumbrel, spoken as it comes.
        if not orca.after(lambda: key("f"), lambda said: said == "Lumbrel frame."):
            fail(f"full screen was not spoken on entry: {orca.spoken()[-5:]}")
        named = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Lumbrel$"], capture_output=True,
                               text=True, check=False).stdout.split()
        if len(named) != 2:
            fail(f"not two windows named Lumbrel in full screen: {named}")
        # Its menu, read there as the arrow goes down its items.
        since = orca.mark()
        key("shift+F10")
        key("Down")
        if not orca.wait_for(lambda said: said.startswith("再生"), since):
            fail(f"the command menu was not read in full screen: {orca.spoken()[-5:]}")
        if not orca.after(lambda: key("Down"), lambda said: said.startswith("一時停止")):
            fail(f"the menu's next item was not read in full screen: {orca.spoken()[-5:]}")
        key("Escape")
        if not orca.after(lambda: key("s"), lambda said: said == STOPPED_TEXT):
            fail(f"the stop was not spoken: {orca.spoken()[-5:]}")
        print(f"spoken: {orca.spoken()}", flush=True)
    finally:
        for process in reversed(processes):
            process.terminate()
            try:
                process.wait(30)
            except subprocess.TimeoutExpired:
                process.kill()
    return failures


if __name__ == "__main__":
    with tempfile.TemporaryDirectory(prefix="check-orca.") as home:
        failures = main(sys.argv[1], sys.argv[2], sys.argv[3], home)
    if failures:
        sys.exit(1)
    print(f"check-orca: Orca's log: {sys.argv[3]}")
    print("check-orca: Orca speaks the window, full screen, its menu, the status line's announcements and the panel's words")
