/*
 * Opens the menu from a real toolbar item and checks when the delegate is asked, what is kept or
 * dropped on closing, and where actions go. Option actions, the test responder and the
 * application's delegate write to one shared trace, so a single comparison shows both who was
 * called and in what order. Rows are chosen by calling the table callback directly, while the tap
 * outside is a scripted touch. The fixture discards the menu at the end, and a picture test covers
 * its look at two scales.
 */
#include "ui-toolkit/PopoverMenu/YJIMenuController.h"

#include <gtest/gtest.h>

#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableViewCell.h"
#include "platform/UIKit/UIToolbar.h"
#include "ui-toolkit/Popovers/YJIAppControllerBase.h"
#include "ui-toolkit/TestSupport/FrameText.h"
#include "ui-toolkit/TestSupport/SolidImage.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

using Trace = std::vector<std::string>;

// A responder that takes "testFirstResponderAction:" while it is first responder.
class TestMenuResponder : public UIView {
    VORN_DECLARE_CLASS(TestMenuResponder)
public:
    using UIView::UIView;
    // Not owned, and used without a null check, so a test must set it before the action is sent.
    Trace* trace = nullptr;
    // becomeFirstResponder depends on this; a plain view refuses.
    bool canBecomeFirstResponder() override { return true; }
    void firstAction(NSObject* sender) {
        // The sender is recorded as well, which lets a test check that the menu passes its class
        // object.
        trace->push_back(std::string("first responder from ") + (sender ? sender->description()->UTF8String() : "none"));
    }
};
VORN_DEFINE_CLASS(TestMenuResponder, UIView)

// The application's delegate, which takes "testDelegateAction:".
class TestMenuAppController : public YJIAppControllerBase {
    VORN_DECLARE_CLASS(TestMenuAppController)
public:
    Trace* trace = nullptr;
    void delegateAction(NSObject*) { trace->push_back("application delegate"); }
};
VORN_DEFINE_CLASS(TestMenuAppController, YJIAppControllerBase)

namespace {

using vorn_test::frameText;

// Runs during static initialization, so both selector names can be found before any test sends
// them.
[[maybe_unused]] const bool menuTestActionsRegistered =
    registerMethod<&TestMenuResponder::firstAction>(TestMenuResponder::classObject(), "testFirstResponderAction:") &&
    registerMethod<&TestMenuAppController::delegateAction>(TestMenuAppController::classObject(),
                                                           "testDelegateAction:");

class TestMenuDelegate : public YJIMenuControllerDelegate {
public:
    Ref<NSArray> options = NSArray::array();
    // Counts the calls, to tell an opening, which asks for rows, from a closing tap, which does
    // not.
    int asked = 0;
    Ref<NSArray> menuControllerOptions(YJIMenuController*) override {
        ++asked;
        return options;
    }
};

class PopoverMenu : public vorn_test::ToolkitFixture {
protected:
    // The test controller becomes the application's delegate before a menu opens, so popovers are
    // presented through it and actions without another taker can reach it.
    explicit PopoverMenu(CGFloat scale = 1) : ToolkitFixture(scale) {
        appController->trace = &trace;
        application->setDelegate(appController.get());
        window->addSubview(toolbar.get());
        toolbar->setItems(NSArray::arrayWithObject(item.get()).get());
        render();
    }
    // The popover is dismissed while the menu still has a pointer to it, since _discardMenu clears
    // that pointer. Discarding then breaks the loop through the navigation controller, so that the
    // menu can be destroyed.
    ~PopoverMenu() override {
        // The popover's navigation controller holds the menu while it is kept.
        if (menu->isMenuVisible())
            menu->menuPopoverController()->dismissPopoverAnimated(false);
        menu->_discardMenu();
        application->setDelegate(nullptr);
    }

    // The action records the menu's state at the moment it runs. For "Help" a plain "chose Help"
    // means the popover was closed and the options dropped; otherwise " while shown" or " with
    // options" would follow. Without withAction the option carries an empty action.
    Ref<YJIMenuOption> option(const char* title, UIColor* colour, bool withAction = true) {
        std::string name = title;
        return make<YJIMenuOption>(NSString::stringWithUTF8String(title),
                                   colour ? vorn_test::solidImage(CGSizeMake(24, 24), colour).get() : nullptr,
                                   withAction ? YJIMenuOption::Action([this, name] {
                                       trace.push_back("chose " + name + (menu->isMenuVisible() ? " while shown" : "") +
                                                       (menu->options() ? " with options" : ""));
                                   })
                                              : YJIMenuOption::Action());
    }
    // Calls the callback itself, so a test can also pass a row that the table does not have.
    void choose(NSInteger row) {
        auto* table = static_cast<UITableView*>(menu->view());
        menu->tableView_didSelectRowAtIndexPath(table, indexPathForRow_inSection(row, 0).get());
    }

