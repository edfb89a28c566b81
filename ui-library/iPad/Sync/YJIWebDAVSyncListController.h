#pragma once
// The remote list over the shared connection: lists the folder, pushes a list for a subfolder,
// downloads a chosen document and uploads the exported one, asking before it replaces a file.
#include "ui-library/iPad/Sync/YJISyncListController.h"

class YJIWebDAVSyncListController : public YJISyncListController {
    VORN_DECLARE_CLASS(YJIWebDAVSyncListController)
public:
    YJIWebDAVSyncListController(NSUInteger syncType, bool isExporting);

    void _loadFiles() override;
    void export_(NSObject* sender) override;
    Ref<NSURL> _exportToNewPathGeneratedFromURL(NSURL* url) override;
    void addDownloaderWithURL_toCell(NSURL* url, UITableViewCell* cell) override;
    void downloadFinished(NSNotification* notification) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
};

// "Error connecting to the WebDAV server." (Cocoa error domain, code 4).
Ref<NSError> YJIWebDAVConnectionError();
