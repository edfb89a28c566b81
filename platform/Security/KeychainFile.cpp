/*
 * Stores keychain items in one property list inside a private folder of the application container.
 * Each find, add or remove runs through withItems, which prepares the folder, takes the lock,
 * reads the whole list and hands it to the operation. Changes are made to that list in memory and
 * written back as a complete new file before the lock is released. Nothing is cached between
 * calls, so changes by another process that uses the same lock are seen.
 */
#include "platform/Security/KeychainFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSPropertyListSerialization.h"

namespace {

// prepareFolder builds the same path from its own list of parts, so the two must change together.
const char* const folderName = "Library/Keychains";
const char* const fileName = "keychain.plist";
const char* const lockName = ".lock";
NSString* const attributesKey = NS("attributes");
NSString* const secretKey = NS("secret");

std::mutex& processLock() {
    static std::mutex lock;
    return lock;
}

// Owned by this user, of the kind asked for, and closed to everyone else.
bool isPrivate(const struct stat& status, mode_t kind) {
    // The mask 077 covers all group and other bits: mode 0600 passes, while 0644 leaves 044 and is
    // refused.
    return (status.st_mode & S_IFMT) == kind && status.st_uid == geteuid() && (status.st_mode & 077) == 0;
}

// The keychain folder, made when missing; errSecInvalidKeychain when it exists but is not private.
OSStatus prepareFolder(std::string* folder) {
    Ref<NSError> error;
    Ref<NSString> root = ApplicationContainerDirectory(ApplicationContainerFolder::Root, &error);
    if (!root)
        return errSecIO;
    std::string path = root->UTF8String();
    for (const char* part : {"Library", "Keychains"}) {
        path += "/";
        path += part;
        // mkdir makes one level at a time, so the parent comes first. An existing entry is
        // accepted here, and what stands at the final path is judged below.
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return errSecIO;
    }
    struct stat status {};
    // lstat does not follow a symbolic link at the final path, so a link there fails the folder
    // test even when it points to a private folder.
    if (lstat(path.c_str(), &status) != 0)
        return errSecIO;
    if (!isPrivate(status, S_IFDIR))
        return errSecInvalidKeychain;
    *folder = path;
    return errSecSuccess;
}

// Holds the folder's lock file for one operation, across processes as well as threads.
class FolderLock {
public:
    // The mutex is taken before the lock file is opened, and as a member it is released after the
    // destructor's body has closed the file.
    explicit FolderLock(const std::string& folder) : _guard(processLock()) {
        _descriptor = open((folder + "/" + lockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        // Waits until other holders let go. If locking fails the descriptor is closed and reset,
        // so held() reports both failures alike.
        if (_descriptor >= 0 && flock(_descriptor, LOCK_EX) != 0) {
            close(_descriptor);
            _descriptor = -1;
        }
    }
    ~FolderLock() {
        // Closing gives up the flock. The lock file itself stays in the folder for the next
        // operation.
        if (_descriptor >= 0)
            close(_descriptor);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return _descriptor >= 0; }

private:
    std::lock_guard<std::mutex> _guard;
    int _descriptor = -1;
};

OSStatus readItems(const std::string& folder, std::vector<KeychainItem>* items) {
    items->clear();
    std::string path = folder + "/" + fileName;
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // A file that does not exist yet counts as an empty keychain. ELOOP is what O_NOFOLLOW yields
    // when the name is a symbolic link.
    if (descriptor < 0)
        return errno == ENOENT ? errSecSuccess : (errno == ELOOP ? errSecInvalidKeychain : errSecIO);
    struct stat status {};
    // Checking the open descriptor rather than the path means the file examined is the one read,
    // even if the name is replaced meanwhile.
    if (fstat(descriptor, &status) != 0) {
        close(descriptor);
        return errSecIO;
    }
    if (!isPrivate(status, S_IFREG)) {
        close(descriptor);
        return errSecInvalidKeychain;
    }
    std::string bytes;
    char buffer[8192];
    ssize_t count;
    // The loop ends with 0 at the end of the file or -1 on an error. That count is tested after
    // the close, so the descriptor is released either way.
    while ((count = read(descriptor, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<size_t>(count));
    close(descriptor);
    if (count < 0)
        return errSecIO;
    Ref<NSError> error;
    id plist = NSPropertyListSerialization::propertyListWithData_options_format_error(
        NSData::dataWithBytes_length(bytes.data(), NSUIntegerFromSize(bytes.size())), 0, nullptr, &error);
    NSArray* entries = cast<NSArray>(plist);
    if (!entries)
        return errSecInvalidKeychain;
    for (NSObject* entryObject : *entries) {
        NSDictionary* entry = cast<NSDictionary>(entryObject);
        NSDictionary* attributes = entry ? cast<NSDictionary>(entry->objectForKey(attributesKey)) : nullptr;
        NSData* secret = entry ? cast<NSData>(entry->objectForKey(secretKey)) : nullptr;
        // One malformed entry fails the whole read. If it were skipped, the next add or remove
        // would write the list back without it.
        if (!attributes || !secret)
            return errSecInvalidKeychain;
        KeychainItem item;
        Ref<NSArray> names = attributes->allKeys();
        for (NSObject* name : *names) {
            NSString* value = cast<NSString>(attributes->objectForKey(name));
            if (!cast<NSString>(name) || !value)
                return errSecInvalidKeychain;
            item.attributes[cast<NSString>(name)->UTF8String()] = value->UTF8String();
        }
        item.secret = std::string(secret->view());
        items->push_back(std::move(item));
    }
    return errSecSuccess;
}

// write may take fewer bytes than offered: if 6 of 10 are written, the view moves on and the
// remaining 4 are offered again. An interrupted call is repeated with the same bytes.
bool writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Builds the shape readItems requires, with string attributes and the secret as data, then
// replaces the keychain file in one step.
OSStatus writeItems(const std::string& folder, const std::vector<KeychainItem>& items) {
    Ref<NSMutableArray> entries = NSMutableArray::array();
    for (const KeychainItem& item : items) {
        Ref<NSMutableDictionary> attributes = NSMutableDictionary::dictionary();
        for (const auto& [name, value] : item.attributes)
            attributes->setObject_forKey(NSString::stringWithUTF8String(value), NSString::stringWithUTF8String(name));
        entries->addObject(NSDictionary::dictionaryWithPairs(
            {{attributesKey, attributes},
             {secretKey, NSData::dataWithBytes_length(item.secret.data(), NSUIntegerFromSize(item.secret.size()))}}));
    }
    Ref<NSError> error;
    Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
        entries, NSPropertyListBinaryFormat_v1_0, 0, &error);
    if (!data)
        return errSecIO;
    // mkstemp makes the file with mode 0600, so the secrets are never readable by others.
    std::string temporary = folder + "/" + fileName + ".XXXXXX";
    // mkstemp fills in the X characters in place, so the string then holds the real name that
    // rename and unlink need. Being in the same folder keeps the rename within one file system.
    int descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
        return errSecIO;
    // The data is flushed before the rename, so the keychain's name is not given to contents that
    // are still unwritten.
    bool written = writeAll(descriptor, data->view()) && fsync(descriptor) == 0;
    // close stands first in the condition so that it runs even when writing failed.
    written = close(descriptor) == 0 && written;
    // rename replaces the old file atomically. On a failure up to this point the old keychain is
    // untouched and just the temporary file is removed.
    if (!written || rename(temporary.c_str(), (folder + "/" + fileName).c_str()) != 0) {
        unlink(temporary.c_str());
        return errSecIO;
    }
    return errSecSuccess;
}

// Runs an operation on the items under the folder's lock.
template <class Operation>
OSStatus withItems(Operation operation) {
    std::string folder;
    if (OSStatus status = prepareFolder(&folder); status != errSecSuccess)
        return status;
    // Held until the operation has returned, so reading, changing and writing form one step.
    // Otherwise two adds could start from the same list and the later write would lose the other's
    // item.
    FolderLock lock(folder);
    if (!lock.held())
        return errSecIO;
    std::vector<KeychainItem> items;
    if (OSStatus status = readItems(folder, &items); status != errSecSuccess)
        return status;
    return operation(items, folder);
}

}  // namespace

std::string KeychainFile::path() {
    return ApplicationContainerPath()->UTF8String() + "/" + folderName + "/" + fileName;
}

// Finding nothing is a success with an empty result, unlike in remove. Matches can be moved out of
// the list because it is discarded without being written back.
OSStatus KeychainFile::find(const KeychainAttributes& conditions, std::vector<KeychainItem>* found) {
    found->clear();
    return withItems([&](std::vector<KeychainItem>& items, const std::string&) {
        for (KeychainItem& item : items)
            if (item.matches(conditions))
                found->push_back(std::move(item));
        return errSecSuccess;
    });
}

OSStatus KeychainFile::add(const KeychainItem& item) {
    return withItems([&](std::vector<KeychainItem>& items, const std::string& folder) {
        // Only the primary keys are compared, so an item that differs from a stored one just in
        // other attributes is still a duplicate.
        KeychainAttributes key = KeychainPrimaryKey(item.attributes);
        if (std::any_of(items.begin(), items.end(),
                        [&](const KeychainItem& other) { return KeychainPrimaryKey(other.attributes) == key; }))
            return errSecDuplicateItem;
        items.push_back(item);
        return writeItems(folder, items);
    });
}

OSStatus KeychainFile::remove(const KeychainAttributes& conditions) {
    return withItems([&](std::vector<KeychainItem>& items, const std::string& folder) {
        // Every match goes, not just the first. remove_if moves the kept items forward and returns
        // their new end; if that is the old end nothing matched, and the file is not rewritten.
        auto kept = std::remove_if(items.begin(), items.end(),
                                   [&](const KeychainItem& item) { return item.matches(conditions); });
        if (kept == items.end())
            return errSecItemNotFound;
        items.erase(kept, items.end());
        return writeItems(folder, items);
    });
}
