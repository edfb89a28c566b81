// The editable frame checked against libraries outside our engine, run by the system's Python:
// ICU's character break iterator (python3-icu) gives the clusters that backspace removes and a
// tap finds, its word break iterator the words that select: and a double tap take, and Pango
// through GObject introspection lays out the same paragraphs with the same fonts and gives the
// caret offsets and visual cursor moves ours must give and the lines the accessibility elements
// stand for.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/TextEngine/FontConfiguration.h"
#include "platform/UIKit/UIAccessibility.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"
#include "ui-library/TextLayout/YJITextLayoutTestSupport.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

constexpr CGFloat FontSize = 20;

// Reads a file of one text a line (JSON strings, so that any character travels) and prints, a
// line for each text: "clusters" the UTF-16 boundaries of ICU's user-perceived characters;
// "select" for a caret at each cluster boundary and for ranges over three clusters "start end
// newStart newEnd", where select: must put the selection (-1 -1: it stays), from ICU's words;
// "taps" for each cluster "start next wordStart wordEnd", the ICU word holding the cluster (-1 -1
// for none); "pango" for each UTF-16 caret index "index strongX weakX right left", the x in
// points and the moves' indexes (-1 for none) of Pango's visual cursor movement; "lines", the
// text wrapped at the width given, for each line "start length x y width height gap": its UTF-16
// start, its length in bytes, its logical extents in points and the line gap of its font.
const char* const Oracle = R"PY(
import json, sys

mode, path = sys.argv[1], sys.argv[2]
texts = [json.loads(line) for line in open(path, encoding="utf-8")]

def units(ch):
    return 2 if ord(ch) > 0xFFFF else 1

def clusters_of(text):
    import icu
    iterator = icu.BreakIterator.createCharacterInstance(icu.Locale.getRoot())
    iterator.setText(icu.UnicodeString(text))
    return sorted(set([0] + list(iterator)))

def words_of(text):
    # ICU's segments as (start, end); statuses below 100 mark spaces and punctuation.
    import icu
    iterator = icu.BreakIterator.createWordInstance(icu.Locale.getRoot())
    iterator.setText(icu.UnicodeString(text))
    words, start = [], 0
    for end in iterator:
        if iterator.getRuleStatus() >= 100:
            words.append((start, end))
        start = end
    return words

def word_after(words, i):
    return next((w for w in words if w[0] <= i < w[1]), None)

def word_before(words, i):
    return next((w for w in words if w[0] < i <= w[1]), None)

def selected(text, start, end):
    words, clusters = words_of(text), clusters_of(text)
    after, before = word_after(words, start), word_before(words, end)
    if after and before:
        return min(after[0], before[0]), max(after[1], before[1])
    if after or before:
        return after or before
    if start != end:
        return -1, -1
    if start > 0:
        return max(c for c in clusters if c < start), start
    if start < clusters[-1]:
        return start, min(c for c in clusters if c > start)
    return -1, -1

def pango_context():
    import gi, cairo
    gi.require_version("Pango", "1.0")
    gi.require_version("PangoCairo", "1.0")
    gi.require_foreign("cairo")
    from gi.repository import Pango, PangoCairo
    context = PangoCairo.FontMap.new().create_context()
    options = cairo.FontOptions()
    options.set_hint_style(cairo.HINT_STYLE_NONE)
    options.set_hint_metrics(cairo.HINT_METRICS_OFF)
    PangoCairo.context_set_font_options(context, options)
    context.set_round_glyph_positions(False)
    return Pango, context

def pango_layout(Pango, context, text, size):
    layout = Pango.Layout.new(context)
    font = Pango.FontDescription.from_string("Helvetica")
    font.set_absolute_size(size * Pango.SCALE)
    layout.set_font_description(font)
    layout.set_text(text, -1)
    return layout

def unit_indexes(text):
    byte_of, unit_of = {}, {}
    u = b = 0
    for ch in text:
        byte_of[u], unit_of[b] = b, u
        u += units(ch)
        b += len(ch.encode("utf-8"))
    byte_of[u], unit_of[b] = b, u
    return byte_of, unit_of

if mode == "clusters":
    for text in texts:
        print(" ".join(str(b) for b in clusters_of(text)))
