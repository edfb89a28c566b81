// The synchronizer's client-file operations: writing this device's file, reading and grouping the
// registered clients, and deleting or pruning their files.
#include "file-store/TQSErrors.h"
#include "file-store/TQSURLFunctions.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/OpenStepExtensions/NSMutableDictionary+TQExtensions.h"
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSPropertyListSerialization.h"
#include "sync/XMLSync/XMLSyncClient.h"
#include "sync/XMLSync/XMLSyncErrors.h"
#include "sync/XMLSync/XMLSynchronizer.h"

// Publishes this device's sync state as a client file on the server and reads back the files of
// all registered devices, grouped by client identifier. Reading, pruning and writing share the
// client info cache preference, which holds parsed client states keyed by file URL: grouping
// rebuilds it, while writing and pruning edit a copy and store it back. Grouping yields unsorted
// lists, so code that needs a client's newest file sorts oldest first and takes the last. The DAV
// status test lets grouping and pruning treat a 404 as a file that is already gone.
bool XMLSyncIsDAVStatusError(NSError* error, NSInteger status) {
    return error && error->domain()->isEqualToString(TQSDAVHTTPErrorDomain) && error->code() == status;
}

namespace {

// Returns a copy, so edits take effect once the caller stores it back with setDictionaryValue.
// With no preference set yet it starts empty, which spares callers a null check.
Ref<NSMutableDictionary> mutableClientInfoCache() {
    Ref<NSDictionary> cache = XMLSynchronizer::clientInfoCachePreference()->dictionaryValue();
    return cache ? NSMutableDictionary::dictionaryWithDictionary(cache) : NSMutableDictionary::dictionary();
}

Ref<NSArray> clientsOldestFirst(NSArray* clients) {
    return clients->sortedArrayUsingComparator([](NSObject* a, NSObject* b) {
        return static_cast<XMLSyncClient*>(a)->compareByLastSyncDate(static_cast<XMLSyncClient*>(b));
    });
}

}  // namespace

// Returns the written file's info, or null with an error. Null doesn't always mean that nothing
// was written: with integration deferred, the file, the cache and the last client state are all
// updated before the call reports XMLSyncErrorIntegrationDeferred.
Ref<TQSFileInfo> XMLSynchronizer::_thread_writeClientInfoWithTailIdentifiers_fileManager_error(
    NSArray* tailIdentifiers, TQSFileManager* manager, Ref<NSError>* outError) {
    Ref<NSDictionary> previous = lastClientState();
    Ref<NSMutableDictionary> state = XMLSyncClientPropertyList(tailIdentifiers, previous, includesOnlyRequiredClientKeys());
    // The status object is handed the mutable dictionary itself, so it can set keys such as the
    // deferral flag. This has to come before the flag is read and before the state is serialized.
    performStatus(
        _statusObject, "synchronizerWillFinishSynchronizingToState:",
        [](XMLSynchronizerStatus* status, NSObject* value) {
            status->synchronizerWillFinishSynchronizingToState(cast<NSMutableDictionary>(value));
        },
        state, true);
    auto* deferred = cast<NSNumber>(state->objectForKey(XMLSyncClientChangesNotYetIntegratedKey));
    bool integrationDeferred = deferred && deferred->boolValue();
    // While changes are not integrated, the file must not claim the new tails. If the last state
    // had tail b and this sync reached c, the file still names b, which makes other devices'
    // compaction nail b. Without earlier tails there is nothing truthful to write, so the call
    // ends before touching the server.
    if (integrationDeferred) {
        auto* previousTails =
            previous ? cast<NSArray>(previous->objectForKey(XMLSyncClientTailIdentifiersKey)) : nullptr;
        if (!previousTails) {
            XMLDataFillError(outError, XMLSyncErrorIntegrationDeferred, NS("Sync client info not written to server"),
                             NS("Integration of synced changes has been deferred until the user finishes editing, "
                                "and there wasn't any previous state to preserve so no client information was "
                                "written."));
            return nullptr;
        }
        state->setObject_forKey(previousTails, XMLSyncClientTailIdentifiersKey);
    }
    Ref<NSError> serializationError;
    Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList_format_options_error(
        state, NSPropertyListXMLFormat_v1_0, 0, &serializationError);
    if (!data) {
        XMLDataFillError(outError, XMLSyncErrorCannotSynchronize, NS("Cannot synchronize."),
                         NSString::stringWithFormat(XMLDataLocalizedString(NS("Unable to convert client status plist to data: %@")),
                                                    serializationError ? serializationError->localizedDescription()
                                                                       : nullptr));
        return nullptr;
    }
    // Slashes and colons in the name are escaped too, so the name stays a single path component
    // below the base URL.
    Ref<NSURL> url = TQSURLWithChildComponent(
        manager->baseURL(),
        NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(XMLSyncClientFileName(state), false,
                                                                                 false, false));
    // The manager returns the URL it wrote to, and the cache key and file info below use that one
    // rather than the requested URL. On failure the cache and last client state stay as they were.
    Ref<NSURL> written = manager->writeData_toURL_atomically_error(data, url, true, outError);
    if (!written)
        return nullptr;
    Ref<TQSFileInfo> info = TQSFileInfo::initWithOriginalURL_name_exists_directory_size_lastModifiedDate(
        written, nullptr, true, false, data->length(), nullptr);
    // Cached under the written URL, so a later grouping can hand this state to the client's
    // initializer along with the rest of the cache.
    Ref<NSMutableDictionary> cache = mutableClientInfoCache();
    cache->setObject_forKey(state, XMLSyncClientCacheKeyForURL(written));
    clientInfoCachePreference()->setDictionaryValue(cache);
    setLastClientState(state);
    performStatus(
        _statusObject, "synchronizerDidFinishSynchronizingToState:",
        [](XMLSynchronizerStatus* status, NSObject* value) {
            status->synchronizerDidFinishSynchronizingToState(cast<NSDictionary>(value));
        },
        state, false);
    // The file is in place by now, but the caller still gets an error, because the sync as a whole
    // is incomplete until the changes are integrated.
    if (integrationDeferred) {
        XMLDataFillError(outError, XMLSyncErrorIntegrationDeferred, NS("Sync data not yet integrated"),
                         NS("Integration of synced changes has been deferred until the user finishes editing."));
        return nullptr;
    }
    return info;
}

