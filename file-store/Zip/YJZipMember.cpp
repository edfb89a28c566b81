/*
 * Builds trees of members from two sources, file wrappers and items on disk, and gives members
 * their shared naming. Both builders test for a file, then a link, then a folder, and call
 * themselves for a folder's children. A child stores its bare name; the path inside the archive is
 * joined from the prefix when the member is written.
 */
#include "file-store/Zip/YJZipMember.h"

#include "file-store/Zip/YJZipDirectoryMember.h"
#include "file-store/Zip/YJZipFileMember.h"
#include "file-store/Zip/YJZipLinkMember.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/OpenStepExtensions/NSString+TQSimpleMatching.h"
#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "platform/Foundation/NSPathUtilities.h"

VORN_DEFINE_CLASS(YJZipMember, TQObject)

YJZipMember::YJZipMember(NSString* name, NSDate* date)
    : _name(name ? cast<NSString>(name->copy()) : nullptr), _date(date) {}

Ref<NSString> YJZipMember::fullNameWithPrefix(NSString* prefix) const {
    // At the top level there is no leading slash: "link" stays "link", while under "docs" it
    // becomes "docs/link".
    if (NSString_TQSimpleMatching::isEmptyString(prefix))
        return _name;
    return NSString::stringWithFormat(NS("%@/%@"), prefix, _name);
}

bool YJZipMember::appendToZipArchive_fileNamePrefix_error(YJZipArchive*, NSString*, Ref<NSError>*) {
    KZRaiseAbstract(this, "appendToZipArchive:fileNamePrefix:error:");
}

// Raw members do not override this, so asking one for a wrapper raises here.
Ref<NSFileWrapper> YJZipMember::fileWrapperRepresentation() { KZRaiseAbstract(this, "fileWrapperRepresentation"); }

NSComparisonResult YJZipMember::localizedCaseInsensitiveCompareByName(YJZipMember* other) const {
    return _name->localizedCaseInsensitiveCompare(other ? other->_name.get() : nullptr);
}

Ref<YJZipMember> YJZipMember::initWithFileWrapper(NSFileWrapper* wrapper) {
    return _initWithFileWrapper_name(wrapper, wrapper ? wrapper->preferredFilename() : nullptr);
}

// The name comes in separately because a child is named by its key in the parent's dictionary,
// which is unique there, and not by its own preferred name.
Ref<YJZipMember> YJZipMember::_initWithFileWrapper_name(NSFileWrapper* wrapper, NSString* name) {
    auto* date = cast<NSDate>(wrapper->fileAttributes()->objectForKey(NSFileModificationDate));
    if (wrapper->isRegularFile())
        return YJZipFileMember::initWithName_date_contents(name, date, wrapper->regularFileContents());
    if (wrapper->isSymbolicLink()) {
        NSURL* destination = wrapper->symbolicLinkDestinationURL();
        // A wrapper without a destination URL still yields a link, one with an empty destination.
        return YJZipLinkMember::initWithName_date_destination(name, date, destination ? destination->path() : nullptr);
    }
    auto directory = YJZipDirectoryMember::initWithName_date_children_archive(name, date, nullptr, true);
    // Dictionary keys have no set order; sorting gives the same member order for the same tree.
    Ref<NSArray> names = wrapper->fileWrappers()->allKeys()->sortedArrayUsingComparator(
        [](NSObject* a, NSObject* b) { return cast<NSString>(a)->compare(cast<NSString>(b)); });
    for (const id& key : *names) {
        auto* childName = cast<NSString>(key.get());
        auto* child = cast<NSFileWrapper>(wrapper->fileWrappers()->objectForKey(childName));
        directory->addChild(_initWithFileWrapper_name(child, childName));
    }
    return directory;
}

Ref<YJZipMember> YJZipMember::initWithPath_fileManager(NSString* path, NSFileManager* fileManager) {
    Ref<NSArray> components = pathComponents(path);
    auto* name = cast<NSString>(components->lastObject());
    Ref<NSDictionary> attributes = fileManager->attributesOfItemAtPath_error(path, nullptr);
    if (!attributes)
        return nullptr;
    NSObject* type = attributes->objectForKey(NSFileType);
    auto* date = cast<NSDate>(attributes->objectForKey(NSFileModificationDate));
    if (type == NSFileTypeRegular)
        return YJZipFileMember::initWithName_date_mappedFilePath(name, date, path);
    if (type == NSFileTypeSymbolicLink) {
        // A link whose destination cannot be read gives no member, unlike the wrapper case above.
        Ref<NSString> destination = fileManager->destinationOfSymbolicLinkAtPath_error(path, nullptr);
        return destination ? YJZipLinkMember::initWithName_date_destination(name, date, destination) : nullptr;
    }
    if (type != NSFileTypeDirectory)
        return nullptr;
    auto directory = YJZipDirectoryMember::initWithName_date_children_archive(name, date, nullptr, true);
    // A folder that cannot be listed becomes an empty folder member, and the error is dropped.
    Ref<NSArray> names = fileManager->contentsOfDirectoryAtPath_error(path, nullptr);
    for (const id& childName : names ? names->objects() : std::vector<id>()) {
        // Children that give null, such as sockets or unreadable items, are left out and the rest
        // of the tree is still built.
        if (Ref<YJZipMember> child =
                initWithPath_fileManager(stringByAppendingPathComponent(path, cast<NSString>(childName.get())), fileManager))
            directory->addChild(child);
    }
    return directory;
}
