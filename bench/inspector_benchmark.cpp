// The inspector's drawing and layout: 500 wells of mixed corner types drawn from the decoration
// caches, beside Cairo drawing the same 500 rounded rectangles with a two-stop gradient and a
// one-point stroke; and one relayout of a 20-slice stacked pane after its slice set changed, with
// animations off, against the 16 ms of a frame.
#include <cairo.h>

#include <cmath>
#include <vector>

#include "bench/RatioReporter.h"
#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/UIKit/UIGraphics.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIInspectorWellDrawing.h"
#include "ui-library/iPad/Inspectors/YJIStackedSlicesInspectorPane.h"

namespace {

constexpr int Width = 1024, Height = 768, WellCount = 500;

// Corner type and height both follow i % 3, so type 0 is 31 points high, type 1 is 37 and type 2
// is 44. The baseline uses cornerType as an index into its three radii, so it must stay within 0
// to 2.
struct Well {
    CGRect rect;
    NSInteger cornerType;
};

// Wells in rows across the bitmap, of the heights inspector slices use.
const std::vector<Well>& wells() {
    static const std::vector<Well> made = [] {
        std::vector<Well> list;
        const CGFloat heights[] = {31, 37, 44};
        for (int i = 0; i < WellCount; ++i) {
            // Twelve columns by sixteen rows fill the bitmap: the last column ends at 8 + 11 * 84
            // + 80 = 1012 of 1024, and the last row at 8 + 15 * 47 + 44 = 757 of 768. The row
            // wraps after 192 wells, so well 192 lands exactly on well 0 with the same height and
            // corner type, as 192 divides by 3.
            const CGFloat x = 8 + (i % 12) * 84, y = 8 + (i / 12 % 16) * 47;
            list.push_back({CGRectMake(x, y, 80, heights[i % 3]), static_cast<NSInteger>(i % 3)});
        }
        return list;
    }();
    return made;
}

Ref<CGContext> bitmap() {
    // Alpha first in little-endian 32-bit words, premultiplied, is the layout of Cairo's ARGB32 on
    // a little-endian machine, so both sides write the same kind of pixel. The null data pointer
    // lets the context allocate its own 4096 bytes a row.
    return CGBitmapContextCreate(nullptr, Width, Height, 8, Width * 4, CGColorSpaceCreateDeviceRGB().get(),
                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
}

void drawWells(CGContextRef context, CGGradient* interior) {
    for (const Well& well : wells()) {
        YJIDrawInspectorWell(context, well.rect, well.cornerType, false, true,
                             [&](CGRect rect) { YJIWellDrawGradientVertically(context, interior, rect); });
    }
}

void InspectorWellDrawingOurs(benchmark::State& state) {
    Ref<CGContext> context = bitmap();
    Ref<CGGradient> interior = YJIWellGradient(YJIWellColor(210, 0.08, 1), YJIWellColor(210, 0.02, 1));
    // The push makes this the current UIKit context and must be matched by the pop after the loop,
    // while the local reference still holds the context.
    UIGraphicsPushContext(context.get());
    // The decorations are drawn once per shape; every well after draws them from the caches.
    drawWells(context.get(), interior.get());
    for (auto _ : state) {
        drawWells(context.get(), interior.get());
        // Flushed inside the timing so that drawing still pending is counted; the baseline flushes
        // its surface at the same point.
        CGContextFlush(context.get());
    }
    UIGraphicsPopContext();
}

void roundedRectangle(cairo_t* cr, const CGRect& r, double radius) {
    if (radius <= 0) {
        cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
        return;
    }
    const double x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    // A new sub-path keeps Cairo from drawing a line from an earlier current point to the first
    // arc. The arcs then run clockwise from the top right, as y points down, and Cairo joins the
    // end of one to the start of the next with the straight edges.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void InspectorWellDrawingBaseline(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
    cairo_t* cr = cairo_create(surface);
    const double radii[] = {0, 4, 10.5};
    for (auto _ : state) {
        for (const Well& well : wells()) {
            const CGRect& r = well.rect;
            roundedRectangle(cr, r, radii[well.cornerType]);
            // The gradient's ends are in the surface's coordinates, not the well's, so one pattern
            // cannot serve wells in different rows and a new one is made inside the loop.
            cairo_pattern_t* gradient = cairo_pattern_create_linear(0, r.origin.y, 0, r.origin.y + r.size.height);
            cairo_pattern_add_color_stop_rgb(gradient, 0, 0.92, 0.96, 1);
            cairo_pattern_add_color_stop_rgb(gradient, 1, 0.98, 0.99, 1);
            cairo_set_source(cr, gradient);
            // The fill keeps the path for the stroke below to reuse; the stroke then clears it, so
            // the next well starts from an empty path.
            cairo_fill_preserve(cr);
            // The context holds its own reference to its source, so the pattern can be released
            // here.
            cairo_pattern_destroy(gradient);
            cairo_set_source_rgb(cr, 0.58, 0.6, 0.62);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// A slice of a fixed height for every object.
class BenchSlice : public YJIInspectorSlice {
public:
    explicit BenchSlice(CGFloat height) : _height(height) {}
    void loadView() override { setView(make<UIView>(CGRectMake(0, 0, 302, _height))); }
    bool isAppropriateForInspectedObject(NSObject*) override { return true; }

private:
    CGFloat _height;
};

void StackedPaneRelayout(benchmark::State& state) {
    Ref<YJIStackedSlicesInspectorPane> pane = make<YJIStackedSlicesInspectorPane>();
    pane->view()->setFrame(CGRectMake(0, 0, 320, 400));
    std::vector<id> all, fewer;
    for (int i = 0; i < 20; ++i) {
        // Heights cycle through 30, 42, 54 and 66, so the 20 slices add up to 960 points in a pane
        // 400 high. Slice 10, the one left out of the second set, is 54 high and has neighbours on
        // both sides, so the slices after it have to move.
        Ref<BenchSlice> slice = make<BenchSlice>(30 + (i % 4) * 12);
        all.emplace_back(slice.get());
        if (i != 10)
            fewer.emplace_back(slice.get());
    }
    Ref<NSArray> sets[] = {make<NSArray>(std::move(all)), make<NSArray>(std::move(fewer))};
    // This switch is global to UIView, so it is turned back on after the loop.
    UIView::setAnimationsEnabled(false);
    pane->setSlices(sets[0]);
    pane->view()->layoutIfNeeded();
    // The pane already shows set 0, so starting at 1 makes the first timed pass a real change. The
    // sets then alternate, and the mean covers removing a slice as often as putting it back, to
    // within one pass.
    size_t turn = 1;
    for (auto _ : state) {
        pane->setSlices(sets[turn++ % 2]);
        pane->view()->layoutIfNeeded();
    }
    UIView::setAnimationsEnabled(true);
}

}  // namespace

BENCHMARK(InspectorWellDrawingOurs)->Name("InspectorWellDrawing/Vornix")->Unit(benchmark::kMicrosecond);
BENCHMARK(InspectorWellDrawingBaseline)->Name("InspectorWellDrawing/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(StackedPaneRelayout)->Name("StackedPaneRelayout/Vornix")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    vorn_bench::keepFreedMemory();
    vorn_bench::initializeInterleaved(argc, argv);
    // The pairs are matched by the names registered above, so a renamed benchmark must be renamed
    // here too. StackedPaneRelayout has no baseline and so is not listed.
    vorn_bench::RatioReporter reporter({
        {"500 wells from the caches against Cairo's rounded rectangles", "InspectorWellDrawing/Vornix",
         "InspectorWellDrawing/Baseline", "Cairo", 2},
    });
    return vorn_bench::runRegistered(reporter);
}
