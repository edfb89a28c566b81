// The object database against SQLite driven by hand, on the same rows of the same schema in the
// same run: saving 10,000 new objects of a four-attribute entity in one save against prepared
// INSERTs in one transaction, and fetching them with a predicate on an indexed attribute,
// reading every attribute, against a prepared SELECT stepping the rows; the loop over the fetched
// objects borrows each value (readValueForKey), and a second figure takes an owner of each answer
// (valueForKey), which costs two count changes a value more. The figures to compare
// are the ratios of each pair, printed at the end from the medians of interleaved repetitions;
// "heap bytes per object" is what the fetched objects, their values and their registration cost,
// "of which values" what the values alone cost.
//
// The application always runs further threads (sync, the route monitor), and reference counts
// change more cheaply while the process has only one: the comparisons run first with the
// benchmark's thread alone, then again with a second thread started that waits meanwhile.
//
// Each iteration runs both sides and times only the work compared (PairedComparison.h).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "object-database/TestSupport/VYVTestModel.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEditingContext.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVObject.h"
#include "object-database/VYVPredicateBuilding.h"
#include "platform/Foundation/Foundation.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

constexpr int rowCount = 10000;

using vorn_bench::secondsOf;

// Both sides of each iteration, timed in the thread's CPU time, with the rows handled.
template <class Ours, class Baseline>
void comparePaired(benchmark::State& state, Ours&& ours, Baseline&& baseline) {
    vorn_bench::comparePaired(state, ours, baseline);
    state.SetItemsProcessed(state.iterations() * rowCount);
}

Ref<VYVModel> itemModel() {
    static Ref<VYVModel> model = vorn_test::buildModel(
        {{{{"name", "Item"}, {"class", "VYVObject"}},
          {vorn_test::primaryKey(),
           {{"name", "name"}, {"type", "string"}},
           {{"name", "rank"}, {"type", "int32"}},
           {{"name", "added"}, {"type", "date"}},
           {{"name", "flagged"}, {"type", "boolean"}}},
          {}}});
    return model;
}

// A new database file with the item table and an index on its rank.
class Store {
public:
    Store() {
        database = make<VYVDatabase>(itemModel());
        if (!database->connectToURL_error(NSURL::fileURLWithPath(NSString::stringWithUTF8String(path())), nullptr) ||
            !database->executeSQLWithoutResults_error(NS("CREATE INDEX Item_rank ON Item (rank)"), nullptr))
            abort();
        // Past its first save a database reads its rows back; a fresh one has none to read.
        database->_beginTransaction(nullptr);
        database->_commitTransaction(nullptr);
        database->didSave();
    }
    ~Store() { database = nullptr; }
    std::string path() const { return _folder.path("bench.db"); }

    Ref<VYVDatabase> database;

private:
    vorn_test::TemporaryFolder _folder{"vyv-bench"};
};

struct Rows {
    std::vector<std::string> keys;
    std::vector<std::string> names;
    std::vector<Ref<NSString>> keyObjects;
    std::vector<Ref<NSString>> nameObjects;

    Rows() {
        for (int index = 0; index < rowCount; ++index) {
            keys.push_back("item" + std::to_string(index));
            names.push_back("Item number " + std::to_string(index));
            keyObjects.push_back(NSString::stringWithUTF8String(keys.back()));
            nameObjects.push_back(NSString::stringWithUTF8String(names.back()));
        }
    }
    static double added(int index) { return 100000.0 + index; }
};

const Rows& rows() {
    static Rows shared;
    return shared;
}

// The attribute names as the task model uses them: interned, so a property is found without
// comparing text.
struct Keys {
    NSString* name = VYVModel::internName(NS("name"));
    NSString* rank = VYVModel::internName(NS("rank"));
    NSString* added = VYVModel::internName(NS("added"));
    NSString* flagged = VYVModel::internName(NS("flagged"));
};

void insertWithObjects(Store& store) {
    static const Keys keys;
    Ref<VYVEditingContext> context = make<VYVEditingContext>()->initWithDatabase(store.database);
    for (int index = 0; index < rowCount; ++index) {
        Ref<VYVObject> item = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
            NS("Item"), context, rows().keyObjects[index]);
        item->setValue_forKey(rows().nameObjects[index], keys.name);
        item->setValue_forKey(NSNumber::numberWithInt(index), keys.rank);
        item->setValue_forKey(NSDate::dateWithTimeIntervalSinceReferenceDate(Rows::added(index)), keys.added);
        item->setValue_forKey(NSNumber::numberWithBool(index % 2 == 0), keys.flagged);
    }
    if (!context->saveWithDate_error(NSDate::date(), nullptr))
        abort();
    context->reset();
}

void insertWithSQLite(Store& store) {
    sqlite3* sqlite = store.database->_sqlite();
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(sqlite, "INSERT INTO Item (persistentIdentifier, name, rank, added, flagged) VALUES (?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    sqlite3_exec(sqlite, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    for (int index = 0; index < rowCount; ++index) {
        const std::string& key = rows().keys[index];
        const std::string& name = rows().names[index];
        sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 3, index);
        sqlite3_bind_double(insert, 4, Rows::added(index));
        sqlite3_bind_int(insert, 5, index % 2 == 0);
        if (sqlite3_step(insert) != SQLITE_DONE)
            abort();
        sqlite3_reset(insert);
    }
    sqlite3_exec(sqlite, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
}

template <void (*Insert)(Store&)>
double insertSeconds() {
    Store store;
    return secondsOf([&] { Insert(store); });
}

void BM_InsertAndSave(benchmark::State& state) {
    rows();
    comparePaired(state, insertSeconds<insertWithObjects>, insertSeconds<insertWithSQLite>);
}

