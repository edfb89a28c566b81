// Building the forecast's nine segments, with their sections' actions and the badge styles,
// over 10,000 inbox actions (ForecastSegments/Vornix), against the same SELECTs run by plain
// SQLite on the same cache (the baseline), paired in every iteration.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "app/Classes/AppController.h"
#include "app/Forecast/ForecastController.h"
#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "bench/StoreBenchSupport.h"
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMModelKeys.h"
#include "model/TQMSettingWrapper.h"
#include "model/TQMTask.h"
#include "model/TestSupport/TQMTestObjects.h"
#include "object-database/VYVDatabase.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/UIApplication.h"

namespace {

// Times one call to the controller's segment setup against a hand-written set of SQLite queries
// that read the same database file. The fixture is built once, on first use: a document filled
// with actions and saved, then an application, delegate and controller placed on top of its store.
// The plain side opens its own connection to the store's cache by path, so the actions must be
// saved before it queries them. Each benchmark iteration hands both sides to the paired
// comparison, and the main function names the result for the ratio report.
constexpr int ActionCount = 10000;
constexpr double Day = 86400;

// The delegate with a store handed to it, as its open path would leave it.
class BenchAppController : public AppController {
public:
    // Assigns the inherited member directly, with no other step, so the store must already be
    // initialised when it is handed over.
    void useDataStore(XMLDataStore* store) { _dataStore = store; }
};

// The application and delegate are registered below by raw pointer, so these references keep them
// alive for the whole run.
struct Forecast {
    Ref<xml_test::XMLTestDataStoreOwner> owner;
    Ref<XMLDataStore> store;
    Ref<UIApplication> application;
    Ref<BenchAppController> delegate;
    Ref<ForecastController> controller;
    std::string cache;
};

// The static pointer is set by a lambda that runs on the first call only. The object is never
// deleted, so no store or controller is torn down during static destruction.
Forecast& forecast() {
    static Forecast* const made = [] {
        auto* f = new Forecast();
        vorn_test::TemporaryFolder& folder = vorn_bench::benchHome("forecast-segments-bench");
        Ref<NSURL> url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("Bench.vornx")));
        f->owner = make<xml_test::XMLTestDataStoreOwner>(url);
        f->store = make<XMLDataStore>();
        Ref<NSError> error;
        if (!f->store->initWithOwner_liveFetchClass(f->owner, nullptr) ||
            !f->store->writeEntireContentsToNewWrapperAtAbsoluteURL_exporting_originalContentsURL_error(url, false, nullptr,
                                                                                                      &error))
            vorn_bench::fail("cannot make the document", error);
        TQMEditingContext* context = f->store->editingContext();
        // Two days, the same length the benchmark passes to the plain queries as their due-soon
        // interval; change both together or the two sides test different spans.
        TQMSettingWrapper::settingWrapperForEditingContext(context)->setObject_forKey(NSNumber::numberWithInteger(2 * 86400),
                                                                                      NS("DueSoonInterval"));
        // Due times over a month back and thirteen months ahead; every sixth action is done.
        const double now = NSDate::date()->timeIntervalSinceReferenceDate();
        // A fixed seed with wrapping 32-bit arithmetic gives the same sequence of offsets in every
        // run, though the dates themselves move with the current time.
        uint32_t seed = 74;
        for (int i = 0; i < ActionCount; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The remainder is a whole number of hours from 0 to 10319, so offsets run from -30 to
            // just under 400 days. A remainder of 720 gives 720 / 24 - 30 = 0, due exactly now.
            const double due = now + (static_cast<double>(seed % (430 * 24)) / 24 - 30) * Day;
            TQMTask* task = tqm_test::insertTestTask(context, ("action " + std::to_string(i)).c_str(),
                                                     {{TQMInInboxKey, NSNumber::numberWithBool(true)},
                                                      {TQMDateDueKey, NSDate::dateWithTimeIntervalSinceReferenceDate(due)}});
            // Indexes 0, 6, up to 9996 are completed: 1667 actions, which leaves 8333 for the
            // queries to consider.
            if (i % 6 == 0)
                task->setValue_forKey(NSDate::dateWithTimeIntervalSinceReferenceDate(now - Day), TQMDateCompletedKey);
        }
        // Another SQLite connection sees only committed rows, so the save comes before the
        // baseline opens the cache.
        if (!f->store->saveTransaction(&error))
            vorn_bench::fail("cannot save", error);
        f->application = make<UIApplication>();
        UIApplication::setSharedApplication(f->application.get());
        f->delegate = make<BenchAppController>();
        f->delegate->useDataStore(f->store);
        f->application->setDelegate(f->delegate.get());
        f->controller = make<ForecastController>();
        // Asking for the view here keeps its loading out of the timed calls.
        f->controller->view();
        f->cache = f->store->database()->connectedURL()->path()->UTF8String();
        return f;
    }();
    return *made;
}

