// Where popovers stand, for a table of anchors, sizes and permitted directions in both
// orientations, against placements computed in Python from the documented rule: directions tried
// up, down, left, right; the one showing the most of the body wins, ties to the earlier; the body
// centred on the anchor and kept in the window less a 10-point margin and the status bar.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/PopoverViews.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

namespace {

// A second, independent computation of the placement; its constants must change together with the
// popover's metrics. Each input line holds window size, anchor, content size and the mask of
// directions; each output line holds direction, body and arrow tip. For a 768 by 1024 window,
// anchor 100 100 40 40, content 100 by 100 and all directions, the body is 116 square and fits
// whole on several sides, so up wins as the earliest: it prints "1 62 153 116 116 120 140". If no
// permitted side has room, the body is sized to the window's free area and clamped into it.
const char* const Oracle = R"PY(
import math, sys
BORDER, CORNER, ARROW, BASE, MARGIN, STATUS = 8, 8, 13, 34, 10, 20
UP, DOWN, LEFT, RIGHT = 1, 2, 4, 8

def place(win_w, win_h, ax, ay, aw, ah, cw, ch, permitted):
    left, top, right, bottom = MARGIN, MARGIN + STATUS, win_w - MARGIN, win_h - MARGIN
    bw, bh = round(cw) + 2 * BORDER, round(ch) + 2 * BORDER
    rooms = {UP: (right - left, bottom - (ay + ah + ARROW)),
             DOWN: (right - left, ay - ARROW - top),
             LEFT: (right - (ax + aw + ARROW), bottom - top),
             RIGHT: (ax - ARROW - left, bottom - top)}
    best = None
    for d in (UP, DOWN, LEFT, RIGHT):
        if not permitted & d:
            continue
        rw, rh = (max(v, 0) for v in rooms[d])
        w, h = min(bw, rw), min(bh, rh)
        if best is None or w * h > best[1] * best[2]:
            best = (d, w, h)
    d, w, h = best
    roomless = w * h <= 0
    if roomless:
        w, h = min(bw, right - left), min(bh, bottom - top)
    def clamp(v, lo, hi):
        return max(lo, min(v, hi))
    mx, my = ax + aw / 2, ay + ah / 2
    if d in (UP, DOWN):
        x = clamp(mx - w / 2, left, right - w)
        y = ay + ah + ARROW if d == UP else ay - ARROW - h
    else:
        y = clamp(my - h / 2, top, bottom - h)
        x = ax + aw + ARROW if d == LEFT else ax - ARROW - w
    if roomless:
        x, y = clamp(x, left, right - w), clamp(y, top, bottom - h)
    x, y = math.floor(x), math.floor(y)
    keep = CORNER + BASE / 2
    if d in (UP, DOWN):
        tx = clamp(mx, x + keep, x + w - keep)
        ty = y - ARROW if d == UP else y + h + ARROW
    else:
        ty = clamp(my, y + keep, y + h - keep)
        tx = x - ARROW if d == LEFT else x + w + ARROW
    return d, x, y, w, h, tx, ty

for line in open(sys.argv[1]):
    v = [float(n) for n in line.split()]
    r = place(*v[:8], int(v[8]))
    print(' '.join('%g' % n for n in r))
)PY";

struct Placements_Integration : vorn_test::ApplicationFixture {};

// Must write the same seven numbers in the same order as the script's print, because the lines are
// compared as text. A stream's default format and Python's %g both give up to six significant
// digits, so 400.5 reads alike in both.
std::string describe(UIPopoverController* popover) {
    const vorn_uikit::PopoverPlacement& p = popover->popoverView()->placement();
    std::ostringstream out;
    out << popover->popoverArrowDirection() << ' ' << p.body.origin.x << ' ' << p.body.origin.y << ' '
        << p.body.size.width << ' ' << p.body.size.height << ' ' << p.arrowTip.x << ' ' << p.arrowTip.y;
    return out.str();
}

TEST_F(Placements_Integration, FramesAndArrowsMatchTheDocumentedRule) {
    // Includes a one-point anchor, one along the bottom edge, one off the screen and one that
    // nearly fills the window. The off-screen one with only down permitted leaves no room above
    // it, so the body is pushed back inside, to x 10 and y 30 at the smallest size.
    const CGRect anchors[] = {{{100, 100}, {40, 40}},  {{364, 500}, {40, 24}}, {{700, 60}, {30, 30}},
                              {{0, 980}, {768, 44}},   {{10, 400}, {1, 1}},    {{600, 900}, {120, 100}},
                              {{-50, -50}, {20, 20}},  {{300, 30}, {400, 900}}};
    // Two sizes are too tall for the window in portrait or landscape and get cut. The fractional
    // one checks rounding: 280.4 by 44.6 gives a body of 296 by 61. Exact halves are absent;
    // Python's round takes those to the even number.
    const CGSize sizes[] = {{100, 100}, {320, 1100}, {600, 300}, {800, 900}, {280.4, 44.6}};
    const NSUInteger directions[] = {UIPopoverArrowDirectionUp,   UIPopoverArrowDirectionDown,
                                     UIPopoverArrowDirectionLeft, UIPopoverArrowDirectionRight,
                                     UIPopoverArrowDirectionUp | UIPopoverArrowDirectionDown,
                                     UIPopoverArrowDirectionLeft | UIPopoverArrowDirectionRight,
                                     UIPopoverArrowDirectionAny};
    std::ostringstream table;
    std::vector<std::string> mine;
    auto popover = make<UIPopoverController>(make<UIViewController>().get());
    for (const char* orientation : {"portrait", "landscape-left"}) {
        run(std::string("rotate ") + orientation + "\nadvance 1\n");
        // Hides the fixture's member of the same name, which is why the loop writes this->window
        // for the real one.
        const CGSize window = this->window->bounds().size;
        // Eight anchors, five sizes and seven masks make 280 cases in each orientation, 560 in
        // all. The popover is never dismissed between them, so most cases also move one that is
        // already showing.
        for (const CGRect& anchor : anchors)
            for (const CGSize& size : sizes)
                for (NSUInteger permitted : directions) {
                    popover->setPopoverContentSize(size);
                    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(anchor, this->window.get(),
                                                                                            permitted, false);
                    // Pushed in step with the table's lines, so the same index means the same case
                    // on both sides.
                    mine.push_back(describe(popover.get()));
                    table << window.width << ' ' << window.height << ' ' << anchor.origin.x << ' ' << anchor.origin.y
                          << ' ' << anchor.size.width << ' ' << anchor.size.height << ' ' << size.width << ' '
                          << size.height << ' ' << permitted << '\n';
                }
        // Closed before the next turn, so that the rotation does not have to place it again.
        popover->dismissPopoverAnimated(false);
    }
    vorn_test::TemporaryFolder folder("popover-placement");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before Python opens it.
    std::ofstream(folder.path("cases.txt")) << table.str();
    std::ofstream(folder.path("oracle.py")) << Oracle;
    std::istringstream expected(
        vorn_test::commandOutput("python3 " + folder.path("oracle.py") + " " + folder.path("cases.txt")));
    std::string line;
    size_t index = 0;
    while (std::getline(expected, line)) {
        // Guards the index below in case the script prints more lines than there are cases.
        ASSERT_LT(index, mine.size());
        EXPECT_EQ(mine[index], line) << "case " << index;
        ++index;
    }
    // Catches a script that failed or stopped early: with no output the loop compares nothing, and
    // index would stay 0 against 560.
    EXPECT_EQ(index, mine.size()) << "python answered every case";
}

}  // namespace
