/*
 * Exercises touch selection in an editable frame, through scripted touches sent to the window and
 * through direct calls to the frame's handle and scrolling methods. A test usually sets the text
 * with edit, places a selection with select, acts, and then reads back the selection, menu, loupe
 * or caret state. Time moves only as a script or host.advance moves it, so delays are checked by
 * stepping to either side of them. Expected ranges are plain indices into the short strings given
 * to edit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/CoreText/CTRunDelegate.h"
#include "platform/UIKit/UIScrollView.h"
#include "styled-text/Text/WJTextAttributeNames.h"
#include "ui-library/EditableFrame/TestSupport/EditingFrameFixture.h"
#include "ui-library/EditableFrame/YJIEditMenuController.h"
#include "ui-library/EditableFrame/YJITextCursorOverlay.h"
#include "ui-library/Loupe/YJILoupeOverlay.h"
#include "ui-library/Scaling/YJIScrollNotifications.h"

namespace {

using yji_test::attributes;
using yji_test::helvetica;

class YJIEditableFrameSelectionTest : public vorn_test::EditingFrameFixture {
protected:
    NSRange selected() { return frame->selectedRange(); }
};

TEST_F(YJIEditableFrameSelectionTest, SingleTapsSnapToTheNearerEndOfTheWordOrSpaceStretchHit) {
    // The first word covers 0 to 5 and the long stretch of spaces 11 to 14, and the expected
    // carets are those edges.
    edit(u"hello world   gap");
    struct Case {
        const char* what;
        NSUInteger index;
        CGFloat dx;
        UITextGranularity snapping;
        NSUInteger caret;
    } cases[] = {
        {"early in a word", 1, 1, UITextGranularityWord, 0},
        {"late in a word", 4, 1, UITextGranularityWord, 5},
        {"early in a space stretch", 11, 1, UITextGranularityWord, 11},
        {"late in a space stretch", 13, 1, UITextGranularityWord, 14},
        {"snapping off", 8, 1, UITextGranularityCharacter, 8},
    };
    for (const Case& c : cases) {
        frame->setTapSelectionGranularity(c.snapping);
        // Each case starts from the same caret, so the result of one cannot carry over into the
        // next.
        select(0, 0);
        run(tapScript(windowPoint(c.index, c.dx), 1));
        EXPECT_EQ(selected(), NSMakeRange(c.caret, 0)) << c.what;
    }
}

TEST_F(YJIEditableFrameSelectionTest, DoubleAndTripleTapsSelectTheWordAndTheParagraph) {
    // The second paragraph starts at 11, after the first line break, and "words" covers 18 to 23.
    edit(u"first line\nsecond words here\nthird");
    run(tapScript(windowPoint(19, 1), 2));
    EXPECT_EQ(selected(), NSMakeRange(18, 5)) << "the word";
    // Away from the word's handles, which take the touches that land on them.
    select(0, 0);
    run(tapScript(windowPoint(19, 1), 3));
    EXPECT_EQ(selected().location, 11u) << "the paragraph";
    // The line break is at 28, so the paragraph may end before it or just after it. Both are
    // accepted.
    EXPECT_GE(NSMaxRange(selected()), 28u);
    EXPECT_LE(NSMaxRange(selected()), 29u);
    EXPECT_TRUE(menuVisible()) << "a selection shows the menu";
}

TEST_F(YJIEditableFrameSelectionTest, ADoubleTapOffersTheWordsCommandsNotTheCaretsOnes) {
    edit(u"hello world");
    run(tapScript(windowPoint(2, 1), 2));
    ASSERT_EQ(selected(), NSMakeRange(0, 5));
    // Gives the menu time to finish changing before its titles are read, since the first of the
    // two taps has already acted on the caret.
    host.advance(1);
    const std::vector<std::string> titles = UIMenuController::sharedMenuController()->visibleTitles();
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Copy"), titles.end()) << "shown: " << titles.size();
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Cut"), titles.end());
}

TEST_F(YJIEditableFrameSelectionTest, TappingTheCaretAgainTogglesTheMenuAndMovesNothing) {
    edit(u"hello world");
    // Index 5 is both the end of "hello" and the start of the space, so the caret belongs there
    // whichever of the two is hit.
    run(tapScript(windowPoint(5, 1), 1));
    ASSERT_EQ(selected(), NSMakeRange(5, 0));
    EXPECT_FALSE(menuVisible());
    // The tap gives the range already selected, so it goes to the menu. The third tap does the
    // same and hides it again.
    run(tapScript(windowPoint(5, 1), 1));
    EXPECT_EQ(selected(), NSMakeRange(5, 0));
    EXPECT_TRUE(frame->editMenuController()->wantsMainMenu());
    EXPECT_TRUE(menuVisible());
    run(tapScript(windowPoint(5, 1), 1));
    EXPECT_FALSE(menuVisible());
}

TEST_F(YJIEditableFrameSelectionTest, ATapOnAnAttachmentSelectsIt) {
    // A cell 30 points wide.
    static const CTRunDelegateCallbacks callbacks{
        kCTRunDelegateVersion1, nullptr, [](void*) -> CGFloat { return 10; }, [](void*) -> CGFloat { return 2; },
        [](void*) -> CGFloat { return 30; }};
    // The delegate gives the replacement character its width, without which there would be no cell
    // to tap inside.
    Ref<CTRunDelegate> box = CTRunDelegateCreate(&callbacks, nullptr);
    Ref<NSMutableAttributedString> text = yji_test::plain(u"ab");
    text->appendAttributedString(make<NSAttributedString>(NS("\uFFFC"),
                                                          attributes({{kCTFontAttributeName, helvetica(12).get()},
                                                                      {WJAttachmentAttributeName, NS("cell")},
                                                                      {kCTRunDelegateAttributeName, box.get()}})
                                                              .get())
                                     .get());
    text->appendAttributedString(yji_test::plain(u"cd").get());
    frame->setAttributedText(text.get());
    ASSERT_TRUE(frame->becomeFirstResponder());
    frame->layoutIfNeeded();
    // The attachment is character 2, so carets 2 and 3 are its two edges and this point is 15
    // points in from each. Whichever of them counts as closest, the attachment must be found.
    const CGPoint inside = CGPointMake((caretPoint(2).x + caretPoint(3).x) / 2, caretPoint(2).y);
    EXPECT_EQ(frame->selectionRangeForPoint_granularity(inside, UITextGranularityCharacter)->range(),
              NSMakeRange(2, 1));
}

TEST_F(YJIEditableFrameSelectionTest, ThumbDragsKeepOneCharacterSelectedAndShowTheRectangularLoupe) {
    edit(u"abcdef ghijkl");
    select(2, 3);
    ASSERT_TRUE(frame->startThumb() && frame->endThumb());
    EXPECT_FALSE(frame->endThumb()->isHidden());
    YJITextThumb* end = frame->endThumb();
    frame->thumbDragBegan(end);
    EXPECT_TRUE(frame->solidCaret()) << "solid for the whole drag";
    // Caret 0 lies before the start at 2, so the search is held to 3 and onwards and the selection
    // shrinks to a single character.
    frame->thumbDragMoved_targetPosition(end, caretPoint(0));
    EXPECT_EQ(selected(), NSMakeRange(2, 1)) << "the end thumb stops one after the start";
    ASSERT_TRUE(frame->loupe());
    EXPECT_EQ(frame->loupe()->mode(), YJILoupeOverlayModeRectangular);
    // The start stays at 2, so an end at 9 makes the length 7.
    frame->thumbDragMoved_targetPosition(end, caretPoint(9));
    EXPECT_EQ(selected(), NSMakeRange(2, 7));
    frame->thumbDragEnded_normally(end, true);
    EXPECT_EQ(frame->loupe()->mode(), YJILoupeOverlayModeHidden);

    YJITextThumb* start = frame->startThumb();
    frame->thumbDragBegan(start);
    // The selection now runs from 2 to 9, which limits the start handle to 8 even though the
    // target is 12.
    frame->thumbDragMoved_targetPosition(start, caretPoint(12));
    EXPECT_EQ(selected(), NSMakeRange(8, 1)) << "the start thumb stops one before the end";
    frame->thumbDragEnded_normally(start, true);
    // The caret does not stop being solid at the moment the drag ends, so time has to pass before
    // this check.
    host.advance(1);
    EXPECT_FALSE(frame->solidCaret());
}

TEST_F(YJIEditableFrameSelectionTest, ALongPressMovesACaretUnderTheCircularLoupeAndShowsTheMenuAtTheEnd) {
    edit(u"hello world again");
    const auto at = [](CGPoint p) { return std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; };
    // The finger rests for 0.7 s, longer than the half second a long press takes by default.
    run("touch 1 began " + at(windowPoint(2)) + "advance 0.7\n");
    ASSERT_TRUE(frame->loupe());
    EXPECT_EQ(frame->loupe()->mode(), YJILoupeOverlayModeCircular);
    // Index 2 is inside "hello". A snapped caret would be at 0 or 5.
    EXPECT_EQ(selected(), NSMakeRange(2, 0)) << "no word snapping under the finger";
    EXPECT_TRUE(frame->solidCaret());
    EXPECT_FALSE(menuVisible());
    run("touch 1 moved " + at(windowPoint(9)) + "advance 0.1\n");
    EXPECT_EQ(selected(), NSMakeRange(9, 0));
    EXPECT_NEAR(frame->loupe()->touchPoint().x, caretPoint(9).x, 0.01) << "the loupe follows the finger";
    run("touch 1 ended " + at(windowPoint(9)) + "advance 0.1\n");
    EXPECT_EQ(frame->loupe()->mode(), YJILoupeOverlayModeHidden);
    // Asks what the controller wants and not what is on screen, so the check does not depend on
    // how soon the menu appears.
    EXPECT_TRUE(frame->editMenuController()->wantsMainMenu());
    host.advance(1);
    EXPECT_FALSE(frame->solidCaret());
}

TEST_F(YJIEditableFrameSelectionTest, TouchingAThumbOrScrollingKeepsTheMenuAwayUntilItEnds) {
    edit(u"abcdef ghijkl");
    select(0, 6);
    host.advance(0.5);
    ASSERT_TRUE(menuVisible());
    frame->thumbTouchBegan(frame->endThumb());
    EXPECT_FALSE(menuVisible());
    // A request made during the inhibition is kept and not dropped. The menu seen after the delay
    // comes from it, as nothing asks again.
    frame->editMenuController()->showMainMenu();
    EXPECT_FALSE(menuVisible()) << "inhibited while the thumb is touched";
    frame->thumbTouchEnded(frame->endThumb());
    // 0.15 s is short of the 0.2 s delay, and the further 0.1 s below takes it to 0.25 s.
    host.advance(0.15);
    EXPECT_FALSE(menuVisible());
    host.advance(0.1);
    EXPECT_TRUE(menuVisible()) << "back 0.2 s after the finger lifts";

    frame->ancestorScrollViewWillBeginScrolling();
    EXPECT_FALSE(menuVisible());
    // The menu is back as soon as the call returns, with no delay like that of the handles.
    frame->ancestorScrollViewDidEndScrolling();
    EXPECT_TRUE(menuVisible());
}

TEST_F(YJIEditableFrameSelectionTest, AFrameInAScrollViewHearsItsScrolling) {
    Ref<UIScrollView> scroller = make<UIScrollView>(CGRectMake(0, 0, 400, 400));
    window->addSubview(scroller.get());
    // The frame is moved under the scroll view after the scroll view is in the window. The move
    // itself has to register it, as the test does not ask for that.
    frame->removeFromSuperview();
    scroller->addSubview(frame.get());
    EXPECT_TRUE(frame->isRegisteredForScrollNotifications());
    edit(u"abcdef");
    select(0, 3);
    host.advance(0.5);
    // Posted for the scroll view and not called on the frame, so this passes only if the
    // registration works.
    YJIPostScrollingWillBeginNotification(scroller.get());
    EXPECT_FALSE(menuVisible());
    YJIPostScrollingDidEndNotification(scroller.get());
    EXPECT_TRUE(menuVisible());
}

TEST_F(YJIEditableFrameSelectionTest, TheCaretStaysSolidWhileKeysComeFasterThanItsDelay) {
    edit(u"");
    for (int key = 0; key < 4; ++key) {
        frame->insertText(NS("a"));
        // Each key comes half a second after the last and must start the wait afresh. The caret is
        // still solid after 0.5 s but not after 0.8 s, so the delay lies between the two.
        host.advance(0.5);
        EXPECT_TRUE(frame->solidCaret()) << key;
        // The overlay may not have been made yet, which counts as hidden.
        EXPECT_TRUE(!frame->cursorOverlay() || frame->cursorOverlay()->isHidden());
    }
    host.advance(0.3);
    EXPECT_FALSE(frame->solidCaret());
    // The blinking view returns with a layout pass, so one is forced before looking for it.
    frame->layoutIfNeeded();
    ASSERT_TRUE(frame->cursorOverlay());
    EXPECT_FALSE(frame->cursorOverlay()->isHidden()) << "the blinking caret view is back";
}

TEST_F(YJIEditableFrameSelectionTest, TheRangeColourIsTheSelectionColourAQuarterOverWhite) {
    // The colour every frame gets in a window: hue 7/12, saturation 1, brightness 0.9, alpha 0.75.
    const CGFloat* range = CGColorGetComponents(frame->selectedRangeColor()->CGColor());
    // In red, green and blue the colour is 0, 0.45 and 0.9. A quarter of its alpha is 0.1875,
    // which leaves 0.8125 of white, and adding 0.1875 times each component gives the three values
    // expected.
    EXPECT_NEAR(range[0], 0.8125, 1e-6);
    EXPECT_NEAR(range[1], 0.896875, 1e-6);
    EXPECT_NEAR(range[2], 0.98125, 1e-6);
    EXPECT_NEAR(range[3], 1.0, 1e-6);
    Ref<UIColor> kept = frame->selectedRangeColor();
    // Red would derive a different range colour, so an unchanged object shows that nothing was
    // derived.
    frame->setSelectionColor(UIColor::redColor().get());
    EXPECT_EQ(frame->selectedRangeColor(), kept.get()) << "a range colour already set stays";
}

TEST_F(YJIEditableFrameSelectionTest, HitTestingPrefersTheNearerThumb) {
    // With a single character selected the handles are so close that their touch areas overlap,
    // and only the distance can decide.
    edit(u"a");
    select(0, 1);
    // Both handles reach over both points; the start one's knob sits above the text.
    const CGPoint start = caretPoint(0), end = caretPoint(1);
    const CGPoint nearStart = CGPointMake(start.x, start.y - 25);
    const CGPoint nearEnd = end;
    EXPECT_EQ(frame->hitTest_withEvent(nearStart, nullptr), frame->startThumb());
    EXPECT_EQ(frame->hitTest_withEvent(nearEnd, nullptr), frame->endThumb());
}

}  // namespace
