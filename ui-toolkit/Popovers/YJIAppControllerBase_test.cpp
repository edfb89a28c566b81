/*
 * Drives the popover and sheet slots through real popovers, sheets and toolbar items, and checks
 * both what shows and what is remembered. Popovers record each placement as text, and their
 * delegates count dismissals and can refuse one. The popover fixture installs the controller as
 * the application's delegate and offers a plain bar item, one with a custom view, and a rectangle
 * as anchors. The sheet fixture builds on it with sheets told apart by identifier. Animated
 * dismissals need the host's clock moved on before visibility is checked.
 */
#include "ui-toolkit/Popovers/YJIAppControllerBase.h"

#include <gtest/gtest.h>

#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIToolbar.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

// A popover that notes where it was asked to show, and shows there.
class PlacedPopover : public UIPopoverController {
public:
    using UIPopoverController::UIPopoverController;
    // One entry for each showing, in order: the rectangle as text, or "item" for a bar item. The
    // count shows whether a rotation placed the popover again.
    std::vector<std::string> placements;
    void presentPopoverFromRect_inView_permittedArrowDirections_animated(CGRect rect, UIView* view, NSUInteger directions,
                                                                         bool animated) override {
        placements.push_back(NSStringFromCGRect(rect)->UTF8String());
        UIPopoverController::presentPopoverFromRect_inView_permittedArrowDirections_animated(rect, view, directions,
                                                                                             animated);
    }
    void presentPopoverFromBarButtonItem_permittedArrowDirections_animated(UIBarButtonItem* item, NSUInteger directions,
                                                                           bool animated) override {
        placements.push_back("item");
        UIPopoverController::presentPopoverFromBarButtonItem_permittedArrowDirections_animated(item, directions,
                                                                                               animated);
    }
};

class TracingPopoverDelegate : public UIPopoverControllerDelegate {
public:
    // The answer given when the controller asks for room; a test sets it to false to make the
    // popover refuse.
    bool letsGo = true;
    // Counts only what the delegate is told, so 0 also shows that a popover went without a
    // message.
    int didDismiss = 0;
    bool popoverControllerShouldDismissPopover(UIPopoverController*) override { return letsGo; }
    void popoverControllerDidDismissPopover(UIPopoverController*) override { ++didDismiss; }
};

// Notes what its sheet tells it, with the button index.
class SheetTrace : public UIActionSheetDelegate {
public:
    std::vector<std::string> trace;
    void actionSheet_willDismissWithButtonIndex(UIActionSheet*, NSInteger index) override { note("will", index); }
    void actionSheet_didDismissWithButtonIndex(UIActionSheet*, NSInteger index) override { note("did", index); }

private:
    void note(const char* what, NSInteger index) { trace.push_back(what + (" " + std::to_string(index))); }
};

// Both popovers get their own delegate, so a test can tell which one was asked or told.
class AppControllerPopovers : public vorn_test::ToolkitFixture {
protected:
    AppControllerPopovers() {
        application->setDelegate(appController.get());
        window->addSubview(toolbar.get());
        button->setFrame(CGRectMake(0, 0, 60, 30));
        customItem->setCustomView(button.get());
        toolbar->setItems(NSArray::arrayWithObjects({plainItem.get(), customItem.get()}).get());
        first->setDelegate(&firstDelegate);
        second->setDelegate(&secondDelegate);
        render();
    }
    // The controller is a member and is destroyed after this body, so the application must let go
    // of it here.
    ~AppControllerPopovers() override { application->setDelegate(nullptr); }

