#pragma once
// One entry of a zip archive's central directory, as the archive that listed it read it.
// Immutable; it keeps no reference to its archive and is used with the archive that listed it.
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSString.h"

class YJUnzipEntry : public TQObject {
    VORN_DECLARE_CLASS(YJUnzipEntry)
public:
    static Ref<YJUnzipEntry> initWithName_fileType_date_positionInFile_fileNumber_compressionMethod_compressedSize_uncompressedSize_crc(
        NSString* name, NSString* fileType, NSDate* date, uint32_t positionInFile, uint32_t fileNumber,
        uint32_t compressionMethod, uint32_t compressedSize, uint32_t uncompressedSize, uint32_t crc);

    // The full name inside the archive; a folder's ends with "/".
    NSString* name() const { return _name; }
    // NSFileTypeDirectory, NSFileTypeSymbolicLink or NSFileTypeRegular.
    NSString* fileType() const { return _fileType; }
    NSDate* date() const { return _date; }
    // The offset of the entry's central-directory record and its index there.
    uint32_t positionInFile() const { return _positionInFile; }
    uint32_t fileNumber() const { return _fileNumber; }
    uint32_t compressionMethod() const { return _compressionMethod; }
    uint32_t compressedSize() const { return _compressedSize; }
    uint32_t uncompressedSize() const { return _uncompressedSize; }
    uint32_t crc() const { return _crc; }

    // "<YJUnzipEntry:0x... 'name' offset:N file number:N>"
    Ref<NSString> shortDescription() override;

private:
    Ref<NSString> _name;
    Ref<NSString> _fileType;
    Ref<NSDate> _date;
    uint32_t _positionInFile = 0;
    uint32_t _fileNumber = 0;
    uint32_t _compressionMethod = 0;
    uint32_t _compressedSize = 0;
    uint32_t _uncompressedSize = 0;
    uint32_t _crc = 0;
};
