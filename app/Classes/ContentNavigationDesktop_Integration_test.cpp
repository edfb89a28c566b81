// The content side's bar in the desktop window under a private X display: in portrait the
// sidebar button opens the sidebar popover, its gear button the gear menu beside it, taps
// outside close them one by one; a check box gives the undo item something to undo and a press
// held on it opens the undo popover; F6 turns the window on its side, where the sidebar shows beside
// the content. The same taps are played first by the headless host, where each lands on the
// control it means; xdotool then clicks the same points in the SDL window. After each step
// both runs tell the same state, and ImageMagick's import of the window matches the headless
// picture.
#include <gtest/gtest.h>

#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Controllers/ActionCell.h"
#include "app/Controllers/OutlineController.h"
#include "app/TestSupport/DesktopAppRun.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"
#include "ui-toolkit/Undo/YJIUndoBarButtonItem.h"

namespace {

using vorn_test::DesktopAppRun;
using vorn_test::Names;

VornContentViewController* content(DesktopAppRun& run) { return run.controller->contentViewController(); }

CGPoint firstCheckbox(DesktopAppRun& run) {
    auto* list = cast<OutlineController>(content(run)->topViewController());
    UITableView* table = list ? list->tableView() : nullptr;
    if (!table)
        return CGPointZero;
    table->layoutIfNeeded();
    auto* row = cast<ActionCell>(table->cellForRowAtIndexPath(indexPathForRow_inSection(0, 0)));
    return row ? vorn_test::centreInWindow(row->checkboxButton()) : CGPointZero;
}

constexpr CGPoint Outside = {560, 990};  // below the inbox's rows, outside both popovers

std::vector<vorn_test::DesktopStep> steps() {
    using vorn_test::DesktopStep;
    auto centre = [](UIView* (*view)(DesktopAppRun&)) {
        return [view](DesktopAppRun& run) { return vorn_test::centreInWindow(view(run)); };
    };
    return {
        {"sidebar button", DesktopStep::Press,
         centre([](DesktopAppRun& run) -> UIView* { return content(run)->sidebarPopoverButton(); })},
        {"gear button", DesktopStep::Press,
         centre([](DesktopAppRun& run) -> UIView* { return run.controller->_sidebarContainerViewController()->gearButton(); })},
        // A tap outside closes the gear menu, a second one the sidebar popover.
        {"outside", DesktopStep::Press, [](DesktopAppRun&) { return Outside; }},
        {"outside once more", DesktopStep::Press, [](DesktopAppRun&) { return Outside; }},
        {"check box", DesktopStep::Press, firstCheckbox},
        {"undo held", DesktopStep::Press,
         centre([](DesktopAppRun& run) -> UIView* { return content(run)->undoButtonItem()->button(); }), 1.0},
        {"outside again", DesktopStep::Press, [](DesktopAppRun&) { return Outside; }},
        {"turned", DesktopStep::Turn},
    };
}

Names stateOf(DesktopAppRun& run) {
    Names state = run.stacks();
    VornContentViewController* contentSide = content(run);
    YJIUndoBarButtonItem* undo = contentSide->undoButtonItem();
    const bool undoMenu = undo->buttonController() && undo->buttonController()->isMenuVisible();
    state.push_back(std::string("sidebar popover ") + (contentSide->isSidebarPopoverVisible() ? "shown" : "hidden"));
    state.push_back(std::string("gear menu ") + (contentSide->isGearMenuPopoverVisible() ? "shown" : "hidden"));
    state.push_back(std::string("undo menu ") + (undoMenu ? "shown" : "hidden"));
    state.push_back("orientation " + std::to_string(run.application->statusBarOrientation()));
    UIButton* sidebarButton = contentSide->sidebarPopoverButton();
    Ref<NSString> title = sidebarButton ? sidebarButton->titleForState(UIControlStateNormal) : nullptr;
    state.push_back("sidebar button " + (title ? title->UTF8String() : std::string("untitled")));
    UILabel* counter = run.controller->_sidebarContainerViewController()->inboxCountLabel();
    state.push_back("inbox counter " + (counter->text() ? counter->text()->UTF8String() : std::string("-")));
    return state;
}

TEST(ContentNavigationDesktop_Integration, PopoversUndoAndTurningInTheWindowMatchTheHeadlessRun) {
    vorn_test::YJIUseSourceTreeResources();
    const vorn_test::SteppedRun run =
        vorn_test::playStepsHeadlessAndInTheWindow("content-desktop", steps(), stateOf, 1.5);
    ASSERT_EQ(run.states.size(), steps().size());
    // The popovers' lines and the orientation's, before the sidebar button's and the inbox counter's.
    auto last = [&](size_t step, size_t count) {
        return Names(run.states[step].end() - long(count) - 2, run.states[step].end() - 2);
    };
    EXPECT_EQ(run.states[0][run.states[0].size() - 2], "sidebar button Vornix")
        << "the button names the sidebar's list from the start";
    EXPECT_EQ(last(0, 4), (Names{"sidebar popover shown", "gear menu hidden", "undo menu hidden", "orientation 1"}));
    EXPECT_EQ(last(1, 4), (Names{"sidebar popover shown", "gear menu shown", "undo menu hidden", "orientation 1"}))
        << "the gear menu shows beside the sidebar popover";
    EXPECT_EQ(last(2, 4), (Names{"sidebar popover shown", "gear menu hidden", "undo menu hidden", "orientation 1"}));
    EXPECT_EQ(last(3, 4)[0], "sidebar popover hidden");
    EXPECT_NE(run.states[4].back(), run.states[3].back()) << "the check box completed an inbox action";
    EXPECT_EQ(last(5, 4)[2], "undo menu shown") << ::testing::PrintToString(run.states);
    EXPECT_EQ(last(6, 4)[2], "undo menu hidden");
    EXPECT_EQ(last(7, 4), (Names{"sidebar popover hidden", "gear menu hidden", "undo menu hidden", "orientation 4"}))
        << "turned to the left, the sidebar shows beside the content";
}

}  // namespace
