/*
 * Writes small archives with YJZipArchive, sometimes edits their bytes on disk, and checks what
 * YJUnzipArchive makes of them. The fixture's write and open carry the tests: write closes the
 * archive before it answers the path, since the file reaches that path on close, and open lists
 * the entries that the reads then use. The tests cover files that do not open, reads larger and
 * smaller than the reader's window, damaged data, false sizes, temporary copies with their cap and
 * refused names, and the one-call read by name. Copies land in the system's temporary directory,
 * outside the fixture's folder, so the tests remove them themselves.
 */
#include "file-store/Zip/YJUnzipArchive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "file-store/Zip/YJUnzipEntry.h"
#include "file-store/Zip/YJZipArchive.h"
#include "file-store/Zip/YJZipErrors.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

Ref<NSString> string(const std::string& text) { return NSString::stringWithUTF8String(text); }

Ref<NSData> bytes(const std::string& text) {
    return NSData::dataWithBytes_length(text.data(), NSUIntegerFromSize(text.size()));
}

// Binary mode and stream iterators take the bytes as they are, zeros and newlines included. A file
// that does not open gives an empty string, which then fails the comparison in the test.
std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Replaces the whole file. The stream is a temporary, so it is flushed and closed at the end of
// the statement and the archive can be opened right after.
void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

// Overwrites four bytes in place, lowest first: 0xFFFFFFF0 becomes F0 FF FF FF. The string must
// already hold offset + 4 bytes, as nothing here extends it.
void putLittleEndian32(std::string& archive, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        archive[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// An empty string stands for no error or no suggestion, so this can be streamed into a failure
// message without a check.
std::string suggestion(NSError* error) {
    return error && error->localizedRecoverySuggestion() ? error->localizedRecoverySuggestion()->UTF8String() : "";
}

// Gives each test a temporary folder of its own, so archive names may repeat between tests.
class YJUnzipArchiveTest : public ::testing::Test {
protected:
    // An archive of the named entries, each holding the given text.
    std::string write(const std::string& name, std::vector<std::pair<std::string, std::string>> entries) {
        std::string path = folder.path(name);
        Ref<YJZipArchive> archive = YJZipArchive::initWithPath_error(string(path), nullptr);
        EXPECT_TRUE(archive);
        for (const auto& [entryName, contents] : entries) {
            // The trailing slash decides the type, so a test makes a folder entry by naming it
            // "Doc.vornx/" with empty contents.
            NSString* type = entryName.ends_with("/") ? NSFileTypeDirectory : NSFileTypeRegular;
            EXPECT_TRUE(archive->appendEntryNamed_fileType_contents_date_error(string(entryName), type, bytes(contents),
                                                                               nullptr, nullptr));
        }
        // Until this succeeds the archive exists under a temporary name only, and nothing new is
        // found at the path.
        EXPECT_TRUE(archive->close(nullptr));
        return path;
    }

    Ref<YJUnzipArchive> open(const std::string& path, Ref<NSError>* error = nullptr) {
        return YJUnzipArchive::initWithPath_error(string(path), error);
    }

    vorn_test::TemporaryFolder folder{"unzip-archive"};
};

TEST_F(YJUnzipArchiveTest, ArchivesThatDoNotOpen) {
    writeFile(folder.path("text.zip"), "not a zip archive at all");
    // An end-of-directory record and nothing else: a valid archive without entries. minizip does
    // not find the record at the very start of a file; behind a stub it finds it and no entry.
    std::string endOfDirectory = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    // The record is 4 signature bytes and 18 zeros, 22 in all, so its entry count and directory
    // offset are zero. Here it starts at offset 0, in the next file at offset 7, behind the stub
    // line.
    writeFile(folder.path("empty.zip"), endOfDirectory);
    writeFile(folder.path("stub-empty.zip"), "#!stub\n" + endOfDirectory);
    // A null suggestion means that the text is not compared, only the domain and the code.
    struct Case {
        const char* name;
        NSInteger code;
        const char* suggestion;
    } cases[] = {
        {"absent.zip", YJUnzipOpenError, nullptr},
        {"text.zip", YJUnzipOpenError, nullptr},
        {"empty.zip", YJUnzipOpenError, nullptr},
        {"stub-empty.zip", YJUnzipReadError, "The zip library function unzGetCurrentFileInfo returned -103"},
    };
    for (const Case& c : cases) {
        Ref<NSError> error;
        EXPECT_FALSE(open(folder.path(c.name), &error)) << c.name;
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->domain()->UTF8String(), YJUnzipErrorDomain->UTF8String());
        EXPECT_EQ(error->code(), c.code) << c.name;
        if (c.suggestion)
            EXPECT_EQ(suggestion(error), c.suggestion);
    }
}

// Entries around and beyond the few kilobytes the reader holds at once: headers that straddle its
// edge, reads larger than it, and the directory at the end of a large file.
TEST_F(YJUnzipArchiveTest, LargeArchivesReadWholeAcrossTheReadersWindow) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    uint64_t state = 88172645463325252ull;
    // Xorshift noise hardly deflates, which keeps the stored data about as long as the contents.
    // Repetitive text would shrink to a few bytes and never leave the window.
    auto noise = [&](size_t length) {
        std::string text(length, '\0');
        for (char& byte : text) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            byte = static_cast<char>(state);
        }
        return text;
    };
    // The lengths lie on both sides of the 8192-byte window and one equals it. Together they are
    // 321,745 bytes.
    std::vector<std::pair<std::string, std::string>> entries;
    for (size_t length : {5000, 40000, 200000, 17, 8192, 3000, 65536})
        entries.emplace_back("data/f" + std::to_string(entries.size()) + ".bin", noise(length));
    std::string path = write("large.zip", entries);
    // Guards the test's own premise: if the contents had compressed well, the file would stay
    // below 196,608 bytes and the reads would prove little.
    ASSERT_GT(fs::file_size(path), 3 * 65536u);

    Ref<NSError> error;
    Ref<YJUnzipArchive> archive = open(path, &error);
    ASSERT_TRUE(archive) << suggestion(error);
    ASSERT_EQ(archive->entries()->count(), entries.size());
    // From the last to the first, so that every read moves the window back.
    for (size_t index = entries.size(); index-- > 0;) {
        // Entries are listed in directory order, which is the order they were written in, so one
        // index serves both lists.
        auto* entry = static_cast<YJUnzipEntry*>(archive->entries()->objectAtIndex(NSUIntegerFromSize(index)));
        Ref<NSData> data = archive->dataForEntry_error(entry, &error);
        ASSERT_TRUE(data) << entries[index].first << ": " << suggestion(error);
        EXPECT_TRUE(data->view() == entries[index].second) << entries[index].first;
        // A raw read skips inflating, so its length must be the compressed size the directory
        // gives and not the length of the noise.
        Ref<NSData> raw = archive->dataForEntry_raw_error(entry, true, &error);
        ASSERT_TRUE(raw) << entries[index].first;
        EXPECT_EQ(raw->length(), entry->compressedSize()) << entries[index].first;
    }
}

