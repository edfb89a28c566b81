// Writing a whole document as one compact contents.xml, and reading it into an empty database,
// against libxml2's text writer writing the same elements and libxml2's parser feeding prepared
// SQLite inserts of the same rows.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/CacheRows.h"
#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "object-database/VYVDatabase.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/XMLData/XMLExporter.h"
#include "sync/XMLData/XMLImporter.h"

namespace {

// With 200 projects and 50 contexts this gives 50 actions to a project and 200 to a context. The
// project infos come on top, and the document holds 10,000 actions, 200 project tasks and 50
// contexts: 10,250 top-level elements.
constexpr int kTasks = 10000;
constexpr int kProjects = 200;
constexpr int kContexts = 50;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// The number is padded to five digits, so key("t", 42) gives t00042 and the keys of one prefix
// sort as text in the order of their numbers. An index above 99999 would break that order.
Ref<NSString> key(const char* prefix, int index) { return NSString::stringWithFormat(NS("%s%05d"), prefix, index); }

// What the exporter reads of each object, for the baseline writer.
struct Row {
    // Everything is already text, so that the baseline times writing alone. An empty string means
    // that the object has no such value, and its element is then left out.
    std::string element, id, parent, parentElement, added, name, rank, context, folder, flagged;
    bool project = false;
};

// Feeds the exporter from a partition made beforehand, keyed by entity name, so that an export
// pass does not include fetching the objects from the database.
class Exporter : public XMLExporter {
public:
    Exporter(XMLConfiguration* configuration, NSDictionary* partition)
        : XMLExporter(configuration), _partition(partition) {}
    Ref<NSArray> instancesOfEntityNamed_error(NSString* entityName, Ref<NSError>*) override {
        // An entity without an entry in the partition gives an empty array, not null, and the
        // error argument is left untouched.
        auto* instances = cast<NSArray>(_partition->objectForKey(entityName));
        return instances ? Ref<NSArray>(instances) : NSArray::array();
    }
    // Answers yes for whichever object is asked about, so that references to parents are written,
    // as the baseline writes them.
    bool shouldWriteContainerRelationshipForObject(NSObject*) override { return true; }

private:
    Ref<NSDictionary> _partition;
};

// Gives the text the baseline writes for a value, and an empty string for null. Dates are taken
// out first because they need the XML form rather than their description; other values, numbers
// among them, use their description, which is why a true flag is compared with "1" further down.
std::string text(NSObject* value) {
    if (!value)
        return {};
    if (auto* date = cast<NSDate>(value))
        return xmlString(date)->UTF8String();
    return value->description()->UTF8String();
}

// The saved database of the benchmark, open with every object registered, and its document.
class Library {
public:
    // Built at the first call and deliberately never destroyed, so both benchmarks read the same
    // objects and the database stays open until the process ends.
    static Library& shared() {
        static Library* library = new Library;
        return *library;
    }

