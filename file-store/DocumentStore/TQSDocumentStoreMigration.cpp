// Migration of every document of one scope into another, by moving or by copying. Each document
// takes a free name in the destination and lands there without replacing anything; a copy is
// staged hidden and flushed before it takes its name, so a crash leaves no half document.
#include <sys/stat.h>

#include <cerrno>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileSteps.h"
#include "file-store/DocumentStore/TQSDocumentStoreMainThreadReference.h"
#include "file-store/DocumentStore/TQSDocumentStoreWalker.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSPathUtilities.h"

namespace {

// Gives the current time when the file can't be read, so callers get a date even then.
Ref<NSDate> modificationDateOrNow(NSURL* url) {
    struct stat status;
    if (stat(url->path()->UTF8String().c_str(), &status) != 0) {
        NSLog(NS("Error getting attributes for %@ -- %@"), url,
              toPropertyList(NSFileSystemError(errno, url->path(), false).get()).get());
        return NSDate::date();
    }
    // Keeps the fraction of a second: 1400000000 s and 500000000 ns give 1400000000.5.
    return NSDate::dateWithTimeIntervalSince1970(double(status.st_mtim.tv_sec) + double(status.st_mtim.tv_nsec) * 1e-9);
}

// Whether a cloud file may leave: downloaded and without conflicts. A read failure is entered as
// the file's failure; false without an error skips the file.
bool mayMigrate(NSURL* url, NSMutableDictionary* failed) {
    for (NSString* key : {NSURLUbiquitousItemIsDownloadedKey, NSURLUbiquitousItemHasUnresolvedConflictsKey}) {
        Ref<NSObject> value;
        Ref<NSError> error;
        if (!url->getResourceValue_forKey_error(&value, key, &error)) {
            NSLog(NS("Error getting resource key %@ for %@: %@"), key, url, toPropertyList(error.get()).get());
            failed->setObject_forKey(error.get(), url);
            return false;
        }
        auto* number = cast<NSNumber>(value.get());
        // A missing value counts as false, so such a file is skipped as not downloaded but is not
        // held back as conflicted.
        bool flag = number && number->boolValue();
        // The wanted answer is true for the downloaded key and false for the conflicts key; the
        // first one that differs skips the file.
        if (flag != (key == NSURLUbiquitousItemIsDownloadedKey))
            return false;
    }
    return true;
}

}  // namespace

// Runs the file work asynchronously and reports on the main queue with two dictionaries keyed by
// source URL: the new URLs and the errors. A cloud file that is skipped appears in neither.
void TQSDocumentStore::migrateDocumentsInScope_toScope_byMoving_completionHandler(TQSDocumentStoreScope* sourceScope,
                                                                                  TQSDocumentStoreScope* destinationScope,
                                                                                  bool byMoving, MigrationHandler handler) {
    Ref<NSURL> sourceFolder = sourceScope->documentsURL(nullptr);
    Ref<NSURL> destinationFolder = destinationScope->documentsURL(nullptr);
    performAsynchronousFileAccessUsingBlock([self = TQSDocumentStoreMainThreadReference(this), sourceScope = Ref<TQSDocumentStoreScope>(sourceScope),
                                             destinationScope = Ref<TQSDocumentStoreScope>(destinationScope), sourceFolder,
                                             destinationFolder, byMoving, handler] {
        auto migrated = NSMutableDictionary::dictionary();
        auto failed = NSMutableDictionary::dictionary();
        // If either folder is missing, no file is touched, but the handler is still called, with
        // both dictionaries empty.
        if (sourceFolder && destinationFolder) {
            // One set of names serves the whole run. It starts with those in use in the
            // destination scope and grows with each name handed out, so two source documents
            // called "Plan.vdoc" in different group folders don't end up with the same name.
            Ref<NSMutableSet> used = NSMutableSet::set();
            self->_addCurrentlyUsedFileNames_inScope_ignoringFileURL(used.get(), destinationScope.get(), nullptr);
            std::vector<TQSDocumentStoreWalkedFile> files;
            // The list is complete before the first file moves, because moving files changes the
            // folders being walked.
            TQSDocumentStoreWalkFolder(sourceFolder.get(), [&](TQSDocumentStoreWalkedFile& file) { files.push_back(std::move(file)); });
            for (const TQSDocumentStoreWalkedFile& file : files)
                self->_migrateFile_toFolder_byMoving_usedNames_migrated_failed(
                    NSURL::fileURLWithPath(NSString::stringWithUTF8String(file.path).get()).get(), destinationFolder.get(),
                    sourceScope->isUbiquitous(), byMoving, used.get(), migrated.get(), failed.get());
        }
        if (handler)
            NSOperationQueue::mainQueue()->addOperationWithBlock([handler, migrated, failed] { handler(migrated.get(), failed.get()); });
    });
}

