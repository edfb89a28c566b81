#pragma once
// Decides when to sync and owns the sync location: one URI in the preferences, whose scheme and
// host select its kind. Bonjour locations are "x-vornix-sync:///client/<server identifier>"
// (this device syncs with that server) or ".../server/<identifier>" (this device would be the
// server). A password written into a location is never stored: the location is kept without it
// and the server's first challenge asks for it, so that it lands in the keychain alone.
#include <cstdint>

#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSNotification.h"
#include "platform/Foundation/NSSet.h"
#include "platform/Foundation/NSURL.h"
#include "sync/XMLSync/XMLSynchronizer.h"

class NSTimer;
class TQSetBinding;
class XMLSyncServiceBrowser;
class XMLSyncServiceRegistration;
class XMLTransactionGraph;

inline constexpr NSString* XMLSyncRemoteDatabaseURIPreference = NS("RemoteVornSynchronizationURL");
inline constexpr NSString* XMLSyncLastSyncClientStatePreference = NS("LastSyncClientState");
inline constexpr NSString* XMLSyncLastSyncDatePreference = NS("LastSyncDate");
inline constexpr NSString* XMLSyncLastSyncErrorPreference = NS("LastSyncError");
inline constexpr NSString* XMLSyncTimeFromFirstEditToSyncPreference = NS("TimeFromFirstEditToSync");
inline constexpr NSString* XMLSyncMaximumTimeBetweenSyncPreference = NS("MaximumTimeBetweenSync");
inline constexpr NSString* XMLSyncManagerStartedSyncNotification = NS("XMLSyncManagerStartedSyncNotification");
inline constexpr NSString* XMLSyncManagerFinishedSyncNotification = NS("XMLSyncManagerFinishedSyncNotification");
inline constexpr NSString* XMLSyncBonjourScheme = NS("x-vornix-sync");
// The host of our own sync service, for the accounts on it.
inline constexpr NSString* XMLSyncServiceHost = NS("sync.vornix.invalid");
// The code of the errors a sync location or peer that cannot be set up or changed gives.
inline constexpr NSInteger XMLSyncManagerConfigurationErrorCode = 16;

enum XMLSyncType : NSInteger {
    XMLSyncTypeNone = 0,
    XMLSyncTypeBonjour = 1,
    XMLSyncTypeLocalFolder = 2,
    XMLSyncTypeWebDAV = 3,
    XMLSyncTypeSyncService = 4,
};

// Whether the URL may be a sync location: a Bonjour URL without a host, or a URL of a scheme
// with a file manager that has a host exactly when the file manager wants one ("localhost"
// counts as none). Code 16 otherwise; a null URL passes.
[[nodiscard]] bool XMLSyncURIValidate(NSURL* url, Ref<NSError>* outError);
// Whether the URL is an example that no sync should start for.
bool XMLSyncURLIsPlaceholder(NSURL* url);

// One manager serves the open database and its sync location, on the main thread: it counts the
// saved edits, arms the timer of the next automatic sync, starts the synchronizer and takes its
// reports (as its status object), keeping the client state between syncs. "isSyncing",
// "percentComplete", "progressIndeterminate", "displayOperation" and "nextQueuedSyncDate" are
// observable.
class XMLSyncManager : public NSObject, public XMLSynchronizerStatus {
    VORN_DECLARE_CLASS(XMLSyncManager)
public:
    XMLSyncManager();
    ~XMLSyncManager() override;

    static NSString* remoteDatabaseURIPreference() { return XMLSyncRemoteDatabaseURIPreference; }
    static XMLSyncType syncTypeForURI(NSURL* uri);
    static XMLSyncType syncType();
    // The stored URI, or null when empty, unparsable or of no known kind.
    static Ref<NSURL> syncURI();
    // Stores the URI (its password left out) after the location check, and forgets the last
    // sync's state, date and error; the same URI again changes nothing.
    [[nodiscard]] static bool setSyncURI_error(NSURL* uri, Ref<NSError>* outError);
    static Ref<NSString> syncURIDisplayString();
    [[nodiscard]] static bool setSyncURIDisplayString_error(NSString* text, Ref<NSError>* outError);
    static Ref<NSString> tarvelSyncUserForURL(NSURL* url);
    static Ref<NSString> tarvelSyncUser();
    [[nodiscard]] static bool setSyncTarvelSyncUser_error(NSString* user, Ref<NSError>* outError);

