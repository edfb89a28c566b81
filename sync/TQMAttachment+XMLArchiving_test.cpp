// Attachment files in transaction zips and in the flat form of exporters without zip data.
#include <gtest/gtest.h>

#include <filesystem>

#include "file-store/Zip/YJUnzipArchive.h"
#include "file-store/Zip/YJUnzipEntry.h"
#include "file-store/Zip/YJZipFileMember.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "model/TQMAttachment.h"
#include "sync/TestSupport/XMLTestSupport.h"

using namespace tqm_test;
using namespace xml_test;

namespace {

// Follows attachment files from an earlier transaction zip into a newly written one, or into the
// XML element when the exporter takes no zip data. writeTransaction puts source zips in the
// Document folder, storedAttachment makes attachments that point at one by file name, and
// exportZip writes a new zip that zipContents reads back for comparison. A source zip has to exist
// before the export that copies from it; one test leaves it out on purpose.
std::string stringOf(NSObject* value) { return value ? value->description()->UTF8String() : "(null)"; }

// The zip's entries, each name with its contents.
std::vector<std::pair<std::string, std::string>> zipContents(const std::string& path, bool withContentsXML = false) {
    Ref<NSError> error;
    Ref<YJUnzipArchive> archive = YJUnzipArchive::initWithPath_error(NSString::stringWithUTF8String(path), &error);
    EXPECT_TRUE(archive) << stringOf(error);
    std::vector<std::pair<std::string, std::string>> contents;
    // An archive that can't be opened has already failed the expectation above; returning the
    // empty list lets the caller's comparison fail too instead of dereferencing null.
    if (!archive)
        return contents;
    for (const id& item : *archive->entries()) {
        auto* entry = static_cast<YJUnzipEntry*>(item.get());
        std::string name = entry->name()->UTF8String();
        // The XML is left out by default so that a test can list just the attachment files it
        // expects.
        if (name == "contents.xml" && !withContentsXML)
            continue;
        contents.emplace_back(name, utf8(archive->dataForEntry_error(entry, &error)));
    }
    return contents;
}

// Writes only what it is given and keeps files in the element when it has no zip.
class FlatExporter : public SetExporter {
public:
    using SetExporter::SetExporter;
    bool supportsZipData() override { return false; }
};

// Source zips and exported zips share the Document folder, so an attachment's hint can be a bare
// file name such as "old.zip".
class AttachmentFilesTest : public XMLStoreTest {
protected:
    void SetUp() override {
        XMLStoreTest::SetUp();
        std::filesystem::create_directories(folder.path("Document"));
        owner = task("t1");
    }

    // A transaction zip in the document folder holding the files under the attachment's folder.
    void writeTransaction(const char* name, const char* identifier,
                          std::initializer_list<std::pair<const char*, const char*>> files) {
        // The exporter gets no objects, only files added by hand. The identifier therefore need
        // not belong to a stored attachment, which is how a zip can be filled for "someone-else".
        Ref<SetExporter> exporter = make<SetExporter>(configuration, NSSet::set());
        for (const auto& [file, contents] : files)
            exporter->addZipData_forIdentifier(
                YJZipFileMember::initWithName_date_contents(NSString::stringWithUTF8String(file),
                                                            date("2015-01-05T09:00:00.000Z"), dataOf(contents)),
                NSString::stringWithUTF8String(identifier));
        Ref<NSError> error;
        // A failed ASSERT here returns from this helper only; the calling test carries on and
        // fails later on the files it misses.
        ASSERT_TRUE(exporter->writeToAbsoluteURL_attributes_error(documentURL(name), nullptr, &error)) << stringOf(error);
    }

    Ref<NSURL> documentURL(const char* name) {
        return NSURL::fileURLWithPath(NSString::stringWithUTF8String(folder.path("Document") + "/" + name));
    }

    TQMAttachment* storedAttachment(const char* key, const char* hint) {
        // The key becomes the identifier, which has to match the one given to writeTransaction for
        // the files to be found. The fixed name "file" is what the flat form shows as its name
        // element.
        auto* made = cast<TQMAttachment>(insert(TQMAttachmentEntityName, key, {{TQMNameKey, NS("file")}}));
        made->setValue_forKey(owner, TQMTaskKey);
        made->setContainingTransactionHint(NSString::stringWithUTF8String(hint));
        return made;
    }

    std::string exportZip(XMLExporter* exporter, const char* name) {
        exporter->setCompressesXML(true);
        Ref<NSError> error;
        // ASSERT needs a function returning void, so this one uses EXPECT and hands back the path
        // even after a failed write.
        EXPECT_TRUE(exporter->writeToAbsoluteURL_attributes_error(documentURL(name), nullptr, &error)) << stringOf(error);
        return folder.path("Document") + "/" + name;
    }

    static Ref<NSDate> date(const char* text) {
        return NSDate_TQExtensions::initWithXMLString(NSString::stringWithUTF8String(text));
    }

