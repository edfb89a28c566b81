// Our archives against Python's zipfile and the zip, unzip and zipinfo tools, and their archives
// against our reader, member for member; then a set of hostile archives made by Python.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "file-store/Zip/YJUnzipArchive.h"
#include "file-store/Zip/YJZipArchive.h"
#include "file-store/Zip/YJZipDirectoryMember.h"
#include "file-store/Zip/YJZipErrors.h"
#include "file-store/Zip/YJZipFileMember.h"
#include "file-store/Zip/YJZipLinkMember.h"
#include "file-store/Zip/YJZipRawFileMember.h"
#include "foundation/TestSupport/PythonOracle.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

Ref<NSString> archiveString(const std::string& text) { return NSString::stringWithUTF8String(text); }

// The length comes from the string's size, so zero bytes inside the text are kept.
Ref<NSData> archiveBytes(const std::string& text) {
    return NSData::dataWithBytes_length(text.data(), NSUIntegerFromSize(text.size()));
}

// The command's standard output; fails the test when it exits with another status than expected.
std::string run(const std::string& command, int expectedStatus = 0) {
    std::string output;
    // The redirect follows the whole command, so in a chain of "cd" and "zip" it covers the zip
    // part. The tool's complaints then appear in the output printed on failure.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot start " << command;
        return output;
    }
    char buffer[4096];
    size_t got;
    // The pipe is read to its end before pclose, otherwise a tool with much output could block or
    // be cut off. Appending by count keeps short pieces and zero bytes intact.
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    int status = pclose(pipe);
    // The exit status has a meaning only after a normal exit, so WIFEXITED is tested first; a tool
    // killed by a signal fails the check.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == expectedStatus) << command << "\n" << output;
    return output;
}

std::vector<std::string> python(const std::string& script, const std::vector<std::string>& input) {
    // Starts as a failure, so a run that does not set the status is not taken for a success.
    int status = -1;
    std::vector<std::string> answers = vorn_test::runPython(script, input, &status);
    EXPECT_EQ(status, 0) << "python3 failed";
    return answers;
}

// "name crc size method" for each entry, the CRC computed from the data we read.
std::vector<std::string> ourListing(YJUnzipArchive* archive) {
    std::vector<std::string> lines;
    for (const id& object : *archive->entries()) {
        auto* entry = cast<YJUnzipEntry>(object.get());
        Ref<NSError> error;
        Ref<NSData> data = archive->dataForEntry_error(entry, &error);
        // A failed read is recorded without ending the loop: the entry is listed with CRC 0 and
        // size 0, and the later entries are still compared.
        EXPECT_TRUE(data) << entry->name()->UTF8String();
        uLong crc = data ? crc32(0, data->bytes(), data->length()) : 0;
        // The numbers need at most 31 characters: three spaces, eight hex digits and two numbers
        // of up to ten digits. The name is joined outside the buffer, so a long one is not cut.
        char line[64];
        snprintf(line, sizeof line, " %08lx %u %u", crc, data ? data->length() : 0, entry->compressionMethod());
        lines.push_back(entry->name()->UTF8String() + line);
    }
    return lines;
}

// Prints the fields of ourListing in the same form, so the two lists compare as plain strings. The
// paths are split at white space, so none of them may contain a space.
const char* const kZipfileListing = R"(
import sys, zipfile, zlib
for path in sys.stdin.read().split():
    with zipfile.ZipFile(path) as z:
        for info in z.infolist():
            data = z.read(info)
            print('%s %08x %d %d' % (info.filename, zlib.crc32(data), len(data), info.compress_type))
)";

// GoogleTest builds a new fixture object for each test, so the tests do not share a folder and may
// reuse file names.
class YJZipOracle_Integration : public ::testing::Test {
protected:
    vorn_test::TemporaryFolder folder{"zip-oracle"};
};

