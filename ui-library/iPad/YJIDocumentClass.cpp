/*
 * Base for the shared description of one kind of document. Creating documents, naming placeholder
 * images and writing previews raise an error here, so a concrete kind has to override whichever of
 * them it uses; YJIDocument calls the preview writer as it closes. The autosave indicator alone
 * has a working default.
 */
#include "ui-library/iPad/YJIDocumentClass.h"

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "ui-library/iPad/YJIDocument.h"

VORN_DEFINE_CLASS(YJIDocumentClass, NSObject)

Ref<YJIDocument> YJIDocumentClass::initWithExistingFileItem_conflictFileVersion_error(TQSDocumentStoreFileItem*,
                                                                                     NSFileVersion*, Ref<NSError>*) {
    KZRaiseAbstract(this, "initWithExistingFileItem:conflictFileVersion:error:");
}

Ref<YJIDocument> YJIDocumentClass::initEmptyDocumentToBeSavedToURL_error(NSURL*, Ref<NSError>*) {
    KZRaiseAbstract(this, "initEmptyDocumentToBeSavedToURL:error:");
}

Ref<NSString> YJIDocumentClass::placeholderPreviewImageNameForFileURL_landscape(NSURL*, bool) {
    KZRaiseAbstract(this, "placeholderPreviewImageNameForFileURL:landscape:");
}

void YJIDocumentClass::writePreviewsForDocument_withCompletionHandler(YJIDocument*, std::function<void()>) {
    KZRaiseAbstract(this, "writePreviewsForDocument:withCompletionHandler:");
}

bool YJIDocumentClass::shouldShowAutosaveIndicator() {
    // An unset default reads as false, so the indicator stays off until the setting is turned on.
    return NSUserDefaults::standardUserDefaults()->boolForKey(NS("YJIDocumentShouldShowAutosaveIndicator"));
}
