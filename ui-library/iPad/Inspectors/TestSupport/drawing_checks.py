#!/usr/bin/python3
"""Independent checks of the inspector's drawing, with PIL and poppler.

  drawing_checks.py gradient PICTURE.png LEFT TOP WIDTH HEIGHT
      Every pixel of the rectangle (in pixels) must be the inspector's gradient at its height:
      228, 231, 235 at the top to 197, 200, 207 at the bottom, linearly, within 2 levels.
  drawing_checks.py pdf DOCUMENT.pdf RASTER.png DPI
      The PDF page rasterised by pdftoppm at DPI, and the raster, both over white, must differ by
      less than 3 levels on average.

Prints what it found; exits 0 when the check passes, 1 otherwise.
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops, ImageStat

TOP = (228, 231, 235)
BOTTOM = (197, 200, 207)


def gradient(path, left, top, width, height):
    picture = Image.open(path).convert("RGB")
    worst = 0
    for y in range(top, top + height):
        f = (y - top + 0.5) / height
        expected = [t * (1 - f) + b * f for t, b in zip(TOP, BOTTOM)]
        for x in range(left, left + width):
            pixel = picture.getpixel((x, y))
            worst = max(worst, max(abs(p - e) for p, e in zip(pixel, expected)))
            if worst > 2:
                print("pixel %d, %d is %s where the gradient is %s" % (x, y, pixel, [round(e, 1) for e in expected]))
                return 1
    print("every pixel within %.2f levels of the gradient" % worst)
    return 0


def over_white(image):
    image = image.convert("RGBA")
    white = Image.new("RGBA", image.size, (255, 255, 255, 255))
    return Image.alpha_composite(white, image).convert("RGB")


def pdf(document, raster, dpi):
    with tempfile.TemporaryDirectory() as folder:
        prefix = os.path.join(folder, "page")
        subprocess.run(["pdftoppm", "-png", "-r", str(dpi), "-singlefile", document, prefix], check=True)
        rendered = over_white(Image.open(prefix + ".png"))
    ours = over_white(Image.open(raster))
    if rendered.size != ours.size:
        print("the page is %s, the raster %s" % (rendered.size, ours.size))
        return 1
    mean = sum(ImageStat.Stat(ImageChops.difference(rendered, ours)).mean) / 3
    print("mean difference %.2f levels" % mean)
    return 0 if mean < 3 else 1


def main():
    if sys.argv[1] == "gradient":
        return gradient(sys.argv[2], *(int(v) for v in sys.argv[3:7]))
    if sys.argv[1] == "pdf":
        return pdf(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
