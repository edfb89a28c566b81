/*
 * Transfers one file or folder between a server and the device and announces the end by
 * notification. A download lists a folder, fetches its files one after another into a new
 * temporary folder and unpacks the result if it is a zip archive. An upload creates remote folders
 * while walking the file wrapper, queues a write per regular file, starts them together and moves
 * the temporary item into place when the last has finished. Both directions share the base address
 * and the byte total, so an object handles one transfer at a time. Ends go through
 * _cleanupWithSuccess, which drops the remaining work.
 */
#include "ui-library/iPad/Sync/YJIWebDAVSyncDownloader.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/TQSURLFunctions.h"
#include "foundation/Base/KZError.h"
#include "foundation/FileTypes/TQUTI.h"
#include "foundation/OpenStepExtensions/NSFileManager+TQSimpleExtensions.h"
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "ui-library/iPad/Sync/YJIRemoteItemReplacement.h"
#include "ui-library/iPad/Sync/YJIWebDAVConnection.h"
#include "ui-library/iPad/YJIAppController.h"

VORN_DEFINE_CLASS(YJIWebDAVSyncDownloader, YJISyncDownloader)

namespace {

constexpr NSInteger RefusedListingErrorCode = 1;
constexpr NSString* DownloaderErrorDomain = NS("YJISyncDownloaderErrorDomain");

// Two missing parts count as equal, a missing and a present one do not. An address without a port
// therefore differs from one that spells out port 80.
bool sameServer(NSURL* a, NSURL* b) {
    auto same = [](NSObject* x, NSObject* y) { return x == y || (x && y && x->isEqual(y)); };
    return same(a->scheme(), b->scheme()) && same(a->host(), b->host()) && same(a->port(), b->port());
}

// The path of the listed file below the folder's, or null when the server named a file outside
// the folder: on another server, not under the folder's path, or through a ".." or "." component.
Ref<NSString> relativePathInFolder(NSURL* folderURL, NSURL* fileURL) {
    if (!fileURL || !sameServer(folderURL, fileURL))
        return nullptr;
    Ref<NSString> folderPath = folderURL->path();
    // The slash makes the prefix test stop at a whole component: without it "/a/docs" would also
    // accept "/a/docs2/x". With it, "/a/docs/sub/x.txt" gives "sub/x.txt".
    if (!folderPath->hasSuffix(NS("/")))
        folderPath = folderPath->stringByAppendingString(NS("/"));
    NSString* filePath = fileURL->path();
    // A path equal to the folder's is the folder itself and has no name below it.
    if (!filePath->hasPrefix(folderPath) || filePath->length() == folderPath->length())
        return nullptr;
    Ref<NSString> relative = filePath->substringFromIndex(folderPath->length());
    // The name later goes to open as a C string, which would end at an embedded NUL and so name a
    // different file than the one checked here.
    if (relative->UTF8String().find('\0') != std::string::npos)
        return nullptr;
    Ref<NSArray> components = pathComponents(relative);
    for (NSUInteger index = 0; index < components->count(); ++index) {
        auto* component = cast<NSString>(components->objectAtIndex(index));
        // A "/" component appears when the rest begins with a slash, as it does for a doubled
        // slash after the folder's path.
        if (component->isEqualToString(NS("..")) || component->isEqualToString(NS(".")) ||
            component->isEqualToString(NS("/")))
            return nullptr;
    }
    return relative;
}

Ref<NSError> refusedListingError(NSURL* fileURL) {
    Ref<NSError> error;
    KZFillError(&error, DownloaderErrorDomain, RefusedListingErrorCode,
                {{NSLocalizedDescriptionKey, NS("The server listed a file outside the folder being downloaded.")},
                 {NSURLErrorKey, fileURL}});
    return error;
}

// A new private folder in the temporary directory whose name begins with the date's text.
Ref<NSString> makeDownloadFolder(NSString* timestamp, Ref<NSError>* outError) {
    // mkdtemp replaces the six X characters in the buffer itself, so the pattern has to be a
    // writable string and is also where the final name is read. The unique ending keeps downloads
    // begun within the same second apart.
    std::string pattern =
        stringByAppendingPathComponent(NSTemporaryDirectory(), timestamp)->UTF8String() + std::string(".XXXXXX");
    if (!mkdtemp(pattern.data())) {
        if (outError)
            *outError = KZErrorWithErrnoObjectsAndKeys(errno, "mkdtemp", NSString::stringWithUTF8String(pattern), nullptr);
        return nullptr;
    }
    return NSString::stringWithUTF8String(pattern);
}

}  // namespace

