/*
 * Runs DocumentXMLImporter on logs of small transactions while its other threads are at work. Each
 * test writes the zips first, since the importer builds its graph from the folder when it is made,
 * then reads into the fixture's context, saves, and checks what a fetch gives back. Nothing here
 * measures time or forces an order between the threads: the tests look at the result, which has to
 * be the same however the threads happen to run.
 */
#include "sync/XMLData/DocumentXMLImporter.h"

#include <gtest/gtest.h>

#include "model/TQMModelKeys.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "sync/TestSupport/XMLTransactionFolder.h"

using namespace xml_test;

namespace {

std::string text(NSString* string) { return string ? string->UTF8String() : "(null)"; }

// Gives the tasks t1 to t39, all but the last renamed once.
constexpr int kLength = 40;

// A context, then kLength - 1 transactions that each add an action and rename the one before.
void writeLog(TransactionFolder& transactions) {
    transactions.addTransaction("00000000000000=R+n0.zip", "<context id=\"c1\"><name>Office</name></context>");
    for (int index = 1; index < kLength; ++index) {
        char name[64];
        // The zero-padded number keeps the names in log order when sorted: index 1 gives
        // 20120000000001=n0+n1.zip. Each file names the transaction before it, so the log is a
        // single chain.
        std::snprintf(name, sizeof name, "2012%010d=n%d+n%d.zip", index, index - 1, index);
        // The first task transaction has nothing to rename. From index 2 on, each one updates the
        // task before: index 2 turns "Action 1" into "Renamed 2".
        std::string renamed = index > 1 ? "<task id=\"t" + std::to_string(index - 1) +
                                              "\" op=\"update\"><inbox/><name>Renamed " + std::to_string(index) +
                                              "</name></task>"
                                        : "";
        transactions.addTransaction(name, "<task id=\"t" + std::to_string(index) + "\"><inbox/><name>Action " +
                                              std::to_string(index) + "</name><context idref=\"c1\"/></task>" +
                                              renamed);
    }
}

class DocumentXMLImporterThreadsTest : public tqm_test::TQMStoreTest {
protected:
    // The log must be on disk before the importer is made. A test that wants other transactions
    // makes its importer itself, as this always writes the long log.
    Ref<DocumentXMLImporter> importerOfLog(Ref<NSError>* outError) {
        writeLog(transactions);
        Ref<XMLConfiguration> configuration =
            XMLMakeTransactionContentsConfiguration(context->database()->model(), true);
        return DocumentXMLImporter::initWithEditingContext_configuration_absoluteURL_error(
            context, configuration, transactions.url(), outError);
    }

