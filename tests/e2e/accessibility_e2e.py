"""The real program as a screen reader meets it: under a private Xvfb and D-Bus session, read through
the AT-SPI bus. Checks each control's role, name, description and actions; what the lists and the
tempo display give as text; then changes a list by key, presses +10 and Start through AT-SPI, and
checks what is announced and that the announcement does not stay behind.

Usage (as CTest runs it): dbus-run-session -- /usr/bin/python3 accessibility_e2e.py PROGRAM SOURCE_DIR
"""
import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_session import ProgramOnDisplay  # noqa: E402

PROGRAM, SOURCE_DIR = sys.argv[1], sys.argv[2]

# role, name, the description's start ("" for none asked), action names; in the order a screen
# reader walks the window. A list's label names it and is tied to it by the "labelled by"
# relation (checked below).
EXPECTED = [
    ("panel", "BPM Control", "", []),
    ("text", "Tempo, beats per minute", "", []),
    ("slider", "Tempo", "Beats per minute, 40 to 250", []),
    ("panel", "Options", "", []),
    ("check box", "Accent first beat of bar (downbeat)", "", ["Toggle"]),
    ("label", "Number of beats in bar", "", []),
    ("combo box", "Number of beats in bar", "", ["Press"]),
    ("label", "Metronome click sound", "", []),
    ("combo box", "Metronome click sound", "", ["Press"]),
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


def child_named(window, role, name):
    for i in range(window.get_child_count()):
        child = window.get_child_at_index(i)
        if child.get_role_name() == role and child.get_name() == name:
            return child
    check(False, "no %s %r" % (role, name))
    return None


def showing(accessible):
    return accessible.get_state_set().contains(Atspi.StateType.SHOWING)


def text_of(accessible):
    """The text, the attribute runs found at each offset, the number of selections."""
    count = accessible.get_character_count()
    runs = {tuple(accessible.get_attribute_run(offset, False)[1:]) for offset in range(count)}
    return accessible.get_text(0, count), runs, accessible.get_n_selections()


def check_lists(session, window, heard, changed):
    """Each list gives its current item as its text, has no children, and a change by key on the
    closed list is signalled and announced with the list's label."""
    for name, before, after in [("Number of beats in bar", "4", "5"),
                                ("Metronome click sound", "Real Metronome", "Stick Click")]:
        control = child_named(window, "combo box", name)
        if control is None:
            continue
        labels = [relation.get_target(0).get_name() for relation in control.get_relation_set()
                  if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY]
        check(labels == [name], "the list %r is labelled by %r" % (name, labels))
        check(control.get_child_count() == 0, "the list %r has children" % name)
        text, runs, selections = text_of(control)
        check(text == before, "the list %r reads %r, not %r" % (name, text, before))
        control.grab_focus()
        pump(0.3)
        check(control.get_state_set().contains(Atspi.StateType.FOCUSED), "the list %r takes no focus" % name)
        changed.clear()
        session.key("Down")
        pump(1.0)
        text, runs, selections = text_of(control)
        check(text == after, "after Down the list %r reads %r, not %r" % (name, text, after))
        check(runs == {(0, len(after))}, "the list %r gives attribute runs %r" % (name, runs))
        check(selections == 0, "the list %r has %d selections" % (name, selections))
        check(name in changed, "no change event from the list %r" % name)
        check("%s, %s" % (name, after) in heard, "the change of %r was not announced" % name)


def check_display(session, window):
    """The tempo display, focused by the keyboard as a user does (which selects its text on
    screen), gives its number whole, in one run of attributes, with no selection."""
    display = child_named(window, "text", "Tempo, beats per minute")
    slider = child_named(window, "slider", "Tempo")
    if display is None or slider is None:
        return
    slider.grab_focus()
    pump(0.3)
    session.key("shift+Tab")
    pump(0.5)
    check(display.get_state_set().contains(Atspi.StateType.FOCUSED), "Shift+Tab from the slider left the display unfocused")
    text, runs, selections = text_of(display)
    check(text == "120", "the display reads %r" % text)
    check(runs == {(0, 3)}, "the display gives attribute runs %r, not one over all of it" % runs)
    check(selections == 0, "the display tells of %d selections" % selections)


def main():
    session = ProgramOnDisplay(PROGRAM, SOURCE_DIR)
    try:
        window = find_window(30)
        check(window is not None, "the window is not on the AT-SPI bus")
        if window is None:
            return
        check(window.get_role_name() == "frame", "the window is a %s, not a frame" % window.get_role_name())
        check(session.focus_window("Tickwell V1.0", 10), "the window cannot take the keyboard")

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

        heard = []
        changed = set()
        announcer = window.get_child_at_index(window.get_child_count() - 1)

        def listen(event):
            if not event.source:
                return
            if event.type.startswith("object:state-changed:showing"):
                if event.source.get_role_name() == "notification" and event.detail1 == 1:
                    heard.append(event.source.get_name())
            elif event.source.get_role_name() == "combo box":
                changed.add(event.source.get_name())

        listener = Atspi.EventListener.new(listen)
        for kind in ["object:state-changed:showing", "object:property-change:accessible-name",
                     "object:text-changed"]:
            listener.register(kind)
        pump(0.5)
        check(not showing(announcer), "the announcer shows before anything was announced")

        check_lists(session, window, heard, changed)
        check_display(session, window)
        press(window, "+10")
        pump(1.0)
        press(window, "Start")
        pump(0.5)
        check(showing(announcer), "the announcer is not showing while it speaks")
        pump(2.5)
        print("announced: %r" % heard)
        check("Tempo 130 beats per minute" in heard, "the step to 130 was not announced")
        check("Started" in heard, "Start was not announced")
        check(not showing(announcer), "the announcement stays behind, for a review of the window to meet")
    finally:
        session.close(keep_folder=bool(failures))


main()
if failures:
    print("%d failed" % len(failures))
    sys.exit(1)
print("accessibility: all checks passed")
