// Python's standard library writes random branching logs and works out, from the names alone, the
// root, the tails and the order, and from the contents the tasks that applying each transaction
// in turn gives. We read the same folders: the graph must agree, and sqlite3 must find the same
// rows in the cache whether it was rebuilt from the whole log or rolled forward one transaction
// at a time.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

#include "foundation/XML/TQXMLDocument.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "sync/TestSupport/XMLTestSupport.h"
#include "sync/TestSupport/XMLTransactionFolder.h"
#include "sync/XMLData/DocumentXMLImporter.h"

using namespace xml_test;

namespace {

const std::string kOracle = std::string("python3 ") + VORNIX_SOURCE_DIR + "/sync/TestSupport/transaction_oracle.py";

std::string transactionStringOf(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

std::string joined(NSArray* identifiers) {
    return transactionStringOf(identifiers->componentsJoinedByString(NS(" ")));
}

// The sections of the oracle's output, each headed by a line "KEYWORD NAME".
std::map<std::string, std::vector<std::string>> sections(const std::string& output, const std::string& keyword) {
    std::map<std::string, std::vector<std::string>> found;
    std::istringstream lines(output);
    std::vector<std::string>* current = nullptr;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(keyword + " "))
            current = &found[line.substr(keyword.size() + 1)];
        else if (current)
            current->push_back(line);
    }
    return found;
}

std::string rowsOf(const std::vector<std::string>& lines, size_t first) {
    std::string rows;
    for (size_t i = first; i < lines.size(); ++i)
        rows += lines[i] + "\n";
    return rows;
}

class TransactionOracle_Integration : public XMLStoreTest {
protected:
    void reopenEmptyCache() {
        closeStore();
        removeCacheFiles(folder.root());
        openStore();
        configuration = XMLMakeTransactionContentsConfiguration(context->database()->model(), true);
    }

    // Closes the store and keeps its files under another name for sqlite3 to read.
    std::string keepCache(const std::string& name) {
        closeStore();
        for (const auto& entry : std::filesystem::directory_iterator(folder.root())) {
            std::string file = entry.path().filename().string();
            if (file.starts_with("cache.db"))
                std::filesystem::copy_file(entry.path(), logs.path(name + file.substr(8)));
        }
        openStore();
        return logs.path(name);
    }

    vorn_test::TemporaryFolder logs{"oracle-logs"};
};

TEST_F(TransactionOracle_Integration, RandomLogsAgreeOnHistoryAndRows) {
    const std::vector<std::string> seeds = {"1", "2", "3", "4", "5"};
    std::string command = kOracle + " build '" + logs.root() + "'";
    for (const std::string& seed : seeds)
        command += " " + seed;
    auto expected = sections(vorn_test::commandOutput(command), "seed");
    ASSERT_EQ(expected.size(), seeds.size());

    // Per seed: the cache rebuilt from the whole log, then the one rolled forward.
    std::map<std::string, std::pair<std::string, std::string>> caches;
    for (const std::string& seed : seeds) {
        SCOPED_TRACE("seed " + seed);
        const std::vector<std::string>& lines = expected[seed];
        ASSERT_GT(lines.size(), 3u);
        Ref<NSURL> logURL =
            NSURL::fileURLWithPath_isDirectory(NSString::stringWithUTF8String(logs.path("seed-" + seed)), true);
        Ref<NSError> error;
        Ref<XMLTransactionGraph> graph = XMLTransactionGraph::initWithDocumentURL_error(logURL, &error);
        ASSERT_TRUE(graph) << transactionStringOf(error);
        EXPECT_EQ("root " + transactionStringOf(graph->rootTransactionIdentifier()), lines[0]);
        EXPECT_EQ("tails " + joined(graph->sortedTailTransactionIdentifiers()), lines[1]);
        Ref<NSArray> ordered = graph->orderedTransactionIdentifiers();
        EXPECT_EQ("order " + joined(ordered->subarrayWithRange(NSMakeRange(1, ordered->count() - 1))), lines[2]);

        reopenEmptyCache();
        Ref<DocumentXMLImporter> importer =
            DocumentXMLImporter::initWithEditingContext_configuration_absoluteURL_error(context, configuration, logURL,
                                                                                        &error);
        ASSERT_TRUE(importer) << transactionStringOf(error);
        ASSERT_TRUE(importer->read_status_appendingWarningsToArray(&error, nullptr, nullptr)) << transactionStringOf(error);
        ASSERT_TRUE(save(&error)) << transactionStringOf(error);
        caches[seed].first = keepCache("rebuilt-" + seed + ".db");

        reopenEmptyCache();
        ASSERT_TRUE(applyTransactionsInTurn(graph, context, configuration, &error,
                                            [this](Ref<NSError>* outError) { return save(outError); }))
            << transactionStringOf(error);
        caches[seed].second = keepCache("applied-" + seed + ".db");
    }

    command = kOracle + " rows";
    for (const auto& [seed, paths] : caches)
        command += " '" + paths.first + "' '" + paths.second + "'";
    auto found = sections(vorn_test::commandOutput(command), "database");
    for (const auto& [seed, paths] : caches) {
        std::string rows = rowsOf(expected[seed], 3);
        EXPECT_EQ(rowsOf(found[paths.first], 0), rows) << "seed " << seed << ", rebuilt from the whole log";
        EXPECT_EQ(rowsOf(found[paths.second], 0), rows) << "seed " << seed << ", rolled forward one at a time";
    }
}

}  // namespace
