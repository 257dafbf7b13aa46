#!/usr/bin/env python3
"""Checks that automation of a parameter lands on its sample in Ardour, for one plug-in format:

  python3 check_automation.py ARDOUR_LUA RENDER FORMAT BUNDLE ID WORK_FOLDER

FORMAT is LV2 or VST3, ID the plug-in's LV2 URI or its name. In Ardour's headless session tool
(ardour7-lua, dummy backend, 48 kHz, 1024-sample cycles) a stereo track plays two seconds of
noise through the plug-in while the master gain steps at samples inside Ardour's cycles; the
session is exported to a float WAV file. zerval-render runs the same noise with the same steps
given to --at. For each step, the sample where Ardour's output starts to leave what it played
before the step is compared with the renderer's, and Ardour's whole export must equal the
renderer's output.

The engine takes a new setting at the next point of its 32-sample grid, so one step sits on a
grid point (a step that comes any later moves to the next point) and one just after a grid point
(a step that comes any earlier moves to the point before).
"""

import array
import math
import random
import shutil
import struct
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from ardour_host import host_environment, run_ardour  # noqa: E402

RATE = 48000
LENGTH = 2 * RATE  # samples exported and compared
CONTROL, PARAMETER_ID = "Master Gain", "band10id"
# (sample, dB): where the gain starts, then a step on a point of the engine's grid
# (24288 = 759 * 32 = 23 * 1024 + 736) and one just after one (72097 = 2253 * 32 + 1 = 70 * 1024 + 417).
STEPS = [(0, 0.0), (24288, -12.0), (72097, -3.0)]
# A step is looked for this far around its sample: more than a cycle, and less than the distance
# to the next step minus the engine's gain ramp (0.2 s).
SEARCH = 4096
# Ardour fades its output in as the transport starts (over about 0.1 s), so the noise starts later.
SILENT = RATE // 5
# Where two outputs count as different, and how close Ardour's export must be to the renderer's.
DIFFERENT = 1e-6
TOLERANCE = 1e-6
EXPORT_FORMAT = """<?xml version="1.0" encoding="UTF-8"?>
<ExportFormatSpecification name="Float WAV for checks" id="3c8f2a6e-5d1b-4c3e-9a0f-7b2d6e8c1f40" with-cue="false" with-toc="false" with-mp4chaps="false" command="" analyse="false" soundcloud-upload="false">
  <Encoding id="F_WAV" type="T_Sndfile" extension="wav" name="WAV" has-sample-format="true" channel-limit="256"/>
  <SampleRate rate="1"/>
  <SRCQuality quality="SRC_SincBest"/>
  <EncodingOptions>
    <Option name="sample-format" value="SF_Float"/>
    <Option name="dithering" value="D_None"/>
    <Option name="tag-metadata" value="false"/>
    <Option name="tag-support" value="false"/>
    <Option name="broadcast-info" value="false"/>
  </EncodingOptions>
  <Processing>
    <Normalize enabled="false" loudness="no" dbfs="0" lufs="-23" dbtp="-1"/>
    <Silence>
      <Start><Trim enabled="false"/><Add enabled="false"><Duration format="Timecode" hours="0" minutes="0" seconds="0" frames="0"/></Add></Start>
      <End><Trim enabled="false"/><Add enabled="false"><Duration format="Timecode" hours="0" minutes="0" seconds="0" frames="0"/></Add></End>
    </Silence>
  </Processing>
</ExportFormatSpecification>
"""
EXPORT_PRESET = """<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="9e4b7c2d-1a3f-4e5b-8c6d-0f2a4b6c8d10" name="Float WAV for checks">
  <ExportFormat id="3c8f2a6e-5d1b-4c3e-9a0f-7b2d6e8c1f40"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="1"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="0"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
"""


def read_wav(path):
    """(channels, rate, [samples of each channel]) of a 32-bit float WAV file."""
    data = Path(path).read_bytes()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path} is not a WAV file")
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif chunk == b"data":
            samples = array.array("f", body[:size - size % 4])
        pos += 8 + size + (size & 1)
    if fmt is None or samples is None or fmt[5] != 32 or fmt[0] not in (3, 0xFFFE):
        sys.exit(f"{path} is not a 32-bit float WAV file (format {fmt})")
    channels = fmt[1]
    return channels, fmt[2], [samples[c::channels] for c in range(channels)]


def write_wav(path, rate, channels):
    interleaved = array.array("f", [0.0]) * (len(channels[0]) * len(channels))
    for c, samples in enumerate(channels):
        interleaved[c::len(channels)] = array.array("f", samples)
    body = interleaved.tobytes()
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(body), b"WAVE", b"fmt ", 16, 3, len(channels),
                         rate, rate * 4 * len(channels), 4 * len(channels), 32, b"data", len(body))
    Path(path).write_bytes(header + body)


def host_value(plugin_format, decibels):
    """The value Ardour's lane takes for a master gain: LV2 ports are in dB, VST3 parameters are
    normalised (the range -72..12 dB with 0 dB at the middle)."""
    if plugin_format == "LV2":
        return decibels
    skew = math.log(0.5) / math.log(72.0 / 84.0)
    return ((decibels + 72.0) / 84.0) ** skew


