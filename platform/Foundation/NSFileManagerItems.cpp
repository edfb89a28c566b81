// Listing, creating, moving and removing items: the NSFileManager operations that change or walk
// the tree of folders.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/FileTreeCopy.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"

namespace {

// A null path becomes an empty string, so the methods below pass system calls a C string rather
// than a null pointer.
std::string itemPathBytes(NSString* path) { return path ? path->UTF8String() : std::string(); }

// Returns false whatever happens, so a caller can fill the error and leave in one statement; a
// null outError just drops the details.
bool fail(Ref<NSError>* outError, int errorNumber, const std::string& path, bool writing) {
    if (outError)
        *outError = NSFileSystemError(errorNumber, NSString::stringWithUTF8String(path), writing);
    return false;
}

// ENOTDIR also arises when a parent in the path is a file. For "/d/f/x" with f a file, lstat fails
// too, and the error takes the ordinary route through fail.
bool failListing(Ref<NSError>* outError, int errorNumber, const std::string& path) {
    struct stat status;
    // A file where a folder was asked for exists: that is not a missing item.
    if (errorNumber == ENOTDIR && lstat(path.c_str(), &status) == 0) {
        if (outError)
            *outError = NSFileSystemErrorWithCode(NSFileReadUnknownError, errorNumber, NSString::stringWithUTF8String(path));
        return false;
    }
    return fail(outError, errorNumber, path, false);
}

// Walks depth first and adds a folder's own path before its contents, relative to root: with root
// "/d" holding a/b, the array gets "a", then "a/b". An empty relative means root itself. Failure
// in a nested folder ends the whole walk, and the caller then discards the partly filled array.
bool collectSubpaths(const std::string& root, const std::string& relative, NSMutableArray* paths,
                     Ref<NSError>* outError) {
    std::string folder = relative.empty() ? root : root + "/" + relative;
    std::vector<std::string> names;
    if (!vorn::readDirectoryNames(folder, names))
        return failListing(outError, errno, folder);
    for (const std::string& name : names) {
        std::string child = relative.empty() ? name : relative + "/" + name;
        Ref<NSString> childString = NSString::stringWithUTF8String(child);
        // A name that cannot become a string is left out and, if it is a folder, so is everything
        // below it.
        if (!childString)
            continue;
        paths->addObject(childString);
        struct stat status;
        // lstat does not follow links, so a link to a folder is listed but not entered; following
        // it could loop forever. An item that vanished since the names were read is not an error.
        if (lstat((root + "/" + child).c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
            !collectSubpaths(root, child, paths, outError))
            return false;
    }
    return true;
}

// The mask keeps the permission, set-ID and sticky bits and drops file type bits: 0100755 becomes
// 0755. Without a number under the key the result is 0777, which mkdir narrows by the process's
// umask.
mode_t requestedMode(NSDictionary* attributes) {
    if (auto* permissions = cast<NSNumber>(attributes ? attributes->objectForKey(NSFilePosixPermissions) : nullptr))
        return static_cast<mode_t>(permissions->unsignedIntValue() & 07777);
    return 0777;
}

// Gives "." for "a", "/" for "/a" and "/a" for "/a/b". Repeated calls therefore end at "." or "/",
// which the loop in the folder creation below relies on to stop.
std::string parentOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Removes children before their folder, since rmdir only takes an empty one. A link is unlinked
// and its target left alone, because lstat reports the link itself. The first failure stops the
// walk, and what was removed by then stays removed.
bool removeTree(const std::string& path, int& errorNumber) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) {
        errorNumber = errno;
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        std::vector<std::string> names;
        if (!vorn::readDirectoryNames(path, names)) {
            errorNumber = errno;
            return false;
        }
        for (const std::string& name : names) {
            if (!removeTree(path + "/" + name, errorNumber))
                return false;
        }
        if (rmdir(path.c_str()) != 0) {
            errorNumber = errno;
            return false;
        }
        return true;
    }
    if (unlink(path.c_str()) != 0) {
        errorNumber = errno;
        return false;
    }
    return true;
}

