#!/usr/bin/env python3
"""Completes the LV2 description that JUCE's LV2 helper writes into a bundle.

  python3 patch_lv2_ttl.py BUNDLE_FOLDER FACTORY_PRESET_FOLDER

- The plug-in is an equaliser: it gets the class lv2:EQPlugin beside lv2:Plugin.
- The helper writes a preset for every program; the processor has one program with no name,
  which would show as a nameless preset that does nothing. Presets without a label are dropped.
- The maintainer's address is written as a bare relative URI, which RDF tools resolve to a file
  path; it becomes a mailto: URI.
- Scale points (the labels of stepped parameters) are written with normalised values, while the
  parameters' ranges are in their own units; they get the values in those units.

- The helper describes the parameters as properties (patch:writable). Hosts such as Ardour read
  neither the port properties (toggled, enumeration) nor the scale points of a property and show
  0 for any property they have not set themselves. The plug-in has one input control port per
  parameter instead (source/lv2/ControlPortLayout.h), after JUCE's ports, in parameter order,
  with the parameter ID as its symbol: switches are toggled, the mode and oversampling are
  enumerations with their names, frequencies are in Hz (shown logarithmically) and gains in dB.
  The property descriptions go, so that hosts show each parameter once.
- Each preset (a program to the helper, restored by its number: "Default", then the factory
  presets) also carries its parameters' values as port values, which is what hosts show after
  loading it. They come from the preset files in FACTORY_PRESET_FOLDER, found by the preset's
  name, and for "Default" from the ports' defaults.

Running it again on its own output changes nothing. It stops with an error if the helper's
output no longer looks as expected, rather than writing a half-patched description.
"""

import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path


def fail(message):
    sys.exit(f"patch_lv2_ttl.py: {message}")


def add_eq_class(text, name):
    if "lv2:EQPlugin" in text:
        return text
    count = text.count("\ta lv2:Plugin ;")
    if count != 1:
        fail(f"{name}: expected one 'a lv2:Plugin', found {count}")
    return text.replace("\ta lv2:Plugin ;", "\ta lv2:Plugin , lv2:EQPlugin ;")


def drop_unnamed_presets(text):
    # Statements about one subject are separated by blank lines.
    blocks = text.split("\n\n")
    kept = [b for b in blocks if not ("a pset:Preset ;" in b and 'rdfs:label "" ;' in b)]
    return "\n\n".join(kept)


def mailto_maintainer(text):
    return re.sub(r"foaf:mbox <([^:<>]+@[^:<>]+)>", r"foaf:mbox <mailto:\1>", text)


def number(value):
    return str(int(value)) if float(value).is_integer() else repr(value)


def scale_points_in_own_units(text):
    def fix(match):
        block = match.group(0)
        low = re.search(r"lv2:minimum (-?[0-9.eE+-]+)", block)
        high = re.search(r"lv2:maximum (-?[0-9.eE+-]+)", block)
        values = re.findall(r"rdf:value (-?[0-9.eE+-]+)", block)
        if not (low and high and values):
            return block
        low, high = float(low.group(1)), float(high.group(1))
        steps = len(values) - 1
        normalised = [i / steps for i in range(steps + 1)] if steps > 0 else [0.0]
        if (low, high) == (0.0, 1.0) or [float(v) for v in values] != normalised:
            return block
        points = iter(values)
        return re.sub(
            r"rdf:value -?[0-9.eE+-]+",
            lambda _: f"rdf:value {number(low + float(next(points)) * (high - low))}",
            block,
        )

    # One parameter description runs from "plug:ID" to the blank line after it.
    return re.sub(r"(?ms)^plug:\S+\n\ta lv2:Parameter ;.*?(?=\n\n)", fix, text)


# After JUCE's own ports: four audio ports, control in and out, latency, free-wheeling, enabled.
FIRST_PARAMETER_PORT = 9

