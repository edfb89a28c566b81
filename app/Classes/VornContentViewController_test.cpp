/*
 * Checks the content controller against a simulated device: what the screens are told during
 * transitions, how they fade, what the bar holds, and how the sidebar popover and gear menu open
 * and close. Test screens write their appearance and editing calls into a shared trace, which the
 * tests compare with the expected order. Time moves when a test calls host.advance, so a fade or a
 * delayed action can be looked at halfway. A typical test builds a stack, clears the trace, makes
 * one change, advances and then compares.
 */
#include "app/Classes/VornContentViewController.h"

#include <cmath>
#include <functional>

#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/InteriorNavigationController.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornToolbar.h"
#include "app/Settings/VornSettingsController.h"
#include "app/Sync/SetUpSyncManuallyController.h"
#include "app/TestSupport/ShellViewsFixture.h"
#include "platform/MessageUI/MFMailComposeViewController.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UINavigationController.h"
#include "ui-toolkit/Undo/YJIUndoBarButtonItem.h"

namespace {

using vorn_test::TestTraceScreen;
using vorn_test::Trace;

// Expects view controllers that have a title, since each is dereferenced without a check. The test
// screens get theirs from the name they are made with.
std::vector<std::string> titlesOf(NSArray* controllers) {
    std::vector<std::string> titles;
    for (const id& controller : *controllers)
        titles.push_back(cast<UIViewController>(controller.get())->title()->UTF8String());
    return titles;
}

// Adds to the shell fixture a sidebar with a list in it and a way to set up the content stack. The
// sidebar is not there from the start: tests that need the gear button, the sidebar list or a
// titled sidebar button call showSidebarContainer first.
class ContentNavigationTest : public vorn_test::ShellViewsFixture {
protected:
    // The sidebar as an open database shows it, with a list of its own in the interior stack.
    void showSidebarContainer() {
        container = make<SidebarContainerViewController>();
        sidebar()->setContainer(container.get());
        sidebar()->setViewControllers(NSArray::arrayWithObject(container.get()).get());
        // Asking for the view loads it before a list is pushed into the interior stack.
        container->view();
        // The list is a tracing screen named S, so that editing passed on to the sidebar shows up
        // in the same trace as the content screens.
        sidebarList = screen("S");
        container->interiorNavigationController()->pushViewController_animated(sidebarList.get(), false);
        host.advance(0);
    }
    // Screens A, B, C... on the content stack, bottom first, and a clean trace.
    void stack(std::vector<Ref<TestTraceScreen>> screens) {
        // The first screen becomes the root and replaces what an earlier case left behind. The
        // list must therefore hold at least one screen.
        content()->setRootViewController_animated(screens[0].get(), false);
        for (size_t i = 1; i < screens.size(); ++i)
            content()->pushViewController_animated(screens[i].get(), false);
        // A second is well past the 0.1 of a fade. Clearing the trace afterwards leaves just the
        // calls of the transition under test.
        host.advance(1);
        trace.clear();
    }
    // During an animation the view's alpha already has its final value. The presentation layer has
    // the value on screen at that moment, which is what a fade has to be judged by.
    float shownOpacity(UIViewController* controller) {
        return controller->view()->layer()->presentationLayer()->opacity();
    }
    UIToolbar* leftBar() { return content()->leftBar(); }
    std::vector<UIBarButtonItem*> leftItems() {
        std::vector<UIBarButtonItem*> items;
        Ref<NSArray> shown = leftBar()->items();
        for (const id& item : *shown)
            items.push_back(cast<UIBarButtonItem>(item.get()));
        return items;
    }
    // For items with a custom view, such as undo, Edit and the sidebar button; the view is used
    // without a check.
    static CGFloat widthOf(UIBarButtonItem* item) { return item->customView()->frame().size.width; }

