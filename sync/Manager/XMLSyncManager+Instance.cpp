// The manager of one open database: its creation and end, starting a sync and the reports of a
// running one.
#include "foundation/Base/KZError.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/KeyValueCoding.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSTimer.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/UIKit/UIApplicationNotificationNames.h"
#include "platform/UIKit/UIDevice.h"
#include "foundation/Bindings/TQBinding.h"
#include "sync/Bonjour/XMLSyncServiceBrowser.h"
#include "sync/Bonjour/XMLSyncServiceRegistration.h"
#include "sync/Manager/XMLSyncManager.h"
#include "sync/XMLData/XMLTransactionGraph.h"
#include "sync/XMLSync/XMLSyncClient.h"
#include "sync/XMLSync/XMLSyncErrors.h"

// The keys by which observers and bindings reach the manager. The peer identifiers have a setter
// because the binding made in setupLocalSync_error writes through it.
VORN_PROPERTIES(XMLSyncManager, VORN_READONLY_PROPERTY(isSyncing, &XMLSyncManager::isSyncing),
                VORN_READONLY_PROPERTY(percentComplete, &XMLSyncManager::percentComplete),
                VORN_READONLY_PROPERTY(progressIndeterminate, &XMLSyncManager::progressIndeterminate),
                VORN_READONLY_PROPERTY(displayOperation, &XMLSyncManager::displayOperation),
                VORN_READONLY_PROPERTY(nextQueuedSyncDate, &XMLSyncManager::nextQueuedSyncDate),
                VORN_PROPERTY(peerSynchronizedIdentifiers, &XMLSyncManager::peerSynchronizedIdentifiers,
                              &XMLSyncManager::setPeerSynchronizedIdentifiers))

namespace {

constexpr NSInteger syncInProgressErrorCode = 17;

Ref<NSURL> withTrailingSlash(NSURL* url) {
    if (!url)
        return nullptr;
    NSString* text = url->absoluteString();
    return text->hasSuffix(NS("/")) ? Ref<NSURL>(url)
                                    : NSURL::URLWithString(NSString::stringWithFormat(NS("%@/"), text));
}

void resetPreferences(std::initializer_list<NSString*> keys) {
    for (NSString* key : keys)
        TQPreference::preferenceForKey(key)->restoreDefaultValue();
}

// Announces a change of the key around the change.
template <class Change>
void announce(NSObject* object, NSString* key, Change change) {
    // The will-call has to come before the change, because observers may read the old value then.
    // The change runs before this returns, so callers can let their lambdas capture locals by
    // reference.
    object->willChangeValueForKey(key);
    change();
    object->didChangeValueForKey(key);
}

}  // namespace

XMLSyncManager::XMLSyncManager() = default;

XMLSyncManager::~XMLSyncManager() { invalidate(); }

uint16_t XMLSyncManager::serverPort() { KZRaiseAbstract(classObject(), "serverPort"); }

// Reads the location from the preference and passes it to the other initializer. A missing or
// empty preference fails with the user-cancelled code, which by Cocoa convention is not shown as
// an error; text that makes no URL gets a configuration error that quotes it.
bool XMLSyncManager::initWithLocalDatabaseURL_configuration_error(NSURL* localDatabaseURL,
                                                                  XMLConfiguration* configuration,
                                                                  Ref<NSError>* outError) {
    Ref<NSString> text = remoteDatabaseURIPreference() ? TQPreference::preferenceForKey(remoteDatabaseURIPreference())->stringValue()
                                                       : nullptr;
    if (!text || !text->length()) {
        KZFillError(outError, NSCocoaErrorDomain, NSUserCancelledError, {});
        return false;
    }
    Ref<NSURL> uri = NSURL::URLWithString(text);
    if (!uri) {
        XMLDataFillError(outError, XMLSyncManagerConfigurationErrorCode, NS("Cannot configure synchronization."),
                         NSString::stringWithFormat(
                             XMLDataLocalizedString(NS("Unable to create remote database URI from string \"%@\".")), text));
        return false;
    }
    return initWithLocalDatabaseURL_remoteDatabaseURI_configuration_error(localDatabaseURL, uri, configuration, outError);
}