# The parameter IDs are stored in sessions and never change; these are the ones with a unit.
UNITS = {
    **{pid: "units:hz" for pid in ("band1id", "band2id", "band3id", "band4id", "band15d", "band6id", "band7id")},
    **{pid: "units:db" for pid in ("band8id", "band9id", "band10id", "band12id", "band13id", "band14id")},
}

# The first program: a new instance's state (source/presets/FactoryPrograms.h).
DEFAULT_PROGRAM = "Default"

# JUCE's own control ports, which are no parameters.
JUCE_CONTROL_SYMBOLS = {"latency", "freeWheeling", "enabled"}

RDF_PROPERTY = "http://www.w3.org/1999/02/22-rdf-syntax-ns#Property"

PARAMETER_BLOCK = r"(?ms)^plug:(\S+)\n\ta lv2:Parameter ;\n(.*?)(?=\n\n)"


def writable_ids(text):
    match = re.search(r"\tpatch:writable\n(.*?) ;\n", text, re.S)
    if not match:
        return None
    return re.findall(r"plug:(\S+?)(?: ,|$)", match.group(1), re.M)


def port_for(index, pid, body):
    def field(name):
        found = re.search(rf"\t{name} (.+?)\s*;?\s*$", body, re.M)
        if not found:
            fail(f"parameter {pid} has no {name}")
        return found.group(1).rstrip(" \t.;")

    lines = [
        "\t\ta lv2:InputPort , lv2:ControlPort ;",
        f"\t\tlv2:index {index} ;",
        f'\t\tlv2:symbol "{pid}" ;',
        f"\t\tlv2:name {field('rdfs:label')} ;",
        f"\t\tlv2:default {field('lv2:default')} ;",
        f"\t\tlv2:minimum {field('lv2:minimum')} ;",
        f"\t\tlv2:maximum {field('lv2:maximum')} ;",
    ]
    if "lv2:toggled" in body:
        lines.append("\t\tlv2:portProperty lv2:toggled ;")
    elif "lv2:enumeration" in body:
        lines.append("\t\tlv2:portProperty lv2:integer , lv2:enumeration ;")
    unit = UNITS.get(pid)
    if unit:
        lines.append(f"\t\tunits:unit {unit} ;")
    if unit == "units:hz":
        lines.append("\t\tlv2:portProperty pprop:logarithmic ;")
    points = re.search(r"\tlv2:scalePoint (.*?)\s*\.?$", body, re.S)
    # A switch is a toggle and nothing else, so that hosts draw a check box rather than a menu.
    if points and "lv2:toggled" not in body:
        labelled = re.findall(r'rdfs:label ("[^"]*") ;\s*rdf:value (\S+) ;', points.group(1))
        entries = [f"[ rdfs:label {label} ; rdf:value {value} ]" for label, value in labelled]
        lines.append("\t\tlv2:scalePoint " + " , ".join(entries) + " ;")
    return "[\n" + "\n".join(lines) + "\n\t]"


def parameters_as_ports(text):
    if "lv2:symbol \"band1id\"" in text:
        return text
    order = writable_ids(text)
    if not order:
        fail("dsp.ttl: no patch:writable list of parameters")
    bodies = {m.group(1): m.group(2) for m in re.finditer(PARAMETER_BLOCK, text)}
    missing = [pid for pid in order if pid not in bodies]
    if missing:
        fail("dsp.ttl: no description for " + ", ".join(missing))
    indices = [int(i) for i in re.findall(r"lv2:index (\d+) ;", text)]
    if not indices or max(indices) + 1 != FIRST_PARAMETER_PORT:
        fail(f"dsp.ttl: JUCE's ports end at {max(indices, default=-1)}, expected {FIRST_PARAMETER_PORT - 1}")

    ports = [port_for(FIRST_PARAMETER_PORT + i, pid, bodies[pid]) for i, pid in enumerate(order)]
    end = "\t] ;\n\topts:supportedOption"
    if text.count(end) != 1:
        fail("dsp.ttl: the port list does not end as expected")
    text = text.replace(end, "\t] , " + " , ".join(ports) + " ;\n\topts:supportedOption")
    text = re.sub(r"\tpatch:(writable|readable)\n.*? ;\n", "", text, flags=re.S)
    text = re.sub(PARAMETER_BLOCK + r"\n\n", "", text)
    return text


