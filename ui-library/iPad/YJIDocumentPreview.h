#pragma once
// The preview images of the store's documents. On disk: one JPEG file per document version and
// orientation in the caches folder "DocumentPreviews", named from the digest of the document's
// URL, its date and the orientation; an empty file marks a preview that failed or is still being
// rendered. In memory: the decoded images of those files, keyed by preview file, in an
// immutable map that the main thread replaces whole; and placeholder images by name.
//
// Instances are immutable values (apart from superseded) for tiles and preview views, and may
// cross threads. Class-level state is main-thread only: loads, JPEG writes and the blocks of
// performAsynchronousPreviewOperation run side by side on the concurrent preview queue and hand
// their results back to the main queue.
#include <atomic>
#include <functional>

#include "foundation/Base/TQObject.h"
#include "platform/CoreGraphics/CGGeometry.h"
#include "platform/CoreGraphics/CGImage.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSURL.h"

class YJIDocumentClass;

enum YJIDocumentPreviewType : NSInteger {
    YJIDocumentPreviewTypeRegular = 0,
    YJIDocumentPreviewTypePlaceholder = 1,
    YJIDocumentPreviewTypeEmpty = 2,
};

// Stands in the preview cache for a failed preview.
inline constexpr NSString* kYJIDocumentPreviewTypeEmptyMarker = NS("kYJIDocumentPreviewTypeEmptyMarker");
// Passed to a cache-image block instead of an image: removes the file's entry.
inline constexpr NSString* kYJIRemoveCacheEntryMarker = NS("kYJIRemoveCacheEntryMarker");

class YJIDocumentPreview : public TQObject {
    VORN_DECLARE_CLASS(YJIDocumentPreview)
public:
    // Stores an image (a CGImage), null, or the removal marker under a preview file URL.
    using CacheImage = std::function<void(NSObject* image, NSURL* previewURL)>;

    YJIDocumentPreview(NSURL* fileURL, NSDate* date, CGImage* image, bool landscape, YJIDocumentPreviewType type);
    ~YJIDocumentPreview() override;

    // Rescans the preview folder into a new cache: files already decoded keep their image, the
    // others are decoded on the preview queue; then calls the handler on the main queue.
    static void updatePreviewImageCacheWithCompletionHandler(std::function<void()> completionHandler);
    // Drops the preview and placeholder caches once earlier preview-queue work is done.
    static void flushPreviewImageCache();
    // Calls the block with a cache-image block; every image given to it is stored in the cache
    // and written (as JPEG, or an empty file for none) on the preview queue.
    static void cachePreviewImages(const std::function<void(const CacheImage&)>& block);
    static void cachePreviewImagesForFileURL_date_byDuplicatingFromFileURL_date(NSURL* fileURL, NSDate* date,
                                                                               NSURL* sourceFileURL,
                                                                               NSDate* sourceDate);
    static void updateCacheAfterFileURL_withDate_didMoveToURL(NSURL* fileURL, NSDate* date, NSURL* newFileURL);
    // Deletes from disk every preview file that none of the items (TQSDocumentStoreFileItem),
    // nor any unresolved conflict version of their files, uses.
    static void deletePreviewsNotUsedByFileItems(NSArray* fileItems);
    static bool hasPreviewForFileURL_date_withLandscape(NSURL* fileURL, NSDate* date, bool landscape);
    static Ref<NSURL> fileURLForPreviewOfFileURL_date_withLandscape(NSURL* fileURL, NSDate* date, bool landscape);
    static Ref<YJIDocumentPreview> makePreviewForDocumentClass_fileURL_date_withLandscape(
        YJIDocumentClass* documentClass, NSURL* fileURL, NSDate* date, bool landscape);
    static CGSize maximumPreviewSizeForLandscape(bool landscape);
    // Pixels a point of rendered previews: twice the main screen's scale.
    static CGFloat previewImageScale();
    static void performAsynchronousPreviewOperation(std::function<void()> block);
    // Once the preview queue has run what was queued before, adds the block to the operation
    // queue current at this call.
    static void afterAsynchronousPreviewOperation(std::function<void()> block);
    // The folder of preview files; null when it could not be made.
    static NSURL* previewDirectoryURL();

    NSURL* fileURL() const { return _fileURL.get(); }
    NSDate* date() const { return _date.get(); }
    CGImage* image() const { return _image.get(); }
    bool isLandscape() const { return _landscape; }
    YJIDocumentPreviewType type() const { return _type; }
    // The image's pixel size; zero without one.
    CGSize size() const;
    bool superseded() const { return _superseded; }
    void setSuperseded(bool superseded) { _superseded = superseded; }
    // Draws the image upright into the rect of the current graphics context.
    void drawInRect(CGRect rect);

    // "<class:address item:URL date:XML date image:address landscape:0|1 type:name>".
    Ref<NSString> description() override;

private:
    Ref<NSURL> _fileURL;
    Ref<NSDate> _date;
    Ref<CGImage> _image;
    bool _landscape;
    YJIDocumentPreviewType _type;
    std::atomic<bool> _superseded = false;
};
