// The document store's two durable paths. Saving one new action (cache commit, transaction zip,
// fsyncs) against a raw SQLite commit of a row plus a zip of the same contents.xml written and
// fsynced with its folder, the two taking turns. Rebuilding the cache from a 1,000-transaction log against unzipping
// each contents.xml, parsing it with libxml2 and inserting its rows with prepared statements.
// Opening a 10,000-action document whose cache is valid and listing one context's available
// actions against opening the SQLite file and querying those rows.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/CacheRows.h"
#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "bench/StoreBenchSupport.h"
#include "file-store/Zip/YJUnzipArchive.h"
#include "file-store/Zip/YJZipArchive.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMTaskPredicates.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/NSComparisonPredicate.h"
#include "platform/Foundation/NSCompoundPredicate.h"
#include "platform/Foundation/NSExpression.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/TestSupport/XMLTestDataStoreOwner.h"
#include "sync/XMLData/XMLDataStore.h"

namespace {

namespace fs = std::filesystem;
using vorn_bench::contentsOf;
using vorn_bench::fail;
using vorn_bench::openStore;
using vorn_bench::writeZip;

constexpr int kLogLength = 1000;

// Syncing a file does not by itself make its name in the folder durable. The folder has to be
// synced as well, or a rename could be lost in a power cut.
void syncFolder(const std::string& folder) {
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0 || ::fsync(descriptor) != 0)
        fail("cannot sync folder");
    ::close(descriptor);
}

vorn_test::TemporaryFolder& home() { return vorn_bench::benchHome("xmlstore-bench"); }

// Each benchmark keeps its stores' cache in an application container of its own: a container's
// cache is one file, which a document opened by another benchmark replaces, whatever order the
// benchmarks run in (random interleaving among them).
std::string useContainer(const std::string& name) {
    std::string path = home().path(name);
    // The variable holds for the whole process and the latest call wins, so a benchmark has to
    // call this before it opens any store of its own.
    setenv("VORNIX_HOME", path.c_str(), 1);
    return path;
}

// A document is a folder of zipped transactions. This one starts with a root transaction whose
// identifier is d0, and a later transaction names it as its parent, as in "=d0+d1". The fourteen
// zeros sort before any name that starts with 2020, which keeps the root first in name order.
std::string newDocument(const std::string& name, const std::string& rootElements) {
    std::string path = home().path(name);
    fs::create_directories(path);
    writeZip(path + "/00000000000000=ROOT+d0.zip", contentsOf(rootElements));
    return path;
}

// One document with its store open, saving one new action at a time.
class OurSaves {
public:
    OurSaves() {
        // The benchmark function can be entered more than once in a process. The running number
        // gives each instance a folder of its own, so no instance meets the transactions of an
        // earlier one.
        static int document = 0;
        std::string path = newDocument("save-" + std::to_string(document++) + ".vornix",
                                       "<context id=\"c1\"><name>Office</name></context>");
        _url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(path));
        _owner = make<xml_test::XMLTestDataStoreOwner>(_url);
        _store = openStore(_owner, _url, false);
        // Fetched once and kept, so that the saves do not pay for looking the context up.
        _office = _store->editingContext()->fetchObjectWithPrimaryKey_entityName_error(NS("c1"), TQMContextEntityName,
                                                                                         nullptr);
    }
    ~OurSaves() { _store->documentClosed(); }

    // Each call inserts a task under a new key, t000000, t000001 and so on, sets the same few
    // values and saves it as one transaction. The building of the object is part of what is timed,
    // together with the save.
    void saveOne() {
        Ref<VYVObject> task = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
            TQMTaskEntityName, _store->editingContext(), NSString::stringWithFormat(NS("t%06d"), _index++));
        task->setValue_forKey(NS("Call about the appointment"), TQMNameKey);
        task->setValue_forKey(NSNumber::numberWithBool(false), TQMSequentialKey);
        task->setValue_forKey(NSNumber::numberWithBool(false), TQMCompleteWhenChildrenCompleteKey);
        task->setValue_forKey(NSNumber::numberWithBool(true), TQMInInboxKey);
        task->setValue_forKey(_office, TQMContextKey);
        Ref<NSError> error;
        if (!_store->saveTransaction(&error))
            fail("save failed", error);
    }

private:
    Ref<NSURL> _url;
    Ref<xml_test::XMLTestDataStoreOwner> _owner;
    Ref<XMLDataStore> _store;
    Ref<NSObject> _office;
    int _index = 0;
};

