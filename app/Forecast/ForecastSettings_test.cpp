// The forecast's options popover: its rows and sizes with the strip on and off, the hour texts,
// the hour pickers, the calendar chooser's effect on the hidden calendars, and the calendar list
// of systems without the chooser.
#include "app/Forecast/ForecastEventCalendarsController.h"
#include "app/Forecast/ForecastEventKitCoordinator.h"
#include "app/Forecast/ForecastPreferenceKeys.h"
#include "app/Forecast/ForecastSettingsController.h"
#include "app/TestSupport/AppFixture.h"
#include "platform/EventKit/TestSupport/CalendarStoreFixture.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSTimeZone.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIDeviceProfile.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UITableViewCell.h"

using namespace vorn_eventkit;

namespace {

// Stands for one calendar's file in the store folder. The entity type is event, so it is a
// calendar and not a reminders list, and its item array is empty: these tests need calendars to
// list, not events.
Ref<NSDictionary> calendarFile(const char* identifier, const char* title, EKCalendarType type) {
    return NSDictionary::dictionaryWithPairs({{CalendarIdentifierKey, NSString::stringWithUTF8String(identifier)},
                                              {CalendarTitleKey, NSString::stringWithUTF8String(title)},
                                              {CalendarTypeKey, NSNumber::numberWithInteger(type)},
                                              {CalendarEntityTypeKey, NSNumber::numberWithInteger(EKEntityTypeEvent)},
                                              {CalendarItemsKey, NSArray::array()}});
}

// A null string becomes "(null)", so a missing label fails a comparison with a readable message;
// building a std::string from a null pointer would be undefined.
std::string text(NSString* string) { return string ? string->UTF8String() : std::string("(null)"); }

// Fixture with an authorized store of three calendars, each of a different type. Its constructor
// writes the files before a test body creates a controller.
class ForecastOptions : public vorn_test::AppFixture {
protected:
    ForecastOptions() {
        // Access is recorded as already granted, so no test has to answer a permission request
        // first.
        store.writeStoreFile("Settings.plist", NSDictionary::dictionaryWithPairs(
                                                   {{EventAuthorizationKey, NSNumber::numberWithInt(EKAuthorizationStatusAuthorized)}}));
        // The chooser test keeps the calendar at index 0 and expects "team" and "birthdays" to be
        // hidden, so Home has to come first in the store's list.
        store.writeStoreFile("1-home.calendar", calendarFile("home", "Home", EKCalendarTypeLocal));
        store.writeStoreFile("2-team.calendar", calendarFile("team", "Team", EKCalendarTypeCalDAV));
        store.writeStoreFile("3-birthdays.calendar", calendarFile("birthdays", "Birthdays", EKCalendarTypeBirthday));
    }
    // Preferences are found by key and outlive the fixture, so a value set by one test would reach
    // the next. Restoring them here also covers a test that a failed ASSERT ends early. A test
    // that touches a further preference needs its key added to this list.
    ~ForecastOptions() override {
        for (NSString* key : {ForecastEventTimelineEnabledKey, ForecastStartingSectionEnabledKey, ForecastTimelineStartHourKey,
                              ForecastTimelineEndHourKey, HiddenForecastCalendarIdentifiersKey, LegacyHiddenForecastCalendarsKey})
            TQPreference::preferenceForKey(key)->restoreDefaultValue();
    }

    // The controller shown in a navigation controller on the window, as when pushed.
    template <class Controller>
    void show(Controller* controller) {
        // The member keeps the navigation controller alive after this returns, and a second call
        // replaces it, as the picker test does for its second mode. Time is advanced last, so work
        // started by the appearance can run before the test reads the table.
        navigation = make<UINavigationController>(controller);
        window->setRootViewController(navigation.get());
        controller->viewWillAppear(false);
        host.advance(0.5);
    }
    // Asks the table and not its data source, so the result is null for a row that is not on
    // screen. The pointer is borrowed: fetch the cell again after a tap, since a reload may
    // replace it.
    static UITableViewCell* cell(UITableViewController* controller, NSInteger row, NSInteger section = 0) {
        return controller->tableView()->cellForRowAtIndexPath(indexPathForRow_inSection(row, section));
    }
    // Calls the selection handler directly, so tableView_willSelectRowAtIndexPath is not consulted
    // and a row it would refuse still counts as tapped.
    static void tap(UITableViewController* controller, NSInteger row, NSInteger section = 0) {
        controller->tableView_didSelectRowAtIndexPath(controller->tableView(), indexPathForRow_inSection(row, section));
    }