// The remaining actions the forecast lists: the conditions of its predicates in SQL.
constexpr const char* Remaining = "dateCompleted IS NULL AND (inInbox = 1 OR effectiveContainingProjectInfoActive = 1) "
                                  "AND (projectInfo IS NULL OR containingProjectContainsSingletons = 0)";

class PlainQueries {
public:
    explicit PlainQueries(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            vorn_bench::fail("cannot open the cache");
    }
    // The select method finalizes each statement it prepares, so none is left open to make the
    // close fail.
    ~PlainQueries() { sqlite3_close(_db); }

    // The nine ranges' actions in due order, then each range's overdue and due-soon tests.
    size_t run(const std::vector<std::pair<double, double>>& ranges, double now, double dueSoon) {
        size_t rows = 0;
        const std::string list = std::string("SELECT persistentIdentifier FROM Task WHERE ") + Remaining +
                                 " AND effectiveDateDue >= ?1 AND effectiveDateDue < ?2 ORDER BY effectiveDateDue";
        const std::string overdue = std::string("SELECT 1 FROM Task WHERE ") + Remaining +
                                    " AND effectiveDateDue >= ?1 AND effectiveDateDue < ?2 LIMIT 1";
        const std::string soon = std::string("SELECT 1 FROM Task WHERE ") + Remaining +
                                 " AND effectiveDateDue >= ?1 AND effectiveDateDue < ?2 AND effectiveDateDue <= ?3 "
                                 "AND effectiveDateDue >= ?4 AND (effectiveDateToStart IS NULL OR effectiveDateToStart < ?4) "
                                 "LIMIT 1";
        // Ranges are half-open, so an action due exactly at midnight belongs to the later day
        // only. An empty range skips both badge tests, and a range with an overdue action skips
        // the due-soon one.
        for (const auto& [start, end] : ranges) {
            size_t found = select(list, {start, end});
            rows += found;
            if (found == 0)
                continue;
            if (start <= now && select(overdue, {start, now}) > 0)
                continue;
            // With a two-day interval at noon today, the limit is today plus 2.5 days, so a range
            // starting at today plus 3 days yields no row here.
            rows += select(soon, {start, end, now + dueSoon, now});
        }
        return rows;
    }

private:
    // Values bind in list order to ?1, ?2 and so on; a number repeated in the SQL, such as ?4, is
    // bound once. Preparing and finalizing happen on every call and so count in the baseline's
    // time.
    size_t select(const std::string& sql, std::initializer_list<double> values) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            vorn_bench::fail(sqlite3_errmsg(_db));
        int index = 1;
        for (double value : values)
            sqlite3_bind_double(statement, index++, value);
        size_t rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(statement);
        return rows;
    }

    sqlite3* _db = nullptr;
};

void ForecastSegments(benchmark::State& state) {
    Forecast& f = forecast();
    PlainQueries plain(f.cache);
    const double now = NSDate::date()->timeIntervalSinceReferenceDate();
    const double today = beginningOfDay(NSDate::date())->timeIntervalSinceReferenceDate();
    std::vector<std::pair<double, double>> ranges = {{NSDate::distantPast()->timeIntervalSinceReferenceDate(), today}};
    for (int i = 0; i < 7; ++i)
        ranges.emplace_back(today + i * Day, today + (i + 1) * Day);
    // One range for the past, seven single days and this one make nine. It ends 372 days after
    // today began, so the latest generated due dates fall outside all of them.
    ranges.emplace_back(today + 7 * Day, today + 7 * Day + 365 * Day);
    auto ours = [&] { return vorn_bench::secondsOf([&] { f.controller->_setupSegments(); }); };
    auto baseline = [&] { return vorn_bench::secondsOf([&] { benchmark::DoNotOptimize(plain.run(ranges, now, 2 * Day)); }); };
    vorn_bench::comparePaired(state, ours, baseline);
}

// Manual time makes the library report seconds supplied by the benchmark instead of its own clock,
// as one iteration runs both sides. The name is repeated in the main function's table and must
// match it.
BENCHMARK(ForecastSegments)->Name("ForecastSegments/Vornix")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(
        argc, argv,
        {{"the forecast's nine segments with badges, 10,000 actions", "ForecastSegments/Vornix", "",
          "ForecastSegments/Baseline: the same SELECTs by plain SQLite on the cache", 2.0}});
}
