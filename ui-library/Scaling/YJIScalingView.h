#pragma once
// A view whose content lives in a rendering space of its own (unscaled coordinates) and is drawn
// again at the view's scale whenever the scale changes, instead of being stretched by a
// transform. Subclasses draw in drawScaledContent with the context already in rendering space;
// rendering space grows downward unless wantsUnflippedCoordinateSystem says otherwise. The view
// may be framed by four shadow edges.
#include "platform/Foundation/NSData.h"
#include "platform/UIKit/UITouch.h"
#include "platform/UIKit/UIView.h"

class YJIScalingView : public UIView {
    VORN_DECLARE_CLASS(YJIScalingView)
public:
    explicit YJIScalingView(CGRect frame = CGRectZero);

    CGFloat scale() const { return _scale; }
    // A different scale asks for display; the same one does nothing.
    void setScale(CGFloat scale);
    bool rotating() const { return _rotating; }
    void setRotating(bool rotating) { _rotating = rotating; }
    bool wantsShadowEdges() const { return _wantsShadowEdges; }
    void setWantsShadowEdges(bool wants) { _wantsShadowEdges = wants; }

    // Hooks for subclasses.
    virtual void scaleChanged() {}
    virtual void scrollPositionChanged() {}
    // The rectangle is in the view's coordinates.
    virtual void drawScaledContent(CGRect rect);
    virtual bool wantsUnflippedCoordinateSystem() const { return false; }

    CGAffineTransform transformToRenderingSpace() const;
    CGAffineTransform transformFromRenderingSpace() const;
    CGRect convertRectToRenderingSpace(CGRect rect) const;
    CGPoint convertPointToRenderingSpace(CGPoint point) const;
    CGRect convertRectFromRenderingSpace(CGRect rect) const;
    CGPoint convertPointFromRenderingSpace(CGPoint point) const;
    void establishTransformToRenderingSpace(CGContextRef context) const;
    // A point of the view divided by the scale (y measured from the bottom when unflipped).
    CGPoint viewPointForTouchPoint(CGPoint point) const;
    CGPoint viewPointForTouch(UITouch* touch) const;
    // The whole-point rectangle of the size centred on the point mapped to rendering space.
    CGRect viewRectWithCenter_size(CGPoint center, CGSize size) const;

    void drawRect(CGRect rect) override;
    // One page of the bounds' size showing the view, its creator the bundle's name.
    Ref<NSData> pdfData();

    void layoutSubviews() override;
    void updateShadowEdgeViews();
    void setShadowEdgeViewVisibility(bool visible);

private:
    CGFloat _scale = 1;
    bool _rotating = false;
    bool _wantsShadowEdges = false;
    Ref<NSArray> _shadowEdgeViews;
};
