/*
 * Opens a path, flushes it with fsync and closes it again, reporting a failure of the first two
 * steps as a POSIX error.
 */
#include "sync/XMLData/XMLSyncToDisk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/Base/KZError.h"
#include "platform/Foundation/NSString.h"

bool XMLSyncPathToDisk(const std::string& path, int flags, Ref<NSError>* outError) {
    int descriptor = ::open(path.c_str(), flags | O_CLOEXEC);
    int failure = descriptor < 0 ? errno : 0;
    if (descriptor >= 0) {
        // The flush's errno is saved before close, which may overwrite it.
        if (::fsync(descriptor) != 0)
            failure = errno;
        ::close(descriptor);
    }
    if (failure)
        KZFillError(outError, NSPOSIXErrorDomain, failure, {{NSFilePathErrorKey, NSString::stringWithUTF8String(path)}});
    return failure == 0;
}
