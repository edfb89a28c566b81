// The action editor in the desktop window under a private X display, opened from the inbox's
// first row: on the Dates tab a shortcut moves the start date, the due date's picker stores its
// default, and the repeat editor is set to every week on one day (its weekday row showing);
// on the Note tab a note is typed, in place and in full screen, and the tab left, which stores
// it; a new action is named with the mouse alone on the on-screen keyboard, whose Return saves
// it, and another typed and cancelled with Escape. Each step is played first by the headless
// host, then by xdotool in the SDL window; both runs tell the same state after each step, and
// ImageMagick's import of the window matches the headless picture.
#include <gtest/gtest.h>

#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/Classes/Editors/Action/ActionEditorDateTab.h"
#include "app/Classes/Editors/Action/ActionEditorNoteTab.h"
#include "app/Classes/Editors/Action/EditRepeatController.h"
#include "app/Classes/Editors/VornSegmentedControl.h"
#include "app/Classes/Editors/VornSegmentedControlButton.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Controllers/ActionCell.h"
#include "app/Controllers/OutlineController.h"
#include "app/TestSupport/DesktopAppRun.h"
#include "model/TQMTask.h"
#include "platform/UIKit/BarButtonView.h"
#include "platform/UIKit/KeyboardKeysView.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UINavigationBar.h"
#include "platform/UIKit/UISegmentedControl.h"
#include "ui-toolkit/TestSupport/ToolkitFixture.h"

