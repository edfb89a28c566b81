/*
 * Runs the exporter as a whole and looks at what comes out: exported XML is searched for pieces of
 * markup, and written zips are opened again to list their entries. Order is checked by comparing
 * the positions at which texts are found. Most tests use an exporter over a given set of objects;
 * a small subclass whose queries fail covers the error path. The collecting walks are run directly
 * on a small tree with a cycle in it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "file-store/Zip/YJUnzipArchive.h"
#include "file-store/Zip/YJUnzipEntry.h"
#include "file-store/Zip/YJZipFileMember.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "sync/TestSupport/XMLTestSupport.h"
#include "sync/XMLData/XMLDataErrors.h"

using namespace tqm_test;
using namespace xml_test;

namespace {

// Accepts null so that a failure message can print an error that was never set.
std::string stringOf(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

Ref<NSDate> date(const char* text) { return NSDate_TQExtensions::initWithXMLString(NSString::stringWithUTF8String(text)); }

// Uses EXPECT because ASSERT returns without a value and does not compile in a function that
// returns one; hence the separate null check. The names are left unsorted, as the zip test is
// about their order.
std::vector<std::string> entryNames(const std::string& path) {
    Ref<NSError> error;
    Ref<YJUnzipArchive> archive = YJUnzipArchive::initWithPath_error(NSString::stringWithUTF8String(path), &error);
    EXPECT_TRUE(archive) << stringOf(error);
    std::vector<std::string> names;
    if (archive)
        for (const id& entry : *archive->entries())
            names.push_back(static_cast<YJUnzipEntry*>(entry.get())->name()->UTF8String());
    return names;
}

// Sorted because directory iteration has no specified order.
std::vector<std::string> folderContents(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class XMLExporterTest : public XMLStoreTest {};

// Two of the six attributes are in the first search text and four in the loop. Each search starts
// where the last one matched, so the order is checked too. The values after the namespace depend
// on the machine and the program, so only the names are compared.
TEST_F(XMLExporterTest, EmptyDocumentHasTheRootAndItsSixAttributes) {
    std::string xml = utf8(exportObjects({}));
    size_t root = xml.find("<vornix xmlns=\"http://www.tarvelworks.com/namespace/Vornix/v1\" app-id=\"");
    ASSERT_NE(root, std::string::npos) << xml;
    size_t previous = root;
    for (const char* attribute : {" app-version=\"", " os-name=\"", " os-version=\"", " machine-model=\""}) {
        size_t at = xml.find(attribute, previous);
        EXPECT_NE(at, std::string::npos) << attribute;
        previous = at;
    }
    // With no objects the root must close itself and have no content.
    EXPECT_NE(xml.find("\"/>", previous), std::string::npos) << xml;
}

// c1 and c2 share a date, so their ordinals 2 and 9 decide. c3 has the lowest ordinal, 1, but a
// later date, which shows that the date counts first. f1 has the same date as c3 and still follows
// it, because entities are written one after another.
TEST_F(XMLExporterTest, InstancesOldestFirstThenByCreationOrdinal) {
    Ref<NSDate> early = date("2012-01-01T00:00:00.000Z");
    Ref<NSDate> late = date("2013-01-01T00:00:00.000Z");
    TQMContext* third = contextObject("c3", {{TQMDateAddedKey, late}, {TQMCreationOrdinalKey, NSNumber::numberWithInt(1)}});
    TQMContext* second = contextObject("c2", {{TQMDateAddedKey, early}, {TQMCreationOrdinalKey, NSNumber::numberWithInt(9)}});
    TQMContext* first = contextObject("c1", {{TQMDateAddedKey, early}, {TQMCreationOrdinalKey, NSNumber::numberWithInt(2)}});
    TQMFolder* folderFirst = folderObject("f1", {{TQMDateAddedKey, late}});
    // Passed in an order other than the expected one, so that keeping the input order would fail.
    std::string xml = utf8(exportObjects({third, folderFirst, second, first}));
    size_t c1 = xml.find("id=\"c1\""), c2 = xml.find("id=\"c2\""), c3 = xml.find("id=\"c3\""), f1 = xml.find("id=\"f1\"");
    EXPECT_LT(c1, c2);
    EXPECT_LT(c2, c3);
    EXPECT_LT(c3, f1);
}

// c1 has no entry in the operation map and so stands for the default, insert.
TEST_F(XMLExporterTest, OperationAttributeOnlyWhenNotInsert) {
    TQMContext* inserted = contextObject("c1");
    TQMContext* updated = contextObject("c2");
    TQMContext* deleted = contextObject("c3");
    TQMContext* referenced = contextObject("c4");
    std::string xml = utf8(exportObjects({inserted, updated, deleted, referenced}, true,
                                         {{updated, XMLOperationUpdate},
                                          {deleted, XMLOperationDelete},
                                          {referenced, XMLOperationReference}}));
    // The bracket straight after the id shows that no "op" was written.
    EXPECT_NE(xml.find("<context id=\"c1\"><name>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<context id=\"c2\" op=\"update\"><name>"), std::string::npos) << xml;
    // A deleted object is only its identifier and operation; the other three go on to write their
    // name.
    EXPECT_NE(xml.find("<context id=\"c3\" op=\"delete\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<context id=\"c4\" op=\"reference\"><name>"), std::string::npos) << xml;
}

// The att2 file is added between two att1 files to show that entries are grouped by identifier,
// not by time of adding. a.txt is added last but prepended, so att1 reads a, b, d.
TEST_F(XMLExporterTest, ZipHoldsContentsFirstThenEachObjectsFilesInOrder) {
    Ref<SetExporter> exporter = make<SetExporter>(configuration, NSSet::set());
    exporter->addZipData_forIdentifier(YJZipFileMember::initWithName_date_contents(NS("b.txt"), nullptr, dataOf("b")), NS("att1"));
    exporter->addZipData_forIdentifier(YJZipFileMember::initWithName_date_contents(NS("c.txt"), nullptr, dataOf("c")), NS("att2"));
    exporter->addZipData_forIdentifier(YJZipFileMember::initWithName_date_contents(NS("d.txt"), nullptr, dataOf("d")), NS("att1"));
    exporter->prependZipData_forIdentifier(YJZipFileMember::initWithName_date_contents(NS("a.txt"), nullptr, dataOf("a")), NS("att1"));
    std::string target = folder.path("one.zip");
    Ref<NSError> error;
    ASSERT_TRUE(exporter->writeToAbsoluteURL_attributes_error(NSURL::fileURLWithPath(NSString::stringWithUTF8String(target)),
                                                              nullptr, &error))
        << stringOf(error);
    EXPECT_EQ(entryNames(target), (std::vector<std::string>{"contents.xml", "data/att1/a.txt", "data/att1/b.txt",
                                                             "data/att1/d.txt", "data/att2/c.txt"}));

    // Without attached files there is no "data" folder, and the XML is the only entry.
    Ref<SetExporter> plain = make<SetExporter>(configuration, NSSet::set());
    ASSERT_TRUE(plain->writeToAbsoluteURL_attributes_error(
        NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("two.zip"))), nullptr, &error));
    EXPECT_EQ(entryNames(folder.path("two.zip")), (std::vector<std::string>{"contents.xml"}));
}

// Fails at the first entity asked for, with a domain and code unlike the exporter's own, so the
// test can tell which error reaches the caller.
class FailingExporter : public SetExporter {
public:
    using SetExporter::SetExporter;
    Ref<NSArray> instancesOfEntityNamed_error(NSString*, Ref<NSError>* outError) override {
        KZFillError(outError, NS("TestDomain"), 7, {});
        return nullptr;
    }
};

TEST_F(XMLExporterTest, FailedWritesLeaveNothingUnderTheTargetName) {
    // A folder of its own, so that the listing at the end shows only what these writes left.
    std::filesystem::create_directory(folder.path("out"));
    Ref<NSError> error;
    Ref<SetExporter> exporter = make<SetExporter>(configuration, NSSet::set());
    // Refused for its scheme before any path is used.
    EXPECT_FALSE(exporter->writeToAbsoluteURL_attributes_error(NSURL::URLWithString(NS("http://example.com/t.zip")),
                                                               nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), XMLDataErrorCannotArchive);
    EXPECT_NE(stringOf(error).find("is not for a file"), std::string::npos);

    // Reset so that the checks below cannot pass on the first write's error.
    error = nullptr;
    Ref<FailingExporter> failing = make<FailingExporter>(configuration, NSSet::set());
    Ref<NSString> target = NSString::stringWithUTF8String(folder.path("out/t.zip"));
    EXPECT_FALSE(failing->writeToAbsoluteURL_attributes_error(NSURL::fileURLWithPath(target), nullptr, &error));
    ASSERT_TRUE(error);
    // Not 7: the exporter reports its own code over that of the failed query.
    EXPECT_EQ(error->code(), XMLDataErrorCannotArchive);
    // Empty means that no temporary file is left either, not just that the target is missing.
    EXPECT_TRUE(folderContents(folder.path("out")).empty());
}

// The tree is f1, then f2, then the project p1, then the action a1. The primitive setter then puts
// f1 under f2 to close the loop.
TEST_F(XMLExporterTest, CollectingWalksEndOnCyclesAndWriteProjectsAsTasks) {
    TQMFolder* top = folderObject("f1");
    TQMFolder* inner = folderObject("f2");
    inner->setParent(top);
    TQMProjectInfo* info = project("p1", {{TQMFolderKey, inner}});
    TQMTask* action = task("a1");
    action->setParent(info->task());
    // Another device's move closed a cycle: f1 under f2 under f1.
    VYVObjectSetPrimitiveValueIfChanged(top, TQMParentKey, inner, nullptr);

    Ref<SetExporter> exporter = make<SetExporter>(configuration, NSSet::set());
    Ref<NSMutableSet> roots = NSMutableSet::set();
    roots->addObject(top);
    // f1 is the root and appears only because f2 contains it through the cycle.
    EXPECT_EQ(keysOf(exporter->collectObjectsContainedBy_delegate(roots, nullptr).get()),
              (Keys{"a1", "f1", "f2", "p1"}));

    Ref<NSMutableSet> leaves = NSMutableSet::set();
    leaves->addObject(action);
    // Going upwards from a1 the walk meets p1, f2 and f1, then f2 again and stops. a1 itself is
    // absent because nothing on that path refers back to it.
    EXPECT_EQ(keysOf(exporter->collectObjectsReferencedBy_delegate(leaves, nullptr).get()), (Keys{"f1", "f2", "p1"}));
}

}  // namespace
