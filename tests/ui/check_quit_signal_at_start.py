#!/usr/bin/python3
"""The stand-alone app quits normally, its settings saved, on a SIGTERM that comes while it starts.

    check_quit_signal_at_start.py APP

runs on an X display (tools/with-display.sh). It starts APP with a fresh HOME, sends SIGTERM as
soon as the app has made a window (before it has finished starting), and checks that the app then
ends with status 0 and that its settings file holds its state, as after a normal quit. A session
that ends right after the app was started sends it exactly this.
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time


def has_window(pid):
    found = subprocess.run(["xdotool", "search", "--pid", str(pid)], capture_output=True, text=True)
    return found.stdout.split() != []


def main():
    app = sys.argv[1]
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home)
        log = open(os.path.join(home, "app-output.txt"), "w+")
        process = subprocess.Popen([app], env=env, stdout=log, stderr=subprocess.STDOUT)
        try:
            end = time.monotonic() + 30
            while not has_window(process.pid):
                if process.poll() is not None or time.monotonic() > end:
                    print("the app made no window")
                    return 1
            process.send_signal(signal.SIGTERM)
            try:
                status = process.wait(20)
            except subprocess.TimeoutExpired:
                print("the app did not end within 20 s of SIGTERM")
                return 1
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            # Passed on, so that the test fails on any JUCE assertion or leak report in it.
            log.seek(0)
            sys.stdout.write(log.read())
            log.close()

        if status != 0:
            print("the app ended with status %d on SIGTERM (%s) instead of quitting normally"
                  % (status, "killed by the signal" if status == -signal.SIGTERM else "an error"))
            return 1

        settings = os.path.join(home, ".config", "Zerval.settings")
        saved = open(settings).read() if os.path.exists(settings) else ""
        if not re.search(r'name="filterState" val="[0-9]+\.', saved):
            print("the settings saved after SIGTERM hold no state:\n" + saved)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