    Ref<TQMTestDataStoreOwner> owner;
    Ref<TQMTestDataStore> store;
    Ref<XMLConfiguration> configuration;
    Ref<NSDictionary> partition;
    std::vector<Row> rows;
    Ref<NSData> document;
    // Initialized before the constructor's body runs, which needs its path for the database file.
    vorn_test::TemporaryFolder folder{"contents-bench"};

private:
    Library() {
        TQMUseSourceTreeResources();
        owner = make<TQMTestDataStoreOwner>(nullptr);
        store = make<TQMTestDataStore>(owner.get());
        if (!store->isUsable() ||
            !store->connectToURL_error(NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("library.db"))), nullptr))
            fail("cannot make the database");
        TQMEditingContext* context = store->editingContext();
        // Without an undo manager the thousands of inserts below record no undo steps.
        context->setUndoManager(nullptr);
        Ref<NSNumber> yes = NSNumber::numberWithBool(true), no = NSNumber::numberWithBool(false);
        std::vector<Ref<VYVObject>> contexts, roots;
        auto insert = [&](NSString* entity, NSString* primaryKey) {
            return VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(entity, context,
                                                                                                            primaryKey);
        };
        // Contexts come first, then projects, because the actions made last point at objects of
        // both.
        for (int index = 0; index < kContexts; ++index) {
            Ref<VYVObject> made = insert(TQMContextEntityName, key("c", index));
            made->setValue_forKey(NS("Errands"), TQMNameKey);
            contexts.push_back(made);
        }
        for (int index = 0; index < kProjects; ++index) {
            Ref<VYVObject> root = insert(TQMTaskEntityName, key("p", index));
            root->setValue_forKey(NS("A project"), TQMNameKey);
            root->setValue_forKey(no, TQMSequentialKey);
            root->setValue_forKey(no, TQMCompleteWhenChildrenCompleteKey);
            // The project info takes the same key as its root task. They are different entities,
            // so the keys don't clash.
            Ref<VYVObject> info = insert(TQMProjectInfoEntityName, key("p", index));
            info->setValue_forKey(TQMStatusActive, TQMStatusKey);
            info->setValue_forKey(yes, TQMFolderEffectiveActiveKey);
            info->setValue_forKey(root, TQMTaskKey);
            roots.push_back(root);
        }
        for (int index = 0; index < kTasks; ++index) {
            Ref<VYVObject> action = insert(TQMTaskEntityName, key("t", index));
            action->setValue_forKey(NS("Call the office about the schedule"), TQMNameKey);
            action->setValue_forKey(yes, TQMSequentialKey);
            action->setValue_forKey(no, TQMCompleteWhenChildrenCompleteKey);
            // Both links follow from the index: action 207 goes to project 207 % 200 = 7 and
            // context 207 % 50 = 7. As 50 divides 200, all the actions of one project share a
            // context.
            action->setValue_forKey(roots[index % kProjects], TQMParentKey);
            action->setValue_forKey(contexts[index % kContexts], TQMContextKey);
            // A remainder of 0 chooses yes, so actions 0, 20, 40 and so on are flagged: 500 of the
            // 10,000.
            action->setValue_forKey(index % 20 ? no : yes, TQMFlaggedKey);
        }
        if (!context->saveWithDate_error(NSDate::date(), nullptr))
            fail("cannot save the database");
        configuration = XMLMakeTransactionContentsConfiguration(context->database()->model(), true);
        // Project infos are not gathered here: in the baseline's document a project is an empty
        // element inside its task, not an element of its own.
        Ref<NSMutableSet> all = NSMutableSet::set();
        for (NSString* entity : {TQMContextEntityName, TQMTaskEntityName}) {
            Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
            request->setEntity(store->model()->entityNamed(entity));
            all->addObjectsFromArray(context->executeFetchRequest_error(request, nullptr));
        }
        // Partitioning is a method of the exporter, yet an Exporter wants a partition to be made.
        // This one gets an empty dictionary and serves only to work out the real one.
        Ref<Exporter> exporter = make<Exporter>(configuration, NSDictionary::dictionary());
        partition = exporter->partitionObjectsByEntityName(all);
        for (NSString* entity : {TQMContextEntityName, TQMTaskEntityName}) {
            auto* objects = cast<NSArray>(partition->objectForKey(entity));
            // Walks each array from its end, so the rows stand in the reverse order of the
            // partition. The index is unsigned, so it runs from the count down to 1 and is lowered
            // by one at the access; an empty array ends the loop at once.
            for (NSUInteger index = objects->count(); index > 0; --index) {
                auto* object = static_cast<VYVObject*>(objects->objectAtIndex(index - 1));
                Row row;
                // Comparing pointers is enough, since the loop's list holds these very constants.
                row.element = entity == TQMContextEntityName ? "context" : "task";
                row.id = text(object->valueForKey(TQMPersistentIdentifierKey));
                // Contexts and project tasks get no parent above, so for them this stays empty and
                // only actions carry a reference.
                if (Ref<VYVObject> parent = cast<VYVObject>(object->valueForKey(TQMParentKey)))
                    row.parent = text(parent->valueForKey(TQMPersistentIdentifierKey));
                row.added = text(object->valueForKey(TQMDateAddedKey));
                row.name = text(object->valueForKey(TQMNameKey));
                row.rank = text(object->valueForKey(TQMRankKey));
                if (entity == TQMTaskEntityName) {
                    if (Ref<VYVObject> place = cast<VYVObject>(object->valueForKey(TQMContextKey)))
                        row.context = text(place->valueForKey(TQMPersistentIdentifierKey));
                    row.project = object->valueForKey(TQMProjectInfoKey) != nullptr;
                    // A false flag becomes an empty string, which the writer drops, so the element
                    // appears for flagged actions alone.
                    row.flagged = text(object->valueForKey(TQMFlaggedKey)) == "1" ? "true" : "";
                }
                rows.push_back(row);
            }
        }
        // Uses the same settings as the timed export. The result is the input of both readers in
        // the second benchmark, and it is plain XML text, as libxml2 is given its bytes directly.
        Ref<Exporter> writer = make<Exporter>(configuration, partition);
        writer->setCompressesXML(true);
        document = writer->generateXMLData(nullptr);
        if (!document)
            fail("cannot write the document");
    }
};

// The partition and configuration are shared between passes, but the exporter is new each time.
// What is timed is therefore setting it up, reading the objects' values and producing the text.
void exportOurs(const Library& library) {
    Ref<Exporter> exporter = make<Exporter>(library.configuration, library.partition);
    exporter->setCompressesXML(true);
    Ref<NSData> data = exporter->generateXMLData(nullptr);
    benchmark::DoNotOptimize(data.get());
}

