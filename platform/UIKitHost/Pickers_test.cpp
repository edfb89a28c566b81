/*
 * Drives picker views and date pickers through scripted touches, wheel notches and passing time,
 * then checks which row each wheel rests on and what the delegate was told. The fixture gives its
 * picker one NumberWheels as both data source and delegate, so the strings gathered there are the
 * record of changes made by the user. A script ends with an advance step before rows are read,
 * because a wheel needs time to settle. The date picker tests do without the fixture and reach the
 * inner wheels through pickerView(). The last test swaps the fixture's picker for a gallery that
 * is compared with a golden image.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Foundation/NSException.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

namespace {

// Two wheels of numbered rows; records what the picker tells it.
struct NumberWheels : UIPickerViewDataSource, UIPickerViewDelegate {
    // Entries read "component:row" in the order of the calls, so row 7 of the first wheel is
    // "0:7".
    std::vector<std::string> selections;
    NSInteger numberOfComponentsInPickerView(UIPickerView*) override { return 2; }
    NSInteger pickerView_numberOfRowsInComponent(UIPickerView*, NSInteger component) override {
        // The last rows are therefore 29 and 2; the fling, the held second wheel and the range
        // test count on these sizes.
        return component == 0 ? 30 : 3;
    }
    Ref<NSString> pickerView_titleForRow_forComponent(UIPickerView*, NSInteger row, NSInteger component) override {
        return NSString::stringWithFormat(NS("%d.%d"), component, row);
    }
    void pickerView_didSelectRow_inComponent(UIPickerView*, NSInteger row, NSInteger component) override {
        selections.push_back(std::to_string(component) + ":" + std::to_string(row));
    }
};

// True only for an NSException named NSRangeException. An NSException of another name, or no
// exception, gives false; an exception of any other type passes through to the test.
bool raisesRange(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const NSException& exception) {
        return exception.name()->isEqualToString(NSRangeException);
    }
    return false;
}

struct Pickers : vorn_test::ApplicationFixture {
    NumberWheels wheels;
    // 216 points high from y 100, so its middle is at 100 + 108 = 208, the y of the band that the
    // scripts aim at.
    Ref<UIPickerView> picker = make<UIPickerView>(CGRectMake(0, 100, 768, 216));
    Pickers() {
        picker->dataSource = &wheels;
        picker->delegate = &wheels;
        window->addSubview(picker.get());
    }
};

TEST_F(Pickers, AWheelTurnedByAFingerSettlesOnARowAndOnlyAUsersChangeIsTold) {
    // The first wheel spans x 10...381; its band is at y 208 in the window.
    picker->selectRow_inComponent_animated(5, 0, true);
    // The selection is animated, so time must pass before the row is read.
    run("advance 1\n");
    EXPECT_EQ(picker->selectedRowInComponent(0), 5);
    EXPECT_TRUE(wheels.selections.empty()) << "a row selected in code tells nobody";

    // A slow drag up by two rows' height and a still finger: two rows on, no coasting.
    run("touch 1 began 100 250\ntouch 1 moved 100 206\ntouch 1 moved 100 162\nadvance 0.5\n"
        "touch 1 moved 100 162.5\ntouch 1 ended 100 162.5\nadvance 1\n");
    // From 250 to 162 the finger climbs 88 points, two rows of 44, which takes row 5 to 7. The
    // last half-point move follows a pause, so the lift finds hardly any speed to coast on.
    EXPECT_EQ(picker->selectedRowInComponent(0), 7);
    // A flick runs on past where the finger left it and settles on a whole row.
    run("touch 1 began 100 250\nadvance 0.016\ntouch 1 moved 100 200\nadvance 0.016\ntouch 1 ended 100 150\nadvance 1\n");
    // The finger itself travels 100 points, a little over two rows, which from row 7 would end
    // near 9. Only coasting gets past 10.
    EXPECT_GT(picker->selectedRowInComponent(0), 10);
    // Back where it was: a turn that ends on the same row tells nothing.
    run("touch 1 began 500 208\ntouch 1 moved 500 215\nadvance 0.5\ntouch 1 moved 500 208\nadvance 0.5\n"
        "touch 1 ended 500 208\nadvance 1\n");
    // Two entries for three gestures: the drag, the flick, and nothing for the second wheel's
    // turn. It is an assertion because the lines below index the vector.
    ASSERT_EQ(wheels.selections.size(), 2u);
    EXPECT_EQ(wheels.selections[0], "0:7");
    // Where the flick ends is not fixed here, so the expected row is read from the picker.
    EXPECT_EQ(wheels.selections[1], "0:" + std::to_string(picker->selectedRowInComponent(0)));
    // Flung past the end, the wheel stops at its last row.
    run("touch 1 began 100 300\nadvance 0.016\ntouch 1 moved 100 250\nadvance 0.016\ntouch 1 ended 100 120\nadvance 1\n");
    EXPECT_EQ(picker->selectedRowInComponent(0), 29);
}

TEST_F(Pickers, ATapOnARowOrATurnOfTheDesktopWheelSettlesOnItAsAUsersChoice) {
    // The first wheel spans x 10...381, the second 385...758; the band is at y 208 in the window,
    // rows 44 points apart.
    picker->selectRow_inComponent_animated(10, 0, false);
    // The steps share one picker and each starts from the rows the one before left, so adding or
    // moving a step shifts the numbers after it. From 10 the first wheel goes 11, 9, 9, 12, 10, 11
    // and then stays.
    const struct {
        const char* what;
        // A tap's distance from the band picks the row: y 252 is 44 below 208, one row on. The row
        // two above is centred on 208 - 88 = 120 and reaches 22 points either way, so a finger
        // wavering to 125 is still on it.
        const char* script;
        NSInteger first, second;
        // Null means that the delegate must hear nothing during the step.
        const char* told;
    } steps[] = {
        {"a tap on the row below the band", "touch 1 began 100 252\nadvance 0.1\ntouch 1 ended 100 252", 11, 0, "0:11"},
        {"a tap two rows above, the finger wavering", "touch 1 began 100 120\ntouch 1 moved 100 125\ntouch 1 ended 100 125",
         9, 0, "0:9"},
        {"a tap on the band", "touch 1 began 100 208\ntouch 1 ended 100 208", 9, 0, nullptr},
        {"three notches towards the user", "wheel 100 208 0 3", 12, 0, "0:12"},
        {"notches in quick succession add up", "wheel 100 150 0 -1\nadvance 0.05\nwheel 100 150 0 -1", 10, 0, "0:10"},
        {"a touchpad's halves make a row", "wheel 100 208 0 0.5\nadvance 0.1\nwheel 100 208 0 0.5", 11, 0, "0:11"},
        {"over the second wheel, held at its last row", "wheel 600 208 0 5", 11, 2, "1:2"},
        {"sideways turns no wheel", "wheel 100 208 4 0", 11, 2, nullptr},
    };
    for (const auto& step : steps) {
        // Counted before the step, so that exactly one new entry can be told from those of earlier
        // steps.
        const size_t told = wheels.selections.size();
        run(std::string(step.script) + "\nadvance 1\n");
        EXPECT_EQ(picker->selectedRowInComponent(0), step.first) << step.what;
        EXPECT_EQ(picker->selectedRowInComponent(1), step.second) << step.what;
        if (step.told) {
            // Must hold before back() is read: without a new entry, back() would show an earlier
            // step's choice, or be undefined on an empty vector.
            ASSERT_EQ(wheels.selections.size(), told + 1) << step.what;
            EXPECT_EQ(wheels.selections.back(), step.told) << step.what;
        } else {
            EXPECT_EQ(wheels.selections.size(), told) << step.what << ": nothing changed, nothing told";
        }
    }
}

// Each refused index is just outside its range: row 3 of three, row -1, component 2 of two,
// component -1. The valid selection at the end shows that the last row itself is still accepted.
TEST_F(Pickers, RowsAndComponentsPastTheDataSourcesRaiseTheRangeException) {
    EXPECT_TRUE(raisesRange([&] { picker->selectRow_inComponent_animated(3, 1, false); }));
    EXPECT_TRUE(raisesRange([&] { picker->selectRow_inComponent_animated(-1, 0, false); }));
    EXPECT_TRUE(raisesRange([&] { picker->selectedRowInComponent(2); }));
    EXPECT_TRUE(raisesRange([&] { picker->numberOfRowsInComponent(-1); }));
    picker->selectRow_inComponent_animated(2, 1, false);
    EXPECT_EQ(picker->selectedRowInComponent(1), 2);
}

TEST(DatePicker, AMinuteIntervalThatDoesNotDivideTheHourCountsAsOne) {
    // An interval is kept when it divides 60 and is at most 30 in this table. 60 divides the hour
    // too but counts as one, as do zero, negatives, 7 and 45.
    const struct {
        NSInteger given, used;
    } cases[] = {{1, 1}, {5, 5}, {15, 15}, {30, 30}, {0, 1}, {-5, 1}, {7, 1}, {45, 1}, {60, 1}};
    for (const auto& c : cases) {
        auto picker = make<UIDatePicker>();
        // In time mode the minutes are component 1; in the test below, which leaves the mode
        // alone, a day wheel comes first and they are component 2.
        picker->setDatePickerMode(UIDatePickerModeTime);
        picker->setMinuteInterval(c.given);
        EXPECT_EQ(picker->minuteInterval(), c.used) << c.given;
        // The wheel has one row per step of the interval: 15 gives 4 rows, and a refused 7 gives
        // all 60.
        EXPECT_EQ(picker->pickerView()->numberOfRowsInComponent(1), 60 / c.used) << c.given;
    }
}

TEST(DatePicker, AUsersChoiceIsHeldWithinTheBoundsAndShownRoundedToTheInterval) {
    auto picker = make<UIDatePicker>();
    // A fixed zone makes the hour row independent of the machine's own zone.
    picker->setTimeZone(NSTimeZone::timeZoneWithName(NS("UTC")).get());
    picker->setMinuteInterval(15);
    // 2026-06-10 10:37 UTC.
    const NSTimeInterval june10 = 802780620;
    // The bounds are 09:37 on 10 June and 10:37 on 11 June, which touch two calendar days and so
    // give the day wheel two rows.
    picker->setMinimumDate(NSDate::dateWithTimeIntervalSinceReferenceDate(june10 - 3600).get());
    picker->setMaximumDate(NSDate::dateWithTimeIntervalSinceReferenceDate(june10 + 86400).get());
    picker->setDate(NSDate::dateWithTimeIntervalSinceReferenceDate(june10).get());
    UIPickerView* wheels = picker->pickerView();
    EXPECT_EQ(wheels->numberOfRowsInComponent(0), 2) << "the day wheel spans the bounds";
    EXPECT_EQ(wheels->selectedRowInComponent(1), 10);
    EXPECT_EQ(wheels->selectedRowInComponent(2), 2) << "37 minutes shows as 30";
    // The user turns the hour to 05: before the minimum, so the date stops there.
    wheels->selectRow_inComponent_animated(5, 1, false);
    // Selecting a row in code tells no delegate, so the test makes the call that a user's turn
    // would have caused.
    picker->pickerView_didSelectRow_inComponent(wheels, 5, 1);
    EXPECT_EQ(picker->date()->timeIntervalSinceReferenceDate(), june10 - 3600);
}

// A picker and date pickers in their modes, with a fixed date, zone and locale.
void buildPickers(UIWindow* window, NumberWheels* wheels) {
    auto picker = make<UIPickerView>(CGRectMake(0, 20, 768, 216));
    picker->dataSource = wheels;
    picker->delegate = wheels;
    picker->selectRow_inComponent_animated(4, 0, false);
    window->addSubview(picker.get());
    const UIDatePickerMode modes[] = {UIDatePickerModeDateAndTime, UIDatePickerModeDate, UIDatePickerModeTime};
    // The first picker ends at 20 + 216 = 236 and a gap of 20 follows. Each step of 236 is a
    // picker's height plus that gap, so the tops are 256, 492 and 728.
    CGFloat y = 256;
    for (UIDatePickerMode mode : modes) {
        auto date = make<UIDatePicker>(CGRectMake(0, y, 768, 216));
        // Locale and zone decide what the wheels say, so both are fixed to keep the drawing the
        // same on every machine.
        date->setLocale(NSLocale::localeWithLocaleIdentifier(NS("en_US")).get());
        date->setTimeZone(NSTimeZone::timeZoneWithName(NS("Europe/Berlin")).get());
        date->setDatePickerMode(mode);
        date->setMinuteInterval(5);
        date->setDate(NSDate::dateWithTimeIntervalSinceReferenceDate(796296600).get());
        window->addSubview(date.get());
        y += 236;
    }
}

TEST_F(Pickers, PickersDrawAsTheGolden) {
    // The fixture's picker covers y 100 to 316 and would overlap the gallery's first one, which
    // starts at 20.
    picker->removeFromSuperview();
    buildPickers(window.get(), &wheels);
    expectGolden("pickers-gallery");
}

}  // namespace
