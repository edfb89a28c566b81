// The text interface beside Pango used directly on the same paragraphs: 1,000 paragraphs of
// mixed scripts and attributes framed and drawn in a 700-point column, and 100,000 caret
// queries (the offset of an index, the index at a point) on the lines laid out.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <random>
#include <string>
#include <vector>

#include "bench/PairedComparison.h"
#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/CoreGraphics/CGColor.h"
#include "platform/CoreText/CoreText.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/TextEngine/FontConfiguration.h"
#include "platform/TextEngine/UTF16IndexMap.h"

namespace {

constexpr int ParagraphCount = 1000, QueryCount = 100000;
// The size of the bitmaps in pixels. The text is far taller than Height, so both sides wrap their
// y into it.
constexpr int Width = 700, Height = 1000;
constexpr double FontSize = 15;

// A paragraph as runs of text, each plain, bold, coloured or underlined.
enum class Style { Plain, Bold, Red, Underlined };
// The value of style is also the index into the array of attribute dictionaries in
// attributedParagraphs, so the order of the enum and of that array must agree.
struct Piece {
    std::u16string text;
    Style style;
};
using Paragraph = std::vector<Piece>;

// Made on the first call and shared by both sides, so that they lay out exactly the same text.
const std::vector<Paragraph>& paragraphs() {
    static const std::vector<Paragraph> made = [] {
        // Latin, Hebrew, Arabic, Greek and Cyrillic words, so that lines need several fonts and
        // both directions. The draw below takes random() % 16 and relies on there being 16.
        const std::u16string words[] = {u"Review", u"the", u"pending", u"projects", u"before", u"Friday", u"caf\u00e9",
                                        u"\u05E9\u05DC\u05D5\u05DD", u"\u05E2\u05D5\u05DC\u05DD", u"\u0645\u0631\u062D\u0628\u0627",
                                        u"\u03BA\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1", u"\u043F\u0440\u0438\u0432\u0435\u0442",
                                        u"office", u"expenses", u"on", u"time"};
        // The fixed seed gives the same paragraphs in every run, since the standard defines this
        // generator's sequence.
        std::mt19937 random(2026);
        std::vector<Paragraph> all(ParagraphCount);
        for (Paragraph& paragraph : all) {
            // From 10 to 49 words.
            int count = 10 + int(random() % 40);
            for (int w = 0; w < count; ++w) {
                std::u16string word = words[random() % 16] + u" ";
                // Five draws in eight are plain; the rest are shared among the other three styles
                // by a second draw.
                auto style = Style(random() % 8 < 5 ? 0 : 1 + random() % 3);
                // A word in the style of the one before joins its piece, so neighbouring pieces
                // always differ in style and each is one run of attributes.
                if (!paragraph.empty() && paragraph.back().style == style)
                    paragraph.back().text += word;
                else
                    paragraph.push_back({word, style});
            }
        }
        return all;
    }();
    return made;
}

// All paragraphs in one string, each closed by a newline. That newline adds one to every later
// index, which CaretQueries counts when it works out where paragraphs start.
Ref<NSAttributedString> attributedParagraphs() {
    Ref<CTFont> plain = CTFontCreateWithName(NS("Helvetica"), FontSize, nullptr);
    Ref<CTFont> bold = CTFontCreateWithName(NS("Helvetica-Bold"), FontSize, nullptr);
    const CGFloat red[] = {0.8, 0, 0, 1};
    Ref<CGColor> redColor = CGColorCreate(CGColorSpaceCreateDeviceRGB().get(), red);
    // In the order of Style, whose value picks the entry.
    Ref<NSDictionary> styles[] = {
        NSDictionary::dictionaryWithPairs({{kCTFontAttributeName, plain}}),
        NSDictionary::dictionaryWithPairs({{kCTFontAttributeName, bold}}),
        NSDictionary::dictionaryWithPairs({{kCTFontAttributeName, plain}, {kCTForegroundColorAttributeName, redColor}}),
        NSDictionary::dictionaryWithPairs({{kCTFontAttributeName, plain}, {kCTUnderlineStyleAttributeName, NSNumber::numberWithInt(1)}}),
    };
    Ref<NSMutableAttributedString> string = make<NSMutableAttributedString>();
    for (const Paragraph& paragraph : paragraphs()) {
        for (const Piece& piece : paragraph)
            string->appendAttributedString(
                make<NSAttributedString>(NSString::stringWithUTF16(piece.text).get(), styles[int(piece.style)].get()).get());
        string->appendAttributedString(make<NSAttributedString>(NS("\n"), styles[0].get()).get());
    }
    return string;
}

// The same paragraphs as Pango layouts of a 700-point width.
struct PangoParagraphs {
    PangoContext* context = vorn_text::newContext();
    std::vector<PangoLayout*> layouts;
    std::vector<std::unique_ptr<vorn_text::UTF16IndexMap>> maps;

