/*
 * Draws three editable frames into one tall picture, once at scale 1 and once at scale 2, and
 * compares each picture with a stored golden image. The frames are set up once and drawn twice, so
 * the second pass reuses the layout made in the first. drawRect is called directly on them without
 * a window, so what it paints itself is all that reaches the picture. At the end the frames must
 * still report where their selection and marked text were painted.
 */
#include <gtest/gtest.h>

#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKitHost/GoldenImage.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"
#include "ui-library/TextLayout/YJITextLayoutTestSupport.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

class YJIEditableFrameDrawing : public vorn_test::ToolkitFixture {};

// Three frames of two lines: a solid caret, a selection over the line break, and marked text
// with its box and border; the selection below the text, the border and caret above it.
TEST_F(YJIEditableFrameDrawing, CaretSelectionAndMarkedTextMatchTheirGoldensAtScaleOneAndTwo) {
    const CGSize frameSize = CGSizeMake(220, 70);
    std::vector<Ref<YJIEditableFrame>> frames;
    for (int i = 0; i < 3; ++i) {
        Ref<YJIEditableFrame> frame = make<YJIEditableFrame>(CGRectMake(0, 0, frameSize.width, frameSize.height));
        frame->setBackgroundColor(UIColor::whiteColor().get());
        frame->setTextInset(UIEdgeInsetsMake(6, 6, 6, 6));
        frame->setSelectionColor(UIColor::colorWithRed_green_blue_alpha(0.1, 0.3, 0.9, 1).get());
        frame->setSelectedRangeColor(UIColor::colorWithRed_green_blue_alpha(0.7, 0.8, 1, 1).get());
        frame->setAttributedText(yji_test::plain(u"Editable text\nsecond line", 18).get());
        frames.push_back(frame);
    }
    // Index 9 lies just before "text" on the first line, as "Editable " takes up 0 to 8.
    frames[0]->setSelectedRange(NSMakeRange(9, 0));
    // drawRect paints the caret while the solid caret flag is set; otherwise it is left to an
    // overlay subview, which this picture would miss.
    frames[0]->_setSolidCaret(1);
    // Covers 9 to 17: the four letters of "text", the line break at 13 and "seco" on the second
    // line.
    frames[1]->setSelectedRange(NSMakeRange(9, 9));
    frames[2]->setSelectedRange(NSMakeRange(14, 0));
    frames[2]->setMarkedText_selectedRange(NS("ka"), NSMakeRange(2, 0));
    frames[2]->setMarkedRangeBorderColor(UIColor::colorWithRed_green_blue_alpha(0.2, 0.3, 0.5, 1).get());

    vorn_test::TemporaryFolder folder("editable-frame-golden");
    // The frames are stacked, so the picture is 220 by 210 points, or 440 by 420 pixels at scale
    // 2.
    const CGSize size = CGSizeMake(frameSize.width, 3 * frameSize.height);
    for (CGFloat scale : {1.0, 2.0}) {
        const std::string name = scale == 1 ? "editable-frame" : "editable-frame@2x";
        UIGraphicsBeginImageContextWithOptions(size, true, scale);
        CGContextRef context = UIGraphicsGetCurrentContext();
        for (size_t i = 0; i < frames.size(); ++i) {
            CGContextSaveGState(context);
            CGContextTranslateCTM(context, 0, CGFloat(i) * frameSize.height);
            // Passing the whole bounds makes drawRect forget the areas remembered from the pass
            // before and record new ones.
            frames[i]->drawRect(frames[i]->bounds());
            CGContextRestoreGState(context);
        }
        // The image has to be taken before the context is ended on the next line.
        Ref<CGImage> picture = UIGraphicsGetImageFromCurrentImageContext()->CGImage();
        UIGraphicsEndImageContext();
        vorn_host::GoldenResult result = vorn_host::compareWithGolden(
            picture.get(), VORNIX_SOURCE_DIR "/ui-library/goldens/" + name + ".png", folder.path(name + "-diff.png"));
        EXPECT_TRUE(result.matches) << name << ": " << result.message;
    }
    // What was painted is remembered for the next redraw, in the view's coordinates.
    EXPECT_FALSE(CGRectIsNull(frames[0]->selectionDirtyRect()));
    EXPECT_FALSE(CGRectIsNull(frames[1]->selectionDirtyRect()));
    EXPECT_FALSE(CGRectIsNull(frames[2]->markedTextDirtyRect()));
    frames[0]->_setSolidCaret(-1);
}

}  // namespace
