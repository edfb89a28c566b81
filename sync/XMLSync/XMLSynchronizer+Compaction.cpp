// Compaction of a folder's history into a new root, and the cleanup of the files it replaced.
#include <map>
#include <set>
#include <string>

#include "file-store/TQSURLFunctions.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "platform/Foundation/NSDateFormatter.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSObject+NSThreadPerformAdditions.h"
#include "platform/Foundation/NSSet.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "sync/Manager/XMLSyncManager.h"
#include "sync/XMLData/DocumentMergeXMLExporter.h"
#include "sync/XMLData/XMLTransactionGraph.h"
#include "sync/XMLSync/XMLSyncClient.h"
#include "sync/XMLSync/XMLSyncErrors.h"
#include "sync/XMLSync/XMLSynchronizer.h"

namespace {

// Shortens a transaction history by writing its common beginning as one new root file and then
// deleting the files that root replaces. The identifiers that clients still refer to are gathered
// first, and the replaced prefix may not go past what they have in common. The compaction step
// returns a dictionary from the root's file name to the replaced names, which a handler receives
// on the main thread before any cleanup. A synced folder gets the root copied to the server, with
// the client files checked before and after, while a purely local one skips that. Cleanup rereads
// the folder and deletes parents before children.
constexpr NSInteger cleanupStuckError = 36;
constexpr NSInteger unreachableClientError = 37;

// The handler need answer nothing else of a sync's status: an application that compacts on its
// own is a compaction handler only, and must still hear of the new root before the cleanup.
void handCompactedDictionary(NSObject* handler, NSDictionary* dictionary) {
    // A null handler also ends here, as dynamic_cast gives null for it. The check makes the
    // unchecked cast inside the selector valid.
    if (!dynamic_cast<XMLSynchronizerCompactHandler*>(handler))
        return;
    Selector selector("synchronizerCompactedTransactionsUsingDictionary:", [](NSObject* target, NSObject* value) {
        dynamic_cast<XMLSynchronizerCompactHandler*>(target)->synchronizerCompactedTransactionsUsingDictionary(
            cast<NSDictionary>(value));
    });
    // Waiting is essential: the callers start deleting the replaced files soon after this returns,
    // and by then the handler must have finished with the new names.
    performSelectorOnMainThread_withObject_waitUntilDone(handler, selector, dictionary, true);
}

// A client without a sync date yields an empty string, so the error text that uses it can still be
// formatted.
Ref<NSString> shortDateString(NSDate* date) {
    if (!date)
        return NSString::string();
    Ref<NSDateFormatter> formatter = make<NSDateFormatter>();
    formatter->setDateStyle(NSDateFormatterShortStyle);
    formatter->setTimeStyle(NSDateFormatterNoStyle);
    return formatter->stringFromDate(date);
}

// Takes a set or an array. Any other argument leaves items null and gives an empty list, which
// lets the error dictionary below pass graph sets that may be absent.
Ref<NSArray> shortDescriptions(NSObject* collection) {
    Ref<NSMutableArray> descriptions = make<NSMutableArray>();
    Ref<NSArray> items = cast<NSSet>(collection) ? cast<NSSet>(collection)->allObjects() : Ref<NSArray>(cast<NSArray>(collection));
    for (NSUInteger index = 0; items && index < items->count(); ++index)
        descriptions->addObject(cast<TQObject>(items->objectAtIndex(index))->shortDescription());
    return descriptions;
}

// The inputs come from sets, whose order is not defined. Sorting makes the list of names and the
// deletion order repeatable.
Ref<NSArray> sortedByDateAndName(NSArray* transactions) {
    return transactions->sortedArrayUsingComparator([](NSObject* a, NSObject* b) {
        return static_cast<XMLTransaction*>(a)->compareByDateStringAndFileName(static_cast<XMLTransaction*>(b));
    });
}

// Whether each client file of the remote folder that the nailing did not see (a device that
// joined while this compaction ran, from a copy it listed before) names only history at or after
// every new root: a remote root past a client's tails would leave that client without common
// history. A file that cannot be read counts as one that does not.
bool laterClientsKeepTheirHistory(XMLTransactionGraph* remoteGraph, NSArray* nailingInfos, NSArray* newRootNames) {
    // Names of the client files that already had their say in the nailing; these are skipped
    // below, so just the newcomers are read.
    std::set<std::u16string> seen;
    for (const id& item : *nailingInfos)
        seen.insert(std::u16string(cast<TQSFileInfo>(item)->name()->characters()));
    Ref<NSDictionary> cache = XMLSynchronizer::clientInfoCachePreference()->dictionaryValue();
    for (const id& item : *remoteGraph->unfilteredFileInfos()) {
        auto* info = cast<TQSFileInfo>(item);
        if (!info->hasExtension(XMLSyncClientFileExtension) || seen.count(std::u16string(info->name()->characters())))
            continue;
        Ref<NSError> error;
        Ref<XMLSyncClient> client =
            XMLSyncClient::initWithFileInfo_manager_clientInfoCache_error(info, remoteGraph->fileManager(), cache, &error);
        if (!client)
            return false;
        // Every tail has to pass for every new root. If the root ends at d, a tail whose
        // antecedents arrive at b, d and e passes, while one whose antecedents stop at b fails, as
        // the root would swallow the point where that client stands. The comparison uses
        // destination identifiers because the original transaction and the root that replaces it
        // share one.
        for (const id& tail : *client->tailIdentifiers()) {
            Ref<NSSet> antecedents = remoteGraph->antecedentTransactionsForTransactionIdentifier(cast<NSString>(tail));
            for (const id& name : *newRootNames) {
                Ref<NSString> destination = XMLTransaction::destinationIdentifierForTransactionFileName(cast<NSString>(name));
                bool atOrAfter = false;
                for (const id& transaction : *antecedents)
                    atOrAfter = atOrAfter || cast<XMLTransaction>(transaction)->destinationIdentifier()->isEqual(destination);
                if (!atOrAfter) {
                    NSLog(NS("Client file %@ registered during the compaction names %@, which the new root %@ would replace; "
                             "the remote history is left as it is."),
                          info->name(), tail.get(), name.get());
                    return false;
                }
            }
        }
    }
    // Also the result when no client file has appeared since the nailing.
    return true;
}

// Takes a new root this compaction wrote off the server again, as a client registered meanwhile
// still names the history it replaces. One left behind would be handed out by a later compaction
// as an interrupted one's.
void withdrawRoot(TQSFileManager* manager, NSURL* url) {
    // A failed delete is just logged, as the caller has already decided to leave the remote
    // history alone and goes on with the local cleanup.
    Ref<NSError> error;
    if (!manager->deleteURL_error(url, &error))
        NSLog(NS("Cannot withdraw the new root %@ from the remote database: %@"), url,
              error ? error->localizedDescription() : nullptr);
}

}  // namespace

