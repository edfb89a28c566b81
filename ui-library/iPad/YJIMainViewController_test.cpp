/*
 * Drives the main view controller and its background view from outside and checks the frames,
 * counts and notifications that result. Keyboard tests post the platform's notifications by hand,
 * and host.advance moves time on so that animations can complete. Swap tests check the state
 * during a zoom as well as after it. The last test covers the backdrop's choice of image and its
 * editing animation.
 */
#include "ui-library/iPad/YJIMainViewController.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSValue.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/UIKit/UIAccessibility.h"
#include "platform/UIKit/UIKeyboard.h"
#include "ui-library/iPad/TestSupport/FrameFixture.h"

namespace vorn_test {
namespace {

// Holds the frame's main view controller with its view loaded, and the counters that the keyboard
// tests read.
class MainViewControllerTest : public FrameFixture {
protected:
    MainViewControllerTest() {
        main = mainViewController();
        // Asking for the view loads it, so the tests can use backgroundView and its bounds
        // straight away.
        main->view();
        render();
    }
    // A screen made of one plain view.
    static Ref<UIViewController> screen() {
        Ref<UIViewController> controller = make<UIViewController>();
        controller->setView(make<UIView>(CGRectMake(0, 0, 100, 100)).get());
        return controller;
    }
    // Counts the main view controller's keyboard notifications.
    void countKeyboardNotifications() {
        // Observing with main as the object leaves out notifications of the same name posted by
        // anything else.
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            observer.get(), [this](NSNotification*) { ++began; }, YJIMainViewControllerDidBeginResizingForKeyboardNotification,
            main);
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            observer.get(), [this](NSNotification*) { ++finished; }, YJIMainViewControllerDidFinishResizingForKeyboardNotification,
            main);
    }
    // The counting blocks hold a bare this, so they must be gone before the fixture is. One call
    // with the shared observer drops both, and it is harmless for tests that never registered.
    ~MainViewControllerTest() override { NSNotificationCenter::defaultCenter()->removeObserver(observer.get()); }

    // A keyboard notification with the end frame and, when asked, its own duration and curve.
    void postKeyboard(NSString* name, CGRect end, bool withTiming) {
        // Leaving out the timing sends the handler down the path that fills in its own duration
        // and curve.
        Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
        info->setObject_forKey(NSValue::valueWithCGRect(end).get(), UIKeyboardFrameEndUserInfoKey);
        if (withTiming) {
            info->setObject_forKey(NSNumber::numberWithDouble(0.25).get(), UIKeyboardAnimationDurationUserInfoKey);
            info->setObject_forKey(NSNumber::numberWithInteger(7).get(), UIKeyboardAnimationCurveUserInfoKey);
        }
        NSNotificationCenter::defaultCenter()->postNotificationName_object_userInfo(name, nullptr, info.get());
    }

    YJIMainViewController* main = nullptr;
    int began = 0, finished = 0;
    // Serves only as the key under which the two counting blocks are registered and removed.
    Ref<NSObject> observer = make<NSObject>();
};

TEST_F(MainViewControllerTest, TheToolbarTakesTheTopAndTheContentTheRest) {
    YJIMainViewControllerBackgroundView* background = main->backgroundView();
    const CGRect bounds = background->bounds();
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectZero);
    background->setToolbar(toolbar.get());
    background->layoutIfNeeded();
    EXPECT_TRUE(CGRectEqualToRect(toolbar->frame(), CGRectMake(0, 0, bounds.size.width, 44)));
    EXPECT_TRUE(CGRectEqualToRect(background->contentView()->frame(), CGRectMake(0, 44, bounds.size.width, bounds.size.height - 44)));

    // No layoutIfNeeded follows: the new frames must be in place when setToolbarHidden returns.
    main->setToolbarHidden(true);
    EXPECT_TRUE(CGRectEqualToRect(toolbar->frame(), CGRectMake(0, -44, bounds.size.width, 44)));
    EXPECT_TRUE(CGRectEqualToRect(background->contentView()->frame(), bounds));
    background->setAvoidedBottomHeight(300);
    background->layoutIfNeeded();
    // With the toolbar hidden only the 300 avoided points come off the height, not another 44.
    EXPECT_EQ(background->contentView()->frame().size.height, bounds.size.height - 300);
    main->setToolbarHidden(false);
    background->setAvoidedBottomHeight(0);
    background->layoutIfNeeded();
    EXPECT_TRUE(CGRectEqualToRect(background->contentView()->frame(), CGRectMake(0, 44, bounds.size.width, bounds.size.height - 44)));
    EXPECT_TRUE(CGRectEqualToRect(background->contentViewFullScreenBounds(), CGRectMake(0, 44, bounds.size.width, bounds.size.height - 44)));
}

