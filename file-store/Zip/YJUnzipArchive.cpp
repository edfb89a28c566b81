/*
 * Lists the entries of a zip file through minizip and reads or unpacks their data. Making an
 * archive opens the file, walks its directory, checks that the data ranges do not collide, and
 * keeps just the path and the entry list. Later reads open the path again and jump to the
 * directory position stored in the entry, so the file must not change in between. Data passes
 * through openEntry, readPiece and closeEntry in that order, both into memory and into a file.
 * Failures come back as null or false, with the reason in the error argument.
 */
#include "file-store/Zip/YJUnzipArchive.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "file-store/Zip/YJUnzipWindowedFile.h"
#include "file-store/Zip/YJZipEntryNames.h"
#include "file-store/Zip/YJZipErrors.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSStringEncoding.h"

VORN_DEFINE_CLASS(YJUnzipArchive, TQObject)

namespace {

// unzClose on every way out of a scope.
class OpenArchive {
public:
    explicit OpenArchive(NSString* path) : _file(YJUnzipOpenWindowed(path->UTF8String().c_str(), &_systemError)) {}
    ~OpenArchive() {
        if (_file)
            unzClose(_file);
    }
    // Two copies would close the same handle twice.
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;
    unzFile get() const { return _file; }
    // What the system said when the file could not be opened; 0 when it opened but is no zip.
    int systemError() const { return _systemError; }

private:
    // Has to be declared before _file: members are initialised in this order, and opening _file
    // writes the error code through a pointer to this one. The other way round, the 0 would wipe
    // out the code.
    int _systemError = 0;
    unzFile _file;
};

// Deflate cannot expand data by more than about 1032 to 1, so an entry claiming more is lying.
constexpr uint64_t kMaximumDeflateRatio = 1032;

// A stored entry must have equal sizes. A deflated one of 100 bytes may claim up to 100 * 1032 +
// 64 = 103264 bytes; the 64 leaves slack for tiny entries. Other methods pass here and are left to
// the library's own check on opening.
bool declaredSizesArePlausible(const unz_file_info& info) {
    if (info.compression_method == 0)
        return info.uncompressed_size == info.compressed_size;
    if (info.compression_method == Z_DEFLATED)
        return info.uncompressed_size <= info.compressed_size * kMaximumDeflateRatio + 64;
    return true;
}

// The upper 16 bits hold a Unix mode when the writer stored one, and the mask keeps its file type.
// 0x41ED0000 gives 0x41ED, then 0x4000, a directory. With no mode stored the result is a regular
// file, even if the name ends in a slash.
NSString* fileTypeForAttributes(uLong externalAttributes) {
    switch ((externalAttributes >> 16) & 0xF000) {
    case 0x4000:
        return NSFileTypeDirectory;
    case 0xA000:
        return NSFileTypeSymbolicLink;
    default:
        return NSFileTypeRegular;
    }
}

Ref<NSDate> dateFromDOSParts(const tm_unz& parts, NSCalendar* calendar) {
    // Callers with no use for dates pass no calendar and skip the cost; their entries then have a
    // null date.
    if (!calendar)
        return nullptr;
    auto components = make<NSDateComponents>();
    components->setYear(static_cast<NSInteger>(parts.tm_year));
    // minizip counts months from 0 and the date components from 1, while tm_year is already the
    // full year.
    components->setMonth(static_cast<NSInteger>(parts.tm_mon) + 1);
    components->setDay(static_cast<NSInteger>(parts.tm_mday));
    components->setHour(static_cast<NSInteger>(parts.tm_hour));
    components->setMinute(static_cast<NSInteger>(parts.tm_min));
    components->setSecond(static_cast<NSInteger>(parts.tm_sec));
    return calendar->dateFromComponents(components);
}

void failListing(Ref<NSError>* outError, const char* function, int result) {
    NSLog(NS("%s returned %d"), function, result);
    YJFillZipError(outError, YJUnzipReadError, NS("Unable to read zip file."),
                   NSString::stringWithFormat(NS("The zip library function %s returned %d"), function, result));
}

// Unlike failListing, this names the entry and the archive, since it is used when one entry's data
// is being read. The entry may be null.
void failEntryRead(Ref<NSError>* outError, const char* function, int result, YJUnzipEntry* entry, NSString* path) {
    NSLog(NS("%s returned %d"), function, result);
    YJFillZipError(outError, YJUnzipReadError, NS("Unable to read zip data."),
                   NSString::stringWithFormat(
                       NS("The zip library function %s returned %d when trying to read the data for entry \"%@\" in \"%@\"."),
                       function, result, entry ? entry->name() : nullptr, path));
}

// The name of the current entry, read whole however long it is.
bool currentEntryName(unzFile file, const unz_file_info& info, const char* shortName, Ref<NSString>* name,
                      Ref<NSError>* outError) {
    // The length comes from the directory record and not from a terminating zero, because minizip
    // writes none when the name fills the buffer.
    std::string bytes(shortName, std::min<uLong>(info.size_filename, 1024));
    // A name of 3000 bytes arrives cut to 1024, so it is asked for again with a buffer of exactly
    // 3000.
    if (info.size_filename > 1024) {
        bytes.assign(info.size_filename, '\0');
        unz_file_info again;
        int result = unzGetCurrentFileInfo(file, &again, bytes.data(), static_cast<uLong>(bytes.size()), nullptr, 0,
                                           nullptr, 0);
        if (result != UNZ_OK) {
            failListing(outError, "unzGetCurrentFileInfo", result);
            return false;
        }
    }
    // Without the UTF-8 flag the format says CP437; many writers, ours among them, put UTF-8 there
    // all the same, so bytes that are valid UTF-8 are read as such.
    constexpr uLong utf8Flag = 1 << 11;
    *name = NSString::stringWithUTF8String(bytes);
    // The CP437 reading is tried just for names without the flag. A name that claims UTF-8 and is
    // not valid UTF-8 is refused.
    if (!*name && !(info.flag & utf8Flag)) {
        if (std::optional<std::u16string> text = decodeTextBytes(bytes, kCFStringEncodingDOSLatinUS))
            *name = make<NSString>(std::move(*text));
    }
    if (!*name) {
        // One unreadable name fails the whole listing, because listEntries stops at the first
        // entry it cannot read.
        YJFillZipError(outError, YJUnzipReadError, NS("Unable to read zip file."),
                       NS("An entry in the zip file had a name that couldn't be converted to a filesystem path."));
        return false;
    }
    return true;
}

// Describes the entry the archive stands on and does not move on; listEntries does the stepping.
Ref<YJUnzipEntry> readCurrentEntry(unzFile file, NSCalendar* calendar, Ref<NSError>* outError) {
    unz_file_info info;
    char shortName[1025];
    int result = unzGetCurrentFileInfo(file, &info, shortName, sizeof shortName, nullptr, 0, nullptr, 0);
    if (result != UNZ_OK) {
        failListing(outError, "unzGetCurrentFileInfo", result);
        return nullptr;
    }
    Ref<NSString> name;
    if (!currentEntryName(file, info, shortName, &name, outError))
        return nullptr;
    unz_file_pos position;
    result = unzGetFilePos(file, &position);
    if (result != UNZ_OK) {
        failListing(outError, "unzGetFilePos", result);
        return nullptr;
    }
    // The entry keeps these values in 32 bits. Without this check a size of 4294967306 would be
    // cut to 10, and a cut position would lead to the wrong record. Such an archive is reported as
    // a bad zip file.
    constexpr uLong limit = std::numeric_limits<uint32_t>::max();
    if (info.compressed_size > limit || info.uncompressed_size > limit || position.pos_in_zip_directory > limit ||
        position.num_of_file > limit) {
        failListing(outError, "unzGetCurrentFileInfo", UNZ_BADZIPFILE);
        return nullptr;
    }
    return YJUnzipEntry::
        initWithName_fileType_date_positionInFile_fileNumber_compressionMethod_compressedSize_uncompressedSize_crc(
            name, fileTypeForAttributes(info.external_fa), dateFromDOSParts(info.tmu_date, calendar),
            static_cast<uint32_t>(position.pos_in_zip_directory), static_cast<uint32_t>(position.num_of_file),
            static_cast<uint32_t>(info.compression_method), static_cast<uint32_t>(info.compressed_size),
            static_cast<uint32_t>(info.uncompressed_size), static_cast<uint32_t>(info.crc));
}

// Entries whose data ranges overlap one another or run into the directory are how archives
// multiply their contents or hide truncation: such an archive is refused whole.
bool checkDataRanges(unzFile file, NSArray* entries, Ref<NSError>* outError) {
    // The end is exclusive, so a range may start exactly where the one before it ends.
    struct Range {
        uint64_t start;
        uint64_t end;
        YJUnzipEntry* entry;
    };
    std::vector<Range> ranges;
    // The lowest record position among the entries serves as the start of the directory, which the
    // last data range may not cross.
    uint64_t directoryStart = std::numeric_limits<uint64_t>::max();
    for (const id& object : *entries) {
        auto* entry = cast<YJUnzipEntry>(object.get());
        directoryStart = std::min<uint64_t>(directoryStart, entry->positionInFile());
        unz_file_pos position = {entry->positionInFile(), entry->fileNumber()};
        if (unzGoToFilePos(file, &position) != UNZ_OK)
            continue;
        // The entry is opened raw because just its position is wanted and nothing is inflated.
        int method = 0;
        int level = 0;
        // An entry the library cannot open has no data anyone can read; it is left out here.
        if (unzOpenCurrentFile3(file, &method, &level, 1, nullptr) != UNZ_OK)
            continue;
        // The data begins after the local header, whose length varies with its name and extra
        // field. The directory does not give that place, so the entry has to be opened to learn
        // it.
        uint64_t start = unzGetCurrentFileZStreamPos64(file);
        unzCloseCurrentFile(file);
        ranges.push_back({start, start + entry->compressedSize(), entry});
    }
    // Once sorted by start, each range needs comparing with its next neighbour alone: if none
    // reaches into the next, no two overlap.
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
    for (size_t i = 0; i < ranges.size(); ++i) {
        // Ranges 40 to 140 and 120 to 200 are refused, since 140 is past 120; 40 to 120 and 120 to
        // 200 pass. The last range is held against the directory instead.
        uint64_t limit = i + 1 < ranges.size() ? ranges[i + 1].start : directoryStart;
        if (ranges[i].end > limit) {
            YJFillZipError(outError, YJUnzipReadError, NS("Unable to read zip file."),
                           NSString::stringWithFormat(
                               NS("The data of entry \"%@\" overlaps another entry or the zip file's directory."),
                               ranges[i].entry->name()));
            return false;
        }
    }
    return true;
}


// True means refused, with the error filled in, so callers return at once on true.
bool refuseUnsafeName(NSString* name, Ref<NSError>* outError) {
    if (YJIsSafeRelativeEntryName(name))
        return false;
    YJFillZipError(outError, YJUnzipReadError, NS("Unable to read zip file."),
                   NSString::stringWithFormat(
                       NS("The entry \"%@\" has a name that would place it outside the folder it is unpacked into."),
                       name));
    return true;
}

// A file the system would not open (a permission, a failing disk) is told apart from one that
// is no zip by the system's error under the zip error.
void failOpen(Ref<NSError>* outError, NSString* path, int systemError) {
    NSLog(NS("%s returned %d"), "unzOpen", 0);
    // This has to come before YJFillZipError, which is given the same error argument. An error
    // already present is not replaced by the system's.
    if (outError && !*outError && systemError)
        *outError = NSFileSystemError(systemError, path, false);
    YJFillZipError(outError, YJUnzipOpenError, NS("Unable to open zip archive."),
                   NSString::stringWithFormat(NS("The unzip library failed to open %@."), path));
}

// When several entries share a name the first in directory order is returned. The pointer is
// borrowed from the array and is valid no longer than the array keeps the entry.
YJUnzipEntry* entryNamedIn(NSArray* entries, NSString* name) {
    for (const id& object : *entries) {
        auto* entry = cast<YJUnzipEntry>(object.get());
        if (entry->name()->isEqualToString(name))
            return entry;
    }
    return nullptr;
}

// Every entry in directory order, refused whole when their data ranges overlap.
Ref<NSArray> listEntries(unzFile file, NSCalendar* calendar, Ref<NSError>* outError) {
    // Relies on a newly opened archive standing on its first entry, so the loop reads before it
    // steps.
    auto entries = NSMutableArray::array();
    for (;;) {
        Ref<YJUnzipEntry> entry = readCurrentEntry(file, calendar, outError);
        if (!entry)
            return nullptr;
        entries->addObject(entry);
        int result = unzGoToNextFile(file);
        if (result == UNZ_END_OF_LIST_OF_FILE)
            break;
        // Reaching the end of the list is the one good way out. Any other failure drops the
        // entries gathered so far, so a caller does not get a partial list.
        if (result != UNZ_OK) {
            failListing(outError, "unzGoToNextFile", result);
            return nullptr;
        }
    }
    // Runs after the walk because it moves the archive from entry to entry, which would upset the
    // stepping above.
    if (!checkDataRanges(file, entries, outError))
        return nullptr;
    return NSArray::arrayWithArray(entries);
}

// Stands the archive on the entry and opens its data, inflated unless raw; the size it yields.
bool openEntry(unzFile file, YJUnzipEntry* entry, bool raw, uint64_t maximumLength, NSString* path,
               uint64_t* outSize, Ref<NSError>* outError) {
    // Jumps straight to the directory record by the stored position and number, without a search
    // by name. Nothing compares the name, so the entry must come from this same file.
    unz_file_pos position = {entry ? entry->positionInFile() : 0, entry ? entry->fileNumber() : 0};
    int result = unzGoToFilePos(file, &position);
    if (result != UNZ_OK) {
        failEntryRead(outError, "unzGoToFilePos", result, entry, path);
        return false;
    }
    unz_file_info info;
    result = unzGetCurrentFileInfo(file, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    // Raw reads skip the check because they inflate nothing and go by the compressed size.
    if (result == UNZ_OK && !raw && !declaredSizesArePlausible(info))
        result = UNZ_BADZIPFILE;
    if (result != UNZ_OK) {
        failEntryRead(outError, "unzGetCurrentFileInfo", result, entry, path);
        return false;
    }
    // The declared size bounds the reading, so an honest size is all a limit needs to look at.
    *outSize = raw ? info.compressed_size : info.uncompressed_size;
    // A size equal to the limit is allowed. The check comes before the data is opened, so there is
    // nothing to close on this way out.
    if (*outSize > maximumLength) {
        YJFillZipError(outError, YJUnzipReadError, NS("Unable to read zip data."),
                       NSString::stringWithFormat(
                           NS("The entry \"%@\" in \"%@\" holds %llu bytes, more than the %llu bytes it may hold here."),
                           entry ? entry->name() : nullptr, path, static_cast<unsigned long long>(*outSize),
                           static_cast<unsigned long long>(maximumLength)));
        return false;
    }
    // From here on the entry's data is open, and a caller that gets true must see it closed, by
    // closeEntry or by a failing readPiece.
    result = unzOpenCurrentFile3(file, nullptr, nullptr, raw ? 1 : 0, nullptr);
    if (result != UNZ_OK) {
        failEntryRead(outError, "unzOpenCurrentFile3", result, entry, path);
        return false;
    }
    return true;
}

// Reads the next piece of the open entry's data into the bytes; false after closing the entry
// when the data ends early or does not inflate.
bool readPiece(unzFile file, uint8_t* bytes, unsigned length, int* outRead, YJUnzipEntry* entry, NSString* path,
               Ref<NSError>* outError) {
    *outRead = unzReadCurrentFile(file, bytes, length);
    // Zero counts as failure as well as a negative code: callers ask just while declared bytes are
    // still missing, so zero means the data ended too soon.
    if (*outRead > 0)
        return true;
    // The result of closing is dropped, since the failed read is the error to report. After false
    // the callers must not close the entry again.
    unzCloseCurrentFile(file);
    failEntryRead(outError, "unzReadCurrentFile", *outRead, entry, path);
    return false;
}

// Closes the entry's data, which checks the CRC of what was inflated.
bool closeEntry(unzFile file, YJUnzipEntry* entry, NSString* path, Ref<NSError>* outError) {
    // minizip compares the CRC only when all the inflated bytes have been read, which is why
    // callers read up to the declared size first. A raw read gets no such check.
    int result = unzCloseCurrentFile(file);
    if (result == UNZ_OK)
        return true;
    failEntryRead(outError, "unzCloseCurrentFile", result, entry, path);
    return false;
}

// The entry's data read from the open archive, inflated and checked unless raw.
Ref<NSData> readEntry(unzFile file, YJUnzipEntry* entry, bool raw, uint64_t maximumLength, NSString* path,
                      Ref<NSError>* outError) {
    uint64_t declared = 0;
    if (!openEntry(file, entry, raw, maximumLength, path, &declared, outError))
        return nullptr;
    // The buffer grows with what the data yields, so a size that lies costs no more memory than
    // the data behind it.
    std::vector<uint8_t> bytes;
    // An entry of 1000 compressed bytes claiming 10000000 reserves 4 * 1000 + 65536 = 69536 bytes
    // at the start.
    bytes.reserve(static_cast<size_t>(std::min<uint64_t>(declared, 4 * uint64_t(entry ? entry->compressedSize() : 0) + 65536)));
    // An entry of declared size 0 skips the loop and gives empty data, not null.
    while (bytes.size() < declared) {
        size_t filled = bytes.size();
        // At most doubles the buffer each time and stays within an int, the type in which the read
        // count comes back. With full reads, 200000 declared bytes arrive as 65536, 65536 and
        // 68928.
        uint64_t chunk = std::min<uint64_t>({declared - filled, std::max<uint64_t>(filled, 65536), 0x7FFFFFFF});
        bytes.resize(filled + static_cast<size_t>(chunk));
        int read = 0;
        if (!readPiece(file, bytes.data() + filled, static_cast<unsigned>(chunk), &read, entry, path, outError))
            return nullptr;
        // A read may give fewer bytes than asked. Cutting back to what arrived makes the next
        // piece follow on with no gap of zeros.
        bytes.resize(filled + static_cast<size_t>(read));
    }
    // Bytes that fail the CRC are dropped here and not returned.
    if (!closeEntry(file, entry, path, outError))
        return nullptr;
    return make<NSData>(std::move(bytes));
}

// The entry's data inflated into a new file, a piece at a time.
bool writeEntryToFile(unzFile file, YJUnzipEntry* entry, NSString* target, NSString* path, uint64_t maximumLength,
                      Ref<NSError>* outError) {
    uint64_t declared = 0;
    if (!openEntry(file, entry, false, maximumLength, path, &declared, outError))
        return false;
    std::string targetPath = target->UTF8String();
    // O_EXCL makes the call fail if the path exists already, even as a symbolic link, so unpacking
    // does not overwrite a file or write through a link. The umask narrows the mode 0666.
    int descriptor = open(targetPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        // Saved first because closing the entry may change errno.
        int code = errno;
        unzCloseCurrentFile(file);
        if (outError)
            *outError = KZErrorWithErrnoObjectsAndKeys(code, "open", target, nullptr);
        return false;
    }
    std::vector<uint8_t> piece(65536);
    bool written = true;
    // Holds one 64 KiB piece in memory, whatever the size of the entry. Each pass asks for no more
    // than the declared bytes still missing.
    for (uint64_t done = 0; written && done < declared;) {
        int read = 0;
        written = readPiece(file, piece.data(), static_cast<unsigned>(std::min<uint64_t>(piece.size(), declared - done)),
                            &read, entry, path, outError);
        // Testing "written" first matters: after a failed read the count may be negative, and the
        // cast would turn it into a huge length. A write may also take just a part: if 40000 of
        // 65536 bytes go out, the next call sends the remaining 25536.
        for (size_t at = 0; written && at < static_cast<size_t>(read);) {
            ssize_t count = write(descriptor, piece.data() + at, static_cast<size_t>(read) - at);
            // A signal interrupted the call before anything was written, so the same bytes are
            // sent again.
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                if (outError)
                    *outError = KZErrorWithErrnoObjectsAndKeys(errno, "write", target, nullptr);
                // The error is built before this call, while errno still belongs to the write.
                // Closing here matches what readPiece does on failure, so the entry is already
                // closed whenever "written" is false.
                unzCloseCurrentFile(file);
                written = false;
            } else {
                at += static_cast<size_t>(count);
            }
        }
        done += static_cast<uint64_t>(read);
    }
    // Checks the CRC just when all went well; after a failure the entry is closed already and a
    // second close would be wrong.
    written = written && closeEntry(file, entry, path, outError);
    // The descriptor is closed in every case, as it stands on the left of the test. Its error,
    // which can be a late write failure, is reported just when no earlier one was.
    if (close(descriptor) != 0 && written) {
        if (outError)
            *outError = KZErrorWithErrnoObjectsAndKeys(errno, "close", target, nullptr);
        written = false;
    }
    // A file whose data failed its check is not left to pass for the entry.
    if (!written)
        unlink(targetPath.c_str());
    return written;
}

}  // namespace