// The same durable steps done directly: a row committed to SQLite, then the bytes one of our
// saves writes (a task inserted with its context as a reference) zipped, renamed into the
// folder and the folder synced.
class RawSaves {
public:
    RawSaves() {
        static int repetition = 0;
        _folder = home().path("raw-save-" + std::to_string(repetition++));
        fs::create_directories(_folder);
        sqlite3_open((_folder + "/cache.db").c_str(), &_database);
        // The synchronous setting belongs to the connection and is not stored in the file, so it
        // has to be set on each newly opened one.
        sqlite3_exec(_database,
                     "PRAGMA synchronous = normal; CREATE TABLE task (id TEXT PRIMARY KEY, name TEXT, context TEXT, "
                     "inbox INTEGER, added REAL); CREATE TABLE meta (key TEXT PRIMARY KEY, value BLOB)",
                     nullptr, nullptr, nullptr);
        // Only the identifier is bound; the other columns are constants. The identifier is the
        // primary key, so it must differ from save to save.
        sqlite3_prepare_v2(_database, "INSERT INTO task VALUES (?, 'Call about the appointment', 'c1', 1, 0)", -1,
                           &_insert, nullptr);
        // Replacing keeps meta at a single row however many saves are made, so each commit inserts
        // one task and rewrites one small value.
        sqlite3_prepare_v2(_database, "INSERT OR REPLACE INTO meta VALUES ('tails', ?)", -1, &_tails, nullptr);
    }
    // The statements go first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    ~RawSaves() {
        sqlite3_finalize(_insert);
        sqlite3_finalize(_tails);
        sqlite3_close(_database);
    }

    void saveOne() {
        // The contents are built once and are the same for every save; only the database key and
        // the file name change. Building the XML is thus left out of this side's cost after the
        // first call.
        static const std::string contents = contentsOf(
            "<context id=\"c1\" op=\"reference\"><name>Office</name></context>"
            "<task id=\"t000000\"><inbox/><added order=\"0\">2026-01-01T00:00:00.000Z</added><name>Call about the "
            "appointment</name><rank>0</rank><context idref=\"c1\"/><order>parallel</order></task>");
        std::string key = "t" + std::to_string(_index++);
        sqlite3_exec(_database, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(_insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(_tails, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(_insert) != SQLITE_DONE || sqlite3_step(_tails) != SQLITE_DONE)
            fail("raw insert failed");
        // Both statements must be reset before the next call can bind them again.
        sqlite3_reset(_insert);
        sqlite3_reset(_tails);
        sqlite3_exec(_database, "COMMIT", nullptr, nullptr, nullptr);
        // The zip is written under a temporary name in the same folder and then renamed, so a file
        // ending in .zip is never half written. The folder is synced after the rename, because it
        // is the new name that has to last.
        std::string temporary = _folder + "/" + key + ".tmp";
        writeZip(temporary, contents);
        fs::rename(temporary, _folder + "/" + key + ".zip");
        syncFolder(_folder);
    }

private:
    std::string _folder;
    sqlite3* _database = nullptr;
    sqlite3_stmt* _insert = nullptr;
    sqlite3_stmt* _tails = nullptr;
    int _index = 0;
};

// Both sides save in every iteration, taking turns at going first, so that both meet the same
// load on a shared machine; each save's wall time is set against the other's.
void SaveOneAction(benchmark::State& state) {
    // The container is set before OurSaves opens its store in the constructor.
    useContainer("save-home");
    OurSaves ours;
    RawSaves raw;
    vorn_bench::compareInterleaved(state, [&] { ours.saveOne(); }, [&] { raw.saveOne(); });
}

// A chain of transactions: each adds five actions and renames two earlier ones.
const std::string& longLog() {
    static const std::string path = [] {
        std::string contexts;
        for (int index = 0; index < 20; ++index)
            contexts += "<context id=\"c" + std::to_string(index) + "\"><name>Context " + std::to_string(index) +
                        "</name></context>";
        std::string document = newDocument("long.vornix", contexts);
        int task = 0;
        // The root counts as the first transaction of the log, so this loop adds 999 more, for
        // 1,000 files and 4,995 actions.
        for (int transaction = 1; transaction < kLogLength; ++transaction) {
            std::string elements;
            for (int added = 0; added < 5; ++added, ++task)
                elements += "<task id=\"t" + std::to_string(task) + "\"><inbox/><name>Action " + std::to_string(task) +
                            "</name><context idref=\"c" + std::to_string(task % 20) + "\"/></task>";
            // By now task counts this transaction's five additions too, so the modulus task - 5
            // picks only among actions of earlier transactions. The condition holds renames back
            // until there are enough of those: transactions 1 and 2 rename nothing, transaction 3
            // (task = 15) renames one, t6, from (105 + 1) % 10, and transaction 4 (task = 20) is
            // the first to rename two, t6 and t7.
            for (int renamed = 1; renamed <= 2 && task > 5 * renamed + 5; ++renamed) {
                int earlier = (task * 7 + renamed) % (task - 5);
                // The update repeats the inbox mark and the context the action was added with
                // (earlier % 20), so only the name changes.
                elements += "<task id=\"t" + std::to_string(earlier) + "\" op=\"update\"><inbox/><name>Renamed " +
                            std::to_string(transaction) + "</name><context idref=\"c" + std::to_string(earlier % 20) +
                            "\"/></task>";
            }
            char name[80];
            // Transaction 7 becomes "20200000000007=d6+d7.zip": fourteen digits, then the parent,
            // then its own identifier. The padded digits make name order the same as log order.
            std::snprintf(name, sizeof name, "2020%010d=d%d+d%d.zip", transaction, transaction - 1, transaction);
            writeZip(document + "/" + name, contentsOf(elements));
        }
        return document;
    }();
    return path;
}

// Opens the document with a new owner and a new store and closes it again. Nothing is read from
// the store in between, so the figure is that of opening and closing alone.
void rebuildOurs(NSURL* url) {
    Ref<xml_test::XMLTestDataStoreOwner> owner = make<xml_test::XMLTestDataStoreOwner>(url);
    Ref<XMLDataStore> store = openStore(owner, url, false);
    store->documentClosed();
}

// The rows our rebuild of the log leaves in its cache, with the cache's schema.
const vorn_bench::CacheRows& rebuiltRows(NSURL* url) {
    // Runs once, so only the first caller's url counts. The copy is allocated and never deleted,
    // which keeps the returned reference valid for the whole process.
    static const vorn_bench::CacheRows* rows = [url] {
        Ref<xml_test::XMLTestDataStoreOwner> owner = make<xml_test::XMLTestDataStoreOwner>(url);
        Ref<XMLDataStore> store = openStore(owner, url, false);
        // The rows are copied while the store is still open, since they are read through its own
        // connection.
        auto* copied = new vorn_bench::CacheRows(store->editingContext()->database()->_sqlite());
        store->documentClosed();
        return copied;
    }();
    return *rows;
}

// Finds the log's files, as a rebuild must, and reads each contents.xml the way ours does. Each
// element writes the row our cache ends with for its object, into the same tables and indexes,
// replacing what an earlier transaction wrote; the rows of the other tables are written once.
void rebuildRaw(const std::string& folder, const std::string& databasePath, const vorn_bench::CacheRows& rows) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives no particular order. Sorting the names puts the root first and
    // the transactions after it in the order they were made.
    std::sort(names.begin(), names.end());
    // Each run starts from an empty file, so that the schema can be created anew. Removing a file
    // that does not exist is no error here.
    fs::remove(databasePath);
    sqlite3* database = nullptr;
    sqlite3_open(databasePath.c_str(), &database);
    rows.createSchema(database);
    // One transaction around all the inserts means one commit at the end, not one for each row.
    sqlite3_exec(database, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    size_t taskTable = rows.indexOfTable("Task");
    size_t contextTable = rows.indexOfTable("Context");
    {
        // The block ends the writer's life before the commit and the close, so nothing it holds on
        // the connection outlasts them.
        vorn_bench::CacheRowWriter writer(database, rows);
        for (const std::string& name : names) {
            bool missing = false;
            Ref<NSData> data = YJUnzipArchive::dataForEntryNamed_inArchiveAtPath_missing_error(
                NS("contents.xml"), NSString::stringWithUTF8String(folder + "/" + name), &missing, nullptr);
            if (!data)
                fail("cannot unzip");
            xmlDocPtr document = xmlReadMemory(reinterpret_cast<const char*>(data->bytes()),
                                               static_cast<int>(data->length()), nullptr, nullptr, XML_PARSE_NONET);
            for (xmlNodePtr element = xmlDocGetRootElement(document)->children; element; element = element->next) {
                // The line breaks and spaces between elements are nodes too, and are skipped.
                if (element->type != XML_ELEMENT_NODE)
                    continue;
                bool isTask = xmlStrEqual(element->name, BAD_CAST "task");
                // The names and context references are taken out of the tree because a rebuild has
                // to read them. Their total length serves only to keep that work from being
                // optimized away; the row that gets written comes from the copied rows.
                size_t textBytes = 0;
                for (xmlNodePtr child = element->children; child; child = child->next) {
                    if (xmlStrEqual(child->name, BAD_CAST "name")) {
                        // libxml2 returns a fresh copy of the text, and of attribute values below,
                        // which the caller has to free.
                        xmlChar* text = xmlNodeGetContent(child);
                        textBytes += static_cast<size_t>(xmlStrlen(text));
                        xmlFree(text);
                    } else if (isTask && xmlStrEqual(child->name, BAD_CAST "context")) {
                        xmlChar* reference = xmlGetProp(child, BAD_CAST "idref");
                        textBytes += static_cast<size_t>(xmlStrlen(reference));
                        xmlFree(reference);
                    }
                }
                benchmark::DoNotOptimize(textBytes);
                xmlChar* identifier = xmlGetProp(element, BAD_CAST "id");
                // An element that is not a task is taken for a context, which holds for longLog's
                // documents. A renamed action is written again for each rename: 20 contexts, 4,995
                // additions and 1,993 renames make 7,008 keyed writes for one rebuild.
                writer.writeKeyed(isTask ? taskTable : contextTable, reinterpret_cast<const char*>(identifier));
                xmlFree(identifier);
            }
            xmlFreeDoc(document);
        }
        // Task and Context were filled element by element above; writing them here as well would
        // do their work twice.
        for (size_t table = 0; table < rows.tables().size(); ++table)
            if (table != taskTable && table != contextTable)
                writer.writeTable(table);
    }
    sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(database);
}

void Rebuild(benchmark::State& state) {
    // Must come before rebuiltRows, which opens a store. The log and the copied rows are then both
    // made ahead of the comparison, so neither is timed.
    useContainer("rebuild-home");
    const std::string& folder = longLog();
    Ref<NSURL> url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder));
    std::string databasePath = home().path("raw-rebuild.db");
    const vorn_bench::CacheRows& rows = rebuiltRows(url);
    // Wall time is the figure; thread CPU time, which waiting for a core on a busy machine does
    // not stretch, is reported beside it (the first run of each side warms up and is left out).
    std::vector<double> oursCPU, baselineCPU;
    vorn_bench::compareInterleaved(
        state, [&] { oursCPU.push_back(vorn_bench::secondsOf([&] { rebuildOurs(url); })); },
        [&] { baselineCPU.push_back(vorn_bench::secondsOf([&] { rebuildRaw(folder, databasePath, rows); })); });
    std::vector<double> ratios;
    // Run i of ours is divided by run i of the baseline, and the median is taken over those
    // ratios, so that one disturbed pair has little effect on the result.
    for (size_t index = 1; index < oursCPU.size() && index < baselineCPU.size(); ++index)
        ratios.push_back(oursCPU[index] / baselineCPU[index]);
    state.counters["CPU ours / baseline"] = vorn_bench::medianOf(ratios);
    // Skipping the first run needs at least one run of each side to be there; the nine iterations
    // registered below see to that.
    state.counters["CPU ours ms"] = vorn_bench::medianOf({oursCPU.begin() + 1, oursCPU.end()}) * 1e3;
    state.counters["CPU baseline ms"] = vorn_bench::medianOf({baselineCPU.begin() + 1, baselineCPU.end()}) * 1e3;
}

