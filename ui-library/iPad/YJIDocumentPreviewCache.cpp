// The preview cache: rescanning the preview folder, storing new previews, and copying, moving and
// deleting preview files along with the documents they show.
#include "ui-library/iPad/YJIDocumentPreviewCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <unordered_map>
#include <vector>

#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "foundation/Base/NSError+KZExtensions.h"
#include "platform/Foundation/FileSystemError.h"
#include "platform/Foundation/FileTreeCopy.h"
#include "platform/Foundation/NSData.h"
#include "platform/Foundation/NSFileManager.h"
#include "platform/Foundation/NSFileVersion.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSOperationQueue.h"
#include "platform/Foundation/NSPathUtilities.h"
#include "platform/Foundation/NSSet.h"
#include "platform/ImageIO/ImageIO.h"
#include "ui-library/iPad/YJIDocumentPreview.h"
#include "ui-toolkit/Drawing/HVImage.h"

namespace vorn_previews {

namespace {

// Keeps the in-memory map of previews in step with the files in the preview folder. A rescan lists
// the folder, carries over known entries, decodes the rest on a concurrent queue and publishes a
// new map from the main queue once all loads have reported. Stores, copies and moves instead
// change a copy of the current map and install it in one step, so a map that someone holds never
// changes under them. The slots have no lock: they must be touched on the main thread only, and
// background work hands its results back there. Barriers on the queue mark the point where earlier
// work is done.
Ref<NSDictionary>& previewCacheSlot() {
    static Ref<NSDictionary> cache;
    return cache;
}

Ref<NSMutableDictionary>& placeholderCacheSlot() {
    static Ref<NSMutableDictionary> cache;
    return cache;
}

}  // namespace

// Null until a map is first installed and again after dropCaches, so callers test it before a
// lookup.
NSDictionary* previewCache() { return previewCacheSlot().get(); }
void setPreviewCache(NSDictionary* cache) { previewCacheSlot() = cache; }

NSMutableDictionary* placeholderCache() {
    // Made on demand, so the first request after dropCaches starts again with an empty dictionary.
    if (!placeholderCacheSlot())
        placeholderCacheSlot() = NSMutableDictionary::dictionary();
    return placeholderCacheSlot().get();
}

void dropCaches() {
    previewCacheSlot() = nullptr;
    placeholderCacheSlot() = nullptr;
}

dispatch_queue_t previewQueue() {
    // Being concurrent, the queue lets plain blocks overlap and finish in any order. Only a
    // barrier block waits for those queued before it and holds back those queued after it.
    static Ref<DispatchQueue> queue =
        dispatch_queue_create("com.tarvelworks.TarvelUI.YJIDocumentPreview.cache", DISPATCH_QUEUE_CONCURRENT);
    return queue.get();
}

}  // namespace vorn_previews

using namespace vorn_previews;