bool moveAcrossFileSystems(const std::string& from, const std::string& to, int& errorNumber) {
    // The staging folder sits beside the destination so that the last step can be a plain rename,
    // and the item appears under its final name only when complete. mkdtemp overwrites the X
    // characters in place, hence the writable string.
    std::string temporary = parentOf(to) + "/.move-XXXXXX";
    if (!mkdtemp(temporary.data())) {
        errorNumber = errno;
        return false;
    }
    std::string staged = temporary + "/item";
    int ignored = 0;
    if (!vorn::copyFileTree(from, staged) || renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        // errno is saved before the cleanup, whose own system calls could overwrite it; the
        // cleanup's result goes to ignored for the same reason.
        errorNumber = errno;
        removeTree(temporary, ignored);
        return false;
    }
    // The rename took the only entry out of the staging folder, so rmdir is enough.
    rmdir(temporary.c_str());
    // The item is in place; a failure to clear the old copy is reported but leaves both.
    return removeTree(from, errorNumber);
}

}  // namespace

Ref<NSArray> NSFileManager::contentsOfDirectoryAtPath_error(NSString* path, Ref<NSError>* outError) {
    std::string folder = itemPathBytes(path);
    std::vector<std::string> names;
    if (!vorn::readDirectoryNames(folder, names)) {
        failListing(outError, errno, folder);
        return nullptr;
    }
    auto contents = NSMutableArray::array();
    for (const std::string& name : names) {
        if (Ref<NSString> string = NSString::stringWithUTF8String(name))
            contents->addObject(string);
    }
    return contents;
}

Ref<NSArray> NSFileManager::subpathsOfDirectoryAtPath_error(NSString* path, Ref<NSError>* outError) {
    auto paths = NSMutableArray::array();
    if (!collectSubpaths(itemPathBytes(path), std::string(), paths, outError))
        return nullptr;
    return paths;
}

bool NSFileManager::createDirectoryAtPath_withIntermediateDirectories_attributes_error(NSString* path,
                                                                                       bool intermediates,
                                                                                       NSDictionary* attributes,
                                                                                       Ref<NSError>* outError) {
    std::string target = itemPathBytes(path);
    mode_t mode = requestedMode(attributes);
    if (!intermediates) {
        if (mkdir(target.c_str(), mode) != 0)
            return fail(outError, errno, target, true);
        return true;
    }
    std::vector<std::string> missing;
    // Climbs from the target to the nearest existing folder, collecting the missing ones deepest
    // first. stat follows links, so a link to a folder counts as one. If the target already exists
    // as a folder, nothing is collected and the call succeeds.
    for (std::string current = target; !current.empty() && current != "/" && current != ".";
         current = parentOf(current)) {
        struct stat status;
        if (stat(current.c_str(), &status) == 0) {
            if (!S_ISDIR(status.st_mode))
                return fail(outError, ENOTDIR, current, true);
            break;
        }
        if (errno != ENOENT)
            return fail(outError, errno, current, true);
        missing.push_back(current);
    }
    // Reverse order creates parents before children. EEXIST is accepted because another process
    // may have made the folder meanwhile, and because "/a/b/" puts both "/a/b/" and "/a/b" in the
    // list.
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        if (mkdir(folder->c_str(), mode) != 0 && errno != EEXIST)
            return fail(outError, errno, *folder, true);
    }
    return true;
}

bool NSFileManager::moveItemAtPath_toPath_error(NSString* path, NSString* destination, Ref<NSError>* outError) {
    std::string from = itemPathBytes(path);
    std::string to = itemPathBytes(destination);
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Saved at once, since the lstat below may change errno.
    int errorNumber = errno;
    if (errorNumber == EXDEV) {
        struct stat status;
        // Looking for the destination first avoids copying a whole tree only to have the final
        // rename refuse it. lstat makes a dangling link count as existing.
        if (lstat(to.c_str(), &status) == 0)
            errorNumber = EEXIST;
        else if (moveAcrossFileSystems(from, to, errorNumber))
            return true;
    }
    // Reached from the first rename, the check above or the staged rename. This error names the
    // destination, while the others name the source.
    if (errorNumber == EEXIST) {
        if (outError)
            *outError = NSFileSystemErrorWithCode(NSFileWriteFileExistsError, EEXIST, destination);
        return false;
    }
    return fail(outError, errorNumber, from, true);
}

bool NSFileManager::removeItemAtPath_error(NSString* path, Ref<NSError>* outError) {
    std::string target = itemPathBytes(path);
    int errorNumber = 0;
    // A missing item is a failure here: lstat in removeTree reports ENOENT.
    if (removeTree(target, errorNumber))
        return true;
    return fail(outError, errorNumber, target, true);
}
