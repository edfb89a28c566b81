/*
 * Exercises the local file manager on real files in a temporary folder. Tests obtain the manager
 * through the factory that picks a class by URL scheme, so that choice is exercised along the way.
 * Files are mostly prepared and checked with the standard library rather than the manager, so a
 * fault in the manager cannot hide itself. The cases cover the choice of manager, records,
 * listings, reads and writes, moves, deletes, escaped addresses and the numbering of free names.
 */
#include "file-store/TQSFileFileManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "file-store/TQSErrors.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

// Makes the missing parent folders first, so a test can write "tree/a/b" in one call. The stream
// is a temporary that closes at the end of its statement, so the contents are written out on
// return.
void writeFile(const std::string& path, const std::string& contents) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty contents also
// proves that the file is there.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Takes the address as already escaped, which lets a test pass an escape such as "%2F" through
// unchanged.
Ref<NSURL> url(const std::string& text) { return NSURL::URLWithString(NSString::stringWithUTF8String(text)); }

class TQSFileFileManagerTest : public ::testing::Test {
protected:
    Ref<TQSFileManager> manager() {
        Ref<NSError> error;
        Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(folder.url(""), &error);
        // A fatal assertion cannot be used in a function that returns a value, so a failure is
        // recorded here and a null manager is still returned.
        EXPECT_TRUE(manager) << (error ? error->description()->UTF8String() : "");
        return manager;
    }

    // Keeps the order of the listing, so comparisons check the order as well as the names.
    std::vector<std::string> names(NSArray* records) {
        std::vector<std::string> list;
        for (const id& record : *records)
            list.push_back(cast<TQSFileInfo>(record.get())->name()->UTF8String());
        return list;
    }

    // The test framework builds a new fixture for each test, so each one gets its own folder
    // object.
    vorn_test::TemporaryFolder folder{"file-manager"};
};

TEST_F(TQSFileFileManagerTest, TheSchemeChoosesTheManagerExactly) {
    // Code 0 stands for success. The upper-case schemes are refused because schemes are matched
    // exactly, with the same error as an unsupported one. "file:relative/folder" does find its
    // manager class, which then refuses the path with a different error.
    struct Case {
        const char* url;
        NSInteger code;
    } cases[] = {{"ftp://h/d/", TQSNoFileManagerForSchemeError},
                 {"HTTP://h/d/", TQSNoFileManagerForSchemeError},
                 {"FILE:///tmp/", TQSNoFileManagerForSchemeError},
                 {"file:relative/folder", TQSUnusableBaseURLError},
                 {"file:///tmp/", 0}};
    for (const Case& c : cases) {
        Ref<NSError> error;
        Ref<TQSFileManager> made = TQSFileManager::fileManagerWithBaseURL_error(url(c.url), &error);
        if (c.code == 0) {
            ASSERT_TRUE(made) << c.url;
            EXPECT_TRUE(cast<TQSFileFileManager>(made.get()));
            // The base URL must come back exactly as it was given.
            EXPECT_EQ(made->baseURL()->absoluteString()->UTF8String(), c.url);
            continue;
        }
        EXPECT_FALSE(made) << c.url;
        ASSERT_TRUE(error) << c.url;
        EXPECT_EQ(error->domain()->UTF8String(), TQSErrorDomain->UTF8String());
        EXPECT_EQ(error->code(), c.code) << c.url;
    }
    EXPECT_EQ(TQSFileManager::fileManagerClassForURLScheme(NS("file")), TQSFileFileManager::classObject());
    EXPECT_FALSE(TQSFileFileManager::shouldHaveHostInURL());
}

