// The inbox in the desktop window under a private X display, clicked by xdotool: the sidebar's
// inbox button, the first row's check box, then the undo item of the toolbar. Each click is one
// frame of the window (ImageMagick's import) and one state: the stacks, the sidebar's inbox
// counter, the inbox's rows and what the transaction zips written since the start say of
// completions (Python's zipfile). The touches the desktop host handed over are played again by
// the headless host on the same package; it must tell the same states and draw the same frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Controllers/ActionCell.h"
#include "app/Controllers/InboxController.h"
#include "app/TestSupport/DesktopAppRun.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKitHost/TestSupport/DesktopSession.h"
#include "sync/TestSupport/XMLTestDocuments.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"
#include "ui-toolkit/Undo/YJIUndoBarButtonItem.h"

namespace {

using vorn_test::DesktopAppRun;
using vorn_test::Names;

std::string packagePath() { return AppController::localDataStorePath()->UTF8String(); }

ActionCell* firstRow(DesktopAppRun& run) {
    auto* inbox = cast<InboxController>(run.controller->contentViewController()->topViewController());
    if (!inbox || !inbox->tableView())
        return nullptr;
    inbox->tableView()->layoutIfNeeded();
    return cast<ActionCell>(inbox->tableView()->cellForRowAtIndexPath(indexPathForRow_inSection(0, 0)));
}

// Where the three clicks go, in the window turned on its side.
struct Targets {
    CGPoint inboxButton, checkbox, undo;
};

Targets targetsOf(DesktopAppRun& run) {
    Targets targets{};
    targets.inboxButton = vorn_test::centreInWindow(run.controller->_sidebarContainerViewController()->inboxButton());
    if (ActionCell* row = firstRow(run))
        targets.checkbox = vorn_test::centreInWindow(row->checkboxButton());
    targets.undo = vorn_test::centreInWindow(run.controller->contentViewController()->undoButtonItem()->button());
    return targets;
}

// What the zips after the first `skip` say of completions, the dates written as "date".
std::string completionsAfter(size_t skip) {
    std::vector<std::string> zips = xml_test::zipNames(packagePath());
    if (zips.size() <= skip)
        return "";
    std::string command = "python3 " VORNIX_SOURCE_DIR "/app/TestSupport/completion_oracle.py";
    for (size_t index = skip; index < zips.size(); ++index)
        command += " '" + packagePath() + "/" + zips[index] + "'";
    return std::regex_replace(vorn_test::commandOutput(command), std::regex("completed=[0-9][^\n]*"), "completed=date");
}

// The stacks, the sidebar's inbox counter, the inbox's rows with their check boxes, and what
// the zips written since the start say of completions.
Names stateOf(DesktopAppRun& run, size_t zipsAtStart) {
    Names state = run.stacks();
    SidebarContainerViewController* sidebar = run.controller->_sidebarContainerViewController();
    state.push_back(std::string("inbox counter ") +
                    (sidebar->inboxCountLabel()->text() ? sidebar->inboxCountLabel()->text()->UTF8String() : "-"));
    std::string rows = "rows:";
    if (auto* inbox = cast<InboxController>(run.controller->contentViewController()->topViewController())) {
        inbox->tableView()->layoutIfNeeded();
        Ref<NSArray> cells = inbox->tableView()->visibleCells();
        for (const id& object : *cells)
            if (auto* cell = cast<ActionCell>(object.get()))
                rows += std::string(" [") + (cell->checkboxButton()->isSelected() ? "x" : " ") + "] " +
                        cast<NSString>(cell->action()->valueForKey(NS("name")).get())->UTF8String();
    }
    state.push_back(rows);
    state.push_back("completions:\n" + completionsAfter(zipsAtStart));
    return state;
}

std::string click(const std::string& window, CGPoint point, const char* settle) {
    return " && xdotool mousemove --window " + window + " " + std::to_string(int(point.x)) + " " +
           std::to_string(int(point.y)) + " mousedown 1 sleep 0.1 mouseup 1 && sleep " + settle;
}

TEST(InboxDesktop_Integration, ACheckBoxClickedAndUndoneInTheWindowTellsAndDrawsWhatItsHeadlessReplayDoes) {
    vorn_test::YJIUseSourceTreeResources();
    vorn_test::TemporaryFolder container("inbox-desktop-home");
    vorn_test::ScopedEnvironment environment;
    environment.set("VORNIX_HOME", container.root().c_str());
    vorn_test::makePackageThroughFirstRun();
    if (HasFatalFailure())
        return;

    // Where the clicks go, from the package opened once on its side; that package is kept, for
    // the replay to start from the same one.
    Targets targets;
    {
        DesktopAppRun run;
        HeadlessHost host(&run.bridge, 1000);
        run.openHeadless(host, true);
        targets = targetsOf(run);
    }
    ASSERT_GT(targets.checkbox.x, 0) << "the inbox's first row is an action";
    vorn_test::TemporaryFolder kept("inbox-desktop-kept");
    vorn_test::copyContainer(container.root(), kept.root());

    vorn_test::TemporaryFolder frames("inbox-desktop-frames");
    std::vector<Names> desktopStates;
    std::vector<size_t> touchesAtFrames;
    std::vector<HostEvent> touches;
    {
        DesktopAppRun run;
        const size_t zipsAtStart = xml_test::zipNames(packagePath()).size();
        vorn_test::DesktopFrames marks(frames.root(), [&](size_t) {
            desktopStates.push_back(stateOf(run, zipsAtStart));
            touchesAtFrames.push_back(run.bridge.touches.size());
        });
        vorn_test::DesktopSession session("inbox-desktop");
        ASSERT_TRUE(session.started()) << session.problem();
        vorn_test::sendLaunch(&run.bridge);
        session.playShell(
            &run.bridge,
            [&](const std::string& window) {
                // A second between the completion and the undo: transaction names carry their
                // date to the second.
                return "WINDOW=" + window + "; " + vorn_test::landscapeWindowScript(window) +
                       click(window, targets.inboxButton, "2") + marks.take() +
                       click(window, targets.checkbox, "2.5") + marks.take() + click(window, targets.undo, "2.5") +
                       marks.take();
            },
            [&] {
                vorn_test::DesktopSession::runFor(&run.bridge, 30, [&] { return run.opened(); });
                run.bridge.touches.clear();
            });
        EXPECT_EQ(marks.seen(), 3u) << "every frame was taken";
        touches = run.bridge.touches;
    }
    ASSERT_EQ(desktopStates.size(), 3u);
    // The action is completed, which takes it from the remaining actions the inbox shows, and
    // back again; each change is one transaction and moves the inbox counter.
    auto line = [&](size_t frame, size_t fromEnd) { return desktopStates[frame][desktopStates[frame].size() - fromEnd]; };
    EXPECT_EQ(line(0, 1), "completions:\n");
    EXPECT_NE(line(1, 1).find(" update completed=date\n"), std::string::npos) << line(1, 1);
    EXPECT_NE(line(2, 1).find(" update completed=-\n"), std::string::npos) << line(2, 1);
    EXPECT_EQ(line(0, 2).rfind("rows: [ ] ", 0), 0u) << line(0, 2);
    EXPECT_LT(line(1, 2).size(), line(0, 2).size()) << "the completed action left the list: " << line(1, 2);
    EXPECT_EQ(line(2, 2), line(0, 2)) << "the undo brought it back";
    EXPECT_NE(line(1, 3), line(0, 3)) << "the inbox counter follows the completion";
    EXPECT_EQ(line(2, 3), line(0, 3)) << "and the undo";

    // The replay, on the package as it was, from the moment of the day the desktop run had.
    vorn_test::copyContainer(kept.root(), container.root());
    std::vector<Names> headlessStates;
    {
        DesktopAppRun run;
        HeadlessHost host(&run.bridge, NSDate::date()->timeIntervalSinceReferenceDate());
        run.openHeadless(host, true);
        const size_t zipsAtStart = xml_test::zipNames(packagePath()).size();
        vorn_test::replayInPieces(host, touches, touchesAtFrames, 2.5, [&](size_t frame) {
            headlessStates.push_back(stateOf(run, zipsAtStart));
            vorn_test::expectSameFrame(frames.path("frame-" + std::to_string(frame) + ".png"),
                                       host.renderWindow().get(), "frame " + std::to_string(frame));
        });
    }
    EXPECT_EQ(headlessStates, desktopStates);
}

}  // namespace
