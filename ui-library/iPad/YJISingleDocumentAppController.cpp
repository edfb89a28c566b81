// The single-document controller's fields, the operations earlier layers send it by name, what a
// subclass must or may answer, the launch action, and its answers to the store and the preview
// generator.
#include "ui-library/iPad/YJISingleDocumentAppController.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/MobileCoreServices/UTType.h"
#include "ui-library/iPad/YJIDocumentPicker.h"
#include "ui-library/iPad/YJIDocumentPreview.h"
#include "ui-library/iPad/YJIMainViewController.h"
#include "ui-toolkit/Undo/YJIUndoBarButtonItem.h"
#include "ui-toolkit/YJILocalizedString.h"

// Connects the controller's by-name operations to their C++ methods at load time, then supplies
// its default answers and delegate replies. Most of these replies read shared state that may be
// absent: _document is null while nothing is open, and the picker and preview generator are
// checked before use. documentClassForURL serves both the copying of cached previews and the
// generator, so a subclass has to answer it before either can work. Opens that the generator
// delayed join the same path as a tap in the picker, and the launch action is derived from the
// open document's URL and kept in the user defaults.
VORN_DEFINE_CLASS(YJISingleDocumentAppController, YJIAppController)

namespace {

using Controller = YJISingleDocumentAppController;

// A completion handler that arrives by name reports whether the document closed.
Controller::CloseHandler closeHandlerFrom(NSObject* handler) {
    // The captured reference keeps the handler object alive until the close reports, which can be
    // after the sender has returned. If the cast gives null, the result is still a callable
    // function that does nothing, so the closing code needs no special case.
    Ref<YJIDocumentCompletionHandler> completion = cast<YJIDocumentCompletionHandler>(handler);
    return [completion](bool closed) {
        if (completion)
            completion->callWithSuccess(closed);
    };
}

// Stands in for the member in the registration below, because a handler sent by name arrives as an
// object while the member takes a std::function.
void closeDocumentByName(Controller* self, NSInteger animation, NSObject* handler) {
    self->closeDocumentWithAnimationType_completionHandler(animation, closeHandlerFrom(handler));
}

void closeAndStartConflictResolutionByName(Controller* self, NSObject* handler) {
    self->_closeDocumentAndStartConflictResolutionWithCompletionHandler(closeHandlerFrom(handler));
}

}  // namespace

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool singleDocumentOperationsRegistered = [] {
    // Registration is a side effect of initialising the constant. The calls are joined by &&, so
    // one that returns false keeps those after it from running. Each string has to match what
    // senders use letter for letter, with one colon per argument, including the spelling of
    // documentDidDisableEnditing:.
    Class* cls = Controller::classObject();
    // A pointer to a virtual member still dispatches virtually, so a subclass that overrides
    // documentClassForURL or the sample document methods is reached by these names without
    // registering them again.
    return registerMethod<&Controller::mainViewController>(cls, "mainViewController") &&
           registerMethod<&Controller::window>(cls, "window") &&
           registerMethod<&Controller::documentPicker>(cls, "documentPicker") &&
           registerMethod<&Controller::undoBarButtonItem>(cls, "undoBarButtonItem") &&
           registerMethod<&Controller::documentClassForURL>(cls, "documentClassForURL:") &&
           registerMethod<&Controller::documentDidDisableEnditing>(cls, "documentDidDisableEnditing:") &&
           registerMethod<closeDocumentByName>(cls, "closeDocumentWithAnimationType:completionHandler:") &&
           registerMethod<closeAndStartConflictResolutionByName>(
               cls, "_closeDocumentAndStartConflictResolutionWithCompletionHandler:") &&
           registerMethod<&Controller::closeDocument>(cls, "closeDocument:") &&
           registerMethod<&Controller::makeNewDocument>(cls, "makeNewDocument:") &&
           registerMethod<&Controller::documentPicker_openTappedFileItem>(cls, "documentPicker:openTappedFileItem:") &&
           registerMethod<&Controller::documentPicker_openCreatedFileItem>(cls, "documentPicker:openCreatedFileItem:") &&
           registerMethod<&Controller::_showInspector>(cls, "_showInspector:") &&
           registerMethod<&Controller::_setupCloud>(cls, "_setupCloud:") &&
           registerMethod<&Controller::undo>(cls, "undo:") && registerMethod<&Controller::redo>(cls, "redo:") &&
           registerMethod<&Controller::_handleTitleDoubleTapGesture>(cls, "_handleTitleDoubleTapGesture:") &&
           registerMethod<&Controller::_shieldViewTapped>(cls, "_shieldViewTapped:") &&
           registerMethod<&Controller::sampleDocumentsDirectoryURL>(cls, "sampleDocumentsDirectoryURL") &&
           registerMethod<&Controller::sampleDocumentsDirectoryTitle>(cls, "sampleDocumentsDirectoryTitle") &&
           registerMethod<&Controller::localizedNameForSampleDocumentNamed>(cls, "localizedNameForSampleDocumentNamed:");
}();
VORN_LOAD_TIME_REGISTRATION_END