// Writes a small tree with our writer, then checks it with three separate readers: Python's
// zipfile for exact fields entry by entry, unzip for integrity and zipinfo for the header wording.
// The tree holds a compressible file, an empty file, a link and a folder.
TEST_F(YJZipOracle_Integration, ZipfileAndUnzipReadOurArchivesWithTheFieldsWeFix) {
    // This is 31 January 2025, 07:06:40 UTC, counted from the start of 2001. A fixed date lets the
    // stored time be compared exactly.
    auto when = NSDate::dateWithTimeIntervalSinceReferenceDate(760000000);
    auto docs = YJZipDirectoryMember::initWithName_date_children_archive(NS("docs"), when, nullptr, true);
    docs->addChild(YJZipFileMember::initWithName_date_contents(NS("empty"), when, NSData::data()));
    docs->addChild(YJZipLinkMember::initWithName_date_destination(NS("link"), when, NS("../contents.xml")));
    // The tags add 5 and 6 bytes to the 3000, which gives the 3011 used for the CRC and the size
    // below.
    std::string xml = "<doc>" + std::string(3000, 'x') + "</doc>";
    auto root = YJZipDirectoryMember::initRootDirectoryWithChildren(NSArray::arrayWithObjects(
        {YJZipFileMember::initWithName_date_contents(NS("contents.xml"), when, archiveBytes(xml)), docs}));
    std::string path = folder.path("ours.zip");
    Ref<YJZipArchive> archive = YJZipArchive::initWithPath_error(archiveString(path), nullptr);
    ASSERT_TRUE(root->appendToZipArchive_error(archive, nullptr));
    // A zip file's directory stands at its end, so the archive must be closed before another
    // program can read it.
    ASSERT_TRUE(archive->close(nullptr));

    // Zip times are local times without a zone, so the expected date is split with the current
    // calendar instead of in UTC.
    Ref<NSDateComponents> local = NSCalendar::currentCalendar()->components_fromDate(
        NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour | NSCalendarUnitMinute |
            NSCalendarUnitSecond,
        when);
    char date[64];
    // The format stores seconds in steps of two, so an odd second is rounded down: 41 would read
    // back as 40.
    snprintf(date, sizeof date, "(%d, %d, %d, %d, %d, %d)", local->year(), local->month(), local->day(), local->hour(),
             local->minute(), local->second() / 2 * 2);
    // The first line printed is the result of testzip, which is None when no entry has a bad CRC.
    // After it comes one line for each entry, in directory order.
    std::vector<std::string> answers = python(R"(
import sys, zipfile, zlib
with zipfile.ZipFile(sys.stdin.readline().strip()) as z:
    print(z.testzip())
    for i in z.infolist():
        print(i.filename, i.compress_type, '%08x' % i.CRC, i.file_size, i.compress_size > 0, '%08x' % i.external_attr,
              i.flag_bits, i.create_system, i.create_version, i.extract_version, len(i.extra),
              i.date_time, zlib.crc32(z.read(i)) == i.CRC)
)",
                                              {path});
    auto expected = [&](const std::string& name, const std::string& crc, const std::string& size,
                        const std::string& attributes) {
        // In the order printed: method 8 (deflate), CRC, size, a compressed size above zero,
        // attributes, no flags, system 0, writer version 0, version 20 (2.0) needed to extract, no
        // extra field, date, CRC match. The compressed size is above zero even for empty entries,
        // because an empty deflate stream still has an end marker.
        return name + " 8 " + crc + " " + size + " True " + attributes + " 0 0 0 20 0 " + date + " True";
    };
    char xmlCRC[16];
    snprintf(xmlCRC, sizeof xmlCRC, "%08lx", crc32(0, reinterpret_cast<const Bytef*>(xml.data()), 3011));
    char linkCRC[16];
    snprintf(linkCRC, sizeof linkCRC, "%08lx", crc32(0, reinterpret_cast<const Bytef*>("../contents.xml"), 15));
    // The upper half of the attributes is the Unix mode: 81a4 is a regular file with 0644, 41ed a
    // folder with 0755 and a1a4 a link with 0644. The folder's name gains a slash and its children
    // carry the "docs/" prefix. Empty data has CRC 0.
    EXPECT_EQ(answers, (std::vector<std::string>{"None", expected("contents.xml", xmlCRC, "3011", "81a40000"),
                                                 expected("docs/", "00000000", "0", "41ed0000"),
                                                 expected("docs/empty", "00000000", "0", "81a40000"),
                                                 expected("docs/link", linkCRC, "15", "a1a40000")}));

    std::string tested = run("unzip -t " + path);
    EXPECT_NE(tested.find("No errors detected"), std::string::npos) << tested;
    std::string info = run("zipinfo -v " + path);
    // The search runs over the report as a whole, so a field passes if one entry shows it; the
    // comparison above is the one that checks entry by entry. The spaces are part of zipinfo's
    // layout and must match.
    for (const char* field : {"file system or operating system of origin:      MS-DOS, OS/2 or NT FAT",
                              "version of encoding software:                   0.0",
                              "minimum software version required to extract:   2.0",
                              "compression method:                             deflated",
                              "file security status:                           not encrypted",
                              "extended local header:                          no",
                              "length of extra field:                          0 bytes"})
        EXPECT_NE(info.find(field), std::string::npos) << field;
}

