// What others do to the document's file: writers that want it, moves, deletions and changes
// (revert), with the alerts that tell the user; editing held while they work; errors.
#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "platform/Foundation/Dispatch.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSFileCoordinator.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/UIKit/UIWindow.h"
#include "ui-library/iPad/YJIAppController.h"
#include "ui-library/iPad/YJIDocument.h"
#include "ui-library/iPad/YJIMainViewController.h"
#include "ui-library/iPad/YJISingleDocumentCalls.h"
#include "ui-toolkit/Alerts/YJIAlert.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"
#include "ui-toolkit/YJILocalizedString.h"

namespace {

// Sends one of the single-document controller's operations that take a completion handler.
template <class... A>
void sendWithCompletion(SEL selector, std::function<void(bool)> handler, const A&... arguments) {
    // With no controller to answer, the handler is called with false before this function returns,
    // so callers that release touches or answer a file coordinator in it are not left waiting.
    // Otherwise the controller decides when to call it.
    YJIAppController* app = YJIAppController::controller();
    auto box = make<YJIDocumentCompletionHandler>(std::move(handler));
    if (!app || !respondsToSelector(app, selector)) {
        NSLog(NS("No application controller answers %@"), NSStringFromSelector(selector).get());
        box->callWithSuccess(false);
        return;
    }
    // The boxed handler goes last, after the operation's own arguments. These are passed with the
    // types they have here, which is why callers cast an enum to NSInteger to match what the
    // selector takes.
    sendMessage<void>(app, selector, arguments..., box.get());
}

// Whether two last path components differ: by identity, or both present and unequal; one
// absent on one side only counts as different.
bool isReachable(NSURL* url) {
    // True only if the attributes of the file can be read. A null URL gives false, and as the
    // error is dropped, a file that is absent and one that cannot be examined look the same.
    return url && NSFileManager::defaultManager()->attributesOfItemAtPath_error(url->path(), nullptr);
}

bool lastComponentsDiffer(NSString* oldName, NSString* newName) {
    // Two absent names are identical and so count as equal; past this line at most one of them is
    // null.
    if (oldName == newName)
        return false;
    if (!oldName || !newName)
        return true;
    return !oldName->isEqualToString(newName);
}

}  // namespace

// Editing held

void YJIDocument::disableEditing() {
    // The flag makes alerts queued from now on wait for enableEditing, while one already held is
    // cancelled here. Touches are blocked last, after the keyboard has gone.
    UIDocument::disableEditing();
    _editingDisabled = true;
    YJIWithoutAnimating([&] {
        // The selector is looked up by its text, so this exact spelling has to match the
        // controller's method; a controller without it is passed over silently.
        if (YJIAppController* app = YJIAppController::controller(); app && respondsToSelector(app, "documentDidDisableEnditing:"))
            sendMessage<void>(app, "documentDidDisableEnditing:", this);
        if (Ref<UIViewController> controller = viewController(); controller && controller->isViewLoaded())
            controller->view()->endEditing(true);
        // Taken out of the member at once, so enableEditing will not show it again. The block's
        // copy keeps the alert alive until the main queue has cancelled it.
        if (Ref<YJIAlert> alert = std::exchange(_updateAlert, nullptr))
            NSOperationQueue::mainQueue()->addOperationWithBlock([alert] { alert->cancelAnimated(true); });
    });
    // However often editing is disabled, touches are blocked once, and the flag remembers that one
    // release is owed. A document opened to make a preview has no screen to block.
    if (_hasDisabledUserInteraction || _forPreviewGeneration)
        return;
    _hasDisabledUserInteraction = true;
    if (YJIMainViewController* main = YJISingleDocumentMainViewController())
        main->beginIgnoringInteractionEvents();
}

// Reached from enableEditing, from a failed revert and from the end of a deletion, in whichever
// order they come. The flag lets only the first through, which keeps the begin and end calls to
// the main controller in pairs.
void YJIDocument::endBlockingInteraction() {
    if (!_hasDisabledUserInteraction)
        return;
    _hasDisabledUserInteraction = false;
    if (YJIMainViewController* main = YJISingleDocumentMainViewController())
        main->endIgnoringInteractionEvents();
}