YJISingleDocumentAppController::YJISingleDocumentAppController() = default;

// Cuts the links back to this controller while its fields are still valid, since the text field,
// undo item, generator or picker may be retained elsewhere and outlive it. The subclass part is
// already destroyed here, so virtual calls resolve to this class's versions; a call that led to
// documentClassForURL would stop the program.
YJISingleDocumentAppController::~YJISingleDocumentAppController() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    _setDocument(nullptr);
    if (_undoBarButtonItem)
        _undoBarButtonItem->setUndoBarButtonItemTarget(nullptr);
    if (_documentTitleTextField)
        _documentTitleTextField->setDelegate(nullptr);
    if (_previewGenerator)
        _previewGenerator->setDelegate(nullptr);
    // The picker is handed in from outside and may since have been given another delegate, which
    // must not be cleared.
    if (_documentPicker && _documentPicker->delegate() == this)
        _documentPicker->setDelegate(nullptr);
}

void YJISingleDocumentAppController::setMainViewController(YJIMainViewController* controller) {
    _mainViewController = controller;
}

void YJISingleDocumentAppController::setDocumentPicker(YJIDocumentPicker* picker) { _documentPicker = picker; }

UIViewController* YJISingleDocumentAppController::topViewController() { return _mainViewController.get(); }

// The subclass contract

YJIDocumentClass* YJISingleDocumentAppController::documentClassForURL(NSURL*) {
    // The raise does not return, which is why no value follows it here or in the three methods
    // below.
    KZRaiseAbstractImplementation(this, "documentClassForURL:", __FILE__, __LINE__);
}

UIView* YJISingleDocumentAppController::pickerAnimationViewForTarget(NSObject*) {
    KZRaiseAbstractImplementation(this, "pickerAnimationViewForTarget:", __FILE__, __LINE__);
}

Ref<NSArray> YJISingleDocumentAppController::toolbarItemsForDocument(YJIDocument*) {
    KZRaiseAbstractImplementation(this, "toolbarItemsForDocument:", __FILE__, __LINE__);
}

void YJISingleDocumentAppController::showInspectorFromBarButtonItem(UIBarButtonItem*) {
    KZRaiseAbstractImplementation(this, "showInspectorFromBarButtonItem:", __FILE__, __LINE__);
}

CGFloat YJISingleDocumentAppController::titleTextFieldWidthForOrientation(UIInterfaceOrientation orientation) {
    // Portrait, upside down and unknown orientations all fail the landscape test and get 400.
    return UIInterfaceOrientationIsLandscape(orientation) ? 650 : 400;
}

Ref<NSURL> YJISingleDocumentAppController::sampleDocumentsDirectoryURL() {
    // With a null type the name must match in full, so this finds a bundle folder called exactly
    // Samples. An application without one gets null, which URLForSampleDocumentNamed_ofType passes
    // on to its caller.
    Ref<NSString> path = NSBundle::mainBundle()->pathForResource_ofType(NS("Samples"), nullptr);
    return path ? NSURL::fileURLWithPath_isDirectory(path.get(), true) : nullptr;
}

Ref<NSString> YJISingleDocumentAppController::sampleDocumentsDirectoryTitle() {
    return YJILocalizedString(NS("Restore Sample Documents"));
}

Ref<NSString> YJISingleDocumentAppController::localizedNameForSampleDocumentNamed(NSString* name) {
    // The name is both the key and the fallback value, so a sample missing from the strings table
    // shows under its own file name instead of an empty one.
    return NSBundle::mainBundle()->localizedStringForKey_value_table(name, name, stringTableNameForSampleDocuments().get());
}

Ref<NSURL> YJISingleDocumentAppController::URLForSampleDocumentNamed_ofType(NSString* name, NSString* fileType) {
    // Turns a type identifier into a file extension: the name Welcome with public.plain-text gives
    // txt, and so Welcome.txt inside the samples folder. Whether that file exists is not checked
    // here.
    Ref<NSString> extension = UTTypeCopyPreferredTagWithClass(fileType, kUTTagClassFilenameExtension);
    // A type that declares no extension cannot be mapped to a file name, so an application with
    // such a type has to override this method.
    if (!extension)
        KZRaiseAbstractImplementation(this, "URLForSampleDocumentNamed:ofType:", __FILE__, __LINE__);
    Ref<NSURL> directory = sampleDocumentsDirectoryURL();
    if (!directory)
        return nullptr;
    Ref<NSString> file = NSString::stringWithFormat(NS("%@.%@"), name, extension.get());
    return NSURL::fileURLWithPath(stringByAppendingPathComponent(directory->path(), file.get()).get());
}

// The launch action

Ref<NSArray> YJISingleDocumentAppController::launchAction() {
    // A stored value of another class reads as null, the same as no action at all.
    return cast<NSArray>(NSUserDefaults::standardUserDefaults()->objectForKey(YJINextLaunchActionDefaultKey).get());
}

