/*
 * Checks two ways of bringing XML history into an editing context: applying a single transaction
 * to a store that already has objects, and reading a whole folder of transactions. Both fixtures
 * take their context, configuration and lookup helpers from XMLStoreTest. The transaction tests
 * create objects, save them, apply elements given as inline text and look the results up by
 * identifier. The document tests fill a TransactionFolder and mostly judge what the context then
 * reports as inserted. The last test joins the two paths by requiring the same objects from each.
 */
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/XML/TQXMLDocument.h"
#include "model/TQMContext.h"
#include "model/TQMFolder.h"
#include "model/TQMIndexPath.h"
#include "model/TQMProjectInfo.h"
#include "model/TQMTask.h"
#include "model/TQMModelKeys.h"
#include "sync/TestSupport/XMLTestSupport.h"
#include "sync/TestSupport/XMLTransactionFolder.h"
#include "sync/XMLData/DocumentXMLImporter.h"
#include "sync/XMLData/XMLDataErrors.h"

using namespace tqm_test;
using namespace xml_test;

namespace {

// Turns values into text so that strings, numbers and errors can all be compared or printed the
// same way: a rank of 5 reads "5", a false flag "0", and a null gives "(null)" instead of being
// dereferenced.
std::string importerStringOf(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

// A null, or an object that is no VYVObject, gives "-", so a cleared relationship shows up in a
// description as "^-" or "@-".
std::string keyOf(NSObject* object) {
    auto* persistent = cast<VYVObject>(object);
    return persistent ? importerStringOf(persistent->objectID()->primaryKey()) : "-";
}

// "Entity:id name parent context" for every object the context inserted, sorted.
std::string describeInserted(VYVEditingContext* context) {
    // The set puts the lines in a fixed order whatever order the context's NSSet has, so two
    // contexts can be compared as plain strings.
    std::set<std::string> lines;
    Ref<NSSet> inserted = context->insertedObjects();
    for (NSObject* member : *inserted) {
        auto* object = cast<VYVObject>(member);
        // An object inserted and then deleted again may still be a member here; it must not count
        // as a result of the import.
        if (!object || object->isDeleted())
            continue;
        std::string line = importerStringOf(object->entity()->name()) + ":" + keyOf(object);
        // The entity is asked before each value is fetched, so a line has only the parts its
        // entity defines. A context has no context of its own and ends after its parent, as in
        // "Context:c1 Home ^-", while a task goes on, as in "Task:t1 first ^- @c1".
        if (object->entity()->attributesByName()->objectForKey(TQMNameKey))
            line += " " + importerStringOf(object->valueForKey(TQMNameKey));
        if (object->entity()->relationshipsByName()->objectForKey(TQMParentKey))
            line += " ^" + keyOf(object->valueForKey(TQMParentKey));
        if (object->entity()->relationshipsByName()->objectForKey(TQMContextKey))
            line += " @" + keyOf(object->valueForKey(TQMContextKey));
        lines.insert(line);
    }
    std::string described;
    for (const std::string& line : lines)
        described += line + "\n";
    return described;
}

// Fixture for applying one transaction at a time. Tests reach the outcome through the shared
// context and ask the importer kept in the fixture about the run itself.
class TransactionXMLImporterTest : public XMLStoreTest {
protected:
    // Wraps the elements in a root element with the transaction namespace and hands the text over
    // as data; the URL supplies the transaction's name, which is its last path component. Nothing
    // is saved here, so a test can look at the pending changes first and then call save() itself.
    bool apply(const std::string& elements, Ref<NSError>* outError = nullptr) {
        std::string text =
            "<vornix xmlns=\"" + std::string(XMLTransactionContentsNamespace->UTF8String()) + "\">" + elements + "</vornix>";
        // Each call gets a new importer, so what a test asks of it afterwards concerns only the
        // latest transaction.
        transactionImporter = make<TransactionXMLImporter>(context, configuration);
        return transactionImporter->readXMLData_fileURL_error(
            dataOf(text), NSURL::fileURLWithPath(NS("/tmp/doc/20120101000000=a+b.zip")), outError);
    }

    // Null until the first apply(); kept afterwards so that tests can ask for the transaction name
    // and the inserted objects.
    Ref<TransactionXMLImporter> transactionImporter;
};

// Crosses the operations with objects that exist and objects that do not. An update of the missing
// t9 inserts it, a reference to the existing c1 changes nothing, a reference to the missing c9
// creates it from its contents, a delete of a missing task is accepted, and f1 without an "op"
// overwrites the folder already there.
TEST_F(TransactionXMLImporterTest, OperationsOnExistingAndMissingObjects) {
    // The rank of 5 is there to be checked later: had the reference been treated as an update,
    // leaving out the rank would have reset it.
    contextObject("c1", {{TQMRankKey, NSNumber::numberWithInt(5)}});
    folderObject("f1");
    task("t1", {{TQMFlaggedKey, yes()}});
    task("t2");
    // Saving first makes these existing objects by the time the transaction arrives, rather than
    // pending inserts.
    ASSERT_TRUE(save());
    Ref<NSError> error;
    std::string transaction =
        "<task id=\"t1\" op=\"update\"><name>renamed</name></task>"
        "<task id=\"t9\" op=\"update\"><name>nine</name></task>"
        "<context id=\"c1\" op=\"reference\"><name>ignored</name></context>"
        "<context id=\"c9\" op=\"reference\"><name>revived</name></context>"
        "<task id=\"gone\" op=\"delete\"/>"
        "<task id=\"t2\" op=\"delete\"/>"
        "<folder id=\"f1\"><name>again</name></folder>";
    ASSERT_TRUE(apply(transaction, &error)) << importerStringOf(error);
    EXPECT_EQ(importerStringOf(transactionImporter->transactionName()), "20120101000000=a+b.zip");

    TQMTask* t1 = object<TQMTask>(TQMTaskEntityName, "t1");
    ASSERT_TRUE(t1);
    EXPECT_EQ(importerStringOf(t1->valueForKey(TQMNameKey)), "renamed");
    // An update is the object's whole state: the flag it leaves out goes back to its default.
    EXPECT_EQ(importerStringOf(t1->valueForKey(TQMFlaggedKey)), "0");
    EXPECT_EQ(importerStringOf(object(TQMTaskEntityName, "t9")->valueForKey(TQMNameKey)), "nine");
    EXPECT_EQ(importerStringOf(object(TQMContextEntityName, "c1")->valueForKey(TQMNameKey)), "c1");
    EXPECT_EQ(importerStringOf(object(TQMContextEntityName, "c1")->valueForKey(TQMRankKey)), "5");
    EXPECT_EQ(importerStringOf(object(TQMContextEntityName, "c9")->valueForKey(TQMNameKey)), "revived");
    EXPECT_EQ(importerStringOf(object(TQMFolderEntityName, "f1")->valueForKey(TQMNameKey)), "again");
    // The delete is not saved yet, so the lookup may answer either nothing or an object marked as
    // deleted; both are accepted.
    VYVObject* t2 = object(TQMTaskEntityName, "t2");
    EXPECT_TRUE(!t2 || t2->isDeleted());
    ASSERT_TRUE(save(&error)) << importerStringOf(error);

    // Applying the same transaction again changes nothing: inserts update, deletes of what is
    // gone are skipped.
    Ref<NSMutableArray> before = fetch(TQMTaskEntityName);
    ASSERT_TRUE(apply(transaction, &error)) << importerStringOf(error);
    ASSERT_TRUE(save(&error)) << importerStringOf(error);
    // Inserting t9 a second time or bringing t2 back would change this count.
    EXPECT_EQ(fetch(TQMTaskEntityName)->count(), before->count());
    EXPECT_EQ(importerStringOf(object(TQMTaskEntityName, "t9")->valueForKey(TQMNameKey)), "nine");
}

// Rank paths and hierarchical names depend on an object's ancestors, so changing a container has
// to reach descendants that the transaction does not mention.
TEST_F(TransactionXMLImporterTest, HierarchyAttributesFollowTheReadRanksAndNames) {
    // c1, c2 and c3 form a chain. The transaction changes the upper two, so c3 can only come out
    // right if the changes are carried down to it.
    TQMContext* top = contextObject("c1");
    TQMContext* middle = contextObject("c2", {{TQMParentKey, top}, {TQMRankKey, NSNumber::numberWithInt(1)}});
    contextObject("c3", {{TQMParentKey, middle}, {TQMRankKey, NSNumber::numberWithInt(2)}});
    TQMFolder* folder = folderObject("f1");
    TQMProjectInfo* info = project("p1", {{TQMFolderKey, folder}});
    task("t1", {{TQMParentKey, info->task()}, {TQMRankKey, NSNumber::numberWithInt(5)}});
    ASSERT_TRUE(save());
    // Containers change above objects the transaction leaves out (c3, p1, t1); a new child comes
    // before its new parent.
    Ref<NSError> error;
    // c2 repeats its reference to c1 because a relationship whose element is absent is cleared on
    // reading; without it c2 would become a top-level context. c6 names c5 before c5 has been
    // read, so its derived values cannot be final at that point.
    ASSERT_TRUE(apply("<context id=\"c1\" op=\"update\"><name>top</name><rank>7</rank></context>"
                      "<context id=\"c2\" op=\"update\"><context idref=\"c1\"/><name>middle</name><rank>3</rank>"
                      "</context>"
                      "<context id=\"c4\"><context idref=\"c2\"/><name>new</name><rank>4</rank></context>"
                      "<context id=\"c6\"><context idref=\"c5\"/><name>child first</name><rank>9</rank></context>"
                      "<context id=\"c5\"><name>parent after</name><rank>8</rank></context>"
                      "<folder id=\"f1\" op=\"update\"><name>renamed</name><rank>6</rank></folder>",
                      &error))
        << importerStringOf(error);

    // Compares the stored derived values of every context, folder and task with freshly computed
    // ones, whether or not the transaction listed the object.
    for (NSString* entityName : {TQMContextEntityName, TQMFolderEntityName, TQMTaskEntityName}) {
        Ref<NSMutableArray> objects = fetch(entityName);
        for (NSObject* member : *objects) {
            auto* named = cast<TQMNamedObject>(member);
            SCOPED_TRACE(keyOf(named));
            Ref<TQMIndexPath> computed = named->_computeRankPath();
            EXPECT_TRUE(computed->isEqual(named->valueForKey(TQMRankPathKey)))
                << importerStringOf(named->valueForKey(TQMRankPathKey)) << " instead of " << importerStringOf(computed);
            EXPECT_EQ(importerStringOf(named->valueForKey(TQMHierarchicalNameKey)), importerStringOf(named->computedHierarchicalName()));
        }
    }
    // The loop above only shows that stored and computed values agree, so c3 is also held against
    // fixed expectations: three path entries, one each for c1, c2 and itself, and a name with both
    // new ancestor names in it.
    auto* deepest = object<TQMContext>(TQMContextEntityName, "c3");
    ASSERT_TRUE(deepest);
    EXPECT_EQ(cast<TQMIndexPath>(deepest->valueForKey(TQMRankPathKey))->length(), 3u);
    std::string name = importerStringOf(deepest->valueForKey(TQMHierarchicalNameKey));
    EXPECT_NE(name.find("top"), std::string::npos) << name;
    EXPECT_NE(name.find("middle"), std::string::npos) << name;
}

// The transaction names t1 only through an "idref", so the importer has to find the parent without
// having an element for it.
TEST_F(TransactionXMLImporterTest, ReferenceToAnUnlistedObjectFindsItInTheCache) {
    task("t1", {{TQMFlaggedKey, yes()}});
    ASSERT_TRUE(save());
    // Resetting after the save means t1 has to come from the store and not from the objects the
    // context was holding.
    context->reset();
    Ref<NSError> error;
    ASSERT_TRUE(apply("<task id=\"t5\"><task idref=\"t1\"/><name>child</name></task>", &error)) << importerStringOf(error);
    TQMTask* child = object<TQMTask>(TQMTaskEntityName, "t5");
    ASSERT_TRUE(child);
    Ref<TQMTask> parent = cast<TQMTask>(child->valueForKey(TQMParentKey));
    ASSERT_TRUE(parent);
    EXPECT_EQ(keyOf(parent), "t1");
    // A blank t1 made up for the reference would count as inserted and lack the flag, so these two
    // checks show that the saved task itself was found.
    EXPECT_FALSE(parent->isInserted());
    EXPECT_EQ(importerStringOf(parent->valueForKey(TQMFlaggedKey)), "1");
}

// In both cases the first element is valid and reads "a" as a task, so the failure comes when
// there is already something to undo.
TEST_F(TransactionXMLImporterTest, FailuresLeaveNothingHalfApplied) {
    struct Case {
        const char* elements;
        NSInteger code;
    } cases[] = {
        {"<task id=\"a\"><name>A</name></task><gadget id=\"g\"/>", XMLDataErrorUnknownElement},
        // "a" is read as a task, then named as a context.
        {"<task id=\"a\"><name>A</name></task><task id=\"b\"><name>B</name><context idref=\"a\"/></task>",
         XMLDataErrorEntityMismatch},
    };
    // The cases share one context, so the second also relies on the first having left no changes
    // behind.
    for (const Case& test : cases) {
        Ref<NSError> error;
        EXPECT_FALSE(apply(test.elements, &error)) << test.elements;
        ASSERT_TRUE(error);
        // The specific code is searched for among the underlying errors, since the error handed
        // back may wrap it.
        EXPECT_TRUE(underlyingErrorWithDomain_code(error, XMLDataErrorDomain, test.code)) << importerStringOf(error);
        EXPECT_FALSE(context->hasChanges()) << test.elements;
        EXPECT_FALSE(object(TQMTaskEntityName, "a")) << test.elements;
    }
}

TEST_F(TransactionXMLImporterTest, LargeTransactionsFindTheirObjectsWithinSQLiteLimits) {
    // SQLite refuses a statement with more parameters than its limit; a transaction may list
    // more objects than any one statement may name.
    const int count = 700;
    std::string elements;
    for (int i = 0; i < count; ++i) {
        std::string key = "t" + std::to_string(i);
        // Every task exists before the transaction is applied, so each update has a saved object
        // to find.
        task(key.c_str());
        elements += "<task id=\"" + key + "\" op=\"update\"><name>updated</name></task>";
    }
    ASSERT_TRUE(save());
    // Lowered only after the save, so the limit bears on the apply. With 700 identifiers and room
    // for 600 parameters, one statement naming them all would be refused.
    sqlite3_limit(context->database()->_sqlite(), SQLITE_LIMIT_VARIABLE_NUMBER, 600);
    Ref<NSError> error;
    ASSERT_TRUE(apply(elements, &error)) << importerStringOf(error);
    // An update that does not find its object inserts it, so an empty set proves that all 700
    // lookups succeeded. t699 is the last one and lies beyond a first batch of 600.
    EXPECT_TRUE(transactionImporter->insertedObjects()->count() == 0);
    EXPECT_EQ(importerStringOf(object(TQMTaskEntityName, "t699")->valueForKey(TQMNameKey)), "updated");
}

// Fixture for reading a folder as a whole, with helpers to apply the same folder one transaction
// at a time and to start again from an empty store.
class DocumentXMLImporterTest : public XMLStoreTest {
protected:
    // Creates the importer and then runs it, as two separate steps. The result is null only when
    // creation fails; a failed read is recorded as a test failure but still answers the importer.
    Ref<DocumentXMLImporter> readFolder(bool resetIdentifiers = false) {
        Ref<NSError> error;
        Ref<DocumentXMLImporter> importer = DocumentXMLImporter::
            initWithEditingContext_configuration_absoluteURL_resetIdentifiersOnAllImportedObjects_shouldResetDates_error(
                context, configuration, transactions.url(), resetIdentifiers, false, &error);
        EXPECT_TRUE(importer) << importerStringOf(error);
        if (importer)
            EXPECT_TRUE(importer->read_status_appendingWarningsToArray(&error, nullptr, nullptr)) << importerStringOf(error);
        return importer;
    }

    // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper, and
    // the calling test carries on.
    void applyEachTransaction() {
        Ref<NSError> error;
        Ref<XMLTransactionGraph> graph = XMLTransactionGraph::initWithDocumentURL_error(transactions.url(), &error);
        ASSERT_TRUE(graph) << importerStringOf(error);
        ASSERT_TRUE(applyTransactionsInTurn(graph, context, configuration, &error)) << importerStringOf(error);
    }

    // The store is closed before its files are removed and opened again afterwards. The
    // configuration is then rebuilt, because it was made from the model of the database that has
    // just been closed. The transaction folder is left alone.
    void reopenEmptyCache() {
        closeStore();
        removeCacheFiles(folder.root());
        openStore();
        configuration = XMLMakeTransactionContentsConfiguration(context->database()->model(), true);
    }

    // Outlives a reopened store, which lets one test read the same history twice.
    TransactionFolder transactions;
};

// t1 is written in both files and must show its second state, t2 is deleted by the second file and
// must not show at all, and c1 comes from the first file alone.
TEST_F(DocumentXMLImporterTest, ReadsTheLatestStateOfEveryObject) {
    transactions.addTransaction("00000000000000=R+a.zip",
                                "<context id=\"c1\"><name>Home</name></context>"
                                "<task id=\"t1\"><name>one</name></task><task id=\"t2\"><name>two</name></task>");
    transactions.addTransaction("20120101000000=a+b.zip",
                                "<task id=\"t1\" op=\"update\"><name>first</name><context idref=\"c1\"/></task>"
                                "<task id=\"t2\" op=\"delete\"/>");
    Ref<DocumentXMLImporter> importer = readFolder();
    ASSERT_TRUE(importer);
    EXPECT_EQ(describeInserted(context), "Context:c1 Home ^-\nTask:t1 first ^- @c1\n");
    // An object is attributed to the last transaction that wrote it, so t1 names the second file
    // while c1 still names the first.
    EXPECT_EQ(importerStringOf(importer->transactionNameForIdentifier(NS("t1"))), "20120101000000=a+b.zip");
    EXPECT_EQ(importerStringOf(importer->transactionNameForIdentifier(NS("c1"))), "00000000000000=R+a.zip");
    // The tail is the identifier that ends the newest file name, "b" in "a+b"; the root is the one
    // that starts the first, "R" in "R+a".
    EXPECT_EQ(importerStringOf(importer->tailTransactionIdentifier()), "b");
    EXPECT_EQ(importerStringOf(importer->rootTransactionIdentifier()), "R");
    EXPECT_TRUE(importer->wasCompressed());
}

// Reads the same folder twice into one context. With the identifiers kept, both reads would mean
// the same t1; with new ones each read has to leave its own task.
TEST_F(DocumentXMLImporterTest, ResetIdentifiersMakeASecondCopy) {
    transactions.addTransaction("00000000000000=R+a.zip", "<task id=\"t1\"><name>one</name></task>");
    ASSERT_TRUE(readFolder(true));
    ASSERT_TRUE(readFolder(true));
    Ref<NSMutableArray> named = NSMutableArray::array();
    Ref<NSSet> inserted = context->insertedObjects();
    // The copies are picked by name, since their new identifiers cannot be known beforehand.
    for (NSObject* member : *inserted)
        if (importerStringOf(cast<VYVObject>(member)->valueForKey(TQMNameKey)) == "one")
            named->addObject(member);
    ASSERT_EQ(named->count(), 2u);
    EXPECT_NE(keyOf(named->objectAtIndex(0)), "t1");
    EXPECT_NE(keyOf(named->objectAtIndex(0)), keyOf(named->objectAtIndex(1)));
}

// A folder that holds only an unrelated file is refused when the importer is created, before any
// read is asked for, and the error carries the code directly.
TEST_F(DocumentXMLImporterTest, FolderWithoutHistoryFails) {
    transactions.addFile("notes.txt");
    Ref<NSError> error;
    EXPECT_FALSE(DocumentXMLImporter::initWithEditingContext_configuration_absoluteURL_error(
        context, configuration, transactions.url(), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), XMLDataErrorUnreadableDocument);
}

// Uses the result of applying the transactions in turn as the expected value for reading the
// folder at once.
TEST_F(DocumentXMLImporterTest, WholeHistoryReadsAsApplyingEachTransaction) {
    // One device adds t6 under t1 while another deletes t1 with the descendants it knew: applied
    // in turn, the delete takes t6 along. t5 comes after the delete, so it stays, its reference
    // to the deleted t1 read as none (no blank t1 comes back). Deleting c1 clears c2's parent
    // and t4's context.
    transactions.addTransaction(
        "00000000000000=R+a.zip",
        "<context id=\"c1\"><name>Home</name></context><context id=\"c2\"><context idref=\"c1\"/><name>Sub</name></context>"
        "<task id=\"t1\"><name>one</name></task><task id=\"t2\"><task idref=\"t1\"/><name>two</name></task>"
        "<task id=\"t4\"><name>four</name><context idref=\"c1\"/></task>"
        "<attachment id=\"a1\"><task idref=\"t2\"/><name>file</name></attachment>");
    // This file and the next both follow "a", which makes the history fork. The last file names
    // both "b" and "c" as its parents and joins the branches as "d".
    transactions.addTransaction("20120101000000=a+b.zip", "<task id=\"t6\"><task idref=\"t1\"/><name>six</name></task>");
    transactions.addTransaction("20120101000000=a+c.zip", "<task id=\"t1\" op=\"delete\"/><task id=\"t2\" op=\"delete\"/>"
                                                          "<attachment id=\"a1\" op=\"delete\"/>");
    transactions.addTransaction("20120101000001=b+c+d.zip",
                                "<task id=\"t5\"><task idref=\"t1\"/><name>five</name></task><context id=\"c1\" op=\"delete\"/>");
    applyEachTransaction();
    std::string applied = describeInserted(context);
    // These checks pin down the applied result itself; otherwise the two paths could agree on the
    // same wrong answer.
    EXPECT_NE(applied.find("Task:t5 five ^-"), std::string::npos) << applied;
    EXPECT_EQ(applied.find("Task:t1"), std::string::npos) << applied;
    // The line break in the searched text makes sure that the line ends after the empty parent.
    EXPECT_NE(applied.find("Context:c2 Sub ^-\n"), std::string::npos) << applied;
    EXPECT_NE(applied.find("Task:t4 four ^- @-"), std::string::npos) << applied;
    EXPECT_EQ(applied.find("Task:t6"), std::string::npos) << applied;
    EXPECT_EQ(applied.find("Attachment"), std::string::npos) << applied;

    // Starting from an empty store ensures that the second description holds only what reading the
    // folder inserted.
    reopenEmptyCache();
    ASSERT_TRUE(readFolder());
    EXPECT_EQ(describeInserted(context), applied);
}

}  // namespace
