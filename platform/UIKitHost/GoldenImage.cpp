/*
 * Decides whether a picture passes against a stored PNG, and rewrites that PNG when the
 * environment asks for it. compareWithGolden loads the file and hands both pictures to
 * comparePictures, which redraws each into the same byte layout and counts the pixels beyond the
 * tolerance. The outcome travels in a GoldenResult whose defaults mean failure, so an early return
 * needs to set just the message. Nothing is kept between calls apart from the files themselves.
 */
#include "platform/UIKitHost/GoldenImage.h"

#include <cstdlib>
#include <cstring>

#include "platform/CoreGraphics/CGBitmapContext.h"
#include "platform/Foundation/NSURL.h"
#include "platform/ImageIO/CGImageDestination.h"
#include "platform/ImageIO/CGImageSource.h"

namespace vorn_host {

namespace {

Ref<NSURL> fileURL(const std::string& path) {
    return NSURL::fileURLWithPath(NSString::stringWithUTF8String(path).get());
}

// The picture's pixels as premultiplied RGBA bytes.
std::vector<uint8_t> pixelsOf(CGImageRef image) {
    size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    std::vector<uint8_t> pixels(width * height * 4);
    // The context draws straight into the vector's memory, so the vector must outlive it and keep
    // its size. Rows have no padding, which is what lets comparePictures find a pixel at its index
    // times 4.
    Ref<CGContext> context = CGBitmapContextCreate(pixels.data(), width, height, 8, width * 4,
                                                   CGColorSpaceCreateDeviceRGB().get(), kCGImageAlphaPremultipliedLast);
    // Copy mode replaces the bytes, alpha included, so the result does not depend on what the
    // buffer held.
    CGContextSetBlendMode(context.get(), kCGBlendModeCopy);
    CGContextDrawImage(context.get(), CGRectMake(0, 0, CGFloat(width), CGFloat(height)), image);
    CGContextFlush(context.get());
    return pixels;
}

bool writePNG(CGImageRef image, const std::string& path) {
    Ref<CGImageDestination> destination = CGImageDestinationCreateWithURL(fileURL(path).get(), NS("public.png"), 1, nullptr);
    CGImageDestinationAddImage(destination.get(), image, nullptr);
    return CGImageDestinationFinalize(destination.get());
}

// Read anew at each call, so a test can switch updating on and off while it runs. Just the exact
// value 1 counts; 0 or yes leave the goldens alone.
bool updating() {
    const char* value = std::getenv("VORNIX_UPDATE_GOLDENS");
    return value && std::strcmp(value, "1") == 0;
}

// Here matching means that the file was written. The golden is then the picture itself, hence the
// zero differences.
GoldenResult updated(CGImageRef picture, const std::string& goldenPath) {
    GoldenResult result;
    result.matches = writePNG(picture, goldenPath);
    result.mismatchedShare = 0;
    result.largestDifference = 0;
    if (!result.matches)
        result.message = "cannot write the golden " + goldenPath;
    return result;
}

}  // namespace

GoldenResult compareWithGolden(CGImageRef picture, const std::string& goldenPath, const std::string& diffPath,
                               const GoldenTolerance& tolerance) {
    GoldenResult result;
    Ref<CGImageSource> source = CGImageSourceCreateWithURL(fileURL(goldenPath).get(), nullptr);
    Ref<CGImage> golden = CGImageSourceCreateImageAtIndex(source.get(), 0, nullptr);
    if (!golden) {
        if (updating())
            return updated(picture, goldenPath);
        result.message = "no golden picture at " + goldenPath + " (VORNIX_UPDATE_GOLDENS=1 writes it)";
        return result;
    }
    // While updating, the empty path keeps a difference picture from being drawn for a golden
    // about to be replaced. A golden within the tolerance is left as it is, even then.
    GoldenResult compared = comparePictures(picture, golden.get(), goldenPath, updating() ? "" : diffPath, tolerance);
    return !compared.matches && updating() ? updated(picture, goldenPath) : compared;
}

GoldenResult comparePictures(CGImageRef picture, CGImageRef reference, const std::string& what,
                             const std::string& diffPath, const GoldenTolerance& tolerance) {
    GoldenResult result;
    size_t width = CGImageGetWidth(picture), height = CGImageGetHeight(picture);
    // Both buffers are read at the same offsets below, so sizes must agree first; nothing is
    // scaled to fit.
    if (CGImageGetWidth(reference) != width || CGImageGetHeight(reference) != height) {
        result.message = "the picture is " + std::to_string(width) + "x" + std::to_string(height) + ", " + what +
                         " " + std::to_string(CGImageGetWidth(reference)) + "x" +
                         std::to_string(CGImageGetHeight(reference));
        return result;
    }
    std::vector<uint8_t> ours = pixelsOf(picture), theirs = pixelsOf(reference);
    std::vector<uint8_t> diff(ours.size());
    size_t mismatched = 0;
    // The default of 255 would otherwise win every std::max below.
    result.largestDifference = 0;
    for (size_t pixel = 0; pixel < width * height; ++pixel) {
        int worst = 0;
        // The worst channel decides, not the sum: 10 levels off in each of three channels counts
        // as 10, within the default tolerance of 16.
        for (size_t channel = 0; channel < 4; ++channel)
            worst = std::max(worst, std::abs(int(ours[pixel * 4 + channel]) - int(theirs[pixel * 4 + channel])));
        result.largestDifference = std::max(result.largestDifference, worst);
        uint8_t* out = &diff[pixel * 4];
        if (worst > tolerance.channelDifference) {
            ++mismatched;
            out[0] = 255, out[1] = 0, out[2] = 0, out[3] = 255;
        } else {
            // Squeezes the colour sum into light greys: black gives 160 and white 765 / 12 + 160 =
            // 223, so the value fits a byte and the red stands out.
            auto faded = static_cast<uint8_t>((ours[pixel * 4] + ours[pixel * 4 + 1] + ours[pixel * 4 + 2]) / 12 + 160);
            out[0] = out[1] = out[2] = faded, out[3] = 255;
        }
    }
    result.mismatchedShare = double(mismatched) / double(width * height);
    // With the default share, 768 x 1024 = 786432 pixels allow 1572 mismatches; one more fails.
    result.matches = result.mismatchedShare <= tolerance.mismatchedShare;
    if (result.matches)
        return result;
    Ref<CGDataProvider> provider = CGDataProviderCreateWithCFData(
        NSData::dataWithBytes_length(diff.data(), NSUIntegerFromSize(diff.size())).get());
    Ref<CGImage> diffImage = CGImageCreate(width, height, 8, 32, width * 4, CGColorSpaceCreateDeviceRGB().get(),
                                           kCGImageAlphaPremultipliedLast, provider.get(), nullptr, false,
                                           kCGRenderingIntentDefault);
    // A failed write does not change the verdict; the message just leaves out the path.
    bool wrote = !diffPath.empty() && writePNG(diffImage.get(), diffPath);
    result.message = std::to_string(mismatched) + " pixels (" + std::to_string(result.mismatchedShare * 100) +
                     "%) differ from " + what + " by more than " + std::to_string(tolerance.channelDifference) +
                     " levels, the largest by " + std::to_string(result.largestDifference) +
                     (wrote ? "; the differences are drawn in " + diffPath : "");
    return result;
}

}  // namespace vorn_host
