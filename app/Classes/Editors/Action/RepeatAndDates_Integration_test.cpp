// The dates tab and the repeat editor against outside oracles: every rule the editor writes as
// Python's icalendar and dateutil read it, the shortcuts across daylight-saving changes as
// Python's zoneinfo counts wall-clock days and months, and what a visit leaves in the cache as
// sqlite3 reads it.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "app/Classes/Editors/Action/ActionEditorDateTab.h"
#include "app/Classes/Editors/Action/EditRepeatController.h"
#include "app/Classes/Editors/Project/ProjectEditor.h"
#include "app/Classes/Editors/Project/ProjectEditorInfoTab.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/Editors/VornSegmentedControl.h"
#include "app/Classes/Editors/RepeatInspectorTextWell.h"
#include "app/TestSupport/EditorFixture.h"
#include "foundation/Preferences/TQPreference.h"
#include "foundation/TestSupport/DateTestSupport.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "model/TQMRepetitionRule.h"
#include "object-database/VYVDatabase.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UISegmentedControl.h"
#include "sync/XMLData/XMLDataStore.h"

namespace {

using vorn_test::EditorFixture;

// Used both as the process's default time zone and in every line sent to Python, so both sides
// count on the same clock. Its clocks change on the last Sundays of March and October.
constexpr const char* Zone = "Europe/Berlin";

class RepeatAndDates_Integration : public EditorFixture {
protected:
    void TearDown() override {
        // The rule test changes this preference for each case; restoring it here keeps the change
        // from reaching later tests, even when an assertion ends the test early.
        TQPreference::preferenceForKey(NS("FirstDayOfTheWeek"))->restoreDefaultValue();
        EditorFixture::TearDown();
    }
    static Ref<NSDate> local(const char* text) {
        // The fixed locale makes the pattern parse alike whatever the user's settings are. No time
        // zone is set, so the text is read in the default zone and a test must put its zone in
        // place before calling this.
        Ref<NSDateFormatter> parser = make<NSDateFormatter>();
        parser->setLocale(NSLocale::localeWithLocaleIdentifier(NS("en_US_POSIX")));
        parser->setDateFormat(NS("yyyy-MM-dd HH:mm"));
        return parser->dateFromString(NSString::stringWithUTF8String(text));
    }
    // Whole seconds as text, the same form the scripts print and parse.
    static std::string epoch(NSDate* date) {
        return std::to_string(static_cast<long long>(std::llround(date->timeIntervalSince1970())));
    }
};

// Each input line holds rule, method, base, now and zone. The vRecur call only has to accept the
// rule; if it raises, the script fails and so does the exit status check. Method 1 counts from the
// base date. The others count from today's date at the base's hour and minute: with a base at
// 17:00 and now at 14:20 on the 3rd, counting starts on the 3rd at 17:00. after() leaves out the
// start itself, so the answer is a real step forward.
const char* const RuleOracle = R"(
import sys
from datetime import datetime
from zoneinfo import ZoneInfo
from dateutil.rrule import rrulestr
from icalendar.prop import vRecur
for line in sys.stdin:
    rule, method, base, now, zone = line.strip().split('|')
    vRecur.from_ical(rule)
    z = ZoneInfo(zone)
    start = datetime.fromtimestamp(int(base), z)
    if method != '1':
        completed = datetime.fromtimestamp(int(now), z)
        start = completed.replace(hour=start.hour, minute=start.minute, second=0)
    print(int(rrulestr(rule, dtstart=start).after(start).timestamp()))
)";

