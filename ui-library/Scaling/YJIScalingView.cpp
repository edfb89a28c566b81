/*
 * Draws content given in unscaled canvas units into a view whose bounds are the canvas times a
 * scale. One transform, built from the scale and the bounds, serves drawing and coordinate
 * conversion, and its inverse leads back to canvas units. drawRect sets it up around
 * drawScaledContent, which subclasses override, and pdfData sends the same drawing to a PDF page.
 * Shadow edges are a separate part, created during layout when wanted.
 */
#include "ui-library/Scaling/YJIScalingView.h"

#include "platform/CoreGraphics/CGPDFContext.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIGraphics.h"
#include "ui-toolkit/Extensions/YJIShadowEdges.h"

VORN_DEFINE_CLASS(YJIScalingView, UIView)

YJIScalingView::YJIScalingView(CGRect frame) : UIView(frame) { layer()->needsDisplayOnBoundsChange = true; }

void YJIScalingView::setScale(CGFloat scale) {
    if (scale == _scale)
        return;
    _scale = scale;
    // The bounds may stay as they are when the scale changes, so the redraw is asked for here.
    setNeedsDisplay();
}

void YJIScalingView::drawScaledContent(CGRect) {}

CGAffineTransform YJIScalingView::transformToRenderingSpace() const {
    const CGRect b = bounds();
    const CGFloat s = _scale;
    // Here y runs upwards from the bottom edge: at scale 2 with bounds 100 high from 0, canvas y
    // 10 lands at 100 - 20 = 80.
    if (wantsUnflippedCoordinateSystem())
        return CGAffineTransformMake(s, 0, 0, -s, b.origin.x, b.origin.y + b.size.height);
    return CGAffineTransformMake(s, 0, 0, s, b.origin.x, b.origin.y);
}

// The exact inverse, written out by hand, so a change to either transform needs the same change in
// the other. In the unflipped example y 80 comes back as 0.5 * 100 - 0.5 * 80 = 10. The scale must
// not be zero.
CGAffineTransform YJIScalingView::transformFromRenderingSpace() const {
    const CGRect b = bounds();
    const CGFloat a = 1 / _scale;
    if (wantsUnflippedCoordinateSystem())
        return CGAffineTransformMake(a, 0, 0, -a, -a * b.origin.x, a * (b.origin.y + b.size.height));
    return CGAffineTransformMake(a, 0, 0, a, -a * b.origin.x, -a * b.origin.y);
}

CGRect YJIScalingView::convertRectToRenderingSpace(CGRect rect) const {
    return CGRectApplyAffineTransform(rect, transformToRenderingSpace());
}

CGPoint YJIScalingView::convertPointToRenderingSpace(CGPoint point) const {
    return CGPointApplyAffineTransform(point, transformToRenderingSpace());
}

CGRect YJIScalingView::convertRectFromRenderingSpace(CGRect rect) const {
    return CGRectApplyAffineTransform(rect, transformFromRenderingSpace());
}

CGPoint YJIScalingView::convertPointFromRenderingSpace(CGPoint point) const {
    return CGPointApplyAffineTransform(point, transformFromRenderingSpace());
}

void YJIScalingView::establishTransformToRenderingSpace(CGContextRef context) const {
    CGContextConcatCTM(context, transformToRenderingSpace());
}

// Leaves the bounds' origin out, so it agrees with convertPointFromRenderingSpace while the bounds
// start at (0, 0), as the scroll view sets them.
CGPoint YJIScalingView::viewPointForTouchPoint(CGPoint point) const {
    if (wantsUnflippedCoordinateSystem())
        point.y = bounds().size.height - point.y;
    return CGPointMake(point.x / _scale, point.y / _scale);
}

CGPoint YJIScalingView::viewPointForTouch(UITouch* touch) const {
    return viewPointForTouchPoint(touch->locationInView(const_cast<YJIScalingView*>(this)));
}

// The centre is in canvas units but the size is in view points, so the rectangle keeps its size at
// every scale. Center (10, 10) at scale 2 with size 5 by 5 spans 17.5 to 22.5, which rounds
// outwards to 17 to 23.
CGRect YJIScalingView::viewRectWithCenter_size(CGPoint center, CGSize size) const {
    const CGPoint c = convertPointToRenderingSpace(center);
    return CGRectIntegral(CGRectMake(c.x - size.width / 2, c.y - size.height / 2, size.width, size.height));
}

void YJIScalingView::drawRect(CGRect rect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSaveGState(context);
    establishTransformToRenderingSpace(context);
    // The context is already scaled but the rectangle is still in view coordinates; an override
    // that needs it in canvas units converts it with convertRectFromRenderingSpace.
    drawScaledContent(rect);
    CGContextRestoreGState(context);
}

Ref<NSData> YJIScalingView::pdfData() {
    Ref<NSMutableData> data = NSMutableData::data();
    Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
    if (NSObject* name = NSBundle::mainBundle()->objectForInfoDictionaryKey(NS("CFBundleName")))
        info->setObject_forKey(name, kCGPDFContextCreator);
    const CGRect b = bounds();
    UIGraphicsBeginPDFContextToData(data.get(), CGRectMake(0, 0, b.size.width, b.size.height), info.get());
    UIGraphicsBeginPDFPage();
    // Called directly between beginning the page and ending the context, while the PDF context is
    // the current one that drawRect picks up.
    drawRect(b);
    UIGraphicsEndPDFContext();
    return data;
}

void YJIScalingView::layoutSubviews() {
    if (_wantsShadowEdges)
        updateShadowEdgeViews();
}

void YJIScalingView::updateShadowEdgeViews() {
    if (!_wantsShadowEdges)
        return;
    // The edges are created once and kept; later layouts only place them again.
    if (!_shadowEdgeViews)
        _shadowEdgeViews = YJIViewAddShadowEdges(this);
    YJIViewLayoutShadowEdges(this, _shadowEdgeViews.get(), true);
}

// Hiding takes the edges out of the view, but the array still holds them, so showing can add the
// same ones back. Before the first layout has created them this does nothing.
void YJIScalingView::setShadowEdgeViewVisibility(bool visible) {
    if (!_wantsShadowEdges || !_shadowEdgeViews)
        return;
    for (const id& edge : _shadowEdgeViews->objects()) {
        auto* view = static_cast<UIView*>(edge.get());
        if (visible)
            addSubview(view);
        else
            view->removeFromSuperview();
    }
}
