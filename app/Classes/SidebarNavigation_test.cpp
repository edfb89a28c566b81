/*
 * Checks the sidebar's interior stack, its header and the passing on of outline updates, with the
 * container placed in a real sidebar. Test screens write the calls they receive into one shared
 * trace, which a test compares with the expected order. A test therefore first brings the stack to
 * a known state, clears the trace, makes its change and lets the host advance before it looks.
 * Other tests read frames, colours and selection straight from the container's views.
 */
#include "app/Classes/InteriorNavigationController.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/SidebarContentView.h"
#include "app/TestSupport/ShellViewsFixture.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UITableViewController.h"

namespace {

using vorn_test::TestTraceScreen;
using vorn_test::Trace;

// The colour's components and alpha, two decimals each.
std::string describe(UIColor* color) {
    std::string text;
    for (CGFloat component : color->CGColor()->components()) {
        char number[16];
        // The space goes before every number but the first. A grey of 0.35 with full alpha gives
        // "0.35 1.00", with no space at either end.
        std::snprintf(number, sizeof number, "%s%.2f", text.empty() ? "" : " ", component);
        text += number;
    }
    return text;
}

class SidebarNavigationTest : public vorn_test::ShellViewsFixture {
protected:
    // The container is declared further down, but members are initialised before this body runs,
    // so it can be used here.
    SidebarNavigationTest() {
        rotate("landscape-left");
        sidebar()->setContainer(container.get());
        sidebar()->setViewControllers(NSArray::arrayWithObject(container.get()).get());
        host.advance(0);
    }
    InteriorNavigationController* interior() { return container->interiorNavigationController(); }
    // Makes these screens the whole stack without animation. The trace is cleared only after the
    // host has advanced, so that the calls caused by the set-up do not show up in the test's own
    // trace.
    void stack(std::vector<Ref<TestTraceScreen>> screens) {
        std::vector<id> controllers(screens.begin(), screens.end());
        interior()->setViewControllers_animated(make<NSArray>(std::move(controllers)).get(), false);
        host.advance(1);
        trace.clear();
    }

