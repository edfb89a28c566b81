// Opening, creating, compacting, closing and deleting the local package. Workers own the database
// behind the background-operation lock (condition 1 while one does); the main thread never waits
// on it, it only reads the condition. The store a worker opens is made on that worker and handed
// to the main thread whole when the open completes: until then only the worker touches it.
#include "app/Classes/AppController.h"

#include <chrono>
#include <thread>

#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/AppPlatformGlue.h"
#include "app/Classes/ProgressController.h"
#include "app/Settings/VornSettingsController.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/XML/TQXMLIdentifier.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMTaskElapsedDateController.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/Foundation/NSURL.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/UIKit/UIKit.h"
#include "platform/UIKit/UILocalNotification.h"
#include "platform/UIKit/UIApplication+BackgroundTasks.h"
#include "sync/Manager/SyncManager.h"
#include "sync/XMLData/XMLDataStore.h"
#include "sync/XMLSync/XMLSynchronizer.h"

namespace {

// Set when an open first completes on the main thread; never cleared.
std::atomic<bool>& databaseReadyFlag() {
    static std::atomic<bool> ready = false;
    return ready;
}

void performOnMainThread(std::function<void()> block) { NSRunLoop::mainRunLoop()->performBlock(std::move(block)); }

}  // namespace

bool AppController::databaseReady() { return databaseReadyFlag().load(std::memory_order_acquire); }

bool AppController::localDataStoreExists() { return _packageExistsAtPath(localDataStorePath()); }

// Whether something lies at the path: a failure to read its attributes counts as "there" unless
// it says the file is missing.
bool AppController::_packageExistsAtPath(NSString* path) {
    Ref<NSError> error;
    if (NSFileManager::defaultManager()->attributesOfItemAtPath_error(path, &error))
        return true;
    if (error && error->code() == NSFileReadNoSuchFileError && error->domain()->isEqualToString(NSCocoaErrorDomain))
        return false;
    NSLog(NS("Unable to read attributes of data store at path '%@', error = %@"), path, toPropertyList(error));
    return true;
}

Ref<NSURL> AppController::dataStoreURL() {
    std::lock_guard guard(_dataStoreURLMutex);
    return _dataStoreURL;
}

void AppController::_setDataStoreURL(NSURL* url) {
    std::lock_guard guard(_dataStoreURLMutex);
    _dataStoreURL = url;
}

bool AppController::_mainThreadCanUseDatabase() {
    // An incorporation's worker owns the database from its start until its end is handled here,
    // also in the moment before the worker has taken the lock: quick entry opened from the bezel
    // then would otherwise make its new action in the context the worker is about to fold into.
    return databaseReady() && _dataStore && !databaseOwnedByWorker();
}

bool AppController::databaseOwnedByWorker() {
    return _incorporationInProgress || _backgroundOperationLock->condition() != 0;
}

bool AppController::listsMayReadModel() {
    AppController* controller = appController();
    return !controller || !controller->databaseOwnedByWorker();
}

// Sync is off and the store counted more transactions than the preference allows.
bool AppController::_shouldAutocompactStore_threshold(XMLDataStore* store, NSString* thresholdKey) {
    NSInteger threshold = TQPreference::preferenceForKey(thresholdKey)->integerValue();
    return store && XMLSyncManager::syncType() == XMLSyncTypeNone &&
           store->transactionCountDuringAttach() > static_cast<NSUInteger>(std::max<NSInteger>(0, threshold));
}

// Taking and giving back the database.

UIBackgroundTaskIdentifier AppController::_beginProcessingDatabaseInBackgroundThread() {
    _backgroundOperationLock->lockWhenCondition(0);
    _backgroundOperationLock->unlockWithCondition(1);
    TQMTaskElapsedDateController::setTimersDisabled(true);
    UIApplication* application = UIApplication::sharedApplication();
    return application ? UIApplication_BackgroundTasks::beginBackgroundTaskWithExpirationHandler(
                             application, AppSharedExpirationHandler())
                       : UIBackgroundTaskInvalid;
}

void AppController::_finishProcessingDatabaseInBackgroundThread(UIBackgroundTaskIdentifier identifier) {
    TQMTaskElapsedDateController::setTimersDisabled(false);
    _backgroundOperationLock->lock();
    _backgroundOperationLock->unlockWithCondition(0);
    // Queued after the lock is given back, so that the main thread finds the database free.
    Ref<AppController> self = this;
    performOnMainThread([self] {
        if (TQMDataStoreCaches* caches = self->caches())
            caches->resetTaskElapsedDateTimers();
        self->_updateListsHeldBackByWorker();
    });
    if (identifier != UIBackgroundTaskInvalid)
        if (UIApplication* application = UIApplication::sharedApplication())
            UIApplication_BackgroundTasks::endBackgroundTask(application, identifier);
}

