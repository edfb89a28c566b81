/*
 * Turns one listing of a document folder into an ordered history, treating a transaction as an arc
 * from its source identifiers to its destination identifier. The build runs in a fixed sequence:
 * index the zip files by source and destination, find the tails, drop roots that can't reach them,
 * choose a root and its order, then sort what the order left out. Later steps read members that
 * earlier steps fill, so they can't be moved freely. The queries walk the two indexes forward or
 * backward and compare the result with the order, to tell what another graph or a cache still
 * needs.
 */
#include "sync/XMLData/XMLTransactionGraph.h"

#include <deque>

#include "file-store/TQSURLFunctions.h"
#include "foundation/ErrorRecovery/TQMultipleOptionErrorRecovery.h"
#include "foundation/OpenStepExtensions/NSArray+TQExtensions.h"
#include "foundation/Preferences/TQPreferenceWrapper.h"
#include "platform/Foundation/NSLog.h"
#include "sync/XMLData/XMLBarrenRootRecovery.h"
#include "sync/XMLData/XMLDataErrors.h"

VORN_DEFINE_CLASS(XMLTransactionGraph, TQObject)

namespace {

XMLTransaction* transactionAt(NSArray* transactions, NSUInteger index) {
    return cast<XMLTransaction>(transactions->objectAtIndex(index));
}

// Keeps one list per key, created on first use, because several transactions can share an
// identifier. The dictionary holds the new list, so the plain pointer stays valid after created
// goes out of scope.
void appendUnder(NSMutableDictionary* dictionary, NSString* key, XMLTransaction* transaction) {
    auto* list = cast<NSMutableArray>(dictionary->objectForKey(key));
    if (!list) {
        Ref<NSMutableArray> created = NSMutableArray::array();
        dictionary->setObject_forKey(created, key);
        list = created;
    }
    list->addObject(transaction);
}

Ref<NSString> fileNamesOneALine(NSArray* transactions) {
    Ref<NSMutableArray> names = NSMutableArray::array();
    for (const id& transaction : *transactions)
        names->addObject(cast<XMLTransaction>(transaction.get())->fileName());
    return names->componentsJoinedByString(NS("\n"));
}

// The preference object is looked up once, but its value is read on each call, so the answer is
// not frozen at first use.
bool fastRollbackDisabled() {
    static TQPreference* preference =
        TQPreferenceWrapper::sharedPreferenceWrapper()->preferenceForKey(XMLTransactionGraphDisableFastRollbackKey);
    return preference->boolValue();
}

}  // namespace

void XMLTransactionGraph::fillUnreadable(Ref<NSError>* outError, NSString* suggestion) const {
    KZFillError(outError, XMLDataErrorDomain, XMLDataErrorUnreadableDocument,
                {{NSLocalizedDescriptionKey, XMLDataLocalizedString(NS("Unable to read document."))},
                 {NSLocalizedRecoverySuggestionErrorKey, suggestion}});
}

// The build fills a fresh graph, and on failure null is returned in its place, so callers never
// hold one with only some members set.
Ref<XMLTransactionGraph> XMLTransactionGraph::initWithDocumentURL_error(NSURL* documentURL, Ref<NSError>* outError) {
    auto graph = make<XMLTransactionGraph>();
    return graph->buildWithDocumentURL_error(documentURL, outError) ? graph : nullptr;
}

