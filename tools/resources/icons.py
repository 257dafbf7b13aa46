"""Small icons: the browser's folder and preset-file pictures and the logo monogram."""

from png_art import Canvas


def folder_icon():
    c = Canvas(32, 32, scale=8)
    c.polygon([(3, 8), (12, 8), (15, 11), (29, 11), (29, 26), (3, 26)], outline=(210, 210, 210, 255))
    return c.result().convert("LA")


def wave_icon():
    c = Canvas(32, 32, scale=8)
    c.line([(3, 16), (8, 8), (13, 24), (18, 10), (23, 22), (29, 16)], fill=(210, 210, 210, 255), width=2)
    return c.result().convert("LA")


def logo():
    c = Canvas(57, 57, scale=8)
    c.ellipse(28.5, 28.5, 27, fill=(40, 40, 44, 255))
    c.text(28.5, 29, "QX", 22, (225, 225, 225, 255), bold=True)
    return c.result()
