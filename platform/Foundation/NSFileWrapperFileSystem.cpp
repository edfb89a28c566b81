// Reading a wrapper tree from the file system and writing one to it.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "platform/Foundation/NSDictionary.h"

namespace {

// Answers false whatever happens, so a caller can fill in the error and fail in one return
// statement.
bool failFileWrapperAccess(int errorNumber, const std::string& path, bool writing, Ref<NSError>* outError) {
    if (outError)
        *outError = NSFileSystemError(errorNumber, NSString::stringWithUTF8String(path).get(), writing);
    return false;
}

// Reads depth first. Any child that fails makes the whole read fail with that child's error, so a
// partial tree is never returned.
Ref<NSFileWrapper> readItem(const std::string& path, Ref<NSError>* outError) {
    struct stat status;
    // lstat does not follow a symbolic link, so a link is read as a link, even one whose
    // destination is missing or leads back to a parent folder.
    if (lstat(path.c_str(), &status) != 0) {
        failFileWrapperAccess(errno, path, false, outError);
        return nullptr;
    }
    Ref<NSFileWrapper> wrapper;
    if (S_ISLNK(status.st_mode)) {
        std::error_code error;
        auto destination = std::filesystem::read_symlink(path, error);
        if (error) {
            failFileWrapperAccess(error.value(), path, false, outError);
            return nullptr;
        }
        wrapper = NSFileWrapper::initSymbolicLinkWithDestinationURL(
            NSURL::fileURLWithPath(NSString::stringWithUTF8String(destination.string()).get()).get());
    } else if (S_ISDIR(status.st_mode)) {
        auto children = NSMutableDictionary::dictionary();
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
            Ref<NSFileWrapper> child = readItem(entry.path().string(), outError);
            if (!child)
                return nullptr;
            children->setObject_forKey(child.get(), NSString::stringWithUTF8String(entry.path().filename().string()).get());
        }
        // If the folder cannot be opened the loop runs zero times, and this check keeps that from
        // passing as an empty folder.
        if (error) {
            failFileWrapperAccess(error.value(), path, false, outError);
            return nullptr;
        }
        wrapper = NSFileWrapper::initDirectoryWithFileWrappers(children.get());
    } else {
        Ref<NSData> contents = NSData::dataWithContentsOfFile_options_error(NSString::stringWithUTF8String(path).get(), 0, outError);
        if (!contents)
            return nullptr;
        wrapper = NSFileWrapper::initRegularFileWithContents(contents.get());
    }
    // Sets the file name alone. Children also get a preferred name from the directory that takes
    // them in, but the root does not.
    wrapper->setFilename(NSString::stringWithUTF8String(std::filesystem::path(path).filename().string()).get());
    return wrapper;
}

// Creates the item at the path, calling itself for children. It does not clean up after a failure;
// the atomic writer removes its temporary item itself.
bool writeItem(NSFileWrapper* wrapper, const std::string& path, Ref<NSError>* outError) {
    if (wrapper->isRegularFile()) {
        NSData* contents = wrapper->regularFileContents();
        Ref<NSData> bytes = contents ? Ref<NSData>(contents) : NSData::data();
        // No atomic option here: in an atomic write of a folder, the swap of the whole tree
        // provides that.
        return bytes->writeToFile_options_error(NSString::stringWithUTF8String(path).get(), 0, outError);
    }
    if (wrapper->isSymbolicLink()) {
        NSURL* destination = wrapper->symbolicLinkDestinationURL();
        std::string target = destination && destination->path() ? destination->path()->UTF8String() : "";
        return symlink(target.c_str(), path.c_str()) == 0 || failFileWrapperAccess(errno, path, true, outError);
    }
    // mkdir fails when something is already at the path, so a folder is not merged into an
    // existing one. The mode is narrowed by the process's umask.
    if (mkdir(path.c_str(), 0777) != 0)
        return failFileWrapperAccess(errno, path, true, outError);
    NSDictionary* children = wrapper->fileWrappers();
    Ref<NSArray> names = children->allKeys();
    for (NSUInteger i = 0; i < names->count(); ++i) {
        auto* name = static_cast<NSString*>(names->objectAtIndex(i));
        // Directories built from a dictionary take their names unchecked, so they are checked
        // before being joined to a path; a name such as "../x" would otherwise land outside the
        // folder.
        if (!NSFileWrapper::isUsableChildName(name))
            return failFileWrapperAccess(EINVAL, path + "/" + name->UTF8String(), true, outError);
        auto* child = static_cast<NSFileWrapper*>(children->objectForKey(name));
        if (!writeItem(child, path + "/" + name->UTF8String(), outError))
            return false;
    }
    // The folder's entries reach the disk before the folder takes its place.
    int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Syncing is best effort: failing to open or sync the folder does not fail the write.
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
    return true;
}

}  // namespace

Ref<NSFileWrapper> NSFileWrapper::initWithURL_options_error(NSURL* url, NSUInteger, Ref<NSError>* outError) {
    return readItem(url->path()->UTF8String(), outError);
}

bool NSFileWrapper::writeToURL_options_originalContentsURL_error(NSURL* url, NSUInteger options, NSURL*, Ref<NSError>* outError) {
    std::string target = url->path()->UTF8String();
    // A single file needs none of the steps below, because the data's own writing has an atomic
    // option.
    if (isRegularFile()) {
        Ref<NSData> bytes = _contents ? Ref<NSData>(_contents) : NSData::data();
        return bytes->writeToFile_options_error(url->path(), (options & NSFileWrapperWritingAtomic) ? NSUInteger(NSDataWritingAtomic) : 0,
                                                outError);
    }
    if (!(options & NSFileWrapperWritingAtomic))
        return writeItem(this, target, outError);
    std::filesystem::path where(target);
    std::string temporary;
    // The empty string gets the first pass going. For "doc" in process 812 the names tried are
    // ".doc.saving-812-0", then ".doc.saving-812-1" and so on. Staying in the same parent folder
    // keeps both names on one file system, which rename requires.
    for (int attempt = 0; temporary.empty() || std::filesystem::exists(temporary); ++attempt)
        temporary = (where.parent_path() / ("." + where.filename().string() + ".saving-" + std::to_string(getpid()) + "-" +
                                            std::to_string(attempt)))
                        .string();
    // A failed write may leave part of the tree, so the temporary item is removed; the target has
    // not been touched yet.
    if (!writeItem(this, temporary, outError)) {
        std::filesystem::remove_all(temporary);
        return false;
    }
    // A folder over a folder: exchange the two, then remove the old one from its temporary name.
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        std::filesystem::remove_all(temporary);
        return true;
    }
    // ENOENT from the exchange is the case of nothing being at the target yet, where a plain
    // rename is enough.
    if (errno == ENOENT && rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    // Kept before the cleanup, whose own system calls may overwrite errno.
    int errorNumber = errno;
    std::filesystem::remove_all(temporary);
    return failFileWrapperAccess(errorNumber, target, true, outError);
}
