// Opening, creating, compacting, closing and deleting the local package. Workers own the database
// behind the background-operation lock (condition 1 while one does); the main thread never waits
// on it, it only reads the condition. The store a worker opens is made on that worker and handed
// to the main thread whole when the open completes: until then only the worker touches it.
#include "app/Classes/AppController.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/AppPlatformGlue.h"
#include "app/Classes/ProgressController.h"
#include "app/Settings/VornSettingsController.h"
#include "foundation/Base/KZError.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/XML/TQXMLIdentifier.h"
#include "object-database/VYVErrors.h"
#include "model/TQMDataStoreCaches.h"
#include "model/TQMEditingContext.h"
#include "model/TQMTaskElapsedDateController.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSPathUtilities.h"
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
#include "ui-toolkit/Alerts/YJIAlert.h"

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
    // A log with an unreadable part is left as it is until the user has chosen what to do.
    return store && !store->unreadableTransactions() && XMLSyncManager::syncType() == XMLSyncTypeNone &&
           store->transactionCountDuringAttach() > static_cast<NSUInteger>(std::max<NSInteger>(0, threshold));
}

// Conditions of the machine rather than of the user's data: a full disk, a permission refused, a
// folder that can only be read. An open or a save that one of them stops leaves the data where
// it is and tells the user what to fix; only a package whose contents are damaged is moved aside.

namespace {

enum class MachineCondition { none, diskFull, permissionDenied, readOnly };

NSError* underlyingErrorOf(NSError* error) {
    NSDictionary* userInfo = error->userInfo();
    return userInfo ? cast<NSError>(userInfo->objectForKey(NSUnderlyingErrorKey)) : nullptr;
}

MachineCondition conditionOfSystemError(NSInteger code) {
    switch (code) {
        case ENOSPC:
        case EDQUOT: return MachineCondition::diskFull;
        case EACCES:
        case EPERM: return MachineCondition::permissionDenied;
        case EROFS: return MachineCondition::readOnly;
        default: return MachineCondition::none;
    }
}

// The database's own word, for failures that did not keep what the system said.
MachineCondition conditionOfSQLiteError(NSInteger code) {
    switch (code & 0xff) {
        case SQLITE_FULL: return MachineCondition::diskFull;
        case SQLITE_PERM: return MachineCondition::permissionDenied;
        case SQLITE_READONLY: return MachineCondition::readOnly;
        default: return MachineCondition::none;
    }
}

MachineCondition machineConditionOfError(NSError* error) {
    for (NSError* each = error; each; each = underlyingErrorOf(each))
        if (each->domain()->isEqualToString(NSPOSIXErrorDomain))
            if (MachineCondition condition = conditionOfSystemError(each->code());
                condition != MachineCondition::none)
                return condition;
    for (NSError* each = error; each; each = underlyingErrorOf(each))
        if (each->domain()->isEqualToString(VYVSQLiteErrorDomain))
            if (MachineCondition condition = conditionOfSQLiteError(each->code());
                condition != MachineCondition::none)
                return condition;
    return MachineCondition::none;
}

}  // namespace