// Collects the identifiers that must stay reachable: this device's current tails plus those of
// each client's recent files. It also prunes outdated client files as it goes, so it changes the
// server folder. Null means that a client file couldn't be read or that a client has no locally
// reachable file.
Ref<NSSet> XMLSynchronizer::_computedNailedTransactionIdentifiersWithClientState_localGraph_oldRemoteGraph_remoteClientInfos_error(
    NSDictionary* clientState, XMLTransactionGraph* localGraph, XMLTransactionGraph* remoteGraph,
    NSArray* remoteClientInfos, Ref<NSError>* outError) {
    Ref<NSMutableSet> nailed = make<NSMutableSet>();
    if (auto* tails = cast<NSArray>(clientState->objectForKey(XMLSyncClientTailIdentifiersKey)))
        nailed->addObjectsFromArray(tails);
    Ref<NSDictionary> groups = _registeredClientsGroupedByIdentifierWithFileManager_clientInfos_error(
        remoteGraph->fileManager(), remoteClientInfos, outError);
    if (!groups)
        return nullptr;
    auto* ownIdentifier = cast<NSString>(clientState->objectForKey(XMLSyncClientIdentifierKey));
    Ref<NSDate> matureLimit = XMLSynchronizerDateWithTimeIntervalSinceNow(-clientMatureAge());
    for (const auto& entry : *groups) {
        Ref<NSArray> clients = cast<NSArray>(entry.value)->sortedArrayUsingComparator([](NSObject* a, NSObject* b) {
            return static_cast<XMLSyncClient*>(a)->compareByLastSyncDate(static_cast<XMLSyncClient*>(b));
        });
        bool reachedOne = false;
        // Walks from the newest file back and stops after the first reachable one past the mature
        // limit. With A and B mature and C recent, C and B are nailed and A is not.
        for (NSUInteger index = clients->count(); index > 0; --index) {
            auto* client = static_cast<XMLSyncClient*>(clients->objectAtIndex(index - 1));
            // One unreachable file is no failure by itself, because an older file of the same
            // client may still name known history.
            if (!localGraph->canReachTransactionIdentifiersInArray(client->tailIdentifiers()))
                continue;
            reachedOne = true;
            nailed->addObjectsFromArray(client->tailIdentifiers());
            if (client->lastSyncDatePastLimitDate(matureLimit))
                break;
        }
        // Without any reachable file there is no telling which history this client needs, so
        // compaction is refused rather than risk cutting it off.
        if (!reachedOne) {
            auto* newest = static_cast<XMLSyncClient*>(clients->lastObject());
            XMLDataFillError(
                outError, unreachableClientError, NS("Cannot compact database"),
                NSString::stringWithFormat(
                    XMLDataLocalizedString(NS("Client %@ (last synced %@, id %@) only refers to history identifiers (%@) that are not locally reachable.")),
                    newest->name(), shortDateString(newest->lastSyncDate()), entry.key,
                    newest->tailIdentifiers()->componentsJoinedByString(NS(", "))));
            return nullptr;
        }
        // Runs after the group's tails are collected, so deleting its files can't remove anything
        // from the nailed set. Groups are handled one by one, so a later group's failure leaves
        // earlier groups already pruned.
        _thread_pruneClientFiles_ownClientIdentifier_manager_localTransactionCount(
            clients, ownIdentifier, remoteGraph->fileManager(), localGraph->transactionCount());
    }
    return nailed;
}