    static Ref<PlacedPopover> makePopover() {
        Ref<UIViewController> content = make<UIViewController>();
        content->setContentSizeForViewInPopover(CGSizeMake(200, 100));
        return make<PlacedPopover>(content.get());
    }
    bool presentFromItem(UIPopoverController* popover, UIBarButtonItem* item) {
        return appController->presentPopover_fromBarButtonItem_permittedArrowDirections_animated(
            popover, item, UIPopoverArrowDirectionUp, false);
    }
    // An anchor in the window, clear of the toolbar; its placement reads {{500, 600}, {10, 10}}.
    // Arrow directions differ from those used for items, which lets a test see that they were
    // replaced.
    bool presentFromRect(UIPopoverController* popover) {
        return appController->presentPopover_fromRect_inView_permittedArrowDirections_animated(
            popover, CGRectMake(500, 600, 10, 10), window.get(), UIPopoverArrowDirectionAny, false);
    }
    // The anchor the custom view gives, in the toolbar: its frame less 5 points of height.
    std::string customAnchor() const {
        // For a view without a transform, its bounds converted to the superview are its frame. The
        // frame is read at each call, so a layout by the toolbar is taken into account; a height
        // of 30 gives 25.
        CGRect anchor = button->frame();
        anchor.size.height -= 5;
        return NSStringFromCGRect(anchor)->UTF8String();
    }

    Ref<YJIAppControllerBase> appController = make<YJIAppControllerBase>();
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 20, 768, 44));
    Ref<UIBarButtonItem> plainItem =
        UIBarButtonItem::itemWithTitle_style_target_action(NS("Item"), UIBarButtonItemStyleBordered, nullptr, "");
    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
    Ref<UIBarButtonItem> customItem = make<UIBarButtonItem>();
    Ref<PlacedPopover> first = makePopover();
    Ref<PlacedPopover> second = makePopover();
    TracingPopoverDelegate firstDelegate, secondDelegate;
};

// Follows one slot through a repeated presentation, a refusal, a replacement and two dismissals.
TEST_F(AppControllerPopovers, OnePopoverAtATimeUnlessTheShownOneRefuses) {
    ASSERT_TRUE(presentFromItem(first.get(), plainItem.get()));
    // The count includes the references of the fixture and of the popover's own presentation, so
    // only its change is compared, not its value.
    const int32_t heldOnce = first->retainCount();
    // Presenting the shown popover again only places it again, with no second reference.
    ASSERT_TRUE(presentFromItem(first.get(), customItem.get()));
    EXPECT_EQ(first->retainCount(), heldOnce);
    // The plain item is passed on as an item, while the custom one goes through its view's
    // rectangle.
    EXPECT_EQ(first->placements, (std::vector<std::string>{"item", customAnchor()}));

    // The refusal has to leave all three things alone: the new popover stays hidden, the old one
    // stays up, and the slot still names it.
    firstDelegate.letsGo = false;
    EXPECT_FALSE(presentFromRect(second.get()));
    EXPECT_FALSE(second->isPopoverVisible());
    EXPECT_TRUE(first->isPopoverVisible());
    EXPECT_EQ(appController->visiblePopover(), first.get());

    firstDelegate.letsGo = true;
    EXPECT_TRUE(presentFromRect(second.get()));
    EXPECT_FALSE(first->isPopoverVisible());
    // One message for the replacement; neither the repeated presentation nor the refused one told
    // the delegate anything.
    EXPECT_EQ(firstDelegate.didDismiss, 1);
    EXPECT_EQ(appController->visiblePopover(), second.get());
    // The directions of the new popover have replaced the upward one of the first.
    EXPECT_EQ(appController->visiblePopoverArrowDirections(), NSUInteger(UIPopoverArrowDirectionAny));

    // Only the remembered popover is dismissed, and the slot empties with all direction bits set.
    appController->dismissPopover_animated(first.get(), false);
    EXPECT_TRUE(second->isPopoverVisible());
    // This takes the popover from the slot, so it reaches the second one, where naming the first
    // did nothing.
    appController->dismissPopoverAnimated(false);
    EXPECT_FALSE(second->isPopoverVisible());
    EXPECT_EQ(secondDelegate.didDismiss, 1);
    EXPECT_EQ(appController->visiblePopover(), nullptr);
    EXPECT_EQ(appController->visiblePopoverArrowDirections(), YJIAppControllerBase::NoRememberedArrowDirections);
}