def writable_ids_in_ports(text):
    return [pid for index, pid in re.findall(r'lv2:index (\d+) ;\n\t\tlv2:symbol "([^"]+)" ;', text)
            if int(index) >= FIRST_PARAMETER_PORT]


def preset_values(folder):
    """name -> [(id, value)] from the preset files (a state blob: 8 bytes of header, the XML)."""
    presets = {}
    for path in sorted(Path(folder).glob("*.qxp")):
        data = path.read_bytes()
        root = ET.fromstring(data[8:].rstrip(b"\0").decode("utf-8"))
        values = [(p.get("id"), p.get("value")) for p in root.iter("PARAM")]
        presets[root.get("presetName") or path.stem] = values
    return presets


def presets_with_port_values(text, presets):
    def fix(match):
        block = match.group(0)
        if "lv2:port" in block:
            return block
        label = re.search(r'rdfs:label "([^"]*)" ;', block).group(1)
        if label not in presets:
            fail(f"manifest.ttl: no preset file for the preset {label!r}")
        ports = " , ".join(f'[ lv2:symbol "{pid}" ; pset:value {number(float(v))} ]' for pid, v in presets[label])
        return block[:-2] + " ;\n\tlv2:port " + ports + " ."

    text = re.sub(r"(?ms)^<[^>]+>\n\ta pset:Preset ;\n.*? \.$", fix, text)

    # The state the presets hold is the helper's program number, a property of its own that the
    # description should define.
    program = re.search(r"state:state \[ <([^>]+:Program)> ", text)
    if program and f"<{program.group(1)}>\n\ta <{RDF_PROPERTY}>" not in text:
        text = text.rstrip("\n") + (f"\n\n<{program.group(1)}>\n\ta <{RDF_PROPERTY}> ;\n"
                                    '\trdfs:label "factory preset number" ;\n\trdfs:range xsd:int .\n')
    return text


def patch(bundle, preset_folder):
    manifest = bundle / "manifest.ttl"
    dsp = bundle / "dsp.ttl"
    for path in (manifest, dsp):
        if not path.is_file():
            fail(f"missing {path}")

    text = dsp.read_text(encoding="utf-8")
    text = scale_points_in_own_units(mailto_maintainer(add_eq_class(text, "dsp.ttl")))
    text = parameters_as_ports(text)
    dsp.write_text(text, encoding="utf-8")

    # "Default" is the state a new instance starts in: every port at its default.
    presets = preset_values(preset_folder)
    presets[DEFAULT_PROGRAM] = re.findall(
        r'lv2:index (?:\d+) ;\n\t\tlv2:symbol "([^"]+)" ;\n\t\tlv2:name "[^"]*" ;\n\t\tlv2:default (\S+) ;', text)
    presets[DEFAULT_PROGRAM] = [(pid, v) for pid, v in presets[DEFAULT_PROGRAM] if pid not in JUCE_CONTROL_SYMBOLS]
    if len(presets[DEFAULT_PROGRAM]) != len(writable_ids_in_ports(text)):
        fail("dsp.ttl: not every parameter port has a default")

    text = manifest.read_text(encoding="utf-8")
    text = drop_unnamed_presets(add_eq_class(text, "manifest.ttl"))
    manifest.write_text(presets_with_port_values(text, presets), encoding="utf-8")

if __name__ == "__main__":
    if len(sys.argv) != 3:
        fail("usage: patch_lv2_ttl.py BUNDLE_FOLDER FACTORY_PRESET_FOLDER")
    patch(Path(sys.argv[1]), Path(sys.argv[2]))
