// One sync run on its own thread: the integrate run with its pull, join and push, or a replace.
#include <optional>
#include <thread>

#include "file-store/TQSErrors.h"
#include "file-store/TQSURLFunctions.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSSet.h"
#include "platform/URLLoading/NSURLError.h"
#include "sync/XMLData/TransactionXMLExporter.h"
#include "sync/Manager/XMLSyncManager.h"
#include "sync/XMLData/XMLTransactionGraph.h"
#include "sync/XMLSync/XMLSyncErrors.h"
#include "sync/XMLSync/XMLSyncFileFlushing.h"
#include "sync/XMLSync/XMLSyncPulledFiles.h"
#include "sync/XMLSync/XMLSynchronizer.h"

namespace {

// A null error matches nothing, and the domain is compared along with the code because equal codes
// in two domains mean different errors.
bool isError(NSError* error, NSString* domain, NSInteger code) {
    return error && error->domain()->isEqualToString(domain) && error->code() == code;
}

// The first failing URL along the error's chain of underlying errors.
NSURL* failingURL(NSError* error) {
    // Outermost error first, so a URL set by the wrapping error wins over one set by its cause.
    // The cast answers null for an absent or foreign value, which ends the walk.
    for (NSError* current = error; current;
         current = cast<NSError>(current->userInfo() ? current->userInfo()->objectForKey(NSUnderlyingErrorKey) : nullptr)) {
        NSObject* value = current->userInfo() ? current->userInfo()->objectForKey(NSURLErrorFailingURLErrorKey) : nullptr;
        if (auto* url = cast<NSURL>(value))
            return url;
    }
    return nullptr;
}

// Two absent texts count as equal and one absent text as different, so URLs that both lack a host
// can still match. Scheme and host are compared without regard to case, transaction identifiers
// exactly.
bool sameText(NSString* a, NSString* b, bool caseless) {
    if (!a || !b)
        return !a && !b;
    return caseless ? a->caseInsensitiveCompare(b) == NSOrderedSame : a->isEqualToString(b);
}

// Whether a missing database reported at the URL may be created there: the configured URL itself
// or a redirect within its origin, never a URL some other server sent the request to.
bool sameOrigin(NSURL* url, NSURL* configured) {
    // The path is left out, so a redirect to another folder on the same server passes. The pointer
    // comparison covers two absent ports; a port spelled out on one side and absent on the other
    // counts as different, even if it is the scheme's default.
    return url->isEqual(configured) ||
           (sameText(url->scheme(), configured->scheme(), true) && sameText(url->host(), configured->host(), true) &&
            (url->port() == configured->port() ||
             (url->port() && configured->port() && url->port()->isEqual(configured->port()))));
}

// The identifiers the transactions lead to, as a set, so that two histories can be tested for a
// shared member whatever their order.
Ref<NSSet> destinationIdentifiers(NSArray* transactions) {
    Ref<NSMutableSet> identifiers = make<NSMutableSet>();
    for (const id& item : *transactions)
        identifiers->addObject(cast<XMLTransaction>(item)->destinationIdentifier());
    return identifiers;
}

// A negative size counts as 0; cast to unsigned as it is, it would turn into a huge number and
// ruin the total. The copy loop clamps the same way, so both sides of the progress fraction agree
// on each file.
uint64_t listedSize(NSArray* transactions) {
    uint64_t total = 0;
    for (const id& item : *transactions)
        total += static_cast<uint64_t>(std::max<int64_t>(cast<XMLTransaction>(item)->fileInfo()->size(), 0));
    return total;
}

// With nothing to copy the work counts as done, which also avoids dividing by zero. Otherwise
// 1,000 of 4,000 bytes gives 0.25.
float fractionOf(uint64_t part, uint64_t total) {
    return total ? static_cast<float>(static_cast<double>(part) / static_cast<double>(total)) : 1.0f;
}

// The unary plus turns each lambda into a plain function pointer. Two lambdas have different
// types, so the conditional needs it to give both branches a common one.
void reportCopied(NSObject* statusObject, bool pulling, NSString* identifier) {
    XMLSynchronizer::performStatus(
        statusObject,
        pulling ? "synchronizerPulledTransactionWithIdentifier:" : "synchronizerPushedTransactionWithIdentifier:",
        pulling ? +[](XMLSynchronizerStatus* status, NSObject* value) {
            status->synchronizerPulledTransactionWithIdentifier(cast<NSString>(value));
        }
                : +[](XMLSynchronizerStatus* status, NSObject* value) {
                      status->synchronizerPushedTransactionWithIdentifier(cast<NSString>(value));
                  },
        identifier, false);
}

// Used for the errors that leave a sync successful: they go to the log and not to the caller.
void logDescriptionAndSuggestion(NSError* error) {
    NSLog(NS("%@: %@"), error ? error->localizedDescription() : nullptr,
          error ? error->localizedRecoverySuggestion() : nullptr);
}

}  // namespace

