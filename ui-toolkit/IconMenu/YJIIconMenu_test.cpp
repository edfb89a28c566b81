/*
 * Tests the icon menu in a simulated window, with touches written as script lines and time moved
 * on by hand. The fixture builds three coloured items, a target view and a controller, and records
 * two things: the phases the item delegate hears and the tracking notifications. Tests call show
 * first, since the item views they press exist only once the menu has been built. They cover
 * layout, refusal to show, fading, hysteresis, competing presses and the stock items, and end with
 * pictures at two scales.
 */
#include <gtest/gtest.h>

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UILongPressGestureRecognizer.h"
#include "ui-toolkit/IconMenu/YJIIconMenuController.h"
#include "ui-toolkit/IconMenu/YJIIconMenuItemView.h"
#include "ui-toolkit/IconMenu/YJIIconMenuView.h"
#include "ui-toolkit/TestSupport/FrameText.h"
#include "ui-toolkit/TestSupport/SolidImage.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

using Trace = std::vector<std::string>;

using vorn_test::frameText;

// Possible and failed both come out as "other", so a stray callback in either state would show up
// in a trace.
const char* phaseName(UIGestureRecognizerState state) {
    switch (state) {
        case UIGestureRecognizerStateBegan: return "began";
        case UIGestureRecognizerStateChanged: return "changed";
        case UIGestureRecognizerStateEnded: return "ended";
        case UIGestureRecognizerStateCancelled: return "cancelled";
        default: return "other";
    }
}

// Offers its items when allowed and notes each phase of a press with the controller's state.
class TestItemDelegate : public YJIIconMenuItemDelegate {
public:
    explicit TestItemDelegate(YJIIconMenuController* controller) : controller(controller) {}
    YJIIconMenuController* controller;
    bool allowed = true;
    Trace trace;
    bool canPerformIconMenuItem(YJIIconMenuItem*) override { return allowed; }
    void handleGesture_forIconMenuItem(UIGestureRecognizer* recognizer, YJIIconMenuItem* item) override {
        // The flag is read during the callback, so a trace line ending in "overcame" proves it was
        // set when the delegate heard that phase, not merely afterwards.
        trace.push_back(std::string(phaseName(recognizer->state())) + " " +
                        cast<NSString>(item->identifier())->UTF8String() +
                        (controller->overcameHysteresis() ? " overcame" : ""));
    }
};

// Holds the parts of one menu. The items keep a bare pointer to the delegate member, so the
// delegate has to live as long as presses can reach them.
class IconMenu : public vorn_test::ToolkitFixture {
protected:
    explicit IconMenu(CGFloat scale = 1) : ToolkitFixture(scale) {
        window->addSubview(target.get());
        for (const auto& [name, colour] : {std::pair{"a", UIColor::redColor()}, std::pair{"b", UIColor::greenColor()},
                                           std::pair{"c", UIColor::blueColor()}}) {
            Ref<YJIIconMenuItem> item =
                make<YJIIconMenuItem>(vorn_test::solidImage(CGSizeMake(32, 32), colour.get()).get());
            item->setIdentifier(NSString::stringWithUTF8String(name));
            item->setTooltip(NSString::stringWithUTF8String(std::string("Tip ") + name));
            item->setDelegate(&delegate);
            items->addObject(item.get());
        }
        // Passing the controller as the object limits the observer to this controller's
        // notifications. The window serves as the observer's identity, so one removal in the
        // destructor covers both registrations.
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            window.get(), [this](NSNotification*) { notifications.push_back("start"); },
            YJIIconMenuControllerDidStartTrackingNotification, controller.get());
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            window.get(), [this](NSNotification*) { notifications.push_back("end"); },
            YJIIconMenuControllerDidEndTrackingNotification, controller.get());
    }
    // The blocks capture this fixture, so they must be gone before its members are.
    ~IconMenu() override { NSNotificationCenter::defaultCenter()->removeObserver(window.get()); }

    YJIIconMenuItem* item(NSUInteger i) { return static_cast<YJIIconMenuItem*>(items->objectAtIndex(i)); }
    // Looks the view up afresh on every call, because an update may replace the item views; valid
    // only after the menu has been shown.
    YJIIconMenuItemView* itemView(NSUInteger i) {
        return static_cast<YJIIconMenuItemView*>(controller->iconMenuView()->imiViews()->objectAtIndex(i));
    }
    // The centre of an item view in the window, as script coordinates.
    std::string itemAt(NSUInteger i, CGFloat dx = 0) {
        // Converting to a null view gives window coordinates, which is what the touch script
        // takes.
        const CGRect frame = itemView(i)->convertRect_toView(itemView(i)->bounds(), nullptr);
        char text[64];
        std::snprintf(text, sizeof text, "%g %g", CGRectGetMidX(frame) + dx, CGRectGetMidY(frame));
        return text;
    }
    void show() {
        controller->setMenuItems(items.get());
        // The half point tests rounding. The rectangle ends at 150.5, so the strip runs from 160.5
        // to 192.5; widened to whole points that is 160 to 193, hence the height of 33 for images
        // 32 high.
        controller->setTargetRect_inView(CGRectMake(100, 100, 200, 50.5), target.get());
        controller->setMenuVisible(true);
        // Lets the fade-in finish, so that tests start from a fully opaque menu.
        host.advance(0.5);
    }

    // Declared before the delegate, whose initializer takes this pointer.
    Ref<YJIIconMenuController> controller = make<YJIIconMenuController>();
    Ref<UIView> target = make<UIView>(CGRectMake(0, 0, 700, 700));
    Ref<NSMutableArray> items = make<NSMutableArray>();
    TestItemDelegate delegate{controller.get()};
    Trace notifications;
};