// Messages and progress of the bezel, from any thread.

void AppController::_setProgressMessage(NSString* message) {
    Ref<AppController> self = this;
    Ref<NSString> text = AppLocalizedString(message);
    performOnMainThread([self, text] {
        if (self->_progressController)
            self->_progressController->setMessage(text);
    });
}

void AppController::xmlDataStorePercentCompleted(double fraction) {
    Ref<AppController> self = this;
    Ref<NSNumber> number = NSNumber::numberWithDouble(fraction);
    performOnMainThread([self, number] { self->_setProgress(number); });
}

void AppController::_setProgress(NSNumber* fraction) {
    if (_progressController)
        _progressController->setProgress(fraction->floatValue());
}

// Opening or creating.

void AppController::createLocalDataStore() {
    Ref<NSString> path = localDataStorePath();
    // Nothing there, or a sync address already clear, is no failure.
    (void)NSFileManager::defaultManager()->removeItemAtPath_error(path, nullptr);
    (void)XMLSyncManager::setSyncURI_error(nullptr, nullptr);
    _backgroundCreateDataStoreFromPath(path);
}

void AppController::_backgroundCreateDataStoreFromPath(NSString* path) {
    Ref<NSString> held = path;
    _detachWorker([this, held] { _openOrCreateDataStoreAtPath(held); });
}

void AppController::_detachWorker(std::function<void()> work) {
    ++_runningWorkers;
    Ref<AppController> self = this;
    std::thread([self, work = std::move(work)] {
        work();
        --self->_runningWorkers;
        // Whoever waits on the main loop for the workers to end looks again.
        NSRunLoop::mainRunLoop()->wakeUp();
    }).detach();
}

void AppController::_openOrCreateDataStoreAtPath(NSString* path) {
    UIBackgroundTaskIdentifier task = _beginProcessingDatabaseInBackgroundThread();
    Ref<XMLDataStore> store = _openOrCreateDataStoreAtPathOwningDatabase(path);
    _finishProcessingDatabaseInBackgroundThread(task);
    // Queued after the database is given back, so that the completion always finds it free.
    if (store) {
        Ref<AppController> self = this;
        performOnMainThread([self, store] { self->_foregroundDataStoreCreationFinished(store); });
    }
}

Ref<XMLDataStore> AppController::_openOrCreateDataStoreAtPathOwningDatabase(NSString* path) {
    bool exists = _packageExistsAtPath(path);
    Ref<NSURL> url = NSURL::fileURLWithPath_isDirectory(path, true);
    Ref<XMLDataStore> store = make<XMLDataStore>();
    _setDataStoreURL(url);
    if (!store->initWithOwner_liveFetchClass(this, nullptr)) {
        NSLog(NS("Unable to create the data store for %@"), path);
        return nullptr;
    }

    if (exists) {
        if (!_incorporationPending)
            _setProgressMessage(NS("Optimizing database"));
        Ref<NSMutableArray> warnings = NSMutableArray::array();
        Ref<NSError> error;
        if (store->attachToExistingFileAtAbsoluteURL_usingExistingCache_status_appendingWarningsToArray_error(
                url, true, this, warnings, &error)) {
            if (warnings->count() > 0)
                NSLog(NS("Warnings attaching to database: %@"), warnings);
            if (_shouldAutocompactStore_threshold(store, AppControllerAutocompactAtLaunchKey)) {
                _setProgressMessage(NS("Compacting database…"));
                if (!XMLSynchronizer::fullyCompactLocalDatabase_isDefaultDocument_configuration_compactHandler_error(
                        url, true, store->xmlConfiguration(), this, nullptr))
                    NSLog(NS("Compacting at launch did not finish; the database stays as it was."));
            }
            store->performPostConnectionUpdates();
            return store;
        }
        NSLog(NS("Failed to attach to database: %@"), toPropertyList(error));
        store->documentClosed();
        store = make<XMLDataStore>();
        if (!store->initWithOwner_liveFetchClass(this, nullptr))
            return nullptr;
        if (!_movePackageAside(path, error))
            return nullptr;
    }

    _fillNewPackage(store, url);
    store->performPostConnectionUpdates();
    return store;
}

bool AppController::_movePackageAside(NSString* path, NSError* attachError) {
    Ref<NSString> asidePath = path->stringByAppendingString(NS("-aside-"))->stringByAppendingString(TQXMLCreateRandomIdentifier());
    NSLog(NS("Moving aside old database from %@ to %@, and will try to create a new one."), path, asidePath);
    Ref<NSError> moveError;
    if (NSFileManager::defaultManager()->moveItemAtPath_toPath_error(path, asidePath, &moveError))
        return true;
    // A package that cannot be moved aside is left where it is: removing it would lose the
    // user's only copy of whatever the attach could not read.
    NSLog(NS("Unable to move database aside: %@"), toPropertyList(moveError));
    NSLog(NS("Leaving the database at %@ as it is; nothing is opened."), path);
    Ref<NSError> shown = attachError;
    performOnMainThread([shown] { AppController::presentError(shown); });
    return false;
}