TEST_F(YJUnzipArchiveTest, DamagedDataFailsItsReadAndLeavesTheRestReadable) {
    // Every seventh byte is replaced by a varying letter, so that the deflated data is longer than
    // that of a plain run of one letter and has room for the damage below.
    std::string contents(4000, 'a');
    for (size_t i = 0; i < contents.size(); i += 7)
        contents[i] = static_cast<char>('a' + i % 26);
    std::string path = write("damaged.zip", {{"first", contents}, {"second", "fine"}});
    // The damage goes to byte 30 + 5 + 40 = 75, the 41st byte of the first entry's data, "first"
    // being five characters. Headers and directory stay whole.
    std::string archive = readFile(path);
    // The first entry's deflated data starts after its 30-byte local header and its name.
    archive[30 + 5 + 40] ^= 0x55;
    writeFile(path, archive);

    // Opening lists the directory without inflating anything, so the damage shows up only when the
    // entry is read.
    Ref<YJUnzipArchive> read = open(path);
    ASSERT_TRUE(read);
    Ref<NSError> error;
    EXPECT_FALSE(read->dataForEntry_error(read->entryNamed(NS("first")), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), YJUnzipReadError);
    EXPECT_EQ(error->localizedDescription()->UTF8String(), "Unable to read zip data.");
    // The same archive object is used again after the failure, because a failed read must not
    // spoil later ones.
    Ref<NSData> second = read->dataForEntry_error(read->entryNamed(NS("second")), nullptr);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->view(), "fine");
}

TEST_F(YJUnzipArchiveTest, ADeclaredSizeBeyondTheDataFailsWithoutAllocatingIt) {
    std::string path = write("claims.zip", {{"bomb", std::string(100, 'x')}});
    std::string archive = readFile(path);
    // Finds the signature of the first central-directory record. With one entry of repeated text
    // it is the only one, and the offset patched below counts from it.
    size_t central = archive.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    // Both copies of the uncompressed size are changed to the same value, so the two headers still
    // agree and the claim itself is what the read has to refuse. 0xFFFFFFF0 also stays below
    // 0xFFFFFFFF, which zip64 reserves as a marker.
    putLittleEndian32(archive, 22, 0xFFFFFFF0u);           // local header
    putLittleEndian32(archive, central + 24, 0xFFFFFFF0u); // central directory
    writeFile(path, archive);

    Ref<YJUnzipArchive> read = open(path);
    ASSERT_TRUE(read);
    // The entry reports the declared size as it stands, 4,294,967,280 for 100 bytes of text. The
    // refusal comes with the read.
    EXPECT_EQ(cast<YJUnzipEntry>(read->entries()->firstObject())->uncompressedSize(), 0xFFFFFFF0u);
    Ref<NSError> error;
    EXPECT_FALSE(read->dataForEntry_error(read->entryNamed(NS("bomb")), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), YJUnzipReadError);
    // The compressed size was not touched, so the stored bytes can still be handed over raw.
    EXPECT_TRUE(read->dataForEntry_raw_error(read->entryNamed(NS("bomb")), true, nullptr));
}

