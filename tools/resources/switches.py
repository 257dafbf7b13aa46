"""The switches: the unlit body printed on the panel and the lit picture (RGB)."""

import palette
from png_art import Canvas


def draw_switch(canvas, sw, ox, oy, lit):
    """Draw a switch body with its lamp at (ox, oy) in the canvas's coordinates."""
    canvas.rounded(ox + 1, oy + 1, ox + sw.w - 1, oy + sw.h - 1, 5, fill=(28, 29, 31, 255),
                   outline=(70, 72, 76, 255), width=1.0)
    lamp = palette.accent(sw.column) if lit else (50, 50, 52, 255)
    canvas.rounded(ox + 6, oy + 6, ox + sw.w - 6, oy + sw.h - 6, 3, fill=lamp)


def lit_picture(sw, panel_picture):
    """The switch lit, on top of the panel picture cut at the switch's bounds."""
    base = panel_picture.crop((sw.x, sw.y, sw.x + sw.w, sw.y + sw.h)).convert("RGBA")
    c = Canvas(sw.w, sw.h, scale=4)
    draw_switch(c, sw, 0, 0, lit=True)
    base.alpha_composite(c.result())
    return base.convert("RGB")
