#pragma once
// Renders the previews missing from the preview cache: while no document is open for the user and
// the application is active, it opens the waiting documents one after another, hidden and marked
// for preview generation, lets each write its previews and closes it. A user's open requested
// meanwhile is held back (the latest one, with interaction ignored) and carried out once the
// hidden document has closed. Main thread only.
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/UIApplication+BackgroundTasks.h"

class NSURL;
class TQSDocumentStoreFileItem;
class YJIDocumentClass;
class YJIDocumentPreviewGenerator;

class YJIDocumentPreviewGeneratorDelegate {
public:
    virtual ~YJIDocumentPreviewGeneratorDelegate() = default;
    // Whether the item is the user's open document, whose previews are written when it closes.
    virtual bool previewGenerator_isFileItemCurrentlyOpen(YJIDocumentPreviewGenerator* generator,
                                                          TQSDocumentStoreFileItem* fileItem) = 0;
    // Rendering waits while the user has a document open.
    virtual bool previewGeneratorHasOpenDocument(YJIDocumentPreviewGenerator* generator) = 0;
    virtual void previewGenerator_performDelayedOpenOfFileItem(YJIDocumentPreviewGenerator* generator,
                                                               TQSDocumentStoreFileItem* fileItem) = 0;
    // The item to render next, or null to let the generator choose.
    virtual TQSDocumentStoreFileItem* previewGenerator_preferredFileItemForNextPreviewUpdate(
        YJIDocumentPreviewGenerator* generator, NSSet* fileItems) = 0;
    // Null when the file cannot be opened.
    virtual YJIDocumentClass* previewGenerator_documentClassForFileURL(YJIDocumentPreviewGenerator* generator,
                                                                      NSURL* fileURL) = 0;
};

class YJIDocumentPreviewGenerator : public NSObject {
    VORN_DECLARE_CLASS(YJIDocumentPreviewGenerator)
public:
    YJIDocumentPreviewGenerator();
    ~YJIDocumentPreviewGenerator() override;

    YJIDocumentPreviewGeneratorDelegate* delegate() const { return _delegate; }
    void setDelegate(YJIDocumentPreviewGeneratorDelegate* delegate) { _delegate = delegate; }
    TQSDocumentStoreFileItem* fileItemToOpenAfterCurrentPreviewUpdateFinishes() const {
        return _fileItemToOpenAfterCurrentPreviewUpdateFinishes.get();
    }
    TQSDocumentStoreFileItem* currentPreviewUpdatingFileItem() const { return _currentPreviewUpdatingFileItem.get(); }
    NSSet* fileItemsNeedingUpdatedPreviews() const { return _fileItemsNeedingUpdatedPreviews.get(); }

    // Adds the items (TQSDocumentStoreFileItem) that lack a preview of their file or of one of
    // its conflict versions, then starts work unless a document is open.
    void enqueuePreviewUpdateForFileItemsMissingPreviews(NSArray* fileItems);
    // An item whose file changed.
    void fileItemNeedsPreviewUpdate(TQSDocumentStoreFileItem* fileItem);
    // Whether the caller may open the document now; otherwise the open is held back.
    bool shouldOpenDocumentWithFileItem(TQSDocumentStoreFileItem* fileItem);
    // The user's document closed.
    void documentClosed();
    void applicationDidEnterBackground();

private:
    NSMutableSet* waitingItems();
    void _continueUpdatingPreviewsOrOpenDocument();
    void updateNextVersion(Ref<NSMutableArray> versions);
    void markPreviewsEmpty(NSURL* url, NSDate* date);
    void _finishedUpdatingPreview();
    void _previewUpdateBackgroundTaskFinished();
    // Sets or clears the held-back open, keeping the application's ignoring in step with it.
    void holdBackOpen(TQSDocumentStoreFileItem* fileItem);

    Ref<NSMutableSet> _fileItemsNeedingUpdatedPreviews;
    Ref<TQSDocumentStoreFileItem> _currentPreviewUpdatingFileItem;
    Ref<TQSDocumentStoreFileItem> _fileItemToOpenAfterCurrentPreviewUpdateFinishes;
    UIBackgroundTaskIdentifier _previewUpdatingBackgroundTaskIdentifier = UIBackgroundTaskInvalid;
    YJIDocumentPreviewGeneratorDelegate* _delegate = nullptr;
};