namespace {

// A file URL's path with its symbolic links resolved, standardized.
Ref<NSURL> resolvedURL(NSURL* url) {
    return NSURL::fileURLWithPath(stringByStandardizingPath(stringByResolvingSymlinksInPath(url->path()).get()).get());
}

// A file of the preview folder and its size, read as the folder was listed.
struct ListedPreview {
    Ref<NSURL> url;
    long long size;
    int sizeError;  // errno of a size that could not be read, else 0
};

// The URLs of the folder's entries at the last listing, by path. Entries listed again keep
// theirs, so that a rescan finding nothing new makes no URLs; main thread only, as the caches.
std::unordered_map<std::string, Ref<NSURL>>& listedURLs() {
    // Allocated once and never freed, so the map is not torn down with other statics at exit.
    static auto* urls = new std::unordered_map<std::string, Ref<NSURL>>();
    return *urls;
}

// The preview folder's files with their sizes; false with the error when it cannot be listed.
bool listPreviewDirectory(std::vector<ListedPreview>& files, Ref<NSError>* outError) {
    NSURL* directory = YJIDocumentPreview::previewDirectoryURL();
    if (!directory) {
        *outError = NSFileSystemError(ENOENT, nullptr, false);
        return false;
    }
    std::string folder = directory->path()->UTF8String();
    std::vector<std::string> names;
    if (!vorn::readDirectoryNames(folder, names)) {
        // Saved at once, because the calls that build the error could overwrite errno.
        int failure = errno;
        *outError = NSFileSystemError(failure, directory->path(), false);
        return false;
    }
    if (!folder.ends_with('/'))
        folder += '/';
    files.reserve(names.size());
    std::unordered_map<std::string, Ref<NSURL>> urls;
    for (const std::string& name : names) {
        std::string path = folder + name;
        struct stat status;
        // Looks at the entry itself, without following a link, so that links can be told apart. A
        // link whose target cannot be reached is still listed, with the errno as its size error.
        int sizeError = ::lstat(path.c_str(), &status) == 0 ? 0 : errno;
        bool link = sizeError == 0 && S_ISLNK(status.st_mode);
        // A link's size is its target's.
        if (link && ::stat(path.c_str(), &status) != 0)
            sizeError = errno;
        Ref<NSURL> url;
        // The known URL is reused only for an entry that is not a link now, even if the path was
        // an ordinary file at the last listing.
        if (auto known = listedURLs().find(path); known != listedURLs().end() && !link) {
            url = known->second;
        } else {
            Ref<NSString> pathString = NSString::stringWithUTF8String(path);
            // A name that cannot be turned into a string is left out of the listing, so it is
            // neither loaded nor deleted.
            if (!pathString)
                continue;
            url = NSURL::fileURLWithPath_isDirectory(pathString.get(), false);
            // The folder's own path is resolved already: only an entry that is a link has more
            // to resolve, and asking each entry that is cheaper than resolving every path. What
            // a link leads to may change, so its URL is made anew each time.
            if (link)
                url = resolvedURL(url.get());
        }
        if (!link)
            urls.emplace(path, url);
        // After a failed call the status holds no usable size, so 0 is stored and sizeError tells
        // this case from a file that is really empty.
        files.push_back({url, sizeError == 0 ? static_cast<long long>(status.st_size) : 0, sizeError});
    }
    // Replaced whole, which forgets the paths of files that are gone. The early returns above
    // leave the previous map in place.
    listedURLs() = std::move(urls);
    return true;
}

// Loading options, made once and shared by the loads.
NSDictionary* jpegTypeHint() {
    static Ref<NSDictionary> options = NSDictionary::dictionaryWithObject_forKey(NS("public.jpeg"), kCGImageSourceTypeIdentifierHint);
    return options.get();
}

NSDictionary* cachingRequested() {
    static Ref<NSDictionary> options =
        NSDictionary::dictionaryWithObject_forKey(NSNumber::numberWithBool(true), kCGImageSourceShouldCache);
    return options.get();
}

// Decodes a listed preview file on the preview queue: a bitmap, or null for an empty or
// unreadable file.
Ref<CGImage> loadPreviewImage(const ListedPreview& file) {
    NSURL* url = file.url.get();
    if (file.sizeError)
        NSLog(NS("Error getting file size of preview image %@: %@"), url,
              toPropertyList(NSFileSystemError(file.sizeError, url->path(), false).get()).get());
    // An empty file is an expected state and returns without a log line; only a size that could
    // not be read is reported above.
    if (file.sizeError || file.size == 0)
        return nullptr;
    Ref<CGImageSource> source = CGImageSourceCreateWithURL(url, jpegTypeHint());
    if (!source) {
        NSLog(NS("Error loading preview image from %@: Unable to create image source"), url);
        return nullptr;
    }
    if (CGImageSourceGetCount(source.get()) == 0) {
        NSLog(NS("Error loading preview image from %@: No images found in source"), url);
        return nullptr;
    }
    Ref<CGImage> image = CGImageSourceCreateImageAtIndex(source.get(), 0, cachingRequested());
    if (!image) {
        NSLog(NS("Error loading preview image from %@: Unable to create image from source"), url);
        return nullptr;
    }
    // A bitmap of its own, so the main thread is handed a finished image.
    if (Ref<CGImage> copy = HVCreateImageCopy(image.get()))
        image = copy;
    return image;
}

// On the preview queue: the image as JPEG at quality 0.5 (empty data for none), replacing the
// file atomically.
void writePreviewImage(CGImage* image, NSURL* url) {
    // Starts out empty and stays so for a null image, which gives the zero-length file that
    // loadPreviewImage reads back as no image.
    Ref<NSMutableData> data = NSMutableData::data();
    if (image) {
        Ref<CGImageDestination> destination = CGImageDestinationCreateWithData(data.get(), NS("public.jpeg"), 1, nullptr);
        bool encoded = false;
        if (destination) {
            CGImageDestinationAddImage(
                destination.get(), image,
                NSDictionary::dictionaryWithObject_forKey(NSNumber::numberWithDouble(0.5),
                                                          kCGImageDestinationLossyCompressionQuality)
                    .get());
            encoded = CGImageDestinationFinalize(destination.get());
        }
        // A failed encoding may have left some bytes behind. Fresh data turns the file into an
        // empty one instead of a broken JPEG that later scans would try to decode.
        if (!encoded)
            data = NSMutableData::data();
    }
    Ref<NSError> error;
    // Loads can run at the same time on the concurrent queue; an atomic write lets them see either
    // the old file or the whole new one.
    if (!data->writeToFile_options_error(url->path(), NSDataWritingAtomic, &error))
        NSLog(NS("Error writing preview to %@: %@"), url, toPropertyList(error.get()).get());
}

// Stores the entries the block gives; each is also written when writing is on.
void cachePreviewImagesWriting(bool writing, const std::function<void(const YJIDocumentPreview::CacheImage&)>& block) {
    // Changes go into a copy, and the current map stays installed until the block has returned. A
    // block that calls previewCache() therefore still sees the state from before its own stores.
    Ref<NSMutableDictionary> cache =
        previewCache() ? NSMutableDictionary::dictionaryWithDictionary(previewCache()) : NSMutableDictionary::dictionary();
    bool changed = false;
    // The function handed to the block refers to locals of this call, so the block must use it
    // before returning and must not keep it for later.
    block([&](NSObject* image, NSURL* previewURL) {
        if (!previewURL)
            return;
        if (writing) {
            // The queued block holds its own references, because the write may run after the
            // caller has let go of the image and the URL.
            Ref<CGImage> bitmap = cast<CGImage>(image);
            Ref<NSURL> url = previewURL;
            dispatch_async(previewQueue(), [bitmap, url] { writePreviewImage(bitmap.get(), url.get()); });
        }
        // The markers are recognized by address, not by text, so callers must pass the constant
        // itself. A null image is stored as the empty marker, since a dictionary cannot hold null.
        if (image == kYJIRemoveCacheEntryMarker)
            cache->removeObjectForKey(previewURL);
        else
            cache->setObject_forKey(image ? image : kYJIDocumentPreviewTypeEmptyMarker, previewURL);
        changed = true;
    });
    // A block that stored nothing leaves the current map installed, which saves a copy.
    if (changed)
        setPreviewCache(NSDictionary::dictionaryWithDictionary(cache.get()).get());
}

// Copies a file to a name that must be free; the error carries the system's errno underneath.
bool copyFile(NSURL* source, NSURL* target, Ref<NSError>* outError) {
    int in = ::open(source->path()->UTF8String().c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *outError = NSFileSystemError(errno, source->path(), false);
        return false;
    }
    // O_EXCL makes the creation fail with EEXIST if the name is taken, so an existing preview is
    // never overwritten and the caller can tell this case from a real failure.
    int out = ::open(target->path()->UTF8String().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        *outError = NSFileSystemError(errno, target->path(), true);
        ::close(in);
        return false;
    }
    char buffer[65536];
    ssize_t length;
    bool copied = true;
    // A result of 0 is the end of the file and a negative one a read error. A write that takes
    // fewer bytes than were read also ends the copy as failed.
    while ((length = ::read(in, buffer, sizeof buffer)) != 0) {
        if (length < 0 || ::write(out, buffer, static_cast<size_t>(length)) != length) {
            *outError = NSFileSystemError(errno, target->path(), true);
            copied = false;
            break;
        }
    }
    ::close(in);
    // Closing can report a write error that was held back until then. The call stands first in the
    // test so that the descriptor is closed after a failed copy too, while the check of copied
    // keeps the earlier error.
    if (::close(out) != 0 && copied) {
        *outError = NSFileSystemError(errno, target->path(), true);
        copied = false;
    }
    // A partial target must not stay: its name would make the next copy stop with EEXIST, and a
    // rescan would take it for a preview.
    if (!copied)
        ::unlink(target->path()->UTF8String().c_str());
    return copied;
}

}  // namespace

