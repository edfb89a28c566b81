// Replacing one side's database folder by a copy of the other's.
#include <deque>
#include <set>
#include <string>

#include "file-store/TQSDAVFileManager.h"
#include "file-store/TQSFileFileManager.h"
#include "file-store/TQSURLFunctions.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/OpenStepExtensions/NSFileManager+TQTemporaryPath.h"
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"
#include "foundation/XML/TQXMLIdentifier.h"
#include "platform/Foundation/NSLog.h"
#include "sync/XMLData/XMLTransactionGraph.h"
#include "sync/XMLSync/XMLSyncErrors.h"
#include "sync/XMLSync/XMLSyncFileFlushing.h"
#include "sync/XMLSync/XMLSynchronizer.h"
#include "sync/XMLSync/XMLSynchronizerCopyOperation.h"

namespace {

// At most this many copies are in flight.
constexpr size_t maximumPendingCopies = 4;

Ref<NSURL> siblingWithSuffix(NSURL* url, NSString* suffix) {
    return TQSURLWithNameAffix(
        url, NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(suffix, false, false, true), true,
        false);
}

void deleteIgnoringErrors(TQSFileManager* manager, NSURL* url) {
    Ref<NSError> ignored;
    if (!manager->deleteURL_error(url, &ignored))
        NSLog(NS("Replace: Failed to remove %@: %@"), url, ignored ? toPropertyList(ignored) : nullptr);
}

// Waits for the oldest pending copy; false with its error when it failed.
bool finishOldestCopy(std::deque<Ref<XMLSynchronizerCopyOperation>>& pending, Ref<NSError>* outError) {
    Ref<XMLSynchronizerCopyOperation> copy = pending.front();
    pending.pop_front();
    return copy->waitForCopyToCompleteWithError(outError);
}

// Lets every copy still in flight end, so that nothing writes into a folder about to be removed.
void drainCopies(std::deque<Ref<XMLSynchronizerCopyOperation>>& pending) {
    while (!pending.empty()) {
        Ref<NSError> ignored;
        (void)finishOldestCopy(pending, &ignored);
    }
}

// Puts the staged local copy in the target's place: one exchange of the two names when the
// target exists (the staged name then holds the old copy, which is deleted), else one rename.
bool swapInLocal(TQSFileManager* manager, NSURL* stagedURL, NSURL* targetURL, bool targetExists,
                 Ref<NSError>* outError) {
    Ref<NSString> stagedPath = TQSLocalPathForFileURL(stagedURL, outError);
    Ref<NSString> targetPath = stagedPath ? TQSLocalPathForFileURL(targetURL, outError) : nullptr;
    if (!targetPath)
        return false;
    NSLog(NS("Replace: Exchanging staged '%@' with '%@'..."), stagedURL, targetURL);
    if (targetExists) {
        if (!exchangeFileAtPath_withFileAtPath_error(NSFileManager::defaultManager(), targetPath, stagedPath, outError))
            return false;
    } else if (!manager->moveURL_toURL_error(stagedURL, targetURL, outError)) {
        return false;
    }
    XMLSyncFlushParentFolderOfPath(targetPath);
    if (targetExists) {
        Ref<NSError> deleteError;
        if (!manager->deleteURL_error(stagedURL, &deleteError))
            NSLog(NS("Replace: Failed to delete moved-aside copy %@: %@"), stagedURL,
                  deleteError ? toPropertyList(deleteError) : nullptr);
    }
    return true;
}

bool moveWithoutOverwrite(TQSFileManager* manager, NSURL* from, NSURL* to, Ref<NSError>* outError) {
    if (auto* dav = cast<TQSDAVFileManager>(manager))
        return dav->moveURL_toURL_overwrite_error(from, to, false, outError);
    return manager->moveURL_toURL_error(from, to, outError);
}

// Puts the staged copy in the target's place by two moves, neither of which overwrites: the
// target aside, the staged copy in. A failed move-in moves the target back, so the target's name
// is empty only between the two moves.
bool swapInByMoves(TQSFileManager* manager, NSURL* stagedURL, NSURL* targetURL, NSURL* asideURL, bool targetExists,
                   bool* stagedStillNeeded, Ref<NSError>* outError) {
    if (targetExists) {
        NSLog(NS("Replace: Moving aside '%@' to '%@'..."), targetURL, asideURL);
        if (!moveWithoutOverwrite(manager, targetURL, asideURL, outError))
            return false;
    }
    NSLog(NS("Replace: Moving staged '%@' to '%@'..."), stagedURL, targetURL);
    if (!moveWithoutOverwrite(manager, stagedURL, targetURL, outError)) {
        Ref<NSError> restoreError;
        if (targetExists && !moveWithoutOverwrite(manager, asideURL, targetURL, &restoreError)) {
            NSLog(NS("Replace: Failed to move '%@' back to '%@': %@"), asideURL, targetURL,
                  restoreError ? toPropertyList(restoreError) : nullptr);
            *stagedStillNeeded = true;
        }
        return false;
    }
    if (targetExists) {
        Ref<NSError> deleteError;
        if (!manager->deleteURL_error(asideURL, &deleteError))
            NSLog(NS("Replace: Failed to delete moved-aside copy %@: %@"), asideURL,
                  deleteError ? toPropertyList(deleteError) : nullptr);
    }
    return true;
}

// The records of a folder's transactions in application order.
Ref<NSArray> orderedTransactionFiles(NSURL* folderURL, Ref<NSError>* outError) {
    Ref<XMLTransactionGraph> graph = XMLTransactionGraph::initWithDocumentURL_error(folderURL, outError);
    if (!graph)
        return nullptr;
    Ref<NSMutableArray> files = make<NSMutableArray>();
    for (const id& item : *graph->orderedTransactions())
        files->addObject(cast<XMLTransaction>(item)->fileInfo());
    return files;
}

// At most this many copies of a history that compactions on other devices keep replacing.
constexpr int maximumJoiningDownloads = 3;

// Copies the transaction files into a new staged folder (stagedURL then follows the folder's URL
// as the server answers it), reporting the share of the bytes copied, and flushes a local copy
// to disk.
bool stageCopy(NSArray* files, TQSFileManager* sourceManager, TQSFileManager* destinationManager, Ref<NSURL>& stagedURL,
               bool local, NSObject* statusObject, Ref<NSError>* outError) {
    int64_t totalBytes = 0;
    for (const id& item : *files)
        totalBytes += cast<TQSFileInfo>(item)->size();
    NSLog(NS("Copying %u files for a total of %@ bytes."), files->count(), NSNumber::numberWithLongLong(totalBytes));
    Ref<NSURL> created = destinationManager->createDirectoryAtURL_attributes_error(stagedURL, nullptr, outError);
    if (!created)
        return false;
    if (!created->isEqual(stagedURL))
        stagedURL = TQSURLWithTrailingSlash(created);

    std::deque<Ref<XMLSynchronizerCopyOperation>> pending;
    int64_t copiedBytes = 0;
    for (NSUInteger index = files->count(); index > 0; --index) {
        auto* file = cast<TQSFileInfo>(files->objectAtIndex(index - 1));
        Ref<NSURL> destination = TQSURLWithChildComponent(
            stagedURL,
            NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(file->name(), false, false, false));
        Ref<XMLSynchronizerCopyOperation> copy =
            XMLSynchronizerCopyOperation::initWithSourceManager_sourceURL_destinationManager_destinationURL(
                sourceManager, file->originalURL(), destinationManager, destination);
        pending.push_back(copy);
        copy->runAsynchronously();
        size_t allowed = index > 1 ? maximumPendingCopies - 1 : 0;
        while (pending.size() > allowed) {
            if (!finishOldestCopy(pending, outError)) {
                drainCopies(pending);
                return false;
            }
        }
        copiedBytes += file->size();
        XMLSynchronizer::sendPercentCompleted(
            statusObject,
            totalBytes > 0 ? static_cast<float>(static_cast<double>(copiedBytes) / static_cast<double>(totalBytes)) : 1.0f);
    }
    XMLSynchronizer::sendPercentCompleted(statusObject, 1.0f);
    return !local || XMLSyncFlushLocalFolder(stagedURL, outError);
}

// Whether a later listing of the source (its files in application order) still holds the history
// that was copied: the same root file and every file copied, whatever other devices added since.
bool isSameHistory(NSArray* copied, NSArray* current) {
    if (copied->count() == 0 || current->count() == 0)
        return copied->count() == current->count();
    auto nameOf = [](NSObject* file) { return std::u16string(cast<TQSFileInfo>(file)->name()->characters()); };
    if (nameOf(copied->objectAtIndex(0)) != nameOf(current->objectAtIndex(0)))
        return false;
    std::set<std::u16string> names;
    for (const id& file : *current)
        names.insert(nameOf(file));
    for (const id& file : *copied)
        if (!names.count(nameOf(file)))
            return false;
    return true;
}

// Writes this client's file, naming the staged copy's tails, into the source folder, and answers
// its record.
Ref<TQSFileInfo> registerStagedCopy(XMLSynchronizer* synchronizer, NSURL* stagedURL, TQSFileManager* sourceManager,
                                    Ref<NSError>* outError) {
    Ref<XMLTransactionGraph> graph = XMLTransactionGraph::initWithDocumentURL_error(stagedURL, outError);
    if (!graph)
        return nullptr;
    return synchronizer->_thread_writeClientInfoWithTailIdentifiers_fileManager_error(
        graph->sortedTailTransactionIdentifiers(), sourceManager, outError);
}

}  // namespace