    // Set again for each test by SetUp. Its identifier "t1" is the one in the expected task idref
    // elements.
    TQMTask* owner = nullptr;
};

TEST_F(AttachmentFilesTest, SavedFilesAreCopiedFromTheZipThatHoldsThem) {
    // Two files under one identifier show that the whole folder is copied, and the second zip that
    // each attachment is looked up in its own.
    writeTransaction("old.zip", "a1", {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    writeTransaction("other.zip", "a2", {{"c.txt", "gamma"}});
    TQMAttachment* cached = storedAttachment("a1", "old.zip");
    // Looked up in its zip at writing time, as when its members were never read.
    TQMAttachment* looked = storedAttachment("a2", "other.zip");
    looked->setRootZipMembers(nullptr);

    std::string written = exportZip(make<SetExporter>(configuration, NSSet::setWithObjects({cached, looked})), "new.zip");
    // Comparing vectors checks the order and rules out extra entries as well: a1's files come
    // before a2's, although the set passed in has no order.
    EXPECT_EQ(zipContents(written), (std::vector<std::pair<std::string, std::string>>{
                                        {"data/a1/a.txt", "alpha"}, {"data/a1/b.txt", "beta"}, {"data/a2/c.txt", "gamma"}}));
}

TEST_F(AttachmentFilesTest, MissingFilesLeaveTheTransactionWithoutThem) {
    writeTransaction("old.zip", "someone-else", {{"a.txt", "alpha"}});
    // The two ways to miss a file: the first hint names a zip that was never written, the second a
    // zip with files under another identifier only.
    TQMAttachment* noZip = storedAttachment("a1", "gone.zip");
    TQMAttachment* noEntries = storedAttachment("a2", "old.zip");
    std::string written = exportZip(make<SetExporter>(configuration, NSSet::setWithObjects({noZip, noEntries})), "new.zip");
    std::vector<std::pair<std::string, std::string>> contents = zipContents(written, true);
    // contents.xml is included this time, so a count of one means that no data entry was written
    // for either attachment.
    ASSERT_EQ(contents.size(), 1u);
    EXPECT_NE(contents[0].second.find("<attachment id=\"a1\"><task idref=\"t1\"/>"), std::string::npos)
        << contents[0].second;
    EXPECT_NE(contents[0].second.find("<attachment id=\"a2\"><task idref=\"t1\"/>"), std::string::npos)
        << contents[0].second;
}

TEST_F(AttachmentFilesTest, WithoutZipDataTheFileTravelsInTheElement) {
    // An element has room for one file, so of these two just last.txt, the later one, is expected
    // in it.
    writeTransaction("old.zip", "a1", {{"first.txt", "old"}, {"last.txt", "hello"}});
    TQMAttachment* stored = storedAttachment("a1", "old.zip");
    Ref<FlatExporter> exporter = make<FlatExporter>(configuration, NSSet::setWithObject(stored));
    exporter->setCompressesXML(true);
    std::string xml = utf8(exporter->generateXMLData(nullptr));
    // The name keeps its data/a1/ folder and the date is the one writeTransaction gives its
    // members. The closing tag in the text shows that nothing follows the contents.
    EXPECT_NE(xml.find("<name>file</name><flat-file-name>data/a1/last.txt</flat-file-name>"
                       "<flat-file-date>2015-01-05T09:00:00.000Z</flat-file-date>"
                       "<flat-file-contents>aGVsbG8=</flat-file-contents></attachment>"),
              std::string::npos)
        << xml;

    // Read back, the file is one member named by the last part of the name, whatever the name.
    struct Case {
        // The element text is placed before the contents, and name is the member name expected
        // back. "../../escape.txt" keeps only its last part, while a missing name or ".." falls
        // back to the attachment's own name, "pasted".
        const char* element;
        const char* name;
    } cases[] = {
        {"<flat-file-name>data/a1/last.txt</flat-file-name><flat-file-date>2015-01-05T09:00:00.000Z</flat-file-date>",
         "last.txt"},
        {"<flat-file-name>../../escape.txt</flat-file-name>", "escape.txt"},
        {"", "pasted"},
        {"<flat-file-name>..</flat-file-name>", "pasted"},
    };
    int index = 0;
    for (const Case& item : cases) {
        // Keys p0 to p3 give each case a new attachment, so no value is left over from the case
        // before.
        std::string key = "p" + std::to_string(index++);
        ASSERT_TRUE(import("<task id=\"t1\"/><attachment id=\"" + key + "\"><task idref=\"t1\"/><name>pasted</name>" +
                           item.element + "<flat-file-contents>aGVsbG8=</flat-file-contents></attachment>"));
        auto* read = object<TQMAttachment>(TQMAttachmentEntityName, key.c_str());
        ASSERT_TRUE(read && read->rootZipMembers() && read->rootZipMembers()->count() == 1) << item.name;
        auto* member = cast<YJZipFileMember>(read->rootZipMembers()->objectAtIndex(0));
        ASSERT_TRUE(member) << item.name;
        EXPECT_EQ(stringOf(member->name()), item.name);
        EXPECT_EQ(utf8(member->contents()), "hello") << item.name;
    }
    // Only p0 came with a flat-file-date, so the date is checked on that one alone.
    auto* dated = cast<YJZipFileMember>(object<TQMAttachment>(TQMAttachmentEntityName, "p0")->rootZipMembers()->objectAtIndex(0));
    EXPECT_TRUE(VYVValuesAreEqual(dated->date(), date("2015-01-05T09:00:00.000Z")));
}

}  // namespace
