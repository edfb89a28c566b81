/*
 * Copies a file between two file managers as a chain of callbacks: the read delivers its data
 * piece by piece, the end of the read starts the write, and the end of the write finishes the
 * copy. The state, the buffer and the running operations are shared between the callbacks and the
 * waiting thread and change only under the lock. Operations are started with the lock released. An
 * error in either half ends the copy at once.
 */
#include "sync/XMLSync/XMLSynchronizerCopyOperation.h"

#include <chrono>

#include "platform/Foundation/NSRunLoop.h"

VORN_DEFINE_CLASS(XMLSynchronizerCopyOperation, TQObject)

Ref<XMLSynchronizerCopyOperation>
XMLSynchronizerCopyOperation::initWithSourceManager_sourceURL_destinationManager_destinationURL(
    TQSFileManager* sourceManager, NSURL* sourceURL, TQSFileManager* destinationManager, NSURL* destinationURL) {
    Ref<XMLSynchronizerCopyOperation> copy = make<XMLSynchronizerCopyOperation>();
    copy->_sourceManager = sourceManager;
    copy->_sourceURL = sourceURL;
    copy->_destinationManager = destinationManager;
    copy->_destinationURL = destinationURL;
    return copy;
}

void XMLSynchronizerCopyOperation::runAsynchronously() {
    Ref<TQSAsynchronousOperation> read = _sourceManager->asynchronousReadContentsOfURL_withTarget(_sourceURL, this);
    {
        // These fields must be set before the start: a read that finishes at once goes straight
        // into the finish callback, which takes the operation from here.
        std::lock_guard guard(_lock);
        _state = Reading;
        _readOperation = read;
    }
    // A local read reports before it returns, so no lock may be held here.
    read->startOperation();
}

void XMLSynchronizerCopyOperation::fileManager_operation_didReceiveData(TQSFileManager*, TQSAsynchronousOperation*,
                                                                        NSData* data) {
    std::lock_guard guard(_lock);
    if (!_data)
        _data = make<NSMutableData>();
    _data->appendData(data);
}

void XMLSynchronizerCopyOperation::fileManager_operationDidFinish_withError(TQSFileManager*,
                                                                            TQSAsynchronousOperation*,
                                                                            NSError* error) {
    // The finished operation may hold the last reference to this copy until it is dropped here.
    Ref<XMLSynchronizerCopyOperation> keepAlive = this;
    // Moving the operation out of its field lets it be released at the end of this function, after
    // the lock is gone and while keepAlive still holds the copy.
    Ref<TQSAsynchronousOperation> finished;
    Ref<TQSAsynchronousOperation> write;
    {
        std::lock_guard guard(_lock);
        // The first outcome stands, and later reports are ignored.
        if (_state == Finished)
            return;
        if (error) {
            _failed = true;
            if (!_error)
                _error = error;
            _data = nullptr;
            finished = _readOperation ? std::move(_readOperation) : std::move(_writeOperation);
            _readOperation = nullptr;
            _writeOperation = nullptr;
            _state = Finished;
        } else if (_state == Reading) {
            finished = std::move(_readOperation);
            // A read that delivered no data, as for an empty file, still leads to a write, of zero
            // bytes.
            Ref<NSData> data = _data ? Ref<NSData>(_data) : NSData::data();
            _data = nullptr;
            write = _destinationManager->asynchronousWriteData_toURL_atomically_withTarget(data, _destinationURL,
                                                                                          false, this);
            _writeOperation = write;
            _state = Writing;
        } else {
            finished = std::move(_writeOperation);
            _state = Finished;
        }
    }
    _stateChanged.notify_all();
    // Like the read, the write may report before the start returns, and that report takes the lock
    // again.
    if (write)
        write->startOperation();
}

bool XMLSynchronizerCopyOperation::waitForCopyToCompleteWithError(Ref<NSError>* outError) {
    // Takes the lock itself, so it must not be called with the lock held. The wait below therefore
    // tests the state directly.
    auto finished = [this] {
        std::lock_guard guard(_lock);
        return _state == Finished;
    };
    Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
    while (!finished()) {
        Ref<NSDate> limit = NSDate::dateWithTimeIntervalSinceNow(0.5);
        // A false result before the limit means the loop returned early, and trying again at once
        // would spin. The thread sleeps on the condition for up to half a second instead, then
        // gives the loop another turn.
        if (!loop->runMode_untilCondition_beforeDate(NSDefaultRunLoopMode, finished, limit) &&
            limit->timeIntervalSinceNow() > 0) {
            // Nothing to run on this loop: a report may still come from elsewhere.
            std::unique_lock guard(_lock);
            _stateChanged.wait_for(guard, std::chrono::milliseconds(500), [this] { return _state == Finished; });
        }
    }
    std::lock_guard guard(_lock);
    if (outError)
        *outError = _error;
    return !_failed;
}
