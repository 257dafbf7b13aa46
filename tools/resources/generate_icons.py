#!/usr/bin/python3
"""Write the desktop icons (the logo's badge at 48, 128 and 256 pixels) into a folder,
identically on every run. They are installed, not embedded.

    /usr/bin/python3 tools/resources/generate_icons.py --out packaging/icons
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import icons  # noqa: E402
from generate import check_png, write  # noqa: E402
from png_art import png_bytes  # noqa: E402


def icon_name(size):
    return "zerval-%d.png" % size


def main(argv=None):
    parser = argparse.ArgumentParser(description="Generate Zerval's desktop icons.")
    parser.add_argument("--out", required=True, help="folder to write the icons into")
    args = parser.parse_args(argv)
    try:
        os.makedirs(args.out, exist_ok=True)
        for size in icons.APP_ICON_SIZES:
            data = png_bytes(icons.app_icon(size))
            check_png(icon_name(size), data, size, size, "RGBA")
            write(args.out, icon_name(size), data)
    except Exception as exc:  # any failure: message and non-zero status
        print("generate_icons.py: error: %s" % exc, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
