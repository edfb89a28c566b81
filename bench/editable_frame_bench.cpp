// One keystroke in the editable frame against Pango doing the same from scratch.
//
// Keystroke100KB: a character typed in the middle of a 100 KB note in an editable frame 700
// points wide, then the frame laid out again and the dirty area (the caret's line) drawn into a
// bitmap; beside it Pango laying the whole text out again at that width and drawing the same
// area. Keystroke20KB/Frame is the same keystroke in a 20 KB note, shown against the 16 ms frame
// budget of a 60 Hz display.
//
// TapToCaret: 10,000 taps at random points of the laid-out 100 KB note, each turned by the frame
// into a caret snapped to the nearer end of the word hit; beside it Pango finding the index under
// the same points of a layout of the same text. Both sides are timed in the thread's CPU time.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "bench/WindowBitmap.h"
#include "platform/CoreText/CoreText.h"
#include "platform/TextEngine/FontConfiguration.h"
#include "platform/TextEngine/UTF16IndexMap.h"
#include "platform/UIKit/UIGraphics.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"

namespace {

constexpr int Width = 700;
constexpr int Height = 800;
constexpr double FrameBudgetMilliseconds = 1000.0 / 60;

Ref<NSAttributedString> note(size_t length) {
    Ref<CTFont> font = CTFontCreateWithName(NS("Helvetica"), 12, nullptr);
    Ref<NSDictionary> plain = NSDictionary::dictionaryWithPairs({{kCTFontAttributeName, font.get()}});
    const char16_t* words[] = {u"the ", u"quick ", u"brown ", u"fox ", u"jumps ", u"over ", u"a ", u"lazy ", u"dog ",
                               u"while ", u"seven ", u"notes ", u"wait "};
    std::u16string text;
    for (size_t paragraph = 0; text.size() < length; ++paragraph) {
        for (int w = 0; w < 50; ++w)
            text += words[(paragraph * 7 + size_t(w)) % std::size(words)];
        text += u"\n";
    }
    return make<NSAttributedString>(NSString::stringWithUTF16(text).get(), plain.get());
}

// A frame holding the note with the caret in its middle, laid out and drawn once.
struct TypingFrame {
    explicit TypingFrame(size_t length) {
        frame->setAttributedText(note(length).get());
        frame->setSelectedRange(NSMakeRange(frame->textStorage()->length() / 2, 0));
        frame->layoutIfNeeded();
    }
    // One keystroke: the character in, the layout made again, the caret's line drawn.
    void type() {
        frame->insertText(NS("x"));
        frame->layoutIfNeeded();
        const CGRect caret = frame->caretRectForPosition(frame->selection()->start());
        const CGRect dirty = CGRectMake(0, caret.origin.y, Width, caret.size.height);
        CGContextSaveGState(bitmap.get());
        CGContextClipToRect(bitmap.get(), CGRectMake(0, 0, dirty.size.width, dirty.size.height));
        CGContextTranslateCTM(bitmap.get(), 0, -dirty.origin.y);
        UIGraphicsPushContext(bitmap.get());
        frame->drawRect(dirty);
        UIGraphicsPopContext();
        CGContextRestoreGState(bitmap.get());
        lineY = dirty.origin.y;
        lineHeight = dirty.size.height;
    }

    Ref<YJIEditableFrame> frame = make<YJIEditableFrame>(CGRectMake(0, 0, Width, Height));
    Ref<CGContext> bitmap = vorn_bench::windowBitmap(Width, 40);
    CGFloat lineY = 0, lineHeight = 0;
};

void frameKeystroke(benchmark::State& state, size_t length) {
    TypingFrame typing(length);
    for (auto _ : state)
        state.SetIterationTime(vorn_bench::secondsOf([&] { typing.type(); }));
    state.counters["frame budget (ms)"] = FrameBudgetMilliseconds;
}

// The same keystroke by Pango: the character put in the middle of the text, the whole text laid
// out again, and the area of the line that holds it drawn.
void pangoKeystroke(benchmark::State& state) {
    TypingFrame reference(100000);
    std::string text = vorn_text::UTF16IndexMap(std::u16string(reference.frame->textStorage()->characters())).utf8();
    size_t at = text.size() / 2;
    PangoContext* context = vorn_text::newContext();
    PangoFontDescription* font = pango_font_description_from_string("Helvetica");
    pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, 40);
    cairo_t* cairo = cairo_create(surface);
    for (auto _ : state) {
        state.SetIterationTime(vorn_bench::secondsOf([&] {
            text.insert(at++, 1, 'x');
            PangoLayout* layout = pango_layout_new(context);
            pango_layout_set_font_description(layout, font);
            pango_layout_set_width(layout, Width * PANGO_SCALE);
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            pango_layout_set_text(layout, text.data(), int(text.size()));
            PangoRectangle caret;
            pango_layout_get_cursor_pos(layout, int(at), &caret, nullptr);
            const double y = double(caret.y) / PANGO_SCALE, height = double(caret.height) / PANGO_SCALE;
            cairo_save(cairo);
            cairo_rectangle(cairo, 0, 0, Width, height);
            cairo_clip(cairo);
            cairo_translate(cairo, 0, -y);
            pango_cairo_show_layout(cairo, layout);
            cairo_restore(cairo);
            g_object_unref(layout);
        }));
    }
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
    pango_font_description_free(font);
    g_object_unref(context);
}

