/*
 * Drawing and hit testing both obey one clip rect, so any part of the editor lying beyond it is
 * neither painted nor touchable.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorTextWellEditor.h"

#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(YJIInspectorTextWellEditor, YJIEditableFrame)

void YJIInspectorTextWellEditor::setClipRect(CGRect rect) {
    if (CGRectEqualToRect(rect, _clipRect))
        return;
    _clipRect = rect;
    setNeedsDisplay();
}

void YJIInspectorTextWellEditor::drawRect(CGRect rect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSaveGState(context);
    CGContextClipToRect(context, _clipRect);
    YJIEditableFrame::drawRect(rect);
    CGContextRestoreGState(context);
}

UIView* YJIInspectorTextWellEditor::hitTest_withEvent(CGPoint point, UIEvent* event) {
    UIView* hit = YJIEditableFrame::hitTest_withEvent(point, event);
    // Only a hit on the editor itself is dropped; a subview found there keeps its touch.
    if (hit == this && !CGRectContainsPoint(_clipRect, point))
        return nullptr;
    return hit;
}