// Drives the editor's controls once per case, collecting the rule it wrote and the next date it
// displays, then asks Python about all the cases in one run and compares the displayed texts.
TEST_F(RepeatAndDates_Integration, EveryRuleTheEditorWritesStepsAsDateutilSteps) {
    vorn_test::ScopedDefaultTimeZone berlin(Zone);
    // A weekly step from here ends on 2 April at 17:00, only 167 hours later, so adding fixed
    // seconds would miss by an hour.
    Ref<NSDate> base = local("2031-03-26 17:00");  // a Wednesday, days before the clocks go forward
    // The days are segment tags counted from 0 for Sunday, so {1, 5} is Monday and Friday, whereas
    // the preference counts from 1. An empty list leaves the weekday control untouched. The cases
    // at indexes 5 and 6 are also checked by position at the end of the test, so new ones belong
    // after them.
    const struct {
        int32_t method;
        NSInteger unitSegment;
        const char* interval;
        std::vector<NSUInteger> days;
        int32_t firstDayPreference;  // 1 Sunday ... 7 Saturday
    } cases[] = {
        {1, 0, "1", {}, 1},     {1, 0, "5", {}, 1},
        {1, 1, "1", {}, 1},     {1, 1, "3", {}, 1},
        {1, 2, "1", {}, 1},     {1, 2, "2", {1, 5}, 2},
        {1, 2, "2", {0, 3}, 1}, {1, 2, "1", {0, 6}, 2},
        {1, 2, "3", {2, 4}, 4}, {1, 2, "1", {1, 2, 3, 4, 5}, 2},
        {1, 3, "1", {}, 1},     {1, 3, "2", {}, 1},
        {2, 1, "2", {}, 1},     {2, 2, "1", {}, 1},
        {2, 3, "1", {}, 1},     {3, 1, "1", {}, 1},
        {3, 2, "3", {}, 1},
    };
    std::vector<std::string> lines, previews, rules;
    for (const auto& c : cases) {
        // Set before the editor is made, because the week start and the order of the days in the
        // rule depend on it.
        TQPreference::preferenceForKey(NS("FirstDayOfTheWeek"))->setIntValue(c.firstDayPreference);
        // The running number gives each case a task name of its own.
        TQMTask* action = inboxTask(("repeat " + std::to_string(lines.size())).c_str());
        action->setValue_forKey(base.get(), TQMDateToStartKey);
        action->setValue_forKey(base.get(), TQMDateDueKey);
        Ref<EditRepeatController> editor = make<EditRepeatController>();
        editor->setAction(action);
        editor->setLiveUpdating(true);
        editor->view()->setFrame(CGRectMake(0, 0, 420, 275));
        // Nothing presents the editor here, so the test sizes its view and calls the appearance
        // method itself.
        editor->viewWillAppear(false);
        editor->methodSegments()->setSelectedSegmentIndex(c.method);
        // Selecting a segment in code sends no event in UIKit, so the test sends the one a tap
        // would cause.
        editor->methodSegments()->sendActionsForControlEvents(UIControlEventValueChanged);
        editor->intervalTypeSegments()->setSelectedSegmentIndex(c.unitSegment);
        editor->intervalTypeSegments()->sendActionsForControlEvents(UIControlEventValueChanged);
        editor->repetitionUnitTextWell()->setText(NSString::stringWithUTF8String(c.interval));
        // Setting the text does not run the field's action either; this call makes the editor take
        // over the new interval.
        editor->unitRepetitionTextWellAction(nullptr);
        if (!c.days.empty()) {
            Ref<NSMutableIndexSet> tags = NSMutableIndexSet::indexSet();
            for (NSUInteger day : c.days)
                tags->addIndex(day);
            editor->weekdaySegments()->selectSegmentsWithTags(tags.get());
            editor->weekdaySegments()->sendActionsForControlEvents(UIControlEventValueChanged);
        }
        // Read from the task and not from the editor, which also shows that live updating has
        // reached the model.
        const std::string rule = cast<NSString>(action->valueForKey(TQMRepetitionRuleStringKey).get())->UTF8String();
        rules.push_back(rule);
        previews.push_back(editor->nextStartValue()->text()->UTF8String());
        // The current time is taken right after the preview was read. The script uses only its
        // date, so the seconds between the two do not matter within one day.
        lines.push_back(rule + "|" + std::to_string(c.method) + "|" + epoch(base.get()) + "|" +
                        epoch(NSDate::date().get()) + "|" + Zone);
    }
    int status = -1;
    // The status starts at -1, so a run that never reports one cannot pass as a success.
    std::vector<std::string> answers = vorn_test::runPython(RuleOracle, lines, &status);
    ASSERT_EQ(status, 0) << "python3 with dateutil and icalendar must run";
    // The loop below pairs answers with cases by index, so a missing line has to stop the test
    // here.
    ASSERT_EQ(answers.size(), lines.size());
    Ref<NSDateFormatter> formatter = make<NSDateFormatter>();
    // The preview is compared as displayed text, so these styles must match the ones the editor
    // uses.
    formatter->setDateStyle(NSDateFormatterMediumStyle);
    formatter->setTimeStyle(NSDateFormatterShortStyle);
    for (size_t index = 0; index < answers.size(); ++index) {
        Ref<NSDate> next = NSDate::dateWithTimeIntervalSince1970(std::stod(answers[index]));
        EXPECT_EQ(previews[index], formatter->stringFromDate(next.get())->UTF8String()) << lines[index];
    }
    // The next date alone could be right with a wrong week start or day order, so two rules are
    // compared word for word.
    EXPECT_EQ(rules[5], "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR;WKST=MO");
    EXPECT_EQ(rules[6], "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,WE;WKST=SU") << "days in Sunday-first order";
}

