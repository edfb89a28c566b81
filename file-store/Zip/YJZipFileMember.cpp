/*
 * Holds a member's data in one of two forms: bytes copied at creation, or a path that is read on
 * demand. Appending and wrapping both go through contents_error, which picks the form. A read by
 * path is not kept, so two uses of one member read the file twice and may see different data if it
 * changed in between.
 */
#include "file-store/Zip/YJZipFileMember.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSFileWrapper.h"

VORN_DEFINE_CLASS(YJZipFileMember, YJZipMember)

Ref<YJZipFileMember> YJZipFileMember::initWithName_date_contents(NSString* name, NSDate* date, NSData* contents) {
    auto member = make<YJZipFileMember>(name, date);
    // A copy keeps the member steady if the caller later changes a mutable data object.
    member->_contents = contents ? cast<NSData>(contents->copy()) : nullptr;
    return member;
}

Ref<YJZipFileMember> YJZipFileMember::initWithName_date_mappedFilePath(NSString* name, NSDate* date,
                                                                       NSString* filePath) {
    auto member = make<YJZipFileMember>(name, date);
    member->_filePath = filePath ? cast<NSString>(filePath->copy()) : nullptr;
    return member;
}

Ref<NSData> YJZipFileMember::contents_error(Ref<NSError>* outError) {
    // Given bytes win over a path. A member with neither returns null here and leaves outError
    // untouched.
    if (_contents || !_filePath)
        return _contents;
    return NSData::dataWithContentsOfFile_options_error(_filePath, NSDataReadingMappedIfSafe, outError);
}

Ref<NSData> YJZipFileMember::contents() { return contents_error(nullptr); }

bool YJZipFileMember::appendToZipArchive_fileNamePrefix_error(YJZipArchive* archive, NSString* prefix,
                                                              Ref<NSError>* outError) {
    Ref<NSError> readError;
    Ref<NSData> data = contents_error(&readError);
    // Null data is a read failure when there is a path to blame. A member made with null contents
    // goes on and hands null data to the archive.
    if (!data && _filePath) {
        if (outError)
            *outError = readError;
        return false;
    }
    return archive->appendEntryNamed_fileType_contents_date_error(fullNameWithPrefix(prefix), NSFileTypeRegular, data,
                                                                  date(), outError);
}

Ref<NSFileWrapper> YJZipFileMember::fileWrapperRepresentation() {
    Ref<NSFileWrapper> wrapper = NSFileWrapper::initRegularFileWithContents(contents());
    wrapper->setFilename(name());
    wrapper->setPreferredFilename(name());
    return wrapper;
}