// Builds the synchronizer, lets the status object refuse, and then starts the thread. A null
// result means that no run began, so neither the started nor the terminated message follows.
Ref<XMLSynchronizer>
XMLSynchronizer::startBackgroundSynchronization_localDatabaseURL_remoteDatabaseURL_lastClientState_configuration_statusObject_error(
    XMLSynchronizerType type, NSURL* localDatabaseURL, NSURL* remoteDatabaseURL, NSDictionary* lastClientState,
    XMLConfiguration* configuration, NSObject* statusObject, Ref<NSError>* outError) {
    // An example location from the documentation or a form is never synced with.
    if (XMLSyncURLIsPlaceholder(remoteDatabaseURL)) {
        // Reported as a cancellation by the user, before any synchronizer or thread exists.
        KZFillError(outError, NSCocoaErrorDomain, NSUserCancelledError, {});
        return nullptr;
    }
    Ref<XMLSynchronizer> synchronizer =
        initWithType_localDatabaseURL_remoteDatabaseURL_lastClientState_configuration_statusObject(
            type, localDatabaseURL, remoteDatabaseURL, lastClientState, configuration, statusObject);
    // This call is made on the caller's thread and before the run, so the status object knows the
    // synchronizer when the first message arrives. An object that is no XMLSynchronizerStatus is
    // not asked and the run goes ahead.
    if (auto* status = dynamic_cast<XMLSynchronizerStatus*>(statusObject))
        if (!status->synchronizerWillStartInBackground_error(synchronizer, outError))
            return nullptr;
    // The lambda holds its own reference, so the run goes on even if the caller lets go of the
    // returned synchronizer at once.
    synchronizer->_thread = std::thread([synchronizer] { synchronizer->_thread_run(); });
    return synchronizer;
}

// A thread can't join itself, so a call from the run's own thread returns at once. After a join
// the thread is no longer joinable, and a second call does nothing.
void XMLSynchronizer::waitUntilFinished() {
    if (_thread.joinable() && _thread.get_id() != std::this_thread::get_id())
        _thread.join();
}

// Destroying a std::thread that is still joinable terminates the process, so it has to be detached
// or joined here, whichever thread drops the last reference.
XMLSynchronizer::~XMLSynchronizer() {
    // The run's thread holds the synchronizer until its run is over, so whoever lets go of it last
    // from elsewhere finds the thread at its very end.
    if (_thread.joinable() && _thread.get_id() == std::this_thread::get_id())
        _thread.detach();
    // Does nothing after the detach above, since the thread is then no longer joinable.
    waitUntilFinished();
}

