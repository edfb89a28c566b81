// Typing into a text view that holds 20,000 characters: each of 5,000 keystrokes inserts one
// character through the input system, and the view lays its text out again and is rendered
// through the layer tree, as a frame after a keystroke is. The baseline lays the same changed text
// out with Pango and draws it with Cairo directly, at the same width, in the same iterations.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/PairedComparison.h"
#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/TextEngine/FontConfiguration.h"
#include "platform/UIKit/UITextView.h"

namespace {

constexpr int Width = 768, Height = 1004;
constexpr size_t InitialLength = 20000;
constexpr int Keystrokes = 5000;
constexpr CGFloat FontSize = 17;

// Sentences of plain words, as a long note holds.
std::string noteText(size_t length) {
    const char* const words[] = {"review", "the", "pending", "projects", "call", "about", "booking", "expenses",
                                 "and", "file", "the", "receipts", "before", "friday"};
    std::string text;
    for (size_t i = 0; text.size() < length; ++i) {
        text += words[i % 14];
        text += (i % 23 == 22) ? ".\n" : " ";
    }
    text.resize(length);
    return text;
}

char typedCharacter(int i) { return "typing a note, word by word "[i % 28]; }

Ref<CGContext> bitmap() {
    Ref<CGContext> context =
        CGBitmapContextCreate(nullptr, Width, Height, 8, Width * 4, CGColorSpaceCreateDeviceRGB().get(),
                              kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGContextTranslateCTM(context.get(), 0, Height);
    CGContextScaleCTM(context.get(), 1, -1);
    return context;
}

// The same text laid out with Pango at the view's text width and drawn with Cairo.
struct Baseline {
    Baseline() {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
        cr = cairo_create(surface);
        pango = vorn_text::newContext();
        layout = pango_layout_new(pango);
        PangoFontDescription* font = pango_font_description_from_string("Helvetica");
        pango_font_description_set_absolute_size(font, FontSize * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        pango_layout_set_width(layout, int((Width - 2 * UITextView::TextInset) * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
        text = noteText(InitialLength);
    }
    ~Baseline() {
        g_object_unref(layout);
        g_object_unref(pango);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void keystroke(char c) {
        text.push_back(c);
        pango_layout_set_text(layout, text.data(), int(text.size()));
        int layoutHeight = 0;
        pango_layout_get_pixel_size(layout, nullptr, &layoutHeight);
        // The bottom of the text in sight, as the view scrolls to the caret.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, UITextView::TextInset,
                      std::min<double>(UITextView::TextInset, Height - layoutHeight - UITextView::TextInset));
        pango_cairo_show_layout(cr, layout);
        cairo_surface_flush(surface);
    }

    std::string text;
    cairo_surface_t* surface;
    cairo_t* cr;
    PangoContext* pango;
    PangoLayout* layout;
};

void TypeIntoTextView(benchmark::State& state) {
    auto view = make<UITextView>(CGRectMake(0, 0, Width, Height));
    view->setFont(UIFont::systemFontOfSize(FontSize).get());
    view->setText(NSString::stringWithUTF8String(noteText(InitialLength)).get());
    view->layoutIfNeeded();
    Baseline baseline;
    Ref<CGContext> context = bitmap();
    const CGRect all = CGRectMake(0, 0, Width, Height);
    std::vector<double> frames;
    int typed = 0, typedByBaseline = 0;
    vorn_bench::compareInterleaved(
        state,
        [&] {
            const char c[2] = {typedCharacter(typed++), 0};
            Ref<NSString> character = NSString::stringWithUTF8String(c);
            frames.push_back(vorn_bench::wallSecondsOf([&] {
                view->insertText(character.get());
                view->layoutIfNeeded();
                CGContextClearRect(context.get(), all);
                view->layer()->renderInContext(context.get());
                CGContextFlush(context.get());
            }));
        },
        [&] { baseline.keystroke(typedCharacter(typedByBaseline++)); });
    state.counters["max frame ms"] = *std::max_element(frames.begin(), frames.end()) * 1e3;
    state.counters["frame ms"] = vorn_bench::medianOf(frames) * 1e3;
}

BENCHMARK(TypeIntoTextView)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Keystrokes);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"a keystroke into a text view of 20,000 characters", "TypeIntoTextView", "", "Pango and Cairo", 2},
    });
}
