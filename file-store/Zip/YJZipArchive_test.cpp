/*
 * Builds archives in a temporary folder, through member objects, direct appends or the one-call
 * creators, then reads them back with YJUnzipArchive and compares names, types, compression
 * methods and bytes. An archive has to be closed, or let go, before it is reopened, because
 * nothing new stands at its path until then. Where replacement or a failed creation is tested, the
 * target first holds the text "previous", and the folder's files are counted to show that no
 * temporary one stays behind.
 */
#include "file-store/Zip/YJZipArchive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "file-store/Zip/YJUnzipArchive.h"
#include "file-store/Zip/YJZipDirectoryMember.h"
#include "file-store/Zip/YJZipErrors.h"
#include "file-store/Zip/YJZipFileMember.h"
#include "file-store/Zip/YJZipLinkMember.h"
#include "file-store/Zip/YJZipRawFileMember.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/Foundation/VirtualClock.h"

namespace fs = std::filesystem;

namespace {

// The length comes from the string and not from a terminator, so a NUL inside the text would be
// kept.
Ref<NSData> zipBytes(const std::string& text) {
    return NSData::dataWithBytes_length(text.data(), NSUIntegerFromSize(text.size()));
}

// A file that cannot be opened reads as the empty string, so comparing with non-empty text also
// proves that the file is there.
std::string readWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Null data gets a text of its own, so a failed read cannot pass for an empty entry such as
// "docs/empty".
std::string text(NSData* data) { return data ? std::string(data->view()) : "(null)"; }

Ref<NSString> zipString(const std::string& text) { return NSString::stringWithUTF8String(text); }

// name type method: the entries of an archive in order.
std::vector<std::string> listing(YJUnzipArchive* archive) {
    std::vector<std::string> lines;
    for (const id& object : *archive->entries()) {
        auto* entry = cast<YJUnzipEntry>(object.get());
        // Whatever is neither a folder nor a link is listed as "file", so an unexpected type would
        // not stand out.
        std::string type = entry->fileType() == NSFileTypeDirectory      ? "dir"
                           : entry->fileType() == NSFileTypeSymbolicLink ? "link"
                                                                         : "file";
        lines.push_back(entry->name()->UTF8String() + " " + type + " " + std::to_string(entry->compressionMethod()));
    }
    return lines;
}

// The test framework makes a new fixture for each test, so archives of one test are not seen by
// another.
class YJZipArchiveTest : public ::testing::Test {
protected:
    // Uses EXPECT because ASSERT needs a function returning void; a failed open is recorded with
    // the reader's message and null is returned.
    Ref<YJUnzipArchive> reopen(const std::string& name) {
        Ref<NSError> error;
        Ref<YJUnzipArchive> archive = YJUnzipArchive::initWithPath_error(zipString(folder.path(name)), &error);
        EXPECT_TRUE(archive) << (error ? error->description()->UTF8String() : "");
        return archive;
    }

