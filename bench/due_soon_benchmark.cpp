// The due-soon notifier's scheduling pass for the background, over 2,000 actions due in the
// coming days (DueSoonSchedulingPass/Vornix): sorting its window, grouping and making the
// system's 64 notifications and handing them over, against the same selection and ORDER BY run
// by plain SQLite on the same cache (the baseline), paired in every iteration.
#include <sqlite3.h>

#include <memory>
#include <string>

#include "app/Forecast/DueSoonNotifier.h"
#include "app/Forecast/ForecastAppDelegate.h"
#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "bench/StoreBenchSupport.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMModelKeys.h"
#include "model/TestSupport/TQMTestObjects.h"
#include "object-database/VYVDatabase.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/UIApplication.h"

namespace {

constexpr int TaskCount = 2000;
constexpr double Hour = 3600, Day = 86400;

class StoreDelegate : public ForecastAppDelegate {
public:
    explicit StoreDelegate(TQMEditingContext* context) : _context(context) {}
    TQMEditingContext* editingContext() override { return _context; }
    bool mainThreadCanUseDatabase() override { return true; }
    void openForecastWithURL(NSURL*) override {}
    void checkForReminders() override {}
    EKEventStore* eventStore() override { return nullptr; }
    bool saveTransactionIfNeeded(Ref<NSError>*) override { return true; }
    void registerForEventStoreNotifications() override {}
    void unregisterFromEventStoreNotifications() override {}
    void showHelpBookAnchor(NSString*) override {}

private:
    TQMEditingContext* _context;
};

// Inbox actions due from an hour from now over the next twelve days, at times that spread, so
// that the pass skips none and coalesces few.
Ref<XMLDataStore> storeOfDueSoonTasks(xml_test::XMLTestDataStoreOwner* owner, NSURL* url) {
    Ref<XMLDataStore> store = vorn_bench::newStore(owner, url);
    Ref<NSError> error;
    TQMEditingContext* context = store->editingContext();
    const double now = NSDate::date()->timeIntervalSinceReferenceDate();
    uint32_t seed = 75;
    for (int i = 0; i < TaskCount; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double due = now + Hour + static_cast<double>(seed % (12 * 24 * 60)) * 60;
        tqm_test::insertTestTask(context, ("due " + std::to_string(i)).c_str(),
                                 {{TQMInInboxKey, NSNumber::numberWithBool(true)},
                                  {TQMDateDueKey, NSDate::dateWithTimeIntervalSinceReferenceDate(due)}});
    }
    if (!store->saveTransaction(&error))
        vorn_bench::fail("cannot save", error);
    return store;
}

// The notifier's window and order in SQL: due from the start of today for 14 days, not
// completed, in the inbox or an active project; by due date, then rank path (an inbox action's
// is its rank) and date added.
constexpr const char* DueSoonSelect =
    "SELECT persistentIdentifier, effectiveDateDue FROM Task WHERE effectiveDateDue >= ?1 AND effectiveDateDue < ?2 "
    "AND dateCompleted IS NULL AND (inInbox = 1 OR effectiveContainingProjectInfoActive = 1) "
    "ORDER BY effectiveDateDue, rank, dateAdded";

class PlainQuery {
public:
    explicit PlainQuery(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            vorn_bench::fail("cannot open the cache");
    }
    ~PlainQuery() { sqlite3_close(_db); }

    size_t run(double start, double end) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(_db, DueSoonSelect, -1, &statement, nullptr) != SQLITE_OK)
            vorn_bench::fail(sqlite3_errmsg(_db));
        sqlite3_bind_double(statement, 1, start);
        sqlite3_bind_double(statement, 2, end);
        size_t rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* _db = nullptr;
};

// The store, the application and the notifier watching its window, made once for the run.
struct DueSoon {
    Ref<xml_test::XMLTestDataStoreOwner> owner;
    Ref<XMLDataStore> store;
    Ref<UIApplication> application;
    std::unique_ptr<StoreDelegate> delegate;
    Ref<DueSoonNotifier> notifier;
};

DueSoon& dueSoon() {
    static DueSoon* const made = [] {
        auto* d = new DueSoon();
        vorn_test::TemporaryFolder& folder = vorn_bench::benchHome("due-soon-bench");
        Ref<NSURL> url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("Bench.vornx")));
        d->owner = make<xml_test::XMLTestDataStoreOwner>(url);
        d->store = storeOfDueSoonTasks(d->owner, url);
        d->application = make<UIApplication>();
        UIApplication::setSharedApplication(d->application.get());
        d->delegate = std::make_unique<StoreDelegate>(d->store->editingContext());
        ForecastAppDelegate::setCurrent(d->delegate.get());
        TQPreference::preferenceForKey(NS("EnableDueAlerts"))->setObjectValue(NSNumber::numberWithBool(true));
        d->notifier = make<DueSoonNotifier>();
        d->notifier->dataStoreDidOpen();
        return d;
    }();
    return *made;
}

void DueSoonSchedulingPass(benchmark::State& state) {
    DueSoon& d = dueSoon();
    if (!d.notifier->dueSoonTasks() || d.notifier->dueSoonTasks()->count() != TaskCount)
        return state.SkipWithError("the notifier's window does not hold every due-soon action");
    PlainQuery plain(d.store->database()->connectedURL()->path()->UTF8String());
    const double today = beginningOfDay(NSDate::date())->timeIntervalSinceReferenceDate();
    if (plain.run(today, today + 14 * Day) != TaskCount)
        return state.SkipWithError("the plain query selects another set");
    auto ours = [&] {
        return vorn_bench::secondsOf(
            [&] { d.notifier->scheduleDueTaskNotificationsForApplicationState(UIApplicationStateBackground); });
    };
    auto baseline = [&] {
        return vorn_bench::secondsOf([&] { benchmark::DoNotOptimize(plain.run(today, today + 14 * Day)); });
    };
    vorn_bench::comparePaired(state, ours, baseline);
    state.counters["scheduled"] = static_cast<double>(d.application->scheduledLocalNotifications()->count());
}

BENCHMARK(DueSoonSchedulingPass)
    ->Name("DueSoonSchedulingPass/Vornix")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(
        argc, argv,
        {{"a background scheduling pass over 2,000 due-soon actions", "DueSoonSchedulingPass/Vornix", "",
          "DueSoonSchedulingPass/Baseline: the same selection and ORDER BY by plain SQLite", 2.0}});
}
