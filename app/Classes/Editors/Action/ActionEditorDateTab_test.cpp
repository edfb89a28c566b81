// The dates tab over an open database: the defaults a picker stores when it opens on an empty
// date, the shortcuts, the picker's wheels and "Today", the readable repetition and the ways the
// two popovers close.
#include <gtest/gtest.h>

#include "app/Classes/Editors/Action/ActionEditorDateTab.h"
#include "app/Classes/Editors/DatePickerController.h"
#include "app/Classes/Editors/EditorModelAccess.h"
#include "app/TestSupport/EditorFixture.h"
#include "foundation/TestSupport/DateTestSupport.h"
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMRepetitionRule.h"
#include "model/TQMSettingWrapper.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UINavigationController.h"

namespace {

using vorn_test::EditorFixture;
using vorn_test::localText;

// Every test gets an inbox action and an editor already showing tab 2, with the default due time
// set to 17:00, on which the expected due defaults are built. Tests put dates or a rule on the
// action, call the tab's handlers directly with the button a tap would pass, and read the outcome
// from the action, the popovers and the undo manager. The helpers write to the action behind the
// tab's back, so actionChanged has to follow before the tab's own controls are checked. Dates are
// compared as local text down to the minute, so seconds play no part.
class ActionEditorDateTabTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        EditorDataStoreCaches()->settingWrapper()->setObject_forKey(NS("17:00"), TQMDefaultDueTimeSetting);
        action = inboxTask("pay rent");
        settle();
        editor = make<ActionEditor>();
        editor->setAction(action);
        editor->presentEditorAnimated(false);
        endEvent();
        editor->selectEditorTabWithTag_animated(2, false);
        tab = cast<ActionEditorDateTab>(editor->editorTabWithTag(2));
        // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests use
        // tab without checking it again.
        ASSERT_NE(tab, nullptr);
    }
    NSDate* start() { return cast<NSDate>(action->valueForKey(TQMDateToStartKey).get()); }
    NSDate* due() { return cast<NSDate>(action->valueForKey(TQMDateDueKey).get()); }
    // Null empties a date. Both values are written before the single actionChanged, so the tab
    // takes up the pair together and not a new start beside an old due date.
    void setDates(NSDate* startDate, NSDate* dueDate) {
        action->setValue_forKey(startDate, TQMDateToStartKey);
        action->setValue_forKey(dueDate, TQMDateDueKey);
        tab->actionChanged();
    }
    static Ref<NSDate> today(int hour, int minute) {
        return dateWithHours_minutes_seconds(NSDate::date().get(), hour, minute, 0);
    }
    // A negative count goes back: -1 from today 09:00 is yesterday 09:00.
    static Ref<NSDate> daysFrom(NSDate* date, int days) {
        return dateByAdding_toComponentWithKey(date, days, NS("day"));
    }
    std::string undoName() { return undoManager()->undoActionName()->UTF8String(); }
    // Needs an open date popover, since neither the popover nor the casts are checked for null.
    // The picker is reached through the navigation controller that the popover holds.
    UIDatePicker* shownPicker() {
        auto* navigation = cast<UINavigationController>(tab->currentDatePopover()->contentViewController());
        return cast<DatePickerController>(navigation->topViewController())->datePicker();
    }
    // Does not call actionChanged: the readable text is worked out from the action itself, but a
    // test that looks at the repeat button must notify the tab first.
    void setRule(NSString* rule, int32_t method) {
        action->setRepetitionMethod(method);
        action->setValue_forKey(rule, TQMRepetitionRuleStringKey);
    }

    TQMTask* action = nullptr;
    Ref<ActionEditor> editor;
    ActionEditorDateTab* tab = nullptr;
};