// The one place where missing values are left out, so callers pass each field without testing it.
void writeTextElement(xmlTextWriterPtr writer, const char* name, const std::string& value) {
    if (!value.empty())
        xmlTextWriterWriteElement(writer, BAD_CAST name, BAD_CAST value.c_str());
}

// Writes the prepared rows to memory. Attributes must directly follow the start of their element,
// because the text writer closes the start tag as soon as a child or text is added.
void exportLibxml2(const Library& library) {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlTextWriterPtr writer = xmlNewTextWriterMemory(buffer, 0);
    xmlTextWriterStartDocument(writer, "1.0", "utf-8", "no");
    xmlTextWriterStartElement(writer, BAD_CAST "vornix");
    xmlTextWriterWriteAttribute(writer, BAD_CAST "xmlns", BAD_CAST "http://www.tarvelworks.com/namespace/Vornix/v1");
    for (const char* attribute : {"app-id", "app-version", "os-name", "os-version", "machine-model"})
        xmlTextWriterWriteAttribute(writer, BAD_CAST attribute, BAD_CAST "");
    for (const Row& row : library.rows) {
        xmlTextWriterStartElement(writer, BAD_CAST row.element.c_str());
        xmlTextWriterWriteAttribute(writer, BAD_CAST "id", BAD_CAST row.id.c_str());
        if (row.project) {
            xmlTextWriterStartElement(writer, BAD_CAST "project");
            xmlTextWriterEndElement(writer);
        }
        if (!row.parent.empty()) {
            // The reference is named after the row's own element, as a task's parent is a task.
            // Action t00207 gets a task element with idref p00007 and, further down, a context
            // element with idref c00007.
            xmlTextWriterStartElement(writer, BAD_CAST row.element.c_str());
            xmlTextWriterWriteAttribute(writer, BAD_CAST "idref", BAD_CAST row.parent.c_str());
            xmlTextWriterEndElement(writer);
        }
        writeTextElement(writer, "added", row.added);
        writeTextElement(writer, "name", row.name);
        writeTextElement(writer, "rank", row.rank);
        if (!row.context.empty()) {
            xmlTextWriterStartElement(writer, BAD_CAST "context");
            xmlTextWriterWriteAttribute(writer, BAD_CAST "idref", BAD_CAST row.context.c_str());
            xmlTextWriterEndElement(writer);
        }
        writeTextElement(writer, "flagged", row.flagged);
        xmlTextWriterEndElement(writer);
    }
    xmlTextWriterEndDocument(writer);
    // The writer is freed before the buffer is looked at: it writes into that buffer and flushes
    // what it still holds when it closes.
    xmlFreeTextWriter(writer);
    benchmark::DoNotOptimize(buffer->content);
    xmlBufferFree(buffer);
}

void BM_Export(benchmark::State& state) {
    // Fetched before the comparison starts, so that building the library falls outside both timed
    // sides.
    Library& library = Library::shared();
    vorn_bench::compareInterleaved(
        state, [&] { exportOurs(library); }, [&] { exportLibxml2(library); });
}

// An empty store of the task model, ready to read a document into.
struct EmptyStore {
    // The members below are initialized before this body runs, so the folder and the store already
    // exist here.
    EmptyStore() {
        if (!store->connectToURL_error(NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("read.db"))),
                                       nullptr))
            fail("cannot make an empty database");
        context()->setUndoManager(nullptr);
    }
    TQMEditingContext* context() const { return store->editingContext(); }

    // Declared before the store so that it is destroyed after it: the database file's folder
    // outlasts the store that uses the file.
    vorn_test::TemporaryFolder folder{"contents-bench-read"};
    Ref<TQMTestDataStoreOwner> owner = make<TQMTestDataStoreOwner>(nullptr);
    Ref<TQMTestDataStore> store = make<TQMTestDataStore>(owner.get());
};

// The whole of our side of the second benchmark: import the document into the context, then save.
// A failed read skips the save, and either failure ends the program, so a broken run can't pass
// for a fast one.
void readAndSave(TQMEditingContext* context) {
    Ref<TransactionXMLImporter> importer =
        make<TransactionXMLImporter>(context, Library::shared().configuration, NS("bench.zip"));
    Ref<NSError> error;
    if (!importer->readXMLData_fileURL_error(Library::shared().document, nullptr, &error) ||
        !context->saveWithDate_error(NSDate::date(), &error))
        fail(error ? error->description()->UTF8String().c_str() : "cannot read the document");
}

