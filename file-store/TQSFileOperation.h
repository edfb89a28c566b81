#pragma once
// The asynchronous read or write of a local file: it does the whole transfer inside
// startOperation and reports to its target on the calling thread before returning.
#include "file-store/TQSAsynchronousOperation.h"
#include "file-store/TQSFileManagerAsynchronousOperationTarget.h"
#include "platform/Foundation/NSData.h"

class TQSFileManager;

class TQSFileOperation : public TQSAsynchronousOperation {
    VORN_DECLARE_CLASS(TQSFileOperation)
public:
    // The manager is not held: the caller keeps it alive. The target is held.
    static Ref<TQSFileOperation> initWithFileManager_readingURL_target(TQSFileManager* manager, NSURL* url,
                                                                       TQSFileManagerAsynchronousOperationTarget* target);
    static Ref<TQSFileOperation> initWithFileManager_writingData_atomically_toURL_target(
        TQSFileManager* manager, NSData* data, bool atomically, NSURL* url,
        TQSFileManagerAsynchronousOperationTarget* target);

    void startOperation() override;
    // Nothing is left to stop once started.
    void stopOperation() override {}
    NSURL* url() const override { return _url; }
    int64_t processedLength() const override { return _processedLength; }
    // The length of the data to write; 0 for a read.
    int64_t expectedLength() const override { return _data ? _data->length() : 0; }

private:
    static Ref<TQSFileOperation> operation(TQSFileManager* manager, NSURL* url,
                                           TQSFileManagerAsynchronousOperationTarget* target);
    void read();
    void write();

    TQSFileManager* _fileManager = nullptr;
    Ref<NSURL> _url;
    bool _read = true;
    bool _atomically = false;
    Ref<NSData> _data;
    // The target's object keeps it alive; the protocol pointer is how it is told.
    Ref<NSObject> _targetObject;
    TQSFileManagerAsynchronousOperationTarget* _target = nullptr;
    int64_t _processedLength = 0;
};
