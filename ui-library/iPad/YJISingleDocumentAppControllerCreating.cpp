// New documents for the document store: an empty document of the URL's kind, saved there for
// creation. A save that fails reports its own error and leaves nothing of itself at the URL.
#include "foundation/Base/NSError+KZExtensions.h"
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "ui-library/iPad/YJIDocumentClass.h"
#include "ui-library/iPad/YJISingleDocumentAppController.h"

namespace {

bool exists(NSURL* url) { return NSFileManager::defaultManager()->attributesOfItemAtPath_error(url->path(), nullptr) != nullptr; }

// Removes what a failed save for creation wrote where nothing was before.
void removeLeftover(NSURL* url) {
    Ref<NSError> error;
    auto coordinator = NSFileCoordinator::initWithFilePresenter(nullptr);
    coordinator->coordinateWritingItemAtURL_options_error_byAccessor(url, NSFileCoordinatorWritingForDeleting, &error,
                                                                     [&](NSURL* actual) {
        if (exists(actual) && !NSFileManager::defaultManager()->removeItemAtPath_error(actual->path(), &error))
            NSLog(NS("Unable to remove the failed new document at %@: %@"), actual, toPropertyList(error.get()).get());
    });
}

}  // namespace

void YJISingleDocumentAppController::createNewDocumentAtURL_completionHandler(NSURL* given, CreationHandler handler) {
    // The store asks from its file queue; documents are made and saved from the main thread.
    Ref<YJISingleDocumentAppController> self = this;
    Ref<NSURL> url = given;
    dispatch_async(dispatch_get_main_queue(), [self, url, handler] { self->createNewDocumentOnMainThread(url.get(), handler); });
}

void YJISingleDocumentAppController::createNewDocumentOnMainThread(NSURL* given, const CreationHandler& handler) {
    Ref<NSURL> url = given;
    Ref<NSError> error;
    YJIDocumentClass* documentClass = documentClassForURL(url.get());
    Ref<YJIDocument> document = documentClass ? documentClass->initEmptyDocumentToBeSavedToURL_error(url.get(), &error) : nullptr;
    if (!document) {
        if (handler)
            handler(false, error.get());
        return;
    }
    document->setKeepsErrorsForCaller(true);
    // A file already there is someone else's: the save refuses it and it stays.
    const bool wasFree = !exists(url.get());
    document->saveToURL_forSaveOperation_completionHandler(url.get(), UIDocumentSaveForCreating, [document, url, wasFree,
                                                                                                 handler](bool saved) {
        dispatch_async(dispatch_get_main_queue(), [document, url, wasFree, handler, saved] {
            document->closeWithCompletionHandler([document, url, wasFree, handler, saved](bool) {
                document->willClose();
                if (saved) {
                    if (handler)
                        handler(true, nullptr);
                    return;
                }
                Ref<NSError> failure = document->keptError();
                if (!failure)
                    failure = NSError::errorWithDomain_code_userInfo(NSCocoaErrorDomain, NSFileWriteUnknownError, nullptr);
                if (wasFree)
                    removeLeftover(url.get());
                if (handler)
                    handler(false, failure.get());
            });
        });
    });
}
