#pragma once
// The document library screen. It shows the document store's top-level items in the main grid
// and, while a group is open, the group's documents in a second grid inside it, and keeps both in
// step with the store: the items reach the picker through set bindings, and each change is shown
// in four animated steps (shrink what leaves, close the gaps, open room for what comes, grow it).
// Commands that change several documents hold those changes back with the ignore counter and
// show them at once afterwards. As the presenter of the documents folder it asks for a rescan
// when others change the folder; requests that arrive while one runs collapse into one more.
//
// In normal mode a tap on a document opens it and a tap on its name renames it in place; in
// editing mode taps select documents and the toolbar offers export, duplicate and delete. What
// belongs to one application comes from its delegate, and what the single-document controller
// does is sent to it by name; both are asked whether they answer before each use.
#include <functional>
#include <mutex>
#include <vector>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "file-store/DocumentStore/TQSDocumentStoreFilter.h"
#include "foundation/Bindings/TQBinding.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSCache.h"
#include "platform/Foundation/NSFilePresenter.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "platform/MessageUI/MFMailComposeViewController.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIPopoverController.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UIToolbar.h"
#include "ui-library/iPad/YJIDocumentPickerDragSession.h"
#include "ui-library/iPad/YJIDocumentPickerScrollView.h"
#include "ui-library/iPad/YJIDocumentRenameViewController.h"
#include "ui-library/iPad/YJIReplaceDocumentAlert.h"
#include "ui-toolkit/ViewControllers/YJIViewController.h"


// The sort menu's size.
inline constexpr CGSize YJIDocumentPickerFilterViewContentSize{320, 110};

