/*
 * Reads and changes file attributes through POSIX calls and turns the results into Foundation
 * objects. When a system call fails, errno goes through fillFileError into an NSError and the
 * method returns null or false. Reading attributes looks at a symbolic link itself, while setting
 * them follows the link to its target.
 */
#include "platform/Foundation/NSFileManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <vector>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSNumber.h"

VORN_DEFINE_CLASS(NSFileManager, NSObject)

namespace {

void fillFileError(Ref<NSError>* outError, int error, NSString* path, bool writing) {
    if (outError)
        *outError = NSFileSystemError(error, path, writing);
}

// Can answer "symbolic link" only for a mode from lstat, as stat would give the target's. Sockets,
// pipes and devices come out as unknown.
NSString* fileType(mode_t mode) {
    if (S_ISDIR(mode))
        return NSFileTypeDirectory;
    if (S_ISREG(mode))
        return NSFileTypeRegular;
    if (S_ISLNK(mode))
        return NSFileTypeSymbolicLink;
    return NSFileTypeUnknown;
}

std::string pathBytes(NSString* path) { return path ? path->UTF8String() : std::string(); }

}  // namespace

NSFileManager* NSFileManager::defaultManager() {
    // Initialized once, even when first calls race, and never released.
    static NSFileManager* const manager = make<NSFileManager>().leakRef();
    return manager;
}

Ref<NSDictionary> NSFileManager::attributesOfItemAtPath_error(NSString* path, Ref<NSError>* outError) {
    struct stat status;
    if (lstat(pathBytes(path).c_str(), &status) != 0) {
        fillFileError(outError, errno, path, false);
        return nullptr;
    }
    auto attributes = NSMutableDictionary::dictionary();
    attributes->setObject_forKey(fileType(status.st_mode), NSFileType);
    attributes->setObject_forKey(NSNumber::numberWithUnsignedLongLong(static_cast<unsigned long long>(status.st_size)),
                                 NSFileSize);
    // A double near 1.7e9 seconds has steps of about 0.24 microseconds, so the nanoseconds don't
    // survive exactly.
    NSTimeInterval modified = static_cast<NSTimeInterval>(status.st_mtim.tv_sec) + status.st_mtim.tv_nsec / 1e9;
    attributes->setObject_forKey(NSDate::dateWithTimeIntervalSince1970(modified), NSFileModificationDate);
    // Drops the file type bits: 0100644 becomes 0644.
    attributes->setObject_forKey(NSNumber::numberWithUnsignedInteger(status.st_mode & 07777), NSFilePosixPermissions);
    return attributes;
}

Ref<NSString> NSFileManager::destinationOfSymbolicLinkAtPath_error(NSString* path, Ref<NSError>* outError) {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = readlink(pathBytes(path).c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            fillFileError(outError, errno, path, false);
            return nullptr;
        }
        // readlink cuts a long target short without an error, so a full buffer may mean
        // truncation: 255 bytes fit in 256, while 256 cause a retry with 512.
        if (static_cast<size_t>(length) < buffer.size())
            return NSString::stringWithUTF8String(std::string_view(buffer.data(), static_cast<size_t>(length)));
        buffer.resize(buffer.size() * 2);
    }
}

// Permissions go first and nothing is rolled back: if setting the date fails, the new permissions
// stay.
bool NSFileManager::setAttributes_ofItemAtPath_error(NSDictionary* attributes, NSString* path, Ref<NSError>* outError) {
    std::string bytes = pathBytes(path);
    if (auto* permissions = cast<NSNumber>(attributes ? attributes->objectForKey(NSFilePosixPermissions) : nullptr)) {
        if (chmod(bytes.c_str(), static_cast<mode_t>(permissions->unsignedIntValue() & 07777)) != 0) {
            fillFileError(outError, errno, path, true);
            return false;
        }
    }
    if (auto* date = cast<NSDate>(attributes ? attributes->objectForKey(NSFileModificationDate) : nullptr)) {
        double seconds = date->timeIntervalSince1970();
        // Rounding down keeps the nanoseconds from going negative before 1970: -1.25 becomes -2
        // seconds plus 750000000 nanoseconds.
        double whole = std::floor(seconds);
        struct timespec times[2];
        times[0].tv_sec = 0;
        // Leaves the access time as it is.
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(whole);
        times[1].tv_nsec = static_cast<long>((seconds - whole) * 1e9);
        if (utimensat(AT_FDCWD, bytes.c_str(), times, 0) != 0) {
            fillFileError(outError, errno, path, true);
            return false;
        }
    }
    return true;
}
