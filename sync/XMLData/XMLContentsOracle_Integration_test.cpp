// Python's standard library reads what we write and writes what we read: the document frame,
// the zip layout and every element form, checked from outside.
#include <gtest/gtest.h>

#include <fstream>

#include "file-store/Zip/YJUnzipArchive.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "file-store/Zip/YJUnzipEntry.h"
#include "file-store/Zip/YJZipFileMember.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "model/TQMSetting.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "sync/TestSupport/XMLTestSupport.h"
#include "sync/XMLData/XMLDataErrors.h"

using namespace tqm_test;
using namespace xml_test;

namespace {

// Start of each oracle command; the tests append a subcommand, "describe", "zip" or "write", and a
// path.
const std::string kOracle = std::string("python3 ") + VORNIX_SOURCE_DIR + "/sync/TestSupport/contents_oracle.py";

std::string contentsStringOf(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

Ref<NSDate> date(const char* text) { return NSDate_TQExtensions::initWithXMLString(NSString::stringWithUTF8String(text)); }

// Binary mode keeps the bytes exactly as exported. The temporary stream closes at the end of the
// statement, so the file is complete before Python opens it.
void writeFile(const std::string& path, NSData* data) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data->bytes()), data->length());
}

Ref<NSData> readFile(const std::string& path) { return NSData::dataWithContentsOfFile(NSString::stringWithUTF8String(path)); }

// Adds a small library of linked objects to the store fixture. The first and last tests export
// that library; the middle one starts from documents written by Python instead.
class ContentsOracle_Integration : public XMLStoreTest {
protected:
    // One object of every entity, with most of their values set.
    void makeLibrary() {
        auto* setting = cast<TQMSetting>(insert(TQMSettingEntityName, "DueSoonInterval"));
        setting->setValue(NSNumber::numberWithInt(7200));
        TQMContext* errands = contextObject("c1", {{TQMLatitudeKey, NSNumber::numberWithDouble(51.5)},
                                                   {TQMLocationNameKey, NS("Shop")}});
        TQMContext* shop = contextObject("c2", {{TQMAllowsNextActionKey, no()}});
        // Nests c2 under c1, so the export has a parent relationship between two objects of the
        // same entity.
        shop->setParent(errands);
        // The folder is inactive, so its effective flag and the project's folder flag below are
        // set to no as well, which keeps the three values consistent.
        TQMFolder* work = folderObject("f1", {{TQMActiveKey, no()}, {TQMEffectiveActiveKey, no()}});
        TQMProjectInfo* plan = project("p1", {{TQMFolderKey, work},
                                              {TQMFolderEffectiveActiveKey, no()},
                                              {TQMStatusKey, NS("inactive")},
                                              {TQMReviewRepetitionStringKey, NS("~2w")}});
        // Set after the insert, since the project calculates the date itself and its review
        // repetition must already be in place.
        plan->setNextReviewDate(plan->calculatedNextReviewDate());
        // The note holds a double space and a non-ASCII letter, so both whitespace handling and
        // text encoding matter when it is written and read back.
        TQMTask* buy = task("a1", {{TQMContextKey, shop},
                                   {TQMDateDueKey, date("2012-05-17T17:00:00.000Z")},
                                   {TQMFlaggedKey, yes()},
                                   {TQMNoteXMLDataKey, dataOf("<text><p><run><lit>two  spaces é</lit></run></p></text>")},
                                   {TQMRepetitionRuleStringKey, NS("FREQ=WEEKLY;INTERVAL=2")},
                                   {TQMRepetitionMethodStringKey, NS("fixed")}});
        // The parent is the project's task, not its project info, because tasks nest under tasks.
        buy->setParent(plan->task());
        task("i1", {{TQMInInboxKey, yes()}});
        insert(TQMAttachmentEntityName, "att1", {{TQMNameKey, NS("receipt.png")}, {TQMTaskKey, buy},
                                                  {TQMPreviewPNGDataKey, dataOf("PNG")}});
        // The value is a property list in binary form, so the export has to carry data that is not
        // text.
        insert(TQMPerspectiveEntityName, "ps1",
               {{NS("valueData"),
                 TQMSetting::dataForPropertyList_format(NSDictionary::dictionaryWithObject_forKey(NS("Today"), NS("name")),
                                                        NSPropertyListBinaryFormat_v1_0)}});
    }