    // The tests that count files rely on this folder holding nothing but what they put there.
    vorn_test::TemporaryFolder folder{"zip-archive"};
};

TEST_F(YJZipArchiveTest, MembersWriteTheirTreeAndReadBack) {
    // With the last argument false, "data" and "id1" write no entry of their own and show only in
    // the path of the photo.
    auto data = YJZipDirectoryMember::initWithName_date_children_archive(NS("data"), nullptr, nullptr, false);
    auto object = YJZipDirectoryMember::initWithName_date_children_archive(NS("id1"), nullptr, nullptr, false);
    object->addChild(YJZipFileMember::initWithName_date_contents(NS("photo.jpg"), nullptr, zipBytes("jpeg bytes")));
    data->addChild(object);
    // True here makes the folder write "docs/" ahead of its children.
    auto folderMember = YJZipDirectoryMember::initWithName_date_children_archive(NS("docs"), nullptr, nullptr, true);
    folderMember->addChild(YJZipFileMember::initWithName_date_contents(NS("empty"), nullptr, NSData::data()));
    folderMember->addChild(YJZipLinkMember::initWithName_date_destination(NS("link"), nullptr, NS("../target")));
    auto root = YJZipDirectoryMember::initRootDirectoryWithChildren(NSArray::arrayWithObjects(
        {YJZipFileMember::initWithName_date_contents(NS("contents.xml"), nullptr, zipBytes("<xml/>")), data, folderMember}));

    Ref<YJZipArchive> archive = YJZipArchive::initWithPath_error(zipString(folder.path("t.zip")), nullptr);
    ASSERT_TRUE(archive);
    ASSERT_TRUE(root->appendToZipArchive_error(archive, nullptr));
    ASSERT_TRUE(archive->close(nullptr));

    Ref<YJUnzipArchive> read = reopen("t.zip");
    // Entries come depth first in the order the children were added. The eight members give five
    // entries, since the root, "data" and "id1" write none. The folder, the empty file and the
    // link are deflated like the others, hence method 8 throughout.
    EXPECT_EQ(listing(read), (std::vector<std::string>{"contents.xml file 8", "data/id1/photo.jpg file 8",
                                                       "docs/ dir 8", "docs/empty file 8", "docs/link link 8"}));
    EXPECT_EQ(text(read->dataForEntry_error(read->entryNamed(NS("data/id1/photo.jpg")), nullptr)), "jpeg bytes");
    EXPECT_EQ(text(read->dataForEntry_error(read->entryNamed(NS("docs/link")), nullptr)), "../target");
    EXPECT_EQ(text(read->dataForEntry_error(read->entryNamed(NS("docs/empty")), nullptr)), "");
    YJUnzipEntry* photo = read->entryNamed(NS("data/id1/photo.jpg"));
    EXPECT_EQ(photo->uncompressedSize(), 10u);
    // The stored CRC is that of the ten uncompressed bytes, not of the deflated ones.
    EXPECT_EQ(photo->crc(), crc32(0, reinterpret_cast<const Bytef*>("jpeg bytes"), 10));
    // Lookup by name is case-sensitive.
    EXPECT_EQ(read->entryNamed(NS("DATA/id1/photo.jpg")), nullptr);
    // The prefix also matches the folder's own entry: "docs/", "docs/empty" and "docs/link" make
    // three.
    EXPECT_EQ(read->entriesWithNamePrefix(NS("docs/"))->count(), 3u);
}

TEST_F(YJZipArchiveTest, ChildrenOfOneNameAreAllWrittenAndTheLastIsFound) {
    auto root = YJZipDirectoryMember::initRootDirectoryWithChildren(nullptr);
    auto first = YJZipFileMember::initWithName_date_contents(NS("same"), nullptr, zipBytes("1"));
    auto second = YJZipFileMember::initWithName_date_contents(NS("same"), nullptr, zipBytes("2"));
    auto front = YJZipFileMember::initWithName_date_contents(NS("front"), nullptr, zipBytes("0"));
    root->addChild(first);
    root->addChild(second);
    // Added last but written first; the different name leaves the lookup of "same" alone.
    root->prependChild(front);
    EXPECT_EQ(root->childNamed(NS("same")), second.get());
    EXPECT_TRUE(root->isRootDirectory());

    Ref<YJZipArchive> archive = YJZipArchive::initWithPath_error(zipString(folder.path("dup.zip")), nullptr);
    ASSERT_TRUE(root->appendToZipArchive_error(archive, nullptr));
    ASSERT_TRUE(archive->close(nullptr));
    // The lookup knows one child called "same", but writing goes through the ordered list, so both
    // are written.
    EXPECT_EQ(listing(reopen("dup.zip")),
              (std::vector<std::string>{"front file 8", "same file 8", "same file 8"}));
}

TEST_F(YJZipArchiveTest, RawCopiesKeepBytesMethodCRCAndTheirOwnName) {
    Ref<YJZipArchive> source = YJZipArchive::initWithPath_error(zipString(folder.path("source.zip")), nullptr);
    // 5000 equal characters deflate to far fewer bytes, so a raw copy is clearly distinct from the
    // plain contents.
    std::string big(5000, 'z');
    ASSERT_TRUE(source->appendEntryNamed_fileType_contents_date_error(NS("data/x/big.txt"), NSFileTypeRegular, zipBytes(big),
                                                                      nullptr, nullptr));
    // A stored entry: raw bytes under method 0 with their own size and CRC.
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>("plain"), 5));
    // With raw set the writer takes size 5 and this CRC as given, so they must match the bytes or
    // the entry would not read back properly.
    ASSERT_TRUE(source->appendEntryNamed_fileType_contents_raw_compressionMethod_uncompressedSize_crc_date_error(
        NS("stored.txt"), NSFileTypeRegular, zipBytes("plain"), true, 0, 5, crc, nullptr, nullptr));
    ASSERT_TRUE(source->close(nullptr));
    Ref<YJUnzipArchive> original = reopen("source.zip");

    // This folder checks that raw members ignore the prefix their parent hands down: the names
    // below stay "data/x/big.txt" and "renamed.txt", without a further "data/" in front.
    auto folderMember = YJZipDirectoryMember::initWithName_date_children_archive(NS("data"), nullptr, nullptr, false);
    // A bare pointer obtained from the source archive, which the test holds until the end.
    YJUnzipEntry* bigEntry = original->entryNamed(NS("data/x/big.txt"));
    folderMember->addChild(YJZipRawFileMember::initWithEntry_archive(bigEntry, original));
    // The given name replaces the entry's own, while the stored bytes and method 0 carry over.
    folderMember->addChild(YJZipRawFileMember::initWithName_entry_archive(NS("renamed.txt"),
                                                                          original->entryNamed(NS("stored.txt")), original));
    Ref<YJZipArchive> copy = YJZipArchive::initWithPath_error(zipString(folder.path("copy.zip")), nullptr);
    ASSERT_TRUE(folderMember->appendToZipArchive_fileNamePrefix_error(copy, NS(""), nullptr));
    ASSERT_TRUE(copy->close(nullptr));

    Ref<YJUnzipArchive> copied = reopen("copy.zip");
    EXPECT_EQ(listing(copied), (std::vector<std::string>{"data/x/big.txt file 8", "renamed.txt file 0"}));
    YJUnzipEntry* copiedBig = copied->entryNamed(NS("data/x/big.txt"));
    EXPECT_EQ(copiedBig->crc(), bigEntry->crc());
    EXPECT_EQ(copiedBig->compressedSize(), bigEntry->compressedSize());
    EXPECT_EQ(copiedBig->uncompressedSize(), 5000u);
    // Comparing the raw forms shows that the compressed bytes were copied as they were; equal
    // contents alone would also result from inflating and deflating again.
    EXPECT_TRUE(copied->dataForEntry_raw_error(copiedBig, true, nullptr)
                    ->isEqualToData(original->dataForEntry_raw_error(bigEntry, true, nullptr)));
    EXPECT_EQ(text(copied->dataForEntry_error(copiedBig, nullptr)), big);
    EXPECT_EQ(text(copied->dataForEntry_error(copied->entryNamed(NS("renamed.txt")), nullptr)), "plain");
}