// A document of 10,000 actions over 50 contexts, its cache built once.
const std::string& largeDocument() {
    // Each context gets 200 actions, and every action whose number divides by three is completed.
    // For c7 the actions are t7, t57, t107 and so on; 67 of them (t57, t207...) are completed,
    // which leaves 133.
    static const std::string path = [] {
        std::string elements;
        for (int index = 0; index < 50; ++index)
            elements += "<context id=\"c" + std::to_string(index) + "\"><name>Context " + std::to_string(index) +
                        "</name></context>";
        for (int index = 0; index < 10000; ++index)
            elements += "<task id=\"t" + std::to_string(index) + "\"><inbox/><name>Action " + std::to_string(index) +
                        "</name><context idref=\"c" + std::to_string(index % 50) + "\"/>" +
                        (index % 3 ? "" : "<completed>2020-01-01T00:00:00.000Z</completed>") + "</task>";
        std::string document = newDocument("large.vornix", elements);
        Ref<NSURL> url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(document));
        Ref<xml_test::XMLTestDataStoreOwner> owner = make<xml_test::XMLTestDataStoreOwner>(url);
        // Opening the document once and closing it leaves a cache in the container that is current
        // at that moment. Both callers therefore have to choose "open-home" before their first
        // call here.
        openStore(owner, url, false)->documentClosed();
        return document;
    }();
    return path;
}