void AppController::_fillNewPackage(XMLDataStore* store, NSURL* url) {
    _setProgressMessage(NS("Saving document"));
    Ref<NSError> error;
    if (!store->writeEntireContentsToNewWrapperAtAbsoluteURL_exporting_originalContentsURL_error(url, false, nullptr,
                                                                                                &error) ||
        !store->finishedWritingNewDocumentToURL_error(url, &error))
        NSLog(NS("Error writing new document: %@"), toPropertyList(error));

    Ref<NSString> defaultPath = NSBundle::mainBundle()->pathForResource_ofType(NS("Default"), NS("vornx"));
    NSLog(NS("Importing default data from %@..."), defaultPath);
    _setProgressMessage(NS("Importing default projects"));
    Ref<NSMutableArray> warnings = NSMutableArray::array();
    error = nullptr;
    if (!defaultPath)
        NSLog(NS("Unable to import default document: %@"), NS("no default document among the resources"));
    else if (!store->importContentsOfURL_sectionsContainer_sectionsChildIndex_existingSectionSiblings_contextsContainer_contextsChildIndex_existingContextSiblings_appendingWarningsToArray_error(
                 NSURL::fileURLWithPath_isDirectory(defaultPath, true), nullptr, 0, NSArray::array(), nullptr, 0,
                 NSArray::array(), warnings, &error))
        NSLog(NS("Unable to import default document: %@"), toPropertyList(error));
    if (warnings->count() > 0)
        NSLog(NS("Imported default document with warnings:\n%@"), warnings);

    error = nullptr;
    if (!store->saveTransaction(&error)) {
        NSLog(NS("Error saving: %@"), toPropertyList(error));
        store->editingContext()->reset();
    }
}

// Completing an open, on the main thread.

void AppController::_foregroundDataStoreCreationFinished(XMLDataStore* store) {
    // The hand-over: the store, its context and caches become the main thread's.
    _dataStore = store;
    TQMEditingContext* context = store->editingContext();
    context->moveEndOfPassObserverToCurrentRunLoop();
    NSUndoManager* undoManager = undoManagerForStore(store);
    undoManager->removeAllActions();
    context->setUndoManager(undoManager);

    databaseReadyFlag().store(true, std::memory_order_release);
    if (_progressController)
        _progressController->setMessage(AppLocalizedString(NS("Loading database")));
    runPendingEventsInCurrentRunLoop();

    TQMDataStoreCaches* caches = store->caches();
    caches->resetTaskElapsedDateTimers();
    caches->addTaskElapsedDateObserver_selector(
        this, [this](NSNotification* notification) { _taskElapsedDateControllerProcessedTasks(notification); });
    _delegateDataStoreDidOpen();

    Ref<NSError> error;
    if (!_createSyncManagerWithLocalURL_error(dataStoreURL(), &error) && error && !causedByUserCancelling(error))
        NSLog(NS("Error creating sync manager: %@"), toPropertyList(error));

    if (_incorporationPending) {
        _finishedIncorporatingTransactionsSuccessfully(true);
        return;
    }

    if (_progressController) {
        _progressController->setProgress(0.9f);
        _progressController->setAllowQuickEntry(false);
    }
    hideProgressController();

    if (!_quickEntry) {
        _reloadNavigationState();
        _addQuickEntriesToInbox();
    }
    if (_startupObjectLinkURL) {
        Ref<NSURL> link = _startupObjectLinkURL;
        _startupObjectLinkURL = nullptr;
        if (!openURL(link))
            _reloadNavigationState();
    }
    if (_startupLocalNotification) {
        Ref<UILocalNotification> notification = _startupLocalNotification;
        _startupLocalNotification = nullptr;
        _handleLocalNotification(notification);
    }
    if (!_quickEntry)
        _reloadNavigationStateUnlessAListIsShown();
    if (UIApplication* application = UIApplication::sharedApplication())
        application->setApplicationSupportsShakeToEdit(false);
    if (_synchronizeAfterCreatingDataStore) {
        _synchronizeAfterCreatingDataStore = false;
        synchronizeNow();
    }
    if (_checkForRemindersAfterCreatingDataStore)
        checkForReminders();
    _requestRemindersAccessIfEnabled();
    _checkForRemindersAfterCreatingDataStore = true;

    if (_launchBackgroundTaskIdenfitier != UIBackgroundTaskInvalid) {
        if (UIApplication* application = UIApplication::sharedApplication())
            UIApplication_BackgroundTasks::endBackgroundTask(application, _launchBackgroundTaskIdenfitier);
        _launchBackgroundTaskIdenfitier = UIBackgroundTaskInvalid;
    }
}

