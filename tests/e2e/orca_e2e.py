"""The real program driven from the keyboard with the Orca screen reader running, as a blind
musician uses it: Orca's speech goes to its debug log (one "SPEECH OUTPUT:" line an utterance; no
synthesiser needed), and each key's utterances are checked against what a user must hear.

Usage (as CTest runs it): dbus-run-session -- /usr/bin/python3 orca_e2e.py PROGRAM SOURCE_DIR
"""
import os
import re
import subprocess
import sys
import threading
import time
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import ProgramOnDisplay  # noqa: E402

PROGRAM, SOURCE_DIR = sys.argv[1], sys.argv[2]

# A key, then what Orca says after it, in order (its echo of the key's name left out). None: not
# judged (what Orca says of a popup opening is Orca's affair).
STEPS = [
    ("Tab", ["Tempo, beats per minute read only text.", "120."]),
    ("Tab", ["Tempo slider 120.", "Beats per minute, 40 to 250."]),
    ("Tab", ["Accent first beat of bar (downbeat) check box checked."]),
    ("Tab", ["Number of beats in bar combo box.", "4."]),
    ("Down", ["notification Number of beats in bar, 5."]),
    ("KP_Enter", ["Number of beats in bar combo box.", "5."]),  # Where Am I
    ("Tab", ["Metronome click sound combo box.", "Real Metronome."]),
    ("Down", ["notification Metronome click sound, Stick Click."]),
    ("space", None),
    ("Down", ["Dink Sound."]),
    ("Return", ["Metronome click sound combo box.", "Dink Sound."]),
    ("Tab", ["Start push button.", "Starts or stops the click."]),
    ("space", ["notification Started."]),
    ("Tab", ["-10 push button.", "Slows the tempo by 10 beats per minute."]),
    ("Tab", ["-5 push button.", "Slows the tempo by 5 beats per minute."]),
    ("Tab", ["+5 push button.", "Speeds the tempo up by 5 beats per minute."]),
    ("Tab", ["+10 push button.", "Speeds the tempo up by 10 beats per minute."]),
    ("space", ["notification Tempo 130 beats per minute."]),
    ("Tab", ["Tempo, beats per minute read only text.", "130."]),
]

SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\w+)? ?(?:\{|$)")  # then the voice
KEY_ECHO = re.compile(r"^[\w+-]+ $")  # Orca names each key as it is pressed: "tab ", "space "


class DebugLog:
    """Orca's debug log as Orca writes it. Orca opens its debug file as any file, and Python writes
    a plain file in 8 KB blocks, but a terminal line by line: the file is a pseudo-terminal, read
    from here as the lines come (and kept in `path` too, for reading after a failure)."""

    def __init__(self, path):
        self.lines = []
        self._master, slave = os.openpty()
        tty.setraw(slave)
        self.terminal = os.ttyname(slave)
        self._keep = open(path, "w")
        threading.Thread(target=self._drain, daemon=True).start()

    def _drain(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self._master, 65536)
            except OSError:
                return
            if not chunk:
                return
            *complete, pending = (pending + chunk).split(b"\n")
            for line in complete:
                text = line.decode(errors="replace").rstrip("\r")
                self._keep.write(text + "\n")
                self.lines.append(text)
            self._keep.flush()

    def utterances(self):
        found = (SPOKEN.search(line) for line in list(self.lines))
        return [m.group(1) for m in found if m and not KEY_ECHO.match(m.group(1))]

    def settle(self, since=0, expected=0, quiet=1.0, longest=10.0):
        """Waits for `expected` utterances after the first `since` (a busy machine may keep Orca
        waiting), then until Orca has said nothing new for `quiet` seconds; returns all it said."""
        until = time.monotonic() + longest
        said = self.utterances()
        while time.monotonic() < until and len(said) < since + expected:
            time.sleep(0.1)
            said = self.utterances()
        still_since = time.monotonic()
        while time.monotonic() < until and time.monotonic() - still_since < quiet:
            time.sleep(0.1)
            now = self.utterances()
            if len(now) != len(said):
                said, still_since = now, time.monotonic()
        return said


def main():
    failures = []
    ready = False
    session = ProgramOnDisplay(PROGRAM, SOURCE_DIR)
    home = os.path.join(session.folder, "home")
    log_path = os.path.join(session.folder, "orca.log")
    log = DebugLog(log_path)
    orca_env = dict(session.env, HOME=home, XDG_RUNTIME_DIR=session.folder, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                    XDG_DATA_HOME=os.path.join(home, ".local", "share"))
    os.makedirs(os.path.join(home, "orca"))
    orca = None
    try:
        if not session.wait_for_window("Tickwell V1.0", 30):
            print("FAIL: the window did not show")
            return 1
        with open(os.path.join(session.folder, "orca.out"), "w") as output:
            orca = subprocess.Popen(["orca", "--disable", "speech", "--debug-file", log.terminal,
                                     "--user-prefs", os.path.join(home, "orca")],
                                    env=orca_env, stdout=output, stderr=subprocess.STDOUT)
        # Orca names the active window once it is ready.
        until = time.monotonic() + 30
        while time.monotonic() < until and "Tickwell V1.0 frame." not in log.utterances():
            time.sleep(0.2)
        if "Tickwell V1.0 frame." not in log.utterances():
            print("FAIL: Orca did not come up (its log: %s)" % log_path)
            return 1
        ready = True
        session.focus_window("Tickwell V1.0", 1)
        said = log.settle()

        for number, (key, expected) in enumerate(STEPS, 1):
            before = len(said)
            session.key(key)
            said = log.settle(before, len(expected or []))
            heard = said[before:]
            verdict = "ok"
            if expected is not None and heard != expected:
                verdict = "FAIL: expected %r" % expected
                failures.append(number)
            print("%2d %-8s %r  %s" % (number, key, heard, verdict))
        if failures:
            print("Orca's log: " + log_path)
    finally:
        if orca:
            orca.terminate()
            try:
                orca.wait(10)
            except subprocess.TimeoutExpired:
                orca.kill()
                orca.wait()
        session.close(keep_folder=failures or not ready)
    if failures:
        print("%d of %d steps not as a user must hear them" % (len(failures), len(STEPS)))
        return 1
    print("orca: every step heard as it must be")
    return 0


sys.exit(main())
