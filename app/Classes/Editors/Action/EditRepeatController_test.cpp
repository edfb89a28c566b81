// The repeat editor over an open database: the rule text and method each control writes, the
// weekday row, the previews, and the intervals and units it cannot show.
#include <gtest/gtest.h>

#include "app/Classes/Editors/Action/EditRepeatController.h"
#include "app/Classes/Editors/RepeatInspectorTextWell.h"
#include "app/Classes/Editors/VornSegmentedControl.h"
#include "app/Classes/Editors/VornSegmentedControlButton.h"
#include "app/TestSupport/EditorFixture.h"
#include "foundation/TestSupport/DateTestSupport.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/TQMRepetitionRule.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UISegmentedControl.h"

namespace {

using vorn_test::EditorFixture;

// Drives the editor as a user would and checks what reaches the action. The fixture is also the
// editor's delegate, so a test can count live updates. A test first gives the action its method
// and rule text, then calls open(), since the editor fills its controls from the action when it
// appears. After that it works a control through a helper and reads the result back with rule()
// and method(). Fades run on the host's clock, so a test advances that clock before checking what
// is hidden at the end of one.
class EditRepeatControllerTest : public EditorFixture, public EditRepeatControllerDelegate {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Has to be set before an editor opens, because the editor reads the user's first weekday
        // once a showing. The value 2 makes Monday the first day, which is where WKST=MO in the
        // written rules comes from.
        TQPreference::preferenceForKey(NS("FirstDayOfTheWeek"))->setIntValue(2);
        action = inboxTask("water the plants");
        settle();
    }
    void TearDown() override {
        // Restored while the base fixture is still up, so that the Monday setting does not carry
        // over into other tests.
        TQPreference::preferenceForKey(NS("FirstDayOfTheWeek"))->restoreDefaultValue();
        EditorFixture::TearDown();
    }
    void editRepeatControllerDidUpdateAction(EditRepeatController*) override { ++updates; }

    // The delegate and live updating are set before the view appears, so a write made while merely
    // reading the action would show in the update count. The editor holds the delegate as a plain
    // pointer; the fixture outlives the editors its tests keep in local variables.
    Ref<EditRepeatController> open() {
        Ref<EditRepeatController> editor = make<EditRepeatController>();
        editor->setAction(action);
        editor->setDelegate(this);
        editor->setLiveUpdating(true);
        editor->view()->setFrame(CGRectMake(0, 0, 420, 275));
        editor->viewWillAppear(false);
        return editor;
    }
    // Setting the index in code sends no event, so the value change is sent by hand to run the
    // editor's handler. For the method segments the index is the TQMRepetitionMethod value itself.
    static void choose(UISegmentedControl* segments, NSInteger index) {
        segments->setSelectedSegmentIndex(index);
        segments->sendActionsForControlEvents(UIControlEventValueChanged);
    }
    // Days are given by tag, 0 for Sunday to 6 for Saturday, not by position in the row, which
    // shifts with the first weekday. Pass the whole wanted set, including days already selected.
    static void chooseDays(VornSegmentedControl* segments, std::initializer_list<NSUInteger> days) {
        Ref<NSMutableIndexSet> tags = NSMutableIndexSet::indexSet();
        for (NSUInteger day : days)
            tags->addIndex(day);
        segments->selectSegmentsWithTags(tags.get());
        segments->sendActionsForControlEvents(UIControlEventValueChanged);
    }
    static void type(EditRepeatController* editor, NSString* text) {
        editor->repetitionUnitTextWell()->setText(text);
        editor->unitRepetitionTextWellAction(nullptr);
    }
    // Reads the stored text from the action rather than from the editor's fields, so it proves
    // that the change was written. A missing rule reads as "(none)".
    std::string rule() {
        auto* text = cast<NSString>(action->valueForKey(TQMRepetitionRuleStringKey).get());
        return text ? text->UTF8String() : "(none)";
    }
    std::string method() {
        auto* text = cast<NSString>(action->valueForKey(TQMRepetitionMethodStringKey).get());
        return text ? text->UTF8String() : "(none)";
    }
    // Titles come in display order, so the first one shows which weekday the row starts on.
    static std::vector<std::string> weekdayTitles(EditRepeatController* editor) {
        std::vector<std::string> titles;
        for (NSInteger index = 0; index < editor->weekdaySegments()->segmentCount(); ++index)
            titles.push_back(
                editor->weekdaySegments()->segmentAtIndex(index)->titleForState(UIControlStateNormal)->UTF8String());
        return titles;
    }

    TQMTask* action = nullptr;
    int updates = 0;
};

