"""PNG encoding with fixed options, plus small drawing helpers shared by the pictures.

Every picture goes through `png_bytes`, so all files share one encoder setup:
8 bits per channel, non-interlaced, no text, time or physical-size chunks.
The output depends only on the pixels (and on the system zlib).
"""

import io
import struct
import zlib

from PIL import Image, ImageDraw, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"

# PNG colour type per Pillow mode
COLOUR_TYPES = {"L": 0, "RGB": 2, "LA": 4, "RGBA": 6}


def png_bytes(image):
    if image.mode not in COLOUR_TYPES:
        raise ValueError("unsupported picture mode %s" % image.mode)
    buf = io.BytesIO()
    image.save(buf, format="PNG", optimize=False, compress_level=9)
    return buf.getvalue()


def png_header(data):
    """(width, height, bit depth, colour type, interlace) from a PNG's IHDR chunk."""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG file")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", data[16:29])
    return width, height, depth, colour, interlace


def png_chunk_types(data):
    pos, types = 8, []
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        types.append(data[pos + 4 : pos + 8].decode("latin-1"))
        crc = struct.unpack(">I", data[pos + 8 + length : pos + 12 + length])[0]
        if zlib.crc32(data[pos + 4 : pos + 8 + length]) & 0xFFFFFFFF != crc:
            raise ValueError("bad CRC in chunk %s" % types[-1])
        pos += 12 + length
    return types


_font_cache = {}


def font(size, bold=False, condensed=False, mono=False):
    """A DejaVu font at a pixel size."""
    if mono:
        name = "DejaVuSansMono-Bold.ttf" if bold else "DejaVuSansMono.ttf"
    elif condensed:
        name = "DejaVuSansCondensed-Bold.ttf" if bold else "DejaVuSansCondensed.ttf"
    else:
        name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    key = (name, int(round(size)))
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(FONT_DIR + name, key[1])
    return _font_cache[key]


class Canvas:
    """An RGBA drawing surface at `scale` times the final size, reduced with LANCZOS.

    Drawing calls take final-size coordinates; the canvas scales them, so
    callers never think about supersampling.
    """

    def __init__(self, width, height, scale=4, background=(0, 0, 0, 0)):
        self.width, self.height, self.scale = width, height, scale
        self.image = Image.new("RGBA", (width * scale, height * scale), background)
        self.draw = ImageDraw.Draw(self.image)

    def s(self, v):
        return v * self.scale

    def box(self, x0, y0, x1, y1):
        k = self.scale
        return [x0 * k, y0 * k, x1 * k, y1 * k]

    def ellipse(self, cx, cy, r, fill=None, outline=None, width=1.0):
        self.draw.ellipse(self.box(cx - r, cy - r, cx + r, cy + r), fill=fill,
                          outline=outline, width=max(1, int(round(width * self.scale))))

    def line(self, points, fill, width=1.0):
        k = self.scale
        self.draw.line([(x * k, y * k) for x, y in points], fill=fill,
                       width=max(1, int(round(width * k))))

    def polygon(self, points, fill=None, outline=None):
        k = self.scale
        self.draw.polygon([(x * k, y * k) for x, y in points], fill=fill, outline=outline)

    def rounded(self, x0, y0, x1, y1, radius, fill=None, outline=None, width=1.0):
        self.draw.rounded_rectangle(self.box(x0, y0, x1, y1), radius=radius * self.scale,
                                    fill=fill, outline=outline,
                                    width=max(1, int(round(width * self.scale))))

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=1.0):
        self.draw.rectangle(self.box(x0, y0, x1, y1), fill=fill, outline=outline,
                            width=max(1, int(round(width * self.scale))))

    def text(self, x, y, text, size, fill, anchor="mm", bold=False, condensed=False):
        self.draw.text((x * self.scale, y * self.scale), text, fill=fill,
                       font=font(size * self.scale, bold=bold, condensed=condensed),
                       anchor=anchor)

    def arc(self, cx, cy, r, start_deg, end_deg, fill, width=1.0):
        """Arc in PIL degrees (0 = 3 o'clock, clockwise)."""
        self.draw.arc(self.box(cx - r, cy - r, cx + r, cy + r), start_deg, end_deg, fill=fill,
                      width=max(1, int(round(width * self.scale))))

    def paste(self, layer):
        """Alpha-composite another full-resolution RGBA layer on top."""
        self.image.alpha_composite(layer)
        self.draw = ImageDraw.Draw(self.image)

    def layer(self):
        return Image.new("RGBA", self.image.size, (0, 0, 0, 0))

    def result(self, out=1):
        """The picture at `out` times its final size (2 for the double-resolution set)."""
        if self.scale == out:
            return self.image.copy()
        return self.image.resize((self.width * out, self.height * out), Image.LANCZOS)


def overlay(image, paint):
    """Blend drawing onto an RGBA image: `paint(draw)` draws on a clear layer that is then composited.

    Pillow's ImageDraw replaces RGBA pixels instead of blending them, so any
    translucent stroke on an existing picture goes through here.
    """
    layer = Image.new("RGBA", image.size, (0, 0, 0, 0))
    paint(ImageDraw.Draw(layer))
    image.alpha_composite(layer)


def vertical_strip(frames):
    """Stack equal frames into one vertical filmstrip, frame 0 on top."""
    w, h = frames[0].size
    strip = Image.new(frames[0].mode, (w, h * len(frames)))
    for i, frame in enumerate(frames):
        if frame.size != (w, h):
            raise ValueError("frame %d has size %s, expected %s" % (i, frame.size, (w, h)))
        strip.paste(frame, (0, i * h))
    return strip


def text_width(text, size, bold=False, condensed=False, tracking=0.0):
    """Advance width of a text at a pixel size, plus `tracking` pixels between letters."""
    f = font(size, bold=bold, condensed=condensed)
    return f.getlength(text) + tracking * max(0, len(text) - 1)


def draw_tracked(draw, x, y, text, size, fill, bold=False, condensed=False, tracking=0.0):
    """Letter-spaced text centred on (x, y); all values in the draw surface's pixels."""
    f = font(size, bold=bold, condensed=condensed)
    total = text_width(text, size, bold, condensed, tracking)
    pen = x - total / 2.0
    for ch in text:
        draw.text((pen, y), ch, fill=fill, font=f, anchor="lm")
        pen += f.getlength(ch) + tracking
