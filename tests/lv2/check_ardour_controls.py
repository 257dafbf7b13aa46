#!/usr/bin/env python3
"""Runs the plug-in in Ardour (its headless session tool, ardour7-lua, on the dummy audio
backend) and checks what Ardour shows for it:

  python3 check_ardour_controls.py ARDOUR_LUA FORMAT BUNDLE_FOLDER ID FACTORY_PRESET_FOLDER WORK_FOLDER

FORMAT is LV2 or VST3, ID the plug-in's LV2 URI or its name.
- on a fresh insert: every parameter as a control with its true default (VST3 parameters are
  normalised to 0..1, and Ardour shows them so), the switches as toggles, "Default" and the ten
  factory presets in the preset list; for LV2 the mode and oversampling as choices with their
  names, frequencies on a logarithmic scale; for VST3 the mode and oversampling in 3 steps;
- after values are set through Ardour, the session saved and reopened: those values, the others
  at their defaults;
- after a factory preset is chosen in Ardour: the preset's values, the same again after the
  session is reopened.
Each time, what Ardour shows is also compared with the values in the state the plug-in saved
into the session, which is what it plays with.
"""

import base64
import math
import re
import shutil
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent.parent / "ardour"))
from ardour_host import host_environment, run_ardour as run_session_tool  # noqa: E402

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
# The ranges behind VST3's normalised values: (minimum, maximum, value at the middle of a skewed
# range or None for a straight one).
RANGES = {
    "band1id": (650, 22000, 10000), "band2id": (80, 650, 350), "band3id": (110, 850, 350),
    "band4id": (500, 8000, 2000), "band15d": (800, 18000, 2000), "band6id": (800, 15000, 6000),
    "band7id": (50, 450, 200), "band10id": (-72, 12, 0), "band11id": (-2, 2, None), "dtype": (0, 2, None),
    "oversampling": (0, 2, None),
    **{p: (-12, 12, None) for p in ("band8id", "band9id", "band12id", "band13id", "band14id")},
    **{f"button{i}id": (0, 1, None) for i in range(1, 9)},
}
ID = {name: pid for pid, name in NAME.items()}
SWITCHES = {NAME[f"button{i}id"] for i in range(1, 9)}
CHOICES = {"Distortion Type": {"Classic": 0, "Digital": 1, "Console": 2}, "Oversampling": {"Off": 0, "2x": 1, "4x": 2}}
FREQUENCIES = {NAME[p] for p in ("band1id", "band2id", "band3id", "band4id", "band15d", "band6id", "band7id")}
SET_IN_ARDOUR = {"Low Pass Cutoff Frequency": 8000, "Low Shelf Gain": -3.5, "EQ": 0, "Distortion Type": 2,
                 "Oversampling": 1}
CHOSEN_PRESET = "Telephone"
# JUCE's own ports (LV2) and parameter (VST3) for the host's free-wheeling and bypass, which hosts
# keep off their panels.
HOST_PORTS = {"Free Wheeling", "Enabled", "Bypass"}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def run_ardour(ardour_lua, script, env, args):
    session = args[1]
    on_retry = (lambda: shutil.rmtree(session, ignore_errors=True)) if args[0] == "insert" else None
    lines, output = run_session_tool(ardour_lua, script, env, args, on_retry)
    if "JUCE Assertion failure" in output:
        check(False, f"{args[0]}: JUCE assertions in the plug-in")
    return lines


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


def saved_state(session, plugin_format):
    """The values and preset name of the plug-in state in the session: LV2 keeps it in the newest
    state folder, VST3 in the session file, as the component's chunk around JUCE's own blob."""
    if plugin_format == "VST3":
        chunks = re.findall(r"<chunk>([^<]+)</chunk>", next(session.glob("*.ardour")).read_text())
        if len(chunks) != 1:
            sys.exit(f"{len(chunks)} VST3 states in {session}")
        chunk = base64.b64decode(chunks[0])
        blob = chunk[chunk.index(b"VC2!"):]
        return blob_values(blob[:8 + int.from_bytes(blob[4:8], "little")])
    states = sorted(session.glob("plugins/*/state*/state.ttl"), key=lambda p: int(p.parent.name[5:]))
    if not states:
        sys.exit(f"no plug-in state in {session}")
    found = re.search(r':StateString> "([^"]+)"', states[-1].read_text())
    return blob_values(decode_juce_base64(found.group(1)))


def host_value(plugin_format, pid, value):
    """A parameter's value as Ardour shows it: LV2 ports in the parameter's own units, VST3
    parameters normalised the way the processor's ranges do it."""
    if plugin_format == "LV2":
        return value
    low, high, middle = RANGES[pid]
    proportion = (value - low) / (high - low)
    if middle is None:
        return proportion
    return proportion ** (math.log(0.5) / math.log((middle - low) / (high - low)))