    Ref<SidebarContainerViewController> container = make<SidebarContainerViewController>();
};

TEST_F(SidebarNavigationTest, InteriorTransitionsTellTheScreensAndUpdateTheAppearingList) {
    Ref<TestTraceScreen> a = screen("A"), b = screen("B"), c = screen("C");
    rotate("portrait");  // the content's sidebar button takes the appearing list's title
    // The digit that ends a trace entry is the animated flag. The outline update comes right after
    // willAppear and is not animated, even when the transition is. Only the old and the new top
    // screen are told: popping from A, B, C to the root leaves B without a call.
    const struct {
        const char* name;
        std::vector<Ref<TestTraceScreen>> before;
        std::function<void()> transition;
        Trace expected;
        std::vector<UIViewController*> after;
    } cases[] = {
        {"push",
         {a},
         [&] { interior()->pushViewController_animated(b.get(), true); },
         {"A willDisappear 1", "B willAppear 1", "B updateOutline 0", "A didDisappear 1", "B didAppear 1"},
         {a.get(), b.get()}},
        {"pop",
         {a, b},
         [&] { interior()->popViewControllerAnimated(false); },
         {"B willDisappear 0", "A willAppear 0", "A updateOutline 0", "B didDisappear 0", "A didAppear 0"},
         {a.get()}},
        {"pop to root",
         {a, b, c},
         [&] { interior()->popToRootViewControllerAnimated(true); },
         {"C willDisappear 1", "A willAppear 1", "A updateOutline 0", "C didDisappear 1", "A didAppear 1"},
         {a.get()}},
        // Always animated, whatever the caller asks.
        {"pop to a screen",
         {a, b, c},
         [&] { interior()->popToViewController_animated(b.get(), false); },
         {"C willDisappear 1", "B willAppear 1", "B updateOutline 0", "C didDisappear 1", "B didAppear 1"},
         {a.get(), b.get()}},
        {"set",
         {a},
         [&] {
             // Both screens are new to the stack, but only C, the new top, gets appearance calls;
             // B lies covered beneath it.
             interior()->setViewControllers_animated(NSArray::arrayWithObjects({b.get(), c.get()}).get(), false);
         },
         {"A willDisappear 0", "C willAppear 0", "C updateOutline 0", "A didDisappear 0", "C didAppear 0"},
         {b.get(), c.get()}},
        {"pop to root at the root",
         {a},
         [&] { EXPECT_EQ(interior()->popToRootViewControllerAnimated(true)->count(), 0u); },
         {},
         {a.get()}},
        {"pop the only screen",
         {a},
         [&] { EXPECT_EQ(interior()->popViewControllerAnimated(true), nullptr); },
         {},
         {a.get()}},
    };
    // The cases share the three screens and one container, so each starts by replacing the stack
    // the last one left.
    for (const auto& c : cases) {
        stack(c.before);
        // A marker title: if it is still there afterwards, no list has appeared.
        content()->updateSidebarPopoverButtonWithTitle(NS("before"));
        // Read before the transition, which changes what the stack gives as its top screen.
        Ref<UIViewController> oldTop = interior()->topViewController();
        c.transition();
        host.advance(1);
        EXPECT_EQ(trace, c.expected) << c.name;
        std::vector<UIViewController*> after;
        // The array is held in a local so that it lives through the loop; looping over a
        // dereferenced temporary would leave it dangling.
        Ref<NSArray> stackAfter = interior()->viewControllers();
        for (const id& controller : *stackAfter)
            after.push_back(cast<UIViewController>(controller.get()));
        EXPECT_EQ(after, c.after) << c.name;
        Ref<NSString> title = content()->sidebarPopoverButton()->titleForState(UIControlStateNormal);
        // A case that expects no calls must leave the marker in place; otherwise the button
        // carries the title of the new top screen.
        const std::string expectedTitle =
            c.expected.empty() ? "before" : interior()->topViewController()->title()->UTF8String();
        EXPECT_EQ(title->UTF8String(), expectedTitle) << c.name;
        // A screen that was popped or replaced must have its view taken out of the hierarchy. A
        // push is left out because its old top stays on the stack, and cases that keep their top
        // have nothing to check.
        if (oldTop != interior()->topViewController() && std::string(c.name) != "push")
            EXPECT_EQ(oldTop->view()->superview(), nullptr) << c.name;
    }
}

TEST_F(SidebarNavigationTest, HeaderLaysOutTheInboxButtonAndTheInteriorStackBelowIt) {
    EXPECT_TRUE(CGRectEqualToRect(container->headerView()->frame(), CGRectMake(0, 0, 320, 100)));
    const CGRect inbox = container->inboxButton()->frame();
    // In the 320-point header this leaves 8 points on the right, the same margin the quick entry
    // button has on the left. Both buttons begin 3 points above the header's top edge.
    EXPECT_EQ(CGRectGetMaxX(inbox), 312);
    EXPECT_EQ(inbox.origin.y, -3);
    EXPECT_TRUE(CGPointEqualToPoint(container->quickEntryButton()->frame().origin, CGPointMake(8, -3)));
    EXPECT_EQ(container->inboxLabel()->frame().origin.y, 17);
    EXPECT_EQ(container->inboxCountLabel()->frame().origin.y, CGRectGetMaxY(container->inboxLabel()->frame()) + 12);
    EXPECT_EQ(container->inboxItem()->frame().origin.y, container->inboxCountLabel()->frame().origin.y - 20);
    const CGRect bounds = container->view()->bounds();
    EXPECT_TRUE(CGRectEqualToRect(interior()->view()->frame(),
                                  CGRectMake(0, 100, bounds.size.width, bounds.size.height - 100)));
    // Setting the frame only asks for layout, so the host must advance before the stack's frame is
    // read. Of the 500 points the header keeps 100, which leaves 400.
    container->view()->setFrame(CGRectMake(0, 0, 320, 500));
    host.advance(0);
    EXPECT_TRUE(CGRectEqualToRect(interior()->view()->frame(), CGRectMake(0, 100, 320, 400)));
    EXPECT_EQ(container->navigationItem()->rightBarButtonItem(), container->gearItem());
    EXPECT_EQ(container->gearItem()->customView(), container->gearButton());
}

TEST_F(SidebarNavigationTest, EmptyInboxShowsZeroWithoutTheBadgeInTheLabelsColours) {
    // No database is open: the count is 0.
    const struct {
        bool selected;
        const char* labelText;
        const char* labelShadow;
    } cases[] = {
        {false, "0.35 1.00", "1.00 0.65"},
        {true, "0.00 1.00", "0.80 0.65"},
    };
    for (const auto& c : cases) {
        container->setInboxButtonSelected(c.selected);
        EXPECT_EQ(container->inboxButtonSelected(), c.selected);
        EXPECT_TRUE(container->inboxCountLabel()->text()->isEqual(NS("0")));
        EXPECT_TRUE(container->inboxItem()->isHidden());
        // The label and the counter must change colours together.
        for (UILabel* label : {container->inboxLabel(), container->inboxCountLabel()}) {
            EXPECT_EQ(describe(label->textColor()), c.labelText) << c.selected;
            EXPECT_EQ(describe(label->shadowColor()), c.labelShadow) << c.selected;
            EXPECT_TRUE(CGSizeEqualToSize(label->shadowOffset(), CGSizeMake(0, 1)));
        }
    }
}

// A list whose table reports deselections.
class TestSidebarList : public UITableViewController {
public:
    NSInteger tableView_numberOfRowsInSection(UITableView*, NSInteger) override { return 3; }
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView*, NSIndexPath*) override {
        return make<UITableViewCell>(UITableViewCellStyleDefault, nullptr);
    }
    // Keeps the rows in the order they are reported, so that a missing or repeated call shows up
    // as well as a wrong row.
    void tableView_didDeselectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) override {
        deselected.push_back(row(indexPath));
    }
    std::vector<NSInteger> deselected;
};

