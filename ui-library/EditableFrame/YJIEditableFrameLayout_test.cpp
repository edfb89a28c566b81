/*
 * Checks the editable frame's measurements and its display copy on real text set in 16 points. The
 * fixture's helper puts a frame in the window, gives it text and lays it out at once, so the tests
 * can ask for bounds and sizes straight away. A test that changes the layout size or the text
 * afterwards runs the layout again before it looks.
 */
#include <gtest/gtest.h>

#include "platform/CoreText/CoreText.h"
#include "platform/UIKit/UIFont.h"
#include "styled-text/Text/WJTextAttributeNames.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"
#include "ui-library/TextLayout/YJITextLayoutTestSupport.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

using yji_test::plain;

Ref<YJEFTextRange> range(NSUInteger location, NSUInteger length) {
    return YJEFTextRange::initWithRange_generation(NSMakeRange(location, length), 1);
}

class YJIEditableFrameLayout : public vorn_test::ToolkitFixture {
protected:
    // The height is 300 throughout, so the width is what decides how the text wraps.
    Ref<YJIEditableFrame> frameOfWidth(CGFloat width, const std::u16string& text) {
        Ref<YJIEditableFrame> frame = make<YJIEditableFrame>(CGRectMake(0, 0, width, 300));
        window->addSubview(frame.get());
        frame->setAttributedText(plain(text, 16).get());
        // boundsOfRange gives a null rectangle until there are lines, so the layout is forced
        // here.
        frame->layoutIfNeeded();
        return frame;
    }
};

TEST_F(YJIEditableFrameLayout, BoundsOfRangesLeaveTrailingSpacesOutAndAnEmptyRangeIsItsCaret) {
    // The word takes 0 to 3, the spaces 4 to 7, the line break is at 8 and "next" starts at 9, so
    // {0, 10} ends after its "n".
    Ref<YJIEditableFrame> frame = frameOfWidth(300, u"word    \nnext");
    // Over the spaces and the line break into the next line: the first line's piece leaves them out.
    const CGRect withSpaces = frame->boundsOfRange(range(0, 10).get());
    const CGRect word = frame->boundsOfRange(range(0, 4).get());
    EXPECT_NEAR(withSpaces.size.width, word.size.width, 0.01) << "spaces at a line's end are left out";
    // Index 4 is the end of the word. boundsOfRange asks for the caret without any growth, so at
    // scale 1 it is exactly 1 wide.
    const CGRect caret = frame->boundsOfRange(range(4, 0).get());
    EXPECT_EQ(caret.size.width, 1);
    EXPECT_NEAR(caret.origin.x, CGRectGetMaxX(word), 0.01);
    EXPECT_GT(CGRectGetMaxY(withSpaces), CGRectGetMaxY(word) + 10) << "the next line lies below";
}

TEST_F(YJIEditableFrameLayout, AViewOfNoWidthLaysOutUnboundedInTheTextsOwnWidth) {
    // A width of 0 counts as unlimited: the text is measured on one line and then laid out again
    // in its own width.
    Ref<YJIEditableFrame> narrow = frameOfWidth(0, u"several words on one line");
    Ref<YJIEditableFrame> wide = frameOfWidth(600, u"several words on one line");
    EXPECT_GT(narrow->textUsedSize().width, 100);
    EXPECT_NEAR(narrow->textUsedSize().height, wide->textUsedSize().height, 0.01) << "one line, not a word a line";
    // A width of its own wraps the text.
    Ref<YJIEditableFrame> sized = frameOfWidth(600, u"several words on one line");
    // The width of 60 wraps the text. The height of 0 is taken from the view, which leaves room
    // for 300 points of lines.
    sized->setTextLayoutSize(CGSizeMake(60, 0));
    sized->layoutIfNeeded();
    EXPECT_GT(sized->textUsedSize().height, 2 * wide->textUsedSize().height);
}

TEST_F(YJIEditableFrameLayout, TheAddedNewlineCarriesNoLinkOrAttachment) {
    Ref<YJIEditableFrame> frame = frameOfWidth(300, u"");
    // "see " and "here" make 8 characters. The display copy has 9, with the added newline at index
    // 8 and the link's last letter at 7.
    Ref<NSMutableAttributedString> text = plain(u"see ", 16);
    text->appendAttributedString(
        make<NSAttributedString>(NS("here"), yji_test::attributes({{kCTFontAttributeName, yji_test::helvetica(16).get()},
                                                                   {WJLinkAttributeName, NS("https://example.test")}})
                                                 .get())
            .get());
    frame->setAttributedText(text.get());
    frame->layoutIfNeeded();
    NSAttributedString* shown = frame->immutableContent();
    ASSERT_EQ(shown->length(), 9u);
    // The newline copies the attributes of the link's last letter, font included, but has to drop
    // the link.
    EXPECT_FALSE(yji_test::attributeAt(shown, 8, WJLinkAttributeName));
    EXPECT_TRUE(yji_test::attributeAt(shown, 8, kCTFontAttributeName));
    EXPECT_TRUE(yji_test::attributeAt(shown, 7, kCTForegroundColorAttributeName)) << "the link shows in its colour";
    EXPECT_EQ(frame->attributedText()->length(), 8u) << "the text as stored, not the display copy";
}

TEST_F(YJIEditableFrameLayout, StylingForTheInputSystemGivesAPlatformFontAtTheViewsScale) {
    Ref<YJIEditableFrame> frame = frameOfWidth(300, u"abc");
    frame->setScale(2);
    frame->setBackgroundColor(UIColor::greenColor().get());
    frame->setSelectedRange(NSMakeRange(0, 2));
    Ref<NSDictionary> styling =
        frame->textStylingAtPosition_inDirection(YJEFTextPosition::initWithIndex(1).get(), UITextStorageDirectionForward);
    ASSERT_TRUE(styling);
    auto* font = cast<UIFont>(styling->objectForKey(UITextInputTextFontKey));
    ASSERT_TRUE(font);
    // The stored size of 16 times the view's scale of 2.
    EXPECT_EQ(font->pointSize(), 32);
    EXPECT_TRUE(styling->objectForKey(UITextInputTextBackgroundColorKey));
    EXPECT_TRUE(styling->objectForKey(kCTFontAttributeName)) << "the text's own attributes come along";
}

}  // namespace
