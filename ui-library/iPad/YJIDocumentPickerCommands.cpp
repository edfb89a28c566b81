// The picker's commands that change the set of documents: new, duplicate, delete, add from a URL
// or from the samples, and moves into and out of the cloud. The store does the file work; the
// application ignores touches from the start of each command until its result is shown, and
// every begin of that has exactly one end, whichever way the command ends.
#include <memory>

#include "file-store/DocumentStore/TQSDocumentStoreErrors.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/UIKit/UIApplication.h"
#include "ui-library/iPad/YJIAppController.h"
#include "ui-library/iPad/YJIDocumentPicker.h"
#include "ui-library/iPad/YJIDocumentPreview.h"
#include "ui-library/iPad/YJISingleDocumentCalls.h"
#include "ui-toolkit/Alerts/YJIActionSheet.h"
#include "ui-toolkit/Alerts/YJIAlert.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_LOAD_TIME_REGISTRATION_BEGIN
// The toolbar, the application controller and the import and export screens send these by name.
[[maybe_unused]] static const bool pickerCommandsRegistered =
    registerMethod<&YJIDocumentPicker::newDocument>(YJIDocumentPicker::classObject(), "newDocument:") &&
    registerMethod<&YJIDocumentPicker::duplicateDocument>(YJIDocumentPicker::classObject(), "duplicateDocument:") &&
    registerMethod<&YJIDocumentPicker::deleteDocument>(YJIDocumentPicker::classObject(), "deleteDocument:") &&
    registerMethod<&YJIDocumentPicker::addDocumentFromURL>(YJIDocumentPicker::classObject(), "addDocumentFromURL:") &&
    registerMethod<&YJIDocumentPicker::addSampleDocumentFromURL>(YJIDocumentPicker::classObject(),
                                                                 "addSampleDocumentFromURL:") &&
    registerMethod<&YJIDocumentPicker::exportedDocumentToURL>(YJIDocumentPicker::classObject(), "exportedDocumentToURL:") &&
    registerMethod<&YJIDocumentPicker::moveToCloud>(YJIDocumentPicker::classObject(), "moveToCloud:") &&
    registerMethod<&YJIDocumentPicker::moveOutOfCloud>(YJIDocumentPicker::classObject(), "moveOutOfCloud:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// UIKit counts these calls, so commands may overlap, and touches return only when every begin has
// had its end. A path that leaves a command without calling endIgnoringTouches would leave the
// whole application deaf to touches.
void beginIgnoringTouches() {
    if (UIApplication* application = UIApplication::sharedApplication())
        application->beginIgnoringInteractionEvents();
}

void endIgnoringTouches() {
    if (UIApplication* application = UIApplication::sharedApplication())
        application->endIgnoringInteractionEvents();
}

void dismissActionSheetAndPopover(bool animated) {
    if (YJIAppController* app = YJIAppController::controller())
        app->dismissActionSheetAndPopover(animated);
}

// The sheet is shown through the application controller. Without one nothing appears, so the
// command attached to the sheet's button does not run.
void showActionSheet(YJIActionSheet* sheet, NSObject* sender, bool animated) {
    if (YJIAppController* app = YJIAppController::controller())
        app->showActionSheet_fromSender_animated(sheet, sender, animated);
}

// Copies the set's members into a list of its own, in no particular order, so the list stays the
// same when the selection changes later.
Ref<NSArray> arrayOf(NSSet* items) {
    Ref<NSMutableArray> list = NSMutableArray::array();
    for (NSObject* item : *items)
        list->addObject(item);
    return list;
}

// Looks through the chain of underlying errors as well, since the store's conflict error may
// arrive wrapped in another. A null error is not a conflict.
bool isConflictError(NSError* error) {
    return error && hasUnderlyingErrorDomain_code(error, TQSErrorDomain, TQSDocumentStoreUnresolvedConflictsError);
}

// The work of one duplication: it ends when the store's queue has run past every copy and every
// copy has reported, whichever comes last (a copy reports after its item is registered, which
// may take a scan).
struct DuplicationRun {
    Ref<NSMutableArray> duplicates = NSMutableArray::array();
    Ref<NSMutableArray> errors = NSMutableArray::array();
    // Copies asked for that have not reported yet; raised before each request and lowered once in
    // its answer, whether that is a duplicate or an error.
    NSUInteger outstanding = 0;
    bool fileAccessFinished = false;
    std::function<void()> finish;
    // Called after each copy's answer and once when the file queue has run dry; the call that
    // finds both conditions met runs the finish. With two copies, a queue that empties first
    // leaves outstanding at 2, and the second answer finishes the run. The exchange empties the
    // member before the call, so the finish runs once, and it also breaks the cycle between the
    // run and the closure that holds it.
    void finishWhenDone() {
        if (outstanding == 0 && fileAccessFinished && finish)
            std::exchange(finish, nullptr)();
    }
};

}  // namespace

