/*
 * Looks up one property of the item that a file URL names. A single lstat supplies the plain file
 * facts, and the file manager, CloudDownloadState and NSFileVersion supply the cloud ones. The key
 * then picks its value in an if chain. The item has to exist before the key is looked at, so even
 * the name key fails for a missing file.
 */
#include <sys/stat.h>

#include "platform/Foundation/CloudDownloadState.h"
#include "platform/Foundation/FilePresenterRegistry.h"
#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSURL.h"

// False means an empty path or a failed lstat. An unknown key, or one that does not apply to the
// item, still returns true, with a null value. Either out pointer may be null.
bool NSURL::getResourceValue_forKey_error(Ref<NSObject>* value, NSString* key, Ref<NSError>* outError) {
    std::string path = FileCoordinationPath(this);
    struct stat status;
    // lstat does not follow a symbolic link, so a link to a directory answers false for the
    // directory key and null for the size.
    if (path.empty() || lstat(path.c_str(), &status) != 0) {
        // An empty path skips lstat, which leaves errno stale, so EINVAL is passed instead.
        if (outError)
            *outError = NSFileSystemError(path.empty() ? EINVAL : errno, _path.get(), false);
        return false;
    }
    bool ubiquitous = NSFileManager::defaultManager()->isUbiquitousItemAtURL(this);
    Ref<NSObject> found;
    if (key->isEqualToString(NSURLNameKey))
        found = Ref<NSObject>((lastPathComponent(_path.get())).get());
    else if (key->isEqualToString(NSURLIsDirectoryKey))
        found = Ref<NSObject>((NSNumber::numberWithBool(S_ISDIR(status.st_mode))).get());
    else if (key->isEqualToString(NSURLFileSizeKey))
        found = Ref<NSObject>((S_ISREG(status.st_mode) ? NSNumber::numberWithLongLong(status.st_size) : nullptr).get());
    else if (key->isEqualToString(NSURLContentModificationDateKey))
        found = Ref<NSObject>((NSDate::dateWithTimeIntervalSince1970(double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) * 1e-9)).get());
    else if (key->isEqualToString(NSURLIsUbiquitousItemKey))
        found = Ref<NSObject>((NSNumber::numberWithBool(ubiquitous)).get());
    // The simulated cloud downloads at once when asked and uploads at once.
    else if (key->isEqualToString(NSURLUbiquitousItemIsDownloadedKey))
        found = Ref<NSObject>((ubiquitous ? NSNumber::numberWithBool(CloudDownloadState::isDownloaded(path)) : nullptr).get());
    else if (key->isEqualToString(NSURLUbiquitousItemIsUploadedKey))
        found = Ref<NSObject>((ubiquitous ? NSNumber::numberWithBool(true) : nullptr).get());
    else if (key->isEqualToString(NSURLUbiquitousItemIsDownloadingKey) || key->isEqualToString(NSURLUbiquitousItemIsUploadingKey))
        found = Ref<NSObject>((ubiquitous ? NSNumber::numberWithBool(false) : nullptr).get());
    else if (key->isEqualToString(NSURLUbiquitousItemHasUnresolvedConflictsKey))
        found = Ref<NSObject>((ubiquitous ? NSNumber::numberWithBool(NSFileVersion::unresolvedConflictVersionsOfItemAtURL(this)->count() > 0)
                           : nullptr).get());
    // Written even when null, so that the caller does not keep an earlier value.
    if (value)
        *value = found;
    return true;
}
