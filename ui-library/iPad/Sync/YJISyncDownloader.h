#pragma once
// Moves one item between the device and a remote place while the row of the remote list shows
// its small view: a progress bar and a cancel button. This base has the view and unpacks
// downloaded zip archives; subclasses do the transfers and report their end by notification
// (object: the downloader).
#include "platform/Foundation/NSFileWrapper.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIProgressView.h"
#include "platform/UIKit/UIViewController.h"

class TQSFileInfo;

// The transfer ended; "YJISyncDownloadURL" holds the result when there is one: the local file or
// folder of a download, the destination of an upload.
inline constexpr NSString* YJISyncDownloadFinishedNotification = NS("YJISyncDownloadFinishedNotification");
// The transfer was cancelled or failed.
inline constexpr NSString* YJISyncDownloadCanceledNotification = NS("YJISyncDownloadCanceledNotification");
inline constexpr NSString* YJISyncDownloadURLKey = NS("YJISyncDownloadURL");

class YJISyncDownloader : public UIViewController {
    VORN_DECLARE_CLASS(YJISyncDownloader)
public:
    YJISyncDownloader();

    UIProgressView* progressView() const { return _progressView; }
    void setProgressView(UIProgressView* view) { _progressView = view; }
    UIButton* cancelButton() const { return _cancelButton; }
    void setCancelButton(UIButton* button) { _cancelButton = button; }

    // The transfers; the base does nothing.
    virtual void download(TQSFileInfo* file);
    virtual void cancelDownload(NSObject* sender);
    virtual void uploadFileWrapper_toURL(NSFileWrapper* wrapper, NSURL* url);
    // The data as a regular file without a name.
    void uploadData_toURL(NSData* data, NSURL* url);

    // Unpacks the archive beside itself; answers the path of its first top-level item, or null
    // with the error. An archive holding a name that would land outside its folder (absolute, with
    // a ".." component, a backslash or NUL) is refused whole, before anything is written.
    Ref<NSString> unarchiveFileAtPath_error(NSString* path, Ref<NSError>* outError);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

protected:
    // Shows the end of a transfer that went well on the cancel button.
    void showFinishedBadge();

private:
    Ref<UIProgressView> _progressView;
    Ref<UIButton> _cancelButton;
};
