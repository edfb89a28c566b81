/*
 * Repackages an operation's reports as closures for one operation queue, so the reporting thread
 * hands over work instead of calling the client's blocks itself. Each closure holds a reference to
 * this target, which keeps the blocks and the byte count alive until it has run. Byte counts are
 * summed as reports arrive, while the blocks get the sum later.
 */
#include "file-store/TQSFileOperationBlockTarget.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSError.h"

VORN_DEFINE_CLASS(TQSFileOperationBlockTarget, TQObject)

TQSFileOperationBlockTarget::TQSFileOperationBlockTarget() : _blockOperationQueue(NSOperationQueue::currentQueue()) {}

void TQSFileOperationBlockTarget::enqueue(std::function<void()> block) {
    if (_blockOperationQueue)
        _blockOperationQueue->addOperationWithBlock(std::move(block));
}

void TQSFileOperationBlockTarget::reportProgress() {
    Ref<TQSFileOperationBlockTarget> target = this;
    // The total is read when the closure runs, not when it is queued: if reports of 5 and 3 bytes
    // are both queued before the queue gets to them, both calls pass 8. Callers check
    // _progressBlock first, since calling an empty std::function throws.
    enqueue([target] { target->_progressBlock(target->_processedByteCount.load()); });
}

void TQSFileOperationBlockTarget::fileManager_operationDidFinish_withError(TQSFileManager*, TQSAsynchronousOperation*,
                                                                          NSError* error) {
    if (!_completionBlock)
        return;
    Ref<TQSFileOperationBlockTarget> target = this;
    // The closure outlives this call, so it needs a reference of its own to the error.
    Ref<NSError> held = error;
    enqueue([target, held] { target->_completionBlock(held); });
}

void TQSFileOperationBlockTarget::fileManager_operation_didReceiveData(TQSFileManager*, TQSAsynchronousOperation*,
                                                                      NSData* data) {
    if (_receiveDataBlock) {
        Ref<TQSFileOperationBlockTarget> target = this;
        Ref<NSData> held = data;
        enqueue([target, held] { target->_receiveDataBlock(held); });
    }
    // An operation may send data with no separate byte count, so progress is counted here too. It
    // is queued after the data block, so the client is given the bytes before the total that
    // includes them.
    if (_progressBlock) {
        _processedByteCount += data ? data->length() : 0;
        reportProgress();
    }
}

void TQSFileOperationBlockTarget::fileManager_operation_didProcessBytes(TQSFileManager*, TQSAsynchronousOperation*,
                                                                       int64_t count) {
    if (!_progressBlock)
        return;
    _processedByteCount += count;
    reportProgress();
}
