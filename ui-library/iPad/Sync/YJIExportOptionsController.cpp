/*
 * Offers the formats in which the selected document can be exported and takes the chosen one to a
 * server, to mail or to another application. viewDidLoad() asks the document picker for the
 * formats and keeps them in the order of their buttons, so a button's tag finds its format. A tap
 * locks the interface and has the picker convert the document to a file wrapper. The answer then
 * goes to the server's list, to a mail message or to an Open In menu, and a failure is presented
 * and the interface unlocked.
 */
#include "ui-library/iPad/Sync/YJIExportOptionsController.h"

#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "file-store/TQSFileManager.h"
#include "file-store/Zip/YJZipArchive.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/TQNull.h"
#include "foundation/FileTypes/TQUTI.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSNull.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/UIKit/UIActivityIndicatorView.h"
#include "platform/UIKit/UINavigationController.h"
#include "platform/UIKit/UINavigationItem.h"
#include "ui-library/iPad/Sync/YJISyncAppRequests.h"
#include "ui-library/iPad/Sync/YJISyncSheets.h"
#include "ui-library/iPad/Sync/YJISyncTypes.h"
#include "ui-library/iPad/Sync/YJIWebDAVConnection.h"
#include "ui-library/iPad/Sync/YJIWebDAVSetup.h"
#include "ui-library/iPad/Sync/YJIWebDAVSyncListController.h"
#include "ui-toolkit/Buttons/YJIBarButtonItem.h"
#include "ui-toolkit/Overlay/YJIOverlayView.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIExportFileWrapperCompletionHandler, NSObject)
VORN_DEFINE_CLASS(YJIExportOptionsController, UIViewController)

namespace {

constexpr CGFloat SheetWidth = 540;
constexpr CGFloat SheetHeight = 575;

// A null entry in the picker's list stands for the document's own format. The entry is stored and
// handed on as null, not replaced by a type identifier.
bool isOwnFormat(NSObject* type) { return isNull(type); }

NSString* serviceName(NSUInteger syncType) {
    switch (syncType) {
    case YJISyncTypeTarvelSyncServer:
        return NS("Tarvel Sync");
    case YJISyncTypeWebDAV:
        return NS("WebDAV");
    case YJISyncTypeITunes:
        return NS("iTunes");
    case YJISyncTypeIDisk:
        return NS("MobileMe");
    default:
        return NS("");
    }
}

Ref<UIBarButtonItem> barButton(NSString* title, NSObject* target, SEL action) {
    auto item = make<YJIBarButtonItem>();
    item->initWithTitle_style_target_action(title, UIBarButtonItemStyleBordered, target, action);
    return item;
}

// Gives an empty string, not null, when no document is selected, so the label texts can still be
// formatted.
Ref<NSString> selectedItemName() {
    auto* item = cast<TQSDocumentStoreFileItem>(YJISendToDocumentPicker<id>("singleSelectedFileItem").get());
    return item ? item->name() : Ref<NSString>(NS(""));
}

}  // namespace

// The sync type comes separately, through setSyncType(), and has to be set before the view loads:
// viewDidLoad() uses it to ask for the formats and to decide whether Sign Out is offered.
YJIExportOptionsController::YJIExportOptionsController(NSUInteger exportType)
    : UIViewController(NS("YJIExportOptions"), nullptr), _exportType(exportType) {}

// The interaction controller may still be held elsewhere, so it must not go on pointing at a
// screen that is gone.
YJIExportOptionsController::~YJIExportOptionsController() {
    if (_documentInteractionController)
        _documentInteractionController->delegate = nullptr;
}

// The screen's interface: a background image view holding the two labels and the buttons.
void YJIExportOptionsController::loadView() {
    auto view = make<UIImageView>(CGRectMake(0, 0, SheetWidth, SheetHeight));
    // Image views ignore touches by default, and that would also shut out the format buttons
    // inside this one.
    view->setUserInteractionEnabled(true);
    // Margins of 20 points on both sides leave 540 - 40 = 500 points for the labels and the button
    // view.
    _exportDescriptionLabel = make<UILabel>(CGRectMake(20, 20, SheetWidth - 40, 44));
    _exportDescriptionLabel->setNumberOfLines(0);
    _exportDestinationLabel = make<UILabel>(CGRectMake(20, 64, SheetWidth - 40, 24));
    _exportView = make<YJIExportOptionsView>(CGRectMake(20, 100, SheetWidth - 40, 40));
    view->addSubview(_exportDescriptionLabel);
    view->addSubview(_exportDestinationLabel);
    view->addSubview(_exportView);
    setView(view);
}