// Finds the longest replaceable prefix and writes it as a new root in the graph's own folder; the
// old files are left for cleanup. True with a null dictionary means there is nothing to compact.
// Otherwise the dictionary has one entry, from the root's file name to the array of file names it
// replaces. outDictionary must not be null.
bool XMLSynchronizer::_thread_compactLocalGraph_nailedTransactionIdentifiers_configuration_createdCompactedTransactionsDictionary_error(
    XMLTransactionGraph* graph, NSArray* nailedIdentifiers, XMLConfiguration* configuration,
    Ref<NSDictionary>* outDictionary, Ref<NSError>* outError) {
    *outDictionary = nullptr;
    // Null means that no identifier has been looked at yet, which differs from an empty set, where
    // the clients share nothing. Antecedents {r, a, b, c} and {r, a, b, d} leave {r, a, b}.
    Ref<NSMutableSet> common;
    for (NSUInteger index = nailedIdentifiers->count(); index > 0; --index) {
        auto* identifier = cast<NSString>(nailedIdentifiers->objectAtIndex(index - 1));
        if (!graph->transactionIdentifierReachable(identifier)) {
            XMLDataFillError(outError, XMLSyncErrorLocalReset, NS("Cannot synchronize."),
                             NSString::stringWithFormat(
                                 XMLDataLocalizedString(NS("Identifier referred to by another client isn't locally reachable: %@")),
                                 identifier));
            return false;
        }
        Ref<NSSet> antecedents = graph->antecedentTransactionsForTransactionIdentifier(identifier);
        if (!common) {
            // Filled as a new set, so that the later intersections don't alter the set the graph
            // returned.
            common = make<NSMutableSet>();
            common->unionSet(antecedents);
        } else {
            common->intersectSet(antecedents);
        }
    }
    // Without nailed identifiers there is no bound for the prefix, so nothing is compacted.
    if (!common)
        return true;

    // The prefix ends where every edge leaving an earlier transaction has arrived, for as long as
    // the transactions are common antecedents.
    NSArray* ordered = graph->orderedTransactions();
    // Counts, per destination identifier, the followers that the walk hasn't met yet; openCount is
    // their sum. Take r followed by a and b, which merge in m. After r the sum is 2, after a it is
    // 2 (b and m pending), after b it is 2 (m owed by both a and b), and on reaching m it drops to
    // 0. The prefix can therefore end at r or m, but not at a or b.
    std::map<std::string, NSUInteger> openEdges;
    NSUInteger openCount = 0;
    NSUInteger end = 0;
    for (NSUInteger index = 0; index < ordered->count(); ++index) {
        auto* transaction = cast<XMLTransaction>(ordered->objectAtIndex(index));
        if (index > 0) {
            for (const id& source : *transaction->sourceIdentifiers()) {
                auto found = openEdges.find(cast<NSString>(source)->UTF8String());
                // The test for a positive count keeps the unsigned counters from wrapping when a
                // source has no pending edge left.
                if (found != openEdges.end() && found->second > 0) {
                    --found->second;
                    --openCount;
                }
            }
        }
        // At zero all branches so far have come together in this transaction, so a single root can
        // stand for everything up to it. The first such point that isn't a common antecedent ends
        // the search, and the previous one remains the end.
        if (openCount == 0) {
            if (!common->containsObject(transaction))
                break;
            end = index;
        }
        NSArray* followers = graph->transactionsWithSourceIdentifier(transaction->destinationIdentifier());
        NSUInteger followerCount = followers ? followers->count() : 0;
        openEdges[transaction->destinationIdentifier()->UTF8String()] += followerCount;
        openCount += followerCount;
    }
    // An end of 0 means the prefix would hold at most the present first transaction, so a new root
    // would save nothing.
    if (end == 0) {
        // Files that a new root replaced are still there: an earlier compaction stopped before
        // its cleanup, perhaps before the cache was re-pointed. Hand its root out again.
        Ref<NSMutableSet> leftovers = make<NSMutableSet>();
        if (NSSet* compacted = graph->compactedTransactions())
            leftovers->unionSet(compacted);
        if (NSSet* remaining = graph->remainingToDeleteTransactions())
            leftovers->unionSet(remaining);
        // The present first transaction serves as the key, so callers treat this like a fresh
        // compaction and run the handler and cleanup again. With no leftovers the dictionary stays
        // null and they skip both.
        if (leftovers->count() && ordered->count()) {
            Ref<NSMutableArray> names = make<NSMutableArray>();
            Ref<NSArray> sorted = sortedByDateAndName(leftovers->allObjects());
            for (const id& item : *sorted)
                names->addObject(cast<XMLTransaction>(item)->fileName());
            *outDictionary =
                NSDictionary::dictionaryWithObject_forKey(names, cast<XMLTransaction>(ordered->firstObject())->fileName());
        }
        return true;
    }

    // The new root arrives at the same destination identifier as the last transaction it replaces,
    // so followers that name this identifier as their source still find a parent.
    auto* last = cast<XMLTransaction>(ordered->objectAtIndex(end));
    // The name is built from the root identifier, the last destination and a fixed date string. A
    // repeated run over the same prefix therefore asks for the same name and can find a file
    // written earlier.
    Ref<NSString> name =
        XMLTransaction::transactionFileNameForSourceIdentifiers_destinationIdentifier_rootIdentifier_dateString_error(
            NSArray::arrayWithObject(graph->rootTransactionIdentifier()), last->destinationIdentifier(),
            graph->rootTransactionIdentifier(), XMLTransactionRootDateString, outError);
    if (!name)
        return false;
    // The end is an index and belongs to the prefix, hence the plus one: an end of 3 takes four
    // transactions, the old root among them.
    Ref<NSArray> prefix = ordered->subarrayWithRange(NSMakeRange(0, end + 1));
    Ref<NSMutableArray> replacedNames = make<NSMutableArray>();
    for (const id& item : *prefix)
        replacedNames->addObject(cast<XMLTransaction>(item)->fileName());
    Ref<NSURL> url = XMLTransaction::urlForTransactionNamed_relativeToDocumentURL(name, graph->documentURL());
    // Null means the lookup failed, which must not be mistaken for a file that doesn't exist.
    Ref<TQSFileInfo> existing = graph->fileManager()->fileInfoAtURL_error(url, outError);
    if (!existing)
        return false;
    // A root already written is handed out again, so the cache is re-pointed before cleanup
    // deletes what it names.
    if (!existing->exists()) {
        // The dictionary is filled after this succeeds, so a failed export leaves callers no root
        // name to act on.
        Ref<DocumentMergeXMLExporter> exporter = make<DocumentMergeXMLExporter>(graph, prefix, configuration);
        if (!exporter->writeToAbsoluteURL_attributes_error(url, NSDictionary::dictionary(), outError))
            return false;
    }
    *outDictionary = NSDictionary::dictionaryWithObject_forKey(replacedNames, name);
    return true;
}

