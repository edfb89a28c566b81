// Popovers in a real window: where they stand, who hears of a dismissal, which taps pass them.
#include <gtest/gtest.h>

#include <memory>

#include "platform/UIKit/PopoverViews.h"
#include "platform/UIKit/TestSupport/ObservedController.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKitHost/TestSupport/PopoverTrace.h"

namespace {

using vorn_test::RecordingPopoverDelegate;
using vorn_test::TouchNotingView;
using vorn_test::Trace;

// The content controller, the delegate and the three views write to one trace, so a single list
// shows the order of events between them. taken() hands over what was noted since its last call,
// which is why some tests call it just to drop entries they do not check.
struct Popovers : vorn_test::PopoverFixture {
    Popovers() {
        content->setContentSizeForViewInPopover(CGSizeMake(300, 200));
        popover->setDelegate(&delegate);
        window->addSubview(anchor.get());
        window->addSubview(passthrough.get());
        window->addSubview(other.get());
    }
    // The body's rectangle without the arrow, in the window's coordinates. With the arrow pointing
    // up at an anchor that ends at y 140, its top is 140 plus ArrowLength.
    CGRect body() const { return popover->popoverView()->placement().body; }
    // A toolbar along the window's bottom edge with one item at its right end.
    Ref<UIBarButtonItem> addToolbarWithItemAtTheRight() {
        auto toolbar = make<UIToolbar>(CGRectMake(0, 980, 768, 44));
        // The flexible width and top margin keep the bar along the bottom edge when the window
        // turns, and the item moves with it; the rotation test depends on that.
        toolbar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
        // The flexible space takes up the free width and so pushes the item to the right end.
        auto flexible =
            UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemFlexibleSpace, nullptr, "");
        auto item = UIBarButtonItem::itemWithTitle_style_target_action(NS("Show"), UIBarButtonItemStyleBordered, nullptr, "");
        toolbar->setItems(NSArray::arrayWithObjects({flexible, item}).get());
        window->addSubview(toolbar.get());
        return item;
    }

    // Members are built in the order they are declared, so content must stand before popover,
    // which is made from it. The trace comes from the base class and exists before them all.
    Ref<ObservedController> content = make<ObservedController>("content", &trace);
    Ref<UIPopoverController> popover = make<UIPopoverController>(content.get());
    RecordingPopoverDelegate delegate{&trace};
    Ref<UIView> anchor = make<TouchNotingView>(CGRectMake(100, 100, 40, 40), "anchor", &trace);
    Ref<UIView> passthrough = make<TouchNotingView>(CGRectMake(600, 900, 100, 50), "passthrough", &trace);
    Ref<UIView> other = make<TouchNotingView>(CGRectMake(20, 900, 100, 50), "other", &trace);
};

TEST_F(Popovers, ATapOutsideAsksTheDelegateAndTellsItAfterTheFadeWhilePassthroughViewsGetTheirTaps) {
    // The taps hit known places: (70, 925) is the middle of the view "other", (650, 925) the
    // middle of "passthrough", and (120, 250) lies in the body below the anchor. "other touched"
    // is expected in none of these cases, because a tap outside is used up by the popover even
    // when the delegate refuses.
    const struct {
        const char* what;
        bool allows;
        CGPoint at;
        // The whole list is compared, so order and absence count as well: "did dismiss" must come
        // last, and a refusal leaves no trace of disappearing.
        Trace expected;
        bool visibleAfter;
    } cases[] = {
        {"outside, allowed", true, {70, 925}, {"should dismiss", "content willDisappear animated",
                                               "content didDisappear animated", "did dismiss"}, false},
        {"outside, refused", false, {70, 925}, {"should dismiss"}, true},
        {"on a passthrough view", true, {650, 925}, {"passthrough touched"}, true},
        {"inside the popover", true, {120, 250}, {}, true},
    };
    for (const auto& c : cases) {
        popover->setPassthroughViews(NSArray::arrayWithObjects({passthrough.get()}).get());
        popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(
            anchor->bounds(), anchor.get(), UIPopoverArrowDirectionAny, true);
        // "didAppear" comes only when the animation has ended. Taking the entries after that
        // leaves the trace empty for the tap.
        run("advance 1\n");
        EXPECT_EQ(taken(), (Trace{"content willAppear animated", "content didAppear animated"})) << c.what;
        delegate.allows = c.allows;
        tap(c.at.x, c.at.y);
        EXPECT_EQ(taken(), c.expected) << c.what;
        EXPECT_EQ(popover->isPopoverVisible(), c.visibleAfter) << c.what;
        // Closes the popover in the cases where it stayed, so that the next case presents it
        // afresh and makes its content appear again. The entries this causes are dropped by the
        // next line.
        popover->dismissPopoverAnimated(false);
        taken();
    }
    // Dismissed in code, the delegate hears nothing; dismissing what does not show does nothing.
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(anchor->bounds(), anchor.get(),
                                                                            UIPopoverArrowDirectionAny, false);
    popover->dismissPopoverAnimated(true);
    // Checked before any time passes: the popover counts as hidden, and its arrow direction as
    // unknown, from the moment of dismissal, while the fade still has to run.
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(popover->popoverArrowDirection(), UIPopoverArrowDirectionUnknown);
    // A second dismissal during the fade; the trace below must still hold only one pair of
    // disappearing entries.
    popover->dismissPopoverAnimated(true);
    run("advance 1\n");
    EXPECT_EQ(taken(), (Trace{"content willAppear", "content didAppear", "content willDisappear animated",
                              "content didDisappear animated"}));
    tap(70, 925);
    EXPECT_EQ(taken(), Trace{"other touched"}) << "the popover's layer is gone";
}