void YJIExportOptionsController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (auto* background = cast<UIImageView>(view()))
        background->setImage(UIImage::imageNamed(NS("YJIExportPane.png")));
    // Only a server export has an account to leave; iTunes has none, and neither have mail and
    // Open In.
    if (_syncType != YJISyncTypeITunes && _exportType == YJIExportTypeServer)
        navigationItem()->setRightBarButtonItem(barButton(YJILocalizedString(NS("Sign Out")), this, "signOut:"));
    navigationItem()->setLeftBarButtonItem(barButton(YJILocalizedString(NS("Cancel")), this, "cancel:"));
    setTitle(YJILocalizedString(NS("Choose Format")));

    _exportFileTypes = NSMutableArray::array();
    id item = YJISendToDocumentPicker<id>("singleSelectedFileItem");
    auto* fileItem = cast<TQSDocumentStoreFileItem>(item.get());
    Ref<NSArray> formats = cast<NSArray>(YJISendToDocumentPicker<id>(
        "availableExportTypesForFileItem:withSyncType:exportOptionsType:", static_cast<NSObject*>(item.get()), _syncType,
        _exportType));
    // A missing list is treated like an empty one: the screen shows no format buttons.
    for (NSUInteger index = 0; formats && index < formats->count(); ++index) {
        NSObject* format = formats->objectAtIndex(index);
        Ref<NSString> type;
        Ref<NSString> label;
        if (isOwnFormat(format)) {
            KZFinishPortingLater("the document's own format is taken from its extension alone");
            Ref<NSString> extension = fileItem ? pathExtension(fileItem->fileURL()->path()) : Ref<NSString>(NS(""));
            type = TQUTIForFileExtensionIsDirectory(extension, std::nullopt);
            label = cast<NSString>(YJISendToDocumentPicker<id>("exportLabelForUTI:", static_cast<NSObject*>(type.get())));
            // When the picker has no label for the type, the extension serves as one, so a
            // document ending in ".txt" gets a button labelled "txt".
            if (!label)
                label = extension;
        } else {
            type = cast<NSString>(format);
            label = cast<NSString>(YJISendToDocumentPicker<id>("exportLabelForUTI:", static_cast<NSObject*>(type.get())));
        }
        auto* icon = cast<UIImage>(
            YJISendToDocumentPicker<id>("exportIconForUTI:", static_cast<NSObject*>(type.get())).get());
        // The entry is stored as the picker gave it, null included, because the export steps tell
        // the own format by that null. Entry and button are added together and must stay in step:
        // a tag of 1 is later read as the second entry.
        _exportFileTypes->addObject(format);
        _exportView->addChoiceWithImage_label_target_selector(icon, label, this, "_performActionForExportOptionButton:");
    }
    _exportView->setNeedsLayout();
    _exportView->layoutIfNeeded();
}

void YJIExportOptionsController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    Ref<NSString> name = selectedItemName();
    // The texts are set at each appearance, not once on loading, so coming back to this screen
    // shows the current selection and server address.
    switch (_exportType) {
    case YJIExportTypeServer: {
        NSURL* address = YJIWebDAVConnection::sharedConnection()->address();
        // The line stays blank for iTunes, which has no address, and while the connection has
        // none.
        _exportDestinationLabel->setText(
            _syncType == YJISyncTypeITunes || !address
                ? Ref<NSString>(NS(""))
                : NSString::stringWithFormat(YJILocalizedString(NS("Server address: %@")), address->absoluteString()));
        // For a document named Report and a WebDAV export this reads: Export "Report" to WebDAV
        // as:
        _exportDescriptionLabel->setText(NSString::stringWithFormat(YJILocalizedString(NS("Export \"%@\" to %@ as:")),
                                                                    name.get(), serviceName(_syncType)));
        break;
    }
    case YJIExportTypeEmail:
        setTitle(YJILocalizedString(NS("Send via Mail")));
        _exportDestinationLabel->setText(nullptr);
        _exportDescriptionLabel->setText(
            NSString::stringWithFormat(YJILocalizedString(NS("Choose a format for emailing \"%@\":")), name.get()));
        break;
    default:
        _exportDestinationLabel->setText(nullptr);
        _exportDescriptionLabel->setText(
            NSString::stringWithFormat(YJILocalizedString(NS("Send \"%@\" to app as:")), name.get()));
        break;
    }
    // Forgets the button of an earlier visit; the next tap sets the rectangle again.
    _rectForExportOptionButtonChosen = CGRectZero;
    // Observing lasts until viewDidDisappear(), so the two calls have to stay paired.
    _trustUpdates.setObserving(true);
}