Ref<YJUnzipArchive> YJUnzipArchive::initWithPath_error(NSString* path, Ref<NSError>* outError) {
    auto archive = make<YJUnzipArchive>();
    // Keeps a copy, so that a later change to the caller's string cannot point the archive at
    // another file. A null path becomes an empty string.
    archive->_path = path ? cast<NSString>(path->copy()) : NSString::string();
    OpenArchive file(archive->_path);
    if (!file.get()) {
        failOpen(outError, archive->_path, file.systemError());
        return nullptr;
    }
    // One calendar for the listing: making one costs far more than a date.
    Ref<NSArray> entries = listEntries(file.get(), NSCalendar::currentCalendar(), outError);
    if (!entries)
        return nullptr;
    // The open file is closed on return; the entries hold the positions with which later reads
    // find their data.
    archive->_entries = std::move(entries);
    return archive;
}

// A one-time read by name that makes no archive object: a single opening serves both the listing
// and the data. The pointer for "missing" is written without a check and must not be null.
Ref<NSData> YJUnzipArchive::dataForEntryNamed_inArchiveAtPath_missing_error(NSString* name, NSString* path,
                                                                             bool* outMissing,
                                                                             Ref<NSError>* outError) {
    *outMissing = false;
    Ref<NSString> archivePath = path ? cast<NSString>(path->copy()) : NSString::string();
    OpenArchive file(archivePath);
    if (!file.get()) {
        failOpen(outError, archivePath, file.systemError());
        return nullptr;
    }
    // Nobody sees these entries' dates.
    Ref<NSArray> entries = listEntries(file.get(), nullptr, outError);
    if (!entries)
        return nullptr;
    YJUnzipEntry* entry = entryNamedIn(entries, name);
    // A missing entry gives null with the flag set and no error filled in, so the caller can tell
    // it from a file that could not be read.
    if (!entry) {
        *outMissing = true;
        return nullptr;
    }
    return readEntry(file.get(), entry, false, YJUnzipDefaultMaximumEntryLength, archivePath, outError);
}

