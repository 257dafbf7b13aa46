"""Knob filmstrips: 60 frames per knob, drawn at the knob's exact bounds."""

import math

from PIL import Image

import layout
import palette
from png_art import Canvas, vertical_strip


def knob_radius(knob):
    return min(knob.w, knob.h) * 0.5 - 3.0


def draw_frame(knob, position):
    c = Canvas(knob.w, knob.h, scale=4)
    cx, cy = knob.w / 2.0, knob.h / 2.0
    r = knob_radius(knob)
    c.ellipse(cx, cy, r, fill=(60, 62, 66, 255))
    c.ellipse(cx, cy, r * 0.8, fill=(82, 84, 88, 255))
    a = layout.angle_at(position)
    dx, dy = math.sin(a), -math.cos(a)
    c.line([(cx + dx * r * 0.25, cy + dy * r * 0.25), (cx + dx * r * 0.92, cy + dy * r * 0.92)],
           fill=palette.accent(knob.column), width=3.0)
    return c.result()


def knob_strip(knob):
    frames = [draw_frame(knob, layout.frame_position(k)) for k in range(layout.KNOB_FRAMES)]
    return vertical_strip(frames)
