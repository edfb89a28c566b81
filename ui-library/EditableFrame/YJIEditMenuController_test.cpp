/*
 * Drives the edit menu controller through a real editing frame and looks at the shared menu's
 * state after each step. The tests cover inhibitions, clipping and arrow direction, the timed
 * return after a hide, the choice of commands and the controller's life without its frame. Most
 * begin by editing a text, selecting part of it and calling hideMenu, so that no menu is wanted
 * whatever the selection did. Time moves only by host.advance, which makes the delays exact.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UIScrollView.h"
#include "ui-library/EditableFrame/TestSupport/EditableFrameTrace.h"
#include "ui-library/EditableFrame/TestSupport/EditingFrameFixture.h"
#include "ui-library/EditableFrame/YJIEditMenuController.h"

namespace {

using vorn_test::utf8;

class YJIEditMenuControllerTest : public vorn_test::EditingFrameFixture {
protected:
    // The frame's own controller, not a separate one, so the calls the frame forwards reach the
    // object under test.
    YJIEditMenuController* controller() { return frame->editMenuController(); }
};

TEST_F(YJIEditMenuControllerTest, InhibitionsHoldTheWantedMenuBackUntilTheLastIsLifted) {
    edit(u"one two three");
    select(4, 3);
    controller()->hideMenu();
    controller()->inhibitMenuFor(YJIScrollingMenuInhibition);
    controller()->showMainMenu();
    EXPECT_TRUE(controller()->wantsMainMenu());
    EXPECT_FALSE(menuVisible()) << "the wish is kept, nothing is shown";
    // The same key is added a second time before its one removal.
    controller()->inhibitMenuFor(YJIScrollingMenuInhibition);
    controller()->uninhibitMenuFor(YJIScrollingMenuInhibition);
    EXPECT_TRUE(menuVisible()) << "a key added twice is lifted by one removal";

    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->postNotificationName_object(UIKeyboardWillShowNotification, nullptr);
    EXPECT_FALSE(menuVisible()) << "hidden while the keyboard slides";
    center->postNotificationName_object(UIKeyboardDidShowNotification, nullptr);
    EXPECT_TRUE(menuVisible());

    // The wish is renewed after editing ends, so it is the frame's suppression, not a missing
    // wish, that keeps the menu away.
    frame->resignFirstResponder();
    controller()->showMainMenu();
    EXPECT_FALSE(menuVisible()) << "a frame that is not editing suppresses the menu";
}

TEST_F(YJIEditMenuControllerTest, TargetIsClippedByClippingAncestorsAndTheArrowFollowsTheScrollerTop) {
    Ref<UIScrollView> scroller = make<UIScrollView>(CGRectMake(0, 100, 400, 300));
    scroller->setContentSize(CGSizeMake(400, 2000));
    scroller->setClipsToBounds(true);
    window->addSubview(scroller.get());
    // The frame moves into a scroller 300 points high and fills its content from the origin, so a
    // y in the frame equals a y in the content.
    frame->removeFromSuperview();
    frame->setFrame(CGRectMake(0, 0, 400, 2000));
    scroller->addSubview(frame.get());
    std::u16string text;
    for (int line = 0; line < 40; ++line)
        text += u"line of text\n";
    edit(text);
    // Each line is 13 characters with its newline, so index 130 is the start of a line, with ten
    // lines above it.
    const NSUInteger tenthLine = 13 * 10;
    select(tenthLine, 4);
    const CGRect bounds = frame->targetRectangleForEditMenu();
    UIMenuController* menu = UIMenuController::sharedMenuController();

    // The offsets place the target relative to the scroller's visible top: 200 points below it
    // gives the down arrow, 30 is under the limit of 50 and gives the up arrow, and 10 past the
    // target's bottom clips it away entirely.
    struct Case {
        const char* what;
        CGFloat offset;
        bool visible;
        UIMenuControllerArrowDirection arrow;
    } cases[] = {
        {"well below the top", CGRectGetMinY(bounds) - 200, true, UIMenuControllerArrowDown},
        {"within 50 points of the top", CGRectGetMinY(bounds) - 30, true, UIMenuControllerArrowUp},
        {"scrolled out above", CGRectGetMaxY(bounds) + 10, false, UIMenuControllerArrowUp},
    };
    for (const Case& c : cases) {
        scroller->setContentOffset(CGPointMake(0, c.offset));
        // The arrow and target are worked out only when visibility is updated, so the menu is
        // hidden and shown again for each new offset.
        controller()->hideMenu();
        controller()->showMainMenu();
        EXPECT_EQ(menuVisible(), c.visible) << c.what;
        // A target clipped to nothing leaves the arrow as it was, so there is no direction to
        // check.
        if (c.visible)
            EXPECT_EQ(menu->arrowDirection(), c.arrow) << c.what;
    }
    scroller->setContentOffset(CGPointMake(0, CGRectGetMinY(bounds) - 100));
    // The rectangle runs from 150 above the selection to 50 above it. The visible top is 100 above
    // it, so the upper 50 points are cut off and 50 remain.
    const CGRect clipped = controller()->_clippedRectForTargetRect(CGRectMake(0, CGRectGetMinY(bounds) - 150, 50, 100));
    EXPECT_DOUBLE_EQ(CGRectGetMinY(clipped), CGRectGetMinY(bounds) - 100) << "cut at the scroller's visible top";
    EXPECT_DOUBLE_EQ(clipped.size.height, 50);
}

TEST_F(YJIEditMenuControllerTest, ShowingAgainAfterAHideWaitsForTheHideAndATenthOfASecond) {
    edit(u"one two");
    select(0, 3);
    controller()->hideMenu();
    controller()->showMainMenuAfterCurrentMenuFinishesHiding();
    EXPECT_TRUE(menuVisible()) << "nothing to wait for when no menu was wanted";

    controller()->showMainMenuAfterCurrentMenuFinishesHiding();
    EXPECT_TRUE(controller()->needsToShowMainMenuAfterCurrentMenuFinishesHiding());
    EXPECT_FALSE(menuVisible()) << "the menu shown fades out";
    // Just past the fade, so the did-hide notification has arrived and the delay of 0.1 has begun.
    // The next 0.05 is still too early; a further 0.1 passes the mark.
    host.advance(UIMenuController::FadeDuration + 0.01);
    EXPECT_FALSE(controller()->needsToShowMainMenuAfterCurrentMenuFinishesHiding()) << "its hide was heard";
    host.advance(0.05);
    EXPECT_FALSE(menuVisible());
    host.advance(0.1);
    EXPECT_TRUE(menuVisible());

    controller()->inhibitMenuFor(YJIScrollingMenuInhibition);
    // The menu is wanted but not on screen, so this only repeats the wish, and lifting the
    // inhibition is enough to show it.
    controller()->showMainMenuAfterCurrentMenuFinishesHiding();
    EXPECT_FALSE(controller()->needsToShowMainMenuAfterCurrentMenuFinishesHiding())
        << "a menu held back has no hide to wait for";
    controller()->uninhibitMenuFor(YJIScrollingMenuInhibition);
    EXPECT_TRUE(menuVisible());

    controller()->showMainMenuAfterCurrentMenuFinishesHiding();
    // Called while the menu is still fading, before its did-hide notification, so the handler
    // finds the flag cleared and schedules nothing.
    controller()->hideMenu();
    EXPECT_FALSE(controller()->needsToShowMainMenuAfterCurrentMenuFinishesHiding()) << "hiding drops the re-show";
    host.advance(0.5);
    EXPECT_FALSE(menuVisible());
}

// Offers one custom item and agrees to whatever it is asked, so the outcome depends only on
// whether it says it can answer. The list of questions shows if it was consulted at all.
class MenuDelegate : public YJIEditableFrameDelegate {
public:
    explicit MenuDelegate(bool answers) : answers(answers) {}
    bool answersCustomMenuItems() const override { return true; }
    bool answersCanPerformEditingAction() const override { return answers; }
    Ref<NSArray> customMenuItemsForTextView(YJIEditableFrame*) override {
        return NSArray::arrayWithObject(make<UIMenuItem>(NS("Define"), "define:").get());
    }
    bool canPerformEditingAction_forTextView_withSender(const SEL& action, YJIEditableFrame*, NSObject*) override {
        asked.push_back(std::string(action));
        return true;
    }
    bool answers;
    std::vector<std::string> asked;
};

TEST_F(YJIEditMenuControllerTest, ActionsFollowTheFrameOnlyWhileTheMenuIsWantedAndCustomItemsAskTheDelegate) {
    edit(u"one two");
    select(0, 3);
    controller()->hideMenu();
    // The pasteboard is empty: the main-menu rule refuses paste, the platform's answer does not.
    EXPECT_TRUE(frame->canPerformAction_withSender("paste:", nullptr)) << "not wanted: the platform's answer";
    controller()->showMainMenu();
    EXPECT_FALSE(frame->canPerformAction_withSender("paste:", nullptr));
    EXPECT_TRUE(frame->canPerformAction_withSender("copy:", nullptr));

    // The item's selector is collected in both passes; only the permission to offer it differs.
    for (bool answers : {true, false}) {
        MenuDelegate delegate(answers);
        frame->setDelegate(&delegate);
        EXPECT_EQ(utf8(cast<NSString>(controller()->extraMenuItemsSelectors()->objectAtIndex(0))), "define:");
        EXPECT_EQ(frame->canPerformAction_withSender("define:", nullptr), answers);
        EXPECT_EQ(delegate.asked, answers ? std::vector<std::string>{"define:"} : std::vector<std::string>{})
            << "a delegate that cannot answer is never asked";
        // The delegate lives on the stack for one pass, and the controller keeps a bare pointer to
        // it, so it has to be taken away before the pass ends.
        frame->setDelegate(nullptr);
    }
}

TEST_F(YJIEditMenuControllerTest, DescriptionAndInvalidation) {
    edit(u"one two");
    select(0, 3);
    controller()->hideMenu();
    controller()->showMainMenu();
    controller()->inhibitMenuFor(NS("Key"));
    const std::string text = utf8(controller()->description().get());
    // Three spaces follow the comma: one ends the first phrase, and two stand around the empty
    // slot for the phrase about showing again.
    EXPECT_EQ(text.rfind("YJIEditMenuController: wants main menu,   inhibitions: ", 0), 0u) << text;
    EXPECT_NE(text.find("Key"), std::string::npos) << text;
    controller()->uninhibitMenuFor(NS("Key"));
    EXPECT_TRUE(menuVisible());
    // invalidate only drops the frame pointer and leaves the menu on screen. The next update finds
    // no frame, gets an empty target and hides the menu, although it is still wanted.
    controller()->invalidate();
    controller()->showMainMenu();
    EXPECT_FALSE(menuVisible()) << "a controller without its frame has nothing to point at";
}

}  // namespace
