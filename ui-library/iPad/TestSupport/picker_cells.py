#!/usr/bin/python3
"""A model of the document picker's grid, written from its rules alone, checked against what the
grid reported. Reads lines from the file given:

  grid LANDSCAPE WIDTH MAIN_VIEW_HEIGHT BOUNDS_HEIGHT COUNT OFFSET_BEFORE
  content HEIGHT OFFSET_AFTER
  cell POSITION X Y W H

and prints one line per disagreement, or "ok"."""
import math
import sys

MARGIN, COLUMN_GAP, ROW_GAP = 35, 28, 27
# The main view's toolbar, above the full-screen content area.
TOOLBAR_HEIGHT = 44


def metrics(landscape, width, main_height):
    height = max(main_height - TOOLBAR_HEIGHT, 0)
    columns, rows = (4, 3.2) if landscape else (3, 3.175)
    item_width = (width - 2 * MARGIN - COLUMN_GAP * (columns - 1)) / columns
    item_height = math.ceil((height - MARGIN - ROW_GAP * math.floor(rows)) / rows)
    return columns, item_width, item_height


def cell(columns, item_width, item_height, position):
    column, row = position % columns, position // columns
    x = math.floor((item_width + COLUMN_GAP) * column)
    y = math.floor((item_height + ROW_GAP) * row)
    left, top = math.floor(x), math.floor(y)
    return (left, top, math.ceil(x + item_width) - left, math.ceil(y + item_height) - top)


def main():
    problems = []
    grid = None
    for number, line in enumerate(open(sys.argv[1]), 1):
        words = line.split()
        if words[0] == "grid":
            landscape, width, height, bounds_height, count, offset = (
                words[1] == "1", float(words[2]), float(words[3]), float(words[4]), int(words[5]), float(words[6]))
            columns, item_width, item_height = metrics(landscape, width, height)
            empty = item_width <= 0 or item_height <= 0
            grid = (columns, item_width, item_height, empty, bounds_height, count, offset)
        elif words[0] == "content":
            columns, item_width, item_height, empty, bounds_height, count, offset = grid
            if empty:
                continue
            rows = -(-count // columns)
            content = rows * item_height + (rows - 1) * ROW_GAP if rows else 0
            top = max(content - bounds_height + 2 * MARGIN, 0) - MARGIN
            expected_offset = min(max(offset, -MARGIN), top)
            got = (float(words[1]), float(words[2]))
            if got != (content, expected_offset):
                problems.append("line %d: content and offset %s, model %s" % (number, got, (content, expected_offset)))
        elif words[0] == "cell":
            columns, item_width, item_height, empty, *_ = grid
            expected = (0, 0, 0, 0) if empty else cell(columns, item_width, item_height, int(words[1]))
            got = tuple(float(w) for w in words[2:6])
            if got != expected:
                problems.append("line %d: cell %s, model %s" % (number, got, expected))
    print("\n".join(problems[:20]) if problems else "ok")


main()