// Closing, deleting, resetting.

void AppController::_closeDataStore() {
    _saveNavigationState();
    if (_syncManager) {
        _syncManager->invalidate();
        _syncManager = nullptr;
    }
    if (_dataStore) {
        _dataStore->caches()->removeTaskElapsedDateObserver(this);
        _delegateDataStoreWillClose();
        _dataStore->documentClosed();
        _dataStore = nullptr;
    }
    _setDataStoreURL(nullptr);
    _resetViewControllersWithPlaceholders();
}

void AppController::deleteLocalDataStore() {
    _closeDataStore();
    if (UIApplication* application = UIApplication::sharedApplication())
        application->setApplicationIconBadgeNumber(0);
    _removeSavedNavigationState();
    (void)NSFileManager::defaultManager()->removeItemAtPath_error(localDataStorePath(), nullptr);
    (void)XMLSyncManager::setSyncURI_error(nullptr, nullptr);
    _delegateDataStoreWasRemoved();
}

void AppController::resetLocalDataStore() {
    resetKeychain();
    deleteLocalDataStore();
    _reallyDidFinishLaunching();
}

// Compaction on demand.

// The saved actions, which size the compaction's progress.
NSUInteger AppController::_actionCount() { return VornSettingsController::actionCount(); }

void AppController::compactDatabase() {
    if (XMLSyncManager::syncType() != XMLSyncTypeNone || !_dataStore)
        return;
    showProgressController();
    if (_progressController) {
        _progressController->setProgress(0);
        _progressController->setMessage(AppLocalizedString(NS("Compacting database…")));
        _progressController->showFakeProgressToPercentage_expectedDuration(
            0.95f, std::max(5.0, static_cast<double>(_actionCount()) * 0.02));
    }
    Ref<NSURL> url = dataStoreURL();
    Ref<XMLConfiguration> configuration = _dataStore->xmlConfiguration();
    _detachWorker([this, url, configuration] { _backgroundCompactDatabase(url, configuration); });
}

void AppController::_backgroundCompactDatabase(NSURL* url, XMLConfiguration* configuration) {
    UIBackgroundTaskIdentifier task = _beginProcessingDatabaseInBackgroundThread();
    auto floor = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    Ref<NSError> error;
    bool compacted = XMLSynchronizer::fullyCompactLocalDatabase_isDefaultDocument_configuration_compactHandler_error(
        url, true, configuration, this, &error);
    std::this_thread::sleep_until(floor);
    Ref<NSError> failure = compacted ? nullptr : error;
    Ref<AppController> self = this;
    performOnMainThread([self, failure] { self->_backgroundCompactTerminatedWithError(failure); });
    _finishProcessingDatabaseInBackgroundThread(task);
}

void AppController::_backgroundCompactTerminatedWithError(NSError* error) {
    hideProgressController();
    NSNotificationCenter::defaultCenter()->postNotificationName_object(AppControllerDidCompactNotification, this);
    if (error)
        presentError(error);
}

void AppController::synchronizerCompactedTransactionsUsingDictionary(NSDictionary* replacements) {
    if (!_dataStore)
        return;
    // Held here: a range over the dereferenced temporary would outlive the keys it iterates.
    Ref<NSArray> newRoots = replacements->allKeys();
    for (const id& key : *newRoots) {
        NSString* newRoot = cast<NSString>(key.get());
        Ref<NSError> error;
        if (!_dataStore->synchronizerCompactedTransactionsNamed_intoTransactionNamed_error(
                cast<NSArray>(replacements->objectForKey(newRoot)), newRoot, &error)) {
            presentError(error);
            return;
        }
    }
}

// The store owner's questions.

bool AppController::isDefaultDataStore(TQMDataStore*) { return true; }
Ref<NSURL> AppController::urlForDataStore(TQMDataStore*) { return dataStoreURL(); }
Ref<NSDictionary> AppController::dataStore_fileAttributesToWriteToURL_exporting_originalContentsURL_error(
    TQMDataStore*, NSURL*, bool, NSURL*, Ref<NSError>*) {
    return NSDictionary::dictionary();
}
void AppController::dataStoreDidConnect(TQMDataStore*) {}
void AppController::dataStore_startingLongOperation_automaticallyEnds(TQMDataStore*, NSString*, bool) {}
void AppController::dataStoreFinishedLongOperation(TQMDataStore*) {}