elif mode == "select":
    for text in texts:
        clusters = clusters_of(text)
        cases = [(c, c) for c in clusters] + [(clusters[k], clusters[k + 3]) for k in range(len(clusters) - 3)]
        print(";".join("%d %d %d %d" % ((s, e) + tuple(selected(text, s, e))) for s, e in cases))
elif mode == "taps":
    for text in texts:
        clusters, words = clusters_of(text), words_of(text)
        print(";".join("%d %d %d %d" % ((c, n) + (word_after(words, c) or (-1, -1)))
                       for c, n in zip(clusters, clusters[1:])))
elif mode == "lines":
    Pango, context = pango_context()
    size, width = float(sys.argv[3]), float(sys.argv[4])
    for text in texts:
        layout = pango_layout(Pango, context, text, size)
        layout.set_width(int(width * Pango.SCALE))
        layout.set_wrap(Pango.WrapMode.WORD)
        metrics = context.load_font(layout.get_font_description()).get_metrics(None)
        gap = (metrics.get_height() - metrics.get_ascent() - metrics.get_descent()) / Pango.SCALE
        byte_of, unit_of = unit_indexes(text)
        found, lines = layout.get_iter(), []
        while True:
            line = found.get_line_readonly()
            ink, logical = found.get_line_extents()
            lines.append("%d %d %.3f %.3f %.3f %.3f %.3f" % (unit_of[line.start_index], line.length,
                logical.x / Pango.SCALE, logical.y / Pango.SCALE, logical.width / Pango.SCALE,
                logical.height / Pango.SCALE, gap))
            if not found.next_line():
                break
        print(";".join(lines))
else:
    Pango, context = pango_context()
    size = float(sys.argv[3])
    for text in texts:
        layout = pango_layout(Pango, context, text, size)
        byte_of, unit_of = unit_indexes(text)
        encoded = text.encode("utf-8")

        def after(index, trailing):
            for _ in range(trailing):
                index += 1
                while index < len(encoded) and (encoded[index] & 0xC0) == 0x80:
                    index += 1
            return index

        def move(index, direction):
            new_index, trailing = layout.move_cursor_visually(True, index, 0, direction)
            if new_index < 0 or new_index > len(encoded):
                return -1
            return unit_of.get(after(new_index, trailing), -1)

        line = []
        for index in sorted(byte_of):
            strong, weak = layout.get_cursor_pos(byte_of[index])
            line.append("%d %.3f %.3f %d %d" % (index, strong.x / Pango.SCALE, weak.x / Pango.SCALE,
                                                move(byte_of[index], 1), move(byte_of[index], -1)))
        print(";".join(line))
)PY";

std::string jsonString(const std::u16string& text) {
    std::ostringstream out;
    out << '"';
    char buffer[8];
    for (char16_t unit : text) {
        std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(unit));
        out << buffer;
    }
    out << '"';
    return out.str();
}

class EditableFrameOracles_Integration : public vorn_test::ToolkitFixture {
protected:
    EditableFrameOracles_Integration() : folder("editable-frame-oracles") {
        std::ofstream(folder.path("oracle.py")) << Oracle;
        std::ofstream(folder.path("fonts.conf")) << vorn_text::fontsConfText();
        frame = make<YJIEditableFrame>(CGRectMake(0, 0, 700, 400));
        window->addSubview(frame.get());
    }
    // The oracle's lines for the texts.
    std::vector<std::string> ask(const std::string& mode, const std::vector<std::u16string>& texts,
                                 const std::string& extra = "") {
        {
            std::ofstream out(folder.path("texts.json"));
            for (const std::u16string& text : texts)
                out << jsonString(text) << '\n';
        }
        std::istringstream answer(vorn_test::commandOutput(
            "FONTCONFIG_FILE=" + folder.path("fonts.conf") + " /usr/bin/python3 " + folder.path("oracle.py") + " " +
            mode + " " + folder.path("texts.json") + " " + std::to_string(FontSize) + " " + extra));
        std::vector<std::string> lines;
        for (std::string line; std::getline(answer, line);)
            lines.push_back(line);
        return lines;
    }
    void show(const std::u16string& text) {
        frame->setAttributedText(yji_test::plain(text, FontSize).get());
        frame->layoutIfNeeded();
    }
    // The items of an answer line, each a list of numbers.
    static std::vector<std::vector<double>> itemsOf(const std::string& line) {
        std::vector<std::vector<double>> items;
        std::istringstream in(line);
        for (std::string item; std::getline(in, item, ';');) {
            std::istringstream fields(item);
            items.emplace_back(std::istream_iterator<double>(fields), std::istream_iterator<double>());
        }
        return items;
    }
    CGFloat caretX(NSUInteger index) {
        return frame->caretRectForPosition(YJEFTextPosition::initWithIndex(uint32_t(index)).get()).origin.x;
    }