void YJIDocument::enableEditing() {
    UIDocument::enableEditing();
    _editingDisabled = false;
    endBlockingInteraction();
    // An update that came in while editing was disabled was only stored, and this is where the
    // user gets to see it.
    if (_updateAlert)
        _updateAlert->show();
    if (!_accommodatingDeletion)
        return;
    // Cleared before the save starts, so that a later enableEditing does not create the file a
    // second time.
    _accommodatingDeletion = false;
    Ref<NSURL> url;
    {
        // The lock covers only the exchange. Saving runs without it, since it may lead back into
        // methods of this class that take the same lock.
        std::lock_guard guard(_presenterLock);
        url = std::exchange(_originalURLPriorToAccomodatingDeletion, nullptr);
    }
    // Recreates the file that another process deleted; a failure reaches handleError.
    if (url)
        saveToURL_forSaveOperation_completionHandler(url.get(), UIDocumentSaveForCreating, nullptr);
}

// Revert

void YJIDocument::revertToContentsOfURL_completionHandler(NSURL* given, CompletionHandler completionHandler) {
    // Revert goes on through queues and completion blocks after this method returns; each of them
    // copies this reference, so the document outlives them.
    Ref<YJIDocument> self = this;
    Ref<NSURL> url = given;
    if (!isReachable(url.get())) {
        // A change followed at once by a move leaves the file where the moving writer puts
        // it, not gone: once that writer is done, revert from where the document then is.
        Ref<NSURL> known = url;
        performAsynchronousFileAccessUsingBlock([self, known, completionHandler] {
            // The empty accessor is intended: a coordinated read is granted only once the writer
            // has finished, so the waiting is all that is wanted. It is done in the document's
            // file access block to keep the main thread free.
            make<NSFileCoordinator>(self.get())->coordinateReadingItemAtURL_options_error_byAccessor(known.get(), 0, nullptr,
                                                                                                     [](NSURL*) {});
            // The writer told this presenter of the move on its queue before letting go; what
            // comes after on that queue sees the new URL.
            self->presentedItemOperationQueue()->addOperationWithBlock([self, known, completionHandler] {
                dispatch_async(dispatch_get_main_queue(),
                               [self, known, completionHandler] { self->revertAfterWriterFromURL(known.get(), completionHandler); });
            });
        });
        return;
    }
    // A document in conflict is not reverted. It is closed in favour of conflict resolution, and
    // the caller hears false however that turns out.
    if (documentState() & UIDocumentStateInConflict) {
        sendWithCompletion("_closeDocumentAndStartConflictResolutionWithCompletionHandler:",
                           [self, completionHandler](bool) { self->_cleanupAndSignalFailedRevertWithCompletionHandler(completionHandler); });
        return;
    }
    // State is collected while the old view controller is still in place, and given back to
    // didRebuildViewController after the contents have been read again.
    _rebuildingViewControllerState = willRebuildViewController();
    Ref<UIViewController> controller = viewController();
    if (controller && controller->isViewLoaded())
        controller->view()->endEditing(true);
    if (YJIAppController* app = YJIAppController::controller())
        app->dismissPopoverAnimated(false);
    {
        // The local reference keeps the old controller alive past this point, so it can still be
        // told below to let go of the document before the contents change under it.
        std::lock_guard guard(_viewControllerLock);
        _viewController = nullptr;
    }
    if (auto* documentController = dynamic_cast<YJIDocumentViewController*>(controller.get()))
        documentController->setDocument(nullptr);
    UIDocument::revertToContentsOfURL_completionHandler(url.get(), [self, completionHandler](bool success) {
        // The old view is already detached by now, so a failed revert cannot simply stay where it
        // was: the document is closed and the caller is told false from there.
        if (!success) {
            NSLog(NS("Failed to revert document %@"), self->description().get());
            self->_failRevertAndCloseAndReturnToDocumentPickerWithCompletionHandler(completionHandler);
            return;
        }
        // Success is reported before the new view is installed, so a handler must not count on
        // finding it on screen.
        if (completionHandler)
            completionHandler(true);
        Ref<NSObject> state = std::exchange(self->_rebuildingViewControllerState, nullptr);
        self->didRebuildViewController(state.get());
        if (YJIMainViewController* main = YJISingleDocumentMainViewController())
            main->setInnerViewController_animated_fromView_toView(self->viewController().get(), true, nullptr, nullptr);
        // A conflict found by the revert itself ends here, without an update alert.
        if (self->documentState() & UIDocumentStateInConflict)
            return;
        Ref<NSFileVersion> version = NSFileVersion::currentVersionOfItemAtURL(self->fileURL().get());
        Ref<NSString> date = version ? TQSDocumentStoreItem::displayStringForDate(version->modificationDate()) : nullptr;
        Ref<NSString> message = date;
        // Gives two lines, for example "Last edited on Studio Desktop." and below it the date.
        // Without a computer name the date stands alone, and without a version the text is null.
        if (version && version->localizedNameOfSavingComputer())
            message = NSString::stringWithFormat(
                NS("%@\n%@"),
                NSString::stringWithFormat(YJILocalizedString(NS("Last edited on %@.")).get(),
                                           version->localizedNameOfSavingComputer())
                    .get(),
                date.get());
        self->_queueUpdateAlertWithMessage(message.get());
    });
}

