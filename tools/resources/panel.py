"""The 1844 x 484 panel background."""

import palette
import layout
from png_art import Canvas
from switches import draw_switch


def panel_picture():
    w, h = layout.PANEL_SIZE
    c = Canvas(w, h, scale=2, background=palette.PANEL)
    mx, my, mw, mh = layout.METER_BOUNDS
    c.rect(mx, my, mx + mw, my + mh, fill=palette.WELL)
    for k in layout.KNOBS:
        cx, cy = layout.knob_centre(k)
        c.ellipse(cx, cy, min(k.w, k.h) * 0.5 - 1, fill=palette.WELL)
    for sw in layout.SWITCHES:
        draw_switch(c, sw, sw.x, sw.y, lit=False)
    return c.result()


_cached = []


def panel_picture_cached():
    """The panel picture, drawn once per run (the switch pictures cut from it)."""
    if not _cached:
        _cached.append(panel_picture())
    return _cached[0]
