// Preview values, the names of preview files and placeholder images.
#include "ui-library/iPad/YJIDocumentPreview.h"

#include <cmath>

#include "foundation/Base/NSError+KZExtensions.h"
#include "foundation/OpenStepExtensions/NSData+TQEncoding.h"
#include "foundation/OpenStepExtensions/NSData+TQSignature.h"
#include "foundation/OpenStepExtensions/NSDate+TQExtensions.h"
#include "foundation/OpenStepExtensions/NSString+TQReplacement.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/Foundation/ApplicationContainer.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIScreen.h"
#include "ui-library/iPad/YJIDocumentClass.h"
#include "ui-library/iPad/YJIDocumentPreviewCache.h"
#include "ui-toolkit/Drawing/HVGeometry.h"

// Ties a document's URL, date and orientation to one preview file name, and uses that file's URL
// as the key under which the decoded image is cached. Lookup, the existence test and the code that
// copies, moves and deletes previews get their keys from the same naming function, so a change to
// it orphans the files already on disk. A lookup reads only memory: without an image there, it
// falls back to a placeholder, which is kept by name and orientation once drawn. Both caches
// belong to the main thread, so lookups must run there too.
VORN_DEFINE_CLASS(YJIDocumentPreview, TQObject)

YJIDocumentPreview::YJIDocumentPreview(NSURL* fileURL, NSDate* date, CGImage* image, bool landscape,
                                       YJIDocumentPreviewType type)
    : _fileURL(fileURL), _date(date), _image(image), _landscape(landscape), _type(type) {}

YJIDocumentPreview::~YJIDocumentPreview() = default;

CGSize YJIDocumentPreview::size() const {
    if (!_image)
        return CGSizeZero;
    return CGSizeMake(CGImageGetWidth(_image.get()), CGImageGetHeight(_image.get()));
}

void YJIDocumentPreview::drawInRect(CGRect rect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    // Widths and heights under 1, negative ones included, draw nothing.
    if (!_image || !context || rect.size.width < 1 || rect.size.height < 1)
        return;
    if (CGImageGetWidth(_image.get()) == 0 || CGImageGetHeight(_image.get()) == 0)
        return;
    // The context's y axis points down; images draw bottom-up.
    CGContextSaveGState(context);
    // Moves the origin to the rect's bottom edge, then turns the y axis round. For a rect at (10,
    // 20) of 100 by 50 the origin lands at (10, 70), so the image's y of 0 shows at 70 and its y
    // of 50 at 20. The translation has to come first, because after the flip the same offset would
    // move the other way.
    CGContextTranslateCTM(context, rect.origin.x, rect.origin.y + rect.size.height);
    CGContextScaleCTM(context, 1, -1);
    CGContextDrawImage(context, CGRectMake(0, 0, rect.size.width, rect.size.height), _image.get());
    CGContextRestoreGState(context);
}

Ref<NSString> YJIDocumentPreview::description() {
    NSString* typeName;
    switch (_type) {
    case YJIDocumentPreviewTypeRegular: typeName = NS("regular"); break;
    case YJIDocumentPreviewTypePlaceholder: typeName = NS("placeholder"); break;
    case YJIDocumentPreviewTypeEmpty: typeName = NS("empty"); break;
    // Reached only by a value outside the enum, so that logging still gets a string.
    default: typeName = NS("UNKNOWN"); break;
    }
    return NSString::stringWithFormat(NS("<%@:%p item:%@ date:%@ image:%p landscape:%d type:%@>"),
                                      classObject()->nameString().get(), static_cast<const void*>(this),
                                      _fileURL ? _fileURL->absoluteString() : nullptr,
                                      _date ? xmlString(_date.get()).get() : nullptr,
                                      static_cast<const void*>(_image.get()), _landscape ? 1 : 0, typeName);
}

// Files and sizes

