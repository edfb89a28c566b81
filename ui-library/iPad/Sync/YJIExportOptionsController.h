#pragma once
// Before a document leaves the application the user picks its format here: one large button per
// format the document picker offers. Then the file goes to the remote list (a server export), to
// a mail, or to the open-in menu of other applications. A server export checks the connection
// first and offers sign-out.
#include "ui-library/iPad/Sync/YJITrustUpdateObserver.h"
#include "platform/Foundation/NSFileWrapper.h"
#include "platform/UIKit/UIDocumentInteractionController.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UIViewController.h"
#include "ui-library/iPad/Sync/YJIExportOptionsView.h"

enum YJIExportType : NSUInteger {
    YJIExportTypeServer = 1,
    YJIExportTypeEmail = 2,
    YJIExportTypeOpenIn = 3,
};

// What the picker answers an export of a file wrapper with: the wrapper, or the error.
class YJIExportFileWrapperCompletionHandler : public NSObject {
    VORN_DECLARE_CLASS(YJIExportFileWrapperCompletionHandler)
public:
    using Handler = std::function<void(NSFileWrapper*, NSError*)>;
    explicit YJIExportFileWrapperCompletionHandler(Handler handler) : _handler(std::move(handler)) {}
    void callWithFileWrapper_error(NSFileWrapper* wrapper, NSError* error) const {
        if (_handler)
            _handler(wrapper, error);
    }

private:
    Handler _handler;
};

class YJIExportOptionsController : public UIViewController, public UIDocumentInteractionControllerDelegate {
    VORN_DECLARE_CLASS(YJIExportOptionsController)
public:
    explicit YJIExportOptionsController(NSUInteger exportType);
    ~YJIExportOptionsController() override;

    NSUInteger exportType() const { return _exportType; }
    NSUInteger syncType() const { return _syncType; }
    void setSyncType(NSUInteger type) { _syncType = type; }
    YJIExportOptionsView* exportView() const { return _exportView; }
    UILabel* exportDescriptionLabel() const { return _exportDescriptionLabel; }
    UILabel* exportDestinationLabel() const { return _exportDestinationLabel; }
    UIDocumentInteractionController* documentInteractionController() const { return _documentInteractionController; }
    // The format of each button, by tag: a type identifier, or the null object for the document's
    // own format.
    NSArray* exportFileTypes() const { return _exportFileTypes; }
    bool isInterfaceDisabled() const { return _fileConversionOverlayView != nullptr; }

    void cancel(NSObject* sender);
    void signOut(NSObject* sender);
    // Hands a prepared file to the remote list in export mode.
    void exportFileWrapper(NSFileWrapper* wrapper);

    void _performActionForExportOptionButton(UIButton* button);
    void _beginBackgroundExportDocumentOfType(NSObject* type);
    void _foreground_exportDocumentOfType(NSObject* type);
    void _foreground_exportFileWrapper(NSFileWrapper* wrapper);
    void _foreground_emailExportOfType(NSObject* type);
    void _foreground_finishBackgroundEmailExportWithExportType_fileWrapper(NSObject* type, NSFileWrapper* wrapper);
    void _foreground_disableInterfaceForExportConversion();
    void _foreground_enableInterfaceAfterExportConversion();
    void _setInterfaceDisabledWhileExporting(bool disabled);
    void _checkConnection();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void documentInteractionController_willBeginSendingToApplication(UIDocumentInteractionController* controller,
                                                                     NSString* application) override;

private:
    // Asks the picker for the selected file item in the format; the answer comes on the main queue.
    void requestFileWrapperOfType(NSObject* type, std::function<void(NSFileWrapper*, NSError*)> answer);

    Ref<YJIExportOptionsView> _exportView;
    Ref<UILabel> _exportDescriptionLabel;
    Ref<UILabel> _exportDestinationLabel;
    NSUInteger _syncType = 0;
    NSUInteger _exportType;
    Ref<NSMutableArray> _exportFileTypes;
    Ref<UIView> _fileConversionOverlayView;
    Ref<UIDocumentInteractionController> _documentInteractionController;
    CGRect _rectForExportOptionButtonChosen = CGRectZero;
    YJITrustUpdateObserver _trustUpdates{this, [this] { _checkConnection(); }};
};
