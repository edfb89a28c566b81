#pragma once
// A zip archive being written, one entry at a time, through minizip's zip interface. The archive
// is written under a temporary name beside its path and takes the path's place only once it is
// complete and on disk, so no half-written archive ever stands under the final name.
#include <functional>
#include <string>

#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSError.h"

class YJZipMember;

class YJZipArchive : public TQObject {
    VORN_DECLARE_CLASS(YJZipArchive)
public:
    // Null with error 1014 when the file cannot be created. Whatever is at the path is replaced
    // when the archive is closed.
    static Ref<YJZipArchive> initWithPath_error(NSString* path, Ref<NSError>* outError);
    // Closes the archive when still open; a failure is only logged.
    ~YJZipArchive() override;

    NSString* path() const { return _path; }

    // Writes one entry. Without raw, the contents are deflated with the given method and the size
    // and CRC arguments are not used; with raw, the contents are already in the method's form and
    // are written unchanged under the given size and CRC. A null date is the time of writing.
    [[nodiscard]] bool appendEntryNamed_fileType_contents_raw_compressionMethod_uncompressedSize_crc_date_error(
        NSString* name, NSString* fileType, NSData* contents, bool raw, uint32_t compressionMethod,
        uint32_t uncompressedSize, uint32_t crc, NSDate* date, Ref<NSError>* outError);
    // A deflated entry.
    [[nodiscard]] bool appendEntryNamed_fileType_contents_date_error(NSString* name, NSString* fileType,
                                                                     NSData* contents, NSDate* date,
                                                                     Ref<NSError>* outError);
    // Finishes the archive and puts it in place; an archive closes once.
    [[nodiscard]] bool close(Ref<NSError>* outError);
    // The same for an archive its caller moves on into another folder at once and makes durable
    // there: the archive's data is flushed, but its name in this folder is not, since only the
    // name it is moved to must survive a crash.
    [[nodiscard]] bool closeForMovingElsewhere(Ref<NSError>* outError);

    // A new archive of one member per wrapper (or per file or folder on disk). The first member
    // that cannot be written fails the whole archive with its error, and nothing is put in place.
    [[nodiscard]] static bool createZipFile_fromFileWrappers_error(NSString* zipPath, NSArray* fileWrappers,
                                                                   Ref<NSError>* outError);
    [[nodiscard]] static bool createZipFile_fromFilesAtPaths_error(NSString* zipPath, NSArray* paths,
                                                                   Ref<NSError>* outError);

private:
    bool closeSyncingFolder(bool syncFolder, Ref<NSError>* outError);
    static bool createZipFile(NSString* zipPath, NSArray* items,
                              const std::function<Ref<YJZipMember>(NSObject*)>& makeMember,
                              Ref<NSError>* outError);
    // Closes the archive and removes it, leaving whatever stood at the path.
    void abandon();

    Ref<NSString> _path;
    std::string _temporaryPath;
    void* _zip = nullptr;
};
