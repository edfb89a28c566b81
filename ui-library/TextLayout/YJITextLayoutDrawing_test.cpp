// Pictures of laid-out display copies at scale 1 and 2: run backgrounds across a line break,
// links in the link attributes, by-word underlines, superscripts and subscripts drawn as their
// lines, and an attachment's cell on whole device pixels.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/CoreGraphics/CGImage.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "styled-text/Text/Attachments/WJTextAttachment.h"
#include "styled-text/Text/WJTextAttributeNames.h"
#include "ui-library/TextLayout/YJICreateTransformedAttributedString.h"
#include "ui-library/TextLayout/YJITextLayout.h"
#include "ui-library/TextLayout/YJITextLayoutTestSupport.h"

namespace {

using namespace yji_test;

// A green square with a dark frame, standing 3 points below the baseline.
class SquareCell : public WJTextAttachmentCell {
public:
    CGSize cellSize() override { return CGSizeMake(14, 14); }
    // With a height of 14, the cell reaches from 3 points below the baseline to 11 above it.
    CGPoint cellBaselineOffset() override { return CGPointMake(0, -3); }
    // Draws into the current UIKit context, so the layout has to be drawn while an image context
    // is open. The dark square fills the frame and the green one, inset by 2, covers its middle 10
    // by 10 points, leaving a 2 point border.
    void drawWithFrame_inView(CGRect frame, UIView*) override {
        CGContextRef context = UIGraphicsGetCurrentContext();
        CGContextSetRGBFillColor(context, 0.1, 0.3, 0.1, 1);
        CGContextFillRect(context, frame);
        CGContextSetRGBFillColor(context, 0.3, 0.8, 0.3, 1);
        CGContextFillRect(context, CGRectInset(frame, 2, 2));
    }
};

// Builds one string with a run for each feature under test, in the same font throughout, so that a
// difference in the picture can be traced to a run. Changing the wording moves the line breaks and
// with them the expected pictures.
Ref<NSAttributedString> gallery(WJTextAttachment* attachment) {
    Ref<CTFont> font = helvetica(15);
    Ref<UIColor> yellow = UIColor::colorWithRed_green_blue_alpha(1, 0.9, 0.3, 1);
    // Each call makes a fresh dictionary with the font in it, then adds the extra pairs, so runs
    // don't share attributes by accident.
    auto with = [&](std::initializer_list<NSDictionary::Pair> extra) {
        Ref<NSMutableDictionary> all = attributes({{kCTFontAttributeName, font.get()}});
        for (const auto& [key, value] : extra)
            all->setObject_forKey(value.get(), key.get());
        return all;
    };
    Ref<NSMutableAttributedString> string = text({
        {u"A ", with({})},
        {u"link here", with({{WJLinkAttributeName, NS("https://example.test")}})},
        {u" and ", with({})},
        {u"words under lined", with({{kCTUnderlineStyleAttributeName,
                                      NSNumber::numberWithInt(kCTUnderlineByWord | kCTUnderlineStyleSingle)}})},
        {u" E=mc", with({})},
        {u"2", with({{kCTSuperscriptAttributeName, NSNumber::numberWithInt(1)}})},
        {u" H", with({})},
        {u"2", with({{kCTSuperscriptAttributeName, NSNumber::numberWithInt(-1)}})},
        {u"O x", with({})},
        {u"n+1", with({{kCTSuperscriptAttributeName, NSNumber::numberWithInt(2)}})},
        {u" cell ", with({})},
        {u"\uFFFC", with({{WJAttachmentAttributeName, attachment}})},
        {u" then a highlighted stretch that runs on", with({{WJBackgroundColorAttributeName, yellow->CGColor()}})},
        {u" to the next line.", with({})},
    });
    // The second argument supplies the look of links; the source run carries just the link
    // attribute, with no colour or underline of its own.
    return YJICreateTransformedAttributedString(string.get(), YJITextLayout::defaultLinkTextAttributes());
}

TEST(YJITextLayoutDrawing, DisplayCopiesMatchTheirGoldensAtScaleOneAndTwo) {
    auto attachment = make<WJTextAttachment>();
    attachment->setAttachmentCell(make<SquareCell>().get());
    Ref<NSAttributedString> display = gallery(attachment.get());
    ASSERT_TRUE(display);
    // The width of 260 is bounded, so the text wraps and is laid out in one pass; the height of 0
    // means unbounded, so no line is cut off.
    Ref<YJITextLayout> layout = YJITextLayout::initWithAttributedString_constraints(display.get(), CGSizeMake(260, 0));
    // Leaves about 10 points around the text: 260 plus 20 across, and down, for instance, a used
    // height of 71.4 gives 72 plus 20, or 92.
    const CGSize size = CGSizeMake(280, std::ceil(layout->usedSize().height) + 20);
    vorn_test::TemporaryFolder folder("text-layout-golden");
    // The same layout serves both scales, so the two pictures differ in rasterising and not in
    // line breaks.
    for (CGFloat scale : {1.0, 2.0}) {
        const std::string name = scale == 1 ? "text-layout" : "text-layout@2x";
        UIGraphicsBeginImageContextWithOptions(size, true, scale);
        CGContextRef context = UIGraphicsGetCurrentContext();
        // The context is opaque, so the white ground is painted before the text is drawn.
        CGContextSetRGBFillColor(context, 1, 1, 1, 1);
        CGContextFillRect(context, CGRectMake(0, 0, size.width, size.height));
        // The quarter point puts the text off the pixel grid at both scales, 10.25 pixels at scale
        // 1 and 20.5 at scale 2, so the cell reaches whole pixels only if the drawing rounds its
        // place.
        layout->drawFlippedInContext_bounds(context, CGRectMake(10.25, 10.25, layout->usedSize().width,
                                                                layout->usedSize().height));
        // The reference keeps the picture after the temporary image is gone and the context is
        // closed.
        Ref<CGImage> picture = UIGraphicsGetImageFromCurrentImageContext()->CGImage();
        UIGraphicsEndImageContext();
        vorn_host::GoldenResult result = vorn_host::compareWithGolden(
            picture.get(), VORNIX_SOURCE_DIR "/ui-library/goldens/" + name + ".png", folder.path(name + "-diff.png"));
        // An expectation rather than an assertion, so a mismatch at scale 1 still lets scale 2
        // run.
        EXPECT_TRUE(result.matches) << name << ": " << result.message;
    }
}

}  // namespace