Ref<TQSFileInfo> XMLSynchronizer::_thread_writeClientInfoFromLocalTailIdentifiers_error(NSURL* folderURL,
                                                                                        Ref<NSError>* outError) {
    Ref<XMLTransactionGraph> graph = XMLTransactionGraph::initWithDocumentURL_error(_localDatabaseURL, outError);
    if (!graph)
        return nullptr;
    Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(folderURL, outError);
    if (!manager)
        return nullptr;
    return _thread_writeClientInfoWithTailIdentifiers_fileManager_error(graph->sortedTailTransactionIdentifiers(),
                                                                        manager, outError);
}

bool XMLSynchronizer::replaceURL_withSourceURL_writingClientState_forOp_status_error(NSURL* targetURL,
                                                                                   NSURL* sourceURL,
                                                                                   XMLSynchronizer* synchronizer,
                                                                                   int32_t op, NSObject* statusObject,
                                                                                   Ref<NSError>* outError) {
    Ref<NSArray> files = orderedTransactionFiles(sourceURL, outError);
    return files && replaceURL_withSourceURL_transactionFiles_writingClientState_forOp_status_onlyIntoMissingTarget_error(
                        targetURL, sourceURL, files, synchronizer, op, statusObject, false, outError);
}

bool XMLSynchronizer::replaceURL_withSourceURL_status_error(NSURL* targetURL, NSURL* sourceURL, NSObject* statusObject,
                                                            Ref<NSError>* outError) {
    return replaceURL_withSourceURL_writingClientState_forOp_status_error(targetURL, sourceURL, nullptr, -1,
                                                                          statusObject, outError);
}