TEST_F(MainViewControllerTest, IgnoringInteractionIsCountedAndNeverGoesBelowZero) {
    // The count is unsigned, so an end at 0 that still subtracted would wrap round to a huge
    // number and the next begin would not stop interaction.
    main->endIgnoringInteractionEvents();
    EXPECT_EQ(main->interactionIgnoreCount(), 0u);
    EXPECT_TRUE(main->view()->isUserInteractionEnabled());
    main->beginIgnoringInteractionEvents();
    main->beginIgnoringInteractionEvents();
    main->endIgnoringInteractionEvents();
    // Two begins and one end leave a count of 1, so touches are still ignored; the next end
    // restores them and the one after it changes nothing.
    EXPECT_FALSE(main->view()->isUserInteractionEnabled());
    main->endIgnoringInteractionEvents();
    main->endIgnoringInteractionEvents();
    EXPECT_EQ(main->interactionIgnoreCount(), 0u);
    EXPECT_TRUE(main->view()->isUserInteractionEnabled());
}

// A zoom runs for 0.3 seconds between snapshots; a region more than twice the screen is swapped
// at once. Either way the completion runs once after the swap and the screen change is announced.
TEST_F(MainViewControllerTest, SwapsZoomOnlyWithinTwiceTheScreen) {
    Ref<UIViewController> first = screen();
    main->setInnerViewController(first.get());
    host.advance(0.1);
    ASSERT_EQ(main->innerViewController(), first.get());

    struct Case {
        const char* name;
        CGRect target;
        bool zooms;
    };
    const CGRect screenBounds = main->view()->bounds();
    // The last two rectangles lie on either side of the limit: in a view 768 points wide, 1536
    // still zooms and 1537 does not. The last one is only 100 high, so its width alone rules it
    // out.
    const Case cases[] = {
        {"a tile", CGRectMake(100, 200, 180, 240), true},
        {"twice the screen", CGRectMake(0, 0, 2 * screenBounds.size.width, 2 * screenBounds.size.height), true},
        {"wider than twice", CGRectMake(0, 0, 2 * screenBounds.size.width + 1, 100), false},
    };
    // Each round swaps away from the controller that the round before put in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<UIViewController> next = screen();
        int completions = 0;
        vorn_uikit::accessibilityJournal().clear();
        // These references keep the old controller and its view alive past the swap, so both can
        // still be examined afterwards.
        Ref<UIViewController> old = main->innerViewController();
        Ref<UIView> source = old->view();
        // Only the target is given; the null from-region leaves the starting place to the
        // controller.
        main->setInnerViewController_animated_fromRegion_toRegion_transitionAction_completionAction(
            next.get(), true, nullptr,
            [&](UIView** view, CGRect* rect) {
                *view = main->view();
                *rect = c.target;
            },
            nullptr, [&] { ++completions; });
        if (c.zooms) {
            // While the zoom runs the old controller is still the inner one, but its view is
            // hidden behind the moving pictures. At 0.15 of 0.3 seconds the completion must not
            // have run; the further 0.3 brings the time to 0.45, past the end.
            EXPECT_EQ(main->innerViewController(), old.get());
            EXPECT_TRUE(source->isHidden());
            EXPECT_EQ(completions, 0);
            host.advance(0.15);
            EXPECT_EQ(completions, 0);
            host.advance(0.3);
        }
        // The oversized case arrives here without any time passing, which shows that its swap and
        // completion both happened inside the call.
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(main->innerViewController(), next.get());
        EXPECT_EQ(next->parentViewController(), main);
        EXPECT_EQ(next->view()->superview(), main->backgroundView()->contentView());
        // The view hidden for the zoom must be visible again after it leaves the screen, or its
        // controller would come back blank.
        EXPECT_FALSE(source->isHidden());
        EXPECT_EQ(source->superview(), nullptr);
        ASSERT_FALSE(vorn_uikit::accessibilityJournal().empty());
        EXPECT_EQ(vorn_uikit::accessibilityJournal().back().notification, UIAccessibilityScreenChangedNotification);
        // Only the main view's own views remain: no transition views are left behind.
        EXPECT_EQ(main->view()->subviews()->count(), 1u);
    }
}

