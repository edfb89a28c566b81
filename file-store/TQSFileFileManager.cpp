/*
 * Carries out the file store's operations on local files by turning each URL into a path and
 * handing that path to lstat, the platform's file manager or whole-file reads and writes.
 * Operations on URLs get their paths from TQSLocalPathForFileURL, so an address it rejects is
 * stopped before the disk is touched. Single lookups and listings build their records with the
 * same helper, which keeps the two consistent. Moves, deletes and listings of missing folders put
 * a file-store error over the platform's, which must already be in the out-parameter by then. The
 * running total of listing time is shared by all managers and guarded by a mutex.
 */
#include "file-store/TQSFileFileManager.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>

#include "file-store/TQSErrors.h"
#include "file-store/TQSURLFunctions.h"
#include "foundation/OpenStepExtensions/NSFileManager+TQSimpleExtensions.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/HexDigit.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"

VORN_DEFINE_CLASS(TQSFileFileManager, TQSFileManager)

namespace {

// Decodes one escaped path component; false when an escape stands for "/" or NUL.
bool decodeComponent(std::string_view component, std::string& decoded) {
    for (size_t i = 0; i < component.size(); ++i) {
        // An escape needs two characters after the "%". A cut-off or malformed one, such as "%4"
        // at the end or "%zz", is copied as it stands.
        if (component[i] == '%' && i + 2 < component.size()) {
            int high = hexDigitValue(static_cast<unsigned char>(component[i + 1]));
            int low = hexDigitValue(static_cast<unsigned char>(component[i + 2]));
            if (high >= 0 && low >= 0) {
                // "%2F" gives 2 * 16 + 15 = 47, the code of "/", which would add a folder level
                // that the address does not show. A NUL would end the path early once it is passed
                // on as a C string.
                int value = high * 16 + low;
                if (value == '/' || value == 0)
                    return false;
                // One escape yields one byte, not one character: "%C3%A9" appends the two UTF-8
                // bytes of a single letter. Whether the bytes form valid text can therefore be
                // judged only once the whole path is decoded.
                decoded.push_back(static_cast<char>(value));
                i += 2;
                continue;
            }
        }
        decoded.push_back(component[i]);
    }
    return true;
}

// The file's own status (a link is not followed), read straight into the record: a folder of
// a thousand entries is listed once per opening, and its records' URLs are made only when read.
Ref<TQSFileInfo> fileInfoForPath_name(NSString* path, NSString* name) {
    struct stat status;
    // Any lstat failure, a denied search of a parent folder as much as a missing item, reads as
    // "does not exist". The status is then unset, so each use below is guarded by exists.
    bool exists = ::lstat(path->UTF8String().c_str(), &status) == 0;
    bool directory = exists && S_ISDIR(status.st_mode);
    // Folders report size 0. A symbolic link reports the length of its target text, so a link to
    // "sub" has size 3.
    int64_t size = exists && !directory ? static_cast<int64_t>(status.st_size) : 0;
    // The nanoseconds become a fraction of a second: 100 s and 500000000 ns give 100.5.
    Ref<NSDate> date = exists ? NSDate::dateWithTimeIntervalSince1970(static_cast<NSTimeInterval>(status.st_mtim.tv_sec) +
                                                                        status.st_mtim.tv_nsec / 1e9)
                              : nullptr;
    return TQSFileInfo::initWithLocalPath_name_exists_directory_size_lastModifiedDate(path, name, exists, directory, size,
                                                                                      date);
}

// Tells a missing item from other failures, in either the Cocoa or the POSIX error domain. The
// listing method relies on it to choose between its own error 6 and the platform's error.
bool saysNoSuchFile(NSError* error) {
    if (!error)
        return false;
    if (error->domain()->isEqualToString(NSCocoaErrorDomain))
        return error->code() == NSFileNoSuchFileError || error->code() == NSFileReadNoSuchFileError;
    return error->domain()->isEqualToString(NSPOSIXErrorDomain) && error->code() == ENOENT;
}

// Guards the total below, which listings on several threads may add to. Both are used only when
// the debug level is at least 1.
std::mutex listingTimeLock;
double totalListingSeconds = 0;

}  // namespace