    Ref<SidebarContainerViewController> container;
    Ref<TestTraceScreen> sidebarList;
};

// Runs one table of transitions through the same steps. The number in a trace entry is the
// animated flag the screen received, so "A willDisappear 1" means that A was told the change is
// animated.
TEST_F(ContentNavigationTest, EveryTransitionTellsTheScreensWithTheCallersFlag) {
    Ref<TestTraceScreen> a = screen("A"), b = screen("B"), c = screen("C"), d = screen("D");
    const struct {
        const char* name;
        std::vector<Ref<TestTraceScreen>> before;
        // Returns the popped screens, or null where the call under test returns nothing.
        std::function<Ref<NSArray>()> transition;
        Trace expected;
        std::vector<std::string> popped, after;
    } cases[] = {
        {"push animated",
         {a},
         [&] {
             // The leaving and the appearing screen take turns: both are told before the stack
             // changes and both after it. Had the platform reported as well, the trace would hold
             // extra entries.
             content()->pushViewController_animated(b.get(), true);
             return nullptr;
         },
         {"A willDisappear 1", "B willAppear 1", "A didDisappear 1", "B didAppear 1"},
         {},
         {"A", "B"}},
        {"push",
         {a},
         [&] {
             content()->pushViewController_animated(b.get(), false);
             return nullptr;
         },
         {"A willDisappear 0", "B willAppear 0", "A didDisappear 0", "B didAppear 0"},
         {},
         {"A", "B"}},
        {"pop animated",
         {a, b},
         [&] { return NSArray::arrayWithObject(content()->popViewControllerAnimated(true).get()); },
         {"B willDisappear 1", "A willAppear 1", "B didDisappear 1", "A didAppear 1"},
         {"B"},
         {"A"}},
        {"pop to root",
         {a, b, c},
         [&] { return content()->popToRootViewControllerAnimated(false); },
         {"C willDisappear 0", "A willAppear 0", "C didDisappear 0", "A didAppear 0"},
         {"B", "C"},
         {"A"}},
        {"pop to a screen",
         {a, b, c},
         [&] { return content()->popToViewController_animated(b.get(), false); },
         {"C willDisappear 0", "B willAppear 0", "C didDisappear 0", "B didAppear 0"},
         {"C"},
         {"A", "B"}},
        {"set root animated",
         {a, b},
         [&] {
             // B is told although A goes too. A lay hidden under it and does not appear or
             // disappear, so it must not show up in the trace.
             content()->setRootViewController_animated(d.get(), true);
             return nullptr;
         },
         {"B willDisappear 1", "D willAppear 1", "B didDisappear 1", "D didAppear 1"},
         {},
         {"D"}},
        // Nothing moves, so nothing is told.
        {"pop to root at the root",
         {a},
         [&] { return content()->popToRootViewControllerAnimated(true); },
         {},
         {},
         {"A"}},
        {"pop the only screen",
         {a},
         [&] {
             // A single screen gives null and not an array, so it is checked here, and an empty
             // array is returned for the comparison below.
             EXPECT_EQ(content()->popViewControllerAnimated(true), nullptr);
             return NSArray::array();
         },
         {},
         {},
         {"A"}},
        {"pop to a screen not in the stack",
         {a, b},
         [&] { return content()->popToViewController_animated(c.get(), true); },
         {},
         {},
         {"A", "B"}},
    };
    // The loop's c hides the screen of the same name. The cases above captured the screen, so
    // their transitions still mean it.
    for (const auto& c : cases) {
        stack(c.before);
        Ref<NSArray> popped = c.transition();
        host.advance(1);
        EXPECT_EQ(trace, c.expected) << c.name;
        // Null stands for a call without a result, and the popped list is then not compared.
        if (popped)
            EXPECT_EQ(titlesOf(popped.get()), c.popped) << c.name;
        EXPECT_EQ(titlesOf(content()->viewControllers().get()), c.after) << c.name;
        // A screen under a pushed one was left at alpha 0. When a pop brings it back it has to be
        // fully visible, or the user would see an empty area.
        EXPECT_EQ(content()->topViewController()->view()->alpha(), 1) << c.name;
    }
}

// Looks at both screens at three moments of a transition. One screen's opacity is the other's
// taken from 1, so a single list of values per case is enough.
TEST_F(ContentNavigationTest, ScreensCrossFadeOverATenthOfASecond) {
    Ref<TestTraceScreen> a = screen("A"), b = screen("B"), c = screen("C");
    const struct {
        const char* name;
        std::vector<Ref<TestTraceScreen>> before;
        std::function<void()> transition;
        // Plain pointers are enough here, as the screens declared above outlive the table.
        UIViewController* appearing;
        UIViewController* leaving;
        // The appearing screen's opacity at 0, 0.05 and 0.1 seconds; the leaving one's is 1 less.
        std::vector<float> appearingOpacity;
    } cases[] = {
        {"push animated",
         {a},
         [&] { content()->pushViewController_animated(b.get(), true); },
         b.get(),
         a.get(),
         {0, 0.5f, 1}},
        {"push at once",
         {a},
         [&] { content()->pushViewController_animated(b.get(), false); },
         b.get(),
         a.get(),
         {1, 1, 1}},
        {"pop to root, not animated, still fades",
         {a, b},
         [&] { content()->popToRootViewControllerAnimated(false); },
         a.get(),
         b.get(),
         {0, 0.5f, 1}},
        {"set root at once",
         {a},
         [&] { content()->setRootViewController_animated(c.get(), false); },
         c.get(),
         a.get(),
         {1, 1, 1}},
    };
    for (const auto& c : cases) {
        stack(c.before);
        c.transition();
        // The steps are 0, 0.05 and 0.05, which puts the samples at 0, 0.05 and 0.1 seconds: the
        // start, middle and end of the fade.
        for (size_t sample = 0; sample < 3; ++sample) {
            host.advance(sample == 0 ? 0 : 0.05);
            // The margin of 0.15 leaves room for the animation's curve. Halfway, values from 0.35
            // to 0.65 pass, while a screen that jumped straight to 1 would fail.
            EXPECT_NEAR(shownOpacity(c.appearing), c.appearingOpacity[sample], 0.15) << c.name << " sample " << sample;
            EXPECT_NEAR(shownOpacity(c.leaving), 1 - c.appearingOpacity[sample], 0.15)
                << c.name << " sample " << sample;
        }
    }
}

// Covers what the fade test cannot see: not just the controller's own alphas but also what a
// screen does while it appears must run without animation.
TEST_F(ContentNavigationTest, PushingAtOnceRunsWithViewAnimationsSwitchedOff) {
    Ref<TestTraceScreen> a = screen("A");
    stack({a});
    // Starts as true, so the test also fails if viewWillAppear is not called at all.
    bool animationsDuringAppearance = true;
    // The switch is back on by the time the push returns, so it has to be read from inside the
    // transition. This screen does so in viewWillAppear and then traces as usual.
    struct Watching : TestTraceScreen {
        using TestTraceScreen::TestTraceScreen;
        void viewWillAppear(bool animated) override {
            *seen = UIView::areAnimationsEnabled();
            TestTraceScreen::viewWillAppear(animated);
        }
        // Must be set before the screen is pushed, because viewWillAppear writes through it
        // without a check.
        bool* seen = nullptr;
    };
    Ref<Watching> b = make<Watching>("B", traceStore);
    b->seen = &animationsDuringAppearance;
    content()->pushViewController_animated(b.get(), false);
    EXPECT_FALSE(animationsDuringAppearance);
    // The switch applies to the whole application, so a push that left it off would stop later
    // animations elsewhere.
    EXPECT_TRUE(UIView::areAnimationsEnabled());
}

// Follows one left bar through a screen with an Edit button, a turn to landscape, a screen without
// the button and a screen of another class.
TEST_F(ContentNavigationTest, LeftBarHoldsUndoEditAndInPortraitTheSidebarButton) {
    showSidebarContainer();
    Ref<TestTraceScreen> a = screen("A");
    a->showsEdit = true;
    Ref<VornToolbar> toolbar = make<VornToolbar>(CGRectMake(0, 0, 200, 44));
    a->toolbar = toolbar.get();
    stack({a});
    // Asked for by the test, but these are the very items the layout uses, since each is made
    // once. That is why the lists below can compare pointers.
    UIBarButtonItem* undo = content()->undoButtonItem();
    UIBarButtonItem* edit = content()->customEditButtonItem();
    ASSERT_NE(content()->sidebarPopoverBarButtonItem(), nullptr);  // the device starts upright
    UIBarButtonItem* sidebarItem = content()->sidebarPopoverBarButtonItem();
    EXPECT_EQ(leftItems(), (std::vector<UIBarButtonItem*>{sidebarItem, undo, edit}));
    // 24 is the spacing counted for undo and Edit, and 8 the extra for the sidebar button. With
    // widths of 50, 50 and 64 the bar is 196 points wide.
    EXPECT_EQ(leftBar()->frame().size.width, widthOf(undo) + widthOf(edit) + 24 + widthOf(sidebarItem) + 8);
    EXPECT_EQ(a->navigationItem()->leftBarButtonItem()->customView(), leftBar());
    EXPECT_EQ(a->navigationItem()->rightBarButtonItem()->customView(), a->toolbar.get());
    EXPECT_NE(cast<VornToolbar>(a->toolbar.get())->backgroundImage(), nullptr);

    // Turning the device makes the split view show the sidebar again, and its delegate call clears
    // the item and lays the bar out anew.
    rotate("landscape-left");
    EXPECT_EQ(content()->sidebarPopoverBarButtonItem(), nullptr);
    EXPECT_EQ(leftItems(), (std::vector<UIBarButtonItem*>{undo, edit}));
    EXPECT_EQ(leftBar()->frame().size.width, widthOf(undo) + widthOf(edit) + 24);

    // Without an Edit button its width still counts.
    Ref<TestTraceScreen> b = screen("B");
    content()->setRootViewController_animated(b.get(), false);
    EXPECT_EQ(leftItems(), (std::vector<UIBarButtonItem*>{undo}));
    EXPECT_EQ(leftBar()->frame().size.width, widthOf(undo) + widthOf(edit) + 24);
    // There is still an item on the right, an empty one, because neither the screen nor the
    // controller has a toolbar.
    EXPECT_EQ(b->navigationItem()->rightBarButtonItem()->customView(), nullptr);

    // A screen of another kind keeps its own items.
    Ref<UIViewController> plain = make<UIViewController>();
    // The layout leaves this controller alone because it is not a VornViewController. A left item
    // here would mean that the class check had gone.
    content()->setRootViewController_animated(plain.get(), false);
    EXPECT_EQ(plain->navigationItem()->leftBarButtonItem(), nullptr);

    EXPECT_EQ(cast<YJIUndoBarButtonItem>(undo)->undoManager(), AppController::sharedUndoManager());
    EXPECT_EQ(cast<YJIUndoBarButtonItem>(undo)->undoBarButtonItemTarget(), app.get());
}

// Enters editing by the action and leaves it through the Done item itself, so the item's target
// and action are tested as well as its looks.
TEST_F(ContentNavigationTest, EditingShowsOnlyDoneAndDoneEndsEditingHereAndInTheSidebarList) {
    showSidebarContainer();
    Ref<TestTraceScreen> a = screen("A");
    a->showsEdit = true;
    stack({a});
    content()->toggleEditing(nullptr);
    EXPECT_TRUE(content()->isEditing());
    UIBarButtonItem* done = a->navigationItem()->rightBarButtonItem();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->systemItem(), UIBarButtonSystemItemDone);
    EXPECT_EQ(done->target(), content());
    EXPECT_EQ(a->navigationItem()->leftBarButtonItem(), nullptr);

