#pragma once
// A zip archive opened for reading: its entries are listed once from the central directory, and
// each read opens the file anew, so nothing stays open between calls and two threads may read
// one archive at once. Built on minizip's unzip interface.
//
// An archive whose entries' data overlap one another or the directory does not open, and sizes
// an archive declares are checked against what it holds before anything is read.
#include "file-store/Zip/YJUnzipEntry.h"
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSURL.h"

// The largest entry read into memory unless the caller says otherwise: a few hundred bytes of
// archive may inflate to a thousand times as many.
inline constexpr uint64_t YJUnzipDefaultMaximumEntryLength = 256u * 1024 * 1024;

class YJUnzipArchive : public TQObject {
    VORN_DECLARE_CLASS(YJUnzipArchive)
public:
    // Null with error 1012 when the file does not open as a zip archive, 1013 when its directory
    // cannot be read (an archive without entries among them).
    static Ref<YJUnzipArchive> initWithPath_error(NSString* path, Ref<NSError>* outError);

    // The data of the first entry of that name, inflated and checked, with the file opened once:
    // what opening the archive and reading that entry would answer. Null with their error, or
    // null with outMissing set when no entry has that name.
    static Ref<NSData> dataForEntryNamed_inArchiveAtPath_missing_error(NSString* name, NSString* path,
                                                                       bool* outMissing, Ref<NSError>* outError);

    NSString* path() const { return _path; }
    // Every entry in directory order.
    NSArray* entries() const { return _entries; }

    // The first entry of exactly that name (case counts), or null.
    YJUnzipEntry* entryNamed(NSString* name) const;
    // The entries whose names begin with the prefix, in archive order.
    Ref<NSArray> entriesWithNamePrefix(NSString* prefix) const;

    // Inflated with its CRC checked, or with raw the stored bytes exactly as in the archive; null
    // with error 1013 (1012 when the file no longer opens), also when the entry holds more than
    // maximumLength bytes (YJUnzipDefaultMaximumEntryLength without one). The archive stays usable
    // after a failure.
    Ref<NSData> dataForEntry_raw_maximumLength_error(YJUnzipEntry* entry, bool raw, uint64_t maximumLength,
                                                     Ref<NSError>* outError);
    Ref<NSData> dataForEntry_raw_error(YJUnzipEntry* entry, bool raw, Ref<NSError>* outError);
    Ref<NSData> dataForEntry_error(YJUnzipEntry* entry, Ref<NSError>* outError);

    // Writes the item of that name (an entry of exactly that name and every entry under name + "/")
    // into a new private folder in the temporary directory and answers the file URL of the item
    // there. Entries whose names would leave the folder make it fail; what was written stays.
    // Files are inflated to disk a piece at a time; an entry that holds more than maximumLength
    // bytes (YJUnzipDefaultMaximumEntryLength without one) makes it fail with error 1013, as a
    // read into memory would. Of entries sharing a name the first is written, as entryNamed
    // answers it. One pass over the entries, however many the archive holds.
    Ref<NSURL> URLByWritingTemporaryCopyOfTopLevelEntryNamed_error(NSString* name, Ref<NSError>* outError);
    Ref<NSURL> URLByWritingTemporaryCopyOfTopLevelEntryNamed_maximumLength_error(NSString* name,
                                                                                 uint64_t maximumLength,
                                                                                 Ref<NSError>* outError);

private:
    Ref<NSString> _path;
    Ref<NSArray> _entries;
};