NSURL* YJIDocumentPreview::previewDirectoryURL() {
    // The lambda runs once per process and its result is kept, null included. A folder that could
    // not be made therefore stays null for later callers, who have to test for it.
    static Ref<NSURL> directory = [] () -> Ref<NSURL> {
        Ref<NSError> error;
        Ref<NSString> caches = ApplicationContainerDirectory(ApplicationContainerFolder::Caches, &error);
        Ref<NSString> path;
        if (caches) {
            // Links are resolved because the cache compares URLs: file names built on this path
            // and entries listed from this folder must come out the same.
            path = stringByStandardizingPath(
                stringByResolvingSymlinksInPath(stringByAppendingPathComponent(caches.get(), NS("DocumentPreviews")).get())
                    .get());
            // A folder that exists already shows up as EEXIST, which counts as success. The parent
            // caches folder is not created here.
            if (!NSFileManager::defaultManager()->createDirectoryAtPath_withIntermediateDirectories_attributes_error(
                    path.get(), false, nullptr, &error) &&
                !hasUnderlyingErrorDomain_code(error.get(), NSPOSIXErrorDomain, EEXIST))
                path = nullptr;
        }
        if (!path) {
            NSLog(NS("Unable to create preview image directory: %@"), toPropertyList(error.get()).get());
            return nullptr;
        }
        return NSURL::fileURLWithPath_isDirectory(path.get(), true);
    }();
    return directory.get();
}

Ref<NSURL> YJIDocumentPreview::fileURLForPreviewOfFileURL_date_withLandscape(NSURL* fileURL, NSDate* date,
                                                                            bool landscape) {
    NSURL* directory = previewDirectoryURL();
    if (!directory || !fileURL || !date)
        return nullptr;
    // The digest is taken of the text, so two spellings of one location must be made equal first.
    // For example, the path /private/var/mobile/Docs/A/ is hashed as /var/mobile/Docs/A, without
    // the private part and the closing slash.
    Ref<NSString> text = fileURL->absoluteString();
    NSString* privatePrefix = NS("file://localhost/private/var/mobile/");
    if (text->hasPrefix(privatePrefix))
        text = NSString::stringWithFormat(NS("file://localhost/var/mobile/%@"),
                                          text->substringFromIndex(privatePrefix->length()).get());
    if (text->hasSuffix(NS("/")))
        text = stringByRemovingSuffix(text.get(), NS("/"));
    std::string utf8 = text->UTF8String();
    Ref<NSData> bytes = NSData::dataWithBytes_length(utf8.data(), NSUIntegerFromSize(utf8.size()));
    // The digest gives 40 hex digits whatever the URL's length, and keeps its slashes out of the
    // file name. A document whose date changes in this text gets a new name, so its older preview
    // is no longer found.
    Ref<NSString> name = NSString::stringWithFormat(NS("%@-%@-%@.jpg"), unadornedLowercaseHexString(sha1Signature(bytes.get()).get()).get(),
                                                    xmlString(date).get(), landscape ? NS("landscape") : NS("portrait"));
    return NSURL::fileURLWithPath(stringByAppendingPathComponent(directory->path(), name.get()).get());
}

CGSize YJIDocumentPreview::maximumPreviewSizeForLandscape(bool landscape) {
    return landscape ? CGSizeMake(186, 140) : CGSizeMake(174, 225);
}

CGFloat YJIDocumentPreview::previewImageScale() { return 2 * UIScreen::mainScreen()->scale(); }

// Previews and placeholders