bool XMLTransactionGraph::buildWithDocumentURL_error(NSURL* documentURL, Ref<NSError>* outError) {
    _fileManager = TQSFileManager::fileManagerWithBaseURL_error(documentURL, outError);
    if (!_fileManager)
        return false;
    Ref<NSMutableArray> redirects = NSMutableArray::array();
    Ref<NSArray> listing = _fileManager->directoryContentsAtURL_collectingRedirects_options_error(
        documentURL, redirects, TQSDirectoryEnumerationSkipsSubdirectoryDescendants, outError);
    if (!listing)
        return false;
    _unfilteredFileInfos = listing;
    Ref<NSURL> folderURL = documentURL;
    // After redirects the folder is the "to" URL of the last one, if it has one. The listing is
    // not taken again: the file infos already collected stay in use under the new URL.
    if (redirects->count() > 0) {
        auto* last = cast<NSDictionary>(redirects->lastObject());
        auto* to = last ? cast<NSURL>(last->objectForKey(NS("to"))) : nullptr;
        if (to && !to->isEqual(documentURL))
            folderURL = to;
    }
    _documentURL = TQSURLWithTrailingSlash(folderURL);
    // The file manager must be based on the final URL. A redirect changes that, and so can the
    // trailing slash just added, hence the comparison with the manager's own base and not with the
    // URL passed in.
    if (!_documentURL->isEqual(_fileManager->baseURL())) {
        _fileManager = TQSFileManager::fileManagerWithBaseURL_error(_documentURL, outError);
        if (!_fileManager)
            return false;
    }

    Ref<NSMutableArray> candidateRoots = NSMutableArray::array();
    if (!registerListing_error(candidateRoots, outError))
        return false;
    // Without a root there is no history to start from. Names in an older format are looked for
    // only now, so an old file lying beside a readable history does not stop the document from
    // opening.
    if (candidateRoots->count() == 0) {
        for (NSUInteger i = _unfilteredFileInfos->count(); i-- > 0;) {
            NSString* name = cast<TQSFileInfo>(_unfilteredFileInfos->objectAtIndex(i))->name();
            if (XMLTransactionCheckOldFormatFileName(name, outError)) {
                NSLog(NS("Transaction \"%@\" in document \"%@\" appears to be from an older version."), name,
                      _documentURL);
                return false;
            }
        }
        fillUnreadable(outError, NSString::stringWithFormat(
                                     XMLDataLocalizedString(NS("No root transactions found in \"%@\".")), _documentURL));
        return false;
    }

    // Needs both the root identifier and the complete source index, so it can't run before the
    // whole listing is registered.
    _reachableTransactionIdentifiers = forwardClosureOfIdentifier(_rootTransactionIdentifier);

    Ref<NSMutableArray> tails = NSMutableArray::array();
    Ref<NSMutableArray> barrenRoots = NSMutableArray::array();
    // A tail is a transaction whose destination is no transaction's source. With X to A, A to B
    // and A to C, the last two are tails. Several transactions can lead to one tail identifier,
    // and each of them is considered here.
    for (NSUInteger i = _transactions->count(); i-- > 0;) {
        XMLTransaction* transaction = transactionAt(_transactions, i);
        NSString* destination = transaction->destinationIdentifier();
        if (transactionsWithSourceIdentifier(destination))
            continue;
        if (!_reachableTransactionIdentifiers->containsObject(destination)) {
            NSLog(NS("Ignoring tail %@ which can't reach a root in %@"), transaction->shortDescription(), _documentURL);
            continue;
        }
        // A barren root leads to an identifier that nothing else leads to and nothing follows.
        // Removing it from the candidates lowers the count, so the last candidate is never called
        // barren: of two such roots, the one visited first is set aside and the other becomes a
        // tail. A root that shares its destination with other transactions stays, since it may
        // stand for their history.
        if (transaction->isRoot() && candidateRoots->count() >= 2 &&
            transactionsWithDestinationIdentifier(destination)->count() == 1) {
            NSLog(NS("Found barren root %@"), transaction->shortDescription());
            barrenRoots->addObject(transaction);
            candidateRoots->removeObjectIdenticalTo(transaction);
            continue;
        }
        tails->addObject(transaction);
    }
    if (tails->count() == 0) {
        fillUnreadable(outError, NSString::stringWithFormat(
                                     XMLDataLocalizedString(NS("No tail transactions found in \"%@\".")), _documentURL));
        return false;
    }

    Ref<NSMutableSet> reachableFromCandidates = NSMutableSet::set();
    for (NSUInteger i = candidateRoots->count(); i-- > 0;) {
        XMLTransaction* root = transactionAt(candidateRoots, i);
        Ref<NSSet> closure = forwardClosureOfIdentifier(root->destinationIdentifier());
        // The closure is added before the root is tested, so what a dropped root reaches still
        // counts when the leftovers are classified.
        reachableFromCandidates->unionSet(closure);
        for (const id& tail : *tails) {
            auto* tailTransaction = cast<XMLTransaction>(tail.get());
            if (!closure->containsObject(tailTransaction->destinationIdentifier())) {
                NSLog(NS("Ignoring root %@ because it can't reach tail %@"), root->shortDescription(),
                      tailTransaction->shortDescription());
                // Walking down from the end keeps the indexes still to be visited valid after a
                // removal. The break is required: index i no longer stands for this root, so a
                // second unreachable tail would remove the wrong entry or run past the end.
                candidateRoots->removeObjectAtIndex(i);
                break;
            }
        }
    }
    // The recoverable error is offered only while some other root still reaches the tails. If none
    // does, setting the barren roots aside would not give a readable history, and the plain error
    // below applies.
    if (candidateRoots->count() > 0 && barrenRoots->count() > 0) {
        Ref<NSError> error = outError ? *outError : nullptr;
        KZFillError(&error, XMLDataErrorDomain, XMLDataErrorUnreadableDocument,
                    {{NSLocalizedDescriptionKey, XMLDataLocalizedString(NS("Unable to read document."))},
                     {NSLocalizedRecoverySuggestionErrorKey,
                      NSString::stringWithFormat(
                          XMLDataLocalizedString(NS("Found disconnected root transactions in \"%@\":\n\n%@")),
                          _documentURL, fileNamesOneALine(barrenRoots))},
                     {XMLBarrenRootRecoveryRootsKey, NSArray::arrayWithArray(barrenRoots)},
                     {XMLBarrenRootRecoveryFileManagerKey, _fileManager}});
        if (outError)
            *outError = TQMultipleOptionErrorRecovery::errorRecoveryErrorWithError_object_options(
                error, nullptr, {XMLBarrenRootRecovery::classObject(), TQCancelErrorRecovery::classObject()});
        return false;
    }
    if (candidateRoots->count() == 0) {
        fillUnreadable(outError,
                       NSString::stringWithFormat(
                           XMLDataLocalizedString(NS("No root can reach all tail transactions in \"%@\".")), _documentURL));
        return false;
    }
    if (!chooseRootAndOrder_from_error(candidateRoots, outError))
        return false;
    // Must follow the choice of the order, because the leftovers are whatever that order does not
    // contain.
    classifyUntraversed(reachableFromCandidates);

    if (containsObjectsInOrder(_orderedTransactions, tails)) {
        _tailTransactions = Ref<NSArray>(tails);
        return true;
    }
    // Derives the tails from the chosen order instead. Going backward, a transaction is a tail if
    // no later one has its destination as a source. For X to A, A to B, A to C, the last two are
    // taken and X to A is not, as A is already among the later sources. Inserting at the front
    // restores application order.
    Ref<NSMutableArray> orderedTails = NSMutableArray::array();
    Ref<NSMutableSet> laterSources = NSMutableSet::set();
    for (NSUInteger i = _orderedTransactions->count(); i-- > 0;) {
        XMLTransaction* transaction = transactionAt(_orderedTransactions, i);
        if (!laterSources->containsObject(transaction->destinationIdentifier()))
            orderedTails->insertObject_atIndex(transaction, 0);
        laterSources->addObjectsFromArray(transaction->sourceIdentifiers());
    }
    _tailTransactions = Ref<NSArray>(orderedTails);
    return true;
}

