/*
 * Drives the calendar chooser and the event screen as a person would, on a store filled from
 * files. The fixture writes four calendars, shows a controller inside a navigation controller and
 * sends taps as scripted touches. The chooser tests read back the selection and the delegate's
 * count after taps, while the event test checks the worded times. Two of the tests also compare
 * the picture with a golden one, so a change of layout or fixture data shows up there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/EventKit/TestSupport/CalendarStoreFixture.h"
#include "platform/EventKitUI/EKCalendarChooser.h"
#include "platform/EventKitUI/EKEventViewController.h"
#include "platform/Foundation/NSTimeZone.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKitHost/TestSupport/ApplicationFixture.h"

using namespace vorn_eventkit;

namespace {

// Builds the dictionary for one calendar file. Modifiable is the default, so a read-only calendar
// has to say so.
Ref<NSDictionary> calendarFile(const char* identifier, const char* title, EKEntityType entityType,
                               bool modifiable = true) {
    return NSDictionary::dictionaryWithPairs(
        {{CalendarIdentifierKey, NSString::stringWithUTF8String(identifier)},
         {CalendarTitleKey, NSString::stringWithUTF8String(title)},
         {CalendarEntityTypeKey, NSNumber::numberWithInt(entityType)},
         {CalendarAllowsContentModificationsKey, NSNumber::numberWithBool(modifiable)}});
}

// A set has no order of its own, so the titles are sorted to compare with a fixed list, which must
// be in alphabetical order too.
std::vector<std::string> titlesOf(NSSet* calendars) {
    std::vector<std::string> titles;
    Ref<NSArray> members = calendars->allObjects();
    for (NSObject* object : *members)
        titles.push_back(cast<EKCalendar>(object)->title()->UTF8String());
    std::sort(titles.begin(), titles.end());
    return titles;
}

struct ChangeCounter : EKCalendarChooserDelegate {
    int changes = 0;
    void calendarChooserSelectionDidChange(EKCalendarChooser*) override { ++changes; }
};

// Three calendars hold events and one holds reminders, and Holidays is read-only. That gives the
// chooser three rows when it shows all calendars and two when it shows the writable ones. The
// tests count on the rows coming as Work, Home, Holidays.
struct CalendarScreens : vorn_test::ApplicationFixture, vorn_test::CalendarStoreFolder {
    CalendarScreens() {
        writeStoreFile("1-work.calendar", calendarFile("work", "Work", EKEntityTypeEvent));
        writeStoreFile("2-home.calendar", calendarFile("home", "Home", EKEntityTypeEvent));
        writeStoreFile("3-holidays.calendar", calendarFile("holidays", "Holidays", EKEntityTypeEvent, false));
        writeStoreFile("4-errands.calendar", calendarFile("errands", "Errands", EKEntityTypeReminder));
    }
    // Must come before tapRow, which takes its place on the screen from the table's row frames.
    void show(UIViewController* controller) {
        navigation = make<UINavigationController>(controller);
        window->setRootViewController(navigation.get());
        render();
    }
    // Finds the middle of a row of section 0 in window coordinates, which a null view stands for,
    // and touches there. The selection is thus reached through touch handling and not by calling
    // the controller's row method.
    void tapRow(UITableView* table, NSInteger index) {
        const CGRect frame = table->convertRect_toView(table->rectForRowAtIndexPath(indexPathForRow_inSection(index, 0).get()),
                                                       nullptr);
        const std::string x = std::to_string(CGRectGetMidX(frame)), y = std::to_string(CGRectGetMidY(frame));
        run("touch 1 began " + x + " " + y + "\ntouch 1 ended " + x + " " + y + "\nadvance 1\n");
    }
    // Matches the identifier ("work"), not the title ("Work"), and gives null when no calendar has
    // it.
    Ref<EKCalendar> calendarNamed(const char* identifier) {
        Ref<NSArray> calendars = store->calendars();
        for (NSObject* object : *calendars)
            if (cast<EKCalendar>(object)->calendarIdentifier()->UTF8String() == identifier)
                return cast<EKCalendar>(object);
        return nullptr;
    }

    // Member initialisers run before the constructor's body, so the store is made before the four
    // files are written, and the tests rely on it finding them afterwards.
    Ref<EKEventStore> store = make<EKEventStore>();
    Ref<UINavigationController> navigation;
    ChangeCounter counter;
};

TEST_F(CalendarScreens, TheChooserTurnsCalendarsOnAndOffAndSaysSoAfterEachTap) {
    auto chooser = make<EKCalendarChooser>(EKCalendarChooserSelectionStyleMultiple, EKCalendarChooserDisplayAllCalendars,
                                           store.get());
    chooser->setSelectedCalendars(NSSet::setWithObjects({calendarNamed("work"), calendarNamed("holidays")}).get());
    chooser->setDelegate(&counter);
    show(chooser.get());
    ASSERT_EQ(chooser->tableView()->numberOfRowsInSection(0), 3) << "the calendars of events alone";
    expectGolden("calendar-chooser");

    // Starting from Work and Holidays, row 1 adds Home, row 0 takes Work away, row 2 takes
    // Holidays away and row 1 takes Home away, leaving nothing chosen. Both directions and the
    // empty selection are covered.
    const struct {
        NSInteger row;
        std::vector<std::string> chosen;
    } taps[] = {{1, {"Holidays", "Home", "Work"}}, {0, {"Holidays", "Home"}}, {2, {"Home"}}, {1, {}}};
    int expectedChanges = 0;
    for (const auto& t : taps) {
        tapRow(chooser->tableView(), t.row);
        EXPECT_EQ(titlesOf(chooser->selectedCalendars().get()), t.chosen) << "after row " << t.row;
        // Exactly one call per tap: a missing or a doubled notification fails at the tap that
        // caused it.
        EXPECT_EQ(counter.changes, ++expectedChanges);
    }
    chooser->setSelectedCalendars(NSSet::setWithObjects({calendarNamed("home")}).get());
    EXPECT_EQ(counter.changes, expectedChanges) << "a choice made in code is not news";
}

// Row 1 chooses Home, then row 0 replaces it with Work. The second tap on row 0 leaves Work chosen
// instead of clearing it, and still counts as a change, hence three.
TEST_F(CalendarScreens, ASingleChoiceAmongWritableCalendarsKeepsOneCalendar) {
    auto chooser = make<EKCalendarChooser>(EKCalendarChooserSelectionStyleSingle,
                                           EKCalendarChooserDisplayWritableCalendarsOnly, store.get());
    chooser->setDelegate(&counter);
    show(chooser.get());
    ASSERT_EQ(chooser->tableView()->numberOfRowsInSection(0), 2);
    tapRow(chooser->tableView(), 1);
    tapRow(chooser->tableView(), 0);
    tapRow(chooser->tableView(), 0);
    EXPECT_EQ(titlesOf(chooser->selectedCalendars().get()), std::vector<std::string>{"Work"});
    EXPECT_EQ(counter.changes, 3);
}

TEST_F(CalendarScreens, TheEventScreenShowsTitleTimesAndCalendar) {
    // The expected hours hold in UTC only, so the default zone is changed for the test. The old
    // zone is saved before the constructor's body runs, and the destructor puts it back even when
    // an assertion ends the test early.
    struct ZoneForTheTest {
        Ref<NSTimeZone> saved = NSTimeZone::defaultTimeZone();
        ZoneForTheTest() { NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(NS("UTC")).get()); }
        ~ZoneForTheTest() { NSTimeZone::setDefaultTimeZone(saved.get()); }
    } utc;
    // 2026-12-16 09:00 to 10:30 UTC.
    auto item = NSDictionary::dictionaryWithPairs(
        {{ItemIdentifierKey, NS("e")},
         {ItemTitleKey, NS("Planning")},
         {EventStartDateKey, NSDate::dateWithTimeIntervalSinceReferenceDate(819104400)},
         {EventEndDateKey, NSDate::dateWithTimeIntervalSinceReferenceDate(819104400 + 5400)}});
    auto details = make<EKEventViewController>();
    // The event is set before the view is shown, so this takes the path of setEvent that reloads
    // nothing.
    details->setEvent(EKEvent::eventWithStoreDictionary(calendarNamed("work").get(), item.get()).get());
    details->setAllowsEditing(false);
    show(details.get());
    const std::string when = details->whenText()->UTF8String();
    // Only fragments are looked for, which leaves the weekday and the joining words free. The end
    // is 5400 seconds, or 90 minutes, after 9:00, hence 10:30.
    EXPECT_NE(when.find("December 16, 2026"), std::string::npos) << when;
    EXPECT_NE(when.find("9:00"), std::string::npos) << when;
    EXPECT_NE(when.find("10:30"), std::string::npos) << when;
    EXPECT_EQ(details->tableView()->numberOfSections(), 2);
    expectGolden("event-details");
}

}  // namespace
