/*
 * Keeps older and conflicting copies of a file in a store inside the application container, one
 * folder per item, named after the item's escaped path. A version is a pair in that folder: a
 * property list named after its identifier, and a subfolder of that identifier holding the copy
 * under the item's own name. Adding writes the copy first and the property list last, and listing
 * goes by property lists, so a half-written version is not listed. Restoring swaps a copy into the
 * item's place under file coordination. Presenters of the item are told when versions are gained,
 * lost or resolved.
 */
#include "platform/Foundation/NSFileVersion.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>

#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/FilePresenterRegistry.h"
#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/FileTreeCopy.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSPropertyListSerialization.h"

VORN_DEFINE_CLASS(NSFileVersion, NSObject)

namespace fs = std::filesystem;

namespace {

// These keys are stored on disk and shared by writeVersionInfo and readVersion. Changing one would
// make existing versions lose that value: a missing flag reads as false.
inline constexpr NSString* SavingComputerNameKey = NS("SavingComputerName");
inline constexpr NSString* ModificationDateKey = NS("ModificationDate");
inline constexpr NSString* ConflictKey = NS("Conflict");
inline constexpr NSString* ResolvedKey = NS("Resolved");

Ref<NSString> text(const std::string& utf8) { return NSString::stringWithUTF8String(utf8); }

// Turns a whole path into one file name. The percent sign is escaped too, so different paths
// cannot collide: "/a/b" gives "%2Fa%2Fb", while "/a%2Fb" gives "%2Fa%252Fb".
std::string escapedPath(const std::string& path) {
    std::string escaped;
    for (char c : path) {
        if (c == '%')
            escaped += "%25";
        else if (c == '/')
            escaped += "%2F";
        else
            escaped += c;
    }
    return escaped;
}

// Null means lstat failed, which currentVersionOfItemAtURL takes as no item. Seconds and
// nanoseconds are joined into one number: 10 s and 500000000 ns give 10.5. For a link the date is
// the link's own.
Ref<NSDate> modificationDateOf(const std::string& path) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0)
        return nullptr;
    return NSDate::dateWithTimeIntervalSince1970(double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) * 1e-9);
}

// Rewrites the whole property list, so a caller changing one flag must pass the other values
// again. The atomic write keeps a reader from seeing half a file.
bool writeVersionInfo(const std::string& path, NSString* computer, NSDate* date, bool conflict, bool resolved,
                      Ref<NSError>* outError) {
    auto info = NSDictionary::dictionaryWithPairs({{SavingComputerNameKey, computer},
                                                   {ModificationDateKey, date},
                                                   {ConflictKey, NSNumber::numberWithBool(conflict).get()},
                                                   {ResolvedKey, NSNumber::numberWithBool(resolved).get()}});
    Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(info.get(), NSPropertyListXMLFormat_v1_0,
                                                                                             0, outError);
    return data && data->writeToFile_options_error(text(path).get(), NSDataWritingAtomic, outError);
}

Ref<NSFileVersion> readVersion(NSURL* itemURL, const fs::path& infoPath) {
    Ref<NSData> data = NSData::dataWithContentsOfFile(text(infoPath.string()).get());
    id plist = data ? NSPropertyListSerialization::propertyListWithData_options_format_error(data.get(), 0, nullptr, nullptr) : nullptr;
    auto* info = cast<NSDictionary>(plist.get());
    if (!info)
        return nullptr;
    // The identifier is the file name without ".plist", and the copy's path follows from it:
    // "42-3-99.plist" leads to "42-3-99/" plus the item's current file name. That is why
    // itemDidMove has to rename the copies when the item's name changes.
    std::string identifier = infoPath.stem().string();
    fs::path copy = infoPath.parent_path() / identifier / fs::path(FileCoordinationPath(itemURL)).filename();
    NSFileVersion::Fields fields;
    fields.itemURL = itemURL;
    fields.url = NSURL::fileURLWithPath(text(copy.string()).get());
    fields.identifier = text(identifier);
    fields.savingComputerName = cast<NSString>(info->objectForKey(SavingComputerNameKey));
    fields.modificationDate = cast<NSDate>(info->objectForKey(ModificationDateKey));
    auto* conflict = cast<NSNumber>(info->objectForKey(ConflictKey));
    auto* resolved = cast<NSNumber>(info->objectForKey(ResolvedKey));
    fields.conflict = conflict && conflict->boolValue();
    fields.resolved = resolved && resolved->boolValue();
    // Falls back to the copy's own date; if the copy is missing too, the date stays null and the
    // sort in keptVersions allows for that.
    if (!fields.modificationDate)
        fields.modificationDate = modificationDateOf(copy.string());
    return make<NSFileVersion>(std::move(fields));
}