// Null means the listing or a client file failed; an empty listing gives an empty dictionary.
Ref<NSDictionary> XMLSynchronizer::_registeredClientsGroupedByIdentifierWithFileManager_error(TQSFileManager* manager,
                                                                                            Ref<NSError>* outError) {
    Ref<NSArray> infos =
        manager->directoryContentsAtURL_havingExtension_error(manager->baseURL(), XMLSyncClientFileExtension, outError);
    if (!infos)
        return nullptr;
    return _registeredClientsGroupedByIdentifierWithFileManager_clientInfos_error(manager, infos, outError);
}

// Maps each client identifier to a mutable array of its files, in listing order. Files A1 and A2
// of client a and B1 of client b give a: [A1, A2] and b: [B1].
Ref<NSDictionary> XMLSynchronizer::_registeredClientsGroupedByIdentifierWithFileManager_clientInfos_error(
    TQSFileManager* manager, NSArray* clientInfos, Ref<NSError>* outError) {
    Ref<NSDictionary> cache = clientInfoCachePreference()->dictionaryValue();
    // Starts empty and collects entries for the files read in this pass, so states of files that
    // have vanished drop out of the preference.
    Ref<NSMutableDictionary> newCache = NSMutableDictionary::dictionary();
    Ref<NSMutableDictionary> result = NSMutableDictionary::dictionary();
    for (const id& item : *clientInfos) {
        Ref<NSError> error;
        Ref<XMLSyncClient> client = XMLSyncClient::initWithFileInfo_manager_clientInfoCache_error(
            cast<TQSFileInfo>(item), manager, cache, &error);
        if (!client) {
            // A file may be deleted between the listing and this read, so a 404 is skipped. Any
            // other error fails the whole call: compaction builds its nailed identifiers from
            // these groups, and a client silently left out would lose its protection.
            if (XMLSyncIsDAVStatusError(error, 404))
                continue;
            if (outError)
                *outError = error;
            return nullptr;
        }
        client->addCacheEntry(newCache);
        auto* group = cast<NSMutableArray>(result->objectForKey(client->identifier()));
        if (group)
            group->addObject(client);
        else
            result->setObject_forKey(make<NSMutableArray>(std::vector<id>{client}), client->identifier());
    }
    // Stored after the loop, so a failed read leaves the previous cache untouched.
    clientInfoCachePreference()->setDictionaryValue(newCache);
    return result;
}

// Picks one client per identifier, the last in sync date order. A group is created with its first
// client, so lastObject has something to return. The order of the result follows the dictionary's
// iteration.
Ref<NSArray> XMLSynchronizer::mostRecentRegisteredClientsWithRemoteDatabaseURL_error(NSURL* remoteDatabaseURL,
                                                                                      Ref<NSError>* outError) {
    Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(remoteDatabaseURL, outError);
    Ref<NSDictionary> groups =
        manager ? _registeredClientsGroupedByIdentifierWithFileManager_error(manager, outError) : nullptr;
    if (!groups)
        return nullptr;
    Ref<NSMutableArray> result = make<NSMutableArray>();
    for (const auto& entry : *groups)
        result->addObject(clientsOldestFirst(cast<NSArray>(entry.value))->lastObject());
    return result;
}