bool XMLTransactionGraph::registerListing_error(Ref<NSMutableArray>& candidateRoots, Ref<NSError>* outError) {
    for (NSUInteger i = _unfilteredFileInfos->count(); i-- > 0;) {
        auto* info = cast<TQSFileInfo>(_unfilteredFileInfos->objectAtIndex(i));
        if (!info->hasExtension(NS("zip")))
            continue;
        // A zip that is no transaction (a file-sync tool's conflict copy, something a person put
        // there) says nothing about the history: it is passed over, not held against the folder.
        Ref<NSError> nameError;
        // The error goes into a local variable, so a skipped file leaves nothing in the caller's
        // error.
        Ref<XMLTransaction> transaction = XMLTransaction::initWithFileInfo_error(info, &nameError);
        if (!transaction) {
            NSLog(NS("Skipping \"%@\" in \"%@\": %@"), info->name(), _documentURL,
                  nameError ? nameError->localizedRecoverySuggestion() : nullptr);
            continue;
        }
        if (transaction->isRoot()) {
            auto* rootIdentifier = cast<NSString>(transaction->sourceIdentifiers()->lastObject());
            // The first root seen fixes the identifier and the others must start from the same
            // one. Several root files are fine, such as X to A and X to C; a root starting from Y
            // would be a second history, and the folder is refused.
            if (!_rootTransactionIdentifier) {
                _rootTransactionIdentifier = rootIdentifier;
            } else if (!_rootTransactionIdentifier->isEqualToString(rootIdentifier)) {
                NSLog(NS("Already have availableRoots = %@, but then got %@."), candidateRoots,
                      transaction->shortDescription());
                fillUnreadable(outError,
                               NSString::stringWithFormat(
                                   XMLDataLocalizedString(NS("Found multiple root transaction identifiers in \"%@\".")),
                                   _documentURL));
                return false;
            }
            candidateRoots->addObject(transaction);
        }
        registerTransaction(transaction);
    }
    return true;
}

