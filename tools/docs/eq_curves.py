#!/usr/bin/env python3
"""Draws docs/oversampling-eq-curve.svg: the EQ curve of the loud test setting (five bands at
+12 dB, peak 3 at 9 kHz, high shelf at 8 kHz) at 44.1 kHz, as Off and 2x/4x run it (the same
curve: each band runs its base-rate design per phase) and as a fresh design at 88.2 kHz would
draw it. Deterministic: the same input gives the same file."""

import math
import sys

import numpy as np

RATE = 44100.0
BANDS = [  # shape, Hz, Q, dB
    ("lowshelf", 500.0, 0.5, 12.0),
    ("peak", 500.0, 0.5, 12.0),
    ("peak", 500.0, 0.5, 12.0),
    ("peak", 9000.0, 0.5, 12.0),
    ("highshelf", 8000.0, 0.5, 12.0),
]


def design(shape, hz, q, db, rate):
    a = 10.0 ** (db / 40.0)
    w = 2.0 * math.pi * hz / rate
    cosw, sinw = math.cos(w), math.sin(w)
    if shape == "peak":
        alpha = sinw / (2.0 * q)
        return [1 + alpha * a, -2 * cosw, 1 - alpha * a], [1 + alpha / a, -2 * cosw, 1 - alpha / a]
    beta = sinw * math.sqrt(a) / q
    am, ap = a - 1, a + 1
    if shape == "lowshelf":
        return ([a * (ap - am * cosw + beta), 2 * a * (am - ap * cosw), a * (ap - am * cosw - beta)],
                [ap + am * cosw + beta, -2 * (am + ap * cosw), ap + am * cosw - beta])
    return ([a * (ap + am * cosw + beta), -2 * a * (am + ap * cosw), a * (ap + am * cosw - beta)],
            [ap - am * cosw + beta, 2 * (am - ap * cosw), ap - am * cosw - beta])


def response_db(freqs, rate):
    total = np.zeros_like(freqs)
    z = np.exp(-1j * 2 * np.pi * freqs / rate)
    for band in BANDS:
        b, a = design(*band, rate)
        h = (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z)
        total += 20 * np.log10(np.abs(h))
    return total


def main(path):
    freqs = np.geomspace(20.0, 21000.0, 400)
    off = response_db(freqs, RATE)
    fresh = response_db(freqs, 2 * RATE)
    width, height, left, top, plot_w, plot_h = 720, 360, 60, 20, 640, 300
    lo_db, hi_db = 0.0, 70.0

    def x(f):
        return left + plot_w * math.log(f / 20.0) / math.log(21000.0 / 20.0)

    def y(db):
        return top + plot_h * (hi_db - db) / (hi_db - lo_db)

    def line(values, style):
        points = " ".join(f"{x(f):.1f},{y(v):.1f}" for f, v in zip(freqs, values))
        return f'<polyline fill="none" {style} points="{points}"/>'

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height + 40}" '
           f'font-family="sans-serif" font-size="11">',
           f'<rect x="{left}" y="{top}" width="{plot_w}" height="{plot_h}" fill="white" stroke="#888"/>']
    for f in (20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000):
        out.append(f'<line x1="{x(f):.1f}" y1="{top}" x2="{x(f):.1f}" y2="{top + plot_h}" stroke="#ddd"/>')
        label = f"{f // 1000}k" if f >= 1000 else str(f)
        out.append(f'<text x="{x(f):.1f}" y="{top + plot_h + 14}" text-anchor="middle">{label}</text>')
    for db in range(0, 71, 10):
        out.append(f'<text x="{left - 6}" y="{y(db) + 4:.1f}" text-anchor="end">{db} dB</text>')
    out.append(line(off, 'stroke="#1a5fb4" stroke-width="2.5"'))
    out.append(line(fresh, 'stroke="#c01c28" stroke-width="1.5" stroke-dasharray="6,4"'))
    out.append(f'<text x="{left + 10}" y="{top + plot_h + 34}" fill="#1a5fb4">Off, 2x and 4x: one curve '
               f'(the bands run their 44.1 kHz designs at every phase)</text>')
    out.append(f'<text x="{left + 420}" y="{top + plot_h + 34}" fill="#c01c28">a fresh design at 88.2 kHz '
               f'(not used)</text>')
    out.append("</svg>")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "docs/oversampling-eq-curve.svg")
