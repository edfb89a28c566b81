// Reading a file whole into data, with the file-system errors of NSFileManager.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSString.h"

namespace {

// Returns null in every case, so callers can report and return in one statement; outError may be
// null.
Ref<NSData> failRead(NSString* path, int errorNumber, Ref<NSError>* outError) {
    if (outError)
        *outError = NSFileSystemError(errorNumber, path, false);
    return nullptr;
}

}  // namespace

Ref<NSData> NSData::dataWithContentsOfFile_options_error(NSString* path, NSUInteger options, Ref<NSError>* outError) {
    if (!path)
        return failRead(path, ENOENT, outError);
    int descriptor = ::open(path->UTF8String().c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return failRead(path, errno, outError);
    struct stat status;
    int statusResult = fstat(descriptor, &status);
    if (statusResult != 0 || S_ISDIR(status.st_mode)) {
        // Opening a directory read-only succeeds, so no call has set errno for it and EISDIR is
        // supplied by hand. Either number is taken before close can overwrite errno.
        int errorNumber = statusResult != 0 ? errno : EISDIR;
        ::close(descriptor);
        return failRead(path, errorNumber, outError);
    }
    // The size is where reading starts; a file that grows or shrinks meanwhile is read to its end.
    std::vector<uint8_t> bytes;
    // One byte beyond the reported size leaves room for the read that returns 0 at the end. A
    // steady 5-byte file gets a buffer of 6 and never needs the doubling below.
    bytes.resize(static_cast<size_t>(status.st_size > 0 ? status.st_size : 0) + 1);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        ssize_t got = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            int errorNumber = errno;
            ::close(descriptor);
            return failRead(path, errorNumber, outError);
        }
        if (got == 0)
            break;
        filled += static_cast<size_t>(got);
    }
    // Offset 0 with length 0 covers the whole file. This needs the descriptor, so it comes before
    // close.
    if (options & NSDataReadingUncached)
        posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
    ::close(descriptor);
    // Cuts off the spare room, leaving just the bytes read.
    bytes.resize(filled);
    return make<NSData>(std::move(bytes));
}
