// Frames drawn into the flipped context UIKit draws in, against golden pictures at scale 1 and 2,
// and the frames' breaks and heights against UIKit's own string drawing of the same paragraphs.
#include <gtest/gtest.h>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/CoreGraphics/CGColor.h"
#include "platform/CoreText/CoreText.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/TextDrawing.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKitHost/GoldenImage.h"

namespace {

// The fourth component is the alpha, fixed at 1, so these colours are opaque.
Ref<CGColor> rgb(CGFloat r, CGFloat g, CGFloat b) {
    const CGFloat components[] = {r, g, b, 1};
    return CGColorCreate(CGColorSpaceCreateDeviceRGB().get(), components);
}

// The attributes cover just the piece being added. Nothing is inherited from the piece before,
// which is why each call names its font again.
void add(NSMutableAttributedString* string, const std::u16string& text,
         std::initializer_list<NSDictionary::Pair> attributes) {
    string->appendAttributedString(make<NSAttributedString>(NSString::stringWithUTF16(text).get(),
                                                            NSDictionary::dictionaryWithPairs(attributes).get())
                                       .get());
}

// Text in several fonts, colours, underlines, a stroke, a superscript, a right-to-left word and
// an attachment's room, centred in its second paragraph.
Ref<NSAttributedString> galleryText() {
    Ref<CTFont> body = CTFontCreateWithName(NS("Helvetica"), 15, nullptr);
    Ref<CTFont> bold = CTFontCreateWithName(NS("Helvetica-Bold"), 15, nullptr);
    Ref<CTFont> serif = CTFontCreateWithName(NS("HoeflerText-Italic"), 17, nullptr);
    CTTextAlignment centre = kCTTextAlignmentCenter;
    // The setting holds the size of the value in bytes and a pointer to it, so the alignment
    // variable has to live until the style is created.
    CTParagraphStyleSetting setting{kCTParagraphStyleSpecifierAlignment, 1, &centre};
    Ref<CTParagraphStyle> centred = CTParagraphStyleCreate(&setting, 1);
    Ref<NSMutableAttributedString> string = make<NSMutableAttributedString>();
    add(string.get(), u"Plain, ", {{kCTFontAttributeName, body}});
    add(string.get(), u"bold red", {{kCTFontAttributeName, bold}, {kCTForegroundColorAttributeName, rgb(0.8, 0, 0)}});
    add(string.get(), u" and ", {{kCTFontAttributeName, body}});
    add(string.get(), u"serif italic", {{kCTFontAttributeName, serif}, {kCTForegroundColorAttributeName, rgb(0, 0, 0.7)}});
    add(string.get(), u". Single, ", {{kCTFontAttributeName, body}, {kCTUnderlineStyleAttributeName, NSNumber::numberWithInt(1)}});
    // Style 9 is the double underline. Its colour is given apart from the text's, so the line is
    // green while the letters keep the default colour.
    add(string.get(), u"double", {{kCTFontAttributeName, body}, {kCTUnderlineStyleAttributeName, NSNumber::numberWithInt(9)},
                                  {kCTUnderlineColorAttributeName, rgb(0, 0.6, 0)}});
    add(string.get(), u" and ", {{kCTFontAttributeName, body}});
    // By-word underlining is a flag joined to the line style; it leaves the spaces between the
    // words without a line.
    add(string.get(), u"word by word", {{kCTFontAttributeName, body},
                                        {kCTUnderlineStyleAttributeName, NSNumber::numberWithInt(2 | kCTUnderlineByWord)}});
    add(string.get(), u" x", {{kCTFontAttributeName, body}});
    add(string.get(), u"2", {{kCTFontAttributeName, body}, {kCTSuperscriptAttributeName, NSNumber::numberWithInt(1)}});
    add(string.get(), u"\n", {{kCTFontAttributeName, body}});
    // A positive stroke width draws outlines alone; the negative one further down fills the glyphs
    // and strokes them as well. The centred style is repeated on each piece of this second
    // paragraph.
    add(string.get(), u"Outline", {{kCTFontAttributeName, bold}, {kCTStrokeWidthAttributeName, NSNumber::numberWithDouble(3)},
                                   {kCTParagraphStyleAttributeName, centred}});
    // The Hebrew letters are stored in reading order, so drawing them properly needs the layout to
    // reverse them between the left-to-right words.
    add(string.get(), u" \u05E9\u05DC\u05D5\u05DD ", {{kCTFontAttributeName, body}, {kCTParagraphStyleAttributeName, centred}});
    add(string.get(), u"filled", {{kCTFontAttributeName, bold}, {kCTStrokeWidthAttributeName, NSNumber::numberWithDouble(-4)},
                                  {kCTStrokeColorAttributeName, rgb(0.9, 0.5, 0)},
                                  {kCTParagraphStyleAttributeName, centred}});
    return string;
}

Ref<CGImage> drawFrame(NSAttributedString* string, CGSize size, CGFloat scale) {
    UIGraphicsBeginImageContextWithOptions(size, true, scale);
    CGContextRef context = UIGraphicsGetCurrentContext();
    // The image is opaque, so it gets a white ground first; the goldens are then compared against
    // known pixels around the text.
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, size.width, size.height));
    // UIKit's context is flipped (y down); text is laid out y up.
    CGContextSetTextMatrix(context, CGAffineTransformIdentity);
    // The move has to come before the flip: in a picture 110 high, a y of 10 then lands 110 - 10 =
    // 100 below the top. Flipped first, the move would go the opposite way and carry the text out
    // of the picture.
    CGContextTranslateCTM(context, 0, size.height);
    CGContextScaleCTM(context, 1, -1);
    Ref<CTFramesetter> framesetter = CTFramesetterCreateWithAttributedString(string);
    // A margin of 10 on each side: a picture of 320 by 110 leaves the text 300 by 90.
    Ref<CGPath> path = CGPathCreateWithRect(CGRectMake(10, 10, size.width - 20, size.height - 20), nullptr);
    // The range of length 0 means the text to its end, or as much as fits the path.
    Ref<CTFrame> frame = CTFramesetterCreateFrame(framesetter.get(), CFRangeMake(0, 0), path.get(), nullptr);
    CTFrameDraw(frame.get(), context);
    // The image has to be taken while its context is still current, so before the context is
    // ended.
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image->CGImage();
}

