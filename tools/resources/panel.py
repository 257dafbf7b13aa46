"""The 1844 x 484 panel background.

Layers, bottom to top: the matte face, engraved section outlines with their
titles, the meter window, a recessed well at each knob's bounds with its
printed scale and name, the switch labels, and finally the unlit switches.
The switch pictures are cut from the panel before the switches are printed
(`bare_panel`), so a lit switch sits on exactly the same ground.
"""

import math

from PIL import Image, ImageDraw

import layout
import palette
import scales
import surface
from png_art import draw_tracked, font
from switches import switch_layer

SCALE = 2  # supersampling of the line art and print

# Section outlines (x0, x1) per column, across the panel height
SECTIONS = [(150, 338), (342, 524), (528, 710), (714, 1126), (1130, 1312), (1316, 1498), (1502, 1694)]
SECTION_Y = (8, 476)

LABEL_SIZE = 9.5
NAME_SIZE = 10.5
TITLE_SIZE = 11.0

SWITCH_LABELS = {"Button1": "LP/HP Q", "Button4": "FLTR", "Button5": "EQ"}


def _engraved_rect(d, x0, y0, x1, y1, radius):
    k = SCALE
    d.rounded_rectangle([(x0 + 1) * k, (y0 + 1) * k, (x1 + 1) * k, (y1 + 1) * k], radius=radius * k,
                        outline=palette.ENGRAVE_LIGHT, width=k)
    d.rounded_rectangle([x0 * k, y0 * k, x1 * k, y1 * k], radius=radius * k,
                        outline=palette.ENGRAVE_DARK, width=k)


def _section_titles(d):
    k = SCALE
    for (x0, x1), title, column in zip(SECTIONS, layout.COLUMN_TITLES, range(7)):
        if not title:
            continue
        cx = (x0 + x1) / 2.0
        accent = palette.accent(column)
        draw_tracked(d, cx * k, 24 * k, title, TITLE_SIZE * k, accent, bold=True, condensed=True,
                     tracking=1.6 * k)
        half = (len(title) * 4.2 + 16)
        for sign in (-1, 1):
            xa = cx + sign * half
            xb = cx + sign * (half + 18)
            d.line([(xa * k, 24 * k), (xb * k, 24 * k)], fill=palette.mix(accent, palette.PANEL, 0.4), width=k)


def _meter_window(image):
    k = SCALE
    d = ImageDraw.Draw(image)
    x, y, w, h = layout.METER_BOUNDS
    d.rounded_rectangle([(x - 4) * k, (y - 4) * k, (x + w + 4) * k, (y + h + 4) * k], radius=6 * k,
                        fill=(70, 72, 76, 255))
    d.rounded_rectangle([(x - 4) * k, (y - 4) * k, (x + w + 3) * k, (y + h + 3) * k], radius=6 * k,
                        fill=(10, 10, 11, 255))
    d.rectangle([x * k, y * k, (x + w) * k - 1, (y + h) * k - 1], fill=(20, 19, 17, 255))


def _well(image, knob):
    """A recessed disc filling the knob's bounds: dark, shaded from the top left."""
    k = SCALE
    cx, cy = layout.knob_centre(knob)
    radii = layout.knob_radii(knob)
    r = radii.well
    box = [(cx - r) * k, (cy - r) * k, (cx + r) * k, (cy + r) * k]
    d = ImageDraw.Draw(image)
    d.ellipse([box[0] + k, box[1] + k, box[2] + k, box[3] + k], fill=(70, 72, 76, 255))  # lit lower edge
    # shade a local square only, then paste it through the disc mask
    ox, oy = int(box[0]) - 2, int(box[1]) - 2
    size = (int(box[2]) - ox + 3, int(box[3]) - oy + 3)
    local = [box[0] - ox, box[1] - oy, box[2] - ox, box[3] - oy]
    mask = Image.new("L", size, 0)
    ImageDraw.Draw(mask).ellipse(local, fill=255)
    shade = surface.radial_gradient(size, (cx + 0.25 * r) * k - ox, (cy + 0.35 * r) * k - oy, 1.4 * r * k,
                                    (30, 31, 33, 255), (9, 9, 10, 255))
    image.paste(shade, (ox, oy), mask)


def _label_box(x, y, w, h, pad=1.5):
    return (x - w / 2 - pad, y - h / 2 - pad, x + w / 2 + pad, y + h / 2 + pad)


