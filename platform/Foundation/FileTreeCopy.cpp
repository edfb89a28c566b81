// Copying a tree of folders, files and links so that the copy is on the disk when it returns:
// every file's contents and every folder's entries are synced, so a copy that is then renamed
// into a document's place can never be found empty or half written after a power loss.
#include "platform/Foundation/FileTreeCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace vorn {

namespace {

// Lets the unique_ptr close the folder on every way out of the reading loop.
struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};

}  // namespace

bool readDirectoryNames(const std::string& path, std::vector<std::string>& names) {
    std::unique_ptr<DIR, DirectoryCloser> directory(opendir(path.c_str()));
    if (!directory)
        return false;
    // readdir answers null both at the end and on failure, and only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    while (dirent* entry = readdir(directory.get())) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
        errno = 0;
    }
    if (errno != 0)
        return false;
    std::sort(names.begin(), names.end());
    return true;
}

bool syncDirectory(const std::string& path) {
    int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    bool synced = fsync(descriptor) == 0;
    // close may change errno, so the value fsync left is kept for the caller.
    int saved = errno;
    close(descriptor);
    errno = saved;
    return synced;
}

namespace {

bool copyFileContents(const std::string& from, const std::string& to, mode_t mode) {
    int source = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (source < 0)
        return false;
    // O_EXCL makes an existing target an error instead of overwriting it. The mask drops the file
    // type from the mode: 0100644 becomes 0644.
    int target = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (target < 0) {
        int saved = errno;
        close(source);
        errno = saved;
        return false;
    }
    bool copied = true;
    char buffer[1 << 16];
    for (;;) {
        ssize_t got = read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        // write may take fewer bytes than offered. If 4096 of 65536 are taken, the next round
        // starts at buffer + 4096; an interrupted write is simply repeated.
        for (ssize_t written = 0; written < got && copied;) {
            ssize_t count = write(target, buffer + written, static_cast<size_t>(got - written));
            if (count < 0 && errno == EINTR)
                continue;
            copied = count > 0;
            written += count > 0 ? count : 0;
        }
        if (!copied)
            break;
    }
    // Holds the errno of a failed read or write past the closing calls below.
    int saved = errno;
    if (copied && fsync(target) != 0) {
        copied = false;
        saved = errno;
    }
    close(source);
    // close can be the first to report a failed write, so its failure fails the copy too, but it
    // does not replace an earlier error.
    if (close(target) != 0 && copied) {
        copied = false;
        saved = errno;
    }
    errno = saved;
    return copied;
}

}  // namespace

bool copyFileTree(const std::string& from, const std::string& to) {
    struct stat status;
    // lstat describes a link itself, so links are copied as links and the recursion cannot go
    // round in a circle through them.
    if (lstat(from.c_str(), &status) != 0)
        return false;
    if (S_ISLNK(status.st_mode)) {
        std::vector<char> target(static_cast<size_t>(status.st_size) + 1);
        ssize_t length = readlink(from.c_str(), target.data(), target.size());
        if (length < 0)
            return false;
        // readlink adds no terminating zero, so the length it returns marks the end of the text.
        return symlink(std::string(target.data(), static_cast<size_t>(length)).c_str(), to.c_str()) == 0;
    }
    if (S_ISDIR(status.st_mode)) {
        // The folder stays writable for its owner while it is filled; a read-only original's mode,
        // set at once, could keep its entries from being made.
        if (mkdir(to.c_str(), 0700) != 0)
            return false;
        std::vector<std::string> names;
        if (!readDirectoryNames(from, names))
            return false;
        for (const std::string& name : names) {
            if (!copyFileTree(from + "/" + name, to + "/" + name))
                return false;
        }
        if (chmod(to.c_str(), status.st_mode & 07777) != 0 || !syncDirectory(to))
            return false;
    } else if (S_ISREG(status.st_mode)) {
        if (!copyFileContents(from, to, status.st_mode))
            return false;
    } else {
        // Pipes, sockets and devices are not copied, and meeting one ends the copy of the whole
        // tree.
        errno = ENOTSUP;
        return false;
    }
    // The dates come last because writing a file or adding entries to a folder changes its
    // modification date.
    struct timespec times[2] = {status.st_atim, status.st_mtim};
    return utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace vorn