TEST(CTFrameDrawing, FramedTextMatchesItsGoldensAtScaleOneAndTwo) {
    Ref<NSAttributedString> string = galleryText();
    vorn_test::TemporaryFolder folder("coretext-golden");
    // The size stays 320 by 110 points, so the second round makes 640 by 220 pixels of the same
    // layout, with a golden of its own.
    for (CGFloat scale : {1.0, 2.0}) {
        std::string name = scale == 1 ? "coretext-frame" : "coretext-frame@2x";
        Ref<CGImage> picture = drawFrame(string.get(), CGSizeMake(320, 110), scale);
        vorn_host::GoldenResult result = vorn_host::compareWithGolden(
            picture.get(), VORNIX_SOURCE_DIR "/platform/UIKitHost/goldens/" + name + ".png", folder.path(name + "-diff.png"));
        // An expectation and not an assertion, so a mismatch at scale 1 doesn't keep scale 2 from
        // being compared.
        EXPECT_TRUE(result.matches) << name << ": " << result.message;
    }
}

// The columns and rows of a bitmap where anything was drawn.
CGRect inkedBox(CGContext* context, int width, int height) {
    // Reads four bytes a pixel with the alpha last and rows without padding, so the context must
    // be made that way, as the drawing test below does.
    const auto* pixels = static_cast<const uint8_t*>(CGBitmapContextGetData(context));
    // The edges start inside out, so the first inked pixel sets all four; a right edge still at -1
    // means that nothing was drawn.
    int left = width, right = -1, top = height, bottom = -1;
    // An alpha above 64 of 255 counts as ink, which leaves out the faintest antialiased edges.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[(y * width + x) * 4 + 3] > 64)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    // Both edges are inked pixels themselves, hence the 1: columns 3 to 7 are 5 wide.
    return right < 0 ? CGRectNull : CGRectMake(left, top, right - left + 1, bottom - top + 1);
}

