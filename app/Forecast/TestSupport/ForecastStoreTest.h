#pragma once
// A store test for the forecast and capture code: the store's editing context behind a stand-in
// application delegate that records what it is asked, a shared application, the clock standing
// at 2026-03-10 08:00 UTC in the UTC zone, and the preferences a test changes put back after it.
#include <functional>
#include <string>
#include <vector>

#include "app/Forecast/ForecastAppDelegate.h"
#include "foundation/Preferences/TQPreference.h"
#include "foundation/TestSupport/ChangedPreferences.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "platform/Foundation/NSTimeZone.h"
#include "platform/Foundation/VirtualClock.h"
#include "platform/UIKit/UIApplication.h"

namespace forecast_test {

// 2026-03-10 00:00:00 UTC.
inline constexpr NSTimeInterval March10 = 794793600.0;
inline constexpr NSTimeInterval Hour = 3600, Day = 86400;

class RecordingAppDelegate : public ForecastAppDelegate {
public:
    TQMEditingContext* editingContext() override { return context; }
    bool mainThreadCanUseDatabase() override { return context && !workerOwnsDatabase; }
    void openForecastWithURL(NSURL* url) override {
        openedURLs.push_back(url ? url->absoluteString()->UTF8String() : "(none)");
    }
    void checkForReminders() override { ++reminderChecks; }
    EKEventStore* eventStore() override { return store; }
    bool saveTransactionIfNeeded(Ref<NSError>* error) override {
        ++saves;
        if (beforeSave)
            beforeSave();
        if (saveError) {
            if (error)
                *error = saveError;
            return false;
        }
        return !context || context->saveWithDate_error(NSDate::date(), error);
    }
    void registerForEventStoreNotifications() override { eventStoreRegistrations.push_back("register"); }
    void unregisterFromEventStoreNotifications() override { eventStoreRegistrations.push_back("unregister"); }
    void showHelpBookAnchor(NSString* anchorName) override { helpAnchors.push_back(anchorName->UTF8String()); }

    TQMEditingContext* context = nullptr;
    // Set while a test plays a worker folding pulled transactions into the context.
    bool workerOwnsDatabase = false;
    EKEventStore* store = nullptr;
    Ref<NSError> saveError;
    // Run as a save begins: a test can stop the process there.
    std::function<void()> beforeSave;
    std::vector<std::string> openedURLs;
    std::vector<std::string> helpAnchors;
    // "register" and "unregister", in the order asked.
    std::vector<std::string> eventStoreRegistrations;
    int reminderChecks = 0;
    int saves = 0;
};

class ForecastStoreTest : public tqm_test::TQMStoreTest {
protected:
    void SetUp() override {
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(NS("UTC")).get());
        tqm_test::TQMStoreTest::SetUp();
        UIApplication::setSharedApplication(application.get());
        delegate.context = context;
        ForecastAppDelegate::setCurrent(&delegate);
    }
    void TearDown() override {
        ForecastAppDelegate::setCurrent(nullptr);
        UIApplication::setSharedApplication(nullptr);
        preferences.restore();
        tqm_test::TQMStoreTest::TearDown();
        NSTimeZone::setDefaultTimeZone(nullptr);
    }

    void setPreference(NSString* key, NSObject* value) { preferences.set(key, value); }

    // An inbox action due at the moment, saved.
    TQMTask* inboxTask(const char* key, NSTimeInterval due) {
        TQMTask* task = this->task(key, {{TQMInInboxKey, tqm_test::yes()},
                                         {TQMDateDueKey, NSDate::dateWithTimeIntervalSinceReferenceDate(due)}});
        return task;
    }

    VirtualClock clock{March10 + 8 * Hour};
    Ref<UIApplication> application = make<UIApplication>();
    RecordingAppDelegate delegate;
    vorn_test::ChangedPreferences preferences;
};

}  // namespace forecast_test
