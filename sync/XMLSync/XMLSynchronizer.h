#pragma once
// One synchronization between the local document folder and a remote one, run on a thread of its
// own and reported to the main thread through the status object. The fields are set at creation;
// only the last client state changes afterwards, each time the run writes a client file.
#include <thread>

#include "file-store/TQSFileInfo.h"
#include "file-store/TQSFileManager.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSURL.h"
#include "sync/XMLData/XMLConfiguration.h"
#include "sync/XMLSync/XMLSynchronizerStatus.h"

class XMLSyncClient;
class XMLTransactionGraph;

enum XMLSynchronizerType : int32_t {
    XMLSynchronizerTypeIntegrate = 0,
    XMLSynchronizerTypeReplaceLocalWithRemote = 1,
    XMLSynchronizerTypeReplaceRemoteWithLocal = 2,
};

inline constexpr NSString* XMLSyncClientCachePreferenceKey = NS("SyncClientCacheByURL");
inline constexpr NSString* XMLSyncClientMatureAgePreferenceKey = NS("SyncClientMatureAge");
inline constexpr NSString* XMLSyncClientDeadAgePreferenceKey = NS("SyncClientDeadAge");
inline constexpr NSString* XMLSyncCompactionThresholdPreferenceKey = NS("SyncDatabaseNeedsCompactionThreshold");

class XMLSynchronizer : public NSObject {
    VORN_DECLARE_CLASS(XMLSynchronizer)
public:
    // The status object must adopt XMLSynchronizerStatus (or be null).
    static Ref<XMLSynchronizer> initWithType_localDatabaseURL_remoteDatabaseURL_lastClientState_configuration_statusObject(
        XMLSynchronizerType type, NSURL* localDatabaseURL, NSURL* remoteDatabaseURL, NSDictionary* lastClientState,
        XMLConfiguration* configuration, NSObject* statusObject);
    // Waits for the run's thread when it ends elsewhere; the run's thread itself lets it go.
    ~XMLSynchronizer() override;

    XMLSynchronizerType type() const { return _type; }
    NSURL* localDatabaseURL() const { return _localDatabaseURL; }
    NSURL* remoteDatabaseURL() const { return _remoteDatabaseURL; }
    XMLConfiguration* configuration() const { return _configuration; }
    NSObject* statusObject() const { return _statusObject; }
    // A copy; the run's thread replaces it while the main thread may read it.
    Ref<NSDictionary> lastClientState();

    // Starts a run of the type on a thread of its own and answers the running synchronizer; null
    // with the status object's error when it refuses the run.
    static Ref<XMLSynchronizer>
    startBackgroundSynchronization_localDatabaseURL_remoteDatabaseURL_lastClientState_configuration_statusObject_error(
        XMLSynchronizerType type, NSURL* localDatabaseURL, NSURL* remoteDatabaseURL, NSDictionary* lastClientState,
        XMLConfiguration* configuration, NSObject* statusObject, Ref<NSError>* outError);
    // Waits for the thread of a background run to end. Call it once the run reported its end: the
    // thread still tears down its transfer engine and its OpenSSL state then, and a process that
    // exits under it leaves that state to no one.
    void waitUntilFinished();
    // The run, on the calling thread, ending with synchronizerTerminatedWithError: (an exception
    // ends it with an error carrying its reason).
    void _thread_run();
    // Pull what the local folder lacks, join diverged histories, push what the remote lacks,
    // register this client.
    [[nodiscard]] bool _thread_performIntegrateSync(Ref<NSError>* outError);
    [[nodiscard]] bool _thread_checkDatabasesCompatibleForSync_localGraph_remoteGraph(Ref<NSError>* outError,
                                                                                    XMLTransactionGraph* localGraph,
                                                                                    XMLTransactionGraph* remoteGraph);
    // Writes a join when the two sides end in two or more tails that nothing continues, appends it
    // to the push list and answers the tails to register; null with an error.
    Ref<NSArray> _tailIdentifiersAfterAppendingMergingTransaction_localGraph_remoteGraph_error(
        NSMutableArray* pushList, XMLTransactionGraph* localGraph, XMLTransactionGraph* remoteGraph,
        Ref<NSError>* outError);
    // Copies the transactions' files in list order, reporting bytes and identifiers. Into a local
    // folder they go as one batch (XMLSyncPulledFiles), flushed before they take their names; a
    // failure keeps the files copied before it. Answers the URLs written, null with the first
    // failure.
    static Ref<NSArray> _copyTransactions_fromGraph_toGraph_isPulling_totalSizeCopied_totalSizeToCopy_statusObject_error(
        NSArray* transactions, XMLTransactionGraph* sourceGraph, XMLTransactionGraph* destinationGraph, bool pulling,
        uint64_t* totalSizeCopied, uint64_t totalSizeToCopy, NSObject* statusObject, Ref<NSError>* outError);