// The opposite direction: zip and zipfile write, and our reader must list the same names, CRCs,
// sizes and methods as zipfile does.
TEST_F(YJZipOracle_Integration, WeReadArchivesOfZipAndZipfileMemberForMember) {
    fs::create_directories(folder.path("tree/folder/empty"));
    // The unnamed stream is closed at the end of the statement, so the file is complete on disk
    // before zip runs.
    std::ofstream(folder.path("tree/text.txt")) << std::string(20000, 't') << "end";
    std::ofstream(folder.path("tree/folder/small")) << "s";
    // Opening the stream is enough to create a file of zero bytes.
    std::ofstream(folder.path("tree/folder/zero"));
    fs::create_symlink("text.txt", folder.path("tree/link"));
    // Running inside the folder makes the entry names start with "tree/" instead of an absolute
    // path.
    std::string cd = "cd " + folder.root() + " && ";
    // The -y option stores the link itself; without it zip would follow the link and store the
    // text a second time.
    run(cd + "zip -q -r -y deflated.zip tree");
    // With -0 nothing is compressed, so this covers the stored method for the same tree.
    run(cd + "zip -q -r -y -0 stored.zip tree");
    // With -D no entries are written for folders, so files appear here whose parent folder has no
    // entry.
    run(cd + "zip -q -D -r plain.zip tree/text.txt tree/folder");
    // Covers cases the zip tool does not give here: both methods in one archive, data with all 256
    // byte values, and two kinds of folder name. For the plain string "empty/" zipfile sets a
    // folder mode, while a ZipInfo passed in does not get one.
    python(R"(
import sys, zipfile
folder = sys.stdin.readline().strip()
with zipfile.ZipFile(folder + '/python.zip', 'w') as z:
    z.writestr('deflated.txt', 'abc' * 1000, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('stored.bin', bytes(range(256)), compress_type=zipfile.ZIP_STORED)
    z.writestr('empty/', '')
    z.writestr(zipfile.ZipInfo('no-mode-folder/'), '')
print('ok')
)",
           {folder.root()});
    std::vector<std::string> names = {"deflated.zip", "stored.zip", "plain.zip", "python.zip"};
    std::string paths;
    for (const std::string& name : names)
        paths += folder.path(name) + " ";
    // One Python run lists the four archives in the order of names. The loop below collects our
    // lines in the same order, so the two lists must agree in order as well as in content.
    std::vector<std::string> expected = python(kZipfileListing, {paths});

    std::vector<std::string> ours;
    for (const std::string& name : names) {
        Ref<NSError> error;
        Ref<YJUnzipArchive> archive = YJUnzipArchive::initWithPath_error(archiveString(folder.path(name)), &error);
        // Stops the test here, because ourListing uses the archive without a null check.
        ASSERT_TRUE(archive) << name << " " << (error ? error->description()->UTF8String() : "");
        for (const std::string& line : ourListing(archive))
            ours.push_back(line);
    }
    EXPECT_EQ(ours, expected);

    Ref<YJUnzipArchive> deflated = YJUnzipArchive::initWithPath_error(archiveString(folder.path("deflated.zip")), nullptr);
    // The listings carry no file type, so the types are checked separately. A folder is looked up
    // with its final slash.
    EXPECT_EQ(deflated->entryNamed(NS("tree/link"))->fileType(), NSFileTypeSymbolicLink);
    EXPECT_EQ(deflated->entryNamed(NS("tree/folder/empty/"))->fileType(), NSFileTypeDirectory);
    // This variable hides the python helper for the rest of the test.
    Ref<YJUnzipArchive> python = YJUnzipArchive::initWithPath_error(archiveString(folder.path("python.zip")), nullptr);
    // Without a Unix mode an entry is a regular file, even when its name ends with "/".
    EXPECT_EQ(python->entryNamed(NS("no-mode-folder/"))->fileType(), NSFileTypeRegular);
}

