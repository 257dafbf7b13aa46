"""The header strip art (504 x 122, drawn by the header at (1200, -16)).

Places follow the header's hot areas, in picture coordinates (header minus
(1200, -16)): the name display covers x 22..345, y 32..91 with its browser
toggle at x 302..341, y 34..89 (the triangle sits there); the save area is
x 366..423 and the menu area x 428..485, both y 32..91.
"""

import math

from png_art import Canvas

SIZE = (504, 122)
INK = (214, 214, 216, 255)
FIELD = (22, 32, 346, 92)
TRIANGLE_CENTRE = (321.5, 62.0)
SAVE_CENTRE = (394.5, 62.0)
GEAR_CENTRE = (456.5, 62.0)


def _name_field(c):
    x0, y0, x1, y1 = FIELD
    c.rounded(x0, y0, x1, y1, 12, fill=(255, 255, 255, 20), outline=(255, 255, 255, 46), width=1.0)
    # a hairline that sets the browser toggle apart from the name
    c.line([(300.5, y0 + 12), (300.5, y1 - 12)], fill=(255, 255, 255, 40), width=1.0)
    tx, ty = TRIANGLE_CENTRE
    c.polygon([(tx - 7.5, ty - 4), (tx + 7.5, ty - 4), (tx, ty + 5)], fill=INK)


def _save_icon(c):
    """An arrow pointing down into an open tray."""
    cx, cy = SAVE_CENTRE
    c.line([(cx - 14, cy + 1), (cx - 14, cy + 13), (cx + 14, cy + 13), (cx + 14, cy + 1)], fill=INK, width=3.0)
    for x, y in [(cx - 14, cy + 13), (cx + 14, cy + 13)]:
        c.ellipse(x, y, 1.5, fill=INK)
    c.line([(cx, cy - 16), (cx, cy + 3)], fill=INK, width=3.0)
    c.polygon([(cx - 7.5, cy - 1), (cx + 7.5, cy - 1), (cx, cy + 8)], fill=INK)


def _gear(c):
    """Eight teeth around a ring with a round hole."""
    cx, cy = GEAR_CENTRE
    teeth, r_out, r_body, r_hole = 8, 15.5, 11.5, 5.0
    points = []
    for i in range(teeth):
        base = 2 * math.pi * i / teeth
        for da, r in ((-0.24, r_body), (-0.15, r_out), (0.15, r_out), (0.24, r_body)):
            a = base + da
            points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        a = base + math.pi / teeth
        points.append((cx + r_body * math.cos(a), cy + r_body * math.sin(a)))
    c.polygon(points, fill=INK)
    c.ellipse(cx, cy, r_body, fill=INK)
    c.ellipse(cx, cy, r_hole, fill=(0, 0, 0, 0))


def header_picture(out=1):
    c = Canvas(*SIZE, scale=4)
    _name_field(c)
    _save_icon(c)
    _gear(c)
    return c.result(out)
