#pragma once
// An operation target that turns the reports into calls of blocks on the operation queue that
// was current when the target was made, in the order the reports arrived. Made where no queue
// is current, it runs no block.
#include <atomic>
#include <functional>

#include "file-store/TQSFileManagerAsynchronousOperationTarget.h"
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSOperationQueue.h"

class TQSFileOperationBlockTarget : public TQObject, public TQSFileManagerAsynchronousOperationTarget {
    VORN_DECLARE_CLASS(TQSFileOperationBlockTarget)
public:
    using ReceiveDataBlock = std::function<void(NSData*)>;
    using ProgressBlock = std::function<void(int64_t)>;
    using CompletionBlock = std::function<void(NSError*)>;

    // Takes the caller's current operation queue.
    TQSFileOperationBlockTarget();

    int64_t processedByteCount() const { return _processedByteCount.load(); }
    NSOperationQueue* blockOperationQueue() const { return _blockOperationQueue; }
    void setBlockOperationQueue(NSOperationQueue* queue) { _blockOperationQueue = queue; }
    const ReceiveDataBlock& receiveDataBlock() const { return _receiveDataBlock; }
    void setReceiveDataBlock(ReceiveDataBlock block) { _receiveDataBlock = std::move(block); }
    const ProgressBlock& progressBlock() const { return _progressBlock; }
    void setProgressBlock(ProgressBlock block) { _progressBlock = std::move(block); }
    const CompletionBlock& completionBlock() const { return _completionBlock; }
    void setCompletionBlock(CompletionBlock block) { _completionBlock = std::move(block); }

    void fileManager_operationDidFinish_withError(TQSFileManager* manager, TQSAsynchronousOperation* operation,
                                                  NSError* error) override;
    bool receivesData() const override { return true; }
    void fileManager_operation_didReceiveData(TQSFileManager* manager, TQSAsynchronousOperation* operation,
                                              NSData* data) override;
    bool receivesProgress() const override { return true; }
    void fileManager_operation_didProcessBytes(TQSFileManager* manager, TQSAsynchronousOperation* operation,
                                               int64_t count) override;

private:
    void enqueue(std::function<void()> block);
    void reportProgress();

    // Added to on the reporting thread, read by the blocks on the queue's thread.
    std::atomic<int64_t> _processedByteCount{0};
    Ref<NSOperationQueue> _blockOperationQueue;
    ReceiveDataBlock _receiveDataBlock;
    ProgressBlock _progressBlock;
    CompletionBlock _completionBlock;
};
