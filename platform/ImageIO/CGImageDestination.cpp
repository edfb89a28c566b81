/*
 * Collects one image and its quality, then encodes it once and delivers the bytes to a data object
 * or a file. The create functions check type, target and count and set exactly one kind of target;
 * addImage must come before finalize, which uses the destination up whether or not it succeeds.
 * The C-style functions accept a null destination, so a failed creation shows up as false from
 * CGImageDestinationFinalize.
 */
#include "platform/ImageIO/CGImageDestination.h"

#include "platform/Foundation/Class.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSString.h"
#include "platform/Foundation/NSURL.h"
#include "platform/ImageIO/ImageCodec.h"

VORN_DEFINE_CLASS(CGImageDestination, NSObject)

namespace {

// Returns the shared constant instead of the caller's string, so _type does not depend on that
// string's lifetime and finalize() can compare pointers.
NSString* knownType(NSString* type) {
    if (!type)
        return nullptr;
    if (type->isEqualToString(vorn_imageio::PNGType))
        return vorn_imageio::PNGType;
    if (type->isEqualToString(vorn_imageio::JPEGType))
        return vorn_imageio::JPEGType;
    return nullptr;
}

}  // namespace

CGImageDestination::CGImageDestination(NSString* type, Ref<NSMutableData> data, Ref<NSString> path)
    : _type(type), _data(std::move(data)), _path(std::move(path)) {}

void CGImageDestination::addImage(CGImage* image, NSDictionary* properties) {
    // The first image wins. A null image leaves the place free for a later call.
    if (_image || _finalized || !image)
        return;
    _image = image;
    // Without a number under the key _quality stays 0.75; a number found goes to the encoder as
    // given.
    if (auto* quality = properties ? cast<NSNumber>(properties->objectForKey(kCGImageDestinationLossyCompressionQuality))
                                   : nullptr)
        _quality = quality->doubleValue();
}

bool CGImageDestination::finalize() {
    if (_finalized || !_image)
        return false;
    // Set before encoding, so a failed attempt cannot be repeated either.
    _finalized = true;
    // knownType() lets through two types, so whatever is not PNG here is JPEG.
    Ref<NSData> encoded = _type == vorn_imageio::PNGType ? vorn_imageio::encodePNG(_image.get())
                                                         : vorn_imageio::encodeJPEG(_image.get(), _quality);
    if (!encoded)
        return false;
    if (_data) {
        // Appending keeps what the data object already held in front of the image.
        _data->appendData(encoded.get());
        return true;
    }
    return encoded->writeToFile_options_error(_path.get(), NSDataWritingAtomic, nullptr);
}

Ref<CGImageDestination> CGImageDestinationCreateWithData(NSMutableData* data, NSString* type, size_t count,
                                                         NSDictionary*) {
    NSString* known = knownType(type);
    if (!data || !known || count != 1)
        return nullptr;
    return make<CGImageDestination>(known, data, nullptr);
}

Ref<CGImageDestination> CGImageDestinationCreateWithURL(NSURL* url, NSString* type, size_t count, NSDictionary*) {
    NSString* known = knownType(type);
    if (!url || !url->isFileURL() || !known || count != 1)
        return nullptr;
    return make<CGImageDestination>(known, nullptr, url->path());
}

void CGImageDestinationAddImage(CGImageDestinationRef destination, CGImageRef image, NSDictionary* properties) {
    if (destination)
        destination->addImage(image, properties);
}

bool CGImageDestinationFinalize(CGImageDestinationRef destination) { return destination && destination->finalize(); }