TEST_F(IconMenu, ShowsTheAllowedItemsBelowTheTarget) {
    show();
    ASSERT_TRUE(controller->isMenuVisible());
    UIView* menu = controller->iconMenuView();
    EXPECT_EQ(menu->superview(), target.get());
    EXPECT_EQ(menu->alpha(), 1);
    // 3 × 32 + 2 × 10, centred on x 200, its top 10 below 150.5, on whole points.
    EXPECT_EQ(frameText(menu->frame()), "142,160 116x33");
    // The third item starts after two images and two gaps, 2 × (32 + 10) = 84. It keeps its height
    // of 32 although the strip is 33 high.
    EXPECT_EQ(frameText(itemView(2)->frame()), "84,0 32x32");
    // The alpha reads back with float precision, so a comparison with the double 0.9 would fail.
    EXPECT_EQ(itemView(0)->alpha(), 0.9f);

    // An item whose delegate says no is left out; one without a delegate always shows.
    TestItemDelegate refusing(controller.get());
    refusing.allowed = false;
    item(0)->setDelegate(&refusing);
    item(1)->setDelegate(nullptr);
    // Changing a delegate does not alter the strip by itself; the update asks the delegates again
    // and resizes it.
    controller->update();
    ASSERT_EQ(controller->activeMenuItems()->count(), 2u);
    EXPECT_EQ(controller->activeMenuItems()->objectAtIndex(0), item(1));
    // Two items need 32 + 10 + 32 = 74, and centring that on x 200 puts the left edge at 163.
    EXPECT_EQ(frameText(menu->frame()), "163,160 74x33");

    // Nothing allowed: the strip measures nothing.
    item(1)->setDelegate(&refusing);
    item(2)->setDelegate(&refusing);
    controller->update();
    EXPECT_EQ(controller->activeMenuItems()->count(), 0u);
    // The offered 500 by 500 has no influence on the result.
    EXPECT_EQ(menu->sizeThatFits(CGSizeMake(500, 500)).width, 0);
}

TEST_F(IconMenu, RefusesToShowWithoutATargetOnScreen) {
    testing::internal::CaptureStderr();
    controller->setMenuItems(items.get());
    // First refusal: no target has been set at all.
    controller->setMenuVisible(true);
    EXPECT_FALSE(controller->isMenuVisible());
    // Second refusal: a target is set, but it was never added to a window.
    Ref<UIView> offscreen = make<UIView>(CGRectMake(0, 0, 100, 100));
    controller->setTargetRect_inView(CGRectMake(0, 0, 10, 10), offscreen.get());
    controller->setMenuVisible(true);
    EXPECT_FALSE(controller->isMenuVisible());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Can't make visible because no target view was set."), std::string::npos) << log;
    EXPECT_NE(log.find("Can't make visible because target view is not onscreen."), std::string::npos) << log;

    // The constructor without a controller raises, while a null controller passed explicitly is
    // accepted until createIMIViews, which logs and returns.
    EXPECT_EQ(vorn_test::raisedExceptionName([] { (void)make<YJIIconMenuView>(CGRectZero); }), "KZUnusedImplementation");
    testing::internal::CaptureStderr();
    make<YJIIconMenuView>(CGRectZero, nullptr)->createIMIViews();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Need a controller to create menu item views."),
              std::string::npos);
}