// A transaction with sources A and B is listed under both, but under its destination once. Walks
// that follow sources can therefore meet it more than once and have to guard against that.
void XMLTransactionGraph::registerTransaction(XMLTransaction* transaction) {
    _transactions->addObject(transaction);
    for (const id& source : *transaction->sourceIdentifiers())
        appendUnder(_transactionsBySourceIdentifier, cast<NSString>(source.get()), transaction);
    appendUnder(_transactionsByDestinationIdentifier, transaction->destinationIdentifier(), transaction);
}

// Traverses the history from each usable candidate and keeps the shortest order. With X to A, A to
// B, B to C and a root X to C, starting at A takes three transactions and starting at C takes one,
// so X to C is chosen. A traversal that fails ends the build without trying the remaining
// candidates.
bool XMLTransactionGraph::chooseRootAndOrder_from_error(NSArray* candidateRoots, Ref<NSError>* outError) {
    Ref<NSMutableArray> chosen;
    XMLTransaction* chosenRoot = nullptr;
    for (NSUInteger i = candidateRoots->count(); i-- > 0;) {
        XMLTransaction* root = transactionAt(candidateRoots, i);
        // Suppose X to C stands beside X to A, A to B, B to C, and there is also A to D and a
        // merge of C and D into E. X to C reaches the tail E, but D branches off inside the
        // history it replaces, so the merge could never be applied from there.
        if (hasEscapingBranchInAntecedentsOfIdentifier(root->destinationIdentifier()))
            continue;
        Ref<NSMutableArray> order;
        if (!traverseFromRoot_order_error(root, order, outError))
            return false;
        // Among equally short orders the file name decides, so that every device picks alike
        // whatever order its listing came in.
        bool better = !chosen || order->count() < chosen->count() ||
                      (order->count() == chosen->count() &&
                       root->fileName()->compare(chosenRoot->fileName()) == NSOrderedAscending);
        if (better) {
            chosen = order;
            chosenRoot = root;
        }
    }
    if (!chosen) {
        fillUnreadable(outError, NSString::stringWithFormat(
                                     XMLDataLocalizedString(NS("No usable root transaction found in \"%@\".")), _documentURL));
        return false;
    }
    _orderedTransactions = Ref<NSArray>(chosen);
    return true;
}

