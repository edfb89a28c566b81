// The cloud question and its consequences: the set-up sheet asks whether documents live in the
// cloud, and a changed answer moves the local documents into the cloud or copies the cloud
// documents out to the device.
#include "foundation/OpenStepExtensions/NSSet+TQExtensions.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/UIKit/UIAlertView.h"
#include "ui-library/iPad/YJIDocumentStoreSetupViewController.h"
#include "ui-library/iPad/YJIMainViewController.h"
#include "ui-library/iPad/YJISingleDocumentAppController.h"
#include "ui-toolkit/Alerts/YJIAlert.h"
#include "ui-toolkit/Indicators/YJIActivityIndicator.h"
#include "ui-toolkit/YJILocalizedString.h"

namespace {

// The answer the sheet gives: a first question is always answered, even by a cancel; otherwise
// only a changed answer counts, and only then may documents follow.
YJIUbiquityCopyBehavior behaviorFromSheet(YJIDocumentStoreSetupViewController* sheet, bool cancelled, bool originalState) {
    YJIUbiquityCopyBehavior behavior;
    behavior.useICloud = sheet->useICloud();
    // Compares with the state before the question, not with where the switch started. On a first
    // question originalState is false, so confirming with the switch on goes past this branch and
    // may migrate, while confirming with it off returns here with the choice recorded and no
    // migration.
    if (cancelled || behavior.useICloud == originalState) {
        behavior.recordsChoice = TQSDocumentStore::shouldPromptForUbiquityAccess();
        return behavior;
    }
    behavior.recordsChoice = true;
    behavior.migratesDocuments = sheet->shouldMigrateExistingDocuments();
    return behavior;
}

// A cloud document that copying out would leave behind.
bool cannotBeCopiedOut(NSObject* object) {
    auto* item = cast<TQSDocumentStoreFileItem>(object);
    TQSDocumentStoreScope* scope = item ? item->scope() : nullptr;
    // An item that is not downloaded has no complete content on the device to copy, and one in
    // conflict has competing versions. Local items give false whatever their state, as do objects
    // that are not file items or have no scope.
    return scope && scope->isUbiquitous() && (!item->isDownloaded() || item->hasUnresolvedConflicts());
}

void showMigrationFailure(bool intoCloud, bool someMigrated) {
    NSString* title = intoCloud ? NS("Error moving to iCloud") : NS("Error copying from iCloud");
    NSString* message = intoCloud ? (someMigrated ? NS("Some files were not moved to iCloud.") : NS("No files were moved to iCloud."))
                                  : (someMigrated ? NS("Some files were not copied from iCloud.")
                                                  : NS("No files were copied from iCloud."));
    Ref<NSString> localizedTitle = YJILocalizedString(title);
    Ref<NSString> localizedMessage = YJILocalizedString(message);
    // Queuing puts the alert on the main thread and after the current callback has returned. The
    // block holds its own references to both strings, so they last until it runs.
    NSOperationQueue::mainQueue()->addOperationWithBlock([localizedTitle, localizedMessage] {
        make<UIAlertView>(localizedTitle.get(), localizedMessage.get(), nullptr, NS("OK"), nullptr)->show();
    });
}

}  // namespace

void YJISingleDocumentAppController::_setupCloud(NSObject*) {
    // The reference keeps the controller alive until the sheet is answered. Nothing waits for the
    // outcome here, so the second step gets a null handler, which it checks before calling.
    Ref<YJISingleDocumentAppController> self = this;
    _promptForUbiquityAccessWithCompletionHandler([self](YJIUbiquityCopyBehavior behavior) {
        self->_handleUbiquityAccessChangeWithCopyBehavior_withCompletionHandler(behavior, nullptr);
    });
}

