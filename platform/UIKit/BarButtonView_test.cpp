/*
 * Renders plain system items into a small bitmap and measures the ink, to tell a real glyph from
 * the fallback dot. The trash item is checked against the size its strokes should cover, and an
 * item with no glyph against the dot's.
 */
#include "platform/UIKit/BarButtonView.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/CoreGraphics/CoreGraphics.h"
#include "platform/CoreGraphics/TestSupport/RGBABitmap.h"
#include "platform/UIKit/UIKit.h"

namespace {

using vorn_test::RGBABitmap;

// Zero by zero when nothing was drawn.
struct InkBox {
    int width = 0, height = 0;
};

// The extent of what a plain system item's button draws on a clear ground, in points.
InkBox inkOfSystemItem(UIBarButtonSystemItem systemItem) {
    Ref<UIBarButtonItem> item = UIBarButtonItem::itemWithBarButtonSystemItem_target_action(systemItem, nullptr, "");
    // Plain style draws no bezel, so the glyph is the only ink.
    item->setStyle(UIBarButtonItemStylePlain);
    auto view = make<vorn_uikit::BarButtonView>(item.get(), false);
    constexpr size_t width = 40, height = 30;
    view->setFrame(CGRectMake(0, 0, width, height));
    RGBABitmap bitmap(width, height);
    // Flips the bitmap's bottom-left origin to the top-left one that views draw from.
    CGContextTranslateCTM(bitmap.context(), 0, height);
    CGContextScaleCTM(bitmap.context(), 1, -1);
    view->layer()->renderInContext(bitmap.context());
    // The box starts inside out, so the first inked pixel sets all four sides and `right` stays -1
    // if there is none.
    int left = width, right = -1, top = height, bottom = -1;
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            if (bitmap.at(x, y).a > 128) {
                left = std::min(left, int(x)), right = std::max(right, int(x));
                top = std::min(top, int(y)), bottom = std::max(bottom, int(y));
            }
    // Both edges are inclusive: columns 16 to 23 make a width of 8.
    return right < 0 ? InkBox{} : InkBox{right - left + 1, bottom - top + 1};
}

TEST(BarButtonView, TheTrashItemDrawsABinNotTheDotOfItemsWithoutAGlyph) {
    const InkBox fallback = inkOfSystemItem(UIBarButtonSystemItemCompose);
    ASSERT_GT(fallback.width, 0) << "an item without a glyph of its own still shows a dot";
    // The dot is 8 points across.
    EXPECT_LE(fallback.height, 10);

    // A bin with its lid and handle fills most of the glyph's 20-point square, taller than wide.
    const InkBox trash = inkOfSystemItem(UIBarButtonSystemItemTrash);
    // The strokes span about 18 points by 16, so these limits leave room for soft edges.
    EXPECT_GE(trash.height, 16);
    EXPECT_GE(trash.width, 13);
    EXPECT_GT(trash.height, trash.width);
}

}  // namespace
