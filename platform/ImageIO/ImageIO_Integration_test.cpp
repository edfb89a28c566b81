// Python's imaging library and ImageMagick as independent readers and writers of the files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/CoreGraphics/CoreGraphics.h"
#include "platform/CoreGraphics/TestSupport/RGBABitmap.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"
#include "platform/Foundation/TestSupport/TemporaryFolder.h"
#include "platform/ImageIO/ImageIO.h"

namespace {

using vorn_test::commandOutput;
using vorn_test::RGBABitmap;

// Debian's interpreter, which the imaging library's Debian package serves, whatever else may
// come first on the path.
const std::string PythonWithImaging = "/usr/bin/python3";

// Prints mode, size, then every pixel as RGBA.
const char* const DumpScript = R"PY(
import sys
from PIL import Image
image = Image.open(sys.argv[1])
print(image.format, image.mode, image.size[0], image.size[1])
print(' '.join('%d,%d,%d,%d' % p for p in image.convert('RGBA').getdata()))
)PY";

// Writes a 24x16 picture of 8-pixel blocks of known colours in the format asked (blocks, so
// that JPEG's shared colour samples stay within one colour).
const char* const WriteScript = R"PY(
import sys
from PIL import Image
colours = [(255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0), (10, 20, 30, 255), (200, 100, 50, 255), (0, 0, 0, 255)]
image = Image.new('RGBA', (24, 16))
image.putdata([colours[(y // 8) * 3 + x // 8] for y in range(16) for x in range(24)])
if sys.argv[2] == 'JPEG':
    image = image.convert('RGB')
image.save(sys.argv[1], sys.argv[2], **({'quality': 95} if sys.argv[2] == 'JPEG' else {}))
)PY";

// Gives each test a temporary folder with both scripts in it; the images that the tests exchange
// with the other programs go there too.
class ImageIO_Integration : public testing::Test {
protected:
    // The streams are temporaries, closed at the end of their statements, so the scripts are
    // complete on disk before an interpreter starts.
    void SetUp() override {
        std::ofstream(_folder.path("dump.py")) << DumpScript;
        std::ofstream(_folder.path("write.py")) << WriteScript;
    }

    // A 4x2 bitmap whose upper row is half opaque orange and half translucent blue. The lower row
    // is never drawn on and stays transparent, which gives the PNG test its four pixels of zeros.
    Ref<CGImage> picture() {
        RGBABitmap bitmap(4, 2);
        CGContextSetRGBFillColor(bitmap.context(), 1, 0.5, 0, 1);
        CGContextFillRect(bitmap.context(), CGRectMake(0, 1, 2, 1));
        CGContextSetRGBFillColor(bitmap.context(), 0, 0, 1, 0.5);
        CGContextFillRect(bitmap.context(), CGRectMake(2, 1, 2, 1));
        return CGBitmapContextCreateImage(bitmap.context());
    }

    // A negative quality passes no properties at all, so the destination falls back on its own
    // default.
    std::string write(CGImage* image, NSString* type, const std::string& name, double quality = -1) {
        Ref<CGImageDestination> destination = CGImageDestinationCreateWithURL(_folder.url(name).get(), type, 1, nullptr);
        Ref<NSDictionary> properties =
            quality < 0 ? nullptr
                        : NSDictionary::dictionaryWithObject_forKey(NSNumber::numberWithDouble(quality),
                                                                    kCGImageDestinationLossyCompressionQuality);
        CGImageDestinationAddImage(destination.get(), image, properties.get());
        // A fatal assertion cannot be used in a function that returns a value, so a failure is
        // recorded and the path is returned all the same. A destination that could not be created
        // is also caught here, since finalizing null gives false.
        EXPECT_TRUE(CGImageDestinationFinalize(destination.get()));
        return _folder.path(name);
    }

    vorn_test::TemporaryFolder _folder{"imageio-oracle"};
};

TEST_F(ImageIO_Integration, PythonReadsOurPNGPixelForPixel) {
    std::string path = write(picture().get(), NS("public.png"), "ours.png");
    std::string dump = commandOutput(PythonWithImaging + " " + _folder.path("dump.py") + " " + path);
    // The top row holds what was drawn at y = 1; alpha stays unpremultiplied in the file.
    EXPECT_EQ(dump, "PNG RGBA 4 2\n255,128,0,255 255,128,0,255 0,0,255,128 0,0,255,128 0,0,0,0 0,0,0,0 0,0,0,0 0,0,0,0\n");
    // With -q pngcheck prints errors only, so empty output means that it found none.
    EXPECT_EQ(commandOutput("pngcheck -q " + path), "");
}

TEST_F(ImageIO_Integration, PythonReadsOurJPEGAndImageMagickReadsItsQuality) {
    for (double quality : {0.5, 0.7, 0.9}) {
        SCOPED_TRACE(quality);
        std::string path = write(picture().get(), NS("public.jpeg"), "ours.jpg", quality);
        // Only the four words of the header line are read. The pixels are left alone because JPEG
        // does not keep them exactly.
        std::istringstream dump(commandOutput(PythonWithImaging + " " + _folder.path("dump.py") + " " + path));
        std::string format, mode;
        int width, height;
        dump >> format >> mode >> width >> height;
        EXPECT_EQ(format, "JPEG");
        // The picture has transparent parts, so this also shows that alpha is dropped on the way
        // out.
        EXPECT_EQ(mode, "RGB");
        EXPECT_EQ(width, 4);
        EXPECT_EQ(height, 2);
        std::string reported = commandOutput("identify -format %Q " + path);
        // The cast cuts off the fraction, so a quality added to the list must not land just below
        // a whole number: 0.29 * 100 would give 28.
        EXPECT_EQ(reported, std::to_string(static_cast<int>(quality * 100)));
    }
}

TEST_F(ImageIO_Integration, WeReadWhatPythonWrites) {
    for (const char* format : {"PNG", "JPEG"}) {
        SCOPED_TRACE(format);
        // The extension is just the format's name; the script gets the format as a separate
        // argument.
        std::string path = _folder.path(std::string("theirs.") + format);
        commandOutput(PythonWithImaging + " " + _folder.path("write.py") + " " + path + " " + format);
        Ref<CGImageSource> source = CGImageSourceCreateWithURL(_folder.url(std::string("theirs.") + format).get(), nullptr);
        Ref<CGImage> image = CGImageSourceCreateImageAtIndex(source.get(), 0, nullptr);
        // Fatal, because the checks below need an image to draw. A source that could not be opened
        // ends here as well, as it yields a null image.
        ASSERT_TRUE(image);
        // The bitmap has the size of the picture, so pixels map one to one and no scaling blends
        // the blocks.
        RGBABitmap bitmap(24, 16);
        CGContextDrawImage(bitmap.context(), CGRectMake(0, 0, 24, 16), image.get());
        bool jpeg = std::string(format) == "JPEG";
        int tolerance = jpeg ? 8 : 0;
        // Both points lie well inside their blocks. (12, 12) is in column 1 of the second row, so
        // the script takes colour 1 * 3 + 1 = 4, which is (200, 100, 50).
        vorn_test::RGBA red = bitmap.at(4, 4), lower = bitmap.at(12, 12);
        EXPECT_NEAR(red.r, 255, tolerance);
        EXPECT_NEAR(red.g, 0, tolerance);
        EXPECT_NEAR(lower.r, 200, tolerance);
        EXPECT_NEAR(lower.g, 100, tolerance);
        // The script turns the picture into RGB before saving a JPEG, so alpha can be checked for
        // PNG alone.
        if (!jpeg) {
            // Half-transparent green, premultiplied once drawn.
            EXPECT_EQ(bitmap.at(12, 4).a, 128);
            // Green 255 at alpha 128 becomes 255 * 128 / 255 = 128 when premultiplied; the
            // tolerance of 1 leaves room for rounding.
            EXPECT_NEAR(bitmap.at(12, 4).g, 128, 1);
            // Column 2 of the first row is the blue with alpha 0, which must leave the bitmap
            // transparent.
            EXPECT_EQ(bitmap.at(20, 4).a, 0);
        }
    }
}

}  // namespace