namespace {

// The editor's frame just after it opens is not compared: its zoom (three delayed steps of 0.1 s)
// can end at another scale in the window than in the headless host; the next step's frame, with
// the editor at rest, is.
constexpr double ZoomNotCompared = 1.0;

using vorn_test::DesktopAppRun;
using vorn_test::DesktopStep;
using vorn_test::Names;

ActionCell* firstRow(DesktopAppRun& run) {
    auto* list = cast<OutlineController>(run.controller->contentViewController()->topViewController());
    UITableView* table = list ? list->tableView() : nullptr;
    if (!table)
        return nullptr;
    table->layoutIfNeeded();
    return cast<ActionCell>(table->cellForRowAtIndexPath(indexPathForRow_inSection(0, 0)));
}

ActionEditor* editor() { return cast<ActionEditor>(ItemEditor::currentItemEditor()); }

ActionEditorDateTab* datesTab() { return editor() ? cast<ActionEditorDateTab>(editor()->editorTabWithTag(2)) : nullptr; }

EditRepeatController* repeatEditor() {
    ActionEditorDateTab* tab = datesTab();
    auto* navigation = tab && tab->repeatPopover()
                           ? cast<UINavigationController>(tab->repeatPopover()->contentViewController())
                           : nullptr;
    return navigation ? cast<EditRepeatController>(navigation->topViewController()) : nullptr;
}

ActionEditorNoteTab* noteTab() { return editor() ? cast<ActionEditorNoteTab>(editor()->editorTabWithTag(3)) : nullptr; }

CGPoint centre(UIView* view) { return view ? vorn_test::centreInWindow(view) : CGPointZero; }

// The middle of a segment of a platform segmented control, whose segments share its width.
CGPoint segment(UISegmentedControl* control, NSUInteger index) {
    if (!control)
        return CGPointZero;
    const CGRect frame = control->convertRect_toView(control->bounds(), nullptr);
    const CGFloat width = frame.size.width / CGFloat(control->numberOfSegments());
    return CGPointMake(frame.origin.x + width * (CGFloat(index) + 0.5), CGRectGetMidY(frame));
}

std::string text(NSString* string) { return string ? string->UTF8String() : "-"; }

std::string valueOf(TQMTask* action, NSString* key) {
    Ref<NSObject> value = action->valueForKey(key);
    return value ? value->description()->UTF8String() : "-";
}

Names editorState(DesktopAppRun&) {
    ActionEditor* shown = editor();
    if (!shown)
        return {"no editor"};
    Names state = {"tab " + std::to_string(shown->selectedEditorTab()->tag())};
    auto* action = cast<TQMTask>(shown->content());
    for (NSString* key : {NS("name"), NS("dateToStart"), NS("dateDue"), NS("repetitionRuleString"),
                          NS("repetitionMethodString"), NS("plainTextNote")})
        state.push_back(std::string(key->UTF8String()) + " " + valueOf(action, key));
    return state;
}

Names datesState(DesktopAppRun& run) {
    Names state = editorState(run);
    if (ActionEditorDateTab* tab = datesTab(); tab && editor()->selectedEditorTab() == tab) {
        state.push_back("buttons " + text(tab->startDateButton()->currentValueTitle()) + " / " +
                        text(tab->dueDateButton()->currentValueTitle()) + " / " +
                        text(tab->repeatButton()->currentValueTitle()));
        state.push_back(std::string("date picker ") + (tab->currentDatePopover() ? "shown" : "hidden"));
    }
    if (EditRepeatController* repeat = repeatEditor())
        state.push_back("repeat editor: next start " + text(repeat->nextStartValue()->text()) + ", next due " +
                        text(repeat->nextDueValue()->text()) + ", weekday row " +
                        (repeat->weekdaySegments()->superview() && !repeat->weekdaySegments()->isHidden() &&
                                 repeat->weekdaySegments()->alpha() > 0
                             ? "shown"
                             : "hidden"));
    return state;
}

TEST(ActionEditorDesktop_Integration, TheDatesTabAndTheRepeatEditorInTheWindowMatchTheHeadlessRun) {
    vorn_test::YJIUseSourceTreeResources();
    const std::vector<DesktopStep> steps = {
        {"row", DesktopStep::Press, [](DesktopAppRun& run) { return centre(firstRow(run)->actionView()); }, 0.1, "",
         ZoomNotCompared},
        {"dates tab", DesktopStep::Press, [](DesktopAppRun&) { return vorn_test::editorTabButtonCentre(2); }},
        {"start +1 day", DesktopStep::Press,
         [](DesktopAppRun&) { return centre(datesTab()->startShortcutButton(ActionEditorDateUnitDay)); }},
        {"due date", DesktopStep::Press, [](DesktopAppRun&) { return centre(datesTab()->dueDateButton()); }},
        // Outside the picker's popover: on the Dates tab's own button.
        {"closing the picker", DesktopStep::Press, [](DesktopAppRun&) { return vorn_test::editorTabButtonCentre(2); }},
        {"repeat", DesktopStep::Press, [](DesktopAppRun&) { return centre(datesTab()->repeatButton()); }},
        {"every", DesktopStep::Press,
         [](DesktopAppRun&) { return segment(repeatEditor() ? repeatEditor()->methodSegments() : nullptr, 1); }},
        {"weeks", DesktopStep::Press,
         [](DesktopAppRun&) { return segment(repeatEditor() ? repeatEditor()->intervalTypeSegments() : nullptr, 2); }},
        {"second weekday", DesktopStep::Press,
         [](DesktopAppRun&) {
             return centre(repeatEditor() ? repeatEditor()->weekdaySegments()->segmentAtIndex(1) : nullptr);
         }},
        {"closing the repeat editor", DesktopStep::Press, [](DesktopAppRun&) { return vorn_test::editorTabButtonCentre(2); }},
    };
    const vorn_test::SteppedRun run =
        vorn_test::playStepsHeadlessAndInTheWindow("dates-desktop", steps, datesState, 3.0);
    ASSERT_EQ(run.states.size(), steps.size());
    SCOPED_TRACE(::testing::PrintToString(run.states));
    for (const Names& state : run.states)
        ASSERT_NE(state[1], "no editor") << state[0];
    EXPECT_EQ(run.states[1][1], "tab 2");
    EXPECT_NE(run.states[2][3], run.states[1][3]) << "the shortcut set the start date";
    EXPECT_NE(run.states[3][4], "dateDue -") << "the picker stored its default due date";
    EXPECT_EQ(run.states[3].back(), "date picker shown");
    EXPECT_EQ(run.states[4].back(), "date picker hidden");
    EXPECT_NE(run.states[8][5].find("FREQ=WEEKLY"), std::string::npos) << run.states[8][5];
    EXPECT_NE(run.states[8].back().find("weekday row shown"), std::string::npos) << run.states[8].back();
    EXPECT_EQ(run.states[9].back(), "date picker hidden") << "an outside tap closed the repeat editor";
    EXPECT_NE(run.states[9][8].find("every"), std::string::npos) << "the repeat button reads the rule: " << run.states[9][8];
}

TEST(ActionEditorDesktop_Integration, ANoteTypedInTheWindowIsStoredAsInTheHeadlessRun) {
    vorn_test::YJIUseSourceTreeResources();
    // While the note is edited its caret blinks, on the real clock in the window.
    constexpr double Caret = 0.01;
    const std::vector<DesktopStep> steps = {
        {"row", DesktopStep::Press, [](DesktopAppRun& run) { return centre(firstRow(run)->actionView()); }, 0.1, "",
         ZoomNotCompared},
        // The shared editor's note card draws an inner border on its first showing (the headless
        // run) that it no longer draws once the note has been in full screen and back (the
        // window's run, second): that much of the frame is let differ.
        {"note tab", DesktopStep::Press, [](DesktopAppRun&) { return vorn_test::editorTabButtonCentre(3); }, 0.1, "", 0.005},
        {"note tapped", DesktopStep::Press, [](DesktopAppRun&) { return centre(noteTab()->textView()); }, 0.1, "",
         Caret},
        {"typed", DesktopStep::Type, nullptr, 0, "Call back before noon", Caret},
        {"full screen", DesktopStep::Press, [](DesktopAppRun&) { return centre(noteTab()->enterFullScreenButton()); },
         0.1, "", Caret},
        {"typed in full screen", DesktopStep::Type, nullptr, 0, " today", Caret},
        {"full screen done", DesktopStep::Press,
         [](DesktopAppRun&) { return centre(noteTab()->fullScreenNavigationBar()->rightButtonView()); }},
        {"dates tab", DesktopStep::Press, [](DesktopAppRun&) { return vorn_test::editorTabButtonCentre(2); }},
    };
    const vorn_test::SteppedRun run = vorn_test::playStepsHeadlessAndInTheWindow("note-desktop", steps, editorState, 3.0);
    ASSERT_EQ(run.states.size(), steps.size());
    SCOPED_TRACE(::testing::PrintToString(run.states));
    EXPECT_EQ(run.states[1][1], "tab 3");
    EXPECT_EQ(run.states.back()[1], "tab 2");
    EXPECT_NE(run.states.back().back().find("Call back before noon today"), std::string::npos)
        << "leaving the tab stored the note: " << run.states.back().back();
}

// The middle of the on-screen keyboard's key of that name, in the window.
CGPoint keyboardKey(const char* name) {
    auto* keys = cast<KeyboardKeysView>(UIKeyboard::shared().view()->subviews()->lastObject());
    if (!keys)
        return CGPointZero;
    const CGRect key = keys->convertRect_toView(keys->frameOfKey(name), nullptr);
    return CGPointMake(CGRectGetMidX(key), CGRectGetMidY(key));
}

Names newActionState(DesktopAppRun& run) {
    Names state = {ItemEditor::currentItemEditor() ? "editor" : "no editor"};
    if (ActionEditor* shown = editor())
        state.push_back("name field " + text(shown->nameEditField()->text()));
    auto* inbox = cast<OutlineController>(run.controller->contentViewController()->topViewController());
    UITableView* table = inbox ? inbox->tableView() : nullptr;
    if (table) {
        table->layoutIfNeeded();
        Ref<NSArray> cells = table->visibleCells();
        for (const id& object : *cells)
            if (auto* row = cast<ActionCell>(object.get()))
                state.push_back("row " + valueOf(row->action(), NS("name")));
    }
    return state;
}

TEST(ActionEditorDesktop_Integration, ANewActionNamedWithTheOnScreenKeysIsSavedByReturnAndAnotherCancelledByEscape) {
    vorn_test::YJIUseSourceTreeResources();
    constexpr double Caret = 0.01;
    auto plus = [](DesktopAppRun& run) {
        auto* list = cast<OutlineController>(run.controller->contentViewController()->topViewController());
        return centre(list ? list->plusItem()->customView() : nullptr);
    };
    auto key = [](const char* name) {
        return DesktopStep{std::string("key ") + name, DesktopStep::Press,
                           [name](DesktopAppRun&) { return keyboardKey(name); }, 0.1, "", Caret};
    };
    const std::vector<DesktopStep> steps = {
        {"plus", DesktopStep::Press, plus, 0.1, "", ZoomNotCompared},
        key("shift"),
        key("g"),
        key("o"),
        key("123"),
        key("4"),
        key("return"),
        {"plus again", DesktopStep::Press, plus, 0.1, "", ZoomNotCompared},
        {"typed", DesktopStep::Type, nullptr, 0, "Sell the car", Caret},
        {"escape", DesktopStep::Key, nullptr, 0.1, "Escape"},
    };
    const vorn_test::SteppedRun run =
        vorn_test::playStepsHeadlessAndInTheWindow("new-action-keys", steps, newActionState, 3.0);
    ASSERT_EQ(run.states.size(), steps.size());
    SCOPED_TRACE(::testing::PrintToString(run.states));
    EXPECT_EQ(run.states[5][2], "name field Go4") << "the on-screen keys typed a capital and a digit";
    EXPECT_EQ(run.states[6][1], "no editor") << "the on-screen Return saved as Save does";
    EXPECT_NE(std::find(run.states[6].begin(), run.states[6].end(), "row Go4"), run.states[6].end());
    EXPECT_EQ(run.states[8][2], "name field Sell the car");
    EXPECT_EQ(run.states[9][1], "no editor") << "Escape closed the editor";
    EXPECT_EQ(std::find(run.states[9].begin(), run.states[9].end(), "row Sell the car"), run.states[9].end())
        << "Escape cancelled the new action";
}

}  // namespace
