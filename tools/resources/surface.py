"""Surface finishes built with numpy: matte grain, gradients, machined metal, soft shadows.

All noise comes from an integer hash of the pixel coordinates, so it is the
same on every machine and every numpy version.
"""

import numpy as np
from PIL import Image, ImageFilter


def hash_noise(width, height, seed):
    """Uniform values in [0, 1) per pixel from a coordinate hash (no random generator)."""
    y, x = np.mgrid[0:height, 0:width].astype(np.uint32)
    salt = np.uint32((seed * 2246822519) & 0xFFFFFFFF)
    h = x * np.uint32(374761393) + y * np.uint32(668265263) + salt
    h = (h ^ (h >> np.uint32(13))) * np.uint32(1274126177)
    h = h ^ (h >> np.uint32(16))
    return (h & np.uint32(0xFFFFFF)).astype(np.float64) / float(1 << 24)


def matte(width, height, base, top_lift=6.0, grain=5.0, seed=1):
    """An opaque RGBA matte face: vertical light falloff plus fine soft grain."""
    yy = np.linspace(1.0, 0.0, height)[:, None]
    xx = np.linspace(1.0, 0.0, width)[None, :]
    light = top_lift * (0.75 * yy + 0.25 * xx)
    noise = hash_noise(width, height, seed)
    noise_img = Image.fromarray((noise * 255).astype(np.uint8), "L").filter(ImageFilter.GaussianBlur(0.8))
    noise = np.asarray(noise_img, dtype=np.float64) / 255.0 - 0.5
    rgb = np.empty((height, width, 4), dtype=np.float64)
    for i in range(3):
        rgb[:, :, i] = base[i] + light + grain * noise
    rgb[:, :, 3] = 255
    return Image.fromarray(np.clip(np.round(rgb), 0, 255).astype(np.uint8), "RGBA")


def machined_disc(size, cx, cy, radius, base, spread=40.0, light_deg=-45.0):
    """RGBA disc with a conical 'machined aluminium' sheen and top-left light.

    `size` is (width, height) of the layer; angles in degrees, 0 = 3 o'clock,
    measured clockwise (image y down).
    """
    w, h = size
    y, x = np.mgrid[0:h, 0:w].astype(np.float64)
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    r = np.hypot(dx, dy)
    theta = np.arctan2(dy, dx)
    phi = np.radians(light_deg)
    sheen = spread * np.cos(2.0 * (theta - phi)) * 0.6 + spread * 0.4 * np.cos(theta - phi)
    fine = 2.5 * np.sin(r * 1.9)  # concentric turning marks
    shade = -12.0 * (r / radius) ** 3
    value = np.stack([base[i] + sheen + fine + shade for i in range(3)], axis=-1)
    alpha = np.clip(radius - r + 0.5, 0.0, 1.0) * 255.0
    out = np.concatenate([value, alpha[:, :, None]], axis=-1)
    return Image.fromarray(np.clip(np.round(out), 0, 255).astype(np.uint8), "RGBA")


def radial_gradient(size, cx, cy, radius, inner, outer):
    """RGBA radial blend from `inner` at the centre to `outer` at `radius` and beyond."""
    w, h = size
    y, x = np.mgrid[0:h, 0:w].astype(np.float64)
    t = np.clip(np.hypot(x + 0.5 - cx, y + 0.5 - cy) / radius, 0.0, 1.0)[:, :, None]
    inner = np.asarray(inner, dtype=np.float64)
    outer = np.asarray(outer, dtype=np.float64)
    out = inner + (outer - inner) * t
    return Image.fromarray(np.clip(np.round(out), 0, 255).astype(np.uint8), "RGBA")


def soft_shadow(mask, offset, blur, opacity):
    """A black RGBA shadow from an L mask, shifted by `offset` and blurred."""
    shifted = Image.new("L", mask.size, 0)
    shifted.paste(mask, (int(round(offset[0])), int(round(offset[1]))))
    blurred = shifted.filter(ImageFilter.GaussianBlur(blur))
    alpha = np.asarray(blurred, dtype=np.float64) * opacity
    out = np.zeros(mask.size[::-1] + (4,), dtype=np.uint8)
    out[:, :, 3] = np.clip(np.round(alpha), 0, 255).astype(np.uint8)
    return Image.fromarray(out, "RGBA")


def tinted(mask, colour, blur=0.0):
    """An RGBA layer of one colour whose alpha is the (optionally blurred) mask times colour alpha."""
    if blur > 0:
        mask = mask.filter(ImageFilter.GaussianBlur(blur))
    a = np.asarray(mask, dtype=np.float64) * (colour[3] / 255.0 if len(colour) > 3 else 1.0)
    out = np.zeros(mask.size[::-1] + (4,), dtype=np.uint8)
    out[:, :, :3] = colour[:3]
    out[:, :, 3] = np.clip(np.round(a), 0, 255).astype(np.uint8)
    return Image.fromarray(out, "RGBA")


def vertical_gradient(size, top, bottom):
    """RGBA blend from `top` (first row) to `bottom` (last row); every row is one colour."""
    w, h = size
    t = np.linspace(0.0, 1.0, h)[:, None, None]
    top = np.asarray(top, dtype=np.float64)
    bottom = np.asarray(bottom, dtype=np.float64)
    out = np.broadcast_to(top + (bottom - top) * t, (h, w, 4))
    return Image.fromarray(np.clip(np.round(out), 0, 255).astype(np.uint8), "RGBA")
