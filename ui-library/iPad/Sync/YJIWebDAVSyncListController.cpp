/*
 * Shows a WebDAV folder as a table, downloads the document that is tapped, and exports a file
 * wrapper into the folder shown. Listing and exporting go through the file manager of the one
 * shared connection, which loading validates first if there is none yet. Tapping a plain folder
 * pushes another controller of the same class, while a document gets a downloader whose view sits
 * in its cell. An export first asks the server whether the destination exists, and the upload
 * starts later, when a cell is supplied for it. The shared connection is closed once a transfer
 * has finished.
 */
#include "ui-library/iPad/Sync/YJIWebDAVSyncListController.h"

#include "file-store/TQSURLFunctions.h"
#include "foundation/Base/KZError.h"
#include "foundation/OpenStepExtensions/NSString+TQURLEncoding.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UITableViewCell.h"
#include "ui-library/iPad/Sync/YJISyncAppRequests.h"
#include "ui-library/iPad/Sync/YJIWebDAVConnection.h"
#include "ui-library/iPad/Sync/YJIWebDAVSyncDownloader.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIWebDAVSyncListController, YJISyncListController)

namespace {

constexpr NSString* CocoaErrorDomain = NS("NSCocoaErrorDomain");
constexpr NSInteger ConnectionErrorCode = 4;

}  // namespace

Ref<NSError> YJIWebDAVConnectionError() {
    Ref<NSError> error;
    KZFillError(&error, CocoaErrorDomain, ConnectionErrorCode,
                {{NSLocalizedDescriptionKey, YJILocalizedString(NS("Error connecting to the WebDAV server."))}});
    return error;
}

YJIWebDAVSyncListController::YJIWebDAVSyncListController(NSUInteger syncType, bool isExporting) {
    setSyncType(syncType);
    setIsExporting(isExporting);
}

void YJIWebDAVSyncListController::_loadFiles() {
    YJISyncListController::_loadFiles();
    YJIWebDAVConnection* connection = YJIWebDAVConnection::sharedConnection();
    if (!connection->fileManager()) {
        // Offline and awaiting trust end the load without an alert from here, while the default
        // case shows the general connection error. Valid has to mean that fileManager() is now
        // set, because it is used below without another check.
        switch (connection->validateConnection()) {
        case YJIWebDAVConnectionValid:
            break;
        case YJIWebDAVConnectionOffline:
        case YJIWebDAVConnectionAwaitingTrust:
            return;
        default:
            YJIPresentError(YJIWebDAVConnectionError());
            return;
        }
    }
    Ref<NSError> error;
    // Lists one level, without hidden files; deeper folders are listed when the user opens them.
    Ref<NSArray> listing = connection->fileManager()->directoryContentsAtURL_havingExtension_options_error(
        listedFolderURL(), nullptr,
        TQSDirectoryEnumerationSkipsSubdirectoryDescendants | TQSDirectoryEnumerationSkipsHiddenFiles, &error);
    // Null means that the request failed. An empty folder gives an empty array instead, which goes
    // on to be shown as an empty list.
    if (!listing) {
        YJIPresentAlert(error);
        return;
    }
    setFiles(listing->sortedArrayUsingComparator([](NSObject* a, NSObject* b) {
        return cast<TQSFileInfo>(a)->compareByName(cast<TQSFileInfo>(b));
    }));
    _stopConnectingIndicator();
}

void YJIWebDAVSyncListController::tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) {
    TQSFileInfo* file = fileAtIndexPath(indexPath);
    // One transfer at a time: taps during a download are ignored, as are rows with no file behind
    // them.
    if (isDownloading() || !file)
        return;
    // A directory that _canOpenFile accepts is a document in package form and is downloaded whole
    // further down. Other directories are opened as folders, and the new list takes over the sync
    // type, export mode and wrapper so that an export can continue there.
    if (file->isDirectory() && !_canOpenFile(file)) {
        auto list = make<YJIWebDAVSyncListController>(syncType(), isExporting());
        list->setAddress(file->originalURL());
        list->setExportFileWrapper(exportFileWrapper());
        navigationController()->pushViewController_animated(list, true);
        return;
    }
    tableView->deselectRowAtIndexPath_animated(indexPath, true);
    auto downloader = make<YJIWebDAVSyncDownloader>();
    setDownloader(downloader);
    // Observing starts before download(), so that a notification posted during that call isn't
    // missed.
    observeDownloader(downloader, true);
    // UITableView returns null for a row that isn't visible; the download then runs without its
    // view in the table.
    if (UITableViewCell* cell = tableView->cellForRowAtIndexPath(indexPath))
        cell->setAccessoryView(downloader->view());
    // Set before download(), so that an end reported from within that call isn't overwritten
    // afterwards.
    setIsDownloading(true);
    downloader->download(file);
}

void YJIWebDAVSyncListController::export_(NSObject*) {
    YJIWebDAVConnection* connection = YJIWebDAVConnection::sharedConnection();
    TQSFileManager* manager = connection->fileManager();
    if (!manager || !exportFileWrapper())
        return;
    // Disabled while the server is asked, so that a second tap can't start another export. The
    // error path below must enable it again.
    setExportButtonEnabled(false);
    // Slashes are encoded as well, so a name such as "a/b" stays one path component instead of
    // pointing into a subfolder.
    Ref<NSString> name = NSString_TQURLEncoding::encodeURLString_asQuery_leaveSlashes_leaveColons(
        exportFileWrapper()->preferredFilename(), false, false, false);
    Ref<NSURL> destination = TQSURLWithChildComponent(listedFolderURL(), name);
    Ref<NSError> error;
    Ref<TQSFileInfo> info = manager->fileInfoAtURL_error(destination, &error);
    // Null means that the question itself failed. A destination that doesn't exist yet is a valid
    // answer, with exists() false.
    if (!info) {
        YJIPresentAlert(error);
        setExportButtonEnabled(true);
        return;
    }
    if (info->exists())
        _displayDuplicateFileAlertForFile(destination);
    else
        _exportToURL(destination);
}

// Gives null when the shared connection has no file manager, so callers must be ready for that.
Ref<NSURL> YJIWebDAVSyncListController::_exportToNewPathGeneratedFromURL(NSURL* url) {
    TQSFileManager* manager = YJIWebDAVConnection::sharedConnection()->fileManager();
    return manager ? manager->availableURL(url) : nullptr;
}

// Sets up the upload like a download: kept, observed and shown in the cell before the transfer
// starts. Here the cell must not be null.
void YJIWebDAVSyncListController::addDownloaderWithURL_toCell(NSURL* url, UITableViewCell* cell) {
    auto downloader = make<YJIWebDAVSyncDownloader>();
    setDownloader(downloader);
    observeDownloader(downloader, true);
    cell->setAccessoryView(downloader->view());
    downloader->uploadFileWrapper_toURL(exportFileWrapper(), url);
}

void YJIWebDAVSyncListController::downloadFinished(NSNotification* notification) {
    YJISyncListController::downloadFinished(notification);
    // Closed after the base class has dealt with the end. The connection is shared, so this
    // affects the other lists on the navigation stack too.
    YJIWebDAVConnection::sharedConnection()->close();
}