    // As a member of the fixture the folder outlives the importers, which are local to the tests
    // and read its files from other threads.
    TransactionFolder transactions;
};

// Reading a whole log merges it on worker threads and takes the merged tree apart on another
// while the reader saves what it read: the objects keep the text they took from the tree.
TEST_F(DocumentXMLImporterThreadsTest, ReadsAWholeLogAndSavesWhileTheMergedTreeIsTakenApart) {
    Ref<NSError> error;
    Ref<DocumentXMLImporter> importer = importerOfLog(&error);
    ASSERT_TRUE(importer) << (error ? text(error->description()) : "");
    ASSERT_TRUE(importer->read_status_appendingWarningsToArray(&error, nullptr, nullptr))
        << (error ? text(error->description()) : "");
    ASSERT_TRUE(save(&error)) << (error ? text(error->description()) : "");
    // Dropping the importer joins its background thread, so the names below are checked when the
    // merged tree is gone. Text that still pointed into the tree would show up here.
    importer = nullptr;

    Ref<NSMutableArray> tasks = fetch(TQMTaskEntityName);
    ASSERT_EQ(tasks->count(), static_cast<NSUInteger>(kLength - 1));
    std::map<std::string, std::string> names;
    for (const id& task : *tasks)
        names[tqm_test::keyOf(task)] = text(cast<NSString>(task->valueForKey(TQMNameKey)));
    // t1 was renamed by transaction 2 and t38 by transaction 39, the last. No transaction follows
    // to rename t39, so it keeps its first name. A missing task would give an empty string and
    // fail as well.
    EXPECT_EQ(names["t1"], "Renamed 2");
    EXPECT_EQ(names["t38"], "Renamed 39");
    EXPECT_EQ(names["t39"], "Action 39");
}

// The log may start loading before the read, while this thread still works with the store.
TEST_F(DocumentXMLImporterThreadsTest, LoadsAheadWhileTheStoreIsStillInUse) {
    Ref<NSError> error;
    Ref<DocumentXMLImporter> importer = importerOfLog(&error);
    ASSERT_TRUE(importer) << (error ? text(error->description()) : "");
    importer->startLoadingContents();
    // Loading ahead only unzips and parses. No task reaches the context before the read, so the
    // store can be fetched from and saved in the meantime.
    ASSERT_EQ(fetch(TQMTaskEntityName)->count(), 0u);
    ASSERT_TRUE(save(&error)) << (error ? text(error->description()) : "");
    // This read takes over the loader started above instead of starting a second one.
    ASSERT_TRUE(importer->read_status_appendingWarningsToArray(&error, nullptr, nullptr))
        << (error ? text(error->description()) : "");
    ASSERT_TRUE(save(&error)) << (error ? text(error->description()) : "");
    EXPECT_EQ(fetch(TQMTaskEntityName)->count(), static_cast<NSUInteger>(kLength - 1));
}

// What the merge replaced or deleted stays in the transactions' documents, which another thread
// takes apart while this one reads the merged tree they share elements with.
TEST_F(DocumentXMLImporterThreadsTest, ReadsALogWithDeletionsWhileItsTransactionsAreTakenApart) {
    transactions.addTransaction("00000000000000=R+n0.zip", "<context id=\"c1\"><name>Office</name></context>"
                                                           "<context id=\"c2\"><name>Home</name></context>");
    transactions.addTransaction("20120000000001=n0+n1.zip",
                                "<task id=\"t1\"><inbox/><name>One</name><context idref=\"c1\"/></task>"
                                "<task id=\"t2\"><inbox/><name>Two</name><context idref=\"c2\"/></task>"
                                "<task id=\"t3\"><inbox/><name>Three</name></task>");
    // The update of t2 and the deletion of t1 both leave an element of n1 out of the merged tree,
    // while t3 is carried over untouched.
    transactions.addTransaction("20120000000002=n1+n2.zip",
                                "<task id=\"t2\" op=\"update\"><inbox/><name>Renamed</name><context idref=\"c2\"/></task>"
                                "<task id=\"t1\" op=\"delete\"/>");
    // c1 goes only after t1, the one task that refers to it, was deleted in n2, so no live task is
    // left with a reference to it.
    transactions.addTransaction("20120000000003=n2+n3.zip", "<context id=\"c1\" op=\"delete\"/>"
                                                            "<task id=\"t4\"><inbox/><name>Four</name></task>");
    Ref<NSError> error;
    Ref<DocumentXMLImporter> importer = DocumentXMLImporter::initWithEditingContext_configuration_absoluteURL_error(
        context, XMLMakeTransactionContentsConfiguration(context->database()->model(), true), transactions.url(),
        &error);
    ASSERT_TRUE(importer) << (error ? text(error->description()) : "");
    ASSERT_TRUE(importer->read_status_appendingWarningsToArray(&error, nullptr, nullptr))
        << (error ? text(error->description()) : "");
    ASSERT_TRUE(save(&error)) << (error ? text(error->description()) : "");
    importer = nullptr;

    std::map<std::string, std::string> names;
    Ref<NSMutableArray> tasks = fetch(TQMTaskEntityName);
    for (const id& task : *tasks)
        names[tqm_test::keyOf(task)] = text(cast<NSString>(task->valueForKey(TQMNameKey)));
    // Comparing the whole map also catches a t1 that came back or a task too many, not just wrong
    // names.
    EXPECT_EQ(names, (std::map<std::string, std::string>{{"t2", "Renamed"}, {"t3", "Three"}, {"t4", "Four"}}));
    std::vector<std::string> contexts;
    Ref<NSMutableArray> contextsFound = fetch(TQMContextEntityName);
    for (const id& found : *contextsFound)
        contexts.push_back(tqm_test::keyOf(found));
    // With c1 deleted a single context is left, so the order of the fetch does not matter.
    EXPECT_EQ(contexts, std::vector<std::string>{"c2"});
}

}  // namespace