// Runs on the main queue once the writer is done. If the document has gone from Plan.txt to
// Moved.txt and that file can be read, the revert starts over from there. Demanding a URL other
// than the known one keeps a file that is really gone from sending the two methods round in
// circles.
void YJIDocument::revertAfterWriterFromURL(NSURL* known, const CompletionHandler& completionHandler) {
    Ref<NSURL> current = fileURL();
    if (current && !current->isEqual(known) && isReachable(current.get()))
        revertToContentsOfURL_completionHandler(current.get(), completionHandler);
    else
        _failRevertAndCloseAndReturnToDocumentPickerWithCompletionHandler(completionHandler);
}

void YJIDocument::_failRevertAndCloseAndReturnToDocumentPickerWithCompletionHandler(CompletionHandler completionHandler) {
    Ref<YJIDocument> self = this;
    // The result of closing is ignored: whether or not it worked, the revert has failed, and the
    // cleanup tells the caller so.
    sendWithCompletion("closeDocumentWithAnimationType:completionHandler:",
                       [self, completionHandler](bool) { self->_cleanupAndSignalFailedRevertWithCompletionHandler(completionHandler); },
                       static_cast<NSInteger>(YJIDocumentCloseAnimationTypeCrossDissolve));
}

void YJIDocument::_cleanupAndSignalFailedRevertWithCompletionHandler(const CompletionHandler& completionHandler) {
    // Disabling editing may have blocked touches, and on this path the release does not wait for
    // enableEditing. It comes before the handler, so the caller finds the screen usable.
    endBlockingInteraction();
    if (completionHandler)
        completionHandler(false);
}

// File presenter

void YJIDocument::relinquishPresentedItemToWriter(Relinquished writer) {
    if (_forPreviewGeneration) {
        // The preview document's close lets the writer in.
        std::lock_guard guard(_presenterLock);
        _afterCloseRelinquishToWriter = std::move(writer);
        return;
    }
    Ref<YJIDocument> self = this;
    // The writer is wrapped so that it receives this class's reacquirer instead of the base's.
    // When the writer calls it, a pending move is dealt with first, and the base's own reacquirer,
    // if there is one, runs after that.
    UIDocument::relinquishPresentedItemToWriter([self, writer](Reacquirer reacquirer) {
        writer([self, reacquirer] {
            Ref<NSURL> movedFrom;
            // A closed document leaves a recorded move alone. For an open one the exchange takes
            // the URL out, so a move is handled by one reacquiring only.
            if (!(self->documentState() & UIDocumentStateClosed)) {
                std::lock_guard guard(self->_presenterLock);
                movedFrom = std::exchange(self->_originalURLPriorToPresentedItemDidMoveToURL, nullptr);
            }
            if (!movedFrom) {
                if (reacquirer)
                    reacquirer();
                return;
            }
            // The base takes the file back only when the sub-items have followed the move, since
            // its reacquirer is called from their completion. The work runs as file access of the
            // document, in turn with its other reads and writes.
            self->performAsynchronousFileAccessUsingBlock([self, movedFrom, reacquirer] {
                self->reacquireSubItemsAfterMovingFromURL_completionHandler(movedFrom.get(), [reacquirer] {
                    if (reacquirer)
                        reacquirer();
                });
            });
        });
    });
}

