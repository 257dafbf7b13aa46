"""Level meter filmstrips: a needle VU on a warm backlit face.

The editor shows frame round(60 * (0.3 * peak) ** 0.25) for a linear peak, so
the scale is printed where each dB value's frame puts the needle: frame f turns
the needle to f / 59 of its sweep (frame 0 at rest, frame 59 at the end stop).
zervalmeter.png is the strip the editor shows; meterzerval.png is a smaller
spare strip of the same design.
"""

import math

from PIL import Image, ImageDraw

import layout
import palette
import surface
from png_art import font, overlay, vertical_strip

SCALE = 3
SWEEP_DEG = 48.0  # needle travel either side of vertical

DB_LABELS = [-40, -20, -10, -6, -3, 0, 3, 6, -30, 9]  # printed in this priority
DB_MINOR = [-35, -25, -15, -8, -5, -4, -2, -1, 1, 2, 4, 5, 7, 8]
RED_FROM_DB = 0.0


def frame_of_db(db, frames=layout.METER_FRAMES):
    """The (fractional) frame the meter shows for a peak at `db` dBFS."""
    return frames * (0.3 * 10.0 ** (db / 20.0)) ** 0.25


def needle_fraction(frame, frames=layout.METER_FRAMES):
    return min(max(frame / float(frames - 1), 0.0), 1.0)


class Geometry:
    """Pivot, radii and angles of one meter size (all at final scale)."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.pivot = (w / 2.0, h * 1.18)
        self.scale_r = h * 0.86
        self.needle_r = h * 0.99

    def angle(self, fraction):
        """Needle angle in radians from vertical, negative to the left."""
        return math.radians(-SWEEP_DEG + 2.0 * SWEEP_DEG * fraction)

    def point(self, radius, fraction):
        a = self.angle(fraction)
        return self.pivot[0] + radius * math.sin(a), self.pivot[1] - radius * math.cos(a)


def _face(w, h):
    """Static meter face at SCALE times the frame size."""
    k = SCALE
    g = Geometry(w, h)
    W, H = w * k, h * k
    img = Image.new("RGBA", (W, H), (14, 14, 15, 255))
    d = ImageDraw.Draw(img)

    # bezel and the warm, backlit face
    bezel = 5.0
    d.rounded_rectangle([0, 0, W - 1, H - 1], radius=7 * k, fill=(52, 53, 56, 255))
    d.rounded_rectangle([1.5 * k, 1.5 * k, W - 1.5 * k, H - 1.5 * k], radius=6 * k, fill=(24, 24, 26, 255))
    face_box = [bezel * k, bezel * k, W - bezel * k, H - bezel * k]
    # rows of one colour keep the 60 frames small in PNG
    face = surface.vertical_gradient((W, H), (244, 222, 168, 255), (214, 182, 120, 255))
    mask = Image.new("L", (W, H), 0)
    ImageDraw.Draw(mask).rounded_rectangle(face_box, radius=4 * k, fill=255)
    img.paste(face, (0, 0), mask)
    d = ImageDraw.Draw(img)

    ink = (40, 32, 24, 255)
    red = (190, 40, 30, 255)
    cx, cy = g.pivot[0] * k, g.pivot[1] * k

    def frac(db):
        return needle_fraction(frame_of_db(db))

    # main arc, with the red zone drawn thicker above RED_FROM_DB
    r = g.scale_r * k
    a0 = math.degrees(g.angle(0.0)) - 90.0
    a_red = math.degrees(g.angle(frac(RED_FROM_DB))) - 90.0
    a1 = math.degrees(g.angle(1.0)) - 90.0
    box = [cx - r, cy - r, cx + r, cy + r]
    d.arc(box, a0, a_red, fill=ink, width=int(1.4 * k))
    rr = r + 2.0 * k
    d.arc([cx - rr, cy - rr, cx + rr, cy + rr], a_red, a1, fill=red, width=int(5.0 * k))

    for db in DB_MINOR:
        f = frac(db)
        if f >= 1.0:
            continue
        p0, p1 = g.point(g.scale_r, f), g.point(g.scale_r + 5.0, f)
        d.line([(p0[0] * k, p0[1] * k), (p1[0] * k, p1[1] * k)], fill=red if db > RED_FROM_DB else ink,
               width=int(1.0 * k))
    label_font = font(10 * k * h / 165.0, condensed=True, bold=True)
    placed = []
    for db in DB_LABELS:
        f = frac(db)
        if f >= 1.0:
            continue
        colour = red if db > RED_FROM_DB else ink
        p0, p1 = g.point(g.scale_r, f), g.point(g.scale_r + 9.0, f)
        d.line([(p0[0] * k, p0[1] * k), (p1[0] * k, p1[1] * k)], fill=colour, width=int(1.6 * k))
        text = ("+%d" % db if db > 0 else "%d" % db).replace("-", "\u2212")
        x, y = g.point(g.scale_r + 9.0 + 10.0 * h / 165.0, f)
        left, top, right, bottom = label_font.getbbox(text, anchor="mm")
        bx = (x * k + left - 2 * k, y * k + top, x * k + right + 2 * k, y * k + bottom)
        if any(bx[0] < o[2] and o[0] < bx[2] and bx[1] < o[3] and o[1] < bx[3] for o in placed):
            continue
        placed.append(bx)
        d.text((x * k, y * k), text, fill=colour, font=label_font, anchor="mm")

    # legend and maker's mark
    d.text((W / 2.0, H * 0.50), "dB", fill=ink, font=font(15 * k * h / 165.0, bold=True), anchor="mm")
    d.text((W / 2.0, H * 0.64), "PEAK LEVEL", fill=(90, 74, 52, 255),
           font=font(8 * k * h / 165.0, condensed=True), anchor="mm")
    d.text((face_box[0] + 8 * k, face_box[3] - 6 * k), "ZERVAL", fill=(110, 90, 60, 255),
           font=font(8 * k * h / 165.0, bold=True, condensed=True), anchor="ls")

    return img, g


def _housing(img, g):
    """The pivot housing at the bottom centre, drawn over the needle's root."""
    k = SCALE
    d = ImageDraw.Draw(img)
    cx = g.pivot[0] * k
    bottom = (g.h - 5.0) * k
    hr = g.h * 0.26 * k
    box = [cx - hr, bottom - hr * 0.62, cx + hr, bottom + hr * 1.38]
    d.pieslice(box, 180, 360, fill=(30, 30, 32, 255))
    d.arc(box, 200, 340, fill=(70, 70, 74, 255), width=k)


