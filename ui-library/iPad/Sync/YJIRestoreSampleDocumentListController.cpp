/*
 * Fills the inherited table from the sample folder that the application names, and passes the
 * chosen record's URL to the document picker. viewDidLoad asks for the title and folder, lists the
 * folder through a file manager, sorts the records and hands them to setFiles, after which the
 * base class draws the rows.
 */
#include "ui-library/iPad/Sync/YJIRestoreSampleDocumentListController.h"

#include "file-store/TQSFileManager.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/UIKit/UINavigationItem.h"
#include "ui-library/iPad/Sync/YJISyncAppRequests.h"
#include "ui-toolkit/Buttons/YJIBarButtonItem.h"
#include "ui-toolkit/YJILocalizedString.h"

VORN_DEFINE_CLASS(YJIRestoreSampleDocumentListController, YJIListController)

void YJIRestoreSampleDocumentListController::cancel(NSObject*) { dismissModalViewControllerAnimated(true); }

Ref<NSString> YJIRestoreSampleDocumentListController::localizedNameForFileName(NSString* name) {
    // Used both for the row text in the base class and for the sort in viewDidLoad, so the order
    // follows the names on screen.
    return cast<NSString>(
        YJISendToSyncApplication<id>("localizedNameForSampleDocumentNamed:", static_cast<NSObject*>(name)));
}

void YJIRestoreSampleDocumentListController::viewDidLoad() {
    YJIListController::viewDidLoad();
    setTitle(cast<NSString>(YJISendToSyncApplication<id>("sampleDocumentsDirectoryTitle")));
    auto cancelItem = make<YJIBarButtonItem>();
    cancelItem->initWithTitle_style_target_action(YJILocalizedString(NS("Cancel")), UIBarButtonItemStyleBordered, this,
                                                  "cancel:");
    navigationItem()->setLeftBarButtonItem(cancelItem);

    Ref<NSURL> folder = cast<NSURL>(YJISendToSyncApplication<id>("sampleDocumentsDirectoryURL"));
    Ref<NSError> error;
    // Each step runs only if the one before gave a result, so the single test of listing covers a
    // missing folder, manager or listing.
    Ref<TQSFileManager> manager = folder ? TQSFileManager::fileManagerWithBaseURL_error(folder, &error) : nullptr;
    Ref<NSArray> listing = manager ? manager->directoryContentsAtURL_havingExtension_error(folder, nullptr, &error)
                                   : nullptr;
    if (!listing) {
        YJIPresentError(error);
        return;
    }
    // Falls back to the name without extension when the application has no display name, so the
    // comparison still has a string to work with.
    auto displayName = [this](NSObject* record) {
        Ref<NSString> bare = stringByDeletingPathExtension(cast<TQSFileInfo>(record)->name());
        Ref<NSString> shown = localizedNameForFileName(bare);
        return shown ? shown : bare;
    };
    setFiles(listing->sortedArrayUsingComparator(
        [&displayName](NSObject* a, NSObject* b) { return displayName(a)->compare(displayName(b)); }));
}

void YJIRestoreSampleDocumentListController::tableView_didSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) {
    // A row without a record sends nothing, but the list closes all the same.
    if (TQSFileInfo* file = fileAtIndexPath(indexPath))
        YJISendToDocumentPicker<void>("addSampleDocumentFromURL:", static_cast<NSObject*>(file->originalURL()));
    dismissModalViewControllerAnimated(true);
}

// Makes cancel reachable under the selector string that viewDidLoad gives the Cancel button; the
// two strings must match.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool sampleListRegistered = registerMethod<&YJIRestoreSampleDocumentListController::cancel>(
    YJIRestoreSampleDocumentListController::classObject(), "cancel:");
VORN_LOAD_TIME_REGISTRATION_END