std::vector<Ref<NSFileVersion>> keptVersions(NSURL* itemURL) {
    std::vector<Ref<NSFileVersion>> versions;
    std::error_code error;
    // With the error argument, a folder that does not exist gives an empty loop instead of an
    // exception, so an item without versions yields an empty list.
    for (const auto& entry : fs::directory_iterator(FileVersionStore::folderOfItem(itemURL), error)) {
        if (entry.path().extension() == ".plist") {
            // A property list that cannot be read is passed over and does not hide the other
            // versions.
            if (Ref<NSFileVersion> version = readVersion(itemURL, entry.path()))
                versions.push_back(std::move(version));
        }
    }
    // Directory order is unspecified, so versions are sorted oldest first. A missing date counts
    // as 0, the reference date, and equal dates fall back to comparing identifiers as text, which
    // keeps the order the same between calls.
    std::stable_sort(versions.begin(), versions.end(), [](const auto& a, const auto& b) {
        double left = a->modificationDate() ? a->modificationDate()->timeIntervalSinceReferenceDate() : 0;
        double right = b->modificationDate() ? b->modificationDate()->timeIntervalSinceReferenceDate() : 0;
        return left != right ? left < right : a->persistentIdentifier()->UTF8String() < b->persistentIdentifier()->UTF8String();
    });
    return versions;
}

Ref<NSArray> arrayOf(const std::vector<Ref<NSFileVersion>>& versions) {
    auto array = NSMutableArray::array();
    for (const auto& version : versions)
        array->addObject(version.get());
    return array;
}

// isReplacementCopyName recognises leftover copies by this suffix, so the two must keep using the
// same one.
constexpr const char* replacementCopySuffix = ".version-";

// Copies (or moves) the item into place beside the target under a temporary name, then puts it
// in the target's place in one step.
bool putInPlace(const std::string& source, const std::string& target, bool moving, Ref<NSError>* outError) {
    // For "/d/a.txt" in process 42 this is "/d/.a.txt.version-42". It lies in the target's own
    // folder because the swap below cannot cross file systems.
    std::string temporary =
        (fs::path(target).parent_path() / ("." + fs::path(target).filename().string() + replacementCopySuffix + std::to_string(getpid())))
            .string();
    std::error_code error;
    // Clears what an earlier attempt under the same process number may have left, which would
    // otherwise get in the way of the copy.
    fs::remove_all(temporary, error);
    if (moving)
        fs::rename(source, temporary, error);
    else if (!vorn::copyFileTree(source, temporary))
        error = std::error_code(errno, std::generic_category());
    if (!error) {
        // The copy is on the disk before it takes the target's place, and the swap is on the
        // disk before the old contents go: a power loss leaves the old item or the new one.
        std::string folder = fs::path(target).parent_path().string();
        // The exchange needs both names to exist. Afterwards the temporary name holds the old
        // contents, which are then removed; a failure to remove them does not undo the success.
        if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
            vorn::syncDirectory(folder);
            fs::remove_all(temporary, error);
            return true;
        }
        // ENOENT here is the case of an item that no longer exists: there is nothing to exchange
        // with, so a plain rename puts the copy in place.
        if (errno == ENOENT && rename(temporary.c_str(), target.c_str()) == 0) {
            vorn::syncDirectory(folder);
            return true;
        }
        error = std::error_code(errno, std::generic_category());
    }
    fs::remove_all(temporary);
    if (outError)
        *outError = NSFileSystemError(error.value(), text(target).get(), true);
    return false;
}

}  // namespace