    // Entering editing was traced too. Cleared here, the trace holds just what Done causes.
    trace.clear();
    // Sends the item's action to its target through the application, as a touch would, so a
    // selector that is not registered shows up here.
    UIApplication::sharedApplication()->sendAction_to_from_forEvent(done->action(), done->target(), done, nullptr);
    // The order is part of the check: the content screen ends editing before the sidebar's list.
    EXPECT_EQ(trace, (Trace{"A endEditing 1", "S endEditing 1"}));
    EXPECT_FALSE(content()->isEditing());
    // The left bar was taken off the screen during editing. The layout at the end of the change
    // has to put it back.
    EXPECT_EQ(a->navigationItem()->leftBarButtonItem()->customView(), leftBar());
}

// Retitles one button again and again, from short titles to a long one, and checks that the frame
// follows the title each time.
TEST_F(ContentNavigationTest, SidebarButtonIsAtLeast64PointsWideAfterItsFirstTitle) {
    showSidebarContainer();
    UIButton* button = content()->sidebarPopoverButton();
    ASSERT_NE(button, nullptr);
    for (NSString* title : {NS("A"), NS(""), NS("Projects"), NS("A rather long title for a sidebar list")}) {
        content()->updateSidebarPopoverButtonWithTitle(title);
        const CGRect frame = button->frame();
        EXPECT_GE(frame.size.width, 64) << title->UTF8String();
        // A text width is seldom whole, so this holds because the frame is rounded to whole
        // points.
        EXPECT_EQ(frame.size.width, std::floor(frame.size.width)) << title->UTF8String();
        EXPECT_EQ(frame.size.height, 30);
    }
    // The last title is the long one. Being wider than 64 shows that the minimum is a lower limit
    // and not a fixed width.
    EXPECT_GT(button->frame().size.width, 64);
}