    // Fetches six entities. Project info is not among them, as it travels inside its task: the
    // listing below shows p1 as a task and has no separate project line. A set has no order, so
    // the order of the document has to come from the exporter.
    Ref<NSSet> everything() {
        Ref<NSMutableSet> objects = NSMutableSet::set();
        for (NSString* entity : {TQMSettingEntityName, TQMContextEntityName, TQMFolderEntityName, TQMTaskEntityName,
                                 TQMAttachmentEntityName, TQMPerspectiveEntityName})
            objects->addObjectsFromArray(fetch(entity));
        return objects;
    }
};

TEST_F(ContentsOracle_Integration, PythonReadsTheDocumentsAndZipsWeWrite) {
    makeLibrary();
    ASSERT_TRUE(save());
    Ref<SetExporter> exporter = make<SetExporter>(configuration, everything());
    // Operations are set per object; those without an entry here appear with "-" in the oracle's
    // listing.
    exporter->operations[object(TQMContextEntityName, "c2")] = XMLOperationUpdate;
    exporter->operations[object(TQMTaskEntityName, "i1")] = XMLOperationDelete;
    exporter->operations[object(TQMFolderEntityName, "f1")] = XMLOperationReference;
    // Both files are filed under the same identifier, so they must end up side by side in
    // data/att1/ without one replacing the other.
    exporter->addZipData_forIdentifier(YJZipFileMember::initWithName_date_contents(NS("receipt.png"), nullptr, dataOf("png")),
                                       NS("att1"));
    exporter->addZipData_forIdentifier(YJZipFileMember::initWithName_date_contents(NS("notes.txt"), nullptr, dataOf("notes")),
                                       NS("att1"));
    Ref<NSError> error;
    // The same exporter generates twice, so this also shows that one run leaves nothing behind
    // that changes the next. Only the last line of the listing may differ between the two forms.
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact ? "compact" : "readable");
        exporter->setCompressesXML(compact);
        Ref<NSData> xml = exporter->generateXMLData(&error);
        ASSERT_TRUE(xml) << contentsStringOf(error);
        writeFile(folder.path("contents.xml"), xml);
        std::string described = vorn_test::commandOutput(kOracle + " describe " + folder.path("contents.xml"));
        // The third column repeats the operations set above, so the deleted task i1 shows "delete"
        // and a final 0. Entities follow the configuration's order, and objects within an entity
        // follow the order in which makeLibrary made them: p1, a1, i1.
        EXPECT_EQ(described,
                  "namespace http://www.tarvelworks.com/namespace/Vornix/v1\n"
                  "root-attributes app-id app-version os-name os-version machine-model\n"
                  "root {http://www.tarvelworks.com/namespace/Vornix/v1}vornix\n"
                  "object setting DueSoonInterval - 2\n"
                  "object context c1 - 4\n"
                  "object context c2 update 5\n"
                  "object folder f1 reference 4\n"
                  "object task p1 - 5\n"
                  "object task a1 - 12\n"
                  "object task i1 delete 0\n"
                  "object attachment att1 - 4\n"
                  "object perspective ps1 - 2\n"
                  "indented " + std::string(compact ? "no" : "yes") + "\n");
    }
    // The exporter still has the compact setting from the last pass of the loop.
    ASSERT_TRUE(exporter->writeToAbsoluteURL_attributes_error(
        NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("t.zip"))), nullptr, &error))
        << contentsStringOf(error);
    // The contents come first and the added files follow in the order they were added. The
    // round-trip test relies on this when it takes entry 0.
    EXPECT_EQ(vorn_test::commandOutput(kOracle + " zip " + folder.path("t.zip")),
              "entry contents.xml <?xml version=\"1.0\" encoding=\"utf-8\" sta\n"
              "entry data/att1/receipt.png png\n"
              "entry data/att1/notes.txt notes\n");
}

