// How popovers, split views, sheets and alerts look: the split view in each orientation at
// scale 1 with what it shows above it, and at scale 2 the arrow's slopes and the divider's
// single point, where pixel alignment shows.
#include <gtest/gtest.h>

#include "platform/UIKit/UIActionSheet.h"
#include "platform/UIKit/UIAlertView.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKit/UISplitViewController.h"
#include "platform/UIKitHost/TestSupport/PopoverTrace.h"

namespace {

// A controller whose view is a coloured page with a heading.
class PageController : public UIViewController {
public:
    // Keeps the heading's pointer and not a copy of the text, so the string must outlive the
    // controller; the tests pass literals.
    PageController(const char* heading, UIColor* colour) : _heading(heading), _colour(colour) {}
    // Runs when the view is first asked for, which the fixture does while building. It must end in
    // setView, since that is what gives the controller its view.
    void loadView() override {
        auto page = make<UIView>(CGRectMake(0, 0, 320, 400));
        page->setBackgroundColor(_colour.get());
        auto label = make<UILabel>(CGRectMake(20, 60, 280, 30));
        label->setText(NSString::stringWithUTF8String(_heading).get());
        label->setBackgroundColor(UIColor::clearColor().get());
        page->addSubview(label.get());
        setView(page.get());
    }
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }

private:
    const char* _heading;
    Ref<UIColor> _colour;
};

// Keeps the toolbar in step with the split view: the item for the hidden master goes in when the
// master hides and out when it shows again. Both calls replace the whole list of items, so items
// that a test sets before a turn to landscape would be lost.
class ToolbarDelegate : public UISplitViewControllerDelegate {
public:
    explicit ToolbarDelegate(UIToolbar* toolbar) : _toolbar(toolbar) {}
    void splitViewController_willHideViewController_withBarButtonItem_forPopoverController(
        UISplitViewController*, UIViewController*, UIBarButtonItem* item, UIPopoverController*) override {
        _toolbar->setItems(NSArray::arrayWithObjects({item}).get());
    }
    void splitViewController_willShowViewController_invalidatingBarButtonItem(UISplitViewController*, UIViewController*,
                                                                             UIBarButtonItem*) override {
        _toolbar->setItems(nullptr);
    }

private:
    // Not owned. The fixture declares the toolbar before this delegate, so it is destroyed after
    // it.
    UIToolbar* _toolbar;
};

struct SplitGallery : vorn_test::PopoverFixture {
    explicit SplitGallery(CGFloat scale = 1) : PopoverFixture(scale) {
        master->setTitle(NS("Projects"));
        master->setContentSizeForViewInPopover(CGSizeMake(320, 400));
        toolbar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        detail->view()->addSubview(toolbar.get());
        // Set before the controllers and the root, so that the delegate is already there when the
        // master first hides in portrait and its item has to reach the toolbar.
        split->setDelegate(&delegate);
        split->setViewControllers(NSArray::arrayWithObjects({master, detail}).get());
        window->setRootViewController(split.get());
        render();
    }
    // The window belongs to the base class and outlives the members here. Letting go of the root
    // first keeps it from holding a split view whose delegate is already destroyed.
    ~SplitGallery() override { window->setRootViewController(nullptr); }

    Ref<PageController> master = make<PageController>("Projects", UIColor::colorWithWhite_alpha(0.93, 1).get());
    Ref<PageController> detail = make<PageController>("Call the plumber", UIColor::whiteColor().get());
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 0, 768, 44));
    // Built from the toolbar, so it must be declared after it. The split view comes last and is
    // therefore released first, ahead of the delegate it points to.
    ToolbarDelegate delegate{toolbar.get()};
    Ref<UISplitViewController> split = make<UISplitViewController>();
};

TEST_F(SplitGallery, PortraitWithTheMasterInItsPopoverLooksAsTheGolden) {
    // The constructor has already rendered, so the item has its view and the tap can be aimed at
    // its middle.
    const CGPoint at = centreInWindow(split->masterBarButtonItem()->barView());
    tap(at.x, at.y);
    // Stops the test before the image comparison if the tap opened nothing.
    ASSERT_TRUE(split->masterPopoverController()->isPopoverVisible());
    expectGolden("split-popover-portrait");
}

TEST_F(SplitGallery, LandscapeWithASheetFromAnItemUnderAnAlertLooksAsTheGolden) {
    run("rotate landscape-left\nadvance 1\n");
    auto item = UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemAction, nullptr, "");
    auto flexible = UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemFlexibleSpace, nullptr, "");
    // Set after the turn: showing the master empties the toolbar and would take these items away.
    // The render that follows gives the new item a view for the sheet to point at.
    toolbar->setItems(NSArray::arrayWithObjects({flexible, item}).get());
    render();
    auto sheet = make<UIActionSheet>(NS("Delete the project?"), nullptr, NS("Cancel"), NS("Delete"),
                                     NSArray::arrayWithObjects({NS("Archive")}).get());
    sheet->showFromBarButtonItem_animated(item.get(), false);
    auto alert = make<UIAlertView>(NS("Sync failed"), NS("The server could not be reached. Try again later."), nullptr,
                                   NS("Cancel"), NSArray::arrayWithObjects({NS("Retry")}).get());
    // Shown after the sheet, so that it stands above it in the image.
    alert->show();
    expectGolden("split-sheet-alert-landscape");
    // Both are closed without animation, the upper one first, so that neither is still up when the
    // fixture is torn down.
    alert->dismissWithClickedButtonIndex_animated(0, false);
    sheet->dismissWithClickedButtonIndex_animated(0, false);
}

// The same scene at two pixels to a point.
struct SplitGalleryAtScaleTwo : SplitGallery {
    SplitGalleryAtScaleTwo() : SplitGallery(2) {}
};

TEST_F(SplitGalleryAtScaleTwo, TheArrowAndTheDividerLookAsTheGolden) {
    run("rotate landscape-left\nadvance 1\n");
    auto popover = make<UIPopoverController>(make<PageController>("Due", UIColor::whiteColor().get()).get());
    popover->setPopoverContentSize(CGSizeMake(200, 120));
    // The rectangle is in the master view's coordinates. Left is the way the arrow points, so the
    // body stands to the right of the rectangle.
    popover->presentPopoverFromRect_inView_permittedArrowDirections_animated(
        CGRectMake(100, 300, 30, 30), master->view(), UIPopoverArrowDirectionLeft, false);
    expectGolden("popover-arrow-divider@2x");
    popover->dismissPopoverAnimated(false);
}

}  // namespace
