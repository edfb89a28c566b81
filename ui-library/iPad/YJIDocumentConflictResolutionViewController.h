#pragma once
// The screen that resolves a cloud document's conflicting versions: one row for the current
// version and one for each unresolved conflict version, each with its preview, the computer that
// saved it and its date. The user selects the versions to keep and taps Keep, or cancels; the
// store keeps them (the first at the file's place, the others as new documents beside it).
//
// While shown the screen presents the file: the platform's calls arrive on the screen's own
// serial queue and go on on the main queue, where all of its state changes. It follows moves of
// the file, reloads its versions when one is gained, lost or resolved, cancels itself once fewer
// than two remain, and cancels when the file is deleted. It stops presenting the file as soon as
// the user keeps or cancels, and at the latest when it goes away.
//
// The view and its four outlets come from the interface "YJIDocumentConflictResolutionViewController"
// (YJIDocumentConflictResolutionInterface.cpp).
#include <mutex>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "platform/Foundation/NSFilePresenter.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UIToolbar.h"
#include "ui-toolkit/ViewControllers/YJIViewController.h"

class NSNotification;
class YJIDocumentConflictResolutionViewController;

inline constexpr NSString* YJIDocumentConflictResolutionNibName = NS("YJIDocumentConflictResolutionViewController");

// Answered by whoever presents the screen; it dismisses the screen after either ending.
class YJIDocumentConflictResolutionViewControllerDelegate {
public:
    virtual ~YJIDocumentConflictResolutionViewControllerDelegate() = default;
    // The instructions for the file; none or empty for the default text.
    virtual Ref<NSString> conflictResolutionPromptForFileItem(TQSDocumentStoreFileItem*) { return nullptr; }
    // The user cancelled, the file lost its conflicts, or it was deleted.
    virtual void conflictResolutionCancelled(YJIDocumentConflictResolutionViewController* controller) = 0;
    // The chosen versions were kept (a failure has been shown already).
    virtual void conflictResolutionFinished(YJIDocumentConflictResolutionViewController* controller) = 0;
};

class YJIDocumentConflictResolutionViewController : public YJIViewController,
                                                    public UITableViewDataSource,
                                                    public UITableViewDelegate,
                                                    public NSFilePresenter {
    VORN_DECLARE_CLASS(YJIDocumentConflictResolutionViewController)
public:
    static constexpr CGFloat RowHeight = 88;

    // Null when the file has fewer than two versions: there is nothing to resolve. The delegate
    // is not held.
    [[nodiscard]] static Ref<YJIDocumentConflictResolutionViewController> initWithDocumentStore_fileItem_delegate(
        TQSDocumentStore* store, TQSDocumentStoreFileItem* fileItem,
        YJIDocumentConflictResolutionViewControllerDelegate* delegate);
    YJIDocumentConflictResolutionViewController(TQSDocumentStore* store, TQSDocumentStoreFileItem* fileItem,
                                                YJIDocumentConflictResolutionViewControllerDelegate* delegate);
    ~YJIDocumentConflictResolutionViewController() override;

    TQSDocumentStoreFileItem* fileItem() const { return _fileItem.get(); }
    YJIDocumentConflictResolutionViewControllerDelegate* delegate() const { return _delegate; }
    // The file's URL as last heard; main thread.
    Ref<NSURL> fileURL();
    // The current version first, then the unresolved conflict versions.
    NSArray* fileVersions() const { return _fileVersions.get(); }

    void viewDidLoad() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation) override;

    void cancel_(NSObject* sender);
    void keep_(NSObject* sender);

    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_didDeselectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

    // The file, on the notification queue.
    Ref<NSURL> presentedItemURL() override { return fileURL(); }
    NSOperationQueue* presentedItemOperationQueue() override { return _notificationQueue.get(); }
    void accommodatePresentedItemDeletionWithCompletionHandler(CompletionHandler handler) override;
    void presentedItemDidMoveToURL(NSURL* newURL) override;
    void presentedItemDidGainVersion(NSFileVersion* version) override;
    void presentedItemDidLoseVersion(NSFileVersion* version) override;
    void presentedItemDidResolveConflictVersion(NSFileVersion* version) override;

    void _reloadVersions();
    void _cancelWhenNoConflictExists();
    void _updateToolbar();
    void _documentPreviewsUpdatedForFileItemNotification(NSNotification* notification);

    // Outlets.
    UIToolbar* toolbar() const { return _toolbar.get(); }
    void setToolbar(UIToolbar* toolbar) { _toolbar = toolbar; }
    UIImageView* instructionsBackgroundImageView() const { return _instructionsBackgroundImageView.get(); }
    void setInstructionsBackgroundImageView(UIImageView* view) { _instructionsBackgroundImageView = view; }
    UILabel* instructionsTextLabel() const { return _instructionsTextLabel.get(); }
    void setInstructionsTextLabel(UILabel* label) { _instructionsTextLabel = label; }
    UITableView* tableView() const { return _tableView.get(); }
    void setTableView(UITableView* tableView) { _tableView = tableView; }

private:
    void stopPresentingFile();
    // Runs the work on the main queue while the screen lives; false when it is going away.
    bool onMainQueue(std::function<void(YJIDocumentConflictResolutionViewController*)> work);
    void reloadAndCancelWhenResolved();
    void detachTable();

    Ref<TQSDocumentStore> _documentStore;
    Ref<TQSDocumentStoreFileItem> _fileItem;
    // Written on the main thread, read by the platform from any thread.
    std::mutex _fileURLLock;
    Ref<NSURL> _fileURL;
    Ref<NSArray> _fileVersions = NSArray::array();
    Ref<NSOperationQueue> _notificationQueue;
    YJIDocumentConflictResolutionViewControllerDelegate* _delegate;
    bool _isPresentingFile = false;
    bool _observingPreviews = false;
    Ref<UIToolbar> _toolbar;
    Ref<UIImageView> _instructionsBackgroundImageView;
    Ref<UILabel> _instructionsTextLabel;
    Ref<UITableView> _tableView;
};
