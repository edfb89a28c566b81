// Drawing through our CoreGraphics and UIKit text stand-ins beside the same drawing done with
// Cairo and Pango directly, into a 1024x768 bitmap: 10,000 random filled and stroked paths, and
// 1,000 lines of text.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <random>
#include <vector>

#include "bench/RatioReporter.h"
#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/TextEngine/FontConfiguration.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIGraphics.h"

namespace {

constexpr int Width = 1024, Height = 768, PathCount = 10000, LineCount = 1000;

// Shapes of the size a screen draws: within 120 points of a random start.
struct RandomPath {
    double points[8];  // the start, a line's end, a curve's first control and its end
    double extra[4];   // the curve's second control, a quadratic curve's control
    double rgba[4];
    double lineWidth;
};

// Built once, on first use, from a fixed seed and then shared, so both path benchmarks draw the
// same shapes.
const std::vector<RandomPath>& randomPaths() {
    static const std::vector<RandomPath> paths = [] {
        std::mt19937 random(2026);
        // The start lies inside the bitmap but the other points may not: a start at x = 10 with an
        // offset of -60 gives -50, so some paths are clipped.
        std::uniform_real_distribution<double> x(0, Width), y(0, Height), near(-60, 60), unit(0, 1), width(0.5, 4);
        std::vector<RandomPath> made(PathCount);
        for (RandomPath& path : made) {
            double startX = x(random), startY = y(random);
            // For i = 0 the start is stored unmoved; the later pairs are each moved by up to 60 on
            // either axis, so two points of a path are at most 120 apart per axis.
            for (int i = 0; i < 8; i += 2)
                path.points[i] = startX + (i ? near(random) : 0), path.points[i + 1] = startY + (i ? near(random) : 0);
            for (int i = 0; i < 4; i += 2)
                path.extra[i] = startX + near(random), path.extra[i + 1] = startY + near(random);
            for (double& channel : path.rgba)
                channel = unit(random);
            path.lineWidth = width(random);
        }
        return made;
    }();
    return paths;
}

// Makes the same lines on each call, as the seed is fixed, so both text benchmarks lay out equal
// text. "café" brings in a character of more than one byte.
std::vector<std::string> textLines() {
    const char* const words[] = {"Review", "the", "pending", "projects", "before", "Friday", "call", "café",
                                 "about", "Saturday", "booking", "and", "file", "expenses", "on", "time"};
    std::mt19937 random(7);
    std::vector<std::string> lines;
    for (int i = 0; i < LineCount; ++i) {
        std::string line;
        // Eight words to a line, with a space before each but the first. The 16 in the remainder
        // has to stay the number of words in the table.
        for (int w = 0; w < 8; ++w)
            line += std::string(w ? " " : "") + words[random() % 16];
        lines.push_back(line);
    }
    return lines;
}

void OursPaths(benchmark::State& state) {
    // Premultiplied alpha first in little-endian 32-bit words is the layout of Cairo's ARGB32 on a
    // little-endian machine, so both sides blend into the same kind of pixel. A row takes 1024 * 4
    // = 4096 bytes.
    Ref<CGContext> context = CGBitmapContextCreate(nullptr, Width, Height, 8, Width * 4,
                                                   CGColorSpaceCreateDeviceRGB().get(),
                                                   kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGContextRef c = context.get();
    for (auto _ : state) {
        for (const RandomPath& p : randomPaths()) {
            CGContextMoveToPoint(c, p.points[0], p.points[1]);
            CGContextAddLineToPoint(c, p.points[2], p.points[3]);
            CGContextAddCurveToPoint(c, p.points[4], p.points[5], p.extra[0], p.extra[1], p.points[6], p.points[7]);
            // The quadratic curve ends at the start, so closing the path adds a join there and no
            // visible edge.
            CGContextAddQuadCurveToPoint(c, p.extra[2], p.extra[3], p.points[0], p.points[1]);
            CGContextClosePath(c);
            CGContextSetRGBFillColor(c, p.rgba[0], p.rgba[1], p.rgba[2], p.rgba[3]);
            // The stroke swaps red and blue and is opaque, while the fill keeps its random alpha
            // and has to be blended.
            CGContextSetRGBStrokeColor(c, p.rgba[2], p.rgba[1], p.rgba[0], 1);
            CGContextSetLineWidth(c, p.lineWidth);
            // Drawing uses up the current path, so the next shape starts from an empty one.
            CGContextDrawPath(c, kCGPathFillStroke);
        }
        // Flushed within the round, so drawing that was put off is still counted.
        CGContextFlush(c);
    }
}

void CairoPaths(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
    cairo_t* cr = cairo_create(surface);
    cairo_matrix_t flip;
    // Maps y to 768 - y, which puts the origin at the lower left as in a CoreGraphics bitmap.
    // Without it the shapes would come out upside down beside those of OursPaths.
    cairo_matrix_init(&flip, 1, 0, 0, -1, 0, Height);
    cairo_set_matrix(cr, &flip);
    for (auto _ : state) {
        for (const RandomPath& p : randomPaths()) {
            cairo_move_to(cr, p.points[0], p.points[1]);
            cairo_line_to(cr, p.points[2], p.points[3]);
            cairo_curve_to(cr, p.points[4], p.points[5], p.extra[0], p.extra[1], p.points[6], p.points[7]);
            // The current point after the first curve, from which the quadratic curve sets out.
            double x0 = p.points[6], y0 = p.points[7];
            // Cairo has only cubic curves, so the quadratic one is raised a degree: each control
            // point lies two thirds of the way from an end to the quadratic control. With ends 0
            // and 6 and control 3 they fall at 2 and 4.
            cairo_curve_to(cr, x0 + 2.0 / 3 * (p.extra[2] - x0), y0 + 2.0 / 3 * (p.extra[3] - y0),
                           p.points[0] + 2.0 / 3 * (p.extra[2] - p.points[0]),
                           p.points[1] + 2.0 / 3 * (p.extra[3] - p.points[1]), p.points[0], p.points[1]);
            cairo_close_path(cr);
            cairo_set_source_rgba(cr, p.rgba[0], p.rgba[1], p.rgba[2], p.rgba[3]);
            // Keeps the path for the stroke below, which then clears it for the next shape.
            cairo_fill_preserve(cr);
            cairo_set_source_rgba(cr, p.rgba[2], p.rgba[1], p.rgba[0], 1);
            cairo_set_line_width(cr, p.lineWidth);
            cairo_stroke(cr);
        }
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void OursText(benchmark::State& state) {
    Ref<CGContext> context = CGBitmapContextCreate(nullptr, Width, Height, 8, Width * 4,
                                                   CGColorSpaceCreateDeviceRGB().get(),
                                                   kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    // Together with the scale below this maps y to 768 - y, so the origin is at the top left and y
    // grows downwards, as UIKit's text drawing expects.
    CGContextTranslateCTM(context.get(), 0, Height);
    CGContextScaleCTM(context.get(), 1, -1);
    // Converted before the loop, so making the strings is not part of the measured time.
    std::vector<Ref<NSString>> lines;
    for (const std::string& line : textLines())
        lines.push_back(NSString::stringWithUTF8String(line));
    Ref<UIFont> font = UIFont::systemFontOfSize(14);
    // The string drawing takes no context argument and draws into the current one, so this must be
    // in place before the loop and popped after it.
    UIGraphicsPushContext(context.get());
    for (auto _ : state) {
        for (int i = 0; i < LineCount; ++i)
            drawAtPoint_withFont(lines[size_t(i)].get(), CGPointMake(10, (i * 17) % (Height - 17)), font.get());
        CGContextFlush(context.get());
    }
    UIGraphicsPopContext();
}

void PangoText(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
    // No flip is needed here, as Cairo's origin is already at the top left.
    cairo_t* cr = cairo_create(surface);
    std::vector<std::string> lines = textLines();
    PangoContext* pango = vorn_text::newContext();
    // One layout serves all lines; setting a new text makes Pango lay it out afresh.
    PangoLayout* layout = pango_layout_new(pango);
    PangoFontDescription* font = pango_font_description_from_string("Helvetica");
    // An absolute size is in device units, so this is 14 pixels. A size in points would be scaled
    // by the resolution, to about 18.7 pixels at 96 dpi.
    pango_font_description_set_absolute_size(font, 14 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    for (auto _ : state) {
        for (int i = 0; i < LineCount; ++i) {
            // Pango wants the length in bytes, which is what size() gives, and not in characters.
            pango_layout_set_text(layout, lines[size_t(i)].data(), int(lines[size_t(i)].size()));
            cairo_move_to(cr, 10, (i * 17) % (Height - 17));
            pango_cairo_show_layout(cr, layout);
        }
        cairo_surface_flush(surface);
    }
    pango_font_description_free(font);
    g_object_unref(layout);
    g_object_unref(pango);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

BENCHMARK(OursPaths)->Unit(benchmark::kMillisecond);
BENCHMARK(CairoPaths)->Unit(benchmark::kMillisecond);
BENCHMARK(OursText)->Unit(benchmark::kMillisecond);
BENCHMARK(PangoText)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Each row names two benchmarks registered above, ours and the direct one, so renaming a
    // function means changing its string here too.
    return vorn_bench::runWithRatios(argc, argv, {
        {"10,000 random paths filled and stroked", "OursPaths", "CairoPaths", "Cairo", 1.3},
        {"1,000 lines of text", "OursText", "PangoText", "Pango", 1.3},
    });
}