// Works out the order for deleting replaced files without deleting any. A transaction is listed
// once all its parents present in the graph are listed, so a chain a, b, c comes out in that order
// over three passes. An empty array means nothing to clean up, null an error.
Ref<NSArray> XMLSynchronizer::cleanupDeletionTraversalWithDocumentURL_error(NSURL* documentURL, Ref<NSError>* outError) {
    Ref<XMLTransactionGraph> graph = XMLTransactionGraph::initWithDocumentURL_error(documentURL, outError);
    if (!graph)
        return nullptr;
    Ref<NSMutableSet> toDelete = make<NSMutableSet>();
    if (NSSet* compacted = graph->compactedTransactions())
        toDelete->unionSet(compacted);
    if (NSSet* remaining = graph->remainingToDeleteTransactions())
        toDelete->unionSet(remaining);
    Ref<NSMutableArray> traversal = make<NSMutableArray>();
    // Holds the transactions already placed in the order; they count as deleted for the passes
    // that follow, though their files still exist.
    Ref<NSMutableSet> deleted = make<NSMutableSet>();
    while (toDelete->count()) {
        Ref<NSMutableArray> deletable = make<NSMutableArray>();
        Ref<NSArray> candidates = toDelete->allObjects();
        for (const id& item : *candidates) {
            auto* transaction = cast<XMLTransaction>(item);
            // A source with no parent in the graph doesn't hold the transaction back. A parent
            // that isn't due for deletion does, as it can't enter the deleted set.
            bool parentsGone = true;
            for (const id& source : *transaction->sourceIdentifiers()) {
                NSArray* parents = graph->transactionsWithDestinationIdentifier(cast<NSString>(source));
                for (NSUInteger index = 0; parents && index < parents->count() && parentsGone; ++index)
                    parentsGone = deleted->containsObject(parents->objectAtIndex(index));
            }
            if (parentsGone)
                deletable->addObject(transaction);
        }
        // A pass that finds nothing would repeat forever, as the sets no longer change. Each
        // blocking parent is logged, and the error carries the graph's sets to show where the
        // order got stuck.
        if (!deletable->count()) {
            for (const id& item : *candidates) {
                auto* transaction = cast<XMLTransaction>(item);
                for (const id& source : *transaction->sourceIdentifiers()) {
                    NSArray* parents = graph->transactionsWithDestinationIdentifier(cast<NSString>(source));
                    for (NSUInteger index = 0; parents && index < parents->count(); ++index)
                        if (!deleted->containsObject(parents->objectAtIndex(index)))
                            NSLog(NS("%@ undeletable due to %@"), transaction->shortDescription(),
                                  cast<TQObject>(parents->objectAtIndex(index))->shortDescription());
                }
            }
            if (outError)
                *outError = NSError::errorWithDomain_code_userInfo(
                    XMLDataErrorDomain, cleanupStuckError,
                    NSDictionary::dictionaryWithPairs({
                        {NSLocalizedDescriptionKey, XMLDataLocalizedString(NS("Cannot perform cleanup of document."))},
                        {NSLocalizedFailureReasonErrorKey,
                         NSString::stringWithFormat(
                             XMLDataLocalizedString(NS("Failed to find a transaction in \"%@\" with no un-deleted sources when we expected to be able to do so.")),
                             documentURL)},
                        {NS("graph.orderedTransactionIdentifiers"), graph->orderedTransactionIdentifiers()},
                        {NS("graph.transactions"), shortDescriptions(graph->transactions())},
                        {NS("graph.compactedTransactions"), shortDescriptions(graph->compactedTransactions())},
                        {NS("graph.remainingToDeleteTransactions"), shortDescriptions(graph->remainingToDeleteTransactions())},
                        {NS("toDelete"), shortDescriptions(toDelete)},
                        {NS("alreadyDeleted"), shortDescriptions(deleted)},
                        {NS("cleanupDeletionTraversal"), shortDescriptions(traversal)},
                    }));
            return nullptr;
        }
        Ref<NSArray> pass = sortedByDateAndName(deletable);
        traversal->addObjectsFromArray(pass);
        // Updated once the pass is complete, so a parent and its child don't land in the same
        // pass.
        for (const id& item : *pass) {
            toDelete->removeObject(item);
            deleted->addObject(item);
        }
    }
    return traversal;
}

