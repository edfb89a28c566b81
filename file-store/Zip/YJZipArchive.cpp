/*
 * Writes a zip archive through minizip into a hidden temporary file beside the target and renames
 * it into place on close, so a reader of the target never meets a half-written archive. An open
 * archive holds a zip handle and its temporary path; closing or abandoning it clears both. Entries
 * are appended one at a time between opening and closing. The createZipFile functions run that
 * whole sequence over a list of items and abandon the archive when a member fails, which leaves
 * the target as it was.
 */
#include "file-store/Zip/YJZipArchive.h"

#include <fcntl.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "file-store/Zip/YJZipErrors.h"
#include "file-store/Zip/YJZipMember.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NewFileMode.h"

VORN_DEFINE_CLASS(YJZipArchive, TQObject)

namespace {

// The high 16 bits hold a Unix file mode: 0x41ED is octal 040755, a folder, 0xA1A4 is 0120644, a
// symbolic link, and 0x81A4 is 0100644, a regular file.
constexpr uLong kDirectoryAttributes = 0x41ED0000;
constexpr uLong kSymbolicLinkAttributes = 0xA1A40000;
constexpr uLong kRegularFileAttributes = 0x81A40000;

// An empty file under a fresh name beside the target: ".name.XXXXXX", hidden and without the
// target's extension, so listings for the target's kind do not pick it up half-written.
bool createTemporaryFileBeside(const std::string& target, std::string& temporary) {
    size_t slash = target.find_last_of('/');
    // The slash stays with the folder, so "/a/b.zip" gives "/a/.b.zip.XXXXXX" and a bare "b.zip"
    // gives ".b.zip.XXXXXX". Sharing the target's folder keeps both on one file system, which
    // rename needs.
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    temporary = folder + "." + name + ".XXXXXX";
    // The call replaces the X characters in the string itself, so the caller receives the name
    // actually used.
    int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // mkostemp makes the file readable by its owner alone; the rename would carry that mode to the
    // target.
    bool prepared = fchmod(descriptor, NSNewFileMode()) == 0;
    // Closing and unlinking may change errno, and the caller builds its error from it.
    int saved = errno;
    ::close(descriptor);
    if (!prepared) {
        unlink(temporary.c_str());
        errno = saved;
    }
    return prepared;
}

// Opens the path just to flush it, which works for folders too when the flags ask for one. On
// failure errno is that of the open or the flush, not of the close.
bool syncPath(const std::string& path, int flags) {
    int descriptor = open(path.c_str(), flags | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool synced = fsync(descriptor) == 0;
    int saved = errno;
    ::close(descriptor);
    errno = saved;
    return synced;
}

// Flushes the finished archive, renames it over the target and, when asked, makes the rename
// durable.
bool putInPlace(const std::string& temporary, const std::string& target, bool syncFolder) {
    // The flush has to come before the rename: otherwise a crash could leave the target's name on
    // a file whose data never reached the disk.
    if (!syncPath(temporary, O_RDONLY) || rename(temporary.c_str(), target.c_str()) != 0)
        return false;
    if (!syncFolder)
        return true;
    size_t slash = target.find_last_of('/');
    // "b.zip" gives ".", "/b.zip" gives "/" and "/a/b.zip" gives "/a".
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    // The result is ignored because the archive is already in place by now, and reporting a
    // failure would make the caller think it is not.
    syncPath(folder, O_RDONLY | O_DIRECTORY);
    return true;
}

// A null or unknown type counts as a regular file.
uLong externalAttributesForType(NSString* fileType) {
    if (fileType && fileType->isEqualToString(NSFileTypeDirectory))
        return kDirectoryAttributes;
    if (fileType && fileType->isEqualToString(NSFileTypeSymbolicLink))
        return kSymbolicLinkAttributes;
    return kRegularFileAttributes;
}

// The date's parts in the current calendar; MS-DOS dates hold the years 1980 to 2107 only, so
// dates beyond them take the nearest one they hold.
tm_zip dosParts(NSDate* date) {
    tm_zip parts = {};
    Ref<NSDateComponents> components = NSCalendar::currentCalendar()->components_fromDate(
        NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour | NSCalendarUnitMinute |
            NSCalendarUnitSecond,
        date);
    // Missing components are treated like an early date. The month is left at 0, which is January,
    // so the result is 1 January 1980 at midnight.
    if (!components || components->year() < 1980) {
        parts.tm_year = 1980;
        parts.tm_mday = 1;
        return parts;
    }
    if (components->year() > 2107) {
        // In field order second, minute, hour, day, month, year: 31 December 2107, 23:59:58.
        // MS-DOS times count in steps of two seconds, so 58 is the last one.
        parts = {58, 59, 23, 31, 11, 2107};
        return parts;
    }
    parts.tm_sec = static_cast<uInt>(components->second());
    parts.tm_min = static_cast<uInt>(components->minute());
    parts.tm_hour = static_cast<uInt>(components->hour());
    parts.tm_mday = static_cast<uInt>(components->day());
    // tm_zip counts months from 0 and the calendar from 1, so March goes from 3 to 2.
    parts.tm_mon = static_cast<uInt>(components->month() - 1);
    parts.tm_year = static_cast<uInt>(components->year());
    return parts;
}

// The zip library answers ZIP_ERRNO when a call of the system failed: what the system said (a
// full disk, say) goes under the zip error.
void noteSystemError(Ref<NSError>* outError, const char* function, int result, int systemError) {
    // An error that is already set is kept.
    if (outError && !*outError && result == ZIP_ERRNO && systemError)
        *outError = KZErrorWithErrnoObjectsAndKeys(systemError, function, nullptr, nullptr);
}

bool failAppend(Ref<NSError>* outError, const char* function, int result) {
    // Read before logging, which may change errno.
    int systemError = errno;
    NSLog(NS("%s returned %d"), function, result);
    // Has to run before the zip error is filled in, so that the system's error is there to go
    // under it.
    noteSystemError(outError, function, result, systemError);
    YJFillZipError(outError, YJZipWriteError, NS("Unable to write zip file."),
                   NSString::stringWithFormat(NS("The zip library function %s returned %d"), function, result));
    return false;
}

}  // namespace

Ref<YJZipArchive> YJZipArchive::initWithPath_error(NSString* path, Ref<NSError>* outError) {
    auto archive = make<YJZipArchive>();
    archive->_path = path ? cast<NSString>(path->copy()) : NSString::string();
    std::string target = archive->_path->UTF8String();
    if (!createTemporaryFileBeside(target, archive->_temporaryPath)) {
        if (outError)
            *outError = KZErrorWithErrnoObjectsAndKeys(errno, "mkostemp", archive->_path, nullptr);
        // Cleared because no file was made, so the cleanup below has nothing to unlink.
        archive->_temporaryPath.clear();
    } else {
        archive->_zip = zipOpen(archive->_temporaryPath.c_str(), APPEND_STATUS_CREATE);
    }
    // Both failures arrive here, with or without a temporary file. The handle is null, so the
    // destructor of the dropped object does nothing.
    if (!archive->_zip) {
        if (!archive->_temporaryPath.empty())
            unlink(archive->_temporaryPath.c_str());
        archive->_temporaryPath.clear();
        YJFillZipError(outError, YJZipWriteError, NS("Unable to create zip file."), NS("zipOpen returned NULL."));
        return nullptr;
    }
    return archive;
}

// An archive still open is finished and moved to the target, not thrown away; abandon is the way
// to discard one. An error can only be logged here.
YJZipArchive::~YJZipArchive() {
    if (!_zip)
        return;
    Ref<NSError> error;
    if (!close(&error))
        NSLog(NS("Error closing zip file: %@"), toPropertyList(error));
}

// With raw, the contents are already compressed and the method, size and CRC given must describe
// them, as they are recorded unchecked. Otherwise the library works out size and CRC and those two
// arguments are not used. A failure leaves the archive open for the caller to close or abandon.
bool YJZipArchive::appendEntryNamed_fileType_contents_raw_compressionMethod_uncompressedSize_crc_date_error(
    NSString* name, NSString* fileType, NSData* contents, bool raw, uint32_t compressionMethod,
    uint32_t uncompressedSize, uint32_t crc, NSDate* date, Ref<NSError>* outError) {
    zip_fileinfo info = {};
    info.tmz_date = dosParts(date ? date : NSDate::date().get());
    // Zero makes minizip use the date parts set above.
    info.dosDate = 0;
    info.internal_fa = 0;
    info.external_fa = externalAttributesForType(fileType);
    std::string nameBytes = name ? name->UTF8String() : std::string();
    // Negative window bits mean bare deflate data without a zlib header, as zip entries hold it.
    int result = zipOpenNewFileInZip3(_zip, nameBytes.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      static_cast<int>(compressionMethod), Z_DEFAULT_COMPRESSION, raw ? 1 : 0,
                                      -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0);
    if (result != ZIP_OK)
        return failAppend(outError, "zipOpenNewFileInZip3", result);
    // Folders and empty files have nothing to write, but their entry is still opened and closed.
    if (contents && contents->length() > 0) {
        result = zipWriteInFileInZip(_zip, contents->bytes(), contents->length());
        if (result != ZIP_OK)
            return failAppend(outError, "zipWriteInFileInZip", result);
    }
    if (raw) {
        result = zipCloseFileInZipRaw(_zip, uncompressedSize, crc);
        if (result != ZIP_OK)
            return failAppend(outError, "zipCloseFileInZipRaw", result);
    } else {
        result = zipCloseFileInZip(_zip);
        if (result != ZIP_OK)
            return failAppend(outError, "zipCloseFileInZip", result);
    }
    return true;
}

bool YJZipArchive::appendEntryNamed_fileType_contents_date_error(NSString* name, NSString* fileType, NSData* contents,
                                                                 NSDate* date, Ref<NSError>* outError) {
    // The two zeros for size and CRC are not read, as raw is false.
    return appendEntryNamed_fileType_contents_raw_compressionMethod_uncompressedSize_crc_date_error(
        name, fileType, contents, false, Z_DEFLATED, 0, 0, date, outError);
}

bool YJZipArchive::close(Ref<NSError>* outError) { return closeSyncingFolder(true, outError); }

// Leaves out only the folder sync; the archive is still flushed and renamed to its path.
bool YJZipArchive::closeForMovingElsewhere(Ref<NSError>* outError) { return closeSyncingFolder(false, outError); }

bool YJZipArchive::closeSyncingFolder(bool syncFolder, Ref<NSError>* outError) {
    // Closing a second time, or after abandon, is an error and touches no file.
    if (!_zip) {
        YJFillZipError(outError, YJZipWriteError, NS("Unable to close zip file."), NS("Zip file already closed."));
        return false;
    }
    int result = zipClose(_zip, nullptr);
    int systemError = errno;
    // zipClose frees the handle even when it fails, so it is dropped before the result is looked
    // at and the destructor cannot close it again.
    _zip = nullptr;
    std::string temporary = std::exchange(_temporaryPath, std::string());
    if (result != ZIP_OK) {
        unlink(temporary.c_str());
        noteSystemError(outError, "zipClose", result, systemError);
        YJFillZipError(outError, YJZipWriteError, NS("Unable to close zip data."),
                       NSString::stringWithFormat(NS("zipClose returned %d."), result));
        return false;
    }
    if (!putInPlace(temporary, _path->UTF8String(), syncFolder)) {
        // Saved before unlink can change it. An earlier file at the target is still there, as the
        // rename did not happen.
        int errorNumber = errno;
        unlink(temporary.c_str());
        if (outError)
            *outError = KZErrorWithErrnoObjectsAndKeys(errorNumber, "rename", _path, nullptr);
        YJFillZipError(outError, YJZipWriteError, NS("Unable to close zip data."),
                       NSString::stringWithFormat(NS("The finished zip file could not be moved to \"%@\"."), _path));
        return false;
    }
    return true;
}

bool YJZipArchive::createZipFile(NSString* zipPath, NSArray* items,
                                 const std::function<Ref<YJZipMember>(NSObject*)>& makeMember, Ref<NSError>* outError) {
    Ref<YJZipArchive> archive = initWithPath_error(zipPath, outError);
    if (!archive)
        return false;
    for (const id& item : items ? items->objects() : std::vector<id>()) {
        // An item without a member is skipped and does not fail the archive. A null list gives an
        // archive without entries.
        Ref<YJZipMember> member = makeMember(item.get());
        if (member && !member->appendToZipArchive_fileNamePrefix_error(archive, NS(""), outError)) {
            // Without this the destructor would close the partial archive and move it over the
            // target.
            archive->abandon();
            return false;
        }
    }
    return archive->close(outError);
}

void YJZipArchive::abandon() {
    if (!_zip)
        return;
    // Called to release the handle; the result does not matter, as the file is deleted next and
    // the target was never touched.
    zipClose(_zip, nullptr);
    _zip = nullptr;
    unlink(_temporaryPath.c_str());
    _temporaryPath.clear();
}

bool YJZipArchive::createZipFile_fromFileWrappers_error(NSString* zipPath, NSArray* fileWrappers,
                                                        Ref<NSError>* outError) {
    // Items that are not file wrappers give no member and are left out silently.
    return createZipFile(
        zipPath, fileWrappers,
        [](NSObject* item) -> Ref<YJZipMember> {
            auto* wrapper = cast<NSFileWrapper>(item);
            return wrapper ? YJZipMember::initWithFileWrapper(wrapper) : nullptr;
        },
        outError);
}

bool YJZipArchive::createZipFile_fromFilesAtPaths_error(NSString* zipPath, NSArray* paths, Ref<NSError>* outError) {
    // Works as above with paths, each member being made with the default file manager; items that
    // are not strings are left out.
    return createZipFile(
        zipPath, paths,
        [](NSObject* item) -> Ref<YJZipMember> {
            auto* path = cast<NSString>(item);
            return path ? YJZipMember::initWithPath_fileManager(path, NSFileManager::defaultManager()) : nullptr;
        },
        outError);
}
