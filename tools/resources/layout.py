"""Where every control sits on the 1844 x 484 panel and what it controls.

Knob and switch pictures are drawn 1:1 at these bounds, and the background
prints each control's scale around the same bounds, so this table is the one
place that ties the pictures together.
"""

import math
from collections import namedtuple

PANEL_SIZE = (1844, 484)
HIDDEN_COLUMNS = ((0, 139), (1704, 1843))
METER_BOUNDS = (783, 53, 295, 165)

KNOB_FRAMES = 60
METER_FRAMES = 60

# Knob rotation in radians, clockwise from 12 o'clock (JUCE rotary convention)
ROTARY_START = 1.2 * math.pi
ROTARY_END = 2.8 * math.pi

Knob = namedtuple("Knob", "name x y w h label start end centre unit column")
Switch = namedtuple("Switch", "name x y w h label column")

# Accent columns: 0 filter, 1 low shelf, 2 band 1, 3 centre, 4 band 2, 5 band 3, 6 high shelf
KNOBS = [
    Knob("Knob1", 215, 55, 105, 101, "LOW PASS", 650.0, 22000.0, 10000.0, "Hz", 0),
    Knob("Knob2", 401, 57, 103, 98, "LOW FREQ", 80.0, 650.0, 350.0, "Hz", 1),
    Knob("Knob3", 584, 55, 105, 100, "FREQ", 110.0, 850.0, 350.0, "Hz", 2),
    Knob("Knob4", 1151, 53, 104, 102, "FREQ", 500.0, 8000.0, 2000.0, "Hz", 4),
    Knob("Knob5", 1337, 57, 107, 98, "FREQ", 800.0, 18000.0, 2000.0, "Hz", 5),
    Knob("Knob6", 1522, 54, 109, 103, "HIGH FREQ", 800.0, 15000.0, 6000.0, "Hz", 6),
    Knob("Knob7", 175, 326, 111, 99, "HIGH PASS", 50.0, 450.0, 200.0, "Hz", 0),
    Knob("Knob8", 361, 324, 106, 102, "GAIN", -12.0, 12.0, 0.0, "dB", 1),
    Knob("Knob9", 546, 326, 106, 100, "GAIN", -12.0, 12.0, 0.0, "dB", 2),
    Knob("Knob10", 783, 326, 100, 100, "MASTER", -72.0, 12.0, 0.0, "dB", 3),
    Knob("Knob11", 959, 326, 104, 101, "SCALE", -2.0, 2.0, 0.0, "x", 3),
    Knob("Knob12", 1187, 326, 106, 99, "GAIN", -12.0, 12.0, 0.0, "dB", 4),
    Knob("Knob13", 1372, 327, 108, 101, "GAIN", -12.0, 12.0, 0.0, "dB", 5),
    Knob("Knob14", 1556, 327, 111, 101, "GAIN", -12.0, 12.0, 0.0, "dB", 6),
]

SWITCHES = [
    Switch("Button1", 224, 224, 59, 34, "Q", 0),
    Switch("Button2", 410, 228, 57, 29, "Q", 1),
    Switch("Button3", 594, 228, 56, 30, "Q", 2),
    Switch("Button4", 740, 248, 72, 38, "FLTR", 3),
    Switch("Button5", 1034, 248, 71, 38, "EQ", 3),
    Switch("Button6", 1194, 226, 56, 31, "Q", 4),
    Switch("Button7", 1378, 228, 56, 29, "Q", 5),
    Switch("Button8", 1562, 228, 57, 28, "Q", 6),
]

COLUMN_TITLES = ["FILTERS", "LOW SHELF", "BAND 1", "", "BAND 2", "BAND 3", "HIGH SHELF"]


def skew_of(knob):
    """JUCE's skew factor that puts `centre` at mid-travel."""
    return math.log(0.5) / math.log((knob.centre - knob.start) / (knob.end - knob.start))


def position_of(knob, value):
    """Proportional knob position (0..1) of a parameter value."""
    p = (value - knob.start) / (knob.end - knob.start)
    p = min(max(p, 0.0), 1.0)
    return p ** skew_of(knob)


def angle_at(position):
    """Rotation (radians clockwise from 12 o'clock) of a knob at a position."""
    return ROTARY_START + position * (ROTARY_END - ROTARY_START)


def frame_position(frame):
    """Knob position a strip frame shows; the last shown frame (58) is the maximum."""
    return min(max(frame / 58.0, 0.0), 1.0)


def knob_centre(knob):
    return knob.x + knob.w / 2.0, knob.y + knob.h / 2.0


KnobRadii = namedtuple("KnobRadii", "well skirt cap tick_inner tick_minor tick_major")


def knob_radii(knob):
    """Radii shared by the knob strips (skirt, cap) and the printed scale (well, ticks)."""
    half = min(knob.w, knob.h) / 2.0
    skirt = half - 12.0
    return KnobRadii(well=half - 1.0, skirt=skirt, cap=skirt * 0.72,
                     tick_inner=skirt + 3.0, tick_minor=skirt + 6.5, tick_major=skirt + 9.0)


def point_at(cx, cy, radius, angle):
    """Point at `radius` from (cx, cy) in the rotary direction `angle` (clockwise from 12 o'clock)."""
    return cx + radius * math.sin(angle), cy - radius * math.cos(angle)