def render(zerval_render, source, output, steps):
    args = [zerval_render]
    for sample, decibels in steps:
        args += ["--at", repr(sample / RATE), f"{PARAMETER_ID}={decibels!r}"]
    result = subprocess.run([*args, str(source), str(output)], capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        sys.exit(f"zerval-render failed: {result.stderr}")
    return read_wav(output)[2]


def first_difference(a, b, start, end):
    for i in range(start, end):
        if any(abs(x[i] - y[i]) > DIFFERENT for x, y in zip(a, b)):
            return i
    return None


def max_difference(a, b):
    return max(max(abs(x - y) for x, y in zip(xa[:LENGTH], ya[:LENGTH])) for xa, ya in zip(a, b))


def main():
    if len(sys.argv) != 7:
        sys.exit("usage: check_automation.py ARDOUR_LUA RENDER FORMAT BUNDLE ID WORK_FOLDER")
    ardour_lua, zerval_render, plugin_format, bundle, plugin_id, work = sys.argv[1:]
    work = Path(work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    env = host_environment(ardour_lua, plugin_format, bundle, work)
    export_settings = work / "config" / "ardour7" / "export"
    export_settings.mkdir(parents=True)
    (export_settings / "checks-float.format").write_text(EXPORT_FORMAT)
    (export_settings / "checks-float.preset").write_text(EXPORT_PRESET)
    script = Path(__file__).with_name("automation_session.lua")
    session = work / "session"

    # A track with something recorded on it, whose files then get the noise.
    lines, _ = run_ardour(ardour_lua, script, env, ["record", str(session), "automation", "2.5"],
                          on_retry=lambda: shutil.rmtree(session, ignore_errors=True))
    position, length = next(map(int, l.split()[1:]) for l in lines if l.startswith("region "))
    sources = [Path(l[len("source "):]) for l in lines if l.startswith("source ")]
    if position != 0 or length < LENGTH or len(sources) != 2:
        sys.exit(f"the recording is not a stereo region from 0 of at least {LENGTH} samples: {lines}")
    noise = random.Random(15)
    channels = []
    for source in sources:
        size = len(read_wav(source)[2][0])
        channels.append([0.0] * SILENT + [noise.uniform(-0.25, 0.25) for _ in range(size - SILENT)])
        write_wav(source, RATE, [channels[-1]])
    source_wav = work / "noise.wav"
    write_wav(source_wav, RATE, [c[:length] for c in channels])

    export_folder = work / "export"
    points = [f"{sample}={host_value(plugin_format, db)!r}" for sample, db in STEPS]
    lines, output = run_ardour(
        ardour_lua, script, env,
        ["export", str(session), "automation", plugin_format, plugin_id, CONTROL, str(export_folder), str(LENGTH),
         *points],
        on_retry=lambda: shutil.rmtree(export_folder, ignore_errors=True))
    failures = []
    if "JUCE Assertion failure" in output:
        failures.append("JUCE assertions in the plug-in")
    exported = sorted(export_folder.glob("*.wav"))
    if len(exported) != 1:
        sys.exit(f"expected one exported file in {export_folder}, found {exported}")
    export_channels, export_rate, ardour = read_wav(exported[0])
    if export_channels != 2 or export_rate != RATE or len(ardour[0]) < LENGTH:
        sys.exit(f"the export is {export_channels} channels at {export_rate} Hz, {len(ardour[0])} samples")

    cycle = next((int(l.split()[1]) for l in lines if l.startswith("cycle ")), 0)

    # Each step: where Ardour leaves what it played with the steps before, against the renderer.
    offsets = []
    for k in range(1, len(STEPS)):
        before = render(zerval_render, source_wav, work / f"render-{k - 1}.wav", STEPS[:k])
        after = render(zerval_render, source_wav, work / f"render-{k}.wav", STEPS[:k + 1])
        sample = STEPS[k][0]
        expected = first_difference(after, before, sample - SEARCH, sample + SEARCH)
        found = first_difference(ardour, before, sample - SEARCH, sample + SEARCH)
        if expected is None or found is None:
            sys.exit(f"step {k} at sample {sample}: no change found (renderer {expected}, Ardour {found})")
        offsets.append(found - expected)
        print(f"{plugin_format}: step to {STEPS[k][1]} dB at sample {sample} ({sample % cycle if cycle else '?'} "
              f"into a {cycle}-sample cycle): the renderer changes at {expected}, Ardour at {found}, "
              f"{found - expected} samples off ({found - sample} from the step's sample)")
        if found != expected:
            failures.append(f"step at sample {sample} lands {found - expected} samples off in Ardour")

    on_time = render(zerval_render, source_wav, work / "render.wav", STEPS)
    difference = max_difference(ardour, on_time)
    print(f"{plugin_format}: largest difference between Ardour's export and the renderer: {difference:.3g}")
    if any(offsets):
        shifted = [(sample + offset, db) for (sample, db), offset in zip(STEPS, [0] + offsets)]
        aligned = render(zerval_render, source_wav, work / "render-shifted.wav", shifted)
        print(f"{plugin_format}: with the renderer's steps moved by those offsets: "
              f"{max_difference(ardour, aligned):.3g}")
    elif difference > TOLERANCE:
        failures.append(f"Ardour's export differs from the renderer's output by {difference:.3g}")

    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