// Builds the order by repeatedly taking the earliest transaction whose sources are all known,
// starting with only the root identifier known. The ready list also holds transactions still
// waiting for a source. The pointers in it are kept alive by the graph's own list.
bool XMLTransactionGraph::traverseFromRoot_order_error(XMLTransaction* root, Ref<NSMutableArray>& order,
                                                        Ref<NSError>* outError) const {
    order = NSMutableArray::array();
    Ref<NSMutableSet> known = NSMutableSet::setWithArray(NSArray::arrayWithObject(_rootTransactionIdentifier));
    std::vector<XMLTransaction*> ready{root};
    while (true) {
        // Ties in date go by file name: devices listing a folder in different orders still
        // apply concurrent transactions alike.
        XMLTransaction* next = nullptr;
        size_t nextIndex = 0;
        for (size_t i = 0; i < ready.size(); ++i) {
            bool sourcesKnown = true;
            for (const id& source : *ready[i]->sourceIdentifiers())
                sourcesKnown = sourcesKnown && known->containsObject(source.get());
            if (sourcesKnown && (!next || ready[i]->compareByDateStringAndFileName(next) == NSOrderedAscending)) {
                next = ready[i];
                nextIndex = i;
            }
        }
        // Nothing left can be applied. Transactions still waiting for a source are not an error
        // here: they stay out of the order and are classified later.
        if (!next)
            return true;
        ready.erase(ready.begin() + static_cast<std::ptrdiff_t>(nextIndex));
        order->addObject(next);
        NSString* destination = next->destinationIdentifier();
        // An identifier may be produced only once in an order. Besides a loop back to an earlier
        // identifier, a second transaction leading to a known one ends here too.
        if (known->containsObject(destination)) {
            fillUnreadable(outError, NSString::stringWithFormat(
                                         NS("Detected a transaction graph cycle involving identifier \"%@\"."), destination));
            return false;
        }
        known->addObject(destination);
        // A merge of A and B is found after A and again after B. The search keeps it in the list
        // once; taken twice, it would fail the check above.
        if (NSArray* following = transactionsWithSourceIdentifier(destination))
            for (const id& transaction : *following)
                if (std::find(ready.begin(), ready.end(), transaction.get()) == ready.end())
                    ready.push_back(cast<XMLTransaction>(transaction.get()));
    }
}

// Splits the transactions outside the order into three sets that don't overlap: those whose result
// the reachable history already includes, those among them with a broken history, and the rest.
// When the order covers everything, the three members stay null.
void XMLTransactionGraph::classifyUntraversed(NSSet* reachableFromCandidates) {
    Ref<NSMutableSet> untraversed = NSMutableSet::setWithArray(_transactions);
    for (const id& transaction : *_orderedTransactions)
        untraversed->removeObject(transaction.get());
    if (untraversed->count() == 0)
        return;
    // Walking back from the reachable identifiers finds the replaced transactions. If X to C was
    // chosen over X to A, A to B, B to C, all of them lead to C directly or through others; the
    // intersection then drops X to C itself.
    Ref<NSMutableSet> compacted = NSMutableSet::setWithSet(
        antecedentTransactionsForTransactionIdentifiers(reachableFromCandidates->allObjects()));
    compacted->intersectSet(untraversed);

    // Leftovers whose own history is partly gone already: a cleanup that was begun.
    Ref<NSMutableSet> remainingToDelete = NSMutableSet::set();
    Ref<NSMutableSet> working = NSMutableSet::setWithSet(compacted);
    Ref<NSArray> workingOrder = _transactions;
    for (const id& member : *workingOrder) {
        auto* transaction = cast<XMLTransaction>(member.get());
        if (!working->containsObject(transaction))
            continue;
        // One test settles a transaction and its whole history. If no arc dangles behind it, none
        // dangles behind its antecedents either, so they leave the working set unvisited. If X to
        // A is gone, testing B to C finds nothing leading to A and marks A to B as well.
        Ref<NSSet> history = antecedentTransactionsForTransactionIdentifiers(transaction->sourceIdentifiers());
        working->removeObject(transaction);
        working->minusSet(history);
        if (hasDanglingInwardArc(transaction)) {
            remainingToDelete->addObject(transaction);
            remainingToDelete->unionSet(history);
        }
    }
    // The history can include transactions that the chosen order uses. Without this intersection
    // they would be listed for deletion.
    remainingToDelete->intersectSet(untraversed);
    compacted->minusSet(remainingToDelete);
    Ref<NSMutableSet> disconnected = NSMutableSet::setWithSet(untraversed);
    disconnected->minusSet(compacted);
    disconnected->minusSet(remainingToDelete);

    _compactedTransactions = compacted->count() ? Ref<NSSet>(compacted) : nullptr;
    _remainingToDeleteTransactions = remainingToDelete->count() ? Ref<NSSet>(remainingToDelete) : nullptr;
    _disconnectedTransactions = disconnected->count() ? Ref<NSSet>(disconnected) : nullptr;
    if (_disconnectedTransactions) {
        Ref<NSMutableArray> descriptions = NSMutableArray::array();
        for (NSObject* transaction : *disconnected)
            descriptions->addObject(cast<XMLTransaction>(transaction)->shortDescription());
        NSLog(NS("Disconnected transactions:\n%@\nin:\n%@"), descriptions, _documentURL);
    }
}