class YJIDocumentPicker : public YJIViewController,
                          public YJIDocumentPickerScrollViewDelegate,
                          public UITableViewDataSource,
                          public UITableViewDelegate,
                          public NSFilePresenter,
                          public YJIReplaceDocumentAlertDelegate,
                          public MFMailComposeViewControllerDelegate {
    VORN_DECLARE_CLASS(YJIDocumentPicker)
public:
    using Action = std::function<void()>;

    YJIDocumentPicker();
    ~YJIDocumentPicker() override;

    // The application's hooks, asked by name (documentPicker:openTappedFileItem: and the rest);
    // not owned.
    NSObject* delegate() const { return _delegate; }
    void setDelegate(NSObject* delegate) { _delegate = delegate; }

    TQSDocumentStore* documentStore() const { return _documentStore.get(); }
    void setDocumentStore(TQSDocumentStore* store);
    TQSDocumentStoreFilter* documentStoreFilter() const { return _documentStoreFilter.get(); }

    YJIDocumentPickerScrollView* mainScrollView();
    YJIDocumentPickerScrollView* groupScrollView();
    UIToolbar* toolbar();
    // The group grid while it is in a window, else the main grid.
    YJIDocumentPickerScrollView* activeScrollView();

    NSSet* topItems() const { return _topItems.get(); }
    void setTopItems(NSSet* items);
    NSSet* openGroupItems() const { return _openGroupItems.get(); }
    void setOpenGroupItems(NSSet* items);

    Ref<NSSet> selectedFileItems();
    NSUInteger selectedFileItemCount();
    TQSDocumentStoreFileItem* singleSelectedFileItem();
    UIViewController* mainViewController() const { return parentViewController(); }
    bool canPerformActions();

    void rescanDocuments();
    void rescanDocumentsScrollingToURL(NSURL* url);
    void rescanDocumentsScrollingToURL_animated_completionHandler(NSURL* url, bool animated, Action completionHandler);
    void clearSelection(bool shouldEndEditing);
    void scrollToTopAnimated(bool animated);
    void scrollItemToVisible_animated(TQSDocumentStoreItem* item, bool animated);
    void scrollItemsToVisible_animated(NSArray* items, bool animated);
    void addAfterDocumentStoreInitializationAction(Action action);

    // Sort and toolbar.
    static TQPreference* sortPreference();
    // The preference's value as a grid sort; anything but by-name reads as by date.
    static NSInteger preferredItemSort();
    void updateSort();
    Ref<NSString> mainToolbarTitle();
    void updateTitle();
    void filterAction(NSObject* sender);
    UIPopoverController* sortPopover() const { return _sortPopover.get(); }
    UIButton* titleButton() const { return _titleButton.get(); }
    UIBarButtonItem* exportItem() const { return _exportItem.get(); }
    UIBarButtonItem* duplicateItem() const { return _duplicateItem.get(); }
    UIBarButtonItem* deleteItem() const { return _deleteItem.get(); }
    void _updateToolbarItemsAnimated(bool animated);
    void _updateToolbarItemsEnabledness();
    // Sets the items on the picker and, unless a rename owns it, on the toolbar.
    void setPickerToolbarItems_animated(NSArray* items, bool animated);

    void setEditing_animated(bool editing, bool animated) override;

    void _beginIgnoringDocumentsDirectoryUpdates();
    void _endIgnoringDocumentsDirectoryUpdates();
    NSUInteger ignoreCounter() const { return _ignoreCounter; }
    void _performDelayedItemPropagationWithCompletionHandler(Action completionHandler);
    void _propagateItems_toScrollView_withCompletionHandler(NSSet* items, YJIDocumentPickerScrollView* scrollView,
                                                            Action completionHandler);
    TQSDocumentStoreItem* _preferredVisibleItemFromSet(NSSet* items);
    void _applicationWillOpenDocument();
    void _openGroup_andEditTitle(TQSDocumentStoreGroupItem* group, bool editTitle);

    UIToolbar* toolbarForMainViewController();
    bool isEditingViewController() const { return false; }

    YJIDocumentPickerDragSession* dragSession() const { return _dragSession.get(); }
    void dragSessionTerminated();
    YJIDocumentRenameViewController* renameController() const { return _renameController.get(); }
    void _didPerformRenameToFileURL(NSURL* url);
    void _didStopRenamingFileItem();

    // Commands that change the set of documents. Each keeps touches away while the store works.
    void newDocument(NSObject* sender);
    void duplicateDocument(NSObject* sender);
    void deleteDocument(NSObject* sender);
    static Ref<NSString> deleteDocumentTitle(NSUInteger count);
    void addDocumentFromURL(NSURL* url);
    void replaceDocumentAlert_didDismissWithButtonIndex_documentURL(YJIReplaceDocumentAlert* alert, NSInteger buttonIndex,
                                                                    NSURL* documentURL) override;
    YJIReplaceDocumentAlert* replaceDocumentAlert() const { return _replaceDocumentAlert.get(); }
    void addSampleDocumentFromURL(NSURL* url);
    void exportedDocumentToURL(NSURL* url);
    void moveToCloud(NSObject* sender);
    void moveOutOfCloud(NSObject* sender);
    // Called once for each successful duplicate, for subclasses.
    virtual void _didDuplicateFileItem_toFileItem(TQSDocumentStoreFileItem* source, TQSDocumentStoreFileItem* duplicate);
    void _duplicateFileItemsWithoutConfirmation(NSArray* fileItems);
    void _deleteWithoutConfirmation(NSSet* fileItems);
    // Shared by the commands and the export menu: a document that cannot leave as it is gets
    // conflict resolution or the not-downloaded alert, and the answer is false.
    bool _checkFileItemIsExportable(TQSDocumentStoreFileItem* item);
    void _finishCloudMoveOfFileItem_toCloud_error(TQSDocumentStoreFileItem* failed, bool toCloud, NSError* error);
    void _revealAndActivateNewDocumentFileItem_completionHandler(TQSDocumentStoreFileItem* item, Action completionHandler);

    // Export and sharing. An export type is a type identifier, or the null object for the
    // document's own file unchanged.
    Ref<NSArray> availableExportTypesForFileItem_withSyncType_exportOptionsType(TQSDocumentStoreFileItem* item,
                                                                                NSUInteger syncType,
                                                                                NSUInteger exportOptionsType);
    Ref<NSArray> availableImageExportTypesForFileItem(TQSDocumentStoreFileItem* item);
    static bool isExportThreadSafe() { return true; }
    // The handler answers "callWithFileWrapper:error:" (YJIExportFileWrapperCompletionHandler); it
    // is called once, on a background queue for the document's own file, else on this thread.
    void exportFileWrapperOfType_forFileItem_withCompletionHandler(NSObject* type, TQSDocumentStoreFileItem* item,
                                                                   NSObject* handler);
    Ref<UIImage> iconForUTI(NSString* type);
    Ref<UIImage> exportIconForUTI(NSString* type);
    Ref<NSString> exportLabelForUTI(NSString* type);
    Ref<NSString> printTitle();
    void export_(NSObject* sender);
    void emailDocument(NSObject* sender);
    void emailDocumentChoice(NSObject* sender);
    void emailExportType(NSObject* type);
    void sendEmailWithFileWrapper_forExportType(NSFileWrapper* wrapper, NSObject* type);
    void exportDocument(NSObject* sender);
    void sendToApp(NSObject* sender);
    void copyAsImage(NSObject* sender);
    void sendToCameraRoll(NSObject* sender);
    void printDocument(NSObject* sender);
    bool _canUseOpenInWithExportType(NSString* type);
    bool _canUseOpenInWithFileItem(TQSDocumentStoreFileItem* item);
    void _sendEmailWithSubject_messageBody_isHTML_attachmentName_data_fileType(NSString* subject, NSString* body, bool isHTML,
                                                                                NSString* attachmentName, NSData* data,
                                                                                NSString* fileType);
    void mailComposeController_didFinishWithResult_error(MFMailComposeViewController* controller,
                                                         MFMailComposeResult result, NSError* error) override;
    NSDictionary* openInMapCache() const { return _openInMapCache.get(); }

    // The view controller's life.
    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void willMoveToParentViewController(UIViewController* parent) override;
    void willRotateToInterfaceOrientation_duration(UIInterfaceOrientation orientation, NSTimeInterval duration) override;
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation) override;

    // The grids' delegate.
    void documentPickerScrollView_itemViewTapped_inArea(YJIDocumentPickerScrollView* scrollView,
                                                        YJIDocumentPickerItemView* itemView, NSInteger area) override;
    void documentPickerScrollView_dragWithRecognizer(YJIDocumentPickerScrollView* scrollView,
                                                     YJIDragGestureRecognizer* recognizer) override;

    // The sort menu's table.
    NSInteger numberOfSectionsInTableView(UITableView* tableView) override;
    NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) override;
    Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;
    void tableView_willDisplayCell_forRowAtIndexPath(UITableView* tableView, UITableViewCell* cell,
                                                     NSIndexPath* indexPath) override;
    void tableView_didSelectRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) override;

    // The documents folder's presenter, on the presenter queue.
    Ref<NSURL> presentedItemURL() override;
    NSOperationQueue* presentedItemOperationQueue() override { return _filePresenterQueue.get(); }
    void presentedItemDidChange() override;
    void accommodatePresentedItemDeletionWithCompletionHandler(CompletionHandler handler) override;

