#!/usr/bin/python3
"""Draws the placeholder artwork that resources/PlaceholderArt.list declares.

Each line names an image, its size in points, a style and a colour; the image is written into
the resources folder at scale 1 ("name.png") and scale 2 ("name@2x.png"); a name ending in ".jpg"
is written as a JPEG picture instead. The shapes are plain and of our own making: they stand in
for artwork until real images are drawn, so that screens and their golden pictures have
something of the right size and stretch behaviour to show.

    tools/placeholder_art.py [resources folder]
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

# Drawn this many times larger, then reduced: smooth edges without antialiasing of our own.
SUPERSAMPLE = 4


def shade(colour, factor, alpha=255):
    return tuple(max(0, min(255, int(c * factor))) for c in colour) + (alpha,)


def draw_button(draw, w, h, s, colour):
    radius = 5 * s
    draw.rounded_rectangle((0, 0, w - 1, h - 1), radius, fill=shade(colour, 0.6))
    inset = s
    for row in range(inset, h - inset):
        # Lighter at the top, as a lit surface.
        factor = 1.25 - 0.35 * (row - inset) / max(1, h - 2 * inset)
        draw.line((inset, row, w - 1 - inset, row), fill=shade(colour, factor))
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, w - 1, h - 1), radius, fill=255)
    return mask


def draw_low_button(image, w, h, s, colour):
    # A button in the lower part of the image: its layout hangs the image higher than the text
    # it sits behind, and the clear band on top keeps it off the text above.
    clear = 10 * s
    body = Image.new("RGBA", (w, h - clear), colour + (0,))
    body.putalpha(draw_button(ImageDraw.Draw(body), w, h - clear, s, colour))
    image.paste(body, (0, clear))


def draw_footer(draw, w, h, s, colour):
    # The bottom of a card: a short lip with rounded lower corners under the last row, and a
    # shadow fading into the gap before the next card; the rest stays clear.
    lip = 6 * s
    radius = 5 * s
    draw.rounded_rectangle((0, -radius, w - 1, lip - 1), radius, fill=shade(colour, 0.6))
    draw.rounded_rectangle((s, -radius, w - 1 - s, lip - 1 - s), radius - s, fill=colour + (255,))
    shadow = 4 * s
    for row in range(shadow):
        alpha = int(60 * (1 - row / shadow) ** 2)
        draw.line((radius, lip + row, w - 1 - radius, lip + row), fill=(0, 0, 0, alpha))
    return None


def draw_outline(draw, w, h, s, colour):
    draw.rounded_rectangle((0, 0, w - 1, h - 1), 5 * s, outline=shade(colour, 1, 200), width=s)
    return None


def draw_back(draw, w, h, s, colour):
    point = 10 * s
    shape = [(0, h // 2), (point, 0), (w - 1, 0), (w - 1, h - 1), (point, h - 1)]
    draw.polygon(shape, fill=shade(colour, 0.6))
    inner = [(s * 2, h // 2), (point + s, s), (w - 1 - s, s), (w - 1 - s, h - 1 - s), (point + s, h - 1 - s)]
    draw.polygon(inner, fill=shade(colour, 1.1))
    return None


def draw_glow(image, w, h, s, colour):
    glow = Image.new("RGBA", (w, h), colour + (0,))
    d = ImageDraw.Draw(glow)
    d.ellipse((w // 4, h // 4, 3 * w // 4, 3 * h // 4), fill=colour + (220,))
    image.alpha_composite(glow.filter(ImageFilter.GaussianBlur(w / 8)))


def draw_shadow(image, w, h, direction, colour):
    # Dark where the shadow meets the view, fading outwards.
    pixels = image.load()
    for y in range(h):
        for x in range(w):
            if direction == "down":
                t = y / (h - 1)
            elif direction == "up":
                t = 1 - y / (h - 1)
            elif direction == "right":
                t = x / (w - 1)
            else:
                t = 1 - x / (w - 1)
            pixels[x, y] = colour + (int(90 * (1 - t) ** 2),)


def draw_paper(draw, w, h, s, colour):
    draw.rectangle((0, 0, w - 1, h - 1), fill=colour + (255,))
    for i in range(0, w, 6 * s):
        draw.line((i, 0, i, h - 1), fill=shade(colour, 0.97))
    for j in range(0, h, 6 * s):
        draw.line((0, j, w - 1, j), fill=shade(colour, 0.97))


def draw_check(draw, w, h, s, colour):
    points = [(w * 0.15, h * 0.55), (w * 0.4, h * 0.8), (w * 0.85, h * 0.2)]
    draw.line(points, fill=colour + (255,), width=max(1, int(w * 0.16)), joint="curve")
    return None


def draw_cross(draw, w, h, s, colour):
    draw.ellipse((0, 0, w - 1, h - 1), fill=colour + (255,))
    inset = w * 0.3
    stroke = max(1, int(w * 0.12))
    draw.line((inset, inset, w - 1 - inset, h - 1 - inset), fill=(255, 255, 255, 255), width=stroke)
    draw.line((inset, h - 1 - inset, w - 1 - inset, inset), fill=(255, 255, 255, 255), width=stroke)
    return None


def draw_circle_check(draw, w, h, s, colour):
    draw.ellipse((0, 0, w - 1, h - 1), fill=colour + (255,))
    points = [(w * 0.25, h * 0.52), (w * 0.43, h * 0.7), (w * 0.75, h * 0.3)]
    draw.line(points, fill=(255, 255, 255, 255), width=max(1, int(w * 0.12)), joint="curve")
    return None


def draw_chevron(draw, w, h, s, colour):
    points = [(w * 0.35, h * 0.2), (w * 0.65, h * 0.5), (w * 0.35, h * 0.8)]
    draw.line(points, fill=colour + (255,), width=max(1, int(w * 0.14)), joint="curve")
    return None


def draw_chevron_left(draw, w, h, s, colour):
    points = [(w * 0.65, h * 0.2), (w * 0.35, h * 0.5), (w * 0.65, h * 0.8)]
    draw.line(points, fill=colour + (255,), width=max(1, int(w * 0.14)), joint="curve")
    return None


def draw_row(draw, w, h, s, colour):
    # A flat band with a darker rule along its bottom, as a row of a list.
    draw.rectangle((0, 0, w - 1, h - 1), fill=colour + (255,))
    draw.rectangle((0, h - s, w - 1, h - 1), fill=shade(colour, 0.85))
    return None


def draw_box(draw, w, h, s, colour, checked=False):
    inset = w * 0.18
    draw.rounded_rectangle((inset, inset, w - 1 - inset, h - 1 - inset), 3 * s, fill=(255, 255, 255, 255),
                           outline=colour + (255,), width=max(1, int(1.5 * s)))
    if checked:
        points = [(w * 0.3, h * 0.52), (w * 0.45, h * 0.68), (w * 0.74, h * 0.32)]
        draw.line(points, fill=colour + (255,), width=max(1, int(w * 0.1)), joint="curve")
    return None


def draw_note(draw, w, h, s, colour):
    fold = w * 0.35
    draw.polygon([(0, 0), (w - 1 - fold, 0), (w - 1, fold), (w - 1, h - 1), (0, h - 1)], fill=colour + (255,))
    for row in (0.45, 0.62, 0.79):
        draw.line((w * 0.2, h * row, w * 0.8, h * row), fill=(255, 255, 255, 255), width=max(1, s))
    return None


def draw_clip(draw, w, h, s, colour):
    stroke = max(1, int(1.5 * s))
    draw.rounded_rectangle((w * 0.15, h * 0.05, w * 0.85, h * 0.95), w * 0.35, outline=colour + (255,), width=stroke)
    draw.rounded_rectangle((w * 0.38, h * 0.25, w * 0.62, h * 0.8), w * 0.12, outline=colour + (255,), width=stroke)
    return None


def draw_flag(draw, w, h, s, colour):
    # A ribbon hanging from the right edge of the card it lies behind: the rows' cards end 20
    # points short of the row's right edge, where the image ends, so its first points are under
    # the card and the rest sticks out, ending in a swallowtail clear of the window's edge.
    top, bottom = 5 * s, h - 5 * s
    end = w - 8 * s
    draw.polygon([(0, top), (end, top), (end - 4 * s, (top + bottom) / 2), (end, bottom), (0, bottom)],
                 fill=colour + (255,))
    return None


def draw_badge(draw, w, h, s, colour):
    # A disc in the lower-left quarter, where the icon's corner lies once it is offset.
    size = w * 0.45
    top = h - size - s
    draw.ellipse((s, top, s + size, top + size), fill=(255, 255, 255, 255))
    draw.ellipse((2 * s, top + s, size, top + size - s), fill=colour + (255,))
    return None


def draw_corner_badge(draw, w, h, s, colour):
    # A status dot placed so that, once the badge is drawn 8 points right of and 8 points above
    # the icon it marks, it sits on that icon's top-right corner, clear of its middle.
    cx, cy, r = 15 * s, 13 * s, 4 * s
    draw.ellipse((cx - r - s, cy - r - s, cx + r + s, cy + r + s), fill=(255, 255, 255, 255))
    draw.ellipse((cx - r, cy - r, cx + r, cy + r), fill=colour + (255,))
    return None


def draw_dot(draw, w, h, s, colour):
    draw.ellipse((w * 0.2, h * 0.2, w * 0.8, h * 0.8), fill=(255, 255, 255, 255))
    draw.ellipse((w * 0.3, h * 0.3, w * 0.7, h * 0.7), fill=colour + (255,))
    return None


def draw_ring(draw, w, h, s, colour):
    draw.ellipse((0, 0, w - 1, h - 1), fill=colour + (60,), outline=colour + (200,), width=2 * s)
    return None


def draw_pointer(draw, w, h, s, colour):
    # A bar as high as the pieces beside it (h - 11 points) with a pointer below its middle.
    body = h - 11 * s
    draw.rectangle((0, 0, w - 1, body - 1), fill=colour + (255,))
    draw.polygon(((w / 2 - 7 * s, body - 1), (w / 2 + 7 * s, body - 1), (w / 2, h - 1)), fill=colour + (255,))
    return None


def draw_location_arrow(draw, w, h, s, colour):
    # The arrow of "go to my position": a dart pointing up and to the right, notched at its tail.
    points = [(w * 0.9, h * 0.1), (w * 0.52, h * 0.9), (w * 0.45, h * 0.55), (w * 0.1, h * 0.48)]
    draw.polygon(points, fill=colour + (255,))
    return None


def draw_crosshair(draw, w, h, s, colour):
    # A ring with four hairs reaching past it, open in the middle.
    stroke = max(1, int(w * 0.1))
    draw.ellipse((w * 0.18, h * 0.18, w * 0.82, h * 0.82), outline=colour + (255,), width=stroke)
    for start, end in (((w * 0.5, 0), (w * 0.5, h * 0.35)), ((w * 0.5, h * 0.65), (w * 0.5, h - 1)),
                       ((0, h * 0.5), (w * 0.35, h * 0.5)), ((w * 0.65, h * 0.5), (w - 1, h * 0.5))):
        draw.line((start, end), fill=colour + (255,), width=stroke)
    return None


def draw_pin(draw, w, h, s, colour):
    # A map pin: a needle with its point at the bottom centre under a round head with a highlight.
    draw.line(((w * 0.5, h * 0.45), (w * 0.5, h - 1)), fill=(210, 212, 216, 255), width=max(1, int(w * 0.08)))
    head = (w * 0.28, h * 0.05, w * 0.72, h * 0.49)
    draw.ellipse(head, fill=shade(colour, 0.7))
    draw.ellipse((head[0] + s, head[1] + s, head[2] - s, head[3] - s), fill=colour + (255,))
    draw.ellipse((w * 0.37, h * 0.13, w * 0.5, h * 0.26), fill=shade(colour, 1.6))
    return None


# The letters of the text style buttons, drawn on a 24-unit grid as strokes: a cap height from 5
# to 19 units, so that the four stand on one baseline side by side.
def grid(w, h):
    return lambda x, y: (x * w / 24, y * h / 24)


def draw_bold_letter(draw, w, h, s, colour):
    # A heavy "B": a stem with two bowls, the lower one wider, as the letter is drawn.
    at, ink, stroke = grid(w, h), colour + (255,), int(3 * w / 24)
    draw.rounded_rectangle(at(7, 5) + at(15.5, 12.5), 3.5 * w / 24, outline=ink, width=stroke)
    draw.rounded_rectangle(at(7, 11) + at(17, 19), 4 * w / 24, outline=ink, width=stroke)
    draw.rectangle(at(7, 5) + at(10, 19), fill=ink)
    return None


def draw_italic_letter(draw, w, h, s, colour):
    # A slanted "I" with its serifs shifted along the slant.
    at, ink, stroke = grid(w, h), colour + (255,), max(1, int(2 * w / 24))
    draw.line(at(13.8, 5) + at(10.2, 19), fill=ink, width=stroke)
    draw.line(at(10.5, 5.5) + at(17.5, 5.5), fill=ink, width=stroke)
    draw.line(at(6.5, 18.5) + at(13.5, 18.5), fill=ink, width=stroke)
    return None


def draw_underlined_letter(draw, w, h, s, colour):
    # A "U" standing on a rule drawn below its baseline.
    at, ink, stroke = grid(w, h), colour + (255,), max(1, int(2 * w / 24))
    draw.arc(at(7, 9) + at(17, 18), 0, 180, fill=ink, width=stroke)
    draw.line(at(8, 5) + at(8, 13.5), fill=ink, width=stroke)
    draw.line(at(16, 5) + at(16, 13.5), fill=ink, width=stroke)
    draw.line(at(5, 21) + at(19, 21), fill=ink, width=max(1, int(1.5 * w / 24)))
    return None


def draw_struck_letter(draw, w, h, s, colour):
    # An "S" of two bowls meeting at its spine, crossed by a rule reaching past it on both sides.
    at, ink, stroke = grid(w, h), colour + (255,), max(1, int(2 * w / 24))
    draw.arc(at(8, 5) + at(16, 12), 90, 330, fill=ink, width=stroke)
    draw.arc(at(7.5, 11) + at(16.5, 19), 270, 360 + 150, fill=ink, width=stroke)
    draw.line(at(4, 12) + at(20, 12), fill=ink, width=max(1, int(1.5 * w / 24)))
    return None


def draw_alignment(draw, w, h, s, colour, alignment):
    # Four lines of text, long and short by turns, set against the side the alignment names; a
    # justified paragraph fills every line.
    at, ink, stroke = grid(w, h), colour + (255,), max(1, int(2 * w / 24))
    left, right = 4, 20
    for row, length in enumerate((16, 10, 16, 12)):
        if alignment == "justified":
            length = right - left
        start = {"left": left, "center": 12 - length / 2, "right": right - length}.get(alignment, left)
        y = 6 + 4 * row
        draw.line(at(start, y) + at(start + length, y), fill=ink, width=stroke)
    return None


def draw_tab(draw, w, h, s, colour, position):
    # An editor tab beside the panel: a body as wide as the tab column (104 points from 4 points
    # in) and one tab's pitch high (60 points from 5 points down), flush with the panel on the
    # left; the first tab rounds its top-right corner, the last its bottom-right one.
    left, top, right, bottom = 4 * s, 5 * s, 108 * s - 1, 65 * s - 1
    radius = 10 * s
    edge = shade(colour, 0.78)
    draw.rectangle((left, top, right, bottom), fill=edge)
    draw.rectangle((left, top + s, right - s, bottom - s), fill=colour + (255,))
    corner = (right - 2 * radius, top, right, top + 2 * radius) if position == "top" else \
        (right - 2 * radius, bottom - 2 * radius, right, bottom)
    if position in ("top", "bottom"):
        # Cut the square corner away, then draw it round.
        square = (right - radius, top, right, top + radius) if position == "top" else \
            (right - radius, bottom - radius, right, bottom)
        draw.rectangle(square, fill=colour + (0,))
        draw.pieslice(corner, 270 if position == "top" else 0, 360 if position == "top" else 90, fill=edge)
        inner = (corner[0] + s, corner[1] + s, corner[2] - s, corner[3] - s)
        draw.pieslice(inner, 270 if position == "top" else 0, 360 if position == "top" else 90, fill=colour + (255,))
    return None


# The styles drawn on the image by a function of the drawing, the size, the scale and the colour.
PLAIN_STYLES = {
    "footer": draw_footer,
    "outline": draw_outline,
    "back": draw_back,
    "paper": draw_paper,
    "check": draw_check,
    "cross": draw_cross,
    "circle-check": draw_circle_check,
    "chevron": draw_chevron,
    "chevron-left": draw_chevron_left,
    "row": draw_row,
    "note": draw_note,
    "clip": draw_clip,
    "flag": draw_flag,
    "badge": draw_badge,
    "corner-badge": draw_corner_badge,
    "dot": draw_dot,
    "ring": draw_ring,
    "pointer": draw_pointer,
    "location-arrow": draw_location_arrow,
    "crosshair": draw_crosshair,
    "pin": draw_pin,
    "bold-letter": draw_bold_letter,
    "italic-letter": draw_italic_letter,
    "underlined-letter": draw_underlined_letter,
    "struck-letter": draw_struck_letter,
}


def render(width, height, scale, style, colour):
    s = scale * SUPERSAMPLE
    w, h = width * s, height * s
    image = Image.new("RGBA", (w, h), colour + (0,))
    draw = ImageDraw.Draw(image)
    mask = None
    if style in PLAIN_STYLES:
        PLAIN_STYLES[style](draw, w, h, s, colour)
    elif style == "button":
        mask = draw_button(draw, w, h, s, colour)
    elif style == "low-button":
        draw_low_button(image, w, h, s, colour)
    elif style == "glow":
        draw_glow(image, w, h, s, colour)
    elif style.startswith("shadow-"):
        draw_shadow(image, w, h, style.split("-", 1)[1], colour)
    elif style in ("box", "box-check"):
        draw_box(draw, w, h, s, colour, checked=style == "box-check")
    elif style.startswith("align-"):
        draw_alignment(draw, w, h, s, colour, style.split("-", 1)[1])
    elif style.startswith("tab-"):
        draw_tab(draw, w, h, s, colour, style.split("-", 1)[1])
    else:
        raise SystemExit("unknown style %r" % style)
    if mask is not None:
        image.putalpha(mask)
    return image.resize((width * scale, height * scale), Image.LANCZOS)


def drawn_since(path, *sources):
    """Whether the picture at path was written after each of the files it is drawn from changed:
    every build folder runs the drawing, and all of them draw into the one resources folder."""
    try:
        written = os.path.getmtime(path)
    except OSError:
        return False
    return all(os.path.getmtime(source) <= written for source in sources)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    resources = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources")
    listed = os.path.join(resources, "PlaceholderArt.list")
    with open(listed) as listing:
        for line in listing:
            fields = line.split()
            if not fields or fields[0].startswith("#"):
                continue
            name, width, height, style = fields[0], int(fields[1]), int(fields[2]), fields[3]
            colour = tuple(int(c) for c in fields[4:7])
            stem, extension = os.path.splitext(name)
            if extension not in (".png", ".jpg"):
                stem, extension = name, ".png"
            for scale, suffix in ((1, ""), (2, "@2x")):
                path = os.path.join(resources, stem + suffix + extension)
                if drawn_since(path, listed, __file__):
                    continue
                image = render(width, height, scale, style, colour)
                if extension == ".jpg":
                    # Photographs have no transparency: a backdrop is flattened onto black.
                    flat = Image.new("RGB", image.size, (0, 0, 0))
                    flat.paste(image, mask=image.getchannel("A") if image.mode == "RGBA" else None)
                    flat.save(path, quality=92)
                else:
                    image.save(path, optimize=True)


if __name__ == "__main__":
    main()