constexpr int Taps = 10000;

// The same random points for both sides, within the laid-out text.
std::vector<CGPoint> tapPoints(CGSize used) {
    std::mt19937 random(7);
    std::uniform_real_distribution<CGFloat> x(0, used.width), y(0, used.height);
    std::vector<CGPoint> points(Taps);
    for (CGPoint& point : points)
        point = CGPointMake(x(random), y(random));
    return points;
}

void frameTaps(benchmark::State& state) {
    TypingFrame tapping(100000);
    const std::vector<CGPoint> points = tapPoints(tapping.frame->viewUsedSize());
    NSUInteger sum = 0;
    for (auto _ : state) {
        state.SetIterationTime(vorn_bench::secondsOf([&] {
            for (const CGPoint& point : points)
                sum += tapping.frame->selectionRangeForPoint_granularity(point, UITextGranularityCharacter)->range().location;
        }));
    }
    benchmark::DoNotOptimize(sum);
}

void pangoTaps(benchmark::State& state) {
    TypingFrame reference(100000);
    const std::vector<CGPoint> points = tapPoints(reference.frame->viewUsedSize());
    const std::string text = vorn_text::UTF16IndexMap(std::u16string(reference.frame->textStorage()->characters())).utf8();
    PangoContext* context = vorn_text::newContext();
    PangoFontDescription* font = pango_font_description_from_string("Helvetica");
    pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, Width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout, text.data(), int(text.size()));
    long sum = 0;
    for (auto _ : state) {
        state.SetIterationTime(vorn_bench::secondsOf([&] {
            for (const CGPoint& point : points) {
                int index = 0, trailing = 0;
                pango_layout_xy_to_index(layout, int(point.x * PANGO_SCALE), int(point.y * PANGO_SCALE), &index,
                                         &trailing);
                sum += index + trailing;
            }
        }));
    }
    benchmark::DoNotOptimize(sum);
    g_object_unref(layout);
    pango_font_description_free(font);
    g_object_unref(context);
}

}  // namespace

int main(int argc, char** argv) {
    vorn_bench::keepFreedMemory();
    vorn_bench::initializeInterleaved(argc, argv);
    const auto timed = vorn_bench::manuallyTimed(20, 5);
    timed(benchmark::RegisterBenchmark("Keystroke100KB/Frame", frameKeystroke, size_t(100000)));
    timed(benchmark::RegisterBenchmark("Keystroke100KB/Pango", pangoKeystroke));
    timed(benchmark::RegisterBenchmark("Keystroke20KB/Frame", frameKeystroke, size_t(20000)));
    // Pango takes seconds for the 10,000 points: fewer rounds.
    const auto fewer = vorn_bench::manuallyTimed(3, 3);
    fewer(benchmark::RegisterBenchmark("TapToCaret/Frame", frameTaps));
    fewer(benchmark::RegisterBenchmark("TapToCaret/Pango", pangoTaps));
    vorn_bench::RatioReporter reporter(
        {{"one character typed in the middle of 100 KB, laid out and its line drawn", "Keystroke100KB/Frame",
          "Keystroke100KB/Pango", "Pango laying out the whole text and drawing the same area", 2},
         {"10,000 taps on 100 KB, each a caret snapped to the word", "TapToCaret/Frame", "TapToCaret/Pango",
          "Pango finding the index under the same points", 2}});
    return vorn_bench::runRegistered(reporter);
}