    vorn_test::TemporaryFolder folder;
    Ref<YJIEditableFrame> frame;
};

TEST_F(EditableFrameOracles_Integration, BackspaceAndTapsTakeTheClustersOfICU) {
    const std::vector<std::u16string> texts = {
        u"a\U0001F44D\U0001F3FDb",                      // emoji with a skin-tone modifier
        u"\U0001F468\u200D\U0001F469\u200D\U0001F467x",  // ZWJ family
        u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA",     // two flags
        u"e\u0301\u0323o\u0308",                         // combining marks
        u"\u1100\u1161\u11A8\uD55C\uAE00",               // Hangul from jamo, then precomposed
        u"x\u0915\u094D\u0937y",                         // a Devanagari conjunct
    };
    const std::vector<std::string> clusters = ask("clusters", texts);
    ASSERT_EQ(clusters.size(), texts.size()) << "python3-icu did not answer";
    for (size_t t = 0; t < texts.size(); ++t) {
        std::vector<NSUInteger> bounds;
        std::istringstream in(clusters[t]);
        for (NSUInteger b; in >> b;)
            bounds.push_back(b);
        ASSERT_GE(bounds.size(), 2u) << t;
        // Taps in the middle of each cluster answer it.
        show(texts[t]);
        for (size_t c = 0; c + 1 < bounds.size(); ++c) {
            const CGRect first = frame->caretRectForPosition(YJEFTextPosition::initWithIndex(uint32_t(bounds[c])).get());
            const CGFloat middle = (first.origin.x + caretX(bounds[c + 1])) / 2;
            Ref<YJEFTextRange> range = frame->characterRangeAtPoint(CGPointMake(middle, CGRectGetMidY(first)));
            ASSERT_TRUE(range) << t << " cluster " << c;
            EXPECT_EQ(range->range(), NSMakeRange(bounds[c], bounds[c + 1] - bounds[c])) << t << " cluster " << c;
        }
        // Backspace from the end takes them away one by one.
        for (size_t c = bounds.size() - 1; c > 0; --c) {
            frame->deleteBackward();
            EXPECT_EQ(frame->textStorage()->length(), bounds[c - 1]) << t << " cluster " << c;
        }
    }
}