// A popover the user closed by tapping outside is remembered until something forgets hidden ones;
// its delegate is then not asked again.
TEST_F(AppControllerPopovers, AHiddenPopoverIsForgottenWithoutAsking) {
    ASSERT_TRUE(presentFromRect(first.get()));
    // Dismissing the popover directly bypasses the controller, as a tap outside does, so the slot
    // still names it on the next line.
    first->dismissPopoverAnimated(false);
    EXPECT_EQ(appController->visiblePopover(), first.get());
    // Had the delegate been asked, the presentation below would be refused and answer false.
    firstDelegate.letsGo = false;
    EXPECT_TRUE(presentFromItem(second.get(), plainItem.get()));
    // The popover is dropped as hidden, so no dismissal is reported for it either.
    EXPECT_EQ(firstDelegate.didDismiss, 0);
    EXPECT_EQ(appController->visiblePopover(), second.get());
}

// Runs the same popover from three anchors. Only the custom view leaves a remembered item, so only
// that case is placed again.
TEST_F(AppControllerPopovers, RotationPlacesAnItemsPopoverAgainAndDismissesTheOthers) {
    struct Case {
        const char* name;
        std::function<bool()> present;
        std::vector<std::string> placements;
        bool showsAfterRotation;
    };
    // The placements cover the presentation and the rotation together: two equal anchors for the
    // custom view, a single entry for the two that are dismissed.
    const Case cases[] = {
        {"custom view", [this] { return presentFromItem(first.get(), customItem.get()); },
         {customAnchor(), customAnchor()}, true},
        {"plain item", [this] { return presentFromItem(first.get(), plainItem.get()); }, {"item"}, false},
        {"rectangle", [this] { return presentFromRect(first.get()); }, {"{{500, 600}, {10, 10}}"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same popover serves each case, so entries of the case before must go.
        first->placements.clear();
        ASSERT_TRUE(c.present());
        appController->didRotateFromInterfaceOrientation(UIInterfaceOrientationPortrait);
        // Rotation dismisses with animation, so time has to pass before the popover counts as
        // hidden.
        host.advance(0.5);
        EXPECT_EQ(first->placements, c.placements);
        EXPECT_EQ(first->isPopoverVisible(), c.showsAfterRotation);
        // Empties the slots for the next case; after the two dismissed cases there is no popover
        // left and only the item is cleared.
        appController->dismissPopoverAnimated(false);
        EXPECT_EQ(appController->possiblyTappedButtonItem(), nullptr);
    }
}

// The item remembered for one popover is not the next one's: a popover that follows from a plain
// item or a rectangle is dismissed on rotation, not drawn to the earlier popover's item.
TEST_F(AppControllerPopovers, RotationForgetsTheItemOfAnEarlierPopover) {
    const std::function<bool()> follows[] = {
        [this] { return presentFromItem(second.get(), plainItem.get()); },
        [this] { return presentFromRect(second.get()); },
    };
    // Each round first fills the item slot from the custom view, then lets the second popover take
    // over from an anchor that isn't remembered.
    for (const auto& present : follows) {
        ASSERT_TRUE(presentFromItem(first.get(), customItem.get()));
        second->placements.clear();
        ASSERT_TRUE(present());
        // Checked before the rotation, to show that the presentation itself cleared the item.
        EXPECT_EQ(appController->possiblyTappedButtonItem(), nullptr);
        appController->didRotateFromInterfaceOrientation(UIInterfaceOrientationPortrait);
        host.advance(0.5);
        // The single entry is the presentation; a rotation that still knew the first popover's
        // item would have added a second.
        EXPECT_EQ(second->placements.size(), 1u);
        EXPECT_FALSE(second->isPopoverVisible());
    }
}

// Inherits the popovers and anchors, so sheets and popovers can be shown against each other on one
// controller.
class AppControllerSheets : public AppControllerPopovers {
protected:
    // Delete, Share, Cancel: the cancel button is the last, index 2.
    Ref<YJIActionSheet> makeSheet(NSString* identifier) {
        Ref<YJIActionSheet> sheet = make<YJIActionSheet>(identifier);
        sheet->setDestructiveButtonTitle_andAction(NS("Delete"), [] {});
        sheet->addButtonWithTitle_forAction(NS("Share"), [] {});
        sheet->setCancelButtonTitle_andAction(NS("Cancel"), [] {});
        return sheet;
    }
    // The sender is a view, so the sheet shows from the button's frame in its superview rather
    // than from a bar item.
    void show(YJIActionSheet* sheet) { appController->showActionSheet_fromSender_animated(sheet, button.get(), false); }
};

// Either way of presenting a popover first closes the remembered sheet with its cancel button.
TEST_F(AppControllerSheets, APopoverClosesTheSheetThatShows) {
    const std::function<bool()> presentations[] = {
        [this] { return presentFromItem(first.get(), plainItem.get()); },
        [this] { return presentFromRect(first.get()); },
    };
    // The first popover serves both rounds, so each round ends with it dismissed and the slots
    // empty.
    for (const auto& present : presentations) {
        Ref<YJIActionSheet> sheet = makeSheet(NS("share"));
        // Stays -1 until the sheet posts its dismissal and then becomes 0; it marks that the
        // notification came and doesn't carry the button's index.
        NSInteger dismissedWith = -1;
        // A separate observer, so that the controller's removal of its own registration for the
        // sheet leaves this one in place.
        Ref<NSObject> observer = make<NSObject>();
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            observer.get(), [&](NSNotification*) { dismissedWith = 0; }, YJIActionSheetDidDismissNotification, sheet.get());
        show(sheet.get());
        ASSERT_TRUE(sheet->isVisible());
        EXPECT_EQ(appController->visibleActionSheet(), sheet.get());

        EXPECT_TRUE(present());
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(dismissedWith, 0);
        EXPECT_TRUE(first->isPopoverVisible());
        // The controller has let go of the sheet by the time the presentation returns, with no
        // time advanced.
        EXPECT_EQ(appController->visibleActionSheet(), nullptr);
        // The block refers to a local variable of this round, so it must not outlive it.
        NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
        appController->dismissPopoverAnimated(false);
        // The sheet's popover fades, and the dismissed popover is let go once the event has ended.
        host.advance(0.5);
    }
}

// Covers the three ways a sheet leaves the slot: a second sheet with its identifier, a sheet with
// another identifier, and its own dismissal.
TEST_F(AppControllerSheets, ASecondTapOnTheSameControlClosesItsSheet) {
    Ref<YJIActionSheet> sheet = makeSheet(NS("share"));
    show(sheet.get());
    Ref<YJIActionSheet> again = makeSheet(NS("share"));
    // A different object with an equal identifier: the comparison is by text, so the first sheet
    // closes and this one is never shown.
    show(again.get());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(again->isVisible());
    EXPECT_EQ(appController->visibleActionSheet(), nullptr);

    // Another control's sheet replaces the one that shows.
    show(sheet.get());
    Ref<YJIActionSheet> other = makeSheet(NS("sort"));
    // "sort" doesn't equal "share", so the earlier sheet is dismissed and the new one takes the
    // slot.
    show(other.get());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(other->isVisible());
    EXPECT_EQ(appController->visibleActionSheet(), other.get());

    // A sheet that ends by itself is forgotten.
    other->dismissWithClickedButtonIndex_animated(0, false);
    // The sheet was dismissed directly, without the controller, so the slot can only have been
    // emptied by the notification the controller observes.
    EXPECT_EQ(appController->visibleActionSheet(), nullptr);
    host.advance(0.5);
}

}  // namespace
