/*
 * Builds four image-backed views and lays them out just outside a view's bounds. Adding and
 * placing are separate steps: the first gives the views no frame, and its array is handed to the
 * second to place them. A view's index in that array, not its image, decides which side it gets,
 * with the flag swapping the first two.
 */
#include "ui-toolkit/Extensions/YJIShadowEdges.h"

#include <array>

#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIImage.h"

namespace {

constexpr CGFloat ShadowThickness = 16;

// Loaded once for the life of the process, in the order the edge views are answered.
const std::array<Ref<UIImage>, 4>& shadowImages() {
    static const std::array<Ref<UIImage>, 4> images = {
        UIImage::imageNamed(NS("YJIShadowBorderBottom.png")),
        UIImage::imageNamed(NS("YJIShadowBorderTop.png")),
        UIImage::imageNamed(NS("YJIShadowBorderLeft.png")),
        UIImage::imageNamed(NS("YJIShadowBorderRight.png")),
    };
    return images;
}

}  // namespace

Ref<NSArray> YJIViewAddShadowEdges(UIView* view) {
    Ref<NSMutableArray> edges = make<NSMutableArray>();
    for (const Ref<UIImage>& image : shadowImages()) {
        Ref<UIView> edge = make<UIView>();
        CALayer* layer = edge->layer();
        layer->needsDisplayOnBoundsChange = false;
        // A missing image still yields a view, which keeps four entries and their indices.
        if (image) {
            layer->setContents(image->CGImage());
            layer->setContentsScale(image->scale());
        }
        // A zero-sized centre at the midpoint keeps the image's outer parts unstretched.
        layer->setContentsCenter(CGRectMake(0.5, 0.5, 0, 0));
        if (view)
            view->addSubview(edge.get());
        edges->addObject(edge.get());
    }
    return edges;
}

void YJIViewLayoutShadowEdges(UIView* view, NSArray* edgeViews, bool shadowAtBottomFirst) {
    // The lookups below need indices 0 to 3 to exist.
    if (!view || !edgeViews || edgeViews->count() != 4)
        return;
    const CGRect b = view->bounds();
    const CGFloat t = ShadowThickness;
    const CGFloat below = CGRectGetMaxY(b), above = CGRectGetMinY(b) - t;
    auto edge = [edgeViews](NSUInteger index) { return static_cast<UIView*>(edgeViews->objectAtIndex(index)); };
    // Bounds of 200x100 at the origin give below 100, above -16 and a width of 200 + 2 * 16 = 232,
    // so these strips also cover the corners.
    edge(0)->setFrame(CGRectMake(CGRectGetMinX(b) - t, shadowAtBottomFirst ? below : above, b.size.width + 2 * t, t));
    edge(1)->setFrame(CGRectMake(CGRectGetMinX(b) - t, shadowAtBottomFirst ? above : below, b.size.width + 2 * t, t));
    edge(2)->setFrame(CGRectMake(CGRectGetMinX(b) - t, CGRectGetMinY(b), t, b.size.height));
    edge(3)->setFrame(CGRectMake(CGRectGetMaxX(b), CGRectGetMinY(b), t, b.size.height));
}