YJIWebDAVSyncDownloader::YJIWebDAVSyncDownloader() = default;

// Closes the descriptor if a transfer is still open; no notification is posted from here.
YJIWebDAVSyncDownloader::~YJIWebDAVSyncDownloader() { _closeStream(); }

// Lists just the members that are set, and the queue when it has entries, because a dictionary
// cannot hold null values.
Ref<NSString> YJIWebDAVSyncDownloader::shortDescription() {
    auto fields = NSMutableDictionary::dictionary();
    const std::pair<NSString*, NSObject*> named[] = {{NS("_file"), _file},
                                                      {NS("_baseURL"), _baseURL},
                                                      {NS("_downloadTimestamp"), _downloadTimestamp},
                                                      {NS("_downloadPath"), _downloadPath}};
    for (const auto& [key, value] : named)
        if (value)
            fields->setObject_forKey(value, key);
    if (!_fileQueue.empty()) {
        auto queue = NSMutableArray::array();
        for (const Ref<TQSFileInfo>& file : _fileQueue)
            queue->addObject(file);
        fields->setObject_forKey(queue, NS("_fileQueue"));
    }
    return NSString::stringWithFormat(NS("<%s:%p> %@"), objectClass()->name().c_str(), this, fields.get());
}

// Downloading.

void YJIWebDAVSyncDownloader::download(TQSFileInfo* file) {
    _baseURL = file->originalURL();
    _fileQueue.clear();
    // _file must be null while _downloadPath is worked out below, so that _downloadLocation
    // answers with the place of the whole item and not of a file inside it.
    _file = nullptr;
    _downloadTimestamp = NSDate::date()->description();
    Ref<NSError> error;
    _downloadFolder = makeDownloadFolder(_downloadTimestamp, &error);
    if (!_downloadFolder) {
        YJIPresentAlert(error);
        _cleanupWithSuccess(false);
        return;
    }
    _downloadPath = _downloadLocation();
    if (file->isDirectory()) {
        // The top folder is made before anything is listed, so a folder without files still gives
        // a result to hand over.
        if (!NSFileManager::defaultManager()->createDirectoryAtPath_withIntermediateDirectories_attributes_error(
                _downloadPath, true, nullptr, &error)) {
            YJIPresentAlert(error);
            _cleanupWithSuccess(false);
            return;
        }
        // On failure the alert and the cleanup have already been done by the callee, so there is
        // nothing left to report.
        if (!_readAndQueueContentsOfDirectory(file))
            return;
        // The total is taken while the queue is still complete. The progress sum subtracts what is
        // waiting from it, so it must include the first file too.
        _totalDataLength = 0;
        for (const Ref<TQSFileInfo>& queued : _fileQueue)
            _totalDataLength += queued->size();
        if (_fileQueue.empty()) {
            _finishDownload();
            return;
        }
        // Files are taken from the back, so the last one listed is fetched first.
        Ref<TQSFileInfo> next = _fileQueue.back();
        _fileQueue.pop_back();
        _downloadFile(next);
    } else {
        _totalDataLength = file->size();
        _downloadFile(file);
    }
}

