"""Small icons: the browser's folder and preset-file pictures (grey + alpha) and the logo."""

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


def logo():
    """The QX monogram on a dark badge ringed with the seven band colours."""
    c = Canvas(57, 57, scale=8)
    c.ellipse(28.5, 28.5, 27.5, fill=(26, 26, 29, 255))
    span = 360.0 / len(palette.ACCENTS)
    for i, colour in enumerate(palette.ACCENTS):
        start = -90.0 + i * span + 3.0
        c.arc(28.5, 28.5, 25.0, start, start + span - 6.0, fill=colour + (255,), width=3.0)
    c.text(28.5, 29.5, "QX", 21, (240, 240, 242, 255), bold=True)
    return c.result()