TEST_F(EditRepeatControllerTest, EachControlWritesTheRuleAtOnce) {
    Ref<EditRepeatController> editor = open();
    EXPECT_TRUE(editor->weekdaySegments()->isHidden());
    choose(editor->methodSegments(), TQMRepetitionMethodFixed);
    EXPECT_EQ(method(), "fixed");
    // An interval of 1 is left out of the text, and without chosen days there is neither BYDAY nor
    // WKST.
    EXPECT_EQ(rule(), "FREQ=WEEKLY");
    EXPECT_EQ(undoManager()->undoActionName()->UTF8String(), "Set Repeat");
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(editor->weekdaySegments()->isHidden()) << "weekly and fixed: the days can be set";

    type(editor.get(), NS("2"));
    chooseDays(editor->weekdaySegments(), {1, 5});
    EXPECT_EQ(rule(), "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR;WKST=MO");
    EXPECT_EQ(editor->repetitionUnitTextWell()->formatString()->UTF8String(), std::string("Repeat every %@ weeks"));

    // Taken while the weekday row still shows, to measure how far the rows below it move once it
    // goes.
    const CGFloat nextStartY = editor->nextStartLabel()->frame().origin.y;
    choose(editor->methodSegments(), TQMRepetitionMethodStartAfterCompletion);
    EXPECT_EQ(method(), "start-after-completion");
    EXPECT_EQ(rule(), "FREQ=WEEKLY;INTERVAL=2") << "the days go with the fixed method";
    EXPECT_EQ(editor->repetitionDaysOfWeek()->count(), 0u);
    EXPECT_EQ(editor->nextStartLabel()->frame().origin.y, nextStartY - 45) << "the rows move up over the weekday row";
    // Half a second outlasts the 0.25 second fade of the weekday row, at whose end the row is
    // hidden. The new frame above could be read without waiting.
    host.advance(0.5);
    EXPECT_TRUE(editor->weekdaySegments()->isHidden());

    choose(editor->intervalTypeSegments(), 1);
    EXPECT_EQ(rule(), "FREQ=DAILY;INTERVAL=2");
    // The interval is 2 here: the first press brings it to 1 and the other two leave it there.
    for (int press = 0; press < 3; ++press)
        editor->decreaseRepetitionInterval(nullptr);
    EXPECT_EQ(editor->interval(), 1) << "the minus stepper stops at 1";
    EXPECT_EQ(rule(), "FREQ=DAILY");
    const int beforeLastPress = updates;
    editor->decreaseRepetitionInterval(nullptr);
    EXPECT_EQ(updates, beforeLastPress + 1) << "a press at 1 still writes";

    choose(editor->methodSegments(), TQMRepetitionMethodNone);
    EXPECT_FALSE(action->repeats());
    EXPECT_EQ(rule(), "(none)");
    host.advance(0.5);
    EXPECT_FALSE(editor->noRepeatLabel()->isHidden());
    EXPECT_EQ(editor->noRepeatLabel()->alpha(), 1);
    EXPECT_TRUE(editor->repetitionUnitTextWell()->isHidden());
}

TEST_F(EditRepeatControllerTest, AWeeklyRuleIsReadWithItsDaysAndFirstWeekday) {
    action->setRepetitionMethod(TQMRepetitionMethodFixed);
    // WKST=WE differs from the Monday preference, so the row starting on Wednesday shows that the
    // rule's own first weekday wins. Monday, tag 1, then sits at position 5 and Thursday, tag 4,
    // at position 1.
    action->setValue_forKey(NS("FREQ=WEEKLY;INTERVAL=3;BYDAY=MO,TH;WKST=WE"), TQMRepetitionRuleStringKey);
    Ref<EditRepeatController> editor = open();
    EXPECT_EQ(editor->methodSegments()->selectedSegmentIndex(), TQMRepetitionMethodFixed);
    EXPECT_EQ(editor->intervalTypeSegments()->selectedSegmentIndex(), 2);
    EXPECT_EQ(editor->repetitionUnitTextWell()->text()->UTF8String(), std::string("3"));
    EXPECT_EQ(weekdayTitles(editor.get()), (std::vector<std::string>{"W", "T", "F", "S", "S", "M", "T"}));
    Ref<NSIndexSet> selected = editor->weekdaySegments()->tagsForSelectedSegments();
    EXPECT_TRUE(selected->containsIndex(1) && selected->containsIndex(4) && selected->count() == 2);
    EXPECT_EQ(updates, 0) << "reading writes nothing";

    chooseDays(editor->weekdaySegments(), {1, 4, 6});
    EXPECT_EQ(rule(), "FREQ=WEEKLY;INTERVAL=3;BYDAY=MO,TH,SA;WKST=WE") << "the rule keeps its own first weekday";
}

