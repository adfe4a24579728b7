"""The real program on a private Xvfb server, for the tests that meet it as assistive technology
does. They run under dbus-run-session, so the D-Bus session and the AT-SPI bus are their own.
"""
import os
import shutil
import subprocess
import tempfile
import time


class ProgramOnDisplay:
    """Xvfb, then the program on it with accessibility on and no sound server to reach."""

    def __init__(self, program, source_dir):
        self.display = ":%d" % (300 + os.getpid() % 200)
        self.folder = tempfile.mkdtemp(prefix="tickwell-a11y-")
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "800x600x24", "-nolisten", "tcp"],
                                     stderr=subprocess.DEVNULL)
        self.env = dict(os.environ, DISPLAY=self.display, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                        PULSE_SERVER="unix:" + os.path.join(self.folder, "no-sound-server"))
        time.sleep(1)
        with open(os.path.join(self.folder, "stderr.txt"), "w") as errors:
            self.program = subprocess.Popen([program], cwd=source_dir, env=self.env, stderr=errors)

    def close(self, keep_folder=False):
        """Ends the program and the X server; the folder stays only where asked (a failure's logs)."""
        self.program.terminate()
        self.program.wait(10)
        self.xvfb.terminate()
        self.xvfb.wait(10)
        if not keep_folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True, text=True).stdout.strip()

    def wait_for_window(self, title, timeout):
        """The X window of that title, once it shows; None if it does not."""
        until = time.monotonic() + timeout
        while time.monotonic() < until:
            window = self.xdotool("search", "--name", "^%s$" % title).split("\n")[0]
            if window:
                return window
            time.sleep(0.1)
        return None

    def focus_window(self, title, timeout):
        """Gives the window the keyboard (there is no window manager to do it); False if none shows."""
        window = self.wait_for_window(title, timeout)
        if window:
            self.xdotool("windowfocus", "--sync", window)
        return window is not None

    def key(self, name):
        self.xdotool("key", "--clearmodifiers", name)
