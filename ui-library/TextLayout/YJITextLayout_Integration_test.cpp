// Outside measures of the text layout: fontTools reads the fonts' tables for the superscript
// geometry, HarfBuzz's own shaper gives the widths behind the rectangle walk's pieces, and ICU's
// bidirectional algorithm gives the visual runs that the walk cuts mixed-direction lines along,
// and Pango's own viewer breaks the same paragraph into lines at a table of widths.
#include <gtest/gtest.h>
#include <unicode/ubidi.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSValue.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "ui-library/TextLayout/YJICreateTransformedAttributedString.h"
#include "ui-library/TextLayout/YJIRangeRects.h"
#include "ui-library/TextLayout/YJISuperscriptMetrics.h"
#include "ui-library/TextLayout/YJITextLayout.h"
#include "ui-library/TextLayout/YJITextLayoutTestSupport.h"

namespace {

using namespace yji_test;

// Compares the metrics and the raised lines' offsets with values a Python script works out from
// the same font file. The script prints the four metrics in ems, then the shift and size for
// levels 1 and 2 at the given size, and the eight numbers are read back in that order.
TEST(YJITextLayoutFontTables_Integration, SuperscriptGeometryFollowsTheFontFilesTables) {
    // The rules applied to what fontTools reads, by a script of their own.
    const char* script = R"(
import sys
sys.path.append('/usr/lib/python3/dist-packages')
from fontTools.ttLib import TTFont
path, size = sys.argv[1], float(sys.argv[2])
font = TTFont(path)
u = 1.0 / font['head'].unitsPerEm
os2 = font['OS/2']
ascent = font['hhea'].ascent
cap = getattr(os2, 'sCapHeight', 0) or 0
raised = 0.48 if cap > 0.745 * ascent else 0.28
sup_y = u * os2.ySuperscriptYOffset
sup_ysize = u * os2.ySuperscriptYSize
if sup_y < 0.27: sup_y = raised
if sup_ysize < 0.5: sup_ysize = 0.65
sub_y = -u * os2.ySubscriptYOffset
sub_ysize = u * os2.ySubscriptYSize
print(sup_y, sup_ysize, sub_y, sub_ysize)
print(size * sup_y, size * sup_ysize, size * (sup_y + sup_y * sup_ysize), size * sup_ysize * sup_ysize)
)";
    vorn_test::TemporaryFolder folder("text-layout-fonttools");
    // The temporary stream closes at the end of the statement, so the script is on disk before
    // Python starts.
    std::ofstream(folder.path("metrics.py")) << script;
    for (const char* name : {"Helvetica", "Hoefler Text", "DejaVu Sans", "Courier"}) {
        SCOPED_TRACE(name);
        // This size has to match the 20 passed to the script, as the shifts grow with it.
        Ref<CTFont> font = CTFontCreateWithName(NSString::stringWithUTF8String(name).get(), 20, nullptr);
        std::istringstream theirs(
            vorn_test::commandOutput("/usr/bin/python3 " + folder.path("metrics.py") + " " + font->face()->filePath() + " 20"));
        double supY, supYSize, subY, subYSize, shift1, size1, shift2, size2;
        theirs >> supY >> supYSize >> subY >> subYSize >> shift1 >> size1 >> shift2 >> size2;
        // If Python or fontTools can't run, the output is short and the read fails; stopping here
        // keeps unset numbers out of the comparisons.
        ASSERT_FALSE(theirs.fail());
        YJISuperscriptMetrics ours;
        YJIGetSuperscriptMetrics(font.get(), &ours);
        EXPECT_NEAR(ours.superscriptYOffset, supY, 1e-6);
        EXPECT_NEAR(ours.superscriptYSize, supYSize, 1e-6);
        EXPECT_NEAR(ours.subscriptYOffset, subY, 1e-6);
        EXPECT_NEAR(ours.subscriptYSize, subYSize, 1e-6);
        for (int level : {1, 2}) {
            Ref<NSAttributedString> display = YJICreateTransformedAttributedString(
                text({{u"x", attributes({{kCTFontAttributeName, font.get()},
                                        {kCTSuperscriptAttributeName, NSNumber::numberWithInt(level).get()}})}})
                    .get(),
                nullptr);
            ASSERT_TRUE(display);
            auto* offset = cast<NSValue>(attributeAt(display.get(), 0, YJICTLineAttachmentOffsetAttributeName));
            EXPECT_NEAR(offset->CGPointValue().y, level == 1 ? shift1 : shift2, 1e-4) << level;
        }
    }
}

struct WalkPiece {
    CGFloat x, width;
};

bool collectPiece(CGFloat x, CGFloat, CGFloat width, CGFloat, CGFloat, CGFloat, CGFloat, unsigned, void* context) {
    static_cast<std::vector<WalkPiece>*>(context)->push_back({x, width});
    return true;
}

