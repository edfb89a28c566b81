#!/usr/bin/python3
"""Independent checks of the colour pickers and swatches, with colorsys, PIL and plistlib.

  color_checks.py tracks FILE
      Each line of FILE is "hsv H S V R G B" (a track colour the HSV picker made for the hue,
      saturation and value), or "luma R G B L" (a luma the pickers computed): the colours must be
      colorsys's within 1e-5, the lumas 0.3 R + 0.59 G + 0.11 B within 1e-5.
  color_checks.py pixels PICTURE.png X,Y,R,G,B ...
      Each pixel must be within 3 levels of the colour given (0 to 255).
  color_checks.py themes FOLDER
      Writes theme fixtures, each a bundle folder with "YJIDefaultPaletteThemes.plist":
      good/ (two themes and an English string table naming one), elements/ (a good theme among
      elements that make none: not a dictionary, no identifier, an identifier that is a number,
      colours that are numbers or malformed), unparsable/ (bytes that are no property list).
  color_checks.py defaults HOME KEY R,G,B,A ...
      The user-defaults file under HOME whose dictionary holds KEY must hold under it the "%g"
      forms of the colours, alpha left out when it is 1.

Prints what it found; exits 0 when the check passes, 1 otherwise.
"""
import colorsys
import os
import plistlib
import sys

from PIL import Image


def tracks(path):
    worst = 0.0
    with open(path) as lines:
        for line in lines:
            words = line.split()
            numbers = [float(w) for w in words[1:]]
            if words[0] == "hsv":
                h, s, v, r, g, b = numbers
                expected = colorsys.hsv_to_rgb(h, s, v)
                errors = [abs(a - e) for a, e in zip((r, g, b), expected)]
            else:
                r, g, b, luma = numbers
                errors = [abs(luma - (0.3 * r + 0.59 * g + 0.11 * b))]
            worst = max(worst, max(errors))
            if max(errors) > 1e-5:
                print("%s differs from the oracle by %g" % (line.strip(), max(errors)))
                return 1
    print("every value within %g of the oracle" % worst)
    return 0


def pixels(path, samples):
    picture = Image.open(path).convert("RGB")
    for sample in samples:
        x, y, r, g, b = (int(n) for n in sample.split(","))
        found = picture.getpixel((x, y))
        if max(abs(f - e) for f, e in zip(found, (r, g, b))) > 3:
            print("pixel %d, %d is %s where %s was expected" % (x, y, found, (r, g, b)))
            return 1
    print("%d pixels as expected" % len(samples))
    return 0


def write_bundle(folder, root, strings=None):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "YJIDefaultPaletteThemes.plist"), "wb") as f:
        if isinstance(root, bytes):
            f.write(root)
        else:
            plistlib.dump(root, f)
    if strings:
        os.makedirs(os.path.join(folder, "en.lproj"), exist_ok=True)
        with open(os.path.join(folder, "en.lproj", "YJIDefaultPaletteThemes.strings"), "w") as f:
            for key, value in strings.items():
                f.write('"%s" = "%s";\n' % (key, value))


def themes(folder):
    good = {"identifier": "Warm", "colors": ["1 0 0", "1 0.5 0", "1 1 0 0.5"]}
    write_bundle(os.path.join(folder, "good"),
                 [good, {"identifier": "Cool", "colors": ["0 0 1", "0 1 1"], "note": "ignored"}],
                 {"Warm": "Warm Colours"})
    write_bundle(os.path.join(folder, "elements"),
                 ["not a theme", {"colors": ["1 1 1"]}, {"identifier": 7, "colors": ["1 1 1"]},
                  {"identifier": "Numbers", "colors": [1, 0.5, 0]},
                  {"identifier": "Malformed", "colors": ["red", "1 0", ""]}, good])
    write_bundle(os.path.join(folder, "unparsable"), b"<?xml version='1.0'?><plist><array><dict>")
    print("fixtures written")
    return 0


def defaults(home, key, colours):
    expected = []
    for colour in colours:
        r, g, b, a = (float(n) for n in colour.split(","))
        parts = [r, g, b] if a == 1 else [r, g, b, a]
        expected.append(" ".join("%g" % p for p in parts))
    for directory, _, files in os.walk(home):
        for name in files:
            if not name.endswith(".plist"):
                continue
            with open(os.path.join(directory, name), "rb") as f:
                try:
                    values = plistlib.load(f)
                except Exception:
                    continue
            if isinstance(values, dict) and key in values:
                if values[key] != expected:
                    print("%s holds %s where %s was expected" % (name, values[key], expected))
                    return 1
                print("%s holds %s" % (name, values[key]))
                return 0
    print("no defaults file under %s holds %s" % (home, key))
    return 1


def main(arguments):
    command = arguments[0]
    if command == "tracks":
        return tracks(arguments[1])
    if command == "pixels":
        return pixels(arguments[1], arguments[2:])
    if command == "themes":
        return themes(arguments[1])
    if command == "defaults":
        return defaults(arguments[1], arguments[2], arguments[3:])
    print("unknown check %s" % command)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
