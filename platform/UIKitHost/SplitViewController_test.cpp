// A split view as the window's root: its frames in both orientations, and what the delegate and
// both children hear as it turns both ways, with the master's popover up and without.
#include <gtest/gtest.h>

#include "platform/UIKit/TestSupport/ObservedController.h"
#include "platform/UIKit/UISplitViewController.h"
#include "platform/UIKit/UIToolbar.h"
#include "platform/UIKitHost/TestSupport/PopoverTrace.h"

namespace {

using vorn_test::Trace;

// Puts the master's item into the detail's toolbar, as applications do.
class ToolbarSplitDelegate : public UISplitViewControllerDelegate {
public:
    // Both pointers are borrowed, so the trace and the toolbar must outlive this delegate. In the
    // fixture below the trace belongs to the base and the toolbar is declared ahead of the
    // delegate, which gives that order.
    ToolbarSplitDelegate(Trace* trace, UIToolbar* toolbar) : _trace(trace), _toolbar(toolbar) {}
    // The item handed over becomes the toolbar's whole content. A null popover only drops the "
    // with popover" suffix, so a trace shows whether one came along.
    void splitViewController_willHideViewController_withBarButtonItem_forPopoverController(
        UISplitViewController*, UIViewController*, UIBarButtonItem* item, UIPopoverController* popover) override {
        _trace->push_back(std::string("delegate willHide master") + (popover ? " with popover" : ""));
        _toolbar->setItems(NSArray::arrayWithObjects({item}).get());
    }
    // Emptying the toolbar here is what lets the landscape test find its items null after the
    // turn.
    void splitViewController_willShowViewController_invalidatingBarButtonItem(UISplitViewController*, UIViewController*,
                                                                             UIBarButtonItem*) override {
        _trace->push_back("delegate willShow master");
        _toolbar->setItems(nullptr);
    }
    void splitViewController_popoverController_willPresentViewController(UISplitViewController*, UIPopoverController*,
                                                                        UIViewController*) override {
        _trace->push_back("delegate willPresent master");
    }

private:
    Trace* _trace;
    UIToolbar* _toolbar;
};

// Builds a split view whose detail carries the toolbar the delegate fills, then puts it at the
// window's root in portrait. Each test therefore starts with the master hidden and one delegate
// entry already in the trace, which a test must take away before it compares anything later.
struct SplitView : vorn_test::PopoverFixture {
    SplitView() {
        toolbar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        detail->view()->addSubview(toolbar.get());
        split->setDelegate(&delegate);
        master->setContentSizeForViewInPopover(CGSizeMake(320, 600));
        split->setViewControllers(NSArray::arrayWithObjects({master, detail}).get());
        // Taking the trace empties it, so what the wiring above recorded is dropped and only
        // entries from the root being set and drawn remain.
        taken();
        window->setRootViewController(split.get());
        render();
    }
    // The window belongs to the base and outlives this struct's members. Taking the root away here
    // happens while the delegate, the toolbar and both children are still alive.
    ~SplitView() override { window->setRootViewController(nullptr); }
    // Gives a view's place in window coordinates as "x,y WxH", with fractions cut off towards
    // zero. A view in no window answers "not shown", which is how the tests tell that the master
    // is hidden.
    static std::string frame(UIView* view) {
        if (!view->window())
            return "not shown";
        const CGRect f = view->convertRect_toView(view->bounds(), nullptr);
        return std::to_string(int(f.origin.x)) + "," + std::to_string(int(f.origin.y)) + " " +
               std::to_string(int(f.size.width)) + "x" + std::to_string(int(f.size.height));
    }
    // Looks the item's place up at the moment of the tap. It needs portrait: in landscape the
    // split view has no master item to ask.
    void tapMasterItem() {
        const CGPoint at = centreInWindow(split->masterBarButtonItem()->barView());
        tap(at.x, at.y);
    }

    Ref<ObservedController> master = make<ObservedController>("master", &trace);
    Ref<ObservedController> detail = make<ObservedController>("detail", &trace);
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 0, 768, 44));
    // Its initializer reads the toolbar, so it has to stay declared after it.
    ToolbarSplitDelegate delegate{&trace, toolbar.get()};
    Ref<UISplitViewController> split = make<UISplitViewController>();
};