// An unknown identifier counts as success, since there is nothing to delete. Files go oldest first
// and the loop stops at the first failure, so what remains after an error is the newer part of the
// client's files.
bool XMLSynchronizer::deleteClientsWithIdentifier_remoteDatabaseURL_error(NSString* clientIdentifier,
                                                                        NSURL* remoteDatabaseURL,
                                                                        Ref<NSError>* outError) {
    Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(remoteDatabaseURL, outError);
    Ref<NSDictionary> groups =
        manager ? _registeredClientsGroupedByIdentifierWithFileManager_error(manager, outError) : nullptr;
    if (!groups)
        return false;
    auto* clients = cast<NSArray>(groups->objectForKey(clientIdentifier));
    if (!clients)
        return true;
    Ref<NSArray> oldestFirst = clientsOldestFirst(clients);
    for (const id& item : *oldestFirst) {
        auto* client = static_cast<XMLSyncClient*>(item.get());
        NSLog(NS("Removing %@"), client->shortDescription());
        if (!manager->deleteURL_error(client->fileInfo()->originalURL(), outError)) {
            NSLog(NS("Unable to remove %@: %@"), client->shortDescription(),
                  outError && *outError ? toPropertyList(*outError) : nullptr);
            return false;
        }
    }
    return true;
}

// Takes the files of a single client identifier. This device's own files are pruned at any history
// size, another client's only once the local transaction count exceeds the compaction threshold.
// Failures are logged rather than returned, as pruning is housekeeping that must not stop the
// compaction calling it.
void XMLSynchronizer::_thread_pruneClientFiles_ownClientIdentifier_manager_localTransactionCount(
    NSArray* clients, NSString* ownClientIdentifier, TQSFileManager* manager, NSUInteger localTransactionCount) {
    if (!clients || !clients->count())
        return;
    Ref<NSArray> sorted = clientsOldestFirst(clients);
    auto* newest = static_cast<XMLSyncClient*>(sorted->lastObject());
    bool own = ownClientIdentifier && ownClientIdentifier->isEqualToString(newest->identifier());
    if (!own && static_cast<NSInteger>(localTransactionCount) <= compactionThreshold())
        return;
    Ref<NSDate> matureLimit = XMLSynchronizerDateWithTimeIntervalSinceNow(-clientMatureAge());
    Ref<NSDate> deadLimit = XMLSynchronizerDateWithTimeIntervalSinceNow(-clientDeadAge());
    // Counts the files, from the oldest, that may go. It starts at all of them, which stands for
    // another client whose newest file is past the dead limit: that client may disappear
    // completely.
    NSUInteger candidateCount = sorted->count();
    if (own || !newest->lastSyncDatePastLimitDate(deadLimit)) {
        // Keep the newest mature file and everything newer.
        candidateCount = 0;
        // With files A, B, C past the mature limit and D not, the scan stops at C with index 3 and
        // sets the count to 2, so A and B may go while C and D stay. If no file is mature, the
        // count stays 0.
        for (NSUInteger index = sorted->count(); index > 0; --index) {
            if (static_cast<XMLSyncClient*>(sorted->objectAtIndex(index - 1))->lastSyncDatePastLimitDate(matureLimit)) {
                candidateCount = index - 1;
                break;
            }
        }
    }
    Ref<NSMutableDictionary> cache = mutableClientInfoCache();
    for (NSUInteger index = candidateCount; index > 0; --index) {
        auto* client = static_cast<XMLSyncClient*>(sorted->objectAtIndex(index - 1));
        // For a dead client the count comes from the dead limit, so the mature limit still has to
        // be tested here file by file.
        if (!client->lastSyncDatePastLimitDate(matureLimit))
            continue;
        Ref<NSError> error;
        // A 404 means the file is gone already, so its cache entry goes as well. After other
        // errors the entry stays and the loop moves on to the next file.
        if (manager->deleteURL_error(client->fileInfo()->originalURL(), &error) || XMLSyncIsDAVStatusError(error, 404))
            cache->removeObjectForKey(XMLSyncClientCacheKeyForURL(client->fileInfo()->originalURL()));
        else
            NSLog(NS("Unable to remove %@: %@"), client->shortDescription(), error ? toPropertyList(error) : nullptr);
    }
    clientInfoCachePreference()->setDictionaryValue(cache);
}