bool YJIWebDAVSyncDownloader::_readAndQueueContentsOfDirectory(TQSFileInfo* folder) {
    Ref<NSError> error;
    Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(folder->originalURL(), &error);
    Ref<NSArray> listing =
        manager ? manager->directoryContentsAtURL_havingExtension_options_error(
                      folder->originalURL(), nullptr, TQSDirectoryEnumerationFallsBackToFolderWalk, &error)
                : nullptr;
    for (NSUInteger index = 0; listing && index < listing->count(); ++index) {
        auto* entry = cast<TQSFileInfo>(listing->objectAtIndex(index));
        // Folders are not queued, since _downloadFile makes the parents of each file it writes. A
        // listed folder with no files below it is therefore not created locally.
        if (!entry || entry->isDirectory())
            continue;
        // Listings come from servers: a name that leads out of the folder refuses the download
        // before anything is written.
        if (!relativePathInFolder(folder->originalURL(), entry->originalURL())) {
            error = refusedListingError(entry->originalURL());
            listing = nullptr;
            break;
        }
        _fileQueue.push_back(entry);
    }
    // Reached with a null listing when the server could not be asked and when an entry was
    // refused. Entries queued before the refusal are dropped, so a partial folder is never
    // fetched.
    if (!listing) {
        _fileQueue.clear();
        YJIPresentAlert(error);
        _cleanupWithSuccess(false);
        return false;
    }
    return true;
}

// Gives the local path for the current _file. With base "/dav/Trip/" and file
// "/dav/Trip/img/a.png" it is "Trip/img/a.png" in the download folder; for the base item itself,
// or with no file set, it is "Trip". Null means that the file lies outside the base folder.
Ref<NSString> YJIWebDAVSyncDownloader::_downloadLocation() {
    if (!_baseURL)
        return stringByAppendingPathComponent(_downloadFolder, _file ? _file->name() : NS(""));
    Ref<NSString> item = stringByAppendingPathComponent(_downloadFolder, lastPathComponent(_baseURL->path()));
    if (!_file || _file->originalURL()->isEqual(_baseURL))
        return item;
    Ref<NSString> relative = relativePathInFolder(_baseURL, _file->originalURL());
    return relative ? stringByAppendingPathComponent(item, relative) : nullptr;
}