    // Declared before navigation and therefore destroyed after it: the fixture lets go of the
    // shown controller while the calendar folder still exists.
    vorn_test::CalendarStoreFolder store;
    Ref<UINavigationController> navigation;
};

// Row 0 is the starting items choice and row 1 the calendar events choice. Turning row 1 on takes
// the table from one section to two and the popover from 137 to 289 points, 152 more.
TEST_F(ForecastOptions, TurningCalendarEventsOnAddsTheirSectionAndGrowsThePopover) {
    TQPreference::preferenceForKey(ForecastEventTimelineEnabledKey)->setBoolValue(false);
    Ref<ForecastSettingsController> options = make<ForecastSettingsController>(UITableViewStyleGrouped);
    show(options.get());
    EXPECT_TRUE(CGSizeEqualToSize(options->appropriateContentSizeForViewInPopover(), CGSizeMake(320, 137)));
    EXPECT_EQ(options->tableView()->numberOfSections(), 1);
    EXPECT_EQ(text(cell(options, 0)->textLabel()->text()), "Starting Items");
    EXPECT_EQ(cell(options, 1)->accessoryType(), UITableViewCellAccessoryNone);

    tap(options, 1);
    EXPECT_TRUE(TQPreference::preferenceForKey(ForecastEventTimelineEnabledKey)->boolValue());
    EXPECT_EQ(cell(options, 1)->accessoryType(), UITableViewCellAccessoryCheckmark);
    EXPECT_EQ(options->tableView()->numberOfSections(), 2);
    // Reads the size set on the controller, not the one computed on request as above, so a tap
    // that adds the section but leaves the popover at 137 points fails here.
    EXPECT_TRUE(CGSizeEqualToSize(options->contentSizeForViewInPopover(), CGSizeMake(320, 289)));

    tap(options, 0);
    EXPECT_TRUE(TQPreference::preferenceForKey(ForecastStartingSectionEnabledKey)->boolValue());
}

// Hours run from 0 to 24, and both ends read "Midnight". The zone is fixed because the other hours
// are formatted as times of day: 18 gives 6:00 PM.
TEST_F(ForecastOptions, TheDaysHoursReadAsTimesWithMidnightAndNoonNamed) {
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(NS("Europe/Berlin")).get());
    // The expected times hold U+202F, a narrow no-break space, before AM and PM. An ordinary space
    // looks alike but fails the comparison.
    const struct {
        NSInteger hour;
        const char* text;
    } cases[] = {{0, "Midnight"}, {12, "Noon"}, {24, "Midnight"}, {18, "6:00\u202FPM"}, {8, "8:00\u202FAM"}};
    for (const auto& c : cases)
        EXPECT_EQ(text(ForecastSettingsController::_formattedValueForHour(c.hour)), c.text) << c.hour;
    // The default zone is shared by the whole process, so it is cleared for later tests. The loop
    // uses EXPECT, so a wrong text does not skip this.
    NSTimeZone::setDefaultTimeZone(nullptr);
}

// Both modes have 13 rows, and the end mode starts at 12. Stored hour 8 is start row 8, and stored
// hour 24 is end row 24 - 12 = 12. Tapping start row 9 stores 9; tapping end row 6 stores 12 + 6 =
// 18.
TEST_F(ForecastOptions, HourPickersOfferHalfADayEachAndStoreTheChosenHour) {
    TQPreference::preferenceForKey(ForecastTimelineStartHourKey)->setIntegerValue(8);
    TQPreference::preferenceForKey(ForecastTimelineEndHourKey)->setIntegerValue(24);
    const struct {
        NSInteger mode;
        const char* first;
        const char* last;
        NSInteger checkedRow;
        NSInteger tappedRow;
        NSString* key;
        NSInteger stored;
    } cases[] = {
        {ForecastCalendarSettingsController::HourModeStart, "Midnight", "Noon", 8, 9, ForecastTimelineStartHourKey, 9},
        {ForecastCalendarSettingsController::HourModeEnd, "Noon", "Midnight", 12, 6, ForecastTimelineEndHourKey, 18},
    };
    for (const auto& c : cases) {
        Ref<ForecastCalendarSettingsController> picker = make<ForecastCalendarSettingsController>(UITableViewStylePlain);
        // A new picker is in start mode, so the mode is set before the picker is shown and its
        // rows are read.
        picker->setHourMode(c.mode);
        show(picker.get());
        ASSERT_EQ(picker->tableView_numberOfRowsInSection(picker->tableView(), 0), 13);
        // Goes to the data source, because the last of 13 rows may be off screen, where the table
        // would return no cell.
        EXPECT_EQ(text(picker->tableView_cellForRowAtIndexPath(picker->tableView(), indexPathForRow_inSection(0, 0))
                           ->textLabel()
                           ->text()),
                  c.first);
        EXPECT_EQ(text(picker->tableView_cellForRowAtIndexPath(picker->tableView(), indexPathForRow_inSection(12, 0))
                           ->textLabel()
                           ->text()),
                  c.last);
        // Going through every row proves that exactly one is checked. This comes before the tap,
        // which changes the stored hour.
        for (NSInteger row = 0; row < 13; ++row)
            EXPECT_EQ(picker->tableView_cellForRowAtIndexPath(picker->tableView(), indexPathForRow_inSection(row, 0))
                          ->accessoryType(),
                      row == c.checkedRow ? UITableViewCellAccessoryCheckmark : UITableViewCellAccessoryNone)
                << c.mode << " row " << row;
        tap(picker, c.tappedRow);
        EXPECT_EQ(TQPreference::preferenceForKey(c.key)->integerValue(), c.stored) << c.mode;
    }
}

