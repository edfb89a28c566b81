// Saving after each undo group: the one undo manager that the editing context and every screen
// share is watched, and the change of an event becomes one transaction when its outermost group
// closes; an undo or redo becomes one of its own at its checkpoint. Saves that come while a worker
// owns the database wait for the next one. The visible lists reload once per run-loop pass, and
// not while a worker owns the database.
#include "app/Classes/AppController.h"

#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/AppScreenAnswers.h"
#include "app/Classes/Editors/ItemEditor.h"
#include "app/Classes/ProgressController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Classes/VornSidebarViewController.h"
#include "app/Classes/VornSplitViewController.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/Foundation/NSThread.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/UIKit/UIKit.h"
#include "sync/Manager/SyncManager.h"
#include "sync/XMLData/XMLDataStore.h"

namespace {

const Selector& updateIfNeededSelector() {
    static const Selector* const selector = new Selector("_updateIfNeeded", &AppController::_updateIfNeeded);
    return *selector;
}

}  // namespace

NSUndoManager* AppController::sharedUndoManager() {
    static NSUndoManager* const undoManager = immortal(make<NSUndoManager>());
    return undoManager;
}

// The undo manager belongs to the main thread, whose loop closes its groups. A store made on a
// worker starts without one, so that nothing the worker does (attaching, importing the default
// document, post-connection updates) touches it; the main thread gives the store's context the
// shared undo manager when it takes the store over.
NSUndoManager* AppController::undoManagerForStore(TQMDataStore*) {
    return NSThread::isMainThread() ? sharedUndoManager() : nullptr;
}

void AppController::_observeUndoManager(NSUndoManager* undoManager) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    auto willUndoOrRedo = [this](NSNotification* notification) { _undoManagerWillUndoOrRedo(notification); };
    center->addObserver_selector_name_object(this, willUndoOrRedo, NSUndoManagerWillUndoChangeNotification,
                                             undoManager);
    center->addObserver_selector_name_object(this, willUndoOrRedo, NSUndoManagerWillRedoChangeNotification,
                                             undoManager);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _undoManagerWillCloseUndoGroup(notification); },
        NSUndoManagerWillCloseUndoGroupNotification, undoManager);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { _undoManagerCheckpoint(notification); },
        NSUndoManagerCheckpointNotification, undoManager);
}

// The undo bar button's target.

void AppController::undo(NSObject*) { sharedUndoManager()->undo(); }

void AppController::redo(NSObject*) { sharedUndoManager()->redo(); }

bool AppController::canPerformAction_withSender(SEL action, NSObject*) {
    if (action == "undo:")
        return sharedUndoManager()->canUndo();
    if (action == "redo:")
        return sharedUndoManager()->canRedo();
    return true;
}

// The undo manager's notices.

void AppController::_undoManagerWillUndoOrRedo(NSNotification*) { _saveNavigationState(); }

void AppController::_undoManagerWillCloseUndoGroup(NSNotification*) {
    if (sharedUndoManager()->groupingLevel() != 1 || !dataStoreURL() || !_dataStore)
        return;
    if (!_dataStore->editingContext()->hasChanges())
        return;
    if (_mainThreadCanUseDatabase())
        _dataStore->caches()->processInboxAndRemoveEmptyTasks(true);
    saveTransactionIfNeeded();
}

void AppController::_undoManagerCheckpoint(NSNotification*) {
    NSUndoManager* undoManager = sharedUndoManager();
    if (!dataStoreURL() || !_dataStore || undoManager->groupingLevel() != 1)
        return;
    if (!undoManager->isUndoing() && !undoManager->isRedoing())
        return;
    if (_dataStore->editingContext()->hasChanges())
        saveTransactionIfNeeded();
}

// Saving.

bool AppController::saveTransactionIfNeeded() {
    if (!NSThread::isMainThread())
        return false;
    Ref<NSError> error;
    bool saved = saveTransactionIfNeeded(&error);
    if (!saved)
        presentError(_errorForSaveAlert(error));
    return saved;
}