// The body of the thread: it announces the start, does the work for the type, and turns the
// outcome into one terminated message whose error is null on success. Failures and caught
// exceptions both end up in the same error variable.
void XMLSynchronizer::_thread_run() {
    performStatus(
        _statusObject, "synchronizerStarted", [](XMLSynchronizerStatus* status, NSObject*) { status->synchronizerStarted(); },
        nullptr, false);
    Ref<NSError> error;
    bool succeeded = true;
    // An exception that leaves a thread's function terminates the process, so the two kinds caught
    // below become ordinary sync errors.
    try {
        switch (_type) {
        case XMLSynchronizerTypeIntegrate:
            succeeded = _thread_performIntegrateSync(&error);
            break;
        case XMLSynchronizerTypeReplaceLocalWithRemote:
            succeeded = _thread_performReplaceLocalWithRemoteSync_error(_remoteDatabaseURL, &error);
            break;
        case XMLSynchronizerTypeReplaceRemoteWithLocal:
            succeeded = _thread_performReplaceRemoteWithLocalSync_error(_remoteDatabaseURL, &error);
            break;
        }
    } catch (const NSException& exception) {
        NSLog(NS("exception raised while synchronizing: %@"), exception.reason());
        succeeded = false;
        XMLDataFillError(&error, XMLSyncErrorCannotSynchronize, NS("Cannot synchronize."),
                         NSString::stringWithFormat(XMLDataLocalizedString(NS("Synchronizing stopped: %@")),
                                                    exception.reason()));
    } catch (const std::exception& exception) {
        NSLog(NS("exception raised while synchronizing: %s"), exception.what());
        succeeded = false;
        XMLDataFillError(&error, XMLSyncErrorCannotSynchronize, NS("Cannot synchronize."),
                         NSString::stringWithFormat(XMLDataLocalizedString(NS("Synchronizing stopped: %s")),
                                                    exception.what()));
    }
    // The terminated message tells failure from success by its error alone, so a step that failed
    // without giving one gets a general error here.
    if (!succeeded && !error)
        XMLDataFillError(&error, XMLSyncErrorCannotSynchronize, NS("Cannot synchronize."), nullptr);
    // On success null is passed explicitly, so an error some step left behind in a run that went
    // well does not make it look failed.
    performStatus(
        _statusObject, "synchronizerTerminatedWithError:",
        [](XMLSynchronizerStatus* status, NSObject* value) { status->synchronizerTerminatedWithError(cast<NSError>(value)); },
        succeeded ? nullptr : error.get(), false);
}

