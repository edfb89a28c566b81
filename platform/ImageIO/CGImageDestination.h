#pragma once
// Writes images as a PNG or JPEG file into a mutable data object or a file. These types hold one
// image: further images are refused.
#include "platform/CoreGraphics/CGImage.h"
#include "platform/Foundation/NSData.h"

class NSDictionary;
class NSString;
class NSURL;

// An NSNumber from 0 (smallest file) to 1 (best quality); JPEG only, 0.75 when not given.
inline constexpr NSString* kCGImageDestinationLossyCompressionQuality = NS("kCGImageDestinationLossyCompressionQuality");

class CGImageDestination : public NSObject {
    VORN_DECLARE_CLASS(CGImageDestination)
public:
    CGImageDestination(NSString* type, Ref<NSMutableData> data, Ref<NSString> path);

    void addImage(CGImage* image, NSDictionary* properties);
    bool finalize();

private:
    NSString* _type;
    Ref<NSMutableData> _data;
    Ref<NSString> _path;
    Ref<CGImage> _image;
    double _quality = 0.75;
    bool _finalized = false;
};

using CGImageDestinationRef = CGImageDestination*;

// Null for a type other than "public.png" and "public.jpeg" or a count other than 1.
Ref<CGImageDestination> CGImageDestinationCreateWithData(NSMutableData* data, NSString* type, size_t count,
                                                         NSDictionary* options);
Ref<CGImageDestination> CGImageDestinationCreateWithURL(NSURL* url, NSString* type, size_t count,
                                                        NSDictionary* options);
void CGImageDestinationAddImage(CGImageDestinationRef destination, CGImageRef image, NSDictionary* properties);
// Encodes and writes; false without an image, when encoding fails, the file cannot be written or
// it was finalized before. A file is replaced whole or not at all.
[[nodiscard]] bool CGImageDestinationFinalize(CGImageDestinationRef destination);
