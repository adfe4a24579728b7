"""The real program as a screen reader meets it: under a private Xvfb and D-Bus session, read through
the AT-SPI bus. Checks each control's role, name, description and actions, then presses +10 and
Start through AT-SPI and checks that the new tempo and the running state are announced.

Usage (as CTest runs it): dbus-run-session -- /usr/bin/python3 accessibility_e2e.py PROGRAM SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

PROGRAM, SOURCE_DIR = sys.argv[1], sys.argv[2]

# role, name, the description's start ("" for none asked), action names; in the order a screen
# reader walks the window. Qt names a list by its current item and ties its label to it by the
# "labelled by" relation (checked below); the label's text describes it too.
EXPECTED = [
    ("panel", "BPM Control", "", []),
    ("text", "Tempo, beats per minute", "", []),
    ("slider", "Tempo", "Beats per minute, 40 to 250", []),
    ("panel", "Options", "", []),
    ("check box", "Accent first beat of bar (downbeat)", "", ["Toggle"]),
    ("label", "Number of beats in bar", "", []),
    ("combo box", "4", "Number of beats in bar", ["Press"]),
    ("label", "Metronome click sound", "", []),
    ("combo box", "Real Metronome", "Metronome click sound", ["Press"]),
    ("push button", "Start", "Starts or stops", ["Press"]),
    ("push button", "-10", "Slows the tempo by 10", ["Press"]),
    ("push button", "-5", "Slows the tempo by 5", ["Press"]),
    ("push button", "+5", "Speeds the tempo up by 5", ["Press"]),
    ("push button", "+10", "Speeds the tempo up by 10", ["Press"]),
    ("image", "Beat indicator", "Shows the speaker", []),
    ("link", "Visit Website", "Opens the home page", ["Press"]),
    ("notification", "", "", []),
]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)


def pump(seconds):
    context = GLib.MainContext.default()
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        while context.pending():
            context.iteration(False)
        time.sleep(0.01)


def actions_of(accessible):
    if "Action" not in accessible.get_interfaces():
        return []
    return [accessible.get_action_name(i) for i in range(accessible.get_n_actions())]


def find_window(timeout):
    until = time.monotonic() + timeout
    while time.monotonic() < until:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            for j in range(app.get_child_count() if app else 0):
                window = app.get_child_at_index(j)
                if window and window.get_name() == "Tickwell V1.0":
                    return window
        time.sleep(0.1)
    return None


def press(window, name):
    for i in range(window.get_child_count()):
        child = window.get_child_at_index(i)
        if child.get_name() == name and child.get_role_name() == "push button":
            child.do_action(0)
            return
    check(False, "no button " + name)


def main():
    display = ":%d" % (300 + os.getpid() % 200)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "800x600x24", "-nolisten", "tcp"],
                            stderr=subprocess.DEVNULL)
    folder = tempfile.mkdtemp(prefix="tickwell-a11y-")
    env = dict(os.environ, DISPLAY=display, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               PULSE_SERVER="unix:" + os.path.join(folder, "no-sound-server"))
    time.sleep(1)
    with open(os.path.join(folder, "stderr.txt"), "w") as errors:
        program = subprocess.Popen([PROGRAM], cwd=SOURCE_DIR, env=env, stderr=errors)
    try:
        window = find_window(30)
        check(window is not None, "the window is not on the AT-SPI bus")
        if window is None:
            return
        check(window.get_role_name() == "frame", "the window is a %s, not a frame" % window.get_role_name())

        seen = []
        for i in range(window.get_child_count()):
            child = window.get_child_at_index(i)
            seen.append((child.get_role_name(), child.get_name(), child.get_description(), actions_of(child)))
        for row in seen:
            print("  %-12s %-38r %-45r %s" % row)
        check(len(seen) == len(EXPECTED), "%d objects in the window, not %d" % (len(seen), len(EXPECTED)))
        for (role, name, description, actions), (got_role, got_name, got_description, got_actions) in zip(EXPECTED, seen):
            check(got_role == role, "%r is a %s, not a %s" % (name, got_role, role))
            check(got_name == name, "a %s is named %r, not %r" % (role, got_name, name))
            check(got_description.startswith(description), "%r is described %r" % (name, got_description))
            check(all(a in got_actions for a in actions), "%r offers %s, not %s" % (name, got_actions, actions))

        for child in (window.get_child_at_index(i) for i in range(window.get_child_count())):
            if child.get_role_name() != "combo box":
                continue
            labels = [relation.get_target(0).get_name() for relation in child.get_relation_set()
                      if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY]
            check(labels == [child.get_description()], "the list %r is labelled by %r" % (child.get_name(), labels))

        heard = []

        def listen(event):
            if event.source and event.source.get_role_name() == "notification" and event.detail1 == 1:
                heard.append(event.source.get_name())

        listener = Atspi.EventListener.new(listen)
        listener.register("object:state-changed:showing")
        pump(0.5)
        press(window, "+10")
        pump(1.0)
        press(window, "Start")
        pump(1.0)
        print("announced: %r" % heard)
        check("Tempo 130 beats per minute" in heard, "the step to 130 was not announced")
        check("Started" in heard, "Start was not announced")
    finally:
        program.terminate()
        program.wait(10)
        xvfb.terminate()
        xvfb.wait(10)


main()
if failures:
    print("%d failed" % len(failures))
    sys.exit(1)
print("accessibility: all checks passed")