// Brings both folders to the same history. The order matters: both graphs are read and checked
// before anything is copied, the pull comes before the join, the join before the push, and the
// client file is written after the push, when the tails it names are on both sides.
bool XMLSynchronizer::_thread_performIntegrateSync(Ref<NSError>* outError) {
    sendDisplayOperation(XMLDataLocalizedString(NS("Preparing to synchronize")));
    sendPercentCompleted(0);

    Ref<NSError> remoteError;
    Ref<XMLTransactionGraph> remoteGraph = XMLTransactionGraph::initWithDocumentURL_error(_remoteDatabaseURL, &remoteError);
    if (!remoteGraph) {
        // After a redirect the error may name another URL than the configured one; the folder is
        // then created where the request ended up, provided the origin is the same.
        NSURL* found = failingURL(remoteError);
        NSURL* workURL = found ? found : _remoteDatabaseURL.get();
        // Nothing but a folder reported as absent leads to creating one. An unreachable server or
        // a refused login must not pass for an empty database, so such errors go back to the
        // caller.
        if (isError(remoteError, TQSErrorDomain, TQSNoSuchFolderError) && sameOrigin(workURL, _remoteDatabaseURL)) {
            Ref<NSError> replaceError;
            // The flag covers the time since the failed read: if another device created the
            // database meanwhile, the replace gives up and leaves it alone. On success the whole
            // local history has been sent and there is nothing to pull or merge.
            if (replaceRemoteWithLocal_onlyIntoMissingTarget_error(workURL, true, &replaceError))
                return true;
            // The replace lists the local folder before it touches the target, so this code can
            // also mean that the local database is absent.
            if (isError(replaceError, TQSErrorDomain, TQSNoSuchFolderError)) {
                XMLDataFillError(outError, XMLSyncErrorNoDatabase, NS("Cannot synchronize."),
                                 NS("Neither the device nor the server has a database to synchronize"));
                return false;
            }
        }
        // The original read error is the one reported, also when an attempt to create the folder
        // failed for another reason.
        if (outError)
            *outError = remoteError;
        return false;
    }

    Ref<NSError> localError;
    Ref<XMLTransactionGraph> localGraph = XMLTransactionGraph::initWithDocumentURL_error(_localDatabaseURL, &localError);
    if (!localGraph) {
        // Without a local database there is nothing to merge, so the run becomes a full fetch,
        // which also registers this client. Any other local error stops the run, so an unreadable
        // database is not replaced.
        if (isError(localError, TQSErrorDomain, TQSNoSuchFolderError))
            return _thread_performReplaceLocalWithRemoteSync_error(remoteGraph->documentURL(), outError);
        if (outError)
            *outError = localError;
        return false;
    }

    // Comes first because the checks below rely on it: the root used as a stand-by for the last
    // tails must be common to both graphs.
    if (!_thread_checkDatabasesCompatibleForSync_localGraph_remoteGraph(outError, localGraph, remoteGraph))
        return false;

    // The tails recorded at the last sync are the point both sides must still know. With no state,
    // or an empty list, the root takes their place, and both graphs were just found to share it.
    Ref<NSDictionary> state = lastClientState();
    auto* lastTails = state ? cast<NSArray>(state->objectForKey(NS("tailIdentifiers"))) : nullptr;
    Ref<NSSet> lastTailSet = lastTails && lastTails->count() ? NSSet::setWithArray(lastTails)
                                                               : NSSet::setWithObject(localGraph->rootTransactionIdentifier());
    // If the last sync ended at c and the server now holds a history without c, the remote side
    // was replaced or rolled back. The run stops before copying, so that the user can choose a
    // side. When both sides fail this test, the remote one is reported.
    if (!remoteGraph->canReachTransactionIdentifiers(lastTailSet)) {
        XMLDataFillError(outError, XMLSyncErrorRemoteReset, NS("Cannot synchronize."),
                         NSString::stringWithFormat(
                             XMLDataLocalizedString(NS("The remote database appears to have been reset and is no longer able to reach transaction identifiers %@.")),
                             lastTailSet->allObjects()));
        return false;
    }
    // The same test for a local database that was replaced or rolled back since the last sync.
    if (!localGraph->canReachTransactionIdentifiers(lastTailSet)) {
        XMLDataFillError(outError, XMLSyncErrorLocalReset, NS("Cannot synchronize."),
                         NSString::stringWithFormat(
                             XMLDataLocalizedString(NS("The local database appears to have been reset and is no longer able to reach transaction identifiers %@.")),
                             lastTailSet->allObjects()));
        return false;
    }

    // Null means that the graphs have no usable common history; an empty array means that there is
    // nothing to push, and the run goes on.
    Ref<NSArray> pushed = localGraph->orderedTransactionsNotContainedByGraph(remoteGraph);
    if (!pushed) {
        XMLDataFillError(outError, XMLSyncErrorNoCommonHistory, NS("Cannot synchronize."),
                         NS("The sync database is no longer compatible with the local database, possibly because the "
                            "sync database history was compacted while this client was unregistered."));
        return false;
    }
    // Asked in the other direction, with the same meaning of null and empty.
    Ref<NSArray> pulled = remoteGraph->orderedTransactionsNotContainedByGraph(localGraph);
    if (!pulled) {
        XMLDataFillError(outError, XMLSyncErrorNoCommonHistory, NS("Cannot synchronize."),
                         NS("The local database is no longer compatible with the sync database, possibly because the "
                            "local database history was compacted while syncing was disabled."));
        return false;
    }
    // A copy that can grow, because the join is appended to it later.
    Ref<NSMutableArray> pushList = make<NSMutableArray>(pushed->objects());
    // One total for both directions keeps the progress from starting over. With 3 MB to pull and 1
    // MB to push, the pull ends at 0.75 and the push goes on from there, as both calls add to the
    // same counter.
    uint64_t totalSize = listedSize(pulled) + listedSize(pushList);
    uint64_t copiedSize = 0;

    sendDisplayOperation(XMLDataLocalizedString(NS("Copying data from remote database")));
    Ref<NSArray> pulledURLs = _copyTransactions_fromGraph_toGraph_isPulling_totalSizeCopied_totalSizeToCopy_statusObject_error(
        pulled, remoteGraph, localGraph, true, &copiedSize, totalSize, _statusObject, outError);
    if (!pulledURLs)
        return false;
    // The length before the join step. With two transactions to push, a join lands at index 2 and
    // the count becomes 3; an unchanged count means that no join was needed.
    NSUInteger joinIndex = pushList->count();
    Ref<NSArray> tails =
        _tailIdentifiersAfterAppendingMergingTransaction_localGraph_remoteGraph_error(pushList, localGraph, remoteGraph, outError);
    if (!tails)
        return false;
    // Pulled files (flushed as they went into place) and the join reach the disk before the client
    // file names them as synced.
    Ref<NSMutableArray> written = make<NSMutableArray>();
    // Empty when no join was made; otherwise it holds the join's file alone.
    if (pushList->count() > joinIndex)
        written->addObject(cast<XMLTransaction>(pushList->lastObject())->fileInfo()->originalURL());
    if (!XMLSyncFlushLocalFiles_inFolder(written, _localDatabaseURL, outError))
        return false;

    sendDisplayOperation(XMLDataLocalizedString(NS("Copying data to remote database")));
    // A join stands last in the list, after the local transactions it follows, and the remote ones
    // are on the server already. A copy that stops early therefore leaves the join out and not its
    // sources.
    if (!_copyTransactions_fromGraph_toGraph_isPulling_totalSizeCopied_totalSizeToCopy_statusObject_error(
            pushList, localGraph, remoteGraph, false, &copiedSize, totalSize, _statusObject, outError))
        return false;

    Ref<NSError> clientError;
    Ref<TQSFileInfo> clientInfo =
        _thread_writeClientInfoWithTailIdentifiers_fileManager_error(tails, remoteGraph->fileManager(), &clientError);
    if (!clientInfo) {
        // A deferred integration is no failure, since the transactions have been exchanged by now.
        // Other errors fail the run, though the files already copied stay on both sides.
        if (!isError(clientError, XMLDataErrorDomain, XMLSyncErrorIntegrationDeferred)) {
            if (outError)
                *outError = clientError;
            return false;
        }
        logDescriptionAndSuggestion(clientError);
    }
    Ref<NSError> compactionError;
    // Compaction needs the client file just written, so it is left out when that was deferred. It
    // is housekeeping after a finished sync, so its failure is logged and the run still succeeds.
    // The client state is asked for again, as the one read above dates from before the client file
    // was written.
    if (!skipsCompaction() && clientInfo &&
        !compactWithClientState_clientInfo_localDatabaseURL_remoteDatabaseURL_oldRemoteGraph_configuration_statusObject_error(
            lastClientState(), clientInfo, _localDatabaseURL, _remoteDatabaseURL, remoteGraph, _configuration,
            _statusObject, &compactionError))
        logDescriptionAndSuggestion(compactionError);
    sendPercentCompleted(1.0f);
    return true;
}

