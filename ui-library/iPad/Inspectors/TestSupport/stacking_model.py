#!/usr/bin/python3
"""A model of how a stacked slices pane stacks its slices, checked against the program that runs
the pane's own layout over random slice lists.

  stacking_model.py LAYOUT_PROGRAM [EXAMPLES]

Each example is a container and a list of slices (fixed or flexible, inside the container or
not, with border insets); the model's frames and total must equal the program's, frame by frame.
Exits 0 when every example agrees, 1 with the first difference hypothesis finds otherwise.
"""
import math
import subprocess
import sys

from hypothesis import given, settings, HealthCheck, strategies as st

EDGE, GAP, SIDES, FLEXIBLE_MINIMUM = 10, 14, 9, 46


def padding_top(s):
    return EDGE - s["top"]


def padding_bottom(s):
    return EDGE - s["bottom"]


def padding_sides(s):
    return SIDES - s["left"]


def padding_between(previous, s):
    return GAP - s["top"] - previous["bottom"]


def minimum_height(s):
    return FLEXIBLE_MINIMUM if s["flexible"] else s["height"]


def stack(width, height, slices):
    """The frames of the slices inside the container, in order, and the total height."""
    if not slices:
        return [], 0
    placed = [s for s in slices if s["inside"]]
    top = padding_top(slices[0])
    used, flexible_sum, flexible_count, previous = top, 0, 0, None
    current = {}
    for i, s in enumerate(placed):
        if previous is not None:
            used += padding_between(previous, s)
        h = minimum_height(s)
        previous = s
        if s["flexible"]:
            flexible_sum += h
            flexible_count += 1
        else:
            used += h
        current[i] = h if not s["flexible"] else s["height"]
    used += padding_bottom(slices[-1])
    spare = max(height - used, flexible_sum) - flexible_sum
    share = math.floor(spare / flexible_count) if flexible_count else 0
    y, previous, frames = top, None, []
    for i, s in enumerate(placed):
        side = padding_sides(s)
        h = minimum_height(s) + share if s["flexible"] else current[i]
        if previous is not None and h > 0:
            y += padding_between(previous, s)
        frames.append((side, y, width - 2 * side, h))
        y += h
        if h > 0:
            previous = s
    return frames, y + padding_bottom(slices[-1])


class LayoutProgram:
    """The layout program, kept running: one case in, its frames and total out."""

    def __init__(self, path):
        self.process = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def lay_out(self, width, height, slices):
        lines = ["container %g %g" % (width, height)]
        for s in slices:
            lines.append("slice %g %d %d %g %g %g"
                         % (s["height"], s["flexible"], s["inside"], s["top"], s["left"], s["bottom"]))
        lines.append("end")
        self.process.stdin.write("\n".join(lines) + "\n")
        self.process.stdin.flush()
        frames = []
        while True:
            words = self.process.stdout.readline().split()
            if not words:
                raise RuntimeError("the layout program ended")
            if words[0] == "total":
                return frames, float(words[1])
            frames.append(tuple(float(w) for w in words[1:]))

    def close(self):
        self.process.stdin.close()
        self.process.wait()


slice_strategy = st.fixed_dictionaries({
    "height": st.integers(min_value=0, max_value=300),
    "flexible": st.booleans(),
    "inside": st.integers(min_value=0, max_value=5).map(lambda n: n > 0),
    "top": st.integers(min_value=0, max_value=4),
    "left": st.integers(min_value=0, max_value=4),
    "bottom": st.integers(min_value=0, max_value=4),
})


def main():
    program = LayoutProgram(sys.argv[1])
    examples = int(sys.argv[2]) if len(sys.argv) > 2 else 150

    @settings(max_examples=examples, deadline=None, database=None, derandomize=True,
              suppress_health_check=list(HealthCheck))
    @given(width=st.integers(min_value=200, max_value=400), height=st.integers(min_value=0, max_value=900),
           slices=st.lists(slice_strategy, max_size=8))
    def agrees(width, height, slices):
        expected = stack(width, height, slices)
        frames, total = program.lay_out(width, height, slices)
        assert [tuple(float(v) for v in f) for f in expected[0]] == frames, (expected, frames)
        assert float(expected[1]) == total, (expected[1], total)

    try:
        agrees()
    except AssertionError as error:
        print("the model and the layout differ: %s" % error)
        return 1
    finally:
        program.close()
    print("the model and the layout agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
