/*
 * Builds a folder of 80 chained, zipped transactions and reads it through the loader, checking
 * what next() hands out. The fixture only prepares the names; a test that wants the folder filled
 * calls addAll() and then ordered(), because the loader takes an already ordered list. Each task's
 * id carries its transaction's index, so a document out of place shows up as a wrong id. The tests
 * cover a full read, a read that meets a broken transaction, and a read abandoned early, where the
 * loader's destructor runs with work still outstanding.
 */
#include "sync/XMLData/XMLTransactionContentsLoader.h"

#include <gtest/gtest.h>

#include "foundation/XML/TQXMLDocument.h"
#include "foundation/XML/TQXMLElement.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "sync/TestSupport/XMLTransactionFolder.h"

using namespace xml_test;

namespace {

std::string text(NSString* string) { return string ? string->UTF8String() : "(null)"; }

// A chain "R" -> "n0" -> "n1" ... long enough that the workers run into their bound on loading
// ahead; each transaction holds one task named after its index.
class XMLTransactionContentsLoaderTest : public tqm_test::TQMStoreTest {
protected:
    static constexpr int kLength = 80;

    // Index 0 gives "00000000000000=R+n0.zip" and index 1 gives "00000020120102=n0+n1.zip". The
    // number only has to grow with the index; past the end of January it is no calendar date.
    // Fourteen digits and the terminator fit the 16 characters of the buffer.
    void SetUp() override {
        TQMStoreTest::SetUp();
        configuration = XMLMakeTransactionContentsConfiguration(context->database()->model(), true);
        for (int index = 0; index < kLength; ++index) {
            std::string source = index == 0 ? "R" : "n" + std::to_string(index - 1);
            char date[16];
            std::snprintf(date, sizeof date, "%014d", index == 0 ? 0 : 20120101 + index);
            names.push_back(std::string(date) + "=" + source + "+n" + std::to_string(index) + ".zip");
        }
    }

    void addAll() {
        for (int index = 0; index < kLength; ++index)
            folder.addTransaction(names[index], taskWithIndex(index));
    }

    static std::string taskWithIndex(int index) {
        return "<task id=\"t" + std::to_string(index) + "\"><name>" + std::to_string(index) + "</name></task>";
    }

    // A graph that cannot be built is recorded as a failure here, and the empty array lets the
    // calling test go on instead of dereferencing null.
    Ref<NSArray> ordered() {
        Ref<NSError> error;
        Ref<XMLTransactionGraph> graph = XMLTransactionGraph::initWithDocumentURL_error(folder.url(), &error);
        EXPECT_TRUE(graph) << (error ? text(error->description()) : "");
        return graph ? Ref<NSArray>(graph->orderedTransactions()) : NSArray::array();
    }

    // Gives "(none)" for a document without a task, which matches none of the ids the tests write.
    static std::string identifierIn(TQXMLDocument* document) {
        auto* task = cast<TQXMLElement>(document->rootElement()->firstChildNamed(NS("task")));
        return task ? text(task->attributeNamed(NS("id"))) : "(none)";
    }

    TransactionFolder folder;
    Ref<XMLConfiguration> configuration;
    std::vector<std::string> names;
};

TEST_F(XMLTransactionContentsLoaderTest, HandsOutEveryDocumentInOrder) {
    addAll();
    Ref<NSArray> transactions = ordered();
    ASSERT_EQ(transactions->count(), static_cast<NSUInteger>(kLength));
    XMLTransactionContentsLoader loader(transactions, folder.url(), configuration);
    for (int index = 0; index < kLength; ++index) {
        // Reset for each document, so that a true value below must come from this call to next().
        bool wasCompressed = false;
        Ref<NSError> error;
        Ref<TQXMLDocument> document = loader.next(&wasCompressed, &error);
        ASSERT_TRUE(document) << index << ": " << (error ? text(error->description()) : "");
        EXPECT_EQ(identifierIn(document), "t" + std::to_string(index));
        EXPECT_TRUE(wasCompressed);
    }
}

// Reading stops at the first transaction that fails, with that transaction's error, whatever
// the workers found further on.
TEST_F(XMLTransactionContentsLoaderTest, FailsWithTheFirstFailureInOrder) {
    struct Case {
        int broken;
        std::string expected;
    } cases[] = {
        {0, "doesn't contain \"contents.xml\""},
        {37, "doesn't contain \"contents.xml\""},
        {kLength - 1, "doesn't contain \"contents.xml\""},
    };
    // With 37 broken, 36 and earlier are good, 37 lacks its entry and 38 is malformed, so a worker
    // may meet the parse error of 38 first. The error must still be that of 37. The last case, 79,
    // has no transaction after it.
    for (const Case& test : cases) {
        TransactionFolder caseFolder;
        for (int index = 0; index < kLength; ++index) {
            if (index == test.broken)
                caseFolder.addZip(names[index], "other.xml", "<vornix/>");
            else if (index == test.broken + 1)
                caseFolder.addZip(names[index], "contents.xml", "<vornix><unclosed></vornix>");
            else
                caseFolder.addTransaction(names[index], taskWithIndex(index));
        }
        Ref<NSError> graphError;
        Ref<XMLTransactionGraph> graph = XMLTransactionGraph::initWithDocumentURL_error(caseFolder.url(), &graphError);
        ASSERT_TRUE(graph);
        XMLTransactionContentsLoader loader(graph->orderedTransactions(), caseFolder.url(), configuration);
        for (int index = 0; index < test.broken; ++index)
            ASSERT_TRUE(loader.next(nullptr, nullptr)) << index;
        Ref<NSError> error;
        EXPECT_FALSE(loader.next(nullptr, &error));
        ASSERT_TRUE(error) << test.broken;
        EXPECT_NE(text(error->localizedRecoverySuggestion()).find(test.expected), std::string::npos)
            << test.broken << ": " << text(error->localizedRecoverySuggestion());
    }
}

// A reader that gives up early leaves the workers to stop without loading the rest.
TEST_F(XMLTransactionContentsLoaderTest, ReaderMayStopEarly) {
    addAll();
    Ref<NSArray> transactions = ordered();
    // Taking none destroys the loader straight after it is made; 1 and 5 destroy it in the middle
    // of a read. The destructor must return each time.
    for (int taken : {0, 1, 5}) {
        XMLTransactionContentsLoader loader(transactions, folder.url(), configuration);
        for (int index = 0; index < taken; ++index)
            ASSERT_TRUE(loader.next(nullptr, nullptr));
    }
}

}  // namespace