// The same action opens and closes: the second call finds the popover visible and dismisses it.
TEST_F(ContentNavigationTest, SidebarPopoverOpensAndClosesFromTheSidebarButton) {
    showSidebarContainer();
    stack({screen("A")});
    content()->showSidebarPopover(nullptr);
    // The popover opens with an animation, so time has to pass before its state is read.
    host.advance(0.5);
    ASSERT_TRUE(content()->isSidebarPopoverVisible());
    EXPECT_EQ(content()->sidebarPopover()->contentViewController(), sidebar());
    // With no views let through, a touch on the bar beside the open popover closes it and presses
    // nothing.
    EXPECT_EQ(content()->sidebarPopover()->passthroughViews()->count(), 0u);
    content()->showSidebarPopover(nullptr);
    host.advance(0.5);
    EXPECT_FALSE(content()->isSidebarPopoverVisible());
}

// Starts in landscape, where the sidebar stands beside the content and the menu opens without a
// sidebar popover.
TEST_F(ContentNavigationTest, RotatingClosesTheGearMenuAndForgetsIt) {
    showSidebarContainer();
    rotate("landscape-left");
    content()->showGearMenu(container->gearButton());
    host.advance(0.5);
    ASSERT_TRUE(content()->isGearMenuPopoverVisible());
    auto* menu = cast<OptionPickerController>(content()->gearMenuPopover()->contentViewController());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->items()->count(), 5u);
    rotate("portrait");
    // Null, not merely hidden: after the rotation the controller must hold no menu that a later
    // visibility check could find.
    EXPECT_EQ(content()->gearMenuPopover(), nullptr);
}