Ref<NSError> AppController::_errorNamingMachineCondition(NSError* error, NSString* title) {
    MachineCondition condition = machineConditionOfError(error);
    if (condition == MachineCondition::none)
        return nullptr;
    NSString* path = nullptr;
    for (NSError* each = error; each && !path; each = underlyingErrorOf(each))
        if (NSDictionary* userInfo = each->userInfo())
            path = cast<NSString>(userInfo->objectForKey(NSFilePathErrorKey));
    Ref<NSString> message;
    switch (condition) {
        case MachineCondition::diskFull:
            message = AppLocalizedString(NS("The disk is full. Free some space on it and try again."));
            break;
        case MachineCondition::permissionDenied:
            message = path ? NSString::stringWithFormat(
                                 AppLocalizedString(NS("Vornix is not allowed to use \"%@\". Check the permissions of "
                                                       "that file and of the folders above it, then try again.")),
                                 path)
                           : AppLocalizedString(NS("Vornix is not allowed to use a file it needs. Check the permissions "
                                                   "of its folders, then try again."));
            break;
        case MachineCondition::readOnly:
            message = path ? NSString::stringWithFormat(
                                 AppLocalizedString(NS("\"%@\" is on a disk that can only be read. Make it writable, "
                                                       "then try again.")),
                                 path)
                           : AppLocalizedString(NS("A folder Vornix writes to is on a disk that can only be read. Make "
                                                   "it writable, then try again."));
            break;
        case MachineCondition::none: break;
    }
    Ref<NSError> shown = error;
    KZFillError(&shown, error->domain(), error->code(),
                {{NSLocalizedDescriptionKey, title}, {NSLocalizedRecoverySuggestionErrorKey, message}});
    return shown;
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
        self->_resumeWorkHeldBackByWorker();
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
    Ref<NSError> movedAside;
    Ref<XMLDataStore> store = _openOrCreateDataStoreAtPathOwningDatabase(path, &movedAside);
    _finishProcessingDatabaseInBackgroundThread(task);
    // Queued after the database is given back, so that the completion always finds it free.
    if (store) {
        Ref<AppController> self = this;
        performOnMainThread([self, store] { self->_foregroundDataStoreCreationFinished(store); });
    }
    if (movedAside)
        performOnMainThread([movedAside] { AppController::presentError(movedAside); });
}

Ref<XMLDataStore> AppController::_openOrCreateDataStoreAtPathOwningDatabase(NSString* path,
                                                                           Ref<NSError>* outMovedAside) {
    bool exists = _packageExistsAtPath(path);
    Ref<NSString> unfinishedMarker = _unfinishedPackageMarkerPath(path);
    // A package folder with nothing in it holds nothing of the user's either: its making was cut
    // short before even the marker was written.
    Ref<NSArray> contents = NSFileManager::defaultManager()->contentsOfDirectoryAtPath_error(path, nullptr);
    bool unfinished = NSFileManager::defaultManager()->attributesOfItemAtPath_error(unfinishedMarker, nullptr) != nullptr ||
                      (contents && contents->count() == 0);
    Ref<NSURL> url = NSURL::fileURLWithPath_isDirectory(path, true);
    Ref<XMLDataStore> store = make<XMLDataStore>();
    _setDataStoreURL(url);
    if (!store->initWithOwner_liveFetchClass(this, nullptr)) {
        _storeCouldNotBeCreated(path);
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
            if (unfinished)
                _finishNewPackage(store, unfinishedMarker);
            if (_shouldAutocompactStore_threshold(store, AppControllerAutocompactAtLaunchKey)) {
                _setProgressMessage(NS("Compacting database…"));
                _storeCompactedAtLaunch = store;
                if (!XMLSynchronizer::fullyCompactLocalDatabase_isDefaultDocument_configuration_compactHandler_error(
                        url, true, store->xmlConfiguration(), this, nullptr))
                    NSLog(NS("Compacting at launch did not finish; the database stays as it was."));
                _storeCompactedAtLaunch = nullptr;
            }
            store->performPostConnectionUpdates();
            return store;
        }
        NSLog(NS("Failed to attach to database: %@"), toPropertyList(error));
        store->documentClosed();
        // A full disk, a permission or a read-only folder says nothing about the package: it
        // stays where it is, and the user learns what stopped the open.
        if (Ref<NSError> condition =
                _errorNamingMachineCondition(error, AppLocalizedString(NS("Unable to open the database.")))) {
            NSLog(NS("Leaving the database at %@ where it is: the machine stopped the open, not its contents."), path);
            performOnMainThread([condition] { AppController::presentError(condition); });
            return nullptr;
        }
        store = make<XMLDataStore>();
        if (!store->initWithOwner_liveFetchClass(this, nullptr)) {
            _storeCouldNotBeCreated(path);
            return nullptr;
        }
        if (unfinished) {
            // What a first creation that was cut short left holds nothing of the user's.
            NSLog(NS("Removing the unfinished new database at %@ to make it again."), path);
            Ref<NSError> removeError;
            if (!NSFileManager::defaultManager()->removeItemAtPath_error(path, &removeError)) {
                NSLog(NS("Unable to remove database from %@: %@"), path, toPropertyList(removeError));
                performOnMainThread([error] { AppController::presentError(error); });
                return nullptr;
            }
        } else {
            Ref<NSString> asidePath = _movePackageAside(path, error);
            if (!asidePath)
                return nullptr;
            *outMovedAside = error;
            KZFillError(outMovedAside, error->domain(), error->code(),
                        {{NSLocalizedDescriptionKey, AppLocalizedString(NS("Your database could not be read."))},
                         {NSLocalizedRecoverySuggestionErrorKey,
                          NSString::stringWithFormat(AppLocalizedString(NS("It was moved to \"%@\", and a new database "
                                                                           "took its place.")),
                                                     asidePath.get())}});
        }
    }

    if (!_fillNewPackage(store, url, unfinishedMarker)) {
        store->documentClosed();
        return nullptr;
    }
    store->performPostConnectionUpdates();
    return store;
}

