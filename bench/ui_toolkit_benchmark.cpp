// The UI toolkit beside what it stands on, in the same run: 10,000 rounded rectangles of mixed
// corner and edge masks filled through the toolkit's path functions into its image context,
// against the same shapes drawn with Cairo directly; and the undo item following 10,000 undo
// groups, against the undo manager grouping alone.
#include <cairo.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "bench/PairedComparison.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/UIKit/UIGraphics.h"
#include "ui-toolkit/Drawing/HVRoundedRect.h"
#include "ui-toolkit/Drawing/YJIGraphics.h"
#include "ui-toolkit/Undo/YJIUndoBarButtonItem.h"

namespace {

constexpr int Width = 1024, Height = 768, ShapeCount = 10000, GroupCount = 10000;

struct Shape {
    CGRect rect;
    CGFloat radius;
    // The low four bits choose the rounded corners, bit k for corner k, clockwise from the top
    // left. The high four choose the drawn edges: 0x10 left, 0x20 top, 0x40 right, 0x80 bottom.
    uint8_t mask;
    double rgba[4];
};

// The list is built on the first call and kept, so both sides draw the same shapes in the same
// order.
const std::vector<Shape>& shapes() {
    static const std::vector<Shape> made = [] {
        std::mt19937 random(2026);
        // The limits keep each shape inside the image: x stays below 924 and widths below 100, y
        // below 708 and heights below 60, which is 0.6 of the longest side.
        std::uniform_real_distribution<double> x(0, Width - 100), y(0, Height - 60), side(20, 100), unit(0, 1);
        std::vector<Shape> list(ShapeCount);
        for (Shape& s : list) {
            // C++ leaves the order of these four draws to the compiler, so another build may get
            // other shapes; the two sides still share one list.
            s.rect = CGRectMake(x(random), y(random), side(random), side(random) * 0.6);
            // With a quarter of the shorter side, two corners on one side take up at most half of
            // it, so their arcs can't meet. An 80 by 30 rectangle gets a radius of 7.5.
            s.radius = std::min(s.rect.size.width, s.rect.size.height) * 0.25;
            s.mask = uint8_t(random() % 256);
            for (double& c : s.rgba)
                c = unit(random);
        }
        return list;
    }();
    return made;
}

// The same walk written straight on Cairo: the drawn edges in runs from the start corner, each
// chosen corner turned by a quarter circle.
void cairoShape(cairo_t* cr, const Shape& s) {
    // Indexed by the edge bits, this gives a corner where a run of drawn edges begins, so that no
    // run is split by the wrap from corner 3 to corner 0. Left and top together are 0x30, index 3,
    // and start at corner 3: up the left edge, then along the top. With all four edges the start
    // is corner 0.
    static constexpr int startCorner[16] = {0, 3, 0, 3, 1, 1, 0, 3, 2, 2, 0, 2, 1, 1, 0, 0};
    // outgoing[k] is the bit of the edge that leaves corner k clockwise; for corner 0 that is the
    // top edge, 0x20.
    static constexpr uint8_t outgoing[4] = {0x20, 0x40, 0x80, 0x10};
    const double x0 = s.rect.origin.x, y0 = s.rect.origin.y;
    const double x1 = x0 + s.rect.size.width, y1 = y0 + s.rect.size.height, r = s.radius;
    const double cx[4] = {x0, x1, x1, x0}, cy[4] = {y0, y0, y1, y1};
    // Arc centres and the angle each corner's turn starts at.
    const double ax[4] = {x0 + r, x1 - r, x1 - r, x0 + r}, ay[4] = {y0 + r, y0 + r, y1 - r, y1 - r};
    // Cairo's angles grow from the x axis towards positive y, which is clockwise here. Corner 0
    // turns from pi, its point on the left edge, to 1.5 pi, its point on the top edge.
    const double from[4] = {std::numbers::pi, 1.5 * std::numbers::pi, 0, 0.5 * std::numbers::pi};
    // True while no run is open. A corner is then skipped unless its outgoing edge is drawn, so a
    // mask without edge bits leaves the path empty.
    bool fresh = true;
    for (int step = 0, k = startCorner[s.mask >> 4]; step < 4; ++step, k = (k + 1) % 4) {
        const bool drawn = s.mask & outgoing[k];
        if (fresh && !drawn)
            continue;
        if (s.mask & (1 << k)) {
            // cairo_arc joins the current point to the start of the arc with a line. Within a run
            // that line is the edge itself; at the start of a run it would tie the shape to the
            // previous one, so a new subpath is opened.
            if (fresh)
                cairo_new_sub_path(cr);
            cairo_arc(cr, ax[k], ay[k], r, from[k], from[k] + 0.5 * std::numbers::pi);
        } else if (fresh) {
            cairo_move_to(cr, cx[k], cy[k]);
        } else {
            cairo_line_to(cr, cx[k], cy[k]);
        }
        // If the outgoing edge is not drawn, the run ends at this corner. Mask 0x20 moves to
        // corner 0, draws to corner 1 and then passes over corners 2 and 3.
        fresh = !drawn;
    }
    // The loop draws three of the four edges, and closing adds the last, the left one, from corner
    // 3 back to corner 0. Other masks have a gap, which closing would bridge.
    if ((s.mask & 0xF0) == 0xF0)
        cairo_close_path(cr);
}

void RoundedRectangles(benchmark::State& state) {
    vorn_bench::comparePaired(
        state,
        [] {
            return vorn_bench::secondsOf([] {
                // The image is made and ended within the timing, as the baseline makes and
                // destroys its surface there.
                YJIGraphicsBeginImageContext(CGSizeMake(Width, Height));
                CGContextRef c = UIGraphicsGetCurrentContext();
                for (const Shape& s : shapes()) {
                    CGContextBeginPath(c);
                    HVAddRoundedRectWithCorners(c, s.rect, s.radius, s.mask);
                    CGContextSetRGBFillColor(c, s.rgba[0], s.rgba[1], s.rgba[2], s.rgba[3]);
                    CGContextFillPath(c);
                }
                // Flushing before the clock stops keeps any pending drawing inside the
                // measurement; the baseline flushes its surface likewise.
                CGContextFlush(c);
                YJIGraphicsEndImageContext();
            });
        },
        [] {
            return vorn_bench::secondsOf([] {
                cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
                cairo_t* cr = cairo_create(surface);
                for (const Shape& s : shapes()) {
                    cairoShape(cr, s);
                    cairo_set_source_rgba(cr, s.rgba[0], s.rgba[1], s.rgba[2], s.rgba[3]);
                    cairo_fill(cr);
                }
                cairo_surface_flush(surface);
                cairo_destroy(cr);
                cairo_surface_destroy(surface);
            });
        });
}

// Answers from the manager, as the application's delegate does.
class UndoTarget : public NSObject, public YJIUndoBarButtonItemTarget {
public:
    explicit UndoTarget(NSUndoManager* manager) : _manager(manager) {}
    void undo(NSObject*) override { _manager->undo(); }
    void redo(NSObject*) override { _manager->redo(); }
    // Any selector other than "undo:" gets the answer for redo.
    bool canPerformAction_withSender(SEL action, NSObject*) override {
        return action == "undo:" ? _manager->canUndo() : _manager->canRedo();
    }

private:
    // A plain pointer that keeps nothing alive, so the manager has to outlast this target.
    NSUndoManager* _manager;
};

// Each turn opens a group, registers one undo and closes the group; begin and end must stay
// paired. The handler is empty and nothing is undone here, so the time goes into the bookkeeping
// and whatever follows it.
void groups(NSUndoManager* manager, NSObject* target) {
    for (int i = 0; i < GroupCount; ++i) {
        manager->beginUndoGrouping();
        manager->registerUndoWithTarget_handler(target, [](NSObject*) {});
        manager->endUndoGrouping();
    }
}

void UndoItemRefresh(benchmark::State& state) {
    NSBundle::setMainBundle(NSBundle::bundleWithPath(NS(VORNIX_SOURCE_DIR "/resources")));
    vorn_bench::comparePaired(
        state,
        [] {
            // A new manager for each measurement starts with an empty undo stack. It is declared
            // first and so released last, after the item and the target that points to it. Making
            // all three lies outside secondsOf.
            Ref<NSUndoManager> manager = make<NSUndoManager>();
            Ref<UndoTarget> target = make<UndoTarget>(manager.get());
            Ref<YJIUndoBarButtonItem> item = make<YJIUndoBarButtonItem>();
            item->setUndoBarButtonItemTarget(target.get());
            item->setUndoManager(manager.get());
            return vorn_bench::secondsOf([&] { groups(manager.get(), target.get()); });
        },
        [] {
            Ref<NSUndoManager> manager = make<NSUndoManager>();
            // A plain object stands in as the target and no item is attached, so the same groups
            // run here without anything following them.
            Ref<NSObject> target = make<NSObject>();
            return vorn_bench::secondsOf([&] { groups(manager.get(), target.get()); });
        });
}

// No iteration count is set for these two, so the library chooses one itself.
BENCHMARK(RoundedRectangles)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(UndoItemRefresh)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"10,000 rounded rectangles through the toolkit", "RoundedRectangles", "", "Cairo", 1.3},
        {"the undo item over 10,000 undo groups", "UndoItemRefresh", "", "the bare undo manager", 1.5},
    });
}
