/*
 * Builds small logs of XML fragments, one per transaction file, and checks the single document
 * that a merge makes of them. Each test fills the folder first, then obtains the transactions, in
 * the first tests through a graph of the whole history and in one test by hand, and passes them on
 * in the order in which they apply. The result is flattened into one string, so that a single
 * comparison covers which elements survive, their order, their operation and their references. The
 * merge also fills a dictionary owned by the fixture, which tells from which transaction a
 * surviving element was taken.
 */
#include <gtest/gtest.h>

#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLElement.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "sync/TestSupport/XMLTransactionFolder.h"
#include "sync/XMLData/XMLDataErrors.h"
#include "sync/XMLData/XMLTransactionGraph.h"

using namespace xml_test;

namespace {

// Building a std::string from a null pointer is undefined, so a missing value is spelled out and
// shows up in the compared text instead.
std::string mergeText(NSString* string) { return string ? string->UTF8String() : "(null)"; }

// "name id[/op][>reference...]" for each element of the merged document, in document order.
std::string describe(TQXMLDocument* document) {
    // Name and identifier are joined by a colon: a task t5 whose child is <task idref="t1"/> gives
    // "task:t5>t1", and one with op="update" gives "task:t1/update".
    std::string described;
    for (const id& child : *document->rootElement()->children()) {
        auto* element = cast<TQXMLElement>(child.get());
        // The root's children may include text, for which the cast gives null; only elements enter
        // the description.
        if (!element)
            continue;
        described += (described.empty() ? "" : " ") + mergeText(element->name()) + ":" +
                     mergeText(element->attributeNamed(NS("id")));
        if (NSString* op = element->attributeNamed(NS("op")))
            described += "/" + mergeText(op);
        // An element written without content, such as a delete, may have no child list to walk.
        // Only direct children with an idref are added, so the added and name children that
        // taskElement writes leave no trace.
        if (element->children())
            for (const id& grandchild : *element->children())
                if (auto* reference = cast<TQXMLElement>(grandchild.get()))
                    if (NSString* idref = reference->attributeNamed(NS("idref")))
                        described += ">" + mergeText(idref);
    }
    return described;
}

// The name repeats the identifier, and inner goes before both fixed children. As tasks share the
// same added date unless a test passes another, their order in the merged document falls through
// to the identifier, which keeps the expected strings easy to work out.
std::string taskElement(const char* identifier, const std::string& inner = "", const char* op = nullptr,
                 const char* added = "2012-05-17T10:00:00.000Z") {
    return std::string("<task id=\"") + identifier + "\"" + (op ? std::string(" op=\"") + op + "\"" : "") + ">" +
           inner + "<added>" + added + "</added><name>" + identifier + "</name></task>";
}

class XMLTransactionGraphMergeTest : public tqm_test::TQMStoreTest {
protected:
    // The base class goes first, since the configuration is built from the model of the database
    // behind its context.
    void SetUp() override {
        TQMStoreTest::SetUp();
        configuration = XMLMakeTransactionContentsConfiguration(context->database()->model(), true);
    }

    // Without outError the merge is expected to succeed, and a null document fails the test with
    // the error's text. With outError nothing is checked here: the caller expects a failure and
    // examines the error itself. Either way the fixture's dictionary is passed in, so
    // recordedFileName is useful only after a merge.
    Ref<TQXMLDocument> merge(NSArray* transactions, Ref<NSError>* outError = nullptr) {
        Ref<NSError> error;
        Ref<TQXMLDocument> document =
            XMLTransactionGraph::mergedDocumentForTransactions_documentURL_configuration_wasCompressed_elementOrder_elementIDToTransaction_status_appendingWarningsToArray_error(
                transactions, transactionFolder.url(), configuration, nullptr, nullptr, elementIDToTransaction, nullptr,
                nullptr, &error);
        if (outError)
            *outError = error;
        else
            EXPECT_TRUE(document) << (error ? mergeText(error->description()) : "");
        return document;
    }

