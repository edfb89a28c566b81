/*
 * Moves an entry from one archive to another in its stored form. The member holds the entry and
 * its source archive, and fetches the bytes only when it is appended, so the source must still be
 * readable then.
 */
#include "file-store/Zip/YJZipRawFileMember.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(YJZipRawFileMember, YJZipMember)

Ref<YJZipRawFileMember> YJZipRawFileMember::initWithName_entry_archive(NSString* name, YJUnzipEntry* entry,
                                                                       YJUnzipArchive* archive) {
    return make<YJZipRawFileMember>(name, entry, archive);
}

Ref<YJZipRawFileMember> YJZipRawFileMember::initWithEntry_archive(YJUnzipEntry* entry, YJUnzipArchive* archive) {
    return make<YJZipRawFileMember>(entry->name(), entry, archive);
}

bool YJZipRawFileMember::appendToZipArchive_fileNamePrefix_error(YJZipArchive* archive, NSString*,
                                                                 Ref<NSError>* outError) {
    // The copied bytes go as soon as they are written, member by member.
    Ref<NSData> stored = _archive->dataForEntry_raw_error(_entry, true, outError);
    // A failed read stops before the append, leaving its error in outError. The date comes from
    // the entry, since the member's own date is null.
    return stored && archive->appendEntryNamed_fileType_contents_raw_compressionMethod_uncompressedSize_crc_date_error(
                         name(), _entry->fileType(), stored, true, _entry->compressionMethod(),
                         _entry->uncompressedSize(), _entry->crc(), _entry->date(), outError);
}
