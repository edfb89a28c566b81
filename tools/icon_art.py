#!/usr/bin/python3
"""Draws the icons that resources/IconArt.list declares from a theme of symbolic icons.

Each line names an image, its size in points, the size of the icon drawn in its middle, the
icon's file under the theme's "scalable" folder and the colour to paint it in; an optional
plate (a placeholder style and colour, as in PlaceholderArt.list) is drawn beneath it, and an
optional "at X Y" puts the icon's middle at that point instead of the image's middle. The
image is written at scale 1 ("name.png") and scale 2 ("name@2x.png"), each rendered from the
vector file at its own size so that both scales stay sharp.

    tools/icon_art.py [resources folder [theme folder]]
"""
import concurrent.futures
import io
import os
import shutil
import subprocess
import sys

from PIL import Image

import placeholder_art

THEME = "/usr/share/icons/Adwaita"


def glyph(path, size, colour):
    """The icon at size x size pixels, painted in one colour.

    Symbolic icons are drawn as shapes in a single dark colour, some parts at a lower opacity;
    only their coverage is kept, stretched so the most opaque part is fully opaque, and painted
    in the colour the image asks for."""
    rendered = subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size), path],
                              check=True, capture_output=True).stdout
    coverage = Image.open(io.BytesIO(rendered)).convert("RGBA").getchannel("A")
    strongest = coverage.getextrema()[1]
    if strongest == 0:
        raise SystemExit("%s draws nothing at %d pixels" % (path, size))
    coverage = coverage.point(lambda a: a * 255 // strongest)
    painted = Image.new("RGBA", (size, size), colour + (255,))
    painted.putalpha(coverage)
    return painted


def render(width, height, size, path, colour, scale, plate, centre=None):
    canvas = Image.new("RGBA", (width * scale, height * scale), colour + (0,))
    if plate is not None:
        canvas.alpha_composite(placeholder_art.render(width, height, scale, plate[0], plate[1]))
    icon = glyph(path, size * scale, colour)
    # Whole pixels, so that an icon whose size matches its grid lands on it. An icon's square
    # may overhang a narrow image where only its empty margin lies (a page is taller than wide).
    layer = Image.new("RGBA", canvas.size, colour + (0,))
    if centre is None:
        corner = ((canvas.width - icon.width) // 2, (canvas.height - icon.height) // 2)
    else:
        corner = (centre[0] * scale - icon.width // 2, centre[1] * scale - icon.height // 2)
    layer.paste(icon, corner)
    if sum(layer.getchannel("A").histogram()[1:]) != sum(icon.getchannel("A").histogram()[1:]):
        raise SystemExit("%s: a %d-point icon is cut by a %dx%d image" % (path, size, width, height))
    canvas.alpha_composite(layer)
    return canvas


def parse(line):
    fields = line.split()
    centre = None
    if len(fields) >= 3 and fields[-3] == "at":
        centre = (int(fields[-2]), int(fields[-1]))
        fields = fields[:-3]
    if len(fields) not in (8, 12):
        raise SystemExit("cannot read the line %r" % line.strip())
    name, width, height, size, source = fields[0], int(fields[1]), int(fields[2]), int(fields[3]), fields[4]
    colour = tuple(int(c) for c in fields[5:8])
    plate = (fields[8], tuple(int(c) for c in fields[9:12])) if len(fields) == 12 else None
    return name, width, height, size, source, colour, plate, centre


def draw(resources, scalable, line):
    name, width, height, size, source, colour, plate, centre = parse(line)
    path = os.path.join(scalable, source)
    if not os.path.isfile(path):
        raise SystemExit("%s: no icon %s (Debian package adwaita-icon-theme)" % (name, path))
    stem = name[:-4] if name.endswith(".png") else name
    for scale, suffix in ((1, ""), (2, "@2x")):
        picture = os.path.join(resources, stem + suffix + ".png")
        if placeholder_art.drawn_since(picture, os.path.join(resources, "IconArt.list"), path, __file__,
                                       placeholder_art.__file__):
            continue
        image = render(width, height, size, path, colour, scale, plate, centre)
        image.save(picture, optimize=True)


def main():
    if shutil.which("rsvg-convert") is None:
        raise SystemExit("rsvg-convert is needed (Debian package librsvg2-bin)")
    here = os.path.dirname(os.path.abspath(__file__))
    resources = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources")
    scalable = os.path.join(sys.argv[2] if len(sys.argv) > 2 else THEME, "scalable")
    with open(os.path.join(resources, "IconArt.list")) as listing:
        lines = [line for line in listing if line.split() and not line.lstrip().startswith("#")]
    # Both lists draw into the same folder, in no fixed order: a name in both would be whichever
    # was drawn last.
    with open(os.path.join(resources, "PlaceholderArt.list")) as listing:
        placeholders = {line.split()[0] for line in listing if line.split() and not line.lstrip().startswith("#")}
    both = sorted(placeholders & {line.split()[0] for line in lines})
    if both:
        raise SystemExit("named in both IconArt.list and PlaceholderArt.list: " + ", ".join(both))
    # Most of the time goes in starting rsvg-convert, twice an image: a few at once.
    with concurrent.futures.ProcessPoolExecutor(max_workers=4) as pool:
        list(pool.map(draw, [resources] * len(lines), [scalable] * len(lines), lines))


if __name__ == "__main__":
    main()