void TQSDocumentStore::_migrateFile_toFolder_byMoving_usedNames_migrated_failed(NSURL* url, NSURL* destinationFolder,
                                                                               bool fromCloud, bool byMoving,
                                                                               NSMutableSet* used, NSMutableDictionary* migrated,
                                                                               NSMutableDictionary* failed) {
    if (fromCloud && !mayMigrate(url, failed))
        return;
    Ref<NSString> name = lastPathComponent(url->path());
    Ref<NSString> extension = pathExtension(name.get());
    Ref<NSString> baseName = stringByDeletingPathExtension(name.get());
    // Lives outside freeTarget so that its value carries over from one try to the next.
    NSUInteger counter = 0;
    Ref<NSString> folder = destinationFolder->path();
    Ref<NSString> parent = lastPathComponent(stringByDeletingLastPathComponent(url->path()).get());
    // A document in a group folder keeps its group: "Trips.folder/Plan.vdoc" goes into
    // "Trips.folder" in the destination. Others go directly into the destination folder.
    if (pathExtension(parent.get())->isEqualToString(NS("folder")))
        folder = stringByAppendingPathComponent(folder.get(), parent.get());
    Ref<NSError> error;
    Ref<NSURL> destination;
    Ref<NSDate> sourceDate;
    Ref<NSDate> destinationDate;
    // An existing folder is the normal case and no error. mkdir makes one level only, so the
    // destination folder must exist before a group folder can be made in it. An error here skips
    // both branches below and is entered as the file's failure.
    if (mkdir(folder->UTF8String().c_str(), 0777) != 0 && errno != EEXIST)
        error = NSFileSystemError(errno, folder.get(), true);
    auto coordinator = NSFileCoordinator::initWithFilePresenter(nullptr);
    // Marks the name as used as soon as it is picked, before the file lands, so a retry can't be
    // given the same name again.
    auto freeTarget = [&] {
        Ref<NSString> free = _availableFileNameAvoidingUsedFileNames_withBaseName_extension_counter(used, baseName.get(), extension.get(), &counter);
        used->addObject(free.get());
        return NSURL::fileURLWithPath(stringByAppendingPathComponent(folder.get(), free.get()).get());
    };
    Ref<NSURL> target = freeTarget();
    // Either sets the destination, once the rename has succeeded, or sets the error. The callers
    // below tell success by the destination alone.
    auto land = [&](const std::string& from, NSURL* to) {
        std::string path = to->path()->UTF8String();
        // A name taken since the names were read gives way to the next free one.
        while (!TQSDocumentStoreRenameNoReplace(from, path)) {
            if (errno != EEXIST) {
                error = NSFileSystemError(errno, NSString::stringWithUTF8String(from).get(), true);
                return;
            }
            path = freeTarget()->path()->UTF8String();
        }
        TQSDocumentStoreSyncFolder(folder->UTF8String());
        destination = NSURL::fileURLWithPath(NSString::stringWithUTF8String(path).get());
    };
    if (!error && byMoving) {
        // The coordinator runs the block before it returns, so the block can fill the local
        // variables by reference and they can be read right after.
        coordinator->coordinateWritingItemAtURL_options_writingItemAtURL_options_error_byAccessor(
            url, NSFileCoordinatorWritingForMoving, target.get(), NSFileCoordinatorWritingForReplacing, &error,
            [&](NSURL* from, NSURL* to) {
                // Works with the URLs the coordinator hands in, as these may differ from the ones
                // asked for.
                land(from->path()->UTF8String(), to);
                if (destination) {
                    // Reports where the file really landed, which is not the requested target if
                    // that name was taken meanwhile.
                    coordinator->itemAtURL_didMoveToURL(from, destination.get());
                    destinationDate = modificationDateOrNow(destination.get());
                }
            });
    } else if (!error) {
        coordinator->coordinateReadingItemAtURL_options_writingItemAtURL_options_error_byAccessor(
            url, 0, target.get(), NSFileCoordinatorWritingForReplacing, &error, [&](NSURL* from, NSURL* to) {
                std::string staged = TQSDocumentStoreStageCopy(from->path()->UTF8String(), folder->UTF8String(),
                                                               lastPathComponent(to->path())->UTF8String());
                // errno still holds the reason for the failed copy, so it is read before anything
                // else is called.
                if (staged.empty()) {
                    error = NSFileSystemError(errno, from->path(), false);
                    return;
                }
                land(staged, to);
                // Comes after landing and runs whether or not that worked. The error of a failed
                // rename has already been stored by then.
                TQSDocumentStoreEndStaging(staged);
                if (destination) {
                    // Both dates are read inside the coordinated access, while other coordinated
                    // writers are still kept away from the source.
                    sourceDate = modificationDateOrNow(from);
                    destinationDate = modificationDateOrNow(destination.get());
                }
            });
    }
    // Failures from making the folder, coordinating, staging and renaming all meet here, since
    // each leaves the destination null.
    if (!destination) {
        failed->setObject_forKey(error.get(), url);
        return;
    }
    // After a copy both files exist, so the store is told of the pair and their dates. This is
    // queued before the handler of the whole migration, which is added only after the last file.
    if (!byMoving)
        NSOperationQueue::mainQueue()->addOperationWithBlock([self = TQSDocumentStoreMainThreadReference(this), url = Ref<NSURL>(url),
                                                             sourceDate, destination, destinationDate] {
            self->_fileWithURL_andDate_didCopyToURL_andDate(url.get(), sourceDate.get(), destination.get(), destinationDate.get());
        });
    // The new URL may carry another name than the source, so callers should take it from here and
    // not build it themselves.
    migrated->setObject_forKey(destination.get(), url);
}