// The name is taken from _itemURL and not from fields.itemURL, which has been moved from by then.
// This needs _itemURL to be declared before _localizedName, since members are initialised in
// declaration order, and the item URL must not be null.
NSFileVersion::NSFileVersion(Fields fields)
    : _itemURL(std::move(fields.itemURL)),
      _url(std::move(fields.url)),
      _localizedName(lastPathComponent(_itemURL->path())),
      _identifier(std::move(fields.identifier)),
      _savingComputerName(std::move(fields.savingComputerName)),
      _modificationDate(std::move(fields.modificationDate)),
      _conflict(fields.conflict),
      _resolved(fields.resolved),
      _current(fields.current) {}

// Describes the item itself, not a stored copy, so both URLs are the same. The current flag makes
// setResolved do nothing and removal fail, as there is no property list behind this version.
Ref<NSFileVersion> NSFileVersion::currentVersionOfItemAtURL(NSURL* url) {
    Ref<NSDate> date = modificationDateOf(FileCoordinationPath(url));
    if (!date)
        return nullptr;
    Fields fields;
    fields.itemURL = url;
    fields.url = url;
    fields.identifier = NS("current");
    fields.savingComputerName = FileVersionStore::localComputerName();
    fields.modificationDate = date;
    fields.current = true;
    return make<NSFileVersion>(std::move(fields));
}

Ref<NSArray> NSFileVersion::otherVersionsOfItemAtURL(NSURL* url) { return arrayOf(keptVersions(url)); }

Ref<NSArray> NSFileVersion::unresolvedConflictVersionsOfItemAtURL(NSURL* url) {
    std::vector<Ref<NSFileVersion>> versions = keptVersions(url);
    // Drops ordinary versions and conflicts already resolved; the rest stay oldest first.
    std::erase_if(versions, [](const auto& version) { return !version->isConflict() || version->isResolved(); });
    return arrayOf(versions);
}

bool NSFileVersion::removeOtherVersionsOfItemAtURL_error(NSURL* url, Ref<NSError>* outError) {
    // Works on a list read beforehand, so deleting does not disturb a running directory walk. It
    // stops at the first failure, and versions removed before that stay removed.
    for (const auto& version : keptVersions(url)) {
        if (!version->removeAndReturnError(outError))
            return false;
    }
    return true;
}