TEST_F(TQSFileFileManagerTest, RecordsDescribeFilesFoldersLinksAndMissingItems) {
    writeFile(folder.path("a.txt"), "hello");
    fs::create_directory(folder.path("sub"));
    // The link's target is the three-letter relative text "sub", which is the size expected of the
    // link below.
    fs::create_symlink("sub", folder.path("link"));
    Ref<TQSFileManager> files = manager();

    Ref<NSError> error;
    // A missing item yields a usable record, with no size or date, and leaves the error untouched.
    Ref<TQSFileInfo> missing = files->fileInfoAtURL_error(folder.url("none.txt"), &error);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->exists());
    EXPECT_EQ(missing->size(), 0);
    EXPECT_EQ(missing->lastModifiedDate(), nullptr);
    EXPECT_EQ(error, nullptr);

    Ref<TQSFileInfo> file = files->fileInfoAtURL_error(folder.url("a.txt"), nullptr);
    EXPECT_TRUE(file->exists());
    EXPECT_FALSE(file->isDirectory());
    EXPECT_EQ(file->size(), 5);
    EXPECT_TRUE(file->lastModifiedDate());
    EXPECT_EQ(file->name()->UTF8String(), "a.txt");

    Ref<TQSFileInfo> sub = files->fileInfoAtURL_error(folder.url("sub"), nullptr);
    EXPECT_TRUE(sub->isDirectory());
    EXPECT_EQ(sub->size(), 0);
    // The lookup URL had no trailing slash; the record adds one because the item proved to be a
    // folder.
    EXPECT_TRUE(sub->originalURL()->absoluteString()->hasSuffix(NS("/sub/")));

    Ref<TQSFileInfo> link = files->fileInfoAtURL_error(folder.url("link"), nullptr);
    EXPECT_TRUE(link->exists());
    // If the link were followed it would be a folder of size 0. Not a folder, with size 3, shows
    // that the link itself was examined.
    EXPECT_FALSE(link->isDirectory());
    EXPECT_EQ(link->size(), 3);
}

TEST_F(TQSFileFileManagerTest, ListingsFilterHiddenNamesExtensionsAndDepth) {
    // "._resource.zip" appears in none of the expected lists, even where hidden files are wanted.
    // "b.ZIP" checks that the extension matches in either case.
    for (const char* name : {"b.ZIP", "a.zip", ".hidden.zip", "._resource.zip", "notes.txt", "sub/inner.zip",
                             ".secret/deep.zip"})
        writeFile(folder.path(name), "x");
    Ref<TQSFileManager> files = manager();

    // Option 1 keeps to the folder itself, 4 leaves out hidden entries, 5 does both and 0 neither.
    // Deep results follow the order of their relative paths, so "deep.zip", found under ".secret",
    // comes before "a.zip". With option 4 it disappears although its own name has no leading dot.
    struct Case {
        NSString* extension;
        NSUInteger options;
        std::vector<std::string> expected;
    } cases[] = {
        {NS("zip"), 1, {".hidden.zip", "a.zip", "b.ZIP"}},
        {NS("zip"), 5, {"a.zip", "b.ZIP"}},
        {nullptr, 5, {"a.zip", "b.ZIP", "notes.txt", "sub"}},
        {NS("zip"), 0, {".hidden.zip", "deep.zip", "a.zip", "b.ZIP", "inner.zip"}},
        {NS("zip"), 4, {"a.zip", "b.ZIP", "inner.zip"}},
    };
    for (const Case& c : cases) {
        Ref<NSError> error;
        Ref<NSArray> records = files->directoryContentsAtURL_havingExtension_options_error(folder.url(""), c.extension,
                                                                                         c.options, &error);
        ASSERT_TRUE(records) << c.options;
        EXPECT_EQ(names(records), c.expected) << "options " << c.options;
    }
    Ref<NSArray> all = files->directoryContentsAtURL_collectingRedirects_options_error(folder.url(""),
                                                                                      NSMutableArray::array(), 1, nullptr);
    // Seven items lie directly in the folder, and all but "._resource.zip" are listed, the hidden
    // file and the hidden folder included.
    EXPECT_EQ(all->count(), 6u);
}

// Listed records make their URLs only when asked; they must be the URLs a lookup of the same item gives.
TEST_F(TQSFileFileManagerTest, ListedRecordsHaveTheURLsOfTheirLookups) {
    writeFile(folder.path("plain.zip"), "x");
    // The name on disk holds a literal "%25". Its URL must escape that percent sign again, or
    // decoding would turn it into a plain "%" and name another file.
    writeFile(folder.path("with space%25 and \u00e9.zip"), "xy");
    // An unescaped "#" would begin a fragment and cut the path short at "folder ".
    fs::create_directory(folder.path("folder #1"));
    Ref<TQSFileManager> files = manager();

    Ref<NSArray> records = files->directoryContentsAtURL_havingExtension_options_error(folder.url(""), nullptr, 5, nullptr);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->count(), 3u);
    for (const id& object : *records) {
        auto* listed = cast<TQSFileInfo>(object.get());
        // The lookup goes through the listed record's own URL, so the name makes a full round
        // trip. A wrongly escaped URL would find nothing, and the missing record would differ in
        // size from the files, which hold one and two bytes, or in kind from the folder.
        Ref<TQSFileInfo> looked = files->fileInfoAtURL_error(listed->originalURL(), nullptr);
        EXPECT_TRUE(listed->originalURL()->isEqual(looked->originalURL())) << listed->originalURL()->absoluteString()->UTF8String();
        EXPECT_TRUE(listed->name()->isEqualToString(looked->name())) << listed->name()->UTF8String();
        EXPECT_EQ(listed->isDirectory(), looked->isDirectory());
        EXPECT_EQ(listed->size(), looked->size());
        EXPECT_EQ(listed->compareByURLPath(looked), NSOrderedSame);
    }
}

