/*
 * Runs the application controller's process-wide set-up, turns errors into alerts, writes settings
 * out when the application leaves the screen, and answers which URL schemes and document types the
 * bundle declares. The error functions pass through one another to a single one that logs at once
 * and queues the alert on the main queue. Document types are read from the bundle's information on
 * first request and kept as long as the controller: a map from type to role serves the viewing
 * check, and a list of editable types goes to the document store.
 */
#include "ui-library/iPad/YJIAppController.h"

#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/Base/NSObject+KZDebuggingExtensions.h"
#include "foundation/OpenStepExtensions/NSString+TQSimpleMatching.h"
#include "foundation/Preferences/TQBundleRegistry.h"
#include "foundation/Preferences/TQPreference.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/MobileCoreServices/UTType.h"
#include "platform/UIKit/UIAlertView.h"
#include "styled-text/Text/WJFontDescriptor.h"
#include "ui-library/iPad/Sync/YJISyncMenuController.h"
#include "ui-toolkit/ViewControllers/UIViewController+YJIExtensions.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIAppController, YJIAppControllerBase)

namespace {

// Written once, inside initialize(), and read through logsPerformanceMetrics(); it stays false
// until that set-up has run.
bool& performanceMetricsLogged() {
    static bool logged = false;
    return logged;
}

// An array of the bundle's information, or an empty one.
Ref<NSArray> bundleArray(NSObject* object) {
    // A missing key arrives as null and a value of another class casts to null. Both become an
    // empty array, so callers loop without a check.
    NSArray* array = cast<NSArray>(object);
    return array ? Ref<NSArray>(array) : NSArray::array();
}

}  // namespace

void YJIAppController::initialize() {
    static std::once_flag once;
    // Each controller's constructor comes through here, but only the first runs the block.
    std::call_once(once, [] {
        TQBundleRegistry::registerKnownBundles();
        TQPreference::registeredKeys();
        // The setting is read this one time, so changing it takes effect at the next launch.
        performanceMetricsLogged() = NSUserDefaults::standardUserDefaults()->boolForKey(NS("LogPerformanceMetrics"));
        if (performanceMetricsLogged())
            NSLog(NS("-[%@ %@]"), KZClassAndPointerDescription(classObject()).get(), NS("initialize"));
        UIViewController_YJIExtensions::installYJIViewControllerExtensions();
    });
}

bool YJIAppController::logsPerformanceMetrics() { return performanceMetricsLogged(); }

YJIAppController::YJIAppController() { initialize(); }

// _syncMenuController is null unless showSyncMenu() was called. When it exists, its menu must be
// discarded here, or the cycle would keep both objects alive after this one is gone.
YJIAppController::~YJIAppController() {
    // The import menu and the navigation controller it made hold each other.
    if (_syncMenuController)
        _syncMenuController->_discardMenu();
}

// Null when the current controller is not of this class, so callers have to check.
YJIAppController* YJIAppController::controller() { return cast<YJIAppController>(YJIAppControllerBase::controller()); }

// Case counts: with "vornix" declared, "Vornix" is refused. Entries that are not dictionaries, or
// that have no list of schemes, are passed over.
bool YJIAppController::canHandleURLScheme(NSString* scheme) {
    if (!scheme)
        return false;
    Ref<NSArray> types = bundleArray(NSBundle::mainBundle()->objectForInfoDictionaryKey(NS("CFBundleURLTypes")));
    for (NSObject* type : *types) {
        auto* entry = cast<NSDictionary>(type);
        Ref<NSArray> schemes = bundleArray(entry ? entry->objectForKey(NS("CFBundleURLSchemes")) : nullptr);
        for (NSObject* candidate : *schemes)
            if (auto* name = cast<NSString>(candidate); name && name->isEqualToString(scheme))
                return true;
    }
    return false;
}

// Errors

void YJIAppController::presentError(NSError* error) { presentError_file_line(error, nullptr, 0); }

void YJIAppController::presentError_file_line(NSError* error, const char* file, int line) {
    // Errors and alerts differ only in the title of the closing button, "Cancel" here and "OK" in
    // presentAlert_file_line().
    presentError_file_line_cancelButtonTitle(error, file, line, YJILocalizedString(NS("Cancel")).get());
}

void YJIAppController::presentAlert_file_line(NSError* error, const char* file, int line) {
    presentError_file_line_cancelButtonTitle(error, file, line, YJILocalizedString(NS("OK")).get());
}

void YJIAppController::presentError_file_line_cancelButtonTitle(NSError* error, const char* file, int line,
                                                                NSString* cancelButtonTitle) {
    // A cancellation anywhere in the chain of underlying errors ends it here, before the log as
    // well as the alert.
    if (!error || causedByUserCancelling(error))
        return;
    // presentError() passes a null file, and then no source position is logged.
    if (file)
        NSLog(NS("Error reported from %s:%d"), file, line);
    NSLog(NS("%@"), toPropertyList(error).get());
    // The block runs after this function has returned, so it holds its own references to the error
    // and the button title.
    NSOperationQueue::mainQueue()->addOperationWithBlock(
        [error = Ref<NSError>(error), cancel = Ref<NSString>(cancelButtonTitle)] {
            Ref<NSMutableArray> parts = NSMutableArray::array();
            // Only texts that are not empty are joined, which avoids a stray line break. "The disk
            // is full." and "Delete something." make a message of two lines, with the error's
            // description as the title.
            for (Ref<NSString> part : {error->localizedFailureReason(), error->localizedRecoverySuggestion()})
                if (!NSString_TQSimpleMatching::isEmptyString(part.get()))
                    parts->addObject(part.get());
            Ref<UIAlertView> alert = make<UIAlertView>(error->localizedDescription().get(),
                                                       parts->componentsJoinedByString(NS("\n")).get(), nullptr,
                                                       cancel.get(), nullptr);
            alert->show();
        });
}