// The empty start defaults to today at 00:00, while the due default depends on the start and takes
// its time from the 17:00 setting.
TEST_F(ActionEditorDateTabTest, OpeningAPickerOnAnEmptyDateStoresItsDefaultAtOnce) {
    tab->showStartDatePopover(tab->startDateButton());
    EXPECT_EQ(localText(start()), localText(today(0, 0).get()));
    EXPECT_EQ(undoName(), "Change Start Date") << "stored before the wheels turn";
    ASSERT_NE(tab->currentDatePopover(), nullptr);
    EXPECT_EQ(localText(shownPicker()->date()), localText(start()));
    EXPECT_EQ(shownPicker()->datePickerMode(), UIDatePickerModeDateAndTime);

    Ref<NSDate> tomorrowNine = daysFrom(today(9, 0).get(), 1);
    Ref<NSDate> yesterdayNine = daysFrom(today(9, 0).get(), -1);
    // The due default falls on the start's day or today, whichever is later, and never takes the
    // start's time. A start tomorrow at 09:00 gives tomorrow 17:00; a start yesterday at 09:00 or
    // no start gives today 17:00.
    const struct {
        NSDate* start;
        Ref<NSDate> expected;
    } cases[] = {
        {tomorrowNine.get(), daysFrom(today(17, 0).get(), 1)},
        {yesterdayNine.get(), today(17, 0)},
        {nullptr, today(17, 0)},
    };
    for (const auto& c : cases) {
        // Emptying the due date on each pass matters: the previous pass stored one, and a picker
        // opened on a set date would not have to supply a default.
        setDates(c.start, nullptr);
        tab->showDueDatePopover(tab->dueDateButton());
        EXPECT_EQ(localText(due()), localText(c.expected.get())) << "start " << localText(c.start);
        EXPECT_EQ(undoName(), "Change Due Date");
    }
}

TEST_F(ActionEditorDateTabTest, ShortcutsMoveASetDateOrStartAnEmptyOneAtItsDefaultTime) {
    // Weekday 2 is Monday in the calendar's numbering, where Sunday is 1. This is the Monday of
    // the current week, so four days later is its Friday.
    Ref<NSDate> lastMonday = beginningOfWeekStartingOnWeekday(NSDate::date().get(), 2);
    Ref<NSDate> lastMondayNineThirty = dateWithHours_minutes_seconds(lastMonday.get(), 9, 30, 0);
    Ref<NSDate> dueFriday = dateWithHours_minutes_seconds(daysFrom(lastMonday.get(), 4).get(), 11, 15, 0);
    // A set date moves from itself: Friday 11:15 plus a day is Saturday 11:15, whatever the start.
    // An empty due date counts from the start if there is one, so Monday 09:30 plus a week is the
    // next Monday 09:30, not 17:00. With no start it counts from today 17:00, and an empty start
    // counts from today 00:00.
    const struct {
        const char* name;
        NSDate* start;
        NSDate* due;
        bool onDue;
        NSInteger unit;
        Ref<NSDate> expected;
    } cases[] = {
        {"+1 day on an empty start", nullptr, nullptr, false, ActionEditorDateUnitDay, daysFrom(today(0, 0).get(), 1)},
        {"+1 day on an empty due without a start", nullptr, nullptr, true, ActionEditorDateUnitDay,
         daysFrom(today(17, 0).get(), 1)},
        {"+1 week on an empty due from a past start keeps the start's time", lastMondayNineThirty.get(), nullptr, true,
         ActionEditorDateUnitWeek, daysFrom(lastMondayNineThirty.get(), 7)},
        {"+1 month on a set start keeps its time", lastMondayNineThirty.get(), nullptr, false,
         ActionEditorDateUnitMonth, dateByAdding_toComponentWithKey(lastMondayNineThirty.get(), 1, NS("month"))},
        {"+1 day on a set due ignores the start", lastMondayNineThirty.get(), dueFriday.get(), true,
         ActionEditorDateUnitDay, daysFrom(dueFriday.get(), 1)},
    };
    for (const auto& c : cases) {
        setDates(c.start, c.due);
        UIButton* button = c.onDue ? tab->dueShortcutButton(c.unit) : tab->startShortcutButton(c.unit);
        // The increment handlers receive nothing but the button, so the test first makes sure that
        // it carries the unit of this case.
        ASSERT_EQ(button->tag(), c.unit);
        if (c.onDue)
            tab->incrementDueDate(button);
        else
            tab->incrementStartDate(button);
        EXPECT_EQ(localText(c.onDue ? due() : start()), localText(c.expected.get())) << c.name;
        EXPECT_EQ(undoName(), c.onDue ? "Change Due Date" : "Change Start Date") << c.name;
    }
}

