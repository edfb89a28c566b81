// One action added to the end of a large inbox whose ranks leave no room after the last item, so
// that the add renumbers the whole inbox in its save, as every few dozen adds do. The add goes
// through the document store as the application's does (the new inbox action, its name, the cache
// save and the transaction written), in inboxes of 1,000 and 25,000 actions; the larger inbox is
// also set against the same work done by hand on a copy of the same database: one UPDATE of each
// renumbered rank and the INSERT of the new row in one SQLite transaction, and before its commit
// the transaction file the store writes for that save (the XML of every renumbered task and of the
// new one, zipped beside the package's other transactions, flushed and renamed into place). The
// SQL alone is timed beside it for comparison with earlier runs.
// Each iteration first packs the ranks against the top of the range again, untimed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <minizip/zip.h>
#include <sqlite3.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <filesystem>
#include <functional>
#include <optional>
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
constexpr const char* kSQLAloneCounter = "ours / SQL alone";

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

    // Spread over the whole range as the model does, the new row after them; beforeCommit runs
    // once the rows are written, as the store writes its transaction file.
    void add(const std::function<void(const std::string& added)>& beforeCommit = {}) {
        _added = "added" + std::to_string(_adds++);
        exec("BEGIN");
        for (int index = 0; index < _count; ++index)
            step(_update, spreadRank(index), _keys[index]);
        step(_insert, spreadRank(_count), _added);
        if (beforeCommit)
            beforeCommit(_added);
        exec("COMMIT");
    }

    int64_t spreadRank(int index) const {
        const int64_t stride = (int64_t(INT32_MAX) - INT32_MIN + 1) / (_count + 1);
        return INT32_MIN + stride / 2 + stride * index;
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

// The same save by hand in full: the rows as above, and the transaction file written before the
// commit as the store writes it, its XML put together in a string and zipped with minizip.
class HandTransaction {
public:
    HandTransaction(Inbox& inbox, int count) : _rows(inbox, count), _count(count) {
        static int folders = 0;
        _folder = home().path("by-hand-package-" + std::to_string(folders++));
        fs::create_directories(_folder);
    }

    void pack() { _rows.pack(); }

    void add() {
        _rows.add([&](const std::string& added) { writeTransaction(added); });
    }

private:
    static void append(std::string& xml, int64_t value) {
        char digits[24];
        xml.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    }

    // The elements the store writes: each renumbered task whole, as an update, and the new task.
    std::string contents(const std::string& added) const {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
            "<vornix xmlns=\"http://www.tarvelworks.com/namespace/Vornix/v1\" app-id=\"bench\" app-version=\"1\" "
            "os-name=\"Linux\" os-version=\"6.1\" machine-model=\"x86_64\">";
        xml.reserve(size_t(_count) * 220);
        for (int index = 0; index < _count; ++index) {
            xml += "<task id=\"t";
            append(xml, index);
            xml += "\" op=\"update\"><inbox/><added order=\"";
            append(xml, index);
            xml += "\">2024-01-01T00:00:00.000Z</added><name>Inbox item ";
            append(xml, index);
            xml += "</name><rank>";
            append(xml, static_cast<int32_t>(_rows.spreadRank(index)));
            xml += "</rank><order>parallel</order></task>";
        }
        xml += "<task id=\"" + added +
               "\"><inbox/><added>2025-06-01T12:00:00.000Z</added><name>Call about the appointment</name><rank>";
        append(xml, static_cast<int32_t>(_rows.spreadRank(_count)));
        xml += "</rank><order>parallel</order></task></vornix>";
        return xml;
    }

    static void sync(const std::string& path, int flags) {
        int descriptor = open(path.c_str(), flags | O_CLOEXEC);
        if (descriptor < 0 || fsync(descriptor) != 0)
            fail("cannot flush the transaction");
        close(descriptor);
    }

    // Zipped beside the target under a hidden name, flushed, renamed into place and the rename
    // made durable.
    void writeTransaction(const std::string& added) {
        std::string xml = contents(added);
        std::string target = _folder + "/" + std::to_string(_written++) + "=by+hand.zip";
        std::string temporary = _folder + "/.writing.zip";
        zipFile zip = zipOpen(temporary.c_str(), APPEND_STATUS_CREATE);
        zip_fileinfo info = {};
        info.tmz_date = {0, 0, 12, 1, 5, 2025};
        info.external_fa = 0x81A40000;
        if (!zip ||
            zipOpenNewFileInZip3(zip, "contents.xml", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0) != ZIP_OK ||
            zipWriteInFileInZip(zip, xml.data(), static_cast<unsigned>(xml.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK || zipClose(zip, nullptr) != ZIP_OK)
            fail("cannot zip the transaction");
        sync(temporary, O_RDONLY);
        if (rename(temporary.c_str(), target.c_str()) != 0)
            fail("cannot rename the transaction");
        sync(_folder, O_RDONLY | O_DIRECTORY);
    }

    HandUpdates _rows;
    int _count;
    std::string _folder;
    int _written = 0;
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
    HandTransaction byHand(inbox, kLargeInbox);
    HandUpdates sqlAlone(inbox, kLargeInbox);
    vorn_bench::compareInterleaved(
        state,
        [&] {
            inbox.pack();
            return vorn_bench::wallSecondsOf([&] { inbox.add(); });
        },
        [&] {
            byHand.pack();
            return vorn_bench::wallSecondsOf([&] { byHand.add(); });
        },
        {{kSQLAloneCounter, [&] {
              sqlAlone.pack();
              return vorn_bench::wallSecondsOf([&] { sqlAlone.add(); });
          }}});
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
             "the same UPDATEs, INSERT and transaction file by hand", 3.0},
            {"the same add, for information", "AddToLargeInboxAgainstHandUpdates", "",
             "the same UPDATEs by hand in SQLite alone", 0, kSQLAloneCounter},
        });
}