namespace {

// A metadata query learns of an item's conflicts through its attributes: setting both of its
// times, the modification time to what it is, reaches a watch as an attribute change (one time
// alone would be an access or a modification) without changing the item.
void announceConflictChange(NSURL* itemURL) {
    // Items outside the cloud folder and items that are gone are passed over silently.
    std::string path = FileCoordinationPath(itemURL);
    struct stat status;
    if (!NSFileManager::defaultManager()->isUbiquitousItemAtURL(itemURL) || lstat(path.c_str(), &status) != 0)
        return;
    // The first entry is the access time and the second the modification time, as utimensat
    // expects. Not following links matches the lstat above, so a link gets its own time back and
    // not its target's.
    struct timespec times[2] = {{0, UTIME_NOW}, status.st_mtim};
    utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace

void NSFileVersion::setResolved(bool resolved) {
    // Does nothing for a version that is no conflict, for the current one, or when the flag
    // already has this value, so presenters do not hear of the same resolution twice from this
    // object.
    if (!_conflict || _current || resolved == _resolved)
        return;
    std::string folder = FileVersionStore::folderOfItem(_itemURL.get());
    if (!writeVersionInfo(folder + "/" + _identifier->UTF8String() + ".plist", _savingComputerName.get(), _modificationDate.get(),
                          _conflict, resolved, nullptr))
        return;
    // Changed only after the property list is written, so a failed write leaves the object
    // agreeing with the disk.
    _resolved = resolved;
    announceConflictChange(_itemURL.get());
    // The callback holds a reference of its own, which keeps this version alive even if the
    // presenter is called after the method returns. Clearing the flag is saved and announced to
    // queries, but presenters are not told.
    Ref<NSFileVersion> self = this;
    if (resolved)
        FilePresenterRegistry::tellPresentersOf(_itemURL.get(), [self](NSFilePresenter* presenter) {
            presenter->presentedItemDidResolveConflictVersion(self.get());
        });
}

Ref<NSURL> NSFileVersion::replaceItemAtURL_options_error(NSURL* url, NSFileVersionReplacingOptions options, Ref<NSError>* outError) {
    // The current version already is the item, so there is nothing to replace.
    if (_current)
        return url;
    bool replaced = false;
    make<NSFileCoordinator>(nullptr)->coordinateWritingItemAtURL_options_error_byAccessor(
        url, NSFileCoordinatorWritingForReplacing, outError, [&](NSURL* target) {
            // Uses the URL the coordinator passes in, which may differ from the one given. If the
            // accessor does not run, replaced stays false and the result is null.
            replaced = putInPlace(FileCoordinationPath(_url.get()), FileCoordinationPath(target),
                                  (options & NSFileVersionReplacingByMoving) != 0, outError);
        });
    return replaced ? Ref<NSURL>(url) : nullptr;
}

bool NSFileVersion::removeAndReturnError(Ref<NSError>* outError) {
    if (_current) {
        if (outError)
            *outError = NSError::errorWithDomain_code_userInfo(NSCocoaErrorDomain, NSFileWriteNoPermissionError, nullptr);
        return false;
    }
    std::string folder = FileVersionStore::folderOfItem(_itemURL.get());
    std::error_code error;
    // The copy goes before the property list. If deleting the copy fails, the version is still
    // listed and can be removed again later. Entries already gone are not errors to these calls,
    // so a second removal succeeds too.
    fs::remove_all(folder + "/" + _identifier->UTF8String(), error);
    if (!error)
        fs::remove(folder + "/" + _identifier->UTF8String() + ".plist", error);
    if (error) {
        if (outError)
            *outError = NSFileSystemError(error.value(), text(folder).get(), true);
        return false;
    }
    Ref<NSFileVersion> self = this;
    FilePresenterRegistry::tellPresentersOf(_itemURL.get(), [self](NSFilePresenter* presenter) { presenter->presentedItemDidLoseVersion(self.get()); });
    return true;
}

namespace FileVersionStore {

// The store is keyed by path: an item at "/a/b" has its versions in "Library/Versions/%2Fa%2Fb".
// After a move they are found again only if itemDidMove renames this folder.
std::string folderOfItem(NSURL* itemURL) {
    return ApplicationContainerPath(ApplicationContainerFolder::Root)->UTF8String() + "/Library/Versions/" +
           escapedPath(FileCoordinationPath(itemURL));
}

void itemDidMove(NSURL* oldURL, NSURL* newURL) {
    const fs::path from = folderOfItem(oldURL), to = folderOfItem(newURL);
    std::error_code error;
    // Nothing happens when the item had no versions, or when the new path already has a folder of
    // its own, which is kept as it is.
    if (from == to || !fs::is_directory(from, error) || fs::exists(to, error))
        return;
    fs::rename(from, to, error);
    const std::string oldName = fs::path(FileCoordinationPath(oldURL)).filename().string();
    const std::string newName = fs::path(FileCoordinationPath(newURL)).filename().string();
    // A move to another folder under the same name needs no more than the rename above. From a.txt
    // to b.txt, the copy inside each version folder must follow as well, because readVersion looks
    // for it under the new name.
    if (error || oldName == newName)
        return;
    // Each version's copy bears the item's name.
    for (const auto& entry : fs::directory_iterator(to, error))
        if (entry.is_directory(error))
            fs::rename(entry.path() / oldName, entry.path() / newName, error);
}

Ref<NSFileVersion> addVersion(NSURL* itemURL, NSURL* contentsURL, NSString* savingComputerName, NSDate* modificationDate,
                              bool conflict, Ref<NSError>* outError) {
    static std::atomic<unsigned> counter{0};
    std::string folder = folderOfItem(itemURL);
    // Process number, counter and time in microseconds, as in "42-3-" followed by the time. The
    // counter separates versions made by one process, the process number those of processes
    // running together, and the time those of a process number used again.
    std::string identifier = std::to_string(getpid()) + "-" + std::to_string(++counter) + "-" +
                             std::to_string(static_cast<long long>(NSDate::date()->timeIntervalSinceReferenceDate() * 1e6));
    std::string copyFolder = folder + "/" + identifier;
    std::error_code error;
    fs::create_directories(copyFolder, error);
    // The copy takes the item's file name even if the contents come from a file named otherwise,
    // since readVersion builds its path from the item.
    if (!error && !vorn::copyFileTree(FileCoordinationPath(contentsURL),
                                      copyFolder + "/" + fs::path(FileCoordinationPath(itemURL)).filename().string()))
        error = std::error_code(errno, std::generic_category());
    if (error) {
        fs::remove_all(copyFolder);
        if (outError)
            *outError = NSFileSystemError(error.value(), text(copyFolder).get(), true);
        return nullptr;
    }
    // A null date means that of the contents, and a null name means this computer.
    Ref<NSDate> date = modificationDate ? Ref<NSDate>(modificationDate) : modificationDateOf(FileCoordinationPath(contentsURL));
    Ref<NSString> computer = savingComputerName ? Ref<NSString>(savingComputerName) : localComputerName();
    if (!writeVersionInfo(folder + "/" + identifier + ".plist", computer.get(), date.get(), conflict, false, outError)) {
        // Without its property list the copy would never be listed, so it is removed again.
        fs::remove_all(copyFolder);
        return nullptr;
    }
    // Read back from the disk, so the caller gets the same fields a later listing would give.
    Ref<NSFileVersion> version = readVersion(itemURL, fs::path(folder) / (identifier + ".plist"));
    if (conflict)
        announceConflictChange(itemURL);
    FilePresenterRegistry::tellPresentersOf(itemURL, [version](NSFilePresenter* presenter) { presenter->presentedItemDidGainVersion(version.get()); });
    return version;
}

// The reverse of the naming in putInPlace: ".a.txt.version-42" gives owner 42. The last suffix is
// the one that counts, as an item's own name may contain the same text. At least one character
// must stand between the leading dot and the suffix, so ".version-42" is refused. The owner is
// written only on a match.
bool isReplacementCopyName(const std::string& name, pid_t* owner) {
    std::string::size_type suffix = name.rfind(replacementCopySuffix);
    if (name.size() < 2 || name[0] != '.' || suffix == std::string::npos || suffix < 2)
        return false;
    std::string digits = name.substr(suffix + std::strlen(replacementCopySuffix));
    // Nine digits at most keep the number within a 32-bit process number and keep stol from
    // throwing.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *owner = static_cast<pid_t>(std::stol(digits));
    return true;
}

Ref<NSString> localComputerName() {
    // The zeroed buffer and the byte held back from gethostname keep the name terminated, even if
    // it is cut at 255 bytes.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return NS("localhost");
    return text(name);
}

}  // namespace FileVersionStore
