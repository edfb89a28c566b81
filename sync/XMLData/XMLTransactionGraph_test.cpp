/*
 * Checks how a folder's file names alone become an ordered history, or an error that says why they
 * cannot. A name such as "20120101000000=a+b.zip" carries a date, one or more source identifiers
 * and, last, a destination, and each graph links sources to destinations starting from a root. The
 * tests create files, build a graph and compare its order, tails and leftover groups as short
 * strings of destinations. A graph shows the folder as it was when built, so a test that changes
 * files builds a new one.
 */
#include "sync/XMLData/XMLTransactionGraph.h"

#include <gtest/gtest.h>

#include "foundation/ErrorRecovery/TQMultipleOptionErrorRecovery.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "sync/TestSupport/XMLTransactionFolder.h"
#include "sync/XMLData/XMLBarrenRootRecovery.h"
#include "sync/XMLData/XMLDataErrors.h"

using namespace xml_test;

namespace {

std::string graphText(NSString* string) { return string ? string->UTF8String() : "(null)"; }

// Destinations of the transactions, in the array's order, or sorted for a set.
std::string destinations(NSArray* transactions) {
    // Null and empty must stay apart, since the graph answers with both: a null array becomes
    // "(null)", an empty one "".
    if (!transactions)
        return "(null)";
    std::string joined;
    for (const id& member : *transactions)
        joined += (joined.empty() ? "" : ",") + graphText(cast<XMLTransaction>(member.get())->destinationIdentifier());
    return joined;
}

std::string destinations(NSSet* transactions) {
    if (!transactions)
        return "(null)";
    // A set has no order of its own, so the identifiers are sorted to make the expected text
    // stable.
    return graphText(XMLTransactionGraph::sortedIdentifiersForTransactions(transactions->allObjects())
                    ->componentsJoinedByString(NS(",")));
}

// An empty list gives an empty array, not null, which the roll-forward cases rely on.
Ref<NSArray> strings(std::initializer_list<const char*> values) {
    Ref<NSMutableArray> array = NSMutableArray::array();
    for (const char* value : values)
        array->addObject(NSString::stringWithUTF8String(value));
    return array;
}

class XMLTransactionGraphTest : public ::testing::Test {
protected:
    // Files whose names alone make the history: the graph opens none of them.
    void names(std::initializer_list<const char*> fileNames) {
        for (const char* name : fileNames)
            folder.addFile(name);
    }

    // As long as no outError is passed, a failed build counts as a test failure and prints the
    // error. A test that expects the failure passes outError and makes its own checks.
    Ref<XMLTransactionGraph> graph(Ref<NSError>* outError = nullptr) {
        Ref<NSError> error;
        Ref<XMLTransactionGraph> built = XMLTransactionGraph::initWithDocumentURL_error(folder.url(), &error);
        if (outError)
            *outError = error;
        else
            EXPECT_TRUE(built) << (error ? graphText(error->description()) : "");
        return built;
    }

