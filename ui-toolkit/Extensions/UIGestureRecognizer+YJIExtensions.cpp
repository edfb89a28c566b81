/*
 * Finds views from a gesture's location, by hit-testing the recognizer's own view or by measuring
 * to the centres of given views.
 */
#include "ui-toolkit/Extensions/UIGestureRecognizer+YJIExtensions.h"

#include "platform/UIKit/UIView.h"

UIView* hitView(UIGestureRecognizer* recognizer) {
    UIView* view = recognizer ? recognizer->view() : nullptr;
    if (!view)
        return nullptr;
    return view->hitTest_withEvent(recognizer->locationInView(view), nullptr);
}

UIView* nearestViewFromViews_relativeToView_maximumDistance(UIGestureRecognizer* recognizer, NSArray* views,
                                                            UIView* referenceView, CGFloat maximumDistance) {
    if (!recognizer || !views)
        return nullptr;
    const CGPoint location = recognizer->locationInView(referenceView);
    UIView* nearest = nullptr;
    // Squared distances order the same way and need no square root.
    CGFloat nearestSquared = maximumDistance * maximumDistance;
    for (NSObject* object : *views) {
        auto* view = cast<UIView>(object);
        if (!view)
            continue;
        // Converting to the reference view makes views from different superviews comparable.
        const CGRect frame = view->convertRect_toView(view->bounds(), referenceView);
        const CGFloat dx = CGRectGetMidX(frame) - location.x, dy = CGRectGetMidY(frame) - location.y;
        const CGFloat squared = dx * dx + dy * dy;
        // The first match may lie exactly at the limit; a later one must be strictly nearer, which
        // keeps the earlier on a tie.
        if (squared <= nearestSquared && (!nearest || squared < nearestSquared)) {
            nearest = view;
            nearestSquared = squared;
        }
    }
    return nearest;
}
