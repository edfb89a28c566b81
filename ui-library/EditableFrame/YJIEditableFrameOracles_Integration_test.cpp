// The editable frame checked against libraries outside our engine, run by the system's Python:
// ICU's character break iterator (python3-icu) gives the clusters that backspace removes and a
// tap finds, and Pango through GObject introspection lays out the same paragraphs with the same
// fonts and gives the caret offsets and visual cursor moves ours must give.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/TextEngine/FontConfiguration.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"
#include "ui-library/TextLayout/YJITextLayoutTestSupport.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

constexpr CGFloat FontSize = 20;

// Reads a file of one text a line (JSON strings, so that any character travels) and prints, a
// line for each text: "clusters" the UTF-16 boundaries of ICU's user-perceived characters;
// "pango" for each UTF-16 caret index "index strongX weakX right left", the x in points and the
// moves' indexes (-1 for none) of Pango's visual cursor movement.
const char* const Oracle = R"PY(
import json, sys

mode, path = sys.argv[1], sys.argv[2]
texts = [json.loads(line) for line in open(path, encoding="utf-8")]

def units(ch):
    return 2 if ord(ch) > 0xFFFF else 1

if mode == "clusters":
    import icu
    for text in texts:
        iterator = icu.BreakIterator.createCharacterInstance(icu.Locale.getRoot())
        iterator.setText(icu.UnicodeString(text))
        print(" ".join(str(b) for b in sorted(set([0] + list(iterator)))))
else:
    import gi, cairo
    gi.require_version("Pango", "1.0")
    gi.require_version("PangoCairo", "1.0")
    gi.require_foreign("cairo")
    from gi.repository import Pango, PangoCairo
    fontmap = PangoCairo.FontMap.new()
    context = fontmap.create_context()
    options = cairo.FontOptions()
    options.set_hint_style(cairo.HINT_STYLE_NONE)
    options.set_hint_metrics(cairo.HINT_METRICS_OFF)
    PangoCairo.context_set_font_options(context, options)
    context.set_round_glyph_positions(False)
    size = float(sys.argv[3])
    for text in texts:
        layout = Pango.Layout.new(context)
        font = Pango.FontDescription.from_string("Helvetica")
        font.set_absolute_size(size * Pango.SCALE)
        layout.set_font_description(font)
        layout.set_text(text, -1)
        byte_of, unit_of = {}, {}
        u = b = 0
        for ch in text:
            byte_of[u], unit_of[b] = b, u
            u += units(ch)
            b += len(ch.encode("utf-8"))
        byte_of[u], unit_of[b] = b, u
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
    std::vector<std::string> ask(const std::string& mode, const std::vector<std::u16string>& texts) {
        {
            std::ofstream out(folder.path("texts.json"));
            for (const std::u16string& text : texts)
                out << jsonString(text) << '\n';
        }
        std::istringstream answer(vorn_test::commandOutput(
            "FONTCONFIG_FILE=" + folder.path("fonts.conf") + " /usr/bin/python3 " + folder.path("oracle.py") + " " +
            mode + " " + folder.path("texts.json") + " " + std::to_string(FontSize)));
        std::vector<std::string> lines;
        for (std::string line; std::getline(answer, line);)
            lines.push_back(line);
        return lines;
    }
    void show(const std::u16string& text) {
        frame->setAttributedText(yji_test::plain(text, FontSize).get());
        frame->layoutIfNeeded();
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

}  // namespace