// Returns the transactions it deleted, or null on failure. The full order is computed before the
// first delete, so a graph without a valid order loses no files. A failed delete stops the loop,
// since later entries may depend on that parent being gone; a new call works from a fresh graph of
// what is left.
Ref<NSArray> XMLSynchronizer::cleanupDocumentURL_error(NSURL* documentURL, Ref<NSError>* outError) {
    Ref<NSArray> traversal = cleanupDeletionTraversalWithDocumentURL_error(documentURL, outError);
    if (!traversal)
        return nullptr;
    Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(documentURL, outError);
    if (!manager)
        return nullptr;
    for (const id& item : *traversal) {
        NSURL* url = cast<XMLTransaction>(item)->fileInfo()->originalURL();
        if (!manager->deleteURL_error(url, outError)) {
            NSLog(NS("Error deleting transation at %@ in traversal %@ for document %@: %@"), url,
                  shortDescriptions(traversal), documentURL, outError && *outError ? toPropertyList(*outError) : nullptr);
            return nullptr;
        }
    }
    return traversal;
}

// Compacts the local folder and, where allowed, the remote one. The order matters: nail, write the
// local root, inform the handler, place the root on the server, check the clients again, then
// delete. It returns true when there is nothing to compact, and also when the remote history had
// to be left alone.
bool XMLSynchronizer::compactWithClientState_clientInfo_localDatabaseURL_remoteDatabaseURL_oldRemoteGraph_configuration_statusObject_error(
    NSDictionary* clientState, TQSFileInfo* clientInfo, NSURL* localDatabaseURL, NSURL* remoteDatabaseURL,
    XMLTransactionGraph* oldRemoteGraph, XMLConfiguration* configuration, NSObject* statusObject,
    Ref<NSError>* outError) {
    Ref<XMLTransactionGraph> localGraph = XMLTransactionGraph::initWithDocumentURL_error(localDatabaseURL, outError);
    if (!localGraph)
        return false;
    // The caller's earlier listing is reused just when it comes with clientInfo, which is added
    // below to cover this device's own file. Without it the folder is listed again.
    Ref<XMLTransactionGraph> remoteGraph = oldRemoteGraph;
    if (!remoteGraph || !clientInfo) {
        remoteGraph = XMLTransactionGraph::initWithDocumentURL_error(remoteDatabaseURL, outError);
        if (!remoteGraph)
            return false;
    }
    Ref<NSMutableArray> clientInfos = make<NSMutableArray>();
    for (const id& item : *remoteGraph->unfilteredFileInfos())
        if (cast<TQSFileInfo>(item)->hasExtension(XMLSyncClientFileExtension))
            clientInfos->addObject(item);
    if (clientInfo)
        clientInfos->addObject(clientInfo);
    Ref<NSSet> nailed =
        _computedNailedTransactionIdentifiersWithClientState_localGraph_oldRemoteGraph_remoteClientInfos_error(
            clientState, localGraph, remoteGraph, clientInfos, outError);
    if (!nailed)
        return false;
    Ref<NSDictionary> compacted;
    if (!_thread_compactLocalGraph_nailedTransactionIdentifiers_configuration_createdCompactedTransactionsDictionary_error(
            localGraph, nailed->allObjects(), configuration, &compacted, outError))
        return false;
    // No new root and no leftovers, so there is nothing to hand over or delete.
    if (!compacted || !compacted->count())
        return true;
    handCompactedDictionary(statusObject, compacted);
    // Listed again now: no lock keeps other devices out while this compaction runs.
    remoteGraph = XMLTransactionGraph::initWithDocumentURL_error(remoteDatabaseURL, outError);
    if (!remoteGraph)
        return false;
    // A Bonjour client leaves the server's folder to the server.
    bool remoteCompactionAllowed =
        XMLSyncManager::syncType() != XMLSyncTypeBonjour || XMLSyncManager::isBonjourSyncServer();
    bool remoteHasRoot = false;
    Ref<NSArray> names = compacted->allKeys();
    // The remote folder takes part only if its own graph reaches the identifier at which the new
    // root ends. Otherwise it lacks the history that the root stands for, and its files stay.
    for (const id& key : *names)
        remoteHasRoot = remoteHasRoot || (remoteCompactionAllowed &&
                                          remoteGraph->transactionIdentifierReachable(
                                              XMLTransaction::destinationIdentifierForTransactionFileName(cast<NSString>(key))));
    // The short circuit avoids reading client files when the remote folder is out of the question
    // anyway.
    remoteHasRoot = remoteHasRoot && laterClientsKeepTheirHistory(remoteGraph, clientInfos, names);
    Ref<NSMutableArray> writtenRoots = make<NSMutableArray>();
    if (remoteHasRoot) {
        for (const id& key : *names) {
            auto* name = cast<NSString>(key);
            Ref<NSURL> remoteURL = XMLTransaction::urlForTransactionNamed_relativeToDocumentURL(name, remoteGraph->documentURL());
            Ref<TQSFileInfo> info = remoteGraph->fileManager()->fileInfoAtURL_error(remoteURL, outError);
            if (!info)
                return false;
            // A root that was there before isn't recorded in writtenRoots, so this run won't
            // withdraw it.
            if (info->exists())
                continue;
            // The local root file is copied as it stands rather than exported a second time. An
            // error here returns before either cleanup, so the replaced files are still in both
            // folders.
            Ref<NSData> data = localGraph->fileManager()->dataWithContentsOfURL_error(
                XMLTransaction::urlForTransactionNamed_relativeToDocumentURL(name, localGraph->documentURL()), outError);
            if (!data || !remoteGraph->fileManager()->writeData_toURL_atomically_error(data, remoteURL, true, outError))
                return false;
            writtenRoots->addObject(remoteURL);
        }
        // The last check of the client files comes after the new root is on the server: a device
        // joining now lists the server after it registers, so either this listing shows its
        // client file or its listing shows the new root and it copies the history again.
        remoteGraph = XMLTransactionGraph::initWithDocumentURL_error(remoteDatabaseURL, outError);
        if (!remoteGraph)
            return false;
        // The names in clientInfos still date from the nailing, so a client that joined at any
        // time since then is examined.
        remoteHasRoot = laterClientsKeepTheirHistory(remoteGraph, clientInfos, names);
        if (!remoteHasRoot)
            for (const id& url : *writtenRoots)
                withdrawRoot(remoteGraph->fileManager(), cast<NSURL>(url.get()));
    }
    // The local cleanup doesn't depend on the outcome of the remote check, since the handler
    // already knows the new root. If it fails, the remote folder isn't cleaned.
    if (!cleanupDocumentURL_error(localGraph->documentURL(), outError))
        return false;
    return !remoteHasRoot || cleanupDocumentURL_error(remoteGraph->documentURL(), outError);
}

