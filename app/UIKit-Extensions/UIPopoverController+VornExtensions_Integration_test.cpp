// The side popover's anchor rule, checked against Python working the rule out on its own: an
// anchor closer to the window's edge than the content width + 45 moves to that distance and
// loses its width. The anchors are given in a view set into the root view, so that the
// conversions both ways are checked too.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/TestSupport/AppFixture.h"
#include "app/UIKit-Extensions/UIPopoverController+VornExtensions.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UIWindow.h"

namespace {

// Where the view sits in the root view: an anchor at x = -90 in the view is at 10 in the root.
constexpr CGFloat ViewLeft = 100;
// Not passed to the script, because the rule leaves y alone and the offset cancels out on the way
// back.
constexpr CGFloat ViewTop = 50;

// Moves the anchor in root coordinates, shifts it back into the view and rounds outwards with
// floor and ceil. For the first row, x = 10 becomes 110 with its centre at 125; that is under 320
// + 45 = 365, so the anchor goes to 365 and the answer is "265 20 0 44".
const char* const Oracle = R"PY(
import math, sys
width, view_left = float(sys.argv[2]), float(sys.argv[3])
checked = 0
for line in open(sys.argv[1]):
    direction, x, y, w, h, content, got = line.rstrip("\n").split("\t")
    x, y, w, h, content = map(float, (x, y, w, h, content))
    left = view_left + x  # the anchor in the root view
    reach = content + 45
    arrows = direction.split("+")
    if "right" in arrows and left + w / 2 < reach:
        left, w = reach, 0
    if "left" in arrows and left + w / 2 > width - reach:
        left, w = width - reach, 0
    x = left - view_left
    x0, y0, x1, y1 = math.floor(x), math.floor(y), math.ceil(x + w), math.ceil(y + h)
    want = "%g %g %g %g" % (x0, y0, x1 - x0, y1 - y0)
    if want != got:
        print("%s %s: want %s, got %s" % (direction, line.split("\t")[1:6], want, got))
    checked += 1
print("checked %d" % checked)
)PY";

class SidePopoverAnchor_Integration : public vorn_test::AppFixture {};

TEST_F(SidePopoverAnchor_Integration, AnchorsNearAnEdgeMoveToTheContentWidthPlus45) {
    Ref<UIViewController> root = make<UIViewController>();
    // Puts the view below a window's root controller; otherwise the code would measure against the
    // view itself and the offset would go untested.
    window->setRootViewController(root.get());
    Ref<UIView> view = make<UIView>(CGRectMake(ViewLeft, ViewTop, 500, 500));
    root->view()->addSubview(view.get());
    // Read from the live root view and handed to the script, so the cases do not depend on one
    // screen size.
    const CGFloat width = root->view()->bounds().size.width;

    // The rows mix anchors that move with ones that stay. In the second, 300 becomes 400 with its
    // centre at 415, past 365, so it is unchanged. The third has a height of 10.25, which has to
    // come back as 11.
    const struct {
        // Has to name the same arrows as the mask beside it, since the script sees only this text,
        // split at "+".
        const char* direction;
        NSUInteger arrows;
        CGRect anchor;
        CGFloat contentWidth;
    } cases[] = {
        {"right", UIPopoverArrowDirectionRight, CGRectMake(10, 20, 30, 44), 320},
        {"right", UIPopoverArrowDirectionRight, CGRectMake(300, 20, 30, 44), 320},
        {"right", UIPopoverArrowDirectionRight, CGRectMake(-90, 0, 20.5, 10.25), 200},
        {"left", UIPopoverArrowDirectionLeft, CGRectMake(width - ViewLeft - 100 - 15, 20, 30, 44), 320},
        {"left", UIPopoverArrowDirectionLeft, CGRectMake(100, 20, 30, 44), 320},
        {"left", UIPopoverArrowDirectionLeft, CGRectMake(500, 300, 1, 1), 200},
        {"right+left", UIPopoverArrowDirectionRight | UIPopoverArrowDirectionLeft, CGRectMake(0, 0, 40, 40), 320},
        {"right+left", UIPopoverArrowDirectionRight | UIPopoverArrowDirectionLeft, CGRectMake(600, 0, 40, 40), 320},
        {"right+left", UIPopoverArrowDirectionRight | UIPopoverArrowDirectionLeft, CGRectMake(200, 0, 40, 40), 100},
    };
    vorn_test::TemporaryFolder folder("side-popover");
    {
        // The block closes the table before the script reads it.
        std::ofstream table(folder.path("cases.tsv"));
        for (const auto& c : cases) {
            // The content height of 400 is arbitrary, as the rule uses only the width.
            const CGRect got = UIPopoverController_VornExtensions::
                adjustedRectForPresentingPopoverFromRect_inView_withContentSize_permittedArrowDirections(
                    c.anchor, view.get(), CGSizeMake(c.contentWidth, 400), c.arrows);
            std::ostringstream line;
            // The stream's default of six significant digits matches the script's %g, which lets
            // the results be compared as text.
            line << c.direction << '\t' << c.anchor.origin.x << '\t' << c.anchor.origin.y << '\t'
                 << c.anchor.size.width << '\t' << c.anchor.size.height << '\t' << c.contentWidth << '\t'
                 << got.origin.x << ' ' << got.origin.y << ' ' << got.size.width << ' ' << got.size.height << '\n';
            table << line.str();
        }
    }
    {
        std::ofstream script(folder.path("oracle.py"));
        script << Oracle;
    }
    std::ostringstream command;
    // The order matters: the script takes the table first, then the root's width and the view's
    // left edge.
    command << "/usr/bin/python3 " << folder.path("oracle.py") << ' ' << folder.path("cases.tsv") << ' ' << width << ' '
            << ViewLeft;
    // Each mismatch prints a line of its own ahead of the count, so only a run in which every row
    // agrees gives exactly this text.
    EXPECT_EQ(vorn_test::commandOutput(command.str()), "checked " + std::to_string(std::size(cases)) + "\n");
}

}  // namespace
