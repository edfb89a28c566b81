/*
 * Checks what the application controller does with an action sheet it remembers when it is asked
 * to present a popover. Each test shows a sheet, hands it to setVisibleActionSheet and presents
 * through the controller, then reads the visibility of both, the delegate's trace and what the
 * controller still remembers. Time moves only where a test calls host.advance, so the trace is
 * compared after half a second in which late callbacks can still arrive.
 */
#include "ui-toolkit/Popovers/YJIAppController.h"

#include <gtest/gtest.h>

#include "platform/UIKit/UIToolbar.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

// Notes what its sheet tells it, with the button index.
class SheetTrace : public UIActionSheetDelegate {
public:
    std::vector<std::string> trace;
    void actionSheet_clickedButtonAtIndex(UIActionSheet*, NSInteger index) override { note("clicked", index); }
    void actionSheet_willDismissWithButtonIndex(UIActionSheet*, NSInteger index) override { note("will", index); }
    void actionSheet_didDismissWithButtonIndex(UIActionSheet*, NSInteger index) override { note("did", index); }

private:
    // The inner parentheses make a std::string first; what + " " alone would try to add two
    // pointers. Index 2 with "will" gives "will 2".
    void note(const char* what, NSInteger index) { trace.push_back(what + (" " + std::to_string(index))); }
};

class AppControllerSheets : public vorn_test::ToolkitFixture {
protected:
    AppControllerSheets() {
        application->setDelegate(appController.get());
        window->addSubview(toolbar.get());
        toolbar->setItems(NSArray::arrayWithObject(item.get()).get());
        content->setContentSizeForViewInPopover(CGSizeMake(200, 100));
        render();
    }
    // appController is a member of this class and is released before the base fixture is torn
    // down, so the application must stop naming it as its delegate first.
    ~AppControllerSheets() override { application->setDelegate(nullptr); }

    // Delete, Share, Cancel: the cancel button is the last, index 2.
    Ref<UIActionSheet> makeSheet() {
        return make<UIActionSheet>(NS("Sheet"), &sheetDelegate, NS("Cancel"), NS("Delete"),
                                   NSArray::arrayWithObject(NS("Share")).get());
    }

    Ref<YJIAppController> appController = make<YJIAppController>();
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 20, 768, 44));
    // Serves only as an anchor for the popover: it has no target, and no test taps it.
    Ref<UIBarButtonItem> item =
        UIBarButtonItem::itemWithTitle_style_target_action(NS("Item"), UIBarButtonItemStyleBordered, nullptr, "");
    Ref<UIViewController> content = make<UIViewController>();
    // Declared after content because its initializer reads content, and members are built in the
    // order of declaration.
    Ref<UIPopoverController> popover = make<UIPopoverController>(content.get());
    SheetTrace sheetDelegate;
};

// Either way of presenting a popover first closes the remembered sheet, however it shows, with
// its cancel button.
TEST_F(AppControllerSheets, APopoverClosesTheSheetThatShows) {
    struct Case {
        const char* name;
        std::function<void(UIActionSheet*)> show;
        std::function<bool()> present;
    };
    const Case cases[] = {
        {"sheet in the window, popover from an item", [this](UIActionSheet* s) { s->showInView(window.get()); },
         [this] {
             return appController->presentPopover_fromBarButtonItem_permittedArrowDirections_animated(
                 popover.get(), item.get(), UIPopoverArrowDirectionUp, false);
         }},
        {"sheet from a rectangle, popover from a rectangle",
         [this](UIActionSheet* s) {
             s->showFromRect_inView_animated(CGRectMake(300, 300, 20, 20), window.get(), false);
         },
         [this] {
             return appController->presentPopover_fromRect_inView_permittedArrowDirections_animated(
                 popover.get(), CGRectMake(500, 600, 10, 10), window.get(), UIPopoverArrowDirectionAny, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The delegate is shared by the cases; without this the second one would also find the two
        // entries of the first.
        sheetDelegate.trace.clear();
        Ref<UIActionSheet> sheet = makeSheet();
        c.show(sheet.get());
        // Showing the sheet is not enough for these tests: the controller is told of it here, and
        // this is the sheet that it has to close.
        appController->setVisibleActionSheet(sheet.get());
        // Without this check a sheet that never showed would pass the test of being gone below.
        ASSERT_TRUE(sheet->isVisible());

        EXPECT_TRUE(c.present());
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_TRUE(popover->isPopoverVisible());
        EXPECT_EQ(appController->visibleActionSheet(), nullptr);
        host.advance(0.5);
        // Index 2 is Cancel. There is no "clicked 2", since the sheet is dismissed without a tap
        // on a button.
        EXPECT_EQ(sheetDelegate.trace, (std::vector<std::string>{"will 2", "did 2"}));
        // The same popover serves the next case, which has to start with it hidden.
        appController->dismissPopover_animated(popover.get(), false);
    }
}

// A sheet that has gone by itself is only forgotten.
TEST_F(AppControllerSheets, ASheetAlreadyGoneIsOnlyForgotten) {
    Ref<UIActionSheet> sheet = makeSheet();
    sheet->showInView(window.get());
    appController->setVisibleActionSheet(sheet.get());
    sheet->dismissWithClickedButtonIndex_animated(0, false);
    // Drops what the dismissal with index 0 wrote, so that any entry found later comes from
    // presenting the popover.
    sheetDelegate.trace.clear();

    EXPECT_TRUE(appController->presentPopover_fromRect_inView_permittedArrowDirections_animated(
        popover.get(), CGRectMake(500, 600, 10, 10), window.get(), UIPopoverArrowDirectionAny, false));
    // Gives a second dismissal, if one were started, the time to reach the trace before it is
    // expected to be empty.
    host.advance(0.5);
    EXPECT_TRUE(sheetDelegate.trace.empty());
    EXPECT_EQ(appController->visibleActionSheet(), nullptr);
    EXPECT_TRUE(popover->isPopoverVisible());
}

}  // namespace