private:
    bool isLandscape();
    bool delegateAnswers(SEL selector) const;
    void _requestFilePresenterRescan();
    void _flushAfterInitializationActions();
    void _applicationDidEnterBackground();
    void stopFollowingStore();
    bool isRenaming() const { return _renameController != nullptr; }
    Ref<NSArray> normalToolbarItems();
    Ref<NSArray> editingToolbarItems();
    Ref<NSString> selectionLabelText();
    void _startRenamingFileItem(TQSDocumentStoreFileItem* item);
    void dismissSortPopover();
    void _moveSelectionToCloud(bool toCloud);
    void _addDocumentFromURL_toScope_option(NSURL* url, TQSDocumentStoreScope* scope, NSInteger option);
    void _finishAddingFileItem_error(TQSDocumentStoreFileItem* item, NSError* error);
    Ref<UIImage> _iconForUTI_size_cache(NSString* type, CGFloat size, NSCache* cache);
    Ref<NSData> _delegateDataForFileItem(SEL selector, TQSDocumentStoreFileItem* item, Ref<NSError>* outError);

    NSObject* _delegate = nullptr;
    Ref<TQSDocumentStore> _documentStore;
    Ref<TQSDocumentStoreFilter> _documentStoreFilter;
    bool _observingUbiquity = false;
    Ref<YJIDocumentPickerScrollView> _mainScrollView;
    Ref<YJIDocumentPickerScrollView> _groupScrollView;
    Ref<UIToolbar> _toolbar;
    Ref<NSSet> _topItems;
    Ref<NSSet> _openGroupItems;
    Ref<TQSetBinding> _topItemsBinding;
    Ref<TQSetBinding> _openGroupBinding;
    NSUInteger _ignoreCounter = 0;
    Ref<NSOperationQueue> _filePresenterQueue;
    // The store's documents folder, read by file coordination on other threads.
    std::mutex _presentedURLLock;
    Ref<NSURL> _presentedURL;
    bool _registeredAsFilePresenter = false;
    bool _rescanRunning = false;
    bool _changeDuringRescan = false;
    std::vector<Action> _afterInitializationActions;
    Ref<YJIDocumentPickerDragSession> _dragSession;
    Ref<YJIDocumentRenameViewController> _renameController;
    Ref<UIPopoverController> _sortPopover;
    Ref<UIBarButtonItem> _exportItem;
    Ref<UIBarButtonItem> _duplicateItem;
    Ref<UIBarButtonItem> _deleteItem;
    Ref<UIButton> _titleButton;
    Ref<UIBarButtonItem> _titleItem;
    bool _landscapeWhenLastShown = false;
    Ref<YJIReplaceDocumentAlert> _replaceDocumentAlert;
    Ref<NSMutableDictionary> _openInMapCache;
};

class YJIActionSheet;

// What the delegate's "documentPicker:addExportActions:" is given to put its own buttons at the
// end of the export menu.
class YJIDocumentPickerExportActions : public NSObject {
    VORN_DECLARE_CLASS(YJIDocumentPickerExportActions)
public:
    explicit YJIDocumentPickerExportActions(YJIActionSheet* sheet);
    ~YJIDocumentPickerExportActions() override;
    void addActionWithTitle(NSString* title, std::function<void()> action);

private:
    Ref<YJIActionSheet> _sheet;
};

// The export types' delegate operations that give data ("documentPicker:PDFDataForFileItem:error:"
// and the others ending in "error:") take the error as a pointer to a Ref<NSError>, which may be
// null; this sets it.
inline void YJIDocumentPickerSetError(const void* outError, NSError* error) {
    if (outError)
        *static_cast<Ref<NSError>*>(const_cast<void*>(outError)) = error;
}
