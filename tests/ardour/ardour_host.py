"""Running the plug-in in Ardour's headless session tool (ardour7-lua, from Debian's ardour
package) on its dummy audio backend: a private home and configuration folder in which Ardour
finds this build's LV2 bundle (through LV2_PATH) or VST3 bundle (in ~/.vst3, after Ardour's own
VST3 scanner has described it in its cache), and runs that repeat the rare early aborts of the
session tool."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path


def ardour_libraries(ardour_lua):
    """The folder of Ardour's libraries and helper programs, read from the session tool's wrapper."""
    try:
        wrapper = Path(shutil.which(ardour_lua) or ardour_lua).read_text(errors="replace")
        found = re.search(r"exec\s+(\S+)/luasession", wrapper)
        if found:
            return found.group(1)
    except OSError:
        pass
    return "/usr/lib/ardour7"


def host_environment(ardour_lua, plugin_format, bundle, work):
    """The environment for ardour7-lua in which Ardour finds the bundle and nothing of the user's."""
    work, bundle = Path(work), Path(bundle).resolve()
    env = {"HOME": str(work), "XDG_CONFIG_HOME": str(work / "config"), "XDG_CACHE_HOME": str(work / "cache"),
           "PATH": "/usr/bin:/bin"}
    if plugin_format == "LV2":
        (work / "lv2").mkdir(parents=True, exist_ok=True)
        (work / "lv2" / bundle.name).symlink_to(bundle)
        env["LV2_PATH"] = str(work / "lv2")
        return env

    # Ardour looks for VST3 bundles in ~/.vst3 among others and, at start, only reads what its
    # scanner has cached for each of them (under the bundle's path as Ardour finds it).
    env["LV2_PATH"] = str(work / "no-lv2")
    (work / ".vst3").mkdir(parents=True, exist_ok=True)
    link = work / ".vst3" / bundle.name
    link.symlink_to(bundle)
    libraries = ardour_libraries(ardour_lua)
    scan = subprocess.run([str(Path(libraries) / "ardour-vst3-scanner"), "-f", str(link)], capture_output=True,
                          text=True, env=dict(env, LD_LIBRARY_PATH=libraries), timeout=300)
    if scan.returncode != 0 or "Found Plugin" not in scan.stdout + scan.stderr:
        sys.exit(f"Ardour's VST3 scanner did not take {bundle}:\n{scan.stdout[-2000:]}{scan.stderr[-2000:]}")
    return env


def run_ardour(ardour_lua, script, env, args, on_retry=None):
    """The lines the script printed. Ardour 7.3's session tool now and then aborts on its own (heap
    corruption, with or without a plug-in): a run that ends without its "done" line is repeated,
    at most three times, after on_retry() has cleaned up what it left."""
    for attempt in range(3):
        result = subprocess.run([ardour_lua, str(script), *args], capture_output=True, text=True, env=env,
                                timeout=300)
        lines = result.stdout.splitlines()
        if "done" in lines:
            return lines, result.stdout + result.stderr
        print(f"ardour7-lua {args[0]} ended early (status {result.returncode}), attempt {attempt + 1}")
        print(result.stdout[-2000:], result.stderr[-2000:])
        if on_retry:
            on_retry()
    sys.exit(f"ardour7-lua {args[0]} never finished")
