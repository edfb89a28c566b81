#pragma once
// The application delegate of applications that keep one document open at a time and show the
// document picker otherwise. It owns the document store, the picker's store, the open document,
// the preview generator and the main view controller from launch until the process ends.
//
// Launch: the launch screen, the store over the user's documents, the sample documents copied
// once ("Welcome" newest), then the launch URL, the welcome document or the stored launch action.
// Opening zooms from the picker tile into the document's screen (or cross-dissolves), closing
// zooms back; the document's name sits in the toolbar and renames the file when edited. Long
// operations ignore interaction from their start until their result shows, on every path.
//
// The frame never makes the window, the main view controller or the picker: an application sets
// all three before application:didFinishLaunchingWithOptions: runs. A subclass supplies the
// document classes, the view the zoom grows from, and the inspector. Main thread only.
#include <functional>

#include "file-store/DocumentStore/TQSDocumentStore.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UITextField.h"
#include "platform/UIKit/UIWindow.h"
#include "ui-library/iPad/YJIAppController.h"
#include "ui-library/iPad/YJIDocument.h"
#include "ui-library/iPad/YJIDocumentConflictResolutionViewController.h"
#include "ui-library/iPad/YJIDocumentPreviewGenerator.h"
#include "ui-library/iPad/YJIDocumentStoreSetupViewController.h"
#include "ui-toolkit/Undo/YJIUndoBarButtonItem.h"
#include "ui-toolkit/Undo/YJIUndoBarButtonItemTarget.h"
#include "ui-toolkit/Views/YJIShieldView.h"

class NSNotification;
class TQSDocumentStoreFileItem;
class UIGestureRecognizer;
class YJIActivityIndicator;
class YJIDocumentClass;
class YJIDocumentPicker;
class YJIDocumentPickerFileItemView;
class YJIMainViewController;

// The user's answer to the cloud question, as the launch and foreground steps apply it.
struct YJIUbiquityCopyBehavior {
    bool recordsChoice = false;
    bool useICloud = false;
    bool migratesDocuments = false;
};

// How a document's screen comes and goes: a zoom between its tile and the screen, or a
// cross-dissolve of 0.25 seconds. Any other value behaves as the cross-dissolve.
enum YJIDocumentAnimationType : NSInteger {
    YJIDocumentAnimationTypeZoom = 0,
    YJIDocumentAnimationTypeCrossDissolve = 1,
};

inline constexpr NSString* YJISampleDocumentsCopiedDefaultKey = NS("SampleDocumentsHaveBeenCopiedToUserDocuments");
inline constexpr NSString* YJINextLaunchActionDefaultKey = NS("YJINextLaunchAction");

