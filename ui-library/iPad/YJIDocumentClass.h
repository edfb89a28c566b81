#pragma once
// What an application says about one kind of its documents, for those who handle documents of
// any kind by their kind alone (the previews, the preview generator, the application's
// controller): how to make one for a stored file, which placeholder stands for it until it has
// a preview, and how to render its previews once it is open. One shared instance per kind; the
// base reports every operation that a kind must supply as missing and stops.
#include <functional>

#include "platform/CoreGraphics/CGGeometry.h"
#include "platform/Foundation/NSError.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/NSObject.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSURL.h"

class TQSDocumentStoreFileItem;
class YJIDocument;

class YJIDocumentClass : public NSObject {
    VORN_DECLARE_CLASS(YJIDocumentClass)
public:
    // A closed document of this kind on the item's file, or on one of its conflict versions.
    [[nodiscard]] virtual Ref<YJIDocument> initWithExistingFileItem_conflictFileVersion_error(
        TQSDocumentStoreFileItem* fileItem, NSFileVersion* conflictFileVersion, Ref<NSError>* outError);
    // An empty document of this kind, not yet saved, that will be saved to the URL.
    [[nodiscard]] virtual Ref<YJIDocument> initEmptyDocumentToBeSavedToURL_error(NSURL* url, Ref<NSError>* outError);
    // The image resource shown for a file without a preview, or null for none.
    virtual Ref<NSString> placeholderPreviewImageNameForFileURL_landscape(NSURL* fileURL, bool landscape);
    // Renders the open document's landscape and portrait previews through
    // YJIDocumentPreview::cachePreviewImages, then calls the handler on the main thread.
    virtual void writePreviewsForDocument_withCompletionHandler(YJIDocument* document,
                                                                std::function<void()> completionHandler);
    // Whether documents put the undo indicator over their screen: the user default
    // "YJIDocumentShouldShowAutosaveIndicator", false when unset.
    virtual bool shouldShowAutosaveIndicator();
};