void YJIExportOptionsController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // The check waits until the screen has appeared, because it may close the sheet or present an
    // error over it.
    _checkConnection();
}

void YJIExportOptionsController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    _trustUpdates.setObserving(false);
}


void YJIExportOptionsController::_checkConnection() {
    // Mail and Open In do not use the server, so the state of its connection must not close their
    // sheet.
    if (_exportType != YJIExportTypeServer)
        return;
    // A connection still awaiting trust is no failure, so the sheet stays as it is. Offline closes
    // the sheet without presenting an error here, while the remaining results present the
    // connection's error and leave the sheet open.
    switch (YJIWebDAVConnection::sharedConnection()->validateConnection()) {
    case YJIWebDAVConnectionValid:
    case YJIWebDAVConnectionAwaitingTrust:
        break;
    case YJIWebDAVConnectionOffline:
        cancel(nullptr);
        break;
    default:
        YJIPresentError(YJIWebDAVConnectionError());
        break;
    }
}

void YJIExportOptionsController::cancel(NSObject*) { YJICancelSyncSheet(this); }

void YJIExportOptionsController::signOut(NSObject*) { YJISignOutOfSyncSheet(this, _syncType, true); }

// Choosing a format.

void YJIExportOptionsController::_performActionForExportOptionButton(UIButton* button) {
    // Kept because the conversion ends some time after the tap, when the Open In menu still has to
    // point at this button.
    _rectForExportOptionButtonChosen = button->frame();
    NSInteger tag = button->tag();
    // With three formats the tags 0 to 2 pass, while -1 and 3 are dropped. The test comes before
    // the interface is locked, so a dropped tap leaves nothing to undo.
    if (!_exportFileTypes || tag < 0 || NSUInteger(tag) >= _exportFileTypes->count())
        return;
    NSObject* type = _exportFileTypes->objectAtIndex(NSUInteger(tag));
    if (_exportType == YJIExportTypeEmail) {
        _foreground_disableInterfaceForExportConversion();
        _foreground_emailExportOfType(type);
    } else {
        _beginBackgroundExportDocumentOfType(type);
    }
}

// Both steps run directly in the caller; only the picker's conversion may answer later. The lock
// goes on first so that no second format can be chosen meanwhile.
void YJIExportOptionsController::_beginBackgroundExportDocumentOfType(NSObject* type) {
    _foreground_disableInterfaceForExportConversion();
    _foreground_exportDocumentOfType(type);
}

// Answers with a wrapper, or with null and the error. With nothing selected it answers at once
// with two nulls, so callers that present the error check the selection beforehand.
void YJIExportOptionsController::requestFileWrapperOfType(NSObject* type,
                                                          std::function<void(NSFileWrapper*, NSError*)> answer) {
    id item = YJISendToDocumentPicker<id>("singleSelectedFileItem");
    if (!item) {
        answer(nullptr, nullptr);
        return;
    }
    // The handler wraps the function in an object that can travel as a message argument; the
    // picker answers by sending it callWithFileWrapper:error:.
    auto handler = make<YJIExportFileWrapperCompletionHandler>(std::move(answer));
    YJISendToDocumentPicker<void>("exportFileWrapperOfType:forFileItem:withCompletionHandler:", type,
                                  static_cast<NSObject*>(item.get()), static_cast<NSObject*>(handler.get()));
}

void YJIExportOptionsController::_foreground_exportDocumentOfType(NSObject* type) {
    // Without this test the request would answer with neither wrapper nor error, and the block
    // below would present a null error.
    if (!YJISendToDocumentPicker<id>("singleSelectedFileItem")) {
        _foreground_enableInterfaceAfterExportConversion();
        return;
    }
    // Keeps the screen alive until the answer has been dealt with, even if the sheet is closed
    // during the conversion.
    Ref<YJIExportOptionsController> hold = this;
    requestFileWrapperOfType(type, [hold](NSFileWrapper* wrapper, NSError* error) {
        // The block on the main queue runs after this call has returned, so the wrapper and the
        // error need references of their own.
        Ref<NSFileWrapper> kept = wrapper;
        Ref<NSError> failure = error;
        // The next steps change the interface, which belongs to the main thread, whichever thread
        // the answer comes on.
        NSOperationQueue::mainQueue()->addOperationWithBlock([hold, kept, failure] {
            if (kept) {
                hold->_foreground_exportFileWrapper(kept);
                return;
            }
            YJIPresentError(failure);
            hold->_foreground_enableInterfaceAfterExportConversion();
        });
    });
}