TEST_F(ActionEditorDateTabTest, ADayShortcutAcrossADaylightSavingChangeKeepsTheWallClockTime) {
    // Set before the parser is made, so that reading the text, adding the day and printing the
    // result all happen in Berlin time.
    vorn_test::ScopedDefaultTimeZone berlin("Europe/Berlin");
    // Berlin's 29 March 2026 has 23 hours and its 25 October has 25. Adding a flat 24 hours would
    // give 10:30 instead of 09:30 in the first case and 22:15 instead of 23:15 in the second.
    const struct {
        const char* before;
        const char* after;
    } cases[] = {{"2026-03-28 09:30", "2026-03-29 09:30"}, {"2026-10-24 23:15", "2026-10-25 23:15"}};
    Ref<NSDateFormatter> parser = make<NSDateFormatter>();
    // The POSIX locale keeps the fixed pattern from being read according to the machine's regional
    // settings.
    parser->setLocale(NSLocale::localeWithLocaleIdentifier(NS("en_US_POSIX")));
    parser->setDateFormat(NS("yyyy-MM-dd HH:mm"));
    for (const auto& c : cases) {
        setDates(parser->dateFromString(NSString::stringWithUTF8String(c.before)).get(), nullptr);
        tab->incrementStartDate(tab->startShortcutButton(ActionEditorDateUnitDay));
        EXPECT_EQ(localText(start()), c.after);
    }
}

TEST_F(ActionEditorDateTabTest, EveryWheelTurnIsStoredAtOnceAndTodayKeepsTheWheelsTime) {
    Ref<NSDate> nextWeek = daysFrom(today(14, 45).get(), 7);
    setDates(nullptr, nextWeek.get());
    tab->showDueDatePopover(tab->dueDateButton());
    // Kept in a variable because it is used again after the popover has closed, when shownPicker
    // can no longer reach it.
    UIDatePicker* picker = shownPicker();
    picker->setDate(daysFrom(nextWeek.get(), 1).get());
    // Setting the date in code sends no event, so the turn of the wheels has to be announced by
    // hand before the tab stores it.
    picker->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(localText(due()), localText(daysFrom(nextWeek.get(), 1).get()));

    auto* navigation = cast<UINavigationController>(tab->currentDatePopover()->contentViewController());
    cast<DatePickerController>(navigation->topViewController())->goToToday(nullptr);
    EXPECT_EQ(localText(due()), localText(today(14, 45).get())) << "today, at the time the wheels showed";
    EXPECT_EQ(undoName(), "Change Due Date");

    tab->clearDueDate(nullptr);
    EXPECT_EQ(due(), nullptr);
    EXPECT_EQ(undoName(), "Clear Due Date");
    EXPECT_EQ(tab->currentDatePopover(), nullptr) << "clearing closes the picker";
    // A late event from the old picker must not bring back the date that was just cleared.
    picker->sendActionsForControlEvents(UIControlEventValueChanged);
    EXPECT_EQ(due(), nullptr) << "a closed picker stores nothing";
}

