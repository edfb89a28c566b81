#pragma once
// One file copied from one file manager to another: an asynchronous read, then an asynchronous
// write of what was read. The callbacks arrive on the run loop of the thread that started the
// copy, which waits for the end by running that loop.
#include <condition_variable>
#include <mutex>

#include "file-store/TQSFileManager.h"
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSData.h"

class XMLSynchronizerCopyOperation : public TQObject, public TQSFileManagerAsynchronousOperationTarget {
    VORN_DECLARE_CLASS(XMLSynchronizerCopyOperation)
public:
    static Ref<XMLSynchronizerCopyOperation> initWithSourceManager_sourceURL_destinationManager_destinationURL(
        TQSFileManager* sourceManager, NSURL* sourceURL, TQSFileManager* destinationManager, NSURL* destinationURL);

    void runAsynchronously();
    // Runs the current thread's run loop until the copy has finished; false with the first
    // failure's error.
    [[nodiscard]] bool waitForCopyToCompleteWithError(Ref<NSError>* outError);

    NSURL* destinationURL() const { return _destinationURL; }

    void fileManager_operationDidFinish_withError(TQSFileManager* manager, TQSAsynchronousOperation* operation,
                                                  NSError* error) override;
    bool receivesData() const override { return true; }
    void fileManager_operation_didReceiveData(TQSFileManager* manager, TQSAsynchronousOperation* operation,
                                              NSData* data) override;

private:
    enum State { Reading = 0, Writing = 1, Finished = 2 };

    Ref<TQSFileManager> _sourceManager;
    Ref<NSURL> _sourceURL;
    Ref<TQSFileManager> _destinationManager;
    Ref<NSURL> _destinationURL;
    std::mutex _lock;
    std::condition_variable _stateChanged;
    State _state = Reading;
    bool _failed = false;
    Ref<NSMutableData> _data;
    Ref<NSError> _error;
    Ref<TQSAsynchronousOperation> _readOperation;
    Ref<TQSAsynchronousOperation> _writeOperation;
};
