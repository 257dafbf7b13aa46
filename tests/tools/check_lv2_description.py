#!/usr/bin/env python3
"""Validates the built LV2 bundle against the LV2 schemas with sord_validate.

  python3 check_lv2_description.py SORD_VALIDATE SCHEMA_FOLDER BUNDLE_FOLDER

Passes when every error sord_validate reports is one that JUCE's LV2 helper always writes (they
are listed below and in the README); prints the full report either way.
"""

import subprocess
import sys
from pathlib import Path

DOAP = "http://usefulinc.com/ns/doap#"
LV2 = "http://lv2plug.in/ns/lv2core#"

# (message, predicate or object the error names): the helper's fixed text, not our settings.
# The helper marks stepped parameters as ports are marked (toggled, enumeration); that is what
# LV2 hosts read for them, though the schema allows those properties on ports only.
KNOWN_HELPER_ERRORS = [
    (f"Subject not in domain <{LV2}Port>", f"{LV2}toggled"),
    (f"Subject not in domain <{LV2}Port>", f"{LV2}enumeration"),
    (f"Subject not in domain <{DOAP}Project>", f"{DOAP}maintainer"),
    (f"Subject not in domain <{DOAP}Project>", f"{DOAP}release"),
    (f"Object not in range <{LV2}ExtensionData>", "http://lv2plug.in/ns/extensions/ui#noUserResize"),
    (f"Object not in range <{LV2}Feature>", "http://lv2plug.in/ns/ext/options#interface"),
]


def errors(report):
    """Each error as its message line plus the lines that follow it (subject, predicate, object)."""
    found = []
    for line in report.splitlines():
        if line.startswith("error: "):
            found.append([line[len("error: "):].strip()])
        elif found and line.strip() and not line.startswith("Found "):
            found[-1].append(line.strip())
    return found


def is_known(error):
    return any(error[0] == message and named in error[1:] for message, named in KNOWN_HELPER_ERRORS)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: check_lv2_description.py SORD_VALIDATE SCHEMA_FOLDER BUNDLE_FOLDER")

    sord_validate, schemas, bundle = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    files = sorted(str(p) for p in schemas.glob("*.lv2/*.ttl")) + sorted(str(p) for p in bundle.glob("*.ttl"))
    result = subprocess.run([sord_validate, *files], capture_output=True, text=True)
    report = result.stdout + result.stderr
    print(report)

    unexpected = [e for e in errors(report) if not is_known(e)]
    for e in unexpected:
        print("unexpected:", " | ".join(e))

    if "Found " not in report:
        sys.exit("sord_validate gave no summary")
    sys.exit(1 if unexpected else 0)


if __name__ == "__main__":
    main()
