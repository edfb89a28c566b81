// One frame of a screen of views (filled cells, each holding a label that draws one line of text)
// laid out and rendered through the layer tree, beside drawing the same rectangles and text with
// Cairo and Pango directly. Every frame starts afresh, as the first frame of a screen does: the
// layout runs again and every label draws its text again.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/TextEngine/FontConfiguration.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIView.h"

namespace {

// Two benchmarks draw the same grid of labelled cells, one through a view tree and one with direct
// Cairo and Pango calls. Both take geometry, text and colours from the same helper functions, so a
// change there moves both sides alike. The view side builds its tree and bitmap once; each pass
// then marks layout and labels stale, clears the bitmap and renders the screen's layer into it.
// The direct side likewise prepares its surface, text layout and strings before its loop, so only
// drawing is timed.
constexpr int Columns = 4;
constexpr double CellWidth = 192, CellHeight = 24, FontSize = 12, LabelInsetX = 6, LabelInsetY = 4;

// Each cell is a filled rectangle view with a label view inside: two views a cell.
int cellsFor(int views) { return views / 2; }
// Rounds the row count up so that a partly filled last row keeps its full height. 1000 views are
// 500 cells, (500 + 3) / 4 = 125 rows, 3000 units high; 200 views give 25 rows and 600 units.
int heightFor(int views) { return (cellsFor(views) + Columns - 1) / Columns * int(CellHeight); }
int width() { return Columns * int(CellWidth); }

// Fills row by row, with i / Columns as an integer division that drops the column. Cell 5 falls in
// column 1 of row 1, at (192, 24), 191 by 23; the unit taken off each size leaves a gap between
// neighbours.
CGRect cellFrame(int i) {
    return CGRectMake(i % Columns * CellWidth, i / Columns * CellHeight, CellWidth - 1, CellHeight - 1);
}

// Cell 10 reads "projects pending #10". The word pairs come round again after 64 cells, but the
// number keeps every string different.
std::string cellText(int i) {
    const char* const words[] = {"Review", "pending", "projects", "call", "café", "booking", "file", "expenses"};
    return std::string(words[i % 8]) + " " + words[(i / 8) % 8] + " #" + std::to_string(i);
}

// The three components repeat after 8, 10 and 6 cells, so a whole colour returns only after 120.
// All values stay between 0.6 and 0.97, pale enough for black text.
void cellColor(int i, double rgb[3]) {
    rgb[0] = 0.6 + 0.05 * (i % 8);
    rgb[1] = 0.7 + 0.03 * (i % 10);
    rgb[2] = 0.9 - 0.04 * (i % 6);
}

Ref<CGContext> bitmap(int views) {
    const int height = heightFor(views);
    // Four bytes a pixel with premultiplied alpha, the same layout as Cairo's ARGB32 on a
    // little-endian machine, so both sides fill the same kind of memory.
    Ref<CGContext> context = CGBitmapContextCreate(nullptr, size_t(width()), size_t(height), 8, size_t(width()) * 4,
                                                   CGColorSpaceCreateDeviceRGB().get(),
                                                   kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    // Views draw with y down.
    CGContextTranslateCTM(context.get(), 0, height);
    // Coming after the translation, the flip sends y to height - y, which puts 0 at the top. In
    // the other order y would become -(y + height), outside the bitmap.
    CGContextScaleCTM(context.get(), 1, -1);
    return context;
}

class LabelView : public UIView {
public:
    // Not opaque, because the label paints only its glyphs and the cell's fill has to show around
    // them.
    LabelView(Ref<NSString> text, UIFont* font) : _text(std::move(text)), _font(font) { setOpaque(false); }
    void drawRect(CGRect) override {
        UIColor::blackColor()->set();
        drawAtPoint_withFont(_text.get(), CGPointZero, _font.get());
    }

private:
    Ref<NSString> _text;
    Ref<UIFont> _font;
};

// Lays its cells out in rows, each cell's label inset in it.
class ScreenView : public UIView {
public:
    // Cells start with empty frames, since layoutSubviews places them. Each label is also kept in
    // _labels in the order its cell is added, which layoutSubviews depends on.
    explicit ScreenView(int views) : UIView(CGRectMake(0, 0, width(), heightFor(views))) {
        Ref<UIFont> font = UIFont::systemFontOfSize(FontSize);
        for (int i = 0; i < cellsFor(views); ++i) {
            double rgb[3];
            cellColor(i, rgb);
            auto cell = make<UIView>(CGRectZero);
            cell->setBackgroundColor(UIColor::colorWithRed_green_blue_alpha(rgb[0], rgb[1], rgb[2], 1).get());
            auto label = make<LabelView>(NSString::stringWithUTF8String(cellText(i)), font.get());
            cell->addSubview(label.get());
            addSubview(cell.get());
            _labels.push_back(label);
        }
    }
    void layoutSubviews() override {
        Ref<NSArray> cells = subviews();
        // Subview i is paired with _labels[i], so the screen may hold nothing but its cells, in
        // the order they were added. An extra subview would shift the pairing or run past the end
        // of the vector.
        for (NSUInteger i = 0; i < cells->count(); ++i) {
            auto* cell = static_cast<UIView*>(cells->objectAtIndex(i));
            const CGRect frame = cellFrame(int(i));
            cell->setFrame(frame);
            // The label's frame is in its cell's coordinates, so the cell's origin plays no part:
            // a 191 by 23 cell gives a 179 by 15 label.
            _labels[i]->setFrame(CGRectMake(LabelInsetX, LabelInsetY, frame.size.width - 2 * LabelInsetX,
                                            frame.size.height - 2 * LabelInsetY));
        }
    }
    // What the first frame of the screen does: lay out and draw everything.
    void invalidate() {
        setNeedsLayout();
        // Labels are marked one by one because a layer can keep what its view drew. The cells have
        // only a background colour and no drawing of their own to repeat.
        for (auto& label : _labels)
            label->setNeedsDisplay();
    }

private:
    std::vector<Ref<LabelView>> _labels;
};

void Views(benchmark::State& state) {
    const int views = int(state.range(0));
    auto screen = make<ScreenView>(views);
    Ref<CGContext> context = bitmap(views);
    const CGRect all = CGRectMake(0, 0, width(), heightFor(views));
    for (auto _ : state) {
        screen->invalidate();
        // The bitmap is reused, so the last frame is wiped first, as the Cairo side does with its
        // clear paint.
        CGContextClearRect(context.get(), all);
        screen->layer()->renderInContext(context.get());
        CGContextFlush(context.get());
    }
}

void CairoAndPango(benchmark::State& state) {
    const int views = int(state.range(0));
    const int height = heightFor(views);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width(), height);
    cairo_t* cr = cairo_create(surface);
    PangoContext* pango = vorn_text::newContext();
    PangoLayout* layout = pango_layout_new(pango);
    PangoFontDescription* font = pango_font_description_from_string("Helvetica");
    // An absolute size is in device units and is not scaled by the screen's resolution: 12 * 1024
    // = 12288 Pango units.
    pango_font_description_set_absolute_size(font, FontSize * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    // Built ahead of the loop, as the labels' strings are in ScreenView's constructor, so neither
    // side times string building.
    std::vector<std::string> texts;
    for (int i = 0; i < cellsFor(views); ++i)
        texts.push_back(cellText(i));
    for (auto _ : state) {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        // Fills made under the clear operator would erase instead of paint, so the operator goes
        // back before the first cell.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        for (int i = 0; i < cellsFor(views); ++i) {
            const CGRect frame = cellFrame(i);
            double rgb[3];
            cellColor(i, rgb);
            cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
            cairo_rectangle(cr, frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            // The length is in bytes, not characters: the é of "café" takes two in UTF-8.
            pango_layout_set_text(layout, texts[size_t(i)].data(), int(texts[size_t(i)].size()));
            // Pango puts the layout's top left corner at the current point, which here matches the
            // origin of the label's frame.
            cairo_move_to(cr, frame.origin.x + LabelInsetX, frame.origin.y + LabelInsetY);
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

// The argument becomes part of the benchmark's name, as in Views/1000. The rows in main use these
// names, so both must change together.
BENCHMARK(Views)->Arg(1000)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(CairoAndPango)->Arg(1000)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"a frame of 1,000 views (cells and labels)", "Views/1000", "CairoAndPango/1000", "Cairo and Pango", 3},
        {"a frame of 200 views (cells and labels)", "Views/200", "CairoAndPango/200", "Cairo and Pango", 3},
    });
}
