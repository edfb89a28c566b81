/*
 * Copies a file or folder tree into a hidden staging folder with every step flushed, renames
 * without overwriting, and sweeps up what a crash left. A path from TQSDocumentStoreStageCopy is
 * meant to be renamed into place and then handed to TQSDocumentStoreEndStaging, which drops the
 * folder around it. Failures are told through errno, so clean-up on the way out must not disturb
 * it. Nothing but the name prefix records a staging, and the sweep finds it by that.
 */
#include "file-store/DocumentStore/TQSDocumentStoreFileSteps.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/Foundation/NSFileVersion.h"

namespace {

// Closes the descriptor on every way out of a function and puts errno back afterwards, so the
// caller still reads why an earlier step failed. A negative fd, from a failed open, is left alone.
struct Descriptor {
    int fd;
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor() {
        if (fd >= 0) {
            int saved = errno;
            close(fd);
            errno = saved;
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

bool syncPath(const std::string& path, int flags) {
    Descriptor descriptor(open(path.c_str(), flags | O_CLOEXEC));
    return descriptor.fd >= 0 && fsync(descriptor.fd) == 0;
}

bool copyFile(const std::string& source, const std::string& target, mode_t mode) {
    Descriptor in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0)
        return false;
    // O_EXCL makes an existing target a failure instead of overwriting it.
    Descriptor out(open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777));
    if (out.fd < 0)
        return false;
    for (;;) {
        // Null offsets make the call advance both descriptors' own positions, as read and write
        // do, so a fallback block carries on from the same place. If the kernel copy is refused, a
        // 150,000-byte file goes in blocks of 65,536, 65,536 and 18,928 bytes, and a read of 0
        // ends the loop.
        ssize_t copied = copy_file_range(in.fd, nullptr, out.fd, nullptr, 1 << 30, 0);
        if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
            char buffer[1 << 16];
            copied = read(in.fd, buffer, sizeof buffer);
            for (ssize_t written = 0; copied > 0 && written < copied;) {
                ssize_t step = write(out.fd, buffer + written, size_t(copied - written));
                if (step < 0)
                    return false;
                written += step;
            }
        }
        if (copied < 0)
            return false;
        if (copied == 0)
            break;
    }
    return fsync(out.fd) == 0;
}

// Copies what is at source to target, which does not exist yet.
bool copyTree(const std::string& source, const std::string& target) {
    struct stat status;
    if (lstat(source.c_str(), &status) != 0)
        return false;
    // lstat does not follow links, so a link is copied as a link and a linked folder is never
    // descended into.
    if (S_ISLNK(status.st_mode)) {
        std::vector<char> link(size_t(status.st_size) + 1);
        ssize_t length = readlink(source.c_str(), link.data(), link.size());
        return length >= 0 && symlink(std::string(link.data(), size_t(length)).c_str(), target.c_str()) == 0;
    }
    if (!S_ISDIR(status.st_mode))
        return copyFile(source, target, status.st_mode);
    // The owner's rights are added so that entries can be created in the copy of a read-only
    // folder.
    if (mkdir(target.c_str(), (status.st_mode & 07777) | S_IRWXU) != 0)
        return false;
    DIR* directory = opendir(source.c_str());
    if (!directory)
        return false;
    std::vector<std::string> names;
    while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    // Closed before the recursion, so depth does not pile up open directory streams.
    closedir(directory);
    for (const std::string& name : names)
        if (!copyTree(source + "/" + name, target + "/" + name))
            return false;
    return syncPath(target, O_RDONLY | O_DIRECTORY);
}

}  // namespace

std::string TQSDocumentStoreStageCopy(const std::string& source, const std::string& folder, const std::string& name) {
    // A private hidden folder of its own holds the copy: no other staging can meet it.
    std::string reserved = folder + "/" + TQSDocumentStoreStagingPrefix + "XXXXXX";
    // mkdtemp fills in the six X's in place, so reserved names the new folder from here on.
    if (!mkdtemp(reserved.data()))
        return std::string();
    std::string staged = reserved + "/" + name;
    if (!copyTree(source, staged) || !syncPath(reserved, O_RDONLY | O_DIRECTORY) ||
        !syncPath(folder, O_RDONLY | O_DIRECTORY)) {
        int saved = errno;
        TQSDocumentStoreEndStaging(staged);
        errno = saved;
        return std::string();
    }
    return staged;
}

// Deletes the parent of the given path, so it must only get a staged path: "/docs/a" would take
// all of "/docs" with it.
void TQSDocumentStoreEndStaging(const std::string& staged) {
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(staged).parent_path(), error);
}

bool TQSDocumentStoreRenameNoReplace(const std::string& from, const std::string& to) {
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

bool TQSDocumentStoreRenameExchange(const std::string& first, const std::string& second) {
    return renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0;
}

void TQSDocumentStoreSyncFolder(const std::string& folder) { syncPath(folder, O_RDONLY | O_DIRECTORY); }

bool TQSDocumentStoreRemoveItem(const std::string& path) {
    std::error_code error;
    // remove_all reports a missing path as 0 removed and no error, which is turned into ENOENT
    // here.
    if (std::filesystem::remove_all(path, error) == 0 && !error) {
        errno = ENOENT;
        return false;
    }
    if (error) {
        errno = error.value();
        return false;
    }
    return true;
}

bool TQSDocumentStoreIsLeftoverCopyName(const std::string& name) {
    pid_t owner = 0;
    if (name.rfind(TQSDocumentStoreStagingPrefix, 0) == 0)
        return true;
    // A version's copy is the replacing process's until it has ended.
    return FileVersionStore::isReplacementCopyName(name, &owner) && owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH;
}

void TQSDocumentStoreRemoveStagedCopies(const std::string& folder) {
    std::error_code error;
    std::vector<std::filesystem::path> staged;
    auto options = std::filesystem::directory_options::skip_permission_denied;
    for (auto walk = std::filesystem::recursive_directory_iterator(folder, options, error);
         !error && walk != std::filesystem::recursive_directory_iterator(); walk.increment(error)) {
        if (TQSDocumentStoreIsLeftoverCopyName(walk->path().filename().string())) {
            staged.push_back(walk->path());
            // The whole folder is removed later, so its contents need no visit. Removal waits
            // until the walk is over so as not to delete folders under the iterator.
            walk.disable_recursion_pending();
        }
    }
    for (const auto& path : staged)
        std::filesystem::remove_all(path, error);
}