// Nothing is opened, and the bezel stays over the placeholders: the alert says why.
void AppController::_storeCouldNotBeCreated(NSString* path) {
    Ref<NSString> reason = NSString::stringWithFormat(NS("Unable to create the data store for %@"), path);
    NSLogString(reason);
    Ref<NSError> error = NSError::errorWithDomain_code_userInfo(
        NSCocoaErrorDomain, NSFileReadUnknownError,
        NSDictionary::dictionaryWithPairs({{NSLocalizedDescriptionKey, reason}, {NSFilePathErrorKey, path}}));
    performOnMainThread([error] { AppController::presentError(error); });
}

Ref<NSString> AppController::_movePackageAside(NSString* path, NSError* attachError) {
    Ref<NSString> asidePath = path->stringByAppendingString(NS("-aside-"))->stringByAppendingString(TQXMLCreateRandomIdentifier());
    NSLog(NS("Moving aside old database from %@ to %@, and will try to create a new one."), path, asidePath);
    Ref<NSError> moveError;
    if (NSFileManager::defaultManager()->moveItemAtPath_toPath_error(path, asidePath, &moveError))
        return asidePath;
    // A package that cannot be moved aside is left where it is: removing it would lose the
    // user's only copy of whatever the attach could not read.
    NSLog(NS("Unable to move database aside: %@"), toPropertyList(moveError));
    NSLog(NS("Leaving the database at %@ as it is; nothing is opened."), path);
    Ref<NSError> shown = attachError;
    performOnMainThread([shown] { AppController::presentError(shown); });
    return nullptr;
}

// A package being made is marked unfinished, beside it, from before its folder exists until the
// default document is saved into it: a launch that finds the mark finishes what was cut short
// instead of opening an empty database for good.
Ref<NSString> AppController::_unfinishedPackageMarkerPath(NSString* path) {
    return path->stringByAppendingString(NS(".unfinished"));
}

