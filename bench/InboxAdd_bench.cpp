// One action added to the end of a large inbox whose ranks leave no room after the last item, so
// that the add renumbers the whole inbox in its save, as every few dozen adds do. The add goes
// through the document store as the application's does (the new inbox action, its name, the cache
// save and the transaction written), in inboxes of 1,000 and 25,000 actions; the larger inbox is
// also set against the same work done to the cache by hand: one UPDATE of each renumbered rank and
// the INSERT of the new row, in one SQLite transaction on a copy of the same database.
// Each iteration first packs the ranks against the top of the range again, untimed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <climits>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "bench/StoreBenchSupport.h"
#include "model/TQMContainerDescription.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMTask.h"
#include "object-database/VYVDatabase.h"
#include "platform/Foundation/NSNumber.h"

namespace {

namespace fs = std::filesystem;
using vorn_bench::fail;

constexpr int kSmallInbox = 1000;
constexpr int kLargeInbox = 25000;

vorn_test::TemporaryFolder& home() { return vorn_bench::benchHome("inbox-add-bench"); }

std::string inboxElements(int count) {
    std::string elements;
    for (int index = 0; index < count; ++index) {
        std::string key = "t" + std::to_string(index);
        elements += "<task id=\"" + key + "\"><inbox/><added order=\"" + std::to_string(index) +
                    "\">2024-01-01T00:00:00.000Z</added><name>Inbox item " + std::to_string(index) +
                    "</name><rank>" + std::to_string(index) + "</rank><order>parallel</order></task>";
    }
    return elements;
}

// A document whose root holds the inbox, its store open with every inbox action registered.
class Inbox {
public:
    explicit Inbox(int count) : _count(count) {
        static int documents = 0;
        std::string path = home().path("inbox-" + std::to_string(documents++) + ".vornix");
        fs::create_directories(path);
        vorn_bench::writeZip(path + "/00000000000000=ROOT+d0.zip", vorn_bench::contentsOf(inboxElements(count)));
        _url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(path));
        _owner = make<xml_test::XMLTestDataStoreOwner>(_url);
        _store = vorn_bench::openStore(_owner, _url, false);
        _store->editingContext()->setUndoManager(nullptr);
        _actions = _store->caches()->allChildrenForContainerDescriptionSortedByRank(
            TQMContainerDescription::containerDescriptionWithContainer_entityName(nullptr, TQMTaskEntityName));
        if (static_cast<int>(_actions->count()) != count)
            fail("the inbox did not open whole");
    }
    ~Inbox() {
        _actions = nullptr;
        _added = nullptr;
        _store->documentClosed();
    }

    // Takes back the last add and packs the ranks against the top, leaving no room at the end.
    void pack() {
        if (_added)
            (void)_store->editingContext()->deleteObject_error(_added, nullptr);
        _added = nullptr;
        for (NSUInteger index = 0; index < _actions->count(); ++index)
            _actions->objectAtIndex(index)->setValue_forKey(
                NSNumber::numberWithInt(INT32_MAX - _count + 1 + static_cast<int32_t>(index)), TQMRankKey);
        save();
    }

    void add() {
        _added = TQMTask::createInboxInEditingContext(_store->editingContext());
        _added->setValue_forKey(NS("Call about the appointment"), TQMNameKey);
        save();
    }

    // The cache as it stands, for the baseline to work on.
    void copyCacheTo(const std::string& path) {
        sqlite3* copy = nullptr;
        if (sqlite3_open(path.c_str(), &copy) != SQLITE_OK)
            fail("cannot open the copy");
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", _store->database()->_sqlite(), "main");
        if (!backup || sqlite3_backup_step(backup, -1) != SQLITE_DONE || sqlite3_backup_finish(backup) != SQLITE_OK)
            fail("cannot copy the cache");
        sqlite3_close(copy);
    }

private:
    void save() {
        Ref<NSError> error;
        if (!_store->saveTransaction(&error))
            fail("save failed", error);
    }

    int _count;
    Ref<NSURL> _url;
    Ref<xml_test::XMLTestDataStoreOwner> _owner;
    Ref<XMLDataStore> _store;
    Ref<NSMutableArray> _actions;
    Ref<TQMTask> _added;
};