TEST_F(YJZipArchiveTest, AnArchiveTakesItsPlaceOnlyWhenClosed) {
    std::string target = folder.path("doc.zip");
    // The stream is a temporary, so the text is flushed and the file closed by the end of this
    // statement.
    std::ofstream(target) << "previous";
    Ref<YJZipArchive> archive = YJZipArchive::initWithPath_error(zipString(target), nullptr);
    ASSERT_TRUE(archive->appendEntryNamed_fileType_contents_date_error(NS("a"), NSFileTypeRegular, zipBytes("a"), nullptr,
                                                                       nullptr));
    // The entry has gone to the temporary file, and the old contents stand until the close.
    EXPECT_EQ(readWholeFile(target), "previous");
    ASSERT_TRUE(archive->close(nullptr));
    EXPECT_EQ(listing(reopen("doc.zip")), (std::vector<std::string>{"a file 8"}));
    // One file is left, the archive itself: the temporary took the place of the old file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.root()), fs::directory_iterator()), 1);

    Ref<NSError> error;
    // A second close is an error and not a silent success, so a caller cannot take it for another
    // finished write.
    EXPECT_FALSE(archive->close(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), YJZipWriteError);
    EXPECT_EQ(error->localizedRecoverySuggestion()->UTF8String(), "Zip file already closed.");
    // Cleared so that the code checked next can only come from the late append.
    error = nullptr;
    EXPECT_FALSE(archive->appendEntryNamed_fileType_contents_date_error(NS("late"), NSFileTypeRegular, zipBytes("x"),
                                                                        nullptr, &error));
    EXPECT_EQ(error->code(), YJZipWriteError);

    // The folder "missing" is not created on the way; opening fails at once and not at the close.
    EXPECT_FALSE(YJZipArchive::initWithPath_error(zipString(folder.path("missing/x.zip")), &error));
    EXPECT_EQ(error->localizedRecoverySuggestion()->UTF8String(), "zipOpen returned NULL.");
}