void YJIDocument::presentedItemDidMoveToURL(NSURL* newURL) {
    // Read before the base class is told of the move, as fileURL may give the new place
    // afterwards. The reacquirer in relinquishPresentedItemToWriter picks the stored URL up.
    Ref<NSURL> oldURL = fileURL();
    {
        std::lock_guard guard(_presenterLock);
        _originalURLPriorToPresentedItemDidMoveToURL = oldURL;
    }
    UIDocument::presentedItemDidMoveToURL(newURL);
    // While a deletion is being dealt with, its own alert informs the user, so the move is
    // recorded but not announced.
    if (_accommodatingDeletion)
        return;
    _queueUpdateAlertWithMessage(updateMessageForMoveFromURL_toURL(oldURL.get(), newURL).get());
}

// A changed name goes before a changed folder: Plan.txt moved to Work/Trip.txt reads as renamed.
// With the name unchanged, leaving Work for no folder gives "Moved out of folder Work.", and
// arriving in Home gives "Moved to folder Home." With no folder on either side the result is null.
Ref<NSString> YJIDocument::updateMessageForMoveFromURL_toURL(NSURL* oldURL, NSURL* newURL) {
    Ref<NSString> oldName = oldURL && oldURL->path() ? lastPathComponent(oldURL->path()) : nullptr;
    Ref<NSString> newName = newURL && newURL->path() ? lastPathComponent(newURL->path()) : nullptr;
    if (lastComponentsDiffer(oldName.get(), newName.get())) {
        // Static, so the notice appears once per process and not at each rename.
        static bool reported = false;
        if (!std::exchange(reported, true))
            KZFinishPortingLater("Can't ask the file item for its editing name. Need a class method of some sort.");
        // A document without a file item borrows an empty one, just to ask it how the new URL's
        // name is displayed.
        Ref<TQSDocumentStoreFileItem> namer = _fileItem ? _fileItem : make<TQSDocumentStoreFileItem>();
        return NSString::stringWithFormat(YJILocalizedString(NS("Renamed to %@.")).get(),
                                          namer->displayNameForFileURL_fileType(newURL, fileType().get()).get());
    }
    Ref<NSString> oldFolder = oldURL ? TQSDocumentStore::folderNameForFileURL(oldURL) : nullptr;
    Ref<NSString> newFolder = newURL ? TQSDocumentStore::folderNameForFileURL(newURL) : nullptr;
    if (oldFolder && !newFolder)
        return NSString::stringWithFormat(YJILocalizedString(NS("Moved out of folder %@.")).get(), oldFolder.get());
    if (newFolder)
        return NSString::stringWithFormat(YJILocalizedString(NS("Moved to folder %@.")).get(), newFolder.get());
    return nullptr;
}

void YJIDocument::accommodatePresentedItemDeletionWithCompletionHandler(NSFilePresenter::CompletionHandler handler) {
    // Flag and URL are set before the base class starts, because moves arriving meanwhile check
    // the flag, and enableEditing needs the URL to put the file back.
    _accommodatingDeletion = true;
    {
        std::lock_guard guard(_presenterLock);
        _originalURLPriorToAccomodatingDeletion = fileURL();
    }
    Ref<YJIDocument> self = this;
    UIDocument::accommodatePresentedItemDeletionWithCompletionHandler([self, handler](NSError* error) {
        // The error is only lent to this callback; the reference keeps it until the user has
        // answered the alert, which may be much later.
        Ref<NSError> kept = error;
        dispatch_async(dispatch_get_main_queue(), [self, handler, kept] {
            auto alert = make<YJIAlert>(
                YJILocalizedString(NS("Document Deleted in\nAnother Location")).get(),
                YJILocalizedString(NS("If you keep it, it will remain stored in iCloud.")).get(),
                YJILocalizedString(NS("Delete")).get(), [self, handler, kept] {
                    // The handler is what the deleting process waits for, so it is called only
                    // when the close has completed, with the base's error, whether or not the
                    // close succeeded.
                    sendWithCompletion(
                        "closeDocumentWithAnimationType:completionHandler:",
                        [self, handler, kept](bool) {
                            if (handler)
                                handler(kept.get());
                            self->endBlockingInteraction();
                            // Forgetting the deletion and its URL keeps a later enableEditing from
                            // bringing back the file the user chose to delete.
                            self->_accommodatingDeletion = false;
                            std::lock_guard guard(self->_presenterLock);
                            self->_originalURLPriorToAccomodatingDeletion = nullptr;
                        },
                        static_cast<NSInteger>(YJIDocumentCloseAnimationTypeZoom));
                });
            // The file comes back when editing is enabled again.
            alert->addButtonWithTitle_action(YJILocalizedString(NS("Keep")).get(), [handler, kept] {
                // Flag and URL are left set on this path: they are what makes enableEditing save
                // the document again at its old place.
                if (handler)
                    handler(kept.get());
            });
            alert->show();
        });
    });
}

