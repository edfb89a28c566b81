/*
 * Builds wrappers in memory and keeps the children of directory wrappers. A directory holds its
 * children in a dictionary, and the key, not the child's own file name, is the name used when the
 * tree is written or serialized. Children can be supplied all at once or added singly, and the
 * single additions check the name first.
 */
#include "platform/Foundation/NSFileWrapper.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSPathUtilities.h"

VORN_DEFINE_CLASS(NSFileWrapper, NSObject)

Ref<NSFileWrapper> NSFileWrapper::initRegularFileWithContents(NSData* contents) {
    auto wrapper = make<NSFileWrapper>(Kind::RegularFile);
    // Null becomes empty data, so a wrapper made here has contents that serialization can use
    // without a check.
    wrapper->_contents = contents ? cast<NSData>(contents->copy()) : NSData::data();
    return wrapper;
}

Ref<NSFileWrapper> NSFileWrapper::initSymbolicLinkWithDestinationURL(NSURL* destination) {
    auto wrapper = make<NSFileWrapper>(Kind::SymbolicLink);
    wrapper->_destination = destination;
    return wrapper;
}

Ref<NSFileWrapper> NSFileWrapper::initDirectoryWithFileWrappers(NSDictionary* childrenByName) {
    auto wrapper = make<NSFileWrapper>(Kind::Directory);
    auto children = NSMutableDictionary::dictionary();
    if (childrenByName) {
        for (const auto& entry : *childrenByName) {
            auto* name = cast<NSString>(entry.key.get());
            auto* child = cast<NSFileWrapper>(entry.value.get());
            // Entries whose key is not a string or whose value is not a wrapper are left out
            // without an error.
            if (!name || !child)
                continue;
            child->setPreferredFilename(name);
            children->setObject_forKey(child, name);
        }
    }
    wrapper->_children = children;
    return wrapper;
}

NSString* NSFileWrapper::addFileWrapperUnderUniqueName(NSFileWrapper* child) {
    if (!isDirectory() || !child || !isUsableChildName(child->preferredFilename()))
        return nullptr;
    Ref<NSString> name = child->preferredFilename();
    if (_children->objectForKey(name)) {
        Ref<NSString> stem = stringByDeletingPathExtension(name);
        Ref<NSString> extension = pathExtension(name);
        // Each try starts from the original stem, so numbers do not pile up: with "a.txt" and "a
        // 2.txt" taken, the child becomes "a 3.txt".
        for (int number = 2; _children->objectForKey(name); ++number) {
            name = extension->length() ? NSString::stringWithFormat(NS("%@ %d.%@"), stem, number, extension)
                                       : NSString::stringWithFormat(NS("%@ %d"), stem, number);
        }
    }
    child->setFilename(name);
    _children->setObject_forKey(child, name);
    return child->filename();
}

void NSFileWrapper::removeFileWrapper(NSFileWrapper* child) {
    if (!isDirectory() || !child)
        return;
    for (const auto& entry : *_children) {
        // Compares identity, so an equal but different wrapper stays.
        if (entry.value.get() == child) {
            // Holds the key while its entry is removed. Returning at once matters too, as the loop
            // must not go on over a changed dictionary.
            Ref<NSObject> key = entry.key;
            _children->removeObjectForKey(key);
            return;
        }
    }
}

void NSFileWrapper::setFilename(NSString* name) { _filename = name ? cast<NSString>(name->copy()) : nullptr; }

void NSFileWrapper::setPreferredFilename(NSString* name) {
    _preferredFilename = name ? cast<NSString>(name->copy()) : nullptr;
}

void NSFileWrapper::setFileAttributes(NSDictionary* attributes) {
    _attributes = attributes ? cast<NSDictionary>(attributes->copy()) : NSDictionary::dictionary();
}

bool NSFileWrapper::isUsableChildName(NSString* name) {
    if (!name || name->length() == 0 || name->isEqualToString(NS(".")) || name->isEqualToString(NS("..")))
        return false;
    std::u16string_view characters = name->characters();
    // The length of 2 is given because a NUL would otherwise end the literal and leave just "/" in
    // the set.
    return characters.find_first_of(std::u16string_view(u"/\0", 2)) == std::u16string_view::npos;
}

NSString* NSFileWrapper::addFileWrapper(NSFileWrapper* child) {
    if (!isDirectory() || !child || !isUsableChildName(child->preferredFilename()))
        return nullptr;
    NSString* name = child->preferredFilename();
    // Refusing a name in use is also how reading the serialized form rejects duplicate children.
    if (_children->objectForKey(name))
        return nullptr;
    _children->setObject_forKey(child, name);
    return name;
}