// Tells two cases apart for the user: histories that began differently, and histories with the
// same root that no longer share a transaction.
bool XMLSynchronizer::_thread_checkDatabasesCompatibleForSync_localGraph_remoteGraph(Ref<NSError>* outError,
                                                                                   XMLTransactionGraph* localGraph,
                                                                                   XMLTransactionGraph* remoteGraph) {
    if (!sameText(localGraph->rootTransactionIdentifier(), remoteGraph->rootTransactionIdentifier(), false)) {
        XMLDataFillError(outError, XMLSyncErrorUnrelatedDatabases, NS("The local and remote databases are unrelated."),
                         NS("In order to synchronize changes between databases, they must be related. Since there is "
                            "no common history between these databases, you'll have to choose which copy to use."));
        return false;
    }
    // One shared identifier is enough: {a, b} and {b, c} pass through b, while {a, b} and {c, d}
    // fail.
    if (!destinationIdentifiers(localGraph->orderedTransactions())
             ->intersectsSet(destinationIdentifiers(remoteGraph->orderedTransactions()))) {
        XMLDataFillError(outError, XMLSyncErrorNoCommonHistory,
                         NS("The local and remote databases no longer have any common history."),
                         NS("In order to synchronize changes between databases, there must be some common history to "
                            "compare. Since there is no longer any common history between these databases, you'll "
                            "have to choose which copy to keep."));
        return false;
    }
    return true;
}

