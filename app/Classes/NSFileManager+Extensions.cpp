/*
 * Sets one extended attribute on a file and turns a failed system call into an NSError.
 */
#include "app/Classes/NSFileManager+Extensions.h"

#include <sys/xattr.h>

#include <cerrno>

#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSFileManager.h"

bool addExcludedFromBackupAttributeToItemAtPath_error(NSFileManager*, NSString* path, Ref<NSError>* outError) {
    static constexpr char yes[] = "1";
    if (path && ::setxattr(path->UTF8String().c_str(), ExcludedFromBackupAttributeName, yes, sizeof yes - 1, 0) == 0)
        return true;
    // errno is read before any other call can overwrite it; a null path skips setxattr, so EINVAL
    // stands in.
    const int code = path ? errno : EINVAL;
    if (outError)
        *outError = NSError::errorWithDomain_code_userInfo(
            NSPOSIXErrorDomain, code,
            path ? NSDictionary::dictionaryWithObject_forKey(path, NSFilePathErrorKey).get() : nullptr);
    return false;
}