// Sums the advances that hb-shape reports for the characters before and inside a range, and
// expects the walk's x and width to match them. The line is laid out 2000 wide so that it doesn't
// wrap and a range gives one piece.
TEST(YJIRangeRectsHarfBuzz_Integration, PieceWidthsAreTheShapersAdvances) {
    const std::u16string characters = u"Affine office waffles";
    Ref<CTFont> font = helvetica(30);
    Ref<YJITextLayout> layout = YJITextLayout::initWithAttributedString_constraints(plain(characters, 30).get(),
                                                                                    CGSizeMake(2000, 0));
    vorn_test::TemporaryFolder folder("text-layout-hb");
    const std::string utf8 = NSString::stringWithUTF16(characters)->UTF8String();
    std::ofstream(folder.path("text.txt")) << utf8;
    // Clusters are byte offsets, which are the UTF-16 indexes of this ASCII text.
    std::string shaped = vorn_test::commandOutput("hb-shape --no-glyph-names --utf8-clusters --text-file=" +
                                                  folder.path("text.txt") + " " + font->face()->filePath());
    // Takes the cluster and the advance from a glyph such as 36=0+1366, skipping an offset like
    // @5,0 between them. With 2048 units to the em, that advance is 1366 * 30 / 2048, about 20
    // points, added to cluster 0. Advances are summed because several glyphs can share a cluster.
    std::regex glyph(R"(\d+=(\d+)(?:@-?\d+,-?\d+)?\+(-?\d+))");
    // One slot more than the characters, so that a cluster at the text's end still has a place;
    // slots inside a ligature stay 0.
    std::vector<double> advanceOfCluster(characters.size() + 1, 0);
    for (auto it = std::sregex_iterator(shaped.begin(), shaped.end(), glyph); it != std::sregex_iterator(); ++it)
        advanceOfCluster[std::stoul((*it)[1])] += std::stod((*it)[2]) * 30.0 / CTFontGetUnitsPerEm(font.get());
    const struct {
        NSUInteger location, length;
    } ranges[] = {{0, 6}, {7, 6}, {4, 10}, {14, 7}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(testing::Message() << range.location << "+" << range.length);
        std::vector<WalkPiece> found;
        YJIEnumerateRangeRects(layout->frame(), range.location, range.length, false, collectPiece, &found);
        ASSERT_EQ(found.size(), 1u);
        // The conditional picks the sum to add to: for the range at 7, characters 0 to 6 go to
        // before and 7 to 12 to theirs.
        double theirs = 0, before = 0;
        for (NSUInteger i = 0; i < range.location + range.length; ++i)
            (i < range.location ? before : theirs) += advanceOfCluster[i];
        // A ligature's cluster starts at its first character; ranges here cut none.
        EXPECT_NEAR(found[0].width, theirs, 0.05 * 30);
        EXPECT_NEAR(found[0].x, before, 0.05 * 30);
    }
}

// The visual runs of the line as ICU orders them: each a range of string indexes.
std::vector<std::pair<int32_t, int32_t>> visualRuns(const std::u16string& characters) {
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_open();
    // The paragraph's direction comes from its first strong character. ICU keeps a pointer to the
    // text rather than a copy, so the string has to outlive the close below.
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(characters.data()), int32_t(characters.size()), UBIDI_DEFAULT_LTR,
                  nullptr, &status);
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (int32_t run = 0, count = ubidi_countRuns(bidi, &status); run < count; ++run) {
        int32_t start, length;
        ubidi_getVisualRun(bidi, run, &start, &length);
        runs.push_back({start, start + length});
    }
    ubidi_close(bidi);
    return runs;
}

// How many visually contiguous stretches the selected characters make, by ICU's visual order.
size_t visualStretches(const std::u16string& characters, int32_t start, int32_t end) {
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_open();
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(characters.data()), int32_t(characters.size()), UBIDI_DEFAULT_LTR,
                  nullptr, &status);
    size_t stretches = 0;
    bool inside = false;
    // Goes through the line from left to right and counts each step from unselected to selected.
    // In "abc " followed by four Hebrew letters, selecting 3..5 takes the space at visual place 3
    // and the first Hebrew letter, shown at place 7, which makes two stretches.
    for (int32_t visual = 0; visual < int32_t(characters.size()); ++visual) {
        const int32_t logical = ubidi_getLogicalIndex(bidi, visual, &status);
        const bool selected = logical >= start && logical < end;
        if (selected && !inside)
            ++stretches;
        inside = selected;
    }
    ubidi_close(bidi);
    return stretches;
}