def preset_file_values(folder, name):
    return blob_values((Path(folder) / f"{name}.qxp").read_bytes())[0]


def expect_values(shown, expected, what):
    for name, value in expected.items():
        check(name in shown, f"{what}: Ardour shows no control {name}")
        if name in shown:
            check(close(shown[name]["value"], value),
                  f"{what}: {name} shows {shown[name]['value']}, the true value is {value}")


def expect_state_matches(shown, session, plugin_format, what):
    values, _ = saved_state(session, plugin_format)
    expect_values(shown, {NAME[pid]: host_value(plugin_format, pid, v) for pid, v in values.items()},
                  what + " (the plug-in's saved state)")


def main():
    if len(sys.argv) != 7:
        sys.exit("usage: check_ardour_controls.py ARDOUR_LUA FORMAT BUNDLE_FOLDER ID FACTORY_PRESET_FOLDER WORK_FOLDER")
    ardour_lua, plugin_format, bundle, plugin_id, preset_folder, work = sys.argv[1:]
    work = Path(work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    env = host_environment(ardour_lua, plugin_format, bundle, work)
    script = Path(__file__).with_name("ardour_session.lua")
    session = work / "session"
    shown_as = lambda values: {name: host_value(plugin_format, ID[name], v) for name, v in values.items()}
    defaults = shown_as({name: default for _, name, default in PARAMETERS})

    lines = run_ardour(ardour_lua, script, env,
                       ["insert", str(session), "zerval", plugin_format, plugin_id,
                        *[f"{k}={v!r}" for k, v in shown_as(SET_IN_ARDOUR).items()]])
    shown = phases(lines)
    insert = shown.get("insert", {})
    check(set(insert) == set(defaults), f"insert: controls {sorted(insert)}, expected the 24 parameters")
    expect_values(insert, defaults, "insert")
    for name, fields in insert.items():
        check((fields["toggled"] == "true") == (name in SWITCHES), f"insert: {name} toggled={fields['toggled']}")
        if plugin_format == "VST3":
            # Ardour 7.3 takes no names for a VST3 parameter's steps, only their number.
            if name in CHOICES:
                check(fields["steps"] == "3", f"insert: {name} steps={fields['steps']}")
            continue
        check((fields["enumeration"] == "true") == (name in CHOICES), f"insert: {name} enumeration={fields['enumeration']}")
        if name in CHOICES:
            points = {label: float(v) for label, v in (p.rsplit(":", 1) for p in fields["points"].split(",") if p)}
            check(points == CHOICES[name], f"insert: {name} choices {fields['points']}")
        check((fields["logarithmic"] == "true") == (name in FREQUENCIES), f"insert: {name} logarithmic={fields['logarithmic']}")
    presets = sorted(line[len("preset "):] for line in lines if line.startswith("preset "))
    factory = sorted(["Default"] + [p.stem for p in Path(preset_folder).glob("*.qxp")])
    check(presets == factory, f"presets in Ardour's list: {presets}, expected {factory}")

    after_set = dict(defaults, **shown_as(SET_IN_ARDOUR))
    expect_values(shown.get("set", {}), after_set, "set through Ardour")
    expect_state_matches(shown.get("set", {}), session, plugin_format, "set through Ardour")

    shown = phases(run_ardour(ardour_lua, script, env,
                              ["reopen", str(session), "zerval", plugin_format, plugin_id, CHOSEN_PRESET]))
    expect_values(shown.get("reopen", {}), after_set, "reopened")
    preset_values = shown_as({NAME[pid]: v for pid, v in preset_file_values(preset_folder, CHOSEN_PRESET).items()})
    expect_values(shown.get("preset", {}), preset_values, f"preset {CHOSEN_PRESET} chosen in Ardour")
    expect_state_matches(shown.get("preset", {}), session, plugin_format, f"preset {CHOSEN_PRESET} chosen in Ardour")
    preset_name = saved_state(session, plugin_format)[1]
    check(preset_name == CHOSEN_PRESET, f"preset name in the saved state: {preset_name}")

    shown = phases(run_ardour(ardour_lua, script, env, ["reopen", str(session), "zerval", plugin_format, plugin_id]))
    expect_values(shown.get("reopen", {}), preset_values, f"reopened after the preset {CHOSEN_PRESET}")
    expect_state_matches(shown.get("reopen", {}), session, plugin_format, f"reopened after the preset {CHOSEN_PRESET}")

    print(f"{len(failures)} failures")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
