#!/usr/bin/python3
"""A model of where the overlay stands for a two-finger gesture, written from its description.

Prints one line per random pair of touches: "x0 y0 x1 y1 px py", the two touch locations and
the point the overlay's bottom edge is centred on. Near-vertical pairs (x apart by less than
20) give their midpoint; otherwise the point lies 100 pt from the midpoint along the
perpendicular of the line through the touches, on its upper side. Arguments: count, seed.
"""
import math
import random
import sys

count, seed = int(sys.argv[1]), int(sys.argv[2])
rng = random.Random(seed)
for _ in range(count):
    a = (rng.randint(0, 1024), rng.randint(0, 768))
    b = (rng.randint(0, 1024), rng.randint(0, 768))
    if rng.random() < 0.1:
        b = (a[0] + rng.randint(-19, 19), b[1])
    mx, my = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
    if abs(a[0] - b[0]) < 20:
        p = (mx, my)
    else:
        vx, vy = b[0] - a[0], b[1] - a[1]
        if vy > 0:
            vx, vy = -vx, -vy
        length = math.hypot(vx, vy)
        # The unit normal pointing up the screen (towards smaller y), 100 pt long.
        nx, ny = vy / length, -vx / length
        if ny > 0:
            nx, ny = -nx, -ny
        p = (mx + 100 * nx, my + 100 * ny)
    print("%d %d %d %d %.6f %.6f" % (a[0], a[1], b[0], b[1], p[0], p[1]))
