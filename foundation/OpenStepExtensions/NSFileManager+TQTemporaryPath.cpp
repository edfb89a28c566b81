/*
 * Finds and reserves unused file names, and puts a finished file in the place of another. Names
 * come from a template whose placeholder is replaced by a counter; TQTryUniqueFilename then claims
 * or checks the candidate, and a name lost to someone else leads to another try. The exchange
 * brings the new file onto the original's file system if need be, flushes it, renames it over the
 * original or swaps the two, and flushes the folder last. That order matters: the original's name
 * must not point at bytes that a crash could still lose.
 */
#include "foundation/OpenStepExtensions/NSFileManager+TQTemporaryPath.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "foundation/Base/KZError.h"
#include "foundation/Base/TQErrors.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/RangeCheck.h"

namespace {

constexpr NSInteger kMoveFailedCode = 7;
constexpr NSInteger kNoUniqueNameCode = 8;
constexpr int kUniqueNameAttempts = 10;

std::string bytesOf(NSString* path) { return path ? path->UTF8String() : std::string(); }

Ref<NSString> lastComponentOf(NSString* path) {
    Ref<NSArray> components = pathComponents(path);
    auto* last = cast<NSString>(components->lastObject());
    return last ? Ref<NSString>(last) : NSString::string();
}

// A bare name has no folder part; "." takes its place so that the result can be passed to stat and
// open.
Ref<NSString> folderOf(NSString* path) {
    Ref<NSString> folder = stringByDeletingLastPathComponent(path);
    return folder->length() ? folder : Ref<NSString>(NS("."));
}

// Compares device numbers. If either path cannot be looked up the answer is false, so callers
// treat the two as lying on different file systems.
bool sameFileSystem(NSString* a, NSString* b) {
    struct stat first, second;
    return stat(bytesOf(a).c_str(), &first) == 0 && stat(bytesOf(b).c_str(), &second) == 0 &&
           first.st_dev == second.st_dev;
}

// The error comes as an argument because cleaning up may have changed errno by now. The POSIX
// error is stored first, so that it is in outError when KZFillError puts the TQErrorDomain error
// there.
void fillMoveError(Ref<NSError>* outError, int error, const char* function, NSString* from, NSString* to) {
    if (!outError)
        return;
    *outError = KZErrorWithErrnoObjectsAndKeys(error, function, from, nullptr);
    KZFillError(outError, TQErrorDomain, kMoveFailedCode,
                {{NSLocalizedDescriptionKey, NSString::stringWithFormat(NS("Unable to move '%@' to '%@'"), from, to)}});
}

// Flushes a file or a folder to disk (a folder's renames are made durable this way): 0, or the
// error of a flush that failed. What cannot be opened for reading cannot be flushed either, and
// is left to the system.
int syncToDisk(const std::string& path, int flags) {
    int descriptor = open(path.c_str(), flags | O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return 0;
    int error = fsync(descriptor) == 0 ? 0 : errno;
    close(descriptor);
    return error;
}

// The rename has already happened when this runs, so a failed flush is not reported.
void syncFolderOf(NSString* path) { syncToDisk(bytesOf(folderOf(path)), O_DIRECTORY); }

// write may take part of the buffer: if it takes 40000 of 65536 bytes, the loop goes on with the
// remaining 25536. An interrupted call is repeated; a result of 0 counts as failure, which keeps
// the loop from spinning.
bool writeAll(int descriptor, const char* bytes, ssize_t length) {
    while (length > 0) {
        ssize_t written = write(descriptor, bytes, static_cast<size_t>(length));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= written;
    }
    return true;
}

// Copies the file's bytes and permissions over the (reserved, empty) file at target and flushes
// them to disk. Answers 0 or the POSIX error.
int copyFile(NSString* source, NSString* target) {
    int input = open(bytesOf(source).c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0)
        return errno;
    // Without O_CREAT the name must have been reserved before. O_NOFOLLOW refuses a symbolic link
    // put there since.
    int output = open(bytesOf(target).c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    int error = output < 0 ? errno : 0;
    struct stat status;
    if (!error && fstat(input, &status) == 0)
        fchmod(output, status.st_mode & 07777);
    char buffer[65536];
    while (!error) {
        ssize_t got = read(input, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // EIO steps in because a write of 0 bytes need not set errno, and an error of 0 would read
        // as success.
        if (got < 0 || (got > 0 && !writeAll(output, buffer, got)))
            error = errno ? errno : EIO;
        if (got == 0)
            break;
    }
    if (!error && fsync(output) != 0)
        error = errno;
    // close can be the first call to report a failed write; an earlier error is kept.
    if (output >= 0 && close(output) != 0 && !error)
        error = errno;
    close(input);
    return error;
}

// Moves a file to another file system: reserves a free name beside the target, copies the bytes
// there and only then removes the source, so one of the two copies is whole at every moment.
Ref<NSString> moveAcrossFileSystems(NSFileManager* self, NSString* source, NSString* wanted, Ref<NSError>* outError) {
    // With allowOriginal false the name gets a number even when the wanted one is free; create
    // makes the empty file that copyFile opens.
    Ref<NSString> moved = uniqueFilenameFromName_allowOriginal_create_error(self, wanted, false, true, outError);
    if (!moved)
        return nullptr;
    int error = copyFile(source, moved);
    if (error == 0 && unlink(bytesOf(source).c_str()) != 0)
        error = errno;
    if (error != 0) {
        // Also reached when the source could not be removed: dropping the copy leaves the move
        // undone rather than half done.
        unlink(bytesOf(moved).c_str());
        fillMoveError(outError, error, "copy", source, moved);
        return nullptr;
    }
    syncFolderOf(moved);
    return moved;
}

// These errors say that the kernel or the file system lacks the exchange; others are real failures
// of the swap.
bool isUnsupportedExchange(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

// Allocated once and not freed, so the lock still works while static objects are destroyed at
// exit.
std::mutex& numberedNameLock() {
    static std::mutex* const lock = new std::mutex;
    return *lock;
}

}  // namespace

// Replaces the range by 1, 2, 3 and so on, without padding, until stat fails: "a-######.txt" gives
// "a-1.txt", or "a-2.txt" if that exists. The name is not reserved and the lock is released on
// return, so a caller that needs the name for itself must create the file exclusively.
Ref<NSString> tempFilenameFromTemplate_andRange(NSFileManager* self, NSString* templatePath, NSRange range) {
    if (!self || !templatePath)
        return nullptr;
    NSCheckRange(templatePath, "tempFilenameFromTemplate:andRange:", range, templatePath->length());
    std::u16string_view characters = templatePath->characters();
    std::u16string prefix(characters.substr(0, range.location));
    std::u16string suffix(characters.substr(NSMaxRange(range)));

    std::lock_guard<std::mutex> hold(numberedNameLock());
    for (int32_t counter = 1;; ++counter) {
        std::string number = std::to_string(counter);
        std::u16string candidate = prefix + std::u16string(number.begin(), number.end()) + suffix;
        Ref<NSString> path = NSString::stringWithUTF16(std::move(candidate));
        struct stat status;
        // Any failure of stat ends the search, not just ENOENT; otherwise a folder that cannot be
        // searched would keep the loop running.
        if (stat(bytesOf(path).c_str(), &status) != 0)
            return path;
    }
}

Ref<NSString> tempFilenameFromTemplate_andPosition(NSFileManager* self, NSString* templatePath, NSInteger position) {
    return tempFilenameFromTemplate_andRange(self, templatePath, NSMakeRange(static_cast<NSUInteger>(position), 6));
}

Ref<NSString> tempFilenameFromTemplate_andSubstring(NSFileManager* self, NSString* templatePath, NSString* substring) {
    if (!templatePath)
        return nullptr;
    // An absent substring is not tested for here; its range goes on to NSCheckRange.
    return tempFilenameFromTemplate_andRange(self, templatePath, templatePath->rangeOfString(substring));
}

Ref<NSString> tempFilenameFromHashesTemplate(NSFileManager* self, NSString* templatePath) {
    return tempFilenameFromTemplate_andSubstring(self, templatePath, NS("######"));
}

// False is explained by outError: left null, the name is taken (or self or path was null); set,
// the check or the creation failed. So it is cleared first, and a caller that must know the
// difference has to pass one. With create, a true answer leaves an empty file behind.
bool TQTryUniqueFilename(NSFileManager* self, NSString* path, bool create, Ref<NSError>* outError) {
    if (outError)
        *outError = nullptr;
    if (!self || !path)
        return false;
    std::string bytes = bytesOf(path);
    if (create) {
        // O_EXCL makes testing and creating one step, so two processes cannot both get the name.
        int descriptor = open(bytes.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_TRUNC | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            close(descriptor);
            return true;
        }
        if (errno == EEXIST)
            return false;
    } else {
        struct stat status;
        if (lstat(bytes.c_str(), &status) == 0)
            return false;
        if (errno == ENOENT)
            return true;
    }
    int error = errno;
    if (outError) {
        *outError = NSError::errorWithDomain_code_userInfo(NSPOSIXErrorDomain, error, nullptr);
        NSString* format =
            create ? NS("Unable to create unique file from %@.") : NS("Unable to check for existence of %@.");
        KZFillError(outError, TQErrorDomain, kNoUniqueNameCode,
                    {{NSLocalizedDescriptionKey, NSString::stringWithFormat(format, path)}});
    }
    return false;
}

// Splits the last component at its first dot: "report.tar.gz" becomes "report-######.tar.gz" and
// then "report-1.tar.gz"; without a dot the number goes at the end. With create the file answered
// exists and is empty; otherwise the name was merely free when checked.
Ref<NSString> uniqueFilenameFromName_allowOriginal_create_error(NSFileManager* self, NSString* path, bool allowOriginal,
                                                                bool create, Ref<NSError>* outError) {
    if (!self || !path)
        return nullptr;
    // The checks below tell an error from a taken name by the out-parameter.
    Ref<NSError> localError;
    Ref<NSError>* errors = outError ? outError : &localError;
    if (allowOriginal) {
        if (TQTryUniqueFilename(self, path, create, errors))
            return path;
        if (*errors)
            return nullptr;
    }

    Ref<NSString> last = lastComponentOf(path);
    NSRange dot = last->rangeOfString(NS("."));
    Ref<NSString> base = dot.length ? last->substringToIndex(dot.location) : last;
    Ref<NSString> name =
        dot.length ? NSString::stringWithFormat(NS("%@-######.%@"), base, last->substringFromIndex(dot.location + 1))
                   : NSString::stringWithFormat(NS("%@-######"), base);
    Ref<NSString> folder = stringByDeletingLastPathComponent(path);
    Ref<NSString> templatePath = folder->length() ? stringByAppendingPathComponent(folder, name) : name;
    // The placeholder is the one just written, not a run of hashes the folder's name may hold.
    NSRange placeholder = NSMakeRange(templatePath->length() - name->length() + base->length() + 1, 6);

    // Another process can take the candidate between search and claim; the next round then counts
    // again from 1.
    for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
        Ref<NSString> candidate = tempFilenameFromTemplate_andRange(self, templatePath, placeholder);
        if (TQTryUniqueFilename(self, candidate, create, errors))
            return candidate;
        if (*errors)
            return nullptr;
    }
    KZFillError(outError, TQErrorDomain, kNoUniqueNameCode,
                {{NSLocalizedDescriptionKey,
                  NSString::stringWithFormat(NS("Unable to find a variant of %@ that didn't already exist."), path)}});
    return nullptr;
}

Ref<NSString> uniqueFilenameFromName_error(NSFileManager* self, NSString* path, Ref<NSError>* outError) {
    return uniqueFilenameFromName_allowOriginal_create_error(self, path, true, true, outError);
}

// A rename works within one file system, so the system's temporary folder is chosen when it shares
// one with the target's folder, or when that folder cannot be looked up. Otherwise the target's
// own folder serves.
Ref<NSString> temporaryDirectoryForFileSystemContainingPath_error(NSFileManager* self, NSString* path, Ref<NSError>*) {
    if (!self)
        return nullptr;
    Ref<NSString> folder = folderOf(path);
    Ref<NSString> temporary = NSTemporaryDirectory();
    struct stat status;
    bool folderExists = stat(bytesOf(folder).c_str(), &status) == 0;
    if (temporary && (!folderExists || sameFileSystem(temporary, folder)))
        return temporary;
    return folder;
}

Ref<NSString> temporaryPathForWritingToPath_allowOriginalDirectory_create_error(NSFileManager* self, NSString* path,
                                                                                bool allowOriginalDirectory,
                                                                                bool create, Ref<NSError>* outError) {
    if (!self || !path)
        return nullptr;
    Ref<NSString> folder = temporaryDirectoryForFileSystemContainingPath_error(self, path, outError);
    Ref<NSString> wanted = stringByAppendingPathComponent(folder, lastComponentOf(path));
    Ref<NSString> result = uniqueFilenameFromName_allowOriginal_create_error(self, wanted, false, create, outError);
    if (result || !allowOriginalDirectory)
        return result;
    // The failure in the temporary folder must not show if the second try succeeds.
    if (outError)
        *outError = nullptr;
    return uniqueFilenameFromName_allowOriginal_create_error(self, path, false, create, outError);
}

Ref<NSString> temporaryPathForWritingToPath_allowOriginalDirectory_error(NSFileManager* self, NSString* path,
                                                                         bool allowOriginalDirectory,
                                                                         Ref<NSError>* outError) {
    return temporaryPathForWritingToPath_allowOriginalDirectory_create_error(self, path, allowOriginalDirectory, true,
                                                                             outError);
}

// Puts the file of newPath at originalPath; the old file is deleted or, without deleteOriginal,
// kept under the new file's name. Both items must exist, otherwise the file manager's error is
// answered before anything changes.
bool exchangeFileAtPath_withFileAtPath_deleteOriginal_error(NSFileManager* self, NSString* originalPath,
                                                            NSString* newPath, bool deleteOriginal,
                                                            Ref<NSError>* outError) {
    if (!self || !self->attributesOfItemAtPath_error(originalPath, outError) ||
        !self->attributesOfItemAtPath_error(newPath, outError))
        return false;

    Ref<NSString> replacement = newPath;
    // rename and renameat2 cannot cross file systems. After the move the new file has a numbered
    // name beside the original, and the steps below work on replacement, which is also where an
    // exchange leaves the old file.
    if (!sameFileSystem(folderOf(originalPath), newPath)) {
        Ref<NSString> besideOriginal = stringByAppendingPathComponent(folderOf(originalPath), lastComponentOf(newPath));
        replacement = moveAcrossFileSystems(self, newPath, besideOriginal, outError);
        if (!replacement)
            return false;
    }
    // The new bytes reach the disk before the name points at them.
    if (int error = syncToDisk(bytesOf(replacement), 0)) {
        fillMoveError(outError, error, "fsync", replacement, originalPath);
        return false;
    }

    if (deleteOriginal) {
        // rename replaces its target in one step, so originalPath names either the old file or the
        // new one at every moment.
        if (rename(bytesOf(replacement).c_str(), bytesOf(originalPath).c_str()) != 0) {
            fillMoveError(outError, errno, "rename", replacement, originalPath);
            return false;
        }
    } else if (renameat2(AT_FDCWD, bytesOf(replacement).c_str(), AT_FDCWD, bytesOf(originalPath).c_str(),
                         RENAME_EXCHANGE) != 0) {
        if (!isUnsupportedExchange(errno)) {
            fillMoveError(outError, errno, "renameat2", replacement, originalPath);
            return false;
        }
        if (!exchangeFilesThroughAside(self, originalPath, replacement, outError))
            return false;
    }
    syncFolderOf(originalPath);
    return true;
}

// Exchanges in three steps: gives the old file a second name, renames the new file over the
// original, then renames the second name to newPath. originalPath thus does not go missing in
// between, as it would if the old file were moved away first.
bool exchangeFilesThroughAside(NSFileManager* self, NSString* originalPath, NSString* newPath, Ref<NSError>* outError) {
    Ref<NSString> aside = uniqueFilenameFromName_allowOriginal_create_error(self, originalPath, false, false, outError);
    if (!aside)
        return false;
    if (link(bytesOf(originalPath).c_str(), bytesOf(aside).c_str()) != 0) {
        // link needed a name not in use, while copyFile needs an existing file, so the name is
        // claimed now. The copy serves file systems without hard links.
        if (!TQTryUniqueFilename(self, aside, true, outError))
            return false;
        if (int error = copyFile(originalPath, aside)) {
            unlink(bytesOf(aside).c_str());
            fillMoveError(outError, error, "copy", originalPath, aside);
            return false;
        }
    }
    if (rename(bytesOf(newPath).c_str(), bytesOf(originalPath).c_str()) != 0) {
        int error = errno;
        unlink(bytesOf(aside).c_str());
        fillMoveError(outError, error, "rename", newPath, originalPath);
        return false;
    }
    // By now originalPath holds the new file, so a failure here is logged and not answered; the
    // old file then stays at aside.
    if (rename(bytesOf(aside).c_str(), bytesOf(newPath).c_str()) != 0) {
        NSLog(NS("Ignoring inability to move preserved old file from '%@' to the new file's original location '%@'"),
              aside, newPath);
    }
    return true;
}

bool replaceFileAtPath_withFileAtPath_error(NSFileManager* self, NSString* originalPath, NSString* newPath,
                                            Ref<NSError>* outError) {
    return exchangeFileAtPath_withFileAtPath_deleteOriginal_error(self, originalPath, newPath, true, outError);
}

bool exchangeFileAtPath_withFileAtPath_error(NSFileManager* self, NSString* originalPath, NSString* newPath,
                                             Ref<NSError>* outError) {
    return exchangeFileAtPath_withFileAtPath_deleteOriginal_error(self, originalPath, newPath, false, outError);
}