void YJIExportOptionsController::exportFileWrapper(NSFileWrapper* wrapper) {
    // Unlocked before the list is pushed, so that going back from the list finds the formats
    // usable again.
    _foreground_enableInterfaceAfterExportConversion();
    // The second argument marks the list as exporting. The wrapper is set before the push, so the
    // list has it by the time its view appears.
    auto list = make<YJIWebDAVSyncListController>(_syncType, true);
    list->setExportFileWrapper(wrapper);
    if (UINavigationController* navigation = navigationController())
        navigation->pushViewController_animated(list, true);
}

void YJIExportOptionsController::_foreground_exportFileWrapper(NSFileWrapper* wrapper) {
    if (_exportType != YJIExportTypeOpenIn) {
        exportFileWrapper(wrapper);
        return;
    }
    // Open In needs a file on disk, so the wrapper is written to the temporary folder under its
    // preferred name.
    Ref<NSString> target = stringByAppendingPathComponent(NSTemporaryDirectory(), wrapper->preferredFilename());
    Ref<NSError> error;
    bool written;
    if (!wrapper->isDirectory()) {
        Ref<NSURL> url = NSURL::fileURLWithPath(target);
        Ref<TQSFileManager> manager = TQSFileManager::fileManagerWithBaseURL_error(url, &error);
        if (manager) {
            // A file of the same name may be left from an earlier export and is removed first. A
            // failed removal is not reported, since the write below decides the outcome.
            Ref<TQSFileInfo> existing = manager->fileInfoAtURL_error(url, nullptr);
            if (existing && existing->exists())
                (void)manager->deleteURL_error(url, nullptr);
        }
        // Without a manager nothing is written, and the error presented below is the one from
        // making the manager.
        written = manager && wrapper->writeToURL_options_originalContentsURL_error(url, 0, nullptr, &error);
    } else {
        // A package goes to other applications as one zip file.
        target = target->stringByAppendingString(NS(".zip"));
        // The suffix follows the whole name, so a package called "Plan.doc" is written as
        // "Plan.doc.zip".
        written = YJZipArchive::createZipFile_fromFileWrappers_error(target, NSArray::arrayWithObject(wrapper), &error);
    }
    if (!written) {
        YJIPresentError(error);
        _foreground_enableInterfaceAfterExportConversion();
        return;
    }
    // The overlay lies over the button view the menu points into, so it has to go before the menu
    // opens.
    _foreground_enableInterfaceAfterExportConversion();
    if (_documentInteractionController)
        _documentInteractionController->delegate = nullptr;
    // This member has to hold the controller while its menu is open, as UIKit does not keep it
    // alive for the caller. The one it replaces has just lost its delegate, so a late call from it
    // cannot reach this screen.
    _documentInteractionController = UIDocumentInteractionController::interactionControllerWithURL(
        NSURL::fileURLWithPath(target));
    _documentInteractionController->delegate = this;
    _documentInteractionController->presentOpenInMenuFromRect_inView_animated(_rectForExportOptionButtonChosen,
                                                                              _exportView, true);
}

void YJIExportOptionsController::documentInteractionController_willBeginSendingToApplication(
    UIDocumentInteractionController*, NSString*) {
    // Closed without animation, as the chosen application is about to take over the screen.
    dismissModalViewControllerAnimated(false);
}

