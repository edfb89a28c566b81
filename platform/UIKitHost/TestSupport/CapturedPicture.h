#pragma once
// A picture that an outside tool wrote (ImageMagick's import of a desktop window), read back to
// compare with what the headless host draws.
#include <string>

#include "platform/Foundation/NSURL.h"
#include "platform/ImageIO/CGImageSource.h"

namespace vorn_test {

// Null when the file is missing or no picture.
inline Ref<CGImage> readCapturedPicture(const std::string& path) {
    Ref<CGImageSource> source =
        CGImageSourceCreateWithURL(NSURL::fileURLWithPath(NSString::stringWithUTF8String(path).get()).get(), nullptr);
    return source ? CGImageSourceCreateImageAtIndex(source.get(), 0, nullptr) : nullptr;
}

}  // namespace vorn_test
