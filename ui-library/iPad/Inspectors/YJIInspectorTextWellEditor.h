#pragma once
// The text well's in-place editor: an editable frame that draws and answers touches only within
// a clip rect, so that it can be wider than the container it scrolls in.
#include "ui-library/EditableFrame/YJIEditableFrame.h"

class YJIInspectorTextWellEditor : public YJIEditableFrame {
    VORN_DECLARE_CLASS(YJIInspectorTextWellEditor)
public:
    using YJIEditableFrame::YJIEditableFrame;

    CGRect clipRect() const { return _clipRect; }
    void setClipRect(CGRect rect);

    void drawRect(CGRect rect) override;
    UIView* hitTest_withEvent(CGPoint point, UIEvent* event) override;

private:
    CGRect _clipRect = CGRectZero;
};
