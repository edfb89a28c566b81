// Updating the review session over 1,000 projects due for review (ReviewSessionUpdate/Vornix):
// the manager's fetch of the due projects and those the session has shown, in library order,
// compared with the list it holds; against the same fetch run by plain SQLite on the same cache
// (the baseline), paired in every iteration.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "app/Classes/AppController.h"
#include "app/Controllers/ReviewManager.h"
#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "bench/StoreBenchSupport.h"
#include "model/NSDate+TQMExtensions.h"
#include "model/TQMModelKeys.h"
#include "model/TestSupport/TQMTestObjects.h"
#include "object-database/VYVDatabase.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/UIApplication.h"

namespace {

// Also the number that both fetches must find before any timing starts.
constexpr int ProjectCount = 1000;
constexpr double Day = 86400;

// Lets the benchmark hand its own store to the controller by setting the inherited field, in place
// of launching the application to open one.
class BenchAppController : public AppController {
public:
    void useDataStore(XMLDataStore* store) { _dataStore = store; }
};

// Holds the references that keep the store, the application and its delegate alive for the whole
// run. The identifiers are the projects' primary keys, in the order they were made.
struct Review {
    Ref<xml_test::XMLTestDataStoreOwner> owner;
    Ref<XMLDataStore> store;
    Ref<UIApplication> application;
    Ref<BenchAppController> delegate;
    std::vector<std::string> identifiers;
};

// Active projects reviewed weekly, each last due for review on one of the past thirty days.
Review& review() {
    // Built on the first call and never deleted, so the references handed out, and the identifiers
    // that PlainFetch refers to, stay valid until the process ends.
    static Review* const made = [] {
        auto* r = new Review();
        vorn_test::TemporaryFolder& folder = vorn_bench::benchHome("review-session-bench");
        Ref<NSURL> url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("Bench.vornx")));
        r->owner = make<xml_test::XMLTestDataStoreOwner>(url);
        r->store = make<XMLDataStore>();
        Ref<NSError> error;
        if (!r->store->initWithOwner_liveFetchClass(r->owner, nullptr) ||
            !r->store->writeEntireContentsToNewWrapperAtAbsoluteURL_exporting_originalContentsURL_error(url, false, nullptr,
                                                                                                      &error))
            vorn_bench::fail("cannot make the document", error);
        TQMEditingContext* context = r->store->editingContext();
        // Read once, so that the review dates lie whole days apart however long the loop takes.
        const double now = NSDate::date()->timeIntervalSinceReferenceDate();
        for (int i = 0; i < ProjectCount; ++i) {
            const std::string key = "project " + std::to_string(i);
            TQMTask* root = tqm_test::insertTestTask(context, key.c_str());
            // The remainder spreads the dates over 30 days: project 0 is due now, project 29 was
            // due 29 days ago, and project 30 is due now again. No date lies after now, so all
            // 1,000 fall before the start of tomorrow. The task and its project info share one
            // key.
            tqm_test::insertTestObject(
                context, TQMProjectInfoEntityName, key.c_str(),
                {{TQMStatusKey, TQMStatusActive},
                 {TQMTaskKey, root},
                 {TQMReviewRepetitionStringKey, NS("@1w")},
                 {TQMNextReviewDateKey, NSDate::dateWithTimeIntervalSinceReferenceDate(now - (i % 30) * Day)}});
            r->identifiers.push_back(key);
        }
        // The plain fetch reads the cache through a connection of its own, so it sees these rows
        // only once they are saved.
        if (!r->store->saveTransaction(&error))
            vorn_bench::fail("cannot save", error);
        r->application = make<UIApplication>();
        UIApplication::setSharedApplication(r->application.get());
        r->delegate = make<BenchAppController>();
        r->delegate->useDataStore(r->store);
        r->application->setDelegate(r->delegate.get());
        return r;
    }();
    return *made;
}