    // A failed build is recorded but does not stop the test, so callers still assert the result
    // before they use it. Files have to be added before this call.
    Ref<XMLTransactionGraph> graph() {
        Ref<NSError> error;
        Ref<XMLTransactionGraph> built =
            XMLTransactionGraph::initWithDocumentURL_error(transactionFolder.url(), &error);
        EXPECT_TRUE(built) << (error ? mergeText(error->description()) : "");
        return built;
    }

    // Gives the file name of the transaction recorded for an element, or "(none)" when the merge
    // left no entry for it.
    std::string recordedFileName(const char* identifier) {
        auto* transaction =
            cast<XMLTransaction>(elementIDToTransaction->objectForKey(NSString::stringWithUTF8String(identifier)));
        return transaction ? mergeText(transaction->fileName()) : "(none)";
    }

    TransactionFolder transactionFolder;
    Ref<XMLConfiguration> configuration;
    // GoogleTest makes a new fixture for each test, so entries from one test's merge cannot reach
    // another's.
    Ref<NSMutableDictionary> elementIDToTransaction = NSMutableDictionary::dictionary();
};

TEST_F(XMLTransactionGraphMergeTest, WholeHistoryKeepsLatestElementsAndDropsDeletedObjects) {
    transactionFolder.addTransaction("00000000000000=R+a.zip",
                                     taskElement("t1") + taskElement("t2") + "<context id=\"c1\"><name>Home</name></context>");
    // The three operations over an existing element: t1 is replaced, t2 is removed, and c1 is
    // merely referred to. The reference carries a different name, "stale", so that it would show
    // if it took the place of the real element.
    transactionFolder.addTransaction("20120101000000=a+b.zip",
                                     taskElement("t1", "", "update") + "<task id=\"t2\" op=\"delete\"/>" +
                                         "<context id=\"c1\" op=\"reference\"><name>stale</name></context>");
    // No transaction adds t9, so its delete has nothing to remove and must leave nothing behind in
    // the result either.
    transactionFolder.addTransaction("20120101000001=b+c.zip", "<task id=\"t9\" op=\"delete\"/>" + taskElement("t3"));
    Ref<XMLTransactionGraph> history = graph();
    ASSERT_TRUE(history);
    Ref<NSError> error;
    // This goes through the graph's own method, which takes the error first, while the other tests
    // hand a list of transactions to the class method.
    Ref<TQXMLDocument> merged =
        history->mergedXMLDocument_configuration_wasCompressed_elementOrder_elementIDToTransaction_status_appendingWarningsToArray(
            &error, configuration, nullptr, nullptr, elementIDToTransaction, nullptr, nullptr);
    ASSERT_TRUE(merged) << (error ? mergeText(error->description()) : "");
    // t1 keeps the op of the update that replaced it. With the history complete, a delete has done
    // its work once the object is gone, so neither t2 nor t9 appears, not even as a delete.
    EXPECT_EQ(describe(merged), "context:c1 task:t1/update task:t3");
    auto* context = cast<TQXMLElement>(merged->rootElement()->firstChildNamed(NS("context")));
    auto* name = context ? cast<TQXMLElement>(context->firstChildNamed(NS("name"))) : nullptr;
    ASSERT_TRUE(name && name->childrenCount() == 1);
    EXPECT_EQ(mergeText(cast<NSString>(name->childAtIndex(0))), "Home");
    // The record follows the content that was kept: t1 moves to the updating file, c1 stays with
    // the first one because the reference was skipped, and t2 loses its entry with its element.
    EXPECT_EQ(recordedFileName("t1"), "20120101000000=a+b.zip");
    EXPECT_EQ(recordedFileName("c1"), "00000000000000=R+a.zip");
    EXPECT_EQ(recordedFileName("t2"), "(none)");
}

TEST_F(XMLTransactionGraphMergeTest, WholeHistoryAppliesDeleteRulesAsApplyingEachTransactionWould) {
    // t2 is t1's child and a1 is attached to t2: deleting t1 takes both along. t4 only names
    // the context that a later transaction deletes: it stays, its reference as written, which a
    // reader takes for none. t5 was added under t1 after t1 went, on another device: it stays,
    // as it does when each transaction is applied in turn, its parent read as none too.
    transactionFolder.addTransaction(
        "00000000000000=R+a.zip",
        "<context id=\"c1\"><name>Home</name></context>" + taskElement("t1") + taskElement("t2", "<task idref=\"t1\"/>") +
            taskElement("t4", "<context idref=\"c1\"/>") + "<attachment id=\"a1\"><task idref=\"t2\"/><name>x</name></attachment>");
    // Only t1 is named here. That t2 and a1 go as well follows from their references: t2 points to
    // t1, and a1 to t2.
    transactionFolder.addTransaction("20120101000000=a+b.zip", "<task id=\"t1\" op=\"delete\"/>");
    transactionFolder.addTransaction("20120101000001=b+c.zip",
                                     taskElement("t5", "<task idref=\"t1\"/>") + "<context id=\"c1\" op=\"delete\"/>");
    Ref<XMLTransactionGraph> history = graph();
    ASSERT_TRUE(history);
    Ref<TQXMLDocument> merged = merge(history->orderedTransactions());
    ASSERT_TRUE(merged);
    // c1, t1, t2 and a1 are gone, while ">c1" and ">t1" remain although their targets do not:
    // surviving elements are not rewritten when what they refer to is deleted.
    EXPECT_EQ(describe(merged), "task:t4>c1 task:t5>t1");
}

TEST_F(XMLTransactionGraphMergeTest, PartialHistoryKeepsOperationsWithDeletesLast) {
    // Each identifier starts with the operation its first letter hints at, and r1 and r2 both
    // start as references, so that the next transaction can meet one with a delete and the other
    // with a second reference.
    transactionFolder.addTransaction("20120101000000=a+b.zip",
                                     taskElement("i1") + taskElement("u1", "", "update") + "<task id=\"d1\" op=\"delete\"/>" +
                                         taskElement("r1", "", "reference") + taskElement("r2", "", "reference"));
    transactionFolder.addTransaction("20120101000001=b+c.zip",
                                     taskElement("i1", "", "update") + taskElement("u1", "", "update") +
                                         taskElement("d1", "", "reference") + "<task id=\"r1\" op=\"delete\"/>" +
                                         taskElement("r2", "", "reference"));
    // The folder holds no root transaction, and a graph cannot be built without one. The
    // transactions are therefore made directly from file infos, and the order of this array is the
    // order in which they are merged.
    Ref<NSMutableArray> transactions = NSMutableArray::array();
    for (const char* name : {"20120101000000=a+b.zip", "20120101000001=b+c.zip"})
        transactions->addObject(XMLTransaction::initWithFileInfo_error(
            TQSFileInfo::initWithOriginalURL_name_exists_directory_size_lastModifiedDate(
                transactionFolder.url(), NSString::stringWithUTF8String(name), true, false, 0, nullptr),
            nullptr));
    Ref<TQXMLDocument> merged = merge(transactions);
    ASSERT_TRUE(merged);
    // An update over an insert stays an insert; over an update it replaces it; a reference
    // revives a deleted object as an insert and is skipped over anything else.
    EXPECT_EQ(describe(merged), "task:d1 task:i1 task:r2/reference task:u1/update task:r1/delete");
    // The second reference to r2 was skipped, so the first file keeps the entry, whereas the
    // revived d1 belongs to the file that revived it.
    EXPECT_EQ(recordedFileName("r2"), "20120101000000=a+b.zip");
    EXPECT_EQ(recordedFileName("d1"), "20120101000001=b+c.zip");
}

TEST_F(XMLTransactionGraphMergeTest, ElementsSortByKindThenAddedDateThenOrderThenIdentifier) {
    // The elements are written nearly in reverse of the expected order, so keeping them as they
    // came would fail. y, x and w share a date: y, without an order, comes first, then w with 1
    // and x with 2. The later date puts z last among the tasks, and the element of an unknown kind
    // follows all others.
    transactionFolder.addTransaction(
        "00000000000000=R+a.zip",
        taskElement("z", "", nullptr, "2012-01-01T00:00:00.000Z") + taskElement("y", "", nullptr, "2011-01-01T00:00:00.000Z") +
            "<task id=\"x\"><added order=\"2\">2011-01-01T00:00:00.000Z</added></task>" +
            "<task id=\"w\"><added order=\"1\">2011-01-01T00:00:00.000Z</added></task>" +
            "<folder id=\"f\"/><setting id=\"s\"/><unknown id=\"u\"/>");
    Ref<XMLTransactionGraph> history = graph();
    ASSERT_TRUE(history);
    Ref<TQXMLDocument> merged = merge(history->orderedTransactions());
    ASSERT_TRUE(merged);
    EXPECT_EQ(describe(merged), "setting:s folder:f task:y task:w task:x task:z unknown:u");
}

TEST_F(XMLTransactionGraphMergeTest, UnreadableContents) {
    transactionFolder.addTransaction("00000000000000=R+a.zip", taskElement("t1"));
    transactionFolder.addTransaction("20120101000000=a+b.zip", "<task><name>no id</name></task>");
    transactionFolder.addZip("20120101000001=b+c.zip", "other.xml", "<vornix/>");
    // The graph can still be built over the damaged files, because it works from their names; the
    // contents are first read by the merge.
    Ref<XMLTransactionGraph> history = graph();
    ASSERT_TRUE(history);
    NSArray* ordered = history->orderedTransactions();
    // The index picks the one transaction to merge: 1 is the task without an id, 2 the archive
    // whose only entry has another name.
    struct Case {
        NSUInteger last;
        const char* suggestion;
    } cases[] = {
        {1, "Element without identifier found in transaction"},
        {2, "doesn't contain \"contents.xml\""},
    };
    for (const Case& test : cases) {
        Ref<NSError> error;
        // A range of length one merges the damaged transaction alone, so the error cannot come
        // from its neighbour.
        EXPECT_FALSE(merge(ordered->subarrayWithRange(NSMakeRange(test.last, 1)), &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), XMLDataErrorUnreadableDocument);
        EXPECT_NE(mergeText(error->localizedRecoverySuggestion()).find(test.suggestion), std::string::npos)
            << mergeText(error->localizedRecoverySuggestion());
    }

    // This object has the folder and file name of a transaction in the history but was made apart
    // from the graph. A matching name is not enough: the graph refuses it with an error of its
    // own.
    Ref<XMLTransaction> outsider = XMLTransaction::initWithFileInfo_error(
        TQSFileInfo::initWithOriginalURL_name_exists_directory_size_lastModifiedDate(
            transactionFolder.url(), NS("00000000000000=R+a.zip"), true, false, 0, nullptr),
        nullptr);
    Ref<NSError> error;
    EXPECT_FALSE(history->xmlDocumentForTransaction_configuration_wasCompressed_appendingWarningsToArray_error(
        outsider, configuration, nullptr, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), XMLDataErrorTransactionNotInTraversal);
    // The counterpart to the refusal: the graph's own object for that same file is read without
    // trouble.
    EXPECT_TRUE(history->xmlDocumentForTransaction_configuration_wasCompressed_appendingWarningsToArray_error(
        cast<XMLTransaction>(ordered->objectAtIndex(0)), configuration, nullptr, nullptr, nullptr));

    // Cleared so that the assertion below proves a new error, not the one left from the call
    // above.
    error = nullptr;
    EXPECT_FALSE(XMLTransactionGraph::unzipArchiveForTransactionURL_error(
        NSURL::URLWithString(NS("https://host/doc/x.zip")), &error));
    ASSERT_TRUE(error);
    EXPECT_NE(mergeText(error->localizedRecoverySuggestion()).find("Only support loading documents that are local."),
              std::string::npos);
}

}  // namespace
