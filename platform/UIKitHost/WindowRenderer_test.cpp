#include "platform/UIKitHost/WindowRenderer.h"

#include <gtest/gtest.h>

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

}  // namespace
