/*
 * Checks the edge views' parent, stretch setting and frames on a 200x100 view. Frames are spelled
 * as text and joined in array order, so one string comparison covers all four and a failure shows
 * which side moved.
 */
#include "ui-toolkit/Extensions/YJIShadowEdges.h"

#include <gtest/gtest.h>

#include "platform/QuartzCore/CALayer.h"

namespace {

std::string spell(CGRect r) {
    char text[96];
    std::snprintf(text, sizeof text, "%g,%g %gx%g", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

TEST(YJIShadowEdges, FourEdgesRoundTheOutsideOfTheBounds) {
    // The view's own origin of 50,50 must not show in the results, because the edges are placed in
    // its bounds coordinates, which start at 0,0.
    Ref<UIView> view = make<UIView>(CGRectMake(50, 50, 200, 100));
    Ref<NSArray> edges = YJIViewAddShadowEdges(view.get());
    ASSERT_EQ(edges->count(), 4u);
    for (NSObject* edge : *edges) {
        EXPECT_EQ(static_cast<UIView*>(edge)->superview(), view.get());
        EXPECT_TRUE(CGRectEqualToRect(static_cast<UIView*>(edge)->layer()->contentsCenter(), CGRectMake(0.5, 0.5, 0, 0)));
    }
    auto frames = [&] {
        std::string spelled;
        for (NSObject* edge : *edges)
            spelled += (spelled.empty() ? "" : " | ") + spell(static_cast<UIView*>(edge)->frame());
        return spelled;
    };
    YJIViewLayoutShadowEdges(view.get(), edges.get(), true);
    EXPECT_EQ(frames(), "-16,100 232x16 | -16,-16 232x16 | -16,0 16x100 | 200,0 16x100");
    YJIViewLayoutShadowEdges(view.get(), edges.get(), false);
    EXPECT_EQ(frames(), "-16,-16 232x16 | -16,100 232x16 | -16,0 16x100 | 200,0 16x100");

    // Not four views: nothing moves.
    Ref<NSMutableArray> three = make<NSMutableArray>();
    for (NSUInteger i = 0; i < 3; ++i)
        three->addObject(edges->objectAtIndex(i));
    // A frame that the layout would not give here, so finding it unchanged proves the call
    // returned early.
    static_cast<UIView*>(edges->objectAtIndex(0))->setFrame(CGRectZero);
    YJIViewLayoutShadowEdges(view.get(), three.get(), true);
    EXPECT_EQ(spell(static_cast<UIView*>(edges->objectAtIndex(0))->frame()), "0,0 0x0");
}

}  // namespace