TEST_F(TQSFileFileManagerTest, AMissingFolderIsErrorSixAndAFileKeepsThePlatformError) {
    writeFile(folder.path("plain"), "x");
    Ref<TQSFileManager> files = manager();

    Ref<NSError> error;
    EXPECT_FALSE(files->directoryContentsAtURL_havingExtension_error(folder.url("absent"), nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), TQSNoSuchFolderError);
    EXPECT_EQ(error->localizedDescription()->UTF8String(), "Unable to read document.");
    // The file-store error must still carry the platform's error, so the original cause is not
    // lost.
    auto* underlying = cast<NSError>(error->userInfo()->objectForKey(NSUnderlyingErrorKey));
    ASSERT_TRUE(underlying);
    EXPECT_EQ(underlying->code(), NSFileReadNoSuchFileError);

    error = nullptr;
    // A plain file is there but cannot be listed. That is not a missing folder, so the platform's
    // error comes through unchanged and is not turned into error 6.
    EXPECT_FALSE(files->directoryContentsAtURL_havingExtension_error(folder.url("plain"), nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain()->UTF8String(), "NSCocoaErrorDomain");
    EXPECT_EQ(error->code(), NSFileReadUnknownError);
}

TEST_F(TQSFileFileManagerTest, ReadsWritesAndMakesFolders) {
    Ref<TQSFileManager> files = manager();
    auto data = NSData::dataWithBytes_length("contents", 8);
    // Both ways of writing must leave the same bytes and return the URL they were given.
    for (bool atomically : {false, true}) {
        Ref<NSURL> target = folder.url(atomically ? "atomic.bin" : "plain.bin");
        EXPECT_EQ(files->writeData_toURL_atomically_error(data, target, atomically, nullptr), target);
        Ref<NSData> read = files->dataWithContentsOfURL_error(target, nullptr);
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->isEqualToData(data));
    }
    Ref<NSError> error;
    // A failed read passes the platform's error on as it is, unlike a failed listing of a missing
    // folder.
    EXPECT_FALSE(files->dataWithContentsOfURL_error(folder.url("absent"), &error));
    EXPECT_EQ(error->code(), NSFileReadNoSuchFileError);

    error = nullptr;
    EXPECT_FALSE(files->createDirectoryAtURL_attributes_error(folder.url("missing/child"), nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), TQSMissingParentFolderError);
    // The refusal must come before anything is made: neither the child nor its missing parent may
    // appear.
    EXPECT_FALSE(fs::exists(folder.path("missing")));

    auto mode = NSDictionary::dictionaryWithObject_forKey(NSNumber::numberWithInt(0700), NSFilePosixPermissions);
    EXPECT_TRUE(files->createDirectoryAtURL_attributes_error(folder.url("made"), mode, nullptr));
    struct stat status;
    ASSERT_EQ(stat(folder.path("made").c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also holds, leaving the permissions to
    // compare.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(TQSFileFileManagerTest, MovesNeverReplaceAndDeletesTakeWholeFolders) {
    writeFile(folder.path("one"), "1");
    writeFile(folder.path("two"), "2");
    writeFile(folder.path("tree/a/b"), "b");
    Ref<TQSFileManager> files = manager();

    Ref<NSError> error;
    // The destination is taken, so the move must fail and leave both files with their old
    // contents.
    EXPECT_FALSE(files->moveURL_toURL_error(folder.url("one"), folder.url("two"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), TQSMoveError);
    EXPECT_EQ(readFile(folder.path("one")), "1");
    EXPECT_EQ(readFile(folder.path("two")), "2");

    EXPECT_TRUE(files->moveURL_toURL_error(folder.url("one"), folder.url("three"), nullptr));
    EXPECT_EQ(readFile(folder.path("three")), "1");

    EXPECT_TRUE(files->deleteURL_error(folder.url("tree"), nullptr));
    EXPECT_FALSE(fs::exists(folder.path("tree")));
    error = nullptr;
    // The first call removed the tree, so deleting it again is an error and not a silent success.
    EXPECT_FALSE(files->deleteURL_error(folder.url("tree"), &error));
    EXPECT_EQ(error->code(), TQSDeleteError);
}

TEST_F(TQSFileFileManagerTest, MovesAcrossFileSystemsCopyThenRemove) {
    // /dev/shm is a memory file system, apart from the temporary directory's disk.
    vorn_test::TemporaryFolder memory("/dev/shm/file-manager");
    // A move inside one file system could be a plain rename, so the two folders must at least not
    // share a parent.
    ASSERT_NE(fs::path(memory.root()).parent_path(), fs::path(folder.root()).parent_path());
    writeFile(memory.path("tree/a/b.txt"), "deep");
    // The link's target is relative. Copying must keep that text and not replace the link with the
    // file it leads to.
    fs::create_symlink("a/b.txt", memory.path("tree/link"));
    writeFile(folder.path("taken"), "kept");
    Ref<TQSFileManager> files = manager();

    Ref<NSURL> source = NSURL::fileURLWithPath(NSString::stringWithUTF8String(memory.path("tree")));
    Ref<NSError> error;
    // A refused move must leave the whole source tree in place, even though moving here involves a
    // copy.
    EXPECT_FALSE(files->moveURL_toURL_error(source, folder.url("taken"), &error));
    EXPECT_EQ(readFile(folder.path("taken")), "kept");
    EXPECT_TRUE(fs::exists(memory.path("tree/a/b.txt")));

    ASSERT_TRUE(files->moveURL_toURL_error(source, folder.url("moved"), nullptr));
    EXPECT_EQ(readFile(folder.path("moved/a/b.txt")), "deep");
    EXPECT_EQ(fs::read_symlink(folder.path("moved/link")), "a/b.txt");
    EXPECT_FALSE(fs::exists(memory.path("tree")));
    // No entry whose name starts with ".move" may be left beside the moved folder after a success.
    for (const auto& entry : fs::directory_iterator(folder.root()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".move")) << entry.path();
}

TEST_F(TQSFileFileManagerTest, AnEscapedSlashNeverReachesALocalPath) {
    // With the folder "a" in place, a decoded "a/b" would be a writable path, so the write below
    // would succeed if the escape were let through.
    fs::create_directory(folder.path("a"));
    Ref<TQSFileManager> files = manager();
    Ref<NSURL> sneaky = url(folder.url("")->absoluteString()->UTF8String() + "a%2Fb");

    Ref<NSError> error;
    EXPECT_FALSE(files->writeData_toURL_atomically_error(NSData::data(), sneaky, false, &error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(fs::exists(folder.path("a/b")));
    // A lookup reports the same address as a record that does not exist, not as a null result.
    EXPECT_FALSE(files->fileInfoAtURL_error(sneaky, nullptr)->exists());
}

TEST_F(TQSFileFileManagerTest, AvailableURLNumbersCopiesFromTwo) {
    Ref<TQSFileManager> files = manager();
    // Gives the last path component of the free URL, or a marker text when there is none.
    auto nameOf = [&](const char* wished) {
        Ref<NSURL> found = files->availableURL(folder.url(wished));
        return found ? std::string(fs::path(found->path()->UTF8String()).filename()) : std::string("(null)");
    };
    EXPECT_EQ(nameOf("Report.txt"), "Report.txt");
    writeFile(folder.path("Report.txt"), "");
    // The number goes before the extension and starts at 2, the first file counting as copy one.
    EXPECT_EQ(nameOf("Report.txt"), "Report 2.txt");
    writeFile(folder.path("Report 3.txt"), "");
    // Counting goes on from the number already in the name. "Report 2.txt" is still free here, yet
    // it is not chosen.
    EXPECT_EQ(nameOf("Report 3.txt"), "Report 4.txt");
    writeFile(folder.path("Plan"), "");
    EXPECT_EQ(nameOf("Plan"), "Plan 2");
    writeFile(folder.path("a:b c.txt"), "");
    Ref<NSURL> escaped = files->availableURL(folder.url("a:b c.txt"));
    // The new name is escaped when it is put back into the URL: ":" becomes "%3A" and each space
    // "%20", including the one added before the number.
    EXPECT_TRUE(escaped->absoluteString()->hasSuffix(NS("/a%3Ab%20c%202.txt")));
}

}  // namespace
