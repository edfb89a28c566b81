// The application's life as the delegate sees it (background, foreground, active, terminating),
// the icon's badge, local notifications, the progress bezel for the whole application, and quick
// entry or the new-action editor depending on whether the database is usable.
#include "app/Classes/AppController.h"

#include "app/Classes/Editors/Action/ActionEditor.h"
#include "app/Classes/AppScreenAnswers.h"
#include "app/Classes/Editors/ItemEditor.h"
#include "app/Classes/ProgressController.h"
#include "app/Classes/QuickEntryEditor.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Classes/VornSplitViewController.h"
#include "foundation/Preferences/TQPreference.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMLiveFetch.h"
#include "model/TQMModelKeys.h"
#include "model/TQMObject+Names.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UILocalNotification.h"
#include "platform/UIKit/UIKit.h"
#include "sync/Manager/SyncManager.h"
#include "sync/XMLData/XMLDataStore.h"

namespace {

// Built on the first call and never freed, so the returned reference stays good for as long as the
// program runs. itemEditorDidDismissNotification passes it to the delayed call that tries the
// hiding again.
const Selector& hideProgressControllerSelector() {
    static const Selector* const selector =
        new Selector("hideProgressController", &AppController::hideProgressController);
    return *selector;
}

}  // namespace

// The platform's callbacks.

void AppController::_observeLifecycleNotifications() {
    // The null object in each registration takes the notification from any sender. The dismissal
    // of an editor that has another delegate is therefore noticed here too, which the delegate
    // call itemEditorDidDismiss would miss.
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { keyboardDidHide(notification); }, UIKeyboardDidHideNotification,
        nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { keyboardDidShow(notification); }, UIKeyboardDidShowNotification,
        nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification* notification) { itemEditorDidDismissNotification(notification); },
        ItemEditorDidDismissNotification, nullptr);
}

void AppController::applicationDidEnterBackground(UIApplication* application) {
    AppController_Common::applicationDidEnterBackground(application);
    _startupURL = nullptr;
    // Editing ends before the save so that whatever ending it writes to the model is part of the
    // saved transaction. The badge is counted after both, and so from the final state.
    endEditingInCurrentView();
    saveTransactionIfNeeded();
    _updateAppBadgeCount();
    _saveNavigationState();
}

void AppController::applicationWillEnterForeground(UIApplication* application) {
    AppController_Common::applicationWillEnterForeground(application);
    // Set before the test below, so that the need for a refresh stays on record when a running
    // sync or an open password prompt puts it off. With no sync manager at all the refresh goes
    // ahead at once.
    _needsToRefreshSyncManager = true;
    if (!_syncManager || (!_syncManager->isSyncingNow() && !_syncManager->isDisplayingPasswordPrompt()))
        _refreshSyncManager();
}

void AppController::applicationDidBecomeActive(UIApplication*) {
    if (dataStoreURL() && _dataStore && _dataStore->editingContext())
        _scheduleDueTaskNotifications();
}

void AppController::applicationWillResignActive(UIApplication*) {
    if (_shouldAutocompactStore_threshold(_dataStore, AppControllerAutocompactWhenIdleKey))
        compactDatabase();
    // Asked only after the compaction above, so the answer describes the database as compacting
    // left it.
    if (_mainThreadCanUseDatabase())
        _scheduleDueSoonNotificationsForInactiveApplication();
}

void AppController::applicationWillTerminate(UIApplication*) {
    // The same order as on entering the background: end editing, save, then count the badge. The
    // due notifications are scheduled after the save as well.
    endEditingInCurrentView();
    saveTransactionIfNeeded();
    _updateAppBadgeCount();
    _scheduleDueTaskNotifications();
    _saveNavigationState();
}

void AppController::application_didReceiveLocalNotification(UIApplication*, UILocalNotification* notification) {
    _handleLocalNotification(notification);
}

// The badge.

NSInteger AppController::_badgeCount() {
    // Zero is also the answer for an unusable database, and a badge number of zero takes the badge
    // off the icon.
    if (!_mainThreadCanUseDatabase())
        return 0;
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    bool overdue = defaults->boolForKey(AppControllerBadgeCountsOverdueKey);
    bool dueSoon = defaults->boolForKey(AppControllerBadgeCountsDueSoonKey);
    bool flagged = defaults->boolForKey(AppControllerBadgeCountsFlaggedKey);
    if (!overdue && !dueSoon && !flagged)
        return 0;
    // Edits not yet processed are taken in first, so that the fetches below are read after them.
    _dataStore->editingContext()->processPendingChanges();
    TQMDataStoreCaches* caches = _dataStore->caches();
    // A set, because one task can be in several of the fetches and must count once. With A and B
    // overdue and B and C flagged, the badge shows 3, not 4.
    Ref<NSMutableSet> counted = NSMutableSet::set();
    if (overdue)
        counted->unionSet(caches->overdueTaskFetch()->objects());
    if (dueSoon)
        counted->unionSet(caches->dueSoonTaskFetch()->objects());
    if (flagged)
        counted->unionSet(caches->flaggedTaskFetch()->objects());
    return static_cast<NSInteger>(counted->count());
}

void AppController::_updateAppBadgeCount() {
    if (UIApplication* application = UIApplication::sharedApplication())
        application->setApplicationIconBadgeNumber(_badgeCount());
}

// Local notifications.

void AppController::_scheduleDueTaskNotifications() {
    if (_mainThreadCanUseDatabase())
        _scheduleDueSoonNotificationsForCurrentApplicationState();
}