// Revealing what was added

void YJIDocumentPicker::_revealAndActivateNewDocumentFileItem_completionHandler(TQSDocumentStoreFileItem* item,
                                                                               Action completionHandler) {
    // Opening the new document is left to the delegate. The completion handler runs as soon as
    // that call returns, and also when the delegate does not answer, because callers rely on it to
    // give touches back.
    if (delegateAnswers("documentPicker:openCreatedFileItem:"))
        sendMessage<void>(_delegate, "documentPicker:openCreatedFileItem:", this, item);
    if (completionHandler)
        completionHandler();
}

// Common end of the add commands, matching the begin made before the store was asked. On failure
// touches come back before the error is presented, so that its alert can be tapped; on success
// they come back through the reveal's completion handler.
void YJIDocumentPicker::_finishAddingFileItem_error(TQSDocumentStoreFileItem* item, NSError* error) {
    if (!item) {
        endIgnoringTouches();
        YJIPresentError(error);
        return;
    }
    _revealAndActivateNewDocumentFileItem_completionHandler(item, endIgnoringTouches);
}

// New

void YJIDocumentPicker::newDocument(NSObject*) {
    if (!canPerformActions() || !_documentStore)
        return;
    if (YJIAppController* app = YJIAppController::controller())
        app->dismissPopoverAnimated(false);
    // Two holds start here, one on directory updates and one on touches. Both the failure and the
    // success branch below must release both. The early returns above come before either hold and
    // so have nothing to undo.
    _beginIgnoringDocumentsDirectoryUpdates();
    beginIgnoringTouches();
    // The closures keep the picker alive until the store answers, so the holds can still be
    // released if the screen has gone away meanwhile.
    Ref<YJIDocumentPicker> hold = this;
    _documentStore->createNewDocument([hold](TQSDocumentStoreFileItem* item, NSError* error) {
        if (!item) {
            // A writer that fails may answer on the store's file queue.
            Ref<NSError> failure = error;
            // The item and error pointers belong to the callback, so the error is retained before
            // the hop to the main queue, where the interface calls have to be made.
            NSOperationQueue::mainQueue()->addOperationWithBlock([hold, failure] {
                endIgnoringTouches();
                hold->_endIgnoringDocumentsDirectoryUpdates();
                YJIPresentError(failure);
            });
            return;
        }
        hold->_revealAndActivateNewDocumentFileItem_completionHandler(item, [hold] {
            endIgnoringTouches();
            hold->_endIgnoringDocumentsDirectoryUpdates();
        });
    });
}

// Duplicate

bool YJIDocumentPicker::_checkFileItemIsExportable(TQSDocumentStoreFileItem* item) {
    // Conflicts are tested first, so an item that is both in conflict and not downloaded goes to
    // conflict resolution and does not get the alert.
    if (item->hasUnresolvedConflicts()) {
        YJISingleDocumentStartConflictResolution(item);
        return false;
    }
    if (!item->isDownloaded()) {
        auto alert = make<YJIAlert>(YJILocalizedString(NS("Cannot Export Item")).get(),
                                    YJILocalizedString(NS("This item cannot be exported because it is not fully downloaded. "
                                                          "Please tap the item and wait for it to download before trying again."))
                                        .get(),
                                    YJILocalizedString(NS("OK")).get(), [] {});
        alert->show();
        return false;
    }
    return true;
}