// Closing for a move elsewhere leaves its folder unsynced but puts the archive in place alike.
TEST_F(YJZipArchiveTest, AnArchiveClosedForMovingIsInPlaceWithNoTemporaryLeft) {
    std::string target = folder.path("moving.zip");
    std::ofstream(target) << "previous";
    Ref<YJZipArchive> archive = YJZipArchive::initWithPath_error(zipString(target), nullptr);
    ASSERT_TRUE(archive->appendEntryNamed_fileType_contents_date_error(NS("m"), NSFileTypeRegular, zipBytes("m"), nullptr,
                                                                       nullptr));
    ASSERT_TRUE(archive->closeForMovingElsewhere(nullptr));
    Ref<YJUnzipArchive> reopened = reopen("moving.zip");
    EXPECT_EQ(listing(reopened), (std::vector<std::string>{"m file 8"}));
    EXPECT_EQ(text(reopened->dataForEntry_error(reopened->entryNamed(NS("m")), nullptr)), "m");
    // The old file was replaced and the temporary is gone, just as with a plain close.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.root()), fs::directory_iterator()), 1);
    // This way of closing also works only once.
    EXPECT_FALSE(archive->closeForMovingElsewhere(nullptr));
}

TEST_F(YJZipArchiveTest, AnArchiveLetGoUnclosedIsClosedInPlace) {
    {
        // The block's end drops the only reference, and the destructor then closes the archive and
        // puts it in place.
        Ref<YJZipArchive> archive = YJZipArchive::initWithPath_error(zipString(folder.path("dropped.zip")), nullptr);
        ASSERT_TRUE(archive->appendEntryNamed_fileType_contents_date_error(NS("kept"), NSFileTypeRegular, zipBytes("k"),
                                                                           nullptr, nullptr));
    }
    EXPECT_EQ(listing(reopen("dropped.zip")), (std::vector<std::string>{"kept file 8"}));
}

TEST_F(YJZipArchiveTest, DatesAreTheWritingTimeOrTheMembersInLocalTime) {
    // Fixing the clock gives the entry written without a date a known time to compare with.
    VirtualClock clock(800000000);  // 2026-05-09 06:13:20 UTC
    // Zip's DOS time field counts in steps of two seconds. This time and the clock's both fall on
    // even seconds, 20:26:40 and 06:13:20 UTC, so they come back exactly.
    auto when = NSDate::dateWithTimeIntervalSinceReferenceDate(700000000);
    auto early = NSDate::dateWithTimeIntervalSinceReferenceDate(-1000000000);  // 1969
    Ref<YJZipArchive> archive = YJZipArchive::initWithPath_error(zipString(folder.path("dates.zip")), nullptr);
    // The pairs hold bare date pointers, which the references above keep alive during the loop.
    // The prefix is null here, where other tests pass an empty string; both leave the name as it
    // is.
    for (auto [name, date] : {std::pair<const char*, NSDate*>{"now", nullptr}, {"given", when.get()}, {"early", early.get()}})
        ASSERT_TRUE(YJZipFileMember::initWithName_date_contents(NSString::stringWithUTF8String(name), date, zipBytes("x"))
                        ->appendToZipArchive_fileNamePrefix_error(archive, nullptr, nullptr));
    ASSERT_TRUE(archive->close(nullptr));
    Ref<YJUnzipArchive> read = reopen("dates.zip");
    EXPECT_EQ(read->entryNamed(NS("now"))->date()->timeIntervalSinceReferenceDate(), 800000000);
    EXPECT_EQ(read->entryNamed(NS("given"))->date()->timeIntervalSinceReferenceDate(), 700000000);
    // DOS dates begin in 1980, so the 1969 date is expected to come back as the first day of that
    // year. The parts are taken in the current calendar because the entry holds local time; read
    // in UTC, the day could differ.
    Ref<NSDateComponents> parts = NSCalendar::currentCalendar()->components_fromDate(
        NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay, read->entryNamed(NS("early"))->date());
    EXPECT_EQ(parts->year(), 1980);
    EXPECT_EQ(parts->month(), 1);
    EXPECT_EQ(parts->day(), 1);
}