// Malformed archives must fail with the expected error, at opening or at reading, and must leave
// no file outside the temporary copy's folder.
TEST_F(YJZipOracle_Integration, HostileArchivesAreRefusedCleanly) {
    // The patched offsets follow the zip format. The uncompressed size is at 22 in a local header
    // and 24 in a directory record, the compressed size at 18 and 20. The local offset counts from
    // the start of the file, so patch_size changes the first entry. A directory record's name
    // starts at 46, so bytes 46 to 51 turn "kernel" into "kerneL" while the record still points at
    // the same local data. In the end record, offset 8 starts the two entry counts, the
    // directory's size and its position.
    python(R"(
import sys, struct, zipfile
folder = sys.stdin.readline().strip()
def archive(name, entries):
    with zipfile.ZipFile(folder + '/' + name, 'w', zipfile.ZIP_DEFLATED) as z:
        for entry, data in entries:
            z.writestr(entry, data)
archive('dotdot.zip', [('Doc/../../escaped.txt', 'x'), ('Doc/fine.txt', 'y')])
archive('absolute.zip', [('/tmp/absolute-escape.txt', 'x')])
archive('backslash.zip', [('Doc\\..\\..\\escaped.txt', 'x')])
def patch_size(name, local_offset, central_offset, value):
    data = bytearray(open(folder + '/' + name, 'rb').read())
    central = data.find(b'PK\x01\x02')
    struct.pack_into('<I', data, local_offset, value)
    struct.pack_into('<I', data, central + central_offset, value)
    open(folder + '/' + name, 'wb').write(data)
# Sizes that claim gigabytes, in both headers.
archive('huge.zip', [('bomb', 'b' * 1000)])
patch_size('huge.zip', 22, 24, 0xFFFFFFF0)
# A compressed size that runs past the data into the directory.
archive('truncated.zip', [('cut', 'c' * 5000)])
patch_size('truncated.zip', 18, 20, 0x00100000)
# Half an archive: its directory is gone.
whole = open(folder + '/dotdot.zip', 'rb').read()
open(folder + '/half.zip', 'wb').write(whole[:len(whole) // 2])
# Two directory records for one local entry: the overlapping-members bomb.
archive('overlap.zip', [('kernel', 'k' * 10000)])
data = bytearray(open(folder + '/overlap.zip', 'rb').read())
central = data.find(b'PK\x01\x02')
end = data.find(b'PK\x05\x06')
record = bytes(data[central:end])
copy = bytearray(record)
copy[46:52] = b'kerneL'
directory = record + bytes(copy)
tail = bytearray(data[end:])
struct.pack_into('<HHII', tail, 8, 2, 2, len(directory), central)
open(folder + '/overlap.zip', 'wb').write(bytes(data[:central]) + directory + bytes(tail))
print('made')
)",
           {folder.root()});

    // Code 0 means that the archive must open. Another code means that the result must be null and
    // the error must carry that code.
    auto openArchive = [&](const char* name, NSInteger expectedCode) -> Ref<YJUnzipArchive> {
        Ref<NSError> error;
        Ref<YJUnzipArchive> archive = YJUnzipArchive::initWithPath_error(archiveString(folder.path(name)), &error);
        if (expectedCode) {
            EXPECT_FALSE(archive) << name;
            EXPECT_EQ(error ? error->code() : 0, expectedCode) << name;
        } else {
            EXPECT_TRUE(archive) << name << " " << (error ? error->description()->UTF8String() : "");
        }
        return archive;
    };
    // These archives open normally; the refusal comes when a copy is asked for. The second value
    // is the parent folder as it is spelled in the entry's name, with a backslash kept as part of
    // the name.
    for (auto [name, item] : {std::pair{"dotdot.zip", "Doc"}, {"absolute.zip", "/tmp"}, {"backslash.zip", "Doc\\.."}}) {
        Ref<YJUnzipArchive> archive = openArchive(name, 0);
        if (!archive)
            continue;
        // The first entry is the one that points outside. The two Refs keep the strings alive
        // while the loop below uses plain pointers.
        Ref<NSString> itemName = cast<YJUnzipEntry>(archive->entries()->firstObject())->name();
        Ref<NSString> parentName = archiveString(item);
        // Asking by folder and by full entry name must both fail. For dotdot.zip the folder also
        // holds the harmless Doc/fine.txt, and the copy is still refused as a whole.
        for (NSString* asked : {parentName.get(), itemName.get()}) {
            Ref<NSError> error;
            EXPECT_FALSE(archive->URLByWritingTemporaryCopyOfTopLevelEntryNamed_error(asked, &error)) << name;
            EXPECT_EQ(error ? error->code() : 0, YJUnzipReadError) << name;
        }
    }
    // An error alone would not show that nothing was written first, so the places the names point
    // to are checked too.
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists("/tmp/absolute-escape.txt"));

    // The directory of this archive is readable, so it opens. The claimed 4294967280 bytes are
    // refused when the entry is read.
    if (Ref<YJUnzipArchive> huge = openArchive("huge.zip", 0)) {
        Ref<NSError> error;
        EXPECT_FALSE(huge->dataForEntry_error(huge->entryNamed(NS("bomb")), &error));
        EXPECT_EQ(error ? error->code() : 0, YJUnzipReadError);
    }
    // These three fail at opening already. In truncated.zip the entry claims 1048576 compressed
    // bytes, far more than the file holds. The first two have a directory whose contents do not
    // add up and give the read error; half.zip has lost its directory and gives the open error.
    openArchive("truncated.zip", YJUnzipReadError);
    openArchive("overlap.zip", YJUnzipReadError);
    openArchive("half.zip", YJUnzipOpenError);
}

