#pragma once
// A PDF page turned into pixels by poppler's own rasteriser (pdftoppm), to compare with what our
// bitmap contexts draw.
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/CoreGraphics/TestSupport/RGBABitmap.h"
#include "platform/Foundation/TestSupport/CommandOutput.h"

namespace vorn_test {

struct PopplerRaster {
    int width = 0;
    int height = 0;
    // RGB bytes, rows from the top.
    std::vector<uint8_t> rgb;

    // The first page of the PDF at 72 dots an inch, one pixel a point.
    static PopplerRaster ofFirstPage(const std::string& pdfPath, const std::string& outputBase) {
        commandOutput("pdftoppm -r 72 -singlefile " + pdfPath + " " + outputBase);
        PopplerRaster raster;
        std::ifstream file(outputBase + ".ppm", std::ios::binary);
        std::string magic;
        int maximum;
        file >> magic >> raster.width >> raster.height >> maximum;
        file.get();
        raster.rgb.assign(std::istreambuf_iterator<char>(file), {});
        return raster;
    }

    bool complete() const { return rgb.size() == size_t(width) * size_t(height) * 3; }

    // The mean difference per channel (0 to 255) from a bitmap of the same size.
    double meanErrorFrom(const RGBABitmap& ours) const {
        double total = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const RGBA pixel = ours.at(size_t(x), size_t(y));
                const uint8_t* their = &rgb[size_t(y * width + x) * 3];
                total += std::abs(pixel.r - their[0]) + std::abs(pixel.g - their[1]) + std::abs(pixel.b - their[2]);
            }
        }
        return total / (double(width) * height * 3);
    }
};

}  // namespace vorn_test
