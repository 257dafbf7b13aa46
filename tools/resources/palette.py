"""Colours shared by every picture: matte dark console, light grey print, one accent per column."""

PANEL = (38, 39, 42, 255)
PANEL_DARK = (24, 25, 27, 255)
PANEL_LIGHT = (58, 60, 64, 255)
ENGRAVE_DARK = (14, 14, 16, 255)
ENGRAVE_LIGHT = (72, 74, 78, 255)
PRINT = (200, 202, 205, 255)
PRINT_DIM = (140, 143, 148, 255)
WELL = (16, 16, 18, 255)

# Accent per panel column: filters, low shelf, band 1, centre, band 2, band 3, high shelf
# The filter column has a colour of its own too: a disabled knob is drawn desaturated, and only a
# coloured pointer shows that change.
ACCENTS = [
    (72, 200, 190),
    (232, 86, 72),
    (240, 160, 60),
    (236, 210, 150),
    (110, 200, 120),
    (90, 170, 235),
    (180, 130, 230),
]


def accent(column, alpha=255):
    r, g, b = ACCENTS[column]
    return (r, g, b, alpha)


def mix(a, b, t):
    """Linear blend of two colours (tuples of equal length)."""
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def with_alpha(colour, alpha):
    return tuple(colour[:3]) + (alpha,)