Ref<NSString> TQSLocalPathForFileURL(NSURL* url, Ref<NSError>* outError) {
    NSString* string = url ? url->absoluteString() : nullptr;
    NSRange path = TQSURLPathRange(string);
    if (path.location == static_cast<NSUInteger>(NSNotFound)) {
        if (outError)
            *outError = KZErrorWithErrnoObjectsAndKeys(EINVAL, nullptr, string, NS("The address is not a file URL."));
        return nullptr;
    }
    // The range counts UTF-16 units, so the path is cut out before the text is converted to UTF-8,
    // where the same offset could fall elsewhere.
    std::u16string_view text = string->characters().substr(path.location);
    // The query and fragment are cut off before decoding. An escaped "%23" or "%3F" is still
    // escaped here, so it stays part of the file name. Without either mark the whole text is kept.
    text = text.substr(0, text.find_first_of(u"?#"));
    std::string escaped = NSString::stringWithUTF16(std::u16string(text))->UTF8String();
    std::string decoded;
    size_t start = 0;
    // Splitting at the literal slashes comes before decoding, so an escape cannot move a
    // component's boundary. "/a%20b/c" is read as "", "a%20b" and "c" and becomes "/a b/c". Empty
    // components are kept, so a trailing slash survives.
    for (;;) {
        size_t slash = escaped.find('/', start);
        // For the last component slash is npos, and the oversized count is clamped to the end of
        // the text.
        std::string_view component = std::string_view(escaped).substr(start, slash - start);
        if (!decodeComponent(component, decoded)) {
            if (outError)
                *outError = KZErrorWithErrnoObjectsAndKeys(EINVAL, nullptr, string,
                                                           NS("A file name in the address holds an escaped \"/\" or NUL."));
            return nullptr;
        }
        if (slash == std::string::npos)
            break;
        decoded.push_back('/');
        start = slash + 1;
    }
    Ref<NSString> result = NSString::stringWithUTF8String(decoded);
    // Escapes can spell bytes that are not UTF-8, such as "%FF". When no string can be made of
    // them, the error is EILSEQ and the result stays null.
    if (!result && outError)
        *outError = KZErrorWithErrnoObjectsAndKeys(EILSEQ, nullptr, string, NS("The address does not name a file."));
    return result;
}

bool TQSFileFileManager::initWithBaseURL_error(NSURL* baseURL, Ref<NSError>* outError) {
    // A failure of the base class keeps its own error and is not replaced by the one below.
    if (!TQSFileManager::initWithBaseURL_error(baseURL, outError))
        return false;
    NSString* path = baseURL ? baseURL->path() : nullptr;
    // "file:relative/folder" has the right scheme but would depend on the process's current
    // folder, so it is refused here.
    if (path && isAbsolutePath(path))
        return true;
    NSLog(NS("Error: The path of the url \"%@\" is not absolute. Cannot create file-based file manager."), baseURL);
    TQSFillError(outError, TQSUnusableBaseURLError, NS("An error has occurred."),
                 NS("Ensure that the address is correct and please try again."));
    return false;
}

Ref<TQSFileInfo> TQSFileFileManager::fileInfoAtURL_error(NSURL* url, Ref<NSError>*) {
    if (debugLevel() >= 1)
        NSLog(NS("FILE operation: INFO at %@"), url);
    Ref<NSString> path = TQSLocalPathForFileURL(url, nullptr);
    // The error parameter is left alone. An address without a local path gives a record marked as
    // not existing that carries the URL and no name, so callers test exists() and not the error.
    Ref<TQSFileInfo> info =
        path ? fileInfoForPath_name(path, cast<NSString>(pathComponents(path)->lastObject()))
             : TQSFileInfo::initWithOriginalURL_name_exists_directory_size_lastModifiedDate(url, nullptr, false, false, 0,
                                                                                            nullptr);
    if (debugLevel() >= 2)
        NSLog(NS("  --> %@"), info);
    return info;
}

Ref<NSArray> TQSFileFileManager::directoryContentsAtURL_havingExtension_options_error(NSURL* url, NSString* extension,
                                                                                     NSUInteger options,
                                                                                     Ref<NSError>* outError) {
    if (debugLevel() >= 1)
        NSLog(NS("FILE operation: DIR at %@, extension '%@'"), url, extension);
    auto started = std::chrono::steady_clock::now();
    Ref<NSString> folder = TQSLocalPathForFileURL(url, outError);
    if (!folder)
        return nullptr;
    Ref<NSError> error;
    NSFileManager* files = NSFileManager::defaultManager();
    // With the option set, the entries are the names directly in the folder. Without it they are
    // paths relative to the folder at any depth, such as "sub/inner.zip".
    Ref<NSArray> entries = (options & TQSDirectoryEnumerationSkipsSubdirectoryDescendants)
                               ? files->contentsOfDirectoryAtPath_error(folder, &error)
                               : files->subpathsOfDirectoryAtPath_error(folder, &error);
    if (!entries) {
        // The platform's error has to be stored first, because the file-store error is filled in
        // over it and keeps it as the underlying error. For other failures, such as a folder URL
        // that names a plain file, it is what the caller gets.
        if (outError)
            *outError = error;
        if (saysNoSuchFile(error))
            TQSFillError(outError, TQSNoSuchFolderError, NS("Unable to read document."),
                         NSString::stringWithFormat(NS("No document exists at \"%@\"."), folder));
        return nullptr;
    }
    auto records = NSMutableArray::array();
    for (const id& object : *entries) {
        auto* entry = cast<NSString>(object.get());
        // The test looks at the start of the entry, so in a deep listing ".secret/deep.zip" is
        // dropped because of its folder.
        if ((options & TQSDirectoryEnumerationSkipsHiddenFiles) && entry->hasPrefix(NS(".")))
            continue;
        // These entries are dropped even when the options ask for hidden files.
        if (entry->hasPrefix(NS("._")))
            continue;
        if (extension && !TQSNameHasExtension(entry, extension))
            continue;
        // The path needs the whole relative entry, while the record's name is its last component:
        // "sub/inner.zip" is read at that place under the folder but is named "inner.zip".
        records->addObject(fileInfoForPath_name(stringByAppendingPathComponent(folder, entry), lastPathComponent(entry)));
    }
    if (debugLevel() >= 1) {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        double total;
        {
            std::lock_guard guard(listingTimeLock);
            // The new total is copied while the lock is held, so the log call below can run
            // without it.
            total = totalListingSeconds += seconds;
        }
        NSLog(NS("  ... %gs (total %g)"), seconds, total);
    }
    if (debugLevel() >= 2)
        NSLog(NS("  --> %@"), records);
    return records;
}