    // Starts from nothing each time, so it can be called for every round of the benchmark;
    // pointers to earlier layouts are invalid afterwards.
    void layOut() {
        clear();
        PangoFontDescription* plain = pango_font_description_from_string("Helvetica");
        pango_font_description_set_absolute_size(plain, FontSize * PANGO_SCALE);
        PangoFontDescription* bold = pango_font_description_copy(plain);
        pango_font_description_set_weight(bold, PANGO_WEIGHT_BOLD);
        for (const Paragraph& paragraph : paragraphs()) {
            std::u16string text;
            for (const Piece& piece : paragraph)
                text += piece.text;
            // Pango counts in UTF-8 bytes while the pieces are UTF-16. The map translates: "café "
            // is 5 units but 6 bytes, so offsets drift apart after the first accent.
            auto map = std::make_unique<vorn_text::UTF16IndexMap>(text);
            PangoLayout* layout = pango_layout_new(context);
            pango_layout_set_text(layout, map->utf8().data(), int(map->utf8().size()));
            pango_layout_set_font_description(layout, plain);
            // Widths are in Pango units: 700 * 1024 = 716800.
            pango_layout_set_width(layout, Width * PANGO_SCALE);
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            PangoAttrList* attributes = pango_attr_list_new();
            // Where the current piece starts, in UTF-16 units of the paragraph.
            size_t at = 0;
            for (const Piece& piece : paragraph) {
                PangoAttribute* attribute = nullptr;
                if (piece.style == Style::Bold)
                    attribute = pango_attr_font_desc_new(bold);
                else if (piece.style == Style::Red)
                    attribute = pango_attr_foreground_new(52428, 0, 0);
                else if (piece.style == Style::Underlined)
                    attribute = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
                // Plain text needs no attribute, as the layout's own font covers it.
                if (attribute) {
                    attribute->start_index = guint(map->byteOffset(at));
                    attribute->end_index = guint(map->byteOffset(at + piece.text.size()));
                    // The list takes ownership of the attribute, so it is not freed here.
                    pango_attr_list_insert(attributes, attribute);
                }
                at += piece.text.size();
            }
            pango_layout_set_attributes(layout, attributes);
            // The layout holds its own reference to the list.
            pango_attr_list_unref(attributes);
            // Pango puts off its work until something asks for a result. Asking for the line count
            // makes it shape and break the lines here, so that layOut has the full cost; the count
            // itself is not needed.
            pango_layout_get_line_count(layout);
            layouts.push_back(layout);
            maps.push_back(std::move(map));
        }
        // Layouts and attributes have copied the descriptions, so both can go once the loop is
        // done.
        pango_font_description_free(bold);
        pango_font_description_free(plain);
    }
    void clear() {
        for (PangoLayout* layout : layouts)
            g_object_unref(layout);
        layouts.clear();
        maps.clear();
    }
    ~PangoParagraphs() {
        clear();
        g_object_unref(context);
    }
};

// Not flipped, unlike a view's bitmap: Core Text draws with y upwards.
Ref<CGContext> column() {
    return CGBitmapContextCreate(nullptr, Width, Height, 8, Width * 4, CGColorSpaceCreateDeviceRGB().get(),
                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
}

// A length of 0 in the range means up to the end of the string. The path is 100,000 points high
// instead of the column's 1,000, because lines that do not fit in the path are left out of the
// frame.
Ref<CTFrame> frameOf(NSAttributedString* string) {
    Ref<CTFramesetter> framesetter = CTFramesetterCreateWithAttributedString(string);
    Ref<CGPath> path = CGPathCreateWithRect(CGRectMake(0, 0, Width, 1e5), nullptr);
    return CTFramesetterCreateFrame(framesetter.get(), CFRangeMake(0, 0), path.get(), nullptr);
}

// Times layout and drawing together, from finished strings to pixels. The attributed string and
// the bitmaps are made once, outside the time.
void FrameParagraphs(benchmark::State& state) {
    Ref<NSAttributedString> string = attributedParagraphs();
    Ref<CGContext> context = column();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
    cairo_t* cr = cairo_create(surface);
    PangoParagraphs pango;
    // Lines wrap around the column's height, so that every line is drawn where it shows.
    auto ours = [&] {
        return vorn_bench::secondsOf([&] {
            Ref<CTFrame> frame = frameOf(string.get());
            // The lines belong to the frame and are used only while it lives, inside this block.
            NSArray* lines = CTFrameGetLines(frame.get());
            std::vector<CGPoint> origins(lines->count());
            // The empty range asks for every origin, so the vector must already have room for one
            // per line.
            CTFrameGetLineOrigins(frame.get(), {}, origins.data());
            for (NSUInteger i = 0; i < lines->count(); ++i) {
                // An origin at y = 98,765 is drawn at 765.
                CGContextSetTextPosition(context.get(), origins[i].x, std::fmod(origins[i].y, Height));
                CTLineDraw(static_cast<CTLine*>(lines->objectAtIndex(i)), context.get());
            }
            CGContextFlush(context.get());
        });
    };
    auto baseline = [&] {
        return vorn_bench::secondsOf([&] {
            // Inside the timed part, to match the framesetter and frame made on our side; it also
            // releases the layouts of the round before.
            pango.layOut();
            double y = 0;
            for (PangoLayout* layout : pango.layouts) {
                // The list belongs to the layout and must not be freed. The read-only form tells
                // Pango the lines will not be changed, so it can keep what it has cached.
                for (GSList* lines = pango_layout_get_lines_readonly(layout); lines; lines = lines->next) {
                    auto* line = static_cast<PangoLayoutLine*>(lines->data);
                    PangoRectangle logical;
                    pango_layout_line_get_extents(line, nullptr, &logical);
                    // Here y grows downwards over all paragraphs. The height is added before
                    // drawing, so the first line is not placed at y = 0, where it would be cut off
                    // above its baseline.
                    y += double(logical.height) / PANGO_SCALE;
                    cairo_move_to(cr, 0, std::fmod(y, Height));
                    pango_cairo_show_layout_line(cr, line);
                }
            }
            cairo_surface_flush(surface);
        });
    };
    vorn_bench::comparePaired(state, ours, baseline);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// Times queries only: both sides are laid out beforehand, and the queries are drawn up once and
// shared.
void CaretQueries(benchmark::State& state) {
    Ref<CTFrame> frame = frameOf(attributedParagraphs().get());
    NSArray* lines = CTFrameGetLines(frame.get());
    // Plain pointers into the frame's lines, valid because the frame lives to the end of the
    // function. They stand in the order of the text, which the binary search below needs.
    std::vector<CTLine*> ourLines;
    for (NSUInteger i = 0; i < lines->count(); ++i)
        ourLines.push_back(static_cast<CTLine*>(lines->objectAtIndex(i)));
    PangoParagraphs pango;
    pango.layOut();

    // Each query: a paragraph, an index in it (the whole text's and the paragraph's bytes), and
    // a point on the line that holds it.
    struct Query {
        size_t paragraph;
        // In UTF-16 units of the whole string, while byte counts UTF-8 within the paragraph.
        CFIndex index;
        int byte;
        double x;
        // In Pango units and from the top of the paragraph's layout, whereas x is in points.
        int y;
    };
    std::vector<Query> queries;
    std::vector<CFIndex> paragraphStarts;
    CFIndex start = 0;
    for (const Paragraph& paragraph : paragraphs()) {
        paragraphStarts.push_back(start);
        for (const Piece& piece : paragraph)
            start += CFIndex(piece.text.size());
        // The newline that attributedParagraphs puts after each paragraph: if the first has 60
        // units, the second starts at 61.
        ++start;
    }
    std::mt19937 random(7);
    for (int i = 0; i < QueryCount; ++i) {
        size_t p = random() % ParagraphCount;
        PangoLayout* layout = pango.layouts[p];
        size_t length = pango.maps[p]->utf8().size();
        // A random byte may fall inside a character. Going to a UTF-16 index and back gives a byte
        // offset that an index really maps to, so both sides ask about the same place.
        int byte = int(pango.maps[p]->byteOffset(pango.maps[p]->utf16Index(random() % length)));
        PangoRectangle position;
        pango_layout_index_to_pos(layout, byte, &position);
        // Half the height below the character's top keeps the point on the line that holds it. The
        // x is drawn separately and may lie beyond the end of a short line.
        queries.push_back({p, paragraphStarts[p] + CFIndex(pango.maps[p]->utf16Index(size_t(byte))),
                           byte, double(random() % Width), position.y + position.height / 2});
    }

    // Collects every answer so that the work has a visible result.
    double sink = 0;
    auto ours = [&] {
        return vorn_bench::secondsOf([&] {
            for (const Query& query : queries) {
                // The line holding the index, as an editor finds it.
                auto after = std::upper_bound(ourLines.begin(), ourLines.end(), query.index, [](CFIndex index, CTLine* line) {
                    // Finds the first line that starts after the index, so the line before it is
                    // the one wanted. With lines starting at 0, 80 and 150, index 100 stops at 150
                    // and gives the line at 80; index 80 gives the same line.
                    return index < CTLineGetStringRange(line).location;
                });
                // There is always a line before, since the first starts at 0 and no index is less.
                CTLine* line = *(after - 1);
                sink += CTLineGetOffsetForStringIndex(line, query.index, nullptr);
                // The position is relative to the line's own origin, so only x matters.
                sink += double(CTLineGetStringIndexForPosition(line, CGPointMake(query.x, 0)));
            }
        });
    };
    auto baseline = [&] {
        return vorn_bench::secondsOf([&] {
            for (const Query& query : queries) {
                // The paragraph is known here without a search; Pango finds the line within its
                // layout itself.
                PangoLayout* layout = pango.layouts[query.paragraph];
                PangoRectangle position;
                pango_layout_index_to_pos(layout, query.byte, &position);
                int index, trailing;
                // Only x is scaled, as y is in Pango units already.
                pango_layout_xy_to_index(layout, int(query.x * PANGO_SCALE), query.y, &index, &trailing);
                sink += position.x + index + trailing;
            }
        });
    };
    vorn_bench::comparePaired(state, ours, baseline);
    // Marks the sum as used, so that the compiler cannot drop the queries.
    benchmark::DoNotOptimize(sink);
}

// With manual time the benchmark reports the seconds measured by the comparison, which leaves out
// the setup around the timed blocks.
BENCHMARK(FrameParagraphs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);
BENCHMARK(CaretQueries)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

// The names must stay those of the two functions registered above.
int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"1,000 paragraphs of mixed scripts framed and drawn in a 700-point column", "FrameParagraphs", "", "Pango", 1.5},
        {"100,000 caret offset and index queries", "CaretQueries", "", "Pango's index and position queries", 1.5},
    });
}