// Alerts and errors

void YJIDocument::_queueUpdateAlertWithMessage(NSString* message) {
    if (_forPreviewGeneration)
        return;
    // A rename made here moves the file too; it is not news from elsewhere.
    if (NSDate::date()->timeIntervalSinceReferenceDate() - _lastLocalRenameTime < 5.0) {
        // The window is strict: for a rename made here at second 100, a message at 104.9 is
        // dropped and one at 105 goes through.
        NSLog(NS("skip -- too soon"));
        return;
    }
    Ref<YJIDocument> self = this;
    Ref<NSString> text = message;
    NSOperationQueue::mainQueue()->addOperationWithBlock([self, text] {
        // The old alert leaves the member before the new one is stored, so at most one is pending
        // and the latest message wins. Running on the main queue keeps this apart from the
        // presenter calls that ask for alerts.
        if (Ref<YJIAlert> old = std::exchange(self->_updateAlert, nullptr))
            old->dismissWithClickedButtonIndex_animated(0, true);
        // Holds the document while it shows; dismissing it lets both go.
        auto alert = make<YJIAlert>(self->alertTitleForIncomingEdit().get(), text.get(),
                                    YJILocalizedString(NS("OK")).get(), [self] { self->_updateAlert = nullptr; });
        self->_updateAlert = alert;
        // While editing is disabled the alert is only stored, and enableEditing shows it.
        if (!self->_editingDisabled)
            alert->show();
    });
}

void YJIDocument::handleError_userInteractionPermitted(NSError* error, bool userInteractionPermitted) {
    Ref<NSError> handled = error;
    // The order of the branches sets the priority: a caller that asked to keep errors gets them
    // with no log or alert, even for a preview document. When interaction is not permitted and
    // neither flag is set, nothing is shown.
    if (_keepsErrorsForCaller) {
        _keptError = handled;
    } else if (_forPreviewGeneration) {
        Ref<NSURL> url = fileURL();
        NSLog(NS("Error while generating preview for %@: %@"), url ? url->absoluteString() : nullptr,
              toPropertyList(error).get());
    } else if (userInteractionPermitted) {
        // A missing file can be reported by the POSIX layer or by Foundation, and may be wrapped
        // in other errors, so both codes are searched for among the underlying ones.
        if (hasUnderlyingErrorDomain_code(error, NSPOSIXErrorDomain, ENOENT) ||
            hasUnderlyingErrorDomain_code(error, NSCocoaErrorDomain, NSFileNoSuchFileError)) {
            // The dictionary is built before the assignment takes place, so the underlying error
            // is still the original one and its details are not lost behind the plainer text.
            handled = NSError::errorWithDomain_code_userInfo(
                NSCocoaErrorDomain, NSFileNoSuchFileError,
                NSDictionary::dictionaryWithPairs(
                    {{NSLocalizedDescriptionKey, YJILocalizedString(NS("The operation couldn't be completed."))},
                     {NSLocalizedFailureReasonErrorKey, YJILocalizedString(NS("A file is missing or has been deleted."))},
                     {NSUnderlyingErrorKey, handled}})
                    .get());
        }
        YJIPresentAlert(handled.get());
    }
    // Reached from each branch, so the base class learns that the error has been dealt with even
    // if nothing was shown. It is given the replaced error where there is one, and is told that no
    // recovery took place.
    finishedHandlingError_recovered(handled.get(), false);
}