Ref<NSArray> TQSFileFileManager::directoryContentsAtURL_collectingRedirects_options_error(NSURL* url, NSMutableArray*,
                                                                                         NSUInteger options,
                                                                                         Ref<NSError>* outError) {
    // The redirects array is left as it came: a local listing has nothing to add to it.
    return directoryContentsAtURL_havingExtension_options_error(url, nullptr, options, outError);
}

Ref<NSData> TQSFileFileManager::dataWithContentsOfURL_error(NSURL* url, Ref<NSError>* outError) {
    if (debugLevel() >= 1)
        NSLog(NS("FILE operation: READ '%@'"), url);
    Ref<NSString> path = TQSLocalPathForFileURL(url, outError);
    return path ? NSData::dataWithContentsOfFile_options_error(path, NSDataReadingUncached, outError) : nullptr;
}

Ref<NSURL> TQSFileFileManager::writeData_toURL_atomically_error(NSData* data, NSURL* url, bool atomically,
                                                                Ref<NSError>* outError) {
    if (debugLevel() >= 1)
        NSLog(NS("FILE operation: WRITE %@ (data of %ld bytes)"), url, data ? data->length() : 0);
    Ref<NSString> path = TQSLocalPathForFileURL(url, outError);
    // Null data writes an empty file and is not an error.
    Ref<NSData> contents = data ? Ref<NSData>(data) : NSData::data();
    if (!path || !contents->writeToFile_options_error(path, atomically ? NSUInteger(NSDataWritingAtomic) : 0u, outError))
        return nullptr;
    return url;
}

Ref<NSURL> TQSFileFileManager::createDirectoryAtURL_attributes_error(NSURL* url, NSDictionary* attributes,
                                                                    Ref<NSError>* outError) {
    if (debugLevel() >= 1)
        NSLog(NS("FILE operation: MKDIR %@"), url);
    Ref<NSString> path = TQSLocalPathForFileURL(url, outError);
    if (!path)
        return nullptr;
    NSFileManager* files = NSFileManager::defaultManager();
    Ref<NSString> parent = stringByDeletingLastPathComponent(path);
    // The parent is tested before the call below, which is given every component of the path. A
    // missing parent is thus reported as error 3, and no folder is made.
    if (!directoryExistsAtPath_traverseLink(files, parent, true)) {
        TQSFillError(outError, TQSMissingParentFolderError,
                     NSString::stringWithFormat(NS("Could not find \"%@\"."), parent),
                     NS("Please make sure that the destination folder exists."));
        return nullptr;
    }
    if (!createPathComponents_attributes_error(files, pathComponents(path), attributes, outError))
        return nullptr;
    return url;
}

bool TQSFileFileManager::moveURL_toURL_error(NSURL* url, NSURL* destination, Ref<NSError>* outError) {
    if (debugLevel() >= 1)
        NSLog(NS("FILE operation: RENAME %@ to %@"), url, destination);
    Ref<NSString> from = TQSLocalPathForFileURL(url, outError);
    // The destination is converted only if the source was, so the error of a bad source address is
    // not overwritten.
    Ref<NSString> to = from ? TQSLocalPathForFileURL(destination, outError) : nullptr;
    if (to && NSFileManager::defaultManager()->moveItemAtPath_toPath_error(from, to, outError))
        return true;
    // A rejected source, a rejected destination and a failed move all end here. Callers see error
    // 4 for each, laid over the error that names the actual cause.
    TQSFillError(outError, TQSMoveError, NS("Unable to move file."),
                 NSString::stringWithFormat(NS("Failed to move \"%@\" to \"%@\"."), url ? url->absoluteString() : nullptr,
                                            destination ? destination->absoluteString() : nullptr));
    return false;
}

bool TQSFileFileManager::deleteURL_error(NSURL* url, Ref<NSError>* outError) {
    if (debugLevel() >= 1)
        NSLog(NS("FILE operation: DELETE %@"), url);
    Ref<NSString> path = TQSLocalPathForFileURL(url, outError);
    if (path && NSFileManager::defaultManager()->removeItemAtPath_error(path, outError))
        return true;
    // Reached both for a rejected address and for a failed removal, which includes deleting an
    // item that is already gone.
    TQSFillError(outError, TQSDeleteError, NS("Unable to delete file."),
                 NSString::stringWithFormat(NS("Failed to delete \"%@\"."), url ? url->absoluteString() : nullptr));
    return false;
}