    // Class-level settings, read once for the life of the process.
    static bool includesOnlyRequiredClientKeys();
    static bool skipsCompaction();
    static TQPreference* clientInfoCachePreference();
    // Seconds; a stored value of zero or less gives the registered default.
    static double clientMatureAge();
    static double clientDeadAge();
    static NSInteger compactionThreshold();

    // Reports to the status object, performed on the main thread.
    void sendDisplayOperation(NSString* text);
    void sendPercentCompleted(float fraction);

    // Client files. Writes the client file of these tails into the manager's base folder and
    // answers its record; code 35 when integration was deferred (the file is still written when a
    // previous state gave tails to keep).
    Ref<TQSFileInfo> _thread_writeClientInfoWithTailIdentifiers_fileManager_error(NSArray* tailIdentifiers,
                                                                                 TQSFileManager* manager,
                                                                                 Ref<NSError>* outError);
    // Every client file (extension "client") of the manager's base folder, grouped by client
    // identifier in listing order; the client-info cache afterwards holds exactly these files.
    static Ref<NSDictionary> _registeredClientsGroupedByIdentifierWithFileManager_error(TQSFileManager* manager,
                                                                                       Ref<NSError>* outError);
    static Ref<NSDictionary> _registeredClientsGroupedByIdentifierWithFileManager_clientInfos_error(
        TQSFileManager* manager, NSArray* clientInfos, Ref<NSError>* outError);
    // For each client identifier, its client with the latest last sync date.
    static Ref<NSArray> mostRecentRegisteredClientsWithRemoteDatabaseURL_error(NSURL* remoteDatabaseURL,
                                                                               Ref<NSError>* outError);
    // Deletes all of one client's files, oldest first.
    [[nodiscard]] static bool deleteClientsWithIdentifier_remoteDatabaseURL_error(NSString* clientIdentifier,
                                                                                NSURL* remoteDatabaseURL,
                                                                                Ref<NSError>* outError);
    // Deletes the old files of one client (its tails already nailed) through the remote manager.
    // Another device's files (one whose identifier is not ownClientIdentifier) are touched only
    // once the local log holds more transactions than the compaction threshold. Never fails;
    // failures are logged.
    static void _thread_pruneClientFiles_ownClientIdentifier_manager_localTransactionCount(
        NSArray* clients, NSString* ownClientIdentifier, TQSFileManager* manager, NSUInteger localTransactionCount);

    // Compaction: a prefix of the history replaced by one new root, then the replaced files
    // deleted. After a sync, on the local folder and, when the remote folder holds the history
    // the new root stands for, on the remote folder too.
    [[nodiscard]] static bool compactWithClientState_clientInfo_localDatabaseURL_remoteDatabaseURL_oldRemoteGraph_configuration_statusObject_error(
        NSDictionary* clientState, TQSFileInfo* clientInfo, NSURL* localDatabaseURL, NSURL* remoteDatabaseURL,
        XMLTransactionGraph* oldRemoteGraph, XMLConfiguration* configuration, NSObject* statusObject,
        Ref<NSError>* outError);
    // The local folder alone, while sync is off; the handler (adopting XMLSynchronizerCompactHandler)
    // re-points the cache on the main thread.
    [[nodiscard]] static bool fullyCompactLocalDatabase_isDefaultDocument_configuration_compactHandler_error(
        NSURL* localDatabaseURL, bool isDefaultDocument, XMLConfiguration* configuration, NSObject* compactHandler,
        Ref<NSError>* outError);
    // This client's tails and, for every registered client, the tails of its files back to its
    // newest mature one; prunes each client's old files on the way.
    static Ref<NSSet> _computedNailedTransactionIdentifiersWithClientState_localGraph_oldRemoteGraph_remoteClientInfos_error(
        NSDictionary* clientState, XMLTransactionGraph* localGraph, XMLTransactionGraph* remoteGraph,
        NSArray* remoteClientInfos, Ref<NSError>* outError);
    // Writes the new root for the longest closed prefix of common antecedents of the nailed
    // identifiers. The dictionary maps its name to the replaced names; it is handed out again when
    // the root was already written by an interrupted compaction.
    [[nodiscard]] static bool _thread_compactLocalGraph_nailedTransactionIdentifiers_configuration_createdCompactedTransactionsDictionary_error(
        XMLTransactionGraph* graph, NSArray* nailedIdentifiers, XMLConfiguration* configuration,
        Ref<NSDictionary>* outDictionary, Ref<NSError>* outError);
    // The compacted (and half-deleted) transactions, parents before children; null with code 36
    // when none can go first.
    static Ref<NSArray> cleanupDeletionTraversalWithDocumentURL_error(NSURL* documentURL, Ref<NSError>* outError);
    static Ref<NSArray> cleanupDocumentURL_error(NSURL* documentURL, Ref<NSError>* outError);

