"""The committed-output comparison: blind to how a PNG was compressed, never to what it shows."""

import os
import sys
import tempfile
import unittest
from pathlib import Path

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from compare_outputs import difference  # noqa: E402


def picture(mode="RGBA", size=(9, 7)):
    image = Image.new(mode, size)
    for i in range(size[0] * size[1]):
        x, y = i % size[0], i // size[0]
        image.putpixel((x, y), (i * 7 % 256, i * 13 % 256, i * 29 % 256, 255 - i)[: len(mode)])
    return image


class PictureComparison(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.committed = Path(self.folder.name, "committed.png")
        picture().save(self.committed, compress_level=9)

    def generated(self, image, **options):
        path = Path(self.folder.name, "generated.png")
        image.save(path, **options)
        return path

    def test_same_pixels_match_whatever_the_encoding(self):
        for options in ({"compress_level": 0}, {"compress_level": 1, "optimize": False},
                        {"compress_level": 9, "dpi": (96, 96)}):
            with self.subTest(**options):
                path = self.generated(picture(), **options)
                self.assertNotEqual(path.read_bytes(), self.committed.read_bytes())
                self.assertIsNone(difference(self.committed, path))

    def test_a_changed_picture_is_reported(self):
        one_pixel = picture()
        r, g, b, a = one_pixel.getpixel((4, 3))
        one_pixel.putpixel((4, 3), (r, g, b, a ^ 1))
        cases = [
            ("pixels", one_pixel),
            ("mode", picture().convert("RGB")),
            ("size", picture(size=(9, 8))),
        ]
        for what, image in cases:
            with self.subTest(what):
                why = difference(self.committed, self.generated(image, compress_level=9))
                self.assertIsNotNone(why)
                self.assertTrue(why.startswith(what), why)

    def test_an_unreadable_or_missing_picture_is_reported(self):
        broken = Path(self.folder.name, "generated.png")
        broken.write_bytes(self.committed.read_bytes()[:60])
        self.assertIn("not a readable PNG", difference(self.committed, broken))
        self.assertIn("not a readable PNG", difference(self.committed, Path(self.folder.name, "none.png")))


class OtherFiles(unittest.TestCase):
    def test_compared_byte_for_byte(self):
        with tempfile.TemporaryDirectory() as folder:
            a, b = Path(folder, "a.qxp"), Path(folder, "b.qxp")
            a.write_bytes(b"<preset gain='1'/>")
            b.write_bytes(b"<preset gain='1'/>")
            self.assertIsNone(difference(a, b))
            b.write_bytes(b"<preset gain='2'/>")
            self.assertEqual(difference(a, b), "bytes")


if __name__ == "__main__":
    unittest.main()