    TransactionFolder folder;
};

TEST_F(XMLTransactionGraphTest, LinearHistory) {
    // Files that are no transactions, whatever their extension, are passed over: notes, a
    // conflict copy as file-sync tools name them, any other zip.
    names({"00000000000000=R+a.zip", "20120101000000=a+b.zip", "20120101000001=b+c.zip", "notes.txt",
           "20120101000001=b+c (1).zip", "junk.zip"});
    Ref<XMLTransactionGraph> history = graph();
    ASSERT_TRUE(history);
    EXPECT_EQ(graphText(history->rootTransactionIdentifier()), "R");
    // Transactions are listed by destination, so "R", which is only ever a source here, is
    // missing. The identifier list on the next line puts it in front and thus has four entries for
    // three transactions.
    EXPECT_EQ(destinations(history->orderedTransactions()), "a,b,c");
    EXPECT_EQ(graphText(history->orderedTransactionIdentifiers()->componentsJoinedByString(NS(","))), "R,a,b,c");
    EXPECT_EQ(destinations(history->tailTransactions()), "c");
    EXPECT_EQ(graphText(history->tailTransactionIdentifier()), "c");
    EXPECT_EQ(history->transactionCount(), 3u);
    // The unfiltered list counts the three files that were passed over too.
    EXPECT_EQ(history->unfilteredFileInfos()->count(), 6u);
    EXPECT_TRUE(history->transactionIdentifierReachable(NS("R")));
    EXPECT_TRUE(history->canReachTransactionIdentifiersInArray(strings({"a", "c"})));
    EXPECT_FALSE(history->canReachTransactionIdentifiersInArray(strings({"a", "x"})));
    // The antecedents include the transaction that leads to "b" itself, while the consequents of
    // "a" begin after it. Together with its antecedents, a transaction's consequents make up this
    // linear history.
    EXPECT_EQ(destinations(history->antecedentTransactionsForTransactionIdentifier(NS("b"))), "a,b");
    EXPECT_EQ(destinations(history->consequentTransactionsForTransactionIdentifier(NS("a"))), "b,c");
    // Groups of leftovers that do not occur are null, not empty sets.
    EXPECT_FALSE(history->compactedTransactions());
    EXPECT_FALSE(history->disconnectedTransactions());
    EXPECT_TRUE(graphText(history->documentURL()->absoluteString()).ends_with("/"));
}

TEST_F(XMLTransactionGraphTest, LoneRootIsRootAndTail) {
    names({"00000000000000=R+a.zip"});
    Ref<XMLTransactionGraph> history = graph();
    ASSERT_TRUE(history);
    // With a single file the same transaction starts the history and ends it, as nothing names "a"
    // as a source.
    EXPECT_EQ(destinations(history->orderedTransactions()), "a");
    EXPECT_EQ(destinations(history->tailTransactions()), "a");
}

TEST_F(XMLTransactionGraphTest, ConcurrentTransactionsOrderByDateThenFileName) {
    // Two devices saved in the same second after "a"; a join brings them together. Whatever
    // order the folder lists them in, "b" (the smaller name) applies first.
    names({"00000000000000=R+a.zip", "20120101000005=a+z.zip", "20120101000005=a+b.zip", "20120101000004=a+y.zip",
           "20120101000009=b+y+z+j.zip"});
    Ref<XMLTransactionGraph> history = graph();
    ASSERT_TRUE(history);
    // After "a", three transactions are ready: "y" has the earliest date, then "b" and "z" share a
    // second and go by file name. "j" has to wait until all three of its sources have been
    // applied.
    EXPECT_EQ(destinations(history->orderedTransactions()), "a,y,b,z,j");
    // "b", "y" and "z" are each a source of "j", so the join leaves a single tail.
    EXPECT_EQ(destinations(history->tailTransactions()), "j");
    EXPECT_EQ(graphText(history->sortedTailTransactionIdentifiers()->componentsJoinedByString(NS(","))), "j");
}

// Each case is a folder that cannot be read as one history, with the error code and a part of the
// suggestion it must give. In the cyclic case "a" and "b" are each a source of the other's
// transaction, so neither is a tail. In the last case both roots start from "R", but one reaches
// only "c" and the other only "d".
TEST_F(XMLTransactionGraphTest, UnreadableFolders) {
    struct Case {
        std::initializer_list<const char*> names;
        NSInteger code;
        const char* suggestion;
    } cases[] = {
        {{"notes.txt", "root=one:two.xml"}, 5, "Old-format transaction file \"root=one:two.xml\""},
        {{"notes.txt", "junk.zip"}, 7, "No root transactions found"},
        {{"00000000000000=R+a.zip", "00000000000000=S+b.zip"}, 7, "Found multiple root transaction identifiers"},
        // Two files with one destination: the second to become ready repeats a known identifier.
        {{"00000000000000=R+a.zip", "20120101000000=a+b.zip", "20120101000001=a+b.zip"}, 7,
         "Detected a transaction graph cycle involving identifier \"b\""},
        // Names that lead back into themselves: no transaction is a tail.
        {{"00000000000000=R+a.zip", "20120101000000=a+b.zip", "20120101000001=b+a.zip"}, 7,
         "No tail transactions found"},
        // Two roots of one history, each with a tail the other cannot reach.
        {{"00000000000000=R+a.zip", "20120101000000=a+c.zip", "00000000000000=R+b.zip", "20120101000001=b+d.zip"}, 7,
         "No root can reach all tail transactions"},
    };
    for (const Case& test : cases) {
        // A folder of its own for each case, so that files of one case cannot complete or spoil
        // the next.
        TransactionFolder caseFolder;
        for (const char* name : test.names)
            caseFolder.addFile(name);
        Ref<NSError> error;
        EXPECT_FALSE(XMLTransactionGraph::initWithDocumentURL_error(caseFolder.url(), &error)) << test.suggestion;
        ASSERT_TRUE(error) << test.suggestion;
        EXPECT_EQ(error->code(), test.code) << test.suggestion;
        // Searched for as a part, because the suggestion may hold more text around it.
        EXPECT_NE(graphText(error->localizedRecoverySuggestion()).find(test.suggestion), std::string::npos)
            << graphText(error->localizedRecoverySuggestion());
    }
}

TEST_F(XMLTransactionGraphTest, MissingFolderFailsWithTheListingError) {
    Ref<NSError> error;
    EXPECT_FALSE(XMLTransactionGraph::initWithDocumentURL_error(NSURL::fileURLWithPath(NS("/nonexistent/doc")), &error));
    ASSERT_TRUE(error);
    // The failure to list the folder is handed on as it came: it belongs to another domain than
    // the errors this code makes itself.
    EXPECT_FALSE(error->domain()->isEqualToString(XMLDataErrorDomain));
}

TEST_F(XMLTransactionGraphTest, CompactedRootWinsAndLeftoversAreClassified) {
    // A compaction wrote the new root "R+c" and has not yet removed the old chain.
    names({"00000000000000=R+a.zip", "20120101000000=a+b.zip", "20120101000001=b+c.zip", "00000000000000=R+c.zip",
           "20120101000002=c+d.zip"});
    Ref<XMLTransactionGraph> history = graph();
    ASSERT_TRUE(history);
    EXPECT_EQ(destinations(history->orderedTransactions()), "c,d");
    // Both "b+c" and "R+c" lead to "c", so the destination alone does not tell which of them was
    // chosen. Being a root shows that it is the compacted one.
    EXPECT_TRUE(cast<XMLTransaction>(history->orderedTransactions()->objectAtIndex(0))->isRoot());
    // The "c" in this group is the old "b+c", which the new root has replaced along with "a" and
    // "b".
    EXPECT_EQ(destinations(history->compactedTransactions()), "a,b,c");
    // Leftovers count as compacted while the old root is still there; the other group is for
    // chains that have lost theirs, as a later test shows.
    EXPECT_FALSE(history->remainingToDeleteTransactions());
    EXPECT_FALSE(history->disconnectedTransactions());
}

TEST_F(XMLTransactionGraphTest, BranchOutOfTheCompactedPrefixKeepsTheOldRoot) {
    names({"00000000000000=R+a.zip", "20120101000000=a+b.zip", "20120101000001=b+c.zip", "00000000000000=R+c.zip",
           "20120101000003=a+x.zip"});
    Ref<XMLTransactionGraph> history = graph();
    ASSERT_TRUE(history);
    // "x" follows "a", which "R+c" cannot lead to. Starting from the compacted root would lose
    // "x", so the history starts from "R+a", which reaches both tails.
    EXPECT_EQ(destinations(history->orderedTransactions()), "a,b,c,x");
    EXPECT_EQ(destinations(history->tailTransactions()), "c,x");
}

TEST_F(XMLTransactionGraphTest, InterruptedCleanupAndStrayTransactions) {
    // The old root is gone already, so its successors are leftovers whose deletion was begun;
    // "q+r" belongs to no history here.
    names({"20120101000000=a+b.zip", "20120101000001=b+c.zip", "00000000000000=R+c.zip", "20120101000002=c+d.zip",
           "20120101000003=q+r.zip"});
    Ref<XMLTransactionGraph> history = graph();
    ASSERT_TRUE(history);
    // "R+c" is the only root left, and it reaches the sole tail that counts, "d".
    EXPECT_EQ(destinations(history->orderedTransactions()), "c,d");
    EXPECT_FALSE(history->compactedTransactions());
    // Nothing leads to "a" any more, yet "a+b" and "b+c" run into "c", which the root already
    // covers. That link sets them apart from "q+r", which meets the history nowhere.
    EXPECT_EQ(destinations(history->remainingToDeleteTransactions()), "b,c");
    EXPECT_EQ(destinations(history->disconnectedTransactions()), "r");
    // "r" has no successor either, but a disconnected transaction is not a tail.
    EXPECT_EQ(destinations(history->tailTransactions()), "d");
}

TEST_F(XMLTransactionGraphTest, BarrenRootOffersRepair) {
    // Both roots start from "R", but nothing follows "z", while "a" has a successor. "z" is
    // therefore the barren root, and the error has to name its file.
    names({"00000000000000=R+a.zip", "20120101000000=a+b.zip", "00000000000000=R+z.zip"});
    Ref<NSError> error;
    EXPECT_FALSE(graph(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), XMLDataErrorUnreadableDocument);
    EXPECT_NE(graphText(error->localizedRecoverySuggestion()).find("Found disconnected root transactions"),
              std::string::npos);
    EXPECT_NE(graphText(error->localizedRecoverySuggestion()).find("00000000000000=R+z.zip"), std::string::npos);
    // The error carries several recovery options, and the attempter finds one by its class.
    // Repairing and cancelling must both be on offer.
    auto* attempter = cast<TQMultipleOptionErrorRecovery>(error->recoveryAttempter());
    ASSERT_TRUE(attempter);
    TQErrorRecovery* repair = attempter->firstRecoveryOfClass(XMLBarrenRootRecovery::classObject());
    ASSERT_TRUE(repair);
    EXPECT_EQ(graphText(repair->localizedRecoveryOption()), "Repair");
    EXPECT_TRUE(attempter->firstRecoveryOfClass(TQCancelErrorRecovery::classObject()));

    // The repair acts on the folder, not on a graph, which is why the history is built anew
    // afterwards.
    EXPECT_TRUE(repair->attemptRecoveryFromError(error));
    EXPECT_FALSE(folder.exists("00000000000000=R+z.zip"));
    Ref<XMLTransactionGraph> repaired = graph();
    ASSERT_TRUE(repaired);
    EXPECT_EQ(destinations(repaired->orderedTransactions()), "a,b");
    // Three files are still listed although the barren root's name is gone and only two
    // transactions are left: something remains in the folder that the history passes over.
    EXPECT_EQ(repaired->unfilteredFileInfos()->count(), 3u);
}

TEST_F(XMLTransactionGraphTest, TransactionsNotContainedByAnotherGraph) {
    names({"00000000000000=R+a.zip", "20120101000000=a+b.zip"});
    // Built before "c" and "d" are added, and unaffected by them later, which gives two states of
    // the same history to compare.
    Ref<XMLTransactionGraph> older = graph();
    folder.addFile("20120101000001=b+c.zip");
    folder.addFile("20120101000002=c+d.zip");
    Ref<XMLTransactionGraph> newer = graph();
    ASSERT_TRUE(older && newer);
    // When nothing is missing the answer is an empty array; compare the unrelated graph below,
    // which gives null.
    EXPECT_EQ(destinations(newer->orderedTransactionsNotContainedByGraph(newer)), "");
    EXPECT_EQ(destinations(newer->orderedTransactionsNotContainedByGraph(older)), "c,d");
    EXPECT_EQ(destinations(older->orderedTransactionsNotContainedByGraph(newer)), "");

    TransactionFolder otherFolder;
    otherFolder.addFile("00000000000000=S+e.zip");
    Ref<XMLTransactionGraph> other = XMLTransactionGraph::initWithDocumentURL_error(otherFolder.url(), nullptr);
    ASSERT_TRUE(other);
    // The other history starts from "S" and shares no identifier with this one. A null answer says
    // that the two cannot be compared, which an empty one would not.
    EXPECT_EQ(destinations(newer->orderedTransactionsNotContainedByGraph(other)), "(null)");
}

TEST_F(XMLTransactionGraphTest, RollForwardSuffix) {
    // "b" and "c" branch from "a" and join in "d"; a cache that applied only "c" saw "b" jump
    // in before it.
    names({"00000000000000=R+a.zip", "20120101000001=a+b.zip", "20120101000002=a+c.zip", "20120101000003=b+c+d.zip"});
    Ref<XMLTransactionGraph> history = graph();
    ASSERT_TRUE(history);
    // The full order is a,b,c,d. From "b" everything applied is a prefix, a,b, so c,d remain. From
    // "c" the applied set is a,c with "b" missing in between, so the suffix starts at "b" and
    // takes in "c" a second time. An unknown identifier, no identifier, or the root's source,
    // which no transaction leads to, gives null.
    struct Case {
        std::initializer_list<const char*> tails;
        const char* suffix;
    } cases[] = {
        {{"d"}, ""}, {{"a"}, "b,c,d"}, {{"b"}, "c,d"}, {{"c"}, "b,c,d"}, {{"x"}, "(null)"}, {{}, "(null)"},
        {{"R"}, "(null)"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(destinations(history->orderedTransactionsSuffixToRollForwardFromTransactionIdentifiers(
                      strings(test.tails))),
                  test.suffix)
            << (test.tails.size() ? *test.tails.begin() : "none");

    TQPreferenceWrapper* preferences = TQPreferenceWrapper::sharedPreferenceWrapper();
    // With the key set, a suffix that would repeat applied transactions is refused, as for "c".
    // The one for "b" only adds new transactions and is still given.
    preferences->setBool_forKey(true, XMLTransactionGraphDisableFastRollbackKey);
    EXPECT_EQ(destinations(history->orderedTransactionsSuffixToRollForwardFromTransactionIdentifiers(strings({"c"}))),
              "(null)");
    EXPECT_EQ(destinations(history->orderedTransactionsSuffixToRollForwardFromTransactionIdentifiers(strings({"b"}))),
              "c,d");
    // The preference wrapper is shared by the whole process, so a key left behind would change the
    // results of tests that run later. The checks above do not end the test when they fail, so
    // this line is still reached.
    preferences->removeObjectForKey(XMLTransactionGraphDisableFastRollbackKey);
}

TEST(XMLTransactionGraphClassTest, SortedIdentifiersUsePlainComparison) {
    // The order is that of the character codes: "-" is 45, "B" 66, "_" 95, "a" 97 and "b" 98. A
    // comparison that ignored case or followed a locale would put "B" next to "b".
    EXPECT_EQ(graphText(XMLTransactionGraph::sortedTransactionIdentifiers(strings({"b", "B", "a", "_", "-"}))
                       ->componentsJoinedByString(NS(","))),
              "-,B,_,a,b");
}

}  // namespace
