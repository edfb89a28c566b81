// The font inspector's list and its wells. Building the family list of the font pane, with the
// name caches emptied first and then with them filled, beside fontconfig listing the family and
// style of every font of the same configuration; and redrawing 200 label-and-value text wells
// whose layouts are cached, beside Cairo drawing the same well background and two Pango layouts
// for each.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/TextEngine/FontConfiguration.h"
#include "platform/UIKit/UIGraphics.h"
#include "ui-library/iPad/Inspectors/TestSupport/FontInspectionObjects.h"
#include "ui-library/iPad/Inspectors/YJIFontInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIFontNames.h"
#include "ui-library/iPad/Inspectors/YJIStackedSlicesInspectorPane.h"

namespace {

// The families pane of a font slice in a pane inspecting one object.
struct FamilyList {
    // The slice has to be among the pane's slices before the object is inspected, and its view is
    // asked for just for the effect of the call, ahead of fetching the detail pane that the
    // benchmark drives.
    FamilyList() {
        pane->setAvailableSlices(NSArray::arrayWithObjects({slice}));
        pane->setInspectedObjects(NSArray::arrayWithObjects({object}));
        slice->view();
        families = cast<YJIFontInspectorPane>(slice->detailPane());
    }
    Ref<YJIFontInspectorSlice> slice = YJIInspectorSlice::slice<YJIFontInspectorSlice>();
    Ref<YJIStackedSlicesInspectorPane> pane = make<YJIStackedSlicesInspectorPane>();
    // Declared after the pane because members are initialized in declaration order and this one
    // takes the pane's pointer. Nothing reads it later; it is held for as long as the list lives.
    Ref<YJIInspector> inspector = make<YJIInspector>(pane.get(), YJIInspector::DefaultHeight);
    Ref<inspector_test::FontObject> object = inspector_test::FontObject::in("Helvetica", 12);
    // A borrowed pointer, null until the end of the constructor, so it is to be used only while
    // this struct is alive.
    YJIFontInspectorPane* families = nullptr;
};

// Times one rebuild of the sections per iteration. The untimed build before the loop takes the
// first-use costs out of both variants and leaves the name caches filled, which is the state the
// warm variant measures.
void buildFamilyList(benchmark::State& state, bool cold) {
    FamilyList list;
    list.families->_buildSections();
    for (auto _ : state) {
        // Emptying the caches happens inside the timed loop, so its own cost is part of the cold
        // figure.
        if (cold)
            vorn_inspectors::forgetCachedFontNames();
        list.families->_buildSections();
        benchmark::DoNotOptimize(list.families->sections());
    }
}

void FontFamilyListColdOurs(benchmark::State& state) { buildFamilyList(state, true); }
void FontFamilyListWarmOurs(benchmark::State& state) { buildFamilyList(state, false); }

// Lists the fonts afresh in each iteration and frees the result. No cache is emptied here, so the
// same function serves as the baseline of both the cold and the warm list.
void FontFamilyListBaseline(benchmark::State& state) {
    FcConfig* config = nullptr;
    {
        // The lock covers fetching the configuration pointer and is released before the loop, so
        // the timed listings include no locking by this function.
        std::lock_guard guard(vorn_text::engineLock());
        config = vorn_text::fontConfig();
    }
    for (auto _ : state) {
        // An empty pattern matches every font, and the object set limits what is returned for each
        // to family and style; the null ends its variable argument list.
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, nullptr);
        FcFontSet* fonts = FcFontList(config, pattern, objects);
        benchmark::DoNotOptimize(fonts->nfont);
        FcFontSetDestroy(fonts);
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
}

constexpr int WellCount = 200, Columns = 3;
constexpr CGFloat WellWidth = 302, WellHeight = 44;
// Integer division gives 200 / 3 = 66 full rows, and the added one holds the two wells left over:
// 67 rows of 44 make 2948, and three columns of 302 make 906.
constexpr int Width = int(Columns * WellWidth), Height = int((WellCount / Columns + 1) * WellHeight);
// Both benchmarks pick from this list with i % 5, so a change in its length has to be made there
// too.
const char* const Values[] = {"Helvetica", "Liberation Serif", "12–14 points", "Nimbus Mono PS", "Multiple Selection"};

// Fills row by row. Well 7 is in column 7 % 3 = 1 and row 7 / 3 = 2, so its origin is (302, 88);
// the row relies on the division being done in integers.
CGPoint wellOrigin(int i) { return CGPointMake((i % Columns) * WellWidth, (i / Columns) * WellHeight); }

void TextWellRedrawOurs(benchmark::State& state) {
    std::vector<Ref<YJIInspectorTextWell>> wells;
    for (int i = 0; i < WellCount; ++i) {
        Ref<YJIInspectorTextWell> well = make<YJIInspectorTextWell>(CGRectMake(0, 0, WellWidth, WellHeight));
        well->setStyle(YJIInspectorTextWellStyleLabelAndValue);
        well->setLabel(NS("Font"));
        well->setText(NSString::stringWithUTF8String(Values[i % 5]));
        wells.push_back(well);
    }
    // Premultiplied alpha first in little-endian 32-bit words is the pixel layout of Cairo's
    // ARGB32 on a little-endian machine, so both sides write the same format.
    Ref<CGContext> context = CGBitmapContextCreate(nullptr, Width, Height, 8, Width * 4,
                                                   CGColorSpaceCreateDeviceRGB().get(),
                                                   kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    // Views draw with y running down from the top, as the baseline's Cairo does.
    CGContextTranslateCTM(context.get(), 0, Height);
    // With the translation before it, this maps y to 2948 - y: the top of the first row lands at
    // 2948 and the top of the second at 2904.
    CGContextScaleCTM(context.get(), 1, -1);
    // drawRect takes no context, so the bitmap is made the current one for all the drawing and
    // popped after the loop.
    UIGraphicsPushContext(context.get());
    auto drawAll = [&] {
        for (int i = 0; i < WellCount; ++i) {
            const CGPoint at = wellOrigin(i);
            // Each well's frame starts at zero and the translation places it; without the save and
            // restore the offsets would add up from well to well.
            CGContextSaveGState(context.get());
            CGContextTranslateCTM(context.get(), at.x, at.y);
            wells[size_t(i)]->drawRect(wells[size_t(i)]->bounds());
            CGContextRestoreGState(context.get());
        }
        CGContextFlush(context.get());
    };
    // The first drawing makes the layouts the wells keep.
    drawAll();
    for (auto _ : state)
        drawAll();
    UIGraphicsPopContext();
}

// The well's border with the soft shadow it casts inwards along the top, drawn once as the wells
// keep theirs: a one-point frame shaded grey-blue from top to bottom.
cairo_surface_t* wellBorder() {
    cairo_surface_t* border = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(WellWidth), int(WellHeight));
    cairo_t* cr = cairo_create(border);
    // One point short of the well, which leaves the bottom row, from 43 to 44, to the white
    // highlight.
    const double height = WellHeight - 1;
    // The shadow fades over the three points below the top edge: alpha is 0.35 at y = 1, about
    // 0.175 at 2.5 and zero at 4.
    cairo_pattern_t* shadow = cairo_pattern_create_linear(0, 1, 0, 4);
    cairo_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, 0.35);
    cairo_pattern_add_color_stop_rgba(shadow, 1, 0, 0, 0, 0);
    cairo_rectangle(cr, 1, 1, WellWidth - 2, 3);
    cairo_set_source(cr, shadow);
    cairo_fill(cr);
    // The context holds its own reference to its source, so this drops just the one made here.
    cairo_pattern_destroy(shadow);
    cairo_pattern_t* frame = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(frame, 0, 0.583, 0.603, 0.62);
    cairo_pattern_add_color_stop_rgb(frame, 1, 0.684, 0.702, 0.72);
    // The inner rectangle lies inside the outer one, so the even-odd rule leaves it unfilled.
    // Under the default winding rule the two, running the same way, would fill the whole area and
    // cover the shadow.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, WellWidth, height);
    cairo_rectangle(cr, 1, 1, WellWidth - 2, height - 2);
    cairo_set_source(cr, frame);
    cairo_fill(cr);
    cairo_pattern_destroy(frame);
    cairo_destroy(cr);
    // The surface outlives the context that drew it and belongs to the caller, who destroys it.
    return border;
}