def _needle(img, g, fraction):
    k = SCALE
    base = g.point(g.h * 0.30, fraction)
    tip = g.point(g.needle_r, fraction)
    shadow = [(base[0] * k + 1.5 * k, base[1] * k + 2 * k), (tip[0] * k + 1.5 * k, tip[1] * k + 2 * k)]
    overlay(img, lambda d: d.line(shadow, fill=(90, 60, 20, 50), width=int(2.4 * k)))
    ImageDraw.Draw(img).line([(base[0] * k, base[1] * k), (tip[0] * k, tip[1] * k)], fill=(24, 20, 18, 255),
                             width=int(1.6 * k))


def _glass(img):
    """A faint reflection across the upper part of the window."""
    W, H = img.size
    k = SCALE
    overlay(img, lambda d: d.polygon([(6 * k, 6 * k), (W * 0.62, 6 * k), (W * 0.38, H * 0.42), (6 * k, H * 0.42)],
                                     fill=(255, 255, 255, 22)))


def meter_frame(w, h, frame, face=None, out=1):
    """One frame at `out` times w x h (2 for the double-resolution set)."""
    if face is None:
        face = _face(w, h)
    base, g = face
    img = base.copy()
    _needle(img, g, needle_fraction(frame))
    _housing(img, g)
    _glass(img)
    return img.resize((w * out, h * out), Image.LANCZOS)


def meter_strip(w=295, h=165, frames=layout.METER_FRAMES, out=1):
    face = _face(w, h)
    return vertical_strip([meter_frame(w, h, i, face, out) for i in range(frames)])


def spare_strip():
    return meter_strip(251, 142, 60)