// The usual pair: the will-change resizes with animation, the did-change ends the ignored
// interaction and says the resize finished.
TEST_F(MainViewControllerTest, TheKeyboardPairResizesThenEndsIgnoring) {
    // Observing starts here, so this has to come before any keyboard notification is posted.
    main->setResizesToAvoidKeyboard(true);
    countKeyboardNotifications();
    const CGRect screenBounds = UIScreen::mainScreen()->bounds();
    const CGRect docked = CGRectMake(0, screenBounds.size.height - 264, screenBounds.size.width, 264);
    postKeyboard(UIKeyboardWillChangeFrameNotification, docked, true);
    EXPECT_TRUE(application->isIgnoringInteractionEvents());
    EXPECT_EQ(began, 1);
    // Longer than the 0.25 seconds in the notification, so the resize is over before the
    // did-change arrives.
    host.advance(0.5);
    // The same frame as before gives the same height, so no new animation starts and the finish is
    // reported during the post. That is why the checks below need no more time.
    postKeyboard(UIKeyboardDidChangeFrameNotification, docked, true);
    EXPECT_FALSE(application->isIgnoringInteractionEvents());
    EXPECT_EQ(finished, 1);
    EXPECT_GT(main->lastKeyboardHeight(), 0);

    // An undocked keyboard, ending above the bottom, is not avoided.
    postKeyboard(UIKeyboardWillChangeFrameNotification, CGRectMake(0, 300, screenBounds.size.width, 264), true);
    host.advance(0.5);
    postKeyboard(UIKeyboardDidChangeFrameNotification, CGRectMake(0, 300, screenBounds.size.width, 264), true);
    // The keyboard spans 300 to 564, which ends above the bottom of the screen, so the height
    // falls back to 0 although the keyboard is as tall as before.
    EXPECT_EQ(main->lastKeyboardHeight(), 0);
    EXPECT_FALSE(application->isIgnoringInteractionEvents());
}

// A did-change that itself changes the height ends what it began when its animation completes,
// once, with or without its own duration and curve.
TEST_F(MainViewControllerTest, ADidChangeResizeEndsItsOwnIgnoring) {
    main->setResizesToAvoidKeyboard(true);
    countKeyboardNotifications();
    const CGRect screenBounds = UIScreen::mainScreen()->bounds();
    for (bool withTiming : {true, false}) {
        SCOPED_TRACE(withTiming ? "own timing" : "default timing");
        began = finished = 0;
        // The heights must differ between the rounds: a second 264 would match the recorded height
        // and start no resize.
        const CGFloat height = withTiming ? 264 : 352;
        const CGRect keyboard = CGRectMake(0, screenBounds.size.height - height, screenBounds.size.width, height);
        // No will-change comes first, so this notification both begins the ignoring and has to end
        // it.
        postKeyboard(UIKeyboardDidChangeFrameNotification, keyboard, withTiming);
        EXPECT_TRUE(application->isIgnoringInteractionEvents());
        // Covers the 0.25 seconds given in the first round and the equal default used in the
        // second.
        host.advance(0.5);
        EXPECT_FALSE(application->isIgnoringInteractionEvents());
        EXPECT_EQ(began, 1);
        EXPECT_EQ(finished, 1);
        // The recorded height is measured in the view's coordinates, so the screen rectangle is
        // converted before comparing.
        EXPECT_EQ(main->lastKeyboardHeight(), CGRectGetMaxY(main->view()->bounds()) -
                                                  main->view()->convertRect_fromView(keyboard, nullptr).origin.y);
    }
}

TEST_F(MainViewControllerTest, TheBackdropFollowsProportionsAndEditing) {
    struct Case {
        CGSize size;
        bool editing;
        const char* image;
    };
    // The 500 by 500 case pins down the tie: a square takes the vertical picture.
    const Case cases[] = {
        {{1024, 748}, false, "YJIFilePickerBackground-Hardboard-Horizontal.jpg"},
        {{1024, 748}, true, "YJIFilePickerBackground-Hardboard-Horizontal-Editing.jpg"},
        {{768, 1004}, false, "YJIFilePickerBackground-Hardboard-Vertical.jpg"},
        {{500, 500}, true, "YJIFilePickerBackground-Hardboard-Vertical-Editing.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YJIDocumentPickerBackgroundView::imageNameForSize_editing(c.size, c.editing)->UTF8String(),
                  std::string(c.image));

    Ref<YJIDocumentPickerBackgroundView> backdrop =
        make<YJIDocumentPickerBackgroundView>(CGRectMake(0, 0, 1024, 748));
    // A new backdrop is not editing, so this changes nothing and must add no animation.
    backdrop->setEditing(false);
    EXPECT_EQ(backdrop->layer()->animationForKey(YJIDocumentPickerBackgroundViewEditingAnimationKey), nullptr);
    backdrop->setEditing(true);
    EXPECT_NE(backdrop->layer()->animationForKey(YJIDocumentPickerBackgroundViewEditingAnimationKey), nullptr);
    // Clears the animation just found, so the last check can only see one added by the next
    // change.
    backdrop->layer()->removeAllAnimations();

    CATransaction::begin();
    // With actions disabled in the transaction, the editing state must still change but without an
    // animation.
    CATransaction::setDisableActions(true);
    backdrop->setEditing(false);
    CATransaction::commit();
    EXPECT_EQ(backdrop->layer()->animationForKey(YJIDocumentPickerBackgroundViewEditingAnimationKey), nullptr);
    EXPECT_FALSE(backdrop->isEditing());
}

}  // namespace
}  // namespace vorn_test