// In portrait the detail fills the 768 by 1024 window and the master belongs to no window at all.
TEST_F(SplitView, LandscapeShowsBothWithADividerAndPortraitHidesTheMaster) {
    EXPECT_EQ(taken(), Trace{"delegate willHide master with popover"});
    EXPECT_EQ(frame(detail->view()), "0,0 768x1024");
    EXPECT_EQ(frame(master->view()), "not shown");
    ASSERT_NE(split->masterBarButtonItem(), nullptr);
    // The item's view sitting in the toolbar shows that the delegate's call really placed it, not
    // merely that it was traced.
    EXPECT_EQ(split->masterBarButtonItem()->barView()->superview(), toolbar.get());
    // No swipe shows the master.
    split->setPresentsWithGesture(false);
    run("touch 1 began 5 500\nadvance 0.05\ntouch 1 moved 200 500\nadvance 0.05\ntouch 1 ended 400 500\nadvance 1\n");
    EXPECT_FALSE(split->masterPopoverController()->isPopoverVisible());

    // The turned window is 1024 points wide: 320 for the master, 1 for the divider and 703 for the
    // detail, which therefore starts at 321.
    run("rotate landscape-left\nadvance 1\n");
    EXPECT_EQ(frame(master->view()), "0,0 320x768");
    EXPECT_EQ(frame(detail->view()), "321,0 703x768");
    EXPECT_EQ(split->masterBarButtonItem(), nullptr);
    EXPECT_EQ(toolbar->items(), nullptr);
}

TEST_F(SplitView, TurningBothWaysTellsTheDelegateFirstAndBothChildrenWithThePopoverUpOrNot) {
    // Drops the entry left by the fixture's set-up, so the next comparison holds the popover's
    // presentation alone.
    taken();
    tapMasterItem();
    EXPECT_EQ(taken(), (Trace{"delegate willPresent master", "master willAppear animated", "master didAppear animated"}));
    ASSERT_TRUE(split->masterPopoverController()->isPopoverVisible());
    EXPECT_EQ(split->masterPopoverController()->popoverArrowDirection(), UIPopoverArrowDirectionUp);

    // The turns run in this order, each from where the one before ended: portrait with the popover
    // up, landscape-left, portrait, landscape-right. Reordering them changes the expected "from"
    // values. In the entries 1 is portrait, 4 landscape-left and 3 landscape-right, and 0.4 is the
    // turn's duration in seconds.
    const struct {
        const char* orientation;
        Trace expected;
    } turns[] = {
        {"landscape-left",  // with the master's popover up
         {"master willDisappear", "master didDisappear", "delegate willShow master", "master willAppear animated",
          "master willRotate 4 0.4", "detail willRotate 4 0.4", "master willAnimateRotation 4 0.4",
          "detail willAnimateRotation 4 0.4", "master didAppear animated", "master didRotate from 1",
          "detail didRotate from 1"}},
        {"portrait",
         {"delegate willHide master with popover", "master willDisappear animated", "master willRotate 1 0.4",
          "detail willRotate 1 0.4", "master willAnimateRotation 1 0.4", "detail willAnimateRotation 1 0.4",
          "master didDisappear animated", "master didRotate from 4", "detail didRotate from 4"}},
        {"landscape-right",  // the master hidden, told by the split view
         {"delegate willShow master", "master willAppear animated", "master willRotate 3 0.4", "detail willRotate 3 0.4",
          "master willAnimateRotation 3 0.4", "detail willAnimateRotation 3 0.4", "master didRotate from 1",
          "master didAppear animated", "detail didRotate from 1"}},
    };
    for (const auto& turn : turns) {
        // A full second outlasts the 0.4 second turn, so the "did" entries have arrived before the
        // trace is taken.
        run(std::string("rotate ") + turn.orientation + "\nadvance 1\n");
        EXPECT_EQ(taken(), turn.expected) << turn.orientation;
    }
    EXPECT_EQ(frame(master->view()), "0,0 320x768");
}

TEST_F(SplitView, ATapOutsideTheMastersPopoverPutsItAway) {
    tapMasterItem();
    // Throws away the presentation's entries, leaving just the dismissal to compare.
    taken();
    // The master asks for 320 by 600 points and its popover hangs from a 44-point toolbar at the
    // top, so a touch at y 900 falls below it.
    tap(600, 900);
    EXPECT_EQ(taken(), (Trace{"master willDisappear animated", "master didDisappear animated"}));
    EXPECT_FALSE(split->masterPopoverController()->isPopoverVisible());
    EXPECT_EQ(frame(master->view()), "not shown");
}

}  // namespace
