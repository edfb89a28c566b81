// The dates tab and its repeat editor as they float over the split view: dates far enough ahead
// that they read the same on every day the test runs.
#include <gtest/gtest.h>

#include "app/Classes/Editors/Action/ActionEditorDateTab.h"
#include "app/TestSupport/EditorFixture.h"
#include "foundation/TestSupport/DateTestSupport.h"
#include "model/TQMRepetitionRule.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UISegmentedControl.h"

namespace {

using vorn_test::EditorFixture;

// Sets up one action with fixed dates and a fortnightly rule, opens it in the shared editor and
// compares three pictures in turn: the dates tab, the repeat popover over it, and that popover
// after another repetition method is chosen. Each picture builds on the state left by the one
// before, so the steps cannot be reordered.
class ActionEditorDatesPictureTest : public EditorFixture {};

TEST_F(ActionEditorDatesPictureTest, TheDatesTabAndTheRepeatEditorWithAndWithoutTheWeekdayRow) {
    // Comes before the parser, so that 09:30 and 17:00 are read and drawn in the same zone on
    // every machine.
    vorn_test::ScopedDefaultTimeZone utc("UTC");
    TQMTask* action = inboxTask("Water the garden");
    Ref<NSDateFormatter> parser = make<NSDateFormatter>();
    parser->setLocale(NSLocale::localeWithLocaleIdentifier(NS("en_US_POSIX")));
    parser->setDateFormat(NS("yyyy-MM-dd HH:mm"));
    action->setValue_forKey(parser->dateFromString(NS("2031-05-12 09:30")).get(), TQMDateToStartKey);
    action->setValue_forKey(parser->dateFromString(NS("2031-05-14 17:00")).get(), TQMDateDueKey);
    action->setRepetitionMethod(TQMRepetitionMethodFixed);
    action->setValue_forKey(NS("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR;WKST=MO"), TQMRepetitionRuleStringKey);
    settle();

    ActionEditor* editor = ActionEditor::sharedActionEditor();
    editor->setAction(action);
    editor->presentEditorAnimated(false);
    editor->selectEditorTabWithTag_animated(2, false);
    // The host's clock is moved on before each comparison, so that the picture is not taken at the
    // very moment of the change.
    host.advance(1);
    expectAppGolden("action-editor-dates-tab");

    auto* tab = cast<ActionEditorDateTab>(editor->editorTabWithTag(2));
    tab->showRepeatPopover(tab->repeatButton());
    host.advance(1);
    expectAppGolden("repeat-editor-weekdays");

    auto* navigation = cast<UINavigationController>(tab->repeatPopover()->contentViewController());
    UISegmentedControl* methods = cast<EditRepeatController>(navigation->topViewController())->methodSegments();
    // The method's value doubles as the segment's index, so the segments must stay in the order of
    // those values. Selecting in code sends no event, hence the explicit one next.
    methods->setSelectedSegmentIndex(TQMRepetitionMethodStartAfterCompletion);
    methods->sendActionsForControlEvents(UIControlEventValueChanged);
    host.advance(1);
    expectAppGolden("repeat-editor-start-after");
}

}  // namespace