// A raw copy passes the compression method on unchanged, so it can meet a method that the writer
// does not accept. The failure must then come back as a write error.
TEST_F(YJZipOracle_Integration, ARawCopyOfAnUnwritableMethodFailsToOpenItsEntry) {
    python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.stdin.readline().strip(), 'w', zipfile.ZIP_BZIP2) as z:
    z.writestr('compressed.txt', 'bz' * 500)
print('ok')
)",
           {folder.path("bzip2.zip")});
    Ref<YJUnzipArchive> source = YJUnzipArchive::initWithPath_error(archiveString(folder.path("bzip2.zip")), nullptr);
    ASSERT_TRUE(source);
    YJUnzipEntry* entry = source->entryNamed(NS("compressed.txt"));
    // Method 12 is bzip2 in the zip format.
    EXPECT_EQ(entry->compressionMethod(), 12u);
    // The raw read succeeds because nothing is decompressed, which shows that the failure below
    // comes from the writing side.
    EXPECT_TRUE(source->dataForEntry_raw_error(entry, true, nullptr));

    Ref<YJZipArchive> copy = YJZipArchive::initWithPath_error(archiveString(folder.path("copy.zip")), nullptr);
    Ref<NSError> error;
    EXPECT_FALSE(YJZipRawFileMember::initWithEntry_archive(entry, source)
                     ->appendToZipArchive_fileNamePrefix_error(copy, NS(""), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), YJZipWriteError);
    // The text names the library call, so the test also fixes the step that fails: opening the new
    // entry, before data is written.
    EXPECT_EQ(error->localizedRecoverySuggestion()->UTF8String(),
              std::string("The zip library function zipOpenNewFileInZip3 returned -102"));
}

