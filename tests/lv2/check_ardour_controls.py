#!/usr/bin/env python3
"""Runs the LV2 plug-in in Ardour (its headless session tool, ardour7-lua, on the dummy audio
backend) and checks what Ardour shows for it:

  python3 check_ardour_controls.py ARDOUR_LUA BUNDLE_FOLDER URI FACTORY_PRESET_FOLDER WORK_FOLDER

- on a fresh insert: every parameter as a control with its true default, the switches as
  toggles, the mode and oversampling as choices with their names, frequencies on a logarithmic
  scale, and "Default" and the ten factory presets in the preset list;
- after values are set through Ardour, the session saved and reopened: those values, the others
  at their defaults;
- after a factory preset is chosen in Ardour: the preset's values, the same again after the
  session is reopened.
Each time, what Ardour shows is also compared with the values in the state the plug-in saved
into the session, which is what it plays with.

Ardour 7.3's session tool now and then aborts on its own (heap corruption, with or without a
plug-in); a run that ends without its last line is repeated, at most three times.
"""

import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

# (ID, name Ardour shows, default)
PARAMETERS = [
    ("band1id", "Low Pass Cutoff Frequency", 22000), ("band2id", "Low Shelf Cutoff Frequency", 500),
    ("band3id", "Band 1 Cutoff Frequency", 500), ("band4id", "Band 2 Cutoff Frequency", 500),
    ("band15d", "Band 3 Cutoff Frequency", 800), ("band6id", "High Shelf Cutoff Frequency", 800),
    ("band7id", "High Pass Cutoff Frequency", 50), ("band8id", "Low Shelf Gain", 0),
    ("band9id", "Band 1 Gain", 0), ("band10id", "Master Gain", 0), ("band11id", "Scale Gain", 0),
    ("band12id", "Band 2 Gain", 0), ("band13id", "Band 3 Gain", 0), ("band14id", "High Shelf Gain", 0),
    ("button1id", "Low/High Pass Q", 1), ("button2id", "Low Shelf Q", 1), ("button3id", "Band 1 Q", 1),
    ("button4id", "FLTR", 1), ("button5id", "EQ", 1), ("button6id", "Band 2 Q", 1),
    ("button7id", "Band 3 Q", 1), ("button8id", "High Shelf Q", 1), ("dtype", "Distortion Type", 0),
    ("oversampling", "Oversampling", 0),
]
NAME = {pid: name for pid, name, _ in PARAMETERS}
SWITCHES = {NAME[f"button{i}id"] for i in range(1, 9)}
CHOICES = {"Distortion Type": {"Classic": 0, "Digital": 1, "Console": 2}, "Oversampling": {"Off": 0, "2x": 1, "4x": 2}}
FREQUENCIES = {NAME[p] for p in ("band1id", "band2id", "band3id", "band4id", "band15d", "band6id", "band7id")}
SET_IN_ARDOUR = {"Low Pass Cutoff Frequency": 8000, "Low Shelf Gain": -3.5, "EQ": 0, "Distortion Type": 2,
                 "Oversampling": 1}
CHOSEN_PRESET = "Telephone"
# JUCE's own ports for the host's free-wheeling and bypass, which hosts keep off their panels.
HOST_PORTS = {"Free Wheeling", "Enabled"}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def run_ardour(ardour_lua, script, env, args):
    for attempt in range(3):
        result = subprocess.run([ardour_lua, str(script), *args], capture_output=True, text=True, env=env,
                                timeout=300)
        lines = result.stdout.splitlines()
        if "done" in lines:
            if "JUCE Assertion failure" in result.stdout + result.stderr:
                check(False, f"{args[0]}: JUCE assertions in the plug-in")
            return lines
        print(f"ardour7-lua {args[0]} ended early (status {result.returncode}), attempt {attempt + 1}")
        print(result.stdout[-2000:], result.stderr[-2000:])
        if args[0] == "insert":
            shutil.rmtree(args[1], ignore_errors=True)
    sys.exit(f"ardour7-lua {args[0]} never finished")


def phases(lines):
    """phase -> {name: {field: text}}"""
    result, current = {}, None
    for line in lines:
        if line.startswith("phase "):
            current = result.setdefault(line[len("phase "):], {})
        elif line.startswith("control ") and current is not None:
            name, *fields = line[len("control "):].split("|")
            if name not in HOST_PORTS:
                current[name] = dict(f.split("=", 1) for f in fields)
        elif line.startswith("missing "):
            check(False, line)
    return result


def close(a, b):
    return abs(float(a) - float(b)) <= 1e-3 * max(1.0, abs(float(b)))