// Loads the saved client state before the local setup, which publishes the tails found in that
// state. On false the manager has already been invalidated and outError comes from the setup.
bool XMLSyncManager::initWithLocalDatabaseURL_remoteDatabaseURI_configuration_error(NSURL* localDatabaseURL,
                                                                                   NSURL* remoteDatabaseURI,
                                                                                   XMLConfiguration* configuration,
                                                                                   Ref<NSError>* outError) {
    _localDatabaseURL = withTrailingSlash(localDatabaseURL);
    _remoteDatabaseURI = withTrailingSlash(remoteDatabaseURI);
    TQPreference* statePreference = TQPreference::preferenceForKey(XMLSyncLastSyncClientStatePreference);
    Ref<NSDictionary> state = statePreference->hasNonDefaultValue() ? statePreference->dictionaryValue() : nullptr;
    // A state saved for another host must not be continued here. The identifier, date and error
    // preferences belong to the same past, so they are reset together with it and written out at
    // once.
    if (state && !XMLSyncClientHostIdentifierMatches(state)) {
        NSLog(NS("Clearing sync client due to preference being for a different host.  Old client state: %@"), state);
        state = nullptr;
        resetPreferences({XMLSyncLastSyncClientStatePreference, XMLSyncClientIdentifierPreferenceKey,
                          XMLSyncLastSyncDatePreference, XMLSyncLastSyncErrorPreference});
        NSUserDefaults::standardUserDefaults()->synchronize();
    }
    _lastClientState = state;
    auto* identifier = state ? cast<NSString>(state->objectForKey(XMLSyncClientIdentifierKey)) : nullptr;
    // Brings the identifier preference back from the saved state when it is at its default; a
    // value already set there wins.
    if (identifier && identifier->length() && !XMLSyncClientIdentifierPreference()->hasNonDefaultValue())
        XMLSyncClientIdentifierPreference()->setStringValue(identifier);
    _configuration = configuration;
    _resetSyncEvent();
    // The closure holds a bare this, so the observer must be removed before the manager goes away.
    // The flag tells invalidate that there is one to remove.
    NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
        this, [this](NSNotification* note) { _applicationDidEnterBackground(note); },
        UIApplicationDidEnterBackgroundNotification, nullptr);
    _observingBackground = true;
    // Comes last because it needs the location and the client state set above. If it fails,
    // invalidate takes back the observer and whatever part of the setup was already made.
    if (!setupLocalSync_error(outError)) {
        invalidate();
        return false;
    }
    return true;
}

// Does nothing while a synchronizer is current, so a caller that wants the manager torn down must
// let the run end first. Calling it again is harmless, since the parts already released are null
// and are skipped.
void XMLSyncManager::invalidate() {
    if (_currentSynchronizer)
        return;
    if (_observingBackground) {
        NSNotificationCenter::defaultCenter()->removeObserver(this);
        _observingBackground = false;
    }
    _cancelSyncEvent();
    if (_serviceRegistration)
        _serviceRegistration->invalidate();
    _serviceRegistration = nullptr;
    // The binding goes before the browser it observes, so that the browser's own teardown cannot
    // send another set of tails into this manager.
    if (_peerSynchronizedIdentifiersBinding)
        _peerSynchronizedIdentifiersBinding->invalidate();
    _peerSynchronizedIdentifiersBinding = nullptr;
    if (_peerBrowser)
        _peerBrowser->invalidate();
    _peerBrowser = nullptr;
    _localDatabaseURL = nullptr;
    _remoteDatabaseURI = nullptr;
    _lastClientState = nullptr;
    _configuration = nullptr;
}

// Null when no sync is queued.
Ref<NSDate> XMLSyncManager::nextQueuedSyncDate() const { return _syncTimer ? _syncTimer->fireDate() : nullptr; }

Ref<NSNumber> XMLSyncManager::progressIndeterminate() const { return NSNumber::numberWithBool(_progressIndeterminate); }

// Subclasses supply the graph of the local transactions, with those just pulled included.
// synchronizerWillFinishSynchronizingToState asks for it and accepts null.
Ref<XMLTransactionGraph> XMLSyncManager::graphAfterIncorporatingPulledTransactions() {
    KZRaiseAbstract(this, "graphAfterIncorporatingPulledTransactions");
}

void XMLSyncManager::cancelCurrentSync(NSObject*) { KZRaiseAbstract(this, "cancelCurrentSync:"); }