TEST(CTFrameDrawing, LinesDrawAtTheTextPositionThroughTheTextMatrix) {
    Ref<CTFont> font = CTFontCreateWithName(NS("Helvetica"), 20, nullptr);
    Ref<CTLine> line = CTLineCreateWithAttributedString(
        make<NSAttributedString>(NS("HH"), NSDictionary::dictionaryWithObject_forKey(font.get(), kCTFontAttributeName).get()).get());
    // The ink relative to the line's own origin on the baseline, so adding a text position
    // predicts where it should appear in the bitmap.
    CGRect ink = CTLineGetImageBounds(line.get(), nullptr);
    const int width = 200, height = 100;
    auto draw = [&](CGAffineTransform matrix, CGPoint position) {
        // A new bitmap for each drawing, since ink left from an earlier one would widen the
        // measured box. Its rows take 4 bytes a pixel, as inkedBox expects.
        Ref<CGContext> context = CGBitmapContextCreate(nullptr, width, height, 8, width * 4, CGColorSpaceCreateDeviceRGB().get(),
                                                       kCGImageAlphaPremultipliedLast);
        CGContextSetTextMatrix(context.get(), matrix);
        // Set after the matrix, because CoreGraphics keeps the text position in the matrix's
        // translation: setting the matrix later would put the position back to 0.
        CGContextSetTextPosition(context.get(), position.x, position.y);
        CTLineDraw(line.get(), context.get());
        // Rows of the bitmap run down from the top; the context's y runs up.
        CGRect box = inkedBox(context.get(), width, height);
        // Turns the box over to y up. Ink in rows 45 to 59 ends at 60, so its lower edge is 100 -
        // 60 = 40, right on a baseline at 40.
        return CGRectMake(box.origin.x, height - CGRectGetMaxY(box), box.size.width, box.size.height);
    };
    CGRect plain = draw(CGAffineTransformIdentity, CGPointMake(30, 40));
    // The tolerance of 1.5 pixels allows for antialiasing and for ink bounds that don't fall on
    // whole pixels.
    EXPECT_NEAR(plain.origin.x, 30 + ink.origin.x, 1.5);
    EXPECT_NEAR(plain.origin.y, 40 + ink.origin.y, 1.5) << "upright, standing on the baseline";
    EXPECT_NEAR(plain.size.height, ink.size.height, 1.5);
    CGRect doubled = draw(CGAffineTransformMakeScale(2, 2), CGPointMake(30, 40));
    EXPECT_NEAR(doubled.size.width, 2 * ink.size.width, 2);
    EXPECT_NEAR(doubled.size.height, 2 * ink.size.height, 2);
    // The matrix scales the glyphs about the text position and leaves the position itself alone:
    // the baseline stays at 40, not 80, and just the ink's offset from it doubles.
    EXPECT_NEAR(doubled.origin.y, 40 + 2 * ink.origin.y, 1.5);
}

TEST(CTFrameDrawing, SuperscriptsStandRaisedAndSmaller) {
    Ref<CTFont> font = CTFontCreateWithName(NS("Helvetica"), 20, nullptr);
    Ref<NSMutableAttributedString> string = make<NSMutableAttributedString>();
    // The same digit in the same font at three levels, so differences in height and advance can
    // come from the superscript alone.
    for (int level : {0, 1, -1}) {
        string->appendAttributedString(make<NSAttributedString>(NS("2"), NSDictionary::dictionaryWithPairs(
                                                                             {{kCTFontAttributeName, font},
                                                                              {kCTSuperscriptAttributeName, NSNumber::numberWithInt(level)}})
                                                                             .get())
                                           .get());
    }
    Ref<CTLine> line = CTLineCreateWithAttributedString(string.get());
    NSArray* runs = CTLineGetGlyphRuns(line.get());
    // The runs are indexed below, so the count must hold first: the differing attributes have to
    // keep the three digits in separate runs.
    ASSERT_EQ(runs->count(), 3u);
    auto run = [&](NSUInteger i) { return static_cast<CTRun*>(runs->objectAtIndex(i)); };
    // The plain digit sits exactly on the baseline. The other two have loose bounds for 20 points,
    // more than 4 up and more than 2 down, so the exact shifts may vary.
    EXPECT_EQ(CTRunGetPositionsPtr(run(0))[0].y, 0);
    EXPECT_GT(CTRunGetPositionsPtr(run(1))[0].y, 4);
    EXPECT_LT(CTRunGetPositionsPtr(run(2))[0].y, -2);
    for (NSUInteger i : {1u, 2u}) {
        EXPECT_LT(CTRunGetAdvancesPtr(run(i))[0].width, CTRunGetAdvancesPtr(run(0))[0].width);
        // Compares pointers: the glyphs come from a smaller font, yet the attributes must still
        // hold the very font the caller set.
        EXPECT_TRUE(cast<CTFont>(CTRunGetAttributes(run(i))->objectForKey(kCTFontAttributeName)) == font.get())
            << "the attributes stay the caller's";
    }
    CGFloat ascent, descent;
    CTLineGetTypographicBounds(line.get(), &ascent, &descent, nullptr);
    EXPECT_GT(ascent, CTFontGetAscent(font.get())) << "the raised run makes the line taller";
    // The lowered digit reaches further down than the font's own descent, just as the raised one
    // goes above its ascent.
    EXPECT_GT(descent, CTFontGetDescent(font.get()));
}