bool XMLSynchronizer::_thread_performReplaceLocalWithRemoteSync_error(NSURL* sourceURL, Ref<NSError>* outError) {
    sendDisplayOperation(XMLDataLocalizedString(NS("Fetching remote database")));
    return replaceURL_withSourceURL_writingClientState_forOp_status_error(
        _localDatabaseURL, sourceURL ? sourceURL : _remoteDatabaseURL.get(), this,
        XMLSynchronizerTypeReplaceLocalWithRemote, _statusObject, outError);
}

bool XMLSynchronizer::_thread_performReplaceRemoteWithLocalSync_error(NSURL* targetURL, Ref<NSError>* outError) {
    return replaceRemoteWithLocal_onlyIntoMissingTarget_error(targetURL, false, outError);
}

bool XMLSynchronizer::replaceRemoteWithLocal_onlyIntoMissingTarget_error(NSURL* targetURL, bool onlyIntoMissingTarget,
                                                                         Ref<NSError>* outError) {
    sendDisplayOperation(XMLDataLocalizedString(NS("Sending local database")));
    Ref<NSArray> files = orderedTransactionFiles(_localDatabaseURL, outError);
    return files && replaceURL_withSourceURL_transactionFiles_writingClientState_forOp_status_onlyIntoMissingTarget_error(
                        targetURL ? targetURL : _remoteDatabaseURL.get(), _localDatabaseURL, files, this,
                        XMLSynchronizerTypeReplaceRemoteWithLocal, _statusObject, onlyIntoMissingTarget, outError);
}

