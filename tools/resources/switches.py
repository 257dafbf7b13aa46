"""The switches: a bezelled push button with a lamp window.

The background prints every switch unlit; each switch picture (RGB, exact
bounds) is the same switch lit, laid over the same piece of panel, so turning
a switch on changes nothing but the lamp.
"""

from PIL import Image, ImageDraw, ImageFilter

import palette
import surface
from png_art import overlay

SCALE = 4


def _lamp_box(sw):
    """Lamp window inside the button, in switch coordinates."""
    mx = max(10.0, sw.w * 0.24)
    my = max(9.0, sw.h * 0.32)
    return mx, my, sw.w - mx, sw.h - my


def switch_layer(sw, lit, out=1):
    """The switch at `out` times its own size (RGBA, transparent outside the bezel)."""
    k = SCALE
    w, h = sw.w * k, sw.h * k
    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    accent = palette.accent(sw.column)

    # recess in the panel (dark, lit edge at the lower right) and the button body
    d.rounded_rectangle([0.5 * k, 0.5 * k, w - 0.5 * k, h - 0.5 * k], radius=6 * k, fill=(74, 76, 80, 255))
    d.rounded_rectangle([0.5 * k, 0.5 * k, w - 1.5 * k, h - 1.5 * k], radius=6 * k, fill=(8, 8, 9, 255))
    body = surface.radial_gradient((w, h), w * 0.25, h * 0.1, max(w, h) * 1.1,
                                   (78, 80, 85, 255), (34, 35, 38, 255))
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle([2.5 * k, 2.5 * k, w - 3.0 * k, h - 3.0 * k], radius=4.5 * k, fill=255)
    body.putalpha(mask)
    layer.alpha_composite(body)
    d = ImageDraw.Draw(layer)
    d.rounded_rectangle([2.5 * k, 2.5 * k, w - 3.0 * k, h - 3.0 * k], radius=4.5 * k,
                        outline=(104, 106, 112, 255), width=k)

    x0, y0, x1, y1 = _lamp_box(sw)
    box = [x0 * k, y0 * k, x1 * k, y1 * k]
    lamp_mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(lamp_mask).rounded_rectangle(box, radius=2 * k, fill=255)
    if lit:
        glow = surface.tinted(lamp_mask, accent[:3] + (200,), blur=3.0 * k)
        body_only = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        body_only.paste(glow, (0, 0), mask)
        layer.alpha_composite(body_only)
        hot = palette.mix(accent, (255, 255, 255, 255), 0.55)
        lamp = surface.radial_gradient((w, h), (x0 + x1) * k / 2, (y0 + y1) * k / 2,
                                       (x1 - x0) * k * 0.6, hot, accent)
    else:
        dark = palette.mix(accent, (12, 12, 13, 255), 0.78)
        lamp = surface.radial_gradient((w, h), (x0 + x1) * k / 2, y0 * k, (x1 - x0) * k * 0.7,
                                       palette.mix(dark, (90, 90, 92, 255), 0.25), dark)
    lamp.putalpha(lamp_mask)
    layer.alpha_composite(lamp)
    d = ImageDraw.Draw(layer)
    d.rounded_rectangle([box[0] - k, box[1] - k, box[2] + k, box[3] + k], radius=3 * k,
                        outline=(12, 12, 13, 255), width=k)
    # glass highlight on the upper edge of the lamp
    overlay(layer, lambda d: d.line([(box[0] + 2 * k, box[1] + 1.2 * k), (box[2] - 2 * k, box[1] + 1.2 * k)],
                                    fill=(255, 255, 255, 70 if lit else 40), width=k))
    return layer.resize((sw.w * out, sw.h * out), Image.LANCZOS)


def lit_picture(sw, bare_panel, out=1):
    """The switch lit over the bare panel (the panel before switches are printed, drawn at the same
    `out`), as RGB."""
    base = bare_panel.crop((sw.x * out, sw.y * out, (sw.x + sw.w) * out, (sw.y + sw.h) * out)).convert("RGBA")
    base.alpha_composite(switch_layer(sw, lit=True, out=out))
    return base.convert("RGB")
