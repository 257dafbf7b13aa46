#!/usr/bin/env python3
"""Validates the built LV2 bundle against the LV2 schemas with sord_validate.

  python3 check_lv2_description.py SORD_VALIDATE SCHEMA_FOLDER BUNDLE_FOLDER [SCHEMA_PACKAGE]

The schemas are the Turtle files that the Debian package SCHEMA_PACKAGE (default lv2-dev)
installs into its LV2 folder, read from the same places under SCHEMA_FOLDER. Anything else in
that folder (the bundles of other plug-ins, with their own mistakes) is left out, so what other
software is installed cannot change the result.

Passes when every error sord_validate reports is one that JUCE's LV2 helper always writes (they
are listed below and in the README); prints the full report either way.
"""

import subprocess
import sys
from pathlib import Path, PurePosixPath

DOAP = "http://usefulinc.com/ns/doap#"
LV2 = "http://lv2plug.in/ns/lv2core#"

# (message, predicate or object the error names): the helper's fixed text, not our settings.
KNOWN_HELPER_ERRORS = [
    (f"Subject not in domain <{DOAP}Project>", f"{DOAP}maintainer"),
    (f"Subject not in domain <{DOAP}Project>", f"{DOAP}release"),
    (f"Object not in range <{LV2}ExtensionData>", "http://lv2plug.in/ns/extensions/ui#noUserResize"),
    (f"Object not in range <{LV2}Feature>", "http://lv2plug.in/ns/ext/options#interface"),
]


def package_schemas(package):
    """The package's Turtle files as paths inside an LV2 folder (for example core.lv2/lv2core.ttl)."""
    result = subprocess.run(["dpkg-query", "-L", package], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"cannot list the files of {package} (is it installed?):\n{result.stderr}")
    found = []
    for line in result.stdout.splitlines():
        path = PurePosixPath(line.strip())
        # .../lv2/<bundle>.lv2/<file>.ttl
        if path.suffix == ".ttl" and len(path.parts) > 3 and path.parts[-3] == "lv2" \
                and path.parts[-2].endswith(".lv2"):
            found.append(PurePosixPath(*path.parts[-2:]))
    if not found:
        sys.exit(f"{package} installs no LV2 schemas")
    return sorted(found)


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
    if len(sys.argv) not in (4, 5):
        sys.exit("usage: check_lv2_description.py SORD_VALIDATE SCHEMA_FOLDER BUNDLE_FOLDER [SCHEMA_PACKAGE]")

    sord_validate, schemas, bundle = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    package = sys.argv[4] if len(sys.argv) == 5 else "lv2-dev"

    schema_files = [schemas / p for p in package_schemas(package)]
    missing = [str(p) for p in schema_files if not p.is_file()]
    if missing:
        sys.exit(f"{schemas} lacks schemas of {package}: " + ", ".join(missing))
    bundle_files = sorted(bundle.glob("*.ttl"))
    if not bundle_files:
        sys.exit(f"no .ttl files in {bundle}")

    print(f"{len(schema_files)} schemas of {package} from {schemas}, {len(bundle_files)} files of {bundle}")
    result = subprocess.run([sord_validate, *map(str, schema_files + bundle_files)],
                            capture_output=True, text=True)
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
