#pragma once
// A regular file: its contents given, or read from a file on disk when the member is written, so
// large files do not sit in memory while a tree of members is built.
#include "file-store/Zip/YJZipMember.h"
#include "platform/Foundation/NSData.h"

class YJZipFileMember : public YJZipMember {
    VORN_DECLARE_CLASS(YJZipFileMember)
public:
    YJZipFileMember(NSString* name, NSDate* date) : YJZipMember(name, date) {}

    static Ref<YJZipFileMember> initWithName_date_contents(NSString* name, NSDate* date, NSData* contents);
    static Ref<YJZipFileMember> initWithName_date_mappedFilePath(NSString* name, NSDate* date, NSString* filePath);

    // The given contents, else the file read now; null when it cannot be read.
    Ref<NSData> contents();
    NSString* filePath() const { return _filePath; }

    // A file that can no longer be read fails the append with the read error.
    [[nodiscard]] bool appendToZipArchive_fileNamePrefix_error(YJZipArchive* archive, NSString* prefix,
                                                               Ref<NSError>* outError) override;
    Ref<NSFileWrapper> fileWrapperRepresentation() override;

private:
    Ref<NSData> contents_error(Ref<NSError>* outError);

    Ref<NSData> _contents;
    Ref<NSString> _filePath;
};
