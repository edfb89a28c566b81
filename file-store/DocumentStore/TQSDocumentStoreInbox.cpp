// Documents other applications hand over through the "Inbox" folder, zip archives of a single
// document included: they are copied into the default scope under a free name.
#include <filesystem>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreMainThreadReference.h"
#include "file-store/DocumentStore/TQSDocumentStoreErrors.h"
#include "file-store/Zip/YJUnzipArchive.h"
#include "file-store/Zip/YJZipEntryNames.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/FileTypes/TQUTI.h"
#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/MobileCoreServices/UTType.h"

namespace {

// Sets the error only when the caller wants one. The callers here ignore the result and return
// null themselves.
bool failInvalidZip(Ref<NSError>* outError) {
    if (outError)
        *outError = TQSDocumentStoreMakeError(TQSDocumentStoreInvalidZipError);
    return false;
}

Ref<NSString> withoutTrailingSlash(NSString* name) {
    return name->hasSuffix(NS("/")) ? name->substringToIndex(name->length() - 1) : Ref<NSString>(name);
}

}  // namespace

// Tests conformance, not equality, so a type derived from one of these counts as a zip too.
bool TQSDocumentStore::isZipUTI(NSString* fileType) {
    if (!fileType)
        return false;
    for (NSString* zip : {NS("com.pkware.zip-archive"), NS("public.zip-archive"), NS("com.tarvelworks.zip")})
        if (UTTypeConformsTo(fileType, zip))
            return true;
    return false;
}

// Finds the one document an archive holds and returns its entry name. A folder keeps its trailing
// slash, which callers strip before using the name. On failure the answer is null with the
// invalid-zip error.
Ref<NSString> TQSDocumentStore::_singleTopLevelEntryNameInArchive_directory_error(YJUnzipArchive* archive, bool* outDirectory,
                                                                                  Ref<NSError>* outError) {
    NSArray* entries = archive->entries();
    // A name that could land outside the folder it is written to makes the whole archive unusable.
    for (const id& object : *entries)
        if (!YJIsSafeRelativeEntryName(cast<YJUnzipEntry>(object.get())->name())) {
            failInvalidZip(outError);
            return nullptr;
        }
    *outDirectory = false;
    if (entries->count() == 1) {
        NSString* name = cast<YJUnzipEntry>(entries->objectAtIndex(0))->name();
        // A single entry ending in a slash is an empty folder, so there is no document in it.
        if (name->hasSuffix(NS("/"))) {
            failInvalidZip(outError);
            return nullptr;
        }
        return name;
    }
    std::vector<Ref<NSString>> names;
    for (const id& object : *entries) {
        NSString* name = cast<YJUnzipEntry>(object.get())->name();
        // The length test comes first because substringToIndex(8) needs at least eight characters.
        if (name->length() < 8 || name->substringToIndex(8)->caseInsensitiveCompare(NS("__MACOSX")) != NSOrderedSame)
            names.emplace_back(name);
    }
    // Also reached by an archive with no entries at all.
    if (names.empty()) {
        failInvalidZip(outError);
        return nullptr;
    }
    // A string sorts before its own extensions, so a folder's entry comes ahead of its contents
    // and must then be a prefix of all the rest. "Plan.doc/" and "Plan.doc/a" pass. "a.txt" and
    // "b.txt" fail, and so do "Plan.doc/a" and "Plan.doc/b" without an entry for the folder
    // itself.
    std::sort(names.begin(), names.end(), [](const Ref<NSString>& a, const Ref<NSString>& b) {
        return a->caseInsensitiveCompare(b.get()) == NSOrderedAscending;
    });
    for (const Ref<NSString>& name : names)
        if (!name->hasPrefix(names.front().get())) {
            failInvalidZip(outError);
            return nullptr;
        }
    // A lone file beside the archiver's "__MACOSX" tree is a file, not a folder.
    *outDirectory = names.front()->hasSuffix(NS("/"));
    return names.front();
}

// Judges the type by the entry's extension and whether it is a folder; nothing is extracted for
// this.
Ref<NSString> TQSDocumentStore::_fileTypeForDocumentInArchive_error(YJUnzipArchive* archive, Ref<NSError>* outError) {
    bool isDirectory = false;
    Ref<NSString> name = _singleTopLevelEntryNameInArchive_directory_error(archive, &isDirectory, outError);
    if (!name)
        return nullptr;
    return TQUTIForFileExtensionIsDirectory(pathExtension(withoutTrailingSlash(name.get()).get()).get(), isDirectory);
}

