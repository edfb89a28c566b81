#include "sync/XMLData/XMLTransactionContentsLoader.h"

#include <algorithm>

#include "foundation/XML/TQXMLDocument.h"
#include "sync/XMLData/XMLImporter.h"
#include "sync/XMLData/XMLTransactionGraph.h"

namespace {

// The reader merges while the workers load, so a few workers keep it busy; on two cores one
// worker and the reader share them.
constexpr size_t kMaximumWorkers = 3;
// Documents loaded and not yet taken, at most: memory stays bounded on a long log of big files.
constexpr size_t kLoadAhead = 32;

size_t workerCountFor(size_t transactionCount) {
    size_t cores = std::thread::hardware_concurrency();
    size_t spare = cores > 1 ? cores - 1 : 0;
    return std::min({spare, kMaximumWorkers, transactionCount > 0 ? transactionCount - 1 : 0});
}

}  // namespace

XMLTransactionContentsLoader::XMLTransactionContentsLoader(NSArray* transactions, NSURL* documentURL,
                                                           XMLConfiguration* configuration, TakenDocuments taken)
    : _transactions(transactions), _documentURL(documentURL), _configuration(configuration),
      _loaded(transactions->count()), _takenDocuments(taken) {
    size_t workers = workerCountFor(_loaded.size());
    _workers.reserve(workers);
    for (size_t index = 0; index < workers; ++index)
        _workers.emplace_back([this] { work(); });
}

XMLTransactionContentsLoader::~XMLTransactionContentsLoader() {
    {
        std::lock_guard guard(_lock);
        _stopping = true;
    }
    _changed.notify_all();
    for (std::thread& worker : _workers)
        worker.join();
}

bool XMLTransactionContentsLoader::mayClaim() const {
    return _nextToClaim < _loaded.size() && _nextToClaim < _nextToTake + kLoadAhead;
}

XMLTransactionContentsLoader::Loaded XMLTransactionContentsLoader::load(size_t index) const {
    Loaded loaded;
    try {
        auto* transaction = static_cast<XMLTransaction*>(_transactions->objectAtIndex(index));
        loaded.document = XMLTransactionGraph::
            uncheckedXMLDocumentForTransaction_documentURL_configuration_url_wasCompressed_error(
                transaction, _documentURL, _configuration, &loaded.url, &loaded.wasCompressed, &loaded.error);
    } catch (...) {
        loaded.exception = std::current_exception();
    }
    loaded.done = true;
    return loaded;
}

void XMLTransactionContentsLoader::work() {
    std::unique_lock guard(_lock);
    while (true) {
        _changed.wait(guard, [this] { return _stopping || mayClaim(); });
        if (_stopping)
            return;
        claimAndLoad(guard);
    }
}

void XMLTransactionContentsLoader::claimAndLoad(std::unique_lock<std::mutex>& guard) {
    size_t index = _nextToClaim++;
    guard.unlock();
    Loaded loaded = load(index);
    guard.lock();
    _loaded[index] = std::move(loaded);
    _changed.notify_all();
}

Ref<TQXMLDocument> XMLTransactionContentsLoader::next(bool* outWasCompressed, Ref<NSError>* outError) {
    Loaded taken;
    {
        std::unique_lock guard(_lock);
        size_t index = _nextToTake;
        // Waiting would waste the reader's core: it loads what nobody has started, the wanted
        // document first when it is among them.
        while (!_loaded[index].done && mayClaim())
            claimAndLoad(guard);
        _changed.wait(guard, [&] { return _loaded[index].done; });
        taken = std::move(_loaded[index]);
        // Nothing after a failure is wanted: the workers stop rather than load on.
        _stopping = _stopping || !taken.document;
        ++_nextToTake;
    }
    _changed.notify_all();
    if (taken.exception)
        std::rethrow_exception(taken.exception);
    if (outWasCompressed && taken.wasCompressed)
        *outWasCompressed = true;
    if (!taken.document) {
        if (outError)
            *outError = taken.error;
        return nullptr;
    }
    if (!XMLImporter::checkParsedXMLDocument_configuration_fileURL_error(taken.document, _configuration, taken.url,
                                                                         outError))
        return nullptr;
    if (_takenDocuments == TakenDocuments::Kept)
        _kept.push_back(taken.document);
    return taken.document;
}
