#pragma once
// Reads images from the bytes of a PNG or JPEG file, recognised by their first bytes whatever
// the type hint says.
#include "platform/CoreGraphics/CGImage.h"
#include "platform/Foundation/NSData.h"

class NSDictionary;
class NSString;
class NSURL;

inline constexpr NSString* kCGImageSourceTypeIdentifierHint = NS("kCGImageSourceTypeIdentifierHint");
// An NSNumber boolean: keep the decoded image for later requests (the default) or decode anew.
inline constexpr NSString* kCGImageSourceShouldCache = NS("kCGImageSourceShouldCache");

class CGImageSource : public NSObject {
    VORN_DECLARE_CLASS(CGImageSource)
public:
    CGImageSource(Ref<NSData> data, bool shouldCache);

    NSString* type() const { return _type; }
    size_t count() const { return _type ? 1 : 0; }
    Ref<CGImage> imageAtIndex(size_t index, NSDictionary* options);

private:
    Ref<NSData> _data;
    NSString* _type;
    bool _shouldCache;
    Ref<CGImage> _cached;
    bool _failed = false;
};

using CGImageSourceRef = CGImageSource*;

Ref<CGImageSource> CGImageSourceCreateWithData(NSData* data, NSDictionary* options);
// Null when the file cannot be read.
Ref<CGImageSource> CGImageSourceCreateWithURL(NSURL* url, NSDictionary* options);
// "public.png" or "public.jpeg"; null for bytes of neither type.
NSString* CGImageSourceGetType(CGImageSourceRef source);
// 1 for an image of a known type, 0 otherwise.
size_t CGImageSourceGetCount(CGImageSourceRef source);
// Null past the count or when the bytes do not decode.
Ref<CGImage> CGImageSourceCreateImageAtIndex(CGImageSourceRef source, size_t index, NSDictionary* options);