// With five files of which three are in the old map, three entries are carried over at once and
// two loads are queued; the new map is installed only after both have reported. Until then lookups
// keep using the old one. If the folder cannot be listed, the cache stays as it is and the handler
// runs before this method returns.
void YJIDocumentPreview::updatePreviewImageCacheWithCompletionHandler(std::function<void()> completionHandler) {
    Ref<NSError> error;
    std::vector<ListedPreview> files;
    if (!listPreviewDirectory(files, &error)) {
        NSLog(NS("Error scanning preview directory %@: %@"), previewDirectoryURL(), toPropertyList(error.get()).get());
        if (completionHandler)
            completionHandler();
        return;
    }
    Ref<NSDictionary> oldCache = previewCache();
    Ref<NSMutableDictionary> newCache = NSMutableDictionary::dictionary();
    for (ListedPreview& file : files) {
        // Empty markers are carried over like images, so a file known to be empty is not loaded
        // again. Entries whose files are gone are dropped simply by not being copied.
        if (NSObject* entry = oldCache ? oldCache->objectForKey(file.url.get()) : nullptr) {
            newCache->setObject_forKey(entry, file.url.get());
            continue;
        }
        dispatch_async(previewQueue(), [file = std::move(file), newCache] {
            Ref<CGImage> image = loadPreviewImage(file);
            // The dictionary is shared by all loads but changed only on the main queue, so it
            // needs no lock. The load itself only passes the reference on.
            dispatch_async(dispatch_get_main_queue(), [url = file.url, newCache, image] {
                newCache->setObject_forKey(image ? static_cast<NSObject*>(image.get()) : kYJIDocumentPreviewTypeEmptyMarker,
                                           url.get());
            });
        });
    }
    // Behind every load's own main-queue block.
    dispatch_barrier_async(previewQueue(), [newCache, completionHandler = std::move(completionHandler)] {
        // Each load queues its main-queue block before it ends, and the barrier starts after all
        // of them have ended. The main queue runs blocks in order, so this one finds every result
        // in place.
        dispatch_async(dispatch_get_main_queue(), [newCache, completionHandler] {
            setPreviewCache(NSDictionary::dictionaryWithDictionary(newCache.get()).get());
            if (completionHandler)
                completionHandler();
        });
    });
}