bool AppController::saveTransactionIfNeeded(Ref<NSError>* outError) {
    if (!NSThread::isMainThread())
        return false;
    if (!_mainThreadCanUseDatabase())
        return true;
    TQMEditingContext* context = _dataStore->editingContext();
    if (!context->hasChanges())
        return true;
    NSUndoManager* undoManager = sharedUndoManager();
    if (!undoManager->isUndoing() && !undoManager->isRedoing() && !ItemEditor::currentItemEditor())
        _dataStore->caches()->processInboxAndRemoveEmptyTasks(true);

    Ref<NSError> localError;
    Ref<NSError>* error = outError ? outError : &localError;
    bool saved = _dataStore->saveTransaction(error);
    if (saved) {
        if (_syncManager)
            _syncManager->localEditSaved();
    } else {
        NSLog(NS("Error saving transaction: %@"), toPropertyList(*error));
        _logChangesDroppedByReset(context);
        context->reset();
    }
    _setNeedsUpdate();
    return saved;
}

// The database's own words for a full disk ("Unable to execute SQL.") tell the user nothing: a
// condition of the machine is named instead.
Ref<NSError> AppController::_errorForSaveAlert(NSError* error) {
    Ref<NSError> named = _errorNamingMachineCondition(error, AppLocalizedString(NS("Unable to save your change.")));
    return named ? named : Ref<NSError>(error);
}

// The reset after a failed save drops the edit: its objects are named in the log first, so that
// what was lost can be traced.
void AppController::_logChangesDroppedByReset(TQMEditingContext* context) {
    auto identifiers = [](NSSet* objects) {
        Ref<NSMutableArray> names = NSMutableArray::array();
        for (const id& object : *objects)
            names->addObject(static_cast<VYVObject*>(object.get())->objectID()->primaryKey());
        return names;
    };
    NSLog(NS("Dropping unsaved changes: inserted %@, updated %@, deleted %@"), identifiers(context->insertedObjects()),
          identifiers(context->updatedObjects()), identifiers(context->deletedObjects()));
}

// Reloading the lists.

void AppController::_setNeedsUpdate() {
    _flags.needsUpdate = true;
    performSelector_withObject_afterDelay(this, updateIfNeededSelector(), nullptr, 0);
}

void AppController::_updateIfNeeded() {
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(
        this, updateIfNeededSelector(), nullptr);
    // While a worker owns the database the request waits for it to be handed back.
    if (!_flags.needsUpdate || databaseOwnedByWorker())
        return;
    _flags.needsUpdate = false;
    _updateReviewSession();
    if (_sidebarViewController)
        AppScreenUpdateOutline(_sidebarViewController, true);
    if (_contentViewController)
        if (UIViewController* top = _contentViewController->topViewController())
            AppScreenUpdateOutline(top, true);
}

// Called from both ends of a worker's hand-back (the lock given back, an incorporation's end
// handled here), in either order: the later one finds the database free.
void AppController::_resumeWorkHeldBackByWorker() {
    if (_flags.needsUpdate && !databaseOwnedByWorker())
        _setNeedsUpdate();
    _checkForRemindersHeldBack();
}

// Automatic changes.

bool AppController::shouldApplyAutomaticChanges() {
    if (_splitViewController)
        if (UIViewController* modal = _splitViewController->modalViewController())
            if (!AppScreenAllowsAutomaticChanges(modal, false))
                return false;
    if (_contentViewController)
        if (UIViewController* top = _contentViewController->topViewController())
            if (!AppScreenAllowsAutomaticChanges(top, true))
                return false;
    if (ItemEditor::currentItemEditor())
        return false;
    if (_quickEntry)
        return false;
    return !_keyboardVisible;
}

void AppController::viewAllowingAutomaticChangesWillAppear(UIViewController*) {
    if (_incorporationPending)
        incorporatePulledTransactionsWhenReady();
}

void AppController::viewAllowingAutomaticChangesDidAppear(UIViewController*) {
    if (_syncURIChangedSinceLastSync && _syncManager && !_syncManager->isSyncingNow())
        synchronizeNow();
}

void AppController::_taskElapsedDateControllerProcessedTasks(NSNotification*) {
    if (shouldApplyAutomaticChanges())
        saveTransactionIfNeeded();
}