TEST_F(YJUnzipArchiveTest, ATemporaryCopyTakesTheItemAndNothingBesideIt) {
    // The last two names begin with "Doc.vornx" but not with "Doc.vornx/", so a match on the bare
    // prefix would wrongly take them.
    std::string path = write("package.zip", {{"Doc.vornx/", ""},
                                             {"Doc.vornx/contents.xml", "<xml/>"},
                                             {"Doc.vornx/data/id/file.bin", "attached"},
                                             {"Doc.vornx-other/stray.txt", "not mine"},
                                             {"Doc.vornx.zip", "not mine either"}});
    Ref<YJUnzipArchive> archive = open(path);
    ASSERT_TRUE(archive);
    Ref<NSError> error;
    Ref<NSURL> copy = archive->URLByWritingTemporaryCopyOfTopLevelEntryNamed_error(NS("Doc.vornx"), &error);
    ASSERT_TRUE(copy) << (error ? error->description()->UTF8String() : "");
    fs::path item = copy->path()->UTF8String();
    fs::path temporaryFolder = item.parent_path();
    // The private folder is named after the item without its extension.
    EXPECT_TRUE(temporaryFolder.filename().string().starts_with("Doc_temp"));
    EXPECT_EQ(readFile(item / "contents.xml"), "<xml/>");
    // No folder entries stand for data/ and data/id/: they are made on the way.
    EXPECT_EQ(readFile(item / "data/id/file.bin"), "attached");
    // Exactly one thing lies in the private folder, the item, so neither neighbour was copied
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(temporaryFolder), fs::directory_iterator()), 1);
    fs::remove_all(temporaryFolder);

    // A name without entries is no error: the answer is a URL inside a new folder, with nothing at
    // it. Callers have to check that the item exists.
    Ref<NSURL> nothing = archive->URLByWritingTemporaryCopyOfTopLevelEntryNamed_error(NS("Absent.vornx"), nullptr);
    ASSERT_TRUE(nothing);
    fs::path absent = nothing->path()->UTF8String();
    EXPECT_FALSE(fs::exists(absent));
    EXPECT_TRUE(fs::is_directory(absent.parent_path()));
    fs::remove_all(absent.parent_path());
}

// A copy on disk is held to the cap a read into memory has: an entry the read refuses is not
// written either, and one the read takes is written whole.
TEST_F(YJUnzipArchiveTest, ATemporaryCopyHoldsEachEntryToTheCapOfARead) {
    std::string large(5000, 'x');
    std::string path = write("capped.zip", {{"Capped/small.txt", "small"}, {"Capped/large.txt", large}});
    Ref<YJUnzipArchive> archive = open(path);
    ASSERT_TRUE(archive);
    // A cap of 5000 equals the length of the large entry and must pass, while 4999 is one byte
    // short and must fail. This pins the limit as inclusive.
    for (uint64_t cap : {uint64_t(5000), uint64_t(4999)}) {
        SCOPED_TRACE(cap);
        bool fits = cap >= large.size();
        Ref<NSError> readError;
        // The read into memory is the yardstick: for either cap the copy below must succeed or
        // fail along with it.
        EXPECT_EQ(bool(archive->dataForEntry_raw_maximumLength_error(archive->entryNamed(NS("Capped/large.txt")), false,
                                                                     cap, &readError)),
                  fits);
        Ref<NSError> error;
        Ref<NSURL> copy = archive->URLByWritingTemporaryCopyOfTopLevelEntryNamed_maximumLength_error(NS("Capped"), cap, &error);
        EXPECT_EQ(bool(copy), fits);
        if (copy) {
            fs::path item = copy->path()->UTF8String();
            EXPECT_EQ(readFile(item / "large.txt"), large);
            fs::remove_all(item.parent_path());
            continue;
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), YJUnzipReadError);
        EXPECT_EQ(error->code(), readError->code());
        // The suggestion has to name the cap that was passed in, not the default one.
        EXPECT_NE(suggestion(error).find("more than the 4999 bytes"), std::string::npos) << suggestion(error);
    }
    // A failed copy leaves its private folder, with what it wrote before the refusal.
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        if (entry.path().filename().string().starts_with("Capped_temp-"))
            fs::remove_all(entry.path());
}

