/*
 * Answers which item or scope belongs to a URL or a name, by walking the store's current items and
 * scopes and returning the first match. Item lookups return null when nothing fits, while the
 * scope lookup by URL falls back to a default scope.
 */
#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "platform/Foundation/NSPathUtilities.h"

namespace {

// Both sides of a comparison go through this, so a path that runs through a symbolic link still
// matches the item at the real path.
Ref<NSString> resolvedPath(NSURL* url) {
    return stringByStandardizingPath(stringByResolvingSymlinksInPath(url->path()).get());
}

bool isGroupFolderName(NSString* name) {
    return pathExtension(name)->caseInsensitiveCompare(NS("folder")) == NSOrderedSame;
}

}  // namespace

TQSDocumentStoreFileItem* TQSDocumentStore::fileItemWithURL(NSURL* url) const {
    if (!url || !url->isFileURL())
        return nullptr;
    Ref<NSString> path = resolvedPath(url);
    for (const id& object : *_fileItems) {
        auto* item = static_cast<TQSDocumentStoreFileItem*>(object.get());
        if (resolvedPath(item->fileURL().get())->isEqualToString(path.get()))
            return item;
    }
    return nullptr;
}

TQSDocumentStoreFileItem* TQSDocumentStore::fileItemNamed(NSString* name) const {
    for (const id& object : *_fileItems) {
        auto* item = static_cast<TQSDocumentStoreFileItem*>(object.get());
        if (item->name()->isEqual(name))
            return item;
    }
    return nullptr;
}

// The local scope is asked before the cloud ones. A URL outside every container gets the default
// scope, so a result does not prove that the file lies in it.
TQSDocumentStoreScope* TQSDocumentStore::scopeForFileURL(NSURL* url) const {
    if (!url)
        return nullptr;
    if (_localScope && _localScope->isFileInContainer(url))
        return _localScope;
    for (const id& object : *_ubiquitousScopes) {
        auto* scope = static_cast<TQSDocumentStoreScope*>(object.get());
        if (scope->isFileInContainer(url))
            return scope;
    }
    return _defaultScope();
}

// "Trips.folder/Plan.vdoc" gives "Trips.folder", extension included; a document whose parent is
// not a group folder gives null.
Ref<NSString> TQSDocumentStore::folderNameForFileURL(NSURL* url) {
    if (!url || !url->path())
        return nullptr;
    Ref<NSString> folder = lastPathComponent(stringByDeletingLastPathComponent(url->path()).get());
    return isGroupFolderName(folder.get()) ? folder : nullptr;
}

// Names are compared without regard to case. With a null folder name, only items outside group
// folders can match.
TQSDocumentStoreScope* TQSDocumentStore::scopeForFileName_inFolder(NSString* fileName, NSString* folderName) const {
    for (const id& object : *_fileItems) {
        auto* item = static_cast<TQSDocumentStoreFileItem*>(object.get());
        Ref<NSURL> url = item->fileURL();
        if (lastPathComponent(url->path())->localizedCaseInsensitiveCompare(fileName) != NSOrderedSame)
            continue;
        // An item outside group folders fits any folder name; one inside fits its own only.
        Ref<NSString> itemFolder = folderNameForFileURL(url.get());
        if (itemFolder && (!folderName || itemFolder->localizedCaseInsensitiveCompare(folderName) != NSOrderedSame))
            continue;
        return item->scope();
    }
    return nullptr;
}

TQSDocumentStoreScope* TQSDocumentStore::defaultUbiquitousScope() const {
    return cast<TQSDocumentStoreScope>(_ubiquitousScopes->lastObject());
}

TQSDocumentStoreScope* TQSDocumentStore::_defaultScope() const {
    if (isUbiquityAccessEnabled() && _ubiquitousScopes->count() > 0) {
        TQSDocumentStoreScope* scope = defaultUbiquitousScope();
        // A cloud scope without a documents folder can't take files, so the local scope is used
        // instead.
        if (scope->documentsURL(nullptr))
            return scope;
    }
    return _localScope;
}