void BM_OpenAndListContextOurs(benchmark::State& state) {
    // The order matters: largeDocument, called on the next line, may build the cache, and it has
    // to land in this container.
    useContainer("open-home");
    Ref<NSURL> url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(largeDocument()));
    std::size_t found = 0;
    for (auto _ : state) {
        Ref<xml_test::XMLTestDataStoreOwner> owner = make<xml_test::XMLTestDataStoreOwner>(url);
        Ref<XMLDataStore> store = openStore(owner, url, true);
        // A store that rebuilt its cache would be timing the log and not the opening, so the run
        // is stopped.
        if (store->recached())
            fail("the cache was not reused");
        // The context object itself is the constant that the predicate compares with, so it is
        // fetched first and its cost counts in the figure.
        id context = store->editingContext()->fetchObjectWithPrimaryKey_entityName_error(NS("c7"), TQMContextEntityName,
                                                                                          nullptr);
        Ref<NSMutableArray> predicates = NSMutableArray::array();
        predicates->addObject(NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
            NSExpression::expressionForKeyPath(TQMContextKey), NSExpression::expressionForConstantValue(context),
            NSDirectPredicateModifier, NSEqualToPredicateOperatorType, 0));
        predicates->addObject(NSComparisonPredicate::predicateWithLeftExpression_rightExpression_modifier_type_options(
            NSExpression::expressionForKeyPath(TQMBlockedKey),
            NSExpression::expressionForConstantValue(NSNumber::numberWithBool(false)), NSDirectPredicateModifier,
            NSEqualToPredicateOperatorType, 0));
        // Adds its conditions to the same array, so they are joined by AND with the context and
        // blocked conditions above.
        TQMAddRemainingTaskSubpredicates(predicates, TQMRemainingTaskVariantWithInbox);
        Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
        request->setEntity(store->model()->entityNamed(TQMTaskEntityName));
        request->setPredicate(NSCompoundPredicate::andPredicateWithSubpredicates(predicates));
        Ref<NSError> error;
        Ref<NSMutableArray> actions = store->editingContext()->executeFetchRequest_error(request, &error);
        if (!actions)
            fail("fetch failed", error);
        found = actions->count();
        // Closing is kept out of the time on both sides.
        state.PauseTiming();
        store->documentClosed();
        state.ResumeTiming();
    }
    state.counters["actions"] = static_cast<double>(found);
}