def _overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def _knob_scale(d, knob):
    """Ticks on the well and the printed values around it, plus the knob's name."""
    k = SCALE
    cx, cy = layout.knob_centre(knob)
    radii = layout.knob_radii(knob)
    labelled, minors = scales.scale_for(knob)

    for v in minors:
        a = layout.angle_at(layout.position_of(knob, v))
        p0 = layout.point_at(cx, cy, radii.tick_inner, a)
        p1 = layout.point_at(cx, cy, radii.tick_minor, a)
        d.line([(p0[0] * k, p0[1] * k), (p1[0] * k, p1[1] * k)], fill=palette.PRINT_DIM, width=k)
    for v in labelled:
        a = layout.angle_at(layout.position_of(knob, v))
        p0 = layout.point_at(cx, cy, radii.tick_inner, a)
        p1 = layout.point_at(cx, cy, radii.tick_major, a)
        d.line([(p0[0] * k, p0[1] * k), (p1[0] * k, p1[1] * k)], fill=palette.PRINT, width=int(1.6 * k))

    # the knob's name under the well, in the gap between the scale's ends
    name_y = cy + radii.well + 12.0
    nf = font(NAME_SIZE * k, bold=True, condensed=True)
    tracking = 1.0
    name_w = (nf.getlength(knob.label) / k) + tracking * (len(knob.label) - 1)
    draw_tracked(d, cx * k, name_y * k, knob.label, NAME_SIZE * k, palette.PRINT, bold=True,
                 condensed=True, tracking=tracking * k)
    name_box = _label_box(cx, name_y, name_w, NAME_SIZE * 0.75)

    # the two ends are always printed; the rest only where they find room
    placed = []
    lf = font(LABEL_SIZE * k, condensed=True)
    for i, v in enumerate(labelled):
        if i == 2:
            placed.append(name_box)
        text = scales.format_value(v, knob.unit)
        a = layout.angle_at(layout.position_of(knob, v))
        left, top, right, bottom = lf.getbbox(text, anchor="mm")
        tw, th = (right - left) / k, (bottom - top) / k
        extent = abs(math.sin(a)) * tw / 2 + abs(math.cos(a)) * th / 2
        x, y = layout.point_at(cx, cy, radii.well + 2.0 + extent, a)
        box = _label_box(x, y, tw, th)
        if i >= 2 and any(_overlaps(box, other) for other in placed):
            continue
        placed.append(box)
        d.text((x * k, y * k), text, fill=palette.PRINT, font=lf, anchor="mm")


def _switch_label(d, sw):
    k = SCALE
    text = SWITCH_LABELS.get(sw.name, "Q")
    draw_tracked(d, (sw.x + sw.w / 2.0) * k, (sw.y - 8) * k, text, 9.5 * k, palette.PRINT, bold=True,
                 condensed=True, tracking=1.0 * k)


def _wordmark(d):
    k = SCALE
    x = (layout.SWITCHES[3].x + layout.SWITCHES[3].w + layout.SWITCHES[4].x) / 2.0
    draw_tracked(d, x * k, 262 * k, "ZERVAL", 24 * k, palette.PRINT, bold=True, tracking=5 * k)
    draw_tracked(d, x * k, 284 * k, "CONSOLE EQUALISER", 8 * k, palette.PRINT_DIM, condensed=True,
                 tracking=2.2 * k)


def bare_panel(out=1):
    """The panel with everything but the switches, at `out` times its size."""
    w, h = layout.PANEL_SIZE
    face = surface.matte(w * SCALE, h * SCALE, palette.PANEL[:3], top_lift=8.0, grain=7.0, seed=7)
    d = ImageDraw.Draw(face)
    for x0, x1 in SECTIONS:
        _engraved_rect(d, x0, SECTION_Y[0], x1, SECTION_Y[1], 10)
    _section_titles(d)
    _meter_window(face)
    for knob in layout.KNOBS:
        _well(face, knob)
    d = ImageDraw.Draw(face)
    for knob in layout.KNOBS:
        _knob_scale(d, knob)
    for sw in layout.SWITCHES:
        _switch_label(d, sw)
    _wordmark(d)
    if face.size == (w * out, h * out):
        return face
    return face.resize((w * out, h * out), Image.LANCZOS)


def panel_picture(bare=None, out=1):
    image = (bare or bare_panel(out)).copy()
    for sw in layout.SWITCHES:
        image.alpha_composite(switch_layer(sw, lit=False, out=out), (sw.x * out, sw.y * out))
    return image


_cache = {}


def bare_panel_cached(out=1):
    if ("bare", out) not in _cache:
        _cache[("bare", out)] = bare_panel(out)
    return _cache[("bare", out)]


def panel_picture_cached(out=1):
    """The panel picture, drawn once per run and size."""
    if ("panel", out) not in _cache:
        _cache[("panel", out)] = panel_picture(bare_panel_cached(out), out)
    return _cache[("panel", out)]
