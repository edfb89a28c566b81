/*
 * Adds a link destination to the name and date of YJZipMember, and overrides the two conversions,
 * to a zip entry and to a file wrapper.
 */
#pragma once
// A symbolic link: the entry's data is the destination path in UTF-8.
#include "file-store/Zip/YJZipMember.h"

class YJZipLinkMember : public YJZipMember {
    VORN_DECLARE_CLASS(YJZipLinkMember)
public:
    // Leaves _destination null; the factory below fills it, and the conversions rely on that.
    YJZipLinkMember(NSString* name, NSDate* date) : YJZipMember(name, date) {}

    static Ref<YJZipLinkMember> initWithName_date_destination(NSString* name, NSDate* date, NSString* destination);

    NSString* destination() const { return _destination; }

    [[nodiscard]] bool appendToZipArchive_fileNamePrefix_error(YJZipArchive* archive, NSString* prefix,
                                                               Ref<NSError>* outError) override;
    Ref<NSFileWrapper> fileWrapperRepresentation() override;

private:
    Ref<NSString> _destination;
};
