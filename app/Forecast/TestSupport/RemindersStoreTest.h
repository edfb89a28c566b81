#pragma once
// A forecast store test with a reminders store of its own: capture through the store switched
// on, access to reminders granted, and "inbox-list" the owner's default list for new reminders
// (the test writes the list itself).
#include "app/Forecast/TestSupport/ForecastStoreTest.h"
#include "platform/EventKit/EKEventStore.h"
#include "platform/EventKit/TestSupport/CalendarStoreFixture.h"

namespace forecast_test {

class RemindersStoreTest : public ForecastStoreTest, public vorn_test::CalendarStoreFolder {
protected:
    static constexpr const char* DefaultList = "inbox-list";

    void SetUp() override {
        ForecastStoreTest::SetUp();
        setPreference(NS("EventKitImportEnabled"), tqm_test::yes());
        setPreference(NS("SourceCalendar"), NSDictionary::dictionary());
        writeStoreFile("Settings.plist",
                       NSDictionary::dictionaryWithPairs(
                           {{vorn_eventkit::ReminderAuthorizationKey, NSNumber::numberWithInt(3)},
                            {vorn_eventkit::DefaultReminderCalendarKey, NSString::stringWithUTF8String(DefaultList)}}));
        delegate.store = eventStore;
    }

    Ref<EKEventStore> eventStore = make<EKEventStore>();
};

}  // namespace forecast_test