TEST_F(ForecastOptions, UncheckingACalendarInTheChooserHidesItFromTheForecast) {
    Ref<ForecastSettingsController> options = make<ForecastSettingsController>(UITableViewStyleGrouped);
    Ref<NSArray> calendars = options->eventStore()->calendars();
    Ref<EKCalendarChooser> chooser = make<EKCalendarChooser>(EKCalendarChooserSelectionStyleMultiple,
                                                             EKCalendarChooserDisplayAllCalendars, options->eventStore());
    chooser->setSelectedCalendars(NSSet::setWithArray(calendars));
    // Replaces the full selection with the first calendar, leaving two of three unselected. The
    // delegate method is then called by hand with the chooser as it stands.
    chooser->setSelectedCalendars(NSSet::setWithObject(calendars->objectAtIndex(0)));
    options->calendarChooserSelectionDidChange(chooser);
    Ref<NSArray> hidden = ForecastEventKitCoordinator::hiddenForecastCalendarsPreference()->arrayValue();
    EXPECT_EQ(hidden->count(), 2u);
    EXPECT_TRUE(hidden->containsObject(NS("team")));
    EXPECT_TRUE(hidden->containsObject(NS("birthdays")));
    // Selecting everything again must empty the hidden list, so the list has to follow the current
    // selection and not just grow.
    chooser->setSelectedCalendars(NSSet::setWithArray(calendars));
    options->calendarChooserSelectionDidChange(chooser);
    EXPECT_EQ(ForecastEventKitCoordinator::hiddenForecastCalendarsPreference()->arrayValue()->count(), 0u);
}

TEST_F(ForecastOptions, OlderSystemsListCalendarsByTypeAndHideThemByLegacyName) {
    UIDeviceProfile& profile = UIDeviceProfile::shared();
    Ref<NSString> version = profile.systemVersion();
    // Set before the list controller is made, so it sees the older version from its construction
    // on.
    profile.setSystemVersion(NS("4.3"));
    Ref<ForecastEventCalendarsController> list = make<ForecastEventCalendarsController>(UITableViewStyleGrouped);
    show(list.get());
    ASSERT_EQ(list->tableView()->numberOfSections(), 3);
    std::vector<std::string> titles;
    for (NSInteger section = 0; section < 3; ++section)
        titles.push_back(text(list->tableView_titleForHeaderInSection(list->tableView(), section)));
    // One section per calendar type: local, CalDAV and birthday, the last under "Other". Section
    // 1, row 0 is therefore Team.
    EXPECT_EQ(titles, (std::vector<std::string>{"On my iPad", "CalDAV", "Other"}));
    EXPECT_EQ(cell(list, 0, 1)->accessoryType(), UITableViewCellAccessoryCheckmark);

    tap(list, 0, 1);
    Ref<NSArray> hidden = TQPreference::preferenceForKey(LegacyHiddenForecastCalendarsKey)->arrayValue();
    EXPECT_EQ(hidden->count(), 1u);
    // The legacy entry joins the type's constant name and the calendar's title with a semicolon,
    // where the newer preference holds the identifier "team".
    EXPECT_TRUE(hidden->containsObject(NS("EKCalendarTypeCalDAV;Team")));
    EXPECT_EQ(cell(list, 0, 1)->accessoryType(), UITableViewCellAccessoryNone);
    profile.setSystemVersion(version);
}

}  // namespace