// Guards against a fade-out that was overtaken by a new show still removing the menu when it ends.
TEST_F(IconMenu, FadesOutUnlessShownAgain) {
    show();
    UIView* menu = controller->iconMenuView();
    controller->setMenuVisible(false);
    // Stops halfway through the 0.1 second fade-out, so the menu is shown again while that
    // animation is running.
    host.advance(0.05);
    controller->setMenuVisible(true);
    host.advance(0.5);
    EXPECT_EQ(menu->superview(), target.get());
    EXPECT_EQ(menu->alpha(), 1);

    controller->setMenuVisible(false);
    // The menu counts as hidden as soon as the fade starts, though its view stays in the target
    // until the fade ends.
    EXPECT_FALSE(controller->isMenuVisible());
    host.advance(0.2);
    EXPECT_EQ(menu->superview(), nullptr);
}

TEST_F(IconMenu, APressSlidesPastTheHysteresisOnlyBeyondItsDistance) {
    show();
    // The items keep the default distance of 10, so the first slide lies exactly on the limit and
    // the second just past it.
    const struct {
        CGFloat slide;
        Trace trace;
    } cases[] = {
        {10, {"began a", "changed a", "ended a"}},
        {10.5, {"began a", "changed a overcame", "ended a overcame"}},
    };
    // Both cases press the same item of the same menu, so the second also shows that the first
    // left no state behind. The traces are cleared to keep the cases apart.
    for (const auto& c : cases) {
        delegate.trace.clear();
        notifications.clear();
        // The press needs 0.05 seconds to be recognised; 0.1 takes it safely past that, so "began"
        // comes before any movement.
        run("touch 1 began " + itemAt(0) + "\nadvance 0.1");
        EXPECT_TRUE(controller->isTracking());
        EXPECT_EQ(controller->activeIMIView(), itemView(0));
        // Pressed at the item's centre.
        EXPECT_EQ(frameText(CGRect{controller->fingerOffset(), CGSizeZero}), "0,0 0x0");
        // The tooltip floats above the item in the target view.
        YJIOverlayView* tooltip = itemView(0)->textOverlay();
        // Must stop the test on failure, as the lines below use the pointer.
        ASSERT_NE(tooltip, nullptr);
        EXPECT_EQ(tooltip->superview(), target.get());
        EXPECT_EQ(tooltip->text()->UTF8String(), "Tip a");
        run("touch 1 moved " + itemAt(0, c.slide));
        EXPECT_EQ(controller->overcameHysteresis(), c.slide > 10) << c.slide;
        // Lifts the finger where it already is, so the release adds no distance. The half second
        // lets the tooltip fade out and leave the target.
        run("touch 1 ended " + itemAt(0, c.slide) + "\nadvance 0.5");
        // "ended a overcame" holds only while the handler clears the flag after telling the
        // delegate.
        EXPECT_EQ(delegate.trace, c.trace) << c.slide;
        // One start and one end for the whole press; sliding posts nothing more.
        EXPECT_EQ(notifications, (Trace{"start", "end"}));
        EXPECT_FALSE(controller->isTracking());
        EXPECT_FALSE(controller->overcameHysteresis());
        EXPECT_EQ(tooltip->superview(), nullptr);
    }
}