    // Null for an empty identifier.
    static Ref<NSURL> syncURIWithBonjourIdentifier_isServer(NSString* identifier, bool isServer);
    [[nodiscard]] static bool setSyncBonjourIdentifier_isServer_error(NSString* identifier, bool isServer,
                                                                     Ref<NSError>* outError);
    static bool isBonjourSyncServerURI(NSURL* uri);
    static bool isBonjourSyncServer();
    // For a stored Bonjour URI, the server's identifier (its last path component); else null.
    static Ref<NSString> bonjourSyncServerIdentifier();

    // "vornix:///setup-sync?url=...;debug=..." for the current location.
    static Ref<NSURL> createSettingsURL();
    // Applies a settings link: its "url" (the first one) goes through setSyncURI_error and its
    // "debug" level (the first one, 0 without one) to the user default "TQSFileManagerDebug".
    // The caller has the user confirm the link before it is applied.
    [[nodiscard]] static bool loadSettingsFromURL_error(NSURL* url, Ref<NSError>* outError);

    // Where the Bonjour location's server is: for a client location, the server the browser (the
    // shared one when null) resolves it to (code 51 when none); any other location with a file
    // manager as it is (code 16 otherwise).
    static Ref<NSURL> resolvedRemoteDatabaseURL_error(NSURL* uri, Ref<NSError>* outError);
    static Ref<NSURL> _resolvedRemoteDatabaseURL_inBrowser_error(NSURL* uri, XMLSyncServiceBrowser* browser,
                                                                Ref<NSError>* outError);
    // For codes 30 to 33 of the transaction store's domain, the same error asking which copy to
    // keep; else null.
    static Ref<NSError> desyncErrorForError_willBackupLocally(NSError* error, bool willBackupLocally);
    [[noreturn]] static uint16_t serverPort();

    // Instance side. The location stored in the preferences (NSCocoaErrorDomain 3072 when there
    // is none, code 16 when it does not parse).
    [[nodiscard]] bool initWithLocalDatabaseURL_configuration_error(NSURL* localDatabaseURL,
                                                                    XMLConfiguration* configuration,
                                                                    Ref<NSError>* outError);
    // Arms the timer and sets up Bonjour; on failure the manager is invalidated.
    [[nodiscard]] virtual bool initWithLocalDatabaseURL_remoteDatabaseURI_configuration_error(
        NSURL* localDatabaseURL, NSURL* remoteDatabaseURI, XMLConfiguration* configuration, Ref<NSError>* outError);
    [[nodiscard]] bool setupLocalSync_error(Ref<NSError>* outError);
    // Ends the timer and the Bonjour objects; nothing while a sync runs.
    void invalidate();

    NSURL* localDatabaseURL() const { return _localDatabaseURL; }
    NSURL* remoteDatabaseURI() const { return _remoteDatabaseURI; }
    NSDictionary* lastClientState() const { return _lastClientState; }
    XMLConfiguration* configuration() const { return _configuration; }
    XMLSynchronizer* currentSynchronizer() const { return _currentSynchronizer; }
    bool isSyncingNow() const { return _currentSynchronizer != nullptr; }
    bool isSyncing() const { return _isSyncing; }
    bool hasUnsynchedLocalEdit() const { return _syncCompletedEditCount < _localEditCount; }
    Ref<NSDate> nextQueuedSyncDate() const;
    Ref<NSNumber> progressIndeterminate() const;
    NSNumber* percentComplete() const { return _percentComplete; }
    NSString* displayOperation() const { return _displayOperation; }
    NSUInteger pulledTransactionCount() const { return _pulledTransactionCount; }