// Checks the item and unpacks it if need be as asynchronous file access, then starts the add from
// the main queue. Early exits go through answer, which gives a null item; otherwise the handler is
// passed on to the add.
void TQSDocumentStore::cloneInboxItem_completionHandler(NSURL* url, ItemHandler handler) {
    if (!handler)
        handler = [](TQSDocumentStoreFileItem*, NSError*) {};
    performAsynchronousFileAccessUsingBlock([self = TQSDocumentStoreMainThreadReference(this), url = Ref<NSURL>(url), handler] {
        auto answer = [handler](NSError* error) {
            // The Ref keeps the error alive until the queued block has run.
            NSOperationQueue::mainQueue()->addOperationWithBlock([handler, error = Ref<NSError>(error)] { handler(nullptr, error.get()); });
        };
        if (!isURLInInbox(url.get())) {
            // A URL outside the inbox gets neither an item nor an error, so a handler cannot take
            // a null error for success.
            answer(nullptr);
            return;
        }
        Ref<NSError> error;
        Ref<NSString> type = TQUTIForFileURL(url.get(), &error);
        if (!type) {
            answer(error.get());
            return;
        }
        Ref<YJUnzipArchive> archive;
        if (isZipUTI(type.get())) {
            archive = YJUnzipArchive::initWithPath_error(url->path(), &error);
            // From here the type is that of the document inside, so the delegate is asked about
            // the document and not about the zip.
            type = archive ? self->_fileTypeForDocumentInArchive_error(archive.get(), &error) : nullptr;
            if (!archive || !type) {
                answer(error.get());
                return;
            }
        }
        if (!self->delegate()->documentStore_canViewFileTypeWithIdentifier(self.get(), type.get())) {
            NSLog(NS("Delegate says it cannot view file type \"%@\""), type.get());
            answer(TQSDocumentStoreMakeError(TQSDocumentStoreCannotOpenFileError).get());
            return;
        }
        Ref<NSURL> source = url;
        if (archive) {
            // The document the single-top-level check found, not whatever the archive stored first.
            bool isDirectory = false;
            // The name is not tested for null because the same check already passed on this
            // archive when its type was found.
            Ref<NSString> name = self->_singleTopLevelEntryNameInArchive_directory_error(archive.get(), &isDirectory, &error);
            source = archive->URLByWritingTemporaryCopyOfTopLevelEntryNamed_error(withoutTrailingSlash(name.get()).get(), &error);
            if (!source) {
                answer(error.get());
                return;
            }
        }
        ItemHandler added = handler;
        if (archive) {
            // The extraction folder is no one's once the add has copied the document out of it.
            std::string extractionFolder = stringByDeletingLastPathComponent(source->path())->UTF8String();
            added = [self, handler, extractionFolder](TQSDocumentStoreFileItem* item, NSError* error) {
                // Queued whether the add succeeded or failed. The handler is called without
                // waiting for the removal, and a failed removal does not alter the result it gets.
                self->performAsynchronousFileAccessUsingBlock([extractionFolder] {
                    std::error_code ignored;
                    std::filesystem::remove_all(extractionFolder, ignored);
                });
                handler(item, error);
            };
        }
        NSOperationQueue::mainQueue()->addOperationWithBlock([self, source, added] {
            self->addDocumentWithScope_inFolderNamed_fromURL_option_completionHandler(
                self->_defaultScope(), nullptr, source.get(), TQSDocumentStoreAddWithUniqueName, added);
        });
    });
}

// Removes the whole inbox folder under file coordination. outError is written only on failure.
bool TQSDocumentStore::deleteInbox(Ref<NSError>* outError) {
    Ref<NSURL> inbox = NSURL::fileURLWithPath(stringByAppendingPathComponent(userDocumentsDirectoryURL()->path(), NS("Inbox")).get());
    Ref<NSError> error;
    // Stays false if the accessor never runs, so a failed coordination is reported through the
    // same error variable as a failed removal.
    bool removed = false;
    auto coordinator = NSFileCoordinator::initWithFilePresenter(nullptr);
    // The accessor captures locals by reference, which relies on it running before this call
    // returns. It deletes at the URL it is handed, since the coordinator may give a different one
    // from that requested.
    coordinator->coordinateWritingItemAtURL_options_error_byAccessor(inbox.get(), NSFileCoordinatorWritingForDeleting, &error,
                                                                     [&](NSURL* url) {
        removed = NSFileManager::defaultManager()->removeItemAtPath_error(url->path(), &error);
        if (!removed)
            NSLog(NS("Deletion of inbox file failed: %@"), toPropertyList(error.get()).get());
    });
    if (!removed && outError)
        *outError = error;
    return removed;
}