void YJIExportOptionsController::_foreground_emailExportOfType(NSObject* type) {
    // The own format needs no conversion: the picker mails the document itself. The interface is
    // not unlocked on this path because the sheet is closing.
    if (isOwnFormat(type)) {
        dismissModalViewControllerAnimated(true);
        YJISendToDocumentPicker<void>("emailDocument:", static_cast<NSObject*>(nullptr));
        return;
    }
    if (!YJISendToDocumentPicker<id>("singleSelectedFileItem")) {
        _foreground_enableInterfaceAfterExportConversion();
        return;
    }
    // Screen and format are both held by the callback, since the conversion may answer after the
    // tap's own call has returned.
    Ref<YJIExportOptionsController> hold = this;
    Ref<NSObject> format = type;
    requestFileWrapperOfType(type, [hold, format](NSFileWrapper* wrapper, NSError* error) {
        if (wrapper) {
            hold->_foreground_finishBackgroundEmailExportWithExportType_fileWrapper(format, wrapper);
            return;
        }
        YJIPresentError(error);
        hold->_foreground_enableInterfaceAfterExportConversion();
    });
}

void YJIExportOptionsController::_foreground_finishBackgroundEmailExportWithExportType_fileWrapper(
    NSObject* type, NSFileWrapper* wrapper) {
    // The lock is lifted before the wrapper is tested, so a missing wrapper still leaves a usable
    // screen.
    _foreground_enableInterfaceAfterExportConversion();
    if (!wrapper)
        return;
    dismissModalViewControllerAnimated(true);
    YJISendToDocumentPicker<void>("sendEmailWithFileWrapper:forExportType:", static_cast<NSObject*>(wrapper), type);
}

void YJIExportOptionsController::_foreground_disableInterfaceForExportConversion() {
    _setInterfaceDisabledWhileExporting(true);
}

void YJIExportOptionsController::_foreground_enableInterfaceAfterExportConversion() {
    _setInterfaceDisabledWhileExporting(false);
}

// The overlay doubles as the record of the lock: locking twice adds no second overlay, and
// unlocking an unlocked screen removes nothing. Calls therefore need not be balanced, and one
// unlock undoes any number of locks.
void YJIExportOptionsController::_setInterfaceDisabledWhileExporting(bool disabled) {
    // The bar items lie outside the view, so switching off its touches does not reach them. The
    // right one exists only when Sign Out is offered.
    if (UIBarButtonItem* left = navigationItem()->leftBarButtonItem())
        left->setEnabled(!disabled);
    if (UIBarButtonItem* right = navigationItem()->rightBarButtonItem())
        right->setEnabled(!disabled);
    view()->setUserInteractionEnabled(!disabled);
    if (disabled && !_fileConversionOverlayView) {
        // The overlay becomes a sibling of the button view, so that view's frame can be used
        // unchanged.
        _fileConversionOverlayView = Ref<UIView>(make<YJIOverlayView>(_exportView->frame()));
        auto spinner = make<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhiteLarge);
        // The spinner is placed in the overlay's own coordinates, hence bounds and not frame. At
        // the size loadView() gives, 500 by 40, the centre is (250, 20); the midpoint of the
        // frame, (270, 120), would fall below the overlay.
        CGRect bounds = _fileConversionOverlayView->bounds();
        spinner->setCenter(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)));
        spinner->startAnimating();
        _fileConversionOverlayView->addSubview(spinner);
        view()->addSubview(_fileConversionOverlayView);
    } else if (!disabled && _fileConversionOverlayView) {
        _fileConversionOverlayView->removeFromSuperview();
        _fileConversionOverlayView = nullptr;
    }
}

// An export has to choose a format first and reaches the server's list later, through
// exportFileWrapper(). An import goes straight to the list.
Ref<UIViewController> YJIScreenAfterSignIn(NSUInteger syncType, bool isExporting) {
    if (isExporting) {
        auto options = make<YJIExportOptionsController>(YJIExportTypeServer);
        options->setSyncType(syncType);
        return options;
    }
    return make<YJIWebDAVSyncListController>(syncType, false);
}

// Buttons and the picker reach these methods by selector name, so each string here must match the
// one used where the button is made or the message is sent.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool exportOptionsRegistered =
    registerMethod<&YJIExportOptionsController::cancel>(YJIExportOptionsController::classObject(), "cancel:") &&
    registerMethod<&YJIExportOptionsController::signOut>(YJIExportOptionsController::classObject(), "signOut:") &&
    registerMethod<&YJIExportOptionsController::_performActionForExportOptionButton>(
        YJIExportOptionsController::classObject(), "_performActionForExportOptionButton:") &&
    registerMethod<&YJIExportFileWrapperCompletionHandler::callWithFileWrapper_error>(
        YJIExportFileWrapperCompletionHandler::classObject(), "callWithFileWrapper:error:");
VORN_LOAD_TIME_REGISTRATION_END
