"""Knob filmstrips: 60 frames per knob, drawn at the knob's exact bounds.

A knob is a dark knurled skirt with a machined aluminium cap and a bright
pointer line in the column's accent colour, with a soft shadow to the lower
right (light from the top left). The light-dependent parts (shadow, cap sheen)
stay still; the knurling and the pointer turn with the knob.
"""

import math

from PIL import Image, ImageDraw

import layout
import palette
import surface
from png_art import overlay, vertical_strip

SCALE = 4  # supersampling factor
KNURL_COUNT = 36


def _static_layer(knob):
    """Shadow, skirt body and cap of a knob at SCALE times its size."""
    w, h = knob.w * SCALE, knob.h * SCALE
    cx, cy = w / 2.0, h / 2.0
    radii = layout.knob_radii(knob)
    rs, rc = radii.skirt * SCALE, radii.cap * SCALE

    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).ellipse([cx - rs, cy - rs, cx + rs, cy + rs], fill=255)
    layer.alpha_composite(surface.soft_shadow(mask, (2.2 * SCALE, 3.2 * SCALE), 2.6 * SCALE, 0.75))

    skirt = surface.radial_gradient((w, h), cx - 0.35 * rs, cy - 0.45 * rs, 1.7 * rs,
                                    (70, 72, 76, 255), (18, 18, 20, 255))
    skirt.putalpha(mask)
    layer.alpha_composite(skirt)
    # a thin bright rim on the lit side and a dark edge on the far side
    def rims(d):
        d.arc([cx - rs, cy - rs, cx + rs, cy + rs], 160, 290, fill=(120, 122, 128, 200), width=SCALE)
        d.arc([cx - rs, cy - rs, cx + rs, cy + rs], 340, 110, fill=(8, 8, 9, 220), width=SCALE)

    overlay(layer, rims)

    # cap: a bevel ring, then the machined face
    bevel = surface.radial_gradient((w, h), cx + 0.4 * rc, cy + 0.5 * rc, 2.0 * rc,
                                    (40, 41, 44, 255), (190, 192, 196, 255))
    bevel_mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(bevel_mask).ellipse([cx - rc, cy - rc, cx + rc, cy + rc], fill=255)
    bevel.putalpha(bevel_mask)
    layer.alpha_composite(bevel)
    face_r = rc - 1.6 * SCALE
    layer.alpha_composite(surface.machined_disc((w, h), cx, cy, face_r, (150, 152, 157)))
    return layer


def _draw_moving(layer, knob, position):
    """Knurling and pointer for one knob position, drawn onto a copy of the static layer."""
    d = ImageDraw.Draw(layer)
    w, h = layer.size
    cx, cy = w / 2.0, h / 2.0
    radii = layout.knob_radii(knob)
    rs, rc = radii.skirt * SCALE, radii.cap * SCALE
    angle = layout.angle_at(position)

    for i in range(KNURL_COUNT):
        a = angle + 2.0 * math.pi * (i + 0.5) / KNURL_COUNT
        # grooves facing the light read brighter
        lit = 0.5 + 0.5 * math.cos(a + math.pi / 4.0)
        groove = palette.mix((6, 6, 7), (44, 45, 48), 0.35 * lit) + (255,)
        p0 = layout.point_at(cx, cy, rc + 2.0 * SCALE, a)
        p1 = layout.point_at(cx, cy, rs - 0.8 * SCALE, a)
        d.line([p0, p1], fill=groove, width=int(1.1 * SCALE))

    accent = palette.accent(knob.column)
    bright = palette.mix(accent, (255, 255, 255, 255), 0.45)
    p_in = layout.point_at(cx, cy, 0.30 * rs, angle)
    p_cap = layout.point_at(cx, cy, rc - 1.0 * SCALE, angle)
    p_out = layout.point_at(cx, cy, rs - 1.0 * SCALE, angle)
    # engraved groove on the cap with the bright fill inside it
    d.line([p_in, p_cap], fill=(30, 30, 32, 255), width=int(4.2 * SCALE))
    d.line([p_in, p_cap], fill=bright, width=int(2.4 * SCALE))
    # the pointer carried on over the skirt in the pure accent colour
    d.line([p_cap, p_out], fill=accent, width=int(3.0 * SCALE))
    r_dot = 1.2 * SCALE
    for p in (p_in, p_out):
        d.ellipse([p[0] - r_dot, p[1] - r_dot, p[0] + r_dot, p[1] + r_dot],
                  fill=bright if p is p_in else accent)


def draw_frame(knob, position, static=None, out=1):
    """One frame at `out` times the knob's size (2 for the double-resolution set)."""
    if static is None:
        static = _static_layer(knob)
    layer = static.copy()
    _draw_moving(layer, knob, position)
    return layer.resize((knob.w * out, knob.h * out), Image.LANCZOS)


def knob_strip(knob, out=1):
    static = _static_layer(knob)
    frames = [draw_frame(knob, layout.frame_position(k), static, out) for k in range(layout.KNOB_FRAMES)]
    return vertical_strip(frames)