void BM_OpenAndListContextRaw(benchmark::State& state) {
    std::string cache = useContainer("open-home") + "/Library/Caches/com.tarvelworks.Vornix.iPad/VornixDatabase2";
    // Called for its effect alone: if this benchmark runs first, the document and its cache do not
    // exist yet.
    largeDocument();
    std::size_t found = 0;
    for (auto _ : state) {
        sqlite3* database = nullptr;
        // Without the create flag a missing cache is an error. With it, SQLite would make an empty
        // database at that path.
        if (sqlite3_open_v2(cache.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("cannot open the cache");
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(database,
                               "SELECT * FROM Task WHERE context = 'c7' AND blocked = 0 AND dateCompleted IS NULL "
                               "AND inInbox = 1",
                               -1, &statement, nullptr) != SQLITE_OK)
            fail(sqlite3_errmsg(database));
        // Counted afresh in each iteration, so the counter shows the rows of one query and not a
        // running sum.
        found = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            ++found;
        sqlite3_finalize(statement);
        state.PauseTiming();
        sqlite3_close(database);
        state.ResumeTiming();
    }
    state.counters["actions"] = static_cast<double>(found);
}

}  // namespace

// Manual time makes the library report the times the benchmark hands it, not its own clock around
// the loop, which would take in both sides of the comparison.
BENCHMARK(SaveOneAction)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(250);
BENCHMARK(Rebuild)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
// The name set here, without the BM_ prefix, is the one main's last row refers to.
BENCHMARK(BM_OpenAndListContextOurs)
    ->Name("OpenAndListContextOurs")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5);
BENCHMARK(BM_OpenAndListContextRaw)
    ->Name("OpenAndListContextRaw")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5);

int main(int argc, char** argv) {
    // SaveOneAction and Rebuild each run both sides themselves, while the last row pairs two
    // benchmarks that are registered separately.
    return vorn_bench::runWithRatios(argc, argv, {
        {"save one action durably", "SaveOneAction", "",
         "SQLite commit, zip write and fsyncs of the same bytes", 1.5},
        {"rebuild the cache from a 1,000-transaction log", "Rebuild", "",
         "unzip, libxml2 parse and prepared SQLite inserts", 2.0},
        {"open a 10,000-action document with a valid cache and list one context's available actions",
         "OpenAndListContextOurs", "OpenAndListContextRaw", "SQLite open and query of those rows", 3.0},
    });
}