TEST_F(EditableFrameOracles_Integration, CaretOffsetsAndVisualMovesAgreeWithPango) {
    const std::vector<std::u16string> texts = {
        u"Left to right, plain words.",
        u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D6\u05D4",  // Hebrew only
        u"abc \u05D0\u05D1\u05D2 \u05D3\u05D4 def",                          // a right-to-left stretch inside
        u"\u05D0\u05D1 xyz \u05D2\u05D3",                                    // left-to-right inside
    };
    const std::vector<std::string> answers = ask("pango", texts);
    ASSERT_EQ(answers.size(), texts.size()) << "Pango did not answer";
    for (size_t t = 0; t < texts.size(); ++t) {
        show(texts[t]);
        struct Caret {
            NSUInteger index;
            double strong, weak;
            NSInteger right, left;
        };
        std::vector<Caret> carets;
        std::istringstream in(answers[t]);
        for (std::string item; std::getline(in, item, ';');) {
            Caret c{};
            std::istringstream fields(item);
            fields >> c.index >> c.strong >> c.weak >> c.right >> c.left;
            carets.push_back(c);
        }
        ASSERT_EQ(carets.size(), texts[t].size() + 1) << t;
        const auto single = [&](NSInteger index) {
            return index >= 0 && size_t(index) < carets.size() && std::abs(carets[size_t(index)].strong - carets[size_t(index)].weak) <= 0.01;
        };
        // Each side's x from its line's left edge.
        double ourLeft = 1e9, theirLeft = 1e9;
        for (const Caret& c : carets) {
            ourLeft = std::min<double>(ourLeft, caretX(c.index));
            theirLeft = std::min({theirLeft, c.strong, c.weak});
        }
        for (const Caret& c : carets) {
            const double ours = caretX(c.index) - ourLeft;
            const double strong = c.strong - theirLeft, weak = c.weak - theirLeft;
            // Where directions meet an index has two carets; ours stands at one of them.
            EXPECT_LE(std::min(std::abs(ours - strong), std::abs(ours - weak)), 0.5)
                << t << " index " << c.index << ": ours " << ours << ", Pango " << strong << " or " << weak;
            if (!single(NSInteger(c.index)))
                continue;
            // Moves within runs land where Pango's do. Where directions meet, ours lands on the
            // character reached (its logical start), Pango on the caret gap beside it, so moves
            // onto such a gap are not compared; at the text's ends ours passes on logically.
            for (const auto& [direction, theirs] : {std::pair{UITextLayoutDirectionRight, c.right},
                                                    std::pair{UITextLayoutDirectionLeft, c.left}}) {
                Ref<UITextPosition> moved = frame->positionFromPosition_inDirection_offset(
                    YJEFTextPosition::initWithIndex(uint32_t(c.index)).get(), direction, 1);
                if (!single(theirs))
                    continue;
                ASSERT_TRUE(moved) << t << " index " << c.index << " direction " << direction;
                EXPECT_NEAR(caretX(NSUInteger(moved->offset())) - ourLeft, caretX(NSUInteger(theirs)) - ourLeft, 0.5)
                    << t << " index " << c.index << " direction " << direction << ": ours " << moved->offset()
                    << ", Pango " << theirs;
            }
        }
    }
}

// Latin with apostrophes, numbers and hyphens, accents precomposed and combining, scripts that
// ICU splits with dictionaries (Chinese, Japanese, Thai), Korean, Greek and Cyrillic, emoji
// sequences, and right-to-left scripts.
const std::vector<std::u16string> MultilingualWords = {
    u"Don't stop: 3.14 and 1,000 e-mails.",
    u"na\u00EFve caf\u00E9 cafe\u0301 ok",
    u"\u6211\u4EEC\u4ECA\u5929\u53BB\u5317\u4EAC\u5927\u5B66\u3002",
    u"\u6771\u4EAC\u30BF\u30EF\u30FC\u3078\u884C\u304D\u307E\u3059",
    u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E07\u0E48\u0E32\u0E22",
    u"\uD55C\uAD6D\uC5B4 \uBB38\uC7A5\uC785\uB2C8\uB2E4",
    u"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC \u0438 \u0440\u0443\u0441\u0441\u043A\u0438\u0439",
    u"hi \U0001F468\u200D\U0001F469\u200D\U0001F467  there \U0001F44D\U0001F3FD!",
    u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD, \u05DE\u05D4?",
    u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645",
};

TEST_F(EditableFrameOracles_Integration, SelectTakesTheWordsOfICU) {
    const std::vector<std::string> answers = ask("select", MultilingualWords);
    ASSERT_EQ(answers.size(), MultilingualWords.size()) << "python3-icu did not answer";
    for (size_t t = 0; t < MultilingualWords.size(); ++t) {
        show(MultilingualWords[t]);
        for (const std::vector<double>& item : itemsOf(answers[t])) {
            ASSERT_EQ(item.size(), 4u) << t;
            const NSRange from = NSMakeRange(NSUInteger(item[0]), NSUInteger(item[1] - item[0]));
            const NSRange expected =
                item[2] < 0 ? from : NSMakeRange(NSUInteger(item[2]), NSUInteger(item[3] - item[2]));
            frame->setSelectedTextRange(YJEFTextRange::initWithRange_generation(from, frame->generation()).get());
            frame->select_(nullptr);
            EXPECT_EQ(frame->selectedRange(), expected)
                << t << " from " << from.location << "+" << from.length << ": ours " << frame->selectedRange().location
                << "+" << frame->selectedRange().length;
        }
    }
}

