#pragma once
// What an asynchronous operation reports to: its end always, and, for targets that say they want
// them, each piece of data read and the bytes processed since the previous report. Adopted by
// objects (the operation holds its target), found with dynamic_cast.
#include <cstdint>

class NSData;
class NSError;
class TQSAsynchronousOperation;
class TQSFileManager;

class TQSFileManagerAsynchronousOperationTarget {
public:
    // Sent once, at the end; a null error is success.
    virtual void fileManager_operationDidFinish_withError(TQSFileManager* manager, TQSAsynchronousOperation* operation,
                                                          NSError* error) = 0;

    // Sent only when receivesData() answers true.
    virtual bool receivesData() const { return false; }
    virtual void fileManager_operation_didReceiveData(TQSFileManager*, TQSAsynchronousOperation*, NSData*) {}
    // Sent only when receivesProgress() answers true; the count is the bytes since the last report.
    virtual bool receivesProgress() const { return false; }
    virtual void fileManager_operation_didProcessBytes(TQSFileManager*, TQSAsynchronousOperation*, int64_t) {}

protected:
    ~TQSFileManagerAsynchronousOperationTarget() = default;
};
