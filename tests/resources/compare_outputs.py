#!/usr/bin/env python3
"""Compares a generator's output folder with the committed one, file by file.

  python3 compare_outputs.py COMMITTED_FOLDER GENERATED_FOLDER

A PNG matches when its decoded picture does (mode, size, palette and every pixel): the encoded
bytes depend on the zlib and Pillow versions that wrote them. Every other file must match byte for
byte. Prints each file that differs and exits with 1 if any does.
"""

import sys
from pathlib import Path

from PIL import Image


def picture(path):
    with Image.open(path) as image:
        image.load()
        return image.format, image.mode, image.size, image.getpalette(), image.tobytes()


def difference(committed, generated):
    """Why the two files differ, or None when they match."""
    if committed.suffix.lower() == ".png":
        try:
            a, b = picture(committed), picture(generated)
        except (OSError, SyntaxError) as error:
            return f"not a readable PNG: {error}"
        for what, x, y in zip(("format", "mode", "size", "palette", "pixels"), a, b):
            if x != y:
                return what if what in ("palette", "pixels") else f"{what} {x} != {y}"
        return None
    return None if committed.read_bytes() == generated.read_bytes() else "bytes"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: compare_outputs.py COMMITTED_FOLDER GENERATED_FOLDER")
    committed, generated = Path(sys.argv[1]), Path(sys.argv[2])
    failed = False
    for path in sorted(p for p in committed.iterdir() if p.is_file()):
        why = difference(path, generated / path.name)
        if why:
            print(f"{path.name} differs from the generator's output ({why})")
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
