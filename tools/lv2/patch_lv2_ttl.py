#!/usr/bin/env python3
"""Completes the LV2 description that JUCE's LV2 helper writes into a bundle.

  python3 patch_lv2_ttl.py BUNDLE_FOLDER

- The plug-in is an equaliser: it gets the class lv2:EQPlugin beside lv2:Plugin.
- The helper writes a preset for every program; the processor has one program with no name,
  which would show as a nameless preset that does nothing. Presets without a label are dropped.
- The maintainer's address is written as a bare relative URI, which RDF tools resolve to a file
  path; it becomes a mailto: URI.
- Scale points (the labels of stepped parameters) are written with normalised values, while the
  parameters' ranges are in their own units; they get the values in those units.

Running it again on its own output changes nothing. It stops with an error if the helper's
output no longer looks as expected, rather than writing a half-patched description.
"""

import re
import sys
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


def patch(bundle):
    manifest = bundle / "manifest.ttl"
    dsp = bundle / "dsp.ttl"
    for path in (manifest, dsp):
        if not path.is_file():
            fail(f"missing {path}")

    text = manifest.read_text(encoding="utf-8")
    manifest.write_text(drop_unnamed_presets(add_eq_class(text, "manifest.ttl")), encoding="utf-8")

    text = dsp.read_text(encoding="utf-8")
    text = scale_points_in_own_units(mailto_maintainer(add_eq_class(text, "dsp.ttl")))
    dsp.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        fail("usage: patch_lv2_ttl.py BUNDLE_FOLDER")
    patch(Path(sys.argv[1]))
