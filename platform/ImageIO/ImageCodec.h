#pragma once
// Reading and writing the two image file types the system uses, on libpng and libjpeg. Decoded
// images keep what the file holds: gray stays gray, colour without alpha has no alpha.
#include "platform/CoreGraphics/CGImage.h"
#include "platform/Foundation/NSData.h"

class NSString;

namespace vorn_imageio {

inline constexpr NSString* PNGType = NS("public.png");
inline constexpr NSString* JPEGType = NS("public.jpeg");

// The type the bytes start like, or null.
NSString* typeOfData(NSData* data);

// Null when the bytes are not a whole image of the type, or one larger than 32767 pixels a side
// or 256 MB decoded.
Ref<CGImage> decodePNG(NSData* data);
Ref<CGImage> decodeJPEG(NSData* data);

// Null when the image cannot be encoded.
Ref<NSData> encodePNG(CGImage* image);
// quality from 0 (smallest) to 1 (best); alpha is dropped, transparent parts come out black.
Ref<NSData> encodeJPEG(CGImage* image, double quality);

// The image's pixels as unpremultiplied bytes: gray, RGB or RGBA, as the image has them.
struct PlainPixels {
    size_t channels = 0;
    std::vector<uint8_t> bytes;
};
PlainPixels plainPixels(CGImage* image, bool keepAlpha);

}  // namespace vorn_imageio