void YJIDocumentPicker::duplicateDocument(NSObject* sender) {
    dismissActionSheetAndPopover(true);
    // The items are fixed at this point: the sheet's button duplicates this list, even if the
    // selection is different by the time it is tapped.
    Ref<NSArray> items = arrayOf(selectedFileItems().get());
    // Every item is checked before any is copied, and the first that fails stops the whole
    // command. With three selected and one not downloaded, nothing is duplicated and one alert is
    // shown.
    for (NSObject* object : *items)
        if (!_checkFileItemIsExportable(cast<TQSDocumentStoreFileItem>(object)))
            return;
    if (items->count() == 0)
        return;
    // One document is duplicated at once; only two or more ask for confirmation, since the sheet's
    // button states the number.
    if (items->count() == 1) {
        _duplicateFileItemsWithoutConfirmation(items.get());
        return;
    }
    Ref<NSString> format;
    // The delegate may supply its own wording. Its text is used as a format with a single long
    // argument, so it must contain one %ld at most; a null or empty answer falls back to the
    // standard text, which for 3 items reads "Duplicate 3 Documents".
    if (delegateAnswers("documentPickerAlertTitleFormatForDuplicatingFileItems:"))
        format = cast<NSString>(sendMessage<id>(_delegate, "documentPickerAlertTitleFormatForDuplicatingFileItems:",
                                                static_cast<NSObject*>(items.get())));
    if (!format || format->length() == 0)
        format = YJILocalizedString(NS("Duplicate %ld Documents"));
    auto sheet = make<YJIActionSheet>(nullptr);
    Ref<YJIDocumentPicker> hold = this;
    sheet->addButtonWithTitle_forAction(NSString::stringWithFormat(format.get(), static_cast<long>(items->count())).get(),
                                        [hold, items] { hold->_duplicateFileItemsWithoutConfirmation(items.get()); });
    showActionSheet(sheet.get(), sender, false);
}

void YJIDocumentPicker::_didDuplicateFileItem_toFileItem(TQSDocumentStoreFileItem*, TQSDocumentStoreFileItem*) {}

void YJIDocumentPicker::_duplicateFileItemsWithoutConfirmation(NSArray* fileItems) {
    if (!_documentStore)
        return;
    auto run = std::make_shared<DuplicationRun>();
    _beginIgnoringDocumentsDirectoryUpdates();
    beginIgnoringTouches();
    Ref<YJIDocumentPicker> hold = this;
    // The order matters. The hold on updates ends first so that the propagation asked for below is
    // no longer held back. Touches return and the grid scrolls only in the propagation's handler,
    // when the new items have reached the grid. Errors are collected during the run and presented
    // together here, so one failed copy does not interrupt the others.
    run->finish = [hold, run] {
        hold->_endIgnoringDocumentsDirectoryUpdates();
        hold->clearSelection(true);
        Ref<NSArray> duplicates = run->duplicates;
        hold->_performDelayedItemPropagationWithCompletionHandler([hold, duplicates] {
            endIgnoringTouches();
            hold->scrollItemsToVisible_animated(duplicates.get(), true);
        });
        for (NSObject* error : *run->errors)
            YJIPresentAlert(cast<NSError>(error));
    };
    for (NSObject* object : *fileItems) {
        Ref<TQSDocumentStoreFileItem> source = cast<TQSDocumentStoreFileItem>(object);
        // URL and date are read before the copy starts and kept for the answer, so the previews
        // are looked up under the values the source had when duplication was requested.
        Ref<NSURL> sourceURL = source->fileURL();
        Ref<NSDate> sourceDate = source->date();
        // Counted before the request, so that an answer arriving during the call cannot take the
        // unsigned count below zero.
        ++run->outstanding;
        // The copy goes to the source's own scope with a null folder name, and the unique-name
        // option lets it stand beside the original.
        _documentStore->addDocumentWithScope_inFolderNamed_fromURL_option_completionHandler(
            source->scope(), nullptr, sourceURL.get(), TQSDocumentStore::TQSDocumentStoreAddWithUniqueName,
            [hold, run, source, sourceURL, sourceDate](TQSDocumentStoreFileItem* duplicate, NSError* error) {
                if (duplicate) {
                    hold->_didDuplicateFileItem_toFileItem(source.get(), duplicate);
                    run->duplicates->addObject(duplicate);
                    // The duplicate has the same content, so the source's cached previews are
                    // reused for it under its new URL and date.
                    YJIDocumentPreview::cachePreviewImagesForFileURL_date_byDuplicatingFromFileURL_date(
                        duplicate->fileURL().get(), duplicate->date().get(), sourceURL.get(), sourceDate.get());
                } else if (error) {
                    run->errors->addObject(error);
                }
                --run->outstanding;
                run->finishWhenDone();
            });
    }
    // Asked for after all copies are requested. It is also what ends a run with an empty list,
    // where no copy would ever report and outstanding stays 0.
    _documentStore->afterAsynchronousFileAccessFinishes([run] {
        run->fileAccessFinished = true;
        run->finishWhenDone();
    });
}

// Delete

Ref<NSString> YJIDocumentPicker::deleteDocumentTitle(NSUInteger count) {
    // One document gets a fixed title without a number; 4 give "Delete 4 Documents". The caller
    // returns early on an empty selection, so 0 does not reach this from the delete command.
    if (count == 1)
        return YJILocalizedString(NS("Delete Document"));
    return NSString::stringWithFormat(YJILocalizedString(NS("Delete %ld Documents")).get(), static_cast<long>(count));
}