// Platform delegate

void YJIAppController::applicationWillTerminate(UIApplication*) {
    NSUserDefaults::standardUserDefaults()->synchronize();
}

void YJIAppController::applicationDidEnterBackground(UIApplication*) {
    // The system may end a suspended application without calling applicationWillTerminate(), so
    // settings are written here too.
    NSUserDefaults::standardUserDefaults()->synchronize();
}

void YJIAppController::applicationDidReceiveMemoryWarning(UIApplication*) {
    WJFontDescriptor::forgetUnusedInstances();
    forgetPossiblyVisiblePopoverIfAlreadyHidden();
}

// The composer does not close itself. It is dismissed the same way whether the mail was sent,
// saved, cancelled or failed.
void YJIAppController::mailComposeController_didFinishWithResult_error(MFMailComposeViewController*,
                                                                       MFMailComposeResult, NSError*) {
    if (UIViewController* top = topViewController())
        top->dismissModalViewControllerAnimated(true);
}

// With nothing presented this is topViewController() itself, and null if there is none.
UIViewController* YJIAppController::activeController() {
    UIViewController* controller = topViewController();
    while (controller && controller->modalViewController())
        controller = controller->modalViewController();
    return controller;
}

// Document types

NSDictionary* YJIAppController::roleByFileType() {
    std::call_once(_roleByFileTypeOnce, [this] {
        Ref<NSMutableDictionary> roles = NSMutableDictionary::dictionary();
        Ref<NSArray> types = bundleArray(NSBundle::mainBundle()->objectForInfoDictionaryKey(NS("CFBundleDocumentTypes")));
        for (NSObject* type : *types) {
            auto* entry = cast<NSDictionary>(type);
            auto* role = entry ? cast<NSString>(entry->objectForKey(NS("CFBundleTypeRole"))) : nullptr;
            // Other roles, such as "Shell", never enter the map, so
            // canViewFileTypeWithIdentifier() does not count their types.
            if (!role || !(role->isEqualToString(NS("Editor")) || role->isEqualToString(NS("Viewer"))))
                continue;
            Ref<NSArray> contentTypes = bundleArray(entry->objectForKey(NS("LSItemContentTypes")));
            // Keys are in lower case. A type listed under two entries keeps the role of the later
            // one.
            for (NSObject* contentType : *contentTypes)
                if (auto* identifier = cast<NSString>(contentType))
                    roles->setObject_forKey(role, identifier->lowercaseString().get());
        }
        _roleByFileType = roles.get();
    });
    return _roleByFileType.get();
}

// Takes "Editor" entries only and keeps the bundle's order and its repeats: a type declared by two
// such entries appears twice.
NSArray* YJIAppController::editableFileTypes() {
    if (!_editableFileTypes) {
        Ref<NSMutableArray> editable = NSMutableArray::array();
        Ref<NSArray> types = bundleArray(NSBundle::mainBundle()->objectForInfoDictionaryKey(NS("CFBundleDocumentTypes")));
        for (NSObject* type : *types) {
            auto* entry = cast<NSDictionary>(type);
            auto* role = entry ? cast<NSString>(entry->objectForKey(NS("CFBundleTypeRole"))) : nullptr;
            if (!role || !role->isEqualToString(NS("Editor")))
                continue;
            Ref<NSArray> contentTypes = bundleArray(entry->objectForKey(NS("LSItemContentTypes")));
            for (NSObject* contentType : *contentTypes)
                if (auto* identifier = cast<NSString>(contentType))
                    editable->addObject(identifier->lowercaseString().get());
        }
        _editableFileTypes = editable.get();
    }
    return _editableFileTypes.get();
}

// Conformance is tested, not equality, so "public.png" is viewable when the bundle declares only
// "public.image". That is why every key is tried instead of looking the type up.
bool YJIAppController::canViewFileTypeWithIdentifier(NSString* fileType) {
    if (!fileType)
        return false;
    Ref<NSArray> known = roleByFileType()->allKeys();
    for (NSObject* type : *known)
        if (UTTypeConformsTo(fileType, cast<NSString>(type)))
            return true;
    return false;
}

// Document store delegate defaults

Class* YJIAppController::documentStore_fileItemClassForURL(TQSDocumentStore*, NSURL*) {
    return TQSDocumentStoreFileItem::classObject();
}

Ref<NSString> YJIAppController::documentStoreBaseNameForNewFiles(TQSDocumentStore*) {
    return YJILocalizedString(NS("My Document"));
}

Ref<NSArray> YJIAppController::documentStoreEditableDocumentTypes(TQSDocumentStore*) { return editableFileTypes(); }

void YJIAppController::createNewDocumentAtURL_completionHandler(NSURL*, CreationHandler) {
    // The completion handler is not called here; a subclass that creates documents must override
    // this and call it.
    KZRaiseAbstract(this, "createNewDocumentAtURL:completionHandler:");
}

bool YJIAppController::documentStore_canViewFileTypeWithIdentifier(TQSDocumentStore*, NSString* fileType) {
    return canViewFileTypeWithIdentifier(fileType);
}
