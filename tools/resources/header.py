"""The header strip art: name field with its browser triangle, save icon and gear."""

from png_art import Canvas

SIZE = (504, 122)


def header_picture():
    c = Canvas(*SIZE, scale=4)
    c.rounded(22, 32, 346, 92, 10, fill=(255, 255, 255, 28))
    c.polygon([(313, 56), (331, 56), (322, 68)], fill=(220, 220, 220, 255))
    c.rounded(372, 44, 418, 84, 4, outline=(220, 220, 220, 255), width=3)
    c.ellipse(456, 62, 18, outline=(220, 220, 220, 255), width=3)
    return c.result()