TEST_F(Popovers, PresentingAVisiblePopoverAgainMovesItWithoutAppearingTwice) {
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(anchor->bounds(), anchor.get(),
                                                                            UIPopoverArrowDirectionUp, false);
    EXPECT_EQ(popover->popoverArrowDirection(), UIPopoverArrowDirectionUp);
    // The anchor runs from y 100 to 140. An arrow pointing up means that the body stands below the
    // anchor, one arrow's length away.
    EXPECT_EQ(body().origin.y, 140 + vorn_uikit::PopoverMetrics::ArrowLength);
    // No dismissal comes between the two presentations, so the popover is moved while visible. The
    // new rectangle is given in the window's own coordinates.
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(CGRectMake(500, 800, 10, 10), window.get(),
                                                                            UIPopoverArrowDirectionDown, false);
    EXPECT_EQ(popover->popoverArrowDirection(), UIPopoverArrowDirectionDown);
    // With the arrow pointing down the body stands above, so it is its lower edge that keeps the
    // arrow's length from y 800.
    EXPECT_EQ(CGRectGetMaxY(body()), 800 - vorn_uikit::PopoverMetrics::ArrowLength);
    EXPECT_EQ(taken(), (Trace{"content willAppear", "content didAppear"}));
    // A set size replaces the content's, animated.
    popover->setPopoverContentSize_animated(CGSizeMake(400, 100), true);
    run("advance 1\n");
    // The size set is the content's; the body adds a border on both sides.
    EXPECT_EQ(body().size.width, 400 + 2 * vorn_uikit::PopoverMetrics::BorderWidth);
    // The presentation layer holds what is on screen during an animation. Equal widths show that
    // the animation has arrived at the view's frame.
    EXPECT_EQ(popover->popoverView()->layer()->presentationLayer()->frame().size.width,
              popover->popoverView()->frame().size.width);
    popover->dismissPopoverAnimated(false);
}

TEST_F(Popovers, WhatCannotBeShownIsRefusedClearly) {
    // Never added to a window, so a rectangle in it has no place on the screen.
    auto loose = make<UIView>(CGRectMake(0, 0, 10, 10));
    EXPECT_THROW(popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(CGRectZero, loose.get(),
                                                                                         UIPopoverArrowDirectionAny, false),
                 NSException);
    // The anchor is fine here; a mask of 0 permits no direction at all.
    EXPECT_THROW(popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(CGRectZero, anchor.get(), 0, false),
                 NSException);
    // An item on no bar has no view for the arrow to point at.
    auto item = UIBarButtonItem::itemWithTitle_style_target_action(NS("Not on a bar"), UIBarButtonItemStylePlain, nullptr, "");
    EXPECT_THROW(popover->presentPopoverFromBarButtonItem_permittedArrowDirections_animated(
                     item.get(), UIPopoverArrowDirectionAny, false),
                 NSException);
    // A refused presentation must leave the popover as hidden as it was.
    EXPECT_FALSE(popover->isPopoverVisible());
}