namespace {

Ref<CGImage> placeholderImage(YJIDocumentClass* documentClass, NSURL* fileURL, bool landscape) {
    Ref<NSString> name =
        documentClass ? documentClass->placeholderPreviewImageNameForFileURL_landscape(fileURL, landscape) : nullptr;
    if (!name)
        return nullptr;
    // One art name can be asked for in both orientations, whose boxes differ in shape, so the
    // orientation is part of the key.
    Ref<NSString> key = NSString::stringWithFormat(NS("%@-%@"), landscape ? NS("L") : NS("P"), name.get());
    NSMutableDictionary* placeholders = vorn_previews::placeholderCache();
    if (auto* made = cast<CGImage>(placeholders->objectForKey(key.get())))
        return made;

    CGFloat scale = YJIDocumentPreview::previewImageScale();
    CGSize largest = YJIDocumentPreview::maximumPreviewSizeForLandscape(landscape);
    // On a screen of scale 2 the factor is 4, so the landscape box of 186 by 140 becomes 744 by
    // 560. Rounding down keeps the sides whole.
    CGRect bounds = CGRectMake(0, 0, std::floor(scale * largest.width), std::floor(scale * largest.height));
    UIGraphicsBeginImageContextWithOptions(bounds.size, true, UIScreen::mainScreen()->scale());
    CGContextRef context = UIGraphicsGetCurrentContext();
    // The context is opaque, so whatever the art leaves uncovered has to be painted. If no art is
    // found, this white page is itself the placeholder and is cached as such.
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, bounds);
    if (Ref<UIImage> art = UIImage::imageNamed(name.get()); art && art->CGImage()) {
        CGImageRef bitmap = art->CGImage();
        CGSize size = CGSizeMake(std::floor(scale * CGImageGetWidth(bitmap)), std::floor(scale * CGImageGetHeight(bitmap)));
        CGRect rect = HVCenterOrFitSizeInRect(bounds, size);
        CGContextSaveGState(context);
        CGContextSetInterpolationQuality(context, kCGInterpolationHigh);
        CGContextTranslateCTM(context, rect.origin.x, rect.origin.y + rect.size.height);
        CGContextScaleCTM(context, 1, -1);
        CGContextDrawImage(context, CGRectMake(0, 0, rect.size.width, rect.size.height), bitmap);
        CGContextRestoreGState(context);
    }
    // Has to be taken before the context is ended, since it reads the current one.
    Ref<UIImage> made = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    Ref<CGImage> image = made ? Ref<CGImage>(made->CGImage()) : nullptr;
    // Only a finished image is stored, so a failed drawing is tried again at the next request.
    if (image)
        placeholders->setObject_forKey(image.get(), key.get());
    return image;
}

}  // namespace

// The cache entry decides the type: an image gives a regular preview, any other object stands for
// an empty one, and no entry means that nothing is known yet. The last two both show the
// placeholder and differ only in type. The image is null when the document class is missing or
// offers no placeholder name.
Ref<YJIDocumentPreview> YJIDocumentPreview::makePreviewForDocumentClass_fileURL_date_withLandscape(
    YJIDocumentClass* documentClass, NSURL* fileURL, NSDate* date, bool landscape) {
    Ref<NSURL> previewURL = fileURLForPreviewOfFileURL_date_withLandscape(fileURL, date, landscape);
    NSDictionary* cache = vorn_previews::previewCache();
    NSObject* entry = cache && previewURL ? cache->objectForKey(previewURL.get()) : nullptr;
    if (auto* image = cast<CGImage>(entry))
        return make<YJIDocumentPreview>(fileURL, date, image, landscape, YJIDocumentPreviewTypeRegular);
    YJIDocumentPreviewType type = entry ? YJIDocumentPreviewTypeEmpty : YJIDocumentPreviewTypePlaceholder;
    return make<YJIDocumentPreview>(fileURL, date, placeholderImage(documentClass, fileURL, landscape).get(), landscape,
                                    type);
}

bool YJIDocumentPreview::hasPreviewForFileURL_date_withLandscape(NSURL* fileURL, NSDate* date, bool landscape) {
    NSDictionary* cache = vorn_previews::previewCache();
    Ref<NSURL> previewURL = fileURLForPreviewOfFileURL_date_withLandscape(fileURL, date, landscape);
    // Any entry counts, the empty marker too, so a preview known to have failed also answers true.
    // Without a cache the answer is false, even if the file is on disk.
    return cache && previewURL && cache->objectForKey(previewURL.get());
}
