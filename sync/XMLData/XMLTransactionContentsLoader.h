#pragma once
// Reads the "contents.xml" of a run of transactions for one reader that takes them in order.
// Unzipping and parsing, which dominate reading a long log, run on a few worker threads a bounded
// number of documents ahead of the reader, who loads documents too instead of waiting while some
// are not started. What needs the reader's thread (the version check, which may ask the
// configuration's delegate) happens in next(), so results and errors are those of reading the
// transactions one after the other, and nothing after the first failure is handed out.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSURL.h"

class TQXMLDocument;
class XMLConfiguration;

class XMLTransactionContentsLoader {
public:
    // Kept: the loader holds every document it hands out until it goes, so that a reader who drops
    // them one by one does not take them apart on its own thread; whoever destroys the loader does.
    enum class TakenDocuments { Released, Kept };

    XMLTransactionContentsLoader(NSArray* transactions, NSURL* documentURL, XMLConfiguration* configuration,
                                 TakenDocuments taken = TakenDocuments::Released);
    // Waits for the workers, which stop at the document in hand, and lets go of the kept documents.
    ~XMLTransactionContentsLoader();
    XMLTransactionContentsLoader(const XMLTransactionContentsLoader&) = delete;
    XMLTransactionContentsLoader& operator=(const XMLTransactionContentsLoader&) = delete;

    // The next transaction's document, or null with its error. An exception raised while loading
    // it is raised here.
    Ref<TQXMLDocument> next(bool* outWasCompressed, Ref<NSError>* outError);

private:
    struct Loaded {
        Ref<TQXMLDocument> document;
        Ref<NSURL> url;
        Ref<NSError> error;
        std::exception_ptr exception;
        bool wasCompressed = false;
        bool done = false;
    };

    void work();
    // Outside the lock: unzips and parses the transaction at the index.
    Loaded load(size_t index) const;
    bool mayClaim() const;
    // Under the lock, which it lets go of while loading: loads the next document nobody started.
    void claimAndLoad(std::unique_lock<std::mutex>& guard);

    Ref<NSArray> _transactions;
    Ref<NSURL> _documentURL;
    Ref<XMLConfiguration> _configuration;
    std::vector<Loaded> _loaded;
    TakenDocuments _takenDocuments;
    std::vector<Ref<TQXMLDocument>> _kept;
    std::mutex _lock;
    std::condition_variable _changed;
    size_t _nextToClaim = 0;
    size_t _nextToTake = 0;
    bool _stopping = false;
    std::vector<std::thread> _workers;
};
