/*
 * Renders views to images, walks the view tree up and down, and measures how far visible content
 * lies inside a view's bounds. The snapshot functions all lead to snapshotImageWithSize, which
 * does the drawing. borderEdgeInsets calls itself on subviews and asks by message whether to skip
 * or measure a view; the answers registered here on UIView serve classes that register none of
 * their own.
 */
#include "ui-toolkit/Extensions/UIView+YJIExtensions.h"

#include <cmath>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIGraphics.h"
#include "ui-toolkit/Drawing/YJIGraphics.h"

namespace {

// Only an alpha of exactly 0 counts as invisible; a faint view is still measured.
bool defaultSkipWhenComputingBorderEdgeInsets(UIView* view) {
    return view->isHidden() || view->alpha() == 0;
}

// Plain views are measured without this being asked, so the answer matters to subclasses.
bool defaultRecurseWhenComputingBorderEdgeInsets(UIView*) {
    return false;
}

}  // namespace

// The names must match those sent by the two asking functions below. The second registration runs
// only if the first answers true.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool borderInsetAnswersRegistered =
    registerMethod<&defaultSkipWhenComputingBorderEdgeInsets>(UIView::classObject(),
                                                              "skipWhenComputingBorderEdgeInsets") &&
    registerMethod<&defaultRecurseWhenComputingBorderEdgeInsets>(UIView::classObject(),
                                                                 "recurseWhenComputingBorderEdgeInsets");
VORN_LOAD_TIME_REGISTRATION_END

Ref<UIImage> snapshotImageWithSize(UIView* view, CGSize size) {
    if (!view)
        return nullptr;
    const CGRect bounds = view->bounds();
    // The bounds are divisors further down, so zero must not pass; the negated comparison also
    // turns away NaN.
    if (!(bounds.size.width > 0) || !(bounds.size.height > 0))
        return nullptr;
    // Pending layout is done first, so that the subviews are drawn at their current frames.
    view->layoutIfNeeded();
    Ref<UIImage> image;
    if (YJIGraphicsBeginImageContext(size)) {
        CGContextRef context = UIGraphicsGetCurrentContext();
        CGContextTranslateCTM(context, -bounds.origin.x, -bounds.origin.y);
        // Each axis has its own factor, so a size of other proportions stretches the picture to
        // fill it.
        CGContextScaleCTM(context, size.width / bounds.size.width, size.height / bounds.size.height);
        view->layer()->renderInContext(context);
        image = UIGraphicsGetImageFromCurrentImageContext();
    }
    // Needed even when the begin was refused, since that begin is recorded too.
    YJIGraphicsEndImageContext();
    return image;
}

Ref<UIImage> snapshotImageWithScale(UIView* view, CGFloat factor) {
    if (!view)
        return nullptr;
    const CGRect bounds = view->bounds();
    return snapshotImageWithSize(view,
                                 CGSizeMake(std::ceil(factor * bounds.size.width), std::ceil(factor * bounds.size.height)));
}

Ref<UIImage> snapshotImage(UIView* view) {
    return snapshotImageWithScale(view, 1);
}

UIView* containingViewMatching(UIView* view, const std::function<bool(UIView*)>& test) {
    if (!test)
        return view;
    for (UIView* candidate = view; candidate; candidate = candidate->superview())
        if (test(candidate))
            return candidate;
    return nullptr;
}

UIView* containingViewOfClass(UIView* view, const Class* cls) {
    return containingViewMatching(view, [cls](UIView* candidate) { return candidate->isKindOfClass(cls); });
}

NSInteger applyToViewTree(UIView* view, const std::function<NSInteger(UIView*)>& visitor) {
    if (!visitor || !view)
        return YJIViewTreeStop;
    const NSInteger answer = visitor(view);
    // Skipping concerns this view alone: the caller above is told to go on, so siblings are still
    // visited.
    if (answer == YJIViewTreeSkipSubviews)
        return YJIViewTreeVisitSubviews;
    if (answer != YJIViewTreeVisitSubviews)
        return YJIViewTreeStop;
    // A copy: the visitor may change the tree.
    Ref<NSArray> subviews = view->subviews();
    // A stop anywhere below is handed up through each level, which ends the loops over the
    // remaining siblings.
    for (NSObject* subview : *subviews)
        if (applyToViewTree(static_cast<UIView*>(subview), visitor) == YJIViewTreeStop)
            return YJIViewTreeStop;
    return YJIViewTreeVisitSubviews;
}

bool skipWhenComputingBorderEdgeInsets(UIView* view) {
    return sendMessage<bool>(view, "skipWhenComputingBorderEdgeInsets");
}

bool recurseWhenComputingBorderEdgeInsets(UIView* view) {
    return sendMessage<bool>(view, "recurseWhenComputingBorderEdgeInsets");
}

UIEdgeInsets borderEdgeInsets(UIView* view) {
    const UIEdgeInsets none = UIEdgeInsetsMake(0, 0, 0, 0);
    if (!view)
        return none;
    // The class must be exactly UIView to be measured unasked. A subclass that declines gets zero
    // insets, so its whole bounds count as content in its superview.
    if (view->objectClass() != UIView::classObject() && !recurseWhenComputingBorderEdgeInsets(view))
        return none;
    // The null rectangle adds nothing to a union, whereas a zero one would draw in the point (0,
    // 0).
    CGRect united = CGRectNull;
    Ref<NSArray> subviews = view->subviews();
    for (NSObject* object : *subviews) {
        auto* subview = static_cast<UIView*>(object);
        if (skipWhenComputingBorderEdgeInsets(subview))
            continue;
        // A subview counts only for its own visible content, found by the same measurement one
        // level down.
        const CGRect content = UIEdgeInsetsInsetRect(subview->bounds(), borderEdgeInsets(subview));
        united = CGRectUnion(united, subview->convertRect_toView(content, view));
    }
    if (CGRectIsNull(united))
        return none;
    const CGRect bounds = view->bounds();
    // Content at (10, 10) sized 5 by 5 in bounds of 50 by 50 gives 10, 10, 35, 35. Content that
    // reaches outside the bounds gives negative insets.
    return UIEdgeInsetsMake(CGRectGetMinY(united) - CGRectGetMinY(bounds), CGRectGetMinX(united) - CGRectGetMinX(bounds),
                            CGRectGetMaxY(bounds) - CGRectGetMaxY(united), CGRectGetMaxX(bounds) - CGRectGetMaxX(united));
}