TEST_F(EditableFrameOracles_Integration, ADoubleTapTakesTheWordOfICUAroundTheTappedCharacter) {
    // Taps are placed along a line, so the table leaves out the text that mixes directions
    // within a line: the characters of the Arabic one join into ligatures.
    const std::vector<std::u16string> texts(MultilingualWords.begin(), MultilingualWords.end() - 1);
    const std::vector<std::string> answers = ask("taps", texts);
    ASSERT_EQ(answers.size(), texts.size()) << "python3-icu did not answer";
    for (size_t t = 0; t < texts.size(); ++t) {
        show(texts[t]);
        for (const std::vector<double>& item : itemsOf(answers[t])) {
            ASSERT_EQ(item.size(), 4u) << t;
            const NSUInteger start = NSUInteger(item[0]), next = NSUInteger(item[1]);
            const CGRect caret = frame->caretRectForPosition(YJEFTextPosition::initWithIndex(uint32_t(start)).get());
            const CGFloat width = caretX(next) - caret.origin.x;
            if (std::abs(width) < 1)
                continue;
            // A quarter into the character, nearer its own start than its end.
            const CGPoint point = CGPointMake(caret.origin.x + width / 4, CGRectGetMidY(caret));
            Ref<YJEFTextRange> range = frame->selectionRangeForPoint_granularity(point, UITextGranularityWord);
            ASSERT_TRUE(range) << t << " at " << start;
            if (item[2] < 0)
                EXPECT_TRUE(range->isEmpty()) << t << " at " << start << ": no word, a caret";
            else
                EXPECT_EQ(range->range(), NSMakeRange(NSUInteger(item[2]), NSUInteger(item[3] - item[2])))
                    << t << " at " << start;
        }
    }
}

TEST_F(EditableFrameOracles_Integration, LineElementsStandWherePangoPutsTheLines) {
    constexpr CGFloat Width = 260;
    const std::vector<std::u16string> texts = {
        u"A first paragraph long enough to wrap over several lines here.\n\nAfter an empty line, another.",
        u"Short\nlines\none by one\n",
        u"Wrapping with na\u00EFve caf\u00E9s and spaces   between words that run on.",
    };
    const std::vector<std::string> answers = ask("lines", texts, std::to_string(Width));
    ASSERT_EQ(answers.size(), texts.size()) << "Pango did not answer";
    frame->setFrame(CGRectMake(30, 50, Width, 400));
    frame->setLinesAreIndividuallyAccessible(true);
    for (size_t t = 0; t < texts.size(); ++t) {
        show(texts[t]);
        NSInteger element = 0;
        NSUInteger start = 0;
        // The text starts at the frame's top left corner, which the elements' window
        // coordinates are measured from.
        const CGPoint top = frame->convertPoint_toView(CGPointZero, nullptr);
        // Pango stacks lines by their logical extents; ours, as CoreText does, adds the font's
        // line gap below each one, empty ones included.
        double expectedY = 0;
        for (const std::vector<double>& pango : itemsOf(answers[t])) {
            ASSERT_EQ(pango.size(), 7u) << t;
            const double height = pango[5] + pango[6];
            if (pango[1] == 0) {
                expectedY += height;
                continue;
            }
            auto* line = cast<UIAccessibilityElement>(frame->accessibilityElementAtIndex(element));
            ASSERT_TRUE(line) << t << " line " << element;
            const CGRect rect = line->accessibilityFrame();
            // Each element's text follows the last one's, past the newlines of empty lines, and
            // starts where Pango's line does.
            while (start < NSUInteger(pango[0]) && texts[t][start] == u'\n')
                ++start;
            EXPECT_EQ(start, NSUInteger(pango[0])) << t << " line " << element;
            start += line->accessibilityValue()->length();
            EXPECT_NEAR(rect.origin.x - top.x, pango[2], 0.5) << t << " line " << element;
            // An element reaches from the bottom of the line's logical extent up by the extent
            // and the line gap, so the gap stands above the line's text.
            EXPECT_NEAR(rect.origin.y - top.y, expectedY - pango[6], 0.5) << t << " line " << element;
            EXPECT_NEAR(rect.size.width, pango[4], 0.5) << t << " line " << element;
            EXPECT_NEAR(rect.size.height, height, 0.5) << t << " line " << element;
            expectedY += height;
            ++element;
        }
        EXPECT_EQ(frame->accessibilityElementCount(), element) << t << ": one element for each line with characters";
    }
}

}  // namespace