// Follows a choice through its delays: the menu closes first, then the sidebar popover, and then
// the mail composer opens. Touches are ignored meanwhile, so that nothing else can be started in
// between.
TEST_F(ContentNavigationTest, ChoiceFromAGearMenuBesideTheSidebarPopoverRunsAfterBothHaveClosed) {
    if (VornContentViewController::systemIsEarlierThan51())
        GTEST_SKIP() << "the device profile is older than 5.1";
    // The setting belongs to the class and would carry over to other tests, so it is saved here
    // and put back at the end.
    const bool couldSendMail = MFMailComposeViewController::canSendMail();
    MFMailComposeViewController::setCanSendMail(true);
    showSidebarContainer();
    stack({screen("A")});
    content()->showSidebarPopover(nullptr);
    host.advance(0.5);
    ASSERT_TRUE(content()->isSidebarPopoverVisible());
    content()->showGearMenu(container->gearButton());
    host.advance(0.5);
    auto* menu = cast<OptionPickerController>(content()->gearMenuPopover()->contentViewController());
    ASSERT_NE(menu, nullptr);
    // Rows count from 0, so this is the third entry, the one that writes feedback mail.
    menu->tableView_didSelectRowAtIndexPath(menu->tableView(), indexPathForRow_inSection(2, 0).get());

    UIApplication* shared = UIApplication::sharedApplication();
    EXPECT_TRUE(shared->isIgnoringInteractionEvents());
    EXPECT_EQ(content()->gearMenuPopover(), nullptr);
    // The two steps of 0.2 seconds end at 0.4. At 0.25 one has passed, so touches are still held
    // and no composer is up; the further 0.2 makes 0.45, when the action has run.
    host.advance(0.25);
    EXPECT_TRUE(shared->isIgnoringInteractionEvents());
    EXPECT_EQ(content()->modalViewController(), nullptr);
    host.advance(0.2);
    EXPECT_FALSE(content()->isSidebarPopoverVisible());
    auto* composer = cast<MFMailComposeViewController>(content()->modalViewController());
    ASSERT_NE(composer, nullptr);
    ASSERT_EQ(composer->message().toRecipients.size(), 1u);
    EXPECT_TRUE(composer->message().toRecipients[0]->isEqual(NS("vornix@support.vornix.example")));
    EXPECT_TRUE(composer->message().subject->isEqual(NS("Vornix 1.0 (v1) Feedback")));
    host.advance(1);  // the composer's own presentation holds touches while it slides in
    EXPECT_FALSE(shared->isIgnoringInteractionEvents());
    // Cancelling has to take the composer off the screen as well, which the next lines check after
    // its animation.
    composer->cancelComposition();
    host.advance(1);
    EXPECT_EQ(content()->modalViewController(), nullptr);
    MFMailComposeViewController::setCanSendMail(couldSendMail);
}

}  // namespace