// Walks back through the sources and reports whether some path ends at an identifier that no
// transaction leads to, before it reaches a root.
bool XMLTransactionGraph::hasDanglingInwardArc(XMLTransaction* transaction) const {
    Ref<NSMutableSet> visited = NSMutableSet::set();
    std::deque<XMLTransaction*> work{transaction};
    while (!work.empty()) {
        XMLTransaction* current = work.front();
        work.pop_front();
        // The root test must come before the sources are looked at: normally nothing leads to the
        // root identifier, so a complete history would seem broken. The visited set ends the walk
        // if the arcs form a loop.
        if (current->isRoot() || visited->containsObject(current))
            continue;
        visited->addObject(current);
        for (const id& source : *current->sourceIdentifiers()) {
            NSArray* earlier = transactionsWithDestinationIdentifier(cast<NSString>(source.get()));
            if (!earlier)
                return true;
            for (const id& previous : *earlier)
                work.push_back(cast<XMLTransaction>(previous.get()));
        }
    }
    return false;
}

// Returns the identifier itself and all that can be reached from it. One known source is enough to
// follow a transaction, unlike in the traversal, which needs them all, so an identifier in here
// may still be absent from the order.
Ref<NSSet> XMLTransactionGraph::forwardClosureOfIdentifier(NSString* identifier) const {
    Ref<NSMutableSet> closure = NSMutableSet::set();
    std::deque<Ref<NSString>> work{identifier};
    while (!work.empty()) {
        Ref<NSString> current = work.front();
        work.pop_front();
        if (closure->containsObject(current))
            continue;
        closure->addObject(current);
        if (NSArray* following = transactionsWithSourceIdentifier(current))
            for (const id& transaction : *following)
                work.push_back(cast<XMLTransaction>(transaction.get())->destinationIdentifier());
    }
    return closure;
}

Ref<NSArray> XMLTransactionGraph::transactions() const { return NSArray::arrayWithArray(_transactions); }

// Null, not an empty list, when nothing starts from the identifier; callers use that as the test
// for a tail. The list returned is the index's own, not a copy.
NSArray* XMLTransactionGraph::transactionsWithSourceIdentifier(NSString* identifier) const {
    return identifier ? cast<NSArray>(_transactionsBySourceIdentifier->objectForKey(identifier)) : nullptr;
}

NSArray* XMLTransactionGraph::transactionsWithDestinationIdentifier(NSString* identifier) const {
    return identifier ? cast<NSArray>(_transactionsByDestinationIdentifier->objectForKey(identifier)) : nullptr;
}

Ref<NSSet> XMLTransactionGraph::tailTransactionIdentifiers() const {
    Ref<NSMutableSet> identifiers = NSMutableSet::set();
    for (const id& tail : *_tailTransactions)
        identifiers->addObject(cast<XMLTransaction>(tail.get())->destinationIdentifier());
    return identifiers;
}

Ref<NSArray> XMLTransactionGraph::sortedTailTransactionIdentifiers() const {
    return sortedTransactionIdentifiers(tailTransactionIdentifiers()->allObjects());
}

// The last transaction applied. When there are several tails this is only one of them, so use the
// tail identifiers to describe the full state.
XMLTransaction* XMLTransactionGraph::tailTransaction() const {
    return cast<XMLTransaction>(_orderedTransactions->lastObject());
}

NSString* XMLTransactionGraph::tailTransactionIdentifier() const {
    XMLTransaction* tail = tailTransaction();
    return tail ? tail->destinationIdentifier() : nullptr;
}

// Because the root identifier comes first, index i is the state before ordered transaction i and
// index i + 1 the state after it. The roll-forward computation depends on this offset.
Ref<NSArray> XMLTransactionGraph::orderedTransactionIdentifiers() const {
    Ref<NSMutableArray> identifiers = NSMutableArray::array();
    identifiers->addObject(_rootTransactionIdentifier);
    for (const id& transaction : *_orderedTransactions)
        identifiers->addObject(cast<XMLTransaction>(transaction.get())->destinationIdentifier());
    return identifiers;
}