// Finds the tails of the two histories taken together and, if there are several, writes a
// transaction that follows them all. It answers the tails that then remain, or null on failure; a
// join is also appended to the push list.
Ref<NSArray> XMLSynchronizer::_tailIdentifiersAfterAppendingMergingTransaction_localGraph_remoteGraph_error(
    NSMutableArray* pushList, XMLTransactionGraph* localGraph, XMLTransactionGraph* remoteGraph,
    Ref<NSError>* outError) {
    Ref<NSMutableSet> union_ = make<NSMutableSet>();
    union_->unionSet(localGraph->tailTransactionIdentifiers());
    union_->unionSet(remoteGraph->tailTransactionIdentifiers());
    Ref<NSMutableArray> kept = make<NSMutableArray>();
    Ref<NSArray> sorted = XMLTransactionGraph::sortedTransactionIdentifiers(union_->allObjects());
    // Each graph still describes its side as it was before the pull, so a tail of one may have a
    // follower in the other. With local r, a and remote r, a, b the tails are a and b; a is
    // dropped because b follows it remotely, and b alone is kept.
    for (const id& item : *sorted) {
        auto* identifier = cast<NSString>(item);
        NSArray* localFollowers = localGraph->transactionsWithSourceIdentifier(identifier);
        NSArray* remoteFollowers = remoteGraph->transactionsWithSourceIdentifier(identifier);
        if ((!localFollowers || !localFollowers->count()) && (!remoteFollowers || !remoteFollowers->count()))
            kept->addObject(identifier);
    }
    // A single line needs no join; the push list stays as it is, which is how the caller notices.
    if (kept->count() < 2)
        return kept;

    Ref<NSString> joinIdentifier = XMLTransaction::createTransactionIdentifier();
    // The name carries the sources, so a join of b and c is known to follow both. They were sorted
    // above, so their order does not depend on that of the set.
    Ref<NSString> name =
        XMLTransaction::transactionFileNameForSourceIdentifiers_destinationIdentifier_rootIdentifier_dateString_error(
            kept, joinIdentifier, localGraph->rootTransactionIdentifier(),
            XMLTransaction::stringForTransactionDate(XMLTransaction::transactionDate()), outError);
    if (!name)
        return nullptr;
    Ref<NSURL> url = XMLTransaction::urlForTransactionNamed_relativeToDocumentURL(name, localGraph->documentURL());
    // The operation set is empty: the join changes no data and just ties the lines together.
    Ref<TransactionXMLExporter> exporter = make<TransactionXMLExporter>(XMLOperationSet::emptySet(), _configuration);
    exporter->setCompressesXML(true);
    exporter->setIncludesSummaries(false);
    if (!exporter->writeToAbsoluteURL_attributes_error(url, NSDictionary::dictionary(), outError))
        return nullptr;
    // The join is new in the local folder, so it is announced like a pulled transaction; the push
    // announces it once more when it is sent.
    performStatus(
        _statusObject, "synchronizerPulledTransactionWithIdentifier:",
        [](XMLSynchronizerStatus* status, NSObject* value) {
            status->synchronizerPulledTransactionWithIdentifier(cast<NSString>(value));
        },
        joinIdentifier, false);
    // The record is read back from the folder, so the push works with the file as it was really
    // written.
    Ref<TQSFileInfo> info = localGraph->fileManager()->fileInfoAtURL_error(url, outError);
    Ref<XMLTransaction> join = info ? XMLTransaction::initWithFileInfo_error(info, outError) : nullptr;
    if (!join)
        return nullptr;
    pushList->addObject(join);
    // The join follows every kept tail, so it is now the one tail of both histories.
    return NSArray::arrayWithObject(joinIdentifier);
}