TEST_F(YJUnzipArchiveTest, NamesThatWouldLeaveTheFolderAreRefused) {
    // The entry is the name stored in the archive, the item is the name asked for. In the last
    // case the entry is harmless and the item itself climbs out of the folder.
    struct Case {
        const char* entry;
        const char* item;
    } cases[] = {
        {"Doc/../../escaped.txt", "Doc"},
        {"Doc/..", "Doc"},
        {"/Doc/absolute.txt", "/Doc"},
        {"Doc\\..\\..\\windows.txt", "Doc\\..\\..\\windows.txt"},
        {"Doc/ok.txt", "../Doc"},
    };
    for (const Case& c : cases) {
        // The same file name serves every case, as closing the new archive renames it over the
        // previous one.
        std::string path = write("hostile.zip", {{c.entry, "payload"}});
        Ref<YJUnzipArchive> archive = open(path);
        ASSERT_TRUE(archive) << c.entry;
        Ref<NSError> error;
        EXPECT_FALSE(archive->URLByWritingTemporaryCopyOfTopLevelEntryNamed_error(string(c.item), &error)) << c.entry;
        ASSERT_TRUE(error) << c.entry;
        EXPECT_EQ(error->code(), YJUnzipReadError);
    }
    // This is where the first case would land: from Doc in the private folder, two steps up lead
    // to the temporary directory.
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "escaped.txt"));
}

}  // namespace

// Reading one entry by name opens the file once and must answer what opening the archive and
// reading that entry answers; archives read one after another must not see each other's bytes.
TEST_F(YJUnzipArchiveTest, OneEntryByNameReadsAsOpeningAndReadingIt) {
    std::string first = write("first.zip", {{"a", "alpha"}, {"contents.xml", "<first/>"}});
    std::string second = write("second.zip", {{"contents.xml", std::string(3000, 'b')}});
    writeFile(folder.path("text.zip"), "not a zip archive at all");
    std::string damaged = write("damaged.zip", {{"contents.xml", std::string(4000, 'c') + "tail"}});
    std::string bytesOfDamaged = readFile(damaged);
    // Byte 30 + 12 + 4 = 46 is the fifth byte of the deflated data, as "contents.xml" has twelve
    // characters.
    bytesOfDamaged[30 + 12 + 4] ^= 0x55;
    writeFile(damaged, bytesOfDamaged);
    // The order of the cases matters. The reader reuses a closed file's window on the same thread,
    // so the second archive is read after the first, under the same entry name, and again after
    // the damaged one, where leftover bytes would show.
    struct Case {
        std::string path;
        const char* entry;
        std::string expected;
        bool missing;
        NSInteger code;
    } cases[] = {
        {first, "contents.xml", "<first/>", false, 0},
        {second, "contents.xml", std::string(3000, 'b'), false, 0},
        {first, "a", "alpha", false, 0},
        {first, "absent", "", true, 0},
        {folder.path("text.zip"), "contents.xml", "", false, YJUnzipOpenError},
        {folder.path("absent.zip"), "contents.xml", "", false, YJUnzipOpenError},
        {damaged, "contents.xml", "", false, YJUnzipReadError},
        {second, "contents.xml", std::string(3000, 'b'), false, 0},
    };
    for (const Case& c : cases) {
        // Starts as true, so the call has to clear it itself, also when it fails with an error.
        bool missing = true;
        Ref<NSError> error;
        Ref<NSData> data =
            YJUnzipArchive::dataForEntryNamed_inArchiveAtPath_missing_error(string(c.entry), string(c.path), &missing, &error);
        EXPECT_EQ(missing, c.missing) << c.path << " " << c.entry;
        // Code 0 stands for no error, which is expected for a missing entry too: absence is told
        // by the flag alone.
        EXPECT_EQ(error ? error->code() : 0, c.code) << c.path << " " << c.entry;
        if (c.missing || c.code) {
            EXPECT_FALSE(data) << c.path;
            continue;
        }
        ASSERT_TRUE(data) << c.path << ": " << suggestion(error);
        EXPECT_TRUE(data->view() == c.expected) << c.path << " " << c.entry;
        // The longer way, opening and then reading, must give the same bytes as the single call.
        Ref<YJUnzipArchive> archive = open(c.path);
        ASSERT_TRUE(archive);
        Ref<NSData> slow = archive->dataForEntry_error(archive->entryNamed(string(c.entry)), nullptr);
        EXPECT_TRUE(slow && slow->isEqualToData(data)) << c.path;
    }
}