void AppController::_handleLocalNotification(UILocalNotification* notification) {
    // With no database yet, a null notification leaves an earlier kept one in place.
    if (!_dataStore) {
        // Handled when the open completes, as one the application was launched with.
        if (notification)
            _startupLocalNotification = notification;
        return;
    }
    NSDictionary* info = notification ? notification->userInfo() : nullptr;
    NSString* contextIdentifier =
        info ? cast<NSString>(info->objectForKey(AppControllerRegionTransitionContextIdentifierKey)) : nullptr;
    // A missing user info, or an entry that is not a string, also ends here and is treated as a
    // due-soon notification.
    if (!contextIdentifier) {
        _handleDueSoonLocalNotification(notification);
        return;
    }
    Ref<VYVObject> context = lookupObjectWithPersistentIdentifier_entityName_inContext_error(
        contextIdentifier, TQMContextEntityName, _dataStore->editingContext(), nullptr);
    // The context may have gone since the notification was scheduled; then the lookup gives null
    // and no map is shown.
    if (context)
        displayMapControllerAndSelectPinForContext(context);
}

// The bezel.

void AppController::showProgressController() {
    if (!_progressController)
        return;
    UIView* container = _splitViewController ? _splitViewController->view() : static_cast<UIView*>(_window.get());
    _dismissSidebarPopover();
    _progressController->setProgressContainerView(container);
    _progressController->showProgress(true);
    // The run loop gets a turn before returning, so the bezel can appear before the caller starts
    // work that holds the main thread.
    runPendingEventsInCurrentRunLoop();
}

void AppController::hideProgressController() {
    // Raised before the test, so that a request refused for a pending incorporation or an open
    // quick entry is remembered. itemEditorDidDismissNotification sees the flag and asks again; it
    // is lowered only once the hiding has gone through.
    _hideProgressPending = true;
    if (_incorporationPending || _quickEntry)
        return;
    if (_progressController)
        _progressController->hideProgress(true);
    _hideProgressPending = false;
}

// Quick entry and the new-action editor.

bool AppController::canShowQuickEntry() { return !ItemEditor::currentItemEditor(); }

void AppController::showQuickEntry() { showQuickEntry(false); }

void AppController::showQuickEntry(bool fromOutline) {
    // A usable database gets a real inbox action and the full editor for it. Otherwise the
    // quick-entry editor takes the text, and quickEntryDidClose moves the entries to the inbox if
    // the database is usable by then.
    if (_mainThreadCanUseDatabase()) {
        Ref<TQMTask> action = TQMTask::createInboxInEditingContext(_dataStore->editingContext());
        if (fromOutline)
            _presetNewActionFromCurrentOutline(action);
        // Held in a member while the editor is up; itemEditorDidDismiss lets go of it.
        _actionEditor = ActionEditor::actionEditorForNewInboxTask(action.get());
        _actionEditor->setDelegate(this);
        _actionEditor->presentEditorAnimated(true);
        return;
    }
    if (!_quickEntry) {
        _quickEntry = QuickEntryEditor::quickEntryEditor();
        _quickEntry->setDelegate(this);
    }
    if (_quickEntry->isEditorVisible())
        return;
    _quickEntry->presentEditorAnimated(true);
}

void AppController::quickEntryWillClose(QuickEntryEditor*) {
    // Released at the end of the event: the editor is still closing.
    Ref<QuickEntryEditor> closing = _quickEntry;
    // Cleared right away, so that hideProgressController is no longer held back and the next
    // showQuickEntry makes a fresh editor.
    _quickEntry = nullptr;
    // The block is empty on purpose: its captured reference keeps the editor alive until the run
    // loop runs it. itemEditorDidDismiss depends on this, as it still passes the editor to
    // quickEntryDidClose after the member is cleared.
    NSRunLoop::currentRunLoop()->performBlock([closing] {});
}

void AppController::quickEntryDidClose(QuickEntryEditor*) {
    // Without a usable database nothing is moved, and the entries stay parked.
    if (!_mainThreadCanUseDatabase())
        return;
    _addQuickEntriesToInbox();
    _reloadNavigationState();
}

// Quick entry tells of its closing as the other editors do.
void AppController::itemEditorDidDismiss(ItemEditor* editor) {
    // The identity test is what makes the downcast below valid. The dismissal of another editor
    // goes past this block and releases the action editor.
    if (_quickEntry && editor == _quickEntry.get()) {
        quickEntryWillClose(_quickEntry);
        quickEntryDidClose(static_cast<QuickEntryEditor*>(editor));
        return;
    }
    _actionEditor = nullptr;
}

void AppController::itemEditorDidDismissNotification(NSNotification*) {
    // A delay of zero runs the call on a later turn of the run loop, after the current dismissal
    // has unwound. hideProgressController then tests its conditions afresh.
    if (_hideProgressPending)
        performSelector_withObject_afterDelay(this, hideProgressControllerSelector(), nullptr, 0);
    if (_contentViewController)
        if (UIViewController* top = _contentViewController->topViewController())
            if (AppScreenAllowsAutomaticChanges(top, false) && _incorporationPending)
                incorporatePulledTransactionsWhenReady();
}

void AppController::keyboardDidShow(NSNotification*) { setKeyboardVisible(true); }

void AppController::keyboardDidHide(NSNotification*) {
    // The state is updated before the retry, so that incorporation does not still find the
    // keyboard marked as visible.
    setKeyboardVisible(false);
    if (_incorporationPending)
        incorporatePulledTransactionsWhenReady();
}

void AppController::_incorporateReminders() {
    // Leaving here keeps the pending mark, so a later call can still do the work.
    if (!shouldApplyAutomaticChanges())
        return;
    _clearIncorporateRemindersPending();
    _setNeedsUpdate();
}
