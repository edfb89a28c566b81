#pragma once
// Transfers over the file managers: downloads a remote file or a whole folder, one file at a time,
// into a fresh private folder of the temporary directory (unpacking a zip archive there), and
// uploads a file wrapper under a temporary name that replaces the destination only once every
// part has arrived. Main thread.
#include <vector>

#include "file-store/TQSFileInfo.h"
#include "file-store/TQSFileManager.h"
#include "ui-library/iPad/Sync/YJISyncDownloader.h"

class YJIWebDAVSyncDownloader : public YJISyncDownloader, public TQSFileManagerAsynchronousOperationTarget {
    VORN_DECLARE_CLASS(YJIWebDAVSyncDownloader)
public:
    YJIWebDAVSyncDownloader();
    ~YJIWebDAVSyncDownloader() override;

    void download(TQSFileInfo* file) override;
    void cancelDownload(NSObject* sender) override;
    // Uploads with the shared connection's validated file manager.
    void uploadFileWrapper_toURL(NSFileWrapper* wrapper, NSURL* url) override;
    // The same with a file manager of the caller's.
    void uploadFileWrapper_toURL_usingFileManager(NSFileWrapper* wrapper, NSURL* url, TQSFileManager* manager);

    // The local path of the whole item being downloaded; null when idle.
    NSString* downloadPath() const { return _downloadPath; }
    // "<class:address> {fields that are set}".
    Ref<NSString> shortDescription();

    bool receivesData() const override { return true; }
    bool receivesProgress() const override { return true; }
    void fileManager_operation_didReceiveData(TQSFileManager* manager, TQSAsynchronousOperation* operation,
                                              NSData* data) override;
    void fileManager_operation_didProcessBytes(TQSFileManager* manager, TQSAsynchronousOperation* operation,
                                               int64_t count) override;
    void fileManager_operationDidFinish_withError(TQSFileManager* manager, TQSAsynchronousOperation* operation,
                                                  NSError* error) override;

private:
    void _downloadFile(TQSFileInfo* file);
    bool _readAndQueueContentsOfDirectory(TQSFileInfo* folder);
    Ref<NSString> _downloadLocation();
    void _cleanupWithSuccess(bool success);
    bool _queueUploadFileWrapper_atomically_toURL_usingFileManager_error(NSFileWrapper* wrapper, bool atomically,
                                                                         NSURL* url, TQSFileManager* manager,
                                                                         Ref<NSError>* outError);
    void _finishDownload();
    void _finishUpload();
    void _showProgress(int64_t bytes);
    void _closeStream();
    void _postFinished(NSURL* url);
    void _postCanceled();

    Ref<TQSAsynchronousOperation> _downloadOperation;
    int _downloadStream = -1;
    std::vector<Ref<TQSAsynchronousOperation>> _uploadOperations;
    Ref<TQSFileManager> _uploadFileManager;
    Ref<TQSFileInfo> _file;
    Ref<NSURL> _baseURL;
    std::vector<Ref<TQSFileInfo>> _fileQueue;
    // The private folder of this download, named after the date it began.
    Ref<NSString> _downloadTimestamp;
    Ref<NSString> _downloadFolder;
    Ref<NSString> _downloadPath;
    int64_t _totalDataLength = 0;
    int64_t _totalUploadedBytes = 0;
    Ref<NSURL> _uploadTemporaryURL;
    Ref<NSURL> _uploadFinalURL;
};
