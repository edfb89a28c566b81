/*
 * Does a file transfer as one blocking call to the file manager and turns its result into target
 * callbacks. The private factory fills in what reads and writes share, the writing initializer
 * then switches the mode and stores the data, and startOperation picks the branch. Data or a byte
 * count goes out before the finish report, which is the last thing either branch sends.
 */
#include "file-store/TQSFileOperation.h"

#include "file-store/TQSFileManager.h"
#include "platform/Foundation/Class.h"

VORN_DEFINE_CLASS(TQSFileOperation, TQSAsynchronousOperation)

Ref<TQSFileOperation> TQSFileOperation::operation(TQSFileManager* manager, NSURL* url,
                                                  TQSFileManagerAsynchronousOperationTarget* target) {
    auto operation = make<TQSFileOperation>();
    operation->_fileManager = manager;
    operation->_url = url;
    operation->_target = target;
    // The target type has no reference count of its own, so the cast finds the object to hold. A
    // target that is not an NSObject gives null here and is then not kept alive by the operation.
    operation->_targetObject = dynamic_cast<NSObject*>(target);
    return operation;
}

Ref<TQSFileOperation> TQSFileOperation::initWithFileManager_readingURL_target(
    TQSFileManager* manager, NSURL* url, TQSFileManagerAsynchronousOperationTarget* target) {
    return operation(manager, url, target);
}

Ref<TQSFileOperation> TQSFileOperation::initWithFileManager_writingData_atomically_toURL_target(
    TQSFileManager* manager, NSData* data, bool atomically, NSURL* url, TQSFileManagerAsynchronousOperationTarget* target) {
    Ref<TQSFileOperation> write = operation(manager, url, target);
    write->_read = false;
    write->_atomically = atomically;
    // Null data becomes empty data, so write() can ask for its length without a check and a null
    // write carries zero bytes.
    write->_data = data ? cast<NSData>(data->copy()) : NSData::data();
    return write;
}

void TQSFileOperation::startOperation() {
    // The target may let go of the operation from its callbacks.
    Ref<TQSFileOperation> keepAlive = this;
    if (_read)
        read();
    else
        write();
}

void TQSFileOperation::read() {
    Ref<NSError> error;
    Ref<NSData> data = _fileManager->dataWithContentsOfURL_error(_url, &error);
    if (data) {
        _processedLength = data->length();
        // Data takes the place of the byte count: a target that wants both gets one report and
        // must count the bytes from the data's length.
        if (_target && _target->receivesData())
            _target->fileManager_operation_didReceiveData(_fileManager, this, data);
        else if (_target && _target->receivesProgress())
            _target->fileManager_operation_didProcessBytes(_fileManager, this, _processedLength);
        // Success is judged by the returned data. The error is cleared because the target takes a
        // non-null one as failure.
        error = nullptr;
    }
    if (_target)
        _target->fileManager_operationDidFinish_withError(_fileManager, this, error);
}

void TQSFileOperation::write() {
    Ref<NSError> error;
    // On failure _processedLength stays 0, no bytes are reported, and the target hears just the
    // finish with the error.
    if (_fileManager->writeData_toURL_atomically_error(_data, _url, _atomically, &error)) {
        _processedLength = _data->length();
        if (_target && _target->receivesProgress())
            _target->fileManager_operation_didProcessBytes(_fileManager, this, _processedLength);
        error = nullptr;
    }
    if (_target)
        _target->fileManager_operationDidFinish_withError(_fileManager, this, error);
}
