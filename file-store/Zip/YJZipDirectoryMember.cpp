/*
 * Keeps child members in a list that sets the writing order and in a dictionary that answers
 * lookups by name. Writing walks the tree depth first, each folder passing its full name down as
 * the prefix for its children. The first failure ends the walk and is returned up through the
 * parents.
 */
#include "file-store/Zip/YJZipDirectoryMember.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSFileManager.h"

VORN_DEFINE_CLASS(YJZipDirectoryMember, YJZipMember)

Ref<YJZipDirectoryMember> YJZipDirectoryMember::initWithName_date_children_archive(NSString* name, NSDate* date,
                                                                                   NSArray* children,
                                                                                   bool shouldArchive) {
    auto directory = make<YJZipDirectoryMember>(name, date, shouldArchive);
    for (const id& child : children ? children->objects() : std::vector<id>())
        directory->addChild(cast<YJZipMember>(child.get()));
    return directory;
}

// The name "." is the only mark of a root, so another folder given that name is treated as one.
Ref<YJZipDirectoryMember> YJZipDirectoryMember::initRootDirectoryWithChildren(NSArray* children) {
    return initWithName_date_children_archive(NS("."), nullptr, children, false);
}

bool YJZipDirectoryMember::isRootDirectory() const { return name() && name()->isEqualToString(NS(".")); }

YJZipMember* YJZipDirectoryMember::childNamed(NSString* name) const {
    return cast<YJZipMember>(_childrenByName->objectForKey(name));
}

// The list keeps duplicates while the dictionary keeps the latest, so both must change together.
void YJZipDirectoryMember::addChild(YJZipMember* child) {
    _children->addObject(child);
    _childrenByName->setObject_forKey(child, child->name());
}

// First to be written, yet it still takes over the lookup of its name.
void YJZipDirectoryMember::prependChild(YJZipMember* child) {
    _children->insertObject_atIndex(child, 0);
    _childrenByName->setObject_forKey(child, child->name());
}

bool YJZipDirectoryMember::appendToZipArchive_fileNamePrefix_error(YJZipArchive* archive, NSString* prefix,
                                                                   Ref<NSError>* outError) {
    bool root = isRootDirectory();
    Ref<NSString> fullName = fullNameWithPrefix(prefix);
    // The folder's entry goes in before its children's.
    if (_shouldArchive && !root &&
        !archive->appendEntryNamed_fileType_contents_date_error(fullName->stringByAppendingString(NS("/")),
                                                                NSFileTypeDirectory, NSData::data(), date(), outError))
        return false;
    // An empty prefix gives "contents.xml", not "./contents.xml". Otherwise the bare pointer
    // relies on fullName living through the loop.
    NSString* childPrefix = root ? NS("") : fullName.get();
    for (const id& child : _children->objects()) {
        if (!cast<YJZipMember>(child.get())->appendToZipArchive_fileNamePrefix_error(archive, childPrefix, outError))
            return false;
    }
    return true;
}

bool YJZipDirectoryMember::appendToZipArchive_error(YJZipArchive* archive, Ref<NSError>* outError) {
    return appendToZipArchive_fileNamePrefix_error(archive, NS(""), outError);
}
