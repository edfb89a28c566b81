// Scrolling a long table and loading a large one.
//
// TableScroll: a table of 10,000 rows of varied heights scrolled 100,000 points in frames of 16
// points, each frame laid out (cells reused as rows leave and enter) and rendered through the
// layer tree, beside drawing the rows that show at the same offsets with Cairo and Pango
// directly. The counter "max frame ms" is the slowest of our frames, in the thread's time.
//
// TableRowsScaling: with a fixed row height, a reload and a scroll to the middle at 100,000 rows
// beside the same at 10,000: the table keeps one height for such a section, so it should cost
// about the same.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "bench/WindowBitmap.h"
#include "platform/TextEngine/FontConfiguration.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableView.h"

namespace {

constexpr int Width = 768, Height = 1024;
constexpr int ScrolledRows = 10000;
constexpr CGFloat Distance = 100000, Step = 16;
constexpr CGFloat FontSize = 20;

CGFloat rowHeight(NSInteger row) {
    return 36 + CGFloat((row * 7) % 41);
}

std::string rowText(NSInteger row) {
    const char* const words[] = {"Review", "pending", "projects", "call", "café", "booking", "file", "expenses"};
    return std::string(words[row % 8]) + " " + words[(row / 8) % 8] + " #" + std::to_string(row);
}

class BenchSource : public UITableViewDataSource, public UITableViewDelegate {
public:
    NSInteger rows = 0;
    bool variedHeights = false;
    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger) override { return rows; }
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* table, NSIndexPath* path) override {
        Ref<UITableViewCell> cell = table->dequeueReusableCellWithIdentifier(NS("Row"));
        if (!cell)
            cell = make<UITableViewCell>(UITableViewCellStyleDefault, NS("Row"));
        cell->textLabel()->setText(NSString::stringWithUTF8String(rowText(row(path))).get());
        return cell;
    }
    bool answersHeightForRows() const override { return variedHeights; }
    CGFloat tableView_heightForRowAtIndexPath(UITableView*, NSIndexPath* path) override { return rowHeight(row(path)); }
};

void TableScroll(benchmark::State& state) {
    BenchSource source;
    source.rows = ScrolledRows;
    source.variedHeights = true;
    auto table = make<UITableView>(CGRectMake(0, 0, Width, Height), UITableViewStylePlain);
    table->setDataSource(&source);
    table->setDelegate(&source);
    Ref<CGContext> context = vorn_bench::windowBitmap(Width, Height);
    const CGRect all = CGRectMake(0, 0, Width, Height);

    // The baseline: the same rows at the same offsets, their tops summed once as the table does.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
    cairo_t* cr = cairo_create(surface);
    PangoContext* pango = vorn_text::newContext();
    PangoLayout* layout = pango_layout_new(pango);
    PangoFontDescription* font = pango_font_description_from_string("Helvetica Bold");
    pango_font_description_set_absolute_size(font, FontSize * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    std::vector<CGFloat> tops(ScrolledRows + 1, 0);
    std::vector<std::string> texts;
    for (NSInteger row = 0; row < ScrolledRows; ++row) {
        tops[size_t(row) + 1] = tops[size_t(row)] + rowHeight(row);
        texts.push_back(rowText(row));
    }

    // The table shows once before it scrolls: loading it and making its first cells is no frame of
    // the scroll.
    table->layoutIfNeeded();
    table->layer()->renderInContext(context.get());
    double slowestFrame = 0;
    auto ours = [&] {
        table->setContentOffset(CGPointZero);
        return vorn_bench::secondsOf([&] {
            for (CGFloat y = 0; y <= Distance; y += Step) {
                // In the thread's time, as the ratio: a shared machine's waits are nobody's frame.
                const double frame = vorn_bench::secondsOf([&] {
                    table->setContentOffset(CGPointMake(0, y));
                    table->layoutIfNeeded();
                    CGContextClearRect(context.get(), all);
                    CGContextSaveGState(context.get());
                    CGContextTranslateCTM(context.get(), 0, -y);
                    table->layer()->renderInContext(context.get());
                    CGContextRestoreGState(context.get());
                    CGContextFlush(context.get());
                });
                slowestFrame = std::max(slowestFrame, frame);
            }
        });
    };
    auto baseline = [&] {
        return vorn_bench::secondsOf([&] {
            for (CGFloat y = 0; y <= Distance; y += Step) {
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_paint(cr);
                auto first = std::upper_bound(tops.begin(), tops.end(), y) - tops.begin() - 1;
                for (auto row = std::max<std::ptrdiff_t>(0, first); row < ScrolledRows && tops[size_t(row)] < y + Height; ++row) {
                    const double top = tops[size_t(row)] - y, height = tops[size_t(row) + 1] - tops[size_t(row)];
                    cairo_set_source_rgb(cr, 0.88, 0.88, 0.89);
                    cairo_rectangle(cr, 0, top + height - 1, Width, 1);
                    cairo_fill(cr);
                    cairo_set_source_rgb(cr, 0, 0, 0);
                    pango_layout_set_text(layout, texts[size_t(row)].data(), int(texts[size_t(row)].size()));
                    cairo_move_to(cr, 10, top + (height - FontSize * 1.2) / 2);
                    pango_cairo_show_layout(cr, layout);
                }
                cairo_surface_flush(surface);
            }
        });
    };
    vorn_bench::comparePaired(state, ours, baseline);
    state.counters["max frame ms"] = slowestFrame * 1e3;
    pango_font_description_free(font);
    g_object_unref(layout);
    g_object_unref(pango);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
}

// A reload and a scroll to the middle row, laid out.
double reloadAndScroll(UITableView* table, BenchSource* source, NSInteger rows) {
    return vorn_bench::secondsOf([&] {
        source->rows = rows;
        table->reloadData();
        table->scrollToRowAtIndexPath_atScrollPosition_animated(indexPathForRow_inSection(rows / 2, 0).get(),
                                                                UITableViewScrollPositionMiddle, false);
        table->layoutIfNeeded();
    });
}

void TableRowsScaling(benchmark::State& state) {
    BenchSource large, small;
    auto largeTable = make<UITableView>(CGRectMake(0, 0, Width, Height), UITableViewStylePlain);
    auto smallTable = make<UITableView>(CGRectMake(0, 0, Width, Height), UITableViewStylePlain);
    largeTable->setDataSource(&large);
    smallTable->setDataSource(&small);
    vorn_bench::comparePaired(
        state, [&] { return reloadAndScroll(largeTable.get(), &large, 100000); },
        [&] { return reloadAndScroll(smallTable.get(), &small, 10000); });
    largeTable->setDataSource(nullptr);
    smallTable->setDataSource(nullptr);
}

BENCHMARK(TableScroll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(TableRowsScaling)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"scrolling 100,000 points of a 10,000-row table, frame by frame", "TableScroll", "", "Cairo and Pango", 2},
        {"reload and scroll to the middle, 100,000 rows", "TableRowsScaling", "", "the same at 10,000 rows", 1.5},
    });
}
