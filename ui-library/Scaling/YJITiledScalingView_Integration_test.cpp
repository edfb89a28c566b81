// The tiles shown for a table of visible rectangles, compared with the cells an independent
// Python script finds: every 256-point cell of the view that the visible part touches, cut to the
// view's bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "ui-library/Scaling/TestSupport/ScalingScene.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

// Takes one line per case: the visible rectangle, then the view's size. For 255 257 500 300 1000
// 700, x runs from 255 to 755 and gives columns 0 to 2, y runs from 257 to 557 and gives rows 1
// and 2, so six cells are printed, the lower ones cut to a height of 188. A line with nothing
// visible prints a dash.
constexpr const char* CellsScript = R"(import math, sys
for line in sys.stdin:
    vx, vy, vw, vh, bw, bh = (float(v) for v in line.split())
    x0, y0 = max(vx, 0.0), max(vy, 0.0)
    x1, y1 = min(vx + vw, bw), min(vy + vh, bh)
    cells = []
    if x1 > x0 and y1 > y0:
        for row in range(int(y0 // 256), math.ceil(y1 / 256)):
            for column in range(int(x0 // 256), math.ceil(x1 / 256)):
                left, top = column * 256, row * 256
                right, bottom = min(left + 256, bw), min(top + 256, bh)
                cells.append("%g,%g,%g,%g" % (left, top, right - left, bottom - top))
    print(" ".join(sorted(cells)) or "-")
)";

class TiledScalingView_Integration : public vorn_test::ToolkitFixture {};

TEST_F(TiledScalingView_Integration, ShownTilesAreTheCellsThatAnIndependentScriptFinds) {
    vorn_test::TemporaryFolder folder("tiles");
    std::ofstream(folder.path("cells.py")) << CellsScript;
    Ref<YJITiledScalingView> tiled = make<YJITiledScalingView>();
    // The scroll view's 500 by 300 and the content's 1000 by 700 are the same numbers that go into
    // the script's input below.
    vorn_test::ScalingScene scene(CGRectMake(0, 0, 768, 1004), CGRectMake(0, 0, 500, 300), tiled, CGSizeMake(1000, 700));
    scene.scrollView->setCenterContent(false);
    scene.scrollView->setBounces(false);
    // At scale 1 a content offset is also a position in the tiled view, so the script needs no
    // scale.
    scene.controller->adjustScaleToExactly(1);
    // Offsets of the scroll view, hence its visible rectangles of 500 by 300 in the view.
    const CGPoint offsets[] = {{0, 0},     {300, 0},   {256, 256}, {255, 257}, {500, 400},
                               {499, 399}, {12, 345},  {0, 0},     {-40, 0},   {700, 500}};
    // The list has offsets on a cell corner, one point to either side of it, at the far end of the
    // content, beyond both ends, and a return to the start when tiles already exist.
    std::ostringstream input;
    for (CGPoint o : offsets)
        input << o.x << ' ' << o.y << " 500 300 1000 700\n";
    std::ofstream(folder.path("input.txt")) << input.str();
    // The script runs once for all the offsets, and its answers are read back one line per offset
    // in the same order.
    std::istringstream expected(
        vorn_test::commandOutput("/usr/bin/python3 " + folder.path("cells.py") + " < " + folder.path("input.txt")));
    for (CGPoint o : offsets) {
        scene.scrollView->setContentOffset(o);
        // Tells the controller of the scroll directly, so the tiles are brought up to date before
        // they are read.
        scene.controller->scrollViewDidScroll(scene.scrollView.get());
        std::vector<std::string> shown;
        for (const id& object : tiled->tiles()->objects()) {
            // Hidden tiles stay in the array for reuse and do not count as shown.
            auto* tile = static_cast<UIView*>(object.get());
            if (tile->isHidden())
                continue;
            const CGRect f = tile->frame();
            char cell[64];
            // The same number format as the script's, since the cells are compared as text.
            std::snprintf(cell, sizeof cell, "%g,%g,%g,%g", f.origin.x, f.origin.y, f.size.width, f.size.height);
            shown.push_back(cell);
        }
        // The order of the tiles depends on their reuse, so both sides sort the cells.
        std::sort(shown.begin(), shown.end());
        std::string line, ours;
        std::getline(expected, line);
        for (const std::string& cell : shown)
            ours += (ours.empty() ? "" : " ") + cell;
        EXPECT_EQ(ours.empty() ? "-" : ours, line) << "offset " << o.x << ", " << o.y;
    }
}

}  // namespace
