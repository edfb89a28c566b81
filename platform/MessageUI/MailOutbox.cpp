/*
 * Stores a finished message as a new file in one of two container folders. The bytes go to a
 * hidden temporary file first, and a hard link then gives them their final name, so a reader
 * looking for ".eml" files never meets a half-written one. Each failure removes the temporary file
 * if there is one, fills in the error when the caller wants it and returns null.
 */
#include "platform/MessageUI/MailOutbox.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <filesystem>

#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/NSDate.h"

namespace vorn_messageui {
namespace {

// write may take fewer bytes than asked, so the loop goes on from what was taken. An interrupted
// call is repeated. On failure errno is left for the caller.
bool writeAll(int descriptor, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += size_t(count);
    }
    return true;
}

}  // namespace

Ref<NSString> mailFolderPath(MailFolder folder) {
    const std::string root = ApplicationContainerPath()->UTF8String();
    return NSString::stringWithUTF8String(root + (folder == MailFolder::Outbox ? "/Outbox" : "/Drafts"));
}

Ref<NSString> writeMessage(const std::string& bytes, MailFolder folder, Ref<NSError>* outError) {
    Ref<NSString> folderPath = mailFolderPath(folder);
    const std::string directory = folderPath->UTF8String();
    std::error_code made;
    std::filesystem::create_directories(directory, made);
    // A folder that already exists is no error here.
    if (made) {
        if (outError)
            *outError = NSFileSystemError(made.value(), folderPath.get(), true);
        return nullptr;
    }
    // Written whole under a hidden name, then linked to a name of its own: link never replaces.
    const std::string temporary = directory + "/.message-" + std::to_string(getpid()) + ".partial";
    ::unlink(temporary.c_str());
    // O_EXCL fails if the name exists, which is why a leftover from an earlier process with the
    // same id is removed first. The mode lets just the owner read the mail.
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        if (outError)
            *outError = NSFileSystemError(errno, folderPath.get(), true);
        return nullptr;
    }
    const bool written = writeAll(descriptor, bytes);
    // Kept now because close may change errno.
    const int writeError = errno;
    // close comes first in the test, so the descriptor is closed after a failed write too.
    if (::close(descriptor) != 0 || !written) {
        ::unlink(temporary.c_str());
        if (outError)
            *outError = NSFileSystemError(written ? errno : writeError, folderPath.get(), true);
        return nullptr;
    }
    // Named by the time of writing, so that names sort as the messages were written.
    const time_t now = time_t(NSDate::date()->timeIntervalSince1970());
    struct tm fields;
    gmtime_r(&now, &fields);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &fields);
    // Two messages written in the same second share a stamp: the first takes -1, the second finds
    // it taken and gets -2. Any other error ends the loop.
    for (unsigned number = 1;; ++number) {
        const std::string path = directory + "/message-" + stamp + "-" + std::to_string(number) + ".eml";
        if (::link(temporary.c_str(), path.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return NSString::stringWithUTF8String(path);
        }
        if (errno != EEXIST) {
            const int linkError = errno;
            ::unlink(temporary.c_str());
            if (outError)
                *outError = NSFileSystemError(linkError, folderPath.get(), true);
            return nullptr;
        }
    }
}

}  // namespace vorn_messageui