// Lays out each text twice, by UIKit's wrapping and by a framesetter, and compares the height,
// line count, line starts and baselines. Both use the same engine face, so a difference lies in
// the layout and not in the font.
TEST(CTFramesetterAndUIKit, SameBreaksAndHeightsForTheSameParagraphs) {
    // These cover a single line, wrapping, a paragraph break, a word wider than the line, and
    // Hebrew, Arabic and Chinese within Latin text.
    const std::u16string paragraphs[] = {
        u"A short line.",
        u"A paragraph long enough to wrap over several lines at this width, with a few longer words.",
        u"First paragraph of two.\nAnd a second one that is a little longer than the first.",
        u"Supercalifragilisticexpialidocious words that do not fit break inside.",
        u"Mixed scripts: \u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 \u4F60\u597D and more text after them.",
    };
    for (CGFloat size : {12.0, 17.0}) {
        Ref<CTFont> font = CTFontCreateWithName(NS("Helvetica"), size, nullptr);
        for (const std::u16string& text : paragraphs) {
            SCOPED_TRACE(std::string(NSString::stringWithUTF16(text)->UTF8String()) + " at " + std::to_string(size));
            const CGFloat width = 180;
            // The height limit of a million points never comes into play, so the width alone
            // decides the breaks; the framesetter gets the same limits.
            auto uikit = vorn_uikit::wrapped(vorn_text::StyledText::plain(text, font->face()), CGSizeMake(width, 1e6),
                                             NSLineBreakByWordWrapping, NSTextAlignmentLeft);
            Ref<NSAttributedString> string = make<NSAttributedString>(
                NSString::stringWithUTF16(text).get(), NSDictionary::dictionaryWithObject_forKey(font.get(), kCTFontAttributeName).get());
            Ref<CTFramesetter> framesetter = CTFramesetterCreateWithAttributedString(string.get());
            CGSize suggested = CTFramesetterSuggestFrameSizeWithConstraints(framesetter.get(), {}, nullptr,
                                                                            CGSizeMake(width, 1e6), nullptr);
            EXPECT_NEAR(suggested.height, uikit->size().height, 1e-6);
            // The path is exactly as high as suggested, so a suggestion even slightly too small
            // would lose the last line and fail the count below.
            Ref<CGPath> path = CGPathCreateWithRect(CGRectMake(0, 0, width, suggested.height), nullptr);
            Ref<CTFrame> frame = CTFramesetterCreateFrame(framesetter.get(), {}, path.get(), nullptr);
            NSArray* lines = CTFrameGetLines(frame.get());
            ASSERT_EQ(lines->count(), uikit->lines().size());
            // Sized before the call, which writes one origin for each line when the range is
            // empty.
            std::vector<CGPoint> origins(lines->count());
            CTFrameGetLineOrigins(frame.get(), {}, origins.data());
            for (size_t i = 0; i < origins.size(); ++i) {
                // Equal starts on each line mean equal breaks, as a line begins where the text was
                // broken.
                EXPECT_EQ(CTLineGetStringRange(static_cast<CTLine*>(lines->objectAtIndex(NSUInteger(i)))).location,
                          CFIndex(uikit->lines()[i].start))
                    << "line " << i;
                // The origin counts up from the bottom of the path and UIKit's baseline down from
                // the top. In a frame 40 high, an origin at 24 is a baseline at 40 - 24 = 16.
                EXPECT_NEAR(suggested.height - origins[i].y, uikit->lines()[i].baseline, 1e-6) << "line " << i;
            }
        }
    }
}

}  // namespace