// Returns null unless the error is one of four that mean the two databases cannot be synced as
// they are; a non-null result therefore also tells that this is such a case. The result keeps the
// domain and code, so callers can still test for them. The flag is not used here.
Ref<NSError> XMLSyncManager::desyncErrorForError_willBackupLocally(NSError* error, bool) {
    if (!error || !error->domain()->isEqualToString(XMLDataErrorDomain))
        return nullptr;
    switch (error->code()) {
    case XMLSyncErrorLocalReset:
    case XMLSyncErrorRemoteReset:
    case XMLSyncErrorUnrelatedDatabases:
    case XMLSyncErrorNoCommonHistory:
        break;
    default:
        return nullptr;
    }
    // Starts from the original entries, so details such as an underlying error survive; the
    // description and suggestion set afterwards replace the original ones.
    Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
    if (error->userInfo())
        info->addEntriesFromDictionary(error->userInfo());
    info->setObject_forKey(XMLDataLocalizedString(NS("Replace your database and start syncing?")),
                           NSLocalizedDescriptionKey);
    info->setObject_forKey(
        NSString::stringWithFormat(XMLDataLocalizedString(NS("The database on your %@ is incompatible with the sync "
                                                              "database. Which would you like to keep?")),
                                   UIDevice::currentDevice()->model()),
        NSLocalizedRecoverySuggestionErrorKey);
    return NSError::errorWithDomain_code_userInfo(error->domain(), error->code(), info);
}

// True means that a run was started, not that it succeeded: the outcome arrives later through
// synchronizerTerminatedWithError. False means that no run was started.
bool XMLSyncManager::syncNowWithType_remoteDatabaseURL_error(XMLSynchronizerType type, NSURL* remoteDatabaseURL,
                                                             Ref<NSError>* outError) {
    if (_currentSynchronizer) {
        XMLDataFillError(outError, syncInProgressErrorCode, NS("Cannot synchronize."),
                         NS("A synchronization is already in progress."));
        return false;
    }
    // This run takes the place of the queued one, whose timer should not fire in the middle of it.
    _cancelSyncEvent();
    // Remembers how many edits existed when the run began. With 5 edits now and a sixth during the
    // run, the end records 5 as completed, so the sixth still counts as unsynced.
    _syncInProgressEditCount = _localEditCount;
    // Counted per run, since synchronizerWillFinishSynchronizingToState asks whether this run
    // pulled anything.
    _pulledTransactionCount = 0;
    announce(this, NS("percentComplete"), [&] { _percentComplete = nullptr; });
    Ref<XMLSynchronizer> synchronizer =
        XMLSynchronizer::startBackgroundSynchronization_localDatabaseURL_remoteDatabaseURL_lastClientState_configuration_statusObject_error(
            type, _localDatabaseURL, remoteDatabaseURL, _lastClientState, _configuration, this, outError);
    if (!synchronizer)
        return false;
    // Set only after a successful start, because it marks a run in progress: until the termination
    // report clears it, further starts are refused and invalidate has no effect.
    _currentSynchronizer = synchronizer;
    NSNotificationCenter::defaultCenter()->postNotificationName_object(XMLSyncManagerStartedSyncNotification, this);
    return true;
}

// Without a resolved location no start is tried, and outError holds the reason from the resolver.
bool XMLSyncManager::syncNowWithType_error(XMLSynchronizerType type, Ref<NSError>* outError) {
    Ref<NSURL> url = resolvedRemoteDatabaseURL(outError);
    return url && syncNowWithType_remoteDatabaseURL_error(type, url, outError);
}

bool XMLSyncManager::synchronizerWillStartInBackground_error(XMLSynchronizer*, Ref<NSError>*) { return true; }

void XMLSyncManager::synchronizerStarted() {
    announce(this, NS("percentComplete"), [&] { _percentComplete = nullptr; });
    // Turns true on the synchronizer's own report, which is separate from the moment
    // syncNowWithType accepted the start.
    announce(this, NS("isSyncing"), [&] { _isSyncing = true; });
}

void XMLSyncManager::synchronizerDisplayOperation(NSString* text) {
    // The pointer test covers two nulls and the same object, the second test equal text in
    // different objects. Observers are thus told only of a real change.
    if (text == _displayOperation.get() || (text && _displayOperation && text->isEqualToString(_displayOperation)))
        return;
    announce(this, NS("displayOperation"), [&] { _displayOperation = text ? NSString::stringWithString(text) : nullptr; });
}

// A null fraction means that the progress cannot be measured: 0.25 makes the display determinate,
// null makes it indeterminate again. The second key is announced only when that flips.
void XMLSyncManager::synchronizerPercentCompleted(NSNumber* fraction) {
    if (isInvalidated())
        return;
    // Compares objects, not numbers, so an equal fraction in a new object is announced again.
    if (fraction != _percentComplete.get())
        announce(this, NS("percentComplete"), [&] { _percentComplete = fraction; });
    bool indeterminate = !_percentComplete;
    if (indeterminate != _progressIndeterminate)
        announce(this, NS("progressIndeterminate"), [&] { _progressIndeterminate = indeterminate; });
}

void XMLSyncManager::synchronizerPulledTransactionWithIdentifier(NSString*) { ++_pulledTransactionCount; }