Ref<NSArray> XMLTransactionGraph::sortedTransactionIdentifiers(NSArray* identifiers) {
    return identifiers->sortedArrayUsingComparator(
        [](NSObject* a, NSObject* b) { return cast<NSString>(a)->compare(cast<NSString>(b)); });
}

// Transactions that share a destination each add it, so the result can hold an identifier twice.
Ref<NSArray> XMLTransactionGraph::sortedIdentifiersForTransactions(NSArray* transactions) {
    Ref<NSMutableArray> identifiers = NSMutableArray::array();
    for (const id& transaction : *transactions)
        identifiers->addObject(cast<XMLTransaction>(transaction.get())->destinationIdentifier());
    return sortedTransactionIdentifiers(identifiers);
}

// Tests against the forward closure of the root identifier, not against the order, so the root
// identifier and identifiers of compacted transactions can pass as well.
bool XMLTransactionGraph::transactionIdentifierReachable(NSString* identifier) const {
    return identifier && _reachableTransactionIdentifiers->containsObject(identifier);
}

bool XMLTransactionGraph::canReachTransactionIdentifiers(NSSet* identifiers) const {
    return identifiers->isSubsetOfSet(_reachableTransactionIdentifiers);
}

bool XMLTransactionGraph::canReachTransactionIdentifiersInArray(NSArray* identifiers) const {
    for (const id& identifier : *identifiers)
        if (!_reachableTransactionIdentifiers->containsObject(identifier.get()))
            return false;
    return true;
}

// Walks backward over identifiers, visiting each once. All transactions leading to an identifier
// are taken, so a compacted root and the transactions it replaces appear together. A branch stops
// where nothing leads to the identifier, which is normal at the root and not reported as a gap.
Ref<NSSet> XMLTransactionGraph::antecedentTransactionsForTransactionIdentifiers(NSArray* identifiers) const {
    Ref<NSMutableSet> antecedents = NSMutableSet::set();
    Ref<NSMutableSet> visitedIdentifiers = NSMutableSet::set();
    std::deque<Ref<NSString>> work;
    for (const id& identifier : *identifiers)
        work.push_back(cast<NSString>(identifier.get()));
    while (!work.empty()) {
        Ref<NSString> current = work.front();
        work.pop_front();
        if (visitedIdentifiers->containsObject(current))
            continue;
        visitedIdentifiers->addObject(current);
        NSArray* leadingHere = transactionsWithDestinationIdentifier(current);
        if (!leadingHere)
            continue;
        for (const id& member : *leadingHere) {
            auto* transaction = cast<XMLTransaction>(member.get());
            antecedents->addObject(transaction);
            for (const id& source : *transaction->sourceIdentifiers())
                work.push_back(cast<NSString>(source.get()));
        }
    }
    return antecedents;
}

Ref<NSSet> XMLTransactionGraph::antecedentTransactionsForTransactionIdentifier(NSString* identifier) const {
    return antecedentTransactionsForTransactionIdentifiers(NSArray::arrayWithObject(identifier));
}

// A merge is included as soon as one of its sources is reached. Transactions leading to the
// identifier itself are not, unless the arcs loop back.
Ref<NSSet> XMLTransactionGraph::consequentTransactionsForTransactionIdentifier(NSString* identifier) const {
    Ref<NSMutableSet> consequents = NSMutableSet::set();
    Ref<NSSet> closure = forwardClosureOfIdentifier(identifier);
    for (NSObject* reached : *closure)
        if (NSArray* following = transactionsWithSourceIdentifier(cast<NSString>(reached)))
            for (const id& transaction : *following)
                consequents->addObject(transaction.get());
    return consequents;
}

bool XMLTransactionGraph::hasEscapingBranchInAntecedentsOfIdentifier(NSString* identifier) const {
    Ref<NSSet> antecedents = antecedentTransactionsForTransactionIdentifier(identifier);
    for (NSObject* member : *antecedents) {
        auto* transaction = cast<XMLTransaction>(member);
        // What follows the identifier itself is the continuation that a root ending there keeps,
        // so it is no escape.
        if (transaction->destinationIdentifier()->isEqualToString(identifier))
            continue;
        if (NSArray* following = transactionsWithSourceIdentifier(transaction->destinationIdentifier()))
            for (const id& next : *following)
                if (!antecedents->containsObject(next.get()))
                    return true;
    }
    return false;
}