TEST_F(ActionEditorDateTabTest, TheRepetitionReadsAsWords) {
    // Weekend days read as "weekends" only at an interval of 1; every second week they become
    // "custom". Other weekdays are listed by initial from the week's first day, so SU,WE reads "W,
    // S" when WKST is MO and "S, W" when it is SU. A monthly rule's BYDAY is left out of the text.
    // The two after-completion methods spell out the count even when it is 1, as in "1 week".
    const struct {
        NSString* rule;
        int32_t method;
        const char* expected;
    } cases[] = {
        {NS("FREQ=WEEKLY;BYDAY=SU,SA"), TQMRepetitionMethodFixed, "weekends"},
        {NS("FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,SA"), TQMRepetitionMethodFixed, "custom"},
        {NS("FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"), TQMRepetitionMethodFixed, "weekdays"},
        {NS("FREQ=WEEKLY;BYDAY=SU,WE;WKST=MO"), TQMRepetitionMethodFixed, "every W, S"},
        {NS("FREQ=WEEKLY;BYDAY=SU,WE;WKST=SU"), TQMRepetitionMethodFixed, "every S, W"},
        {NS("FREQ=WEEKLY"), TQMRepetitionMethodFixed, "every week"},
        {NS("FREQ=WEEKLY;INTERVAL=3"), TQMRepetitionMethodFixed, "every 3 weeks"},
        {NS("FREQ=MONTHLY;BYDAY=MO"), TQMRepetitionMethodFixed, "every month"},
        {NS("FREQ=WEEKLY"), TQMRepetitionMethodStartAfterCompletion, "start after 1 week"},
        {NS("FREQ=DAILY;INTERVAL=2"), TQMRepetitionMethodDueAfterCompletion, "due after 2 days"},
        {NS("FREQ=YEARLY"), TQMRepetitionMethodFixed, "every year"},
    };
    for (const auto& c : cases) {
        setRule(c.rule, c.method);
        EXPECT_EQ(ActionEditorDateTab::humanReadableRepeatStringForTask(action)->UTF8String(), c.expected)
            << c.rule->UTF8String();
    }
    // The action still holds the last case, the yearly rule, so a case added at the end of the
    // table changes the title expected here.
    tab->actionChanged();
    EXPECT_EQ(tab->repeatButton()->currentValueTitle()->UTF8String(), "every year");
    EXPECT_TRUE(tab->repeatButton()->showsClearButton());

    // An action that does not repeat and a null action both give an empty string, not null, so
    // callers can ask for its length directly.
    action->setRepeats(false);
    EXPECT_EQ(ActionEditorDateTab::humanReadableRepeatStringForTask(action)->length(), 0u);
    EXPECT_EQ(ActionEditorDateTab::humanReadableRepeatStringForTask(nullptr)->length(), 0u);
}

TEST_F(ActionEditorDateTabTest, AnUnreadableRuleReadsAsNoText) {
    action->setRepetitionMethod(TQMRepetitionMethodFixed);
    // Stores the text as a primitive value instead of through setValue_forKey as setRule does.
    // Neither the frequency nor the interval can be parsed.
    action->setPrimitiveValue_forKey(NS("FREQ=FORTNIGHTLY;INTERVAL=x"), TQMRepetitionRuleStringKey);
    Ref<NSString> text = ActionEditorDateTab::humanReadableRepeatStringForTask(action);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->length(), 0u);
}

TEST_F(ActionEditorDateTabTest, TheRepeatPopoverStaysForTheKeyboardAndClearingClosesIt) {
    setRule(NS("FREQ=WEEKLY"), TQMRepetitionMethodFixed);
    tab->actionChanged();
    tab->showRepeatPopover(tab->repeatButton());
    ASSERT_NE(tab->repeatPopover(), nullptr);
    EXPECT_FALSE(editor->keyboardAnimationEnabled()) << "the panel stays put while an interval is typed";
    EXPECT_EQ(tab->repeatPopover()->popoverArrowDirection(), UIPopoverArrowDirectionDown);

    // Opens a date popover beside the repeat popover, so that one hide call shows which of them
    // the keyboard reason closes.
    tab->showStartDatePopover(tab->startDateButton());
    tab->hideNonmodalPopovers(ItemEditorHidePopoversKeyboardHiding);
    EXPECT_EQ(tab->currentDatePopover(), nullptr);
    EXPECT_NE(tab->repeatPopover(), nullptr) << "the keyboard hiding keeps the repeat popover";

    tab->clearRepeatData(nullptr);
    EXPECT_EQ(tab->repeatPopover(), nullptr);
    EXPECT_TRUE(editor->keyboardAnimationEnabled());
    EXPECT_FALSE(action->repeats());
    EXPECT_EQ(action->valueForKey(TQMRepetitionRuleStringKey), nullptr);
    EXPECT_EQ(undoName(), "Clear Repeat");
    EXPECT_FALSE(tab->repeatButton()->showsClearButton());

    // The clear closed the popover, so it is opened again, now on an action without a rule. Moving
    // to another screen, unlike the keyboard hiding, closes it and turns the keyboard animation
    // back on.
    tab->showRepeatPopover(tab->repeatButton());
    tab->hideNonmodalPopovers(ItemEditorHidePopoversAnotherScreen);
    EXPECT_EQ(tab->repeatPopover(), nullptr);
    EXPECT_TRUE(editor->keyboardAnimationEnabled());
}

}  // namespace
