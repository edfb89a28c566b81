#pragma once
// The base application delegate of the document app frame; an application makes its delegate a
// subclass (YJISingleDocumentAppController for one open document at a time). Exactly one exists,
// reached through controller(). Beyond the popovers and action sheets of YJIAppControllerBase it
// presents errors and alerts, offers the application menu ("Help and Settings"), feedback mail,
// online help, release notes and the About panel, confirms special URLs before running them,
// reads the document types the application edits or views from the bundle's information, and
// gives the document store its default answers. Main thread only.
#include <functional>
#include <mutex>

#include "file-store/DocumentStore/TQSDocumentStoreDelegate.h"
#include "platform/MessageUI/MFMailComposeViewController.h"
#include "platform/UIKit/UIApplication.h"
#include "ui-toolkit/PopoverMenu/YJIMenuController.h"
#include "ui-toolkit/Alerts/YJISpecialURLActionSheet.h"
#include "ui-toolkit/Popovers/YJIAppControllerBase.h"

class YJISyncMenuController;

class YJIAppController : public YJIAppControllerBase,
                         public UIApplicationDelegate,
                         public MFMailComposeViewControllerDelegate,
                         public TQSDocumentStoreDelegate,
                         public YJIMenuControllerDelegate {
    VORN_DECLARE_CLASS(YJIAppController)
public:
    YJIAppController();
    ~YJIAppController() override;

    // Once per process, from the first controller made: known bundles registered, preferences
    // ready, the view-controller extensions installed.
    static void initialize();
    static YJIAppController* controller();
    // Whether the scheme is exactly one of the bundle's CFBundleURLSchemes.
    static bool canHandleURLScheme(NSString* scheme);

    // Errors reach the user after the current event, never for a user-cancelled chain.
    static void presentError(NSError* error);
    static void presentError_file_line(NSError* error, const char* file, int line);
    static void presentAlert_file_line(NSError* error, const char* file, int line);
    static void presentError_file_line_cancelButtonTitle(NSError* error, const char* file, int line,
                                                         NSString* cancelButtonTitle);

    // Platform delegate; subclasses extend these and pass them on.
    void applicationWillTerminate(UIApplication* application) override;
    void applicationDidEnterBackground(UIApplication* application) override;
    void applicationDidReceiveMemoryWarning(UIApplication* application) override;
    void mailComposeController_didFinishWithResult_error(MFMailComposeViewController* controller,
                                                         MFMailComposeResult result, NSError* error) override;

    // Screens.
    // Follows the modally presented controllers from topViewController to the last.
    UIViewController* activeController();
    UIBarButtonItem* appMenuBarItem();
    YJIMenuController* appMenuController();
    void showAppMenu(NSObject* sender);
    // The import menu, made on first use, from the bar button item that sends this.
    void showSyncMenu(NSObject* sender);
    // The list of sample documents to restore, in a form sheet.
    void restoreSampleDocuments(NSObject* sender);
    // Deletes every import and export credential in the keychain.
    void resetKeychain();
    virtual Ref<NSString> feedbackMenuTitle();
    Ref<NSString> aboutMenuTitle();
    void sendFeedback(NSObject* sender);
    void showOnlineHelp(NSObject* sender);
    void showReleaseNotes(NSObject* sender);
    void showAboutPanel(NSObject* sender);
    void runTests(NSObject* sender);
    // "<name> <short version> (v<build>)".
    static Ref<NSString> fullReleaseString();
    void showWebViewWithURL_title(NSURL* url, NSString* title);
    void showWebViewWithPath_title(NSString* path, NSString* title);

    // Special URLs: the bundle's own schemes, with a "/change-preference" or "/debug" path.
    bool isSpecialURL(NSURL* url);
    // A confirmation sheet in the active controller's view; false only when there is no view.
    bool handleSpecialURL(NSURL* url);
    // What an accepted "/debug" command runs; this class's reports failure.
    virtual YJISpecialURLHandler debugURLHandler();

    // Document types.
    NSArray* editableFileTypes();
    bool canViewFileTypeWithIdentifier(NSString* fileType);

    // Document store delegate defaults.
    Class* documentStore_fileItemClassForURL(TQSDocumentStore* store, NSURL* fileURL) override;
    Ref<NSString> documentStoreBaseNameForNewFiles(TQSDocumentStore* store) override;
    Ref<NSArray> documentStoreEditableDocumentTypes(TQSDocumentStore* store) override;
    // Abstract: a subclass writes the new document.
    void createNewDocumentAtURL_completionHandler(NSURL* url, CreationHandler handler) override;
    bool documentStore_canViewFileTypeWithIdentifier(TQSDocumentStore* store, NSString* fileType) override;

    // Menu delegate: the application menu's rows.
    Ref<NSArray> menuControllerOptions(YJIMenuController* controller) override;

    static bool logsPerformanceMetrics();

private:
    NSDictionary* roleByFileType();
    // "YJIHelpBookName" through the "InfoPlist" table.
    Ref<NSString> helpBookTitle();

    Ref<UIBarButtonItem> _appMenuBarItem;
    Ref<YJIMenuController> _appMenuController;
    Ref<YJISyncMenuController> _syncMenuController;
    std::once_flag _roleByFileTypeOnce;
    Ref<NSDictionary> _roleByFileType;
    Ref<NSArray> _editableFileTypes;
};

// Presents an error with the caller's source position.
#define YJIPresentError(error) YJIAppController::presentError_file_line((error), __FILE__, __LINE__)
#define YJIPresentAlert(error) YJIAppController::presentAlert_file_line((error), __FILE__, __LINE__)
