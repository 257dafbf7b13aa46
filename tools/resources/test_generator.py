"""Checks of the generator's pure parts: run with
    /usr/bin/python3 -m unittest discover -s tools/resources -p 'test_*.py'
"""

import math
import os
import struct
import sys
import unittest

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import icons  # noqa: E402
import impulse  # noqa: E402
import layout  # noqa: E402
import meter  # noqa: E402
import scales  # noqa: E402
from png_art import png_bytes, png_chunk_types, png_header  # noqa: E402
from wav24 import wav_bytes  # noqa: E402


class Logo(unittest.TestCase):
    def test_badge_stays_in_the_rows_the_editor_shows(self):
        # drawn at half size 8 pixels down a 33-pixel box: rows 50 and below would be cut off
        # (the reduction filter's faint ringing there is invisible)
        alpha = np.asarray(icons.logo())[..., 3]
        self.assertLess(alpha[50:].max(), 8)
        self.assertEqual(alpha[:50].max(), 255)


class KnobGeometry(unittest.TestCase):
    def test_skews_match_the_parameter_ranges(self):
        expected = {"Knob1": 0.8394911, "Knob2": 0.9276416, "Knob3": 0.6155775, "Knob4": 0.4306765,
                    "Knob5": 0.2603284, "Knob6": 0.6899847, "Knob7": 0.7066951, "Knob10": 4.496557,
                    "Knob8": 1.0, "Knob11": 1.0}
        knobs = {k.name: k for k in layout.KNOBS}
        for name, skew in expected.items():
            with self.subTest(name):
                self.assertAlmostEqual(layout.skew_of(knobs[name]), skew, places=5)

    def test_range_ends_and_centre_map_to_bottom_middle_and_top(self):
        for k in layout.KNOBS:
            with self.subTest(k.name):
                self.assertEqual(layout.position_of(k, k.start), 0.0)
                self.assertAlmostEqual(layout.position_of(k, k.centre), 0.5, places=12)
                self.assertAlmostEqual(layout.position_of(k, k.end), 1.0, places=12)

    def test_each_drawn_frame_is_the_one_the_editor_shows_for_its_position(self):
        # the editor shows frame min(floor(59 p), 58) for position p
        for frame in range(layout.KNOB_FRAMES):
            p = layout.frame_position(frame)
            shown = min(int(np.float32(p) * np.float32(59.0)), 58)
            with self.subTest(frame=frame):
                self.assertEqual(shown, min(frame, 58))

    def test_rotary_angles(self):
        cases = [(0.0, 1.2 * math.pi), (0.5, 2.0 * math.pi), (1.0, 2.8 * math.pi)]
        for position, angle in cases:
            with self.subTest(position=position):
                self.assertAlmostEqual(layout.angle_at(position), angle, places=12)
        # mid-travel points straight up
        x, y = layout.point_at(0.0, 0.0, 1.0, layout.angle_at(0.5))
        self.assertAlmostEqual(x, 0.0, places=12)
        self.assertAlmostEqual(y, -1.0, places=12)

    def test_knob_and_switch_bounds_stay_inside_the_shown_panel(self):
        for c in layout.KNOBS + layout.SWITCHES:
            with self.subTest(c.name):
                self.assertGreaterEqual(c.x, 140)
                self.assertLessEqual(c.x + c.w, 1704)
                self.assertLessEqual(c.y + c.h, 484)


class PrintedScales(unittest.TestCase):
    def test_value_formats(self):
        cases = [(650, "Hz", "650"), (1000, "Hz", "1k"), (1500, "Hz", "1.5k"), (22000, "Hz", "22k"),
                 (0, "dB", "0"), (6, "dB", "+6"), (-12, "dB", "\u221212"), (-72, "dB", "\u221272"),
                 (1, "x", "+1"), (-2, "x", "\u22122")]
        for value, unit, text in cases:
            with self.subTest(value=value, unit=unit):
                self.assertEqual(scales.format_value(value, unit), text)

    def test_every_printed_value_lies_in_its_knobs_range_and_ends_come_first(self):
        for k in layout.KNOBS:
            labelled, minors = scales.scale_for(k)
            with self.subTest(k.name):
                self.assertEqual(labelled[:2], [k.start, k.end])
                for v in labelled + minors:
                    self.assertTrue(k.start <= v <= k.end, v)


class MeterScale(unittest.TestCase):
    def test_frames_of_known_levels(self):
        # 0 dBFS peak -> 60 * 0.3 ** 0.25 = 44.4; the last frame is reached near +10 dB
        self.assertAlmostEqual(meter.frame_of_db(0.0), 60 * 0.3 ** 0.25, places=9)
        self.assertEqual(meter.needle_fraction(0), 0.0)
        self.assertEqual(meter.needle_fraction(59), 1.0)
        self.assertGreater(meter.frame_of_db(10.0), 59.0)


class Encoders(unittest.TestCase):
    def test_png_colour_types_and_chunks(self):
        for mode, colour_type in (("RGBA", 6), ("RGB", 2), ("LA", 4)):
            with self.subTest(mode):
                data = png_bytes(Image.new(mode, (7, 5)))
                self.assertEqual(png_header(data), (7, 5, 8, colour_type, 0))
                self.assertEqual(png_chunk_types(data), ["IHDR", "IDAT", "IEND"])

    def test_wav_layout(self):
        samples = np.zeros(impulse.TOTAL_FRAMES, dtype=np.int64)
        samples[0], samples[1], samples[2] = (1 << 23) - 1, -(1 << 23), -1
        data = wav_bytes(samples, 44100)
        self.assertEqual(len(data), 132380)
        self.assertEqual(data[:4], b"RIFF")
        self.assertEqual(struct.unpack("<I", data[4:8])[0], 132372)
        self.assertEqual(data[8:16], b"WAVEfmt ")
        self.assertEqual(struct.unpack("<IHHIIHH", data[16:36]), (16, 1, 1, 44100, 132300, 3, 24))
        self.assertEqual(data[36:40], b"data")
        self.assertEqual(struct.unpack("<I", data[40:44])[0], 132303)
        self.assertEqual(data[44:53], b"\xff\xff\x7f\x00\x00\x80\xff\xff\xff")
        self.assertEqual(data[44 + 132303], 0)  # pad byte
        tail = data[44 + 132304:]
        self.assertEqual(tail[:4], b"LIST")
        self.assertEqual(struct.unpack("<I", tail[4:8])[0], 24)
        self.assertEqual(len(tail), 32)

    def test_out_of_range_sample_is_refused(self):
        with self.assertRaises(ValueError):
            wav_bytes(np.array([1 << 23]), 44100)


class ImpulseResponses(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.designs = {name: impulse.design(name) for name in impulse.RESPONSES}

    def test_designs_meet_their_figures(self):
        for name, samples in self.designs.items():
            with self.subTest(name):
                figures = impulse.check(name, samples)
                targets = impulse.RESPONSES[name][0]
                self.assertLess(np.max(np.abs(figures["db"] - targets)), 0.2)

    def test_check_rejects_broken_responses(self):
        samples = self.designs["cin.wav"]
        broken = {
            "peak moved": np.roll(samples, 1),
            "level dropped 1 dB": np.round(samples * 10 ** (-1 / 20)).astype(np.int64),
            "energy after 512": np.concatenate((samples[:600], samples[600:] * 0 + 40000)),
            "short": samples[:-1],
        }
        for what, bad in broken.items():
            with self.subTest(what):
                with self.assertRaises(impulse.DesignError):
                    impulse.check("cin.wav", bad)


if __name__ == "__main__":
    unittest.main()
