// New documents: named from the delegate's base name in the user's documents folder, written by
// the delegate, then registered locally or moved into the cloud when the cloud is the default.
#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreMainThreadReference.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/MobileCoreServices/UTType.h"

// Picks a free URL for a new document, lets the delegate write the file there, and hands the
// resulting item or an error to the caller's handler. Creation starts on the file access queue,
// because choosing the name walks the disk. A local document is registered once the delegate
// reports success; a cloud one takes a second trip through that queue for the move and is
// registered from the main queue.
Ref<NSURL> TQSDocumentStore::urlForNewDocumentOfType(NSString* fileType) {
    Ref<NSString> baseName = _nonretained_delegate ? _nonretained_delegate->documentStoreBaseNameForNewFiles(this) : nullptr;
    return urlForNewDocumentWithName_ofType(baseName ? baseName.get() : NS("My Document"), fileType);
}

Ref<NSURL> TQSDocumentStore::urlForNewDocumentWithName_ofType(NSString* name, NSString* fileType) {
    Ref<NSString> extension = fileType ? UTTypeCopyPreferredTagWithClass(fileType, kUTTagClassFilenameExtension) : nullptr;
    if (!extension)
        KZRaiseAbstract(this, "urlForNewDocumentWithName:ofType:");
    // Starting at 0 tries the name without a number first: "My Document", then "My Document 2".
    NSUInteger counter = 0;
    return _availableURLInDirectoryAtURL_baseName_extension_counter_scope(userDocumentsDirectoryURL(), name, extension.get(),
                                                                          &counter, _localScope.get());
}

void TQSDocumentStore::createNewDocument(ItemHandler handler) {
    // An empty handler is replaced by one that does nothing, so the paths below can call it
    // unchecked.
    if (!handler)
        handler = [](TQSDocumentStoreFileItem*, NSError*) {};
    performAsynchronousFileAccessUsingBlock([self = TQSDocumentStoreMainThreadReference(this), handler] {
        Ref<NSURL> url = self->urlForNewDocumentOfType(self->documentTypeForNewFiles().get());
        self->delegate()->createNewDocumentAtURL_completionHandler(url.get(), [self, url, handler](bool success, NSError* error) {
            if (!success) {
                handler(nullptr, error);
                return;
            }
            // The default scope is read only after the delegate has finished, so a change made
            // during the writing still counts.
            Ref<TQSDocumentStoreScope> scope = self->_defaultScope();
            if (!scope->isUbiquitous()) {
                self->_registerFileAtURL_ubiquitous_completion(url.get(), false, handler);
                return;
            }
            Ref<NSError> documentsError;
            // Asked before the move is queued: without a cloud documents folder the handler gets
            // that error and the new file stays where the delegate wrote it.
            if (!scope->documentsURL(&documentsError)) {
                handler(nullptr, documentsError.get());
                return;
            }
            self->performAsynchronousFileAccessUsingBlock([self, url, handler] {
                Ref<NSError> moveError;
                Ref<NSURL> moved = self->_moveURL_toCloud_error(url.get(), true, &moveError);
                // The move's result goes to the main queue, where either the item is registered at
                // its new URL or the handler gets the move's error.
                NSOperationQueue::mainQueue()->addOperationWithBlock([self, moved, moveError, handler] {
                    if (moved)
                        self->_registerFileAtURL_ubiquitous_completion(moved.get(), true, handler);
                    else
                        handler(nullptr, moveError.get());
                });
            });
        });
    });
}