// Adding a timedelta to a datetime with a zone moves the wall clock, not the elapsed time, and
// relativedelta does the same for months. The unit is 0 for a day, 1 for a week and 2 for a month,
// the numbers the test passes to the shortcut buttons.
const char* const ShortcutOracle = R"(
import sys
from datetime import datetime, timedelta
from zoneinfo import ZoneInfo
from dateutil.relativedelta import relativedelta
steps = {'0': timedelta(days=1), '1': timedelta(weeks=1), '2': relativedelta(months=1)}
for line in sys.stdin:
    text, unit, zone = line.strip().split('|')
    day = datetime.strptime(text, '%Y-%m-%d %H:%M').replace(tzinfo=ZoneInfo(zone))
    print(int((day + steps[unit]).timestamp()))
)";

TEST_F(RepeatAndDates_Integration, ShortcutsKeepTheWallClockTimeAcrossDaylightSavingChanges) {
    vorn_test::ScopedDefaultTimeZone berlin(Zone);
    TQMTask* action = inboxTask("change the clocks");
    settle();
    Ref<ActionEditor> editor = make<ActionEditor>();
    editor->setAction(action);
    editor->presentEditorAnimated(false);
    endEvent();
    auto* tab = cast<ActionEditorDateTab>(editor->editorTabWithTag(2));
    // Every step passes a clock change: 28 March 09:30 plus a day is only 23 hours later, 24
    // October 23:15 plus a day is 25. The results avoid the skipped and the repeated hour, where a
    // wall-clock time would be missing or ambiguous.
    const struct {
        const char* start;
        NSInteger unit;
    } cases[] = {{"2026-03-28 09:30", 0}, {"2026-03-24 02:30", 1}, {"2026-03-15 23:45", 2},
                 {"2026-10-24 23:15", 0}, {"2026-10-20 02:30", 1}, {"2026-09-30 08:00", 2}};
    std::vector<std::string> lines, moved;
    for (const auto& c : cases) {
        // Each case sets its own start date, so the steps do not add up from one to the next.
        action->setValue_forKey(local(c.start).get(), TQMDateToStartKey);
        tab->incrementStartDate(tab->startShortcutButton(c.unit));
        moved.push_back(epoch(cast<NSDate>(action->valueForKey(TQMDateToStartKey).get())));
        lines.push_back(std::string(c.start) + "|" + std::to_string(c.unit) + "|" + Zone);
    }
    int status = -1;
    std::vector<std::string> answers = vorn_test::runPython(ShortcutOracle, lines, &status);
    ASSERT_EQ(status, 0) << "python3 with zoneinfo must run";
    // Both lists hold whole seconds as text in case order, so one comparison covers every case.
    EXPECT_EQ(moved, answers);
}