// The rows our read and save writes, with the schema they are written into.
const vorn_bench::CacheRows& savedRows() {
    // Kept for the whole process and never freed. CacheRows duplicates each value it reads, so the
    // rows stay valid after the temporary store they came from is gone.
    static const vorn_bench::CacheRows* rows = [] {
        EmptyStore empty;
        readAndSave(empty.context());
        return new vorn_bench::CacheRows(empty.context()->database()->_sqlite());
    }();
    return *rows;
}

// The length of a text libxml2 handed over, which it frees.
size_t textLength(xmlChar* text) {
    // The length is in bytes, not characters, and a null text counts as 0.
    size_t length = text ? static_cast<size_t>(xmlStrlen(text)) : 0;
    xmlFree(text);
    return length;
}

// Parses the document and reads every element's attributes and text, as a reader of it must,
// then inserts the very rows our save writes into the same tables and indexes: the baseline
// does the parsing and the SQL work of ours without building objects or working anything out.
void parseAndInsert(sqlite3* database, const vorn_bench::CacheRows& rows) {
    NSData* contents = Library::shared().document;
    // XML_PARSE_NONET keeps the parser from fetching anything over the network.
    xmlDocPtr document = xmlReadMemory(reinterpret_cast<const char*>(contents->bytes()),
                                       static_cast<int>(contents->length()), nullptr, nullptr, XML_PARSE_NONET);
    size_t textBytes = 0;
    for (xmlNodePtr node = xmlDocGetRootElement(document)->children; node; node = node->next) {
        // Text and comment nodes between elements are passed over, here and among the children.
        if (node->type != XML_ELEMENT_NODE)
            continue;
        for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next)
            textBytes += textLength(xmlGetProp(node, attribute->name));
        for (xmlNodePtr child = node->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            // The content of a node takes in the text of all its descendants, so text nested more
            // deeply is read too.
            textBytes += textLength(xmlNodeGetContent(child));
            for (xmlAttrPtr attribute = child->properties; attribute; attribute = attribute->next)
                textBytes += textLength(xmlGetProp(child, attribute->name));
        }
    }
    // The sum has no other use; handing it over keeps the compiler from dropping the reads that
    // made it.
    benchmark::DoNotOptimize(textBytes);
    // One transaction round all the inserts, since SQLite would otherwise commit each row by
    // itself and the baseline would mostly measure commits.
    sqlite3_exec(database, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    {
        // The block ends the writer's life before the commit, which finalizes its inserts.
        // Preparing and finalizing them counts towards the baseline's time.
        vorn_bench::CacheRowWriter writer(database, rows);
        writer.writeAll();
    }
    sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
    xmlFreeDoc(document);
}

// Both sides in every iteration, taking turns at going first, each timed in wall time without
// making its empty database; the rows are copied from a first, untimed read and save of ours.
void BM_ReadAndSave(benchmark::State& state) {
    // Must come before any timing: the first call builds the shared library if need be and does
    // the untimed read and save.
    const vorn_bench::CacheRows& rows = savedRows();
    auto ours = [] {
        EmptyStore empty;
        double seconds = vorn_bench::wallSecondsOf([&] { readAndSave(empty.context()); });
        // Runs after the clock has stopped, as does the destruction of the store on return.
        empty.context()->reset();
        return seconds;
    };
    auto baseline = [&rows] {
        vorn_test::TemporaryFolder folder{"contents-bench-sqlite"};
        sqlite3* database = nullptr;
        sqlite3_open(folder.path("rows.db").c_str(), &database);
        // The schema is made outside the timed part, just as our side gets its empty store before
        // its clock starts.
        rows.createSchema(database);
        double seconds = vorn_bench::wallSecondsOf([&] { parseAndInsert(database, rows); });
        // Closed while the folder still exists, and after the writer has finalized its statements,
        // as sqlite3_close refuses to close a database that has any left.
        sqlite3_close(database);
        return seconds;
    };
    vorn_bench::comparePaired(state, ours, baseline);
}

}  // namespace

// Manual time makes the report use the times the comparison hands over, since the loop's own time
// would cover both sides together.
BENCHMARK(BM_Export)->Name("Export")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(25);
// Fixed at 4 iterations in each of 5 repetitions, 20 in all, as an iteration reads the document
// twice and makes two databases.
BENCHMARK(BM_ReadAndSave)
    ->Name("ReadAndSave")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(4)
    ->Repetitions(5);

int main(int argc, char** argv) {
    // The second text of each entry has to match a name given to a benchmark above.
    return vorn_bench::runWithRatios(argc, argv, {
        {"export 10,000 actions as compact contents.xml", "Export", "", "libxml2 text writer", 1.5},
        {"read contents.xml into an empty database and save", "ReadAndSave", "",
         "libxml2 parse and prepared SQLite inserts", 2.0},
    });
}
