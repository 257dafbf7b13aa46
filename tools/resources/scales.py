"""Printed scale values for every knob: which values get a number, which get a tick.

Numbers are placed in priority order (both ends, the centre, then the rest) and
a number that would collide with one already placed keeps only its tick.
"""

MINUS = "\u2212"

# knob name -> (labelled values in priority order after the ends, minor tick values)
SCALES = {
    "Knob1": ([10000, 5000, 2000, 1000], [800, 1500, 3000, 4000, 7000, 15000]),
    "Knob2": ([350, 200, 500, 100], [150, 250, 300, 400, 450, 550, 600]),
    "Knob3": ([350, 200, 500, 150], [250, 300, 400, 600, 700]),
    "Knob4": ([2000, 1000, 4000, 700], [600, 800, 1500, 3000, 5000, 6000]),
    "Knob5": ([2000, 1000, 5000, 10000, 1500, 3000], [900, 1200, 2500, 4000, 7000, 14000]),
    "Knob6": ([6000, 2000, 10000, 4000], [1000, 1500, 3000, 5000, 8000, 12000]),
    "Knob7": ([200, 100, 300], [75, 125, 150, 250, 350, 400]),
    "Knob8": ([0, -6, 6], [-9, -3, 3, 9]),
    "Knob9": ([0, -6, 6], [-9, -3, 3, 9]),
    "Knob10": ([0, -12, 6, -24, -6], [-36, -18, -9, -3, 3, 9]),
    "Knob11": ([0, -1, 1], [-1.5, -0.5, 0.5, 1.5]),
    "Knob12": ([0, -6, 6], [-9, -3, 3, 9]),
    "Knob13": ([0, -6, 6], [-9, -3, 3, 9]),
    "Knob14": ([0, -6, 6], [-9, -3, 3, 9]),
}


def format_value(value, unit):
    """Short printed form: 650, 1k, 1.5k, 22k for Hz; +6, 0, -12 for dB; +1, -2 for the scale."""
    if unit == "Hz":
        if value >= 1000:
            k = value / 1000.0
            text = ("%g" % k) + "k"
        else:
            text = "%g" % value
        return text
    if value == 0:
        return "0"
    sign = "+" if value > 0 else MINUS
    return sign + ("%g" % abs(value))


def scale_for(knob):
    """(labelled values in priority order, minor tick values) for a knob; the ends lead."""
    majors, minors = SCALES[knob.name]
    ordered = [knob.start, knob.end] + [v for v in majors if v not in (knob.start, knob.end)]
    return ordered, minors