void YJIDocumentPicker::deleteDocument(NSObject* sender) {
    Ref<NSSet> selected = selectedFileItems();
    if (selected->count() == 0 || !canPerformActions())
        return;
    auto sheet = make<YJIActionSheet>(NS("com.tarvelworks.TarvelUI.YJIDocumentPicker.DeleteAction"));
    Ref<YJIDocumentPicker> hold = this;
    // The button holds the set selected when the sheet was built, so what is deleted matches the
    // number in the title.
    sheet->setDestructiveButtonTitle_andAction(deleteDocumentTitle(selected->count()).get(),
                                               [hold, selected] { hold->_deleteWithoutConfirmation(selected.get()); });
    showActionSheet(sheet.get(), sender, true);
}

void YJIDocumentPicker::_deleteWithoutConfirmation(NSSet* fileItems) {
    if (!_documentStore)
        return;
    beginIgnoringTouches();
    // Shared by all the deletion handlers, which only add to it; the errors are presented after
    // the last answer, so a failure does not stop the remaining deletions.
    Ref<NSMutableArray> errors = NSMutableArray::array();
    for (NSObject* object : *fileItems)
        _documentStore->deleteItem_completionHandler(cast<TQSDocumentStoreFileItem>(object), [errors](NSError* error) {
            if (error)
                errors->addObject(error);
        });
    Ref<YJIDocumentPicker> hold = this;
    // The store answers each deletion on the main queue from its file queue, so a block queued
    // there after them reaches the main queue after every answer.
    _documentStore->performAsynchronousFileAccessUsingBlock([hold, errors] {
        // The hop to the main queue does two jobs: it puts this block behind the answers already
        // queued there, and it allows interface calls.
        NSOperationQueue::mainQueue()->addOperationWithBlock([hold, errors] {
            for (NSObject* error : *errors)
                YJIPresentError(cast<NSError>(error));
            // Runs after the rescan, so the selection is cleared and touches return when the
            // store's items reflect the deletions. If the store has been taken away meanwhile, it
            // runs directly, which keeps the begin and end of ignoring touches paired.
            auto finish = [hold] {
                hold->clearSelection(true);
                endIgnoringTouches();
            };
            if (hold->_documentStore)
                hold->_documentStore->scanItemsWithCompletionHandler(finish);
            else
                finish();
        });
    });
}

// Adding from a URL

void YJIDocumentPicker::addDocumentFromURL(NSURL* url) {
    if (!_documentStore || !url)
        return;
    // A name already in use needs the user's decision first. Touches are not yet ignored on this
    // path, as the alert has to be answered; the add that follows from the answer begins that
    // itself. With a free name the document keeps it and goes to the default scope.
    if (_documentStore->scopeForFileName_inFolder(lastPathComponent(url->path()).get(), nullptr)) {
        _replaceDocumentAlert = make<YJIReplaceDocumentAlert>(this, url);
        _replaceDocumentAlert->show();
        return;
    }
    _addDocumentFromURL_toScope_option(url, _documentStore->_defaultScope(), TQSDocumentStore::TQSDocumentStoreAddKeepingName);
}

void YJIDocumentPicker::_addDocumentFromURL_toScope_option(NSURL* url, TQSDocumentStoreScope* scope, NSInteger option) {
    beginIgnoringTouches();
    Ref<YJIDocumentPicker> hold = this;
    _documentStore->addDocumentWithScope_inFolderNamed_fromURL_option_completionHandler(
        scope, nullptr, url, option,
        [hold](TQSDocumentStoreFileItem* item, NSError* error) { hold->_finishAddingFileItem_error(item, error); });
}

void YJIDocumentPicker::replaceDocumentAlert_didDismissWithButtonIndex_documentURL(YJIReplaceDocumentAlert*,
                                                                                    NSInteger buttonIndex,
                                                                                    NSURL* documentURL) {
    // Released here whatever the answer; the alert stays alive until this returns.
    Ref<YJIReplaceDocumentAlert> alert = std::move(_replaceDocumentAlert);
    if (!_documentStore || !documentURL)
        return;
    // Replacing looks the scope up again, because the existing document may have moved or vanished
    // while the alert was up; if it is gone the default scope is used. Renaming adds beside the
    // existing document under a unique name. Any other button adds nothing, and since touches were
    // not ignored there is nothing to end.
    if (buttonIndex == YJIReplaceDocumentAlertDelegate::Replace) {
        TQSDocumentStoreScope* scope =
            _documentStore->scopeForFileName_inFolder(lastPathComponent(documentURL->path()).get(), nullptr);
        _addDocumentFromURL_toScope_option(documentURL, scope ? scope : _documentStore->_defaultScope(),
                                           TQSDocumentStore::TQSDocumentStoreAddReplacingExisting);
    } else if (buttonIndex == YJIReplaceDocumentAlertDelegate::Rename) {
        _addDocumentFromURL_toScope_option(documentURL, _documentStore->_defaultScope(),
                                           TQSDocumentStore::TQSDocumentStoreAddWithUniqueName);
    }
}