// What every well draws behind its text: the white highlight under the outline, the pale
// interior gradient clipped to the outline, and the border over both.
void drawWellBackground(cairo_t* cr, cairo_pattern_t* interior, cairo_surface_t* border) {
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_rectangle(cr, 0, 1, WellWidth, WellHeight - 1);
    cairo_fill(cr);
    cairo_save(cr);
    // Covers y from 1 to 42, exactly the opening inside the border's frame. The clip is undone
    // before the border is painted, as that reaches beyond it.
    cairo_rectangle(cr, 1, 1, WellWidth - 2, WellHeight - 3);
    cairo_clip(cr);
    // A pattern is fixed to the coordinates in force when it is set, so one shared gradient starts
    // at the top of whichever well the caller has translated to.
    cairo_set_source(cr, interior);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_set_source_surface(cr, border, 0, 0);
    cairo_paint(cr);
}

// Builds the border, gradient and layouts once before timing, then composes all the wells from
// them in each iteration.
void TextWellRedrawBaseline(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
    cairo_t* cr = cairo_create(surface);
    cairo_surface_t* border = wellBorder();
    cairo_pattern_t* interior = cairo_pattern_create_linear(0, 0, 0, WellHeight);
    cairo_pattern_add_color_stop_rgb(interior, 0, 0.92, 0.96, 1);
    cairo_pattern_add_color_stop_rgb(interior, 1, 0.98, 0.99, 1);
    std::vector<PangoLayout*> layouts;
    {
        std::lock_guard guard(vorn_text::engineLock());
        PangoContext* context = vorn_text::newContext();
        for (int i = 0; i < WellCount; ++i) {
            // Label first, then value, so well i finds its label at 2 * i and its value at 2 * i +
            // 1: for well 7, layouts 14 and 15.
            for (bool label : {true, false}) {
                PangoLayout* layout = pango_layout_new(context);
                PangoFontDescription* font =
                    pango_font_description_from_string(label ? "Nimbus Sans Bold 17px" : "Nimbus Sans 17px");
                pango_layout_set_font_description(layout, font);
                // The layout keeps a copy of the description, so it can be freed at once.
                pango_font_description_free(font);
                pango_layout_set_text(layout, label ? "Font" : Values[i % 5], -1);
                layouts.push_back(layout);
            }
        }
        // Each layout holds a reference to the context, which therefore lives until the last
        // layout is released.
        g_object_unref(context);
    }
    for (auto _ : state) {
        std::lock_guard guard(vorn_text::engineLock());
        for (int i = 0; i < WellCount; ++i) {
            const CGPoint at = wellOrigin(i);
            cairo_save(cr);
            cairo_translate(cr, at.x, at.y);
            drawWellBackground(cr, interior, border);
            cairo_set_source_rgb(cr, 0.2, 0.24, 0.3);
            // Pango puts the top left corner of the layout at the current point, not its baseline.
            cairo_move_to(cr, 10, 12);
            pango_cairo_show_layout(cr, layouts[size_t(2 * i)]);
            cairo_move_to(cr, 60, 12);
            pango_cairo_show_layout(cr, layouts[size_t(2 * i + 1)]);
            cairo_restore(cr);
        }
        // Finishes pending drawing within the timed iteration, as the context flush does on the
        // other side.
        cairo_surface_flush(surface);
    }
    for (PangoLayout* layout : layouts)
        g_object_unref(layout);
    cairo_pattern_destroy(interior);
    cairo_surface_destroy(border);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

BENCHMARK(FontFamilyListColdOurs)->Name("FontFamilyListCold/Vornix")->Unit(benchmark::kMicrosecond);
// Registered twice under different names, so that each of the two list benchmarks has a baseline
// of its own to be paired with.
BENCHMARK(FontFamilyListBaseline)->Name("FontFamilyListCold/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(FontFamilyListWarmOurs)->Name("FontFamilyListWarm/Vornix")->Unit(benchmark::kMicrosecond);
BENCHMARK(FontFamilyListBaseline)->Name("FontFamilyListWarm/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(TextWellRedrawOurs)->Name("TextWellRedraw/Vornix")->Unit(benchmark::kMicrosecond);
BENCHMARK(TextWellRedrawBaseline)->Name("TextWellRedraw/Baseline")->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    vorn_bench::keepFreedMemory();
    vorn_bench::initializeInterleaved(argc, argv);
    // The benchmark names in these rows repeat those given at registration, so renaming one means
    // changing both places.
    vorn_bench::RatioReporter reporter({
        {"The family list with its name caches emptied against fontconfig's listing", "FontFamilyListCold/Vornix",
         "FontFamilyListCold/Baseline", "FcFontList", 3},
        {"The family list with its name caches filled against fontconfig's listing", "FontFamilyListWarm/Vornix",
         "FontFamilyListWarm/Baseline", "FcFontList", 1.2},
        {"200 label-and-value wells redrawn against Cairo showing their two Pango layouts", "TextWellRedraw/Vornix",
         "TextWellRedraw/Baseline", "Cairo and Pango", 1.5},
    });
    return vorn_bench::runRegistered(reporter);
}