TEST_F(ContentsOracle_Integration, WeReadWhatPythonWritesFromTheVocabulary) {
    // Has Python fill the test folder with the documents that are read by name below.
    vorn_test::commandOutput(kOracle + " write " + folder.path(""));
    Ref<NSError> error;
    // Each call makes a fresh importer, but the context stays the same, so objects from an earlier
    // document are still present when the next one is read.
    auto read = [&](const char* name) {
        importer = make<ExistingObjectsImporter>(context, configuration, NSString::stringWithUTF8String(name));
        return importer->readXMLData_fileURL_error(readFile(folder.path(name)), nullptr, &error);
    };
    ASSERT_TRUE(read("entities.xml")) << contentsStringOf(error);
    ASSERT_TRUE(save(&error)) << contentsStringOf(error);
    // Tells two failures apart: "missing" means no such object, "(null)" means the object exists
    // without that value.
    auto value = [&](NSString* entity, const char* key, NSString* name) {
        VYVObject* found = object(entity, key);
        return found ? contentsStringOf(found->valueForKey(name)) : std::string("missing");
    };
    EXPECT_EQ(contentsStringOf(object<TQMSetting>(TQMSettingEntityName, "DueSoonInterval")->value()), "7200");
    EXPECT_EQ(value(TQMSettingEntityName, "DueSoonInterval", TQMCreationOrdinalKey), "3");
    EXPECT_EQ(value(TQMContextEntityName, "c1", TQMActiveKey), "0");
    EXPECT_EQ(value(TQMContextEntityName, "c1", TQMAllowsNextActionKey), "0");
    EXPECT_EQ(value(TQMContextEntityName, "c1", TQMRadiusKey), "0.5");
    EXPECT_EQ(value(TQMContextEntityName, "c1", TQMDateModifiedKey), "2012-05-15 08:00:00 +0000");
    // Relationships are compared through the descriptions of both ends, the object found by
    // following the key and the one looked up by identifier.
    EXPECT_EQ(value(TQMContextEntityName, "c2", TQMParentKey), contentsStringOf(object(TQMContextEntityName, "c1")));
    EXPECT_EQ(value(TQMFolderEntityName, "f1", TQMRankKey), "-2");
    // Folder, review date and status are held by the project info and not by the task, so it is
    // fetched first and must exist before the checks below use it.
    TQMProjectInfo* plan = object<TQMTask>(TQMTaskEntityName, "p1")->projectInfo();
    ASSERT_TRUE(plan);
    EXPECT_EQ(contentsStringOf(plan->valueForKey(TQMFolderKey)), contentsStringOf(object(TQMFolderEntityName, "f1")));
    EXPECT_EQ(contentsStringOf(plan->valueForKey(TQMNextReviewDateKey)), "2012-06-01 00:00:00 +0000");
    EXPECT_EQ(contentsStringOf(plan->valueForKey(TQMStatusKey)), "inactive");
    EXPECT_EQ(value(TQMTaskEntityName, "a1", TQMSequentialKey), "0");
    EXPECT_EQ(value(TQMTaskEntityName, "a1", TQMEstimatedMinutesKey), "15");
    EXPECT_EQ(value(TQMTaskEntityName, "a1", TQMRepetitionMethodStringKey), "start-after-completion");
    // The two spaces inside "lit" are content and must survive, although whitespace elsewhere in a
    // document is only layout.
    EXPECT_EQ(utf8(cast<NSData>(object(TQMTaskEntityName, "a1")->valueForKey(TQMNoteXMLDataKey))),
              "<text><p><run><lit>two  spaces</lit></run></p></text>");
    EXPECT_EQ(value(TQMTaskEntityName, "i1", TQMInInboxKey), "1");
    EXPECT_EQ(value(TQMAttachmentEntityName, "att1", TQMTaskKey), contentsStringOf(object(TQMTaskEntityName, "a1")));
    // The stored bytes are decoded again, because comparing the name inside the property list does
    // not depend on how the list was encoded.
    id perspective = TQMSetting::propertyListForData(cast<NSData>(object(TQMPerspectiveEntityName, "ps1")->valueForKey(NS("valueData"))));
    EXPECT_EQ(contentsStringOf(cast<NSDictionary>(perspective) ? cast<NSDictionary>(perspective)->objectForKey(NS("name")) : nullptr), "Today");

    // Read into the same context without a save in between; the checks below see the objects as
    // the importer left them.
    ASSERT_TRUE(read("older.xml")) << contentsStringOf(error);
    EXPECT_EQ(contentsStringOf(object<TQMTask>(TQMTaskEntityName, "o1")->projectInfo()->valueForKey(TQMReviewRepetitionStringKey)),
              "@3m");
    EXPECT_EQ(value(TQMTaskEntityName, "o2", TQMRepetitionRuleStringKey), "FREQ=DAILY;INTERVAL=2");
    EXPECT_EQ(value(TQMTaskEntityName, "o2", TQMRepetitionMethodStringKey), "fixed");
    EXPECT_EQ(value(TQMAttachmentEntityName, "o3", TQMTaskKey), contentsStringOf(object(TQMTaskEntityName, "o2")));
    EXPECT_EQ(value(TQMTaskEntityName, "u2", TQMRankKey), "3");
    // "(null)" rather than "missing" shows that u2 was made even though it has no name.
    EXPECT_EQ(value(TQMTaskEntityName, "u2", TQMNameKey), "(null)");
    EXPECT_EQ(value(TQMContextEntityName, "d1", TQMNameKey), "first");

    EXPECT_FALSE(read("mismatch.xml"));
    EXPECT_EQ(error->code(), XMLDataErrorEntityMismatch);
    // Cleared so that the next check cannot pass or fail on the error left by the mismatched
    // document.
    error = nullptr;
    EXPECT_FALSE(read("newer.xml"));
    // The refusal counts as a cancellation by the user, unlike the mismatch above, which has an
    // error code of its own.
    EXPECT_TRUE(causedByUserCancelling(error)) << contentsStringOf(error);
}