// A store holding the rows, made once for the fetch benchmarks.
Store& filledStore() {
    static Store* store = [] {
        auto* made = new Store;
        insertWithSQLite(*made);
        return made;
    }();
    return *store;
}

// What the values of one row cost on their own: the key, the name, the rank and the date (the
// flag is one of two shared numbers).
double valueBytesPerObject() {
    std::vector<id> values;
    values.reserve(4 * rowCount);
    size_t heapBefore = mallinfo2().uordblks;
    for (int index = 0; index < rowCount; ++index) {
        values.push_back(NSString::stringWithUTF8String(rows().keys[index]));
        values.push_back(NSString::stringWithUTF8String(rows().names[index]));
        values.push_back(NSNumber::numberWithInt(index));
        values.push_back(NSDate::dateWithTimeIntervalSinceReferenceDate(Rows::added(index)));
    }
    return static_cast<double>(mallinfo2().uordblks - heapBefore) / rowCount;
}

enum class Reads { borrowing, owning };

template <Reads reads>
void readEveryAttribute(NSArray* items, std::span<NSString* const> keys) {
    for (const id& item : *items) {
        auto* object = static_cast<VYVObject*>(item.get());
        for (NSString* key : keys) {
            if constexpr (reads == Reads::borrowing)
                benchmark::DoNotOptimize(object->readValueForKey(key).get());
            else
                benchmark::DoNotOptimize(object->valueForKey(key));
        }
    }
}

template <Reads reads>
void BM_FetchAndRead(benchmark::State& state) {
    Store& store = filledStore();
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(itemModel()->entityNamed(NS("Item")));
    request->setPredicate(VYVKeyPathCompareToValue(NS("rank"), NSGreaterThanOrEqualToPredicateOperatorType,
                                                   NSNumber::numberWithInt(0)));
    const Keys interned;
    NSString* keys[] = {interned.name, interned.rank, interned.added, interned.flagged};
    double bytesPerObject = 0;
    auto ours = [&] {
        Ref<VYVEditingContext> context = make<VYVEditingContext>()->initWithDatabase(store.database);
        size_t heapBefore = mallinfo2().uordblks;
        Ref<NSMutableArray> items;
        double seconds = secondsOf([&] {
            items = context->executeFetchRequest_error(request, nullptr);
            if (!items || items->count() != rowCount)
                abort();
            readEveryAttribute<reads>(items, keys);
        });
        bytesPerObject = static_cast<double>(mallinfo2().uordblks - heapBefore) / rowCount;
        items = nullptr;
        context->reset();
        return seconds;
    };

    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(store.database->_sqlite(),
                       "SELECT persistentIdentifier, added, flagged, name, rank FROM Item WHERE rank >= ?", -1, &select,
                       nullptr);
    auto baseline = [&] {
        return secondsOf([&] {
            sqlite3_bind_int(select, 1, 0);
            int count = 0;
            while (sqlite3_step(select) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_text(select, 0));
                benchmark::DoNotOptimize(sqlite3_column_double(select, 1));
                benchmark::DoNotOptimize(sqlite3_column_int(select, 2));
                benchmark::DoNotOptimize(sqlite3_column_text(select, 3));
                benchmark::DoNotOptimize(sqlite3_column_int(select, 4));
                ++count;
            }
            sqlite3_reset(select);
            if (count != rowCount)
                abort();
        });
    };
    comparePaired(state, ours, baseline);
    sqlite3_finalize(select);
    state.counters["heap bytes per object"] = bytesPerObject;
    state.counters["of which values"] = valueBytesPerObject();
}

// Repetitions in random order, each after a warm-up; the median of each stands for it.
void compared(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)->UseManualTime()->MinWarmUpTime(0.3)->Repetitions(9);
}

// The comparisons, their names ending in the suffix.
void registerComparisons(const std::string& suffix) {
    benchmark::RegisterBenchmark(("InsertAndSave" + suffix).c_str(), BM_InsertAndSave)->Apply(compared);
    benchmark::RegisterBenchmark(("FetchAndRead" + suffix).c_str(), BM_FetchAndRead<Reads::borrowing>)->Apply(compared);
    benchmark::RegisterBenchmark(("FetchAndReadOwning" + suffix).c_str(), BM_FetchAndRead<Reads::owning>)
        ->Apply(compared);
}

const std::string besideThread = "BesideThread";

// A thread that waits, doing nothing, until the object goes.
class WaitingThread {
public:
    WaitingThread()
        : _thread([this] {
              std::unique_lock lock(_mutex);
              _wake.wait(lock, [this] { return _stopping; });
          }) {}
    ~WaitingThread() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_one();
        _thread.join();
    }

private:
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace

int main(int argc, char** argv) {
    // Keep the heap: given back to the kernel after each fetch, the pages are faulted in again by
    // the next, which costs more than the fetch itself on a virtual machine and varies with it.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
    vorn_bench::initializeInterleaved(argc, argv);
    vorn_bench::RatioReporter reporter({
        {"insert and save", "InsertAndSave", "", "prepared INSERTs", 1.5},
        {"fetch and read", "FetchAndRead", "", "a prepared SELECT", 2.0},
        {"fetch and read, owning answers", "FetchAndReadOwning", "", "a prepared SELECT", 2.0},
        {"insert and save, second thread", "InsertAndSave" + besideThread, "", "prepared INSERTs", 1.5},
        {"fetch and read, second thread", "FetchAndRead" + besideThread, "", "a prepared SELECT", 2.0},
        {"fetch and read, owning answers, second thread", "FetchAndReadOwning" + besideThread, "",
         "a prepared SELECT", 2.0},
    });
    // Once a second thread has started the process never counts as having one thread again:
    // the comparisons without it run first, in a round of their own.
    registerComparisons("");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
    WaitingThread second;
    registerComparisons(besideThread);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