// The second finger must be refused by the item view's own check, not by the touch never arriving.
TEST_F(IconMenu, OnePressAtATime) {
    show();
    // A view takes only one touch at a time by default, so without these two calls the second
    // finger might never reach its item and the test would prove nothing.
    target->setMultipleTouchEnabled(true);
    controller->iconMenuView()->setMultipleTouchEnabled(true);
    // The second finger rests for 0.1 seconds, long enough to be recognised if it were allowed to
    // begin.
    run("touch 1 began " + itemAt(0) + "\nadvance 0.1\ntouch 2 began " + itemAt(2) + "\nadvance 0.1");
    EXPECT_EQ(controller->activeIMIView(), itemView(0));
    // The refused finger lifts first and must not end the first one's press; the trace has no line
    // for item c.
    run("touch 2 ended " + itemAt(2) + "\ntouch 1 ended " + itemAt(0) + "\nadvance 0.1");
    EXPECT_EQ(delegate.trace, (Trace{"began a", "ended a"}));

    // With interaction off no press begins; an empty tooltip shows nothing.
    controller->setUserInteractionEnabled(false);
    EXPECT_FALSE(controller->isUserInteractionEnabled());
    run("touch 1 began " + itemAt(1) + "\nadvance 0.1\ntouch 1 ended " + itemAt(1));
    // The trace still holds only the earlier press, so the touch on item b went unheard.
    EXPECT_EQ(delegate.trace, (Trace{"began a", "ended a"}));
    controller->setUserInteractionEnabled(true);
    // The item view reads the text from the item at each press, so the menu need not be rebuilt.
    item(1)->setTooltip(NS(""));
    run("touch 1 began " + itemAt(1) + "\nadvance 0.1");
    EXPECT_TRUE(controller->isTracking());
    // The overlay is made only when there is text to show. Item b has had no earlier press that
    // began, so it has none.
    EXPECT_EQ(itemView(1)->textOverlay(), nullptr);
    run("touch 1 ended " + itemAt(1) + "\nadvance 0.5");
}

// Checks what each factory fills in, and that the hysteresis keeps its default.
TEST_F(IconMenu, StockItems) {
    const struct {
        Ref<YJIIconMenuItem> item;
        NSString* identifier;
        const char* tooltip;
    } cases[] = {
        {YJIIconMenuItem::arrangeIconMenuItem(), YJIIconMenuItemIdentifierArrange, "Move to back/front"},
        {YJIIconMenuItem::deleteIconMenuItem(), YJIIconMenuItemIdentifierDelete, "Delete"},
        {YJIIconMenuItem::duplicateIconMenuItem(), YJIIconMenuItemIdentifierDuplicate, "Duplicate"},
    };
    for (const auto& c : cases) {
        // Fails here if the image cannot be found by name, before its size is read.
        ASSERT_NE(c.item->image(), nullptr) << c.tooltip;
        EXPECT_EQ(frameText(CGRect{CGPointZero, c.item->image()->size()}), "0,0 32x32");
        EXPECT_TRUE(c.item->identifier()->isEqual(c.identifier));
        EXPECT_EQ(c.item->tooltip()->UTF8String(), c.tooltip);
        EXPECT_EQ(c.item->hysteresisDistance(), 10);
    }
    // Two calls must give the same controller.
    EXPECT_EQ(YJIIconMenuController::sharedIconMenuController(), YJIIconMenuController::sharedIconMenuController());
}

// The stock items under a target, the first pressed with its tooltip up.
class IconMenuPictures : public IconMenu, public testing::WithParamInterface<CGFloat> {
protected:
    // The test parameter is the screen scale, handed down to the toolkit fixture.
    IconMenuPictures() : IconMenu(GetParam()) {}
};

TEST_P(IconMenuPictures, StockItemsWithATooltip) {
    target->setBackgroundColor(UIColor::colorWithWhite_alpha(0.9, 1).get());
    // Swaps the coloured items for the stock ones before show passes the list to the controller.
    // They have no delegate, so all three are offered.
    items->removeAllObjects();
    for (Ref<YJIIconMenuItem> item : {YJIIconMenuItem::arrangeIconMenuItem(), YJIIconMenuItem::deleteIconMenuItem(),
                                      YJIIconMenuItem::duplicateIconMenuItem()})
        items->addObject(item.get());
    show();
    // Half a second covers both recognising the press and bringing up the tooltip, and the finger
    // stays down while the picture is compared.
    run("touch 1 began " + itemAt(0) + "\nadvance 0.5");
    // Each scale has its own reference picture.
    expectToolkitGolden(GetParam() == 1 ? "icon-menu" : "icon-menu@2x");
    // The tooltip's fade ends before the test does: a running animation holds its view.
    run("touch 1 ended " + itemAt(0) + "\nadvance 0.5");
}

INSTANTIATE_TEST_SUITE_P(Scales, IconMenuPictures, testing::Values(1.0, 2.0));

}  // namespace
