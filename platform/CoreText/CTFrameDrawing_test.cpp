// Frames drawn into the flipped context UIKit draws in, against golden pictures at scale 1 and 2,
// and the frames' breaks and heights against UIKit's own string drawing of the same paragraphs.
#include <gtest/gtest.h>

#include "platform/CoreGraphics/CGColor.h"
#include "platform/CoreText/CoreText.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/TextDrawing.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKitHost/GoldenImage.h"

namespace {

Ref<CGColor> rgb(CGFloat r, CGFloat g, CGFloat b) {
    const CGFloat components[] = {r, g, b, 1};
    return CGColorCreate(CGColorSpaceCreateDeviceRGB().get(), components);
}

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
    CTParagraphStyleSetting setting{kCTParagraphStyleSpecifierAlignment, 1, &centre};
    Ref<CTParagraphStyle> centred = CTParagraphStyleCreate(&setting, 1);
    Ref<NSMutableAttributedString> string = make<NSMutableAttributedString>();
    add(string.get(), u"Plain, ", {{kCTFontAttributeName, body}});
    add(string.get(), u"bold red", {{kCTFontAttributeName, bold}, {kCTForegroundColorAttributeName, rgb(0.8, 0, 0)}});
    add(string.get(), u" and ", {{kCTFontAttributeName, body}});
    add(string.get(), u"serif italic", {{kCTFontAttributeName, serif}, {kCTForegroundColorAttributeName, rgb(0, 0, 0.7)}});
    add(string.get(), u". Single, ", {{kCTFontAttributeName, body}, {kCTUnderlineStyleAttributeName, NSNumber::numberWithInt(1)}});
    add(string.get(), u"double", {{kCTFontAttributeName, body}, {kCTUnderlineStyleAttributeName, NSNumber::numberWithInt(9)},
                                  {kCTUnderlineColorAttributeName, rgb(0, 0.6, 0)}});
    add(string.get(), u" and ", {{kCTFontAttributeName, body}});
    add(string.get(), u"word by word", {{kCTFontAttributeName, body},
                                        {kCTUnderlineStyleAttributeName, NSNumber::numberWithInt(2 | kCTUnderlineByWord)}});
    add(string.get(), u" x", {{kCTFontAttributeName, body}});
    add(string.get(), u"2", {{kCTFontAttributeName, body}, {kCTSuperscriptAttributeName, NSNumber::numberWithInt(1)}});
    add(string.get(), u"\n", {{kCTFontAttributeName, body}});
    add(string.get(), u"Outline", {{kCTFontAttributeName, bold}, {kCTStrokeWidthAttributeName, NSNumber::numberWithDouble(3)},
                                   {kCTParagraphStyleAttributeName, centred}});
    add(string.get(), u" \u05E9\u05DC\u05D5\u05DD ", {{kCTFontAttributeName, body}, {kCTParagraphStyleAttributeName, centred}});
    add(string.get(), u"filled", {{kCTFontAttributeName, bold}, {kCTStrokeWidthAttributeName, NSNumber::numberWithDouble(-4)},
                                  {kCTStrokeColorAttributeName, rgb(0.9, 0.5, 0)},
                                  {kCTParagraphStyleAttributeName, centred}});
    return string;
}

Ref<CGImage> drawFrame(NSAttributedString* string, CGSize size, CGFloat scale) {
    UIGraphicsBeginImageContextWithOptions(size, true, scale);
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, size.width, size.height));
    // UIKit's context is flipped (y down); text is laid out y up.
    CGContextSetTextMatrix(context, CGAffineTransformIdentity);
    CGContextTranslateCTM(context, 0, size.height);
    CGContextScaleCTM(context, 1, -1);
    Ref<CTFramesetter> framesetter = CTFramesetterCreateWithAttributedString(string);
    Ref<CGPath> path = CGPathCreateWithRect(CGRectMake(10, 10, size.width - 20, size.height - 20), nullptr);
    Ref<CTFrame> frame = CTFramesetterCreateFrame(framesetter.get(), CFRangeMake(0, 0), path.get(), nullptr);
    CTFrameDraw(frame.get(), context);
    Ref<UIImage> image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image->CGImage();
}

TEST(CTFrameDrawing, FramedTextMatchesItsGoldensAtScaleOneAndTwo) {
    Ref<NSAttributedString> string = galleryText();
    vorn_test::TemporaryFolder folder("coretext-golden");
    for (CGFloat scale : {1.0, 2.0}) {
        std::string name = scale == 1 ? "coretext-frame" : "coretext-frame@2x";
        Ref<CGImage> picture = drawFrame(string.get(), CGSizeMake(320, 110), scale);
        vorn_host::GoldenResult result = vorn_host::compareWithGolden(
            picture.get(), VORNIX_SOURCE_DIR "/platform/UIKitHost/goldens/" + name + ".png", folder.path(name + "-diff.png"));
        EXPECT_TRUE(result.matches) << name << ": " << result.message;
    }
}

TEST(CTFramesetterAndUIKit, SameBreaksAndHeightsForTheSameParagraphs) {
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
            auto uikit = vorn_uikit::wrapped(vorn_text::StyledText::plain(text, font->face()), CGSizeMake(width, 1e6),
                                             NSLineBreakByWordWrapping, NSTextAlignmentLeft);
            Ref<NSAttributedString> string = make<NSAttributedString>(
                NSString::stringWithUTF16(text).get(), NSDictionary::dictionaryWithObject_forKey(font.get(), kCTFontAttributeName).get());
            Ref<CTFramesetter> framesetter = CTFramesetterCreateWithAttributedString(string.get());
            CGSize suggested = CTFramesetterSuggestFrameSizeWithConstraints(framesetter.get(), {}, nullptr,
                                                                            CGSizeMake(width, 1e6), nullptr);
            EXPECT_NEAR(suggested.height, uikit->size().height, 1e-6);
            Ref<CGPath> path = CGPathCreateWithRect(CGRectMake(0, 0, width, suggested.height), nullptr);
            Ref<CTFrame> frame = CTFramesetterCreateFrame(framesetter.get(), {}, path.get(), nullptr);
            NSArray* lines = CTFrameGetLines(frame.get());
            ASSERT_EQ(lines->count(), uikit->lines().size());
            std::vector<CGPoint> origins(lines->count());
            CTFrameGetLineOrigins(frame.get(), {}, origins.data());
            for (size_t i = 0; i < origins.size(); ++i) {
                EXPECT_EQ(CTLineGetStringRange(static_cast<CTLine*>(lines->objectAtIndex(NSUInteger(i)))).location,
                          CFIndex(uikit->lines()[i].start))
                    << "line " << i;
                EXPECT_NEAR(suggested.height - origins[i].y, uikit->lines()[i].baseline, 1e-6) << "line " << i;
            }
        }
    }
}

}  // namespace
