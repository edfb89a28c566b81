/*
 * Fills an entry once from the values its archive read and describes it for logs; there are no
 * setters, so an entry stays as made.
 */
#include "file-store/Zip/YJUnzipEntry.h"

#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(YJUnzipEntry, TQObject)

Ref<YJUnzipEntry>
YJUnzipEntry::initWithName_fileType_date_positionInFile_fileNumber_compressionMethod_compressedSize_uncompressedSize_crc(
    NSString* name, NSString* fileType, NSDate* date, uint32_t positionInFile, uint32_t fileNumber,
    uint32_t compressionMethod, uint32_t compressedSize, uint32_t uncompressedSize, uint32_t crc) {
    auto entry = make<YJUnzipEntry>();
    // The name is copied, so a mutable string passed in cannot change it later. A null name stays
    // null.
    entry->_name = name ? cast<NSString>(name->copy()) : nullptr;
    entry->_fileType = fileType;
    entry->_date = date;
    entry->_positionInFile = positionInFile;
    entry->_fileNumber = fileNumber;
    entry->_compressionMethod = compressionMethod;
    entry->_compressedSize = compressedSize;
    entry->_uncompressedSize = uncompressedSize;
    entry->_crc = crc;
    return entry;
}

// Gives the directory offset and index, which tell apart entries that share a name.
Ref<NSString> YJUnzipEntry::shortDescription() {
    return NSString::stringWithFormat(NS("<%@:%p '%@' offset:%lu file number:%lu>"), objectClass()->nameString(),
                                      static_cast<const void*>(this), _name, _positionInFile, _fileNumber);
}