TEST_F(SidebarNavigationTest, SelectingTheInboxClearsTheListSelectionAndTellsItsDelegate) {
    Ref<TestSidebarList> list = make<TestSidebarList>();
    // The test list takes the place of the home list, so it is the top screen whose selection the
    // container has to clear.
    interior()->setViewControllers_animated(NSArray::arrayWithObject(list.get()).get(), false);
    host.advance(0);
    list->tableView()->selectRowAtIndexPath_animated_scrollPosition(indexPathForRow_inSection(1, 0).get(), false,
                                                                    UITableViewScrollPositionNone);
    // Holding the old screen keeps its address from being reused, so the later comparison of
    // pointers really tells two screens apart.
    Ref<UIViewController> before = content()->topViewController();
    container->openInbox(container->inboxButton());
    EXPECT_TRUE(container->inboxButtonSelected());
    EXPECT_EQ(list->tableView()->indexPathForSelectedRow(), nullptr);
    // Exactly one report for row 1: the selection is not just dropped, the table's delegate hears
    // of it too.
    EXPECT_EQ(list->deselected, std::vector<NSInteger>{1});
    // The content area shows the inbox list, made by its registered name.
    EXPECT_NE(content()->topViewController(), before.get());
    EXPECT_EQ(content()->topViewController()->objectClass()->name(), "InboxController");
}

TEST_F(SidebarNavigationTest, NestedOutlineUpdateIsDropped) {
    // Calls the sidebar again from within the sidebar's own update. It records the call first, so
    // a nested update that got through would add a second entry to the trace.
    struct Reentering : TestTraceScreen {
        using TestTraceScreen::TestTraceScreen;
        void updateOutlineWithAnimation(bool animated) override {
            TestTraceScreen::updateOutlineWithAnimation(animated);
            // Null until the test sets it, so updates during the set-up do not call back.
            if (sidebar)
                sidebar->updateOutlineWithAnimation(animated);
        }
        VornSidebarViewController* sidebar = nullptr;
    };
    Ref<Reentering> list = make<Reentering>("L", traceStore);
    stack({list});
    // Set only once the stack is in place and its trace cleared.
    list->sidebar = sidebar();
    // The update travels from the sidebar through the container to the top screen, which calls the
    // sidebar a second time; that call must end there.
    sidebar()->updateOutlineWithAnimation(true);
    EXPECT_EQ(trace, Trace{"L updateOutline 1"});
    // The flag must be down again once the outer update returns, or later updates would be dropped
    // as nested ones.
    EXPECT_FALSE(sidebar()->isUpdateInProgress());
}

TEST_F(SidebarNavigationTest, InteriorStackIsAbsentUntilTheViewLoads) {
    Ref<SidebarContainerViewController> fresh = make<SidebarContainerViewController>();
    // Asking for the stack or the home list does not load the view; both simply give null.
    EXPECT_EQ(fresh->interiorNavigationController(), nullptr);
    EXPECT_EQ(fresh->homeController(), nullptr);
    // Asking for the view is what loads it, and the interior stack with it.
    fresh->view();
    ASSERT_NE(fresh->interiorNavigationController(), nullptr);
    // The home list is the interior stack's root.
    ASSERT_EQ(fresh->interiorNavigationController()->viewControllers()->count(), 1u);
    EXPECT_EQ(fresh->homeController(), fresh->interiorNavigationController()->topViewController());
    // UIViewController is a real class but not one of the registered restorable screens, so its
    // name gives null.
    EXPECT_EQ(SidebarContainerViewController::screenNamed(NS("UIViewController")), nullptr);
}

TEST_F(SidebarNavigationTest, BackButtonFitsItsTitleWithinTheInsetImage) {
    // A short title tests the lower bound and a very long one the upper: the width must stay
    // between 46 and 180 points, however long the text is.
    const struct {
        NSString* title;
    } cases[] = {{NS("Home")}, {NS("A very long title that does not fit in the button at all")}};
    for (const auto& c : cases) {
        Ref<UIButton> button = SidebarContainerViewController::customBackButtonWithTitle(c.title);
        const CGRect frame = button->frame();
        EXPECT_TRUE(CGPointEqualToPoint(frame.origin, CGPointZero));
        EXPECT_LE(frame.size.width, 157 + 23) << c.title->UTF8String();
        EXPECT_GE(frame.size.width, 23 + 13 + 10) << c.title->UTF8String();
        EXPECT_LE(frame.size.height, 31);
        // The pressed look needs a background image of its own state.
        EXPECT_NE(button->backgroundImageForState(UIControlStateHighlighted), nullptr);
    }
}

}  // namespace