void YJIDocumentPicker::addSampleDocumentFromURL(NSURL* url) {
    if (!_documentStore || !url)
        return;
    beginIgnoringTouches();
    // The file name without its extension is the key for the localized name, so "Welcome.ext" is
    // looked up as "Welcome". If there is no localized name, that same text becomes the document's
    // base name.
    Ref<NSString> sampleName = stringByDeletingPathExtension(lastPathComponent(url->path()).get());
    Ref<NSString> baseName = YJISingleDocumentLocalizedNameForSampleDocumentNamed(sampleName.get());
    Ref<YJIDocumentPicker> hold = this;
    // Samples go to the local scope, not the default one used by addDocumentFromURL. The
    // unique-name option means adding the same sample twice gives two documents and no replace
    // question.
    _documentStore->addDocumentWithScope_inFolderNamed_baseName_fromURL_option_completionHandler(
        _documentStore->localScope(), nullptr, baseName ? baseName.get() : sampleName.get(), url,
        TQSDocumentStore::TQSDocumentStoreAddWithUniqueName,
        [hold](TQSDocumentStoreFileItem* item, NSError* error) { hold->_finishAddingFileItem_error(item, error); });
}

void YJIDocumentPicker::exportedDocumentToURL(NSURL*) {
    Ref<YJIDocumentPicker> hold = this;
    // The URL passed in is not used: the rescan gets a null URL and so no document to scroll to.
    // It is animated only while the main grid is in a window, and the selection is cleared when it
    // completes.
    rescanDocumentsScrollingToURL_animated_completionHandler(nullptr, mainScrollView()->window() != nullptr,
                                                             [hold] { hold->clearSelection(true); });
}

// Cloud moves

void YJIDocumentPicker::moveToCloud(NSObject*) { _moveSelectionToCloud(true); }

void YJIDocumentPicker::moveOutOfCloud(NSObject*) { _moveSelectionToCloud(false); }

void YJIDocumentPicker::_moveSelectionToCloud(bool toCloud) {
    if (!_documentStore)
        return;
    beginIgnoringTouches();
    Ref<YJIDocumentPicker> hold = this;
    // The selection is handed over as one set and answered by one completion, which has to arrive
    // on failure too, because touches are given back there.
    _documentStore->moveFileItems_toCloud_completionHandler(
        selectedFileItems().get(), toCloud, [hold, toCloud](TQSDocumentStoreFileItem* failed, NSError* error) {
            hold->_finishCloudMoveOfFileItem_toCloud_error(failed, toCloud, error);
        });
}

void YJIDocumentPicker::_finishCloudMoveOfFileItem_toCloud_error(TQSDocumentStoreFileItem* failed, bool toCloud,
                                                                 NSError* error) {
    // Touches return and the selection is cleared whatever the outcome, before any alert goes up.
    // A null failed item means success and ends the method.
    endIgnoringTouches();
    clearSelection(true);
    if (!failed)
        return;
    NSLog(NS("Failed to move %@ toCloud:%d: %@"), failed->shortDescription().get(), toCloud ? 1 : 0, error);
    if (!isConflictError(error)) {
        YJIPresentAlert(error);
        return;
    }
    // Retained for the alert's button, which may be tapped long after the store's callback has
    // returned.
    Ref<TQSDocumentStoreFileItem> item = failed;
    auto alert = make<YJIAlert>(YJILocalizedString(NS("Cannot Move Out of iCloud")).get(),
                                YJILocalizedString(NS("This item cannot be moved out of iCloud because it is in a conflict "
                                                      "state. Please choose 'Resolve Now' to resolve this conflict before "
                                                      "trying again."))
                                    .get(),
                                YJILocalizedString(NS("Cancel")).get(), [] {});
    alert->addButtonWithTitle_action(YJILocalizedString(NS("Resolve Now")).get(),
                                     [item] { YJISingleDocumentStartConflictResolution(item.get()); });
    alert->show();
}
