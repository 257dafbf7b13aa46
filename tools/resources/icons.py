"""Small icons: the browser's folder and preset-file pictures (grey + alpha), the logo and the
desktop icon drawn from it."""

import math

import palette
from png_art import Canvas

GREY = (211, 211, 211, 255)


def folder_icon():
    """A light grey folder outline on a clear ground."""
    c = Canvas(32, 32, scale=8)
    outline = [(3.5, 8.0), (12.0, 8.0), (15.0, 11.0), (28.5, 11.0), (28.5, 26.0), (3.5, 26.0), (3.5, 8.0)]
    c.line(outline, fill=GREY, width=2.0)
    for x, y in outline:
        c.ellipse(x, y, 1.0, fill=GREY)
    c.line([(3.5, 14.0), (28.5, 14.0)], fill=GREY, width=1.5)
    return c.result().convert("LA")


def wave_icon():
    """A light grey waveform line: a decaying tone burst."""
    c = Canvas(32, 32, scale=8)
    points = []
    for i in range(241):
        t = i / 240.0
        x = 3.0 + 26.0 * t
        y = 16.0 - 10.0 * math.exp(-2.2 * t) * math.sin(2 * math.pi * 3.0 * t)
        points.append((x, y))
    c.line(points, fill=GREY, width=2.0)
    for x, y in (points[0], points[-1]):
        c.ellipse(x, y, 1.0, fill=GREY)
    return c.result().convert("LA")


# The editor draws the logo at half size 8 pixels from the top of a 33-pixel-high box, so only
# rows 0 to 49 of the picture are ever seen; the badge stays within them.
LOGO_CENTRE = (28.5, 24.6)
LOGO_RADIUS = 24.2


def _badge(c, cx, cy, radius):
    """The QX monogram on a dark badge ringed with the seven band colours; sizes follow the radius."""
    k = radius / LOGO_RADIUS
    c.ellipse(cx, cy, radius, fill=(26, 26, 29, 255))
    span = 360.0 / len(palette.ACCENTS)
    for i, colour in enumerate(palette.ACCENTS):
        start = -90.0 + i * span + 3.0
        c.arc(cx, cy, radius - 2.3 * k, start, start + span - 6.0, fill=colour + (255,), width=2.8 * k)
    c.text(cx, cy + 0.8 * k, "QX", 19 * k, (240, 240, 242, 255), bold=True)


def logo(out=1):
    """The QX monogram on a dark badge ringed with the seven band colours."""
    c = Canvas(57, 57, scale=8)
    _badge(c, LOGO_CENTRE[0], LOGO_CENTRE[1], LOGO_RADIUS)
    return c.result(out)


# The desktop icon sizes: the logo's badge, centred, with a thin clear margin.
APP_ICON_SIZES = (48, 128, 256)


def app_icon(size):
    """The logo's badge as a square desktop icon of size x size pixels."""
    c = Canvas(size, size, scale=max(2, 512 // size))
    _badge(c, size / 2.0, size / 2.0, size * 0.46)
    return c.result()