namespace {

// Runs in landscape, so the menu stands alone and a choice does not have to wait for a sidebar
// popover to close.
TEST_F(ContentNavigationTest, GearMenuOpensTheSettingsScreenAndTheSyncChooser) {
    showSidebarContainer();
    stack({screen("A")});
    rotate("landscape-left");
    const struct {
        NSInteger row;
        const char* screen;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        bool (*shows)(UIViewController*);
    } items[] = {
        {3, "Settings", [](UIViewController* top) { return cast<VornSettingsController>(top) != nullptr; }},
        {4, "sync chooser", [](UIViewController* top) { return cast<SetUpSyncManuallyController>(top) != nullptr; }},
    };
    for (const auto& item : items) {
        // The menu is opened anew for each entry, as choosing one closes it.
        content()->showGearMenu(container->gearButton());
        host.advance(0.5);
        ASSERT_TRUE(content()->isGearMenuPopoverVisible());
        auto* menu = cast<OptionPickerController>(content()->gearMenuPopover()->contentViewController());
        ASSERT_NE(menu, nullptr);
        menu->tableView_didSelectRowAtIndexPath(menu->tableView(), indexPathForRow_inSection(item.row, 0).get());
        host.advance(1);
        // Both screens arrive inside a navigation controller of their own, so the check looks at
        // its top screen.
        auto* navigation = cast<UINavigationController>(content()->modalViewController());
        ASSERT_NE(navigation, nullptr) << item.screen;
        EXPECT_EQ(navigation->modalPresentationStyle(), UIModalPresentationFormSheet);
        EXPECT_TRUE(item.shows(navigation->topViewController())) << item.screen;
        // Closed without animation, so that the next pass starts with no screen presented over the
        // content.
        content()->dismissModalViewControllerAnimated(false);
        host.advance(0.5);
    }
    // Ends with the device upright, as it was before the test turned it.
    rotate("portrait");
}

}  // namespace