void YJIWebDAVSyncDownloader::_downloadFile(TQSFileInfo* file) {
    // Set first, because _downloadLocation and the progress sum both read the current file from
    // here.
    _file = file;
    Ref<NSError> error;
    Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(file->originalURL(), &error);
    if (!manager) {
        YJIPresentError(error);
        _cleanupWithSuccess(false);
        return;
    }
    Ref<NSString> location = _downloadLocation();
    if (!location) {
        YJIPresentAlert(refusedListingError(file->originalURL()));
        _cleanupWithSuccess(false);
        return;
    }
    if (!NSFileManager::defaultManager()->createDirectoryAtPath_withIntermediateDirectories_attributes_error(
            stringByDeletingLastPathComponent(location), true, nullptr, &error)) {
        YJIPresentAlert(error);
        _cleanupWithSuccess(false);
        return;
    }
    _closeStream();
    // An existing file is emptied before writing, and the open fails if the last component is a
    // symbolic link, so data cannot be led elsewhere through one.
    _downloadStream = ::open(location->UTF8String().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (_downloadStream < 0) {
        YJIPresentError(KZErrorWithErrnoObjectsAndKeys(errno, "open", location, nullptr));
        _cleanupWithSuccess(false);
        return;
    }
    // The operation is stored before it starts, because the callbacks compare against this member
    // and ignore data from any other operation.
    _downloadOperation = manager->asynchronousReadContentsOfURL_withTarget(file->originalURL(), this);
    _downloadOperation->startOperation();
}

void YJIWebDAVSyncDownloader::fileManager_operation_didReceiveData(TQSFileManager*,
                                                                   TQSAsynchronousOperation* operation, NSData* data) {
    // Data can still arrive from a read that has been stopped or replaced; it must not end up in
    // the file now open.
    if (operation != _downloadOperation || _downloadStream < 0)
        return;
    // The current file counts as waiting in full, and its received part is added back below. Take
    // sizes 100, 300 and 600, fetched from the back: with 600 done and 50 bytes of the 300
    // received, waiting is 300 + 100 = 400 and the result is 1000 - 400 + 50 = 650.
    int64_t waiting = _file ? _file->size() : 0;
    for (const Ref<TQSFileInfo>& queued : _fileQueue)
        waiting += queued->size();
    int64_t received = _totalDataLength - waiting + operation->processedLength();
    _showProgress(received);
    for (NSUInteger offset = 0; offset < data->length();) {
        // write may take fewer bytes than it is given, so the loop goes on from the offset
        // reached. An interrupted call is repeated. A count of zero is treated as a failure,
        // because otherwise the loop might never end.
        ssize_t count = ::write(_downloadStream, data->bytes() + offset, data->length() - offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            YJIPresentError(KZErrorWithErrnoObjectsAndKeys(errno, "write", _downloadLocation(), nullptr));
            _cleanupWithSuccess(false);
            return;
        }
        offset += NSUInteger(count);
    }
}

void YJIWebDAVSyncDownloader::_showProgress(int64_t bytes) {
    // A total of zero, as with empty files, leaves the bar alone and avoids dividing by zero.
    if (UIProgressView* bar = progressView(); bar && _totalDataLength > 0)
        bar->setProgress(float(double(bytes) / double(_totalDataLength)));
}

void YJIWebDAVSyncDownloader::_closeStream() {
    if (_downloadStream >= 0)
        ::close(_downloadStream);
    // The value -1 marks the stream as closed, so repeated calls do no harm and cannot close a
    // descriptor number that has since been reused.
    _downloadStream = -1;
}

void YJIWebDAVSyncDownloader::_finishDownload() {
    Ref<NSError> error;
    Ref<NSString> type = TQUTIForFileURL(NSURL::fileURLWithPath(_downloadPath), &error);
    // A folder without an extension has no type of its own, and is never an archive.
    if (!type && !directoryExistsAtPath(NSFileManager::defaultManager(), _downloadPath)) {
        YJIPresentError(error);
        _postFinished(nullptr);
        _cleanupWithSuccess(false);
        return;
    }
    Ref<NSString> result = _downloadPath;
    // For an archive the unpacked item is handed over in place of the downloaded file.
    if (type && TQSDocumentStore::isZipUTI(type)) {
        result = unarchiveFileAtPath_error(_downloadPath, &error);
        if (!result) {
            YJIPresentError(error);
            _postFinished(nullptr);
            _cleanupWithSuccess(false);
            return;
        }
    }
    showFinishedBadge();
    // The result is posted before the cleanup clears the paths. The cleanup resets members and
    // deletes nothing on disk, so the posted file remains for the receiver.
    _postFinished(NSURL::fileURLWithPath(result));
    _cleanupWithSuccess(true);
}

// Uploading.

void YJIWebDAVSyncDownloader::uploadFileWrapper_toURL(NSFileWrapper* wrapper, NSURL* url) {
    uploadFileWrapper_toURL_usingFileManager(wrapper, url, YJIWebDAVConnection::sharedConnection()->fileManager());
}

void YJIWebDAVSyncDownloader::uploadFileWrapper_toURL_usingFileManager(NSFileWrapper* wrapper, NSURL* url,
                                                                       TQSFileManager* manager) {
    _totalDataLength = 0;
    _totalUploadedBytes = 0;
    _uploadOperations.clear();
    _baseURL = url;
    _uploadFileManager = manager;
    Ref<NSError> error;
    // A null manager, as when the connection has none, is reported as an error and ends the upload
    // like any other failure.
    if (!manager) {
        KZFillError(&error, DownloaderErrorDomain, 2, {{NSLocalizedDescriptionKey, NS("Not connected to a server.")}});
    } else if (_queueUploadFileWrapper_atomically_toURL_usingFileManager_error(wrapper, true, url, manager, &error)) {
        // Finished writes leave the list while it is walked.
        std::vector<Ref<TQSAsynchronousOperation>> started = _uploadOperations;
        // A folder without regular files queues no writes, so no callback would ever come; the
        // upload is finished directly.
        if (started.empty()) {
            _finishUpload();
            return;
        }
        // Writes start after the whole tree is queued. Started earlier, the first could finish
        // with the list empty and move an incomplete folder into place.
        for (const Ref<TQSAsynchronousOperation>& operation : started)
            operation->startOperation();
        return;
    }
    YJIPresentError(error);
    _cleanupWithSuccess(false);
}

// Walks the wrapper depth first, creating folders at once and queueing file writes for later. Only
// the top call passes atomically as true: its item gets the temporary name, and children are
// written straight into it, so one replacement at the end brings in the whole tree.
bool YJIWebDAVSyncDownloader::_queueUploadFileWrapper_atomically_toURL_usingFileManager_error(
    NSFileWrapper* wrapper, bool atomically, NSURL* url, TQSFileManager* manager, Ref<NSError>* outError) {
    if (wrapper->isDirectory()) {
        Ref<NSURL> folderURL = TQSURLWithTrailingSlash(url);
        Ref<NSURL> target = folderURL;
        if (atomically) {
            target = TQSURLWithTrailingSlash(YJIURLWithTemporaryAffix(folderURL, YJIWriteInProgressAffix));
            _uploadFinalURL = folderURL;
            _uploadTemporaryURL = target;
        }
        Ref<NSURL> created = manager->createDirectoryAtURL_attributes_error(target, nullptr, outError);
        if (!created)
            return false;
        // The address returned by the server is kept, since it may differ from the one asked for.
        // Children are built on it as well, so they land in the folder that really exists.
        if (atomically)
            _uploadTemporaryURL = TQSURLWithTrailingSlash(created);
        NSDictionary* children = wrapper->fileWrappers();
        Ref<NSArray> keys = children->allKeys();
        for (NSUInteger index = 0; index < keys->count(); ++index) {
            auto* key = cast<NSString>(keys->objectAtIndex(index));
            // Slashes and colons are encoded too, so that a child's name stays a single path
            // component: "a/b" must not turn into a folder "a" with a file "b".
            Ref<NSString> component =
                NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(key, false, false, false);
            if (!_queueUploadFileWrapper_atomically_toURL_usingFileManager_error(
                    cast<NSFileWrapper>(children->objectForKey(key)), false,
                    TQSURLWithChildComponent(created, component), manager, outError))
                return false;
        }
        return true;
    }
    // Anything that is neither a folder nor a regular file, such as a symbolic link, is left out
    // without failing the upload.
    if (!wrapper->isRegularFile())
        return true;
    // A single file goes under a temporary name beside its destination and replaces it only once
    // it has arrived whole.
    Ref<NSURL> target = url;
    if (atomically) {
        target = YJIURLWithTemporaryAffix(url, YJIWriteInProgressAffix);
        _uploadFinalURL = url;
        _uploadTemporaryURL = target;
    }
    NSData* contents = wrapper->regularFileContents();
    _totalDataLength += contents ? contents->length() : 0;
    // The manager is told not to write atomically, since the temporary name used here already
    // covers that. The operation is queued but not started.
    _uploadOperations.push_back(manager->asynchronousWriteData_toURL_atomically_withTarget(contents, target, false, this));
    return true;
}

void YJIWebDAVSyncDownloader::fileManager_operation_didProcessBytes(TQSFileManager*, TQSAsynchronousOperation*,
                                                                    int64_t count) {
    // With no writes listed, the report belongs to a download or to an upload that has ended, and
    // it must not move the bar.
    if (_uploadOperations.empty())
        return;
    // Counts are added up, so each one stands for newly sent bytes. This differs from the
    // download, where the operation reports its running length.
    _totalUploadedBytes += count;
    _showProgress(_totalUploadedBytes);
}

void YJIWebDAVSyncDownloader::_finishUpload() {
    bool success = true;
    if (_uploadTemporaryURL && _uploadFinalURL) {
        Ref<NSError> error;
        // Until this succeeds the item at the final address has not been replaced. A failure is
        // shown and the upload ends as canceled, with no finished notification.
        if (!YJIReplaceRemoteItem(_uploadFileManager, _uploadTemporaryURL, _uploadFinalURL, &error)) {
            YJIPresentError(error);
            success = false;
        }
    }
    _uploadTemporaryURL = nullptr;
    _uploadFinalURL = nullptr;
    if (success)
        _postFinished(_baseURL);
    _cleanupWithSuccess(success);
}

// Ends.

void YJIWebDAVSyncDownloader::fileManager_operationDidFinish_withError(TQSFileManager*,
                                                                       TQSAsynchronousOperation* operation,
                                                                       NSError* error) {
    // Observers of the notifications posted below may release this object, so it is kept alive
    // until the method returns.
    Ref<YJIWebDAVSyncDownloader> hold = this;
    const bool isRead = operation == _downloadOperation;
    auto pending = std::find_if(_uploadOperations.begin(), _uploadOperations.end(),
                                [operation](const Ref<TQSAsynchronousOperation>& write) { return write == operation; });
    // An operation that is in neither place was stopped or belongs to an earlier transfer.
    // Ignoring it keeps a cancellation from being reported twice.
    if (!isRead && pending == _uploadOperations.end())
        return;
    // The failed operation is removed first, so the cleanup does not try to stop it. If one of
    // three writes fails, the cleanup stops the other two and posts the cancellation; if it was
    // the last one, the cleanup posts the cancellation itself.
    if (error) {
        if (isRead)
            _downloadOperation = nullptr;
        else
            _uploadOperations.erase(pending);
        YJIPresentError(error);
        _cleanupWithSuccess(false);
        return;
    }
    if (isRead) {
        // The file is closed before the next step, because _finishDownload may read it to find its
        // type or unpack it.
        _closeStream();
        _downloadOperation = nullptr;
        if (!_fileQueue.empty()) {
            Ref<TQSFileInfo> next = _fileQueue.back();
            _fileQueue.pop_back();
            _downloadFile(next);
            return;
        }
        _finishDownload();
        return;
    }
    _uploadOperations.erase(pending);
    if (_uploadOperations.empty())
        _finishUpload();
}

// The end is posted before the members are cleared, so a new transfer on this object has to wait
// until this method has returned, or its state would be wiped.
void YJIWebDAVSyncDownloader::_cleanupWithSuccess(bool success) {
    Ref<YJIWebDAVSyncDownloader> hold = this;
    // Exactly one end is posted: a failure is a cancellation, and a success that left a transfer
    // running stops it (its cancellation finds the list no longer listening).
    if (_downloadOperation || !_uploadOperations.empty())
        cancelDownload(nullptr);
    else if (!success)
        _postCanceled();
    _closeStream();
    _downloadOperation = nullptr;
    _uploadOperations.clear();
    _uploadFileManager = nullptr;
    _file = nullptr;
    _baseURL = nullptr;
    _fileQueue.clear();
    _downloadTimestamp = nullptr;
    _downloadFolder = nullptr;
    _downloadPath = nullptr;
}

void YJIWebDAVSyncDownloader::cancelDownload(NSObject*) {
    Ref<YJIWebDAVSyncDownloader> hold = this;
    if (_downloadOperation) {
        _closeStream();
        // The member is emptied before the stop, so a finish callback made from inside
        // stopOperation no longer matches and returns early. The writes below are moved out for
        // the same reason.
        Ref<TQSAsynchronousOperation> read = std::move(_downloadOperation);
        read->stopOperation();
    } else {
        std::vector<Ref<TQSAsynchronousOperation>> writes = std::move(_uploadOperations);
        for (const Ref<TQSAsynchronousOperation>& write : writes)
            write->stopOperation();
    }
    // Posted even when nothing was running, so whoever cancels gets an answer in each case.
    _postCanceled();
}

void YJIWebDAVSyncDownloader::_postFinished(NSURL* url) {
    // Without an address the notification carries no user info, so observers have to allow for its
    // absence.
    Ref<NSDictionary> info = url ? NSDictionary::dictionaryWithObject_forKey(url, YJISyncDownloadURLKey) : nullptr;
    NSNotificationCenter::defaultCenter()->postNotificationName_object_userInfo(YJISyncDownloadFinishedNotification,
                                                                                this, info);
}

void YJIWebDAVSyncDownloader::_postCanceled() {
    NSNotificationCenter::defaultCenter()->postNotificationName_object(YJISyncDownloadCanceledNotification, this);
}