YJUnzipEntry* YJUnzipArchive::entryNamed(NSString* name) const { return entryNamedIn(_entries, name); }

// Keeps directory order and repeated names, and gives an empty array when nothing matches. The
// prefix is compared as plain text: "doc" also finds "docs/a", while "doc/" does not.
Ref<NSArray> YJUnzipArchive::entriesWithNamePrefix(NSString* prefix) const {
    auto matching = NSMutableArray::array();
    for (const id& object : *_entries) {
        if (cast<YJUnzipEntry>(object.get())->name()->hasPrefix(prefix))
            matching->addObject(object);
    }
    return matching;
}

Ref<NSData> YJUnzipArchive::dataForEntry_error(YJUnzipEntry* entry, Ref<NSError>* outError) {
    return dataForEntry_raw_error(entry, false, outError);
}

// With raw set the result is the compressed bytes as they lie in the archive, and the length limit
// then applies to those.
Ref<NSData> YJUnzipArchive::dataForEntry_raw_error(YJUnzipEntry* entry, bool raw, Ref<NSError>* outError) {
    return dataForEntry_raw_maximumLength_error(entry, raw, YJUnzipDefaultMaximumEntryLength, outError);
}

// Opens the archive anew for each call, so no file stays open between reads.
Ref<NSData> YJUnzipArchive::dataForEntry_raw_maximumLength_error(YJUnzipEntry* entry, bool raw, uint64_t maximumLength,
                                                                  Ref<NSError>* outError) {
    OpenArchive file(_path);
    if (!file.get()) {
        NSLog(NS("%s returned %d"), "unzOpen", 0);
        YJFillZipError(outError, YJUnzipOpenError, NS("Unable to read zip data."),
                       NSString::stringWithFormat(NS("Unable to open zip file \"%@\"."), _path));
        return nullptr;
    }
    return readEntry(file.get(), entry, raw, maximumLength, _path, outError);
}

