/*
 * Exercises XMLDataStore on real folders: writing a new document, exporting a copy, refusing both
 * in the wrong state, and importing another document. The fixture gives each test a temporary
 * folder and a store that is either fresh or attached to a document of two transactions. Results
 * are read back from folder listings, the XML inside the zips, the transaction graph and fetches
 * in the editing context. The import tests run the import twice with a save after each round,
 * since repetition is what would expose clashing identifiers or duplicated keys.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "file-store/Zip/YJUnzipArchive.h"
#include "file-store/Zip/YJUnzipEntry.h"
#include "model/TQMEditingContext.h"
#include "model/TQMContext.h"
#include "model/TQMModelKeys.h"
#include "model/TQMPerspective.h"
#include "model/TQMRankSortDescriptors.h"
#include "model/TQMSettingWrapper.h"
#include "model/TQMTask.h"
#include "object-database/VYVFetchRequest.h"
#include "object-database/VYVModel.h"
#include "model/TestSupport/TQMTestDataStore.h"
#include "object-database/VYVEntity+VYVEditingContext.h"
#include "platform/Foundation/TestSupport/ScopedEnvironment.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "sync/TestSupport/XMLTestDataStoreOwner.h"
#include "sync/TestSupport/XMLTestDocuments.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLData/XMLTransactionGraph.h"

using namespace xml_test;
namespace fs = std::filesystem;

namespace {

// Null gives a fixed text, so a failed expectation can print an error that was never filled.
std::string newDocumentStringOf(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

std::vector<std::string> folderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order; sorting lets the tests compare whole listings.
    std::sort(names.begin(), names.end());
    return names;
}

// Returns the text of contents.xml. An archive that does not open fails the test here, but a
// missing entry or unreadable data only gives an empty string, so a check that something is absent
// from the text would pass on it.
std::string contentsOf(const std::string& zipPath) {
    Ref<NSError> error;
    Ref<YJUnzipArchive> archive = YJUnzipArchive::initWithPath_error(NSString::stringWithUTF8String(zipPath), &error);
    EXPECT_TRUE(archive) << newDocumentStringOf(error);
    if (!archive)
        return "";
    for (const id& item : *archive->entries()) {
        auto* entry = static_cast<YJUnzipEntry*>(item.get());
        if (entry->name()->isEqualToString(NS("contents.xml"))) {
            Ref<NSData> data = archive->dataForEntry_error(entry, &error);
            return data ? std::string(reinterpret_cast<const char*>(data->bytes()), data->length()) : "";
        }
    }
    return "";
}

class XMLDataStoreNewDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store's files outside the document go below the temporary folder. This is the home
        // entry that shows up in the folder listings further down.
        environment.set("VORNIX_HOME", folder.path("home").c_str());
        TQMUseSourceTreeResources();
    }
    void TearDown() override {
        // A test that stopped before makeStore has no store to close.
        if (store)
            store->documentClosed();
    }

    // Only sets the store up with its owner and the document URL; nothing is written or attached
    // yet, so the store has neither root nor tails.
    void makeStore(NSURL* documentURL) {
        owner = make<XMLTestDataStoreOwner>(documentURL);
        store = make<XMLDataStore>();
        ASSERT_TRUE(store->initWithOwner_liveFetchClass(owner.get(), nullptr));
    }

    // A store attached to a document of one context whose history has a second transaction.
    void attachToExistingDocument() {
        fs::create_directories(folder.path("Document.vornix"));
        writeTestTransaction(folder.path("Document.vornix"), "00000000000000=ROOT+d0.zip",
                             "<context id=\"c1\"><name>Office</name></context>");
        // The second transaction follows d0 and ends at d1. It adds c2 and renames c1, so the
        // current names are Home and Work, and Office exists only in the history.
        writeTestTransaction(folder.path("Document.vornix"), "20120101000000=d0+d1.zip",
                             "<context id=\"c2\"><name>Home</name></context><context id=\"c1\" op=\"update\"><name>Work</name></context>");
        makeStore(folder.url("Document.vornix"));
        Ref<NSError> error;
        ASSERT_TRUE(store->attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
            folder.url("Document.vornix"), true, owner.get(), NSMutableArray::array(), &error))
            << newDocumentStringOf(error);
    }

    // Members are destroyed in reverse order: the store and its owner go first, then the
    // environment is restored, and the folder is deleted last, when nothing uses its files any
    // more.
    vorn_test::TemporaryFolder folder;
    vorn_test::ScopedEnvironment environment;
    Ref<XMLTestDataStoreOwner> owner;
    Ref<XMLDataStore> store;
};

TEST_F(XMLDataStoreNewDocumentTest, NewDocumentIsOneRootWithEveryObjectAndTheStoreBecomesIt) {
    makeStore(folder.url("New.vornix"));
    Ref<NSError> error;
    ASSERT_TRUE(store->writeEntireContentsToNewWrapperAtAbsoluteURL_exporting_originalContentsURL_error(
        folder.url("New.vornix"), false, nullptr, &error))
        << newDocumentStringOf(error);
    std::vector<std::string> names = folderNames(folder.path("New.vornix"));
    ASSERT_EQ(names.size(), 1u);
    std::string root = newDocumentStringOf(store->rootTransactionIdentifier());
    std::string tail = newDocumentStringOf(store->tailTransactionIdentifier());
    // The name is built from the store's own identifiers, which proves that the store took over
    // the root and tail it has just written.
    EXPECT_EQ(names[0], "00000000000000=" + root + "+" + tail + ".zip");
    // A fresh store holds no contexts, so the root must not contain one.
    EXPECT_EQ(contentsOf(folder.path("New.vornix/" + names[0])).find("<context"), std::string::npos);
    // The staging folder would be listed here as well, since it is made beside the target and the
    // iterator does not skip names with a leading dot.
    EXPECT_EQ(folderNames(folder.root()), (std::vector<std::string>{"New.vornix", "home"})) << "no staging folder left";

    // The store now is that document: its saves continue the new history.
    Ref<VYVObject> office = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
        TQMContextEntityName, store->editingContext(), NS("c1"));
    office->setValue_forKey(NS("Office"), TQMNameKey);
    // This save has to take the new root's tail as its parent. The graph then orders two
    // transactions, the root and this one.
    ASSERT_TRUE(store->saveTransaction(&error)) << newDocumentStringOf(error);
    Ref<XMLTransactionGraph> graph = XMLTransactionGraph::initWithDocumentURL_error(folder.url("New.vornix"), &error);
    ASSERT_TRUE(graph) << newDocumentStringOf(error);
    EXPECT_EQ(graph->orderedTransactions()->count(), 2u);

    error = nullptr;
    // The store has a root and a tail by now, so a second save-as-new is refused before anything
    // is staged, and no folder appears.
    EXPECT_FALSE(store->writeEntireContentsToNewWrapperAtAbsoluteURL_exporting_originalContentsURL_error(
        folder.url("Again.vornix"), false, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 9);
    EXPECT_FALSE(fs::exists(folder.path("Again.vornix")));
}

TEST_F(XMLDataStoreNewDocumentTest, ExistingFileAtTheTargetIsNeverReplaced) {
    // A plain file, not a package, occupies the name. The move must fail on anything that exists
    // there, whatever its kind.
    std::ofstream(folder.path("Taken.vornix")) << "mine";
    makeStore(folder.url("Taken.vornix"));
    Ref<NSError> error;
    // Everything up to the final rename succeeds here, so this also covers the removal of a fully
    // written staging folder.
    EXPECT_FALSE(store->writeEntireContentsToNewWrapperAtAbsoluteURL_exporting_originalContentsURL_error(
        folder.url("Taken.vornix"), false, nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 9);
    // The sentence comes from the recovery suggestion, which is the part that tells this failure
    // from the others with code 9.
    EXPECT_NE(newDocumentStringOf(error).find("already a file located there"), std::string::npos) << newDocumentStringOf(error);
    EXPECT_TRUE(fs::is_regular_file(folder.path("Taken.vornix")));
    EXPECT_EQ(folderNames(folder.root()), (std::vector<std::string>{"Taken.vornix", "home"}));
}

TEST_F(XMLDataStoreNewDocumentTest, ExportIsACompactCopyThatContinuesTheSameHistory) {
    attachToExistingDocument();
    Ref<NSError> error;
    ASSERT_TRUE(store->writeEntireContentsToNewWrapperAtAbsoluteURL_exporting_originalContentsURL_error(
        folder.url("Copy.vornix"), true, folder.url("Document.vornix"), &error))
        << newDocumentStringOf(error);
    // Two transactions went in and one comes out, running from the original root ROOT to the
    // original tail d1.
    EXPECT_EQ(folderNames(folder.path("Copy.vornix")), (std::vector<std::string>{"00000000000000=ROOT+d1.zip"}));
    std::string xml = contentsOf(folder.path("Copy.vornix/00000000000000=ROOT+d1.zip"));
    // Both transactions are merged: c1 appears under its later name, and c2 is there although only
    // the second transaction has it.
    EXPECT_NE(xml.find("<name>Work</name>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<name>Home</name>"), std::string::npos) << xml;
    // An op attribute marks a change to an earlier object, such as the update of c1. A root has
    // nothing earlier to refer to, so none may be left.
    EXPECT_EQ(xml.find(" op="), std::string::npos) << xml;
    EXPECT_EQ(newDocumentStringOf(store->rootTransactionIdentifier()), "ROOT");
    // The store's tail is now the transaction in the copy, recognizable by its file name; in the
    // original document d1 belongs to 20120101000000=d0+d1.zip.
    EXPECT_EQ(newDocumentStringOf(store->tailTransaction()->fileName()), "00000000000000=ROOT+d1.zip");

    // An inserted object that is not saved is enough for the editing context to report changes,
    // which blocks the export.
    Ref<VYVObject> pending = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
        TQMContextEntityName, store->editingContext(), NS("c3"));
    pending->setValue_forKey(NS("Pending"), TQMNameKey);
    error = nullptr;
    EXPECT_FALSE(store->writeEntireContentsToNewWrapperAtAbsoluteURL_exporting_originalContentsURL_error(
        folder.url("Second.vornix"), true, folder.url("Document.vornix"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 9);
    EXPECT_FALSE(fs::exists(folder.path("Second.vornix")));
}

TEST_F(XMLDataStoreNewDocumentTest, ExportOfANeverSavedStoreIsRefused) {
    makeStore(folder.url("New.vornix"));
    Ref<NSError> error;
    // An original URL is passed, so the refusal can only come from the missing root and tails.
    EXPECT_FALSE(store->writeEntireContentsToNewWrapperAtAbsoluteURL_exporting_originalContentsURL_error(
        folder.url("Copy.vornix"), true, folder.url("New.vornix"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 9);
    EXPECT_NE(newDocumentStringOf(error).find("save-as-copy"), std::string::npos);
}

// The store's objects of the entity without a parent, by rank: "name" or "name*" for an imported
// copy (an identifier the fixture does not use).
std::vector<std::string> topLevelByRank(XMLDataStore* store, NSString* entityName, NSString* key, bool value) {
    // Value picks the side of the key to keep: false with the parent key gives objects without a
    // parent, true with the inbox key gives the items in the inbox.
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(store->model()->entityNamed(entityName));
    Ref<NSError> error;
    Ref<NSMutableArray> found = store->editingContext()->executeFetchRequest_error(request, &error);
    EXPECT_TRUE(found) << newDocumentStringOf(error);
    found->sortUsingDescriptors(TQMRankSortDescriptors());
    std::vector<std::string> names;
    for (const id& object : *found) {
        id held = object->valueForKey(key);
        // A number counts by its truth value, so a stored 0 is the same as no value; an object of
        // another kind, such as a parent, counts by being there.
        bool has = held && (!cast<NSNumber>(held) || cast<NSNumber>(held)->boolValue());
        if (has != value)
            continue;
        // The fixture's identifiers have two characters, such as c1 or f1, while generated ones
        // are longer than three. The star therefore marks a generated identifier, which an object
        // created without an explicit key gets too.
        std::string key = newDocumentStringOf(static_cast<VYVObject*>(object.get())->objectID()->primaryKey());
        names.push_back(newDocumentStringOf(object->valueForKey(TQMNameKey)) + (key.size() > 3 ? "*" : ""));
    }
    return names;
}

TEST_F(XMLDataStoreNewDocumentTest, ImportingTwiceGivesTwoIndependentCopiesAtTheRequestedPlaces) {
    fs::create_directories(folder.path("Default.vornix"));
    // One object for each place an import fills: a top-level context, a top-level folder and an
    // inbox task. The project sits inside the folder and must not turn up in the inbox.
    writeTestTransaction(folder.path("Default.vornix"), "00000000000000=DEF+e0.zip",
                         "<context id=\"k1\"><name>Phone</name></context>"
                         "<folder id=\"g1\"><name>Personal</name></folder>"
                         "<task id=\"q1\"><project><folder idref=\"g1\"/><status>active</status></project>"
                         "<name>Learn</name></task>"
                         "<task id=\"j1\"><inbox/><name>Welcome</name></task>");
    attachToExistingDocument();
    Ref<TQMContext> home = cast<TQMContext>(store->editingContext()->fetchObjectWithPrimaryKey_entityName_error(
        NS("c2"), TQMContextEntityName, nullptr));
    Ref<TQMContext> work = cast<TQMContext>(store->editingContext()->fetchObjectWithPrimaryKey_entityName_error(
        NS("c1"), TQMContextEntityName, nullptr));
    ASSERT_TRUE(home && work);
    // Explicit ranks fix the order as Home, Work, so that index 1 below means the gap between
    // them.
    home->setValue_forKey(NSNumber::numberWithInt(1), TQMRankKey);
    work->setValue_forKey(NSNumber::numberWithInt(2), TQMRankKey);
    Ref<VYVObject> mine = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
        TQMFolderEntityName, store->editingContext(), NS("f1"));
    mine->setValue_forKey(NS("Mine"), TQMNameKey);
    Ref<TQMTask> first = TQMTask::createInboxInEditingContext(store->editingContext());
    first->setName(NS("Inbox item"));
    ASSERT_TRUE(store->saveTransaction(nullptr));

    for (int round = 0; round < 2; ++round) {
        Ref<NSError> error;
        // Folders go to index 0, before Mine, and contexts to index 1. Both rounds pass the same
        // sibling arrays, so the second round does not count the first round's copies as siblings.
        ASSERT_TRUE(store->importContentsOfURL_sectionsContainer_sectionsChildIndex_existingSectionSiblings_contextsContainer_contextsChildIndex_existingContextSiblings_appendingWarningsToArray_error(
            folder.url("Default.vornix"), nullptr, 0, NSArray::arrayWithObject(mine), nullptr, 1,
            NSArray::arrayWithObjects({home, work}), NSMutableArray::array(), &error))
            << newDocumentStringOf(error);
        ASSERT_TRUE(store->saveTransaction(&error)) << newDocumentStringOf(error);
    }
    // Two entries called Personal show that the second import made its own folder instead of
    // updating the first one.
    EXPECT_EQ(topLevelByRank(store, TQMFolderEntityName, TQMParentKey, false),
              (std::vector<std::string>{"Personal*", "Personal*", "Mine"}));
    EXPECT_EQ(topLevelByRank(store, TQMContextEntityName, TQMParentKey, false),
              (std::vector<std::string>{"Home", "Phone*", "Phone*", "Work"}));
    // The item made by createInboxInEditingContext has a generated identifier and so gets a star
    // as well. It stays first because each round appends behind the inbox it finds: Welcome goes
    // to index 1, then to index 2.
    EXPECT_EQ(topLevelByRank(store, TQMTaskEntityName, TQMInInboxKey, true),
              (std::vector<std::string>{"Inbox item*", "Welcome*", "Welcome*"}));
}

std::vector<std::string> primaryKeysOf(XMLDataStore* store, NSString* entityName) {
    Ref<VYVFetchRequest> request = make<VYVFetchRequest>();
    request->setEntity(store->model()->entityNamed(entityName));
    Ref<NSError> error;
    Ref<NSMutableArray> found = store->editingContext()->executeFetchRequest_error(request, &error);
    EXPECT_TRUE(found) << newDocumentStringOf(error);
    std::vector<std::string> keys;
    for (const id& object : *found)
        keys.push_back(newDocumentStringOf(static_cast<VYVObject*>(object.get())->objectID()->primaryKey()));
    // Sorted so that the order of the fetch does not matter. Duplicates are kept, so a key that
    // came in twice would make the list longer.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Settings and perspectives are known by their keys: an import brings those the open document
// lacks under their keys, and leaves the open document's own as they are, however often it runs.
TEST_F(XMLDataStoreNewDocumentTest, ImportedSettingsAndPerspectivesKeepTheirKeysAndNeverReplaceTheOpenDocumentsOwn) {
    fs::create_directories(folder.path("Default.vornix"));
    // Two of the four keys are new to the open document, PerspectiveOrder and calls. The other
    // two, DueSoonInterval and weekly, are given different values there below, so an import that
    // replaced them would be noticed.
    writeTestTransaction(
        folder.path("Default.vornix"), "00000000000000=DEF+e0.zip",
        "<setting id=\"PerspectiveOrder\"><plist version=\"1.0\"><array><string>calls</string></array></plist>"
        "</setting>"
        "<setting id=\"DueSoonInterval\"><plist version=\"1.0\"><integer>60</integer></plist></setting>"
        "<perspective id=\"calls\"><plist version=\"1.0\"><dict><key>name</key><string>Calls</string></dict></plist>"
        "</perspective>"
        "<perspective id=\"weekly\"><plist version=\"1.0\"><dict><key>name</key><string>Imported</string></dict>"
        "</plist></perspective>");
    attachToExistingDocument();
    TQMEditingContext* context = store->editingContext();
    // 3600 stands against the 60 in the imported document.
    context->settingWrapper()->setObject_forKey(NSNumber::numberWithInt(3600), NS("DueSoonInterval"));
    Ref<VYVObject> weekly = VYVEntity_VYVEditingContext::insertNewObjectForEntityForName_inEditingContext_primaryKey(
        TQMPerspectiveEntityName, context, NS("weekly"));
    cast<TQMPerspective>(weekly.get())->setValue(NSDictionary::dictionaryWithPairs({{NS("name"), NS("Weekly")}}).get());
    ASSERT_TRUE(store->saveTransaction(nullptr));

    // In the second round the open document has all four keys, so nothing is left for the import
    // to add.
    for (int round = 0; round < 2; ++round) {
        Ref<NSError> error;
        ASSERT_TRUE(store->importContentsOfURL_sectionsContainer_sectionsChildIndex_existingSectionSiblings_contextsContainer_contextsChildIndex_existingContextSiblings_appendingWarningsToArray_error(
            folder.url("Default.vornix"), nullptr, 0, NSArray::array(), nullptr, 0, NSArray::array(),
            NSMutableArray::array(), &error))
            << newDocumentStringOf(error);
        ASSERT_TRUE(store->saveTransaction(&error)) << newDocumentStringOf(error);
    }
    // Each key appears once after two rounds; fresh identifiers, as contexts and folders get them,
    // would show here as extra entries.
    EXPECT_EQ(primaryKeysOf(store, TQMSettingEntityName),
              (std::vector<std::string>{"DueSoonInterval", "PerspectiveOrder"}));
    EXPECT_EQ(newDocumentStringOf(context->settingWrapper()->objectForKey(NS("PerspectiveOrder"))),
              newDocumentStringOf(NSArray::arrayWithObject(NS("calls"))));
    EXPECT_EQ(newDocumentStringOf(context->settingWrapper()->objectForKey(NS("DueSoonInterval"))), "3600");
    EXPECT_EQ(primaryKeysOf(store, TQMPerspectiveEntityName), (std::vector<std::string>{"calls", "weekly"}));
    // Read from the object made before the imports: it is still the one in use and has not become
    // Imported.
    EXPECT_EQ(newDocumentStringOf(cast<TQMPerspective>(weekly.get())->name()), "Weekly");
}

}  // namespace
