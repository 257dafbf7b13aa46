#!/usr/bin/python3
"""The stand-alone app opens at the desktop's scale.

    check_standalone_scale.py APP WITH_DISPLAY [SCREENSHOT_DIR]

starts APP on a private X display at Xft.dpi 96 and at 192 (through WITH_DISPLAY, the
tools/with-display.sh script), each time with a fresh HOME, and checks that the window at 192 dpi
is twice as wide and twice as high as at 96. With SCREENSHOT_DIR it keeps a PNG of each window
there (zerval-96dpi.png, zerval-192dpi.png).
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

SCREEN = "3840x2160x24"


def find_window(timeout_s):
    end = time.monotonic() + timeout_s
    while time.monotonic() < end:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Zerval$"],
                               capture_output=True, text=True)
        ids = found.stdout.split()
        if ids:
            return ids[0]
        time.sleep(0.2)
    return None


def geometry(window_id):
    info = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True, check=True).stdout
    value = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
    return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))


def measure(app, screenshot):
    """Runs on the display: prints the window's width and height."""
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        log = open(os.path.join(home, "app-output.txt"), "w+")
        process = subprocess.Popen([app], env=env, stdout=log, stderr=subprocess.STDOUT)
        try:
            window = find_window(30)
            if window is None:
                print("no window named Zerval appeared", file=sys.stderr)
                return 1
            time.sleep(2.0)  # painted, and resized to its editor
            x, y, width, height = geometry(window)
            if screenshot:
                from PIL import ImageGrab
                shot = ImageGrab.grab(bbox=(x, y, x + width, y + height), xdisplay=os.environ["DISPLAY"])
                shot.save(screenshot)
            print(width, height)
        finally:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            # Passed on, so that the test fails on any JUCE assertion or leak report in it.
            log.seek(0)
            sys.stderr.write(log.read())
            log.close()
        return 0


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "--measure":
        return measure(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else "")

    app, with_display = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else ""
    sizes = {}
    for dpi in (96, 192):
        env = dict(os.environ, WITH_DISPLAY_XFT_DPI=str(dpi), WITH_DISPLAY_SCREEN=SCREEN)
        env.pop("DISPLAY", None)
        shot = os.path.join(shots, "zerval-%ddpi.png" % dpi) if shots else ""
        run = subprocess.run([with_display, sys.executable, os.path.abspath(__file__), "--measure", app, shot],
                             env=env, capture_output=True, text=True, timeout=120)
        sys.stdout.write(run.stderr)
        numbers = run.stdout.split()
        if run.returncode != 0 or len(numbers) != 2:
            print("at %d dpi: no window size (%s)" % (dpi, run.stdout.strip()))
            return 1
        sizes[dpi] = (int(numbers[0]), int(numbers[1]))
        print("window at Xft.dpi %d: %d x %d" % (dpi, *sizes[dpi]))

    (w1, h1), (w2, h2) = sizes[96], sizes[192]
    if w1 < 782 or h1 < 282:
        print("at 96 dpi the window is smaller than the editor")
        return 1
    if (w2, h2) != (2 * w1, 2 * h1):
        print("at 192 dpi the window is not twice its 96-dpi size")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