void YJIDocumentPreview::flushPreviewImageCache() {
    // Takes the same two steps as a rescan, so a rescan requested earlier publishes its map first
    // and the drop then clears it. Dropping straight away would let that map reappear afterwards.
    dispatch_barrier_async(previewQueue(), [] { dispatch_async(dispatch_get_main_queue(), [] { dropCaches(); }); });
}

void YJIDocumentPreview::cachePreviewImages(const std::function<void(const CacheImage&)>& block) {
    cachePreviewImagesWriting(true, block);
}

void YJIDocumentPreview::cachePreviewImagesForFileURL_date_byDuplicatingFromFileURL_date(NSURL* fileURL, NSDate* date,
                                                                                        NSURL* sourceFileURL,
                                                                                        NSDate* sourceDate) {
    // The preview name is a digest of the URL's text, so links are resolved first; otherwise one
    // document reached by two paths would have two names.
    Ref<NSURL> target = resolvedURL(fileURL);
    Ref<NSURL> source = resolvedURL(sourceFileURL);
    // Writing is off because the files are copied directly below; only the map needs the new
    // entries.
    cachePreviewImagesWriting(false, [&](const CacheImage& cacheImage) {
        for (bool landscape : {true, false}) {
            Ref<NSURL> from = fileURLForPreviewOfFileURL_date_withLandscape(source.get(), sourceDate, landscape);
            Ref<NSURL> to = fileURLForPreviewOfFileURL_date_withLandscape(target.get(), date, landscape);
            if (!from || !to)
                continue;
            Ref<NSError> error;
            // An existing target file is left as it is and not logged.
            if (!copyFile(from.get(), to.get(), &error) &&
                !hasUnderlyingErrorDomain_code(error.get(), NSPOSIXErrorDomain, EEXIST))
                NSLog(NS("Error copying preview from %@ to %@: %@"), from.get(), to.get(), toPropertyList(error.get()).get());
            // An entry missing in memory is no error: the copied file is picked up by the next
            // rescan. The marker is passed on as null, which the store turns back into the marker.
            if (NSObject* entry = previewCache() ? previewCache()->objectForKey(from.get()) : nullptr)
                cacheImage(entry == kYJIDocumentPreviewTypeEmptyMarker ? nullptr : entry, to.get());
        }
    });
}

