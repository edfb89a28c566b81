/*
 * Writes small transaction histories to a temporary folder, exports them through
 * DocumentMergeXMLExporter into merged.zip and reads that zip back. makeHistory lays down three
 * transactions with an update, a deletion and attachment files, and write returns the resulting
 * entries in zip order with the XML handed over separately. The tests cover the whole history, a
 * shorter list of transactions, failures before and during the export, and the check on entry
 * names.
 */
#include "sync/XMLData/DocumentMergeXMLExporter.h"

#include <gtest/gtest.h>

#include <regex>

#include "file-store/Zip/YJUnzipArchive.h"
#include "file-store/Zip/YJUnzipEntry.h"
#include "model/TestSupport/TQMStoreTest.h"
#include "sync/TestSupport/XMLTransactionFolder.h"
#include "sync/XMLData/XMLTransactionGraph.h"

using namespace xml_test;

namespace {

// Accepts null, so a failure message can print an error that was never set.
std::string text(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

using Entries = std::vector<std::pair<std::string, std::string>>;

const std::string kAdded = "<added>2012-05-17T10:00:00.000Z</added>";

// Without op the attribute is left out, which makes the element an insert.
std::string taskElement(const char* identifier, const char* op = nullptr) {
    return std::string("<task id=\"") + identifier + "\"" + (op ? std::string(" op=\"") + op + "\"" : "") + ">" + kAdded +
           "<name>" + identifier + "</name></task>";
}

// The attachment points to its owning task by idref, so the owner has to be in the history as
// well.
std::string attachmentElement(const char* identifier, const char* owner, const char* op = nullptr) {
    return std::string("<attachment id=\"") + identifier + "\"" + (op ? std::string(" op=\"") + op + "\"" : "") +
           "><task idref=\"" + owner + "\"/>" + kAdded + "<name>" + identifier + "</name></attachment>";
}

class DocumentMergeXMLExporterTest : public tqm_test::TQMStoreTest {
protected:
    void SetUp() override {
        TQMStoreTest::SetUp();
        configuration = XMLMakeTransactionContentsConfiguration(context->database()->model(), true);
    }

    // A transaction zip with its contents and further entries, in the given order.
    void addTransaction(const std::string& name, const std::string& elements, const Entries& entries = {}) {
        // The transaction folder's own helper writes contents.xml alone. This one builds the zip
        // itself so that data/ entries can follow in a chosen order, which the order checks depend
        // on.
        Ref<NSError> error;
        Ref<YJZipArchive> archive = YJZipArchive::initWithPath_error(
            NSString::stringWithUTF8String(transactions.path(name)), &error);
        // A failed ASSERT leaves only this helper; the calling test carries on with an incomplete
        // folder.
        ASSERT_TRUE(archive);
        std::string contents = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<vornix xmlns=\"" +
                               std::string(XMLTransactionContentsNamespace->UTF8String()) + "\">" + elements + "</vornix>";
        Entries all = {{"contents.xml", contents}};
        all.insert(all.end(), entries.begin(), entries.end());
        for (const auto& [entryName, data] : all)
            ASSERT_TRUE(archive->appendEntryNamed_fileType_contents_date_error(
                NSString::stringWithUTF8String(entryName), NSFileTypeRegular,
                NSData::dataWithBytes_length(data.data(), data.size()), nullptr, &error))
                << entryName;
        ASSERT_TRUE(archive->close(&error));
    }

    // The entries of the written zip: name and contents, contents.xml's without its text.
    Entries write(DocumentMergeXMLExporter* exporter, std::string* outXML) {
        // The result goes to the fixture's folder and not among the transactions, so it can't be
        // taken for part of the history.
        std::string target = folder.path("merged.zip");
        Ref<NSError> error;
        EXPECT_TRUE(exporter->writeToAbsoluteURL_attributes_error(
            NSURL::fileURLWithPath(NSString::stringWithUTF8String(target)), nullptr, &error))
            << text(error);
        Entries found;
        Ref<YJUnzipArchive> archive = YJUnzipArchive::initWithPath_error(NSString::stringWithUTF8String(target), &error);
        // An empty list makes the caller's comparison fail without touching a null archive.
        if (!archive)
            return found;
        for (const id& item : *archive->entries()) {
            auto* entry = static_cast<YJUnzipEntry*>(item.get());
            // With raw false the data comes back as the plain text that was put in, ready to
            // compare.
            Ref<NSData> data = archive->dataForEntry_raw_error(entry, false, &error);
            std::string bytes = data ? std::string(reinterpret_cast<const char*>(data->bytes()), data->length()) : "";
            std::string name = entry->name()->UTF8String();
            // The XML goes to outXML and its entry is listed with an empty string, so comparisons
            // of entries cover names, order and attachment data without spelling out the document.
            if (name == "contents.xml") {
                *outXML = bytes;
                bytes.clear();
            }
            found.emplace_back(name, bytes);
        }
        return found;
    }

    // Reads the folder as it stands at the call, so the transactions must have been written
    // before.
    Ref<XMLTransactionGraph> graph() {
        Ref<NSError> error;
        Ref<XMLTransactionGraph> built = XMLTransactionGraph::initWithDocumentURL_error(transactions.url(), &error);
        EXPECT_TRUE(built) << text(error);
        return built;
    }

    // Inserted a1 with a file, later replaced; t2 deleted; a2 and t3 added last.
    void makeHistory() {
        // The names run R+a, a+b, b+c, each beginning with the part the one before ends with, and
        // their leading digits rise in the same order.
        addTransaction("00000000000000=R+a.zip",
                       taskElement("t1") + taskElement("t2") + attachmentElement("a1", "t1"),
                       {{"data/a1/old.txt", "old"}});
        // a1 gets two new files here, so old.txt must not return in a full export, and having two
        // shows that an id isn't dropped after its first file.
        addTransaction("20120101000000=a+b.zip",
                       taskElement("t1", "update") + "<task id=\"t2\" op=\"delete\"/>" +
                           attachmentElement("a1", "t1", "update"),
                       {{"data/a1/new.txt", "new"}, {"data/a1/more.txt", "more"}});
        // Three of these entries must not be copied, each for its own reason: a ".." segment, a
        // backslash, and no file name below the folder. Since a2 and t3 are both live, the check
        // against the wanted ids would not stop them.
        addTransaction("20120101000001=b+c.zip", taskElement("t3") + attachmentElement("a2", "t3"),
                       {{"data/a2/x.txt", "x"},
                        {"data/a2/../a1/evil.txt", "evil"},
                        {"data/a2/sub\\evil.txt", "evil"},
                        {"data/t3", "too short"}});
    }

    TransactionFolder transactions;
    Ref<XMLConfiguration> configuration;
};

TEST_F(DocumentMergeXMLExporterTest, WholeHistoryWritesLiveObjectsAsInsertsWithTheirLatestFiles) {
    makeHistory();
    Ref<NSError> error;
    Ref<DocumentMergeXMLExporter> exporter =
        DocumentMergeXMLExporter::initWithDocumentURL_configuration_error(transactions.url(), configuration, &error);
    ASSERT_TRUE(exporter) << text(error);
    std::string xml;
    Entries entries = write(exporter, &xml);
    // Folders in the order the newest transactions supplied them; each keeps its zip's order.
    EXPECT_EQ(entries, (Entries{{"contents.xml", ""},
                                {"data/a2/x.txt", "x"},
                                {"data/a1/new.txt", "new"},
                                {"data/a1/more.txt", "more"}}));
    std::vector<std::string> ids;
    // The space before id keeps idref references out, so only the objects themselves are found.
    std::regex element("<([a-z]+) id=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it)
        ids.push_back((*it)[1].str() + ":" + (*it)[2].str());
    std::sort(ids.begin(), ids.end());
    // t2 is missing because the second transaction deletes it; t1 and a1 appear once although two
    // transactions write them.
    EXPECT_EQ(ids, (std::vector<std::string>{"attachment:a1", "attachment:a2", "task:t1", "task:t3"})) << xml;
    // t1 and a1 were last written with op="update", so this shows that the exporter removes the
    // attribute.
    EXPECT_EQ(xml.find(" op="), std::string::npos) << xml;
}

TEST_F(DocumentMergeXMLExporterTest, PrefixCarriesOnlyItsOwnFilesButTheWholeContent) {
    makeHistory();
    Ref<XMLTransactionGraph> history = graph();
    ASSERT_TRUE(history);
    // The range takes just the first transaction, R+a, while the graph still knows all three.
    Ref<NSArray> prefix = history->orderedTransactions()->subarrayWithRange(NSMakeRange(0, 1));
    Ref<DocumentMergeXMLExporter> exporter = make<DocumentMergeXMLExporter>(history, prefix, configuration);
    std::string xml;
    Entries entries = write(exporter, &xml);
    // With the second zip outside the list, the newest files for a1 are those of the first, so
    // old.txt is copied here although the full export leaves it out.
    EXPECT_EQ(entries, (Entries{{"contents.xml", ""}, {"data/a1/old.txt", "old"}}));
    // a2 and t3 come from the third transaction, which shows that the list limits the files and
    // not the merged contents.
    EXPECT_NE(xml.find("<attachment id=\"a2\">"), std::string::npos) << "a later attachment, without files: " << xml;
    EXPECT_NE(xml.find("<task id=\"t3\">"), std::string::npos) << xml;
}

TEST_F(DocumentMergeXMLExporterTest, FailuresOfTheGraphAndOfATransactionZipEndTheExport) {
    Ref<NSError> error;
    // The folder holds no transactions yet, so the graph fails and its error is passed on with the
    // null result.
    EXPECT_FALSE(DocumentMergeXMLExporter::initWithDocumentURL_configuration_error(transactions.url(), configuration, &error));
    EXPECT_TRUE(error);

    makeHistory();
    Ref<DocumentMergeXMLExporter> exporter =
        DocumentMergeXMLExporter::initWithDocumentURL_configuration_error(transactions.url(), configuration, &error);
    ASSERT_TRUE(exporter);
    // The zip is overwritten once the exporter exists, so the graph is already built and the
    // failure has to come from the export itself.
    transactions.addFile("20120101000000=a+b.zip", "not a zip");
    // Cleared so that the check below can't pass on the error left by the first failure.
    error = nullptr;
    std::string target = folder.path("merged.zip");
    EXPECT_FALSE(exporter->writeToAbsoluteURL_attributes_error(
        NSURL::fileURLWithPath(NSString::stringWithUTF8String(target)), nullptr, &error));
    EXPECT_TRUE(error);
    // A failed export must not leave a partly written zip at the target.
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(ZipEntryNames, OnlyPlainRelativeNamesAreCopied) {
    struct Case {
        const char* name;
        bool safe;
    };
    // "data/a1/..x" passes because its last segment only begins with two dots, while "data/.." is
    // refused even though nothing follows the dots.
    for (const Case& c : {Case{"data/a1/x.txt", true}, Case{"data/a1/..x", true}, Case{"/data/a1/x", false},
                          Case{"data/a1/../../x", false}, Case{"data/..", false}, Case{"data/a1\\x", false},
                          Case{"", false}})
        EXPECT_EQ(XMLIsSafeZipEntryName(NSString::stringWithUTF8String(c.name)), c.safe) << c.name;
    // The length of 8 is given because a plain C string would end at the NUL, leaving "data/a", a
    // name that passes.
    EXPECT_FALSE(XMLIsSafeZipEntryName(NSString::stringWithUTF8String(std::string_view("data/a\0b", 8))));
}

}  // namespace
