// Attachment files in transaction zips that Python's zipfile writes: folders, files and links,
// then entries whose names or link targets would leave the attachment's folder.
#include <gtest/gtest.h>

#include <string>

#include "file-store/Zip/YJZipErrors.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "model/TQMAttachmentUnzipping.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/TestSupport/FileWrapperShape.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace {

using vorn_test::shape;

// Has Python write one zip for the suite, opens it again for each test, gathers the entries under
// one data/<identifier>/ prefix into a tree of wrappers and compares the tree's printed shape.
// Each identifier in the script is a case of its own, so an entry meant to fail spoils just the
// attachment it belongs to. The last test does without the zip: it makes entries by hand and
// passes a null archive.
const char* const writeTransaction = R"(
import sys, warnings, zipfile
warnings.simplefilter('ignore')
path = sys.stdin.readline().strip()
def add(z, name, data=b'', mode=0o100644):
    info = zipfile.ZipInfo(name, (2015, 1, 5, 9, 0, 0))
    info.external_attr = mode << 16
    z.writestr(info, data)
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('contents.xml', '<xml/>')
    add(z, 'data/pics/', mode=0o40755)
    add(z, 'data/pics/Pics/', mode=0o40755)
    add(z, 'data/pics/Pics/a.png', b'\x89PNG a')
    add(z, 'data/pics/Pics/old/b.png', b'\x89PNG b')
    add(z, 'data/pics/Pics/latest', b'old/b.png', mode=0o120777)
    add(z, 'data/note/readme.txt', b'hello')
    add(z, 'data/up/../../outside.txt', b'x')
    add(z, 'data/back/a\\b.txt', b'x')
    add(z, 'data/empty/a//b.txt', b'x')
    add(z, 'data/escape/link', b'../../../etc/passwd', mode=0o120777)
    add(z, 'data/absolute/link', b'/etc/passwd', mode=0o120777)
    add(z, 'data/twice/a.txt', b'1')
    add(z, 'data/twice/a.txt', b'2')
print('written')
)";

class TQMAttachmentUnzipping_Integration : public ::testing::Test {
protected:
    // Runs once before the tests, which share the zip and so must not write to it. The path
    // reaches the script as the single line it reads from its standard input.
    static void SetUpTestSuite() {
        folder = new vorn_test::TemporaryFolder;
        int status = -1;
        std::vector<std::string> answers =
            vorn_test::runPython(writeTransaction, {folder->path("transaction.zip")}, &status);
        ASSERT_EQ(status, 0) << "python3 could not write the transaction";
        ASSERT_EQ(answers, std::vector<std::string>{"written"});
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override {
        Ref<NSError> error;
        archive = YJUnzipArchive::initWithPath_error(NSString::stringWithUTF8String(folder->path("transaction.zip")), &error);
        ASSERT_TRUE(archive) << error->description()->UTF8String();
    }

    // The prefix serves twice: it picks the entries out of the archive, then marks the folder that
    // names and link targets must stay under. When nothing matches, the empty list gives null.
    Ref<NSFileWrapper> read(const char* identifier, Ref<NSError>* error = nullptr) {
        Ref<NSString> prefix = TQMAttachmentDataPrefix(NSString::stringWithUTF8String(identifier));
        Ref<NSArray> entries = archive->entriesWithNamePrefix(prefix);
        return TQMAttachmentFileWrapperFromUnzipEntries(entries, archive, prefix, error);
    }

    static vorn_test::TemporaryFolder* folder;
    Ref<YJUnzipArchive> archive;
};

vorn_test::TemporaryFolder* TQMAttachmentUnzipping_Integration::folder = nullptr;

}  // namespace

TEST_F(TQMAttachmentUnzipping_Integration, EntriesUnderThePrefixReadBackAsOneTree) {
    // The shape lists children by name, so latest comes before old although the zip holds
    // old/b.png first. The folder old has no entry of its own and exists because of that file's
    // path.
    EXPECT_EQ(shape(read("pics")), "Pics{a.png=\x89PNG a;latest->old/b.png;old{b.png=\x89PNG b;};}");
    EXPECT_EQ(shape(read("note")), "readme.txt=hello");
    EXPECT_EQ(shape(read("missing")), "<null>");
}

// In order, the cases are parent steps in a name, a backslash, an empty part between two slashes,
// a link climbing too far, a link to an absolute path, and two entries with one name.
TEST_F(TQMAttachmentUnzipping_Integration, NamesAndLinksLeavingTheAttachmentFailLikeUnreadableEntries) {
    for (const char* identifier : {"up", "back", "empty", "escape", "absolute", "twice"}) {
        Ref<NSError> error;
        EXPECT_EQ(shape(read(identifier, &error)), "<null>") << identifier;
        ASSERT_TRUE(error) << identifier;
        EXPECT_EQ(error->code(), YJUnzipReadError) << identifier;
    }
}

TEST(TQMAttachmentUnzipping, RefusesEntryNamesBeforeReadingAnyData) {
    // The archive is never asked: each name fails on its own.
    const char16_t* refused[] = {u"data/x/../y", u"/data/x/a", u"data/x/a\\b", u"data/x/a\0b", u"data/x/./a",
                                 u"data/y/a",    u"data/x/"};
    for (const char16_t* characters : refused) {
        // The fourth name holds a NUL. Measured by char_traits it would end after 8 units as
        // data/x/a, which nothing forbids, so its length is given by hand to carry the NUL into
        // the entry.
        std::u16string name(characters, characters == refused[3] ? 11 : std::char_traits<char16_t>::length(characters));
        Ref<YJUnzipEntry> entry =
            YJUnzipEntry::initWithName_fileType_date_positionInFile_fileNumber_compressionMethod_compressedSize_uncompressedSize_crc(
                make<NSString>(name), NSFileTypeRegular, nullptr, 0, 0, 0, 0, 0, 0);
        Ref<NSError> error;
        EXPECT_FALSE(TQMAttachmentWrapperForUnzipEntry(entry, nullptr, NS("data/x/"), &error));
        EXPECT_TRUE(error);
    }
}
