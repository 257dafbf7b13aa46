#!/usr/bin/python3
"""Write Zerval's 31 embedded resource files into a folder, identically on every run.

    /usr/bin/python3 tools/resources/generate.py --out resources [--report]
    /usr/bin/python3 tools/resources/generate.py --scale 2 --out resources/2x

The second form writes the double-resolution set: the 26 pictures the editor draws, under the
same names, at twice their size, for screens where the editor covers more than twice its base
size in pixels.

Every file is checked after it is made (picture size, bit depth, colour type,
interlacing and chunks; the impulse responses' layout and response figures).
Any failure prints a message and exits with status 1.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import header  # noqa: E402
import icons  # noqa: E402
import impulse  # noqa: E402
import knobs  # noqa: E402
import layout  # noqa: E402
import meter  # noqa: E402
import panel  # noqa: E402
import switches  # noqa: E402
from png_art import COLOUR_TYPES, png_bytes, png_chunk_types, png_header  # noqa: E402
from wav24 import wav_bytes  # noqa: E402

WAV_BYTES = 132380
ALLOWED_PNG_CHUNKS = {"IHDR", "IDAT", "IEND"}
# pictures that must cover their whole area (drawn over nothing else)
OPAQUE_PICTURES = {"zervalbg.png", "zervalmeter.png", "meterzerval.png"}


def picture_jobs():
    """(file name, expected width, height, Pillow mode, maker) in resource order."""
    jobs = [
        ("qx.png", 57, 57, "RGBA", icons.logo),
        ("menupresets.png", 504, 122, "RGBA", header.header_picture),
        ("folder.png", 32, 32, "LA", icons.folder_icon),
        ("wave.png", 32, 32, "LA", icons.wave_icon),
        ("meterzerval.png", 251, 8520, "RGBA", meter.spare_strip),
        ("zervalbg.png", 1844, 484, "RGBA", panel.panel_picture_cached),
    ]
    for i, sw in enumerate(layout.SWITCHES, start=1):
        jobs.append(("zervalbutton%d.png" % i, sw.w, sw.h, "RGB",
                     lambda sw=sw: switches.lit_picture(sw, panel.bare_panel_cached())))
    jobs.append(("zervalmeter.png", 295, 165 * layout.METER_FRAMES, "RGBA", meter.meter_strip))
    for i, k in enumerate(layout.KNOBS, start=1):
        jobs.append(("zervalknob%d.png" % i, k.w, k.h * layout.KNOB_FRAMES, "RGBA",
                     lambda k=k: knobs.knob_strip(k)))
    return jobs


def picture_jobs_2x():
    """The pictures the editor draws, at twice their size, in resource order."""
    out = 2
    jobs = [
        ("qx.png", 57, 57, "RGBA", lambda: icons.logo(out)),
        ("menupresets.png", 504, 122, "RGBA", lambda: header.header_picture(out)),
        ("zervalbg.png", 1844, 484, "RGBA", lambda: panel.panel_picture_cached(out)),
    ]
    for i, sw in enumerate(layout.SWITCHES, start=1):
        jobs.append(("zervalbutton%d.png" % i, sw.w, sw.h, "RGB",
                     lambda sw=sw: switches.lit_picture(sw, panel.bare_panel_cached(out), out)))
    jobs.append(("zervalmeter.png", 295, 165 * layout.METER_FRAMES, "RGBA", lambda: meter.meter_strip(out=out)))
    for i, k in enumerate(layout.KNOBS, start=1):
        jobs.append(("zervalknob%d.png" % i, k.w, k.h * layout.KNOB_FRAMES, "RGBA",
                     lambda k=k: knobs.knob_strip(k, out)))
    return [(name, w * out, h * out, mode, make) for name, w, h, mode, make in jobs]


def check_png(name, data, width, height, mode):
    w, h, depth, colour, interlace = png_header(data)
    problems = []
    if (w, h) != (width, height):
        problems.append("size %d x %d, expected %d x %d" % (w, h, width, height))
    if depth != 8:
        problems.append("bit depth %d" % depth)
    if colour != COLOUR_TYPES[mode]:
        problems.append("colour type %d, expected %d" % (colour, COLOUR_TYPES[mode]))
    if interlace != 0:
        problems.append("interlaced")
    extra = set(png_chunk_types(data)) - ALLOWED_PNG_CHUNKS
    if extra:
        problems.append("unexpected chunks %s" % sorted(extra))
    if problems:
        raise RuntimeError("%s: %s" % (name, "; ".join(problems)))


def make_impulse(name, report):
    samples = impulse.design(name)
    figures = impulse.check(name, samples)
    data = wav_bytes(samples, impulse.SAMPLE_RATE)
    if len(data) != WAV_BYTES:
        raise RuntimeError("%s: %d bytes, expected %d" % (name, len(data), WAV_BYTES))
    if report:
        targets = impulse.RESPONSES[name][0]
        print("%s: first 512 frames" % name)
        print("  Hz      target dB  measured dB  error")
        for f, t, m in zip(impulse.REFERENCE_HZ, targets, figures["db"]):
            print("  %-7g %+8.2f   %+9.3f   %+6.3f" % (f, t, m, m - t))
        print("  peak %.5f at frame %d; energy in first 512 frames %.4f %%"
              % (figures["peak"], figures["peak_index"], 100.0 * figures["head_share"]))
    return data


def write(out_dir, name, data):
    path = os.path.join(out_dir, name)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Generate Zerval's embedded resources.")
    parser.add_argument("--out", required=True, help="folder to write the 31 files into")
    parser.add_argument("--report", action="store_true", help="print the impulse response figures")
    parser.add_argument("--scale", type=int, choices=(1, 2), default=1,
                        help="2: the editor's pictures at twice their size, and nothing else")
    args = parser.parse_args(argv)

    started = time.time()
    try:
        os.makedirs(args.out, exist_ok=True)
        count = 0
        for name, width, height, mode, make in (picture_jobs() if args.scale == 1 else picture_jobs_2x()):
            picture = make()
            if picture.mode != mode:
                raise RuntimeError("%s: drawn in mode %s, expected %s" % (name, picture.mode, mode))
            if name in OPAQUE_PICTURES and picture.getextrema()[3][0] != 255:
                raise RuntimeError("%s: has transparent pixels" % name)
            data = png_bytes(picture)
            check_png(name, data, width, height, mode)
            write(args.out, name, data)
            count += 1
        for name in ("cin.wav", "cout.wav") if args.scale == 1 else ():
            write(args.out, name, make_impulse(name, args.report))
            count += 1
    except Exception as exc:  # any failure: message and non-zero status
        print("generate.py: error: %s" % exc, file=sys.stderr)
        return 1
    if args.report:
        print("%d files written to %s in %.1f s" % (count, args.out, time.time() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