TEST_F(Popovers, ADelegateThatWentAwayIsNotCalledAndAControllerThatGoesAwayTakesItsPopover) {
    {
        // Destroyed at the end of the block while the popover is still up, so the popover must
        // neither keep it alive nor call it afterwards.
        RecordingPopoverDelegate shortLived(&trace);
        popover->setDelegate(&shortLived);
        popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(anchor->bounds(), anchor.get(),
                                                                                UIPopoverArrowDirectionAny, false);
    }
    taken();
    tap(70, 925);
    // Without a delegate nobody can refuse, so the tap dismisses and only the content's entries
    // appear.
    EXPECT_EQ(taken(), (Trace{"content willDisappear animated", "content didDisappear animated"}));
    EXPECT_FALSE(popover->isPopoverVisible());

    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(anchor->bounds(), anchor.get(),
                                                                            UIPopoverArrowDirectionAny, false);
    // Lets go of the controller while its popover shows. The expected trace has no disappearing
    // entries for this way out, and the next tap reaches the view beneath.
    popover = nullptr;
    EXPECT_EQ(window->subviews()->count(), 3u) << "the window holds its own views only";
    tap(70, 925);
    EXPECT_EQ(taken(), (Trace{"content willAppear", "content didAppear", "other touched"}));
}

TEST_F(Popovers, ANavigationControllersSizeHoldsItsBarsAndAnItemsBarPassesTaps) {
    auto navigation = make<UINavigationController>(content.get());
    navigation->setToolbarHidden(false);
    auto wrapped = make<UIPopoverController>(navigation.get());
    // The content's 200 points plus 44 for the navigation bar and 44 for the toolbar shown above,
    // 288 in all; the width stays the content's.
    EXPECT_EQ(wrapped->popoverContentSize().height, 200 + 44 + 44);
    EXPECT_EQ(wrapped->popoverContentSize().width, 300);

    Ref<UIBarButtonItem> item = addToolbarWithItemAtTheRight();
    // Lays out the toolbar before presenting, so that the item has its view in place.
    render();
    popover->presentPopoverFromBarButtonItem_permittedArrowDirections_animated(item.get(), UIPopoverArrowDirectionAny,
                                                                              false);
    // A null target view means the window's coordinates, the ones the placement uses.
    const CGRect itemFrame = item->barView()->convertRect_toView(item->barView()->bounds(), nullptr);
    EXPECT_EQ(popover->popoverArrowDirection(), UIPopoverArrowDirectionDown);
    EXPECT_EQ(popover->popoverView()->placement().arrowTip.y, CGRectGetMinY(itemFrame));
    taken();
    // At the bar's left end, far from the item at the right: the whole bar passes taps, not only
    // the item's own area. An empty trace also means that the delegate was not asked.
    tap(30, 1000);
    EXPECT_EQ(taken(), Trace{}) << "the item's bar takes the tap; the popover stays";
    EXPECT_TRUE(popover->isPopoverVisible());
    popover->dismissPopoverAnimated(false);
}

TEST_F(Popovers, OnATurnAPopoverFromAnItemFollowsTheItemAndOneFromARectangleStays) {
    Ref<UIBarButtonItem> item = addToolbarWithItemAtTheRight();
    render();
    popover->presentPopoverFromBarButtonItem_permittedArrowDirections_animated(item.get(), UIPopoverArrowDirectionAny,
                                                                              false);
    auto fromRect = make<UIPopoverController>(make<UIViewController>().get());
    fromRect->setPopoverContentSize(CGSizeMake(100, 100));
    fromRect->presentPopoverFromRect_inView_permittedArrowDirections_animated(anchor->bounds(), anchor.get(),
                                                                             UIPopoverArrowDirectionAny, false);
    // Copied before the turn, to be compared with the placement after it.
    const CGRect rectBody = fromRect->popoverView()->placement().body;
    run("rotate landscape-left\nadvance 1\n");
    // An assertion, because without a real turn both popovers would stay put and the checks below
    // would prove little.
    ASSERT_EQ(window->bounds().size.width, 1024);
    // Measured after the turn, when the toolbar has moved to the new bottom edge.
    const CGRect itemFrame = item->barView()->convertRect_toView(item->barView()->bounds(), nullptr);
    EXPECT_EQ(CGRectGetMidX(itemFrame), popover->popoverView()->placement().arrowTip.x);
    EXPECT_EQ(CGRectGetMinY(itemFrame), popover->popoverView()->placement().arrowTip.y);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_TRUE(CGRectEqualToRect(fromRect->popoverView()->placement().body, rectBody));
    EXPECT_TRUE(fromRect->isPopoverVisible());
    popover->dismissPopoverAnimated(false);
    fromRect->dismissPopoverAnimated(false);
}

}  // namespace