void YJISingleDocumentAppController::setLaunchAction(NSArray* action) {
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // The copy protects the stored value from later changes to a mutable array. Null removes the
    // key, so an earlier action does not linger and launchAction returns null.
    if (action)
        defaults->setObject_forKey(action->copy().get(), YJINextLaunchActionDefaultKey);
    else
        defaults->removeObjectForKey(YJINextLaunchActionDefaultKey);
    // The system can end a background process without further notice, so the write does not wait
    // for the periodic save.
    defaults->synchronize();
}

void YJISingleDocumentAppController::_setLaunchActionFromCurrentState() {
    // No open document and a document without a URL both give null, which clears the stored
    // action. The URL is stored as a string because the defaults hold property list values and a
    // URL object is not one.
    Ref<NSURL> url = _document ? _document->fileURL() : nullptr;
    setLaunchAction(url ? NSArray::arrayWithObjects({id(NS("open")), id(url->absoluteString())}).get() : nullptr);
}

// The store's delegate

void YJISingleDocumentAppController::documentStore_fileItem_didGainVersion(TQSDocumentStore*, TQSDocumentStoreFileItem* item,
                                                                           NSFileVersion* version) {
    // Versions that are not in conflict pass without a preview request, as do reports that arrive
    // while there is no generator.
    if (version && version->isConflict() && _previewGenerator)
        _previewGenerator->fileItemNeedsPreviewUpdate(item);
}

void YJISingleDocumentAppController::documentStore_fileWithURL_andDate_didMoveToURL(TQSDocumentStore*, NSURL* url, NSDate* date,
                                                                                    NSURL* newURL) {
    // The cache is looked up by URL and date together, so the date has to be the one the file had
    // under its old URL.
    YJIDocumentPreview::updateCacheAfterFileURL_withDate_didMoveToURL(url, date, newURL);
}

void YJISingleDocumentAppController::documentStore_fileWithURL_andDate_didCopyToURL_andDate(TQSDocumentStore*, NSURL* url,
                                                                                            NSDate* date, NSURL* copyURL,
                                                                                            NSDate* copyDate) {
    YJIDocumentClass* documentClass = documentClassForURL(url);
    Ref<YJIDocumentPreview> landscape =
        YJIDocumentPreview::makePreviewForDocumentClass_fileURL_date_withLandscape(documentClass, url, date, true);
    Ref<YJIDocumentPreview> portrait =
        YJIDocumentPreview::makePreviewForDocumentClass_fileURL_date_withLandscape(documentClass, url, date, false);
    // Both orientations must have a regular preview before the images are duplicated. With a
    // regular landscape and a portrait of any other type, nothing is copied and the new file
    // starts without cached images from here.
    if (landscape->type() == YJIDocumentPreviewTypeRegular && portrait->type() == YJIDocumentPreviewTypeRegular)
        YJIDocumentPreview::cachePreviewImagesForFileURL_date_byDuplicatingFromFileURL_date(copyURL, copyDate, url, date);
}

TQSDocumentStoreFileItem* YJISingleDocumentAppController::documentStore_preferredFileItemForNextAutomaticDownload(
    TQSDocumentStore*, NSSet* items) {
    return _documentPicker ? cast<TQSDocumentStoreFileItem>(_documentPicker->_preferredVisibleItemFromSet(items)) : nullptr;
}

// The preview generator's delegate

bool YJISingleDocumentAppController::previewGenerator_isFileItemCurrentlyOpen(YJIDocumentPreviewGenerator*,
                                                                              TQSDocumentStoreFileItem* item) {
    // Compares object identity, not URLs: a different item object for the same file would not
    // count as open.
    return _document && _document->fileItem() == item;
}

bool YJISingleDocumentAppController::previewGeneratorHasOpenDocument(YJIDocumentPreviewGenerator*) { return _document != nullptr; }

void YJISingleDocumentAppController::previewGenerator_performDelayedOpenOfFileItem(YJIDocumentPreviewGenerator*,
                                                                                   TQSDocumentStoreFileItem* item) {
    // There is no picker to name as the sender, so the tap handler has to accept a null first
    // argument.
    documentPicker_openTappedFileItem(nullptr, item);
}

TQSDocumentStoreFileItem* YJISingleDocumentAppController::previewGenerator_preferredFileItemForNextPreviewUpdate(
    YJIDocumentPreviewGenerator*, NSSet* items) {
    // Previews follow the same preference for visible items as downloads. The store argument is
    // ignored by that method, so a null store does no harm.
    return documentStore_preferredFileItemForNextAutomaticDownload(_documentStore.get(), items);
}

YJIDocumentClass* YJISingleDocumentAppController::previewGenerator_documentClassForFileURL(YJIDocumentPreviewGenerator*,
                                                                                          NSURL* url) {
    return documentClassForURL(url);
}