// Makes choices in the action and project editors through their own actions, saves, and lets a
// separate process read the database file, so that values held only in memory cannot satisfy the
// checks.
TEST_F(RepeatAndDates_Integration, AVisitLeavesItsChoicesInTheCache) {
    TQMProjectInfo* project = this->project("Renovate");
    TQMTask* action = inboxTask("paint the door");
    settle();
    Ref<ActionEditor> editor = make<ActionEditor>();
    editor->setAction(action);
    editor->presentEditorAnimated(false);
    editor->selectEditorTabWithTag_animated(2, false);
    endEvent();
    auto* tab = cast<ActionEditorDateTab>(editor->editorTabWithTag(2));
    tab->incrementStartDate(tab->startShortcutButton(ActionEditorDateUnitWeek));
    tab->incrementDueDate(tab->dueShortcutButton(ActionEditorDateUnitMonth));
    tab->showRepeatPopover(tab->repeatButton());
    auto* repeat = cast<EditRepeatController>(
        cast<UINavigationController>(tab->repeatPopover()->contentViewController())->topViewController());
    repeat->methodSegments()->setSelectedSegmentIndex(TQMRepetitionMethodDueAfterCompletion);
    repeat->methodSegments()->sendActionsForControlEvents(UIControlEventValueChanged);
    // One increase takes the interval from 1 to the 2 that the stored rule must show; the weekly
    // unit is what the editor starts with, as the test never picks one.
    repeat->increaseRepetitionInterval(nullptr);
    editor->done(nullptr);
    host.advance(1);

    Ref<ProjectEditor> projectEditor = ProjectEditor::projectEditorWithProject(project);
    projectEditor->presentEditorAnimated(false);
    projectEditor->selectEditorTabWithTag_animated(1, false);
    endEvent();
    auto* info = cast<ProjectEditorInfoTab>(projectEditor->editorTabWithTag(1));
    info->showProjectTypePopover(info->projectTypeButton());
    auto* type = cast<OptionPickerController>(info->projectTypePopover()->contentViewController());
    type->setSelectedItemIndex(ProjectEditorInfoTab::SingleActions);
    info->changeProjectType(type);
    info->showProjectStatusPopover(info->projectStatusButton());
    auto* status = cast<OptionPickerController>(info->projectStatusPopover()->contentViewController());
    // Item 3 is the choice that must be stored as dropped in the project row.
    status->setSelectedItemIndex(3);
    info->changeProjectStatus(status);
    projectEditor->done(nullptr);
    host.advance(1);
    // The script sees only what has been written to the file, so the save has to come before it
    // runs.
    controller->saveTransactionIfNeeded();

    const std::string cache = controller->dataStore()->database()->connectedURL()->path()->UTF8String();
    // The path arrives on standard input and the file is opened read-only. A project's name is
    // stored in its Task row, so the second query reaches ProjectInfo through a join. Each name is
    // used once, which is why exactly two rows are expected, the task's first.
    const char* const script =
        "import sqlite3, sys\n"
        "c = sqlite3.connect('file:%s?mode=ro' % sys.stdin.readline().strip(), uri=True)\n"
        "for row in c.execute(\"SELECT repetitionRuleString, repetitionMethodString, dateToStart, dateDue FROM Task "
        "WHERE name = 'paint the door'\"): print('|'.join(str(v) for v in row))\n"
        "for row in c.execute(\"SELECT p.status, p.containsSingletonActions FROM ProjectInfo p JOIN Task t ON "
        "p.task = t.persistentIdentifier WHERE t.name = 'Renovate'\"): print('|'.join(str(v) for v in row))\n";
    int exit = -1;
    std::vector<std::string> rows = vorn_test::runPython(script, {cache}, &exit);
    ASSERT_EQ(exit, 0) << "python3 with sqlite3 must run";
    ASSERT_EQ(rows.size(), 2u);
    const std::string taskRow = rows[0], projectRow = rows[1];
    std::vector<std::string> fields;
    std::stringstream split(taskRow);
    for (std::string field; std::getline(split, field, '|');)
        fields.push_back(field);
    ASSERT_EQ(fields.size(), 4u) << taskRow;
    EXPECT_EQ(fields[0], "FREQ=WEEKLY;INTERVAL=2");
    EXPECT_EQ(fields[1], "due-after-completion");
    // Dates are stored as seconds since the start of 2001, hence the reference-date interval, with
    // a second allowed for rounding. A missing date would print as None and make stod throw.
    EXPECT_NEAR(std::stod(fields[2]),
                cast<NSDate>(action->valueForKey(TQMDateToStartKey).get())->timeIntervalSinceReferenceDate(), 1);
    EXPECT_NEAR(std::stod(fields[3]),
                cast<NSDate>(action->valueForKey(TQMDateDueKey).get())->timeIntervalSinceReferenceDate(), 1);
    // The 1 comes from choosing the single-actions type above.
    EXPECT_EQ(projectRow, "dropped|1");
}

}  // namespace