// The session's predicate in SQL: due before tomorrow in an active folder, active or on hold;
// or already shown in the session.
class PlainFetch {
public:
    // Keeps a reference to the list of identifiers, not a copy: the vector must outlive this
    // object and keep its length, because the number of placeholders is settled here.
    PlainFetch(const std::string& path, const std::vector<std::string>& shown) : _shown(shown) {
        if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            vorn_bench::fail("cannot open the cache");
        _sql = "SELECT pk FROM ProjectInfo WHERE (folderEffectiveActive = 1 AND nextReviewDate < ?1 AND status IN "
               "('active', 'inactive')) OR pk IN (";
        // SQLite numbers each bare ? one above the highest parameter so far. After ?1 the
        // identifiers therefore take 2, 3 and so on, and three of them give "?, ?, ?" as
        // parameters 2 to 4.
        for (size_t i = 0; i < shown.size(); ++i)
            _sql += i ? ", ?" : "?";
        _sql += ")";
    }
    // Closing succeeds only when no statement is left open, which holds because run finalizes its
    // own before returning.
    ~PlainFetch() { sqlite3_close(_db); }

    // Prepares, binds, steps and finalizes on every call, so the baseline's time includes
    // compiling the SQL. Returns the number of rows; a project that meets both halves of the OR is
    // counted once.
    size_t run(double tomorrow) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(_db, _sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            vorn_bench::fail(sqlite3_errmsg(_db));
        sqlite3_bind_double(statement, 1, tomorrow);
        // Parameter 1 is the date, so identifier 0 binds to 2 and identifier 999 to 1001.
        // SQLITE_STATIC tells SQLite not to copy the text, so the strings must stay unchanged
        // until the statement is finalized.
        for (size_t i = 0; i < _shown.size(); ++i)
            sqlite3_bind_text(statement, int(i) + 2, _shown[i].c_str(), int(_shown[i].size()), SQLITE_STATIC);
        size_t rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* _db = nullptr;
    const std::vector<std::string>& _shown;
    std::string _sql;
};

void ReviewSessionUpdate(benchmark::State& state) {
    Review& r = review();
    ReviewManager* manager = ReviewManager::sharedReviewManager();
    // The session is begun before the timing; what is measured is bringing an existing list up to
    // date.
    manager->beginReviewSession();
    if (!manager->projects() || manager->projects()->count() != ProjectCount)
        return state.SkipWithError("the session does not list every due project");
    // Takes the path from the store's open database, so both sides read the same cache file. All
    // 1,000 identifiers are passed as already shown, which makes the IN list as long as the
    // session's list.
    PlainFetch plain(r.store->database()->connectedURL()->path()->UTF8String(), r.identifiers);
    const double tomorrow = beginningOfNextDay(NSDate::date())->timeIntervalSinceReferenceDate();
    // Comparing the times means something only if both sides find the same number of projects, so
    // a different count skips the benchmark.
    if (plain.run(tomorrow) != ProjectCount)
        return state.SkipWithError("the plain fetch finds another set");
    auto ours = [&] { return vorn_bench::secondsOf([&] { manager->updateReviewSession(); }); };
    // DoNotOptimize marks the row count as used, so the compiler can't discard the work that leads
    // to it.
    auto baseline = [&] { return vorn_bench::secondsOf([&] { benchmark::DoNotOptimize(plain.run(tomorrow)); }); };
    vorn_bench::comparePaired(state, ours, baseline);
}

BENCHMARK(ReviewSessionUpdate)->Name("ReviewSessionUpdate/Vornix")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace

// The row finds its benchmark by the name given to Name(), not by the function's name, so the two
// strings must change together.
int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(
        argc, argv,
        {{"updateReviewSession over 1,000 projects", "ReviewSessionUpdate/Vornix", "",
          "ReviewSessionUpdate/Baseline: the same fetch by plain SQLite", 2.0}});
}
