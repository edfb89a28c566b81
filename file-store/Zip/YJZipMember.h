#pragma once
// What to write into a zip archive: a file, a symbolic link, a folder of members or an entry
// copied from another archive. Members are plain values; one tree can be written into several
// archives, each member under the name prefix its folder gives it.
#include "file-store/Zip/YJZipArchive.h"
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSString.h"

class NSFileManager;
class NSFileWrapper;

class YJZipMember : public TQObject {
    VORN_DECLARE_CLASS(YJZipMember)
public:
    // The member for a wrapper, named by the wrapper's preferred file name, or by the given name.
    static Ref<YJZipMember> initWithFileWrapper(NSFileWrapper* wrapper);
    static Ref<YJZipMember> _initWithFileWrapper_name(NSFileWrapper* wrapper, NSString* name);
    // The member tree for an item on disk (a final symbolic link is not followed); null for an
    // item that cannot be read or is neither a file, a link nor a folder.
    static Ref<YJZipMember> initWithPath_fileManager(NSString* path, NSFileManager* fileManager);

    NSString* name() const { return _name; }
    // Null: the time of writing.
    NSDate* date() const { return _date; }

    // Writes the member under the prefix ("" at the top level).
    [[nodiscard]] virtual bool appendToZipArchive_fileNamePrefix_error(YJZipArchive* archive, NSString* prefix,
                                                                       Ref<NSError>* outError);
    virtual Ref<NSFileWrapper> fileWrapperRepresentation();
    NSComparisonResult localizedCaseInsensitiveCompareByName(YJZipMember* other) const;

protected:
    YJZipMember(NSString* name, NSDate* date);
    // The prefix, "/" and the name, or the name alone under an empty prefix.
    Ref<NSString> fullNameWithPrefix(NSString* prefix) const;

private:
    Ref<NSString> _name;
    Ref<NSDate> _date;
};