    // The manager's location resolved through its own peer browser first, then the shared one.
    Ref<NSURL> resolvedRemoteDatabaseURL(Ref<NSError>* outError);
    Ref<NSString> resolvedRemoteDatabaseName();

    // A save: the first edit after a sync arms the timer; later ones leave it.
    void localEditSaved();
    // Type 0 integrates, 1 replaces the local database, 2 the remote one. Code 17 while a sync runs.
    [[nodiscard]] bool syncNowWithType_remoteDatabaseURL_error(XMLSynchronizerType type, NSURL* remoteDatabaseURL,
                                                               Ref<NSError>* outError);
    [[nodiscard]] bool syncNowWithType_error(XMLSynchronizerType type, Ref<NSError>* outError);

    virtual bool shouldAutoSyncNowWithRemoteDatabaseURL(NSURL*) { return true; }
    // True when the error needs no further report.
    virtual bool handleSynchronizationError_synchronizer(NSError*, XMLSynchronizer*) { return false; }
    // True when the sync ended as expected, waiting for the user (a server that asks for the
    // password being typed): the log tells so in a line rather than as a failed sync.
    virtual bool isWaitingForUserAfterError(NSError*) { return false; }
    virtual Ref<XMLTransactionGraph> graphAfterIncorporatingPulledTransactions();
    virtual void cancelCurrentSync(NSObject* sender);

    NSSet* peerSynchronizedIdentifiers() const { return _peerSynchronizedIdentifiers; }
    // Tails that Bonjour peers announce: new ones start a sync (or count as an edit).
    void setPeerSynchronizedIdentifiers(NSSet* identifiers);

    // The timer.
    void _resetSyncEvent();
    void _resetSyncEvent_forTime(bool schedule, NSTimeInterval time);
    void _cancelSyncEvent();
    void _syncEventFired();
    void _applicationDidEnterBackground(NSNotification* notification);

    bool synchronizerWillStartInBackground_error(XMLSynchronizer* synchronizer, Ref<NSError>* outError) override;
    void synchronizerStarted() override;
    void synchronizerDisplayOperation(NSString* text) override;
    void synchronizerPercentCompleted(NSNumber* fraction) override;
    void synchronizerPulledTransactionWithIdentifier(NSString* identifier) override;
    void synchronizerPushedTransactionWithIdentifier(NSString* identifier) override;
    void synchronizerWillFinishSynchronizingToState(NSMutableDictionary* state) override;
    void synchronizerDidFinishSynchronizingToState(NSDictionary* state) override;
    void synchronizerTerminatedWithError(NSError* error) override;
    void synchronizerCompactedTransactionsUsingDictionary(NSDictionary* replacements) override;

protected:
    // The end of a sync; true when there was no error or it was handled.
    bool _synchronizerTerminatedWithError(NSError* error);

private:
    bool isInvalidated() const { return !_localDatabaseURL; }
    void startSyncAfterAutomaticTrigger();

    Ref<NSURL> _localDatabaseURL;
    Ref<NSURL> _remoteDatabaseURI;
    Ref<NSDictionary> _lastClientState;
    Ref<XMLConfiguration> _configuration;
    bool _hasSyncEventFiredBefore = false;
    uint64_t _localEditCount = 0;
    uint64_t _syncInProgressEditCount = 0;
    uint64_t _syncCompletedEditCount = 0;
    Ref<NSTimer> _syncTimer;
    Ref<XMLSyncServiceRegistration> _serviceRegistration;
    Ref<XMLSyncServiceBrowser> _peerBrowser;
    Ref<TQSetBinding> _peerSynchronizedIdentifiersBinding;
    Ref<NSSet> _peerSynchronizedIdentifiers;
    Ref<XMLSynchronizer> _currentSynchronizer;
    uint32_t _pulledTransactionCount = 0;
    bool _isSyncing = false;
    bool _progressIndeterminate = true;
    Ref<NSString> _displayOperation;
    Ref<NSNumber> _percentComplete;
    bool _observingBackground = false;
};