bool AppController::_fillNewPackage(XMLDataStore* store, NSURL* url, NSString* unfinishedMarker) {
    _setProgressMessage(NS("Saving document"));
    Ref<NSError> error;
    bool written =
        NSFileManager::defaultManager()->createDirectoryAtPath_withIntermediateDirectories_attributes_error(
            stringByDeletingLastPathComponent(unfinishedMarker), true, nullptr, &error) &&
        NSData::data()->writeToFile_options_error(unfinishedMarker, NSDataWritingAtomic, &error) &&
        store->writeEntireContentsToNewWrapperAtAbsoluteURL_exporting_originalContentsURL_error(url, false, nullptr,
                                                                                               &error) &&
        store->finishedWritingNewDocumentToURL_error(url, &error);
    if (!written) {
        // Without its package the store holds nothing that could be saved: nothing is opened,
        // and the user learns why.
        NSLog(NS("Error writing new document: %@"), toPropertyList(error));
        NSFileManager* files = NSFileManager::defaultManager();
        (void)files->removeItemAtPath_error(url->path(), nullptr);
        (void)files->removeItemAtPath_error(unfinishedMarker, nullptr);
        Ref<NSError> shown = _errorNamingMachineCondition(error, AppLocalizedString(NS("Unable to create the database.")));
        if (!shown)
            shown = error;
        performOnMainThread([shown] { AppController::presentError(shown); });
        return false;
    }
    _finishNewPackage(store, unfinishedMarker);
    return true;
}

// Fills a package that holds only its empty root with the default document; one that holds more
// was filled before the mark could go.
void AppController::_finishNewPackage(XMLDataStore* store, NSString* unfinishedMarker) {
    if (store->transactionCountDuringAttach() <= 1 && !_importDefaultDocument(store))
        return;
    Ref<NSError> error;
    if (!NSFileManager::defaultManager()->removeItemAtPath_error(unfinishedMarker, &error))
        NSLog(NS("Unable to remove \"%@\": %@"), unfinishedMarker, toPropertyList(error));
}

bool AppController::_importDefaultDocument(XMLDataStore* store) {
    Ref<NSString> defaultPath = NSBundle::mainBundle()->pathForResource_ofType(NS("Default"), NS("vornx"));
    NSLog(NS("Importing default data from %@..."), defaultPath);
    _setProgressMessage(NS("Importing default projects"));
    Ref<NSMutableArray> warnings = NSMutableArray::array();
    Ref<NSError> error;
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
        if (Ref<NSError> shown =
                _errorNamingMachineCondition(error, AppLocalizedString(NS("Unable to create the database."))))
            performOnMainThread([shown] { AppController::presentError(shown); });
        return false;
    }
    return true;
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

    if (store->unreadableTransactions())
        _showUnreadableTransactionsAlert();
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

// The log goes on past a missing file. Writing after what can be read would leave the rest a
// dead branch for good, while sync may still bring the file back: the user chooses, and until
// then the store saves nothing.
void AppController::_showUnreadableTransactionsAlert() {
    Ref<XMLDataStore> store = _dataStore;
    Ref<YJIAlert> alert = make<YJIAlert>(
        AppLocalizedString(NS("Some of your database cannot be read.")).get(),
        NSString::stringWithFormat(
            AppLocalizedString(NS("Changes were recorded after a file that is missing, so they are not shown (%u of "
                                  "the database's files cannot be read). Sync may bring that file back. Until it does, "
                                  "or until you go on without those changes, nothing you change can be saved.")),
            store->unreadableTransactions()->count())
            .get(),
        AppLocalizedString(NS("Wait")).get(), [] {});
    alert->addButtonWithTitle_action(AppLocalizedString(NS("Go On Without Them")).get(),
                                     [store] { store->setWritesPastUnreadableTransactions(true); });
    alert->show();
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
    // At launch the compacted store is not yet the open one; its cache must still learn the new
    // roots, or it keeps naming the zips that the compaction then removes.
    XMLDataStore* store = _storeCompactedAtLaunch ? _storeCompactedAtLaunch.get() : _dataStore.get();
    if (!store)
        return;
    // Held here: a range over the dereferenced temporary would outlive the keys it iterates.
    Ref<NSArray> newRoots = replacements->allKeys();
    for (const id& key : *newRoots) {
        NSString* newRoot = cast<NSString>(key.get());
        Ref<NSError> error;
        if (!store->synchronizerCompactedTransactionsNamed_intoTransactionNamed_error(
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
