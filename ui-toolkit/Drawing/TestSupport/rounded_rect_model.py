#!/usr/bin/python3
"""A model of the per-corner rounded rectangle walk, written from its description alone.

Prints, for every mask from 0 to 255, one line: the mask, then the path's elements as letters
with end points (M move, L line, C curve, Z close). An arc to a point through a corner is a
line to the first tangent point (none when the path is there already) and one quarter-circle curve to the second, the way the
drawing library records it. Arguments: min-x min-y width height radius.
"""
import sys

x0, y0, w, h, r = (float(a) for a in sys.argv[1:6])
x1, y1 = x0 + w, y0 + h
corners = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
before = [(x0, y0 + r), (x1 - r, y0), (x1, y1 - r), (x0 + r, y1)]
outgoing = [0x20, 0x40, 0x80, 0x10]
start_for_edges = [0, 3, 0, 3, 1, 1, 0, 3, 2, 2, 0, 2, 1, 1, 0, 0]


def toward(a, b, distance):
    dx, dy = b[0] - a[0], b[1] - a[1]
    length = (dx * dx + dy * dy) ** 0.5
    return (a[0] + dx / length * distance, a[1] + dy / length * distance)


def walk(mask):
    elements = []
    current = None

    def arc(k):
        nonlocal current
        corner, following = corners[k], corners[(k + 1) % 4]
        touch = toward(corner, current, r)
        if touch != current:
            elements.append(("L", touch))
        current = toward(corner, following, r)
        elements.append(("C", current))

    start = start_for_edges[mask >> 4]
    new_subpath = True
    for step in range(4):
        k = (start + step) % 4
        drawn = bool(mask & outgoing[k])
        if new_subpath and not drawn:
            continue
        if mask & (1 << k):
            if new_subpath:
                current = before[k]
                elements.append(("M", current))
            arc(k)
        elif new_subpath:
            current = corners[k]
            elements.append(("M", current))
        else:
            current = corners[k]
            elements.append(("L", current))
        new_subpath = not drawn
    if mask & 0xF0 == 0xF0:
        elements.append(("Z", None))
    return elements


def spell(elements):
    return " ".join(kind if point is None else "%s %g,%g" % (kind, point[0], point[1]) for kind, point in elements)


for mask in range(256):
    print("%d: %s" % (mask, spell(walk(mask))))