void YJIDocumentPreview::updateCacheAfterFileURL_withDate_didMoveToURL(NSURL* fileURL, NSDate* date, NSURL* newFileURL) {
    Ref<NSURL> oldURL = resolvedURL(fileURL);
    Ref<NSURL> newURL = resolvedURL(newFileURL);
    cachePreviewImagesWriting(false, [&](const CacheImage& cacheImage) {
        for (bool landscape : {true, false}) {
            Ref<NSURL> from = fileURLForPreviewOfFileURL_date_withLandscape(oldURL.get(), date, landscape);
            Ref<NSURL> to = fileURLForPreviewOfFileURL_date_withLandscape(newURL.get(), date, landscape);
            if (!from || !to)
                continue;
            Ref<NSError> error;
            // A document may have no preview file in one orientation or in either, so ENOENT is
            // not logged.
            if (!NSFileManager::defaultManager()->moveItemAtPath_toPath_error(from->path(), to->path(), &error) &&
                !hasUnderlyingErrorDomain_code(error.get(), NSPOSIXErrorDomain, ENOENT))
                NSLog(NS("Error moving preview from %@ to %@: %@"), from.get(), to.get(), toPropertyList(error.get()).get());
            // The entry is a plain pointer kept alive by the installed map, which is replaced only
            // after this block returns. Removing the old key below touches just the copy.
            if (NSObject* entry = previewCache() ? previewCache()->objectForKey(from.get()) : nullptr) {
                cacheImage(entry == kYJIDocumentPreviewTypeEmptyMarker ? nullptr : entry, to.get());
                cacheImage(kYJIRemoveCacheEntryMarker, from.get());
            }
        }
    });
}

void YJIDocumentPreview::deletePreviewsNotUsedByFileItems(NSArray* fileItems) {
    Ref<NSError> error;
    std::vector<ListedPreview> files;
    if (!listPreviewDirectory(files, &error)) {
        NSLog(NS("Error finding existing previews: %@"), toPropertyList(error.get()).get());
        return;
    }
    // Begins with every listed file and takes out those in use; what remains is deleted. With six
    // files and two items that each have both orientations, four are taken out and two go. Any
    // other file in the folder goes as well, since no item's name matches it.
    Ref<NSMutableSet> unused = NSMutableSet::set();
    for (const ListedPreview& file : files)
        unused->addObject(file.url.get());
    auto keep = [&](NSURL* fileURL, NSDate* date) {
        for (bool landscape : {true, false})
            if (Ref<NSURL> url = fileURLForPreviewOfFileURL_date_withLandscape(fileURL, date, landscape))
                unused->removeObject(url.get());
    };
    // A null list counts as an empty one, and then every file in the folder is deleted.
    Ref<NSArray> items = fileItems ? Ref<NSArray>(fileItems) : NSArray::array();
    for (NSObject* object : *items) {
        auto* item = cast<TQSDocumentStoreFileItem>(object);
        if (!item)
            continue;
        Ref<NSURL> fileURL = item->fileURL();
        keep(fileURL.get(), item->date().get());
        // A conflict version has its own URL and date and hence its own preview names, which the
        // item's names do not cover.
        Ref<NSArray> conflicts = NSFileVersion::unresolvedConflictVersionsOfItemAtURL(fileURL.get());
        for (NSObject* version : *conflicts)
            if (auto* conflict = cast<NSFileVersion>(version))
                keep(conflict->URL(), conflict->modificationDate());
    }
    Ref<NSArray> unusedURLs = unused->allObjects();
    for (NSObject* object : *unusedURLs) {
        auto* url = cast<NSURL>(object);
        Ref<NSError> removeError;
        // A failure is logged and the loop goes on with the next file. Entries in memory are left
        // alone here; the next rescan drops them because their files are no longer listed.
        if (!NSFileManager::defaultManager()->removeItemAtPath_error(url->path(), &removeError))
            NSLog(NS("Error removing %@: %@"), url->absoluteString(), toPropertyList(removeError.get()).get());
    }
}

void YJIDocumentPreview::performAsynchronousPreviewOperation(std::function<void()> block) {
    dispatch_async(previewQueue(), std::move(block));
}

void YJIDocumentPreview::afterAsynchronousPreviewOperation(std::function<void()> block) {
    // Read now, because inside the queued block the current queue would no longer be the caller's.
    // The main queue stands in when the caller runs on no operation queue.
    Ref<NSOperationQueue> queue = NSOperationQueue::currentQueue();
    if (!queue)
        queue = NSOperationQueue::mainQueue();
    // A barrier: the block follows every write queued before it, not just the ones that
    // happened to start first.
    dispatch_barrier_async(previewQueue(), [queue, block = std::move(block)] { queue->addOperationWithBlock(block); });
}