// The cache's rows renumbered and the new row inserted by hand, on a copy of the cache.
class HandUpdates {
public:
    HandUpdates(Inbox& inbox, int count) : _count(count) {
        static int copies = 0;
        std::string path = home().path("by-hand-" + std::to_string(copies++) + ".db");
        inbox.copyCacheTo(path);
        if (sqlite3_open(path.c_str(), &_database) != SQLITE_OK ||
            sqlite3_prepare_v2(_database, "UPDATE Task SET rank = ? WHERE persistentIdentifier = ?", -1, &_update,
                               nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(_database, insertLikeFirstRow().c_str(), -1, &_insert, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(_database, "DELETE FROM Task WHERE persistentIdentifier = ?", -1, &_delete, nullptr) !=
                SQLITE_OK)
            fail("cannot prepare the statements", nullptr);
        for (int index = 0; index < count; ++index)
            _keys.push_back("t" + std::to_string(index));
    }
    ~HandUpdates() {
        sqlite3_finalize(_update);
        sqlite3_finalize(_insert);
        sqlite3_finalize(_delete);
        sqlite3_close(_database);
    }

    void pack() {
        exec("BEGIN");
        if (!_added.empty())
            step(_delete, {}, _added);
        for (int index = 0; index < _count; ++index)
            step(_update, INT32_MAX - _count + 1 + index, _keys[index]);
        exec("COMMIT");
    }

    // Spread over the whole range as the model does, the new row after them.
    void add() {
        _added = "added" + std::to_string(_adds++);
        const int64_t stride = (int64_t(INT32_MAX) - INT32_MIN + 1) / (_count + 1);
        exec("BEGIN");
        for (int index = 0; index < _count; ++index)
            step(_update, INT32_MIN + stride / 2 + stride * index, _keys[index]);
        step(_insert, INT32_MIN + stride / 2 + stride * _count, _added);
        exec("COMMIT");
    }

private:
    // A new row whose columns are the first item's but for its key, name and rank.
    std::string insertLikeFirstRow() {
        std::string columns, values;
        sqlite3_stmt* info = nullptr;
        if (sqlite3_prepare_v2(_database, "PRAGMA table_info(Task)", -1, &info, nullptr) != SQLITE_OK)
            fail("cannot read the columns");
        while (sqlite3_step(info) == SQLITE_ROW) {
            std::string column = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
            columns += (columns.empty() ? "" : ", ") + column;
            std::string value = column == "persistentIdentifier" ? "?1" : column == "name" ? "?2" : column == "rank" ? "?3" : column;
            values += (values.empty() ? "" : ", ") + value;
        }
        sqlite3_finalize(info);
        return "INSERT INTO Task (" + columns + ") SELECT " + values + " FROM Task WHERE persistentIdentifier = 't0'";
    }

    void exec(const char* sql) {
        if (sqlite3_exec(_database, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }
    void step(sqlite3_stmt* statement, std::optional<int64_t> rank, const std::string& key) {
        sqlite3_reset(statement);
        int column = 1;
        if (statement == _insert) {
            sqlite3_bind_text(statement, column++, key.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(statement, column++, "Call about the appointment", -1, SQLITE_STATIC);
            sqlite3_bind_int64(statement, column, *rank);
        } else if (statement == _update) {
            sqlite3_bind_int64(statement, column++, *rank);
            sqlite3_bind_text(statement, column, key.c_str(), -1, SQLITE_STATIC);
        } else {
            sqlite3_bind_text(statement, column, key.c_str(), -1, SQLITE_STATIC);
        }
        if (sqlite3_step(statement) != SQLITE_DONE)
            fail("statement failed");
    }

    int _count;
    sqlite3* _database = nullptr;
    sqlite3_stmt* _update = nullptr;
    sqlite3_stmt* _insert = nullptr;
    sqlite3_stmt* _delete = nullptr;
    std::vector<std::string> _keys;
    std::string _added;
    int _adds = 0;
};

void BM_AddToInbox(benchmark::State& state) {
    Inbox inbox(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        inbox.pack();
        state.SetIterationTime(vorn_bench::wallSecondsOf([&] { inbox.add(); }));
    }
}

void BM_AddToLargeInboxAgainstHandUpdates(benchmark::State& state) {
    Inbox inbox(kLargeInbox);
    HandUpdates byHand(inbox, kLargeInbox);
    vorn_bench::compareInterleaved(
        state,
        [&] {
            inbox.pack();
            return vorn_bench::wallSecondsOf([&] { inbox.add(); });
        },
        [&] {
            byHand.pack();
            return vorn_bench::wallSecondsOf([&] { byHand.add(); });
        });
}

}  // namespace

BENCHMARK(BM_AddToInbox)
    ->Name("AddToInbox")
    ->Arg(kSmallInbox)
    ->Arg(kLargeInbox)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(3);
BENCHMARK(BM_AddToLargeInboxAgainstHandUpdates)
    ->Name("AddToLargeInboxAgainstHandUpdates")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(3);

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(
        argc, argv,
        {
            {"one add renumbering an inbox of 25,000 against one of 1,000", "AddToInbox/25000", "AddToInbox/1000",
             "the same add to 1,000", 30.0},
            {"one add renumbering an inbox of 25,000", "AddToLargeInboxAgainstHandUpdates", "",
             "the same UPDATEs by hand in SQLite", 3.0},
        });
}
