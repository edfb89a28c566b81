#pragma once
// An entry copied byte for byte from another archive, without inflating and deflating it. Its
// name is the whole name inside the new archive: no folder prefix is put before it.
#include "file-store/Zip/YJUnzipArchive.h"
#include "file-store/Zip/YJZipMember.h"

class YJZipRawFileMember : public YJZipMember {
    VORN_DECLARE_CLASS(YJZipRawFileMember)
public:
    YJZipRawFileMember(NSString* name, YJUnzipEntry* entry, YJUnzipArchive* archive)
        : YJZipMember(name, nullptr), _entry(entry), _archive(archive) {}

    static Ref<YJZipRawFileMember> initWithName_entry_archive(NSString* name, YJUnzipEntry* entry,
                                                              YJUnzipArchive* archive);
    // Under the entry's own name.
    static Ref<YJZipRawFileMember> initWithEntry_archive(YJUnzipEntry* entry, YJUnzipArchive* archive);

    YJUnzipEntry* entry() const { return _entry; }
    YJUnzipArchive* archive() const { return _archive; }

    // The entry's stored bytes with its method, size, CRC, file type and date.
    [[nodiscard]] bool appendToZipArchive_fileNamePrefix_error(YJZipArchive* archive, NSString* prefix,
                                                               Ref<NSError>* outError) override;

private:
    Ref<YJUnzipEntry> _entry;
    Ref<YJUnzipArchive> _archive;
};