// Copies the transactions in list order and stops at the first failure. It answers the URLs
// written, empty for an empty list, or null. The counter belongs to the caller and runs on from
// one call to the next.
Ref<NSArray> XMLSynchronizer::_copyTransactions_fromGraph_toGraph_isPulling_totalSizeCopied_totalSizeToCopy_statusObject_error(
    NSArray* transactions, XMLTransactionGraph* sourceGraph, XMLTransactionGraph* destinationGraph, bool pulling,
    uint64_t* totalSizeCopied, uint64_t totalSizeToCopy, NSObject* statusObject, Ref<NSError>* outError) {
    if (outError)
        *outError = nullptr;
    TQSFileManager* source = sourceGraph->fileManager();
    TQSFileManager* destination = destinationGraph->fileManager();
    Ref<NSURL> folder = TQSURLWithTrailingSlash(destinationGraph->documentURL());
    Ref<NSMutableArray> written = make<NSMutableArray>();
    // Into a local folder the files go as one batch, flushed together once all are written.
    std::optional<XMLSyncPulledFiles> batch;
    // The destination decides and not the direction, so a push to a remote database in a local
    // folder is batched too. Elsewhere each file is written to its final place at once.
    if (folder->isFileURL())
        batch.emplace();
    Ref<NSMutableArray> identifiers = make<NSMutableArray>();
    // What a failed run copied stays, as one file at a time would have left it: the list is in
    // application order, so the files written make a history of their own.
    auto keepWritten = [&] {
        // A separate error keeps the one that stopped the run intact for the caller. Without a
        // batch there is nothing to do, as the files are in place already.
        Ref<NSError> ignored;
        if (batch && !batch->moveIntoPlaceInFolder_error(folder, &ignored))
            NSLog(NS("Cannot keep the transactions copied before the failure: %@"), ignored.get());
    };
    for (const id& item : *transactions) {
        auto* transaction = cast<XMLTransaction>(item);
        // Going on past an unreadable file would leave a gap in the history. If the third of five
        // fails, the first two are kept and the last two are not tried.
        Ref<NSData> data = source->dataWithContentsOfURL_error(transaction->fileInfo()->originalURL(), outError);
        if (!data) {
            keepWritten();
            return nullptr;
        }
        Ref<NSURL> url = TQSURLWithChildComponent(
            folder, NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(transaction->fileName(),
                                                                                             false, false, false));
        // The batch reports just success, so the intended URL is used; a file manager answers the
        // URL the file was written to, which is the one to record.
        Ref<NSURL> writtenURL = batch ? (batch->writeData_toURL_error(data, url, outError) ? url : nullptr)
                                      : destination->writeData_toURL_atomically_error(data, url, true, outError);
        if (!writtenURL) {
            keepWritten();
            return nullptr;
        }
        written->addObject(writtenURL);
        *totalSizeCopied += static_cast<uint64_t>(std::max<int64_t>(transaction->fileInfo()->size(), 0));
        // Progress counts the bytes as they are written, even for a batch that is not in place
        // yet.
        sendPercentCompleted(statusObject, fractionOf(*totalSizeCopied, totalSizeToCopy));
        // Collected so that a batch can be announced once its files are in place.
        identifiers->addObject(transaction->destinationIdentifier());
        if (!batch)
            reportCopied(statusObject, pulling, transaction->destinationIdentifier());
    }
    if (batch) {
        // If this fails, no transaction of the batch is announced as copied.
        if (!batch->moveIntoPlaceInFolder_error(folder, outError))
            return nullptr;
        for (const id& identifier : *identifiers)
            reportCopied(statusObject, pulling, cast<NSString>(identifier.get()));
    }
    return written;
}
