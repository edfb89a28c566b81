/*
 * Turns a POSIX error number into a Cocoa error in two steps: the number and the direction of the
 * access choose the code, then the error is built around that code. A caller that has a code of
 * its own enters at the second step.
 */
#include "platform/Foundation/FileSystemError.h"

#include <cerrno>
#include <cstring>

#include "platform/Foundation/NSFileManager.h"

NSInteger NSFileSystemErrorCode(int errorNumber, bool writing) {
    // ENOTDIR means that a part of the path before its end is no folder, so nothing can exist at
    // that path.
    if (errorNumber == ENOENT || errorNumber == ENOTDIR)
        return writing ? NSFileNoSuchFileError : NSFileReadNoSuchFileError;
    if (errorNumber == EACCES || errorNumber == EPERM)
        return writing ? NSFileWriteNoPermissionError : NSFileReadNoPermissionError;
    return writing ? NSFileWriteUnknownError : NSFileReadUnknownError;
}

Ref<NSError> NSFileSystemError(int errorNumber, NSString* path, bool writing) {
    return NSFileSystemErrorWithCode(NSFileSystemErrorCode(errorNumber, writing), errorNumber, path);
}

Ref<NSError> NSFileSystemErrorWithCode(NSInteger code, int errorNumber, NSString* path) {
    auto underlying = NSError::errorWithDomain_code_userInfo(NSPOSIXErrorDomain, errorNumber, nullptr);
    auto userInfo = NSMutableDictionary::dictionary();
    userInfo->setObject_forKey(underlying, NSUnderlyingErrorKey);
    if (path)
        userInfo->setObject_forKey(path, NSFilePathErrorKey);
    char buffer[256];
    // The returned pointer is used, not the buffer, because this form of strerror_r may answer a
    // fixed text and leave the buffer untouched.
    userInfo->setObject_forKey(NSString::stringWithUTF8String(strerror_r(errorNumber, buffer, sizeof buffer)),
                               NSLocalizedDescriptionKey);
    return NSError::errorWithDomain_code_userInfo(NSCocoaErrorDomain, code, userInfo);
}
