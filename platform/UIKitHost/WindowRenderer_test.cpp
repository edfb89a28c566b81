#include "platform/UIKitHost/WindowRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/CoreGraphics/CGBitmapContext.h"

namespace {

// Draws a red square and leaves an open path and a skewed text matrix behind, as careless
// drawing code may; or draws nothing at all.
struct LitteringDelegate : HostDelegate {
    bool drawSquare = true;
    void hostDidReceiveEvent(const HostEvent&) override {}
    void hostDrawWindow(CGContextRef context, CGSize) override {
        if (!drawSquare)
            return;
        CGContextSetRGBFillColor(context, 1, 0, 0, 1);
        CGContextFillRect(context, CGRectMake(2, 2, 4, 4));
        CGContextSetTextMatrix(context, CGAffineTransformMakeScale(3, 3));
        CGContextMoveToPoint(context, 0, 0);
        CGContextAddLineToPoint(context, 8, 8);
    }
};

bool samePixels(CGContextRef reused, CGImageRef fresh) {
    Ref<CGContext> freshPixels = vorn_host::makeWindowContext(CGSizeMake(8, 6), 1);
    CGContextDrawImage(freshPixels.get(), CGRectMake(0, 0, 8, 6), fresh);
    return std::memcmp(CGBitmapContextGetData(reused), CGBitmapContextGetData(freshPixels.get()),
                       CGBitmapContextGetBytesPerRow(reused) * CGBitmapContextGetHeight(reused)) == 0;
}

TEST(WindowRenderer, AReusedContextDrawsEachFrameAsAFreshOneWould) {
    LitteringDelegate delegate;
    Ref<CGContext> kept;
    const CGSize size = CGSizeMake(8, 6);

    CGContextRef first = vorn_host::reuseWindowContext(kept, size, 1);
    vorn_host::drawWindow(&delegate, first, size);
    delegate.drawSquare = false;
    CGContextRef second = vorn_host::reuseWindowContext(kept, size, 1);
    EXPECT_EQ(second, first);
    EXPECT_TRUE(CGContextIsPathEmpty(second));
    EXPECT_TRUE(CGAffineTransformIsIdentity(CGContextGetTextMatrix(second)));
    vorn_host::drawWindow(&delegate, second, size);
    EXPECT_TRUE(samePixels(second, vorn_host::renderWindow(&delegate, size, 1).get()))
        << "the last frame's square shows through";

    CGContextRef turned = vorn_host::reuseWindowContext(kept, CGSizeMake(6, 8), 2);
    EXPECT_EQ(CGBitmapContextGetWidth(turned), 12u);
    EXPECT_EQ(CGBitmapContextGetHeight(turned), 16u);
}

// White rows, one under the other with no gap, as a list draws them.
struct RowsDelegate : HostDelegate {
    void hostDidReceiveEvent(const HostEvent&) override {}
    void hostDrawWindow(CGContextRef context, CGSize size) override {
        CGContextSetRGBFillColor(context, 1, 1, 1, 1);
        for (CGFloat top = 0; top < size.height; top += 52)
            CGContextFillRect(context, CGRectMake(0, top, size.width, 52));
    }
};

// The darkest sample of any pixel's channels.
int darkest(CGContextRef context) {
    const auto* bytes = static_cast<const unsigned char*>(CGBitmapContextGetData(context));
    int least = 255;
    for (size_t row = 0; row < CGBitmapContextGetHeight(context); ++row)
        for (size_t column = 0; column < CGBitmapContextGetWidth(context); ++column)
            for (size_t channel = 0; channel < 3; ++channel)
                least = std::min<int>(least, bytes[row * CGBitmapContextGetBytesPerRow(context) + column * 4 + channel]);
    return least;
}

// A window shown smaller than its points (a laptop's desktop) has no seams where rows meet, and
// one shown at the device's scale is the drawn bitmap itself.
TEST(WindowRenderer, AWindowShownAtAFractionalScaleHasNoSeamsBetweenRows) {
    RowsDelegate rows;
    const CGSize size = CGSizeMake(40, 520);
    // 36 by 468 pixels, whole, with the rows' edges between pixels.
    const CGFloat fit = 0.9;
    // Drawn straight at that scale, each row's edge is blended over the black beneath.
    Ref<CGContext> straight = vorn_host::makeWindowContext(size, fit);
    vorn_host::drawWindow(&rows, straight.get(), size);
    ASSERT_LT(darkest(straight.get()), 250) << "the fault this guards against shows without resampling";

    vorn_host::WindowFrames frames;
    CGRect changed;
    CGContextRef shown = vorn_host::updateWindowForDisplay(&rows, frames, size, 1, fit, CGRectNull, true, &changed);
    EXPECT_EQ(CGBitmapContextGetWidth(shown), CGBitmapContextGetWidth(straight.get()));
    EXPECT_EQ(CGBitmapContextGetHeight(shown), CGBitmapContextGetHeight(straight.get()));
    EXPECT_GE(darkest(shown), 250);
    EXPECT_EQ(vorn_host::updateWindowForDisplay(&rows, frames, size, 2, 2, CGRectNull, true, &changed),
              frames.drawn.get());
    EXPECT_EQ(frames.shown, nullptr);
}

}  // namespace