void XMLSyncManager::synchronizerPushedTransactionWithIdentifier(NSString*) {}

void XMLSyncManager::synchronizerCompactedTransactionsUsingDictionary(NSDictionary*) {}

// Called while the state can still be changed, before it is saved. It marks the state when the
// pulled transactions are not yet part of the local graph, which shows in differing tails: state
// tails {a, b} against graph tails {b, a} are equal as sets and get no mark, while {a, b} against
// {a} does.
void XMLSyncManager::synchronizerWillFinishSynchronizingToState(NSMutableDictionary* state) {
    // With nothing pulled there is nothing left to integrate, and the graph is not built.
    if (!_pulledTransactionCount)
        return;
    Ref<XMLTransactionGraph> graph = graphAfterIncorporatingPulledTransactions();
    auto* tails = cast<NSArray>(state->objectForKey(XMLSyncClientTailIdentifiersKey));
    Ref<NSSet> stateTails = tails ? NSSet::setWithArray(tails) : NSSet::set();
    // Without a graph, only a state without tails counts as integrated.
    bool integrated = graph ? stateTails->isEqualToSet(graph->tailTransactionIdentifiers()) : !stateTails->count();
    if (!integrated)
        state->setObject_forKey(NSNumber::numberWithBool(true), XMLSyncClientChangesNotYetIntegratedKey);
}

void XMLSyncManager::synchronizerDidFinishSynchronizingToState(NSDictionary* state) {
    // A copy, so that later changes to the synchronizer's dictionary do not reach the manager's
    // state.
    _lastClientState = state ? cast<NSDictionary>(state->copy()) : nullptr;
    TQPreference::preferenceForKey(XMLSyncLastSyncClientStatePreference)->setDictionaryValue(_lastClientState);
    NSUserDefaults::standardUserDefaults()->synchronize();
    // Peers hear of the new tails after the state has been written out, so what is announced is
    // already on record here.
    if (_serviceRegistration)
        _serviceRegistration->setTailTransactionIdentifiers(
            state ? cast<NSArray>(state->objectForKey(XMLSyncClientTailIdentifiersKey)) : nullptr);
}

void XMLSyncManager::synchronizerTerminatedWithError(NSError* error) { (void)_synchronizerTerminatedWithError(error); }

// Ends a run: releases the synchronizer, tells observers, lets
// handleSynchronizationError_synchronizer judge an error, records the result in the preferences
// and queues the next sync. Returns true when there was no error or the handler dealt with it.
bool XMLSyncManager::_synchronizerTerminatedWithError(NSError* error) {
    // Taken out of the field first, so the observers and the handler called below find no run in
    // progress and may start a new one or invalidate the manager. The local reference keeps the
    // synchronizer alive for the handler.
    Ref<XMLSynchronizer> synchronizer = std::move(_currentSynchronizer);
    // The report is the run's last act; its thread only winds down now.
    if (synchronizer)
        synchronizer->waitUntilFinished();
    announce(this, NS("isSyncing"), [&] { _isSyncing = false; });
    // The error travels under the key "error"; after a success there is no dictionary at all.
    NSNotificationCenter::defaultCenter()->postNotificationName_object_userInfo(
        XMLSyncManagerFinishedSyncNotification, this,
        error ? NSDictionary::dictionaryWithObject_forKey(error, NS("error")) : nullptr);
    bool handled = !error;
    TQPreference* errorPreference = TQPreference::preferenceForKey(XMLSyncLastSyncErrorPreference);
    if (error) {
        // An error that merely waits for the user is logged by its description, others in full.
        if (isWaitingForUserAfterError(error))
            NSLog(NS("Sync waits for the user: %@"), error->localizedDescription().get());
        else
            NSLog(NS("Sync terminated with error: %@"), toPropertyList(error));
        handled = handleSynchronizationError_synchronizer(error, synchronizer);
    }
    // A handled error leaves no trace in the preference. Others are stored as property lists,
    // because user defaults accept no other kind of object.
    if (handled)
        errorPreference->restoreDefaultValue();
    else
        errorPreference->setObjectValue(toPropertyList(error));
    // Set after failures too, so this is when the last run ended and not when one last succeeded.
    TQPreference::preferenceForKey(XMLSyncLastSyncDatePreference)->setObjectValue(NSDate::date());
    NSUserDefaults::standardUserDefaults()->synchronize();
    _syncCompletedEditCount = _syncInProgressEditCount;
    // An observer or the handler may have invalidated the manager by now, and no timer may be
    // queued for it then.
    if (!isInvalidated())
        _resetSyncEvent();
    return handled;
}