void YJISingleDocumentAppController::_promptForUbiquityAccessWithCompletionHandler(CopyBehaviorHandler handler) {
    const bool shouldPrompt = TQSDocumentStore::shouldPromptForUbiquityAccess();
    const bool originalState = shouldPrompt ? false : TQSDocumentStore::isUbiquityAccessEnabled();
    // The two values differ just on the first question: the switch shows on while originalState is
    // false, so accepting the suggestion counts as a change. Later, with the cloud enabled, both
    // are true and leaving the switch alone changes nothing.
    const bool startsOn = shouldPrompt ? true : originalState;

    Ref<YJISingleDocumentAppController> self = this;
    auto dismissed = [self, handler, originalState](bool cancelled) {
        // Taken before the dismissal, whose completion clears the field; the local reference keeps
        // the sheet alive while its answer is read.
        Ref<YJIDocumentStoreSetupViewController> sheet = self->_documentStoreSetupController;
        YJIUbiquityCopyBehavior behavior = behaviorFromSheet(sheet.get(), cancelled, originalState);

        // Blocks touches while the sheet slides away. The matching end is in the completion, so
        // that must run once for each dismissal.
        self->beginIgnoringInteraction();
        UIViewController::Completion gone = [self] {
            self->_documentStoreSetupController = nullptr;
            self->endIgnoringInteraction();
        };
        self->_mainViewController->dismissViewControllerAnimated_completion(true, &gone);

        auto finish = [handler, behavior] {
            // The choice is recorded before the handler runs, so whatever the handler does next
            // already works under the new setting. Without a recorded choice the setting stays
            // untouched.
            if (behavior.recordsChoice)
                TQSDocumentStore::didPromptForUbiquityAccessWithResult(behavior.useICloud);
            if (handler)
                handler(behavior);
        };
        TQSDocumentStore* store = self->_documentStore.get();
        // Warns just when the cloud is being turned off and documents are to be copied out.
        // Turning it on gives false, and so does a store that does not exist yet, as at launch.
        const bool leavesDocumentsBehind = behavior.recordsChoice && !behavior.useICloud && behavior.migratesDocuments &&
                                           store && any(store->fileItems(), cannotBeCopiedOut);
        if (!leavesDocumentsBehind) {
            finish();
            return;
        }
        // Cancelling keeps the cloud as it was; the caller still hears an answer, the empty one,
        // since at launch that answer is what makes the document store.
        Ref<YJIAlert> alert = make<YJIAlert>(
            YJILocalizedString(NS("Can’t copy all documents")).get(),
            YJILocalizedString(NS("Some documents have not been downloaded, or have conflicting edits. You can resolve this "
                                  "by tapping each document that has a down arrow or alert icon on its corner. If you turn "
                                  "off iCloud anyway, those documents cannot be copied to your iPad."))
                .get(),
            NS("Cancel"), [handler] {
                // The empty answer has recordsChoice false, so the step that applies it returns at
                // its first check and just calls its own handler.
                if (handler)
                    handler(YJIUbiquityCopyBehavior{});
            });
        // Runs the same closure as the path without a warning, so the choice is recorded and the
        // remaining documents are still copied.
        alert->addButtonWithTitle_action(YJILocalizedString(NS("Turn Off iCloud")).get(), finish);
        alert->show();
    };

    Ref<YJIDocumentStoreSetupViewController> sheet = make<YJIDocumentStoreSetupViewController>(originalState, dismissed);
    sheet->setUseICloud(startsOn);
    // Set before presenting because the dismissal closure reads the sheet from this field. The
    // sheet needs that closure, the closure holds the controller and the controller holds the
    // sheet, a cycle that ends when the completion clears the field.
    _documentStoreSetupController = sheet;
    _mainViewController->presentModalViewController_animated(sheet.get(), true);
}

void YJISingleDocumentAppController::_handleUbiquityAccessChangeWithCopyBehavior_withCompletionHandler(YJIUbiquityCopyBehavior behavior,
                                                                                                      Handler handler) {
    // Without a cloud container (signed out meanwhile) there is nowhere to migrate to or from.
    if (!behavior.recordsChoice || !behavior.migratesDocuments || !_documentStore || !_documentStore->defaultUbiquitousScope()) {
        // Called even though nothing moves, because the caller may be waiting on it to continue.
        if (handler)
            handler();
        return;
    }
    Ref<TQSDocumentStore> store = _documentStore;
    // Begins before the first file moves, so scans do not pick up a half-finished migration. It is
    // balanced in the finishing step below, which every report has to reach.
    store->startDeferringScanRequests();
    beginIgnoringInteraction();
    Ref<YJIActivityIndicator> indicator = YJIActivityIndicator::showActivityIndicatorInView(_mainViewController->view());
    // Read before the migration starts, so an update that arrives while files are moving is
    // noticed. If this is 7 and the number is still 7 at the report, finishing waits for the next
    // update; at 8 it goes ahead at once.
    const NSUInteger versionBefore = store->metadataUpdateVersionNumber();

    const bool intoCloud = behavior.useICloud;
    TQSDocumentStoreScope* source = intoCloud ? store->localScope() : store->defaultUbiquitousScope();
    TQSDocumentStoreScope* destination = intoCloud ? store->defaultUbiquitousScope() : store->localScope();
    Ref<YJISingleDocumentAppController> self = this;
    auto reported = [self, store, indicator, versionBefore, intoCloud, handler](NSDictionary* migrated, NSDictionary* failed) {
        // Touches return as soon as the files are done, even if finishing still waits for a
        // metadata update; scans stay deferred until then.
        self->endIgnoringInteraction();
        indicator->hide();
        const bool someMigrated = migrated && migrated->count() > 0;
        auto finishing = [store, handler] {
            store->stopDeferringScanRequests([handler] {
                if (handler)
                    handler();
            });
        };
        // Moved documents show in the cloud scope only once the metadata query has seen them.
        if (intoCloud && someMigrated && store->metadataUpdateVersionNumber() == versionBefore)
            store->addAfterMetadataUpdateAction(finishing);
        else
            finishing();
        // The failure alert does not hold up the handler. With three documents migrated and two
        // failed, it says that some files were not moved or copied; with none migrated, that no
        // files were.
        if (failed && failed->count() > 0)
            showMigrationFailure(intoCloud, someMigrated);
    };
    // The direction doubles as the moving flag: going into the cloud moves the local documents,
    // while coming out copies them and leaves the cloud originals in place.
    store->migrateDocumentsInScope_toScope_byMoving_completionHandler(source, destination, intoCloud, reported);
}