TEST_F(EditRepeatControllerTest, PreviewsCountFromTheBaseDate) {
    Ref<NSDate> start = NSDate::dateWithTimeIntervalSinceNow(-3 * 86400);
    action->setValue_forKey(start.get(), TQMDateToStartKey);
    action->setRepetitionMethod(TQMRepetitionMethodFixed);
    action->setValue_forKey(NS("FREQ=WEEKLY"), TQMRepetitionRuleStringKey);
    Ref<EditRepeatController> editor = open();
    // The function returns seconds since the reference date, so subtracting the start leaves the
    // distance to move. A weekly rule begun three days ago next falls about four days from now, an
    // offset of about seven days. The start preview adds it to the start date, the due preview to
    // the present moment.
    const NSTimeInterval offset = TQMRepetitionRuleCalculateFirstFutureDateIntervalGivenDates(
                                      NS("FREQ=WEEKLY"), TQMRepetitionMethodFixed, start.get(), NSDate::date().get()) -
                                  start->timeIntervalSinceReferenceDate();
    Ref<NSDateFormatter> formatter = make<NSDateFormatter>();
    formatter->setDateStyle(NSDateFormatterMediumStyle);
    formatter->setTimeStyle(NSDateFormatterShortStyle);
    EXPECT_EQ(editor->nextStartValue()->text()->UTF8String(),
              formatter->stringFromDate(start->dateByAddingTimeInterval(offset).get())->UTF8String());
    EXPECT_EQ(editor->nextDueValue()->text()->UTF8String(),
              formatter->stringFromDate(NSDate::dateWithTimeIntervalSinceNow(offset).get())->UTF8String())
        << "no due date: now plus the same offset";
}

TEST_F(EditRepeatControllerTest, UnitsWithoutASegmentAreKeptUntilTheUserPicksOne) {
    action->setRepetitionMethod(TQMRepetitionMethodStartAfterCompletion);
    action->setValue_forKey(NS("FREQ=MINUTELY;INTERVAL=30"), TQMRepetitionRuleStringKey);
    Ref<EditRepeatController> editor = open();
    // -1 means no segment is selected: minutes have none, yet the unit, 1, is still held and
    // written back by the edits below.
    EXPECT_EQ(editor->intervalTypeSegments()->selectedSegmentIndex(), -1);
    EXPECT_EQ(editor->unit(), 1);
    EXPECT_EQ(editor->repetitionUnitTextWell()->formatString()->UTF8String(),
              std::string("Start again after %@ minutes"));
    editor->increaseRepetitionInterval(nullptr);
    EXPECT_EQ(rule(), "FREQ=MINUTELY;INTERVAL=31");
    type(editor.get(), NS("45"));
    EXPECT_EQ(rule(), "FREQ=MINUTELY;INTERVAL=45") << "the text well keeps the unit too";
    // Picking a segment replaces only the unit; the typed 45 stays.
    choose(editor->intervalTypeSegments(), 0);
    EXPECT_EQ(rule(), "FREQ=HOURLY;INTERVAL=45");
}

TEST_F(EditRepeatControllerTest, TypedIntervalsStayBetweenOneAndTheLargest) {
    const struct {
        NSString* typed;
        int32_t expected;
    } cases[] = {
        {nullptr, 1},
        {NS(""), 1},
        {NS("abc"), 1},
        {NS("0"), 1},
        {NS("-5"), 1},
        {NS("1"), 1},
        {NS("12"), 12},
        {NS("9999"), EditRepeatController::MaximumInterval},
        {NS("4294967297"), EditRepeatController::MaximumInterval},
        {NS("99999999999999999999999"), EditRepeatController::MaximumInterval},
    };
    // 4294967297 is 2^32 + 1, which would become 1 if cut to 32 bits, and the last number does not
    // fit in 64 bits either. Both must give the maximum.
    for (const auto& c : cases)
        EXPECT_EQ(EditRepeatController::intervalFromText(c.typed), c.expected)
            << (c.typed ? c.typed->UTF8String() : "null");

    // The action gets a method but no rule text, which reads as every week; hence FREQ=WEEKLY once
    // an interval is typed.
    action->setRepetitionMethod(TQMRepetitionMethodFixed);
    Ref<EditRepeatController> editor = open();
    type(editor.get(), NS("4294967297"));
    EXPECT_EQ(rule(), "FREQ=WEEKLY;INTERVAL=9999");
    editor->increaseRepetitionInterval(nullptr);
    EXPECT_EQ(editor->interval(), EditRepeatController::MaximumInterval);
}

TEST_F(EditRepeatControllerTest, ALocaleChangeRenamesTheWeekdays) {
    Ref<EditRepeatController> editor = open();
    {
        // The German locale lasts only for this block. The notification is posted by hand inside
        // it, so the titles are made again while German is current; the row still starts on
        // Monday, from the preference.
        vorn_test::ScopedCurrentLocale german("de_DE");
        NSNotificationCenter::defaultCenter()->postNotificationName_object(NSCurrentLocaleDidChangeNotification,
                                                                           nullptr);
        EXPECT_EQ(weekdayTitles(editor.get()), (std::vector<std::string>{"M", "D", "M", "D", "F", "S", "S"}));
    }
    editor->viewWillDisappear(false);
    // The earlier locale is back by now, so an editor still observing would rename Tuesday from
    // "D" to "T". Position 1 is checked because its letter differs between the two languages.
    NSNotificationCenter::defaultCenter()->postNotificationName_object(NSCurrentLocaleDidChangeNotification, nullptr);
    EXPECT_EQ(weekdayTitles(editor.get())[1], "D") << "no longer observed once gone";
    host.advance(1);  // the weekday row's fade holds the editor until it ends
}

}  // namespace