class YJISingleDocumentAppController : public YJIAppController,
                                       public YJIDocumentPreviewGeneratorDelegate,
                                       public UITextFieldDelegate,
                                       public YJIUndoBarButtonItemTarget,
                                       public YJIDocumentConflictResolutionViewControllerDelegate {
    VORN_DECLARE_CLASS(YJISingleDocumentAppController)
public:
    using Handler = std::function<void()>;
    // Told whether the document was closed: false when its last save failed and it stays open.
    using CloseHandler = std::function<void(bool closed)>;
    using CopyBehaviorHandler = std::function<void(YJIUbiquityCopyBehavior)>;
    using SamplesHandler = std::function<void(NSDictionary* copiedURLByBaseName)>;
    static constexpr NSTimeInterval CrossDissolveDuration = 0.25;

    YJISingleDocumentAppController();
    ~YJISingleDocumentAppController() override;

    // Set by the application before launch.
    UIWindow* window() const { return _window.get(); }
    void setWindow(UIWindow* window) { _window = window; }
    YJIMainViewController* mainViewController() const { return _mainViewController.get(); }
    void setMainViewController(YJIMainViewController* controller);
    YJIDocumentPicker* documentPicker() const { return _documentPicker.get(); }
    void setDocumentPicker(YJIDocumentPicker* picker);
    UIViewController* topViewController() override;

    YJIDocument* document() const { return _document.get(); }
    TQSDocumentStore* documentStore() const { return _documentStore.get(); }
    YJIDocumentPreviewGenerator* previewGenerator() const { return _previewGenerator.get(); }
    bool didFinishLaunching() const { return _didFinishLaunching; }
    UILabel* documentTitleLabel() const { return _documentTitleLabel.get(); }
    UITextField* documentTitleTextField() const { return _documentTitleTextField.get(); }
    UIBarButtonItem* documentTitleToolbarItem() const { return _documentTitleToolbarItem.get(); }
    YJIShieldView* shieldView() const { return _shieldView.get(); }

    // The subclass contract: these stop the program unless a subclass answers them.
    virtual YJIDocumentClass* documentClassForURL(NSURL* url);
    // The view of the open document's screen that the zoom grows from and shrinks into.
    virtual UIView* pickerAnimationViewForTarget(NSObject* target);
    virtual Ref<NSArray> toolbarItemsForDocument(YJIDocument* document);
    virtual void showInspectorFromBarButtonItem(UIBarButtonItem* item);

    // What a subclass may change.
    virtual void mainThreadFinishedLoadingDocument(YJIDocument*) {}
    virtual bool shouldOpenWelcomeDocumentOnFirstLaunch() { return true; }
    virtual NSInteger defaultBarButtonBackgroundType() { return 4; }
    virtual CGFloat titleTextFieldWidthForOrientation(UIInterfaceOrientation orientation);
    virtual Ref<NSURL> sampleDocumentsDirectoryURL();
    virtual Ref<NSString> sampleDocumentsDirectoryTitle();
    virtual Ref<NSString> stringTableNameForSampleDocuments() { return NS("SampleNames"); }
    virtual Ref<NSString> localizedNameForSampleDocumentNamed(NSString* name);
    virtual Ref<NSURL> URLForSampleDocumentNamed_ofType(NSString* name, NSString* fileType);
    // ["open", absolute URL string] or null; setting it writes the defaults to disk at once.
    Ref<NSArray> launchAction();
    void setLaunchAction(NSArray* action);

    // The platform delegate.
    bool application_didFinishLaunchingWithOptions(UIApplication* application, NSDictionary* options) override;
    bool application_openURL_sourceApplication_annotation(UIApplication* application, NSURL* url, NSString* source,
                                                          NSObject* annotation) override;
    void applicationWillEnterForeground(UIApplication* application) override;
    void applicationDidEnterBackground(UIApplication* application) override;
    void applicationWillTerminate(UIApplication* application) override;

    // Launch steps.
    CGRect _documentTitleFrame();
    void _delayedFinishLaunchingAllowCopyingSampleDocuments_openingDocumentWithURL_orOpeningWelcomeDocumentWithURL_completionHandler(
        bool allowCopying, NSURL* documentURL, NSURL* welcomeURL, Handler completionHandler);
    void _fadeInDocumentPickerScrollingToFileItem(TQSDocumentStoreFileItem* item);
    void _setLaunchActionFromCurrentState();
    void _finishedEnteringForeground();
    void copySampleDocumentsToUserDocumentsWithCompletionHandler(SamplesHandler handler);
    void copySampleDocumentsFromDirectoryURL_toScope_stringTableName_completionHandler(NSURL* directoryURL,
                                                                                     TQSDocumentStoreScope* scope,
                                                                                     NSString* stringTableName,
                                                                                     SamplesHandler handler);

    // The cloud question, asked by the set-up sheet: the handler hears the answer once the sheet
    // has closed (the empty answer when the user backs out of turning the cloud off). Applying an
    // answer that records a choice and moves documents migrates them, the application ignoring
    // interaction and the store deferring its scans until the migration reports.
    virtual void _promptForUbiquityAccessWithCompletionHandler(CopyBehaviorHandler handler);
    virtual void _handleUbiquityAccessChangeWithCopyBehavior_withCompletionHandler(YJIUbiquityCopyBehavior behavior,
                                                                                  Handler handler);
    // The application menu's "Set Up iCloud": asks, then applies the answer.
    void _setupCloud(NSObject* sender);
    YJIDocumentStoreSetupViewController* documentStoreSetupController() const { return _documentStoreSetupController.get(); }

    // The document store's delegate.
    void createNewDocumentAtURL_completionHandler(NSURL* url, CreationHandler handler) override;
    void documentStore_fileItem_didGainVersion(TQSDocumentStore* store, TQSDocumentStoreFileItem* item,
                                               NSFileVersion* version) override;
    void documentStore_fileWithURL_andDate_didMoveToURL(TQSDocumentStore* store, NSURL* url, NSDate* date,
                                                        NSURL* newURL) override;
    void documentStore_fileWithURL_andDate_didCopyToURL_andDate(TQSDocumentStore* store, NSURL* url, NSDate* date,
                                                                NSURL* copyURL, NSDate* copyDate) override;
    TQSDocumentStoreFileItem* documentStore_preferredFileItemForNextAutomaticDownload(TQSDocumentStore* store,
                                                                                      NSSet* items) override;

    // The preview generator's delegate.
    bool previewGenerator_isFileItemCurrentlyOpen(YJIDocumentPreviewGenerator* generator,
                                                  TQSDocumentStoreFileItem* item) override;
    bool previewGeneratorHasOpenDocument(YJIDocumentPreviewGenerator* generator) override;
    void previewGenerator_performDelayedOpenOfFileItem(YJIDocumentPreviewGenerator* generator,
                                                       TQSDocumentStoreFileItem* item) override;
    TQSDocumentStoreFileItem* previewGenerator_preferredFileItemForNextPreviewUpdate(YJIDocumentPreviewGenerator* generator,
                                                                                    NSSet* items) override;
    YJIDocumentClass* previewGenerator_documentClassForFileURL(YJIDocumentPreviewGenerator* generator, NSURL* url) override;

    // Opening and closing.
    void _openDocument_animation_showActivityIndicator(TQSDocumentStoreFileItem* item, NSInteger animation,
                                                       bool showActivityIndicator);
    void _mainThread_finishedLoadingDocument_animation_activityIndicator_completionHandler(YJIDocument* document,
                                                                                          NSInteger animation,
                                                                                          YJIActivityIndicator* indicator,
                                                                                          Handler completionHandler);
    void closeDocument(NSObject* sender);
    void closeDocumentWithAnimationType_completionHandler(NSInteger animation, CloseHandler completionHandler);
    void makeNewDocument(NSObject* sender);
    void documentPicker_openTappedFileItem(YJIDocumentPicker* picker, TQSDocumentStoreFileItem* item);
    void documentPicker_openCreatedFileItem(YJIDocumentPicker* picker, TQSDocumentStoreFileItem* item);
    void _setDocument(YJIDocument* document);

    // The document's toolbar.
    UIBarButtonItem* closeDocumentBarButtonItem();
    YJIUndoBarButtonItem* undoBarButtonItem();
    UIBarButtonItem* infoBarButtonItem();
    void _showInspector(NSObject* sender);
    void undo(NSObject* sender) override;
    void redo(NSObject* sender) override;
    bool canPerformAction_withSender(SEL action, NSObject* sender) override;

    // The title and renaming.
    bool textFieldShouldBeginEditing(UITextField* field) override;
    bool textFieldShouldEndEditing(UITextField* field) override;
    void textFieldDidEndEditing(UITextField* field) override;
    bool textField_shouldChangeCharactersInRange_replacementString(UITextField* field, NSRange range,
                                                                   NSString* replacement) override;
    bool textFieldShouldReturn(UITextField* field) override;
    void _handleTitleDoubleTapGesture(UIGestureRecognizer* recognizer);
    void _toggleTitleToolbarCustomView();
    void _shieldViewTapped(UIGestureRecognizer* recognizer);
    void _removeShieldView();
    void documentDidDisableEnditing(YJIDocument* document);
    void updateTitleBarButtonItemSizeUsingInterfaceOrientation(UIInterfaceOrientation orientation);
    void observeValueForKeyPath_ofObject_change_context(NSString* keyPath, NSObject* object, NSDictionary* change,
                                                        void* context) override;

    // Conflicts.
    void _documentStateChanged(NSNotification* notification);
    void _closeDocumentAndStartConflictResolutionWithCompletionHandler(CloseHandler completionHandler);
    void _startConflictResolution(TQSDocumentStoreFileItem* item);
    void _stopConflictResolutionWithCompletion(Handler completion);
    YJIDocumentConflictResolutionViewController* conflictResolutionViewController() const {
        return _conflictResolutionViewController.get();
    }
    Ref<NSString> conflictResolutionPromptForFileItem(TQSDocumentStoreFileItem* item) override;
    void conflictResolutionCancelled(YJIDocumentConflictResolutionViewController* controller) override;
    void conflictResolutionFinished(YJIDocumentConflictResolutionViewController* controller) override;

private:
    void makeTitleViews();
    void createNewDocumentOnMainThread(NSURL* url, const CreationHandler& handler);
    void _launchStepWithCopyBehavior(YJIUbiquityCopyBehavior behavior, NSURL* launchURL);
    void followLaunchAction();
    void _fileItemNeedsPreviewUpdateNotification(NSNotification* notification);
    void _itemViewPreviewsDidLoad(NSNotification* notification);
    void openHandedOverURL(NSURL* url);
    void openStep(TQSDocumentStoreFileItem* item, NSInteger animation, YJIActivityIndicator* indicator,
                  YJIDocumentPickerFileItemView* tile, const Handler& failureAction);
    void transitionWithCrossDissolve(UIViewController* controller, Handler completion);
    void finishClose(YJIDocument* document, NSInteger animation, YJIActivityIndicator* indicator,
                     const CloseHandler& completionHandler);
    void finishRenaming(TQSDocumentStoreFileItem* item, NSURL* oldURL, NSString* newName, NSString* fileType,
                        NSError* error);
    void beginIgnoringInteraction();
    void endIgnoringInteraction();

    Ref<UIWindow> _window;
    Ref<YJIMainViewController> _mainViewController;
    Ref<YJIDocumentPicker> _documentPicker;
    Ref<UILabel> _documentTitleLabel;
    Ref<UITextField> _documentTitleTextField;
    Ref<UIBarButtonItem> _documentTitleToolbarItem;
    bool _hasAttemptedRename = false;
    Ref<UIBarButtonItem> _closeDocumentBarButtonItem;
    Ref<YJIUndoBarButtonItem> _undoBarButtonItem;
    Ref<UIBarButtonItem> _infoBarButtonItem;
    Ref<YJIDocument> _document;
    Ref<YJIShieldView> _shieldView;
    bool _wasInBackground = false;
    bool _didFinishLaunching = false;
    Ref<TQSDocumentStore> _documentStore;
    Ref<YJIDocumentPreviewGenerator> _previewGenerator;
    Ref<YJIDocumentConflictResolutionViewController> _conflictResolutionViewController;
    bool _aboutToStartConflictResolution = false;
    Ref<YJIDocumentStoreSetupViewController> _documentStoreSetupController;
};
