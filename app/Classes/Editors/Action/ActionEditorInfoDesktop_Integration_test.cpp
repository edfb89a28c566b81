// The action editor's Info tab in the desktop window under a private X display: the inbox's
// first action is opened, a context is found by typing its first letters, a project is created
// by typing its name, and Done closes the panel. Each step is played first by the headless
// host, then by xdotool in the SDL window; both runs tell the same state after each step, and
// the action's row that sqlite3 reads from the cache after Done is the same in both.
#include <gtest/gtest.h>

#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/Classes/Editors/Action/ActionEditorInfoTab.h"
#include "app/Classes/Editors/ToOneRelationshipController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Controllers/ActionCell.h"
#include "app/Controllers/OutlineController.h"
#include "app/TestSupport/DesktopAppRun.h"
#include "app/TestSupport/EditorsOracle.h"
#include "model/TQMContext.h"
#include "model/TQMTask.h"
#include "object-database/VYVDatabase.h"
#include "platform/UIKit/BarButtonView.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UINavigationBar.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UISearchBar.h"
#include "sync/XMLData/XMLDataStore.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

using vorn_test::DesktopAppRun;
using vorn_test::DesktopStep;
using vorn_test::Names;

// The zoom of a panel just opened may end at another scale in the window than headless.
constexpr double InfoZoomNotCompared = 1.0;
// While a search field has the keyboard its caret blinks, on the real clock in the window.
constexpr double Caret = 0.01;

ActionEditor* infoEditor() { return cast<ActionEditor>(ItemEditor::currentItemEditor()); }

ActionEditorInfoTab* infoTab() { return infoEditor() ? cast<ActionEditorInfoTab>(infoEditor()->editorTabWithTag(1)) : nullptr; }

ToOneRelationshipController* pickerIn(UIPopoverController* popover) {
    auto* navigation = popover ? cast<UINavigationController>(popover->contentViewController()) : nullptr;
    return navigation ? cast<ToOneRelationshipController>(navigation->topViewController()) : nullptr;
}

ToOneRelationshipController* openPicker() {
    ActionEditorInfoTab* tab = infoTab();
    if (!tab)
        return nullptr;
    if (ToOneRelationshipController* contexts = pickerIn(tab->contextPopover()))
        return contexts;
    return pickerIn(tab->projectPopover());
}

CGPoint centreOf(UIView* view) { return view ? vorn_test::centreInWindow(view) : CGPointZero; }

CGPoint pickerRow(NSInteger section) {
    ToOneRelationshipController* picker = openPicker();
    if (!picker)
        return CGPointZero;
    UITableView* table = picker->tableView();
    table->layoutIfNeeded();
    const CGRect row = table->convertRect_toView(table->rectForRowAtIndexPath(indexPathForRow_inSection(0, section).get()),
                                                 nullptr);
    return CGPointMake(CGRectGetMidX(row), CGRectGetMidY(row));
}

CGPoint firstInboxRow(DesktopAppRun& run) {
    auto* list = cast<OutlineController>(run.controller->contentViewController()->topViewController());
    UITableView* table = list ? list->tableView() : nullptr;
    if (!table)
        return CGPointZero;
    table->layoutIfNeeded();
    auto* cell = cast<ActionCell>(table->cellForRowAtIndexPath(indexPathForRow_inSection(0, 0)));
    return cell ? centreOf(cell->actionView()) : CGPointZero;
}

std::string valueText(NSObject* value) { return value ? value->description()->UTF8String() : "-"; }

// The name of the action the run opened, which the cache is asked for after Done.
std::string& openedAction() {
    static std::string name;
    return name;
}

Names infoState(DesktopAppRun& run) {
    ActionEditor* shown = infoEditor();
    if (!shown) {
        const std::string cache = run.controller->dataStore()->database()->connectedURL()->path()->UTF8String();
        return {"no editor", "cache " + vorn_test::editorsOracleLine({"task", cache, openedAction()})};
    }
    auto* action = cast<TQMTask>(shown->content());
    openedAction() = valueText(action->valueForKey(TQMNameKey).get());
    Names state = {"tab " + std::to_string(shown->selectedEditorTab()->tag()), "name " + openedAction(),
                   "context " + valueText(action->valueForKey(TQMContextKey).get()),
                   "parent " + valueText(action->parent() ? action->parent()->valueForKey(TQMNameKey).get() : nullptr)};
    if (ToOneRelationshipController* picker = openPicker()) {
        state.push_back("picker " + valueText(picker->title()) + ", typed " + valueText(picker->searchBar()->text()));
        state.push_back("matches " + std::to_string(picker->matches()->count()));
    }
    return state;
}

TEST(ActionEditorInfoDesktop_Integration, AContextFoundAndAProjectCreatedByTypingAreStoredAsInTheHeadlessRun) {
    vorn_test::YJIUseSourceTreeResources();
    const std::vector<DesktopStep> steps = {
        {"row", DesktopStep::Press, firstInboxRow, 0.1, "", InfoZoomNotCompared},
        // In the window the zoom's last step waits for the next input: a press on the tab
        // already shown lets it end before a popover is placed beside the panel.
        {"info tab", DesktopStep::Press, [](DesktopAppRun&) { return vorn_test::editorTabButtonCentre(1); }},
        {"context", DesktopStep::Press, [](DesktopAppRun&) { return centreOf(infoTab()->contextButton()); }},
        {"context search", DesktopStep::Press,
         [](DesktopAppRun&) { return centreOf(openPicker() ? openPicker()->searchBar() : nullptr); }, 0.1, "", Caret},
        {"context letters", DesktopStep::Type, nullptr, 0, "cal", Caret},
        {"context match", DesktopStep::Press, [](DesktopAppRun&) { return pickerRow(0); }},
        {"project", DesktopStep::Press, [](DesktopAppRun&) { return centreOf(infoTab()->projectButton()); }},
        {"project search", DesktopStep::Press,
         [](DesktopAppRun&) { return centreOf(openPicker() ? openPicker()->searchBar() : nullptr); }, 0.1, "", Caret},
        {"project name", DesktopStep::Type, nullptr, 0, "Garden shed", Caret},
        {"create project", DesktopStep::Press, [](DesktopAppRun&) { return pickerRow(1); }},
        {"done", DesktopStep::Press,
         [](DesktopAppRun&) { return centreOf(infoEditor() ? infoEditor()->navigationBar()->rightButtonView() : nullptr); }},
    };
    const vorn_test::SteppedRun run =
        vorn_test::playStepsHeadlessAndInTheWindow("info-desktop", steps, infoState, 3.0);
    ASSERT_EQ(run.states.size(), steps.size());
    SCOPED_TRACE(::testing::PrintToString(run.states));
    EXPECT_EQ(run.states[1][1], "tab 1");
    EXPECT_EQ(run.states[4].back(), "matches 1") << "the letters find one context";
    EXPECT_EQ(run.states[5][3], "context Calls");
    EXPECT_EQ(run.states[9][4], "parent Garden shed") << "the created project holds the action";
    EXPECT_EQ(run.states[10][1], "no editor");
    EXPECT_EQ(run.states[10][2], "cache " + openedAction() + "|0|0|Calls|Garden shed|active")
        << "the stored row, the same in both runs: in the new project, out of the inbox";
}

}  // namespace
