#pragma once
// A folder of members. It writes an entry of its own ("name/") only when asked to, and always
// its children under its full name; the root folder (".") writes no entry and gives its children
// no prefix. Two children may share a name: both are written, and the lookup by name answers the
// one added or prepended last.
#include "file-store/Zip/YJZipMember.h"
#include "platform/Foundation/NSMutableArray.h"

class YJZipDirectoryMember : public YJZipMember {
    VORN_DECLARE_CLASS(YJZipDirectoryMember)
public:
    YJZipDirectoryMember(NSString* name, NSDate* date, bool shouldArchive)
        : YJZipMember(name, date), _shouldArchive(shouldArchive) {}

    // The children, when given, are added in order.
    static Ref<YJZipDirectoryMember> initWithName_date_children_archive(NSString* name, NSDate* date, NSArray* children,
                                                                        bool shouldArchive);
    static Ref<YJZipDirectoryMember> initRootDirectoryWithChildren(NSArray* children);

    bool isRootDirectory() const;
    bool shouldArchive() const { return _shouldArchive; }
    NSArray* children() const { return _children; }
    YJZipMember* childNamed(NSString* name) const;
    void addChild(YJZipMember* child);
    void prependChild(YJZipMember* child);

    [[nodiscard]] bool appendToZipArchive_fileNamePrefix_error(YJZipArchive* archive, NSString* prefix,
                                                               Ref<NSError>* outError) override;
    // At the top level.
    [[nodiscard]] bool appendToZipArchive_error(YJZipArchive* archive, Ref<NSError>* outError);

private:
    Ref<NSMutableArray> _children = NSMutableArray::array();
    Ref<NSMutableDictionary> _childrenByName = NSMutableDictionary::dictionary();
    bool _shouldArchive;
};