// Tries every non-empty range of lines that mix directions. A range that is one stretch of the
// string can be several on screen, and the walk's pieces must come to the same number as ICU's
// order gives.
TEST(YJIRangeRectsBidi_Integration, OnePiecePerVisuallyContiguousSelectedStretch) {
    const std::u16string lines[] = {
        u"abc \u05D0\u05D1\u05D2\u05D3 def",
        u"one \u0627\u0644\u0639\u0631\u0628\u064A\u0629 two \u05E9\u05DC\u05D5\u05DD end",
        u"x \u05D0\u05D1 12 \u05D2\u05D3 y",
    };
    for (const std::u16string& characters : lines) {
        SCOPED_TRACE(std::string(NSString::stringWithUTF16(characters)->UTF8String()));
        // With a single run, a selection would be one stretch wherever it lay, and the comparison
        // would show nothing.
        ASSERT_GT(visualRuns(characters).size(), 1u);
        Ref<YJITextLayout> layout = YJITextLayout::initWithAttributedString_constraints(
            text({{characters, attributes({{kCTFontAttributeName,
                                             CTFontCreateWithName(NS("DejaVu Sans"), 16, nullptr).get()}})}})
                .get(),
            CGSizeMake(3000, 0));
        const int32_t length = int32_t(characters.size());
        for (int32_t start = 0; start < length; ++start) {
            for (int32_t end = start + 1; end <= length; ++end) {
                std::vector<WalkPiece> found;
                YJIEnumerateRangeRects(layout->frame(), NSUInteger(start), NSUInteger(end - start), false, collectPiece,
                                       &found);
                // Neighbouring pieces that touch show as one stretch.
                size_t stretches = found.empty() ? 0 : 1;
                // The pieces need not come in order from left to right, and the gap test below
                // compares neighbours.
                std::sort(found.begin(), found.end(), [](const WalkPiece& a, const WalkPiece& b) { return a.x < b.x; });
                for (size_t i = 1; i < found.size(); ++i)
                    if (found[i].x > found[i - 1].x + found[i - 1].width + 0.01)
                        ++stretches;
                EXPECT_EQ(stretches, visualStretches(characters, start, end)) << start << ".." << end;
            }
        }
    }
}

std::string shellQuoted(const std::string& text) {
    // A quote inside closes the quoting, adds an escaped quote and opens it again: it's becomes
    // 'it'\''s'.
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

TEST(YJITextLayoutPangoView_Integration, LineStartsMatchPangoViewAtEachWidth) {
    const std::u16string characters = u"Review the pending projects before Friday, then file the expense reports and "
                                      u"call back the caf\u00e9 about Saturday\u2019s booking before noon.";
    const std::string fontsConf = VORNIX_SOURCE_DIR "/platform/TextEngine/fonts.conf";
    const std::string utf8 = NSString::stringWithUTF16(characters)->UTF8String();
    // Pango gives line starts as UTF-8 byte offsets, CoreText as UTF-16 indexes. The script
    // recodes the text before each start and halves its bytes; the accented e takes two bytes and
    // the curly apostrophe three, so a start after both drops by 3.
    const char* script = R"PY(
import json, sys
layout = json.load(open(sys.argv[1]))
text = layout['text'].encode('utf-8')
for line in layout['output']['lines']:
    print(len(text[:line['start-index']].decode('utf-8').encode('utf-16-le')) // 2)
)PY";
    vorn_test::TemporaryFolder folder("text-layout-pango-view");
    std::ofstream(folder.path("lines.py")) << script;
    Ref<CTFont> font = helvetica(15);
    // The family is the one our own font resolved to, and the size is in pixels like the width, so
    // both sides break the same glyphs at the same measure.
    const std::string description = font->face()->resolvedFamily() + " 15px";
    for (int width : {60, 110, 170, 260, 420, 1000}) {
        SCOPED_TRACE(width);
        // Hinting is off and positions are subpixel, as rounded advances could move a break.
        vorn_test::commandOutput("FONTCONFIG_FILE=" + shellQuoted(fontsConf) +
                                 " pango-view --pixels --subpixel-positions --hint-metrics=off --hinting=none -q" +
                                 " --font=" + shellQuoted(description) + " --width=" + std::to_string(width) +
                                 " --wrap=word-char --serialize-to=" + folder.path("layout.json") + " -o " +
                                 folder.path("layout.png") + " -t " + shellQuoted(utf8));
        std::istringstream lines(
            vorn_test::commandOutput("/usr/bin/python3 " + folder.path("lines.py") + " " + folder.path("layout.json")));
        std::vector<CFIndex> theirs;
        // If a command fails and prints nothing, the list stays empty and the comparison below
        // fails.
        for (CFIndex start; lines >> start;)
            theirs.push_back(start);
        Ref<YJITextLayout> layout =
            YJITextLayout::initWithAttributedString_constraints(plain(characters, 15).get(), CGSizeMake(width, 0));
        NSArray* ourLines = CTFrameGetLines(layout->frame());
        std::vector<CFIndex> ours;
        for (NSUInteger i = 0; i < ourLines->count(); ++i)
            ours.push_back(CTLineGetStringRange(static_cast<CTLine*>(ourLines->objectAtIndex(i))).location);
        EXPECT_EQ(ours, theirs);
    }
}

}  // namespace
