"""Level meter filmstrips: zervalmeter.png (shown) and meterzerval.png (spare)."""

from PIL import Image

import layout
import palette
from png_art import Canvas, vertical_strip


def meter_frame(w, h, level):
    c = Canvas(w, h, scale=2, background=(20, 20, 22, 255))
    segments = 30
    lit = int(round(level * segments))
    seg_w = (w - 20) / segments
    for i in range(segments):
        x0 = 10 + i * seg_w
        on = i < lit
        colour = (90, 200, 110, 255) if i < 20 else (235, 190, 60, 255) if i < 26 else (230, 70, 60, 255)
        if not on:
            colour = palette.mix(colour, (20, 20, 22, 255), 0.8)
        c.rect(x0 + 1, h * 0.35, x0 + seg_w - 1, h * 0.65, fill=colour)
    return c.result()


def meter_strip(w=295, h=165, frames=layout.METER_FRAMES):
    return vertical_strip([meter_frame(w, h, i / (frames - 1)) for i in range(frames)])


def spare_strip():
    return meter_strip(251, 142, 60)
