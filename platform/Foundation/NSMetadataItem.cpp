/*
 * Builds a snapshot of one path's attributes from its file status, its conflict versions and its
 * download state, and answers lookups from that dictionary. Nothing is refreshed later: a change
 * on disk shows only in a new item made for the same path.
 */
#include "platform/Foundation/NSMetadataItem.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/Foundation/Class.h"
#include "platform/Foundation/CloudDownloadState.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"

VORN_DEFINE_CLASS(NSMetadataItem, NSObject)

Ref<NSMetadataItem> NSMetadataItem::itemAtPath(const std::string& path) {
    // The link itself is examined, not its target, so a link whose target is gone still gives an
    // item. Any failure of the call, not just a missing file, gives null.
    struct stat status;
    if (lstat(path.c_str(), &status) != 0)
        return nullptr;
    auto pathText = NSString::stringWithUTF8String(path);
    Ref<NSURL> url = NSURL::fileURLWithPath_isDirectory(pathText.get(), S_ISDIR(status.st_mode));
    Ref<NSString> name = lastPathComponent(pathText.get());
    // The nanoseconds become the fraction: 10 s and 500000000 ns give 10.5.
    auto changed = NSDate::dateWithTimeIntervalSince1970(double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) * 1e-9);
    auto created = NSDate::dateWithTimeIntervalSince1970(double(status.st_ctim.tv_sec) + double(status.st_ctim.tv_nsec) * 1e-9);
    Ref<NSNumber> yes = NSNumber::numberWithBool(true);
    Ref<NSNumber> no = NSNumber::numberWithBool(false);
    Ref<NSNumber> whole = NSNumber::numberWithDouble(100);
    // The flag only tells whether there is at least one unresolved version, not how many.
    bool conflicts = NSFileVersion::unresolvedConflictVersionsOfItemAtURL(url.get())->count() > 0;
    // A download, once asked for, is immediate; uploads are instant in the simulated cloud.
    bool downloaded = CloudDownloadState::isDownloaded(path);
    // Temporaries whose get() is passed here live until the whole expression ends, so the
    // dictionary is built while they are still held. The download percentage is either 100 or 0,
    // in step with the downloaded flag.
    return make<NSMetadataItem>(NSDictionary::dictionaryWithPairs({
        {NSMetadataItemFSNameKey, name.get()},
        {NSMetadataItemDisplayNameKey, stringByDeletingPathExtension(name.get()).get()},
        {NSMetadataItemURLKey, url.get()},
        {NSMetadataItemPathKey, pathText.get()},
        {NSMetadataItemFSSizeKey, NSNumber::numberWithLongLong(status.st_size).get()},
        {NSMetadataItemFSCreationDateKey, created.get()},
        {NSMetadataItemFSContentChangeDateKey, changed.get()},
        {NSMetadataUbiquitousItemHasUnresolvedConflictsKey, NSNumber::numberWithBool(conflicts).get()},
        {NSMetadataUbiquitousItemIsDownloadedKey, NSNumber::numberWithBool(downloaded).get()},
        {NSMetadataUbiquitousItemIsDownloadingKey, no.get()},
        {NSMetadataUbiquitousItemIsUploadedKey, yes.get()},
        {NSMetadataUbiquitousItemIsUploadingKey, no.get()},
        {NSMetadataUbiquitousItemPercentDownloadedKey, downloaded ? whole.get() : NSNumber::numberWithDouble(0).get()},
        {NSMetadataUbiquitousItemPercentUploadedKey, whole.get()},
    }));
}

// Keys without a value are left out, so the answer may hold fewer entries than were asked for, and
// none for an empty list.
Ref<NSDictionary> NSMetadataItem::valuesForAttributes(NSArray* keys) const {
    auto values = NSMutableDictionary::dictionary();
    for (NSUInteger i = 0; i < keys->count(); ++i) {
        NSObject* key = keys->objectAtIndex(i);
        if (NSObject* value = _attributes->objectForKey(key))
            values->setObject_forKey(value, key);
    }
    return values;
}