    // Replace: the target folder becomes a copy of the source folder's transactions. The copy is
    // staged beside the target, flushed to disk when local, then swapped in: locally in one
    // exchange of the two names, on a server by two moves that never overwrite, the second undone
    // by moving the target back when it fails. The old copy is deleted afterwards; a failed replace
    // removes its staged copy. With a synchronizer, operation 2 writes this client's file into the
    // staged copy, operation 1 into the source folder, both before the copy goes live.
    [[nodiscard]] static bool replaceURL_withSourceURL_writingClientState_forOp_status_error(
        NSURL* targetURL, NSURL* sourceURL, XMLSynchronizer* synchronizer, int32_t op, NSObject* statusObject,
        Ref<NSError>* outError);
    [[nodiscard]] static bool replaceURL_withSourceURL_status_error(NSURL* targetURL, NSURL* sourceURL,
                                                                    NSObject* statusObject, Ref<NSError>* outError);
    // The replace over the given transaction files (records in application order). With
    // onlyIntoMissingTarget a target found at the replace's own check fails the replace (code 22)
    // instead of being replaced.
    [[nodiscard]] static bool replaceURL_withSourceURL_transactionFiles_writingClientState_forOp_status_onlyIntoMissingTarget_error(
        NSURL* targetURL, NSURL* sourceURL, NSArray* transactionFiles, XMLSynchronizer* synchronizer, int32_t op,
        NSObject* statusObject, bool onlyIntoMissingTarget, Ref<NSError>* outError);
    // The local folder replaced by the source (the remote folder when null), as operation 1.
    [[nodiscard]] bool _thread_performReplaceLocalWithRemoteSync_error(NSURL* sourceURL, Ref<NSError>* outError);
    // The target (the remote folder when null) replaced by the local folder, as operation 2.
    [[nodiscard]] bool _thread_performReplaceRemoteWithLocalSync_error(NSURL* targetURL, Ref<NSError>* outError);
    // Writes the client file of the local folder's tails into the folder.
    Ref<TQSFileInfo> _thread_writeClientInfoFromLocalTailIdentifiers_error(NSURL* folderURL, Ref<NSError>* outError);

    // Sends a report to a status object (one adopting XMLSynchronizerStatus, else nothing is sent)
    // on the main thread.
    static void performStatus(NSObject* statusObject, const char* name,
                              void (*report)(XMLSynchronizerStatus*, NSObject*), NSObject* argument, bool wait);
    static void sendPercentCompleted(NSObject* statusObject, float fraction);

private:
    void setLastClientState(NSDictionary* state);
    [[nodiscard]] bool replaceRemoteWithLocal_onlyIntoMissingTarget_error(NSURL* targetURL, bool onlyIntoMissingTarget,
                                                                          Ref<NSError>* outError);

    Ref<NSURL> _localDatabaseURL;
    Ref<NSURL> _remoteDatabaseURL;
    std::mutex _stateLock;
    Ref<NSDictionary> _lastClientState;
    Ref<XMLConfiguration> _configuration;
    Ref<NSObject> _statusObject;
    XMLSynchronizerType _type = XMLSynchronizerTypeIntegrate;
    std::thread _thread;
};