Ref<NSURL> YJUnzipArchive::URLByWritingTemporaryCopyOfTopLevelEntryNamed_error(NSString* name, Ref<NSError>* outError) {
    return URLByWritingTemporaryCopyOfTopLevelEntryNamed_maximumLength_error(name, YJUnzipDefaultMaximumEntryLength,
                                                                             outError);
}

Ref<NSURL> YJUnzipArchive::URLByWritingTemporaryCopyOfTopLevelEntryNamed_maximumLength_error(NSString* name,
                                                                                           uint64_t maximumLength,
                                                                                           Ref<NSError>* outError) {
    // The name goes into the path of the temporary folder below, so it is checked before any use,
    // even if no entry bears it.
    if (refuseUnsafeName(name, outError))
        return nullptr;
    // With the slash, "report.bundle" takes in "report.bundle/a.xml" but not "report.bundle2". The
    // item may thus be a single file or a whole folder.
    Ref<NSString> folderPrefix = name->stringByAppendingString(NS("/"));
    // These pointers are borrowed from _entries, which keeps the entries alive during the call.
    std::vector<YJUnzipEntry*> entries;
    // Entries sharing a name all belong to the item or none do, so the names met within it are
    // all a read by name would look at: of them the first stands.
    std::unordered_set<std::u16string_view> namesMet;
    for (const id& object : *_entries) {
        auto* entry = cast<YJUnzipEntry>(object.get());
        if (entry->name()->isEqualToString(name) || entry->name()->hasPrefix(folderPrefix)) {
            // All names are checked in this loop, before anything is created on disk, so one bad
            // name stops the whole item.
            if (refuseUnsafeName(entry->name(), outError))
                return nullptr;
            if (namesMet.insert(entry->name()->characters()).second)
                entries.push_back(entry);
        }
    }

    // A private folder under a name nobody can guess or take first.
    std::string stem = name->UTF8String();
    // "report.bundle" gives "report" and "a.b.c" gives "a.b". A name whose sole dot comes first,
    // such as ".hidden", stays whole, as it would otherwise become empty.
    if (size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0)
        stem.erase(dot);
    std::string folder = (std::filesystem::temp_directory_path() / (stem + "_temp-XXXXXX")).string();
    // Replaces the X characters within the string itself, so "folder" names the real folder
    // afterwards. The folder is open to its owner alone.
    if (!mkdtemp(folder.data())) {
        if (outError)
            *outError = KZErrorWithErrnoObjectsAndKeys(errno, "mkdtemp", NSString::stringWithUTF8String(folder), nullptr);
        return nullptr;
    }
    Ref<NSString> folderPath = NSString::stringWithUTF8String(folder);
    // One opening serves the whole item; the entries are read one after another, as the handle has
    // a single current entry.
    OpenArchive file(_path);
    if (!file.get()) {
        failOpen(outError, _path, file.systemError());
        return nullptr;
    }
    NSFileManager* files = NSFileManager::defaultManager();
    for (YJUnzipEntry* entry : entries) {
        Ref<NSString> target = stringByAppendingPathComponent(folderPath, entry->name());
        // A trailing slash and no data mark a folder. It may be there already, made as the parent
        // of a file listed earlier, so it is created just when nothing is found at the path.
        if (entry->name()->hasSuffix(NS("/")) && entry->uncompressedSize() == 0) {
            if (!files->attributesOfItemAtPath_error(target, nullptr) &&
                !files->createDirectoryAtPath_withIntermediateDirectories_attributes_error(target, true, nullptr,
                                                                                          outError))
                return nullptr;
            continue;
        }
        // Archives often leave their folders out; the entry's folder is made as it would have been.
        if (!files->createDirectoryAtPath_withIntermediateDirectories_attributes_error(
                stringByDeletingLastPathComponent(target), true, nullptr, outError) ||
            !writeEntryToFile(file.get(), entry, target, _path, maximumLength, outError))
            return nullptr;
    }
    // Points at the item inside the private folder, not at the folder itself, so the item keeps
    // its own name. The folder stays on disk after the return.
    return NSURL::fileURLWithPath(stringByAppendingPathComponent(folderPath, name));
}