// With X to A, A to B, B to C, C to D here and only a compacted X to C in the other graph, the
// known set is C. The first three count as contained and C to D is returned.
Ref<NSArray> XMLTransactionGraph::orderedTransactionsNotContainedByGraph(XMLTransactionGraph* other) const {
    Ref<NSMutableSet> known = NSMutableSet::set();
    for (const id& transaction : *other->orderedTransactions())
        known->addObject(cast<XMLTransaction>(transaction.get())->destinationIdentifier());
    // The other graph's identifiers are walked back through this graph's arcs, so history that one
    // side has compacted still matches by its end point.
    Ref<NSSet> contained = antecedentTransactionsForTransactionIdentifiers(known->allObjects());
    Ref<NSMutableArray> remaining = NSMutableArray::array();
    for (const id& member : *_orderedTransactions) {
        auto* transaction = cast<XMLTransaction>(member.get());
        if (contained->containsObject(transaction))
            continue;
        // The root identifier is not put into the known set, so a root of this graph that isn't
        // contained gives null. Each accepted destination becomes known, which lets a chain of new
        // transactions follow one another.
        for (const id& source : *transaction->sourceIdentifiers())
            if (!known->containsObject(source.get()))
                return nullptr;
        known->addObject(transaction->destinationIdentifier());
        remaining->addObject(transaction);
    }
    return remaining;
}

// Finds the furthest applied identifier in the order and returns what comes after it. For X to A,
// A to B, B to C and a cache at B, the position is 2 and only B to C is returned. An identifier no
// longer in the order, as after a compaction past it, gives null.
Ref<NSArray> XMLTransactionGraph::orderedTransactionsSuffixToRollForwardFromTransactionIdentifiers(
    NSArray* identifiers) const {
    if (!identifiers || identifiers->count() == 0)
        return nullptr;
    Ref<NSArray> orderedIdentifiers = orderedTransactionIdentifiers();
    NSUInteger k = 0;
    for (const id& identifier : *identifiers) {
        NSUInteger position = orderedIdentifiers->indexOfObject(identifier.get());
        if (position == static_cast<NSUInteger>(NSNotFound))
            return nullptr;
        k = std::max(k, position);
    }
    // Only the root identifier sits at position 0, so the cache has no applied transaction to
    // continue from.
    if (k == 0)
        return nullptr;
    Ref<NSSet> applied = antecedentTransactionsForTransactionIdentifiers(identifiers);
    // Everything before k must really be applied. For the order X to A, A to D, A to B and a cache
    // at B, k starts at 3, but A to D was never applied, so k drops to 1. The result is then A to
    // D and A to B, including one the cache already has.
    for (NSUInteger i = 0; i < k; ++i) {
        if (applied->containsObject(_orderedTransactions->objectAtIndex(i)))
            continue;
        if (fastRollbackDisabled())
            return nullptr;
        k = i;
        break;
    }
    return _orderedTransactions->subarrayWithRange(NSMakeRange(k, _orderedTransactions->count() - k));
}

// The guarded members are set partway through the build and are left out while they are null.
Ref<NSMutableDictionary> XMLTransactionGraph::debugDictionary() {
    Ref<NSMutableDictionary> dictionary = TQObject::debugDictionary();
    dictionary->setObject_forKey(_documentURL, NS("_documentURL"));
    dictionary->setObject_forKey(_transactions, NS("_transactions"));
    dictionary->setObject_forKey(_transactionsBySourceIdentifier, NS("_transactionsBySourceIdentifier"));
    dictionary->setObject_forKey(_transactionsByDestinationIdentifier, NS("_transactionsByDestinationIdentifier"));
    if (_reachableTransactionIdentifiers)
        dictionary->setObject_forKey(_reachableTransactionIdentifiers, NS("_reachableTransactionIdentifiers"));
    if (_rootTransactionIdentifier)
        dictionary->setObject_forKey(_rootTransactionIdentifier, NS("_rootTransactionIdentifier"));
    if (_tailTransactions)
        dictionary->setObject_forKey(_tailTransactions, NS("_tailTransactions"));
    return dictionary;
}