// Takes the library through a full round trip: dump the store, export to a zip, import the
// contents into an empty store, dump again and compare object by object.
TEST_F(ContentsOracle_Integration, LibraryExportedAndReadIntoAnEmptyStoreDumpsEqual) {
    makeLibrary();
    ASSERT_TRUE(save());
    Ref<NSError> error;
    // Taken after the save, and held as a dictionary so that it outlives the store that is closed
    // below.
    Ref<NSDictionary> before = context->dumpAsDictionary(&error);
    Ref<SetExporter> exporter = make<SetExporter>(configuration, everything());
    exporter->setCompressesXML(true);
    ASSERT_TRUE(exporter->writeToAbsoluteURL_attributes_error(
        NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("all.zip"))), nullptr, &error));
    Ref<YJUnzipArchive> archive = YJUnzipArchive::initWithPath_error(NSString::stringWithUTF8String(folder.path("all.zip")), &error);
    ASSERT_TRUE(archive) << contentsStringOf(error);
    // Entry 0 is contents.xml, the first entry the exporter writes. The files of attachments are
    // not needed, since only object values are compared.
    Ref<NSData> contents = archive->dataForEntry_error(cast<YJUnzipEntry>(archive->entries()->objectAtIndex(0)), &error);
    ASSERT_TRUE(contents) << contentsStringOf(error);

    closeStore();
    // The store has to be closed before its file is removed. Were the file kept, the original
    // objects would still be there and the comparison would prove nothing about the import.
    ASSERT_TRUE(NSFileManager::defaultManager()->removeItemAtPath_error(NSString::stringWithUTF8String(folder.path("cache.db")),
                                                                        nullptr));
    openStore();
    // The configuration holds the model of the database it was made from, so it is rebuilt for the
    // reopened one. Passing true keeps note text and property lists as their input bytes, so they
    // can be compared exactly.
    configuration = XMLMakeTransactionContentsConfiguration(context->database()->model(), true);
    importer = make<ExistingObjectsImporter>(context, configuration, NS("all.zip"));
    ASSERT_TRUE(importer->readXMLData_fileURL_error(contents, nullptr, &error)) << contentsStringOf(error);
    ASSERT_TRUE(save(&error)) << contentsStringOf(error);
    Ref<NSDictionary> after = context->dumpAsDictionary(&error);
    for (const auto& entity : *before) {
        // The metadata entry is not a table of exported objects, so it takes no part in the
        // comparison.
        if (cast<NSString>(entity.key)->isEqualToString(NS("__metadata__")))
            continue;
        auto* was = cast<NSDictionary>(entity.value);
        auto* now = cast<NSDictionary>(after->objectForKey(entity.key));
        for (const auto& object : *was) {
            // Mutable copies, so that keys can be removed without touching the dumps themselves.
            Ref<NSMutableDictionary> a = NSMutableDictionary::dictionaryWithDictionary(cast<NSDictionary>(object.value));
            Ref<NSMutableDictionary> b =
                NSMutableDictionary::dictionaryWithDictionary(cast<NSDictionary>(now->objectForKey(object.key)));
            // Removed from both sides, so a difference in these two values does not fail the test.
            for (NSString* transient : {TQMRankPathKey, TQMHierarchicalNameKey}) {
                a->removeObjectForKey(transient);
                b->removeObjectForKey(transient);
            }
            EXPECT_TRUE(a->isEqual(b)) << contentsStringOf(object.key) << "\n" << contentsStringOf(a) << "\n" << contentsStringOf(b);
        }
        // The loop above visits only objects of the first dump, so an extra object made by the
        // import would show up only in this count.
        EXPECT_EQ(was->count(), now->count()) << contentsStringOf(entity.key);
    }
}

}  // namespace