bool XMLSynchronizer::replaceURL_withSourceURL_transactionFiles_writingClientState_forOp_status_onlyIntoMissingTarget_error(
    NSURL* targetURL, NSURL* sourceURL, NSArray* transactionFiles, XMLSynchronizer* synchronizer, int32_t op,
    NSObject* statusObject, bool onlyIntoMissingTarget, Ref<NSError>* outError) {
    if (outError)
        *outError = nullptr;
    sendPercentCompleted(statusObject, 0);
    Ref<TQSFileManager> sourceManager = TQSFileManager::fileManagerWithBaseURL_error(sourceURL, outError);
    if (!sourceManager)
        return false;
    Ref<TQSFileManager> destinationManager =
        TQSFileManager::fileManagerWithBaseURL_error(TQSURLDeletingLastPathComponent(targetURL), outError);
    if (!destinationManager)
        return false;
    Ref<TQSFileInfo> targetInfo = destinationManager->fileInfoAtURL_error(targetURL, outError);
    if (!targetInfo)
        return false;
    NSURL* target = targetInfo->originalURL() ? targetInfo->originalURL() : targetURL;
    Ref<NSString> identifier = TQXMLCreateRandomIdentifier();
    Ref<NSString> stagedSuffix = NSString::stringWithFormat(NS("-copy-in-progress-%@"), identifier);
    Ref<NSURL> stagedURL = siblingWithSuffix(target, stagedSuffix);
    if (!stagedURL) {
        XMLDataFillError(outError, XMLSyncErrorCannotCopy, NS("Cannot copy."),
                         NSString::stringWithFormat(XMLDataLocalizedString(NS("Failed to create temporary URL from \"%@\" + \"%@\".")),
                                                    targetURL, stagedSuffix));
        return false;
    }
    bool targetExists = targetInfo->exists();
    if (targetExists && onlyIntoMissingTarget) {
        XMLDataFillError(outError, XMLSyncErrorCannotCopy, NS("Cannot copy."),
                         NSString::stringWithFormat(XMLDataLocalizedString(NS("The destination \"%@\" exists after all; it is left as it is.")),
                                                    target));
        return false;
    }
    if (!targetExists) {
        Ref<NSError> ignored;
        Ref<TQSFileInfo> parent = destinationManager->fileInfoAtURL_error(destinationManager->baseURL(), &ignored);
        if (parent && !parent->exists())
            (void)destinationManager->createDirectoryAtURL_attributes_error(destinationManager->baseURL(), nullptr,
                                                                            &ignored);
    }
    Ref<TQSFileInfo> stagedInfo = destinationManager->fileInfoAtURL_error(stagedURL, outError);
    if (!stagedInfo)
        return false;
    if (stagedInfo->exists()) {
        XMLDataFillError(outError, XMLSyncErrorCannotCopy, NS("Cannot copy."),
                         NSString::stringWithFormat(XMLDataLocalizedString(NS("The temporary destination \"%@\" already exists.")),
                                                    stagedURL));
        return false;
    }
    auto fail = [&](bool removeStaged) {
        if (removeStaged)
            deleteIgnoringErrors(destinationManager, stagedURL);
        return false;
    };
    bool local = cast<TQSFileFileManager>(destinationManager.get()) != nullptr;
    // A copy that will register this client on the source joins the history the source holds:
    // when a compaction on another device replaced that history while it was being copied (or
    // deleted a file of it), the copy would register history the source no longer has, and
    // never sync again. So the copy registers first and then lists the source again: a
    // compaction checks the client files only after it wrote its new root, so either it saw this
    // client's file and kept the history, or this listing shows its root, and the client file
    // is withdrawn and the copy made again. The copy registers before it goes live, as one that
    // went live unregistered could be compacted past by the other devices.
    const bool joining = synchronizer && op == XMLSynchronizerTypeReplaceLocalWithRemote;
    Ref<NSArray> files = transactionFiles;
    for (int download = 1;; ++download) {
        Ref<NSError> copyError;
        bool copied = stageCopy(files, sourceManager, destinationManager, stagedURL, local, statusObject, &copyError);
        if (!joining) {
            if (outError)
                *outError = copyError;
            if (!copied)
                return fail(true);
            break;
        }
        Ref<TQSFileInfo> registered;
        if (copied) {
            registered = registerStagedCopy(synchronizer, stagedURL, sourceManager, outError);
            if (!registered) {
                NSLog(NS("Failed to write new client state file; removing temporary local db copy"));
                return fail(true);
            }
        }
        Ref<NSArray> current = orderedTransactionFiles(sourceURL, outError);
        bool sameHistory = current && isSameHistory(files, current);
        if (copied && sameHistory)
            break;
        if (registered)
            deleteIgnoringErrors(sourceManager, registered->originalURL());
        if (!current)
            return fail(true);
        if (!copied && sameHistory) {
            if (outError)
                *outError = copyError;
            return fail(true);
        }
        if (download == maximumJoiningDownloads) {
            XMLDataFillError(outError, XMLSyncErrorCannotCopy, NS("Cannot copy."),
                             NSString::stringWithFormat(
                                 XMLDataLocalizedString(NS("The history at \"%@\" was compacted each time it was copied.")),
                                 sourceURL));
            return fail(true);
        }
        NSLog(NS("Replace: the history at %@ was compacted while it was copied; copying it again."), sourceURL);
        deleteIgnoringErrors(destinationManager, stagedURL);
        files = current;
    }

    if (synchronizer && op == XMLSynchronizerTypeReplaceRemoteWithLocal &&
        !synchronizer->_thread_writeClientInfoFromLocalTailIdentifiers_error(stagedURL, outError)) {
        NSLog(NS("Failed to write new client state file; removing temporary remote db copy"));
        return fail(true);
    }
    bool stagedStillNeeded = false;
    bool swapped = false;
    if (local) {
        swapped = swapInLocal(destinationManager, stagedURL, target, targetExists, outError);
    } else {
        Ref<NSURL> asideURL = siblingWithSuffix(target, NSString::stringWithFormat(NS("-to-be-deleted-%@"), identifier));
        swapped = swapInByMoves(destinationManager, stagedURL, target, asideURL, targetExists, &stagedStillNeeded,
                                outError);
    }
    if (!swapped)
        return fail(!stagedStillNeeded);
    return true;
}