// Here the sizes in the headers are true, so no consistency check can refuse the entry. Reading
// into memory must respect a limit, while the copy to disk must still deliver the whole entry.
TEST_F(YJZipOracle_Integration, HonestlyHugeEntriesAreBoundedInMemoryAndStreamedToDisk) {
    python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.stdin.readline().strip(), 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('Doc/zeros', b'\0' * (48 << 20))
    z.writestr('Doc/small', b'small')
print('ok')
)",
           {folder.path("bomb.zip")});
    Ref<YJUnzipArchive> archive = YJUnzipArchive::initWithPath_error(archiveString(folder.path("bomb.zip")), nullptr);
    ASSERT_TRUE(archive);
    YJUnzipEntry* zeros = archive->entryNamed(NS("Doc/zeros"));
    ASSERT_TRUE(zeros);
    // The 50331648 zero bytes deflate to an archive of less than 1 MiB, so the file's size gives
    // no hint of the entry's size.
    EXPECT_LT(fs::file_size(folder.path("bomb.zip")), 1u << 20);

    // A read into memory stops at the caller's limit before inflating anything.
    Ref<NSError> error;
    EXPECT_FALSE(archive->dataForEntry_raw_maximumLength_error(zeros, false, 1 << 20, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), YJUnzipReadError);
    // The message gives both numbers: 48 times 1048576 is 50331648, set against the limit of
    // 1048576.
    EXPECT_NE(std::string(error->localizedRecoverySuggestion()->UTF8String()).find("50331648 bytes, more than the 1048576"),
              std::string::npos);
    // The limit is inclusive: "small" has five bytes and is read with a limit of 5.
    EXPECT_TRUE(archive->dataForEntry_raw_maximumLength_error(archive->entryNamed(NS("Doc/small")), false, 5, nullptr));
    // Callers that pass no limit of their own depend on the default, so it is held to 1 GiB at
    // most.
    EXPECT_LE(YJUnzipDefaultMaximumEntryLength, 1024u * 1024 * 1024);

    // The temporary copy writes it to disk whole, a piece at a time.
    Ref<NSURL> copy = archive->URLByWritingTemporaryCopyOfTopLevelEntryNamed_error(NS("Doc"), &error);
    ASSERT_TRUE(copy) << (error ? error->description()->UTF8String() : "");
    std::string copied = copy->path()->UTF8String();
    EXPECT_EQ(fs::file_size(copied + "/zeros"), 48u << 20);
    std::ifstream file(copied + "/zeros", std::ios::binary);
    // Filled with "x" first, so a read that fails or stops short cannot pass for zeros.
    std::string head(4096, 'x');
    file.read(head.data(), 4096);
    EXPECT_EQ(head, std::string(4096, '\0'));
    // Removes the folder around the copy as well, since the copy lies outside the fixture's
    // folder.
    fs::remove_all(fs::path(copied).parent_path());
}

