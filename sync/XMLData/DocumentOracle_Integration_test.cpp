// Python's standard library reads what the whole-document writers and the pasteboard writer
// produce: an exported copy against a replay of the log, and pasteboard XML with ElementTree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "file-store/Zip/YJZipArchive.h"
#include "model/TQMEditingContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMTask.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "object-database/VYVEntity.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/UIKit/UIPasteboard.h"
#include "sync/TQMTask+Pasteboard.h"
#include "sync/TestSupport/XMLTestDataStoreOwner.h"
#include "sync/XMLData/PasteboardXMLExporter.h"
#include "sync/XMLData/XMLDataStore.h"

using namespace xml_test;
namespace fs = std::filesystem;

namespace {

const std::string kOracle = std::string("python3 ") + VORNIX_SOURCE_DIR + "/sync/TestSupport/document_oracle.py";

// A null error or name comes out as "(null)", so it can be streamed or compared without being
// dereferenced.
std::string documentStringOf(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

using Entries = std::vector<std::pair<std::string, std::string>>;

// Writes one transaction of a document: the elements go into the contents.xml entry inside the
// vornix root element, and the given files follow as entries of their own. The function returns
// void because the ASSERT macros need that; a failed one leaves this function, but the calling
// test runs on.
void writeZip(const std::string& path, const std::string& elements, const Entries& files) {
    std::string contents = "<vornix xmlns=\"http://www.tarvelworks.com/namespace/Vornix/v1\">" + elements + "</vornix>";
    Entries all = {{"contents.xml", contents}};
    all.insert(all.end(), files.begin(), files.end());
    Ref<NSError> error;
    Ref<YJZipArchive> zip = YJZipArchive::initWithPath_error(NSString::stringWithUTF8String(path), &error);
    ASSERT_TRUE(zip) << documentStringOf(error);
    for (const auto& [name, data] : all)
        ASSERT_TRUE(zip->appendEntryNamed_fileType_contents_date_error(
            NSString::stringWithUTF8String(name), nullptr, NSData::dataWithBytes_length(data.data(), data.size()),
            nullptr, &error));
    ASSERT_TRUE(zip->close(&error));
}

class DocumentOracle_Integration : public ::testing::Test {
protected:
    void SetUp() override {
        // The variable is set before a test opens its store, so whatever reads it is pointed into
        // this test's temporary folder.
        environment.set("VORNIX_HOME", folder.path("home").c_str());
        TQMUseSourceTreeResources();
    }
    // Runs after a failed assertion too, so the store still gets its documentClosed() call.
    void TearDown() override { close(); }

    // Attaches a new store to a document in the temporary folder. A second call has to come after
    // close(), since assigning over the store would drop the old one without documentClosed().
    void open(const char* name, bool usingExistingCache) {
        owner = make<XMLTestDataStoreOwner>(folder.url(name));
        store = make<XMLDataStore>();
        ASSERT_TRUE(store->initWithOwner_liveFetchClass(owner.get(), nullptr));
        Ref<NSError> error;
        ASSERT_TRUE(store->attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
            folder.url(name), usingExistingCache, owner.get(), NSMutableArray::array(), &error))
            << documentStringOf(error);
    }

    // May be called twice, as happens when a test closes its store and TearDown() does so again:
    // the second call finds no store. The store is let go before the owner whose pointer it was
    // given.
    void close() {
        if (store)
            store->documentClosed();
        store = nullptr;
        owner = nullptr;
    }

    // "entity:identifier:name" of every object of the entities, sorted.
    std::vector<std::string> objects() {
        std::vector<std::string> found;
        for (NSString* entityName : {TQMContextEntityName, TQMTaskEntityName, TQMAttachmentEntityName}) {
            Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
            request->setEntity(store->model()->entityNamed(entityName));
            Ref<NSMutableArray> fetched = store->editingContext()->executeFetchRequest_error(request, nullptr);
            for (const id& object : *fetched)
                found.push_back(documentStringOf(entityName) + ":" +
                                documentStringOf(static_cast<VYVObject*>(object.get())->objectID()->primaryKey()) + ":" +
                                documentStringOf(object->valueForKey(TQMNameKey)));
        }
        // Sorting makes two lists equal when they hold the same objects, in whatever order the two
        // stores fetched them.
        std::sort(found.begin(), found.end());
        return found;
    }

    vorn_test::TemporaryFolder folder;
    vorn_test::ScopedEnvironment environment;
    Ref<XMLTestDataStoreOwner> owner;
    Ref<XMLDataStore> store;
};

TEST_F(DocumentOracle_Integration, ExportedCopyIsTheReplayedLogAndReadsBackAsTheSameDocument) {
    std::string source = folder.path("Document.vornix");
    fs::create_directories(source);
    // Each file name gives the transaction before and then its own identifier, so the three files
    // form one chain: d0, d1, d2.
    writeZip(source + "/00000000000000=ROOT+d0.zip",
             "<context id=\"c1\"><name>Office</name></context>"
             "<task id=\"t1\"><name>Call</name><context idref=\"c1\"/></task><task id=\"t2\"><name>Gone</name></task>"
             "<attachment id=\"a1\"><task idref=\"t1\"/><name>notes</name></attachment>",
             {{"data/a1/old.txt", "old"}});
    // d1 renames t1, deletes t2 and brings two data files for a1, whose folder in d0 held only
    // old.txt. A copy that merely took over the first transaction would differ in all three.
    writeZip(source + "/20120101000000=d0+d1.zip",
             "<task id=\"t1\" op=\"update\"><name>Call back</name><context idref=\"c1\"/></task>"
             "<task id=\"t2\" op=\"delete\"/><attachment id=\"a1\" op=\"update\"><task idref=\"t1\"/><name>notes</name></attachment>",
             {{"data/a1/new.txt", "new"}, {"data/a1/more.txt", "more"}});
    writeZip(source + "/20120102000000=d1+d2.zip",
             "<context id=\"c2\"><name>Home</name></context>"
             "<attachment id=\"a2\"><context idref=\"c2\"/><name>map</name></attachment>",
             {{"data/a2/map.txt", "map"}});
    open("Document.vornix", true);
    // Taken before the export as the yardstick for the copy. Of the log's objects c1, c2, t1, a1
    // and a2 should be left, with t1 named "Call back".
    std::vector<std::string> original = objects();

    Ref<NSError> error;
    ASSERT_TRUE(store->writeEntireContentsToNewWrapperAtAbsoluteURL_exporting_originalContentsURL_error(
        folder.url("Copy.vornix"), true, folder.url("Document.vornix"), &error))
        << documentStringOf(error);
    // The script gets the source log as well as the copy, so this check does not lean on the C++
    // reader that the second half of the test uses.
    EXPECT_EQ(vorn_test::commandOutput(kOracle + " export " + source + " " + folder.path("Copy.vornix")), "ok\n");

    close();
    // The copy is opened with usingExistingCache false, so that its objects are to be read from
    // the exported folder.
    open("Copy.vornix", false);
    EXPECT_EQ(objects(), original);
}

TEST_F(DocumentOracle_Integration, PasteboardXMLShowsRootsAndReferences) {
    std::string source = folder.path("Document.vornix");
    fs::create_directories(source);
    // t1 will be the root. c1 is something it refers to, and t3 is a task inside it.
    writeZip(source + "/00000000000000=ROOT+d0.zip",
             "<context id=\"c1\"><name>Office</name></context>"
             "<task id=\"t1\"><name>Call</name><context idref=\"c1\"/></task>"
             "<task id=\"t3\"><task idref=\"t1\"/><name>Dial</name></task>",
             {});
    open("Document.vornix", true);
    Ref<VYVObject> call = cast<VYVObject>(
        store->editingContext()->fetchObjectWithPrimaryKey_entityName_error(NS("t1"), TQMTaskEntityName, nullptr));
    ASSERT_TRUE(cast<TQMTask>(call));
    Ref<UIPasteboard> pasteboard = make<UIPasteboard>();
    writeToPasteboard_withDataStore(cast<TQMTask>(call), pasteboard, store);
    Ref<NSData> xml = pasteboard->dataForPasteboardType(TQMPasteboardTypeTasks);
    ASSERT_TRUE(xml);
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the script opens it. Binary mode keeps the bytes as they are.
    std::ofstream(folder.path("pasteboard.xml"), std::ios::binary)
        .write(reinterpret_cast<const char*>(xml->bytes()), xml->length());
    // t3 is in neither list: it is contained in t1, so it is written in full without being a root.
    // Only c1, outside the root and its contents, is a reference.
    EXPECT_EQ(vorn_test::commandOutput(kOracle + " pasteboard " + folder.path("pasteboard.xml")),
              "roots=t1\nreferences=c1\n");
}

}  // namespace