    Trace trace;
    Ref<TestMenuAppController> appController = make<TestMenuAppController>();
    Ref<UIToolbar> toolbar = make<UIToolbar>(CGRectMake(0, 20, 768, 44));
    Ref<UIBarButtonItem> item = UIBarButtonItem::itemWithTitle_style_target_action(NS("Menu"), UIBarButtonItemStyleBordered, nullptr, "");
    // Declared before the menu, which points to it without holding it; members are destroyed in
    // reverse order, so the menu's own reference goes first.
    TestMenuDelegate delegate;
    Ref<YJIMenuController> menu = make<YJIMenuController>(&delegate);
};

TEST_F(PopoverMenu, OpensWithTheDelegatesOptionsAndASecondTapClosesIt) {
    delegate.options = NSArray::arrayWithObjects({option("Help", UIColor::redColor().get()),
                                                  option("Release Notes", nullptr)});
    menu->showMenuFromBarItem(item.get());
    ASSERT_TRUE(menu->isMenuVisible());
    EXPECT_EQ(delegate.asked, 1);
    // Shows that the popover was presented through the application controller and not directly
    // from the item.
    EXPECT_EQ(appController->visiblePopover(), menu->menuPopoverController());
    EXPECT_EQ(appController->visiblePopoverArrowDirections(), NSUInteger(UIPopoverArrowDirectionUp));
    auto* table = static_cast<UITableView*>(menu->view());
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    EXPECT_FALSE(table->isScrollEnabled());
    const CGSize content = menu->menuPopoverController()->popoverContentSize();
    // The popover is one point shorter than the table's content. With no rows, as checked at the
    // end, the height is 0 and not -1.
    EXPECT_EQ(content.height, table->contentSize().height - 1);
    EXPECT_EQ(content.width, 320);

    // The second call closes the menu. The delegate's count stays at 1 and the two options remain,
    // since this path does not discard anything.
    menu->showMenuFromBarItem(item.get());
    host.advance(0.5);
    EXPECT_FALSE(menu->isMenuVisible());
    EXPECT_EQ(delegate.asked, 1);
    EXPECT_EQ(menu->options()->count(), 2u);

    delegate.options = NSArray::array();
    // The kept controllers are used again, but the rows are asked for anew, so the empty array
    // replaces the two old options.
    menu->showMenuFromBarItem(item.get());
    EXPECT_TRUE(menu->isMenuVisible());
    EXPECT_EQ(delegate.asked, 2);
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    EXPECT_EQ(menu->menuPopoverController()->popoverContentSize().height, 0);
}

TEST_F(PopoverMenu, ChoosingARowClosesTheMenuBeforeItsActionRuns) {
    delegate.options = NSArray::arrayWithObjects(
        {option("Help", nullptr), option("Quiet", nullptr, false)});
    menu->showMenuFromBarItem(item.get());
    // Row 5 lies beyond the two rows, so no option is found and the menu stays open.
    choose(5);
    EXPECT_TRUE(menu->isMenuVisible());
    choose(0);
    EXPECT_EQ(trace, (Trace{"chose Help"}));
    EXPECT_EQ(menu->menuPopoverController(), nullptr);

    menu->showMenuFromBarItem(item.get());
    // "Quiet" has an empty action: the menu closes as for any chosen row, yet nothing is added to
    // the trace.
    choose(1);
    EXPECT_EQ(trace, (Trace{"chose Help"}));
    EXPECT_FALSE(menu->isMenuVisible());
    EXPECT_EQ(delegate.asked, 2);

    // A tap outside lets go of the menu, and the application controller of the popover.
    menu->showMenuFromBarItem(item.get());
    // Lets the opening animation finish before the touch outside arrives.
    host.advance(0.5);
    run("touch 1 began 400 900\ntouch 1 ended 400 900\nadvance 0.5");
    EXPECT_FALSE(menu->isMenuVisible());
    // Unlike a second tap on the button, this way of closing drops the options.
    EXPECT_EQ(menu->options(), nullptr);
    EXPECT_EQ(appController->visiblePopover(), nullptr);
}

// The title is the reuse identifier, so two rows with the title "Same" can be given each other's
// cells; the image has to be set anew for the row.
TEST_F(PopoverMenu, CellsShowTheirOwnOptionsImage) {
    Ref<YJIMenuOption> red = option("Same", UIColor::redColor().get());
    Ref<YJIMenuOption> blue = option("Same", UIColor::blueColor().get());
    delegate.options = NSArray::arrayWithObjects({red, blue});
    menu->showMenuFromBarItem(item.get());
    host.advance(0.5);
    auto* table = static_cast<UITableView*>(menu->view());
    Ref<UITableViewCell> first = menu->tableView_cellForRowAtIndexPath(table, indexPathForRow_inSection(0, 0).get());
    EXPECT_EQ(first->reuseIdentifier()->UTF8String(), "Same");
    EXPECT_EQ(first->imageView()->image(), red->image());
    EXPECT_EQ(frameText(first->imageView()->bounds()), "0,0 24x24");
    // Both rows share the reuse identifier; the second row's cell shows the blue image all the same.
    UITableViewCell* second = table->cellForRowAtIndexPath(indexPathForRow_inSection(1, 0).get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->reuseIdentifier()->UTF8String(), "Same");
    EXPECT_EQ(second->imageView()->image(), blue->image());
    EXPECT_EQ(second->textLabel()->text()->UTF8String(), "Same");
    // Section 1 has no options, so the table gets a plain cell without a reuse identifier instead
    // of a null one.
    Ref<UITableViewCell> outside = menu->tableView_cellForRowAtIndexPath(table, indexPathForRow_inSection(0, 1).get());
    EXPECT_EQ(outside->reuseIdentifier(), nullptr);
    EXPECT_EQ(menu->tableView_numberOfRowsInSection(table, 1), 0);
}

// The three options end in three different ways: taken by the first responder, taken by the
// application's delegate, and taken by nobody.
TEST_F(PopoverMenu, ResponderChainOptions) {
    Ref<TestMenuResponder> responder = make<TestMenuResponder>(CGRectMake(0, 100, 10, 10));
    responder->trace = &trace;
    window->addSubview(responder.get());
    ASSERT_TRUE(responder->becomeFirstResponder());
    Ref<YJIMenuOption> first = YJIMenuController::menuOptionWithFirstResponderSelector_title_image(
        "testFirstResponderAction:", NS("First"), nullptr);
    Ref<YJIMenuOption> delegateOnly = YJIMenuController::menuOptionWithFirstResponderSelector_title_image(
        "testDelegateAction:", NS("Delegate"), nullptr);
    Ref<YJIMenuOption> nobody = YJIMenuController::menuOptionWithFirstResponderSelector_title_image(
        "testNobodyAction:", NS("Nobody"), nullptr);
    EXPECT_EQ(first->title()->UTF8String(), "First");
    first->action()();
    delegateOnly->action()();
    // Only the third action is captured, so the text searched below comes from its log message.
    testing::internal::CaptureStderr();
    nobody->action()();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(trace, (Trace{"first responder from YJIMenuController", "application delegate"}));
    EXPECT_NE(log.find("No target found for menu action testNobodyAction:"), std::string::npos) << log;

    // Two null arguments select the constructor with a nib name and a bundle, which raises instead
    // of making a menu.
    EXPECT_EQ(vorn_test::raisedExceptionName([] { (void)make<YJIMenuController>(nullptr, nullptr); }), "KZUnusedImplementation");
}

// The menu open under its button, with icons and without.
class PopoverMenuPictures : public PopoverMenu, public testing::WithParamInterface<CGFloat> {
protected:
    PopoverMenuPictures() : PopoverMenu(GetParam()) {}
};

TEST_P(PopoverMenuPictures, OpenMenu) {
    delegate.options = NSArray::arrayWithObjects({option("Help", UIColor::redColor().get()),
                                                  option("Send Feedback", UIColor::blueColor().get()),
                                                  option("Release Notes", nullptr)});
    menu->showMenuFromBarItem(item.get());
    // Lets the opening animation finish, so that the picture shows the menu at rest.
    host.advance(1);
    expectToolkitGolden(GetParam() == 1 ? "popover-menu" : "popover-menu@2x");
}

// Runs the picture test at scales 1 and 2, which have a stored picture each.
INSTANTIATE_TEST_SUITE_P(Scales, PopoverMenuPictures, testing::Values(1.0, 2.0));

}  // namespace