// Covers names the format permits but readers may treat differently: two entries with one name,
// and names in the old CP437 character set.
TEST_F(YJZipOracle_Integration, DuplicateNamesAndCP437NamesReadAsTheFormatSays) {
    // The filter silences zipfile's warning about the duplicate name. A plain ASCII name is
    // written without the UTF-8 flag. Replacing "~" with the single byte 0x82 then changes the
    // name in both headers without moving any offset, and the CRC still fits because it covers
    // only the data.
    python(R"(
import sys, warnings, zipfile
folder = sys.stdin.readline().strip()
warnings.simplefilter('ignore')
with zipfile.ZipFile(folder + '/twice.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('Doc/a.txt', 'first')
    z.writestr('Doc/a.txt', 'second')
# Names in CP437 without the UTF-8 flag: written as ASCII of the same length, then patched.
def cp437(name, entries):
    with zipfile.ZipFile(folder + '/' + name, 'w') as z:
        for placeholder, data in entries:
            z.writestr(placeholder, data)
    data = open(folder + '/' + name, 'rb').read()
    for placeholder, _ in entries:
        data = data.replace(placeholder.encode(), placeholder.replace('~', '\x82').encode('latin-1'))
    open(folder + '/' + name, 'wb').write(data)
cp437('cp437.zip', [('Doc/caf~.txt', 'coffee'), ('Doc/plain.txt', 'plain')])
cp437('cp437-escape.zip', [('Doc/../caf~.txt', 'out')])
print('ok')
)",
           {folder.root()});

    // The read by name and the temporary copy both take the first of two entries of one name.
    Ref<YJUnzipArchive> twice = YJUnzipArchive::initWithPath_error(archiveString(folder.path("twice.zip")), nullptr);
    ASSERT_TRUE(twice);
    // The two entries hold different text, so the result shows which one was taken.
    EXPECT_EQ(twice->dataForEntry_error(twice->entryNamed(NS("Doc/a.txt")), nullptr)->view(), "first");
    Ref<NSURL> copy = twice->URLByWritingTemporaryCopyOfTopLevelEntryNamed_error(NS("Doc"), nullptr);
    ASSERT_TRUE(copy);
    // The copy must agree with the read by name; writing the entries one over the other would
    // leave "second" here.
    std::ifstream copied(std::string(copy->path()->UTF8String()) + "/a.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "first");
    fs::remove_all(fs::path(copy->path()->UTF8String()).parent_path());

    Ref<NSError> error;
    Ref<YJUnzipArchive> cp437 = YJUnzipArchive::initWithPath_error(archiveString(folder.path("cp437.zip")), &error);
    ASSERT_TRUE(cp437) << (error ? error->description()->UTF8String() : "");
    // Byte 0x82 is é in CP437, so the entry must be found under its Unicode name and not under the
    // raw byte.
    YJUnzipEntry* coffee = cp437->entryNamed(archiveString("Doc/caf\u00e9.txt"));
    ASSERT_TRUE(coffee);
    EXPECT_EQ(cp437->dataForEntry_error(coffee, nullptr)->view(), "coffee");
    // ASCII letters are the same in CP437, so a plain name without the flag reads unchanged.
    EXPECT_TRUE(cp437->entryNamed(NS("Doc/plain.txt")));

    Ref<YJUnzipArchive> escaping = YJUnzipArchive::initWithPath_error(archiveString(folder.path("cp437-escape.zip")), nullptr);
    ASSERT_TRUE(escaping);
    // The name goes through CP437 decoding and still contains "..", so the copy must be refused
    // just as for an ASCII name.
    EXPECT_FALSE(escaping->URLByWritingTemporaryCopyOfTopLevelEntryNamed_error(NS("Doc"), &error));
    EXPECT_EQ(error ? error->code() : 0, YJUnzipReadError);
}

}  // namespace
