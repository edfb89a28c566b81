#pragma once
// The remote list: a connecting indicator while the folder is read, Sign Out or Export and Cancel
// or back buttons, placeholder rows for exports under way, and the hand-off of a finished
// transfer to the document picker. Subclasses list, download and upload.
#include "ui-library/iPad/Sync/YJITrustUpdateObserver.h"
#include "file-store/TQSFileManager.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "platform/Foundation/NSNotification.h"
#include "platform/UIKit/UIActivityIndicatorView.h"
#include "platform/UIKit/UILabel.h"
#include "ui-library/iPad/Sync/YJIListController.h"
#include "ui-library/iPad/Sync/YJISyncDownloader.h"
#include "ui-library/iPad/YJIReplaceDocumentAlert.h"

class YJISyncListController : public YJIListController, public YJIReplaceDocumentAlertDelegate {
    VORN_DECLARE_CLASS(YJISyncListController)
public:
    YJISyncListController();
    ~YJISyncListController() override;

    NSUInteger syncType() const { return _syncType; }
    void setSyncType(NSUInteger type) { _syncType = type; }
    // The folder listed; null means the base URL of the shared connection's file manager.
    NSURL* address() const { return _address; }
    void setAddress(NSURL* address) { _address = address; }
    bool isExporting() const { return _isExporting; }
    void setIsExporting(bool exporting) { _isExporting = exporting; }
    bool isDownloading() const { return _isDownloading; }
    NSFileWrapper* exportFileWrapper() const { return _exportFileWrapper; }
    void setExportFileWrapper(NSFileWrapper* wrapper) { _exportFileWrapper = wrapper; }
    YJISyncDownloader* downloader() const { return _downloader; }
    UIView* connectingView() const { return _connectingView; }
    UIActivityIndicatorView* connectingProgress() const { return _connectingProgress; }
    UILabel* connectingLabel() const { return _connectingLabel; }

    virtual void export_(NSObject* sender);
    void signOut(NSObject* sender);
    void cancel(NSObject* sender);
    void _goBack(NSObject* sender);
    virtual void downloadFinished(NSNotification* notification);
    void downloadCanceled(NSNotification* notification);
    void replaceDocumentAlert_didDismissWithButtonIndex_documentURL(YJIReplaceDocumentAlert* alert,
                                                                    NSInteger buttonIndex, NSURL* url) override;

    // Reads the folder; this class only ends the connecting indicator when the records are known.
    virtual void _loadFiles();
    virtual void addDownloaderWithURL_toCell(NSURL* url, UITableViewCell* cell);
    virtual Ref<NSURL> _exportToNewPathGeneratedFromURL(NSURL* url);
    void _updateNavigationButtons();
    void _stopConnectingIndicator();
    void _exportToURL(NSURL* url);
    void _displayDuplicateFileAlertForFile(NSURL* url);
    void _fadeOutDownload(YJISyncDownloader* downloader);
    // "%@ B", "%@ KB", "%@ MB" or "%@ GB" in steps of 1000, with at most one fraction digit.
    static Ref<NSString> _formattedFileSize(uint64_t size);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidUnload() override;
    Ref<NSIndexPath> tableView_willSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_willDisplayCell_forRowAtIndexPath(UITableView* tableView, UITableViewCell* cell,
                                                     NSIndexPath* indexPath) override;

protected:
    bool showsEveryRowAsAvailable() const override { return _isExporting; }
    // The folder listed, else the shared connection's base URL.
    Ref<NSURL> listedFolderURL() const;
    void setDownloader(YJISyncDownloader* downloader);
    void setIsDownloading(bool downloading) { _isDownloading = downloading; }
    // Observes the downloader's two end notifications, or stops.
    void observeDownloader(YJISyncDownloader* downloader, bool observe);
    void setExportButtonEnabled(bool enabled);

private:

    Ref<UIView> _connectingView;
    Ref<UIActivityIndicatorView> _connectingProgress;
    Ref<UILabel> _connectingLabel;
    bool _isDownloading = false;
    NSUInteger _syncType = 0;
    Ref<NSURL> _address;
    bool _isExporting = false;
    Ref<NSFileWrapper> _exportFileWrapper;
    Ref<NSURL> _exportURL;
    Ref<NSIndexPath> _exportIndexPath;
    Ref<YJIReplaceDocumentAlert> _replaceDocumentAlert;
    Ref<YJISyncDownloader> _downloader;
    YJITrustUpdateObserver _trustUpdates{this, [this] { _loadFiles(); }};
};