TEST_F(YJZipArchiveTest, MembersFromDiskAndWrappers) {
    fs::create_directories(folder.path("tree/sub"));
    std::ofstream(folder.path("tree/sub/file.txt")) << "on disk";
    // The target is relative to the link's folder, and the archive must keep this text instead of
    // following it.
    fs::create_symlink("sub/file.txt", folder.path("tree/link"));
    Ref<NSArray> paths = NSArray::arrayWithObject(zipString(folder.path("tree")));
    ASSERT_TRUE(YJZipArchive::createZipFile_fromFilesAtPaths_error(zipString(folder.path("disk.zip")), paths, nullptr));
    Ref<YJUnzipArchive> disk = reopen("disk.zip");
    // The top entry is named after the last path component. Children come in name order, "link"
    // before "sub", although "sub" was created first, so the listing does not hang on the order
    // the disk gives.
    EXPECT_EQ(listing(disk), (std::vector<std::string>{"tree/ dir 8", "tree/link link 8", "tree/sub/ dir 8",
                                                       "tree/sub/file.txt file 8"}));
    EXPECT_EQ(text(disk->dataForEntry_error(disk->entryNamed(NS("tree/link")), nullptr)), "sub/file.txt");

    // "b.txt" is given first but is expected after "a-link", as wrapper children are written in
    // name order too.
    auto children = NSDictionary::dictionaryWithPairs(
        {{NS("b.txt"), NSFileWrapper::initRegularFileWithContents(zipBytes("b"))},
         {NS("a-link"), NSFileWrapper::initSymbolicLinkWithDestinationURL(NSURL::fileURLWithPath(NS("/target")))}});
    Ref<NSFileWrapper> package = NSFileWrapper::initDirectoryWithFileWrappers(children);
    package->setPreferredFilename(NS("Package.vornx"));
    // The wrapper has no file on disk, so its preferred filename becomes the top folder's name.
    ASSERT_TRUE(YJZipArchive::createZipFile_fromFileWrappers_error(zipString(folder.path("wrapped.zip")),
                                                                  NSArray::arrayWithObject(package), nullptr));
    EXPECT_EQ(listing(reopen("wrapped.zip")),
              (std::vector<std::string>{"Package.vornx/ dir 8", "Package.vornx/a-link link 8",
                                        "Package.vornx/b.txt file 8"}));

    // The way back from a member to a wrapper keeps the name as the preferred filename, and the
    // contents.
    Ref<NSFileWrapper> back = YJZipFileMember::initWithName_date_contents(NS("n"), nullptr, zipBytes("c"))
                                  ->fileWrapperRepresentation();
    EXPECT_TRUE(back->isRegularFile());
    EXPECT_EQ(back->preferredFilename()->UTF8String(), "n");
    EXPECT_EQ(text(back->regularFileContents()), "c");
}

TEST_F(YJZipArchiveTest, AMemberThatCannotBeReadFailsTheArchive) {
    std::string target = folder.path("out.zip");
    std::ofstream(target) << "previous";
    std::ofstream(folder.path("good.txt")) << "good";
    // A regular file whose contents cannot be read.
    Ref<NSArray> paths = NSArray::arrayWithObjects({zipString(folder.path("good.txt")), NS("/proc/self/mem")});
    Ref<NSError> error;
    // "good.txt" comes first and can be written, so the failure strikes an archive already begun,
    // which must be given up whole.
    EXPECT_FALSE(YJZipArchive::createZipFile_fromFilesAtPaths_error(zipString(target), paths, &error));
    ASSERT_TRUE(error);
    // The reading error reaches the caller in its own domain and is not turned into a zip error.
    EXPECT_EQ(error->domain()->UTF8String(), "NSCocoaErrorDomain");
    EXPECT_EQ(readWholeFile(target), "previous");
    // Only "out.zip" and "good.txt" remain, so the unfinished temporary was removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.root()), fs::directory_iterator()), 2);

    std::ofstream(folder.path("vanishing.txt")) << "soon gone";
    // The member is made while the file exists and the file is removed before the append, so the
    // error must surface when the contents are needed.
    auto member = YJZipFileMember::initWithName_date_mappedFilePath(NS("v"), nullptr, zipString(folder.path("vanishing.txt")));
    fs::remove(folder.path("vanishing.txt"));
    Ref<YJZipArchive> archive = YJZipArchive::initWithPath_error(zipString(folder.path("v.zip")), nullptr);
    error = nullptr;
    EXPECT_FALSE(member->appendToZipArchive_fileNamePrefix_error(archive, NS(""), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileReadNoSuchFileError);
}

}  // namespace
