// The static text layout of a long note against Pango laying out the same text in one layout.
//
// StaticLayout1MB: a note of about a million characters in paragraphs of words, with a link every
// few paragraphs, by-word underlined phrases and 1,000 superscripts, made into its display copy and
// laid out 700 points wide with YJITextLayout, beside one Pango layout of the same text at that
// width. Both sides are timed in the thread's CPU time; the figure that matters is the ratio
// printed at the end.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "platform/CoreText/CoreText.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/TextEngine/FontConfiguration.h"
#include "platform/TextEngine/UTF16IndexMap.h"
#include "styled-text/Text/WJTextAttributeNames.h"
#include "ui-library/TextLayout/YJICreateTransformedAttributedString.h"
#include "ui-library/TextLayout/YJITextLayout.h"

namespace {

constexpr int Width = 700;
constexpr size_t NoteLength = 1000000;
constexpr int SuperscriptCount = 1000;

// Builds the text run by run, each append carrying its own attribute dictionary. All characters
// are ASCII, so the UTF-16 length counted here is also the number of UTF-8 bytes Pango is given.
Ref<NSAttributedString> note() {
    Ref<CTFont> font = CTFontCreateWithName(NS("Helvetica"), 12, nullptr);
    Ref<NSDictionary> plain = NSDictionary::dictionaryWithPairs({{kCTFontAttributeName, font.get()}});
    Ref<NSDictionary> link = NSDictionary::dictionaryWithPairs(
        {{kCTFontAttributeName, font.get()}, {WJLinkAttributeName, NS("https://example.test/page")}});
    // The by-word flag is combined with the line style in one number, so the spaces inside and
    // around the phrase get no line.
    Ref<NSDictionary> byWord = NSDictionary::dictionaryWithPairs(
        {{kCTFontAttributeName, font.get()},
         {kCTUnderlineStyleAttributeName, NSNumber::numberWithInt(kCTUnderlineByWord | kCTUnderlineStyleSingle).get()}});
    Ref<NSDictionary> superscript = NSDictionary::dictionaryWithPairs(
        {{kCTFontAttributeName, font.get()}, {kCTSuperscriptAttributeName, NSNumber::numberWithInt(1).get()}});
    const char16_t* words[] = {u"the ", u"quick ", u"brown ", u"fox ", u"jumps ", u"over ", u"a ", u"lazy ", u"dog ",
                               u"while ", u"seven ", u"notes ", u"wait "};
    auto string = make<NSMutableAttributedString>();
    auto append = [&](const std::u16string& text, NSDictionary* attributes) {
        string->appendAttributedString(make<NSAttributedString>(NSString::stringWithUTF16(text).get(), attributes).get());
    };
    const size_t superscriptEvery = NoteLength / SuperscriptCount;
    size_t nextSuperscript = superscriptEvery, paragraph = 0;
    // Length is tested only between paragraphs, so the note ends on a newline and can pass
    // NoteLength by less than one paragraph, under 340 characters.
    while (string->length() < NoteLength) {
        std::u16string text;
        // 7 and 13 share no factor, so 13 successive paragraphs start on different words and don't
        // all wrap alike: paragraph 0 starts at "the ", 1 at "lazy ", 2 at "quick ".
        for (int w = 0; w < 60; ++w)
            text += words[(paragraph * 7 + size_t(w)) % std::size(words)];
        append(text, plain.get());
        if (paragraph % 3 == 0)
            append(u"a link here", link.get());
        if (paragraph % 2 == 0)
            append(u" some underlined words ", byWord.get());
        // The threshold moves by a fixed step, not from the current length, so late placement
        // doesn't add up. The first "2" lands in the fourth paragraph, at 1,272 characters, and
        // the next is due at 2,000. This works because a paragraph is shorter than a step.
        if (string->length() >= nextSuperscript) {
            append(u"2", superscript.get());
            nextSuperscript += superscriptEvery;
        }
        append(u"\n", plain.get());
        ++paragraph;
    }
    return make<NSAttributedString>(string.get());
}

// Made on the first call and kept for the whole process, so both benchmarks lay out the same
// string.
const Ref<NSAttributedString>& sharedNote() {
    static const Ref<NSAttributedString> made = note();
    return made;
}

void textLayout(benchmark::State& state) {
    NSAttributedString* string = sharedNote().get();
    for (auto _ : state) {
        // The display copy and the layout are released inside the timed block, so freeing them
        // counts, as the unref does on the Pango side.
        state.SetIterationTime(vorn_bench::secondsOf([&] {
            Ref<NSAttributedString> display =
                YJICreateTransformedAttributedString(string, YJITextLayout::defaultLinkTextAttributes());
            // When the transform returns null, the original string is laid out instead.
            Ref<YJITextLayout> layout = YJITextLayout::initWithAttributedString_constraints(
                display ? display.get() : string, CGSizeMake(Width, 0));
            benchmark::DoNotOptimize(layout->usedSize());
        }));
    }
}

void pango(benchmark::State& state) {
    // Converted once outside the timed block, so Pango isn't charged for the change to UTF-8. The
    // map must outlive the loop, which reads its bytes.
    vorn_text::UTF16IndexMap map(std::u16string(sharedNote()->characters()));
    PangoContext* context = vorn_text::newContext();
    PangoFontDescription* font = pango_font_description_from_string("Helvetica");
    // An absolute size is in device units, so the context's resolution doesn't scale it; a size in
    // points at 96 dpi would come out as 16 pixels.
    pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
    for (auto _ : state) {
        state.SetIterationTime(vorn_bench::secondsOf([&] {
            PangoLayout* layout = pango_layout_new(context);
            pango_layout_set_font_description(layout, font);
            pango_layout_set_width(layout, Width * PANGO_SCALE);
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            pango_layout_set_text(layout, map.utf8().data(), int(map.utf8().size()));
            // Pango lays out lazily: asking for the line count is what forces the work, and
            // without it only the setters would be timed.
            benchmark::DoNotOptimize(pango_layout_get_line_count(layout));
            g_object_unref(layout);
        }));
    }
    pango_font_description_free(font);
    g_object_unref(context);
}

}  // namespace

int main(int argc, char** argv) {
    vorn_bench::keepFreedMemory();
    vorn_bench::initializeInterleaved(argc, argv);
    // Builds the note before any benchmark runs.
    sharedNote();
    const auto timed = vorn_bench::manuallyTimed(1, 5);
    // These names must match the ones given to the reporter below, which pairs the two results by
    // them.
    timed(benchmark::RegisterBenchmark("StaticLayout1MB/TextLayout", textLayout));
    timed(benchmark::RegisterBenchmark("StaticLayout1MB/Pango", pango));
    vorn_bench::RatioReporter reporter({{"a 1 MB note transformed and laid out 700 points wide",
                                         "StaticLayout1MB/TextLayout", "StaticLayout1MB/Pango",
                                         "one Pango layout of the same text", 1.5}});
    return vorn_bench::runRegistered(reporter);
}
