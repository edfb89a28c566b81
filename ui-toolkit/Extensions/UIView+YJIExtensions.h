#pragma once
// Extra operations on views: snapshots, walks up and down the view tree, and the insets from a
// view's bounds to what it visibly shows.
#include <functional>

#include "platform/UIKit/UIGeometry.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UIView.h"

// The view laid out and its layer rendered into an image of the size (at the screen's scale),
// the bounds scaled to fill it; null when the size or the bounds are empty.
Ref<UIImage> snapshotImageWithSize(UIView* view, CGSize size);
// An image of the bounds times the factor, rounded up to whole points.
Ref<UIImage> snapshotImageWithScale(UIView* view, CGFloat factor);
Ref<UIImage> snapshotImage(UIView* view);

// The view itself or its nearest superview that the test accepts; the view itself without a test.
UIView* containingViewMatching(UIView* view, const std::function<bool(UIView*)>& test);
// The same for a view of the class or one of its subclasses.
UIView* containingViewOfClass(UIView* view, const Class* cls);

// What a visitor of applyToViewTree answers for a view.
enum YJIViewTreeVisit : NSInteger {
    YJIViewTreeStop = 0,             // ends the whole walk
    YJIViewTreeSkipSubviews = 1,     // goes on elsewhere without this view's subviews
    YJIViewTreeVisitSubviews = 2,    // goes on into this view's subviews, in order
};
// Walks the view and its subviews depth-first. Answers YJIViewTreeStop when the walk was stopped
// (any answer other than the two that go on stops it, and so does a missing visitor), else
// YJIViewTreeVisitSubviews.
NSInteger applyToViewTree(UIView* view, const std::function<NSInteger(UIView*)>& visitor);

// The insets from the bounds to the union of the visible subviews' content, measured only by a
// plain UIView and by views that answer true to "recurseWhenComputingBorderEdgeInsets"; every
// other view answers zero insets. Subviews that answer true to
// "skipWhenComputingBorderEdgeInsets" (by default: hidden, or alpha 0) are left out. Subclasses
// change both answers by registering their own operations under those names.
UIEdgeInsets borderEdgeInsets(UIView* view);
bool skipWhenComputingBorderEdgeInsets(UIView* view);
bool recurseWhenComputingBorderEdgeInsets(UIView* view);
