/*
 * Recognises the type of some bytes once, at construction, and decodes them when an image is asked
 * for. The decoded image may be kept in _cached, and a failed decode is remembered in _failed, so
 * bad bytes are not decoded again. The C-style functions answer a null source with null or 0, so a
 * caller may pass on the result of a failed creation.
 */
#include "platform/ImageIO/CGImageSource.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSURL.h"
#include "platform/ImageIO/ImageCodec.h"

VORN_DEFINE_CLASS(CGImageSource, NSObject)

namespace {

bool shouldCache(NSDictionary* options, bool fallback) {
    auto* value = options ? cast<NSNumber>(options->objectForKey(kCGImageSourceShouldCache)) : nullptr;
    return value ? value->boolValue() : fallback;
}

}  // namespace

// _type is read from _data, as the parameter has been moved from by then; this needs _data to stay
// declared before _type.
CGImageSource::CGImageSource(Ref<NSData> data, bool cache)
    : _data(std::move(data)), _type(vorn_imageio::typeOfData(_data.get())), _shouldCache(cache) {}

Ref<CGImage> CGImageSource::imageAtIndex(size_t index, NSDictionary* options) {
    // count() is 0 for an unknown type, so such data never reaches the decoders and the second
    // branch below can take JPEG for granted.
    if (index >= count() || _failed)
        return nullptr;
    // An image already kept is returned even if this call's options ask for no caching.
    if (_cached)
        return _cached;
    Ref<CGImage> image = _type == vorn_imageio::PNGType ? vorn_imageio::decodePNG(_data.get())
                                                        : vorn_imageio::decodeJPEG(_data.get());
    _failed = !image;
    // The call's own option outranks the one given at creation.
    if (image && shouldCache(options, _shouldCache))
        _cached = image;
    return image;
}

Ref<CGImageSource> CGImageSourceCreateWithData(NSData* data, NSDictionary* options) {
    return data ? make<CGImageSource>(NSData::dataWithData(data), shouldCache(options, true)) : nullptr;
}

Ref<CGImageSource> CGImageSourceCreateWithURL(NSURL* url, NSDictionary* options) {
    if (!url || !url->isFileURL())
        return nullptr;
    Ref<NSData> data = NSData::dataWithContentsOfFile(url->path());
    return data ? make<CGImageSource>(data, shouldCache(options, true)) : nullptr;
}

NSString* CGImageSourceGetType(CGImageSourceRef source) { return source ? source->type() : nullptr; }

size_t CGImageSourceGetCount(CGImageSourceRef source) { return source ? source->count() : 0; }

Ref<CGImage> CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index, NSDictionary* options) {
    return source ? source->imageAtIndex(index, options) : nullptr;
}