// Compacts a folder that has no other clients to consider, so its own tails are the nailed
// identifiers. Several tails limit the prefix to the history they share. It raises an invalid call
// for the default document while a sync type is set.
bool XMLSynchronizer::fullyCompactLocalDatabase_isDefaultDocument_configuration_compactHandler_error(
    NSURL* localDatabaseURL, bool isDefaultDocument, XMLConfiguration* configuration, NSObject* compactHandler,
    Ref<NSError>* outError) {
    // The default document's history is shared with the sync location while one is set.
    if (isDefaultDocument && XMLSyncManager::syncType() != XMLSyncTypeNone)
        KZRaiseInvalidCall(classObject(), "fullyCompactLocalDatabase:isDefaultDocument:configuration:compactHandler:error:",
                           __FILE__, __LINE__, NS("Right now this should only be called if syncing is disabled."));
    Ref<XMLTransactionGraph> graph = XMLTransactionGraph::initWithDocumentURL_error(localDatabaseURL, outError);
    if (!graph)
        return false;
    Ref<NSDictionary> compacted;
    if (!_thread_compactLocalGraph_nailedTransactionIdentifiers_configuration_createdCompactedTransactionsDictionary_error(
            graph, graph->sortedTailTransactionIdentifiers(), configuration, &compacted, outError))
        return false;
    // Returning here also skips the cleanup, as no file was replaced.
    if (!compacted || !compacted->count())
        return true;
    handCompactedDictionary(compactHandler, compacted);
    // An empty traversal still counts as success; null alone signals an error.
    return cleanupDocumentURL_error(graph->documentURL(), outError) != nullptr;
}