def decode_juce_base64(text):
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    size, data = text.split(".", 1)
    value = 0
    for i, ch in enumerate(data):
        value |= table.index(ch) << (6 * i)
    return (value & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def blob_values(blob):
    root = ET.fromstring(blob[8:].rstrip(b"\0").decode("utf-8"))
    return {p.get("id"): float(p.get("value")) for p in root.iter("PARAM")}, root.get("presetName")


def saved_state(session):
    """The values and preset name of the plug-in state in the session's newest state folder."""
    states = sorted(session.glob("plugins/*/state*/state.ttl"), key=lambda p: int(p.parent.name[5:]))
    if not states:
        sys.exit(f"no plug-in state in {session}")
    found = re.search(r':StateString> "([^"]+)"', states[-1].read_text())
    return blob_values(decode_juce_base64(found.group(1)))


def preset_file_values(folder, name):
    return blob_values((Path(folder) / f"{name}.qxp").read_bytes())[0]


def expect_values(shown, expected, what):
    for name, value in expected.items():
        check(name in shown, f"{what}: Ardour shows no control {name}")
        if name in shown:
            check(close(shown[name]["value"], value),
                  f"{what}: {name} shows {shown[name]['value']}, the true value is {value}")


def expect_state_matches(shown, session, what):
    values, _ = saved_state(session)
    expect_values(shown, {NAME[pid]: v for pid, v in values.items()}, what + " (the plug-in's saved state)")


def main():
    if len(sys.argv) != 6:
        sys.exit("usage: check_ardour_controls.py ARDOUR_LUA BUNDLE_FOLDER URI FACTORY_PRESET_FOLDER WORK_FOLDER")
    ardour_lua, bundle, uri, preset_folder, work = sys.argv[1:]
    work = Path(work)
    shutil.rmtree(work, ignore_errors=True)
    (work / "lv2").mkdir(parents=True)
    (work / "lv2" / Path(bundle).name).symlink_to(Path(bundle).resolve())
    env = {"LV2_PATH": str(work / "lv2"), "HOME": str(work), "XDG_CONFIG_HOME": str(work / "config"),
           "PATH": "/usr/bin:/bin"}
    script = Path(__file__).with_name("ardour_session.lua")
    session = work / "session"
    defaults = {name: default for _, name, default in PARAMETERS}

    lines = run_ardour(ardour_lua, script, env,
                       ["insert", str(session), "zerval", "LV2", uri, *[f"{k}={v}" for k, v in SET_IN_ARDOUR.items()]])
    shown = phases(lines)
    insert = shown.get("insert", {})
    check(set(insert) == set(defaults), f"insert: controls {sorted(insert)}, expected the 24 parameters")
    expect_values(insert, defaults, "insert")
    for name, fields in insert.items():
        check((fields["toggled"] == "true") == (name in SWITCHES), f"insert: {name} toggled={fields['toggled']}")
        check((fields["enumeration"] == "true") == (name in CHOICES), f"insert: {name} enumeration={fields['enumeration']}")
        if name in CHOICES:
            points = {label: float(v) for label, v in (p.rsplit(":", 1) for p in fields["points"].split(",") if p)}
            check(points == CHOICES[name], f"insert: {name} choices {fields['points']}")
        check((fields["logarithmic"] == "true") == (name in FREQUENCIES), f"insert: {name} logarithmic={fields['logarithmic']}")
    presets = sorted(line[len("preset "):] for line in lines if line.startswith("preset "))
    factory = sorted(["Default"] + [p.stem for p in Path(preset_folder).glob("*.qxp")])
    check(presets == factory, f"presets in Ardour's list: {presets}, expected {factory}")

    after_set = dict(defaults, **SET_IN_ARDOUR)
    expect_values(shown.get("set", {}), after_set, "set through Ardour")
    expect_state_matches(shown.get("set", {}), session, "set through Ardour")

    shown = phases(run_ardour(ardour_lua, script, env, ["reopen", str(session), "zerval", "LV2", uri, CHOSEN_PRESET]))
    expect_values(shown.get("reopen", {}), after_set, "reopened")
    preset_values = {NAME[pid]: v for pid, v in preset_file_values(preset_folder, CHOSEN_PRESET).items()}
    expect_values(shown.get("preset", {}), preset_values, f"preset {CHOSEN_PRESET} chosen in Ardour")
    expect_state_matches(shown.get("preset", {}), session, f"preset {CHOSEN_PRESET} chosen in Ardour")
    check(saved_state(session)[1] == CHOSEN_PRESET, f"preset name in the saved state: {saved_state(session)[1]}")

    shown = phases(run_ardour(ardour_lua, script, env, ["reopen", str(session), "zerval", "LV2", uri]))
    expect_values(shown.get("reopen", {}), preset_values, f"reopened after the preset {CHOSEN_PRESET}")
    expect_state_matches(shown.get("reopen", {}), session, f"reopened after the preset {CHOSEN_PRESET}")

    print(f"{len(failures)} failures")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
